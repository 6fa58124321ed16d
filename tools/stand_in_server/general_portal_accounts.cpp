// The general API's customer portal, customer's side: one account in full, with its statement
// window, and the customer's answer on its balance.
#include "tools/stand_in_server/api.h"
#include "tools/stand_in_server/invoicing_rules.h"
#include "tools/stand_in_server/stand_in_server.h"

namespace orvane::standin {

namespace {

// Shows a signed-in customer one account that a shop keeps for their mobile number, and records
// whether they confirm or dispute its balance. Both handlers find the account through accountOf;
// confirmAccount stores the answer in that account, and getAccount returns it as the confirmation
// on later reads. Balances are sent as stored, not worked out on reading, so seedPortalOnlyDemo
// has to fill in figures that agree with each other.
constexpr std::int64_t kDefaultWindowDays = 90;
// Older rows than these are left out and the statement says so.
constexpr std::size_t kStatementRowLimit = 50;

// Matches the mobile as well as the id, so another customer's account looks the same as an unknown
// one. The pointer leads into the store, which is how confirmAccount's change lasts.
PortalAccount* accountOf(Call& call, const std::string& id)
{
    for (PortalAccount& account : call.store.portalAccounts)
        if (account.id == id && account.mobile == call.user->mobile)
            return &account;
    return nullptr;
}

Json optionalJson(const std::optional<std::string>& text)
{
    return text ? Json(*text) : Json(nullptr);
}

Json accountDetailJson(const Store& store, const std::string& customer,
                       const PortalAccount& account, std::int64_t days)
{
    // Dates are compared as text, so dayText must give a form that sorts by date. The first day
    // counts: with 90 days, a row dated exactly 90 days ago stays. With 0 days the bound is empty
    // and every row passes.
    const std::string since =
        days > 0 ? dayText(today(store) - std::chrono::days(days)) : std::string();
    std::vector<const PortalStatementLine*> lines;
    for (const PortalStatementLine& line : account.statement)
        if (line.date >= since)
            lines.push_back(&line);
    // Must be taken before the erase, which brings the size down to the limit. With 53 rows the
    // first 3 go, so the statement has to be stored oldest first for the newest 50 to remain.
    const bool truncated = lines.size() > kStatementRowLimit;
    if (truncated)
        lines.erase(lines.begin(), lines.end() - std::ptrdiff_t(kStatementRowLimit));
    Json rows = Json::array();
    for (const PortalStatementLine* line : lines)
        rows.push_back(Json{{"date", line->date},
                            {"number", line->number},
                            {"description", optionalJson(line->description)},
                            {"debit", line->debit},
                            {"credit", line->credit},
                            {"balance", line->balance}});
    Json open = Json::array();
    for (const PortalOpenInvoiceRecord& invoice : account.openInvoices) {
        Json item{{"number", invoice.number},
                  {"type", invoice.type},
                  {"date", invoice.date},
                  {"due_date", optionalJson(invoice.dueDate)},
                  {"outstanding", invoice.outstanding}};
        // The key is left out when there is no value, unlike due_date, which is sent as null.
        if (invoice.daysOverdue)
            item["days_overdue"] = *invoice.daysOverdue;
        open.push_back(std::move(item));
    }
    Json confirmation = nullptr;
    if (account.answer)
        confirmation = Json{{"status", account.answer->status},
                            {"at", instantText(account.answer->at)},
                            {"stale", false}};
    return Json{{"id", account.id},
                {"shop", Json{{"name", account.shopName},
                              {"phone", optionalJson(account.shopPhone)},
                              {"address", nullptr}}},
                {"party", Json{{"name", customer}}},
                {"unit", account.unit},
                {"balance", Json{{"net", account.net}, {"direction", account.direction}}},
                {"period", Json{{"days", days}}},
                {"statement", Json{{"rows", rows}, {"truncated", truncated}}},
                {"open_invoices", open},
                {"confirmation", confirmation}};
}

Reply getAccount(Call& call)
{
    const PortalAccount* account = accountOf(call, call.param(1));
    if (!account)
        return notFound("حساب پیدا نشد.");
    std::int64_t days = kDefaultWindowDays;
    // Only used in the log, where it tells a missing parameter from an explicit 90.
    std::string window = "default";
    if (call.request.has_param("days")) {
        window = call.request.get_param_value("days");
        const auto asked = parseId(window);
        if (!asked)
            return message(422, "بازه‌ی زمانی درست نیست.");
        days = *asked;
    }
    call.store.say("portal account " + account->id + " read, window " + window);
    return {200, Json{{"data", accountDetailJson(call.store, call.user->name, *account, days)}}};
}

// "confirmed", or "disputed" with a note of at most 500 characters.
Reply confirmAccount(Call& call)
{
    PortalAccount* account = accountOf(call, call.param(1));
    if (!account)
        return notFound("حساب پیدا نشد.");
    FieldErrors errors;
    const std::optional<std::string> status = textField(call.body, "status");
    // An empty optional differs from both texts, so a missing status is refused here too and
    // *status can be read once the errors are checked.
    if (status != "confirmed" && status != "disputed")
        errors.add("status", "پاسخ درست نیست.");
    std::optional<std::string> note = textField(call.body, "note");
    if (note)
        note = trimmed(*note);
    // The note is trimmed first, so one of blanks alone counts as missing.
    if (status == "disputed" && (!note || note->empty()))
        errors.add("note", "برای ثبت مغایرت، توضیح کوتاهی بنویسید.");
    // Counts characters, not bytes, since a Persian letter takes two bytes in UTF-8. It also
    // applies to a confirmation, whose note is then dropped.
    if (note && characterCount(*note) > 500)
        errors.add("note", "توضیح حداکثر ۵۰۰ نویسه است.");
    if (!errors.empty())
        return errors.reply();
    // A new answer replaces the earlier one entirely, so confirming after a dispute removes the
    // old note.
    account->answer =
        PortalAnswerRecord{*status, call.store.now(), *status == "disputed" ? note : std::nullopt};
    call.store.say("portal account " + account->id + " " + *status);
    return {200, Json{{"data", Json{{"status", *status}}}}};
}

} // namespace

// Account ids are text such as "pa-maryam-cafe", so the pattern takes anything up to the next
// slash.
void addGeneralPortalAccountRoutes(Routes& routes)
{
    routes.get(R"(/api/portal/accounts/([^/]+))", Access::user, getAccount);
    routes.post(R"(/api/portal/accounts/([^/]+)/confirm)", Access::user, confirmAccount);
}

void seedPortalOnlyDemo(Store& store)
{
    store.addUser("مریم صالحی", kPortalOnlyMobile, kPortalOnlyPassword);
    const Day now = today(store);
    const auto daysAgo = [&](int days) { return dayText(now - std::chrono::days(days)); };

    PortalAccount cafe;
    cafe.id = "pa-maryam-cafe";
    cafe.mobile = kPortalOnlyMobile;
    cafe.shopName = "کافه نارنج";
    // Must equal the last running balance below and the sum of the open invoices: 1,850,000 +
    // 2,800,000 = 4,650,000.
    cafe.net = 4'650'000;
    cafe.direction = "party_owes";
    cafe.shopPhone = "02188776655";
    cafe.unit = "toman";
    std::int64_t balance = 0;
    // Oldest first, as the running balance and the row limit need. The first two rows fall outside
    // the default 90 days, so only a longer window shows them.
    const struct
    {
        int daysAgo;
        const char* number;
        const char* description;
        std::int64_t debit, credit;
    } lines[] = {{200, "812", "فاکتور فروش ۸۱۲", 3'200'000, 0},
                 {170, "R-31", "پرداخت نقدی", 0, 3'200'000},
                 {60, "1041", "فاکتور فروش ۱۰۴۱", 2'850'000, 0},
                 {40, "R-58", "", 0, 1'000'000},
                 {12, "1077", "فاکتور فروش ۱۰۷۷", 2'800'000, 0}};
    for (const auto& line : lines) {
        // Runs 3,200,000, 0, 2,850,000, 1,850,000, 4,650,000.
        balance += line.debit - line.credit;
        cafe.statement.push_back(
            {daysAgo(line.daysAgo), line.number,
             *line.description ? std::optional<std::string>(line.description) : std::nullopt,
             line.debit, line.credit, balance});
    }
    // Invoice 1041 is 2,850,000 less the 1,000,000 paid in R-58, and its due date 30 days ago
    // gives the 30 days overdue. A negative daysAgo lies ahead, so 1077 falls due in 18 days.
    cafe.openInvoices = {{"1041", "sales", daysAgo(60), daysAgo(30), 1'850'000, 30},
                         {"1077", "sales", daysAgo(12), daysAgo(-18), 2'800'000, std::nullopt}};
    store.portalAccounts.push_back(std::move(cafe));

    PortalAccount bakery;
    bakery.id = "pa-maryam-bakery";
    bakery.mobile = kPortalOnlyMobile;
    bakery.shopName = "نانوایی سنگک محله";
    bakery.unit = "rial";
    // A settled account: the payment cancels the one debit, and no open invoices are set.
    bakery.statement = {{daysAgo(20), "55", "نان ماهانه", 1'200'000, 0, 1'200'000},
                        {daysAgo(5), "R-9", "کارت‌خوان", 0, 1'200'000, 0}};
    store.portalAccounts.push_back(std::move(bakery));
}

} // namespace orvane::standin
