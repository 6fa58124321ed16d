#pragma once

#include "accounting/models/account.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace orvane {

class HubApiClient;

// The chart of accounts at "/api/accounts". A failed request throws ChartOfAccountsException; an
// answer of another shape throws MalformedAnswer. The writes carry no key of their own: the
// client's chain gives each a fresh one.
class ChartOfAccountsRepository
{
public:
    explicit ChartOfAccountsRepository(std::shared_ptr<HubApiClient> client);

    // The whole chart as one flat list, in the server's order.
    QCoro::Task<std::vector<Account>> listAccounts();
    // `parent_id` is always sent (null at the top); `type` and `name_en` only when given.
    QCoro::Task<Account> createAccount(QString code, QString name, std::optional<QString> nameEn,
                                       std::optional<qint64> parentId,
                                       std::optional<AccountType> type);
    // Only what is given is sent; with nothing given the body is an empty object. An empty
    // English name is a value: it clears the name.
    QCoro::Task<Account> updateAccount(qint64 id, std::optional<QString> code,
                                       std::optional<bool> isActive, std::optional<QString> name,
                                       std::optional<QString> nameEn);
    QCoro::Task<> deleteAccount(qint64 id);
    QCoro::Task<ChartOfAccountsBootstrapOptions> fetchBootstrapOptions();
    // Each value only when given; the start date as formatApiDate writes it.
    QCoro::Task<std::vector<Account>> bootstrapAccounts(std::optional<BusinessCategory> category,
                                                        std::optional<QDate> fiscalYearStart);

private:
    std::shared_ptr<HubApiClient> m_client;
};

} // namespace orvane
