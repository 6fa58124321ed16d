// The general API's business setup: the wizard's defaults and its answers.
#include "tools/stand_in_server/accounting_ledger.h"
#include "tools/stand_in_server/api.h"
#include "tools/stand_in_server/invoicing_rules.h" // idempotent()

#include <algorithm>
#include <cmath>

namespace orvane::standin {

namespace {

// Looks for "setup.manage" among the permissions of the member's role. It reads the membership
// without testing it, so it needs a call that has one. Both handlers below ask this first, before
// they look at the body or the setup.
bool maySetUp(const Call& call)
{
    const auto permissions = permissionsOf(call.membership->role);
    return std::find(permissions.begin(), permissions.end(), "setup.manage") != permissions.end();
}

Reply notAllowed()
{
    return message(
        403, "دسترسی شما برای راه‌اندازی این کسب‌وکار کافی "
             "نیست.");
}

Reply showSetup(Call& call)
{
    if (!maySetUp(call))
        return notAllowed();
    return {200, Json{{"data", businessSetupJson(call.business->setup)}}};
}

// Reads and checks the new accounts; each field error is named by its place in the list.
std::vector<TreasuryAccount> newAccounts(const Json& body, FieldErrors& errors)
{
    // Goes on after a bad item so that one answer can name the faults of the whole list. Items
    // with field errors are still added, so the result may be used only when `errors` is empty, as
    // applySetup does. A missing or null list is no error and gives no accounts.
    std::vector<TreasuryAccount> accounts;
    const auto found = body.find("treasury_accounts");
    if (found == body.end() || found->is_null())
        return accounts;
    if (!found->is_array()) {
        errors.add("treasury_accounts", "فهرست حساب‌ها معتبر نیست.");
        return accounts;
    }
    for (std::size_t i = 0; i < found->size(); ++i) {
        const Json& item = (*found)[i];
        // The index counts from 0: a missing name in the second account is reported as
        // "treasury_accounts.1.name".
        const std::string prefix = "treasury_accounts." + std::to_string(i) + ".";
        // The reads below look up keys, which needs an object, so anything else is reported under
        // "type" and passed over.
        if (!item.is_object()) {
            errors.add(prefix + "type", "حساب معتبر نیست.");
            continue;
        }
        TreasuryAccount account;
        account.type = textField(item, "type").value_or("");
        if (account.type != "bank" && account.type != "cash")
            errors.add(prefix + "type", "نوع حساب باید بانک یا صندوق باشد.");
        account.name = trimmed(textField(item, "name").value_or(""));
        if (account.name.empty())
            errors.add(prefix + "name", "نام الزامی است.");
        const auto bankName = textField(item, "bank_name");
        if (bankName && !trimmed(*bankName).empty())
            account.bankName = trimmed(*bankName);
        // Tested after the trim above, so a bank name made of blanks counts as missing. A cash
        // account may leave it out, and keeps it if one is given.
        if (account.type == "bank" && !account.bankName)
            errors.add(prefix + "bank_name", "نام بانک الزامی است.");
        const auto balance = item.find("opening_balance");
        if (balance != item.end() && !balance->is_null()) {
            // Asks for a JSON integer: 5 passes, while 5.0 and "5" are refused. A missing or null
            // balance leaves the account's default.
            if (!balance->is_number_integer() || balance->get<std::int64_t>() < 0)
                errors.add(prefix + "opening_balance",
                           "موجودی اولیه باید عددی صحیح و نامنفی باشد.");
            else
                account.openingBalance = balance->get<std::int64_t>();
        }
        accounts.push_back(std::move(account));
    }
    return accounts;
}

// Checks the whole body first, collecting the errors of each field, and writes only when there are
// none. A skip goes through the same checks, so a skip that also carries a bad field is refused
// too.
Reply applySetup(Call& call)
{
    if (!maySetUp(call))
        return notAllowed();
    BusinessSetup& setup = call.business->setup;
    const Json& body = call.body;
    FieldErrors errors;

    bool wrongSkip = false;
    const bool skip = boolField(body, "skip", &wrongSkip).value_or(false);
    if (wrongSkip)
        errors.add("skip", "مقدار «رد شدن» معتبر نیست.");

    bool wrongCategory = false;
    const auto category = textField(body, "business_category", &wrongCategory);
    const auto& offered = setup.offeredCategories;
    // The category must be one of those offered, and it can be given only until the chart is
    // built. After that, even the category chosen earlier is refused, so later calls have to leave
    // the key out.
    if (wrongCategory ||
        (category && std::find(offered.begin(), offered.end(), *category) == offered.end()))
        errors.add("business_category", "نوع کسب‌وکار معتبر نیست.");
    else if (category && setup.chartSeeded)
        errors.add("business_category",
                   "ساختار حساب‌ها از قبل ساخته شده است.");

    bool wrongSeller = false;
    const auto sellerName = textField(body, "seller_name", &wrongSeller);
    // The limit is in characters, not bytes: Persian letters take two bytes each in UTF-8, so a
    // byte count would refuse names of about half the length.
    if (wrongSeller || (sellerName && characterCount(*sellerName) > 255))
        errors.add("seller_name", "نام روی فاکتور معتبر نیست.");

    bool wrongVat = false;
    const auto vatEnabled = boolField(body, "vat_enabled", &wrongVat);
    if (wrongVat)
        errors.add("vat_enabled", "مقدار مالیات بر ارزش افزوده معتبر نیست.");

    std::optional<double> vatRate;
    if (const auto rate = body.find("vat_rate_percent"); rate != body.end() && !rate->is_null()) {
        // 0 and 100 are both accepted. NaN is neither below 0 nor above 100, so the two bounds let
        // it through and isfinite is what refuses it.
        if (!rate->is_number() || rate->get<double>() < 0 || rate->get<double>() > 100 ||
            !std::isfinite(rate->get<double>()))
            errors.add("vat_rate_percent", "نرخ مالیات باید عددی بین ۰ تا ۱۰۰ باشد.");
        else
            vatRate = rate->get<double>();
    }

    bool wrongUnit = false;
    const auto unit = textField(body, "currency_display_unit", &wrongUnit);
    if (wrongUnit || (unit && *unit != "toman" && *unit != "rial"))
        errors.add("currency_display_unit", "واحد نمایش مبالغ باید تومان یا ریال باشد.");

    bool wrongStock = false;
    const auto negativeStock = boolField(body, "allow_negative_stock", &wrongStock);
    if (wrongStock)
        errors.add("allow_negative_stock", "مقدار فروش بیشتر از موجودی معتبر نیست.");

    // Must come before the test of `errors`, since it adds its own. The accounts are only held
    // here and reach the business at the end.
    auto accounts = newAccounts(body, errors);
    if (!errors.empty())
        return errors.reply();

    // Set for a skip as well, and it is all a skip changes: the chart stays unbuilt, so a later
    // call can still choose a category.
    setup.completed = true;
    if (!skip) {
        // The chart is built now: from the chosen template, or the general one without a choice.
        if (!setup.chartSeeded) {
            // Happens once. From here on the check above refuses a category, and without a choice
            // the category stays empty.
            setup.chartSeeded = true;
            setup.category = category;
        }
        // A key left out keeps the stored name, while a blank one clears it. Clearing it also
        // takes away the fallback that the tax settings use for the organization name.
        if (sellerName)
            setup.sellerName =
                trimmed(*sellerName).empty() ? std::nullopt : std::optional(trimmed(*sellerName));
        if (vatEnabled)
            setup.vatEnabled = *vatEnabled;
        if (vatRate)
            setup.vatRatePercent = *vatRate;
        if (unit)
            setup.currencyDisplayUnit = *unit;
        if (negativeStock)
            setup.allowNegativeStock = *negativeStock;
        // Each account in the body is added as a new one, with today as its date; nothing is
        // matched against accounts that already exist.
        for (auto& account : accounts)
            addTreasuryAccount(call.store, *call.business, std::move(account), today(call.store));
    }
    return {200, Json{{"message", skip ? "راه‌اندازی فعلاً رد شد."
                                       : "کسب‌وکار شما آماده شد."},
                      {"data", businessSetupJson(setup)}}};
}

} // namespace

void addGeneralOnboardingRoutes(Routes& routes)
{
    routes.get("/api/onboarding/business-setup", Access::business, showSetup);
    // A repeat with the same key and answers gets the first answer back and creates nothing.
    routes.post("/api/onboarding/business-setup", Access::business, idempotent(applySetup));
}

} // namespace orvane::standin
