#include "tools/stand_in_server/accounting_ledger.h"

#include <algorithm>
#include <cstdlib>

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

// Entry ids by what posts them; the manual entries count from 1.
constexpr std::int64_t kInvoiceEntries = 100000, kTreasuryOpenings = 200000, kMoneyEntries = 300000,
                       kChequeEntries = 400000, kPartyOpenings = 500000, kCancellations = 600000;

std::int64_t sign(const std::string& type)
{
    // Returns run the other way round.
    return type == "sales_return" || type == "purchase_return" ? -1 : 1;
}

// A line whose account is not named stays in the ledger as account 0, which no chart holds: the
// party still sees it, and the journal leaves the entry out rather than show it unbalanced.
void addLine(std::vector<JournalLineRecord>& lines, std::optional<std::int64_t> account,
             std::int64_t signedDebit, std::optional<std::int64_t> party = std::nullopt)
{
    if (signedDebit > 0)
        lines.push_back({account.value_or(0), signedDebit, 0, party});
    else if (signedDebit < 0)
        lines.push_back({account.value_or(0), 0, -signedDebit, party});
}

// The entry an invoice posted when it was issued; a cancelled one keeps it beside its reversal.
std::optional<PostedEntry> invoiceEntry(const InvoiceRecord& invoice,
                                        const InvoicingSettingsRecord& settings)
{
    if (!isIssuedStatus(invoice.status) && invoice.status != "cancelled")
        return std::nullopt;
    PostedEntry entry;
    entry.id = invoiceEntryId(invoice.id);
    entry.date = invoice.date;
    entry.description = invoiceLabel(invoice);
    entry.source = "invoice";
    entry.sourceId = invoice.id;
    const std::int64_t s = sign(invoice.type);
    const std::int64_t net = invoice.total - invoice.taxTotal;
    if (invoice.type == "sales" || invoice.type == "sales_return") {
        addLine(entry.lines, settings.salesReceivableAccountId, s * invoice.total, invoice.partyId);
        addLine(entry.lines, settings.salesRevenueAccountId, -s * net);
        addLine(entry.lines, settings.vatPayableAccountId, -s * invoice.taxTotal);
    } else {
        addLine(entry.lines, settings.inventoryAccountId, s * net);
        addLine(entry.lines, settings.inputVatAccountId, s * invoice.taxTotal);
        addLine(entry.lines, settings.purchasePayableAccountId, -s * invoice.total,
                invoice.partyId);
    }
    return entry;
}

std::optional<PostedEntry> cancellationEntry(const InvoiceRecord& invoice,
                                             const PostedEntry& posted)
{
    if (invoice.status != "cancelled" || !invoice.cancelledAt)
        return std::nullopt;
    PostedEntry entry = posted;
    entry.id = kCancellations + invoice.id;
    entry.date = localDay(*invoice.cancelledAt);
    entry.description = "ابطال " + invoiceLabel(invoice);
    for (JournalLineRecord& line : entry.lines)
        std::swap(line.debit, line.credit);
    return entry;
}

// One side of a movement: the account and the party it is owed by or to.
struct Leg
{
    std::optional<std::int64_t> account;
    std::optional<std::int64_t> party = std::nullopt;
};

// An entry of one amount from `credit` to `debit`; a negative amount runs the other way, and
// nothing has no lines (and is left out).
PostedEntry movement(std::int64_t id, Day date, std::string description, const char* source,
                     std::int64_t sourceId, Leg debit, Leg credit, std::int64_t amount)
{
    PostedEntry entry;
    entry.id = id;
    entry.date = date;
    entry.description = std::move(description);
    entry.source = source;
    entry.sourceId = sourceId;
    if (amount < 0) {
        std::swap(debit, credit);
        amount = -amount;
    }
    if (amount > 0)
        entry.lines = {{debit.account.value_or(0), amount, 0, debit.party},
                       {credit.account.value_or(0), 0, amount, credit.party}};
    return entry;
}

std::optional<std::int64_t> treasuryLedger(const Business& business, std::int64_t treasuryId)
{
    for (const TreasuryAccount& account : business.setup.treasuryAccounts)
        if (account.id == treasuryId)
            return account.ledgerAccountId;
    return std::nullopt;
}

