// The radar screens' shared texts at their bounds.

#include "price_radar/radar_labels.h"

#include <gtest/gtest.h>

namespace orvane::radar_labels_test {
namespace {

// A fixed UTC moment, so no daylight saving change can shift the differences.
const QDateTime kNow = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);

TEST(RadarLabels, AgoAndUntilRoundDownAtEachBound)
{
    struct Case
    {
        qint64 seconds; // from now; negative is in the past
        QString ago;
        QString until;
    };
    // Whole units are cut, not rounded: 90 minutes ago gives 1 hour, 30 hours ago gives 1 day, and
    // 150 s ahead gives 2 minutes. The exception is 30 s ahead, which shows 1 minute instead of 0.
    // `agoLabel` treats a future time as just now, and `untilLabel` treats zero or a past time as
    // due.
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
    // No time at all has its own text in each function, distinct from "just now" and from "due".
    EXPECT_EQ(agoLabel(std::nullopt, kNow), QStringLiteral("هنوز نه"));
    EXPECT_EQ(untilLabel(std::nullopt, kNow), QStringLiteral("—"));
}

TEST(RadarLabels, MarketGapIsInLineUpToOneEitherWay)
{
    struct Case
    {
        // In percent; above zero means dearer than the market.
        double gap;
        MarketGapKind kind;
        QString text;
    };
    // Both ends of the band belong to it, so 1 is still in line and 1.01 is not. The words carry
    // the direction, so -3 is shown as 3 without its sign.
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
        // Amounts are held at ten to the toman, so -50000 reads as 5,000 toman less. Percents are
        // held in hundredths, so -250 reads as 2.5 less. A missing amount counts as 0, which takes
        // the "more" wording.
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
        // Set to the word that ends the `indexFollow` text; none of the other summaries contain
        // it.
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
    // An unknown failure still needs something to show, so it gets a general text, whereas an
    // unknown adjustment below gives no label at all.
    EXPECT_EQ(radarFailureLabel(QStringLiteral("teapot")), QStringLiteral("خواندن انجام نشد"));
    EXPECT_EQ(adjustmentLabel(QStringLiteral("rounding")), QStringLiteral("گرد شد"));
    EXPECT_EQ(adjustmentLabel(QStringLiteral("teapot")), std::nullopt);
    // At most two decimals are shown: 12.345 becomes 12.35.
    EXPECT_EQ(percentLabel(12.345), QStringLiteral("12.35٪"));
}

TEST(RadarLabels, ReadNowSaysUpdatedOnlyWhenAPriceWasRead)
{
    // Wrapped in an optional because `readNowMessage` treats having no run as a separate case,
    // tested further down.
    const auto run = [](int read, int deferred, int failed, std::vector<ClaimSkip> skipped = {}) {
        RadarRunSummary summary;
        summary.read = read;
        summary.deferred = deferred;
        summary.failed = failed;
        summary.skipped = std::move(skipped);
        return std::optional<RadarRunSummary>(summary);
    };
    // The second value is the wait in seconds, which may be missing.
    const ClaimSkip tooSoon{QStringLiteral("too_soon"), std::nullopt};
    const ClaimSkip tooSoon30{QStringLiteral("too_soon"), 30};
    const ClaimSkip capped{QStringLiteral("hourly_cap"), 60};
    struct Case
    {
        const char* name;
        std::optional<RadarRunSummary> run;
        QString message;
    };
    // A failure outranks a successful read, so one of each still reports that the price was not
    // read. `too_soon` outranks `hourly_cap` even when listed after it, and the text there names
    // 60 seconds.
    const std::vector<Case> cases{
        {"read", run(1, 0, 0), QStringLiteral("قیمت به‌روز شد.")},
        {"nothing claimed", run(0, 0, 0),
         QStringLiteral("این بار چیزی خوانده نشد؛ بعداً دوباره بزنید.")},
        {"deferred", run(0, 1, 0),
         QStringLiteral("خواندن این سایت روی این دستگاه موقتاً متوقف شده؛ بعداً دوباره بزنید.")},
        {"failed", run(0, 0, 1), QStringLiteral("قیمت خوانده نشد. جزئیات در «پایش من» است.")},
        {"read and failed", run(1, 0, 1),
         QStringLiteral("قیمت خوانده نشد. جزئیات در «پایش من» است.")},
        {"too soon without a wait", run(0, 0, 0, {capped, tooSoon}),
         QStringLiteral(
             "به‌تازگی خوانده شده؛ 60 ثانیه دیگر دوباره بزنید.")},
        {"too soon with a wait", run(0, 0, 0, {tooSoon30}),
         QStringLiteral(
             "به‌تازگی خوانده شده؛ 30 ثانیه دیگر دوباره بزنید.")},
        {"hourly cap", run(0, 0, 0, {capped}),
         QStringLiteral("سقف درخواست این سایت در این ساعت پر شده؛ بعداً دوباره بزنید.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readNowMessage(c.run, RadarMonitorState{}), c.message);
    }

    // Without a run the monitor's state says why, the first that holds.
    RadarMonitorState state;
    // The flags are added one by one and none is cleared, so each new message must outrank those
    // before it. At the end all four conditions hold and the running round wins over Wi-Fi,
    // consent and the disabled switch.
    state.enabled = false;
    EXPECT_EQ(
        readNowMessage(std::nullopt, state),
        QStringLiteral(
            "پایش در این دستگاه فعال نیست. از صفحه‌ی «پایش من» روشنش کنید."));
    state.consentRequired = true;
    EXPECT_EQ(readNowMessage(std::nullopt, state),
              QStringLiteral("ابتدا قوانین استفاده از رادار را بپذیرید."));
    state.waitingForWifi = true;
    EXPECT_TRUE(readNowMessage(std::nullopt, state).startsWith(QStringLiteral("پایش منتظر Wi")));
    state.running = true;
    EXPECT_EQ(readNowMessage(std::nullopt, state),
              QStringLiteral("یک دور خواندن در جریان است؛ چند لحظه دیگر دوباره بزنید."));
}

TEST(RadarLabels, ARuleValueReadsOnlyUnderTheRuleInForce)
{
    // Amounts are typed in toman but stored at ten times that: "1,500" becomes 15000.
    const MoneyFormatter toman(CurrencyUnit::toman);
    struct Case
    {
        PriceRuleType rule;
        QString text;
        // Gives the sign, since the text itself holds only the size.
        bool below;
        std::optional<qint64> value;
    };
    // Percents become hundredths: 2.5 gives 250, and Persian digits read the same. 0.125 is 12.5
    // hundredths, hence 13, or -13 when below. Grouping commas are accepted only in amounts and a
    // decimal point only in percents. `equal` and `none` take no value, so even a valid "5" gives
    // nothing.
    const std::vector<Case> cases{
        {PriceRuleType::offsetPercent, QStringLiteral("2.5"), true, -250},
        {PriceRuleType::offsetPercent, QStringLiteral("۲.۵"), false, 250},
        {PriceRuleType::offsetPercent, QStringLiteral("0.125"), true, -13}, // halves away from zero
        {PriceRuleType::offsetPercent, QStringLiteral("1,500"), false, std::nullopt},
        {PriceRuleType::offsetPercent, QStringLiteral("abc"), true, std::nullopt},
        {PriceRuleType::offsetAmount, QStringLiteral("1,500"), false, 15000},
        {PriceRuleType::offsetAmount, QStringLiteral("1,500"), true, -15000},
        {PriceRuleType::offsetAmount, QStringLiteral("2.5"), false, std::nullopt},
        {PriceRuleType::equal, QStringLiteral("5"), false, std::nullopt},
        {PriceRuleType::none, QStringLiteral("5"), false, std::nullopt},
    };
    for (const Case& c : cases) {
        // Names the rule too, because texts such as "1,500" occur under more than one.
        SCOPED_TRACE(c.text.toStdString() + " " + toWire(c.rule).toStdString());
        EXPECT_EQ(ruleValueFromText(c.rule, c.text, c.below, toman), c.value);
    }
}

} // namespace
} // namespace orvane::radar_labels_test
