// Every place a user reaches from the shell can be left, walked from the program's root as the
// demo user with the supermarket chosen: each sidebar entry, and each row action of the lists and
// cards those entries lead to. A screen still to come shows the error screen inside the shell,
// which Esc, Alt+Left, the mouse's back button and its own button leave for the page before it;
// a page opened from a row goes back to its list on Esc, and a dialog opened from a row closes on
// Esc. After every navigation, and after a choice that rebuilds part of a page, the focus is in
// the page and the sidebar stays collapsed.

#include "features/tenant/tenant_picker_page.h"
#include "platform/router/error_screen.h"
#include "support/program_fixture.h"
#include "widgets/app_shell.h"
#include "widgets/home_card_parts.h"
#include "widgets/orvane_sidebar.h"
#include "widgets/paged_list_view.h"
#include "widgets/soft_card.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

namespace orvane {
namespace {

using testing::driveUntil;
using testing::processEvents;

const QString kHome = QStringLiteral("/home");

// A key without the record id it ends with: one kind of row, button or action.
QString kindOf(const QString& key)
{
    static const QRegularExpression id(QStringLiteral("-\\d+$"));
    return QString(key).remove(id);
}

std::string describe(const QWidget* widget)
{
    if (!widget)
        return "nothing";
    return std::string(widget->metaObject()->className()) + " " +
           widget->objectName().toStdString();
}

class WayBackFlowTest : public testing::ProgramFixture
{
protected:
    void signIn()
    {
        signInTo(QString::fromUtf8(standin::kDemoMarket), QString::fromUtf8(standin::kDemoMobile),
                 QString::fromUtf8(standin::kDemoPassword));
        awaitLocation(kHome);
        // The sidebar's entries follow the business's rights, which arrive with its first reads.
        driveUntil([&] { return page()->findChildren<HomeCardSkeleton*>().isEmpty(); }, 10000);
        processEvents(10);
    }

    QString location() { return router().location(); }
    QWidget* page() { return router().currentPage(); }
    bool onErrorScreen() { return dynamic_cast<ErrorScreen*>(page()) != nullptr; }
    QWidget* keyTarget()
    {
        QWidget* focus = QApplication::focusWidget();
        return focus ? focus : m_root.get();
    }

    // Esc to the top dialog, where its focus is; the program's window is active again after.
    bool escapeModal()
    {
        processEvents(3);
        QWidget* top = modal();
        if (!top)
            return true;
        // Esc once the dialog is the active window, as a user sees it: an activation still on its
        // way when the dialog closes would land after it and leave the program's window inactive
        // (the offscreen platform has no window manager to give the activation back).
        EXPECT_TRUE(QTest::qWaitForWindowActive(top));
        QWidget* focus = top->focusWidget();
        QTest::keyClick(focus ? focus : top, Qt::Key_Escape);
        const bool closed = driveUntil([] { return !modalOpen(); }, 5000);
        if (closed && QApplication::activeWindow() != m_root.get()) {
            // The window manager's part: the offscreen platform gives no window the focus back.
            m_root->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(m_root.get()));
        }
        return closed;
    }

    OrvaneSidebar* sidebar()
    {
        for (OrvaneSidebar* bar : m_root->findChildren<OrvaneSidebar*>())
            if (bar->isVisible())
                return bar;
        return nullptr;
    }
    bool inShell()
    {
        for (QWidget* w = page(); w; w = w->parentWidget())
            if (qobject_cast<AppShell*>(w))
                return true;
        return false;
    }

