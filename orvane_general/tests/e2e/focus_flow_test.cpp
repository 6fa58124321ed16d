// The keyboard's focus walked from the program's root: each page opens with the focus on its
// first field or its main action, every Tab stop shows that it has the focus (the ring, a field's
// own border, or a list's ring round its current row), and closing what was opened from a control
// (a menu, a dialog, a page) gives the focus back where it was.

#include "features/catalog/product_list_page.h"
#include "features/invoicing/invoice_form_page.h"
#include "features/invoicing/invoice_list_page.h"
#include "features/onboarding/setup_wizard_page.h"
#include "features/parties/party_detail_page.h"
#include "features/parties/party_form_page.h"
#include "features/parties/party_list_page.h"
#include "features/treasury/cheque_list_page.h"
#include "invoicing/invoice_form_controller.h"
#include "invoicing/invoice_labels.h"
#include "invoicing/invoice_repository.h"
#include "invoicing/invoicing_providers.h"
#include "nav/routes.h"
#include "support/program_fixture.h"
#include "widgets/account_menu_button.h"
#include "widgets/barcode_fields.h"
#include "widgets/command_palette.h"
#include "widgets/focus_ring.h"
#include "widgets/list_search_bar.h"
#include "widgets/orvane_sidebar.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/paged_list_view.h"
#include "widgets/party_picker_sheet.h"
#include "widgets/unsaved_changes_guard.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTextEdit>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <optional>
#include <set>

namespace orvane {
namespace {

using testing::driveUntil;
using testing::processEvents;

std::string describe(const QWidget* widget)
{
    if (!widget)
        return "nothing";
    return std::string(widget->metaObject()->className()) + " '" +
           widget->objectName().toStdString() + "'";
}

// Whether the keyboard's focus on `widget` can be seen.
bool showsFocus(QWidget* widget)
{
    if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QTextEdit*>(widget) ||
        qobject_cast<QPlainTextEdit*>(widget) || qobject_cast<QAbstractSpinBox*>(widget) ||
        qobject_cast<QComboBox*>(widget))
        return true; // a field's own border
    if (auto* list = qobject_cast<PagedListView*>(widget))
        return list->showsFocusRing();
    const FocusRing* ring = FocusRing::shown();
    return ring && ring->target() == widget;
}

class FocusFlowTest : public testing::ProgramFixture
{
protected:
    QWidget* page() { return router().currentPage(); }
    QString location() { return router().location(); }

    void activate()
    {
        m_root->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_root.get()));
    }

    // Tab from where the focus is, round the whole window once: the stops in order. Each stop
    // must show its focus; a stop that shows none is reported by what it is.
    void expectEveryStopShown(const std::string& where);

    std::vector<QWidget*> walkTabs(const std::string& where, int limit = 150)
    {
        std::vector<QWidget*> stops;
        std::set<QWidget*> seen;
        for (int step = 0; step < limit; ++step) {
            QWidget* now = QApplication::focusWidget();
            if (!now) {
                ADD_FAILURE() << where << ": the focus went nowhere after "
                              << describe(stops.empty() ? nullptr : stops.back());
                break;
            }
            QTest::keyClick(now, Qt::Key_Tab);
            processEvents();
            QWidget* next = QApplication::focusWidget();
            // Round the window once; a page with nothing to stop at keeps the focus itself.
            if (!next || next == page() || !seen.insert(next).second)
                break;
            stops.push_back(next);
            EXPECT_TRUE(showsFocus(next)) << where << ": no sign of focus on " << describe(next);
        }
        return stops;
    }
};

// A page's Tab stops, each showing its focus, and none of them a scroller round the page.
void FocusFlowTest::expectEveryStopShown(const std::string& where)
{
    processEvents(5);
    activate();
    processEvents(5);
    const std::vector<QWidget*> stops = walkTabs(where);
    std::string trail;
    for (QWidget* stop : stops) {
        trail += describe(stop) + "; ";
        EXPECT_FALSE(qobject_cast<QScrollArea*>(stop)) << where << ": a stop on " << describe(stop);
    }
    SCOPED_TRACE(trail);
}

struct PageCase
{
    const char* location;
    const char* opensOn; // the key of the first field or main action
};

