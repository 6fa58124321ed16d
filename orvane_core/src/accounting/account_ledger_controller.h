#pragma once

#include "accounting/models/journal.h"
#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QString>

#include <optional>

namespace orvane {

// What the ledger screen shows: the span asked for, the last ledger that loaded (kept while
// another span loads, so the title keeps the account's name), the last failure's message.
struct AccountLedgerState
{
    std::optional<QDate> from;
    std::optional<QDate> to;
    std::optional<AccountLedger> ledger;
    std::optional<QString> error;
    bool loading = true;

    friend bool operator==(const AccountLedgerState&, const AccountLedgerState&) = default;
};

// The ledger of one account over an optional span of dates. A load starts for every change of
// the span, even while another runs; only the answer for the span asked for last reaches the
// state, whatever order the answers come back in.
class AccountLedgerController : public FamilyNotifier<AccountLedgerState, qint64>
{
public:
    explicit AccountLedgerController(qint64 accountId) : m_accountId(accountId) {}

    AccountLedgerState build(Ref& ref) override;

    // Loads the span as it stands (the retry).
    QCoro::Task<> reload();
    // Sets the span and loads it; a date left out is not sent.
    QCoro::Task<> setSpan(std::optional<QDate> from, std::optional<QDate> to);

    qint64 accountId() const { return m_accountId; }

private:
    QCoro::Task<> load();

    qint64 m_accountId;
    quint64 m_generation = 0;
};

} // namespace orvane
