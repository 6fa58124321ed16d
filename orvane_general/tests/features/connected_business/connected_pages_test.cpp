// The customer's account pages and the buyer's inbox and review, each over scripted answers: what
// they show for the states that matter (empty, failed, handled, stale, settled), by their keys.

#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "features/portal/my_account_detail_page.h"
#include "features/portal/my_accounts_page.h"
#include "features/portal/portal_balance_card.h"
#include "features/received_invoices/received_invoice_detail_page.h"
#include "features/received_invoices/received_invoice_rows.h"
#include "features/received_invoices/received_invoices_page.h"
#include "support/list_rows.h"
#include "support/session_fixture.h"
#include "widgets/empty_state_view.h"
#include "widgets/paged_list_view.h"
#include "widgets/row_columns.h"
#include "widgets/theme_application.h"

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::driveUntil;
using testing::TestRequest;
using testing::TestResponse;

// Drives the portal and received-invoice pages as a signed-in user meets them and checks what is
// visible on them. A test signs in, scripts the server's answers, opens one page and then reads it
// through its widgets' keys, its labels' texts or its list models. The answers must be set before
// the page opens. Lookups that wait come first, as the checks for absent widgets look once and
// mean something only after the page has drawn its answer. The page under test sits in one slot,
// so opening another replaces it.
class ConnectedPagesTest : public testing::SessionFixture
{
protected:
    // Answers by path; anything else is 404.
    void answer(std::map<std::string, TestResponse> answers)
    {
        // The lookup is by exact path and ignores the method, so one entry serves each request
        // made to that path. The map is moved into the handler and outlives the call.
        server.setHandler([answers = std::move(answers)](const TestRequest& request) {
            const auto found = answers.find(request.path);
            return found == answers.end() ? TestResponse(404, "{}") : found->second;
        });
    }

    void signIn(bool withBusiness)
    {
        // Without a business both the list and the current tenant stay empty. With one, tenant 1
        // is the single membership and also the selected one, so the two ids must agree.
        std::vector<Tenant> tenants;
        if (withBusiness)
            tenants.push_back(
                Tenant{1, QStringLiteral("فروشگاه"), TenantStatus::active, TenantRole::owner});
        // The state is set straight on the controller, so no sign-in request has to be scripted.
        container->read(authControllerProvider.notifier())
            .setState(
                AuthAuthenticated{tenants, withBusiness ? std::optional<qint64>(1) : std::nullopt});
    }

    // Extra arguments go to the page's constructor after the container, such as the id of an
    // invoice or account. The reference returned is owned by the fixture and dangles once m_page
    // is reset or another page is opened.
    template<typename Page, typename... Args> Page& open(Args&&... args)
    {
        auto* page = new Page(*container, std::forward<Args>(args)...);
        // The new page is already built when the old one is deleted here, so for a moment both
        // exist.
        m_page.reset(page);
        // A starting size only; tests about narrow or wide windows resize the page after opening
        // it.
        page->resize(700, 900);
        // Children of a window that was never shown report isVisible() as false, so without this
        // each lookup by key would come back empty.
        page->show();
        return *page;
    }

