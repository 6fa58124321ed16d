/*
 * Builds the texts by which accounts are shown and searched. An index by id lets the path climb
 * from an account through its parents, and detailWithCode() joins that path to the code and type
 * label, for display and for search alike. The index must cover the ancestors too: one that is
 * missing cuts the path short, and the search then no longer finds the account by the names above
 * it.
 */
#include "accounting/ledger_account_display.h"

#include "formatting/isolated_code.h"

#include <QSet>
#include <QStringList>

namespace orvane {

LedgerAccountIndex ledgerAccountIndex(const std::vector<Account>& accounts)
{
    LedgerAccountIndex index;
    index.reserve(qsizetype(accounts.size()));
    for (const Account& account : accounts)
        index.insert(account.id, account);
    return index;
}

std::optional<QString> ledgerAccountPath(const Account& account, const LedgerAccountIndex& index)
{
    // Starts with the account itself, so one that is its own parent, or whose parents lead back to
    // it, is not listed among its ancestors.
    QSet<qint64> seen{account.id};
    QStringList names;
    std::optional<qint64> parentId = account.parentId;
    while (parentId) {
        if (seen.contains(*parentId))
            break;
        seen.insert(*parentId);
        const auto parent = index.constFind(*parentId);
        if (parent == index.cend())
            break;
        // The climb meets the nearest parent first; prepending puts the root in front, so Cash
        // under Current under Assets gives "Assets ‹ Current".
        names.prepend(parent->name);
        parentId = parent->parentId;
    }
    if (names.isEmpty())
        return std::nullopt;
    return names.join(QStringLiteral(" \u2039 "));
}

namespace {

QString detailWithCode(const QString& code, const Account& account, const LedgerAccountIndex& index)
{
    QStringList parts{code, accountTypeLabel(account.type)};
    if (const std::optional<QString> path = ledgerAccountPath(account, index))
        parts << *path;
    return parts.join(QStringLiteral(" · "));
}

} // namespace

QString ledgerAccountDetail(const Account& account, const LedgerAccountIndex& index)
{
    return detailWithCode(isolatedCode(account.code), account, index);
}

QString ledgerAccountSearchText(const Account& account, const LedgerAccountIndex& index)
{
    // The plain code is used because an isolate mark between the blank and the code would keep a
    // query such as "Cash 101" from matching.
    return account.name + u' ' + detailWithCode(account.code, account, index);
}

std::vector<Account> filterLedgerAccounts(const std::vector<Account>& accounts,
                                          const LedgerAccountIndex& index, const QString& query)
{
    const QString needle = query.trimmed();
    if (needle.isEmpty())
        return accounts;
    std::vector<Account> kept;
    for (const Account& account : accounts) {
        if (ledgerAccountSearchText(account, index).contains(needle, Qt::CaseSensitive))
            kept.push_back(account);
    }
    return kept;
}

} // namespace orvane
