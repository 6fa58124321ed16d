// The returns card and the revision tile of the invoice detail page, each alone in a window: the
// rows of the returns and where a tap leads, and what a revision shows folded and unfolded.

#include "features/invoicing/invoice_returns_card.h"
#include "platform/router/router.h"
#include "platform/testing/sync_await.h"
#include "widgets/invoice_status_badge.h"
#include "widgets/money_formatter_scope.h"
#include "widgets/money_text.h"
#include "widgets/router_entry.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace orvane::testing {
namespace {

// Builds a small app of two routes and a window for one widget, then checks the returns card and
// the revision tile by what their labels say and where a click leads. The container supplies the
// router that the card navigates with; place() puts a widget in the window and runs the event
// loop, so geometry and visibility can be read straight after. labelTexts() collects the visible
// texts, which the tests compare with tables of cases. Each pass over a table deletes its widget
// before the next one is placed.
RouterConfig detailRoutes()
{
    RouterConfig config;
    config.initialLocation = QStringLiteral("/home");
    for (const char* pattern : {"/home", "/invoices/:id"})
        config.routes.push_back(Route::page(QString::fromLatin1(pattern), [](const RouteState& s) {
            return new QLabel(s.location);
        }));
    return config;
}

class InvoiceDetailPartsTest : public ::testing::Test
{
protected:
    InvoiceDetailPartsTest()
    {
        // The direction is application-wide, so it is set before the window and its widgets are
        // made.
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        // Only the router is overridden. It is started before it is handed out, so it already
        // stands at /home when a widget first asks for it.
        container = std::make_unique<ProviderContainer>(
            std::vector<Override>{routerProvider.overrideWith([](Ref&) {
                auto router = std::make_shared<Router>(detailRoutes());
                router->start();
                return router;
            })});
        window = std::make_unique<QWidget>();
        new QVBoxLayout(window.get());
        window->resize(700, 600);
    }
    ~InvoiceDetailPartsTest() override
    {
        // Widgets are built on a reference to the container, so the window goes first. The event
        // turns in between let work still queued run while the container exists.
        window.reset();
        processEvents(3);
        container.reset();
    }

    template<typename W> W* place(W* widget)
    {
        // addWidget() makes the window the parent, so a placed widget is freed with the window
        // unless the test deletes it sooner. The event turn below lets the layout settle before
        // positions are read or clicked.
        window->layout()->addWidget(widget);
        window->show();
        processEvents();
        return widget;
    }

