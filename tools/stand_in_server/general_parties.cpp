// Parties of the general API: list with its filters, read, create, update, activate,
// deactivate, delete, and a party's invoices and balance.
#include "tools/stand_in_server/accounting_ledger.h"
#include "tools/stand_in_server/invoicing_rules.h"

#include <algorithm>
#include <array>
#include <map>
#include <regex>

namespace orvane::standin {

namespace {

constexpr std::int64_t kPartyPageSize = 20;
const char* const kPartyNotFound = "طرف‌حساب پیدا نشد.";

// Finds the party named in the path. A bad id and an unknown one both give null, and callers
// answer both with the same "not found". The pointer leads to the stored record itself, so writing
// through it changes the business at once.
PartyRecord* partyOfCall(Call& call)
{
    const auto id = parseId(call.param(1));
    auto& parties = call.business->invoicing.parties;
    const auto found = id ? parties.find(*id) : parties.end();
    return found == parties.end() ? nullptr : &found->second;
}

Reply partyReply(const Call& call, const PartyRecord& party, int status = 200,
                 Json warnings = Json::array())
{
    Json body{{"data", partyJson(*call.business, party, today(call.store))}};
    // "meta" is added only when there is something to warn about; otherwise the key is absent, not
    // empty.
    if (!warnings.empty())
        body["meta"] = Json{{"warnings", std::move(warnings)}};
    return {status, body};
}

// Folds the digits to Latin first and then drops the rest, so "+98 912-345 6789" becomes
// "989123456789". Both the search and phoneKey compare numbers in this form.
std::string partyTextDigits(const std::string& text)
{
    std::string digits;
    for (const char c : latinDigits(text))
        if (c >= '0' && c <= '9')
            digits += c;
    return digits;
}

// Digits with the blanks and dashes a phone is written with, already folded to Latin digits.
bool isNumberQuery(const std::string& query)
{
    // An empty text passes too, as does one made of blanks and dashes. listParties therefore also
    // asks for at least one digit before it searches by number.
    return std::all_of(query.begin(), query.end(),
                       [](char c) { return (c >= '0' && c <= '9') || c == ' ' || c == '-'; });
}

// The same number however it was written: the last ten digits (without 0, 98 or 0098).
std::string phoneKey(const std::string& phone)
{
    // "0912 345 6789" has 11 digits and "+98 912 345 6789" has 12; both come down to "9123456789".
    // A number of ten digits or fewer is kept whole, so a short local number matches only itself.
    const std::string digits = partyTextDigits(phone);
    return digits.size() > 10 ? digits.substr(digits.size() - 10) : digits;
}

// Reads the nine keys of a save, or the three of a quick add. Keys left out keep their value
// on an update; null clears.
void readPartyBody(const Call& call, PartyRecord& party, bool creating, FieldErrors& errors)
{
    // Writes each valid field into `party` as it goes, even when another field fails. The party
    // may thus be half changed on return, so callers pass a new record or a copy and drop it when
    // `errors` is not empty.
    const Json& body = call.body;
    // A new party must have a type, so the check runs even when the key is missing: the value is
    // then null, matches none of the three and gives the error. The name below follows the same
    // rule.
    if (creating || body.contains("type")) {
        const Json type = body.value("type", Json());
        if (type != "customer" && type != "supplier" && type != "both")
            errors.add(
                "type",
                "نوع طرف‌حساب باید مشتری، تأمین‌کننده یا هر "
                "دو "
                "باشد.");
        else
            party.type = type.get<std::string>();
    }
    if (creating || body.contains("name")) {
        bool wrongType = false;
        const std::string name = trimmed(textField(body, "name", &wrongType).value_or(""));
        // Unlike the optional texts further down, a name cannot be cleared: null or blanks give an
        // error on an update as well.
        if (name.empty())
            errors.add("name", "نام طرف‌حساب را وارد کنید.");
        else if (characterCount(name) > 150)
            errors.add("name", "نام طرف‌حساب حداکثر ۱۵۰ نویسه است.");
        else
            party.name = name;
    }

    struct TextRule
    {
        const char* key;
        // A pointer to the member, so that one loop can check and set six different fields. A new
        // optional text needs a row in the table and no new code.
        std::optional<std::string> PartyRecord::*field;
        const char* pattern; // checked on the digits made Latin; nothing: any text
        std::size_t maxLength;
        const char* message;
    };
    // The patterns are matched against the whole text. For the phone, the shortest that passes is
    // a digit followed by three more characters, such as "1234", with an optional plus sign in
    // front; the upper limit comes from the length column.
    static const std::array<TextRule, 6> kRules{{
        {"national_id", &PartyRecord::nationalId, "^[0-9]{10,11}$", 11,
         "شناسه ملی باید ۱۰ یا ۱۱ رقم باشد."},
        {"economic_code", &PartyRecord::economicCode, "^[0-9]{1,14}$", 14,
         "کد اقتصادی فقط رقم و حداکثر ۱۴ رقم است."},
        {"postal_code", &PartyRecord::postalCode, "^[0-9]{10}$", 10, "کد پستی باید ۱۰ رقم باشد."},
        {"person_kind", &PartyRecord::personKind, "^(individual|legal|civil_partnership|foreign)$",
         20, "نوع شخص معتبر نیست."},
        {"phone", &PartyRecord::phone, "^\\+?[0-9][0-9 ()-]{3,}$", 20, "شماره تلفن معتبر نیست."},
        {"address", &PartyRecord::address, nullptr, 500, "نشانی حداکثر ۵۰۰ نویسه است."},
    }};
    for (const TextRule& rule : kRules) {
        if (!body.contains(rule.key))
            continue;
        bool wrongType = false;
        const auto text = textField(body, rule.key, &wrongType);
        std::optional<std::string> value;
        // Null and blanks leave `value` empty, which clears the field at the end of the loop.
        // Digits are folded only for rules with a pattern, so an address keeps the digits it was
        // typed with.
        if (text && !trimmed(*text).empty())
            value = rule.pattern ? latinDigits(trimmed(*text)) : trimmed(*text);
        if (wrongType || (value && characterCount(*value) > rule.maxLength) ||
            (value && rule.pattern && !std::regex_match(*value, std::regex(rule.pattern)))) {
            // Skipping the rest leaves the field's former value in `party`. An empty value is
            // never refused by length or pattern, only by a wrong type.
            errors.add(rule.key, rule.message);
            continue;
        }
        party.*rule.field = value;
    }
    if (body.contains("credit_limit")) {
        const Json& limit = body["credit_limit"];
        // Null and an unusable number both end as an empty amount, so the next test looks at the
        // JSON value again to tell "clear the limit" from "not a whole number". A limit of 0 is
        // valid and differs from no limit.
        const auto amount = limit.is_null() ? std::optional<std::int64_t>() : wholeNumber(limit);
        if (!limit.is_null() && (!amount || *amount < 0))
            errors.add("credit_limit", "سقف اعتبار باید عددی صحیح و نامنفی باشد.");
        else
            party.creditLimit = amount;
    }
    // Runs on the party as it would be saved, so an update that leaves the national id alone is
    // checked too. The party's own stored record is passed over by id. Stored ids have Latin
    // digits, so the same number typed in Persian digits is found as well.
    if (party.nationalId) {
        for (const auto& [id, other] : call.business->invoicing.parties)
            if (other.id != party.id && other.nationalId == party.nationalId)
                errors.add(
                    "national_id",
                    "طرف‌حسابی با این شناسه ملی قبلاً ثبت شده "
                    "است.");
    }
}

// Possible duplicates by name or phone: the save goes through and the answer warns.
Json partyWarnings(const Business& business, const PartyRecord& party)
{
    // Gives one warning a field, with the ids of the parties that match, and none when there is no
    // match. It blocks nothing, in contrast to a repeated national id, which is an error in
    // readPartyBody.
    Json warnings = Json::array();
    const auto warn = [&](const char* field, const char* text, auto same) {
        Json ids = Json::array();
        for (const auto& [id, other] : business.invoicing.parties)
            if (other.id != party.id && same(other))
                ids.push_back(other.id);
        if (!ids.empty())
            warnings.push_back(Json{{"field", field}, {"message", text}, {"party_ids", ids}});
    };
    // Names are compared in the folded form that the search uses, so two spellings that the search
    // treats as equal also count as the same name here.
    const std::string name = foldForSearch(party.name);
    warn("name", "طرف‌حساب دیگری با همین نام ثبت شده است.",
         [&](const PartyRecord& other) { return foldForSearch(other.name) == name; });
    if (party.phone) {
        const std::string phone = phoneKey(*party.phone);
        warn("phone",
             "طرف‌حساب دیگری با همین شماره تلفن ثبت شده است.",
             [&](const PartyRecord& other) {
                 return other.phone && phoneKey(*other.phone) == phone;
             });
    }
    return warnings;
}

// The latest invoice date of a party, for the "recent" order.
std::optional<Day> partyLastActivity(const Business& business, std::int64_t partyId)
{
    // Stays empty for a party without invoices. Invoices count whatever their type or state, and a
    // later date wins whatever the order they are stored in. It walks the whole invoice list for
    // each call.
    std::optional<Day> last;
    for (const auto& [id, invoice] : business.invoicing.invoices)
        if (invoice.partyId == partyId && (!last || invoice.date > *last))
            last = invoice.date;
    return last;
}

// Checks the query parameters together, filters the parties into rows, sorts the rows and cuts out
// one page. Sorting has to come before paging, or each page would be ordered only within itself.
Reply listParties(Call& call)
{
    const httplib::Request& request = call.request;
    FieldErrors errors;
    // Tells a missing parameter from an empty one: without "type" there is no filter, while
    // "type=" is an empty value that matches none of the allowed ones and is refused.
    const auto param = [&](const char* key) {
        return request.has_param(key) ? std::optional(request.get_param_value(key)) : std::nullopt;
    };
    const auto type = param("type");
    if (type && *type != "customer" && *type != "supplier" && *type != "both")
        errors.add("type", "نوع طرف‌حساب معتبر نیست.");
    // Without the parameter only active parties are listed; "all" turns the filter off.
    const std::string active = param("is_active").value_or("1");
    if (active != "1" && active != "0" && active != "all")
        errors.add("is_active", "فیلتر فعال بودن معتبر نیست.");
    const auto balance = param("balance");
    if (balance && *balance != "debtor" && *balance != "creditor" && *balance != "settled")
        errors.add("balance", "فیلتر مانده معتبر نیست.");
    const auto sort = param("sort");
    if (sort && *sort != "name" && *sort != "balance")
        errors.add("sort", "ترتیب معتبر نیست.");
    const std::string direction = param("direction").value_or("asc");
    if (direction != "asc" && direction != "desc")
        errors.add("direction", "جهت ترتیب باید asc یا desc باشد.");
    const auto page = pageParam(request);
    if (!page)
        errors.add("page", "شماره‌ی صفحه معتبر نیست.");
    if (!errors.empty())
        return errors.reply();

    const Business& business = *call.business;
    const Day day = today(call.store);
    const std::string query = foldForSearch(trimmed(param("q").value_or("")));
    const std::string queryDigits = partyTextDigits(query);
    struct Row
    {
        const PartyRecord* party;
        // The figures are kept in the row because they serve three times: for the balance filter,
        // the balance order and the output.
        PartyFigures figures;
        std::optional<Day> lastActivity;
    };
    // Read once for the whole list, not once a party.
    const std::vector<PostedEntry> ledger = ledgerOf(business);
    std::vector<Row> rows;
    for (const auto& [id, party] : business.invoicing.parties) {
        // A party of type "both" appears under customers and under suppliers, but asking for
        // "both" leaves out parties that are only one of them.
        if (type && party.type != *type && party.type != "both")
            continue;
        if ((active == "1" && !party.active) || (active == "0" && party.active))
            continue;
        const PartyFigures figures = partyFiguresIn(business, ledger, party, day);
        const std::int64_t signedBalance = figures.balance;
        // A positive balance is a debtor, a negative one a creditor and exactly 0 is settled: 500
        // passes "debtor" alone, -200 "creditor" alone.
        if (balance && ((*balance == "debtor" && signedBalance <= 0) ||
                        (*balance == "creditor" && signedBalance >= 0) ||
                        (*balance == "settled" && signedBalance != 0)))
            continue;
        if (!query.empty()) {
            const bool byName = foldForSearch(party.name).find(query) != std::string::npos;
            // The query "912 34" becomes "91234" and finds the phone "0912-345-6789", whose digits
            // are "09123456789". A query with a letter in it, such as "Ali 2", is searched by name
            // only; otherwise its lone 2 would match a great many numbers.
            const bool byNumber =
                !queryDigits.empty() && isNumberQuery(query) &&
                (partyTextDigits(party.phone.value_or("")).find(queryDigits) != std::string::npos ||
                 party.nationalId.value_or("").find(queryDigits) != std::string::npos);
            if (!byName && !byNumber)
                continue;
        }
        // Holds a pointer to the stored party, not a copy. Nothing in this function changes the
        // parties, so it stays good until the rows are turned into JSON.
        rows.push_back({&party, figures, partyLastActivity(business, party.id)});
    }

    const bool descending = direction == "desc";
    // "recent=1" wins over "sort" and ignores "direction". A party without invoices takes the
    // default Day and so comes after those with later dates; the stable sort keeps equal rows in
    // the order they were collected.
    if (request.get_param_value("recent") == "1") {
        std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
            return a.lastActivity.value_or(Day{}) > b.lastActivity.value_or(Day{});
        });
    } else if (sort == "name") {
        // Descending swaps the comparison instead of reversing the result, so equal names keep
        // their order either way. The test must stay strict: with >= two equal names would each
        // come before the other, which std::stable_sort does not allow.
        std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
            const std::string left = foldForSearch(a.party->name);
            const std::string right = foldForSearch(b.party->name);
            return descending ? left > right : left < right;
        });
    } else if (sort == "balance") {
        std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
            return descending ? a.figures.balance > b.figures.balance
                              : a.figures.balance < b.figures.balance;
        });
    } else {
        std::reverse(rows.begin(), rows.end()); // newest first
    }
    // The whole filtered list is turned into JSON and pageReply then gets it with the page number.
    // That number has a value here, since an invalid one was refused above.
    std::vector<Json> items;
    for (const Row& row : rows)
        items.push_back(partyJson(*row.party, row.figures));
    return pageReply(items, *page, kPartyPageSize);
}

