#pragma once

#include "accounting/models/account.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace orvane {

using LedgerAccountIndex = QHash<qint64, Account>;

// Accounts by id; a later account with the same id replaces an earlier one.
LedgerAccountIndex ledgerAccountIndex(const std::vector<Account>& accounts);

// The names of the account's ancestors, root first, joined by " ‹ "; nothing at the top. The
// walk stops at an ancestor missing from the index and at an id seen before, so a chart whose
// parents form a loop still ends.
std::optional<QString> ledgerAccountPath(const Account& account, const LedgerAccountIndex& index);

// The code (isolated, so it reads left to right), the type label and the path when there is one,
// joined by " · ".
QString ledgerAccountDetail(const Account& account, const LedgerAccountIndex& index);

// What a search looks in: the name, a blank and the detail as typed, without the isolate marks.
QString ledgerAccountSearchText(const Account& account, const LedgerAccountIndex& index);

// The offered accounts whose name, a blank and detail contain the query (trimmed) exactly as
// typed: no case folding, no digit conversion. An empty query keeps them all, in their order.
std::vector<Account> filterLedgerAccounts(const std::vector<Account>& accounts,
                                          const LedgerAccountIndex& index, const QString& query);

} // namespace orvane
