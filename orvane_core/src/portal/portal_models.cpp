/*
 * Turns the portal's JSON answers into typed records. Each fromJson first insists on an object
 * through objectOf, then reads its fields, handing nested records to their own parsers, so an
 * account detail pulls in a balance, statement rows, open invoices and an answer. Fields a record
 * cannot do without go through the required readers; the rest go through optional ones, several of
 * which fall back to 0 or false. Some values are read only to check their shape. Nothing is kept
 * between calls.
 */
#include "portal/portal_models.h"

#include "api/wire_enum.h"

#include <cmath>
#include <limits>

namespace orvane {
namespace {

// Passed to the json_read calls as the record's name, so all the parsers below share one label;
// the field or object name passed beside it tells them apart.
constexpr const char* kPortalRecord = "portal answer";

// Gives back a reference, not a copy, and the parsers hold it while they read their fields.
const Json& objectOf(const Json& json, const char* what)
{
    return json_read::object(json, kPortalRecord, what);
}

} // namespace

// One table serves both reading and writing, so a new direction needs its row here for either way
// to know it.
constexpr auto kBalanceDirectionWire =
    wireTable<PortalBalanceDirection>({{PortalBalanceDirection::partyOwes, "party_owes"},
                                       {PortalBalanceDirection::businessOwes, "business_owes"},
                                       {PortalBalanceDirection::settled, "settled"}});

PortalBalanceDirection portalBalanceDirectionFromApi(const Json& value)
{
    return kBalanceDirectionWire.read(value, PortalBalanceDirection::settled);
}

QString toWire(PortalBalanceDirection direction)
{
    return kBalanceDirectionWire.write(direction);
}

PortalBalance PortalBalance::fromJson(const Json& json)
{
    const Json& object = objectOf(json, "balance");
    PortalBalance balance;
    // Any number, truncated; one beyond 64 bits is refused rather than cut to the limit.
    balance.net =
        json_read::requiredInteger(object, kPortalRecord, "net", json_read::Integer::truncated);
    // net and direction are read independently. A missing direction becomes settled right here,
    // whatever net says, while a present one goes through the wire table.
    const auto direction = object.find("direction");
    balance.direction = direction == object.end() ? PortalBalanceDirection::settled
                                                  : portalBalanceDirectionFromApi(*direction);
    return balance;
}

PortalAnswer PortalAnswer::fromJson(const Json& json)
{
    const Json& object = objectOf(json, "confirmation");
    PortalAnswer answer;
    answer.status = json_read::requiredText(object, kPortalRecord, "status");
    answer.at = json_read::requiredDateTime(object, kPortalRecord, "at");
    // An answer without this flag counts as not stale.
    answer.stale = json_read::optionalBool(object, kPortalRecord, "stale").value_or(false);
    return answer;
}

PortalAccountSummary PortalAccountSummary::fromJson(const Json& json)
{
    const Json& object = objectOf(json, "account");
    PortalAccountSummary account;
    account.id = json_read::requiredText(object, kPortalRecord, "id");
    account.shopName = json_read::requiredText(object, kPortalRecord, "shop_name");
    account.balance =
        PortalBalance::fromJson(json_read::required(object, kPortalRecord, "balance"));
    // Unlike the fields above, the confirmation is not demanded: an account may come without an
    // answer.
    account.answer = json_read::recordIfObject<PortalAnswer>(object, "confirmation");
    return account;
}

// The key "confirmation" has two shapes. This one, nested in a party's portal, reads a note and
// demands a numeric balance; PortalAnswer, nested in the account records, reads a stale flag
// instead and asks for no balance.
PortalConfirmation PortalConfirmation::fromJson(const Json& json)
{
    const Json& object = objectOf(json, "confirmation");
    PortalConfirmation confirmation;
    confirmation.status = json_read::requiredText(object, kPortalRecord, "status");
    confirmation.at = json_read::requiredDateTime(object, kPortalRecord, "at");
    confirmation.note = json_read::optionalText(object, kPortalRecord, "note");
    // Checked for its kind, not kept.
    json_read::number(json_read::required(object, kPortalRecord, "balance"), kPortalRecord,
                      "balance");
    return confirmation;
}

PartyPortal PartyPortal::fromJson(const Json& json)
{
    const Json& object = objectOf(json, "portal");
    PartyPortal portal;
    // This is the one field a portal must have; all the others may be missing.
    portal.enabled = json_read::requiredBool(object, kPortalRecord, "enabled");
    portal.link = json_read::optionalText(object, kPortalRecord, "link");
    portal.phone = json_read::optionalText(object, kPortalRecord, "phone");
    // A missing count becomes 0, so it cannot be told apart afterwards from a link that was never
    // viewed.
    portal.viewCount = json_read::optionalInteger(object, kPortalRecord, "view_count",
                                                  json_read::Integer::truncated)
                           .value_or(0);
    portal.lastViewedAt = json_read::optionalDateTime(object, kPortalRecord, "last_viewed_at");
    portal.lastInvitedAt = json_read::optionalDateTime(object, kPortalRecord, "last_invited_at");
    portal.lastInviteChannel =
        json_read::optionalText(object, kPortalRecord, "last_invite_channel");
    // The absence of a status is kept here, and both controllers that send an invitation treat it
    // as a message that did not go.
    portal.lastInviteStatus = json_read::optionalText(object, kPortalRecord, "last_invite_status");
    portal.confirmation = json_read::recordIfObject<PortalConfirmation>(object, "confirmation");
    portal.thankYouOptedOut =
        json_read::optionalBool(object, kPortalRecord, "thank_you_opted_out").value_or(false);
    // Absent and null are both accepted. The pointer is tested before is_null() is called on it,
    // and the number itself is dropped after the check.
    if (const Json* count = json_read::present(object, "invite_count"); count && !count->is_null())
        json_read::number(*count, kPortalRecord, "invite_count");
    return portal;
}

BulkInviteSummary BulkInviteSummary::fromJson(const Json& json)
{
    const Json& object = objectOf(json, "bulk invitation");
    // Counts read through this helper are 0 when the server leaves them out, whereas eligible and
    // requested must be there.
    const auto count = [](const Json& from, const char* key) {
        return json_read::optionalInteger(from, kPortalRecord, key, json_read::Integer::truncated)
            .value_or(0);
    };
    BulkInviteSummary summary;
    summary.eligible = json_read::requiredInteger(object, kPortalRecord, "eligible",
                                                  json_read::Integer::truncated);
    const Json* skipped = json_read::present(object, "skipped");
    // With skipped absent or null, the three counts inside it keep the values the summary was
    // created with. Anything else has to be an object.
    if (skipped && !skipped->is_null()) {
        const Json& kinds = objectOf(*skipped, "skipped");
        summary.noMobile = count(kinds, "no_mobile");
        summary.inactive = count(kinds, "inactive");
        summary.notFound = count(kinds, "not_found");
    }
    summary.estimatedCostToman = count(object, "estimated_cost_toman");
    // An answer without queued gives the same 0 as one that says nothing was queued.
    summary.queued = count(object, "queued");
    // Checked for its kind, not kept.
    json_read::number(json_read::required(object, kPortalRecord, "requested"), kPortalRecord,
                      "requested");
    return summary;
}

namespace {

// A scalar held in its text form (document numbers come as numbers or texts).
QString portalScalarText(const Json& object, const char* key)
{
    const Json& value = json_read::required(object, kPortalRecord, key);
    // Numbers, texts and booleans pass on to lenientText. For an object or array, fail has to
    // leave the function, as nothing else keeps the value from the conversion below.
    if (value.is_object() || value.is_array())
        json_read::fail(kPortalRecord, key, "is not a scalar");
    return json_read::lenientText(value);
}

// Amounts follow the same rule as a balance's net: the key must be there and a fraction is cut
// off, so 1250.9 is kept as 1250.
qint64 portalAmount(const Json& object, const char* key)
{
    return json_read::requiredInteger(object, kPortalRecord, key, json_read::Integer::truncated);
}

} // namespace

PortalStatementRow PortalStatementRow::fromJson(const Json& json)
{
    const Json& object = objectOf(json, "statement row");
    PortalStatementRow row;
    row.date = json_read::requiredDateTime(object, kPortalRecord, "date");
    row.number = portalScalarText(object, "number");
    // The description is the only part of a row that may be missing.
    row.description = json_read::optionalText(object, kPortalRecord, "description");
    row.debit = portalAmount(object, "debit");
    row.credit = portalAmount(object, "credit");
    row.balance = portalAmount(object, "balance");
    return row;
}

PortalOpenInvoice PortalOpenInvoice::fromJson(const Json& json)
{
    const Json& object = objectOf(json, "open invoice");
    PortalOpenInvoice invoice;
    invoice.number = portalScalarText(object, "number");
    invoice.type = json_read::requiredText(object, kPortalRecord, "type");
    invoice.date = json_read::requiredDateTime(object, kPortalRecord, "date");
    invoice.dueDate = json_read::optionalDateTime(object, kPortalRecord, "due_date");
    invoice.outstanding = portalAmount(object, "outstanding");
    // No value_or(0) here, unlike the counts elsewhere, so a missing number of days is not turned
    // into an invoice that is 0 days overdue.
    invoice.daysOverdue = json_read::optionalInteger(object, kPortalRecord, "days_overdue",
                                                     json_read::Integer::truncated);
    return invoice;
}

PortalAccountDetail PortalAccountDetail::fromJson(const Json& json)
{
    const Json& object = objectOf(json, "account");
    PortalAccountDetail account;
    // Checked for their kinds, not kept.
    json_read::requiredText(object, kPortalRecord, "id");
    // The shop's fields are read from this nested object, not from the top level, and its phone
    // may be missing.
    const Json& shop = json_read::requiredObject(object, kPortalRecord, "shop");
    account.shopName = json_read::requiredText(shop, kPortalRecord, "name");
    account.shopPhone = json_read::optionalText(shop, kPortalRecord, "phone");
    json_read::optionalText(shop, kPortalRecord, "address");
    json_read::requiredText(json_read::requiredObject(object, kPortalRecord, "party"),
                            kPortalRecord, "name");
    account.unit = json_read::requiredText(object, kPortalRecord, "unit");
    account.balance =
        PortalBalance::fromJson(json_read::required(object, kPortalRecord, "balance"));
    // The period object itself must be present, but its days may be left out, which gives 0.
    account.periodDays =
        json_read::optionalInteger(json_read::requiredObject(object, kPortalRecord, "period"),
                                   kPortalRecord, "days", json_read::Integer::truncated)
            .value_or(0);
    // Rows and the truncated flag sit inside statement, while open_invoices below is read from the
    // top level. Both lists must be present, and a missing flag means the statement was not cut.
    const Json& statement = json_read::requiredObject(object, kPortalRecord, "statement");
    account.statementRows =
        json_read::requiredListOf<PortalStatementRow>(statement, kPortalRecord, "rows");
    account.truncated =
        json_read::optionalBool(statement, kPortalRecord, "truncated").value_or(false);
    account.openInvoices =
        json_read::requiredListOf<PortalOpenInvoice>(object, kPortalRecord, "open_invoices");
    account.answer = json_read::recordIfObject<PortalAnswer>(object, "confirmation");
    return account;
}

} // namespace orvane