Reply showParty(Call& call)
{
    const PartyRecord* party = partyOfCall(call);
    return party ? partyReply(call, *party) : notFound(kPartyNotFound);
}

// Fills a fresh record, checks it and only then stores it and moves the id counter on. A possible
// duplicate by name or phone does not stop the save; it comes back as a warning with status 201.
Reply createParty(Call& call)
{
    if (!hasPermission(call, "parties.manage"))
        return forbidden();
    InvoicingData& data = call.business->invoicing;
    PartyRecord party;
    party.id = data.nextPartyId; // not taken until the save goes through
    FieldErrors errors;
    readPartyBody(call, party, true, errors);
    if (!errors.empty())
        return errors.reply();
    ++data.nextPartyId;
    // std::move is only a cast, so party.id is still intact when it is read as the key. After this
    // line `party` has been moved from, and the code goes on with `stored`.
    const PartyRecord& stored = data.parties[party.id] = std::move(party);
    return partyReply(call, stored, 201, partyWarnings(*call.business, stored));
}

Reply updateParty(Call& call)
{
    if (!hasPermission(call, "parties.manage"))
        return forbidden();
    PartyRecord* party = partyOfCall(call);
    if (!party)
        return notFound(kPartyNotFound);
    // The edit is made on a copy because readPartyBody may change some fields before it finds an
    // error in another. The stored party is replaced in one step after the checks, and the
    // warnings are then worked out from the saved values.
    PartyRecord edited = *party;
    FieldErrors errors;
    readPartyBody(call, edited, false, errors);
    if (!errors.empty())
        return errors.reply();
    *party = std::move(edited);
    return partyReply(call, *party, 200, partyWarnings(*call.business, *party));
}

