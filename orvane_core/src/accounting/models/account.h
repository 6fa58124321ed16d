#pragma once

#include "accounting/models/business_category.h"
#include "api/wire_enum.h"
#include "platform/http/json_fwd.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

namespace orvane {

// Depth in the four-level chart, from the top.
enum class AccountLevel { group, general, sub, detail, unknown };
enum class AccountType { asset, liability, equity, revenue, expense, unknown };
enum class NormalBalance { debit, credit, unknown };

// The wire tables, read by toWire, fromWire, findWire, debugName and the stream operator. An
// exact, case-sensitive match of the wire value; any other text reads as `unknown`.
template<> struct WireNames<AccountLevel>
{
    static constexpr auto wire = wireEnum<AccountLevel>("AccountLevel", AccountLevel::unknown,
                                                        {{AccountLevel::group, "group"},
                                                         {AccountLevel::general, "general"},
                                                         {AccountLevel::sub, "sub"},
                                                         {AccountLevel::detail, "detail"},
                                                         {AccountLevel::unknown, "unknown"}});
};

template<> struct WireNames<AccountType>
{
    static constexpr auto wire = wireEnum<AccountType>("AccountType", AccountType::unknown,
                                                       {{AccountType::asset, "asset"},
                                                        {AccountType::liability, "liability"},
                                                        {AccountType::equity, "equity"},
                                                        {AccountType::revenue, "revenue"},
                                                        {AccountType::expense, "expense"},
                                                        {AccountType::unknown, "unknown"}});
};

template<> struct WireNames<NormalBalance>
{
    static constexpr auto wire = wireEnum<NormalBalance>("NormalBalance", NormalBalance::unknown,
                                                         {{NormalBalance::debit, "debit"},
                                                          {NormalBalance::credit, "credit"},
                                                          {NormalBalance::unknown, "unknown"}});
};

QString accountLevelLabel(AccountLevel level);
QString accountTypeLabel(AccountType type);

// The level the account form presents for a new account: a group at the top, one level below
// the parent for a child (a detail parent, or one of unknown level, gives detail).
AccountLevel levelForNewAccount(std::optional<AccountLevel> parentLevel);

// One account of the chart. Read strictly: a required key that is missing or null, or any value
// of another JSON type, throws MalformedAnswer.
struct Account
{
    qint64 id = 0;
    std::optional<qint64> parentId; // none at the top
    AccountLevel level = AccountLevel::unknown;
    AccountType type = AccountType::unknown;
    QString code;
    QString name;
    std::optional<QString> nameEn;
    NormalBalance normalBalance = NormalBalance::unknown;
    bool isPostable = false;
    bool isActive = false;
    QString currency;

    static Account fromJson(const Json& json);

    friend bool operator==(const Account&, const Account&) = default;
};

std::size_t qHash(const Account& account, std::size_t seed = 0) noexcept;

// What the server offers for building a chart: the categories in its order (an unknown text is
// `unknown`) and whether the business already has a chart.
struct ChartOfAccountsBootstrapOptions
{
    std::vector<BusinessCategory> categories;
    bool alreadySeeded = false;

    static ChartOfAccountsBootstrapOptions fromJson(const Json& json);

    friend bool operator==(const ChartOfAccountsBootstrapOptions&,
                           const ChartOfAccountsBootstrapOptions&) = default;
};

} // namespace orvane
