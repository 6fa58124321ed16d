/*
 * Drives one cheque badge through several statuses and checks the label, colour, font and style
 * sheet it ends up with, then checks that its colour follows a theme switch and that its ends are
 * round. The colour tests put a theme on the shared application before they build the badge, so
 * the colours they expect come from a known scheme. That application outlives a test, which is why
 * the teardown puts its style sheet, palette and theme back.
 */
#include "features/treasury/cheque_status_badge.h"
#include "widgets/theme_application.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace orvane {
namespace {

class ChequeStatusBadgeTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The theme goes on last, so that clearing the style sheet and the palette cannot undo
        // what it sets.
        qApp->setStyleSheet(QString());
        QApplication::setPalette(QPalette());
        applyOrvaneTheme(*qApp, buildOrvaneTheme());
    }
};

TEST_F(ChequeStatusBadgeTest, ShowsTheLabelForItsDirectionInTheStatusColour)
{
    applyOrvaneTheme(*qApp, buildOrvaneTheme(orvaneLightColorScheme()));
    const OrvaneColorScheme& light = orvaneLightColorScheme();
    // inHand is listed twice because its label depends on the direction while its colour does not.
    const struct
    {
        ChequeStatus status;
        ChequeDirection direction;
        const char* text;
        QColor color;
    } cases[] = {
        {ChequeStatus::inHand, ChequeDirection::payable, "صادرشده", light.primary},
        {ChequeStatus::inHand, ChequeDirection::receivable, "در دست", light.primary},
        {ChequeStatus::bounced, ChequeDirection::receivable, "برگشتی", light.error},
        {ChequeStatus::unknown, ChequeDirection::payable, "نامشخص", light.onSurfaceVariant},
    };
    // The starting pair is not in the table, so even the first row has to get its label and colour
    // through setStatus.
    ChequeStatusBadge badge(ChequeStatus::cleared, ChequeDirection::receivable);
    for (const auto& c : cases) {
        badge.setStatus(c.status, c.direction);
        EXPECT_EQ(badge.text(), QString::fromUtf8(c.text));
        EXPECT_EQ(badge.color(), c.color) << c.text;
        // QColor::name() gives "#rrggbb" without alpha, so the style sheet must spell the colour
        // that way.
        EXPECT_TRUE(badge.styleSheet().contains(c.color.name())) << c.text;
        EXPECT_TRUE(badge.styleSheet().contains(QStringLiteral("0.14"))) << c.text;
    }
    EXPECT_EQ(badge.font().pixelSize(), 12);
    EXPECT_EQ(badge.font().weight(), QFont::DemiBold);
}

TEST_F(ChequeStatusBadgeTest, FollowsTheThemeWhenItChanges)
{
    applyOrvaneTheme(*qApp, buildOrvaneTheme(orvaneLightColorScheme()));
    ChequeStatusBadge badge(ChequeStatus::deposited, ChequeDirection::receivable);
    // fromRgba reads 0xAARRGGBB: this is opaque #b45309.
    EXPECT_EQ(badge.color(), QColor::fromRgba(0xFFB45309));
    applyOrvaneTheme(*qApp, buildOrvaneTheme(orvaneDarkColorScheme()));
    // The badge was built before the switch, and the events are run so that it can react to the
    // new theme.
    QCoreApplication::processEvents();
    EXPECT_EQ(badge.color(), QColor::fromRgba(0xFFFBBF24));
}

TEST_F(ChequeStatusBadgeTest, IsFullyRounded)
{
    ChequeStatusBadge badge(ChequeStatus::cleared, ChequeDirection::receivable);
    badge.resize(90, 26);
    badge.show();
    QCoreApplication::processEvents();
    // Half of the 26 pixel height set above.
    EXPECT_TRUE(badge.styleSheet().contains(QStringLiteral("border-radius: 13px")));
}

} // namespace
} // namespace orvane
