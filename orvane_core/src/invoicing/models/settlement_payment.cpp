/*
 * Builds the rows of a mixed settlement, tells whether a row is ready, and writes it as JSON for
 * the issue request. The two factories fill only the fields of their own kind, and copyWith goes
 * back through them, so a copy cannot pick up the other kind's fields. A caller asks isComplete
 * before toJson, which itself refuses only a cheque without a usable due date.
 */
#include "invoicing/models/settlement_payment.h"

#include "api/wire_enum.h"
#include "invoicing/models/invoice_json_fields.h"

#include <QHashFunctions>

#include <ostream>
#include <stdexcept>

namespace orvane {

SettlementPayment SettlementPayment::treasury(qint64 amount,
                                              std::optional<qint64> treasuryAccountId)
{
    SettlementPayment row;
    row.type = SettlementPaymentType::treasury;
    row.amount = amount;
    row.treasuryAccountId = treasuryAccountId;
    return row;
}

SettlementPayment SettlementPayment::cheque(qint64 amount, QString chequeNumber, QString bankName,
                                            std::optional<QDate> dueDate, QString sayadId)
{
    SettlementPayment row;
    row.type = SettlementPaymentType::cheque;
    row.amount = amount;
    row.chequeNumber = std::move(chequeNumber);
    row.bankName = std::move(bankName);
    row.dueDate = dueDate;
    row.sayadId = std::move(sayadId);
    return row;
}

SettlementPayment SettlementPayment::copyWith(const Changes& changes) const
{
    // The account and the due date are optional in the row as well, so old and new are chosen
    // between as whole optionals. value_or would need a plain fallback, and the row may not have
    // one.
    if (type == SettlementPaymentType::treasury)
        return treasury(changes.amount.value_or(amount),
                        changes.treasuryAccountId ? changes.treasuryAccountId : treasuryAccountId);
    return cheque(changes.amount.value_or(amount), changes.chequeNumber.value_or(chequeNumber),
                  changes.bankName.value_or(bankName), changes.dueDate ? changes.dueDate : dueDate,
                  changes.sayadId.value_or(sayadId));
}

bool SettlementPayment::isComplete() const
{
    if (amount <= 0)
        return false;
    if (type == SettlementPaymentType::treasury)
        return true;
    return !chequeNumber.trimmed().isEmpty() && !bankName.trimmed().isEmpty() &&
           dueDate.has_value();
}

Json SettlementPayment::toJson() const
{
    Json row = Json::object();
    row["type"] = toWire(type).toStdString();
    row["amount"] = amount;
    if (type == SettlementPaymentType::treasury) {
        // An account not chosen yet leaves the key out altogether; it is not sent as null.
        if (treasuryAccountId)
            row["treasury_account_id"] = *treasuryAccountId;
        return row;
    }
    // Must come before the date is formatted: reading an empty optional is undefined, and an
    // invalid QDate gives 0 for each part, which would go out as "0-00-00".
    if (!dueDate || !dueDate->isValid())
        throw std::logic_error("settlement: a cheque row without a due date cannot be sent");
    // Number and bank are written even when blank, unlike the Sayad id below; isComplete is what
    // turns such a row away.
    row["cheque_number"] = chequeNumber.trimmed().toStdString();
    row["bank_name"] = bankName.trimmed().toStdString();
    // The year as it is, month and day in two digits.
    row["due_date"] = QStringLiteral("%1-%2-%3")
                          .arg(dueDate->year())
                          .arg(dueDate->month(), 2, 10, QLatin1Char('0'))
                          .arg(dueDate->day(), 2, 10, QLatin1Char('0'))
                          .toStdString();
    if (const QString sayad = sayadId.trimmed(); !sayad.isEmpty())
        row["sayad_id"] = sayad.toStdString();
    return row;
}

std::size_t qHash(const SettlementPayment& payment, std::size_t seed) noexcept
{
    // Takes in the same fields as the defaulted operator==, with the two optionals chained in
    // through the seed, so equal rows hash alike.
    seed = qHashMulti(seed, static_cast<int>(payment.type), payment.amount, payment.chequeNumber,
                      payment.bankName, payment.sayadId);
    seed = invoicejson::hashOptional(payment.treasuryAccountId, seed);
    return invoicejson::hashOptional(payment.dueDate, seed);
}

// The signature GoogleTest looks for when it prints a value; a missing account or date reads "-".
void PrintTo(const SettlementPayment& payment, std::ostream* out)
{
    *out << "SettlementPayment(" << toWire(payment.type).toStdString() << ", " << payment.amount
         << ", account "
         << (payment.treasuryAccountId ? std::to_string(*payment.treasuryAccountId) : "-")
         << ", cheque '" << payment.chequeNumber.toStdString() << "' '"
         << payment.bankName.toStdString() << "' "
         << (payment.dueDate ? payment.dueDate->toString(Qt::ISODate).toStdString() : "-") << " '"
         << payment.sayadId.toStdString() << "')";
}

} // namespace orvane