TEST_F(FocusFlowTest, EveryTabStopOfTheShopsPagesShowsItsFocus)
{
    signInTo(QString::fromUtf8(standin::kDemoMarket), QString::fromUtf8(standin::kDemoMobile),
             QString::fromUtf8(standin::kDemoPassword));
    const std::vector<PageCase> pages = {
        {"/invoices/new?type=sales", "invoice-form-barcode-field"},
        {"/invoices", "list-search-field"},
        {"/parties", "party-search-field"},
        {"/parties/new", "party-form-name-field"},
        {"/account", "account-name"},
        {"/products", nullptr},
        {"/cheques", nullptr},
        {"/treasury-accounts", nullptr},
        {"/price-radar", nullptr},
        {"/home", nullptr},
    };
    for (const PageCase& c : pages) {
        SCOPED_TRACE(c.location);
        router().go(QString::fromLatin1(c.location));
        awaitLocation(QString::fromLatin1(c.location));
        if (c.opensOn)
            EXPECT_TRUE(driveUntil(
                [&] {
                    const QWidget* focus = QApplication::focusWidget();
                    return focus && focus->objectName() == QLatin1String(c.opensOn);
                },
                10000))
                << "opened with the focus on " << describe(QApplication::focusWidget());
        expectEveryStopShown(c.location);
    }
}

// A page with no field to type into opens with the focus on its main action, as its owner
// reaches it.
TEST_F(FocusFlowTest, APageWithNoFieldOpensOnItsMainAction)
{
    signInTo(QString::fromUtf8(standin::kDemoMarket),
             QString::fromUtf8(standin::kMarketOwnerMobile),
             QString::fromUtf8(standin::kMarketOwnerPassword));
    const std::vector<PageCase> pages = {
        {"/team", "team-add-button"},
        {"/price-radar", "radar-add-watch"},
    };
    for (const PageCase& c : pages) {
        SCOPED_TRACE(c.location);
        router().go(QString::fromLatin1(c.location));
        awaitLocation(QString::fromLatin1(c.location));
        activate();
        EXPECT_TRUE(driveUntil(
            [&] {
                const QWidget* focus = QApplication::focusWidget();
                return focus && focus->objectName() == QLatin1String(c.opensOn);
            },
            10000))
            << "opened with the focus on " << describe(QApplication::focusWidget());
    }
}

// The books, the tax system and purchases, as the market's owner reaches them.
TEST_F(FocusFlowTest, EveryTabStopOfTheBooksTaxAndPurchasePagesShowsItsFocus)
{
    signInTo(QString::fromUtf8(standin::kDemoMarket),
             QString::fromUtf8(standin::kMarketOwnerMobile),
             QString::fromUtf8(standin::kMarketOwnerPassword));
    const std::vector<PageCase> pages = {
        {"/accounts/chart", nullptr},
        {"/accounting/journal", nullptr},
        {"/accounting/reports", nullptr},
        {"/accounts/fiscal-year", nullptr},
        {"/mudian", nullptr},
        {"/settings/mudian", nullptr},
        {"/settings/invoice-profile", nullptr},
        {"/settings/invoicing", nullptr},
        {"/purchases", nullptr},
        {"/purchases/received", nullptr},
        {"/invoices/new?type=purchase", nullptr},
    };
    for (const PageCase& c : pages) {
        SCOPED_TRACE(c.location);
        router().go(QString::fromLatin1(c.location));
        awaitLocation(QString::fromLatin1(c.location));
        awaitLoaded();
        expectEveryStopShown(c.location);
    }
}

// A new sale or purchase opens with the focus in its barcode field, which on a short window (the
// program's 1280x720 with its fonts) stands below the fold, behind the totals the form pins under
// it: the form is scrolled to the field, so the caret shows where a scan goes.
TEST_F(FocusFlowTest, TheNewInvoicesBarcodeFieldOpensScrolledIntoView)
{
    signInTo(QString::fromUtf8(standin::kDemoMarket),
             QString::fromUtf8(standin::kMarketOwnerMobile),
             QString::fromUtf8(standin::kMarketOwnerPassword));
    m_root->resize(1280, 600);
    for (const char* location : {"/invoices/new?type=purchase", "/invoices/new?type=sales"}) {
        SCOPED_TRACE(location);
        router().go(QString::fromLatin1(location));
        awaitLocation(QString::fromLatin1(location));
        QWidget* field = nullptr;
        ASSERT_TRUE(driveUntil(
            [&] {
                field = QApplication::focusWidget();
                return field && field->objectName() == QLatin1String("invoice-form-barcode-field");
            },
            10000))
            << "opened with the focus on " << describe(QApplication::focusWidget());
        awaitLoaded();
        QScrollArea* area = nullptr;
        for (QWidget* above = field->parentWidget(); above && !area; above = above->parentWidget())
            area = qobject_cast<QScrollArea*>(above);
        ASSERT_NE(area, nullptr);
        const QRect shown(field->mapTo(area->viewport(), QPoint(0, 0)), field->size());
        // Its caret line at least: the top half of the field inside the area.
        EXPECT_TRUE(shown.top() >= 0 &&
                    shown.top() + shown.height() / 2 <= area->viewport()->height())
            << shown.y() << "+" << shown.height() << " in " << area->viewport()->height();
    }
}

