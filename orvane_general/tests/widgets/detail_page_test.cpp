/*
 * Drives a DetailPage through its faces (a spinner, an error, a scrolling column of cards, a
 * widget the page keeps) and checks that one replaces another cleanly. The fixture puts a small
 * subclass that builds numbered cards into a shown window, with a container that supplies its
 * router. Tests switch faces by calling the page directly, then read body(), look widgets up by
 * object name or compare geometry. Event handling between the steps matters: replaced faces are
 * deleted later, and positions and scroll ranges are only settled after layout has run.
 */
#include "platform/router/router.h"
#include "platform/testing/sync_await.h"
#include "widgets/error_state_view.h"
#include "widgets/kit/detail_page.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/router_entry.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::processEvents;

// These become the object names of the faces, so a test can tell which face is present by counting
// the widgets under each name.
const QString kCardsKey = QStringLiteral("detail-cards");
const QString kLoadingKey = QStringLiteral("detail-loading");

// A record's page that says only its cards: `count` tall cards, numbered.
class CardsPage : public DetailPage
{
public:
    using DetailPage::DetailPage;

    // Builds a fresh set of cards on each call, so calling it twice replaces one cards face with
    // another. A null foot means the cards have none.
    void showRecord(int count, QWidget* foot = nullptr)
    {
        QVBoxLayout* column = showCards({.key = kCardsKey, .maxWidth = 600, .foot = foot});
        for (int i = 0; i < count; ++i) {
            auto* card = new QLabel(QStringLiteral("کارت %1").arg(i));
            card->setObjectName(QStringLiteral("detail-card-%1").arg(i));
            // The fixed minimum makes scrolling predictable: 12 cards need at least 1440 pixels,
            // far more than the 500 of the window.
            card->setMinimumHeight(120);
            column->addWidget(card);
        }
    }
};

class DetailPageTest : public ::testing::Test
{
protected:
    DetailPageTest()
        : router(std::make_shared<Router>(RouterConfig{})),
          container({routerProvider.overrideWith([this](Ref&) { return router; })}),
          page(new CardsPage(container, QStringLiteral("پرونده")))
    {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page);
        window.resize(700, 500);
        window.show();
        processEvents();
    }

    // Counts matches at any depth, so a replaced face still awaiting deletion would be counted if
    // it had kept its name.
    int withKey(const QString& key) const { return int(page->findChildren<QWidget*>(key).size()); }
    // Null while another face is showing, and a different object after each rebuild, so tests
    // fetch it anew.
    QScrollArea* cards() const { return page->findChild<QScrollArea*>(kCardsKey); }

    QWidget window;
    // Declared before the container because the override hands out this pointer, and members are
    // initialised in the order of declaration.
    std::shared_ptr<Router> router;
    ProviderContainer container;
    CardsPage* page;
};

// Each face replaces the last one at once: a look-up by key right after a rebuild, before the
// old face is deleted, finds only the new one.
TEST_F(DetailPageTest, EachFaceReplacesTheLastAndOnlyTheNewOneAnswersToItsKey)
{
    // The third step replaces cards with cards. Old and new are given the same key there, so a
    // count of 1 proves that the old one no longer answers to it.
    const struct
    {
        const char* name;
        std::function<void(CardsPage&)> show;
        QString key;
    } faces[] = {
        {"loading", [](CardsPage& p) { p.showLoading(kLoadingKey); }, kLoadingKey},
        {"cards", [](CardsPage& p) { p.showRecord(2); }, kCardsKey},
        {"cards again", [](CardsPage& p) { p.showRecord(3); }, kCardsKey},
        {"loading again", [](CardsPage& p) { p.showLoading(kLoadingKey); }, kLoadingKey},
    };
    for (const auto& face : faces) {
        SCOPED_TRACE(face.name);
        face.show(*page);
        EXPECT_EQ(withKey(face.key), 1);
        EXPECT_EQ(page->body()->objectName(), face.key);
        EXPECT_EQ(withKey(face.key == kCardsKey ? kLoadingKey : kCardsKey), 0);
    }
    // Delivers the pending deletions, which the checks in the loop did without on purpose. Only
    // showRecord(3) makes a card numbered 2, so its absence shows that the cards of that last
    // rebuild were really destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(withKey(QStringLiteral("detail-card-2")), 0) << "the cards left with their face";
}

TEST_F(DetailPageTest, TheErrorSaysItsMessageAndItsRetryAsksAgain)
{
    int retries = 0;
    page->showError(QStringLiteral("پرونده خوانده نشد."), [&] { ++retries; });
    processEvents();
    auto* error = qobject_cast<ErrorStateView*>(page->body());
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->message(), QStringLiteral("پرونده خوانده نشد."));
    auto* retry = error->findChild<QPushButton*>(ErrorStateView::kRetryObjectName);
    ASSERT_NE(retry, nullptr);
    QTest::mouseClick(retry, Qt::LeftButton);
    EXPECT_EQ(retries, 1);
}

