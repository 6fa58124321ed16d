/*
 * Drives the command palette through its widgets over a window with a working router, then checks
 * the rows, the highlight and the location it leaves behind. The fixture's container supplies
 * scripted preferences and a router of stub pages, so the state a test sets decides which entries
 * are listed. Helpers find the dialog, its field and its rows afresh on each call, by object name
 * or type, because typing and preference changes alter the list. Opening returns a task that stays
 * pending while the palette is up, so a test that opens one closes it and awaits the task before
 * it ends.
 */
#include "widgets/command_palette.h"

#include "platform/router/router.h"
#include "platform/testing/sync_await.h"
#include "preferences/models/app_view.h"
#include "preferences/models/user_preferences.h"
#include "preferences/preferences_providers.h"
#include "preferences/user_preferences_controller.h"
#include "preferences/user_preferences_state.h"
#include "router/router_provider.h"
#include "support/granted_session.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace orvane::palette_test {
namespace {

using testing::processEvents;
using testing::syncAwait;

// Preferences that never load by themselves; the test sets each state.
class ScriptedPreferences : public UserPreferencesController
{
public:
    // Stays in the loading state until setPreferences() in the fixture puts another in its place.
    UserPreferencesState build(Ref&) override { return UserPreferencesLoading{}; }
};

using testing::loadedWith;

// Key presses carrying any text: QTest::keyClicks knows only ASCII.
void typeText(QWidget* widget, const QString& text)
{
    // The character travels only in the event's text, which is what a line edit inserts; the key
    // code stays unknown. Each character is its own press, so the palette filters step by step as
    // it would for a person typing.
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &release);
    }
}

std::shared_ptr<Router> stubRouter()
{
    RouterConfig config;
    config.initialLocation = QStringLiteral("/start");
    for (const char* pattern : {"/start", "/home", "/invoices", "/invoices/new", "/purchases",
                                "/accounts", "/products/new"}) {
        // Each page is just a label with its location. A test that opens an entry leading
        // elsewhere needs that location added to the list.
        config.routes.push_back(Route::page(QString::fromLatin1(pattern), [](const RouteState& s) {
            return new QLabel(s.location);
        }));
    }
    return std::make_shared<Router>(std::move(config));
}

