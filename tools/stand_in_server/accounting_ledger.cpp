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
    {420, 41, "sub", "revenue", "سایر درآمدها"},
    {4201, 420, "detail", "revenue", "درآمدهای متفرقه"},
    {520, 51, "sub", "expense", "سایر هزینه‌ها"},
    {5202, 520, "detail", "expense", "هزینه‌های متفرقه"},
};

// Where the treasury's ledger accounts sit, and the counter accounts of money that no invoice or
// party explains.
constexpr std::int64_t kCashAndBank = 110;
constexpr std::int64_t kCapital = 3101;
constexpr std::int64_t kMiscIncome = 4201;
constexpr std::int64_t kMiscExpense = 5202;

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

// An entry of one amount from `credit` to `debit`; a negative amount runs the other way, and
// without either account the entry has no lines (and is left out).
PostedEntry movement(std::int64_t id, std::string number, Day date, std::string description,
                     const char* source, std::optional<std::int64_t> debit,
                     std::optional<std::int64_t> credit, std::int64_t amount)
{
    PostedEntry entry;
    entry.id = id;
    entry.number = std::move(number);
    entry.date = date;
    entry.description = std::move(description);
    entry.source = source;
    if (amount < 0) {
        std::swap(debit, credit);
        amount = -amount;
    }
    if (debit && credit && amount > 0)
        entry.lines = {{*debit, amount, 0}, {*credit, 0, amount}};
    return entry;
}

std::optional<std::int64_t> treasuryLedger(const Business& business, std::int64_t treasuryId)
{
    for (const TreasuryAccount& account : business.setup.treasuryAccounts)
        if (account.id == treasuryId)
            return account.ledgerAccountId;
    return std::nullopt;
}

// What the treasury holds posts as the treasury balances count it (treasuryBalance): opening
// balances, invoice settlements through an account, manual receipts and payments, transfers.
void addTreasuryEntries(const Business& business, std::vector<PostedEntry>& entries)
{
    const InvoicingSettingsRecord& settings = business.invoicing.settings;
    for (const TreasuryAccount& account : business.setup.treasuryAccounts)
        if (account.openingBalance != 0)
            entries.push_back(movement(200000 + account.id, "O-" + std::to_string(account.id),
                                       account.openedOn,
                                       "موجودی اولیه‌ی " + account.name, "treasury",
                                       account.ledgerAccountId, kCapital, account.openingBalance));
    for (const auto& [id, invoice] : business.invoicing.invoices) {
        if (invoice.status == "draft")
            continue;
        const bool sales = invoice.type == "sales" || invoice.type == "sales_return";
        const auto party =
            sales ? settings.salesReceivableAccountId : settings.purchasePayableAccountId;
        const std::int64_t in = isReceivableType(invoice.type) ? 1 : -1;
        for (const InvoicePaymentRecord& payment : invoice.payments) {
            if (payment.cheque || payment.kind == "credit" || !payment.treasuryAccountId)
                continue;
            entries.push_back(movement(
                300000 + payment.id, "T-" + std::to_string(payment.id), payment.date,
                "تسویه‌ی " + invoiceLabel(invoice), "treasury",
                treasuryLedger(business, *payment.treasuryAccountId), party, in * payment.amount));
        }
    }
    for (const auto& [id, transaction] : business.treasury.transactions) {
        if (transaction.invoiceId)
            continue; // posted with its invoice
        const auto own = treasuryLedger(business, transaction.accountId);
        const std::string number = "T-" + std::to_string(transaction.id);
        if (transaction.kind == "transfer") {
            entries.push_back(movement(
                300000 + transaction.id, number, transaction.date,
                transaction.description.value_or("انتقال بین حساب‌ها"), "treasury",
                transaction.targetAccountId ? treasuryLedger(business, *transaction.targetAccountId)
                                            : std::nullopt,
                own, transaction.amount));
            continue;
        }
        const bool receipt = transaction.kind == "receipt";
        std::optional<std::int64_t> counter = transaction.ledgerAccountId;
        if (!counter && transaction.reason == "owner")
            counter = kCapital;
        else if (!counter && transaction.reason == "party_settlement")
            counter =
                receipt ? settings.salesReceivableAccountId : settings.purchasePayableAccountId;
        else if (!counter && transaction.reason == "misc")
            counter = receipt ? kMiscIncome : kMiscExpense;
        entries.push_back(movement(300000 + transaction.id, number, transaction.date,
                                   transaction.description.value_or(receipt ? "دریافت" : "پرداخت"),
                                   "treasury", own, counter,
                                   receipt ? transaction.amount : -transaction.amount));
    }
}