// Every place the sidebar leads to, as the shop's owner reaches it.
TEST_F(FocusFlowTest, EveryTabStopOfEverySidebarPlaceShowsItsFocus)
{
    signInTo(QString::fromUtf8(standin::kDemoMarket), QString::fromUtf8(standin::kDemoMobile),
             QString::fromUtf8(standin::kDemoPassword));
    awaitLocation(QStringLiteral("/home"));
    OrvaneSidebar* sidebar = nullptr;
    ASSERT_TRUE(driveUntil(
        [&] {
            for (OrvaneSidebar* bar : m_root->findChildren<OrvaneSidebar*>())
                if (bar->isVisible())
                    sidebar = bar;
            return sidebar && sidebar->findChild<QAbstractButton*>(OrvaneSidebar::itemKey(4));
        },
        10000));
    QStringList places;
    for (int index = 0;; ++index) {
        auto* item = sidebar->findChild<QAbstractButton*>(OrvaneSidebar::itemKey(index));
        if (!item)
            break;
        router().go(QStringLiteral("/home"));
        awaitLocation(QStringLiteral("/home"));
        // The item of the place shown now leads nowhere else.
        const bool here = item->isChecked();
        item->click();
        driveUntil([&] { return here || location() != QStringLiteral("/home"); }, 3000);
        awaitLoaded();
        places << location();
        expectEveryStopShown(location().toStdString());
    }
    EXPECT_GE(places.size(), 5) << places.join(u' ').toStdString();
}

TEST_F(FocusFlowTest, TheSetupWizardOpensOnItsMainActionAndShowsEveryStop)
{
    awaitLocation(QStringLiteral("/login?from=%2Fhome"));
    type(LoginPage::kMobileKey, QString::fromUtf8(standin::kNewBusinessMobile));
    type(LoginPage::kPasswordKey, QString::fromUtf8(standin::kNewBusinessPassword));
    click(LoginPage::kSubmitKey);
    awaitLocation(QStringLiteral("/setup"));
    auto* next = visible<QPushButton>(SetupWizardPage::kNextKey);
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(driveUntil([&] { return QApplication::focusWidget() == next; }, 10000))
        << "opened with the focus on " << describe(QApplication::focusWidget());
    expectEveryStopShown("the wizard");
    // Enter on the main action goes on to the business step and its field.
    next->setFocus(Qt::TabFocusReason);
    QTest::keyClick(next, Qt::Key_Return);
    EXPECT_NE(visible<QLineEdit>(SetupWizardPage::kSellerKey), nullptr);
}

// Tab from a step's main action goes round to the step, never on to the skip in the header,
// which finishes the wizard: one Tab and Enter from «بزن بریم» must not leave it. The skip is
// still a stop, reached by Shift+Tab from the step's top.
TEST_F(FocusFlowTest, TabFromTheWizardsMainActionGoesRoundToTheStepNotToTheSkip)
{
    awaitLocation(QStringLiteral("/login?from=%2Fhome"));
    type(LoginPage::kMobileKey, QString::fromUtf8(standin::kNewBusinessMobile));
    type(LoginPage::kPasswordKey, QString::fromUtf8(standin::kNewBusinessPassword));
    click(LoginPage::kSubmitKey);
    awaitLocation(QStringLiteral("/setup"));
    activate();
    auto* wizard = qobject_cast<SetupWizardPage*>(page());
    ASSERT_NE(wizard, nullptr);
    auto* skip = visible<QPushButton>(SetupWizardPage::kSkipKey);
    auto* body = visible<QScrollArea>(QStringLiteral("setup-body"));
    ASSERT_TRUE(skip && body);
    for (int step = 0;; ++step) {
        SCOPED_TRACE(step);
        awaitLoaded();
        auto* next = visible<QPushButton>(SetupWizardPage::kNextKey);
        ASSERT_NE(next, nullptr);
        next->setFocus(Qt::TabFocusReason);
        QTest::keyClick(next, Qt::Key_Tab);
        processEvents();
        QWidget* first = QApplication::focusWidget();
        EXPECT_NE(first, skip) << "Tab from the main action lands on the skip";
        EXPECT_TRUE(first && body->isAncestorOf(first))
            << "Tab from the main action lands on " << describe(first);
        if (first) {
            QTest::keyClick(first, Qt::Key_Backtab);
            processEvents();
            EXPECT_EQ(QApplication::focusWidget(), skip)
                << "Shift+Tab from the step's top lands on "
                << describe(QApplication::focusWidget());
        }
        if (next->text() == SetupWizardPage::kFinishLabel)
            break;
        ASSERT_LT(step, 5) << "no last step";
        QTest::mouseClick(next, Qt::LeftButton);
        processEvents();
    }
    EXPECT_EQ(location(), QStringLiteral("/setup"));
}

