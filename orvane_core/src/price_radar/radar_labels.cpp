/*
 * Turns radar values into the Persian texts the screens show, and typed rule values back into
 * numbers. The functions keep no state beyond constant label tables, and the time functions get
 * `now` from the caller, so equal input gives equal text. ruleValueFromText and ruleSummary form a
 * pair: the first stores a percentage in signed hundredths, the second divides by 100 and puts the
 * sign into words. In readNowMessage the order of the tests decides which of several true reasons
 * the user sees.
 */
#include "price_radar/radar_labels.h"

#include "formatting/latin_digits.h"
#include "formatting/quantity_format.h"

#include <cmath>
#include <map>

namespace orvane {

QString percentLabel(double value)
{
    return formatPercent(value) + QStringLiteral("٪");
}

// Divisions drop the remainder: 90 seconds give 1 minute, 5400 seconds give 1 hour. A time later
// than `now` gives negative seconds and so reads as "just now". The day test stands before the
// hour text, which would otherwise also take times of 24 hours and more.
QString agoLabel(const std::optional<QDateTime>& time, const QDateTime& now)
{
    if (!time)
        return QStringLiteral("هنوز نه");
    const qint64 seconds = time->secsTo(now);
    if (seconds < 60)
        return QStringLiteral("همین الان");
    if (seconds < 3600)
        return QStringLiteral("%1 دقیقه پیش").arg(seconds / 60);
    if (seconds >= 24 * 3600)
        return QStringLiteral("%1 روز پیش").arg(seconds / (24 * 3600));
    return QStringLiteral("%1 ساعت پیش").arg(seconds / 3600);
}

QString untilLabel(const std::optional<QDateTime>& time, const QDateTime& now)
{
    if (!time)
        return QStringLiteral("—");
    const qint64 ms = now.msecsTo(*time);
    // Covers past times as well as the last second before the time, since both give less than 1000
    // ms.
    if (ms < 1000)
        return QStringLiteral("نوبتش رسیده");
    const qint64 seconds = ms / 1000;
    // 1 to 59 seconds would divide to 0 minutes, so at least 1 is shown; 3599 seconds still give
    // 59 minutes.
    if (seconds < 3600)
        return QStringLiteral("%1 دقیقه دیگر").arg(std::max<qint64>(1, seconds / 60));
    if (seconds >= 24 * 3600)
        return QStringLiteral("%1 روز دیگر").arg(seconds / (24 * 3600));
    return QStringLiteral("%1 ساعت دیگر").arg(seconds / 3600);
}

QString radarFailureLabel(const QString& code)
{
    static const std::map<QString, QString> labels{
        {QStringLiteral("blocked"),
         QStringLiteral(
             "سایت درخواست را رد کرد؛ بعداً دوباره امتحان می‌شود")},
        {QStringLiteral("not_found"),
         QStringLiteral("قیمت این صفحه خوانده نشد؛ لینک خود کالا را بدهید")},
        {QStringLiteral("http_error"), QStringLiteral("صفحه باز نشد (خطای سایت)")},
        {QStringLiteral("network_error"), QStringLiteral("اتصال برقرار نشد یا سایت پاسخ نداد")},
        {QStringLiteral("invalid_url"), QStringLiteral("آدرس لینک معتبر نیست")},
        {QStringLiteral("unsupported_site"),
         QStringLiteral("این سایت هنوز پشتیبانی نمی‌شود")},
        {QStringLiteral("site_paused"), QStringLiteral("این سایت روی این دستگاه موقتاً متوقف شده")},
    };
    const auto found = labels.find(code);
    // A code missing from the table gets a general "reading was not done" text, so a code added on
    // the server still shows something.
    return found == labels.end() ? QStringLiteral("خواندن انجام نشد") : found->second;
}

std::optional<QString> adjustmentLabel(const QString& code)
{
    static const std::map<QString, QString> labels{
        {QStringLiteral("floor"),
         QStringLiteral(
             "پایین‌تر از کف قیمت (هزینه + حاشیه سود) نمی‌رود")},
        {QStringLiteral("ceiling"),
         QStringLiteral("از سقف قیمت بالاتر نمی‌رود")},
        {QStringLiteral("step"), QStringLiteral("تغییر روزانه محدود شد")},
        {QStringLiteral("rounding"), QStringLiteral("گرد شد")},
        {QStringLiteral("cost_unknown"), QStringLiteral("قیمت خرید ثبت نشده؛ حاشیه سود بررسی نشد")},
    };
    const auto found = labels.find(code);
    // Unlike radarFailureLabel, an unknown code gives no text at all, and the caller decides what
    // to do without one.
    if (found == labels.end())
        return std::nullopt;
    return found->second;
}

QString ruleSummary(const PriceWatch& watch, const MoneyFormatter& formatter)
{
    // The sign only chooses the word "less" or "more"; the number itself is shown without it. A
    // missing value counts as 0 and reads as "more".
    const qint64 value = watch.ruleValue.value_or(0);
    const QString side = value < 0 ? QStringLiteral("کمتر") : QStringLiteral("بیشتر");
    switch (watch.ruleType) {
    case PriceRuleType::none:
        return QStringLiteral("فقط پایش قیمت");
    case PriceRuleType::equal:
        return QStringLiteral("برابر با قیمت منبع");
    case PriceRuleType::offsetAmount:
        return formatter.formatWithUnit(std::abs(value)) + QStringLiteral(" ") + side +
               QStringLiteral(" از منبع");
    case PriceRuleType::offsetPercent:
        // The value is in hundredths of a percent.
        return percentLabel(static_cast<double>(std::abs(value)) / 100) + QStringLiteral(" ") +
               side + QStringLiteral(" از منبع");
    case PriceRuleType::indexFollow:
        return QStringLiteral("قیمت همراه با تغییر نرخ ") + watch.label;
    }
    // Reached only by a value outside the listed enumerators.
    return QString();
}

// Without a run, the state explains why none took place, and the first matching reason wins: a run
// in progress, then waiting for Wi‑Fi, then terms not accepted. If none holds, the text says that
// monitoring is off on this device. With a run, skips are reported before the counts.
QString readNowMessage(const std::optional<RadarRunSummary>& run, const RadarMonitorState& state)
{
    if (!run) {
        if (state.running)
            return QStringLiteral("یک دور خواندن در جریان است؛ چند لحظه دیگر دوباره بزنید.");
        if (state.waitingForWifi)
            return QStringLiteral(
                "پایش منتظر Wi‑Fi است. به Wi‑Fi وصل شوید یا گزینه‌ی «فقط با Wi‑Fi» را "
                "خاموش کنید.");
        if (state.consentRequired)
            return QStringLiteral("ابتدا قوانین استفاده از رادار را بپذیرید.");
        return QStringLiteral(
            "پایش در این دستگاه فعال نیست. از صفحه‌ی «پایش من» روشنش کنید.");
    }
    // Two passes over the skips let "too_soon" win over "hourly_cap" wherever each stands in the
    // list. Without a retry time from the server, 60 seconds are shown.
    for (const ClaimSkip& skip : run->skipped) {
        if (skip.reason == QLatin1String("too_soon"))
            return QStringLiteral(
                       "به‌تازگی خوانده شده؛ %1 ثانیه دیگر دوباره بزنید.")
                .arg(skip.retryAfterSeconds.value_or(60));
    }
    for (const ClaimSkip& skip : run->skipped) {
        if (skip.reason == QLatin1String("hourly_cap"))
            return QStringLiteral("سقف درخواست این سایت در این ساعت پر شده؛ بعداً دوباره بزنید.");
    }
    // One failure outranks successful reads: with 3 read and 1 failed, the user is told about the
    // failure. Deferred reads are mentioned only when nothing failed and nothing was read.
    if (run->failed > 0)
        return QStringLiteral("قیمت خوانده نشد. جزئیات در «پایش من» است.");
    if (run->read > 0)
        return QStringLiteral("قیمت به‌روز شد.");
    if (run->deferred > 0)
        return QStringLiteral("خواندن این سایت روی این دستگاه موقتاً متوقف شده؛ بعداً دوباره بزنید.");
    return QStringLiteral("این بار چیزی خوانده نشد؛ بعداً دوباره بزنید.");
}

// Gives the value in the form ruleValue holds: rials for an amount, hundredths for a percentage,
// negative when below the source. Empty optional when the text does not parse, and for rules that
// take no typed value.
std::optional<qint64> ruleValueFromText(PriceRuleType rule, const QString& text, bool belowSource,
                                        const MoneyFormatter& formatter)
{
    const QString trimmed = text.trimmed();
    if (rule == PriceRuleType::offsetAmount) {
        const std::optional<qint64> rials = formatter.parseInput(trimmed);
        if (!rials)
            return std::nullopt;
        return belowSource ? -*rials : *rials;
    }
    if (rule == PriceRuleType::offsetPercent) {
        bool ok = false;
        const double percent = toLatinDigits(trimmed).toDouble(&ok);
        if (!ok || !std::isfinite(percent) || std::abs(percent) > 1e12)
            return std::nullopt;
        // Hundredths of a percent, halves away from zero.
        return std::llround((belowSource ? -percent : percent) * 100);
    }
    return std::nullopt;
}

// The gap is in percent, and both limits belong to the middle: exactly 1 or -1 is still in line
// with the market. NaN fails both comparisons and ends there too.
MarketGapKind marketGapKind(double gap)
{
    if (gap > 1)
        return MarketGapKind::dearer;
    if (gap < -1)
        return MarketGapKind::cheaper;
    return MarketGapKind::inLine;
}

QString marketGapLabel(double gap)
{
    switch (marketGapKind(gap)) {
    case MarketGapKind::dearer:
        return percentLabel(gap) + QStringLiteral(" گران‌تر از بازار");
    case MarketGapKind::cheaper:
        // The word already says "cheaper", so the sign is turned: a gap of -4 is shown as 4.
        return percentLabel(-gap) + QStringLiteral(" ارزان‌تر از بازار");
    case MarketGapKind::inLine:
        break;
    }
    return QStringLiteral("هم‌سطح بازار");
}

} // namespace orvane
