// A party's statement of account, read from the business's ledger, and its insights, worked out
// from the issued invoices and their payments.
#include "tools/stand_in_server/accounting_ledger.h"
#include "tools/stand_in_server/invoicing_rules.h"
#include "tools/stand_in_server/treasury_rules.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace orvane::standin {

namespace {

// Applied after the balances are worked out, so changing the page size alters no figure in a
// statement.
constexpr std::int64_t kStatementPageSize = 20;
const char* const kReportPartyNotFound = "طرف‌حساب پیدا نشد.";

// Takes the id from the route's first captured group. An id that cannot be parsed and an id that
// matches no party of this business both give null, and both handlers turn that into the same
// not-found reply.
const PartyRecord* reportPartyOfCall(Call& call)
{
    const auto id = parseId(call.param(1));
    return id ? findParty(*call.business, *id) : nullptr;
}

// ---- Statement ----

// The source's type as the server names it (its model class), so a row of an invoice or a
// cheque can open that document.
std::string wireSourceType(const std::string& source)
{
    if (source == "invoice")
        return "App\\Models\\Invoice";
    if (source == "cheque")
        return "App\\Models\\Cheque";
    // Any other source, an empty one included, is named as a treasury transaction.
    return "App\\Models\\TreasuryTransaction";
}

// One ledger entry reduced to what it did to one party. However many lines the entry has for that
// party, it becomes a single row of the statement.
struct StatementLine
{
    Day date;
    std::string entryNumber, description;
    // Sums over the entry's lines for this party. Debit raises the party's balance and credit
    // lowers it.
    std::int64_t debit = 0, credit = 0;
    std::string sourceType;
    std::int64_t sourceId = 0;
    std::optional<std::int64_t> treasuryTransactionId;
};

// The ledger's entries that name the party, oldest first, each with the party's side of it. What
// the party carried over opens the statement instead of standing as a row.
std::vector<StatementLine> statementLines(const Business& business, const PartyRecord& party)
{
    std::vector<StatementLine> lines;
    for (const PostedEntry& entry : ledgerOf(business)) {
        // partyStatement() starts from the party's openingBalance, so letting these entries
        // through would count the carried-over amount twice.
        if (entry.source == "party")
            continue;
        // The values follow the declaration order of StatementLine, so a field added or moved
        // there must be matched here. An entry with no source id is identified by its own id
        // instead.
        StatementLine line{entry.date,
                           entry.number,
                           entry.description.value_or(""),
                           0,
                           0,
                           entry.source.value_or(""),
                           entry.sourceId.value_or(entry.id),
                           entry.treasuryTransactionId};
        // Tracked apart from the amounts, so an entry whose lines for the party add up to nothing
        // still gets its row.
        bool named = false;
        for (const JournalLineRecord& posted : entry.lines) {
            if (posted.partyId != party.id)
                continue;
            named = true;
            // Two lines of one entry with debits of 300 and 200 give one row with a debit of 500.
            line.debit += posted.debit;
            line.credit += posted.credit;
        }
        if (named)
            lines.push_back(std::move(line));
    }
    return lines;
}

// Checks the query first, then walks the party's whole ledger once: entries before the period are
// folded into the opening balance, entries after it are dropped, and the rest become rows with a
// running balance. The page is cut last, so the running balance on page two carries on from page
// one.
Reply partyStatement(Call& call)
{
    const PartyRecord* party = reportPartyOfCall(call);
    if (!party)
        return notFound(kReportPartyNotFound);
    FieldErrors errors;
    std::optional<Day> from, to;
    // Both dates go through the same parsing, and errors are gathered rather than returned at
    // once, so one reply can report a bad date and a bad page together.
    for (const auto& [key, target] : {std::pair{"from", &from}, std::pair{"to", &to}}) {
        if (!call.request.has_param(key))
            continue;
        *target = parseDay(call.request.get_param_value(key));
        if (!*target)
            errors.add(key, "تاریخ باید به شکل YYYY-MM-DD باشد.");
    }
    // Compared only when both dates were given and parsed. Equal dates pass and give the statement
    // of a single day.
    if (from && to && *to < *from)
        errors.add(
            "to",
            "تاریخ پایان نمی‌تواند پیش از تاریخ شروع باشد.");
    const auto page = pageParam(call.request);
    if (!page)
        errors.add("page", "شماره‌ی صفحه معتبر نیست.");
    // Past this point page holds a value, which the paging below relies on when it dereferences
    // it.
    if (!errors.empty())
        return errors.reply();

    // Money recorded as a treasury transaction may be erased from the statement.
    const auto erasable = [&](const StatementLine& line) {
        // A row without a treasury transaction is not erasable, and the id is dereferenced only
        // after it is known to be there.
        return line.treasuryTransactionId &&
               isErasableTransaction(*call.business, *line.treasuryTransactionId);
    };
    // Grows with each entry dated before the period. With 1000 carried over and one earlier entry
    // of debit 500 and credit 200, the statement opens at 1300.
    std::int64_t opening = party->openingBalance;
    std::vector<Json> rows;
    std::int64_t running = 0;
    for (const StatementLine& line : statementLines(*call.business, *party)) {
        if (from && line.date < *from) {
            opening += line.debit - line.credit;
            continue;
        }
        if (to && line.date > *to)
            continue;
        // The opening balance is complete only when the first row is reached, which holds because
        // the lines come oldest first. Opening at 1300, a first row with a credit of 300 shows a
        // running balance of 1000.
        if (rows.empty())
            running = opening;
        running += line.debit - line.credit;
        rows.push_back(
            Json{{"date", dayText(line.date)},
                 {"entry_number", line.entryNumber},
                 {"description", line.description},
                 {"debit", line.debit},
                 {"credit", line.credit},
                 {"running_balance", running},
                 {"source_type", wireSourceType(line.sourceType)},
                 {"source_id", line.sourceId},
                 {"treasury_transaction_id",
                  line.treasuryTransactionId ? Json(*line.treasuryTransactionId) : Json(nullptr)},
                 {"can_erase", erasable(line)},
                 {"erase_blocked_reason", line.sourceType == "invoice" || erasable(line)
                                              ? Json(nullptr)
                                              : Json("این پرداخت به فاکتور وصل است؛ آن را از "
                                                     "صفحه‌ی "
                                                     "فاکتور "
                                                     "حذف کنید.")}});
    }
    // Closes the whole period, not the requested page. A period without rows closes at the balance
    // it opened with.
    const std::int64_t closing = rows.empty() ? opening : running;
    Reply reply = pageReply(rows, *page, kStatementPageSize);
    // The page's rows move one level down, beside the two balances. The new object is built from
    // the old "data" before it replaces it, and the rest of the paged body is kept.
    reply.body["data"] = Json{
        {"opening_balance", opening}, {"closing_balance", closing}, {"rows", reply.body["data"]}};
    return reply;
}

// ---- Insights ----

Day fiscalYearStart(const Business& business, Day day)
{
    // Only the month and day of the configured date are used; its year is ignored. Without a
    // readable date the fiscal year starts on the first day of the Jalali year.
    const auto configured = parseDay(business.setup.fiscalYearStartDate);
    const JalaliDate first = configured ? toJalali(*configured) : JalaliDate{0, 1, 1};
    const int year = toJalali(day).year;
    const Day candidate = fromJalali(year, first.month, first.day);
    // If this year's start is still ahead, the running fiscal year began a year earlier. With a
    // start of month 7, day 1, the day 1403/5/10 gives 1402/7/1, while 1403/8/10 gives 1403/7/1.
    return candidate <= day ? candidate : fromJalali(year - 1, first.month, first.day);
}

// Rounds to two decimals, so 33.3333 is sent as 33.33.
Json insightNumber(double value)
{
    return std::round(value * 100) / 100;
}

// Groups the invoices' lines by product, ranks the products by revenue and keeps the first five.
// It adds every quantity as positive, so callers pass plain sales or purchases and leave returns
// out.
Json topProductsJson(const std::vector<const InvoiceRecord*>& invoices, bool withRevenue)
{
    struct Bought
    {
        std::string name, unit;
        double quantity = 0;
        std::int64_t revenue = 0, lastUnitPrice = 0;
        Day lastDate;
    };
    std::map<std::int64_t, Bought> products;
    for (const InvoiceRecord* invoice : invoices) {
        for (const InvoiceLineRecord& line : invoice->lines) {
            // Side costs are charges on the invoice, not products, and must not take a place in
            // the ranking.
            if (line.isSideCost)
                continue;
            Bought& bought = products[line.productId];
            // Name and unit come from the last line read for the product, whatever its date; only
            // the unit price below follows the invoice date.
            bought.name = line.description;
            bought.unit = line.unit.value_or("");
            bought.quantity += line.quantity;
            bought.revenue += line.lineTotal;
            // On equal dates the invoice read later wins: prices of 100 and then 120 on the same
            // day leave 120.
            if (invoice->date >= bought.lastDate) {
                bought.lastDate = invoice->date;
                bought.lastUnitPrice = line.unitPrice;
            }
        }
    }
    std::vector<std::pair<std::int64_t, Bought>> ranked(products.begin(), products.end());
    // The map hands the products over in id order and the stable sort keeps that order for equal
    // revenues, so ties always come out the same way, lower id first.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        return a.second.revenue > b.second.revenue;
    });
    Json top = Json::array();
    for (std::size_t i = 0; i < ranked.size() && i < 5; ++i) {
        const auto& [id, bought] = ranked[i];
        // When revenue is withheld its key stays in place with null, so the shape of a row does
        // not change.
        top.push_back(Json{{"product_id", id},
                           {"name", bought.name},
                           {"unit", bought.unit},
                           {"quantity", insightNumber(bought.quantity)},
                           {"last_unit_price", bought.lastUnitPrice},
                           {"revenue", withRevenue ? Json(bought.revenue) : Json(nullptr)}});
    }
    return top;
}