    Router& router() { return *container->read(routerProvider); }

    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<QWidget> window;
};

// The date becomes local midnight. A null number is a return that has none yet, as with a draft.
InvoiceReturnRef returnRef(qint64 id, std::optional<QString> number, InvoiceStatus status,
                           QDate date, qint64 total)
{
    return {id, std::move(number), status, QDateTime(date, QTime(0, 0)), total};
}

QStringList labelTexts(const QWidget* widget)
{
    QStringList texts;
    for (const QLabel* label : widget->findChildren<QLabel*>())
        if (label->isVisibleTo(widget->window()) && !label->text().isEmpty())
            texts << label->text();
    return texts;
}

struct ReturnsCase
{
    InvoiceType type;
    QString label;
    // The type expected in the route's query; for a sale or a purchase it differs from the
    // invoice's own type.
    InvoiceType routed;
};

TEST_F(InvoiceDetailPartsTest, EachReturnIsARowThatOpensTheReturn)
{
    const std::vector<ReturnsCase> cases{
        {InvoiceType::sales, QStringLiteral("برگشت از فروش"), InvoiceType::salesReturn},
        {InvoiceType::purchase, QStringLiteral("برگشت از خرید"), InvoiceType::purchaseReturn},
        // A return of a return does not exist; the card still names and routes it.
        {InvoiceType::salesReturn, QStringLiteral("برگشت"), InvoiceType::salesReturn},
    };
    for (const ReturnsCase& c : cases) {
        SCOPED_TRACE(debugName(c.type).toStdString());
        Invoice invoice;
        invoice.id = 5;
        invoice.type = c.type;
        // The two returns cover both titles: id 12 has a number and reads label plus number, id 13
        // has none and reads the label alone.
        invoice.returns = {
            returnRef(12, QStringLiteral("R-7"), InvoiceStatus::issued, QDate(2024, 3, 20),
                      125'000),
            returnRef(13, std::nullopt, InvoiceStatus::draft, QDate(2024, 4, 1), 40'000),
        };
        auto* card = place(new InvoiceReturnsCard(*container, invoice));
        ASSERT_NE(card->findChild<QWidget*>(QStringLiteral("invoice-returns-card")), nullptr);
        EXPECT_TRUE(labelTexts(card).contains(QStringLiteral("برگشت‌ها")));

        auto* numbered = card->findChild<QAbstractButton*>(QStringLiteral("invoice-return-12"));
        auto* draft = card->findChild<QAbstractButton*>(QStringLiteral("invoice-return-13"));
        ASSERT_NE(numbered, nullptr);
        ASSERT_NE(draft, nullptr);
        EXPECT_LT(numbered->y(), draft->y()) << "not in the invoice's order";
        // contains() on a string list matches a whole entry, not part of one, so the draft's check
        // below would fail if anything were appended to its label.
        EXPECT_TRUE(labelTexts(numbered).contains(c.label + QStringLiteral(" شماره R-7")))
            << labelTexts(numbered).join(u'|').toStdString();
        EXPECT_TRUE(labelTexts(draft).contains(c.label))
            << labelTexts(draft).join(u'|').toStdString();
        // 20 March 2024 is the first day of 1403 in the Solar Hijri calendar; 1 April is twelve
        // days later, hence day 13.
        EXPECT_TRUE(labelTexts(numbered).contains(QStringLiteral("1403/01/01")));
        EXPECT_TRUE(labelTexts(draft).contains(QStringLiteral("1403/01/13")));
        EXPECT_EQ(numbered->findChild<InvoiceStatusBadge*>()->text(), QStringLiteral("صادرشده"));
        EXPECT_EQ(draft->findChild<InvoiceStatusBadge*>()->text(),
                  QStringLiteral("پیش‌نویس"));
        // Ten rials make one toman, so the total of 125,000 rials reads 12,500.
        EXPECT_EQ(numbered->findChild<MoneyText*>()->plainText(), QStringLiteral("12,500 تومان"));

        // The row without a number is the one clicked, so the 13 in the route can only come from
        // the return's id.
        QTest::mouseClick(draft, Qt::LeftButton, {}, draft->rect().center());
        const QString expected = QStringLiteral("/invoices/13?type=") + toWire(c.routed);
        EXPECT_TRUE(driveUntil([&] { return router().location() == expected; }))
            << router().location().toStdString();
        // Back to /home, so the location awaited in the next case can come only from that case's
        // click.
        router().go(QStringLiteral("/home"));
        processEvents();
        delete card;
    }
}

TEST_F(InvoiceDetailPartsTest, AnInvoiceWithoutReturnsShowsNoCard)
{
    Invoice invoice;
    invoice.type = InvoiceType::sales;
    auto* card = place(new InvoiceReturnsCard(*container, invoice));
    // The window is shown by now, and showing a parent shows every child not hidden explicitly, so
    // false here means the card hid itself.
    EXPECT_FALSE(card->isVisible());
    EXPECT_EQ(card->findChild<QWidget*>(QStringLiteral("invoice-returns-card")), nullptr);
}

// The two middle values stay zero; the expected texts rest on the description, quantity and line
// total.
InvoiceRevisionLine revisionLine(const char* description, double quantity, qint64 lineTotal)
{
    return {QString::fromUtf8(description), quantity, 0, 0, lineTotal};
}

InvoiceRevision revisionOf(bool cancellation, InvoiceSnapshot before, InvoiceSnapshot after)
{
    InvoiceRevision revision;
    revision.id = 31;
    // Five past nine in the morning, local time.
    revision.createdAt = QDateTime(QDate(2024, 3, 20), QTime(9, 5), Qt::LocalTime);
    revision.isCancellation = cancellation;
    revision.before = std::move(before);
    revision.after = std::move(after);
    return revision;
}

struct RevisionCase
{
    const char* name;
    InvoiceRevision revision;
    CurrencyUnit unit;
    QString subtitle;
    // What unfolds, top to bottom; empty for a tile that does not unfold.
    QStringList details;
};

TEST_F(InvoiceDetailPartsTest, ARevisionShowsItsTimeTotalsAndLines)
{
    const InvoiceSnapshot ali{
        QStringLiteral("علی رضایی"), 15'000, {revisionLine("کابل", 2, 15'000)}};
    // The second case shows 15,000 rials as 1,500 tomans, while the third keeps rials. In the
    // third, the lines after the edit add up to the new total: 18,750 - 5,000 = 13,750. Only there
    // does the party change, so only there does a party line lead the details, with a dash for the
    // missing name.
    const std::vector<RevisionCase> cases{
        {"cancellation",
         revisionOf(true, ali, ali),
         CurrencyUnit::toman,
         QStringLiteral("فاکتور باطل شد"),
         {}},
        {"only the note changed",
         revisionOf(false, ali, ali),
         CurrencyUnit::toman,
         QStringLiteral("جمع بدون تغییر: 1,500"),
         {QStringLiteral("قبل از ویرایش"), QStringLiteral("کابل × 2"), QStringLiteral("1,500"),
          QStringLiteral("بعد از ویرایش"), QStringLiteral("کابل × 2"), QStringLiteral("1,500")}},
        {"party, lines and total changed, in rials",
         revisionOf(false, InvoiceSnapshot{std::nullopt, 15'000, {revisionLine("کابل", 2, 15'000)}},
                    InvoiceSnapshot{
                        QStringLiteral("علی رضایی"),
                        13'750,
                        {revisionLine("کابل", 2.5, 18'750), revisionLine("تخفیف", 1, -5'000)}}),
         CurrencyUnit::rial,
         QStringLiteral("جمع: 15,000 ← 13,750"),
         {QStringLiteral("طرف حساب: - ← علی رضایی"), QStringLiteral("قبل از ویرایش"),
          QStringLiteral("کابل × 2"), QStringLiteral("15,000"), QStringLiteral("بعد از ویرایش"),
          QStringLiteral("کابل × 2.5"), QStringLiteral("18,750"), QStringLiteral("تخفیف × 1"),
          QStringLiteral("-5,000")}},
    };
    for (const RevisionCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto* scoped = new QWidget;
        new QVBoxLayout(scoped);
        auto* scope = new MoneyFormatterScope(scoped);
        // The unit is set before the tile joins the same parent, so the tile is laid out and shown
        // with the case's unit from the start.
        scope->setFormatter(MoneyFormatter(c.unit));
        auto* tile = new RevisionTile(*container, c.revision);
        scoped->layout()->addWidget(tile);
        place(scoped);
        EXPECT_EQ(tile->objectName(), QStringLiteral("invoice-revision-31"));
        EXPECT_TRUE(labelTexts(tile).contains(QStringLiteral("1403/01/01 - 09:05")));
        auto* subtitle = tile->findChild<QLabel*>(RevisionTile::kSubtitleKey);
        ASSERT_NE(subtitle, nullptr);
        EXPECT_EQ(subtitle->text(), c.subtitle);

        auto* header = tile->findChild<QAbstractButton*>(RevisionTile::kHeaderKey);
        ASSERT_NE(header, nullptr);
        // The details are not merely hidden before the first click: no such widget exists yet.
        EXPECT_EQ(tile->findChild<QWidget*>(RevisionTile::kDetailsKey), nullptr);
        QTest::mouseClick(header, Qt::LeftButton, {}, header->rect().center());
        processEvents();
        auto* details = tile->findChild<QWidget*>(RevisionTile::kDetailsKey);
        if (c.details.isEmpty()) {
            EXPECT_EQ(details, nullptr) << "a cancellation unfolded";
        } else {
            ASSERT_NE(details, nullptr);
            QStringList shown;
            // In the order they stand.
            QList<QLabel*> labels = details->findChildren<QLabel*>();
            // Sorted by height within the details, because findChildren() follows the object tree
            // rather than the screen. The sort is stable, so labels at the same height, such as a
            // line's description and its amount, keep their tree order.
            std::stable_sort(labels.begin(), labels.end(), [&](QLabel* a, QLabel* b) {
                return a->mapTo(details, QPoint()).y() < b->mapTo(details, QPoint()).y();
            });
            for (QLabel* label : labels)
                shown << label->text();
            EXPECT_EQ(shown, c.details);
            QTest::mouseClick(header, Qt::LeftButton, {}, header->rect().center());
            processEvents();
            EXPECT_FALSE(tile->isExpanded());
        }
        delete scoped;
    }
}

} // namespace
} // namespace orvane::testing