// Down in a list's search goes into its rows, the first one showing its ring, as Enter does once
// the search is in; Up on the first row goes back to the search.
TEST_F(FocusFlowTest, DownOrEnterInAListsSearchReachesItsRowsAndUpComesBack)
{
    signInTo(QString::fromUtf8(standin::kDemoMarket),
             QString::fromUtf8(standin::kMarketOwnerMobile),
             QString::fromUtf8(standin::kMarketOwnerPassword));
    const struct
    {
        const char* location;
        QString search;
        QString list;
    } cases[] = {
        {"/parties", PartyListPage::kSearchKey, PartyListPage::kKeys.list},
        {"/products", ProductListPage::kSearchKey, ProductListPage::kListKey},
        {"/invoices", ListSearchBar::kFieldObjectName, InvoiceListView::kKeys.list},
        {"/cheques", ListSearchBar::kFieldObjectName, ChequeListPage::kListKey},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location);
        router().go(QString::fromLatin1(c.location));
        awaitLocation(QString::fromLatin1(c.location));
        awaitLoaded();
        activate();
        auto* search = visible<QLineEdit>(c.search);
        auto* list = visible<PagedListView>(c.list);
        ASSERT_TRUE(search && list);
        ASSERT_TRUE(driveUntil([&] { return list->model()->rowCount() > 0; }));
        for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Return}) {
            SCOPED_TRACE(QKeySequence(key).toString().toStdString());
            // On the last row: the keys take the focus to the first.
            list->setCurrentIndex(list->model()->index(list->model()->rowCount() - 1, 0));
            search->setFocus(Qt::TabFocusReason);
            processEvents();
            QTest::keyClick(search, key);
            processEvents();
            EXPECT_EQ(QApplication::focusWidget(), list)
                << "the focus is on " << describe(QApplication::focusWidget());
            EXPECT_EQ(list->currentIndex().row(), 0);
            EXPECT_TRUE(list->showsFocusRing());
            QTest::keyClick(list, Qt::Key_Up);
            processEvents();
            EXPECT_EQ(QApplication::focusWidget(), search)
                << "the focus is on " << describe(QApplication::focusWidget());
        }
    }
}

TEST_F(FocusFlowTest, EveryTabStopOfMyAccountsShowsItsFocus)
{
    awaitLocation(QStringLiteral("/login?from=%2Fhome"));
    type(LoginPage::kMobileKey, QString::fromLatin1(standin::kPortalOnlyMobile));
    type(LoginPage::kPasswordKey, QString::fromLatin1(standin::kPortalOnlyPassword));
    click(LoginPage::kSubmitKey);
    awaitLocation(QStringLiteral("/my-accounts"));
    awaitLoaded();
    expectEveryStopShown("my accounts");
}

