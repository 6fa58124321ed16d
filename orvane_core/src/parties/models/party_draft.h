#pragma once

#include "api/json_read.h"
#include "parties/models/party.h"

#include <QString>

#include <optional>
#include <vector>

namespace orvane {

// What the party form saves. Every field is sent; an absent one as null, which clears it.
struct PartyDraft
{
    PartyType type = PartyType::customer;
    QString name;
    std::optional<QString> nationalId;
    std::optional<QString> economicCode;
    std::optional<QString> postalCode;
    // "individual", "legal", "civil_partnership" or "foreign".
    std::optional<QString> personKind;
    std::optional<QString> phone;
    std::optional<QString> address;
    // Whole rials; nothing means no limit.
    std::optional<qint64> creditLimit;

    // The nine keys in the server's order: type, name, national_id, economic_code, postal_code,
    // person_kind, phone, address, credit_limit.
    Json toJson() const;

    friend bool operator==(const PartyDraft&, const PartyDraft&) = default;
};

// A possible duplicate the server reports after a successful save.
struct PartyWarning
{
    QString message;
    // The parties that look alike.
    std::vector<qint64> partyIds;

    // `message` missing or null reads ""; `party_ids` keeps integers and texts that read as
    // integers, in order, and drops the rest; a `field` that is not a text, or a message or list
    // of another JSON type, throws MalformedAnswer. `field` is not kept.
    static PartyWarning fromJson(const Json& json);

    friend bool operator==(const PartyWarning&, const PartyWarning&) = default;
};

struct PartySaveResult
{
    // As the server sent it back.
    Party party;
    // Empty when the server sent none.
    std::vector<PartyWarning> warnings;

    friend bool operator==(const PartySaveResult&, const PartySaveResult&) = default;
};

} // namespace orvane