Reply activateParty(Call& call)
{
    if (!hasPermission(call, "parties.manage"))
        return forbidden();
    PartyRecord* party = partyOfCall(call);
    if (!party)
        return notFound(kPartyNotFound);
    party->active = true;
    return partyReply(call, *party);
}

// The way out for a party that deleteParty refuses: the record and its invoices stay, and the
// party merely drops out of the default list, which shows active ones. Repeating the call gives
// the same state.
Reply deactivateParty(Call& call)
{
    if (!hasPermission(call, "parties.manage"))
        return forbidden();
    PartyRecord* party = partyOfCall(call);
    if (!party)
        return notFound(kPartyNotFound);
    party->active = false;
    return partyReply(call, *party);
}

// Has its own permission, apart from the "parties.manage" that the other changes ask for. The
// party is refused when an invoice names it or its opening balance is not 0; both answers are a
// 422 that suggests deactivating instead.
Reply deleteParty(Call& call)
{
    if (!hasPermission(call, "parties.delete"))
        return forbidden();
    PartyRecord* party = partyOfCall(call);
    if (!party)
        return notFound(kPartyNotFound);
    const Business& business = *call.business;
    // Looks at invoices of any type and state. Erasing a party that is still named by one would
    // leave that invoice pointing at an id with no record.
    const bool hasInvoices =
        std::any_of(business.invoicing.invoices.begin(), business.invoicing.invoices.end(),
                    [&](const auto& entry) { return entry.second.partyId == party->id; });
    if (hasInvoices)
        return message(
            422,
            "این طرف‌حساب فاکتور دارد و حذف نمی‌شود؛ می‌توانید آن را "
            "غیرفعال "
            "کنید.");
    if (party->openingBalance != 0)
        return message(
            422,
            "این طرف‌حساب مانده‌ی حساب دارد و حذف نمی‌شود؛ می‌توانید آن "
            "را "
            "غیرفعال کنید.");
    // `party` points into this map and is dead after this line, which is why the answer carries
    // only a message and no party data.
    call.business->invoicing.parties.erase(party->id);
    return {200, Json{{"message", "طرف‌حساب حذف شد."}}};
}