// What a party carried over from before the business kept its books here, against capital.
void addPartyOpenings(const Business& business, std::vector<PostedEntry>& entries)
{
    const InvoicingSettingsRecord& settings = business.invoicing.settings;
    for (const auto& [id, party] : business.invoicing.parties) {
        if (party.openingBalance == 0)
            continue;
        const std::string description = "مانده‌ی اول دوره‌ی " + party.name;
        entries.push_back(party.openingBalance > 0
                              ? movement(kPartyOpenings + id, party.openedOn, description, "party",
                                         id, {settings.salesReceivableAccountId, id}, {kCapital},
                                         party.openingBalance)
                              : movement(kPartyOpenings + id, party.openedOn, description, "party",
                                         id, {kCapital}, {settings.purchasePayableAccountId, id},
                                         -party.openingBalance));
    }
}

// What the treasury holds posts as the treasury balances count it (treasuryBalance): opening
// balances, invoice settlements through an account, manual receipts and payments, transfers.
void addTreasuryEntries(const Business& business, std::vector<PostedEntry>& entries)
{
    const InvoicingSettingsRecord& settings = business.invoicing.settings;
    for (const TreasuryAccount& account : business.setup.treasuryAccounts)
        if (account.openingBalance != 0)
            entries.push_back(movement(kTreasuryOpenings + account.id, account.openedOn,
                                       "موجودی اولیه‌ی " + account.name, "treasury",
                                       account.id, {account.ledgerAccountId}, {kCapital},
                                       account.openingBalance));
    for (const auto& [id, invoice] : business.invoicing.invoices) {
        if (invoice.status == "draft")
            continue;
        const bool sales = invoice.type == "sales" || invoice.type == "sales_return";
        const Leg party{sales ? settings.salesReceivableAccountId
                              : settings.purchasePayableAccountId,
                        invoice.partyId};
        const bool in = isReceivableType(invoice.type);
        for (const InvoicePaymentRecord& payment : invoice.payments) {
            if (payment.cheque || payment.kind == "credit" || !payment.treasuryAccountId)
                continue;
            PostedEntry entry =
                movement(kMoneyEntries + payment.id, payment.date,
                         (in ? "دریافت بابت " : "پرداخت بابت ") + invoiceLabel(invoice), "treasury",
                         payment.id, {treasuryLedger(business, *payment.treasuryAccountId)}, party,
                         in ? payment.amount : -payment.amount);
            entry.treasuryTransactionId = payment.id;
            entries.push_back(std::move(entry));
        }
    }
    for (const auto& [id, transaction] : business.treasury.transactions) {
        if (transaction.invoiceId)
            continue; // posted with its invoice
        const Leg own{treasuryLedger(business, transaction.accountId)};
        if (transaction.kind == "transfer") {
            entries.push_back(
                movement(kMoneyEntries + transaction.id, transaction.date,
                         transaction.description.value_or("انتقال بین حساب‌ها"),
                         "treasury", transaction.id,
                         {transaction.targetAccountId
                              ? treasuryLedger(business, *transaction.targetAccountId)
                              : std::nullopt},
                         own, transaction.amount));
            continue;
        }
        const bool receipt = transaction.kind == "receipt";
        const bool settlement = transaction.reason == "party_settlement";
        Leg counter{transaction.ledgerAccountId, settlement ? transaction.partyId : std::nullopt};
        if (!counter.account && transaction.reason == "owner")
            counter.account = kCapital;
        else if (!counter.account && settlement)
            counter.account =
                receipt ? settings.salesReceivableAccountId : settings.purchasePayableAccountId;
        else if (!counter.account && transaction.reason == "misc")
            counter.account = receipt ? kMiscIncome : kMiscExpense;
        const char* fallback = settlement ? (receipt ? "دریافت علی‌الحساب"
                                                     : "پرداخت علی‌الحساب")
                                          : (receipt ? "دریافت" : "پرداخت");
        PostedEntry entry =
            movement(kMoneyEntries + transaction.id, transaction.date,
                     transaction.description.value_or(fallback), "treasury", transaction.id, own,
                     counter, receipt ? transaction.amount : -transaction.amount);
        entry.treasuryTransactionId = transaction.id;
        entries.push_back(std::move(entry));
    }
}

