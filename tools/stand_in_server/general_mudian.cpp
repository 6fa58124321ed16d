// The tax system (Moadian): the business's settings and setup steps, sending issued sales and
// sales returns by hand or all at once, and the overview of their states. A trial ("dry_run")
// send is confirmed at once; a live one waits as "sent".

#include "tools/stand_in_server/accounting_ledger.h"

namespace orvane::standin {

// Named, not anonymous: the stand-in compiles in unity batches.
namespace mudian_routes {

using std::chrono::days;

// Ready means the four setup facts are present: both identifiers, a key and a certificate. Neither
// the enabled switch nor the last connection check counts here, so callers that send also test
// enabled themselves. updateSettings, checkConnection, sendInvoice, sendAll and can_send rest on
// this one rule; a new setup step added here changes them together.
bool settingsReady(const MudianSettingsRecord& settings)
{
    return settings.fiscalId && settings.economicCode && settings.hasKey && settings.hasCertificate;
}

// The answer of the five settings routes, built from the stored record each time, so a route
// changes the record first and calls this last. The "check" step is listed with the others but is
// not part of "ready": a business can be ready with no check made yet.
Json settingsJson(const Business& business)
{
    const MudianSettingsRecord& settings = business.accounting.mudian;
    const auto step = [](const char* key, const char* label, bool done) {
        return Json{{"key", key}, {"label", label}, {"done", done}};
    };
    // Stays null until checkConnection has run once, so a client can tell "never checked" from
    // "checked and failed", which has ok set to false.
    Json lastCheck = nullptr;
    if (settings.lastCheckOk)
        lastCheck = Json{{"ok", *settings.lastCheckOk},
                         {"message", textOrNull(settings.lastCheckMessage)},
                         {"at", textOrNull(settings.lastCheckAt)}};
    // Feeds the "defaults" block, which is offered separately from the saved values above it. The
    // organization name falls back to the seller name of the business setup when the profile has
    // no display name.
    const InvoiceProfileRecord& profile = business.invoicing.profile;
    return Json{
        {"enabled", settings.enabled},
        {"mode", settings.mode},
        {"ready", settingsReady(settings)},
        {"steps",
         Json::array({step("fiscal_id", "شناسه‌ی یکتای حافظه",
                           settings.fiscalId.has_value()),
                      step("economic_code", "کد اقتصادی", settings.economicCode.has_value()),
                      step("key", "کلید و درخواست گواهی", settings.hasKey),
                      step("certificate", "گواهی امضا", settings.hasCertificate),
                      step("check", "آزمون اتصال", settings.lastCheckOk.value_or(false))})},
        {"fiscal_id", textOrNull(settings.fiscalId)},
        {"economic_code", textOrNull(settings.economicCode)},
        {"has_key", settings.hasKey},
        {"has_certificate", settings.hasCertificate},
        {"certificate_expired", false},
        {"certificate_expires_soon", false},
        {"certificate_expires_at",
         settings.hasCertificate ? Json("2027-03-20T00:00:00Z") : Json(nullptr)},
        {"csr", textOrNull(settings.csr)},
        {"last_check", lastCheck},
        {"defaults",
         {{"organization_name",
           textOrNull(profile.displayName ? profile.displayName : business.setup.sellerName)},
          {"national_id", textOrNull(profile.nationalId)},
          {"economic_code", textOrNull(profile.economicCode)}}},
        {"deadline_days", settings.deadlineDays},
        {"send_time", settings.sendTime}};
}

Reply getSettings(Call& call)
{
    return dataReply(settingsJson(*call.business));
}

// A partial update: a key left out keeps its stored value. The body is read and checked in full
// before the first write, so a request with one bad field saves nothing and gets its errors back
// together.
Reply updateSettings(Call& call)
{
    MudianSettingsRecord& settings = call.business->accounting.mudian;
    FieldErrors errors;
    // One flag is shared by the four reads below, so a value of the wrong type in any of them
    // gives a single error, filed under "mode".
    bool wrongType = false;
    const auto enabled = boolField(call.body, "enabled", &wrongType);
    const auto mode = textField(call.body, "mode", &wrongType);
    const auto fiscalId = textField(call.body, "fiscal_id", &wrongType);
    const auto economicCode = textField(call.body, "economic_code", &wrongType);
    if (wrongType)
        errors.add("mode", "مقدارها معتبر نیستند.");
    if (mode && *mode != "dry_run" && *mode != "live")
        errors.add("mode", "حالت ارسال معتبر نیست.");
    // Blanks around the value are dropped before measuring, and again when it is stored, so "
    // A1B2C3 " passes as six and is saved as "A1B2C3". Keep both trims together, or a value could
    // be stored at a length that was not checked.
    if (fiscalId && trimmed(*fiscalId).size() != 6)
        errors.add("fiscal_id",
                   "شناسه‌ی یکتای حافظه باید ۶ نویسه باشد.");
    // Both ends are accepted: trimmed lengths 11 and 14 pass, 10 and 15 are refused.
    if (economicCode && (trimmed(*economicCode).size() < 11 || trimmed(*economicCode).size() > 14))
        errors.add("economic_code", "کد اقتصادی باید ۱۱ تا ۱۴ رقم باشد.");
    if (enabled && *enabled && !settingsReady(settings) && !(fiscalId && economicCode))
        errors.add(
            "enabled",
            "پیش از فعال‌سازی، مراحل راه‌اندازی را کامل کنید.");
    // The last point where the update can be refused. The writes below must stay after it, or a
    // refused request would leave part of its values behind.
    if (!errors.empty())
        return errors.reply();
    if (enabled)
        settings.enabled = *enabled;
    if (mode)
        settings.mode = *mode;
    if (fiscalId)
        settings.fiscalId = trimmed(*fiscalId);
    if (economicCode)
        settings.economicCode = trimmed(*economicCode);
    return dataReply(settingsJson(*call.business));
}

// Records that a key exists and renews the request text; no key pair is generated here. Both the
// organization name and the national id are needed, and they are stored trimmed. uploadCertificate
// refuses to run until this has set hasKey.
Reply createKey(Call& call)
{
    MudianSettingsRecord& settings = call.business->accounting.mudian;
    FieldErrors errors;
    const auto name = textField(call.body, "organization_name");
    const auto nationalId = textField(call.body, "national_id");
    if (!name || trimmed(*name).empty())
        errors.add("organization_name", "نام مؤسسه را وارد کنید.");
    if (!nationalId || trimmed(*nationalId).empty())
        errors.add("national_id", "شناسه‌ی ملی را وارد کنید.");
    // The flag is an optional, and an empty optional differs from true, so leaving "replace" out
    // and sending false are both refused once a key exists. Replacing has to be asked for because
    // it also drops the certificate below.
    if (settings.hasKey && boolField(call.body, "replace") != true)
        errors.add("replace", "کلید قبلاً ساخته شده است.");
    if (!errors.empty())
        return errors.reply();
    // With the certificate flag cleared next, settingsReady turns false until a new certificate is
    // uploaded. Sending by hand and in bulk is refused meanwhile, even though enabled keeps its
    // value.
    settings.hasKey = true;
    settings.hasCertificate = false; // a new key needs a new certificate
    settings.organizationName = trimmed(*name);
    settings.nationalId = trimmed(*nationalId);
    // The text has the header and footer lines of a certificate request around random hex, so it
    // differs from one key to the next but holds no real request. Both names are already stored
    // apart from it and do not appear inside.
    settings.csr = "-----BEGIN CERTIFICATE REQUEST-----\nMIIB" + call.store.randomHex(24) +
                   "\n-----END CERTIFICATE REQUEST-----";
    return dataReply(settingsJson(*call.business));
}

// Stores just the fact that a certificate is there; the uploaded text is looked at and then
// dropped. This is the last of the four facts settingsReady needs when the key was made after the
// identifiers were saved.
Reply uploadCertificate(Call& call)
{
    MudianSettingsRecord& settings = call.business->accounting.mudian;
    const auto certificate = textField(call.body, "certificate");
    const bool selfSigned = boolField(call.body, "self_signed").value_or(false);
    FieldErrors errors;
    // The branches exclude each other, so the caller gets one error at a time and the missing key
    // comes first. A self-signed certificate needs no text at all, but it is refused while the
    // mode is live.
    if (!settings.hasKey)
        errors.add("certificate", "ابتدا کلید را بسازید.");
    else if (!selfSigned &&
             (!certificate || certificate->find("BEGIN CERTIFICATE") == std::string::npos))
        errors.add("certificate", "گواهی معتبر نیست.");
    else if (selfSigned && settings.mode == "live")
        errors.add(
            "certificate",
            "گواهی آزمایشی فقط در حالت آزمایشی پذیرفته می‌شود.");
    if (!errors.empty())
        return errors.reply();
    settings.hasCertificate = true;
    return dataReply(settingsJson(*call.business));
}

// Makes no connection: the result is settingsReady at this moment, kept with its message and time
// for settingsJson to show. A failed check is a normal answer with ok set to false, not an error
// reply, and it changes neither the mode nor the enabled switch.
Reply checkConnection(Call& call)
{
    MudianSettingsRecord& settings = call.business->accounting.mudian;
    settings.lastCheckOk = settingsReady(settings);
    settings.lastCheckMessage = *settings.lastCheckOk ? "اتصال به سامانه برقرار است."
                                                      : "راه‌اندازی کامل نیست.";
    settings.lastCheckAt = instantText(call.store.now());
    return dataReply(settingsJson(*call.business));
}

// Labels are looked up with at(), which throws for a status that is not listed. A new status
// therefore needs its entry here before a record or a history line can carry it.
const std::map<std::string, std::string> kStatusLabels{
    {"none", "ارسال نشده"},     {"pending", "در صف ارسال"}, {"sent", "ارسال شده"},
    {"confirmed", "تأیید شده"}, {"rejected", "رد شده"},     {"blocked", "مسدود"}};

// An invoice with no record of its own counts as "none", so records need not be created when
// invoices are. The lookup uses find and adds nothing, which lets the read-only routes call it on
// a const business.
std::string statusOf(const Business& business, std::int64_t invoiceId)
{
    const auto found = business.accounting.mudianInvoices.find(invoiceId);
    return found == business.accounting.mudianInvoices.end() ? "none" : found->second.status;
}

// Whole days from today to the deadline. With a limit of 30 days, an invoice of 1 March has its
// deadline on 31 March: on 29 March this gives 2, on 31 March 0, and on 1 April -1. The overview
// turns a negative result into null.
std::int64_t daysLeft(const Store& store, const Business& business, const InvoiceRecord& invoice)
{
    const Day deadline = invoice.date + days(business.accounting.mudian.deadlineDays);
    return (deadline - today(store)).count();
}

// "pending" is included, so a queued invoice can still be sent by hand before its nightly send,
// and "rejected" so that it can be tried again. "sent", "confirmed" and "blocked" are not
// sendable. Both sendInvoice and can_send use this test, which keeps the button and the route in
// agreement.
bool sendableStatus(const std::string& status)
{
    return status == "none" || status == "pending" || status == "rejected";
}

// The kind of document a send of the invoice makes.
std::string subjectOf(const InvoiceRecord& invoice)
{
    return invoice.type == "sales_return" ? "برگشت از فروش" : "اصلی";
}

// The next nightly send after `now`, at the business's send time.
Instant nextNightlySend(const MudianSettingsRecord& settings, Instant now)
{
    // The send time is read by position, two digits for the hour and two for the minute with one
    // character between: "23:30" gives 23 and 30. std::stoi throws when it finds no digits, so the
    // stored text must keep this shape.
    const int hour = std::stoi(settings.sendTime.substr(0, 2));
    const int minute = std::stoi(settings.sendTime.substr(3, 2));
    const Day day = localDay(now);
    const Instant tonight = localMoment(day, hour, minute);
    // The comparison is strict. With a send time of 02:00, a call at 01:30 gives 02:00 of the same
    // day, while a call at exactly 02:00 gives the next day, so the result lies after `now`.
    return tonight > now ? tonight : localMoment(day + days(1), hour, minute);
}

Json issueJson(const MudianIssueRecord& issue)
{
    return Json{{"code", issue.code},
                {"message", issue.message},
                {"fix", issue.fix},
                {"blocking", issue.blocking}};
}

// Starts from an empty array, so an invoice without issues gets [] and not null.
Json issuesJson(const std::vector<MudianIssueRecord>& issues)
{
    Json list = Json::array();
    for (const MudianIssueRecord& issue : issues)
        list.push_back(issueJson(issue));
    return list;
}

// Sends one invoice by hand: checks the setup, the invoice and its status, then writes the new
// status and one history line and answers with the card from mudianInvoiceJson. A record is
// created just when the checks have passed, so a refused send leaves no trace.
Reply sendInvoice(Call& call)
{
    Business& business = *call.business;
    // An id that cannot be parsed becomes 0 and goes through the same lookup as the others.
    const auto id = parseId(call.param(1)).value_or(0);
    const auto found = business.invoicing.invoices.find(id);
    if (found == business.invoicing.invoices.end())
        return notFound("فاکتور پیدا نشد.");
    const MudianSettingsRecord& settings = business.accounting.mudian;
    const std::string status = statusOf(business, id);
    FieldErrors errors;
    // The checks run from the general to the particular and stop at the first that fails.
    // "confirmed" and "sent" are tested before sendableStatus to get their own message; what is
    // left for the last branch is a status such as "blocked".
    if (!settings.enabled || !settingsReady(settings))
        errors.add(
            "mudian",
            "ارسال به سامانه‌ی مؤدیان فعال یا کامل نیست.");
    else if (!takenByTaxSystem(found->second))
        errors.add(
            "invoice",
            "فقط فاکتورهای فروش و برگشت از فروش صادرشده ارسال می‌شوند.");
    else if (status == "confirmed" || status == "sent")
        errors.add("invoice", "این فاکتور قبلاً ارسال شده است.");
    else if (!sendableStatus(status))
        errors.add("invoice", "ایرادهای این فاکتور را پیش از ارسال رفع کنید.");
    if (!errors.empty())
        return errors.reply();
    // The index operator creates the record on a first send and finds the old one on a repeat, so
    // the history of earlier tries is kept.
    MudianInvoiceRecord& record = business.accounting.mudianInvoices[id];
    record.status = settings.mode == "live" ? "sent" : "confirmed";
    // Derived from the invoice id alone: invoice 42 gets "A100042", and a second send after a
    // rejection gets the same one again.
    record.taxId = "A" + std::to_string(100000 + id);
    // Issues belong to the previous try. Left in place, they would still be shown on an invoice
    // that has now been sent.
    record.issues.clear();
    // The count is taken before the line is appended, hence the + 1: the first send of invoice 42
    // is "REF-42-1" and the next "REF-42-2". History lines are added and not removed here, which
    // keeps the references of one invoice distinct.
    record.history.push_back(MudianSubmissionRecord{subjectOf(found->second),
                                                    record.status,
                                                    *record.taxId,
                                                    "REF-" + std::to_string(id) + "-" +
                                                        std::to_string(record.history.size() + 1),
                                                    instantText(call.store.now()),
                                                    {}});
    return dataReply(
        Json{{"mudian", mudianInvoiceJson(business, found->second, call.store.now())}});
}

// Queues and does not send: invoices go to "pending", and mudianInvoiceJson then shows the next
// nightly time as their due time. Unlike a send by hand, it adds no history line and gives no tax
// id.
Reply sendAll(Call& call)
{
    Business& business = *call.business;
    if (!business.accounting.mudian.enabled || !settingsReady(business.accounting.mudian)) {
        FieldErrors errors;
        errors.add(
            "mudian",
            "ارسال به سامانه‌ی مؤدیان فعال یا کامل نیست.");
        return errors.reply();
    }
    int queued = 0;
    for (const auto& [id, invoice] : business.invoicing.invoices) {
        // Just untouched invoices are queued. A rejected one has to be sent by hand, and a second
        // call finds the first call's invoices pending and reports 0. The loop walks the invoices
        // and inserts into the separate map of records, so the insertion does not disturb the
        // walk.
        if (takenByTaxSystem(invoice) && statusOf(business, id) == "none") {
            business.accounting.mudianInvoices[id].status = "pending";
            ++queued;
        }
    }
    return {202, Json{{"message", std::to_string(queued) + " فاکتور در صف ارسال قرار گرفت."}}};
}

// Counts invoices by status and lists those that are unsent or rejected. Invoices the tax system
// does not take are left out of both.
Reply overview(Call& call)
{
    const Business& business = *call.business;
    std::map<std::string, std::int64_t> counts{
        {"none", 0}, {"pending", 0}, {"sent", 0}, {"confirmed", 0}, {"rejected", 0}};
    Json items = Json::array();
    for (const auto& [id, invoice] : business.invoicing.invoices) {
        if (!takenByTaxSystem(invoice))
            continue;
        const std::string status = statusOf(business, id);
        ++counts[status];
        // The overview is not paged: every invoice that waits on the user is listed.
        if (status == "none" || status == "rejected") {
            // May be null, in which case the party's name is sent as null.
            const PartyRecord* party = findParty(business, invoice.partyId);
            // The first problem found, as the invoice's card shows it; past the deadline, no count.
            const auto record = business.accounting.mudianInvoices.find(id);
            // Points into the stored record instead of copying the issue. It is null both for an
            // invoice without a record and for a record without issues.
            const MudianIssueRecord* issue =
                record != business.accounting.mudianInvoices.end() && !record->second.issues.empty()
                    ? &record->second.issues.front()
                    : nullptr;
            const std::int64_t left = daysLeft(call.store, business, invoice);
            items.push_back(Json{{"invoice_id", id},
                                 {"number", invoice.number ? Json(*invoice.number) : Json(nullptr)},
                                 {"date", dayText(invoice.date)},
                                 {"total", invoice.total},
                                 {"status", status},
                                 {"party_name", party ? Json(party->name) : Json(nullptr)},
                                 {"label", kStatusLabels.at(status)},
                                 {"message", issue ? Json(issue->message) : Json(nullptr)},
                                 {"fix", issue ? Json(issue->fix) : Json(nullptr)},
                                 {"days_left", left >= 0 ? Json(left) : Json(nullptr)}});
        }
    }
    Json countsJson = Json::object();
    // Written out by name so that a status with no invoices is still sent, as 0.
    for (const char* status : {"none", "pending", "sent", "confirmed", "rejected"})
        countsJson[status] = counts[status];
    // The order inside the braces matters: the entries are evaluated from left to right, so the
    // size is read before the list is moved away. With the two swapped, needs_attention would be
    // 0.
    return dataReply(Json{{"counts", std::move(countsJson)},
                          {"needs_attention", items.size()},
                          {"items", std::move(items)}});
}

} // namespace mudian_routes

// The tax part of an invoice's card, and the answer of sendInvoice. It is null when sending is
// switched off or the invoice is not one the tax system takes; sendInvoice has ruled out both
// before it calls.
Json mudianInvoiceJson(const Business& business, const InvoiceRecord& invoice, Instant now)
{
    using namespace mudian_routes;
    const MudianSettingsRecord& settings = business.accounting.mudian;
    if (!settings.enabled || !takenByTaxSystem(invoice))
        return nullptr;
    const std::string status = statusOf(business, invoice.id);
    const auto found = business.accounting.mudianInvoices.find(invoice.id);
    // Stands for an invoice without a record. The reference below binds to it or to the stored
    // record without a copy, so it must live as long as `record` is used.
    const MudianInvoiceRecord none;
    const MudianInvoiceRecord& record =
        found == business.accounting.mudianInvoices.end() ? none : found->second;

    Json history = Json::array();
    for (const MudianSubmissionRecord& item : record.history)
        history.push_back(Json{{"subject_label", item.subjectLabel},
                               {"status", item.status},
                               {"label", kStatusLabels.at(item.status)},
                               {"tax_id", item.taxId},
                               {"reference_number", textOrNull(item.referenceNumber)},
                               {"sent_at", item.sentAt},
                               {"errors", issuesJson(item.errors)}});
    // The same sum as in daysLeft, but measured from the `now` passed in, because no store is at
    // hand here. A change to the deadline rule has to be made in both places.
    const Day deadline = invoice.date + days(settings.deadlineDays);
    const std::int64_t left = (deadline - localDay(now)).count();
    // The subject label of the latest submission wins over the invoice's own kind once there is a
    // history. can_send repeats the conditions of sendInvoice; enabled is missing from it because
    // a disabled business has already returned null above.
    return Json{{"status", status},
                {"label", kStatusLabels.at(status)},
                {"subject_label",
                 record.history.empty() ? subjectOf(invoice) : record.history.back().subjectLabel},
                {"tax_id", textOrNull(record.taxId)},
                {"due_at", status == "pending" ? Json(instantText(nextNightlySend(settings, now)))
                                               : Json(nullptr)},
                {"deadline_at", instantText(localMoment(deadline, 23, 59))},
                // Past the deadline the tax system takes it no more: no count.
                {"days_left", left >= 0 ? Json(left) : Json(nullptr)},
                {"issues", issuesJson(record.issues)},
                {"warnings", issuesJson(record.warnings)},
                {"can_send", settingsReady(settings) && sendableStatus(status)},
                {"history", std::move(history)},
                {"linked_original_id",
                 invoice.originalInvoiceId ? Json(*invoice.originalInvoiceId) : Json(nullptr)}};
}

// The routes that change something are wrapped in idempotent; the two GET routes only read and are
// not.
void addGeneralMudianRoutes(Routes& routes)
{
    using namespace mudian_routes;
    routes.get("/api/settings/mudian", Access::business, getSettings);
    routes.patch("/api/settings/mudian", Access::business, idempotent(updateSettings));
    routes.post("/api/settings/mudian/key", Access::business, idempotent(createKey));
    routes.post("/api/settings/mudian/certificate", Access::business,
                idempotent(uploadCertificate));
    routes.post("/api/settings/mudian/check", Access::business, idempotent(checkConnection));
    routes.post("/api/mudian/send-all", Access::business, idempotent(sendAll));
    routes.get("/api/mudian/overview", Access::business, overview);
    // The group in the pattern is what sendInvoice reads as call.param(1). Another group placed
    // before it would shift that number.
    routes.post(R"(/api/invoices/(\d+)/mudian/send)", Access::business, idempotent(sendInvoice));
}

} // namespace orvane::standin
