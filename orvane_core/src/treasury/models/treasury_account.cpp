/*
 * Reads one treasury account from a JSON object and hashes it consistently with its defaulted
 * equality. Identity, type, name, linked ledger account and active flag must be in the answer; the
 * three bank details may be left out, for a bank account too, because nothing here checks them
 * against the type.
 */
#include "treasury/models/treasury_account.h"

#include "api/json_read.h"
#include "api/value_hash.h"
#include "api/wire_enum.h"

namespace orvane {

TreasuryAccount TreasuryAccount::fromJson(const Json& json)
{
    using namespace json_read;
    constexpr const char* record = "treasury account";
    requireObject(json, record);
    TreasuryAccount account;
    account.id = requiredInteger(json, record, "id");
    // A type text outside the wire table becomes unknown and does not fail the account, so code
    // that switches on the type has to handle that value.
    account.type = fromWire<TreasuryAccountType>(requiredText(json, record, "type"));
    account.name = requiredText(json, record, "name");
    account.bankName = optionalText(json, record, "bank_name");
    account.accountNumber = optionalText(json, record, "account_number");
    account.iban = optionalText(json, record, "iban");
    account.accountId = requiredInteger(json, record, "account_id");
    account.isActive = requiredBool(json, record, "is_active");
    return account;
}

std::size_t qHash(const TreasuryAccount& value, std::size_t seed) noexcept
{
    using value_hash::hashOptional;
    seed = qHashMulti(seed, value.id, value.name, value.accountId, value.isActive);
    seed = value_hash::hashEnum(value.type, seed);
    seed = hashOptional(value.bankName, seed);
    seed = hashOptional(value.accountNumber, seed);
    return hashOptional(value.iban, seed);
}

} // namespace orvane