    // Waits for a visible widget of type W whose object name is the key, and returns null if none
    // turns up before driveUntil gives up. Callers compare with null or assert before using the
    // result.
    template<typename W = QWidget> W* shown(const QString& key)
    {
        W* found = nullptr;
        driveUntil([&] {
            // Hidden widgets under the same key are passed over, so a page may keep one built and
            // still count as not showing it. The assignment in the return both stores the match
            // and ends the wait.
            for (W* widget : m_page->findChildren<W*>(key))
                if (widget->isVisible())
                    return (found = widget) != nullptr;
            return false;
        });
        return found;
    }
    // Looks once and does not wait: a widget that does not exist and one that is hidden both count
    // as absent. Call it after a lookup that waits, or it passes merely because the answer has not
    // arrived yet.
    bool absent(const QString& key)
    {
        for (QWidget* widget : m_page->findChildren<QWidget*>(key))
            if (widget->isVisible())
                return false;
        return true;
    }
    QString text(const QString& key)
    {
        // A key that belongs to something other than a QLabel is not found either, and gives the
        // same null string as a label that never appears.
        auto* label = shown<QLabel>(key);
        return label ? label->text() : QString();
    }
    // A label's text without the bidi marks that keep its parts in order.
    static QString plain(QString text)
    {
        // Takes out the first strong isolate, the pop directional isolate and the right-to-left
        // mark, and nothing else. A minus sign such as U+2212 stays, so expected texts must still
        // contain it. The argument is a copy, so the label keeps its marks.
        return text.remove(QChar(0x2068)).remove(QChar(0x2069)).remove(QChar(0x200F));
    }
    bool showsTextNow(const QString& expected)
    {
        for (QLabel* label : m_page->findChildren<QLabel*>())
            if (label->isVisible() && plain(label->text()) == expected)
                return true;
        return false;
    }
    // Every label's text on the page, for texts without keys of their own.
    bool showsText(const QString& expected)
    {
        // The whole label must match, not a part of it. Marks are stripped from the label's side
        // only, so the expected text has to be written without them.
        return driveUntil([&] {
            for (QLabel* label : m_page->findChildren<QLabel*>())
                if (label->isVisible() && plain(label->text()) == expected)
                    return true;
            return false;
        });
    }

    // The keys of the received invoices' rows, in order.
    QStringList rowKeys()
    {
        // With no list on the page the result stays empty, which is what the cases without
        // invoices expect. There is no wait here, so the page must have drawn its answer before.
        QStringList keys;
        if (auto* list = m_page->findChild<PagedListView*>(ReceivedInvoicesPage::kInvoiceListKey))
            for (int row = 0; row < list->model()->rowCount(); ++row)
                keys << list->model()->index(row, 0).data(PagedListView::kKeyRole).toString();
        return keys;
    }

    // As a member of the derived class it is destroyed before the base fixture's members, so the
    // page never outlives the container it was built with.
    std::unique_ptr<QWidget> m_page;
};

const char* const kNoConnections = R"({"data":[]})";
const char* const kNoInvoices = R"({"data":[],"meta":{"pending_count":0}})";