// How one side pays: the party paying the business's sales, or the business paying its
// purchases from the party.
Json paymentBehaviorJson(const std::vector<const InvoiceRecord*>& invoices, Day day)
{
    // The delay and on-time figures count payments, not invoices: an invoice paid in two parts
    // weighs twice. The overdue figures count invoices.
    std::int64_t payments = 0, daysTotal = 0, dueCounted = 0, onTime = 0;
    std::int64_t overdueCount = 0, overdueAmount = 0;
    std::optional<std::int64_t> oldest;
    for (const InvoiceRecord* invoice : invoices) {
        for (const InvoicePaymentRecord& payment : invoice->payments) {
            // Entries of this kind are left out of both the number of payments and the delays.
            if (payment.kind == "credit")
                continue;
            ++payments;
            // A payment dated before its invoice counts as zero days, so it cannot offset a late
            // one. Payments 3 days early and 9 days after give 0 + 9 over 2, sent as 4 because the
            // division is between integers.
            daysTotal += std::max<std::int64_t>(0, (payment.date - invoice->date).count());
            // Without a due date a payment is neither on time nor late, so it stays out of the
            // percentage.
            if (invoice->dueDate) {
                ++dueCounted;
                onTime += payment.date <= *invoice->dueDate ? 1 : 0;
            }
        }
        if (const auto late = daysOverdue(*invoice, day)) {
            ++overdueCount;
            overdueAmount += outstandingAmount(*invoice);
            oldest = std::max(oldest.value_or(0), *late);
        }
    }
    // Three of four payments on time give 75. With nothing to count the result is empty and is
    // sent as null rather than as 0 percent.
    const std::optional<double> onTimePercent =
        dueCounted > 0
            ? std::optional(100.0 * static_cast<double>(onTime) / static_cast<double>(dueCounted))
            : std::nullopt;
    // Stays null when there is neither a payment nor an overdue invoice to judge by.
    Json grade = nullptr;
    if (payments > 0 || overdueCount > 0) {
        // The oldest overdue invoice decides first: 31 days is slow, while 30 days is fair. With
        // nothing overdue, 80 percent on time is good and anything below is fair; payments with no
        // due date to compare against count as fully on time.
        if (overdueCount > 0 && oldest.value_or(0) > 30)
            grade = "slow";
        else if (overdueCount == 0 && onTimePercent.value_or(100) >= 80)
            grade = "good";
        else
            grade = "fair";
    }
    return Json{{"payments_count", payments},
                {"avg_days_to_pay", payments > 0 ? Json(daysTotal / payments) : Json(nullptr)},
                {"on_time_percent", onTimePercent ? insightNumber(*onTimePercent) : Json(nullptr)},
                {"overdue", Json{{"count", overdueCount},
                                 {"amount", overdueAmount},
                                 {"oldest_days", oldest ? Json(*oldest) : Json(nullptr)}}},
                {"grade", grade}};
}

