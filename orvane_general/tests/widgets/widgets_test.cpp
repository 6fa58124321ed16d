#include "app/theme_application.h"
#include "build_info/build_info.h"
#include "platform/storage/preferences_store.h"
#include "platform/testing/sync_await.h"
#include "providers/build_info_providers.h"
#include "providers/core_providers.h"
#include "providers/theme_providers.h"
#include "theme/theme_mode_controller.h"
#include "widgets/build_info_label.h"
#include "widgets/material_icons.h"
#include "widgets/orvane_scroll_behavior.h"
#include "widgets/theme_mode_menu_button.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::processEvents;

class ThemeModeMenuButtonTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        qApp->setStyleSheet(QString());
        QApplication::setPalette(QPalette());
    }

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
            if (!row) {
                ADD_FAILURE() << "no row for " << themeModeName(option.mode).toStdString();
                continue;
            }
            if (row->findChild<QLabel*>(QStringLiteral("theme-mode-option-check")))
                checked << themeModeName(option.mode);
        }
        return checked;
    }

    std::shared_ptr<MemoryPreferencesStore> store = std::make_shared<MemoryPreferencesStore>();
    ProviderContainer container{{sharedPreferencesProvider.overrideWithValue(
        std::static_pointer_cast<PreferencesStore>(store))}};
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
    EXPECT_EQ(checkedRows(*menu), QStringList{QStringLiteral("system")});

    QStringList labels;
    for (QLabel* label : menu->findChildren<QLabel*>(QStringLiteral("theme-mode-option-label")))
        labels << label->text();
    EXPECT_EQ(labels, (QStringList{QStringLiteral("پیرو سیستم"), QStringLiteral("روشن"),
                                   QStringLiteral("تاریک")}));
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
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0x0F172A));
    EXPECT_EQ(store->getText(QStringLiteral("app.theme_mode")), QStringLiteral("dark"));
    EXPECT_EQ(button.menu(), nullptr);

    QMenu* reopened = open();
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(checkedRows(*reopened), QStringList{QStringLiteral("dark")});
    auto* label = reopened->findChild<QWidget*>(QStringLiteral("theme-mode-option-dark"))
                      ->findChild<QLabel*>(QStringLiteral("theme-mode-option-label"));
    EXPECT_EQ(label->font().weight(), QFont::DemiBold);
}

TEST(BuildInfoLabelTest, showsTheLabelLeftToRightAndReadsItWithItsPrefix)
{
    ProviderContainer container({
        gitCommitProvider.overrideWithValue(QStringLiteral("1a2b3c4d")),
        packageInfoProvider.overrideWithValue(
            PackageInfo{QStringLiteral("2.4.0"), QStringLiteral("57")}),
    });
    QWidget page;
    page.setLayoutDirection(Qt::RightToLeft);
    auto* label = new BuildInfoLabel(container, &page);

    EXPECT_EQ(label->objectName(), QStringLiteral("build-info-label"));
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
    list.resize(200, 300);
    OrvaneScrollBehavior::apply(&list);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QScrollBar* bar = list.verticalScrollBar();
    ASSERT_EQ(bar->value(), 0);

    // Drag upwards: the list follows the pointer on the scroller's next frame.
    QWidget* viewport = list.viewport();
    QPoint at(100, 250);
    QTest::mousePress(viewport, Qt::LeftButton, {}, at);
    for (int step = 0; step < 10; ++step) {
        at.ry() -= 20;
        QTest::mouseMove(viewport, at, 10);
    }
    EXPECT_TRUE(QTest::qWaitFor([bar] { return bar->value() >= 100; }, 5000)) << bar->value();
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at, 10);
}

// The icon font is linked into the library: named icons draw something, unknown names nothing.
TEST(MaterialIconTest, namedIconsComeFromTheBundledFont)
{
    struct Case
    {
        const char* name;
        bool drawn;
    };
    for (const Case& c : {Case{"search", true}, Case{"calendar_today_outlined", true},
                          Case{"lock_outlined", true}, Case{"check", true},
                          Case{"no_such_icon", false}}) {
        const QImage image =
            materialIcon(QString::fromLatin1(c.name), Qt::black, 24).pixmap(24).toImage();
        bool inked = false;
        for (int y = 0; y < image.height() && !inked; ++y)
            for (int x = 0; x < image.width() && !inked; ++x)
                inked = qAlpha(image.pixel(x, y)) > 0;
        EXPECT_EQ(inked, c.drawn) << c.name;
    }
}

} // namespace
} // namespace orvane