// Covers how the two answers combine. A declined seller gets neither an offer nor an active row,
// and a failed invoice list shows the server's message instead of the empty state. The heading
// counts the rows in hand: with two invoices and a pending_count of 7 it reads 2.
TEST_F(ConnectedPagesTest, TheInboxShowsWhatItsTwoListsHold)
{
    signIn(true);
    const struct
    {
        const char* name;
        TestResponse connections, invoices;
        std::vector<QString> shownKeys, absentKeys;
        // Left empty when the case has no text worth checking.
        std::optional<QString> text;
        // The received invoices' rows, in order.
        QStringList rows = {};
    } cases[] = {
        {"nothing at all",
         {200, kNoConnections},
         {200, kNoInvoices},
         {ReceivedInvoicesPage::kEmptyKey},
         {},
         ReceivedInvoicesPage::kNoSellerText},
        {"an offer and no invoice",
         {200, R"({"data":[{"id":"c1","status":"pending","seller_name":"الف"}]})"},
         {200, kNoInvoices},
         {ReceivedInvoicesPage::offerKey(QStringLiteral("c1"))},
         {ReceivedInvoicesPage::kEmptyKey},
         std::nullopt},
        {"an active seller and no invoice",
         {200, R"({"data":[{"id":"c2","status":"active","seller_name":"ب"},
                           {"id":"c3","status":"declined","seller_name":"پ"}]})"},
         {200, kNoInvoices},
         {ReceivedInvoicesPage::kEmptyKey, ReceivedInvoicesPage::activeKey(QStringLiteral("c2")),
          ReceivedInvoicesPage::endKey(QStringLiteral("c2"))},
         {ReceivedInvoicesPage::activeKey(QStringLiteral("c3")),
          ReceivedInvoicesPage::offerKey(QStringLiteral("c3"))},
         ReceivedInvoicesPage::kNothingWaitingText},
        {"an active seller whose invoice list failed",
         {200, R"({"data":[{"id":"c2","status":"active","seller_name":"ب"}]})"},
         {500, R"({"message":"سرور در دسترس نیست."})"},
         {ReceivedInvoicesPage::kInvoicesErrorKey},
         {ReceivedInvoicesPage::kEmptyKey},
         QStringLiteral("سرور در دسترس نیست.")},
        {"two invoices, the server counting seven",
         {200, kNoConnections},
         {200, R"({"data":[{"id":"r1","status":"pending","seller_name":"ت","date":"2025-05-04",
                           "total":1000,"line_count":3},
                          {"id":"r2","status":"pending","seller_name":"ث","seller_number":"S-9",
                           "date":"2025-05-05","total":2000,"line_count":1,
                           "source_change":"edited"}],"meta":{"pending_count":7}})"},
         {ReceivedInvoicesPage::kInvoiceListKey},
         {ReceivedInvoicesPage::kEmptyKey},
         QStringLiteral("منتظر بررسی (2)"),
         {ReceivedInvoicesPage::invoiceKey(QStringLiteral("r1")),
          ReceivedInvoicesPage::invoiceKey(QStringLiteral("r2"))}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both paths are scripted anew for each case, before the page that asks for them exists.
        answer(
            {{"/api/connections/incoming", c.connections}, {"/api/received-invoices", c.invoices}});
        open<ReceivedInvoicesPage>();
        // These lookups wait, so once they pass the page has drawn the answers and the absence
        // checks below can be believed.
        for (const QString& key : c.shownKeys)
            EXPECT_NE(shown(key), nullptr) << key.toStdString();
        for (const QString& key : c.absentKeys)
            EXPECT_TRUE(absent(key)) << key.toStdString();
        if (c.text)
            EXPECT_TRUE(showsText(*c.text)) << c.text->toStdString();
        EXPECT_EQ(rowKeys(), c.rows);
        // The page goes before the next case changes the answers, and the events it left behind
        // are run so that they cannot reach into that case.
        m_page.reset();
        testing::processEvents();
    }
    // Without a seller number the subtitle is the date and the line count only.
    answer({{"/api/connections/incoming", {200, kNoConnections}},
            {"/api/received-invoices",
             {200, R"({"data":[{"id":"r1","status":"pending","seller_name":"ت",
                                "date":"2025-05-04","total":1000,"line_count":3}]})"}}});
    // The answer carries no meta at all, and the list must still be built from its data.
    open<ReceivedInvoicesPage>();
    auto* list = shown<PagedListView>(ReceivedInvoicesPage::kInvoiceListKey);
    ASSERT_NE(list, nullptr);
    // The date is turned into the Persian calendar: 1 Farvardin 1404 is 21 March 2025, which makes
    // 4 May the 14th of the second month, 1404/02/14.
    EXPECT_EQ(
        plain(
            list->model()->index(0, 0).data(ReceivedInvoiceRowDelegate::kSubtitleRole).toString()),
        QStringLiteral("1404/02/14 · 3 قلم"));
    // Each part in one isolate, after one right-to-left mark.
    EXPECT_EQ(list->model()->index(0, 0).data(ReceivedInvoiceRowDelegate::kSubtitleRole).toString(),
              QStringLiteral("\u200F\u20681404/02/14\u2069 · \u20683 قلم\u2069"));
}

