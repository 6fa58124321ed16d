/*
 * Reads accounts and bootstrap options from JSON, and gives the Persian labels and the level of a
 * new account. Both readers first require an object, then take key by key through the shared
 * helpers, so a bad value throws before a half-filled record can be returned. The switches list
 * each enumerator and have no default, which lets a compiler warn when a new one is not handled;
 * `unknown` leaves the switch and gets the text or level after it.
 */
#include "accounting/models/account.h"

#include "api/json_read.h"
#include "api/wire_enum.h"

#include <QHashFunctions>

namespace orvane {

QString accountLevelLabel(AccountLevel level)
{
    switch (level) {
    case AccountLevel::group:
        return QStringLiteral("گروه");
    case AccountLevel::general:
        return QStringLiteral("کل");
    case AccountLevel::sub:
        return QStringLiteral("معین");
    case AccountLevel::detail:
        return QStringLiteral("تفصیلی");
    case AccountLevel::unknown:
        break;
    }
    return QStringLiteral("نامشخص");
}

QString accountTypeLabel(AccountType type)
{
    switch (type) {
    case AccountType::asset:
        return QStringLiteral("دارایی");
    case AccountType::liability:
        return QStringLiteral("بدهی");
    case AccountType::equity:
        return QStringLiteral("حقوق صاحبان سهام");
    case AccountType::revenue:
        return QStringLiteral("درآمد");
    case AccountType::expense:
        return QStringLiteral("هزینه");
    case AccountType::unknown:
        break;
    }
    return QStringLiteral("نامشخص");
}

AccountLevel levelForNewAccount(std::optional<AccountLevel> parentLevel)
{
    // No parent means the top of the chart. Going down from there gives group, general, sub and
    // detail in turn.
    if (!parentLevel)
        return AccountLevel::group;
    switch (*parentLevel) {
    case AccountLevel::group:
        return AccountLevel::general;
    case AccountLevel::general:
        return AccountLevel::sub;
    // Detail is the deepest level, so the chain ends here: a sub parent gives it, and a detail
    // parent gives it again.
    case AccountLevel::sub:
    case AccountLevel::detail:
    case AccountLevel::unknown:
        break;
    }
    return AccountLevel::detail;
}

Account Account::fromJson(const Json& json)
{
    using namespace json_read;
    constexpr const char* record = "account";
    requireObject(json, record);
    Account account;
    account.id = requiredInteger(json, record, "id");
    account.parentId = optionalInteger(json, record, "parent_id");
    // A level such as "branch", which the wire table does not list, gives `unknown` and the
    // account is still read; only a missing, null or non-text level throws.
    account.level = fromWire<AccountLevel>(requiredText(json, record, "level"));
    account.type = fromWire<AccountType>(requiredText(json, record, "type"));
    account.code = requiredText(json, record, "code");
    account.name = requiredText(json, record, "name");
    account.nameEn = optionalText(json, record, "name_en");
    account.normalBalance = fromWire<NormalBalance>(requiredText(json, record, "normal_balance"));
    account.isPostable = requiredBool(json, record, "is_postable");
    account.isActive = requiredBool(json, record, "is_active");
    account.currency = requiredText(json, record, "currency");
    return account;
}

// Takes in each field the defaulted operator== compares. A new field left out here would keep
// equal accounts hashing alike, but accounts that differ only in that field would collide.
std::size_t qHash(const Account& account, std::size_t seed) noexcept
{
    // The has_value() flags tell a missing parent from a parent id of -1, and a missing `nameEn`
    // from an empty one.
    return qHashMulti(seed, account.id, account.parentId.value_or(-1), account.parentId.has_value(),
                      static_cast<int>(account.level), static_cast<int>(account.type), account.code,
                      account.name, account.nameEn.value_or(QString()), account.nameEn.has_value(),
                      static_cast<int>(account.normalBalance), account.isPostable, account.isActive,
                      account.currency);
}

ChartOfAccountsBootstrapOptions ChartOfAccountsBootstrapOptions::fromJson(const Json& json)
{
    using namespace json_read;
    constexpr const char* record = "bootstrap options";
    requireObject(json, record);
    ChartOfAccountsBootstrapOptions options;
    const Json& categories = requiredList(json, record, "categories");
    // Unlisted and repeated texts are kept, so the result has as many entries as the server's
    // list; an item that is not a text makes the whole read throw.
    for (const Json& item : categories)
        options.categories.push_back(fromWire<BusinessCategory>(text(item, record, "categories")));
    options.alreadySeeded = requiredBool(json, record, "already_seeded");
    return options;
}

} // namespace orvane
