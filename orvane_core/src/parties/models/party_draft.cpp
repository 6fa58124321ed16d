#include "parties/models/party_draft.h"

#include "parties/models/party_json.h"

namespace orvane {

namespace {

Json draftTextOrNull(const std::optional<QString>& text)
{
    return text ? Json(text->toStdString()) : Json(nullptr);
}

} // namespace

Json PartyDraft::toJson() const
{
    Json body = Json::object();
    body["type"] = toWire(type).toStdString();
    body["name"] = name.toStdString();
    body["national_id"] = draftTextOrNull(nationalId);
    body["economic_code"] = draftTextOrNull(economicCode);
    body["postal_code"] = draftTextOrNull(postalCode);
    body["person_kind"] = draftTextOrNull(personKind);
    body["phone"] = draftTextOrNull(phone);
    body["address"] = draftTextOrNull(address);
    body["credit_limit"] = creditLimit ? Json(*creditLimit) : Json(nullptr);
    return body;
}

PartyWarning PartyWarning::fromJson(const Json& json)
{
    using namespace party_json;
    if (!json.is_object())
        typeFailure("a warning must be an object", json);
    optionalText(json, "field");
    PartyWarning warning;
    warning.message = optionalText(json, "message").value_or(QString());
    if (const Json* ids = present(json, "party_ids")) {
        if (!ids->is_array())
            typeFailure("party_ids must be a list", *ids);
        for (const Json& id : *ids) {
            // A number's text only reads as an integer when the number is one; a float such as
            // 3.0 writes "3.0" and is dropped like any other entry that is not an id.
            std::optional<qint64> kept;
            if (id.is_number_integer() || id.is_string())
                kept = json_read::integerFromText(textOf(id).toStdString());
            if (kept)
                warning.partyIds.push_back(*kept);
        }
    }
    return warning;
}

} // namespace orvane
