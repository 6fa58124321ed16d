/*
 * Exercises the small shared widgets and helpers, from the theme menu and layout clearing to focus
 * rings, icons, money scopes and change hooks. Most tests build a little widget tree, send it real
 * Qt input or events and read back the state, geometry or pixels. Theme, palette, font and active
 * window belong to the one application object, so tests that alter the theme put the style sheet
 * and palette back. Focus tests also need their window to be active before keys are sent. Deferred
 * deletion is flushed by hand where a test must see an object go.
 */
#include "build_info/build_info.h"
#include "build_info/build_info_providers.h"
#include "formatting/currency_unit.h"
#include "foundation/foundation_providers.h"
#include "platform/storage/preferences_store.h"
#include "platform/testing/sync_await.h"
#include "theme/theme_mode_controller.h"
#include "theme/theme_providers.h"
#include "widgets/build_info_label.h"
#include "widgets/focus_ring.h"
#include "widgets/kit/event_hook.h"
#include "widgets/kit/read_faces.h"
#include "widgets/layout_clearing.h"
#include "widgets/material_icons.h"
#include "widgets/money_formatter_scope.h"
#include "widgets/orvane_bottom_nav.h"
#include "widgets/orvane_scroll_behavior.h"
#include "widgets/orvane_sidebar.h"
#include "widgets/soft_card.h"
#include "widgets/theme_application.h"
#include "widgets/theme_mode_menu_button.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <vector>

namespace orvane {
namespace {

using testing::processEvents;

// QTest::qWaitFor takes its timeout as an int of milliseconds, hence the cast.
const int kWait = static_cast<int>(testing::kPatience.count());

class ThemeModeMenuButtonTest : public ::testing::Test
{
protected:
    // Runs before the fixture's members are destroyed, so the binding and the button still exist
    // at this point.
    void TearDown() override
    {
        qApp->setStyleSheet(QString());
        QApplication::setPalette(QPalette());
    }

    // Clicks the button and returns the menu it then has, or null. The menu must open without
    // blocking, or the click would not return while it is still up.
    QMenu* open()
    {
        QTest::mouseClick(&button, Qt::LeftButton);
        processEvents();
        return button.menu();
    }

    // The mode whose row carries the check mark; every other row must have none.
    QStringList checkedRows(QMenu& menu)
    {
        QStringList checked;
        for (const ThemeOption& option : themeOptions()) {
            auto* row = menu.findChild<QWidget*>(QStringLiteral("theme-mode-option-") +
                                                 themeModeName(option.mode));
            // A missing row is reported as a failure; skipping it silently would make it look like
            // a row without a check mark.
            if (!row) {
                ADD_FAILURE() << "no row for " << themeModeName(option.mode).toStdString();
                continue;
            }
            if (row->findChild<QLabel*>(QStringLiteral("theme-mode-option-check")))
                checked << themeModeName(option.mode);
        }
        return checked;
    }

    // The order of these four members matters: each is built from those above it, and they are
    // destroyed in reverse, so the button and the binding go before the container they use.
    std::shared_ptr<MemoryPreferencesStore> store = std::make_shared<MemoryPreferencesStore>();
    ProviderContainer container{{sharedPreferencesProvider.overrideWithValue(
        std::static_pointer_cast<PreferencesStore>(store))}};
    // The desktop always answers light here, so a dark palette can come only from an explicit
    // choice.
    ThemeBinding binding{container, *qApp, [] { return false; }};
    ThemeModeMenuButton button{container};
};

TEST_F(ThemeModeMenuButtonTest, carriesItsKeyAndTooltip)
{
    EXPECT_EQ(button.objectName(), QStringLiteral("theme-mode-menu-button"));
    EXPECT_EQ(button.toolTip(), QStringLiteral("ظاهر برنامه"));
    EXPECT_FALSE(button.icon().isNull());
}

TEST_F(ThemeModeMenuButtonTest, aFirstRunMarksFollowTheSystem)
{
    button.show();
    QMenu* menu = open();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    // The store is empty, so nothing has been chosen and the mode falls back to system.
    EXPECT_EQ(checkedRows(*menu), QStringList{QStringLiteral("system")});

    QStringList labels;
    for (QLabel* label : menu->findChildren<QLabel*>(QStringLiteral("theme-mode-option-label")))
        labels << label->text();
    // The extra parentheses keep the macro from splitting the list at its commas.
    EXPECT_EQ(labels, (QStringList{QStringLiteral("پیرو سیستم"), QStringLiteral("روشن"),
                                   QStringLiteral("تاریک")}));
    // The anchored pattern matches the three rows but not the labels and check marks, whose names
    // share the same prefix.
    for (QWidget* row : menu->findChildren<QWidget*>(
             QRegularExpression("^theme-mode-option-(system|light|dark)$")))
        EXPECT_EQ(row->height(), 48);
}

TEST_F(ThemeModeMenuButtonTest, choosingDarkSwitchesAtOnceStoresItAndClosesTheMenu)
{
    button.show();
    QMenu* menu = open();
    ASSERT_NE(menu, nullptr);
    auto* dark = menu->findChild<QWidget*>(QStringLiteral("theme-mode-option-dark"));
    ASSERT_NE(dark, nullptr);
    QTest::mouseClick(dark, Qt::LeftButton);
    processEvents();

    EXPECT_EQ(container.read(themeModeControllerProvider), ThemeMode::dark);
    // Shows the whole path: the row set the mode in the controller, and the binding passed it on
    // to the application palette.
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0x0F172A));
    EXPECT_EQ(store->getText(QStringLiteral("app.theme_mode")), QStringLiteral("dark"));
    // The menu is given up once a choice is made, so the earlier menu and row pointers are not
    // used from here on.
    EXPECT_EQ(button.menu(), nullptr);

