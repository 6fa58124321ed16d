#pragma once

#include "accounting/models/business_category.h"
#include "api/json_read.h"
#include "formatting/currency_unit.h"
#include "treasury/models/treasury_account.h"

#include <QString>

#include <optional>
#include <vector>

namespace orvane {

// The defaults the setup wizard opens with for the active business.
struct BusinessSetupData
{
    bool chartSeeded = false;
    // Known categories only, in the server's order.
    std::vector<BusinessCategory> categories;
    std::optional<QString> sellerName;
    bool vatEnabled = true;
    double vatRatePercent = 10;
    CurrencyUnit currencyDisplayUnit = CurrencyUnit::toman;
    bool allowNegativeStock = true;
    std::vector<TreasuryAccount> treasuryAccounts;

    // Reads the `data` object. Lenient where the defaults allow it: unknown categories are
    // dropped, a VAT rate is read from a number or a text (10 when it does not parse), an
    // unknown display unit gives toman. A value of the wrong JSON type (no boolean
    // `chart_seeded` or `completed`, a category that is not a text, a malformed treasury
    // account) throws MalformedAnswer; a `fiscal_year_start_date` that is not an ISO 8601
    // date throws it with the unreadable-text fault.
    static BusinessSetupData fromJson(const Json& data);

    friend bool operator==(const BusinessSetupData&, const BusinessSetupData&) = default;
};

// A cash box or bank account to create together with the setup.
struct NewTreasuryAccount
{
    TreasuryAccountType type = TreasuryAccountType::cash;
    QString name;
    std::optional<QString> bankName;
    // Rials.
    std::optional<qint64> openingBalance;

    // {"type", "name", "bank_name", "opening_balance"}, the last two only when set.
    Json toJson() const;

    friend bool operator==(const NewTreasuryAccount&, const NewTreasuryAccount&) = default;
};

// The answers of the setup wizard; unset answers are left out of the request.
struct BusinessSetupSubmission
{
    bool skip = false;
    std::optional<BusinessCategory> businessCategory;
    std::optional<QString> sellerName;
    std::optional<bool> vatEnabled;
    std::optional<double> vatRatePercent;
    std::optional<CurrencyUnit> currencyDisplayUnit;
    std::optional<bool> allowNegativeStock;
    std::vector<NewTreasuryAccount> newTreasuryAccounts;

    // The decision to set nothing up: its body is {"skip": true} alone.
    static const BusinessSetupSubmission& skipping();

    // Keys in the order of the fields; `skip` only when true, `treasury_accounts` only when
    // there are new accounts.
    Json toJson() const;

    friend bool operator==(const BusinessSetupSubmission&,
                           const BusinessSetupSubmission&) = default;
};

} // namespace orvane