    // Where a navigation left the page, the focus and the sidebar.
    void expectArrived(const QString& where)
    {
        SCOPED_TRACE("arrived at " + where.toStdString());
        ASSERT_TRUE(driveUntil([&] { return location() == where; }, 10000))
            << "at " << location().toStdString();
        processEvents(5);
        EXPECT_TRUE(inShell()) << "outside the shell";
        // The page takes the focus once it is on top, which a loaded machine may reach a few
        // turns of the event loop later. The window's own focus is read: whether the window
        // system has made the window the active one is not the program's part.
        const auto focusOnPage = [&] {
            const QWidget* focus = m_root->focusWidget();
            return focus && (focus == page() || page()->isAncestorOf(focus));
        };
        EXPECT_TRUE(driveUntil(focusOnPage)) << focusReport();
        OrvaneSidebar* bar = sidebar();
        ASSERT_NE(bar, nullptr);
        EXPECT_FALSE(bar->hasKeyboardFocus());
        // With the pointer on the page, nothing else may hold the sidebar open.
        QTest::mouseMove(page(), page()->rect().center());
        EXPECT_FALSE(bar->isOpen());
    }

    // Where the window's focus is, with the widgets above it, and what else could explain it.
    std::string focusReport()
    {
        std::string report = "the focus is on ";
        QWidget* focus = m_root->focusWidget();
        report += describe(focus);
        for (QWidget* above = focus ? focus->parentWidget() : nullptr; above;
             above = above->parentWidget())
            report += " < " + describe(above);
        report += "; the page is " + describe(page()) + " at " + location().toStdString() +
                  (page() && page()->isVisible() ? ", shown" : ", hidden") +
                  "; the application's focus is on " + describe(QApplication::focusWidget()) +
                  "; the active window is " + describe(QApplication::activeWindow());
        return report;
    }

    int sidebarEntries()
    {
        int count = 0;
        while (sidebar() && sidebar()->findChild<QAbstractButton*>(OrvaneSidebar::itemKey(count)))
            ++count;
        return count;
    }

    // From the home page, the sidebar's entry taken with the keyboard, as Tab and Space would.
    QString openEntry(int index)
    {
        if (location() != kHome) {
            router().go(kHome);
            expectArrived(kHome);
        }
        auto* entry = sidebar()->findChild<QAbstractButton*>(OrvaneSidebar::itemKey(index));
        EXPECT_NE(entry, nullptr) << index;
        if (!entry)
            return {};
        entry->setFocus(Qt::TabFocusReason);
        QTest::keyClick(entry, Qt::Key_Space);
        EXPECT_TRUE(driveUntil([&] { return location() != kHome; }, 10000)) << index;
        expectArrived(location());
        return location();
    }

    // What pressing a row, a row button or a row menu's action led to, then back to `list`.
    void expectLeftFrom(const QString& list, const QString& what)
    {
        SCOPED_TRACE(what.toStdString());
        ++m_tried;
        driveUntil([&] { return modalOpen() || location() != list; }, 1500);
        if (modalOpen()) {
            EXPECT_TRUE(escapeModal()) << "Esc leaves the dialog open";
            EXPECT_EQ(location(), list);
        } else if (location() != list) {
            const QString reached = location();
            expectArrived(reached);
            QTest::keyClick(keyTarget(), Qt::Key_Escape);
            EXPECT_TRUE(driveUntil([&] { return location() == list; }, 5000))
                << reached.toStdString() << " is not left by Esc";
            if (modalOpen()) // a page that asked before letting go
                escapeModal();
            if (location() != list)
                router().go(list);
        }
        expectArrived(list);
    }

    // Rows of cards, once the cards have loaded: each kind once.
    void walkCardRows(const QString& list)
    {
        EXPECT_TRUE(
            driveUntil([&] { return page()->findChildren<HomeCardSkeleton*>().isEmpty(); }, 10000));
        std::set<QString> kinds;
        QStringList keys;
        for (SoftCard* card : page()->findChildren<SoftCard*>())
            if (card->isVisible() && card->isFlat() && card->isTappable() &&
                !card->objectName().isEmpty() && kinds.insert(kindOf(card->objectName())).second)
                keys << card->objectName();
        for (const QString& key : keys) {
            auto* card = page()->findChild<SoftCard*>(key);
            ASSERT_NE(card, nullptr) << key.toStdString();
            card->setFocus(Qt::TabFocusReason);
            QTest::keyClick(card, Qt::Key_Return);
            expectLeftFrom(list, key);
        }
    }