// Judges from the spacing of the party's sales whether it is still buying: the time since the last
// sale is set against the usual gap between sales.
Json relationshipJson(const std::vector<const InvoiceRecord*>& sales, Day day)
{
    std::vector<Day> dates;
    for (const InvoiceRecord* invoice : sales)
        dates.push_back(invoice->date);
    // The gaps below and the first and last dates all need ascending order.
    std::sort(dates.begin(), dates.end());
    if (dates.empty()) // no dates to give: the date keys are left out rather than null
        return Json{{"status", nullptr}, {"invoices_count", 0}};
    std::vector<std::int64_t> gaps;
    for (std::size_t i = 1; i < dates.size(); ++i)
        gaps.push_back((dates[i] - dates[i - 1]).count());
    std::sort(gaps.begin(), gaps.end());
    // The median gap, taking the upper of the two middle values when their number is even: gaps of
    // 5, 10, 20 and 40 days give 20. A single invoice has no gap, so the value is empty.
    const std::optional<std::int64_t> typicalGap =
        gaps.empty() ? std::nullopt : std::optional(gaps[gaps.size() / 2]);
    // An invoice dated after today counts as zero days ago.
    const std::int64_t sinceLast = std::max<std::int64_t>(0, (day - dates.back()).count());
    // Twice the usual gap is allowed, but never less than 30 days. A party buying every 20 days
    // stays active for 40 days, one buying every 10 days for 30.
    const bool active = sinceLast <= std::max<std::int64_t>(30, 2 * typicalGap.value_or(0));
    return Json{{"status", active ? "active" : "at_risk"},
                {"invoices_count", static_cast<std::int64_t>(dates.size())},
                {"first_date", dayText(dates.front())},
                {"last_date", dayText(dates.back())},
                {"days_since_last", sinceLast},
                {"typical_gap_days", typicalGap ? Json(*typicalGap) : Json(nullptr)}};
}

