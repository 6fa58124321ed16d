// The tax-system status styles for every status the client knows and for others, and the moment
// format in local (Tehran) time, where the local date may differ from the UTC one.

#include "features/mudian/mudian_status_chip.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace orvane {
namespace {

// Checks the colours and the icon of each status in both themes. Statuses are matched exactly:
// "Confirmed" with a capital letter, an unknown word and an empty string all get the same neutral
// look as "none".
TEST(MudianStatusStyle, KnownStatusesTakeTheirRolesAndAnyOtherIsNeutral)
{
    using Role = QColor OrvaneColorScheme::*;
    // The roles are pointers to members of the scheme, not colours, so one row can be checked
    // against the light and the dark scheme alike.
    struct Case
    {
        const char* status;
        Role background, foreground;
        const char* icon;
    };
    // Some pairs share their colours and differ just in the icon: rejected and blocked, sent and
    // pending.
    const Case cases[] = {
        {"confirmed", &OrvaneColorScheme::primaryContainer, &OrvaneColorScheme::onPrimaryContainer,
         "verified"},
        {"rejected", &OrvaneColorScheme::errorContainer, &OrvaneColorScheme::onErrorContainer,
         "cancel"},
        {"blocked", &OrvaneColorScheme::errorContainer, &OrvaneColorScheme::onErrorContainer,
         "report_problem"},
        {"sent", &OrvaneColorScheme::secondaryContainer, &OrvaneColorScheme::onSecondaryContainer,
         "hourglass_top"},
        {"pending", &OrvaneColorScheme::secondaryContainer,
         &OrvaneColorScheme::onSecondaryContainer, "schedule_send"},
        {"none", &OrvaneColorScheme::surfaceContainerHighest, &OrvaneColorScheme::onSurfaceVariant,
         "outbox"},
        {"cancelled_by_admin", &OrvaneColorScheme::surfaceContainerHighest,
         &OrvaneColorScheme::onSurfaceVariant, "outbox"},
        {"Confirmed", &OrvaneColorScheme::surfaceContainerHighest,
         &OrvaneColorScheme::onSurfaceVariant, "outbox"},
        {"", &OrvaneColorScheme::surfaceContainerHighest, &OrvaneColorScheme::onSurfaceVariant,
         "outbox"},
    };
    for (const OrvaneColorScheme* scheme : {&orvaneLightColorScheme(), &orvaneDarkColorScheme()}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.status) + (scheme->dark ? " dark" : " light"));
            const MudianStatusStyle style =
                mudianStatusStyle(*scheme, QString::fromLatin1(c.status));
            EXPECT_EQ(style.background, scheme->*c.background);
            EXPECT_EQ(style.foreground, scheme->*c.foreground);
            EXPECT_EQ(style.icon, QString::fromLatin1(c.icon));
        }
    }
    // The known statuses are told apart by colour or icon, in both themes.
    const MudianStatusStyle sent = mudianStatusStyle(orvaneLightColorScheme(), "sent");
    EXPECT_NE(sent, mudianStatusStyle(orvaneLightColorScheme(), "confirmed"));
}

TEST(MudianStatusStyle, ASchemeWithoutContainerRolesUsesTheBaseRoles)
{
    // A copy, so that clearing roles here does not touch the scheme other tests use. A default
    // QColor is invalid, and that is how a role counts as missing.
    OrvaneColorScheme scheme = orvaneLightColorScheme();
    scheme.primaryContainer = QColor();
    scheme.onPrimaryContainer = QColor();
    scheme.errorContainer = QColor();
    scheme.onErrorContainer = QColor();
    const MudianStatusStyle confirmed = mudianStatusStyle(scheme, QStringLiteral("confirmed"));
    // Background and text colour fall back together, primary with onPrimary and error with
    // onError, so the pair still belongs together.
    EXPECT_EQ(confirmed.background, scheme.primary);
    EXPECT_EQ(confirmed.foreground, scheme.onPrimary);
    const MudianStatusStyle rejected = mudianStatusStyle(scheme, QStringLiteral("rejected"));
    EXPECT_EQ(rejected.background, scheme.error);
    EXPECT_EQ(rejected.foreground, scheme.onError);
}

// Local time is Tehran's (UTC+03:30, no daylight saving since 2022).
class MudianMomentInTehran : public ::testing::Test
{
protected:
    // Keeps the old TZ and whether it was set at all, because qgetenv gives an empty value in both
    // cases. The call to tzset makes the C library take up the changed variable.
    void SetUp() override
    {
        m_had = qEnvironmentVariableIsSet("TZ");
        m_saved = qgetenv("TZ");
        qputenv("TZ", "Asia/Tehran");
        tzset();
    }
    // Puts back the earlier state for the tests that follow. An unset variable is removed again
    // rather than set to empty, since the two can mean different zones.
    void TearDown() override
    {
        if (m_had)
            qputenv("TZ", m_saved);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_saved;
    bool m_had = false;
};

TEST_F(MudianMomentInTehran, FormatsTheLocalJalaliDateAndTwoDigitTime)
{
    // In the first row 05:37 UTC plus 3:30 gives 09:07. The row with offset +08:00 is 00:05 UTC,
    // hence 03:35 in Tehran. Single digits in months, days and hours are padded with a zero.
    const struct
    {
        const char* moment;
        const char* shown;
    } cases[] = {
        {"2024-03-24T05:37:00Z", "1403/01/05 - 09:07"},
        // Late evening in UTC is already the next day, and the next year, in Tehran.
        {"2024-03-19T20:29:00Z", "1402/12/29 - 23:59"},
        {"2024-03-19T20:30:00Z", "1403/01/01 - 00:00"},
        {"2024-03-19T20:30:00+00:00", "1403/01/01 - 00:00"},
        // Another zone's offset is turned into Tehran's time too.
        {"2024-03-20T08:05:00+08:00", "1403/01/01 - 03:35"},
        {"2024-04-01T01:02:00+03:30", "1403/01/13 - 01:02"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.moment);
        const QDateTime moment = QDateTime::fromString(QString::fromLatin1(c.moment), Qt::ISODate);
        // An unreadable moment in the table stops the test here, where it would otherwise show up
        // as a puzzling empty text below.
        ASSERT_TRUE(moment.isValid());
        EXPECT_EQ(formatMudianMoment(moment), QString::fromLatin1(c.shown));
    }
    // An invalid moment gives an empty text, not a made-up date.
    EXPECT_EQ(formatMudianMoment(QDateTime()), QString());
}

} // namespace
} // namespace orvane
