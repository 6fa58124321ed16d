// The books: fiscal years, the chart of accounts, the journal, ledgers and the three statements.
// Every figure comes from the issued invoices and the manual entries (accounting_ledger.h), so
// the trial balance always balances.

#include "tools/stand_in_server/accounting_ledger.h"

#include <algorithm>

namespace orvane::standin {

// Named, not anonymous: the stand-in compiles in unity batches.
namespace books_routes {

using std::chrono::days;

const char* const kNoYear = "سال مالی پیدا نشد.";
const char* const kNoAccount = "حساب پیدا نشد.";
const char* const kNoEntry = "سند پیدا نشد.";

// The books are read with "accounting.view" and written with "accounting.manage"; the chart
// itself is read by every form that offers accounts.
template<Reply (*handler)(Call&)> Reply needing(const char* permission, Call& call)
{
    // The permission is checked before ensureChart, so a refused call does not touch the chart.
    if (!hasPermission(call, permission))
        return forbidden();
    // Figures come from the chart: the same whether or not it was listed first.
    ensureChart(*call.business);
    return handler(call);
}

// The handler is a template argument, so viewing<accountLedger> is itself a plain function taking
// Call& and can be registered like an unwrapped handler.
template<Reply (*handler)(Call&)> Reply viewing(Call& call)
{
    return needing<handler>("accounting.view", call);
}

template<Reply (*handler)(Call&)> Reply managing(Call& call)
{
    return needing<handler>("accounting.manage", call);
}

std::int64_t idParam(const Call& call)
{
    // The route patterns admit digits only, yet a long run of them may not fit an integer. Such an
    // id becomes 0 and is looked up like others, which relies on no record having the id 0.
    return parseId(call.param(1)).value_or(0);
}

// ---- Fiscal years ----

Reply listYears(Call& call)
{
    Json years = Json::array();
    for (const auto& year : fiscalYearsOf(call.store, *call.business))
        years.push_back(fiscalYearJson(year));
    return dataReply(std::move(years));
}

Reply currentYear(Call& call)
{
    return dataReply(fiscalYearJson(currentFiscalYear(call.store, *call.business)));
}

Reply updateYear(Call& call)
{
    FiscalYearRecord* year = findFiscalYear(call.store, *call.business, idParam(call));
    if (!year)
        return notFound(kNoYear);
    // Errors are collected so that the reply can name several fields at once; the year is written
    // only after the last check.
    FieldErrors errors;
    // A missing date and an unreadable one both end up as an empty optional and give the same
    // error.
    const auto start = parseDay(textField(call.body, "start_date").value_or(""));
    const auto end = parseDay(textField(call.body, "end_date").value_or(""));
    if (!start)
        errors.add("start_date", "تاریخ شروع معتبر نیست.");
    if (!end)
        errors.add("end_date", "تاریخ پایان معتبر نیست.");
    // Compared only when both dates were read. Equal dates are refused, so a year spans at least
    // two days.
    if (start && end && *end <= *start)
        errors.add("end_date", "تاریخ پایان باید بعد از تاریخ شروع باشد.");
    if (year->closed)
        errors.add("start_date",
                   "سال مالی بسته شده را نمی‌توان تغییر داد.");
    // The entries are held against the year's present dates, not the new ones, since a change
    // could leave a recorded entry outside its year. One hit is enough, and stopping there keeps
    // the message from being repeated.
    for (const auto& [id, entry] : call.business->accounting.manualEntries) {
        if (entry.date >= year->start && entry.date <= year->end) {
            errors.add("start_date", "در این سال مالی سند ثبت شده است.");
            break;
        }
    }
    if (!errors.empty())
        return errors.reply();
    year->start = *start;
    year->end = *end;
    return dataReply(fiscalYearJson(*year));
}

Reply closeYear(Call& call)
{
    auto& years = fiscalYearsOf(call.store, *call.business);
    FiscalYearRecord* year = findFiscalYear(call.store, *call.business, idParam(call));
    if (!year)
        return notFound(kNoYear);
    // Each successful close appends a year, so a second close of the same one must be refused.
    if (year->closed)
        return message(422, "این سال مالی قبلاً بسته شده است.");
    year->closed = true;
    year->closedAt = instantText(call.store.now());
    // Copied before push_back, because adding to the list may move its records and leave `year`
    // pointing at old storage. The copy also supplies the next start and the reply.
    const FiscalYearRecord closed = *year;
    const std::int64_t nextId = years.back().id + 1;
    // The new year begins the day after the closed one ends, leaving no gap: an end of 2025-03-20
    // gives a start of 2025-03-21.
    const Day nextStart = closed.end + days(1);
    years.push_back({nextId, nextStart, fiscalYearEnd(nextStart), false, std::nullopt});
    return dataReply(fiscalYearJson(closed));
}

// ---- Chart of accounts ----

Reply listAccounts(Call& call)
{
    // This handler is registered without the `viewing` wrapper, so it has to ensure the chart
    // itself.
    ensureChart(*call.business);
    std::vector<const LedgerAccountRecord*> ordered;
    for (const auto& [id, account] : call.business->accounting.accounts)
        ordered.push_back(&account);
    // Codes are compared as text, so "11" comes before "2" and an account is followed by those
    // whose codes extend its own. Pointers are sorted to avoid copying the records.
    std::sort(ordered.begin(), ordered.end(),
              [](const auto* a, const auto* b) { return a->code < b->code; });
    Json accounts = Json::array();
    for (const auto* account : ordered)
        accounts.push_back(ledgerAccountJson(*account));
    return dataReply(std::move(accounts));
}

// `except` is the account being edited, so that it does not clash with its own code; createAccount
// passes 0 because its account has no id yet.
bool codeTaken(const Business& business, const std::string& code, std::int64_t except)
{
    for (const auto& [id, account] : business.accounting.accounts) {
        if (id != except && account.code == code)
            return true;
    }
    return false;
}

// The levels run group, general, sub, detail, and a child of a detail account is again detail.
// createEntry posts only to detail accounts, so a new top-level group needs three further levels
// below it before it can be used.
std::string childLevel(const std::string& parent)
{
    if (parent == "group")
        return "general";
    if (parent == "general")
        return "sub";
    return "detail";
}

Reply createAccount(Call& call)
{
    ensureChart(*call.business);
    auto& accounts = call.business->accounting.accounts;
    FieldErrors errors;
    const std::string code = trimmed(textField(call.body, "code").value_or(""));
    const std::string name = trimmed(textField(call.body, "name").value_or(""));
    if (code.empty())
        errors.add("code", "کد حساب را وارد کنید.");
    else if (codeTaken(*call.business, code, 0))
        errors.add("code", "این کد قبلاً استفاده شده است.");
    if (name.empty())
        errors.add("name", "نام حساب را وارد کنید.");
    LedgerAccountRecord account;
    const auto parentValue = call.body.find("parent_id");
    // With a parent, type and level are derived from it and a type in the body is not read.
    // Without one, or with null, the account becomes a group and the body must name its type.
    if (parentValue != call.body.end() && !parentValue->is_null()) {
        const auto parentId = wholeNumber(*parentValue);
        // A parent_id that is not a whole number takes the same path as an unknown one and gives
        // the same error.
        const auto parent = parentId ? accounts.find(*parentId) : accounts.end();
        if (parent == accounts.end()) {
            errors.add("parent_id", "حساب والد پیدا نشد.");
        } else {
            account.parentId = parent->first;
            account.type = parent->second.type;
            account.level = childLevel(parent->second.level);
        }
    } else {
        const auto type = textField(call.body, "type");
        static const std::vector<std::string> kTypes{"asset", "liability", "equity", "revenue",
                                                     "expense"};
        if (!type || std::find(kTypes.begin(), kTypes.end(), *type) == kTypes.end())
            errors.add("type", "نوع حساب را انتخاب کنید.");
        else
            account.type = *type;
        account.level = "group";
    }
    if (!errors.empty())
        return errors.reply();
    // The id is drawn after the checks, so a refused request does not use one up.
    account.id = call.business->accounting.nextAccountId++;
    account.code = code;
    account.name = name;
    account.nameEn = textField(call.body, "name_en");
    accounts[account.id] = account;
    return dataReply(ledgerAccountJson(account), 201);
}

// Searches the journal instead of the manual entries alone, so postings that come from invoices
// count as well. It walks the journal up to the first hit.
bool hasPostings(const Business& business, std::int64_t accountId)
{
    for (const PostedEntry& entry : journalOf(business)) {
        for (const auto& line : entry.lines) {
            if (line.accountId == accountId)
                return true;
        }
    }
    return false;
}

Reply updateAccount(Call& call)
{
    auto& accounts = call.business->accounting.accounts;
    const auto found = accounts.find(idParam(call));
    if (found == accounts.end())
        return notFound(kNoAccount);
    LedgerAccountRecord& account = found->second;
    FieldErrors errors;
    // One flag is shared by the three reads below, so a wrong type in one or more of them is
    // reported once, under "code".
    bool wrongType = false;
    const auto code = textField(call.body, "code", &wrongType);
    const auto name = textField(call.body, "name", &wrongType);
    const auto active = boolField(call.body, "is_active", &wrongType);
    // A field left out is not checked and stays as it is. Codes are compared after trimming, and
    // the account's own id is excepted, so sending the present code again passes.
    if (code && (trimmed(*code).empty() || codeTaken(*call.business, trimmed(*code), account.id)))
        errors.add("code", "این کد قابل استفاده نیست.");
    if (name && trimmed(*name).empty())
        errors.add("name", "نام حساب را وارد کنید.");
    if (wrongType)
        errors.add("code", "مقدارها معتبر نیستند.");
    if (!errors.empty())
        return errors.reply();
    if (code)
        account.code = trimmed(*code);
    if (name)
        account.name = trimmed(*name);
    // Presence is tested apart from the value, because leaving name_en out keeps the old name
    // while sending it empty clears it.
    if (call.body.contains("name_en")) {
        const auto nameEn = textField(call.body, "name_en");
        account.nameEn = nameEn && !nameEn->empty() ? nameEn : std::nullopt;
    }
    if (active)
        account.active = *active;
    return dataReply(ledgerAccountJson(account));
}

Reply deleteAccount(Call& call)
{
    auto& accounts = call.business->accounting.accounts;
    const auto found = accounts.find(idParam(call));
    if (found == accounts.end())
        return notFound(kNoAccount);
    // Removing a parent would leave its children pointing at an account that no longer exists.
    for (const auto& [id, account] : accounts) {
        if (account.parentId == found->first)
            return message(422, "حسابی که زیرحساب دارد حذف نمی‌شود.");
    }
    // An account with postings has to stay, because trialBalance and reportLines fetch accounts
    // with at(), which throws for an unknown id.
    if (hasPostings(*call.business, found->first))
        return message(
            422,
            "حسابی که گردش دارد حذف نمی‌شود؛ آن را غیرفعال کنید.");
    accounts.erase(found);
    return dataReply(nullptr);
}

Reply bootstrapOptions(Call& call)
{
    // Runs before already_seeded is worked out, so the answer takes in whatever the call adds to
    // the chart.
    ensureChart(*call.business);
    return dataReply(Json{{"categories", call.business->setup.offeredCategories},
                          {"already_seeded", !call.business->accounting.accounts.empty()}});
}

Reply bootstrap(Call& call)
{
    BusinessSetup& setup = call.business->setup;
    // Must come before the test for an empty chart below; otherwise a chart that ensureChart
    // provides could be seeded a second time.
    ensureChart(*call.business);
    FieldErrors errors;
    const auto category = textField(call.body, "business_category");
    const auto& offered = setup.offeredCategories;
    if (category && std::find(offered.begin(), offered.end(), *category) == offered.end())
        errors.add("business_category", "نوع کسب‌وکار معتبر نیست.");
    const auto start = textField(call.body, "fiscal_year_start_date");
    if (start && !parseDay(*start))
        errors.add("fiscal_year_start_date", "تاریخ شروع سال مالی معتبر نیست.");
    if (!call.business->accounting.accounts.empty())
        errors.add(
            "business_category",
            "دفتر حساب‌های این کسب‌وکار قبلاً ساخته شده است.");
    if (!errors.empty())
        return errors.reply();
    // The start date is stored only while the business has no fiscal years. Later it is still
    // checked for form, but has no effect.
    if (start && call.business->accounting.fiscalYears.empty())
        setup.fiscalYearStartDate = *start;
    // Assigned even if the body has no category, which clears the earlier one.
    setup.category = category;
    seedChart(*call.business);
    return listAccounts(call);
}

// ---- The journal ----

Reply listEntries(Call& call)
{
    const auto page = pageParam(call.request);
    if (!page)
        return message(422, "شماره‌ی صفحه معتبر نیست.");
    const bool manualOnly = call.request.get_param_value("manual") == "1";
    std::vector<Json> items;
    // Filtering is done before paging, so the pages hold matching entries only and stay evenly
    // filled.
    for (const PostedEntry& entry : journalOf(*call.business)) {
        // Reversals are kept in the manual list as well, so an entry and the one that cancels it
        // can be seen together.
        if (!manualOnly || entry.manual || entry.reversal)
            items.push_back(postedEntryJson(*call.business, entry));
    }
    return pageReply(items, *page, 20);
}

Reply createEntry(Call& call)
{
    Business& business = *call.business;
    FieldErrors errors;
    const auto date = parseDay(textField(call.body, "date").value_or(""));
    if (!date)
        errors.add("date", "تاریخ سند معتبر نیست.");
    std::vector<JournalLineRecord> lines;
    std::int64_t debit = 0, credit = 0;
    const auto lineList = call.body.find("lines");
    // Each line is either a debit or a credit, so fewer than two lines could not balance.
    if (lineList == call.body.end() || !lineList->is_array() || lineList->size() < 2) {
        errors.add("lines", "سند دست‌کم دو ردیف لازم دارد.");
    } else {
        for (const Json& item : *lineList) {
            // The const operator[] must not be asked for a missing key, hence the tests for an
            // object and for the key first.
            const auto accountId = item.is_object() && item.contains("account_id")
                                       ? wholeNumber(item["account_id"])
                                       : std::nullopt;
            const auto account = accountId ? business.accounting.accounts.find(*accountId)
                                           : business.accounting.accounts.end();
            if (account == business.accounting.accounts.end() ||
                account->second.level != "detail") {
                errors.add(
                    "lines",
                    "فقط به حساب‌های تفصیلی می‌توان سند زد.");
                break;
            }
            // A missing side counts as 0, while one that is not a whole number becomes -1, so that
            // the check below refuses it.
            const auto side = [&](const char* key) -> std::int64_t {
                return item.contains(key) ? wholeNumber(item[key]).value_or(-1) : 0;
            };
            const JournalLineRecord line{*accountId, side("debit"), side("credit"), std::nullopt};
            // The comparison is true when both sides are positive or neither is. Thus 500/0 and
            // 0/500 pass, while 500/500 and 0/0 are refused.
            if (line.debit < 0 || line.credit < 0 || (line.debit > 0) == (line.credit > 0)) {
                errors.add("lines", "هر ردیف یا بدهکار است یا بستانکار.");
                break;
            }
            debit += line.debit;
            credit += line.credit;
            lines.push_back(line);
        }
        // The sums are compared only if nothing failed so far, because a loop that stopped early
        // leaves them incomplete. A date error therefore also holds this message back.
        if (errors.empty() && debit != credit)
            errors.add("lines", "جمع بدهکار و بستانکار سند برابر نیست.");
    }
    if (date) {
        const FiscalYearRecord& year = currentFiscalYear(call.store, business);
        // Both ends of the year belong to it, so entries on its first and last day are accepted.
        if (*date < year.start || *date > year.end)
            errors.add("date", "تاریخ سند باید در سال مالی جاری باشد.");
    }
    if (!errors.empty())
        return errors.reply();
    ManualEntryRecord entry;
    // Beyond this point the date is known to be set and the lines balance, so the id can be drawn
    // and the entry stored.
    entry.id = business.accounting.nextEntryId++;
    entry.date = *date;
    entry.description = textField(call.body, "description").value_or("");
    entry.lines = std::move(lines);
    business.accounting.manualEntries[entry.id] = entry;
    // The reply needs the posted form of the entry, so the journal is built again and searched.
    // The flag is tested along with the id, so an entry of another kind with the same id does not
    // match.
    for (const PostedEntry& posted : journalOf(business)) {
        if (posted.id == entry.id && posted.manual)
            return dataReply(postedEntryJson(business, posted), 201);
    }
    return message(500, "سند ثبت نشد.");
}

Reply reverseEntry(Call& call)
{
    Business& business = *call.business;
    auto& entries = business.accounting.manualEntries;
    const auto found = entries.find(idParam(call));
    if (found == entries.end())
        return notFound(kNoEntry);
    // Together with the next check this keeps entries and reversals in pairs: a reversal cannot be
    // reversed, and an entry is reversed at most once.
    if (found->second.reverses)
        return message(422, "سند برگشتی را نمی‌توان برگشت زد.");
    if (found->second.reversedBy)
        return message(422, "این سند قبلاً برگشت خورده است.");
    // The number is read from the posted entry for use in the description; it stays empty if no
    // entry matches.
    std::string number;
    for (const PostedEntry& posted : ledgerOf(business))
        if (posted.id == found->first)
            number = posted.number;
    ManualEntryRecord reversal;
    reversal.id = business.accounting.nextEntryId++;
    // Dated today, but not before the entry it cancels: an entry dated 10 May and reversed on 1
    // May gets a reversal on 10 May.
    reversal.date = std::max(found->second.date, today(call.store));
    reversal.description = "برگشت سند " + number;
    // Debit and credit change places, so a line of 700 debit is met by 700 credit and each account
    // nets to zero over the pair. The party is kept, so its balance is undone too.
    for (const auto& line : found->second.lines)
        reversal.lines.push_back({line.accountId, line.credit, line.debit, line.partyId});
    // The two records are linked in both directions; the checks above read these links to refuse a
    // further reversal of either.
    reversal.reverses = found->first;
    found->second.reversedBy = reversal.id;
    entries[reversal.id] = reversal;
    for (const PostedEntry& posted : journalOf(business)) {
        if (posted.id == reversal.id && posted.reversal)
            return dataReply(postedEntryJson(business, posted));
    }
    return message(500, "سند برگشت نخورد.");
}

Reply accountLedger(Call& call)
{
    Business& business = *call.business;
    ensureChart(business);
    const auto found = business.accounting.accounts.find(idParam(call));
    if (found == business.accounting.accounts.end())
        return notFound(kNoAccount);
    // A bound left out means no limit on that side. One that is present but unreadable leaves the
    // optional empty and is refused, not treated as open.
    const auto from = call.request.has_param("from")
                          ? parseDay(call.request.get_param_value("from"))
                          : std::optional<Day>(Day::min());
    const auto to = call.request.has_param("to") ? parseDay(call.request.get_param_value("to"))
                                                 : std::optional<Day>(Day::max());
    if (!from || !to)
        return message(422, "بازه‌ی تاریخ معتبر نیست.");
    // Balances are given on the account's normal side: a debit of 300 adds 300 to a debit-normal
    // account and takes 300 from a credit-normal one.
    const bool debitNormal = normalBalanceOf(found->second.type) == "debit";
    const auto balanceOf = [&](std::int64_t debit, std::int64_t credit) {
        return debitNormal ? debit - credit : credit - debit;
    };
    std::vector<PostedEntry> entries = journalOf(business);
    // The running balance adds up from row to row, so the order decides the figures shown.
    std::reverse(entries.begin(), entries.end()); // oldest first
    std::int64_t opening = 0, running = 0;
    Json rows = Json::array();
    for (const PostedEntry& entry : entries) {
        for (const auto& line : entry.lines) {
            // An entry may touch the account in several lines; each gets its own row.
            if (line.accountId != found->first)
                continue;
            // Lines before the range show no row but feed the opening balance. With 1,000 carried
            // in, then +200 and -50, the rows show 1,200 and 1,150, and the closing is 1,150.
            if (entry.date < *from) {
                opening += balanceOf(line.debit, line.credit);
                continue;
            }
            if (entry.date > *to)
                continue;
            running += balanceOf(line.debit, line.credit);
            // `opening` is already complete here, because the entries run from oldest to newest
            // and later ones can no longer add to it.
            rows.push_back(
                Json{{"entry_id", entry.id},
                     {"date", dayText(entry.date)},
                     {"number", entry.number},
                     {"description", entry.description ? Json(*entry.description) : Json(nullptr)},
                     {"debit", line.debit},
                     {"credit", line.credit},
                     {"balance", opening + running}});
        }
    }
    return dataReply(Json{{"account", ledgerAccountJson(found->second)},
                          {"opening", opening},
                          {"rows", std::move(rows)},
                          {"closing", opening + running}});
}

// ---- Statements ----

// The year asked for in `fiscal_year_id`, else the current one; null when unknown.
FiscalYearRecord* reportYear(Call& call)
{
    if (!call.request.has_param("fiscal_year_id"))
        return &currentFiscalYear(call.store, *call.business);
    const auto id = parseId(call.request.get_param_value("fiscal_year_id"));
    // An unreadable id gives null just like an unknown one, and the reports answer both with not
    // found.
    return id ? findFiscalYear(call.store, *call.business, *id) : nullptr;
}

Json yearOfReport(const FiscalYearRecord& year)
{
    // Id and label are taken from fiscalYearJson, so a report names the year just as the list of
    // years does.
    const Json json = fiscalYearJson(year);
    return Json{{"id", json["id"]}, {"label", json["label"]}};
}

Reply trialBalance(Call& call)
{
    const FiscalYearRecord* year = reportYear(call);
    if (!year)
        return notFound(kNoYear);
    Json rows = Json::array();
    std::int64_t totalDebit = 0, totalCredit = 0;
    // The map is keyed by account id, so rows come in id order, not by code. They carry the plain
    // debit and credit sums without netting; the two totals agree as long as each entry balances,
    // which createEntry enforces for manual ones.
    for (const auto& [id, sides] : postingsOf(*call.business, year->start, year->end)) {
        const auto& account = call.business->accounting.accounts.at(id);
        rows.push_back(Json{{"account_id", id},
                            {"code", account.code},
                            {"name", account.name},
                            {"debit", sides.debit},
                            {"credit", sides.credit}});
        totalDebit += sides.debit;
        totalCredit += sides.credit;
    }
    return dataReply(Json{{"fiscal_year", yearOfReport(*year)},
                          {"rows", std::move(rows)},
                          {"total_debit", totalDebit},
                          {"total_credit", totalCredit}});
}

// Each account of the types asked for with its balance on its normal side, and their sum.
std::pair<Json, std::int64_t> reportLines(const Business& business,
                                          const std::map<std::int64_t, Sides>& postings,
                                          const std::string& type)
{
    Json lines = Json::array();
    std::int64_t total = 0;
    for (const auto& [id, sides] : postings) {
        const auto& account = business.accounting.accounts.at(id);
        if (account.type != type)
            continue;
        // The amount is negative when the account stands on its opposite side: a debit-normal
        // account with 200 debit and 500 credit gives -300.
        const std::int64_t amount = normalBalanceOf(type) == "debit" ? sides.debit - sides.credit
                                                                     : sides.credit - sides.debit;
        lines.push_back(Json{{"account_id", id},
                             {"code", account.code},
                             {"name", account.name},
                             {"amount", amount}});
        total += amount;
    }
    return {std::move(lines), total};
}

Reply incomeStatement(Call& call)
{
    const FiscalYearRecord* year = reportYear(call);
    if (!year)
        return notFound(kNoYear);
    // Limited to the year's own dates, since income and expenses are measured per year;
    // balanceSheet differs in this.
    const auto postings = postingsOf(*call.business, year->start, year->end);
    // Bound without const so that the JSON lists can be moved into the reply.
    auto [revenues, totalRevenue] = reportLines(*call.business, postings, "revenue");
    auto [expenses, totalExpense] = reportLines(*call.business, postings, "expense");
    return dataReply(Json{{"fiscal_year", yearOfReport(*year)},
                          {"revenues", std::move(revenues)},
                          {"expenses", std::move(expenses)},
                          {"total_revenue", totalRevenue},
                          {"total_expense", totalExpense},
                          {"net_income", totalRevenue - totalExpense}});
}

Reply balanceSheet(Call& call)
{
    const FiscalYearRecord* year = reportYear(call);
    if (!year)
        return notFound(kNoYear);
    // Balances run from the first posting to the year's end.
    const auto postings = postingsOf(*call.business, Day::min(), year->end);
    auto [assets, totalAssets] = reportLines(*call.business, postings, "asset");
    auto [liabilities, totalLiabilities] = reportLines(*call.business, postings, "liability");
    auto [equity, totalEquity] = reportLines(*call.business, postings, "equity");
    // Only the sums are needed here. closeYear posts no entry that carries profit into equity, so
    // these cover earlier years too and current_earnings can differ from the net income of the
    // year.
    const std::int64_t revenue = reportLines(*call.business, postings, "revenue").second;
    const std::int64_t expense = reportLines(*call.business, postings, "expense").second;
    // With balanced entries, assets equal liabilities plus equity plus current_earnings. For
    // example, 1,000 paid in by the owner and a cash sale of 300 give assets of 1,300 against
    // equity of 1,000 and earnings of 300.
    return dataReply(Json{{"fiscal_year", yearOfReport(*year)},
                          {"assets", std::move(assets)},
                          {"liabilities", std::move(liabilities)},
                          {"equity", std::move(equity)},
                          {"total_assets", totalAssets},
                          {"total_liabilities", totalLiabilities},
                          {"total_equity", totalEquity},
                          {"current_earnings", revenue - expense}});
}

} // namespace books_routes

void addGeneralAccountingRoutes(Routes& routes)
{
    using namespace books_routes;
    routes.get("/api/fiscal-years", Access::business, listYears);
    routes.get("/api/fiscal-years/current", Access::business, currentYear);
    // The digit group is what idParam reads. As it takes digits only, fixed paths such as
    // "/current" or "/bootstrap" do not match the id patterns.
    routes.patch(R"(/api/fiscal-years/(\d+))", Access::business, idempotent(updateYear));
    routes.post(R"(/api/fiscal-years/(\d+)/close)", Access::business, idempotent(closeYear));

    routes.get("/api/accounts", Access::business, listAccounts);
    // `idempotent` is the outer wrapper, so the permission check and the handler both run inside
    // it.
    routes.post("/api/accounts", Access::business, idempotent(managing<createAccount>));
    routes.get("/api/accounts/bootstrap-options", Access::business, bootstrapOptions);
    routes.post("/api/accounts/bootstrap", Access::business, idempotent(managing<bootstrap>));
    routes.patch(R"(/api/accounts/(\d+))", Access::business, idempotent(managing<updateAccount>));
    routes.del(R"(/api/accounts/(\d+))", Access::business, idempotent(managing<deleteAccount>));
    routes.get(R"(/api/accounts/(\d+)/ledger)", Access::business, viewing<accountLedger>);

    // Journal, ledger and report reads go through `viewing`, which also ensures the chart, so
    // listEntries and the reports need not do it themselves.
    routes.get("/api/journal-entries", Access::business, viewing<listEntries>);
    routes.post("/api/journal-entries", Access::business, idempotent(managing<createEntry>));
    routes.post(R"(/api/journal-entries/(\d+)/reverse)", Access::business,
                idempotent(managing<reverseEntry>));

    routes.get("/api/reports/trial-balance", Access::business, viewing<trialBalance>);
    routes.get("/api/reports/income-statement", Access::business, viewing<incomeStatement>);
    routes.get("/api/reports/balance-sheet", Access::business, viewing<balanceSheet>);
}

} // namespace orvane::standin