// A cheque posts when it is received or written, against its party, and again when it clears
// into an account, bounces (the party owes it again) or is spent; a cancelled one never happened.
void addChequeEntries(const Business& business, std::vector<PostedEntry>& entries)
{
    const InvoicingSettingsRecord& s = business.invoicing.settings;
    for (const auto& [id, cheque] : business.treasury.cheques) {
        if (cheque.status == "cancelled")
            continue;
        const bool received = cheque.direction == "receivable";
        const Leg holding{received ? s.chequeReceivableHoldingAccountId
                                   : s.chequePayableHoldingAccountId};
        const Leg party{cheque.ledgerAccountId ? std::optional(cheque.ledgerAccountId)
                                               : std::nullopt,
                        cheque.partyId};
        const std::string label = "چک " + cheque.number + " " + cheque.bankName;
        entries.push_back(movement(
            kChequeEntries + id * 10, cheque.receivedOn, (received ? "دریافت " : "پرداخت ") + label,
            "cheque", id, received ? holding : party, received ? party : holding, cheque.amount));
        Leg settled;
        std::string what;
        if (cheque.status == "cleared" && cheque.clearedInto) {
            settled.account = treasuryLedger(business, *cheque.clearedInto);
            what = "وصول ";
        } else if (cheque.status == "bounced") {
            settled = {received ? s.chequeReceivableBouncedAccountId
                                : s.chequePayableBouncedAccountId,
                       cheque.partyId};
            what = "برگشت ";
        } else if (cheque.status == "transferred") {
            settled.account = cheque.spentAgainst;
            what = "خرج ";
        } else {
            continue;
        }
        entries.push_back(movement(kChequeEntries + id * 10 + 1,
                                   cheque.settledOn.value_or(cheque.receivedOn), what + label,
                                   "cheque", id, received ? settled : holding,
                                   received ? holding : settled, cheque.amount));
    }
}

// Whether a party's line counts on the side of what the business owes it: a credit-natured
// account of the chart, or, without a chart, the payables the settings name.
bool onPayableSide(const Business& business, std::int64_t accountId)
{
    const auto found = business.accounting.accounts.find(accountId);
    if (found != business.accounting.accounts.end())
        return normalBalanceOf(found->second.type) == "credit";
    const InvoicingSettingsRecord& s = business.invoicing.settings;
    return accountId == s.purchasePayableAccountId ||
           accountId == s.chequePayableBouncedAccountId ||
           accountId == s.chequePayableHoldingAccountId;
}

// One debt on a side of a party's account: what an issued invoice leaves open, or the
// carried-over balance.
struct OpenDebt
{
    Day due;
    std::int64_t amount = 0;
    std::optional<std::int64_t> daysLate;
};