    PagedListView* listView()
    {
        for (PagedListView* view : page()->findChildren<PagedListView*>())
            if (view->isVisible())
                return view;
        return nullptr;
    }

    // The row button `name` of the list's row `row` pressed; the menu it opened, if any.
    QMenu* pressRowButton(int row, const QString& name)
    {
        // A list may load again after what the last action did.
        PagedListView* view = nullptr;
        driveUntil([&] { return (view = listView()) && view->model()->rowCount() > row; }, 10000);
        if (!view || view->model()->rowCount() <= row) {
            ADD_FAILURE() << "no row " << row << " at " << location().toStdString();
            return nullptr;
        }
        const QModelIndex index = view->model()->index(row, 0);
        view->scrollTo(index);
        processEvents();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->buttonRect(index, name).center());
        processEvents();
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }

    // A list's rows: the first one chosen with Enter, then every kind of row button and of
    // row menu action, each on the first row that offers it.
    void walkListRows(const QString& list)
    {
        // A list shows its view once its first page has come in.
        awaitLoaded();
        PagedListView* view = listView();
        if (!view)
            return;
        if (!driveUntil([&] { return view->model()->rowCount() > 0; }, 10000))
            return;
        const int rows = qMin(view->model()->rowCount(), 30);
        view->setFocus(Qt::TabFocusReason);
        view->setCurrentIndex(view->model()->index(0, 0));
        QTest::keyClick(view, Qt::Key_Return);
        expectLeftFrom(list, QStringLiteral("a chosen row"));

        std::set<QString> seen;
        std::map<QString, bool> opensMenu; // by row button
        for (int row = 0; row < rows; ++row) {
            view = listView();
            ASSERT_NE(view, nullptr) << location().toStdString();
            const QModelIndex index = view->model()->index(row, 0);
            auto* delegate = qobject_cast<PagedRowDelegate*>(view->itemDelegate());
            ASSERT_NE(delegate, nullptr);
            for (const auto& button : delegate->buttons(view->rowOption(index), index)) {
                const auto known = opensMenu.find(button.name);
                if (known != opensMenu.end() && !known->second)
                    continue; // the same on every row
                QMenu* menu = pressRowButton(row, button.name);
                opensMenu[button.name] = menu != nullptr;
                if (!menu) {
                    expectLeftFrom(list, QStringLiteral("row button ") + button.name);
                    continue;
                }
                QStringList actions;
                for (QAction* action : menu->actions())
                    if (action->isVisible() && action->isEnabled() &&
                        !action->objectName().isEmpty() &&
                        seen.insert(kindOf(action->objectName())).second)
                        actions << action->objectName();
                menu->close();
                processEvents();
                for (const QString& key : actions) {
                    menu = pressRowButton(row, button.name);
                    ASSERT_NE(menu, nullptr) << key.toStdString();
                    QAction* action = menu->findChild<QAction*>(key);
                    ASSERT_NE(action, nullptr) << key.toStdString();
                    QTest::mouseClick(menu, Qt::LeftButton, {},
                                      menu->actionGeometry(action).center());
                    expectLeftFrom(list, key);
                }
            }
        }
    }

    int m_tried = 0;
};

