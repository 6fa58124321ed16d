/*
 * Checks the theme at the two places where it takes effect, the pixels of drawn widgets and the
 * application palette. The surface and button tests apply a built theme directly and sample one
 * pixel. The binding tests go through a provider container backed by an in-memory store, so a
 * chosen mode travels from the controller through ThemeBinding to the palette. Both routes change
 * the one QApplication that the tests share, so the base fixture puts its style sheet and palette
 * back after a test.
 */
#include "foundation/foundation_providers.h"
#include "platform/storage/preferences_store.h"
#include "platform/testing/sync_await.h"
#include "theme/theme_mode_controller.h"
#include "theme/theme_providers.h"
#include "widgets/theme_application.h"

#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::syncAwait;

// The colour in the middle of a widget as it is drawn.
QColor drawnCenter(QWidget& widget)
{
    // The size is fixed first so the sampled point does not depend on a size hint. The centre is
    // taken from the image, not the widget, because a grab on a scaled screen has more pixels than
    // the widget has units.
    widget.resize(240, 60);
    widget.ensurePolished();
    const QImage image = widget.grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

class ThemeApplicationTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        qApp->setStyleSheet(QString());
        QApplication::setPalette(QPalette());
    }
};

struct SurfaceCase
{
    const char* name;
    bool dark;
    // The colours carry no alpha byte; QColor built from a QRgb ignores alpha and is opaque, so
    // 0xF8F9FB compares as a solid colour.
    QRgb field;
    QRgb card;
    QRgb window;
};

class ThemeSurfacesTest : public ThemeApplicationTest,
                          public ::testing::WithParamInterface<SurfaceCase>
{
};

TEST_P(ThemeSurfacesTest, areDrawnInTheSchemeColours)
{
    const SurfaceCase& c = GetParam();
    applyOrvaneTheme(*qApp,
                     buildOrvaneTheme(c.dark ? orvaneDarkColorScheme() : orvaneLightColorScheme()));
    EXPECT_EQ(currentOrvaneTheme().dark, c.dark);
    EXPECT_EQ(orvaneTokens(), c.dark ? OrvaneTokens::dark() : OrvaneTokens::light());

    QLineEdit field;
    EXPECT_EQ(drawnCenter(field), QColor(c.field)) << "text field";

    QFrame card;
    // Set before drawnCenter polishes the frame, since Qt matches style sheet rules on a dynamic
    // property at polish time.
    card.setProperty("orvaneRole", QStringLiteral("card"));
    EXPECT_EQ(drawnCenter(card), QColor(c.card)) << "card";

    QWidget page;
    page.setAutoFillBackground(true);
    EXPECT_EQ(drawnCenter(page), QColor(c.window)) << "page";
}

INSTANTIATE_TEST_SUITE_P(Schemes, ThemeSurfacesTest,
                         ::testing::Values(SurfaceCase{"light", false, 0xF8F9FB, 0xFFFFFF,
                                                       0xF3F5F8},
                                           SurfaceCase{"dark", true, 0x1E293B, 0x16213A, 0x0F172A}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ThemeApplicationTest, aFilledButtonIsPrimary)
{
    applyOrvaneTheme(*qApp, buildOrvaneTheme());
    QPushButton button(QStringLiteral("ذخیره"));
    const QImage image = [&] {
        button.resize(160, 40);
        button.ensurePolished();
        return button.grab().toImage();
    }();
    // Left of the text, inside the rounded ends.
    EXPECT_EQ(image.pixelColor(30, 20), QColor(0x3D5F90));
}

class ThemeBindingTest : public ThemeApplicationTest
{
protected:
    // Declared before the container, whose initializer reads it.
    std::shared_ptr<MemoryPreferencesStore> store = std::make_shared<MemoryPreferencesStore>();
    ProviderContainer container{{sharedPreferencesProvider.overrideWithValue(
        std::static_pointer_cast<PreferencesStore>(store))}};
    // Read through the lambda given to the binding whenever that is called; changing it notifies
    // nobody.
    bool systemDark = false;

    QColor window() const { return QApplication::palette().color(QPalette::Window); }
    void choose(ThemeMode mode)
    {
        syncAwait(container.read(themeModeControllerProvider.notifier()).setThemeMode(mode));
    }
};

TEST_F(ThemeBindingTest, followsTheChosenModeAtOnce)
{
    // Stored before the binding exists, so the first palette must already be dark without a choice
    // being made.
    syncAwait(store->setText(QStringLiteral("app.theme_mode"), QStringLiteral("dark")));
    const ThemeBinding binding(container, *qApp, [this] { return systemDark; });
    EXPECT_EQ(window(), QColor(0x0F172A));

    choose(ThemeMode::light);
    EXPECT_EQ(window(), QColor(0xF3F5F8));
    choose(ThemeMode::dark);
    EXPECT_EQ(window(), QColor(0x0F172A));
}

TEST_F(ThemeBindingTest, systemModeFollowsTheDesktop)
{
    systemDark = true;
    const ThemeBinding binding(container, *qApp, [this] { return systemDark; });
    EXPECT_EQ(window(), QColor(0x0F172A));

    systemDark = false;
    // The detour through light makes the return to system a real mode change, at which the desktop
    // must be asked again. A remembered answer of dark would turn the window back to 0x0F172A.
    choose(ThemeMode::light);
    choose(ThemeMode::system);
    EXPECT_EQ(window(), QColor(0xF3F5F8));
}

} // namespace
} // namespace orvane