// Dense rows under a header from the expanded width up, cards below it; the list is as high as
// its rows inside the page's one scroll.
TEST_F(ConnectedPagesTest, TheInboxShowsTableRowsOnlyOnExpandedWindows)
{
    signIn(true);
    answer({{"/api/connections/incoming", {200, kNoConnections}},
            {"/api/received-invoices",
             {200, R"({"data":[{"id":"r1","status":"pending","seller_name":"ت",
                                "date":"2025-05-04","total":1000,"line_count":3},
                               {"id":"r2","status":"pending","seller_name":"ث",
                                "date":"2025-05-05","total":2000,"line_count":1}]})"}}});
    const struct
    {
        // 500 falls below the expanded width and 1280 above it, so the pair covers both layouts
        // with the same two invoices.
        int width;
        bool table;
    } cases[] = {{500, false}, {1280, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        ReceivedInvoicesPage& page = open<ReceivedInvoicesPage>();
        // The page opens at 700 and takes the case's width only now, so the list has to follow a
        // resize.
        page.resize(c.width, 900);
        auto* list = shown<PagedListView>(ReceivedInvoicesPage::kInvoiceListKey);
        ASSERT_NE(list, nullptr);
        // Lets the layout settle, as the sizes below are read directly and without waiting.
        testing::processEvents();
        EXPECT_EQ(list->showsTable(), c.table);
        // Cards may come without any header object, so the pointer is tested before its
        // visibility.
        EXPECT_EQ(list->header() && list->header()->isVisible(), c.table);
        if (c.table) {
            EXPECT_EQ(list->header()->titles(),
                      (QStringList{QStringLiteral("فروشنده"), QStringLiteral("شماره فاکتور"),
                                   QStringLiteral("تاریخ"), QStringLiteral("اقلام"),
                                   QStringLiteral("مبلغ کل")}));
        }
        // QRect::bottom() is the last pixel inside the rectangle, so one more gives the height.
        // With rows of 50 pixels the second ends at 99 and the two need 100. Index 1 is the last
        // row of this answer.
        const int rows = list->visualRect(list->model()->index(1, 0)).bottom() + 1;
        EXPECT_EQ(list->viewport()->height(), rows) << "every row in view, nothing more";
        if (c.table) {
            // Two dense rows of at most 56 pixels each, 112 together.
            EXPECT_LE(rows, 2 * 56);
            // Wider than the inbox's column of cards: the rows take the room the window gives.
            EXPECT_GT(list->width(), 1000);
        }
        m_page.reset();
        testing::processEvents();
    }
}

// On a narrow window the cards are parted by a gap between them, and the list ends with its last
// card: what follows on the page stands at the page's own spacing below it, not a gap further.
TEST_F(ConnectedPagesTest, TheInboxCardsEndWithTheLastCard)
{
    // The active seller is in the answer so that the page has a section below the list to measure
    // against.
    signIn(true);
    answer({{"/api/connections/incoming",
             {200, R"({"data":[{"id":"c2","status":"active","seller_name":"ب"}]})"}},
            {"/api/received-invoices",
             {200, R"({"data":[{"id":"r1","status":"pending","seller_name":"ت",
                                "date":"2025-05-04","total":1000,"line_count":3},
                               {"id":"r2","status":"pending","seller_name":"ث",
                                "date":"2025-05-05","total":2000,"line_count":1}]})"}}});
    ReceivedInvoicesPage& page = open<ReceivedInvoicesPage>();
    page.resize(400, 900);
    auto* list = shown<PagedListView>(ReceivedInvoicesPage::kInvoiceListKey);
    ASSERT_NE(list, nullptr);
    // The new width must have reached the list before it is drawn into an image.
    testing::processEvents();
    // The pixel checks below hold for cards only, so there is no point in going on with a table.
    ASSERT_FALSE(list->showsTable());
    // Row rectangles cannot tell a card from the gap around it, so the painted picture is examined
    // instead.
    const QImage image = list->grab().toImage();
    const QColor card = currentOrvaneTheme().cardColor;
    const auto onCard = [&](int y) {
        // Samples the middle column, away from the cards' sides.
        const QColor seen = image.pixelColor(image.width() / 2, y);
        // Each channel may differ by 2 from the theme's card colour, so 250 accepts 248 to 252. A
        // pixel that is not fully opaque is never a card.
        return seen.alpha() == 255 && std::abs(seen.red() - card.red()) <= 2 &&
               std::abs(seen.green() - card.green()) <= 2 &&
               std::abs(seen.blue() - card.blue()) <= 2;
    };
    // The gap lies inside the second row's own rectangle, above its card, which is why a point two
    // pixels below its top must not have the card's colour.
    const QRect second = list->visualRect(list->model()->index(1, 0));
    EXPECT_TRUE(onCard(0)) << "the list starts with its first card";
    EXPECT_FALSE(onCard(second.top() + 2)) << "the cards are parted by a gap";
    EXPECT_TRUE(onCard(image.height() - 1)) << "the list ends with its last card";
    // The heading after the list stands below it at the page's spacing alone.
    QLabel* heading = nullptr;
    // The heading has no key used here, so it is found by its exact text among the visible labels.
    for (QLabel* label : page.findChildren<QLabel*>())
        if (label->isVisible() &&
            label->text() == QStringLiteral("فروشنده‌های متصل"))
            heading = label;
    ASSERT_NE(heading, nullptr);
    // The list and the heading may have different parents, so both are mapped into the page's
    // coordinates before they are subtracted. If the list ends at 300, the heading has to start at
    // 324.
    const int listBottom = list->mapTo(&page, QPoint(0, list->height())).y();
    EXPECT_EQ(heading->mapTo(&page, QPoint()).y() - listBottom, 24);
}

// An offer's answers are a page's actions: at their natural width on a wide window, not a pill
// across the card.
TEST_F(ConnectedPagesTest, AnOffersAnswersKeepTheirNaturalWidthOnAWideWindow)
{
    signIn(true);
    answer({{"/api/connections/incoming",
             {200, R"({"data":[{"id":"c1","status":"pending","seller_name":"الف"}]})"}},
            {"/api/received-invoices", {200, kNoInvoices}}});
    ReceivedInvoicesPage& page = open<ReceivedInvoicesPage>();
    // At this width a button that fills its row would be far wider than its size hint, which is
    // what makes the comparison below telling.
    page.resize(1280, 800);
    testing::processEvents();
    for (const QString& key :
         {ReceivedInvoicesPage::kAcceptKey, ReceivedInvoicesPage::kDeclineKey}) {
        SCOPED_TRACE(key.toStdString());
        // The buttons exist only once the offer has arrived, so the lookup waits for each.
        auto* button = shown<QPushButton>(key);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->width(), button->sizeHint().width());
    }
}