// A cheque posts when it is received or written, and again when it clears into an account,
// bounces or is spent; a cancelled one never happened.
void addChequeEntries(const Business& business, std::vector<PostedEntry>& entries)
{
    const InvoicingSettingsRecord& s = business.invoicing.settings;
    for (const auto& [id, cheque] : business.treasury.cheques) {
        if (cheque.status == "cancelled")
            continue;
        const bool received = cheque.direction == "receivable";
        const auto holding =
            received ? s.chequeReceivableHoldingAccountId : s.chequePayableHoldingAccountId;
        const std::optional<std::int64_t> party =
            cheque.ledgerAccountId ? std::optional(cheque.ledgerAccountId) : std::nullopt;
        const std::string number = "CH-" + cheque.number;
        const std::string label = "چک " + cheque.number + " " + cheque.bankName;
        // Received: holding debited against the party; written: the party against holding.
        entries.push_back(movement(400000 + id * 10, number, cheque.receivedOn, label, "cheque",
                                   received ? holding : party, received ? party : holding,
                                   cheque.amount));
        std::optional<std::int64_t> settled;
        if (cheque.status == "cleared" && cheque.clearedInto)
            settled = treasuryLedger(business, *cheque.clearedInto);
        else if (cheque.status == "bounced")
            settled =
                received ? s.chequeReceivableBouncedAccountId : s.chequePayableBouncedAccountId;
        else if (cheque.status == "transferred")
            settled = cheque.spentAgainst;
        else
            continue;
        const Day day = cheque.settledOn.value_or(cheque.receivedOn);
        entries.push_back(movement(400000 + id * 10 + 1, number, day, label, "cheque",
                                   received ? settled : holding, received ? holding : settled,
                                   cheque.amount));
    }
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

namespace ledger_parts {

// The treasury account's own ledger account under cash and bank, unless the chart has that id.
void addTreasuryLedgerAccount(std::map<std::int64_t, LedgerAccountRecord>& accounts,
                              const TreasuryAccount& treasury)
{
    if (accounts.count(treasury.ledgerAccountId) || !accounts.count(kCashAndBank))
        return;
    LedgerAccountRecord account{
        treasury.ledgerAccountId, kCashAndBank, "detail", "asset", {}, treasury.name, {}, true};
    accounts[account.id] = account;
    accounts[account.id].code = codeOf(accounts, account.id);
}

} // namespace ledger_parts

void seedChart(Business& business)
{
    using namespace ledger_parts;
    auto& accounts = business.accounting.accounts;
    accounts.clear();
    for (const TemplateAccount& seed : kTemplate)
        accounts[seed.id] = {seed.id, seed.parent, seed.level, seed.type, {}, seed.name, {}, true};
    for (auto& [id, account] : accounts)
        account.code = codeOf(accounts, id);
    for (const TreasuryAccount& treasury : business.setup.treasuryAccounts)
        addTreasuryLedgerAccount(accounts, treasury);
    business.setup.chartSeeded = true;
}

TreasuryAccount& addTreasuryAccount(Store& store, Business& business, TreasuryAccount account,
                                    Day openedOn)
{
    account.id = store.nextTreasuryAccountId++;
    account.openedOn = openedOn;
    // Each its own: sharing one (or an id the template already uses) would mix its money with
    // another account's in every report.
    if (account.ledgerAccountId == 0)
        account.ledgerAccountId = business.accounting.nextAccountId++;
    if (!business.accounting.accounts.empty())
        ledger_parts::addTreasuryLedgerAccount(business.accounting.accounts, account);
    business.setup.treasuryAccounts.push_back(std::move(account));
    return business.setup.treasuryAccounts.back();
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
    std::vector<PostedEntry> movements;
    addTreasuryEntries(business, movements);
    addChequeEntries(business, movements);
    for (PostedEntry& entry : movements)
        if (inChart(entry))
            entries.push_back(std::move(entry));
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