    QMenu* reopened = open();
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(checkedRows(*reopened), QStringList{QStringLiteral("dark")});
    auto* label = reopened->findChild<QWidget*>(QStringLiteral("theme-mode-option-dark"))
                      ->findChild<QLabel*>(QStringLiteral("theme-mode-option-label"));
    EXPECT_EQ(label->font().weight(), QFont::DemiBold);
}

// A rebuild often runs inside a click of one of the widgets it replaces: the widget must outlive
// the click, yet be out of sight and out of reach by its key at once.
TEST(ClearLayoutTest, theReplacedWidgetsGoFromSightAndKeyNowAndFromMemoryOnTheNextTurn)
{
    QWidget host;
    auto* layout = new QHBoxLayout(&host);
    auto* clicked = new QPushButton(QStringLiteral("old"), &host);
    clicked->setObjectName(QStringLiteral("row-1"));
    layout->addWidget(clicked);
    layout->addSpacing(8);
    host.show();
    // Turns null by itself when the button is deleted, which lets the test tell hidden from
    // destroyed.
    QPointer<QPushButton> alive = clicked;
    bool clearedInsideTheClick = false;
    // Runs inside the old button's own clicked signal. Deleting the button outright here would
    // destroy the sender while Qt is still working in its click handling.
    QObject::connect(clicked, &QPushButton::clicked, &host, [&] {
        clearLayout(layout);
        clearedInsideTheClick = alive && !alive->isVisible();
        layout->addWidget(new QPushButton(QStringLiteral("new"), &host));
        // Index 0 is the new button only because clearing removed the old button and the spacing
        // too. It takes over the key of the button it replaces.
        layout->itemAt(0)->widget()->setObjectName(QStringLiteral("row-1"));
    });

    // click() emits synchronously, so the layout has been rebuilt when it returns.
    clicked->click();

    EXPECT_TRUE(clearedInsideTheClick);
    EXPECT_EQ(layout->count(), 1);
    // The old button is still alive at this point, yet the search by key must find just the new
    // one.
    const auto found = host.findChildren<QPushButton*>(QStringLiteral("row-1"));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.front()->text(), QStringLiteral("new"));
    // Deferred deletions wait for control to return to the event loop. Sending them explicitly
    // stands for the next turn.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