// Opened with the keyboard or with a click on its button (which takes no focus of its own), the
// account menu closed with Esc leaves the focus, and its ring, on that button.
TEST_F(FocusFlowTest, EscOnTheAccountMenuGivesTheFocusBackToItsButton)
{
    signInTo(QString::fromUtf8(standin::kDemoMarket), QString::fromUtf8(standin::kDemoMobile),
             QString::fromUtf8(standin::kDemoPassword));
    awaitLocation(QStringLiteral("/home"));
    auto* button = visible<QWidget>(AccountMenuButton::kObjectName);
    ASSERT_NE(button, nullptr);
    const std::vector<std::pair<const char*, std::function<void()>>> openings = {
        {"Enter",
         [&] {
             button->setFocus(Qt::TabFocusReason);
             QTest::keyClick(button, Qt::Key_Return);
         }},
        {"a click",
         [&] {
             page()->setFocus(Qt::OtherFocusReason);
             QTest::mouseClick(button, Qt::LeftButton);
         }},
    };
    for (const auto& [name, open] : openings) {
        SCOPED_TRACE(name);
        activate();
        open();
        QWidget* menu = nullptr;
        ASSERT_TRUE(driveUntil(
            [&] { return (menu = QApplication::activePopupWidget()) != nullptr; }, 10000));
        QTest::keyClick(menu, Qt::Key_Escape);
        processEvents(5);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        // The window manager's part: the offscreen platform gives the window no focus back.
        activate();
        processEvents();
        EXPECT_EQ(QApplication::focusWidget(), button)
            << "the focus is on " << describe(QApplication::focusWidget());
        EXPECT_TRUE(showsFocus(button));
    }
}

TEST_F(FocusFlowTest, ThePartyTypeSegmentsTakeEnterAndKeepTheRingAfterTheArrows)
{
    signInTo(QString::fromUtf8(standin::kDemoMarket), QString::fromUtf8(standin::kDemoMobile),
             QString::fromUtf8(standin::kDemoPassword));
    router().go(QStringLiteral("/parties/new"));
    awaitLocation(QStringLiteral("/parties/new"));
    activate();
    const auto segment = [&](const char* type) {
        return visible<QPushButton>(PartyForm::kTypeKey + u'-' + QLatin1String(type));
    };
    QPushButton* supplier = segment("supplier");
    ASSERT_NE(supplier, nullptr);
    supplier->setFocus(Qt::TabFocusReason);
    QTest::keyClick(supplier, Qt::Key_Return);
    processEvents();
    EXPECT_TRUE(supplier->isChecked()) << "Enter chose nothing";
    for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Right}) {
        QWidget* before = QApplication::focusWidget();
        QTest::keyClick(before, key);
        processEvents();
        QWidget* now = QApplication::focusWidget();
        EXPECT_TRUE(now && showsFocus(now)) << "no ring on " << describe(now) << " after "
                                            << QKeySequence(key).toString().toStdString();
    }
}

// An icon button at either end of a page's header (the overflow menu's ⋮ at the far left, the
// back arrow at the far right of a window without a sidebar) shows its whole ring inside the
// window, clear of its edge, at a wide window and a narrow one.
TEST_F(FocusFlowTest, AHeadersEdgeButtonShowsItsWholeRingInsideTheWindow)
{
    signInTo(QString::fromUtf8(standin::kDemoMarket),
             QString::fromUtf8(standin::kMarketOwnerMobile),
             QString::fromUtf8(standin::kMarketOwnerPassword));
    const struct
    {
        const char* name;
        int width;
        QString location;
        QString button;
    } cases[] = {
        {"the products' ⋮ at 1280", 1280, QStringLiteral("/products"),
         ProductListPage::kMoreMenuKey},
        {"the products' ⋮ at 500", 500, QStringLiteral("/products"), ProductListPage::kMoreMenuKey},
        {"the new cheque's back arrow at 500", 500, QStringLiteral("/cheques/new"),
         OrvaneSubPageAppBar::kBackObjectName},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_root->resize(c.width, 800);
        router().go(QStringLiteral("/home"));
        awaitLocation(QStringLiteral("/home"));
        router().push(c.location);
        awaitLocation(c.location);
        activate();
        processEvents(5);
        QWidget* button = nullptr;
        for (QWidget* one : page()->findChildren<QWidget*>(c.button))
            if (one->isVisible())
                button = one;
        ASSERT_NE(button, nullptr);
        // As Shift+Tab brings the focus to it.
        button->setFocus(Qt::BacktabFocusReason);
        processEvents(3);
        const FocusRing* ring = FocusRing::shown();
        ASSERT_NE(ring, nullptr);
        ASSERT_EQ(ring->target(), button);
        const QRect inWindow(ring->mapTo(m_root.get(), QPoint(0, 0)), ring->size());
        const QRect shownOf = inWindow.intersected(ring->parentWidget()->rect().translated(
            ring->parentWidget()->mapTo(m_root.get(), QPoint(0, 0))));
        EXPECT_EQ(shownOf, inWindow) << "the ring is cut by what holds it";
        EXPECT_GE(inWindow.left(), FocusRing::kStroke) << "at the window's left edge";
        EXPECT_LE(inWindow.right(), m_root->width() - 1 - FocusRing::kStroke)
            << "at the window's right edge";
    }
}