// The sellers' answer coming after the invoices' does not build the invoice list a second time:
// the list the user may already be scrolling stays the one on screen.
TEST_F(ConnectedPagesTest, TheInboxIsDrawnOnceBothItsListsHaveAnswered)
{
    signIn(true);
    // The last value delays the sellers' answer by 300 milliseconds, so the invoices' answer comes
    // in first.
    answer({{"/api/connections/incoming",
             {200,
              R"({"data":[{"id":"c2","status":"active","seller_name":"ب"}]})",
              "application/json",
              {},
              std::chrono::milliseconds(300)}},
            {"/api/received-invoices",
             {200, R"({"data":[{"id":"r1","status":"pending","seller_name":"ت",
                                "date":"2025-05-04","total":1000,"line_count":3}]})"}}});
    open<ReceivedInvoicesPage>();
    // A QPointer turns null when its widget is deleted. A plain pointer would still hold the old
    // address after a rebuild, and the last check could not fail.
    QPointer<PagedListView> list = shown<PagedListView>(ReceivedInvoicesPage::kInvoiceListKey);
    ASSERT_NE(list, nullptr);
    // The seller's row is the proof that the late answer has been drawn; before that the list
    // could not yet have been replaced by it.
    ASSERT_NE(shown(ReceivedInvoicesPage::activeKey(QStringLiteral("c2"))), nullptr);
    testing::processEvents();
    EXPECT_NE(list, nullptr) << "the list was built again when the sellers answered";
}

// The review's import is the page's main action: at its natural width on a wide window, from the
// start edge of its column.
TEST_F(ConnectedPagesTest, TheReviewsImportKeepsItsNaturalWidthOnAWideWindow)
{
    signIn(true);
    // One line is enough for the page to offer the import, as the button appears for a pending
    // invoice with lines even while nothing is matched.
    answer({{"/api/received-invoices/r",
             {200, R"({"data":{"id":"r","status":"pending","date":"2025-05-04","total":0,"lines":[
                 {"index":4,"description":"الف","quantity":3,"unit":"عدد","unit_price":10000}]}})"}}});
    ReceivedInvoiceDetailPage& page = open<ReceivedInvoiceDetailPage>(QStringLiteral("r"));
    // Set explicitly, since the start edge is on the right only in this direction and the
    // comparison of the two centres depends on it.
    page.setLayoutDirection(Qt::RightToLeft);
    page.resize(1280, 800);
    testing::processEvents();
    auto* import = shown<QPushButton>(ReceivedInvoiceDetailPage::kImportKey);
    ASSERT_NE(import, nullptr);
    EXPECT_EQ(import->width(), import->sizeHint().width());
    auto* dismiss = shown<QPushButton>(ReceivedInvoiceDetailPage::kDismissKey);
    ASSERT_NE(dismiss, nullptr);
    // geometry() is relative to a widget's parent, so comparing the centres relies on both buttons
    // sharing one.
    EXPECT_GT(import->geometry().center().x(), dismiss->geometry().center().x())
        << "at the start edge of a right-to-left page, right of the centred dismiss";
}

