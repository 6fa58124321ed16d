#include "treasury/models/cheque.h"

#include "api/json_read.h"
#include "api/value_hash.h"

#include <array>
#include <utility>

namespace orvane {

namespace {

constexpr std::array kDirections{
    std::pair{ChequeDirection::receivable, "receivable"},
    std::pair{ChequeDirection::payable, "payable"},
    std::pair{ChequeDirection::unknown, "unknown"},
};

constexpr std::array kStatuses{
    std::pair{ChequeStatus::inHand, "in_hand"},
    std::pair{ChequeStatus::deposited, "deposited"},
    std::pair{ChequeStatus::cleared, "cleared"},
    std::pair{ChequeStatus::bounced, "bounced"},
    std::pair{ChequeStatus::transferred, "transferred"},
    std::pair{ChequeStatus::cancelled, "cancelled"},
    std::pair{ChequeStatus::unknown, "unknown"},
};

constexpr std::array kStatusNames{"inHand",      "deposited", "cleared", "bounced",
                                  "transferred", "cancelled", "unknown"};

template<typename Table> auto fromWire(const Table& table, const QString& wire)
{
    for (const auto& [member, value] : table) {
        if (wire == QLatin1String(value))
            return member;
    }
    return table.back().first;
}

template<typename Table, typename Member> QString wireOf(const Table& table, Member member)
{
    for (const auto& [candidate, value] : table) {
        if (candidate == member)
            return QString::fromLatin1(value);
    }
    return QString::fromLatin1(table.back().second);
}

constexpr const char* kApplicationRecord = "cheque invoice application";
constexpr const char* kChequeRecord = "cheque";

} // namespace

ChequeDirection chequeDirectionFromValue(const QString& wire)
{
    return fromWire(kDirections, wire);
}

ChequeStatus chequeStatusFromValue(const QString& wire)
{
    return fromWire(kStatuses, wire);
}

QString toWire(ChequeDirection direction)
{
    return wireOf(kDirections, direction);
}

QString toWire(ChequeStatus status)
{
    return wireOf(kStatuses, status);
}

QString enumText(ChequeDirection direction)
{
    return QStringLiteral("ChequeDirection.") + toWire(direction);
}

QString enumText(ChequeStatus status)
{
    return QStringLiteral("ChequeStatus.") +
           QString::fromLatin1(kStatusNames[static_cast<std::size_t>(status)]);
}

std::ostream& operator<<(std::ostream& out, ChequeDirection direction)
{
    return out << enumText(direction).toStdString();
}

std::ostream& operator<<(std::ostream& out, ChequeStatus status)
{
    return out << enumText(status).toStdString();
}

ChequeInvoiceApplication ChequeInvoiceApplication::fromJson(const Json& json)
{
    using namespace json_read;
    requireObject(json, kApplicationRecord);
    ChequeInvoiceApplication application;
    application.paymentId = requiredInteger(json, kApplicationRecord, "payment_id");
    application.invoiceId = requiredInteger(json, kApplicationRecord, "invoice_id");
    application.invoiceNumber = optionalText(json, kApplicationRecord, "invoice_number");
    application.amount = requiredAmount(json, kApplicationRecord, "amount");
    return application;
}

Cheque Cheque::fromJson(const Json& json)
{
    using namespace json_read;
    requireObject(json, kChequeRecord);
    Cheque cheque;
    cheque.id = requiredInteger(json, kChequeRecord, "id");
    cheque.direction = chequeDirectionFromValue(requiredText(json, kChequeRecord, "direction"));
    cheque.chequeNumber = requiredText(json, kChequeRecord, "cheque_number");
    cheque.bankName = requiredText(json, kChequeRecord, "bank_name");
    cheque.sayadId = optionalText(json, kChequeRecord, "sayad_id");
    cheque.dueDate = requiredDateTime(json, kChequeRecord, "due_date");
    cheque.status = chequeStatusFromValue(requiredText(json, kChequeRecord, "status"));
    cheque.amount = requiredAmount(json, kChequeRecord, "amount");
    cheque.partyId = optionalInteger(json, kChequeRecord, "party_id");
    if (const Json* party = present(json, "party"))
        cheque.party = Party::fromJson(*party);
    cheque.photoUrl = optionalText(json, kChequeRecord, "photo_url");
    cheque.invoiceApplications = json_read::optionalListOf<ChequeInvoiceApplication>(
        json, kChequeRecord, "invoice_applications");
    cheque.unappliedAmount = optionalAmount(json, kChequeRecord, "unapplied_amount");
    return cheque;
}

std::size_t qHash(const ChequeInvoiceApplication& value, std::size_t seed) noexcept
{
    seed = qHashMulti(seed, value.paymentId, value.invoiceId, value.amount);
    return value_hash::hashOptional(value.invoiceNumber, seed);
}

std::size_t qHash(const Cheque& value, std::size_t seed) noexcept
{
    using value_hash::hashOptional;
    seed =
        qHashMulti(seed, value.id, value.chequeNumber, value.bankName, value.dueDate, value.amount);
    seed = value_hash::hashEnum(value.direction, seed);
    seed = value_hash::hashEnum(value.status, seed);
    seed = hashOptional(value.sayadId, seed);
    seed = hashOptional(value.partyId, seed);
    seed = hashOptional(value.party, seed);
    seed = hashOptional(value.photoUrl, seed);
    seed = value_hash::hashList(value.invoiceApplications, seed);
    return hashOptional(value.unappliedAmount, seed);
}

} // namespace orvane