// A row of buttons laid out inside the column belongs to the column's widget: it must go with the
// row, not stay shown over what replaces it.
TEST(ClearLayoutTest, theWidgetsOfANestedRowGoWithIt)
{
    QWidget host;
    auto* column = new QVBoxLayout(&host);
    column->addWidget(new QLabel(QStringLiteral("photo"), &host));
    auto* row = new QHBoxLayout;
    auto* inner = new QHBoxLayout;
    // Both buttons are children of the host, not of the nested layouts, so removing the layouts
    // alone would leave them visible. The second sits one level deeper to check that clearing
    // recurses.
    QPointer<QPushButton> button = new QPushButton(QStringLiteral("gallery"), &host);
    button->setObjectName(QStringLiteral("photo-gallery"));
    QPointer<QPushButton> deeper = new QPushButton(QStringLiteral("remove"), &host);
    row->addWidget(button);
    inner->addWidget(deeper);
    row->addLayout(inner);
    column->addLayout(row);
    host.show();

    clearLayout(column);

    EXPECT_EQ(column->count(), 0);
    for (const QPointer<QPushButton>& gone : {button, deeper}) {
        // Still alive straight after clearing, as in a click; only sight and key are lost at once.
        ASSERT_FALSE(gone.isNull());
        EXPECT_FALSE(gone->isVisible());
    }
    EXPECT_EQ(host.findChild<QPushButton*>(QStringLiteral("photo-gallery")), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(button.isNull());
    EXPECT_TRUE(deeper.isNull());
}

TEST(BuildInfoLabelTest, showsTheLabelLeftToRightAndReadsItWithItsPrefix)
{
    ProviderContainer container({
        gitCommitProvider.overrideWithValue(QStringLiteral("1a2b3c4d")),
        packageInfoProvider.overrideWithValue(
            PackageInfo{QStringLiteral("2.4.0"), QStringLiteral("57")}),
    });
    QWidget page;
    // The page runs right to left so that the label has to set its own direction rather than
    // inherit it.
    page.setLayoutDirection(Qt::RightToLeft);
    auto* label = new BuildInfoLabel(container, &page);

    EXPECT_EQ(label->objectName(), QStringLiteral("build-info-label"));
    // Version, build and commit are joined as 2.4.0, a plus, 57, a middle dot and the commit.
    EXPECT_EQ(label->text(), QStringLiteral("2.4.0+57 \u00B7 1a2b3c4d"));
    EXPECT_EQ(label->accessibleName(), QStringLiteral("نسخه برنامه: 2.4.0+57 \u00B7 1a2b3c4d"));
    EXPECT_EQ(label->layoutDirection(), Qt::LeftToRight);
    EXPECT_TRUE(label->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_EQ(label->font().families().value(0), QStringLiteral("Roboto"));
    EXPECT_EQ(label->font().pixelSize(), 12);
}

TEST(ScrollBehaviorTest, aMouseDragScrollsAList)
{
    QListWidget list;
    for (int i = 0; i < 200; ++i)
        list.addItem(QStringLiteral("ردیف %1").arg(i));
    // Two hundred rows in 300 pixels leave plenty to scroll.
    list.resize(200, 300);
    OrvaneScrollBehavior::apply(&list);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QScrollBar* bar = list.verticalScrollBar();
    ASSERT_EQ(bar->value(), 0);

    // Drag upwards: the list follows the pointer on the scroller's next frame.
    QWidget* viewport = list.viewport();
    // Ten moves of 20 pixels take the pointer from 250 up to 50, so it stays inside the viewport
    // for the whole drag.
    QPoint at(100, 250);
    QTest::mousePress(viewport, Qt::LeftButton, {}, at);
    for (int step = 0; step < 10; ++step) {
        at.ry() -= 20;
        QTest::mouseMove(viewport, at, 10);
    }
    // Checked while the button is still held, so the movement comes from the drag and not from a
    // flick after release.
    EXPECT_TRUE(QTest::qWaitFor([bar] { return bar->value() >= 100; }, kWait)) << bar->value();
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at, 10);
}

// Keyboard focus shows as a ring in the primary colour around each kind of control.
enum class Control {
    filledButton,
    textButton,
    outlinedButton,
    toolButton,
    tappableCard,
    navItem,
    bottomNavItem,
    featuredNavButton
};

struct FocusRingCase
{
    const char* name;
    Control control;
    bool inside; // the ring runs inside the control's edge
};

class FocusRingTest : public ::testing::TestWithParam<FocusRingCase>
{
protected:
    // The theme is applied before any control is made. Field, control and other join the window in
    // that order, which is also the Tab order the tests depend on, and the margins of 24 leave
    // space for a ring outside the control.
    FocusRingTest()
    {
        applyOrvaneTheme(*qApp, buildOrvaneTheme());
        window.setLayoutDirection(Qt::RightToLeft);
        window.resize(480, 200);
        auto* row = new QHBoxLayout(&window);
        row->setContentsMargins(24, 24, 24, 24);
        field = new QLineEdit(&window);
        row->addWidget(field);
        control = make(GetParam().control);
        row->addWidget(control);
        other = new QPushButton(QStringLiteral("دیگر"), &window);
        row->addWidget(other);
        window.show();
        // A widget has keyboard focus only in the active window, so the constructor waits for
        // activation. It uses EXPECT because GoogleTest's fatal assertions cannot be used in a
        // constructor.
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    ~FocusRingTest() override
    {
        qApp->setStyleSheet(QString());
        QApplication::setPalette(QPalette());
        // The body of the destructor runs before the members go, so the saved font is still valid
        // here.
        QApplication::setFont(font);
    }

    // Makes a control without a parent; adding it to the row gives it to the window.
    static QWidget* make(Control kind)
    {
        const auto button = [](const char* variant) {
            auto* pushButton = new QPushButton(QStringLiteral("ذخیره"));
            // No property means the plain filled button. The others get theirs before they are
            // first polished, when style rules on properties are matched.
            if (variant)
                pushButton->setProperty("orvaneVariant", QString::fromLatin1(variant));
            return pushButton;
        };
        switch (kind) {
        case Control::filledButton:
            return button(nullptr);
        case Control::textButton:
            return button("text");
        case Control::outlinedButton:
            return button("outlined");
        case Control::toolButton: {
            auto* tool = new QToolButton;
            tool->setText(QStringLiteral("منو"));
            // Accepts focus by Tab as well as by click.
            tool->setFocusPolicy(Qt::StrongFocus);
            return tool;
        }
        case Control::tappableCard: {
            auto* card = new SoftCard(new QLabel(QStringLiteral("فروشگاه")));
            card->setPadding(QMargins(16, 16, 16, 16));
            card->setOnTap([] {});
            return card;
        }
        case Control::navItem:
            return new SidebarNavItem(
                {QStringLiteral("home_outlined"), QStringLiteral("home"), QStringLiteral("خانه")});
        case Control::bottomNavItem: {
            auto* item = new NavTapTarget(
                {QStringLiteral("home_outlined"), QStringLiteral("home"), QStringLiteral("خانه")});
            item->setFixedSize(80, 64);
            return item;
        }
        case Control::featuredNavButton: {
            auto* button = new FeaturedNavButton(
                {QStringLiteral("add"), QStringLiteral("add"), QStringLiteral("فاکتور جدید")});
            return button;
        }
        }
        // Reached only by a value outside the enumeration, as the listed kinds return above.
        return nullptr;
    }

    // The ring's colour where its line runs across the middle of its top edge.
    QColor ringColour(const FocusRing& ring)
    {
        // The whole window is grabbed because the ring is not part of the control's own picture.
        // The ring's point is then mapped to window coordinates, at half its width and half the
        // line's thickness down.
        const QImage picture = window.grab().toImage();
        const QPoint top = ring.mapTo(&window, QPoint(ring.width() / 2, FocusRing::kStroke / 2));
        return picture.pixelColor(top);
    }

    // A default member initializer runs before the constructor's body, so this is the font from
    // before the theme was applied.
    const QFont font = QApplication::font();
    QWidget window;
    QLineEdit* field = nullptr;
    QWidget* control = nullptr;
    QPushButton* other = nullptr;
};

TEST_P(FocusRingTest, showsOnKeyboardFocusOnly)
{
    const FocusRingCase& c = GetParam();
    // Tab from the field onto the control.
    field->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(FocusRing::shown(), nullptr) << "a field shows focus by itself";
    QTest::keyClick(field, Qt::Key_Tab);
    ASSERT_TRUE(control->hasFocus());
    FocusRing* ring = FocusRing::shown();
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->target(), control);
    const QRect around = ring->geometry();
    // An inside ring has exactly the control's rectangle. An outside one is larger by the gap plus
    // the line on all four sides, so its width and height grow by twice that sum.
    const int outset = c.inside ? 0 : FocusRing::kGap + FocusRing::kStroke;
    // Both rectangles are in their parent's coordinates, so this equality also relies on the ring
    // being placed in the window itself.
    EXPECT_EQ(around, control->geometry().adjusted(-outset, -outset, outset, outset));
    EXPECT_EQ(ringColour(*ring), currentOrvaneTheme().scheme.primary);

    // A click takes the ring away, even when it moves the focus.
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_EQ(FocusRing::shown(), nullptr);
    // Focus given by code but with the mouse as its reason counts as mouse focus.
    control->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(FocusRing::shown(), nullptr);
}

// One sign of focus per stop: the control draws itself the same focused or not (no focus
// frame of the style, no focus tint), and the ring alone shows it.
TEST_P(FocusRingTest, theRingIsTheOnlySignOfFocus)
{
    field->setFocus(Qt::OtherFocusReason);
    // Pending style and paint work is finished first, so the two pictures differ only if focus
    // changes the drawing.
    processEvents();
    const QImage unfocused = control->grab().toImage();
    QTest::keyClick(field, Qt::Key_Tab);
    ASSERT_TRUE(control->hasFocus());
    ASSERT_NE(FocusRing::shown(), nullptr);
    processEvents();
    // The grab covers the control and its children. The ring is placed beside it in the window, so
    // it does not show up here and any difference comes from the control.
    EXPECT_TRUE(control->grab().toImage() == unfocused);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, FocusRingTest,
    ::testing::Values(FocusRingCase{"filledButton", Control::filledButton, false},
                      FocusRingCase{"textButton", Control::textButton, false},
                      FocusRingCase{"outlinedButton", Control::outlinedButton, false},
                      FocusRingCase{"toolButton", Control::toolButton, false},
                      FocusRingCase{"tappableCard", Control::tappableCard, false},
                      FocusRingCase{"navItem", Control::navItem, true},
                      FocusRingCase{"bottomNavItem", Control::bottomNavItem, true},
                      FocusRingCase{"featuredNavButton", Control::featuredNavButton, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Chips and a dialog's buttons sit in rows just their own size: the ring is drawn whole, in
// the nearest container with room for it, and follows its control when the row moves.
TEST(FocusRingPlacementTest, isDrawnWholeAroundAControlInATightRow)
{
    // Taken before the theme is applied, so the original can be put back at the end.
    const QFont font = QApplication::font();
    applyOrvaneTheme(*qApp, buildOrvaneTheme());
    QWidget window;
    window.setLayoutDirection(Qt::RightToLeft);
    window.resize(400, 200);
    auto* field = new QLineEdit(&window);
    field->setGeometry(200, 20, 160, 40);
    auto* outer = new QWidget(&window);
    outer->setGeometry(40, 80, 300, 60);
    auto* row = new QWidget(outer);
    auto* chips = new QHBoxLayout(row);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(8);
    auto* cash = new QPushButton(QStringLiteral("نقدی"), row);
    cash->setCheckable(true);
    auto* credit = new QPushButton(QStringLiteral("نسیه"), row);
    credit->setCheckable(true);
    chips->addWidget(cash);
    chips->addWidget(credit);
    // With no margins and exactly its hinted size, the row has no space for a ring. The outer box
    // leaves 10 pixels to the left of and above the row, so the ring has to live there or higher
    // up.
    row->setGeometry(QRect(QPoint(10, 10), row->sizeHint()));
    QWidget::setTabOrder(field, cash);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // Checks the ring in window coordinates, since its parent is for the ring to choose. A failed
    // assertion here leaves the lambda, not the test.
    const auto expectWhole = [&](QWidget* target) {
        FocusRing* ring = FocusRing::shown();
        ASSERT_NE(ring, nullptr);
        ASSERT_EQ(ring->target(), target);
        const int outset = FocusRing::kGap + FocusRing::kStroke;
        EXPECT_EQ(QRect(ring->mapTo(&window, QPoint(0, 0)), ring->size()),
                  QRect(target->mapTo(&window, QPoint(0, 0)), target->size())
                      .adjusted(-outset, -outset, outset, outset));
        // Qt clips a child to each of its ancestors, so being inside the nearest parent is not
        // enough: every holder up to the window must contain the whole ring.
        for (QWidget* holder = ring->parentWidget(); holder; holder = holder->parentWidget()) {
            EXPECT_TRUE(
                holder->rect().contains(QRect(ring->mapTo(holder, QPoint(0, 0)), ring->size())))
                << "cut by " << holder->metaObject()->className();
            if (holder == &window)
                break;
        }
    };
    field->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(field, Qt::Key_Tab);
    expectWhole(cash);
    // Moves only the row, with focus unchanged, so the ring has to notice that an ancestor of its
    // control has moved.
    row->move(30, 12);
    processEvents();
    expectWhole(cash);
    QTest::keyClick(cash, Qt::Key_Tab);
    expectWhole(credit);

    qApp->setStyleSheet(QString());
    QApplication::setPalette(QPalette());
    QApplication::setFont(font);
}

// A sheet's fields and segments fill its scrolled column, which shows nothing outside it: the
// ring goes inside such a control's edge, whole, rather than cut at the column's sides; one with
// room around it in the same view keeps the ring outside.
TEST(FocusRingPlacementTest, goesInsideAControlAsWideAsTheScrolledViewItSitsIn)
{
    const QFont font = QApplication::font();
    applyOrvaneTheme(*qApp, buildOrvaneTheme());
    QWidget window;
    window.setLayoutDirection(Qt::RightToLeft);
    window.resize(400, 300);
    auto* outer = new QVBoxLayout(&window);
    outer->setContentsMargins(24, 24, 24, 24);
    auto* area = new QScrollArea(&window);
    // The column takes the width of the viewport: 400 less two margins of 24 gives 352, as long as
    // no scroll bar takes part of it.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    outer->addWidget(area);
    auto* column = new QWidget;
    auto* rows = new QVBoxLayout(column);
    rows->setContentsMargins(0, 0, 0, 0);
    auto* field = new QLineEdit(column);
    auto* wide = new QPushButton(QStringLiteral("به حساب"), column);
    auto* narrow = new QPushButton(QStringLiteral("ثبت"), column);
    rows->addWidget(field);
    rows->addWidget(wide);
    // The alignment keeps this button at its own width, with free space on both sides, while the
    // one above is stretched to the full column.
    rows->addWidget(narrow, 0, Qt::AlignCenter);
    rows->addStretch();
    area->setWidget(column);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    const int outset = FocusRing::kGap + FocusRing::kStroke;
    // Listed in Tab order, as the loop presses Tab once per entry. The wide button expects no
    // outset, the narrow one the usual gap plus line.
    const struct
    {
        QWidget* target;
        int outset;
    } stops[] = {{wide, 0}, {narrow, outset}};
    field->setFocus(Qt::OtherFocusReason);
    for (const auto& stop : stops) {
        // The key goes to whatever has focus now: the field in the first round, the wide button in
        // the second.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_TRUE(stop.target->hasFocus());
        FocusRing* ring = FocusRing::shown();
        ASSERT_NE(ring, nullptr);
        // mapTo needs the viewport to be an ancestor of the ring, so the ring must have been
        // placed within the scrolled view.
        const QRect drawn(ring->mapTo(area->viewport(), QPoint(0, 0)), ring->size());
        EXPECT_TRUE(area->viewport()->rect().contains(drawn)) << "cut by the scrolled view";
        EXPECT_EQ(drawn,
                  QRect(stop.target->mapTo(area->viewport(), QPoint(0, 0)), stop.target->size())
                      .adjusted(-stop.outset, -stop.outset, stop.outset, stop.outset));
    }

    qApp->setStyleSheet(QString());
    QApplication::setPalette(QPalette());
    QApplication::setFont(font);
}

// A dialog that comes up shows the ring on the button it focuses, as the page behind it did, and
// also when it was opened with the mouse: Enter would press that button.
TEST(FocusRingWindowTest, aWindowOpenedFromTheKeyboardShowsTheRingOnItsFocus)
{
    const QFont font = QApplication::font();
    applyOrvaneTheme(*qApp, buildOrvaneTheme());
    for (const bool byKeyboard : {true, false}) {
        SCOPED_TRACE(byKeyboard ? "keyboard" : "mouse");
        QWidget window;
        window.resize(400, 200);
        auto* opener = new QPushButton(QStringLiteral("انتخاب"), &window);
        opener->setGeometry(40, 40, 120, 40);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // Nothing is connected to the opener; the press only decides which kind of input came last
        // before the dialog appears.
        if (byKeyboard)
            QTest::keyClick(opener, Qt::Key_Space);
        else
            QTest::mouseClick(opener, Qt::LeftButton);

        // Declared after its parent window, so it is destroyed first and the window does not try
        // to delete an object on the stack.
        QDialog dialog(&window);
        dialog.resize(240, 120);
        auto* first = new QPushButton(QStringLiteral("صندوق اصلی"), &dialog);
        first->setGeometry(20, 20, 160, 40);
        // Focus asked for before showing is kept by the dialog and takes effect once it is active.
        first->setFocus();
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        ASSERT_TRUE(first->hasFocus());
        FocusRing* ring = FocusRing::shown();
        ASSERT_NE(ring, nullptr);
        EXPECT_EQ(ring->target(), first);
    }
    qApp->setStyleSheet(QString());
    QApplication::setPalette(QPalette());
    QApplication::setFont(font);
}

// The icon font is linked into the library: named icons draw something, unknown names nothing.
TEST(MaterialIconTest, namedIconsComeFromTheBundledFont)
{
    struct Case
    {
        const char* name;
        bool drawn;
    };
    for (const Case& c :
         {Case{"search", true}, Case{"calendar_today_outlined", true}, Case{"lock_outlined", true},
          Case{"check", true}, Case{"no_such_icon", false}}) {
        const QImage image =
            materialIcon(QString::fromLatin1(c.name), Qt::black, 24).pixmap(24).toImage();
        // Stops at the first pixel that is not fully transparent. An empty image has no pixels to
        // visit and so counts as not drawn.
        bool inked = false;
        for (int y = 0; y < image.height() && !inked; ++y)
            for (int x = 0; x < image.width() && !inked; ++x)
                inked = qAlpha(image.pixel(x, y)) > 0;
        EXPECT_EQ(inked, c.drawn) << c.name;
    }
}

// The style follows the name's suffix; a style without the icon borrows the filled glyph.
TEST(MaterialIconTest, theSuffixChoosesTheFont)
{
    struct Case
    {
        const char* name;
        const char* family;
        char32_t codePoint;
    };
    const QString filled = QStringLiteral("Material Icons");
    for (const Case& c : {Case{"push_pin", "Material Icons", 0xf10d},
                          Case{"push_pin_outlined", "Material Icons Outlined", 0xf10d},
                          Case{"search_rounded", "Material Icons Round", 0xe8b6},
                          Case{"chevron_left_rounded", "Material Icons Round", 0xe5cb},
                          // Not in the outlined font: the filled glyph.
                          Case{"home_filled_outlined", "Material Icons", 0xe9b2},
                          // An old name of the outlined style, in the filled font.
                          Case{"info_outline", "Material Icons", 0xe88f}}) {
        const std::optional<MaterialGlyph> glyph = materialGlyph(QString::fromLatin1(c.name));
        // Guards the reads of the optional below.
        ASSERT_TRUE(glyph) << c.name;
        EXPECT_EQ(glyph->family, QString::fromLatin1(c.family)) << c.name;
        EXPECT_EQ(glyph->codePoint, c.codePoint) << c.name;
    }
    // A known suffix does not help an unknown name: there is no filled glyph to borrow either.
    EXPECT_FALSE(materialGlyph(QStringLiteral("no_such_icon_outlined")));

    // Pinned and unpinned look different.
    const auto image = [](const char* name) {
        return materialIcon(QString::fromLatin1(name), Qt::black, 24).pixmap(24).toImage();
    };
    // Both names have code point 0xf10d, so a difference in the picture can come only from the
    // font family.
    EXPECT_NE(image("push_pin"), image("push_pin_outlined"));
}

// A row asks for its icon on every build and a paint event on every paint: the same request gives
// the icon already drawn, while another theme's colour, another size or another name draws anew,
// in its own ink and size.
TEST(MaterialIconTest, theSameRequestIsDrawnOnceAndAnyChangeAnew)
{
    const QColor lightError = orvaneLightColorScheme().error;
    const QColor darkError = orvaneDarkColorScheme().error;
    // If the two colours were equal, the dark theme case would repeat the first request and
    // rightly return the same icon.
    ASSERT_NE(lightError, darkError);
    const QIcon first = materialIcon(QStringLiteral("delete_outline"), lightError, 20);
    ASSERT_FALSE(first.isNull());
    // Equal cache keys mean that both icons share the same data, so nothing was drawn again.
    EXPECT_EQ(materialIcon(QStringLiteral("delete_outline"), lightError, 20).cacheKey(),
              first.cacheKey());

    struct Case
    {
        const char* what;
        const char* name;
        QColor color;
        int size;
    };
    // Each case changes just one part of the first request: colour, size or name.
    for (const Case& c : {Case{"the dark theme", "delete_outline", darkError, 20},
                          Case{"a larger size", "delete_outline", lightError, 24},
                          Case{"another name", "delete", lightError, 20}}) {
        const QIcon icon = materialIcon(QString::fromLatin1(c.name), c.color, c.size);
        EXPECT_NE(icon.cacheKey(), first.cacheKey()) << c.what;
        const QImage image = icon.pixmap(c.size).toImage();
        EXPECT_EQ(image.size(), QSize(c.size, c.size)) << c.what;
        // The most opaque pixel carries the asked colour.
        QRgb ink = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > qAlpha(ink))
                    ink = image.pixel(x, y);
        EXPECT_EQ(QColor(ink).rgb(), c.color.rgb()) << c.what;
    }
    // Same colour and size, so the difference has to come from the glyph.
    EXPECT_NE(materialIcon(QStringLiteral("delete"), lightError, 20).pixmap(20).toImage(),
              first.pixmap(20).toImage());
}

// A widget takes the formatter of the nearest scope above it, or of the scope covering its
// window, and toman once no scope holds for it.
TEST(MoneyFormatterScopeTest, aWidgetTakesTheNearestScopeWhileTheScopeLives)
{
    // The tree runs from window to page to card to label, with a second label beside the card. The
    // root is a separate window, linked to this one only by cover().
    QWidget window;
    auto* page = new QWidget(&window);
    auto* card = new QWidget(page);
    auto* inCard = new QLabel(card);
    auto* besideCard = new QLabel(page);
    QWidget root; // holds the program's scope and covers the window, as the root does
    QWidget elsewhere;
    auto* rootScope = new MoneyFormatterScope(&root);
    rootScope->setFormatter(MoneyFormatter(CurrencyUnit::rial));
    rootScope->cover(&window);
    // Given no formatter, so it answers with toman. That sets it apart from the root scope's rial
    // in the checks.
    auto* cardScope = new MoneyFormatterScope(card);

    struct Case
    {
        const char* what;
        const QWidget* widget;
        const MoneyFormatterScope* scope;
        CurrencyUnit unit;
    };
    // Compares both the scope that was found and the unit read through it, so a right unit from
    // the wrong scope still fails.
    const auto check = [](const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            EXPECT_EQ(MoneyFormatterScope::nearest(c.widget), c.scope);
            EXPECT_EQ(MoneyFormatterScope::of(c.widget).unit(), c.unit);
        }
    };
    check({{"inside the card", inCard, cardScope, CurrencyUnit::toman},
           {"the card itself", card, cardScope, CurrencyUnit::toman},
           {"beside the card", besideCard, rootScope, CurrencyUnit::rial},
           {"the covered window", &window, rootScope, CurrencyUnit::rial},
           {"the root", &root, rootScope, CurrencyUnit::rial},
           {"outside every scope", &elsewhere, nullptr, CurrencyUnit::toman}});

    // The lookup must drop a deleted scope: the label in the card now passes on to the root's and
    // changes from toman to rial.
    delete cardScope;
    check({{"inside the card without its scope", inCard, rootScope, CurrencyUnit::rial}});

    delete rootScope;
    check({{"inside the card without any scope", inCard, nullptr, CurrencyUnit::toman},
           {"the window without any scope", &window, nullptr, CurrencyUnit::toman}});
}

} // namespace
namespace {

// Notes the changes it is told of after whatever reacts to them ahead of it.
class ChangeNotingWidget : public QWidget
{
public:
    // The list is borrowed and must outlive the widget.
    explicit ChangeNotingWidget(std::vector<QString>* seen) : m_seen(seen) {}

protected:
    void changeEvent(QEvent* event) override
    {
        m_seen->push_back(QStringLiteral("widget %1").arg(int(event->type())));
        QWidget::changeEvent(event);
    }

private:
    std::vector<QString>* m_seen;
};

} // namespace

TEST(ChangeHookTest, reactsToItsChangesOnlyAndBeforeTheWidgetSeesThem)
{
    const struct
    {
        const char* name;
        QEvent::Type sent;
        bool reacts;
    } cases[] = {{"palette", QEvent::PaletteChange, true},
                 {"style", QEvent::StyleChange, true},
                 {"font", QEvent::FontChange, false},
                 {"enabled", QEvent::EnabledChange, false}};
    for (const auto& c : cases) {
        // Declared before the widget, so it is destroyed after it. The hook and the widget write
        // to the same list, which makes their order visible.
        std::vector<QString> seen;
        ChangeNotingWidget widget(&seen);
        onChanges(&widget, {QEvent::PaletteChange, QEvent::StyleChange},
                  [&seen] { seen.push_back(QStringLiteral("hook")); });
        // sendEvent delivers at once and does not take ownership, so an event on the stack is
        // fine.
        QEvent change(c.sent);
        QCoreApplication::sendEvent(&widget, &change);
        const QString told = QStringLiteral("widget %1").arg(int(c.sent));
        // For a palette change the list reads hook, then widget; for a font change it holds the
        // widget's entry alone.
        const std::vector<QString> expected =
            c.reacts ? std::vector<QString>{QStringLiteral("hook"), told}
                     : std::vector<QString>{told};
        EXPECT_EQ(seen, expected) << c.name;
    }
}

TEST(ChangeHookTest, aNewPaletteOnTheWidgetPaintsAgainOnce)
{
    QWidget widget;
    int repaints = 0;
    onPaletteChange(&widget, [&repaints] { ++repaints; });
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, QColor(Qt::darkRed));
    // Setting the palette makes Qt send the change event itself. The counter counts calls of the
    // hook, not paint events.
    widget.setPalette(palette);
    EXPECT_EQ(repaints, 1);
    widget.setFont(QFont(QStringLiteral("Sans"), 30));
    EXPECT_EQ(repaints, 1) << "a font change is not a palette change";
}

