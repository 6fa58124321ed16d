#include "tools/stand_in_server/accounting_ledger.h"

#include <algorithm>

namespace orvane::standin {

// Named, not anonymous: the stand-in compiles in unity batches.
namespace ledger_parts {

using std::chrono::days;

struct TemplateAccount
{
    std::int64_t id;
    std::optional<std::int64_t> parent;
    const char* level;
    const char* type;
    const char* name;
};

// The detail accounts carry the ids the invoicing settings point at.
const TemplateAccount kTemplate[] = {
    {1, {}, "group", "asset", "دارایی‌ها"},
    {11, 1, "general", "asset", "دارایی‌های جاری"},
    {110, 11, "sub", "asset", "موجودی نقد و بانک"},
    {111, 11, "sub", "asset", "دریافتنی‌ها"},
    {1103, 111, "detail", "asset", "حساب‌های دریافتنی تجاری"},
    {1105, 111, "detail", "asset", "اسناد دریافتنی در جریان وصول"},
    {1106, 111, "detail", "asset", "چک‌های برگشتی دریافتنی"},
    {120, 11, "sub", "asset", "موجودی‌ها"},
    {1201, 120, "detail", "asset", "موجودی کالا"},
    {140, 11, "sub", "asset", "مالیات‌ها"},
    {1401, 140, "detail", "asset", "مالیات بر ارزش افزوده خرید"},
    {2, {}, "group", "liability", "بدهی‌ها"},
    {21, 2, "general", "liability", "بدهی‌های جاری"},
    {210, 21, "sub", "liability", "پرداختنی‌ها"},
    {2101, 210, "detail", "liability", "حساب‌های پرداختنی تجاری"},
    {2105, 210, "detail", "liability", "اسناد پرداختنی"},
    {2106, 210, "detail", "liability", "چک‌های برگشتی پرداختنی"},
    {230, 21, "sub", "liability", "مالیات‌های پرداختنی"},
    {2301, 230, "detail", "liability", "مالیات بر ارزش افزوده فروش"},
    {3, {}, "group", "equity", "حقوق صاحبان سهام"},
    {31, 3, "general", "equity", "سرمایه"},
    {310, 31, "sub", "equity", "سرمایه"},
    {3101, 310, "detail", "equity", "سرمایه‌ی اولیه"},
    {4, {}, "group", "revenue", "درآمدها"},
    {41, 4, "general", "revenue", "درآمدهای عملیاتی"},
    {410, 41, "sub", "revenue", "فروش"},
    {4101, 410, "detail", "revenue", "فروش کالا و خدمات"},
    {5, {}, "group", "expense", "هزینه‌ها"},
    {51, 5, "general", "expense", "هزینه‌های عملیاتی"},
    {510, 51, "sub", "expense", "بهای تمام‌شده"},
    {5101, 510, "detail", "expense",
     "بهای تمام‌شده‌ی کالای فروش‌رفته"},
    {5201, 510, "detail", "expense", "هزینه‌های خرید"},
    {5901, 510, "detail", "expense", "تعدیلات موجودی"},
};

std::string codeOf(const std::map<std::int64_t, LedgerAccountRecord>& accounts, std::int64_t id)
{
    // A child's code is its parent's with its own number after a hyphen: "1-11-110".
    const auto& account = accounts.at(id);
    return account.parentId ? codeOf(accounts, *account.parentId) + "-" + std::to_string(id)
                            : std::to_string(id);
}

} // namespace ledger_parts

Day fiscalYearEnd(Day start)
{
    const JalaliDate from = toJalali(start);
    const int year = from.year + 1;
    const Day monthStart = fromJalali(year, from.month, 1);
    const Day nextMonth =
        from.month == 12 ? fromJalali(year + 1, 1, 1) : fromJalali(year, from.month + 1, 1);
    const int length = static_cast<int>((nextMonth - monthStart).count());
    return fromJalali(year, from.month, std::min(from.day, length)) - std::chrono::days(1);
}

namespace ledger_parts {

std::int64_t sign(const std::string& type)
{
    // Returns run the other way round.
    return type == "sales_return" || type == "purchase_return" ? -1 : 1;
}

void addLine(std::vector<JournalLineRecord>& lines, std::optional<std::int64_t> account,
             std::int64_t signedDebit)
{
    if (!account || signedDebit == 0)
        return;
    if (signedDebit > 0)
        lines.push_back({*account, signedDebit, 0});
    else
        lines.push_back({*account, 0, -signedDebit});
}

// The entry an issued invoice posts; nothing for an invoice in no issued state.
std::optional<PostedEntry> invoiceEntry(const InvoiceRecord& invoice,
                                        const InvoicingSettingsRecord& settings)
{
    if (!isIssuedStatus(invoice.status))
        return std::nullopt;
    PostedEntry entry;
    entry.id = 100000 + invoice.id;
    entry.number = "F-" + invoice.number.value_or(std::to_string(invoice.id));
    entry.date = invoice.date;
    entry.description = invoiceLabel(invoice);
    entry.source = "invoice";
    const std::int64_t s = sign(invoice.type);
    const std::int64_t net = invoice.total - invoice.taxTotal;
    if (invoice.type == "sales" || invoice.type == "sales_return") {
        addLine(entry.lines, settings.salesReceivableAccountId, s * invoice.total);
        addLine(entry.lines, settings.salesRevenueAccountId, -s * net);
        addLine(entry.lines, settings.vatPayableAccountId, -s * invoice.taxTotal);
    } else {
        addLine(entry.lines, settings.inventoryAccountId, s * net);
        addLine(entry.lines, settings.inputVatAccountId, s * invoice.taxTotal);
        addLine(entry.lines, settings.purchasePayableAccountId, -s * invoice.total);
    }
    return entry;
}

} // namespace ledger_parts

Reply dataReply(Json data, int status)
{
    return {status, Json{{"data", std::move(data)}}};
}

Json textOrNull(const std::optional<std::string>& text)
{
    return text ? Json(*text) : Json(nullptr);
}

std::string normalBalanceOf(const std::string& type)
{
    return type == "asset" || type == "expense" ? "debit" : "credit";
}

void seedChart(Business& business)
{
    using namespace ledger_parts;
    auto& accounts = business.accounting.accounts;
    accounts.clear();
    for (const TemplateAccount& seed : kTemplate)
        accounts[seed.id] = {seed.id, seed.parent, seed.level, seed.type, {}, seed.name, {}, true};
    for (const TreasuryAccount& treasury : business.setup.treasuryAccounts) {
        if (!accounts.count(treasury.ledgerAccountId))
            accounts[treasury.ledgerAccountId] = {
                treasury.ledgerAccountId, 110, "detail", "asset", {}, treasury.name, {}, true};
    }
    for (auto& [id, account] : accounts)
        account.code = codeOf(accounts, id);
    business.setup.chartSeeded = true;
}

void ensureChart(Business& business)
{
    if (business.setup.chartSeeded && business.accounting.accounts.empty())
        seedChart(business);
}

Json ledgerAccountJson(const LedgerAccountRecord& account)
{
    return Json{{"id", account.id},
                {"parent_id", account.parentId ? Json(*account.parentId) : Json(nullptr)},
                {"level", account.level},
                {"type", account.type},
                {"code", account.code},
                {"name", account.name},
                {"name_en", account.nameEn ? Json(*account.nameEn) : Json(nullptr)},
                {"normal_balance", normalBalanceOf(account.type)},
                {"is_postable", account.level == "detail"},
                {"is_active", account.active},
                {"currency", "IRR"}};
}

std::vector<FiscalYearRecord>& fiscalYearsOf(Store& store, Business& business)
{
    using namespace ledger_parts;
    auto& years = business.accounting.fiscalYears;
    if (years.empty()) {
        Day start = parseDay(business.setup.fiscalYearStartDate).value_or(today(store));
        const Day now = today(store);
        std::int64_t id = 1;
        while (true) {
            FiscalYearRecord year{id++, start, fiscalYearEnd(start), false, std::nullopt};
            if (year.end >= now) {
                years.push_back(year);
                break;
            }
            year.closed = true;
            year.closedAt = dayText(year.end + days(1)) + "T09:00:00Z";
            years.push_back(year);
            start = year.end + days(1);
        }
    }
    return years;
}

FiscalYearRecord& currentFiscalYear(Store& store, Business& business)
{
    auto& years = fiscalYearsOf(store, business);
    for (auto& year : years) {
        if (!year.closed)
            return year;
    }
    return years.back();
}

FiscalYearRecord* findFiscalYear(Store& store, Business& business, std::int64_t id)
{
    for (auto& year : fiscalYearsOf(store, business)) {
        if (year.id == id)
            return &year;
    }
    return nullptr;
}

Json fiscalYearJson(const FiscalYearRecord& year)
{
    return Json{{"id", year.id},
                {"label", std::to_string(toJalali(year.start).year)},
                {"start_date", dayText(year.start)},
                {"end_date", dayText(year.end)},
                {"status", year.closed ? "closed" : "open"},
                {"closed_at", year.closedAt ? Json(*year.closedAt) : Json(nullptr)}};
}

std::int64_t PostedEntry::total() const
{
    std::int64_t sum = 0;
    for (const auto& line : lines)
        sum += line.debit;
    return sum;
}

std::vector<PostedEntry> journalOf(const Business& business)
{
    using namespace ledger_parts;
    const auto& accounts = business.accounting.accounts;
    const auto inChart = [&](const PostedEntry& entry) {
        return !entry.lines.empty() &&
               std::all_of(entry.lines.begin(), entry.lines.end(),
                           [&](const auto& line) { return accounts.count(line.accountId) > 0; });
    };
    std::vector<PostedEntry> entries;
    for (const auto& [id, invoice] : business.invoicing.invoices) {
        if (auto entry = invoiceEntry(invoice, business.invoicing.settings);
            entry && inChart(*entry))
            entries.push_back(std::move(*entry));
    }
    for (const auto& [id, manual] : business.accounting.manualEntries) {
        PostedEntry entry;
        entry.id = manual.id;
        entry.number = manual.number;
        entry.date = manual.date;
        entry.description = manual.description;
        entry.manual = !manual.reverses;
        entry.reversal = manual.reverses.has_value();
        entry.lines = manual.lines;
        entries.push_back(std::move(entry));
    }
    std::sort(entries.begin(), entries.end(), [](const PostedEntry& a, const PostedEntry& b) {
        return a.date != b.date ? a.date > b.date : a.id > b.id;
    });
    return entries;
}

Json postedEntryJson(const Business& business, const PostedEntry& entry)
{
    Json lines = Json::array();
    for (const auto& line : entry.lines) {
        const auto& account = business.accounting.accounts.at(line.accountId);
        lines.push_back(Json{{"account_id", line.accountId},
                             {"account_code", account.code},
                             {"account_name", account.name},
                             {"debit", line.debit},
                             {"credit", line.credit},
                             {"description", nullptr}});
    }
    return Json{{"id", entry.id},
                {"number", entry.number},
                {"date", dayText(entry.date)},
                {"description", entry.description ? Json(*entry.description) : Json(nullptr)},
                {"is_manual", entry.manual},
                {"source", entry.source ? Json(*entry.source) : Json(nullptr)},
                {"is_reversal", entry.reversal},
                {"total", entry.total()},
                {"lines", std::move(lines)}};
}

std::map<std::int64_t, Sides> postingsOf(const Business& business, Day from, Day to)
{
    std::map<std::int64_t, Sides> sides;
    for (const PostedEntry& entry : journalOf(business)) {
        if (entry.date < from || entry.date > to)
            continue;
        for (const auto& line : entry.lines) {
            sides[line.accountId].debit += line.debit;
            sides[line.accountId].credit += line.credit;
        }
    }
    return sides;
}

bool takenByTaxSystem(const InvoiceRecord& invoice)
{
    return (invoice.type == "sales" || invoice.type == "sales_return") &&
           isIssuedStatus(invoice.status);
}

} // namespace orvane::standin
