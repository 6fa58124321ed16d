#pragma once

#include "accounting/chart_of_accounts_exception.h"
#include "accounting/models/account.h"
#include "api/state_shape.h"
#include "auth/business_value_controller.h"
#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace orvane {

struct ChartOfAccountsLoading
{
    friend bool operator==(const ChartOfAccountsLoading&, const ChartOfAccountsLoading&) = default;
};

struct ChartOfAccountsLoaded
{
    std::vector<Account> accounts; // flat, in the server's order

    friend bool operator==(const ChartOfAccountsLoaded&, const ChartOfAccountsLoaded&) = default;
};

struct ChartOfAccountsError
{
    QString message;

    friend bool operator==(const ChartOfAccountsError&, const ChartOfAccountsError&) = default;
};

using ChartOfAccountsState =
    std::variant<ChartOfAccountsLoading, ChartOfAccountsLoaded, ChartOfAccountsError>;

using ChartOfAccountsShape = StateShape<ChartOfAccountsLoading, ChartOfAccountsLoaded,
                                        ChartOfAccountsError, ChartOfAccountsException>;

// The whole chart of the active business, for every screen and form that offers accounts. A
// change of business starts over with a load for the new one, and only the latest load sets the
// state, so no account of another business is shown or posted. Without an active business it
// stays loading and sends nothing.
class ChartOfAccountsController : public BusinessValueController<ChartOfAccountsShape>
{
public:
    ChartOfAccountsState build(Ref& ref) override { return loadForActiveBusiness(ref); }

    // Each calls the client and, when it succeeded, awaits a reload. A failure reaches the caller
    // before any reload, with the state as it was.
    QCoro::Task<> createAccount(QString code, QString name, std::optional<QString> nameEn,
                                std::optional<qint64> parentId, std::optional<AccountType> type);
    QCoro::Task<> updateAccount(qint64 id, std::optional<QString> code,
                                std::optional<bool> isActive, std::optional<QString> name,
                                std::optional<QString> nameEn);
    QCoro::Task<> deleteAccount(qint64 id);
    QCoro::Task<> bootstrapAccounts(std::optional<BusinessCategory> category,
                                    std::optional<QDate> fiscalYearStart);

protected:
    QCoro::Task<ChartOfAccountsLoaded> fetch() override;
};

} // namespace orvane
