// Treasury accounts of the general API: the list with each account's balance, create, update,
// the balance summary, manual receipts and payments (a party settlement pays an invoice),
// transfers between accounts and erasing a treasury transaction; and cheques with their
// photo, the invoices they pay and their five status actions.
#include "tools/stand_in_server/accounting_ledger.h"
#include "tools/stand_in_server/invoicing_rules.h"
#include "tools/stand_in_server/treasury_rules.h"

#include <algorithm>
#include <regex>

namespace orvane::standin {

namespace {

// Passed to pageReply by listCheques.
constexpr std::int64_t kChequePageSize = 20;
// Serves both as the not-found reply for an account in the path and as the field error when a
// cheque is cleared into an unusable account.
const char* const kAccountNotFound = "صندوق یا حساب بانکی پیدا نشد.";
const char* const kChequeNotFound = "چک پیدا نشد.";
const char* const kTransactionNotFound = "تراکنش پیدا نشد.";

// The pointer leads into the business's own list, so updateAccount changes the stored account
// through it. Null means that no account has this id.
TreasuryAccount* accountOf(Business& business, std::int64_t id)
{
    for (TreasuryAccount& account : business.setup.treasuryAccounts)
        if (account.id == id)
            return &account;
    return nullptr;
}

// The balance is not a field copied from the account: treasuryBalance is asked for it on each
// reply, so a reply sent after a change reflects that change.
Json accountReply(const Business& business, const TreasuryAccount& account)
{
    Json json = treasuryAccountJson(account);
    json["balance"] = treasuryBalance(business, account.id);
    return json;
}

// ---- Reading bodies ----

std::optional<std::int64_t> positiveAmount(const Json& body, const char* key, FieldErrors& errors)
{
    const Json value = body.value(key, Json());
    const auto amount = wholeNumber(value);
    // Zero and negative amounts are refused like a missing one. Each empty return comes with an
    // error, so a caller may dereference the result once it has seen that errors is empty.
    if (!amount || *amount <= 0) {
        errors.add(key, "مبلغ باید عددی صحیح و بیشتر از صفر باشد.");
        return std::nullopt;
    }
    return amount;
}

// Strict about the JSON type: 12 is taken, while "12", 12.0 and a missing key all give an empty
// result. It adds no error itself; the caller decides whether the id was required. Form uploads
// send text, which is why chequeFields converts their ids first.
std::optional<std::int64_t> idField(const Json& body, const char* key)
{
    const Json value = body.value(key, Json());
    return value.is_number_integer() ? std::optional(value.get<std::int64_t>()) : std::nullopt;
}

// "2025-03-05" or "2025-03-05T09:15:02.040": the calendar date.
std::optional<Day> dateField(const Json& body, const char* key, FieldErrors& errors)
{
    const auto text = textField(body, key);
    // The length is tested first, so text shorter than ten bytes is refused without being parsed.
    // Whatever follows the tenth byte is dropped unread, including a time.
    const auto day = text && text->size() >= 10 ? parseDay(text->substr(0, 10)) : std::nullopt;
    if (!day)
        errors.add(key, "تاریخ معتبر نیست.");
    return day;
}

// ---- Accounts ----

Reply listAccounts(Call& call)
{
    Json data = Json::array();
    for (const TreasuryAccount& account : call.business->setup.treasuryAccounts)
        data.push_back(accountReply(*call.business, account));
    return {200, Json{{"data", data}}};
}

// Adds up the balances in one pass, inactive accounts included. With a cash box at 500 and a bank
// account at 1200 the reply is total 1700, cash_total 500 and bank_total 1200.
Reply balanceSummary(Call& call)
{
    std::int64_t cash = 0, bank = 0;
    // The conditional picks which of the two sums to add to. Any type other than "bank" counts as
    // cash, which fits createAccount, where "cash" is the only other type accepted.
    for (const TreasuryAccount& account : call.business->setup.treasuryAccounts)
        (account.type == "bank" ? bank : cash) += treasuryBalance(*call.business, account.id);
    return {200,
            Json{{"data", {{"total", cash + bank}, {"cash_total", cash}, {"bank_total", bank}}}}};
}

// Pairs each JSON key with the member it fills, so a new bank field needs one more pair. A key
// that is absent leaves the member as it was, which lets updateAccount receive only some of them.
void readBankFields(const Json& body, TreasuryAccount& account)
{
    for (const auto& [key, field] : {std::pair{"bank_name", &TreasuryAccount::bankName},
                                     std::pair{"account_number", &TreasuryAccount::accountNumber},
                                     std::pair{"iban", &TreasuryAccount::iban}}) {
        // Text that is blank after trimming clears the member: "  " stores nothing, while " 123 "
        // stores "123".
        if (const auto text = textField(body, key))
            account.*field = trimmed(*text).empty() ? std::nullopt : std::optional(trimmed(*text));
    }
}

Reply createAccount(Call& call)
{
    FieldErrors errors;
    TreasuryAccount account;
    // A missing type becomes empty text, which fails the test below just as an unknown type does.
    account.type = textField(call.body, "type").value_or("");
    if (account.type != "cash" && account.type != "bank")
        errors.add("type", "نوع حساب باید صندوق یا بانک باشد.");
    account.name = trimmed(textField(call.body, "name").value_or(""));
    if (account.name.empty())
        errors.add("name", "نام حساب را وارد کنید.");
    // The opening balance is optional, but one that is sent must be a whole number. Its sign is
    // not checked, so an account may start below zero.
    if (call.body.contains("opening_balance")) {
        const auto opening = wholeNumber(call.body["opening_balance"]);
        if (!opening)
            errors.add("opening_balance", "موجودی اول دوره باید عدد صحیح باشد.");
        account.openingBalance = opening.value_or(0);
    }
    if (!errors.empty())
        return errors.reply();
    // Bank details sent with a cash account are ignored.
    if (account.type == "bank")
        readBankFields(call.body, account);
    // The ledger account is optional here, and 0 is passed on when none was sent.
    account.ledgerAccountId = idField(call.body, "account_id").value_or(0);
    // The account is moved from in this call, so the reply has to be built from the returned
    // reference.
    const TreasuryAccount& added =
        addTreasuryAccount(call.store, *call.business, std::move(account), today(call.store));
    return {201, Json{{"data", accountReply(*call.business, added)}}};
}

// Changes the name, the active flag and, for a bank account, the bank details. Type and opening
// balance cannot be changed here, and sending them has no effect.
Reply updateAccount(Call& call)
{
    const auto id = parseId(call.param(1));
    // An id that cannot be parsed ends in the same not-found reply as an unknown one.
    TreasuryAccount* account = id ? accountOf(*call.business, *id) : nullptr;
    if (!account)
        return notFound(kAccountNotFound);
    FieldErrors errors;
    const std::string name = trimmed(textField(call.body, "name").value_or(""));
    if (name.empty())
        errors.add("name", "نام حساب را وارد کنید.");
    // There is no default: a body without is_active is refused, so a client that only renames an
    // account cannot switch it on or off by accident.
    const auto active = boolField(call.body, "is_active");
    if (!active)
        errors.add("is_active", "وضعیت فعال بودن را بفرستید.");
    if (!errors.empty())
        return errors.reply();
    account->name = name;
    account->active = *active;
    if (account->type == "bank")
        readBankFields(call.body, *account);
    return {200, Json{{"data", accountReply(*call.business, *account)}}};
}

// Records a manual receipt or payment on the account in the path. The checks run from the account
// to the body fields to the invoice, and the record stays local until the last one has passed. If
// an invoice is named, settleInvoice writes the payment there first, and the transaction is then
// stored under that payment's id.
Reply recordTransaction(Call& call)
{
    Business& business = *call.business;
    const auto id = parseId(call.param(1));
    const TreasuryAccount* account = id ? accountOf(business, *id) : nullptr;
    if (!account)
        return notFound(kAccountNotFound);
    // Tested before the body is read, so an inactive account gets this answer whatever was sent.
    if (!account->active)
        return message(422, "این حساب غیرفعال است.");

    FieldErrors errors;
    TreasuryTransactionRecord record;
    record.kind = textField(call.body, "type").value_or("");
    if (record.kind != "receipt" && record.kind != "payment")
        errors.add("type", "نوع تراکنش باید دریافت یا پرداخت باشد.");
    record.reason = textField(call.body, "reason").value_or("");
    if (record.reason != "owner" && record.reason != "misc" && record.reason != "other" &&
        record.reason != "party_settlement")
        errors.add("reason", "علت تراکنش معتبر نیست.");
    const auto amount = positiveAmount(call.body, "amount", errors);
    const auto date = dateField(call.body, "date", errors);
    record.partyId = idField(call.body, "party_id");
    record.invoiceId = idField(call.body, "invoice_id");
    record.ledgerAccountId = idField(call.body, "account_id");
    record.description = textField(call.body, "description");
    // Kept as raw JSON; it is looked into further down only when an invoice is paid.
    record.pos = call.body.value("pos", Json());
    // Only "other" demands a counter account. For the remaining reasons an account_id is stored if
    // sent but not asked for.
    if (record.reason == "other" && !record.ledgerAccountId)
        errors.add("account_id", "حساب مقابل را انتخاب کنید.");
    // A settlement needs an existing party but no invoice, so money can be recorded for a party
    // without naming what it pays.
    if (record.reason == "party_settlement") {
        const PartyRecord* party = record.partyId ? findParty(business, *record.partyId) : nullptr;
        if (!party)
            errors.add("party_id", "طرف‌حساب پیدا نشد.");
    }
    if (!errors.empty())
        return errors.reply();
    record.accountId = account->id;
    // Amount and date both hold a value here, because their readers add an error whenever they
    // return nothing.
    record.amount = *amount;
    record.date = *date;

    // The invoice_id alone decides this branch, not the reason. An invoice of a different party
    // than the one sent gets the same answer as an unknown invoice.
    if (record.invoiceId) {
        const auto invoice = business.invoicing.invoices.find(*record.invoiceId);
        if (invoice == business.invoicing.invoices.end() ||
            (record.partyId && invoice->second.partyId != *record.partyId))
            return notFound("فاکتور این طرف‌حساب پیدا نشد.");
        // Money must flow the way the invoice does: a receivable type takes a receipt, the other
        // types a payment. The reverse is refused with a message naming the kind that is expected.
        const bool receipt = isReceivableType(invoice->second.type);
        if (receipt != (record.kind == "receipt"))
            return message(422, receipt ? "بابت این فاکتور باید دریافت ثبت شود."
                                        : "بابت این فاکتور باید پرداخت ثبت شود.");
        // A pos object in the body sets the instrument to "pos" and may supply ref_num. If pos is
        // absent or not an object, both stay empty.
        const std::optional<std::string> instrument =
            record.pos.is_object() ? std::optional<std::string>("pos") : std::nullopt;
        const std::optional<std::string> refNum =
            record.pos.is_object() ? textField(record.pos, "ref_num") : std::nullopt;
        // This is the last step that can refuse, and on success it has already changed the
        // invoice. Nothing after it may fail, or the invoice would have a payment without a
        // transaction.
        if (const auto refused = settleInvoice(business, *record.invoiceId, record.amount,
                                               account->id, record.date, instrument, refNum))
            return message(422, *refused);
        // The invoice's payment and this transaction are one record.
        record.id = invoice->second.payments.back().id;
    } else {
        // Drawn from the counter that transfers and cheque payments also use. One number series
        // for all of them keeps this id from matching an invoice payment, which eraseTransaction
        // relies on when it removes payments by id.
        record.id = business.invoicing.nextPaymentId++;
    }
    business.treasury.transactions[record.id] = record;
    return {201, Json{{"data", {{"id", record.id}}}}};
}

// Stores a move between two accounts as one record that names both the source and the target, not
// as a payment paired with a receipt. Erasing that single record therefore takes back both sides.
Reply transfer(Call& call)
{
    Business& business = *call.business;
    const auto id = parseId(call.param(1));
    const TreasuryAccount* source = id ? accountOf(business, *id) : nullptr;
    if (!source)
        return notFound(kAccountNotFound);
    FieldErrors errors;
    const auto targetId = idField(call.body, "target_treasury_account_id");
    const TreasuryAccount* target = targetId ? accountOf(business, *targetId) : nullptr;
    // The target must exist, be active and differ from the source; the three cases share one
    // error.
    if (!target || !target->active || target->id == source->id)
        errors.add("target_treasury_account_id", "حساب مقصد معتبر نیست.");
    const auto amount = positiveAmount(call.body, "amount", errors);
    const auto date = dateField(call.body, "date", errors);
    if (!errors.empty())
        return errors.reply();
    TreasuryTransactionRecord record;
    // The number is taken after the checks, so a refused transfer does not use one up.
    record.id = business.invoicing.nextPaymentId++;
    record.kind = "transfer";
    record.accountId = source->id;
    record.targetAccountId = target->id;
    record.amount = *amount;
    record.date = *date;
    record.description = textField(call.body, "description");
    business.treasury.transactions[record.id] = record;
    return {201, Json{{"data", {{"id", record.id}}}}};
}

// Removes a transaction together with the invoice payment it stands for. Since recordTransaction
// gives both the same id, the id in the path is enough to find the payment.
Reply eraseTransaction(Call& call)
{
    Business& business = *call.business;
    const auto id = parseId(call.param(1));
    // An id that cannot be parsed is turned into end(), so the one test below covers it and the
    // unknown id alike.
    const auto found =
        id ? business.treasury.transactions.find(*id) : business.treasury.transactions.end();
    if (found == business.treasury.transactions.end())
        return notFound(kTransactionNotFound);
    // The invoice is handled while the iterator is still valid, and the transaction is erased
    // last. If the invoice no longer exists, the transaction is still erased.
    if (const auto invoiceId = found->second.invoiceId) {
        const auto invoice = business.invoicing.invoices.find(*invoiceId);
        if (invoice != business.invoicing.invoices.end()) {
            auto& payments = invoice->second.payments;
            std::erase_if(payments,
                          [&](const InvoicePaymentRecord& payment) { return payment.id == *id; });
            // Has to follow the removal, so that the status is worked out from the payments that
            // are left.
            refreshPaymentStatus(invoice->second);
        }
    }
    business.treasury.transactions.erase(found);
    return {200, Json{{"data", {{"id", *id}, {"erased", true}}}}};
}

// ---- Cheques ----

ChequeEntry* chequeOfCall(Call& call)
{
    // The pointer leads to the stored cheque, so the handlers that edit or change its status write
    // straight into the business. Null covers both an unparsable and an unknown id.
    const auto id = parseId(call.param(1));
    auto& cheques = call.business->treasury.cheques;
    const auto found = id ? cheques.find(*id) : cheques.end();
    return found == cheques.end() ? nullptr : &found->second;
}

Reply chequeReply(const Call& call, const ChequeEntry& cheque, int status = 200)
{
    // The current day is handed to chequeJson along with the cheque. Only createCheque passes a
    // status other than 200.
    return {status, Json{{"data", chequeJson(*call.business, cheque, today(call.store))}}};
}

// The fields of a new cheque, from JSON or from a form.
Json chequeFields(const Call& call)
{
    // A JSON body is returned as it came. A form is rebuilt below into the same shape, so
    // createCheque reads its fields in one way for both.
    if (!call.request.is_multipart_form_data())
        return call.body;
    Json fields = Json::object();
    Json allocations = Json::array();
    // The photo is left out of the fields because createCheque takes it from the request itself.
    for (const auto& [name, part] : call.request.files) {
        if (name == "photo")
            continue;
        // Static, so the pattern is compiled once and not for every part. A part named
        // invoice_allocations[0][invoice_id] with the content 12 matches with index 0 and key
        // invoice_id, and becomes the number 12 in the first allocation.
        static const std::regex allocation(
            R"(invoice_allocations\[(\d+)\]\[(invoice_id|amount)\])");
        std::smatch match;
        // Text that is not a number is kept as text rather than dropped, so idField finds the
        // wrong type and createCheque answers with its usual error.
        const auto asNumber = [](const std::string& text) -> Json {
            const auto number = parseId(text);
            return number ? Json(*number) : Json(text);
        };
        if (std::regex_match(name, match, allocation)) {
            const auto index = static_cast<std::size_t>(std::stoul(match[1].str()));
            while (allocations.size() <= index)
                allocations.push_back(Json::object());
            allocations[index][match[2].str()] = asNumber(part.content);
        } else if (name == "party_id" || name == "amount" || name == "account_id") {
            // Only these three fields and the allocations become numbers. The cheque number and
            // sayad_id remain text, which preserves leading zeros and suits textField.
            fields[name] = asNumber(part.content);
        } else {
            fields[name] = part.content;
        }
    }
    // The key is left out when the form had no allocations, and createCheque then falls back to an
    // empty list.
    if (!allocations.empty())
        fields["invoice_allocations"] = allocations;
    return fields;
}

// Applies part of a cheque to an invoice of its party: the invoice gets a cheque payment.
std::optional<std::string> applyCheque(Business& business, ChequeEntry& cheque,
                                       std::int64_t invoiceId, std::int64_t amount, Day date)
{
    // Every check comes before the first write, so a refusal leaves both invoice and cheque
    // unchanged. The result is the refusal text, or empty on success. An invoice of another party
    // is answered like one that does not exist.
    const auto found = business.invoicing.invoices.find(invoiceId);
    if (found == business.invoicing.invoices.end() || found->second.partyId != cheque.partyId)
        return "فاکتور این طرف‌حساب پیدا نشد.";
    InvoiceRecord& invoice = found->second;
    if (!isIssuedStatus(invoice.status))
        return "فقط فاکتور صادرشده با چک تسویه می‌شود.";
    // A receivable cheque pays receivable invoice types only, and a payable cheque the others.
    if (isReceivableType(invoice.type) != (cheque.direction == "receivable"))
        return "جهت چک با نوع فاکتور نمی‌خواند.";
    // The amount has two ceilings: what the invoice still owes and, below, what the cheque has
    // left. With 600 of a 1000 cheque applied and 700 owed, 500 passes here but fails the next
    // test, as only 400 is left.
    if (amount <= 0 || amount > outstandingAmount(invoice))
        return "مبلغ باید بیشتر از صفر و حداکثر برابر مانده‌ی فاکتور باشد.";
    if (amount > unappliedCheque(cheque))
        return "جمع مبالغ از مبلغ چک بیشتر است.";
    InvoicePaymentRecord payment;
    payment.id = business.invoicing.nextPaymentId++;
    payment.kind = "cheque";
    payment.amount = amount;
    payment.date = date;
    // The payment holds its own copy of the cheque's details. That is why the handlers that change
    // a cheque afterwards call syncChequePayments.
    payment.cheque = ChequeRecord{cheque.id,      cheque.number, cheque.bankName,
                                  cheque.dueDate, cheque.status, cheque.sayadId};
    invoice.payments.push_back(payment);
    refreshPaymentStatus(invoice);
    // Records the link from the cheque's side. Cancelling uses the payment id to find what to
    // remove, and the amount counts against the cheque in the next application.
    cheque.applications.push_back({payment.id, invoiceId, amount});
    return std::nullopt;
}

// Validates the dates and the page first, then keeps the cheques that pass every filter given,
// sorts them and returns one page. A filter that is absent does not restrict the list.
Reply listCheques(Call& call)
{
    const auto& request = call.request;
    FieldErrors errors;
    std::optional<Day> before, after;
    // Pairs each parameter with the variable it fills, so both dates share the same parsing and
    // error. An absent parameter leaves its variable empty, which turns the filter off.
    for (const auto& [key, target] :
         {std::pair{"due_before", &before}, std::pair{"due_after", &after}}) {
        if (!request.has_param(key))
            continue;
        *target = parseDay(request.get_param_value(key));
        if (!*target)
            errors.add(key, "تاریخ باید به شکل YYYY-MM-DD باشد.");
    }
    const auto page = pageParam(request);
    if (!page)
        errors.add("page", "شماره‌ی صفحه معتبر نیست.");
    if (!errors.empty())
        return errors.reply();
    // Tells an absent parameter from an empty one: "status=" is present, so it is compared and
    // matches no cheque whose status has a value.
    const auto param = [&](const char* key) {
        return request.has_param(key) ? std::optional(request.get_param_value(key)) : std::nullopt;
    };
    const auto direction = param("direction");
    const auto status = param("status");
    const auto party = param("party_id");
    const auto q = param("q");

    std::vector<const ChequeEntry*> found;
    for (const auto& [id, cheque] : call.business->treasury.cheques) {
        if (direction && cheque.direction != *direction)
            continue;
        if (status && cheque.status != *status)
            continue;
        // Compared as text, so a party_id that is not a number gives an empty list instead of an
        // error, and "07" does not match party 7.
        if (party && std::to_string(cheque.partyId) != *party)
            continue;
        // The upper bound is exclusive and the lower one inclusive: due_after 2025-03-01 with
        // due_before 2025-03-10 keeps cheques due from the 1st to the 9th.
        if (before && !(cheque.dueDate < *before))
            continue;
        if (after && cheque.dueDate < *after)
            continue;
        // A blank search is ignored rather than matched.
        if (q && !trimmed(*q).empty()) {
            const PartyRecord* owner = findParty(*call.business, cheque.partyId);
            const std::string needle = foldForSearch(latinDigits(trimmed(*q)));
            // The number, bank, sayadId and party name are joined so that one search covers them
            // all, and a match anywhere inside is enough. A cheque whose party is not found is
            // still searchable by the rest.
            const std::string haystack =
                foldForSearch(cheque.number + " " + cheque.bankName + " " +
                              cheque.sayadId.value_or("") + " " + (owner ? owner->name : ""));
            if (haystack.find(needle) == std::string::npos)
                continue;
        }
        found.push_back(&cheque);
    }
    // Earliest due date first, with the id deciding between equal dates. Without that tie-break,
    // the order of cheques due on the same day would rest on the order of the map.
    std::stable_sort(found.begin(), found.end(), [](const ChequeEntry* a, const ChequeEntry* b) {
        return a->dueDate != b->dueDate ? a->dueDate < b->dueDate : a->id < b->id;
    });
    std::vector<Json> items;
    // All matches are rendered, not just those of the page, because pageReply does the cutting.
    for (const ChequeEntry* cheque : found)
        items.push_back(chequeJson(*call.business, *cheque, today(call.store)));
    return pageReply(items, *page, kChequePageSize);
}

// Collects all field errors into one reply, then applies the allocations to a copy of the business
// and puts that copy in place only if each one was accepted. The cheque and its invoice payments
// thus appear together or not at all.
Reply createCheque(Call& call)
{
    Business& business = *call.business;
    // Everything below reads these fields and not call.body, otherwise form uploads would find
    // nothing.
    const Json fields = chequeFields(call);
    FieldErrors errors;
    ChequeEntry cheque;
    cheque.direction = textField(fields, "direction").value_or("");
    if (cheque.direction != "receivable" && cheque.direction != "payable")
        errors.add("direction", "جهت چک باید دریافتنی یا پرداختنی باشد.");
    const auto partyId = idField(fields, "party_id");
    if (!partyId || !findParty(business, *partyId))
        errors.add("party_id", "طرف‌حساب پیدا نشد.");
    cheque.number = trimmed(textField(fields, "cheque_number").value_or(""));
    if (cheque.number.empty())
        errors.add("cheque_number", "شماره‌ی چک را وارد کنید.");
    cheque.bankName = trimmed(textField(fields, "bank_name").value_or(""));
    if (cheque.bankName.empty())
        errors.add("bank_name", "نام بانک را وارد کنید.");
    // Optional, but a value that is sent must have length 16. The digits are converted before the
    // count because size() counts bytes, and a Persian digit takes two in UTF-8.
    if (const auto sayad = textField(fields, "sayad_id"); sayad && !trimmed(*sayad).empty()) {
        if (latinDigits(trimmed(*sayad)).size() != 16)
            errors.add("sayad_id", "شناسه صیادی باید ۱۶ رقم باشد.");
        cheque.sayadId = latinDigits(trimmed(*sayad));
    }
    const auto due = parseDay(textField(fields, "due_date").value_or(""));
    if (!due)
        errors.add("due_date", "تاریخ سررسید را وارد کنید.");
    const auto amount = positiveAmount(fields, "amount", errors);
    const auto ledger = idField(fields, "account_id");
    if (!ledger)
        errors.add("account_id", "حساب طرف مقابل را انتخاب کنید.");
    if (!errors.empty())
        return errors.reply();
    // These four values are present here, since each of their checks added an error when one was
    // missing.
    cheque.partyId = *partyId;
    cheque.dueDate = *due;
    cheque.amount = *amount;
    cheque.ledgerAccountId = *ledger;
    // The day of receipt comes from the store's clock, not from the client.
    cheque.receivedOn = today(call.store);
    if (const auto photo = call.request.files.find("photo"); photo != call.request.files.end()) {
        cheque.photo = photo->second.content;
        cheque.photoName = photo->second.filename;
    }
    // Taken before the copy is made, so the copy already carries the advanced counter and the
    // number is not handed out again after the swap. A refused allocation leaves a gap in the
    // numbers.
    cheque.id = business.invoicing.nextChequeId++;

    // Checked on a copy: a refused allocation leaves no invoice paid.
    Business trial = business;
    // This copy collects the applications, so it is the one stored at the end; the plain cheque is
    // needed afterwards only for its id.
    ChequeEntry applied = cheque;
    const Json allocations = fields.value("invoice_allocations", Json::array());
    if (!allocations.is_array())
        return message(422, "تخصیص به فاکتورها باید فهرست باشد.");
    // The allocations run in order against the same copy, so each sees what the earlier ones used.
    // For a cheque of 1000, allocations of 600 and 500 fail at the second, with 400 left, and the
    // first is dropped along with the copy.
    for (const Json& allocation : allocations) {
        const auto invoiceId = idField(allocation, "invoice_id");
        const auto part = wholeNumber(allocation.value("amount", Json()));
        if (!invoiceId || !part)
            return message(422, "هر تخصیص فاکتور و مبلغ می‌خواهد.");
        if (const auto refused = applyCheque(trial, applied, *invoiceId, *part, today(call.store)))
            return message(422, *refused);
    }
    trial.treasury.cheques[applied.id] = applied;
    // Replaces the contents of the live business, so pointers or references taken into it earlier
    // must not be used after this line. The reply looks the cheque up again for that reason.
    business = std::move(trial);
    return chequeReply(call, business.treasury.cheques.at(cheque.id), 201);
}

Reply showCheque(Call& call)
{
    const ChequeEntry* cheque = chequeOfCall(call);
    return cheque ? chequeReply(call, *cheque) : notFound(kChequeNotFound);
}

Reply chequePhoto(Call& call)
{
    const ChequeEntry* cheque = chequeOfCall(call);
    // A cheque without a photo gets the same not-found reply as a missing cheque.
    if (!cheque || !cheque->photo)
        return notFound(kChequeNotFound);
    Reply reply;
    reply.bytes = *cheque->photo;
    reply.contentType = "image/jpeg";
    return reply;
}

// Replaces the number, bank, due date and sayad_id, and the first three are required on every
// call. Amount, party and direction stay fixed, because applyCheque has checked existing
// applications against them.
Reply updateCheque(Call& call)
{
    ChequeEntry* cheque = chequeOfCall(call);
    if (!cheque)
        return notFound(kChequeNotFound);
    // Once a cheque has been deposited or has reached any later status, its details are frozen.
    if (cheque->status != "in_hand")
        return message(422, "فقط چک در دست ویرایش می‌شود.");
    FieldErrors errors;
    const std::string number = trimmed(textField(call.body, "cheque_number").value_or(""));
    const std::string bank = trimmed(textField(call.body, "bank_name").value_or(""));
    const auto due = parseDay(textField(call.body, "due_date").value_or(""));
    if (number.empty())
        errors.add("cheque_number", "شماره‌ی چک را وارد کنید.");
    if (bank.empty())
        errors.add("bank_name", "نام بانک را وارد کنید.");
    if (!due)
        errors.add("due_date", "تاریخ سررسید را وارد کنید.");
    if (!errors.empty())
        return errors.reply();
    cheque->number = number;
    cheque->bankName = bank;
    cheque->dueDate = *due;
    const auto sayad = textField(call.body, "sayad_id");
    cheque->sayadId =
        sayad && !trimmed(*sayad).empty() ? std::optional(trimmed(*sayad)) : std::nullopt;
    // Must come after the writes above, because the invoice payments carry their own copies of
    // these details.
    syncChequePayments(*call.business, *cheque);
    return chequeReply(call, *cheque);
}

// Applies an existing cheque to one more invoice. It works on the live data without a trial copy,
// as there is a single allocation and applyCheque refuses before it writes.
Reply attachCheque(Call& call)
{
    ChequeEntry* cheque = chequeOfCall(call);
    if (!cheque)
        return notFound(kChequeNotFound);
    if (cheque->status != "in_hand" && cheque->status != "deposited")
        return message(422, "این چک به فاکتوری وصل نمی‌شود.");
    const auto invoiceId = idField(call.body, "invoice_id");
    const auto amount = wholeNumber(call.body.value("amount", Json()));
    if (!invoiceId || !amount)
        return message(422, "فاکتور و مبلغ را بفرستید.");
    if (const auto refused =
            applyCheque(*call.business, *cheque, *invoiceId, *amount, today(call.store)))
        return message(422, *refused);
    return chequeReply(call, *cheque);
}

// One status action: from the statuses it accepts to the one it leaves.
Handler chequeAction(std::vector<std::string> from, std::string to)
{
    // The lists are moved into the returned handler, which outlives this call, so every route
    // keeps its own pair of accepted and resulting statuses.
    return [from = std::move(from), to = std::move(to)](Call& call) -> Reply {
        ChequeEntry* cheque = chequeOfCall(call);
        if (!cheque)
            return notFound(kChequeNotFound);
        // This also stops a repeated action: after a clear the status is "cleared", which the
        // clear route does not accept.
        if (std::find(from.begin(), from.end(), cheque->status) == from.end())
            return message(422, "این کار برای چک در این وضعیت ممکن نیست.");
        FieldErrors errors;
        if (to == "cleared") {
            const auto account = idField(call.body, "treasury_account_id");
            const TreasuryAccount* into = account ? accountOf(*call.business, *account) : nullptr;
            if (!into || !into->active)
                errors.add("treasury_account_id", kAccountNotFound);
            else
                cheque->clearedInto = into->id;
        }
        // Read for every action, but only a transfer requires it and stores it.
        const auto counter = idField(call.body, "account_id");
        if (to == "transferred") {
            if (cheque->direction != "receivable")
                return message(422, "فقط چک دریافتی خرج می‌شود.");
            if (!counter)
                errors.add("account_id", "حساب مقابل را انتخاب کنید.");
        }
        std::optional<Day> settled;
        // Depositing and cancelling need no date and leave settledOn as it was.
        if (to == "cleared" || to == "bounced" || to == "transferred")
            settled = dateField(call.body, "date", errors);
        if (!errors.empty())
            return errors.reply();
        cheque->status = to;
        if (settled)
            cheque->settledOn = settled;
        if (to == "transferred")
            cheque->spentAgainst = counter;
        if (to == "cancelled") {
            // A cancelled cheque pays nothing: its invoices are open again.
            for (const ChequeApplicationRecord& application : cheque->applications) {
                const auto invoice = call.business->invoicing.invoices.find(application.invoiceId);
                if (invoice == call.business->invoicing.invoices.end())
                    continue;
                // Matches on the payment id that applyCheque noted, so payments the invoice
                // received by other means remain.
                std::erase_if(invoice->second.payments, [&](const InvoicePaymentRecord& payment) {
                    return payment.id == application.paymentId;
                });
                // Runs after the removal, so the status reflects only the payments that remain.
                refreshPaymentStatus(invoice->second);
            }
            // The payments these entries pointed to are gone, so the cheque must stop counting
            // them as applied.
            cheque->applications.clear();
        }
        // Comes last, so that it works from the final status and, after a cancel, from the emptied
        // list of applications.
        syncChequePayments(*call.business, *cheque);
        return chequeReply(call, *cheque);
    };
}

} // namespace

// Binds the handlers to their paths. They read the record id with param(1), so the id has to
// remain the first captured group of each pattern.
void addGeneralTreasuryRoutes(Routes& routes)
{
    routes.get("/api/treasury-accounts", Access::business, listAccounts);
    routes.post("/api/treasury-accounts", Access::business, idempotent(createAccount));
    // Cannot be confused with the account routes below, whose patterns accept only digits in this
    // place.
    routes.get("/api/treasury-accounts/balance-summary", Access::business, balanceSummary);
    routes.patch(R"(/api/treasury-accounts/(\d+))", Access::business, idempotent(updateAccount));
    routes.post(R"(/api/treasury-accounts/(\d+)/transactions)", Access::business,
                idempotent(recordTransaction));
    routes.post(R"(/api/treasury-accounts/(\d+)/transfers)", Access::business,
                idempotent(transfer));
    routes.post(R"(/api/treasury-transactions/(\d+)/erase)", Access::business,
                idempotent(eraseTransaction));

    // Returns the path pattern of a single cheque, and the photo, invoice and action routes are
    // built by appending to it.
    const std::string one = addRecordRoutes(
        routes, "/api/cheques",
        {.list = listCheques, .create = createCheque, .show = showCheque, .patch = updateCheque});
    routes.get(one + "/photo", Access::business, chequePhoto);
    routes.post(one + "/invoices", Access::business, idempotent(attachCheque));
    // The five actions form the life of a cheque. From in_hand it can be deposited, cleared,
    // transferred or cancelled; from deposited it can be cleared or bounced. The other four
    // statuses are in no accepted list, so they are final.
    routes.post(one + "/deposit", Access::business,
                idempotent(chequeAction({"in_hand"}, "deposited")));
    routes.post(one + "/clear", Access::business,
                idempotent(chequeAction({"in_hand", "deposited"}, "cleared")));
    routes.post(one + "/bounce", Access::business,
                idempotent(chequeAction({"deposited"}, "bounced")));
    routes.post(one + "/transfer", Access::business,
                idempotent(chequeAction({"in_hand"}, "transferred")));
    routes.post(one + "/cancel", Access::business,
                idempotent(chequeAction({"in_hand"}, "cancelled")));
}

} // namespace orvane::standin
