/*
 * Writes the party form as the JSON body of a save and reads back the warnings that come with the
 * answer. The two directions differ in strictness: the body has a fixed set of keys, while a
 * warning tolerates missing keys and skips list entries that are not ids.
 */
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
    // Tests whether a limit is set, not its value: a limit of 0 is sent as 0, and only an absent
    // one as null.
    body["credit_limit"] = creditLimit ? Json(*creditLimit) : Json(nullptr);
    return body;
}

PartyWarning PartyWarning::fromJson(const Json& json)
{
    using namespace party_json;
    requireObject(json, "a warning");
    optionalText(json, "field");
    PartyWarning warning;
    warning.message = optionalText(json, "message").value_or(QString());
    if (const Json* ids = present(json, "party_ids")) {
        for (const Json& id : json_read::list(*ids, "party", "party_ids")) {
            // An integer, or a text holding one; a float such as 3.0 is dropped like any other
            // entry that is not an id.
            std::optional<qint64> kept = json_read::integerIfInteger(&id);
            // A text entry left `kept` empty above, so this overwrites nothing. The list [7, "12",
            // 3.0, "x"] ends as 7 and 12.
            if (const auto text = json_read::textIfText(&id))
                kept = json_read::integerFromText(text->toStdString());
            if (kept)
                warning.partyIds.push_back(*kept);
        }
    }
    return warning;
}

} // namespace orvane