// GET /api/parties/{id}/invoices: every type, newest first.
Reply partyInvoices(Call& call)
{
    const PartyRecord* party = partyOfCall(call);
    if (!party)
        return notFound(kPartyNotFound);
    const auto page = pageParam(call.request);
    if (!page) {
        FieldErrors errors;
        errors.add("page", "شماره‌ی صفحه معتبر نیست.");
        return errors.reply();
    }
    // Collects pointers, so sorting moves no invoices about.
    std::vector<const InvoiceRecord*> found;
    for (const auto& [id, invoice] : call.business->invoicing.invoices)
        if (invoice.partyId == party->id)
            found.push_back(&invoice);
    // Invoices of the same day are ordered by id, the higher first: of ids 5 and 8 on one date, 8
    // comes first. Without the second key their order would be open, and an invoice could change
    // pages between two requests.
    std::sort(found.begin(), found.end(), [](const auto* a, const auto* b) {
        return a->date != b->date ? a->date > b->date : a->id > b->id;
    });
    std::vector<Json> items;
    // Whether this member may cancel invoices is passed along for each invoice's JSON; it does not
    // filter the list.
    for (const InvoiceRecord* invoice : found)
        items.push_back(invoiceJson(*call.business, *invoice, call.store.now(),
                                    hasPermission(call, "invoices.cancel")));
    return pageReply(items, *page, 15);
}