TEST_F(WayBackFlowTest, EverySidebarEntryLeadsToAPlaceThatCanBeLeft)
{
    signIn();
    const int entries = sidebarEntries();
    ASSERT_GE(entries, 5);
    for (int index = 1; index < entries; ++index) {
        SCOPED_TRACE(index);
        const QString reached = openEntry(index);
        if (!onErrorScreen()) {
            // A page of its own: the shell around it leads home.
            auto* home = sidebar()->findChild<QAbstractButton*>(OrvaneSidebar::itemKey(0));
            home->setFocus(Qt::TabFocusReason);
            QTest::keyClick(home, Qt::Key_Space);
            expectArrived(kHome);
            continue;
        }
        // The shell's shortcuts work on it.
        QTest::keyClick(keyTarget(), Qt::Key_K, Qt::ControlModifier);
        EXPECT_TRUE(driveUntil([] { return modalOpen(); }, 5000)) << "Ctrl+K opens no palette";
        EXPECT_TRUE(escapeModal());
        EXPECT_EQ(location(), reached);

        const std::vector<std::pair<const char*, std::function<void()>>> ways = {
            {"Esc", [this] { QTest::keyClick(keyTarget(), Qt::Key_Escape); }},
            {"Alt+Left", [this] { QTest::keyClick(keyTarget(), Qt::Key_Left, Qt::AltModifier); }},
            {"the mouse's back button",
             [this] { QTest::mouseClick(page(), Qt::BackButton, {}, page()->rect().center()); }},
            {"its button", [this] { click(ErrorScreen::kBackKey); }},
            {"Enter", [this] { QTest::keyClick(keyTarget(), Qt::Key_Return); }},
        };
        for (const auto& [name, leave] : ways) {
            SCOPED_TRACE(name);
            if (location() != reached)
                openEntry(index);
            ASSERT_TRUE(onErrorScreen());
            leave();
            expectArrived(kHome);
        }
    }
}

TEST_F(WayBackFlowTest, EveryRowActionLeadsToAPlaceThatCanBeLeft)
{
    signIn();
    walkCardRows(kHome);
    const int entries = sidebarEntries();
    ASSERT_GE(entries, 5);
    for (int index = 1; index < entries; ++index) {
        SCOPED_TRACE(index);
        const QString list = openEntry(index);
        if (onErrorScreen())
            continue;
        walkCardRows(list);
        walkListRows(list);
    }
    // The invoices and the products at least: a chosen row, its buttons and its menu's actions.
    EXPECT_GE(m_tried, 6);
}

// A choice that disables or rebuilds what had the focus (the business cards while the business
// switches, the category rows) keeps the focus in the page.
TEST_F(WayBackFlowTest, AChoiceOnAPageKeepsTheFocusInIt)
{
    signIn();
    // With the keyboard: the target of a Tab, then Enter.
    const auto choose = [](QWidget* target) {
        ASSERT_NE(target, nullptr);
        target->setFocus(Qt::TabFocusReason);
        QTest::keyClick(target, Qt::Key_Return);
    };

    router().go(QStringLiteral("/products"));
    expectArrived(QStringLiteral("/products"));
    QAbstractButton* category = nullptr;
    ASSERT_TRUE(driveUntil(
        [&] {
            for (auto* row : page()->findChildren<QAbstractButton*>())
                if (row->isVisible() && row->objectName().contains(QRegularExpression(
                                            QStringLiteral("^product-list-category-\\d+$"))))
                    return (category = row) != nullptr;
            return false;
        },
        10000));
    choose(category);
    processEvents(10);
    expectArrived(location());

    router().go(QStringLiteral("/tenants"));
    expectArrived(QStringLiteral("/tenants"));
    const AuthState session = program().read(authControllerProvider);
    qint64 shop = 0;
    for (const Tenant& tenant : std::get<AuthAuthenticated>(session).tenants)
        if (tenant.name == QString::fromUtf8(standin::kDemoShop))
            shop = tenant.id;
    ASSERT_NE(shop, 0);
    // Chosen by the keyboard: the list's row, then Enter.
    const testing::ShownRow row = testing::shownRow(TenantPickerPage::cardKey(shop));
    ASSERT_TRUE(row);
    row.list->setCurrentIndex(row.index);
    choose(row.list);
    ASSERT_TRUE(driveUntil(
        [&] { return activeTenantIdOf(program().read(authControllerProvider)) == shop; }, 10000));
    // The choice leaves the picker: for this new business, onto its setup, outside the shell.
    ASSERT_TRUE(driveUntil([&] { return location() != QStringLiteral("/tenants"); }, 10000));
    processEvents(10);
    const QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus && (focus == page() || page()->isAncestorOf(focus)))
        << "the focus is on " << describe(focus) << " at " << location().toStdString();
}

} // namespace
} // namespace orvane