TEST_F(FocusFlowTest, BackOnThePartyListTheFocusIsInItsSearch)
{
    signInTo(QString::fromUtf8(standin::kDemoMarket), QString::fromUtf8(standin::kDemoMobile),
             QString::fromUtf8(standin::kDemoPassword));
    router().go(QStringLiteral("/parties"));
    awaitLocation(QStringLiteral("/parties"));
    activate();
    auto* search = visible<QLineEdit>(PartyListPage::kSearchKey);
    ASSERT_NE(search, nullptr);
    ASSERT_TRUE(driveUntil([&] { return QApplication::focusWidget() == search; }, 10000));
    click(PartyListPage::kAddKey);
    awaitLocation(QStringLiteral("/parties/new"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    awaitLocation(QStringLiteral("/parties"));
    processEvents(5);
    EXPECT_EQ(QApplication::focusWidget(), search)
        << "the focus is on " << describe(QApplication::focusWidget());
}

// A sheet closed with Esc gives the focus back to the button that opened it.
TEST_F(FocusFlowTest, EscOnASheetGivesTheFocusBackToItsButton)
{
    signInTo(QString::fromUtf8(standin::kDemoMarket), QString::fromUtf8(standin::kDemoMobile),
             QString::fromUtf8(standin::kDemoPassword));
    router().go(QStringLiteral("/parties"));
    awaitLocation(QStringLiteral("/parties"));
    auto* list = visible<PagedListView>(PartyListPage::kKeys.list);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(driveUntil([&] { return list->model()->rowCount() > 0; }, 10000));
    activate();
    list->setFocus(Qt::TabFocusReason);
    list->setCurrentIndex(list->model()->index(0, 0));
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(driveUntil([&] { return location() != QStringLiteral("/parties"); }, 10000));
    auto* receive = visible<QPushButton>(PartyDetailPage::kReceiveKey);
    ASSERT_NE(receive, nullptr);
    receive->setFocus(Qt::TabFocusReason);
    QTest::keyClick(receive, Qt::Key_Space);
    ASSERT_TRUE(driveUntil([] { return modalOpen(); }, 10000)) << "no sheet opened";
    QWidget* top = modal();
    QTest::keyClick(top->focusWidget() ? top->focusWidget() : top, Qt::Key_Escape);
    ASSERT_TRUE(driveUntil([] { return !modalOpen(); }, 10000));
    // The window manager's part: the offscreen platform gives the window no focus back.
    activate();
    processEvents();
    EXPECT_EQ(QApplication::focusWidget(), receive)
        << "the focus is on " << describe(QApplication::focusWidget());
}

// Ctrl+K and a word typed at once: the window system sends each key to the window it has
// activated, still the program's until it activates the palette's, and every letter lands in
// the palette's field in the order typed.
TEST_F(FocusFlowTest, EveryLetterTypedRightAfterCtrlKLandsInThePalette)
{
    signInTo(QString::fromUtf8(standin::kDemoMarket), QString::fromUtf8(standin::kDemoMobile),
             QString::fromUtf8(standin::kDemoPassword));
    activate();
    processEvents(5);
    ASSERT_EQ(QGuiApplication::focusWindow(), m_root->windowHandle());
    // As the window system hands them over, without a turn of the event loop in between.
    const auto press = [](int key, Qt::KeyboardModifiers modifiers, const QString& text) {
        QWindow* focused = QGuiApplication::focusWindow();
        qt_handleKeyEvent(focused, QEvent::KeyPress, key, modifiers, text);
        qt_handleKeyEvent(focused, QEvent::KeyRelease, key, modifiers, text);
    };
    press(Qt::Key_K, Qt::ControlModifier, QString());
    press(Qt::Key_P, Qt::NoModifier, QStringLiteral("p"));
    press(Qt::Key_O, Qt::NoModifier, QStringLiteral("o"));
    processEvents(5);
    EXPECT_NE(QGuiApplication::focusWindow(), m_root->windowHandle());
    press(Qt::Key_S, Qt::NoModifier, QStringLiteral("s"));
    processEvents();
    auto* field = inModal<QLineEdit>(CommandPaletteDialog::kFieldKey);
    ASSERT_NE(field, nullptr) << "Ctrl+K opens no palette";
    EXPECT_EQ(field->text(), QStringLiteral("pos"));
}

// The issued sales invoices of the demo market, read from its server.
std::vector<Invoice> issuedSalesOf(ProviderContainer& program)
{
    InvoiceListQuery query;
    query.anyType = true;
    const std::vector<Invoice> listed =
        testing::syncAwait(program.read(invoiceRepositoryProvider)->listInvoices(query)).data;
    std::vector<Invoice> issued;
    for (const Invoice& invoice : listed)
        if (invoice.type == InvoiceType::sales && invoice.number &&
            invoice.status != InvoiceStatus::cancelled && invoice.status != InvoiceStatus::draft)
            issued.push_back(invoice);
    return issued;
}

// The customer of a new sale chosen with Enter in its picker: the tile that opened the picker
// gives way to the chosen customer, and the focus goes on to the form's next field instead of
// nowhere, so the next Tab goes on from there rather than from the page's back arrow.
TEST_F(FocusFlowTest, ACustomerChosenWithEnterHandsTheFocusOnToTheFormsNextField)
{
    signInTo(QString::fromUtf8(standin::kDemoMarket), QString::fromUtf8(standin::kDemoMobile),
             QString::fromUtf8(standin::kDemoPassword));
    const QString location = QStringLiteral("/invoices/new?type=sales");
    router().go(location);
    awaitLocation(location);
    activate();
    auto* form = qobject_cast<InvoiceFormPage*>(page());
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(driveUntil(
        [&] {
            const QWidget* focus = QApplication::focusWidget();
            return focus && focus->objectName() == BarcodeScanField::kFieldKey;
        },
        10000));
    auto* tile = visible<QAbstractButton>(InvoiceFormPage::kPartyFieldKey);
    ASSERT_NE(tile, nullptr);
    tile->setFocus(Qt::BacktabFocusReason);
    QTest::keyClick(tile, Qt::Key_Return);
    auto* search = inModal<QLineEdit>(PartyPickerSheet::kSearchKey);
    ASSERT_NE(search, nullptr);
    auto* list = inModal<PagedListView>(PartyPickerSheet::kListKey);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(driveUntil([&] { return list->model()->rowCount() > 0; }, 10000));
    // Enter in the search takes the first party shown.
    QTest::keyClick(search, Qt::Key_Return);
    ASSERT_TRUE(driveUntil([&] { return !modalOpen() && form->draft().party; }, 10000));
    // The window manager's part: the offscreen platform gives the window no focus back.
    activate();
    // The focus goes on once the tile's replacement is laid out, a few turns later on a busy
    // machine: waited for, then checked as it stands.
    driveUntil(
        [] {
            const QWidget* focus = QApplication::focusWidget();
            return focus && focus->objectName() == BarcodeScanField::kFieldKey;
        },
        5000);
    processEvents();
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr) << "the focus went nowhere";
    EXPECT_EQ(focus->objectName(), BarcodeScanField::kFieldKey) << describe(focus);
    EXPECT_TRUE(showsFocus(focus)) << describe(focus);
    QTest::keyClick(focus, Qt::Key_Tab);
    processEvents();
    QWidget* next = QApplication::focusWidget();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next->objectName(), OrvaneSubPageAppBar::kBackObjectName)
        << "Tab started again at the top";
    EXPECT_TRUE(page()->isAncestorOf(next)) << describe(next);
}