// GET /api/parties/{id}/balance: the balance figures alone.
Reply partyBalance(Call& call)
{
    const PartyRecord* party = partyOfCall(call);
    if (!party)
        return notFound(kPartyNotFound);
    // Works the figures out for one party, while the list reads the ledger once and shares it
    // among its rows. The day matters for the overdue totals.
    const PartyFigures figures = partyFigures(*call.business, *party, today(call.store));
    return {200, Json{{"data", Json{{"outstanding_balance", figures.balance},
                                    {"balance_breakdown", Json{{"receivable", figures.receivable},
                                                               {"payable", figures.payable}}},
                                    {"overdue_total", figures.overdueReceivable},
                                    {"overdue_payable_total", figures.overduePayable},
                                    {"credit_limit", party->creditLimit ? Json(*party->creditLimit)
                                                                        : Json(nullptr)}}}}};
}

} // namespace

// The helper registers the five basic routes and returns the path of a single record, which the
// routes below extend. Their handlers find the party through partyOfCall, which reads the first
// captured part of that path.
void addGeneralPartyRoutes(Routes& routes)
{
    const std::string one = addRecordRoutes(routes, "/api/parties",
                                            {.list = listParties,
                                             .create = createParty,
                                             .show = showParty,
                                             .put = updateParty,
                                             .remove = deleteParty});
    // Activate and deactivate change the record and are wrapped in idempotent; the invoices and
    // the balance only read.
    routes.post(one + "/activate", Access::business, idempotent(activateParty));
    routes.post(one + "/deactivate", Access::business, idempotent(deactivateParty));
    routes.get(one + "/invoices", Access::business, partyInvoices);
    routes.get(one + "/balance", Access::business, partyBalance);
    addPartyReportRoutes(routes);
}

} // namespace orvane::standin
