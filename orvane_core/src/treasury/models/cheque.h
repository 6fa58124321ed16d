#pragma once

#include "api/wire_enum.h"
#include "parties/models/party.h"
#include "platform/http/json.h"

#include <QDateTime>
#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

namespace orvane {

// Who holds the cheque's claim: received from a party, or issued to one.
enum class ChequeDirection { receivable, payable, unknown };

// Where a cheque stands; the server moves it, the client never does.
enum class ChequeStatus { inHand, deposited, cleared, bounced, transferred, cancelled, unknown };

// The wire tables, read by toWire, fromWire, findWire, debugName ("ChequeStatus.inHand") and the
// stream operator; an exact, case-sensitive, untrimmed match, anything else reads as `unknown`.
template<> struct WireNames<ChequeDirection>
{
    static constexpr auto wire =
        wireEnum<ChequeDirection>("ChequeDirection", ChequeDirection::unknown,
                                  {{ChequeDirection::receivable, "receivable"},
                                   {ChequeDirection::payable, "payable"},
                                   {ChequeDirection::unknown, "unknown"}});
};

template<> struct WireNames<ChequeStatus>
{
    static constexpr auto wire =
        wireEnum<ChequeStatus>("ChequeStatus", ChequeStatus::unknown,
                               {{ChequeStatus::inHand, "in_hand", "inHand"},
                                {ChequeStatus::deposited, "deposited"},
                                {ChequeStatus::cleared, "cleared"},
                                {ChequeStatus::bounced, "bounced"},
                                {ChequeStatus::transferred, "transferred"},
                                {ChequeStatus::cancelled, "cancelled"},
                                {ChequeStatus::unknown, "unknown"}});
};

// The part of a cheque's amount applied to one invoice.
struct ChequeInvoiceApplication
{
    // The invoice payment entry that records the application.
    qint64 paymentId = 0;
    qint64 invoiceId = 0;
    std::optional<QString> invoiceNumber;
    qint64 amount = 0;

    static ChequeInvoiceApplication fromJson(const Json& json);

    friend bool operator==(const ChequeInvoiceApplication&,
                           const ChequeInvoiceApplication&) = default;
};

// One cheque as the server returns it. Amounts are whole rials.
struct Cheque
{
    qint64 id = 0;
    ChequeDirection direction = ChequeDirection::unknown;
    QString chequeNumber;
    QString bankName;
    // The national cheque registry number printed on the cheque.
    std::optional<QString> sayadId;
    // A bare date is local midnight; a date-time with a zone is that instant.
    QDateTime dueDate;
    ChequeStatus status = ChequeStatus::unknown;
    qint64 amount = 0;
    // The id and the nested party are independent: either may come without the other.
    std::optional<qint64> partyId;
    std::optional<Party> party;
    std::optional<QString> photoUrl;
    // In the order given; empty when missing or null.
    std::vector<ChequeInvoiceApplication> invoiceApplications;
    // The part of the amount not yet applied to invoices.
    std::optional<qint64> unappliedAmount;

    // Strict: a required key missing or null, or any value of another JSON type (digits sent as
    // text, a fraction for an integer), throws MalformedAnswer. Unlisted enum texts read unknown.
    static Cheque fromJson(const Json& json);

    friend bool operator==(const Cheque&, const Cheque&) = default;
};

std::size_t qHash(const ChequeInvoiceApplication& value, std::size_t seed = 0) noexcept;
std::size_t qHash(const Cheque& value, std::size_t seed = 0) noexcept;

} // namespace orvane