// What of a side's debts is overdue once money not tied to an invoice (on account, a cheque's
// unapplied part) has settled the oldest first: what the side's lines leave owed is all that can
// be overdue.
std::int64_t overduePart(std::vector<OpenDebt> debts, std::int64_t owed,
                         std::array<std::int64_t, 4>* aging)
{
    std::stable_sort(debts.begin(), debts.end(),
                     [](const OpenDebt& a, const OpenDebt& b) { return a.due < b.due; });
    std::int64_t listed = 0;
    for (const OpenDebt& debt : debts)
        listed += debt.amount;
    std::int64_t settled = std::max<std::int64_t>(0, listed - owed);
    std::int64_t overdue = 0;
    for (const OpenDebt& debt : debts) {
        const std::int64_t taken = std::min(settled, debt.amount);
        settled -= taken;
        const std::int64_t left = debt.amount - taken;
        if (!debt.daysLate || left <= 0)
            continue;
        overdue += left;
        if (aging) {
            const std::int64_t late = *debt.daysLate;
            (*aging)[late <= 30 ? 0 : late <= 60 ? 1 : late <= 90 ? 2 : 3] += left;
        }
    }
    return overdue;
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

std::int64_t invoiceEntryId(std::int64_t invoiceId)
{
    return ledger_parts::kInvoiceEntries + invoiceId;
}

std::vector<PostedEntry> ledgerOf(const Business& business)
{
    using namespace ledger_parts;
    std::vector<PostedEntry> entries;
    for (const auto& [id, invoice] : business.invoicing.invoices) {
        const auto entry = invoiceEntry(invoice, business.invoicing.settings);
        if (!entry)
            continue;
        entries.push_back(*entry);
        if (auto cancellation = cancellationEntry(invoice, *entry))
            entries.push_back(std::move(*cancellation));
    }
    addPartyOpenings(business, entries);
    addTreasuryEntries(business, entries);
    addChequeEntries(business, entries);
    for (const auto& [id, manual] : business.accounting.manualEntries) {
        PostedEntry entry;
        entry.id = manual.id;
        entry.date = manual.date;
        entry.description = manual.description;
        entry.manual = !manual.reverses;
        entry.reversal = manual.reverses.has_value();
        entry.lines = manual.lines;
        entries.push_back(std::move(entry));
    }
    std::erase_if(entries, [](const PostedEntry& entry) { return entry.lines.empty(); });

    // Numbered in date order the first time the ledger holds them: the demo's history by its
    // dates, and each later entry after everything before it, as a server numbers what it posts.
    std::sort(entries.begin(), entries.end(), [](const PostedEntry& a, const PostedEntry& b) {
        return a.date != b.date ? a.date < b.date : a.id < b.id;
    });
    auto& numbers = business.accounting.entryNumbers;
    for (PostedEntry& entry : entries) {
        const auto [at, fresh] = numbers.try_emplace(entry.id, business.accounting.nextEntryNumber);
        if (fresh)
            ++business.accounting.nextEntryNumber;
        entry.number = std::to_string(at->second);
    }
    std::stable_sort(
        entries.begin(), entries.end(), [&](const PostedEntry& a, const PostedEntry& b) {
            return a.date != b.date ? a.date < b.date : numbers.at(a.id) < numbers.at(b.id);
        });
    return entries;
}

std::vector<PostedEntry> journalOf(const Business& business)
{
    const auto& accounts = business.accounting.accounts;
    std::vector<PostedEntry> entries = ledgerOf(business);
    std::erase_if(entries, [&](const PostedEntry& entry) {
        return !std::all_of(entry.lines.begin(), entry.lines.end(),
                            [&](const auto& line) { return accounts.count(line.accountId) > 0; });
    });
    std::reverse(entries.begin(), entries.end());
    return entries;
}

Day demoBooksOpenedOn(const Store& store, const Business& business)
{
    Day opened = parseDay(business.setup.fiscalYearStartDate).value_or(today(store));
    while (fiscalYearEnd(opened) < today(store))
        opened = fiscalYearEnd(opened) + std::chrono::days(1);
    return opened;
}

PartyFigures partyFiguresIn(const Business& business, const std::vector<PostedEntry>& ledger,
                            const PartyRecord& party, Day day)
{
    using namespace ledger_parts;
    // What the party owes on the receivable side and is owed on the payable side; money that
    // ran past one side's debt is owed the other way.
    std::int64_t owes = 0, owed = 0;
    for (const PostedEntry& entry : ledger)
        for (const JournalLineRecord& line : entry.lines) {
            if (line.partyId != party.id)
                continue;
            if (onPayableSide(business, line.accountId))
                owed += line.credit - line.debit;
            else
                owes += line.debit - line.credit;
        }
    if (owes < 0) {
        owed -= owes;
        owes = 0;
    }
    if (owed < 0) {
        owes -= owed;
        owed = 0;
    }
    PartyFigures figures;
    figures.receivable = owes;
    figures.payable = owed;
    figures.balance = owes - owed;

    std::vector<OpenDebt> receivable, payable;
    if (party.openingBalance != 0)
        (party.openingBalance > 0 ? receivable : payable)
            .push_back({party.openedOn, std::abs(party.openingBalance), std::nullopt});
    for (const auto& [id, invoice] : business.invoicing.invoices) {
        if (invoice.partyId != party.id || !isIssuedStatus(invoice.status))
            continue;
        const std::int64_t open = outstandingAmount(invoice);
        if (open > 0)
            (isReceivableType(invoice.type) ? receivable : payable)
                .push_back(
                    {invoice.dueDate.value_or(invoice.date), open, daysOverdue(invoice, day)});
    }
    figures.overdueReceivable = overduePart(receivable, owes, &figures.receivableAging);
    figures.overduePayable = overduePart(payable, owed, nullptr);
    return figures;
}

PartyFigures partyFigures(const Business& business, const PartyRecord& party, Day day)
{
    return partyFiguresIn(business, ledgerOf(business), party, day);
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
