/*
 * Maps a party type to its Persian label; with no default case, a value outside the enum also gets
 * the fallback text.
 */
#include "parties/models/party_type_label.h"

namespace orvane {

QString partyTypeLabel(PartyType type)
{
    switch (type) {
    case PartyType::customer:
        return QStringLiteral("مشتری");
    case PartyType::supplier:
        return QStringLiteral("تأمین‌کننده");
    case PartyType::both:
        return QStringLiteral("مشتری/تأمین‌کننده");
    case PartyType::unknown:
        break;
    }
    return QStringLiteral("نامشخص");
}

} // namespace orvane