// Goes through the states of one invoice. Lines are keyed by their own index, 4 and 7, not by
// position. A quantity may come as the number 3 or the string "2.5", and a missing unit leaves two
// spaces before the multiplication sign. Prices are shown at a tenth of the value sent, 10000 as
// 1,000 toman. An unknown status counts as handled and offers no draft.
TEST_F(ConnectedPagesTest, TheReviewSaysWhatItCanDo)
{
    signIn(true);
    const struct
    {
        const char* name;
        const char* invoice;
        std::vector<QString> shownKeys, absentKeys;
        // Each is compared with a whole label, so the case with a number and a due date fixes the
        // order of all its parts and the separators between them.
        std::vector<QString> texts;
    } cases[] = {
        {"pending without lines",
         R"({"id":"r","status":"pending","date":"2025-05-04","total":0})",
         {ReceivedInvoiceDetailPage::kNeedsMatchingKey, ReceivedInvoiceDetailPage::kDismissKey},
         {ReceivedInvoiceDetailPage::kHandledKey},
         {QStringLiteral("1404/02/14")}},
        {"with the seller's number and a due date",
         R"({"id":"r","status":"pending","date":"2025-05-04","total":0,
             "seller_number":"ZM-12","due_date":"2025-06-04"})",
         {ReceivedInvoiceDetailPage::kNeedsMatchingKey},
         {},
         {QStringLiteral("فاکتور ZM-12 · 1404/02/14 · سررسید 1404/03/14")}},
        {"pending with whole and part quantities",
         R"({"id":"r","status":"pending","date":"2025-05-04","total":0,"lines":[
             {"index":4,"description":"الف","quantity":3,"unit":"عدد","unit_price":10000},
             {"index":7,"description":"ب","quantity":"2.5","unit_price":10000}]})",
         {ReceivedInvoiceDetailPage::pickKey(4), ReceivedInvoiceDetailPage::pickKey(7)},
         {},
         {QStringLiteral("3 عدد × 1,000 تومان"), QStringLiteral("2.5  × 1,000 تومان")}},
        {"imported, then cancelled by the seller",
         R"({"id":"r","status":"imported","date":"2025-05-04","total":0,
             "source_change":"cancelled","imported_invoice_id":55})",
         {ReceivedInvoiceDetailPage::kSourceChangedKey, ReceivedInvoiceDetailPage::kHandledKey,
          ReceivedInvoiceDetailPage::kOpenDraftKey},
         {ReceivedInvoiceDetailPage::kImportKey, ReceivedInvoiceDetailPage::kDismissKey},
         {QStringLiteral(
             "از این فاکتور پیش‌نویس فاکتور خرید ساخته شده است.")}},
        {"a status nobody knows",
         R"({"id":"r","status":"withdrawn","date":"2025-05-04","total":0})",
         {ReceivedInvoiceDetailPage::kHandledKey},
         {ReceivedInvoiceDetailPage::kOpenDraftKey, ReceivedInvoiceDetailPage::kSourceChangedKey},
         {QStringLiteral("فروشنده این فاکتور را باطل کرد.")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case holds only the invoice, and the data envelope is put around it here. The first
        // piece is made a std::string because two C strings cannot be joined with +.
        answer({{"/api/received-invoices/r", {200, std::string(R"({"data":)") + c.invoice + "}"}}});
        open<ReceivedInvoiceDetailPage>(QStringLiteral("r"));
        for (const QString& key : c.shownKeys)
            EXPECT_NE(shown(key), nullptr) << key.toStdString();
        for (const QString& key : c.absentKeys)
            EXPECT_TRUE(absent(key)) << key.toStdString();
        for (const QString& expected : c.texts)
            EXPECT_TRUE(showsText(expected)) << expected.toStdString();
        // findChild also returns hidden buttons, so where an import button exists at all it must
        // be disabled. Pages without one skip the check.
        if (auto* import = m_page->findChild<QPushButton*>(ReceivedInvoiceDetailPage::kImportKey))
            EXPECT_FALSE(import->isEnabled()); // nothing matched yet
        m_page.reset();
        testing::processEvents();
    }
}

