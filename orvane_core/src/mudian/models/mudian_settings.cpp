/*
 * Turns the JSON of the tax-system answers into settings, setup steps, attention items and status
 * counts. Each fromJson first requires an object, then reads it key by key, and nested lists are
 * read as records of their own type. Missing values fall back to a default or stay empty. Some
 * keys are read only so that a wrong type is rejected, and their values are dropped.
 */
#include "mudian/models/mudian_settings.h"

#include "api/error_body.h"
#include "api/json_read.h"

namespace orvane {

namespace {

using json_read::Integer;

// Missing and false look the same to the caller. `lastCheckOk` is read with optionalBool instead,
// which keeps them apart.
bool flag(const Json& json, const char* record, const char* key, bool fallback = false)
{
    return json_read::optionalBool(json, record, key).value_or(fallback);
}

} // namespace

MudianStep MudianStep::fromJson(const Json& json)
{
    constexpr const char* record = "tax-system step";
    json_read::requireObject(json, record);
    MudianStep step;
    step.key = json_read::optionalText(json, record, "key").value_or(QString());
    step.done = flag(json, record, "done");
    // The result is dropped on purpose: a label of the wrong type still rejects the step.
    json_read::optionalText(json, record, "label");
    return step;
}

MudianSettings MudianSettings::fromJson(const Json& json)
{
    using namespace json_read;
    constexpr const char* record = "tax-system settings";
    requireObject(json, record);
    MudianSettings settings;
    settings.enabled = flag(json, record, "enabled");
    // The fallback is the field's own initial value, so a missing mode reads as a dry run and not
    // as live. Other text is kept as it comes, and isLive() is true only for an exact "live".
    settings.mode = optionalText(json, record, "mode").value_or(settings.mode);
    settings.steps = json_read::optionalListOf<MudianStep>(json, record, "steps");
    settings.fiscalId = optionalText(json, record, "fiscal_id");
    settings.economicCode = optionalText(json, record, "economic_code");
    settings.hasKey = flag(json, record, "has_key");
    settings.hasCertificate = flag(json, record, "has_certificate");
    settings.certificateExpired = flag(json, record, "certificate_expired");
    settings.certificateExpiresSoon = flag(json, record, "certificate_expires_soon");
    settings.csr = optionalText(json, record, "csr");
    // A missing object reads as an empty one, which leaves the fields taken from it unset without
    // a separate check.
    const Json& lastCheck = json_read::objectOrEmpty(json, record, "last_check");
    settings.lastCheckOk = optionalBool(lastCheck, record, "ok");
    settings.lastCheckMessage = optionalText(lastCheck, record, "message");
    const Json& defaults = json_read::objectOrEmpty(json, record, "defaults");
    settings.defaultOrganizationName = optionalText(defaults, record, "organization_name");
    settings.defaultNationalId = optionalText(defaults, record, "national_id");
    settings.defaultEconomicCode = optionalText(defaults, record, "economic_code");
    // The 7 repeats the field's initial value in the struct, so change both together. A decimal
    // such as 7.9 is stored as 7.
    settings.deadlineDays =
        optionalInteger(json, record, "deadline_days", Integer::truncated).value_or(7);
    settings.sendTime = optionalText(json, record, "send_time").value_or(settings.sendTime);
    // Read for its type only; `certificate_expires_at` and `last_check.at` are lenient dates,
    // which nothing can break.
    optionalBool(json, record, "ready");
    return settings;
}

MudianAttentionItem MudianAttentionItem::fromJson(const Json& json)
{
    using namespace json_read;
    constexpr const char* record = "tax-system attention item";
    requireObject(json, record);
    MudianAttentionItem item;
    item.invoiceId = requiredInteger(json, record, "invoice_id", Integer::truncated);
    // The number may come as text or as a JSON number; a missing one becomes an empty string.
    const Json* shown = present(json, "number");
    item.number = shown ? errorTextOf(*shown) : QString();
    item.status = optionalText(json, record, "status").value_or(QString());
    item.partyName = optionalText(json, record, "party_name");
    item.label = optionalText(json, record, "label");
    item.message = optionalText(json, record, "message");
    item.fix = optionalText(json, record, "fix");
    item.daysLeft = optionalInteger(json, record, "days_left", Integer::truncated);
    requiredDateTime(json, record, "date"); // must be there and parse; not kept
    // A total that is present must be a number, although it is not kept.
    if (const Json* total = present(json, "total"))
        json_read::number(*total, record, "total");
    return item;
}

qint64 MudianOverview::countOf(const QString& status) const
{
    // A linear search, since the pairs keep the body's order and are not indexed. An unlisted
    // status and one reported as 0 both give 0.
    for (const auto& [name, count] : counts) {
        if (name == status)
            return count;
    }
    return 0;
}

MudianOverview MudianOverview::fromJson(const Json& json)
{
    using namespace json_read;
    constexpr const char* record = "tax-system overview";
    requireObject(json, record);
    MudianOverview overview;
    const Json& counts = json_read::objectOrEmpty(json, record, "counts");
    // Status names are not checked against a list, so a new one is kept and countOf can find it.
    for (const auto& [status, count] : counts.items())
        overview.counts.emplace_back(QString::fromStdString(status),
                                     integer(count, record, "counts", Integer::truncated));
    overview.items = json_read::optionalListOf<MudianAttentionItem>(json, record, "items");
    return overview;
}

} // namespace orvane
