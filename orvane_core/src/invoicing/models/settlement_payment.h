#pragma once

#include "api/wire_enum.h"
#include "platform/http/json_fwd.h"

#include <QDate>
#include <QString>

#include <cstddef>
#include <iosfwd>
#include <optional>

namespace orvane {

// Wire values: "treasury", "cheque".
enum class SettlementPaymentType { treasury, cheque };

// The wire table, read by toWire, debugName and the stream operator.
template<> struct WireNames<SettlementPaymentType>
{
    // Only written: no answer carries it.
    static constexpr auto wire = wireEnum<SettlementPaymentType>(
        "SettlementPaymentType", SettlementPaymentType::treasury,
        {{SettlementPaymentType::treasury, "treasury"}, {SettlementPaymentType::cheque, "cheque"}});
};

// One row of a mixed settlement made when an invoice is issued: money into or out of a cash or
// bank account, or a cheque. Rows live only in the open form and travel only with the issue
// request, never with a draft.
struct SettlementPayment
{
    SettlementPaymentType type = SettlementPaymentType::treasury;
    // The row's share of the invoice total, in rials.
    qint64 amount = 0;
    // Treasury rows: the account, nothing until one is chosen. Never set on cheque rows.
    std::optional<qint64> treasuryAccountId;
    // Cheque rows only; empty on treasury rows.
    QString chequeNumber;
    QString bankName;
    std::optional<QDate> dueDate;
    // Optional even on cheque rows (empty when not given).
    QString sayadId;

    static SettlementPayment treasury(qint64 amount,
                                      std::optional<qint64> treasuryAccountId = std::nullopt);
    static SettlementPayment cheque(qint64 amount, QString chequeNumber = {}, QString bankName = {},
                                    std::optional<QDate> dueDate = std::nullopt,
                                    QString sayadId = {});

    // What copyWith replaces; a value left as nothing keeps the old one, so no field can be
    // cleared this way.
    struct Changes
    {
        std::optional<qint64> amount;
        std::optional<qint64> treasuryAccountId;
        std::optional<QString> chequeNumber;
        std::optional<QString> bankName;
        std::optional<QDate> dueDate;
        std::optional<QString> sayadId;
    };

    // A row of the same kind: a cheque row never takes an account, and a treasury row takes only
    // the amount and the account and comes back without cheque details.
    SettlementPayment copyWith(const Changes& changes) const;

    // Above 0, and for a cheque also a number, a bank (not blank) and a due date. A treasury row
    // needs no account.
    bool isComplete() const;

    // One element of the issue request's `payments`. Texts are sent trimmed; a cheque's Sayad id
    // only when not blank; an account only when set. Throws std::logic_error for a cheque
    // without a due date: send only complete rows.
    Json toJson() const;

    friend bool operator==(const SettlementPayment&, const SettlementPayment&) = default;
};

std::size_t qHash(const SettlementPayment& payment, std::size_t seed = 0) noexcept;
void PrintTo(const SettlementPayment& payment, std::ostream* out);

} // namespace orvane
