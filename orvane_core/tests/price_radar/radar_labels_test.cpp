// The radar screens' shared texts at their bounds.

#include "price_radar/radar_labels.h"

#include <gtest/gtest.h>

namespace orvane::radar_labels_test {
namespace {

const QDateTime kNow = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);

TEST(RadarLabels, AgoAndUntilRoundDownAtEachBound)
{
    struct Case
    {
        qint64 seconds; // from now; negative is in the past
        QString ago;
        QString until;
    };
    const std::vector<Case> cases{
        {-59, QStringLiteral("همین الان"), QStringLiteral("نوبتش رسیده")},
        {-60, QStringLiteral("1 دقیقه پیش"), QStringLiteral("نوبتش رسیده")},
        {-90 * 60, QStringLiteral("1 ساعت پیش"), QStringLiteral("نوبتش رسیده")},
        {-30 * 3600, QStringLiteral("1 روز پیش"), QStringLiteral("نوبتش رسیده")},
        {-24 * 3600, QStringLiteral("1 روز پیش"), QStringLiteral("نوبتش رسیده")},
        {0, QStringLiteral("همین الان"), QStringLiteral("نوبتش رسیده")},
        {30, QStringLiteral("همین الان"), QStringLiteral("1 دقیقه دیگر")},
        {150, QStringLiteral("همین الان"), QStringLiteral("2 دقیقه دیگر")},
        {3 * 3600 + 59, QStringLiteral("همین الان"), QStringLiteral("3 ساعت دیگر")},
        {49 * 3600, QStringLiteral("همین الان"), QStringLiteral("2 روز دیگر")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        const QDateTime time = kNow.addSecs(c.seconds);
        EXPECT_EQ(agoLabel(time, kNow), c.ago);
        EXPECT_EQ(untilLabel(time, kNow), c.until);
    }
    EXPECT_EQ(agoLabel(std::nullopt, kNow), QStringLiteral("هنوز نه"));
    EXPECT_EQ(untilLabel(std::nullopt, kNow), QStringLiteral("—"));
}

TEST(RadarLabels, MarketGapIsInLineUpToOneEitherWay)
{
    struct Case
    {
        double gap;
        MarketGapKind kind;
        QString text;
    };
    const std::vector<Case> cases{
        {1, MarketGapKind::inLine, QStringLiteral("هم‌سطح بازار")},
        {-1, MarketGapKind::inLine, QStringLiteral("هم‌سطح بازار")},
        {0, MarketGapKind::inLine, QStringLiteral("هم‌سطح بازار")},
        {1.01, MarketGapKind::dearer, QStringLiteral("1.01٪ گران‌تر از بازار")},
        {12.5, MarketGapKind::dearer, QStringLiteral("12.5٪ گران‌تر از بازار")},
        {-3, MarketGapKind::cheaper, QStringLiteral("3٪ ارزان‌تر از بازار")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap);
        EXPECT_EQ(marketGapKind(c.gap), c.kind);
        EXPECT_EQ(marketGapLabel(c.gap), c.text);
    }
}

TEST(RadarLabels, RuleSummaryReadsEachRule)
{
    struct Case
    {
        PriceRuleType rule;
        std::optional<qint64> value;
        QString text;
    };
    const std::vector<Case> cases{
        {PriceRuleType::none, std::nullopt, QStringLiteral("فقط پایش قیمت")},
        {PriceRuleType::equal, std::nullopt, QStringLiteral("برابر با قیمت منبع")},
        {PriceRuleType::offsetAmount, -50000, QStringLiteral("5,000 تومان کمتر از منبع")},
        {PriceRuleType::offsetAmount, std::nullopt, QStringLiteral("0 تومان بیشتر از منبع")},
        {PriceRuleType::offsetPercent, -250, QStringLiteral("2.5٪ کمتر از منبع")},
        {PriceRuleType::offsetPercent, 1000, QStringLiteral("10٪ بیشتر از منبع")},
        {PriceRuleType::indexFollow, std::nullopt, QStringLiteral("قیمت همراه با تغییر نرخ طلا")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        PriceWatch watch;
        watch.ruleType = c.rule;
        watch.ruleValue = c.value;
        watch.label = QStringLiteral("طلا");
        EXPECT_EQ(ruleSummary(watch, kTomanFormatter), c.text);
    }
}

TEST(RadarLabels, UnknownCodesFallBack)
{
    EXPECT_EQ(
        radarFailureLabel(QStringLiteral("blocked")),
        QStringLiteral(
            "سایت درخواست را رد کرد؛ بعداً دوباره امتحان می‌شود"));
    EXPECT_EQ(radarFailureLabel(QStringLiteral("site_paused")),
              QStringLiteral("این سایت روی این دستگاه موقتاً متوقف شده"));
    EXPECT_EQ(radarFailureLabel(QStringLiteral("teapot")), QStringLiteral("خواندن انجام نشد"));
    EXPECT_EQ(adjustmentLabel(QStringLiteral("rounding")), QStringLiteral("گرد شد"));
    EXPECT_EQ(adjustmentLabel(QStringLiteral("teapot")), std::nullopt);
    EXPECT_EQ(percentLabel(12.345), QStringLiteral("12.35٪"));
}

} // namespace
} // namespace orvane::radar_labels_test