// A window with a real router in it, and a palette opened over it by each test.
class CommandPaletteTest : public ::testing::Test
{
protected:
    CommandPaletteTest()
    {
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        window.setLayoutDirection(Qt::RightToLeft);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(router->view());
        window.setGeometry(100, 80, 1000, 700);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        router->go(QStringLiteral("/start"));
        // Leaves two locations on the stack, /start and /home. A palette that pushed its result
        // would keep them, so the stack check after Enter can tell a push from a go.
        auto pushed = router->push(QStringLiteral("/home"));
        // All permissions are granted at the start; a test that needs fewer sets its own state.
        setPreferences(
            loadedWith(QSet<QString>(permissions::all().begin(), permissions::all().end())));
    }
    ~CommandPaletteTest() override
    {
        window.hide();
        // Runs the pending deleteLater() calls while the window, router and container still exist,
        // as members are destroyed only after this body.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void setPreferences(UserPreferencesState state)
    {
        container.read(userPreferencesControllerProvider.notifier()).setState(std::move(state));
        // Lets listeners react before the caller looks, so an open palette has already refiltered.
        processEvents();
    }

    QCoro::Task<> open()
    {
        // Nothing is awaited here, so this is a plain function that runs at once and hands the
        // pending task on. The events processed in between let the dialog appear before the
        // caller's first check.
        auto task = showCommandPalette(&window, container);
        processEvents();
        return task;
    }

    QDialog* overlay() const
    {
        // Only a visible barrier counts, so a dialog that is closed but not yet deleted reads as
        // none.
        for (QDialog* candidate : window.findChildren<QDialog*>(QStringLiteral("modal-barrier")))
            if (candidate->isVisible())
                return candidate;
        return nullptr;
    }
    CommandPaletteDialog* palette() const
    {
        // Null when no palette is open. field(), list() and the row helpers use the result
        // unchecked, so they may be called only while one is up.
        return overlay() ? overlay()->findChild<CommandPaletteDialog*>() : nullptr;
    }
    QLineEdit* field() const
    {
        return palette()->findChild<QLineEdit*>(CommandPaletteDialog::kFieldKey);
    }
    QScrollArea* list() const { return palette()->findChild<QScrollArea*>(); }

    // The result rows top to bottom, by their keys' entry ids.
    QStringList rowIds() const
    {
        QList<QAbstractButton*> rows;
        for (QAbstractButton* row : palette()->findChildren<QAbstractButton*>())
            if (row->objectName().startsWith(QStringLiteral("command-palette-item-")))
                rows << row;
        // findChildren() follows the object tree, not the screen, hence the sort. y() is relative
        // to the parent, so the comparison holds for rows that share one.
        std::sort(rows.begin(), rows.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
        QStringList ids;
        for (QAbstractButton* row : rows)
            ids << row->objectName().mid(QStringLiteral("command-palette-item-").size());
        return ids;
    }
    QAbstractButton* row(const QString& id) const
    {
        // Null when the current query or preferences leave the entry out.
        return palette()->findChild<QAbstractButton*>(CommandPaletteDialog::itemKey(id));
    }
    // The row that assistive technology reads as selected; empty when none.
    QStringList selectedRows() const
    {
        // A list rather than a single id, so two rows highlighted at once fail the comparison
        // instead of hiding one another.
        QStringList selected;
        for (const QString& id : rowIds())
            if (QAccessible::queryAccessibleInterface(row(id))->state().selected)
                selected << id;
        return selected;
    }
    bool fullyVisible(const QString& id) const
    {
        QWidget* viewport = list()->viewport();
        const QRect shown(row(id)->mapTo(viewport, QPoint(0, 0)), row(id)->size());
        return viewport->rect().contains(shown);
    }
    void press(Qt::Key key, int times = 1)
    {
        // Arrows and Enter go to the field as well, since it keeps the focus while the highlight
        // moves in the list.
        for (int i = 0; i < times; ++i)
            QTest::keyClick(field(), key);
    }

    // The order of these members matters: the router is read from the container, and the window,
    // declared last, is destroyed first, together with the router's view in its layout.
    ProviderContainer container{{
        userPreferencesControllerProvider.overrideWith(
            [] { return std::make_shared<ScriptedPreferences>(); }),
        routerProvider.overrideWithValue(stubRouter()),
    }};
    std::shared_ptr<Router> router = container.read(routerProvider);
    QWidget window;
};

TEST_F(CommandPaletteTest, OpensHighOverTheWindowWithTheFieldFocused)
{
    auto task = open();
    ASSERT_NE(palette(), nullptr);
    EXPECT_EQ(overlay()->accessibleName(), QStringLiteral("بستن جستجو"));
    EXPECT_EQ(overlay()->focusWidget(), field());
    EXPECT_EQ(field()->placeholderText(), QStringLiteral("جستجوی صفحه یا کار سریع…"));

    // Every entry fits no more: the dialog is at its limit, with three times the space below it.
    const QRect panel = palette()->parentWidget()->geometry();
    EXPECT_EQ(panel.size(), QSize(560, 460));
    EXPECT_EQ(panel.center().x(), overlay()->rect().center().x());
    // Both gaps leave out a margin of 16. QRect::bottom() is the last row inside the panel, hence
    // the extra 1 below. In an overlay 700 high, 700 - 32 - 460 = 208 is left: 52 above and 156
    // below. The tolerance of 3 covers one pixel of rounding above, which counts three times.
    const int above = panel.top() - 16;
    const int below = overlay()->height() - 16 - panel.bottom() - 1;
    EXPECT_NEAR(below, 3 * above, 3);

    // An empty query: the quick tasks first, and the first row highlighted.
    const QStringList ids = rowIds();
    // The count for all permissions in the starting view. A new entry changes it here and in the
    // test that erases its query, and a new quick task also moves home from index 8.
    ASSERT_EQ(ids.size(), 26);
    EXPECT_EQ(ids.first(), QStringLiteral("new-sales-invoice"));
    EXPECT_EQ(ids.at(8), QStringLiteral("home"));
    EXPECT_EQ(selectedRows(), QStringList{QStringLiteral("new-sales-invoice")});
    EXPECT_EQ(row(QStringLiteral("home"))->height(), 52);

    // Escape closes the palette without navigating, so the location is still the one the fixture
    // pushed.
    QTest::keyClick(field(), Qt::Key_Escape);
    syncAwait(std::move(task));
    EXPECT_EQ(router->location(), QStringLiteral("/home"));
}

TEST_F(CommandPaletteTest, TypingArrowsAndEnterGoToTheHighlightedResult)
{
    auto task = open();
    ASSERT_NE(palette(), nullptr);
    typeText(field(), QStringLiteral("فروش"));
    // With a query the order differs from the empty one: new-sales-invoice, first there, comes
    // last here.
    EXPECT_EQ(rowIds(), (QStringList{"sales", "sales-returns", "new-sales-invoice"}));
    EXPECT_EQ(selectedRows(), QStringList{"sales"});

    press(Qt::Key_Down);
    EXPECT_EQ(selectedRows(), QStringList{"sales-returns"});
    press(Qt::Key_Up, 2); // past the first row to the last
    EXPECT_EQ(selectedRows(), QStringList{"new-sales-invoice"});
    press(Qt::Key_Down); // past the last back to the first
    EXPECT_EQ(selectedRows(), QStringList{"sales"});
    // Wraps to the last result again, so Enter has to open the highlighted row and not simply the
    // first.
    press(Qt::Key_Up);

    press(Qt::Key_Return);
    syncAwait(std::move(task));
    EXPECT_EQ(overlay(), nullptr);
    // A go: the new location replaces the whole stack.
    EXPECT_EQ(router->stack(), QStringList{"/invoices/new"});
}

TEST_F(CommandPaletteTest, ArabicLettersInTheFieldFindThePersianEntries)
{
    auto task = open();
    // Arabic kaf (U+0643) and yeh (U+064A), while Persian text uses U+06A9 and U+06CC. The entry
    // is found only if the search treats each pair as the same letter.
    typeText(field(), QStringLiteral("\u0643الا\u064A"));
    EXPECT_EQ(rowIds(), QStringList{"new-product"});
    // The keypad's Enter, a different key code from the Return pressed in the other tests.
    press(Qt::Key_Enter);
    syncAwait(std::move(task));
    EXPECT_EQ(router->location(), QStringLiteral("/products/new"));
}

TEST_F(CommandPaletteTest, TheHighlightWrapsIntoViewAndTypingPutsItBackOnTop)
{
    auto task = open();
    ASSERT_NE(palette(), nullptr);
    QScrollBar* bar = list()->verticalScrollBar();
    EXPECT_EQ(bar->value(), 0);

    // Up from the first row wraps to the last, which lies below the visible part, so the list must
    // scroll to its end.
    press(Qt::Key_Up);
    EXPECT_EQ(selectedRows(), QStringList{"tenants"});
    EXPECT_TRUE(fullyVisible(QStringLiteral("tenants")));
    EXPECT_EQ(bar->value(), bar->maximum());

    press(Qt::Key_Down);
    EXPECT_EQ(selectedRows(), QStringList{"new-sales-invoice"});
    EXPECT_EQ(bar->value(), 0);

    // Moves the highlight to the fourth row first; otherwise its return to the top after typing
    // would prove nothing.
    press(Qt::Key_Down, 3);
    typeText(field(), QStringLiteral("ف"));
    // first() needs a list that isn't empty, so the test stops here if nothing matched.
    ASSERT_FALSE(rowIds().isEmpty());
    EXPECT_EQ(selectedRows(), QStringList{rowIds().first()});

    QTest::keyClick(field(), Qt::Key_Escape);
    syncAwait(std::move(task));
}

TEST_F(CommandPaletteTest, NothingFoundSaysSoAndEnterDoesNothing)
{
    auto task = open();
    ASSERT_NE(palette(), nullptr);
    typeText(field(), QStringLiteral("zzz"));
    // The same label is checked again after the text is erased, so the palette must hide it then,
    // not delete it.
    auto* empty = palette()->findChild<QLabel*>(CommandPaletteDialog::kEmptyKey);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->text(), QStringLiteral("چیزی پیدا نشد"));
    EXPECT_TRUE(rowIds().isEmpty());

    // With no rows, Down must not leave a highlight that Return could act on. The pending task and
    // the visible overlay then show that the palette is still open.
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    processEvents();
    EXPECT_FALSE(task.isReady());
    ASSERT_NE(overlay(), nullptr);

    // Erasing the text brings the rows back.
    field()->selectAll();
    QTest::keyClick(field(), Qt::Key_Backspace);
    EXPECT_FALSE(empty->isVisible());
    EXPECT_EQ(rowIds().size(), 26);

    QTest::keyClick(field(), Qt::Key_Escape);
    syncAwait(std::move(task));
    EXPECT_EQ(router->location(), QStringLiteral("/home"));
}

TEST_F(CommandPaletteTest, ATapOnARowOpensIt)
{
    auto task = open();
    ASSERT_NE(palette(), nullptr);
    typeText(field(), QStringLiteral("خرید"));
    // The click needs an existing row, and row() gives null for an entry the query left out.
    ASSERT_NE(row(QStringLiteral("purchases")), nullptr);
    QTest::mouseClick(row(QStringLiteral("purchases")), Qt::LeftButton);
    syncAwait(std::move(task));
    EXPECT_EQ(router->location(), QStringLiteral("/purchases"));
}

TEST_F(CommandPaletteTest, AChangeOfPreferencesRefiltersTheOpenPalette)
{
    auto task = open();
    ASSERT_NE(palette(), nullptr);
    typeText(field(), QStringLiteral("حساب"));
    EXPECT_FALSE(rowIds().contains(QStringLiteral("chart")));
    EXPECT_EQ(row(QStringLiteral("accounts"))->accessibleName(), QStringLiteral("صندوق و بانک"));

    // The query isn't typed again: the open palette must apply it to the new set of entries by
    // itself. The id accounts stays in both views, but its label changes with the view.
    setPreferences(loadedWith({permissions::kAccountingView}, AppView::accounting));
    EXPECT_TRUE(rowIds().contains(QStringLiteral("chart")));
    EXPECT_FALSE(rowIds().contains(QStringLiteral("treasury-accounts")));
    EXPECT_EQ(row(QStringLiteral("accounts"))->accessibleName(), QStringLiteral("حساب‌ها"));

    // Takes the permissions away again, so chart must drop out while the typed text stays in the
    // field.
    setPreferences(loadedWith({}));
    EXPECT_FALSE(rowIds().contains(QStringLiteral("chart")));
    EXPECT_EQ(field()->text(), QStringLiteral("حساب"));

    QTest::keyClick(field(), Qt::Key_Escape);
    syncAwait(std::move(task));
}

TEST_F(CommandPaletteTest, WithoutAWindowThereIsNothingToOpen)
{
    auto task = showCommandPalette(nullptr, container);
    // Ready as soon as it is returned, so there is no dialog to close and nothing to await.
    EXPECT_TRUE(task.isReady());
    EXPECT_EQ(router->location(), QStringLiteral("/home"));
}

} // namespace
} // namespace orvane::palette_test