// The issued invoice's edit form and a return form open with the focus in a field of their
// lines, which the totals pinned under the form would cover: the field shows whole inside the
// scrolling form, at a short window, a wide one and a narrow one.
TEST_F(FocusFlowTest, TheFirstFieldOfAnEditOrReturnFormOpensClearOfThePinnedTotals)
{
    signInTo(QString::fromUtf8(standin::kDemoMarket),
             QString::fromUtf8(standin::kMarketOwnerMobile),
             QString::fromUtf8(standin::kMarketOwnerPassword));
    const std::vector<Invoice> issued = issuedSalesOf(program());
    ASSERT_GE(issued.size(), 3u) << "the demo business has issued sales invoices";
    const auto edit = [&](std::size_t at) { return editInvoiceRoute(issued[at]); };
    const auto returning = [&](std::size_t at) {
        return newInvoiceRoute(InvoiceType::salesReturn) + QStringLiteral("&original=") +
               QString::number(issued[at].id);
    };
    // Each form of an invoice of its own, and one return: a form opened again is another matter.
    const struct
    {
        const char* name;
        QSize size;
        QString location;
    } forms[] = {
        {"a return at 1280x720", QSize(1280, 720), returning(0)},
        {"the issued invoice's edit at 1280x720", QSize(1280, 720), edit(1)},
        {"the issued invoice's edit at 1920x1080", QSize(1920, 1080), edit(2)},
        {"the issued invoice's edit at 500x800", QSize(500, 800), edit(0)},
    };
    for (const auto& c : forms) {
        SCOPED_TRACE(c.name);
        m_root->resize(c.size);
        router().go(QStringLiteral("/home"));
        awaitLocation(QStringLiteral("/home"));
        router().go(c.location);
        awaitLocation(c.location);
        activate();
        awaitLoaded();
        processEvents(5);
        QWidget* field = nullptr;
        QScrollArea* area = nullptr;
        ASSERT_TRUE(driveUntil(
            [&] {
                field = QApplication::focusWidget();
                area = nullptr;
                for (QWidget* above = field ? field->parentWidget() : nullptr; above && !area;
                     above = above->parentWidget())
                    area = qobject_cast<QScrollArea*>(above);
                return area && page()->isAncestorOf(field);
            },
            10000))
            << "opened with the focus on " << describe(QApplication::focusWidget());
        const QRect shown(field->mapTo(area->viewport(), QPoint(0, 0)), field->size());
        EXPECT_TRUE(area->viewport()->rect().contains(shown))
            << describe(field) << " at " << shown.y() << "+" << shown.height() << " in "
            << area->viewport()->height();
    }
}