TEST(ReadFacesTest, showsEachFaceAndPutsTheFailuresMessageOnItsLine)
{
    QStackedWidget stack;
    auto* loading = new QWidget(&stack);
    auto* error = new QWidget(&stack);
    auto* message = new QLabel(error);
    auto* content = new QWidget(&stack);
    for (QWidget* face : {loading, error, content})
        stack.addWidget(face);
    const ReadFaces faces{
        .stack = &stack, .loading = loading, .error = error, .errorMessage = message};

    // Starts from the content, so that showing the error is a real switch of face.
    faces.show(content);
    faces.showError(QStringLiteral("خطا"));
    EXPECT_EQ(stack.currentWidget(), error);
    EXPECT_TRUE(faces.showsError());
    EXPECT_EQ(message->text(), QStringLiteral("خطا"));
    faces.showLoading();
    EXPECT_EQ(stack.currentWidget(), loading);
    EXPECT_FALSE(faces.showsError());

    // A failure face without a line for the message only shows.
    const ReadFaces silent{.stack = &stack, .loading = loading, .error = error};
    silent.showError(QStringLiteral("ignored"));
    EXPECT_TRUE(silent.showsError());
    // Still the text from the first failure, which shows that the second message went nowhere.
    EXPECT_EQ(message->text(), QStringLiteral("خطا"));
}

} // namespace orvane
