#pragma once

#include "parties/models/party.h"

#include <QString>

namespace orvane {

// "مشتری", "تأمین‌کننده", "مشتری/تأمین‌کننده" or "نامشخص": the same wherever a party's type
// is shown or chosen.
QString partyTypeLabel(PartyType type);

} // namespace orvane