// Makes returns count against the total. Despite its name it serves purchases too, where a
// purchase return is subtracted.
std::int64_t signedSalesTotal(const InvoiceRecord& invoice)
{
    return invoice.type == "sales_return" || invoice.type == "purchase_return" ? -invoice.total
                                                                               : invoice.total;
}

// Sorts the issued invoices into lists in one pass, then builds each section from the list that
// suits it. Payment behaviour, relationship and trend look at the party's whole history; the
// summary, top products and purchase totals follow the requested period.
Reply partyInsights(Call& call)
{
    const PartyRecord* party = reportPartyOfCall(call);
    if (!party)
        return notFound(kReportPartyNotFound);
    const std::string period =
        call.request.has_param("period") ? call.request.get_param_value("period") : "all";
    const Business& business = *call.business;
    const Day day = today(call.store);
    // Left empty for "all", which means no lower bound.
    std::optional<Day> start;
    if (period == "7d") {
        // Seven days counting today: on the 10th the period starts on the 4th.
        start = day - std::chrono::days{6};
    } else if (period == "month") {
        const JalaliDate now = toJalali(day);
        start = fromJalali(now.year, now.month, 1);
    } else if (period == "fiscal_year") {
        start = fiscalYearStart(business, day);
    } else if (period != "all") {
        FieldErrors errors;
        errors.add("period", "بازه‌ی زمانی معتبر نیست.");
        return errors.reply();
    }
    // Only the start is checked, so an invoice dated after today falls in every period.
    const auto inPeriod = [&](const InvoiceRecord& invoice) {
        return !start || invoice.date >= *start;
    };

    // Without this permission the summary, the trend and the revenue of the sold products are sent
    // as null.
    const bool limited = !hasPermission(call, "reports.view");
    const bool isCustomer = party->type == "customer" || party->type == "both";
    const bool isSupplier = party->type == "supplier" || party->type == "both";

    // These hold pointers into the business's invoices, not copies, so the invoices must not be
    // added or removed while the reply is being built.
    std::vector<const InvoiceRecord*> salesEver, salesInPeriod, sellingInPeriod, purchasesEver,
        buyingInPeriod;
    std::int64_t allRevenue = 0;
    for (const auto& [id, invoice] : business.invoicing.invoices) {
        if (!isIssuedStatus(invoice.status))
            continue;
        const bool selling = invoice.type == "sales" || invoice.type == "sales_return";
        // Added up before the party filter because share_percent below compares the party with the
        // sales of the whole business.
        if (selling && inPeriod(invoice))
            allRevenue += signedSalesTotal(invoice);
        if (invoice.partyId != party->id)
            continue;
        if (invoice.type == "sales") {
            salesEver.push_back(&invoice);
            if (inPeriod(invoice))
                salesInPeriod.push_back(&invoice);
        }
        if (invoice.type == "purchase")
            purchasesEver.push_back(&invoice);
        if (selling && inPeriod(invoice))
            sellingInPeriod.push_back(&invoice);
        if (!selling && inPeriod(invoice))
            buyingInPeriod.push_back(&invoice);
    }

    const PartyFigures figures = partyFigures(business, *party, day);
    // A negative balance uses none of the credit limit, so it is taken as zero.
    const std::int64_t used = std::max<std::int64_t>(0, figures.balance);
    // Remaining may go below zero: a limit of 1000 with 1200 used gives -200 and 120 percent. A
    // limit of zero gives a null percentage, as there is nothing to divide by.
    Json credit{
        {"limit", party->creditLimit ? Json(*party->creditLimit) : Json(nullptr)},
        {"used", used},
        {"remaining", party->creditLimit ? Json(*party->creditLimit - used) : Json(nullptr)},
        {"percent", party->creditLimit && *party->creditLimit > 0
                        ? insightNumber(100.0 * static_cast<double>(used) /
                                        static_cast<double>(*party->creditLimit))
                        : Json(nullptr)}};

    Json data = Json::object();
    data["access"] = limited ? "limited" : "full";
    data["is_customer"] = isCustomer;
    data["is_supplier"] = isSupplier;
    data["period"] = period;
    data["credit"] = credit;
    // A party not marked as a customer still gets the sales sections once it has an issued sale.
    const bool sells = isCustomer || !salesEver.empty();
    data["payment_behavior"] = sells ? paymentBehaviorJson(salesEver, day) : Json(nullptr);
    // topProductsJson() does not know about returns, so they are filtered out here.
    std::vector<const InvoiceRecord*> soldInPeriod;
    for (const InvoiceRecord* invoice : sellingInPeriod)
        if (invoice->type == "sales")
            soldInPeriod.push_back(invoice);
    data["top_products"] = topProductsJson(soldInPeriod, !limited);
    data["relationship"] = sells ? relationshipJson(salesEver, day) : Json(nullptr);

    if (sells && !limited) {
        std::int64_t revenue = 0, profit = 0;
        // A set, so a product sold on several invoices is counted once.
        std::set<std::int64_t> withoutCost;
        for (const InvoiceRecord* invoice : sellingInPeriod) {
            revenue += signedSalesTotal(*invoice);
            const double sign = invoice->type == "sales" ? 1.0 : -1.0;
            for (const InvoiceLineRecord& line : invoice->lines) {
                // Without a purchase price the line's margin is unknown: its amount stays in the
                // revenue, adds nothing to the profit, and the product is reported through
                // without_cost_count.
                const CatalogProduct* product = business.catalog.product(line.productId);
                if (!product || !product->purchasePrice) {
                    withoutCost.insert(line.productId);
                    continue;
                }
                // Tax is not earned, so it comes off first. A line total of 1100 with 100 tax, for
                // 2 units bought at 300, leaves 1000 - 600 = 400, or -400 on a return. The cost is
                // the catalog's present price, so changing it also changes the profit of past
                // invoices.
                const double margin = static_cast<double>(line.lineTotal - line.tax) -
                                      line.quantity * static_cast<double>(*product->purchasePrice);
                profit += roundHalfAwayFromZero(sign * margin);
            }
        }
        const auto count = static_cast<std::int64_t>(salesInPeriod.size());
        // Revenue is net of returns while the count holds sales only, so a return lowers the
        // average without adding to the number of invoices.
        data["summary"] = Json{
            {"revenue", revenue},
            {"profit", profit},
            {"invoices_count", count},
            {"average_invoice", count > 0 ? revenue / count : 0},
            {"share_percent", allRevenue > 0 ? insightNumber(100.0 * static_cast<double>(revenue) /
                                                             static_cast<double>(allRevenue))
                                             : Json(nullptr)},
            {"without_cost_count", static_cast<std::int64_t>(withoutCost.size())}};

        Json trend = Json::array();
        const JalaliDate now = toJalali(day);
        // The twelve Jalali months ending with the current one, oldest first, whatever period was
        // asked for.
        for (int back = 11; back >= 0; --back) {
            int month = now.month - back, year = now.year;
            // Carries the month back over the year's start: month 3 less 5 is -2, which becomes
            // month 10 of the year before.
            while (month < 1) {
                month += 12;
                --year;
            }
            const Day from = fromJalali(year, month, 1);
            // The day before the next month begins, so the varying lengths of Jalali months need
            // no table.
            const Day to =
                (month == 12 ? fromJalali(year + 1, 1, 1) : fromJalali(year, month + 1, 1)) -
                std::chrono::days{1};
            std::int64_t net = 0;
            for (const InvoiceRecord* invoice : salesEver)
                if (invoice->date >= from && invoice->date <= to)
                    net += invoice->total;
            // salesEver holds no returns, so they are read from all the invoices, with the same
            // party, status and date conditions.
            for (const auto& [id, invoice] : business.invoicing.invoices)
                if (invoice.partyId == party->id && invoice.type == "sales_return" &&
                    isIssuedStatus(invoice.status) && invoice.date >= from && invoice.date <= to)
                    net -= invoice.total;
            trend.push_back(Json{{"label", jalaliMonthName(month)},
                                 {"from", dayText(from)},
                                 {"to", dayText(to)},
                                 {"net", net}});
        }
        data["trend"] = trend;
    } else {
        data["summary"] = nullptr;
        data["trend"] = nullptr;
    }

    // As with sales, an issued purchase is enough to open this section for a party not marked as a
    // supplier.
    if (isSupplier || !purchasesEver.empty()) {
        std::int64_t total = 0, count = 0;
        std::vector<const InvoiceRecord*> bought;
        // Returns lower the total but are neither counted as invoices nor listed among the
        // products.
        for (const InvoiceRecord* invoice : buyingInPeriod) {
            total += signedSalesTotal(*invoice);
            if (invoice->type == "purchase") {
                ++count;
                bought.push_back(invoice);
            }
        }
        data["purchases"] = Json{{"total", total},
                                 {"invoices_count", count},
                                 {"top_products", topProductsJson(bought, true)},
                                 {"payment_behavior", paymentBehaviorJson(purchasesEver, day)}};
    } else {
        data["purchases"] = nullptr;
    }
    return {200, Json{{"data", data}}};
}

} // namespace

// The captured digits are the party id that reportPartyOfCall() reads as parameter 1. Both
// handlers use the call's business without checking it, so the routes must keep their business
// access.
void addPartyReportRoutes(Routes& routes)
{
    routes.get(R"(/api/parties/(\d+)/statement)", Access::business, partyStatement);
    routes.get(R"(/api/parties/(\d+)/insights)", Access::business, partyInsights);
}

} // namespace orvane::standin