// A return form filled from its original as it opens holds nothing of the user's: its back arrow
// leaves it without the question about unsaved changes.
TEST_F(FocusFlowTest, AReturnFormJustOpenedIsLeftWithoutTheUnsavedQuestion)
{
    signInTo(QString::fromUtf8(standin::kDemoMarket),
             QString::fromUtf8(standin::kMarketOwnerMobile),
             QString::fromUtf8(standin::kMarketOwnerPassword));
    const std::vector<Invoice> issued = issuedSalesOf(program());
    ASSERT_FALSE(issued.empty()) << "the demo business has an issued sales invoice";
    const QString detail = QStringLiteral("/invoices/%1").arg(issued.front().id);
    const QString returning = newInvoiceRoute(InvoiceType::salesReturn) +
                              QStringLiteral("&original=") + QString::number(issued.front().id);
    router().go(detail);
    awaitLocation(detail);
    runDetached(router().push(returning));
    awaitLocation(returning);
    activate();
    auto* form = qobject_cast<InvoiceFormPage*>(page());
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(
        driveUntil([&] { return !form->isHydrating() && !form->draft().lines.empty(); }, 10000));
    awaitLoaded();
    click(OrvaneSubPageAppBar::kBackObjectName);
    processEvents(5);
    EXPECT_FALSE(modalOpen()) << "the question was asked of an untouched form";
    awaitLocation(detail);
}

// Whatever Enter would press shows its ring, however the focus came there: the radar's main
// action after a click in the sidebar, with the mouse the last thing used.
TEST_F(FocusFlowTest, APagesMainActionShowsItsRingAfterAMouseNavigation)
{
    signInTo(QString::fromUtf8(standin::kDemoMarket),
             QString::fromUtf8(standin::kMarketOwnerMobile),
             QString::fromUtf8(standin::kMarketOwnerPassword));
    awaitLocation(QStringLiteral("/home"));
    activate();
    // The last input was the pointer's.
    QTest::mouseClick(page(), Qt::LeftButton, {}, QPoint(5, 5));
    router().go(QStringLiteral("/price-radar"));
    awaitLocation(QStringLiteral("/price-radar"));
    QWidget* action = nullptr;
    ASSERT_TRUE(driveUntil(
        [&] {
            action = QApplication::focusWidget();
            return action && action->objectName() == QLatin1String("radar-add-watch");
        },
        10000))
        << "opened with the focus on " << describe(QApplication::focusWidget());
    processEvents(3);
    EXPECT_TRUE(showsFocus(action)) << "Enter would press what shows no ring";
}

} // namespace
} // namespace orvane