// A rebuild (a reload that passes through the spinner, too) keeps the reader where they were.
TEST_F(DetailPageTest, ARebuildKeepsWhereTheCardsWereScrolledTo)
{
    page->showRecord(12);
    processEvents(3);
    ASSERT_NE(cards(), nullptr);
    // A scroll bar clamps its value to its range, so without this much room the 300 set next would
    // be cut down and the comparison at the end would mean nothing.
    ASSERT_GT(cards()->verticalScrollBar()->maximum(), 300);
    cards()->verticalScrollBar()->setValue(300);
    // The spinner takes the place of the scroll area, so the position has to outlive the widget
    // that held it.
    page->showLoading(kLoadingKey);
    processEvents();
    page->showRecord(12);
    processEvents(3);
    EXPECT_EQ(cards()->verticalScrollBar()->value(), 300);
}

TEST_F(DetailPageTest, TheCardsStandAtTheTopAndTheFootStaysOutOfTheScroll)
{
    auto* foot = new QPushButton(QStringLiteral("وصول"));
    foot->setObjectName(QStringLiteral("detail-foot"));
    page->showRecord(1, foot);
    processEvents(3);
    ASSERT_NE(cards(), nullptr);
    // This foot was handed over with the cards, so it is part of their face, but it sits beside
    // the scroll area and stays in view while the cards move.
    EXPECT_FALSE(cards()->isAncestorOf(foot));
    EXPECT_TRUE(page->body()->isAncestorOf(foot));
    auto* card = page->findChild<QWidget*>(QStringLiteral("detail-card-0"));
    ASSERT_NE(card, nullptr);
    // A single card of about 120 pixels leaves much of the page empty. Centred, its top would lie
    // far lower than 16, which leaves room for little more than a margin.
    EXPECT_LE(card->mapTo(cards()->widget(), QPoint(0, 0)).y(), 16) << "not centred down the page";
    EXPECT_TRUE(foot->isVisible());
}

// A face the page keeps (a list with its rows) waits hidden, comes back as it was after a
// spinner or a failure, and the page's foot stays under whichever face shows.
TEST_F(DetailPageTest, AKeptFaceComesBackAsItWasUnderTheAppBarAndOverTheFoot)
{
    auto* foot = new QPushButton(QStringLiteral("ارسال"));
    // Set on the page itself, unlike a foot passed with the cards, so it has to survive every
    // change of face.
    page->setFoot(foot);
    auto* list = page->keepFace(new QLabel(QStringLiteral("ردیف‌ها")));
    list->setObjectName(QStringLiteral("detail-kept"));
    processEvents();
    EXPECT_FALSE(list->isVisible()) << "kept, not yet shown";

    // The kept face is shown, replaced twice, brought back, and then shown while already showing,
    // which must change nothing.
    const struct
    {
        const char* name;
        std::function<void()> show;
        bool listShown;
    } steps[] = {
        {"kept", [&] { page->showKept(list); }, true},
        {"loading", [&] { page->showLoading(kLoadingKey); }, false},
        {"error", [&] { page->showError(QStringLiteral("خوانده نشد."), [] {}); }, false},
        {"kept again", [&] { page->showKept(list); }, true},
        {"kept once more", [&] { page->showKept(list); }, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.show();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        processEvents();
        // Deferred deletions have just been delivered, so a kept face that was discarded like a
        // spinner would be missing here. Comparing pointers also rules out a rebuilt copy.
        ASSERT_EQ(page->findChild<QLabel*>(QStringLiteral("detail-kept")), list);
        EXPECT_EQ(list->isVisible(), step.listShown);
        EXPECT_EQ(page->body() == list, step.listShown);
        const QWidget* body = page->body();
        EXPECT_TRUE(body->isVisible());
        // QRect::bottom() is the last row inside a rectangle, so two widgets that touch differ by
        // one and the strict comparison holds without a gap.
        EXPECT_LT(page->appBar()->geometry().bottom(), body->geometry().top());
        EXPECT_LE(body->geometry().bottom(), foot->geometry().top());
        EXPECT_TRUE(foot->isVisible());
    }
}

TEST_F(DetailPageTest, TheHeaderCarriesTheActionsAndTheTitle)
{
    auto* action = page->addIconAction(QStringLiteral("edit"), QStringLiteral("ویرایش"),
                                       QStringLiteral("detail-edit"));
    // Replaces the title given to the constructor, after an action has already been added, and
    // both must end up in the same bar.
    page->setTitle(QStringLiteral("چک ۱۲"));
    processEvents();
    EXPECT_TRUE(page->appBar()->isAncestorOf(action));
    EXPECT_EQ(action->accessibleName(), QStringLiteral("ویرایش"));
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("چک ۱۲"));
}

TEST_F(DetailPageTest, RefreshReloadsOnlyWhileTheFocusIsOnThePage)
{
    int reloads = 0;
    page->setReload([&] { ++reloads; });
    page->showRecord(1);
    processEvents();
    // A child of the window but not of the page, so focus on it is outside the page although the
    // window is the same.
    auto* outside = new QPushButton(QStringLiteral("بیرون"), &window);
    outside->show();
    const struct
    {
        const char* name;
        QWidget* focus;
        // A running total, not a count for the one case: the second row expects 1 again because
        // the key press outside must add nothing.
        int reloads;
    } cases[] = {{"on the page", page->appBar(), 1}, {"elsewhere in the window", outside, 1}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // A widget holds the keyboard focus only while its window is the active one.
        window.activateWindow();
        each.focus->setFocusPolicy(Qt::StrongFocus);
        each.focus->setFocus();
        processEvents();
        QTest::keyClick(each.focus, Qt::Key_F5);
        processEvents();
        EXPECT_EQ(reloads, each.reloads);
    }
}

} // namespace
} // namespace orvane
