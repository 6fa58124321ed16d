#pragma once

#include "platform/providers/providers.h"
#include "treasury/treasury_account_repository.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

namespace orvane {

// The business's treasury accounts. A failed load leaves the list empty, and says so: pickers
// can then offer the error and a retry instead of asking for a first account.
struct TreasuryAccountList
{
    std::vector<TreasuryAccount> accounts;
    // The message of the last load when it failed; nothing after a load that succeeded.
    std::optional<QString> loadError;

    friend bool operator==(const TreasuryAccountList&, const TreasuryAccountList&) = default;
};

// Loaded on first use and kept; reloaded after account writes, manual transactions and
// transfers. A write that fails reaches the caller and nothing after it runs.
class TreasuryAccountListController : public Notifier<TreasuryAccountList>
{
public:
    // An empty list, with a reload queued right after.
    TreasuryAccountList build(Ref& ref) override;

    // A TreasuryException leaves the list empty with its message; other failures reach the
    // caller.
    QCoro::Task<> reload();

    QCoro::Task<TreasuryAccount> update(qint64 id, TreasuryAccountChange change);
    // Each then reloads the list itself and refreshes the rest of what moved money makes stale
    // (a new account brings its opening balance).
    QCoro::Task<TreasuryAccount> create(TreasuryAccountDraft account);
    QCoro::Task<> recordTransaction(TreasuryTransactionDraft transaction);
    QCoro::Task<> transfer(TreasuryTransferDraft transfer);

private:
    QCoro::Task<> reloadUnawaited();
    std::shared_ptr<TreasuryAccountRepository> repository();
};

} // namespace orvane
