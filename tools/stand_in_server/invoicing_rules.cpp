/*
 * Works out the money, dates, status and JSON of invoices, and gives the request helpers their
 * routes share. computeTotals turns quantities, prices and discounts into line and invoice figures
 * stored on the record; settledAmount then sums the payments, and refreshPaymentStatus and
 * outstandingAmount compare that sum with the stored total, so totals must be computed first. The
 * blocked-reason functions decide from status, returns and payments whether an invoice may still
 * be changed, and invoiceJson gathers all of this into one reply. Days are calendar dates in the
 * process's local time zone, while instants are printed in UTC. The idempotent wrapper keeps its
 * earlier answers in the business's own invoicing data.
 */
#include "tools/stand_in_server/invoicing_rules.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <limits>
#include <regex>

namespace orvane::standin {

namespace {

__extension__ typedef __int128 WideInt; // products of rials that overflow 64 bits

// Saturates at the 64-bit limits instead of wrapping, so an oversized result stays huge and keeps
// its sign.
std::int64_t clampToInt64(WideInt value)
{
    if (value > std::numeric_limits<std::int64_t>::max())
        return std::numeric_limits<std::int64_t>::max();
    if (value < std::numeric_limits<std::int64_t>::min())
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

// Nowruz of 1404 fell on 21 March 2025; the 33-year rule below holds for centuries around it.
constexpr int kAnchorJalaliYear = 1404;
// Both loops in jalaliNewYear count from this day, so it must remain the first day of
// kAnchorJalaliYear.
const Day kAnchorNowruz = std::chrono::sys_days{std::chrono::year{2025} / std::chrono::March / 21};

// Eight positions in a 33-year cycle are leap: 1403 % 33 is 17, so 1403 has 366 days, while 1404
// gives 18 and has 365.
bool isJalaliLeapYear(int jalaliYear)
{
    static constexpr std::array<int, 8> kLeapPositions{1, 5, 9, 13, 17, 22, 26, 30};
    // The second modulo brings a negative remainder back into 0..32, so years below zero still
    // find their place in the cycle.
    const int position = ((jalaliYear % 33) + 33) % 33;
    return std::find(kLeapPositions.begin(), kLeapPositions.end(), position) !=
           kLeapPositions.end();
}

// Walks year by year from the anchor, so the cost grows with the distance. At most one of the two
// loops runs. For 1403 the second subtracts 366 days from 21 March 2025 and lands on 20 March
// 2024.
Day jalaliNewYear(int jalaliYear)
{
    int days = 0;
    for (int y = kAnchorJalaliYear; y < jalaliYear; ++y)
        days += isJalaliLeapYear(y) ? 366 : 365;
    for (int y = jalaliYear; y < kAnchorJalaliYear; ++y)
        days -= isJalaliLeapYear(y) ? 366 : 365;
    return kAnchorNowruz + std::chrono::days{days};
}

// Two requests count as the same for idempotent when this text matches, so whatever should tell
// them apart has to be part of it.
std::string invoiceRequestFingerprint(const Call& call)
{
    std::string text = call.request.method + ' ' + call.request.path + '\n';
    if (call.request.is_multipart_form_data()) {
        // A new boundary on every send: compare the parts, not the raw body.
        for (const auto& [name, part] : call.request.files)
            text += name + '\x1f' + part.filename + '\x1f' + part.content + '\x1e';
    } else {
        // Dumping the JSON value rather than comparing raw text means that a difference in spacing
        // alone does not make a retry look like another request.
        text += call.body.dump();
    }
    return text;
}

const char* const kIdempotencyReused =
    "این کلید یکتایی (Idempotency-Key) قبلاً برای درخواست دیگری به کار رفته است.";
const char* const kNoPermission = "اجازه‌ی این کار را ندارید.";

} // namespace

// ---- Dates ----

std::optional<Day> parseDay(const std::string& text)
{
    using namespace std::chrono;
    // Exactly four, two and two digits, which also keeps the std::stoi calls below within range.
    static const std::regex kDayPattern(R"(^(\d{4})-(\d{2})-(\d{2})$)");
    std::smatch match;
    if (!std::regex_match(text, match, kDayPattern))
        return std::nullopt;
    const year_month_day date{year{std::stoi(match[1])},
                              month{static_cast<unsigned>(std::stoi(match[2]))},
                              day{static_cast<unsigned>(std::stoi(match[3]))}};
    // The pattern accepts impossible dates such as 2025-02-30 or month 13; ok() is what turns them
    // away.
    if (!date.ok())
        return std::nullopt;
    return sys_days{date};
}

// Zero padding gives the form parseDay reads back, so years 0 to 9999 survive the round trip.
std::string dayText(Day value)
{
    using namespace std::chrono;
    const year_month_day date{value};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

// Prints UTC with a fixed Z and whole seconds, unlike localDay, which follows the local zone.
std::string instantText(Instant instant)
{
    using std::chrono::system_clock;
    const std::time_t seconds = system_clock::to_time_t(instant);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

// The calendar day depends on the process's time zone: at +03:30, 21:00 UTC is already 00:30 on
// the following day.
Day localDay(Instant instant)
{
    using namespace std::chrono;
    const std::time_t seconds = system_clock::to_time_t(instant);
    std::tm parts{};
    localtime_r(&seconds, &parts);
    return sys_days{year{parts.tm_year + 1900} / month{static_cast<unsigned>(parts.tm_mon + 1)} /
                    day{static_cast<unsigned>(parts.tm_mday)}};
}

// Goes the other way from localDay, reading day, hour and minute as local wall-clock time. mktime
// normalises values out of range, so hour 24 means midnight at the start of the next day.
Instant localMoment(Day day, int hour, int minute)
{
    const std::chrono::year_month_day date{day};
    std::tm parts{};
    parts.tm_year = int(date.year()) - 1900;
    parts.tm_mon = int(unsigned(date.month())) - 1;
    parts.tm_mday = int(unsigned(date.day()));
    parts.tm_hour = hour;
    parts.tm_min = minute;
    // A negative flag lets mktime work out whether daylight saving applies on that day; a fixed 0
    // could shift summer moments by an hour.
    parts.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&parts));
}

Day today(const Store& store)
{
    return localDay(store.now());
}

// Guesses the year, corrects it against the new-year days, then splits the day of the year into
// month and day. 1 January 2025 starts at 1404, drops to 1403, and is 287 days after 20 March
// 2024; 287 - 186 = 101 gives month 101 / 30 + 7 = 10 and day 101 % 30 + 1 = 12.
JalaliDate toJalali(Day value)
{
    using std::chrono::year_month_day;
    // Right for days from Nowruz to the end of December; earlier days in the Gregorian year belong
    // to the year before, which the first loop corrects.
    int jalaliYear = static_cast<int>(year_month_day{value}.year()) - 621;
    while (jalaliNewYear(jalaliYear) > value)
        --jalaliYear;
    while (jalaliNewYear(jalaliYear + 1) <= value)
        ++jalaliYear;
    const int dayOfYear = static_cast<int>((value - jalaliNewYear(jalaliYear)).count());
    // The first six months have 31 days each, 186 in all. The later ones are counted as 30, and
    // the last simply ends at 29 in a common year.
    if (dayOfYear < 186)
        return {jalaliYear, dayOfYear / 31 + 1, dayOfYear % 31 + 1};
    return {jalaliYear, (dayOfYear - 186) / 30 + 7, (dayOfYear - 186) % 30 + 1};
}

// Inverse of toJalali for valid dates: month 10, day 12 gives 186 + 90 + 11 = 287 days after the
// new year. Nothing is range-checked, so a day past the month's end runs on into the next month.
Day fromJalali(int jalaliYear, int jalaliMonth, int jalaliDay)
{
    const int dayOfYear =
        (jalaliMonth <= 6 ? (jalaliMonth - 1) * 31 : 186 + (jalaliMonth - 7) * 30) + jalaliDay - 1;
    return jalaliNewYear(jalaliYear) + std::chrono::days{dayOfYear};
}

// The range test guards the array index; a month outside 1 to 12 gives an empty name.
std::string jalaliMonthName(int jalaliMonth)
{
    static const std::array<const char*, 12> kNames{"فروردین", "اردیبهشت", "خرداد", "تیر",
                                                    "مرداد",   "شهریور",   "مهر",   "آبان",
                                                    "آذر",     "دی",       "بهمن",  "اسفند"};
    return jalaliMonth >= 1 && jalaliMonth <= 12 ? kNames[jalaliMonth - 1] : "";
}

// ---- Totals ----

std::int64_t roundHalfAwayFromZero(double value)
{
    return static_cast<std::int64_t>(std::llround(value));
}

// Computes in whole hundredths of a percent to keep the money arithmetic in integers, so 9.25% is
// 925. Doubling the product and adding 10000 before dividing by 20000 rounds a half up: 10% of
// 1005 is (2010000 + 10000) / 20000 = 101. That rounding presumes an amount of zero or more.
std::int64_t percentOfAmount(std::int64_t amount, double percent)
{
    const std::int64_t basisPoints = roundHalfAwayFromZero(std::clamp(percent, 0.0, 100.0) * 100);
    return clampToInt64((WideInt(amount) * basisPoints * 2 + 10000) / 20000);
}

// Rounds the running total rather than each share, so the shares add up to the amount exactly with
// no remainder to hand out. 100 over weights 1, 1, 1 has the targets 33, 67 and 100 and gives 33,
// 34 and 33. Weights are expected to be non-negative.
std::vector<std::int64_t> allocateProportionally(std::int64_t amount,
                                                 const std::vector<std::int64_t>& weights)
{
    std::vector<std::int64_t> shares(weights.size(), 0);
    WideInt total = 0;
    for (const std::int64_t weight : weights)
        total += weight;
    // With nothing to hand out, or no weight to hand it out by, each share stays zero; this also
    // keeps the division below away from a zero total.
    if (amount <= 0 || total <= 0)
        return shares;
    WideInt running = 0, previous = 0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        running += weights[i];
        // The same doubled rounding as in percentOfAmount. On the last weight running equals
        // total, so the target is exactly the amount.
        const WideInt target = (2 * WideInt(amount) * running + total) / (2 * total);
        shares[i] = clampToInt64(target - previous);
        previous = target;
    }
    return shares;
}

// applyVat can switch the tax off on invoices other than sales; a sales invoice follows the
// business setup alone. An unset applyVat does not equal false, so it leaves the tax on.
double chargedVatRate(const Business& business, const InvoiceRecord& invoice)
{
    if (!business.setup.vatEnabled)
        return 0;
    if (invoice.type != "sales" && invoice.applyVat == false)
        return 0;
    return business.setup.vatRatePercent;
}

// Each line goes from gross through its own discount and its share of the invoice discount to tax.
// Two units at 1000 with 10% off leave 1800; an invoice discount of 300 leaves 1500, and 10% VAT
// adds 150, so the total is 1650. Returns false when a figure does not fit 64 bits. By then lines
// may already be rewritten while the invoice's own totals are not, so the record should be
// discarded.
bool computeTotals(const Business& business, InvoiceRecord& invoice)
{
    // 2^63: a rounded product at or past it has no 64-bit value.
    constexpr double kBeyondInt64 = 9223372036854775808.0;
    const auto fitsInt64 = [](WideInt value) {
        return value >= std::numeric_limits<std::int64_t>::min() &&
               value <= std::numeric_limits<std::int64_t>::max();
    };
    const double rate = chargedVatRate(business, invoice);
    std::vector<std::int64_t> gross, nets;
    WideInt subtotal = 0, netSum = 0;
    for (InvoiceLineRecord& line : invoice.lines) {
        const double product = line.quantity * static_cast<double>(line.unitPrice);
        // Written as a negated "less than" so that NaN, for which any ordered comparison is false,
        // is refused together with infinity and oversized products.
        if (!(std::fabs(product) < kBeyondInt64))
            return false;
        const std::int64_t lineGross = roundHalfAwayFromZero(product);
        std::int64_t asked = line.discountAsked;
        if (line.percentDiscount) {
            // The same hundredths-of-a-percent arithmetic as percentOfAmount, applied to this
            // line's gross.
            const std::int64_t basisPoints =
                roundHalfAwayFromZero(std::clamp(line.discountPercent, 0.0, 100.0) * 100);
            asked = clampToInt64((WideInt(basisPoints) * lineGross * 2 + 10000) / 20000);
        }
        // Capping the discount at the gross means the net is never below zero, which the
        // proportional split below needs from its weights.
        line.discount = std::min(asked, lineGross);
        const WideInt net = WideInt(lineGross) - line.discount;
        if (!fitsInt64(net))
            return false;
        gross.push_back(lineGross);
        nets.push_back(static_cast<std::int64_t>(net));
        subtotal += lineGross;
        netSum += net;
    }
    // Must come before the casts of netSum below. Each net fits on its own here, but their sum may
    // not.
    if (!fitsInt64(subtotal) || !fitsInt64(netSum))
        return false;

    std::int64_t requested = 0;
    if (invoice.invoiceDiscountType == "percent")
        requested = percentOfAmount(static_cast<std::int64_t>(netSum),
                                    invoice.invoiceDiscountPercent.value_or(0));
    else if (invoice.invoiceDiscountType == "amount")
        requested = invoice.invoiceDiscountAmount;
    // An invoice discount larger than what the lines leave is cut down: 500 asked on nets of 300
    // applies 300.
    const std::int64_t applied = std::min(requested, static_cast<std::int64_t>(netSum));
    // Shares follow line order, so shares[i], nets[i] and invoice.lines[i] describe the same line
    // from here on.
    const std::vector<std::int64_t> shares = allocateProportionally(applied, nets);

    WideInt discountTotal = applied, taxTotal = 0, total = 0;
    for (std::size_t i = 0; i < invoice.lines.size(); ++i) {
        InvoiceLineRecord& line = invoice.lines[i];
        line.invoiceDiscountShare = shares[i];
        // Tax is charged after both discounts. An exempt line still carries its share of the
        // invoice discount.
        const std::int64_t base = nets[i] - shares[i];
        // Each line is rounded by itself and the tax total sums the rounded values: two lines of
        // 15 at 10% give 2 + 2 = 4, where 10% of 30 would be 3. This keeps the printed lines
        // adding up to the total.
        line.tax =
            line.taxExempt ? 0 : roundHalfAwayFromZero(static_cast<double>(base) * rate / 100);
        const WideInt lineTotal = WideInt(base) + line.tax;
        if (!fitsInt64(lineTotal))
            return false;
        line.lineTotal = static_cast<std::int64_t>(lineTotal);
        // Clears a value left by an earlier calculation; just the purchase branch below fills it
        // again.
        line.landedUnitCost.reset();
        discountTotal += line.discount;
        taxTotal += line.tax;
        total += lineTotal;
    }
    // The invoice's own totals are stored after this last range check, so they change together or
    // not at all.
    if (!fitsInt64(discountTotal) || !fitsInt64(taxTotal) || !fitsInt64(total))
        return false;
    invoice.subtotal = static_cast<std::int64_t>(subtotal);
    invoice.discountTotal = static_cast<std::int64_t>(discountTotal);
    invoice.taxTotal = static_cast<std::int64_t>(taxTotal);
    invoice.total = static_cast<std::int64_t>(total);

    if (invoice.type != "purchase")
        return true;
    // Purchases: side costs spread over the goods lines give each a landed cost per unit.
    std::int64_t sideCosts = 0;
    // goods holds line indexes and weights their values after discounts; position g in both, and
    // later in spread, refers to the same line.
    std::vector<std::size_t> goods;
    std::vector<std::int64_t> weights;
    for (std::size_t i = 0; i < invoice.lines.size(); ++i) {
        const InvoiceLineRecord& line = invoice.lines[i];
        // A side cost line is never a target of the spread, even if its item type is goods. Lines
        // that are neither goods nor side costs take no part.
        if (line.isSideCost) {
            sideCosts += nets[i] - shares[i];
        } else if (line.itemType == "goods") {
            goods.push_back(i);
            weights.push_back(nets[i] - shares[i]);
        }
    }
    // With the setting off, or no side costs, goods lines still get a landed cost, made of their
    // own discounted value alone.
    const bool allocated = business.invoicing.settings.allocateSideCosts && sideCosts != 0;
    const std::vector<std::int64_t> spread = allocated
                                                 ? allocateProportionally(sideCosts, weights)
                                                 : std::vector<std::int64_t>(weights.size(), 0);
    for (std::size_t g = 0; g < goods.size(); ++g) {
        InvoiceLineRecord& line = invoice.lines[goods[g]];
        // Without a positive quantity there is no cost per unit, and the field stays empty.
        // Example: goods worth 600 and 400 with side costs of 100 get 60 and 40, so three units of
        // the first cost (600 + 60) / 3 = 220 each. Tax is not part of this.
        if (line.quantity > 0)
            line.landedUnitCost = roundHalfAwayFromZero(
                static_cast<double>(WideInt(weights[g]) + spread[g]) / line.quantity);
    }
    return true;
}

// ---- Invoices ----

bool isReceivableType(const std::string& type)
{
    return type == "sales" || type == "purchase_return";
}

// Payment progress is kept in the status itself, so "issued" as a state means any of these three.
// Testing for "issued" alone would miss invoices with payments.
bool isIssuedStatus(const std::string& status)
{
    return status == "issued" || status == "partially_paid" || status == "paid";
}

std::string invoiceTypeLabel(const std::string& type)
{
    if (type == "sales")
        return "فاکتور فروش";
    if (type == "purchase")
        return "فاکتور خرید";
    if (type == "sales_return")
        return "برگشت از فروش";
    if (type == "purchase_return")
        return "برگشت از خرید";
    return "فاکتور";
}

std::string invoiceLabel(const InvoiceRecord& invoice)
{
    return invoiceTypeLabel(invoice.type) + (invoice.number ? " شماره " + *invoice.number : "");
}

// A cheque counts from the moment it is recorded, not from when it clears, so cheques in hand or
// deposited are already included.
std::int64_t settledAmount(const InvoiceRecord& invoice)
{
    std::int64_t settled = 0;
    for (const InvoicePaymentRecord& payment : invoice.payments) {
        // A bounced cheque settles nothing.
        if (payment.cheque && payment.cheque->status == "bounced")
            continue;
        settled += payment.amount;
    }
    return settled;
}

// Drafts and cancelled invoices owe nothing, and an overpaid invoice gives zero rather than a
// negative balance.
std::int64_t outstandingAmount(const InvoiceRecord& invoice)
{
    if (!isIssuedStatus(invoice.status))
        return 0;
    return std::max<std::int64_t>(0, invoice.total - settledAmount(invoice));
}

// Derives the status afresh from payments and total, so it belongs after a change to either,
// including a change of a cheque's status. With a total of 1000, cash of 400 and a cheque of 600
// mean "paid"; once the cheque bounces, 400 remains and the status falls back to "partially_paid".
// An issued invoice with a zero total is "paid" at once.
void refreshPaymentStatus(InvoiceRecord& invoice)
{
    if (!isIssuedStatus(invoice.status))
        return;
    const std::int64_t settled = settledAmount(invoice);
    if (settled >= invoice.total)
        invoice.status = "paid";
    else if (settled > 0)
        invoice.status = "partially_paid";
    else
        invoice.status = "issued";
}

// The due day itself is not overdue: due on the 10th, the count is 1 on the 11th. Empty when there
// is no due date or nothing is outstanding.
std::optional<std::int64_t> daysOverdue(const InvoiceRecord& invoice, Day day)
{
    if (!invoice.dueDate || outstandingAmount(invoice) <= 0 || *invoice.dueDate >= day)
        return std::nullopt;
    return (day - *invoice.dueDate).count();
}

// The pointers refer to records inside the business's own invoice collection, so they must not be
// kept once those records are removed. Draft returns are left out in either mode.
std::vector<const InvoiceRecord*> returnsOf(const Business& business, std::int64_t invoiceId,
                                            bool withCancelled)
{
    std::vector<const InvoiceRecord*> found;
    for (const auto& [id, invoice] : business.invoicing.invoices) {
        if (invoice.originalInvoiceId != invoiceId)
            continue;
        if (isIssuedStatus(invoice.status) || (withCancelled && invoice.status == "cancelled"))
            found.push_back(&invoice);
    }
    return found;
}

// Sums quantities per product, so two lines of 5 and 3 become one figure of 8 with the first
// line's description, unit and price. exceptReturnId leaves out one return, so that a return being
// revised does not count against itself.
std::vector<ReturnableFigures> returnableOf(const Business& business, const InvoiceRecord& original,
                                            std::int64_t exceptReturnId)
{
    std::vector<ReturnableFigures> figures;
    for (const InvoiceLineRecord& line : original.lines) {
        if (line.isSideCost)
            continue;
        auto found = std::find_if(figures.begin(), figures.end(),
                                  [&](const auto& f) { return f.productId == line.productId; });
        if (found == figures.end()) {
            figures.push_back({line.productId, line.description, line.unit, 0, 0, line.unitPrice});
            // push_back may move the elements and invalidate the iterator, so it is taken again.
            found = figures.end() - 1;
        }
        found->quantity += line.quantity;
    }
    // Just issued returns use up quantity; drafts and cancelled ones leave it available.
    for (const InvoiceRecord* returned : returnsOf(business, original.id, false)) {
        if (returned->id == exceptReturnId)
            continue;
        for (const InvoiceLineRecord& line : returned->lines) {
            for (ReturnableFigures& figure : figures)
                if (figure.productId == line.productId)
                    figure.returned += line.quantity;
        }
    }
    return figures;
}

// An empty result means editing is allowed. Drafts leave first, so neither returns nor the time
// window can hold them back.
std::optional<std::string> editBlockedReason(const Business& business, const InvoiceRecord& invoice,
                                             Instant now)
{
    if (invoice.status == "draft")
        return std::nullopt;
    if (invoice.status == "cancelled")
        return "فاکتور باطل‌شده قابل ویرایش نیست.";
    // An issued return may be revised like any invoice, within what its original still has
    // to return (checked when it is saved).
    if (!returnsOf(business, invoice.id, false).empty())
        return "این فاکتور برگشتی دارد و دیگر ویرایش "
               "نمی‌شود.";
    // No configured window means no time limit. The limit is measured from the exact moment of
    // issue, not from the end of a day.
    const auto window = business.invoicing.settings.invoiceEditWindowDays;
    if (window && invoice.issuedAt && *invoice.issuedAt + std::chrono::days{*window} < now)
        return "مهلت ویرایش این فاکتور (" + std::to_string(*window) +
               " روز پس از صدور) تمام شده است.";
    return std::nullopt;
}

// An empty result means cancelling is allowed. A cancelled return does not stand in the way here,
// unlike in eraseBlockedReason.
std::optional<std::string> cancelBlockedReason(const Business& business,
                                               const InvoiceRecord& invoice)
{
    if (invoice.status == "draft")
        return "پیش‌نویس باطل نمی‌شود؛ می‌توانید آن را حذف "
               "کنید.";
    if (invoice.status == "cancelled")
        return "این فاکتور قبلاً باطل شده است.";
    if (!returnsOf(business, invoice.id, false).empty())
        return "ابتدا برگشتی‌های این فاکتور را باطل کنید.";
    for (const InvoicePaymentRecord& payment : invoice.payments)
        if (payment.kind != "credit")
            return "این فاکتور پرداخت ثبت‌شده دارد؛ ابتدا پرداخت‌ها را حذف "
                   "کنید.";
    return std::nullopt;
}

// An empty result means full erasure is allowed, which includes an already cancelled invoice that
// has a number and passes the checks below.
std::optional<std::string> eraseBlockedReason(const Business& business,
                                              const InvoiceRecord& invoice)
{
    if (invoice.status == "draft")
        return "پیش‌نویس را می‌توانید مستقیم حذف کنید.";
    if (!invoice.number)
        return "فاکتور بدون شماره حذف کامل نمی‌شود.";
    // Cancelled returns count here because they still refer to this invoice through
    // originalInvoiceId.
    if (!returnsOf(business, invoice.id, true).empty())
        return "این فاکتور برگشتی دارد و حذف کامل نمی‌شود؛ آن را باطل "
               "کنید.";
    for (const InvoicePaymentRecord& payment : invoice.payments)
        if (payment.kind != "credit")
            return "این فاکتور پرداخت ثبت‌شده دارد؛ ابتدا پرداخت‌ها را حذف "
                   "کنید.";
    return std::nullopt;
}

namespace {

Json optionalText(const std::optional<std::string>& text)
{
    return text ? Json(*text) : Json(nullptr);
}

template<typename T> Json optionalValue(const std::optional<T>& value)
{
    return value ? Json(*value) : Json(nullptr);
}

// Decimals leave as texts with three places, the way the server's decimal columns print them;
// a value that needs more keeps its digits.
Json decimalJson(double value)
{
    // 2.5 leaves as "2.500". For 0.3333 three places would lose 0.0003, so six are printed and the
    // trailing zeros dropped, giving "0.3333".
    char text[48];
    std::snprintf(text, sizeof text, "%.3f", value);
    if (std::fabs(std::stod(text) - value) > 1e-9) {
        std::snprintf(text, sizeof text, "%.6f", value);
        std::string longer = text;
        while (longer.back() == '0')
            longer.pop_back();
        return longer;
    }
    return std::string(text);
}

// The discount field is the amount computeTotals arrived at, however it was asked for;
// discount_percent is null unless the line's discount was given as a percentage.
Json invoiceLineJson(const InvoiceLineRecord& line)
{
    return Json{{"id", line.id},
                {"product_id", line.productId},
                {"description", line.description},
                {"quantity", decimalJson(line.quantity)},
                {"unit_price", line.unitPrice},
                {"discount", line.discount},
                {"tax", line.tax},
                {"line_total", line.lineTotal},
                {"note", optionalText(line.note)},
                {"item_type", line.itemType},
                {"unit", optionalText(line.unit)},
                {"item_code", optionalText(line.itemCode)},
                {"discount_type", line.percentDiscount ? "percent" : "amount"},
                {"discount_percent",
                 line.percentDiscount ? decimalJson(line.discountPercent) : Json(nullptr)},
                {"invoice_discount_share", line.invoiceDiscountShare},
                {"is_side_cost", line.isSideCost},
                {"new_sale_price", optionalValue(line.newSalePrice)},
                {"landed_unit_cost", optionalValue(line.landedUnitCost)}};
}

// A cheque payment can be removed while the cheque is still in hand; once its status has moved on,
// the payment stays.
bool mayRemovePayment(const InvoiceRecord& invoice, const InvoicePaymentRecord& payment)
{
    if (payment.kind == "credit" || invoice.status == "cancelled")
        return false;
    return !payment.cheque || payment.cheque->status == "in_hand";
}

// The account name and counterpart number are looked up at the time of the call; an id that finds
// no match leaves null rather than failing.
Json invoicePaymentJson(const Business& business, const InvoiceRecord& invoice,
                        const InvoicePaymentRecord& payment)
{
    Json account = nullptr;
    for (const TreasuryAccount& candidate : business.setup.treasuryAccounts)
        if (payment.treasuryAccountId == candidate.id)
            account = candidate.name;
    Json counterpartNumber = nullptr;
    if (payment.counterpartInvoiceId) {
        const auto other = business.invoicing.invoices.find(*payment.counterpartInvoiceId);
        if (other != business.invoicing.invoices.end())
            counterpartNumber = optionalText(other->second.number);
    }
    Json cheque = nullptr;
    if (payment.cheque)
        cheque = Json{{"id", payment.cheque->id},
                      {"cheque_number", payment.cheque->number},
                      {"bank_name", payment.cheque->bankName},
                      {"due_date", dayText(payment.cheque->dueDate)},
                      {"status", payment.cheque->status}};
    return Json{{"id", payment.id},
                {"kind", payment.kind},
                {"amount", payment.amount},
                {"date", dayText(payment.date)},
                {"treasury_account", account},
                {"description", optionalText(payment.description)},
                {"counterpart_invoice_id", optionalValue(payment.counterpartInvoiceId)},
                {"counterpart_number", counterpartNumber},
                {"can_remove", mayRemovePayment(invoice, payment)},
                {"instrument", optionalText(payment.instrument)},
                {"pos_ref_num", optionalText(payment.posRefNum)},
                {"cheque", cheque}};
}

} // namespace

// The derived fields are worked out anew on each call, so the deadline, overdue days and
// permissions to act reflect the given moment. mayEnd says whether the caller may cancel or erase;
// it does not affect can_edit.
Json invoiceJson(const Business& business, const InvoiceRecord& invoice, Instant now, bool mayEnd)
{
    const Day day = localDay(now);
    const InvoicingData& data = business.invoicing;
    const bool issued = isIssuedStatus(invoice.status);

    Json lines = Json::array();
    for (const InvoiceLineRecord& line : invoice.lines)
        lines.push_back(invoiceLineJson(line));

    Json party = nullptr;
    if (const PartyRecord* found = findParty(business, invoice.partyId))
        party = Json{{"id", found->id},
                     {"name", found->name},
                     {"phone", optionalText(found->phone)},
                     {"national_id", optionalText(found->nationalId)},
                     {"economic_code", optionalText(found->economicCode)},
                     {"address", optionalText(found->address)}};

    Json original = nullptr;
    if (invoice.originalInvoiceId) {
        const auto found = data.invoices.find(*invoice.originalInvoiceId);
        if (found != data.invoices.end())
            original = Json{{"id", found->second.id},
                            {"number", optionalText(found->second.number)},
                            {"type", found->second.type},
                            {"date", dayText(found->second.date)}};
    }

    Json returns = Json::array();
    for (const InvoiceRecord* returned : returnsOf(business, invoice.id, true))
        returns.push_back(Json{{"id", returned->id},
                               {"number", optionalText(returned->number)},
                               {"status", returned->status},
                               {"date", dayText(returned->date)},
                               {"total", returned->total}});

    Json payments = Json::array();
    std::int64_t chequePending = 0;
    bool bounced = false;
    for (const InvoicePaymentRecord& payment : invoice.payments) {
        payments.push_back(invoicePaymentJson(business, invoice, payment));
        if (payment.cheque) {
            const std::string& status = payment.cheque->status;
            // These amounts are also part of paid_total, so the pending figure shows how much of
            // the settled sum still rests on uncleared cheques.
            if (status == "in_hand" || status == "deposited")
                chequePending += payment.amount;
            bounced = bounced || status == "bounced";
        }
    }

    Json attachments = Json::array();
    for (const InvoiceAttachmentRecord& attachment : invoice.attachments)
        attachments.push_back(Json{{"id", attachment.id},
                                   {"name", attachment.name},
                                   {"mime_type", attachment.mimeType},
                                   {"size", static_cast<std::int64_t>(attachment.bytes.size())}});

    bool returnable = false;
    // Returns cannot themselves be returned. The small tolerance absorbs rounding in decimal
    // quantities: returning 0.1 and 0.7 out of 0.8 leaves a tiny positive remainder in doubles,
    // which must not count as something left.
    if ((invoice.type == "sales" || invoice.type == "purchase") && issued)
        for (const ReturnableFigures& figure : returnableOf(business, invoice))
            returnable = returnable || figure.quantity - figure.returned > 1e-9;

    const auto editBlocked = editBlockedReason(business, invoice, now);
    // The routes check the permission before the invoice's state; so does the reason given.
    const std::optional<std::string> noPermission =
        mayEnd ? std::nullopt : std::optional<std::string>(kNoPermission);
    const auto cancelBlocked = noPermission ? noPermission : cancelBlockedReason(business, invoice);
    const auto eraseBlocked = noPermission ? noPermission : eraseBlockedReason(business, invoice);
    const auto window = data.settings.invoiceEditWindowDays;
    Json editDeadline = nullptr;
    // The same sum that editBlockedReason tests, so the deadline shown agrees with the one
    // enforced. It is still given when something else, such as a return, blocks editing.
    if (issued && window && invoice.issuedAt)
        editDeadline = instantText(*invoice.issuedAt + std::chrono::days{*window});
    const Json tax = mudianInvoiceJson(business, invoice, now);

    Json json = Json::object();
    json["id"] = invoice.id;
    json["type"] = invoice.type;
    json["party_id"] = invoice.partyId;
    json["number"] = optionalText(invoice.number);
    json["date"] = dayText(invoice.date);
    json["due_date"] = invoice.dueDate ? Json(dayText(*invoice.dueDate)) : Json(nullptr);
    json["status"] = invoice.status;
    json["currency"] = "IRR";
    json["subtotal"] = invoice.subtotal;
    json["discount_total"] = invoice.discountTotal;
    json["tax_total"] = invoice.taxTotal;
    json["total"] = invoice.total;
    json["journal_entry_id"] = optionalValue(invoice.journalEntryId);
    json["lines"] = lines;
    json["party"] = party;
    json["invoice_discount_type"] = optionalText(invoice.invoiceDiscountType);
    // The percent and amount fields are filled according to the discount type in use; the unused
    // percent becomes null, the unused amount zero.
    json["invoice_discount_percent"] =
        invoice.invoiceDiscountType == "percent" && invoice.invoiceDiscountPercent
            ? decimalJson(*invoice.invoiceDiscountPercent)
            : Json(nullptr);
    json["invoice_discount_amount"] =
        invoice.invoiceDiscountType == "amount" ? invoice.invoiceDiscountAmount : 0;
    json["note"] = optionalText(invoice.note);
    json["show_tax"] = invoice.showTax;
    json["mudian_uid"] = nullptr;
    json["mudian_qr_code"] = nullptr;
    json["mudian_status"] = tax.is_null() ? Json(nullptr) : tax["status"];
    json["mudian"] = tax;
    json["issued_at"] = invoice.issuedAt ? Json(instantText(*invoice.issuedAt)) : Json(nullptr);
    json["can_edit"] = !editBlocked;
    json["edit_blocked_reason"] = optionalText(editBlocked);
    json["edit_deadline"] = editDeadline;
    // Null here means the invoice is not in an issued state, which differs from an issued invoice
    // with nothing paid, shown as 0. outstanding_total follows the same rule.
    json["paid_total"] = issued ? Json(settledAmount(invoice)) : Json(nullptr);
    json["cancelled_at"] =
        invoice.cancelledAt ? Json(instantText(*invoice.cancelledAt)) : Json(nullptr);
    json["cancel_reason"] = optionalText(invoice.cancelReason);
    json["can_cancel"] = !cancelBlocked;
    json["cancel_blocked_reason"] = optionalText(cancelBlocked);
    json["can_erase"] = !eraseBlocked;
    json["erase_blocked_reason"] = optionalText(eraseBlocked);
    json["days_overdue"] = optionalValue(daysOverdue(invoice, day));
    json["outstanding_total"] = issued ? Json(outstandingAmount(invoice)) : Json(nullptr);
    json["cheque_pending_total"] = chequePending;
    json["has_bounced_cheque"] = bounced;
    json["vendor_invoice_number"] = optionalText(invoice.vendorInvoiceNumber);
    json["apply_vat"] = optionalValue(invoice.applyVat);
    json["original_invoice_id"] = optionalValue(invoice.originalInvoiceId);
    json["original"] = original;
    json["returns"] = returns;
    json["can_return"] = returnable;
    json["payments"] = payments;
    json["attachments"] = attachments;
    return json;
}

// Holds the party's name as text instead of its id, so a snapshot already taken does not change
// when the party is renamed.
Json invoiceSnapshot(const Business& business, const InvoiceRecord& invoice)
{
    Json lines = Json::array();
    for (const InvoiceLineRecord& line : invoice.lines)
        lines.push_back(Json{{"description", line.description},
                             {"quantity", decimalJson(line.quantity)},
                             {"unit_price", line.unitPrice},
                             {"discount", line.discount},
                             {"line_total", line.lineTotal}});
    const PartyRecord* party = findParty(business, invoice.partyId);
    return Json{{"party_name", party ? Json(party->name) : Json(nullptr)},
                {"date", dayText(invoice.date)},
                {"due_date", invoice.dueDate ? Json(dayText(*invoice.dueDate)) : Json(nullptr)},
                {"total", invoice.total},
                {"note", optionalText(invoice.note)},
                {"lines", lines}};
}

// ---- Parties ----

Json partyJson(const Business& business, const PartyRecord& party, Day day)
{
    return partyJson(party, partyFigures(business, party, day));
}

Json partyJson(const PartyRecord& party, const PartyFigures& figures)
{
    return Json{{"id", party.id},
                {"type", party.type},
                {"name", party.name},
                {"national_id", optionalText(party.nationalId)},
                {"economic_code", optionalText(party.economicCode)},
                {"postal_code", optionalText(party.postalCode)},
                {"person_kind", optionalText(party.personKind)},
                {"phone", optionalText(party.phone)},
                {"address", optionalText(party.address)},
                {"is_active", party.active},
                {"credit_limit", optionalValue(party.creditLimit)},
                {"outstanding_balance", figures.balance},
                {"balance_breakdown",
                 Json{{"receivable", figures.receivable}, {"payable", figures.payable}}},
                {"overdue_total", figures.overdueReceivable},
                {"overdue_payable_total", figures.overduePayable}};
}

// Returns a pointer into the stored parties, or null for an unknown id, which callers have to
// check.
const PartyRecord* findParty(const Business& business, std::int64_t id)
{
    const auto found = business.invoicing.parties.find(id);
    return found == business.invoicing.parties.end() ? nullptr : &found->second;
}

// Works on UTF-8 bytes. Both digit families take two bytes, and the second byte's offset from the
// zero digit is the value, so "۱۲" becomes "12". Other bytes pass through unchanged.
std::string latinDigits(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // Zero after the last byte matches neither range, so a text cut off in the middle of a
        // character is copied as it is.
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (lead == 0xDB && next >= 0xB0 && next <= 0xB9) { // ۰-۹
            out += static_cast<char>('0' + (next - 0xB0));
            ++i;
        } else if (lead == 0xD9 && next >= 0xA0 && next <= 0xA9) { // ٠-٩
            out += static_cast<char>('0' + (next - 0xA0));
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Gives spellings that look alike one form: Latin digits, no zero-width non-joiner, Persian yeh
// and kaf for the Arabic ones, and lower-case ASCII letters. A match needs both the query and the
// searched text folded.
std::string foldForSearch(const std::string& text)
{
    static const std::array<std::pair<std::string, std::string>, 3> kReplaced{
        {{"\xE2\x80\x8C", ""}, {"ي", "ی"}, {"ك", "ک"}}};
    std::string folded = latinDigits(text);
    for (const auto& [from, to] : kReplaced) {
        for (std::size_t at = folded.find(from); at != std::string::npos;
             at = folded.find(from, at + to.size()))
            folded.replace(at, from.size(), to);
    }
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

// ---- Requests ----

bool hasPermission(const Call& call, const std::string& permission)
{
    if (!call.membership)
        return false;
    const auto granted = permissionsOf(call.membership->role);
    return std::find(granted.begin(), granted.end(), permission) != granted.end();
}

Reply forbidden()
{
    return withError(403, "forbidden", kNoPermission);
}

Reply notFound(const std::string& text)
{
    return message(404, text);
}

Reply pageReply(const std::vector<Json>& items, std::int64_t page, std::int64_t perPage)
{
    return pageReply(static_cast<std::int64_t>(items.size()), page, perPage,
                     [&](std::size_t i) { return items[i]; });
}

// Calls item just for the indexes on the requested page, so callers need not build the rest. With
// 45 entries at 20 per page, last_page is (45 + 19) / 20 = 3 and page 3 covers 40 to 44. An empty
// list still reports one page, and a page past the end has empty data. Expects a page of at least
// 1 and a positive perPage.
Reply pageReply(std::int64_t total, std::int64_t page, std::int64_t perPage,
                const std::function<Json(std::size_t)>& item)
{
    const std::int64_t lastPage = std::max<std::int64_t>(1, (total + perPage - 1) / perPage);
    Json data = Json::array();
    for (std::int64_t i = (page - 1) * perPage; i < std::min(total, page * perPage); ++i)
        data.push_back(item(static_cast<std::size_t>(i)));
    return {200, Json{{"data", data},
                      {"meta", Json{{"current_page", page},
                                    {"last_page", lastPage},
                                    {"per_page", perPage},
                                    {"total", total}}}}};
}

// A missing parameter means page 1, while an empty result means the value given was unusable; the
// caller has to tell the two apart.
std::optional<std::int64_t> pageParam(const httplib::Request& request)
{
    if (!request.has_param("page"))
        return 1;
    const auto page = parseId(request.get_param_value("page"));
    if (!page || *page < 1)
        return std::nullopt;
    return page;
}

// Accepts 5 and 5.0 but not 5.5, and no conversion is tried on text.
std::optional<std::int64_t> wholeNumber(const Json& value)
{
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // The bound of 9e18 lies below 2^63, so the cast to 64 bits is always defined.
        if (std::isfinite(number) && std::floor(number) == number && std::fabs(number) < 9e18)
            return static_cast<std::int64_t>(number);
    }
    return std::nullopt;
}

// Wraps a handler so that a repeated request with the same key gets the first answer back without
// running it again. Keys are kept per business, so two businesses may use the same one. Without a
// key or a business the handler simply runs.
Handler idempotent(Handler handler)
{
    return [handler = std::move(handler)](Call& call) -> Reply {
        const std::string key = call.request.get_header_value("Idempotency-Key");
        if (key.empty() || !call.business)
            return handler(call);
        auto& answers = call.business->invoicing.answers;
        // Taken before the handler runs, because the handler receives the call by mutable
        // reference and could change the body.
        const std::string request = invoiceRequestFingerprint(call);
        const auto found = answers.find(key);
        if (found != answers.end()) {
            // The same key with different content is refused; replaying the stored answer would
            // suggest the new request had been carried out.
            if (found->second.request != request)
                return withError(422, "idempotency_key_reused", kIdempotencyReused);
            Reply replayed{found->second.status, found->second.body};
            replayed.headers.emplace_back("Idempotent-Replayed", "true");
            return replayed;
        }
        Reply reply = handler(call);
        // Failed requests are not remembered, so the client can correct the cause and retry under
        // the same key. Replies that carry bytes are not stored either, since the stored answer
        // holds just status and body.
        if (reply.status >= 200 && reply.status < 300 && !reply.bytes)
            answers[key] = {request, reply.status, reply.body};
        return reply;
    };
}

// Registers a route for each handler that is set and skips the empty ones. The changing methods go
// through idempotent; list and show do not need it. Returns the pattern for a single record so
// that callers can build deeper paths on it.
std::string addRecordRoutes(Routes& routes, const std::string& path, RecordHandlers handlers)
{
    // Matches digits alone, so a word in that place, such as path + "/export", is not taken for a
    // record id.
    const std::string one = path + R"(/(\d+))";
    if (handlers.list)
        routes.get(path, Access::business, std::move(handlers.list));
    if (handlers.create)
        routes.post(path, Access::business, idempotent(std::move(handlers.create)));
    if (handlers.show)
        routes.get(one, Access::business, std::move(handlers.show));
    if (handlers.patch)
        routes.patch(one, Access::business, idempotent(std::move(handlers.patch)));
    if (handlers.put)
        routes.put(one, Access::business, idempotent(std::move(handlers.put)));
    if (handlers.remove)
        routes.del(one, Access::business, idempotent(std::move(handlers.remove)));
    return one;
}

} // namespace orvane::standin