TEST_F(ConnectedPagesTest, TheAccountPagesFollowTheAnswerAndTheBusiness)
{
    // A user with a business reaches the list from the account menu: no sign-out, no start card;
    // a stale answer is no answer.
    signIn(true);
    answer(
        {{"/api/portal/accounts", {200, R"({"data":[{"id":"a","shop_name":"کافه","balance":{"net":5,
                       "direction":"settled"},"confirmation":{"status":"confirmed",
                       "at":"2025-04-01T10:00:00Z","stale":true}}]})"}}});
    open<MyAccountsPage>();
    testing::ShownRow row;
    // The row is part of a list and not a widget, so shownRow is polled in place of shown(). The
    // assignment keeps the found row for the checks after the wait.
    ASSERT_TRUE(driveUntil([&] {
        return bool(
            row = testing::shownRow(MyAccountsPage::tileKey(QStringLiteral("a")), m_page.get()));
    }));
    EXPECT_TRUE(absent(MyAccountsPage::kSignOutKey));
    EXPECT_TRUE(absent(StartBusinessCard::kKey));
    // The account was confirmed, but the confirmation is marked stale, so the row carries no
    // answer.
    EXPECT_EQ(row.index.data(PortalAccountRowDelegate::kAnswerRole).toString(), QString());
    // The net is 5 and the direction still reads settled: the text follows the direction the
    // server sent and is not worked out from the amount.
    EXPECT_EQ(row.index.data(PortalAccountRowDelegate::kDirectionRole).toString(),
              portalDirectionText(PortalBalanceDirection::settled));

    // A settled account reads zero whatever its net; a stale answer asks again; a row of zeros
    // is a zero credit.
    answer({{"/api/portal/accounts/a",
             {200, R"({"data":{"id":"a","shop":{"name":"کافه"},"party":{"name":"م"},
                       "unit":"rial","balance":{"net":-9000,"direction":"settled"},
                       "period":{"days":30},"statement":{"rows":[{"date":"2025-04-01",
                       "number":12,"debit":0,"credit":0,"balance":-300}]},"open_invoices":[],
                       "confirmation":{"status":"disputed","at":"2025-04-01T10:00:00Z",
                       "stale":true}}})"}}});
    // Takes the place of the list page, so the lookups from here on see the account's page alone.
    open<MyAccountDetailPage>(QStringLiteral("a"));
    // The scripted net is -9000, yet the settled direction decides and the amount is a Persian
    // zero.
    EXPECT_EQ(text(PortalBalanceCard::kAmountKey), QStringLiteral("۰"));
    EXPECT_EQ(text(PortalBalanceCard::kDirectionKey), QStringLiteral("حساب تسویه است"));
    // An earlier dispute that has gone stale brings the question back.
    EXPECT_NE(shown(MyAccountDetailPage::kQuestionKey), nullptr);
    // The scripted shop has a name and no number to call.
    EXPECT_TRUE(absent(MyAccountDetailPage::kCallKey));
    EXPECT_TRUE(showsText(QStringLiteral("سند 12")));
    // Debit and credit are both 0, and such a row is written as a credit, with the minus sign in
    // front of the zero.
    EXPECT_TRUE(showsText(QStringLiteral("\u2212 0 ریال")));
    // The row's balance is -300 and is shown without its sign.
    EXPECT_TRUE(showsText(QStringLiteral("مانده: 300 ریال")));
    EXPECT_TRUE(absent(MyAccountDetailPage::kNoRowsKey));
}

} // namespace
} // namespace orvane
