// Feeds arbitrary bytes, read as JSON, to the readers of the dashboard, product-insight,
// tax-system and accounting answers. A reader may refuse a value only with MalformedAnswer;
// anything else (another exception, a crash, a sanitizer report) is a finding.
//
// Built with ORVANE_FUZZ=ON (clang) it is a libFuzzer target; built without, it is a plain
// program that runs the files it is given once each, so a finding can be replayed anywhere.

#include "accounting/models/account.h"
#include "accounting/models/financial_reports.h"
#include "accounting/models/fiscal_year.h"
#include "accounting/models/journal.h"
#include "dashboard/models/dashboard_models.h"
#include "dashboard/models/product_insights.h"
#include "invoicing/models/mudian_invoice_info.h"
#include "mudian/models/mudian_settings.h"
#include "tools/fuzz/fuzz_support.h"

namespace {

using namespace orvane;

using fuzz::refusedOnlyAsMalformed;

void readEverything(const Json& value)
{
    refusedOnlyAsMalformed("LowStockSummary", [&] { LowStockSummary::fromJson(value); });
    refusedOnlyAsMalformed("DashboardTrends", [&] { DashboardTrends::fromJson(value); });
    refusedOnlyAsMalformed("ReceivablesPayablesSummary",
                           [&] { ReceivablesPayablesSummary::fromJson(value); });
    refusedOnlyAsMalformed("AtRiskCustomers", [&] { AtRiskCustomers::fromJson(value); });
    refusedOnlyAsMalformed("ProductSnapshot", [&] { ProductSnapshot::fromJson(value); });
    refusedOnlyAsMalformed("ProductInsights", [&] { ProductInsights::fromJson(value); });
    refusedOnlyAsMalformed("MudianSettings", [&] { MudianSettings::fromJson(value); });
    refusedOnlyAsMalformed("MudianOverview", [&] { MudianOverview::fromJson(value); });
    refusedOnlyAsMalformed("MudianInvoiceInfo", [&] {
        // The signature is what equality and hashing read: it must hold for any value read.
        const MudianInvoiceInfo info = MudianInvoiceInfo::fromJson(value);
        if (!(info == info) || qHash(info) != qHash(MudianInvoiceInfo(info)))
            std::abort();
    });
    refusedOnlyAsMalformed("Account", [&] { Account::fromJson(value); });
    refusedOnlyAsMalformed("ChartOfAccountsBootstrapOptions",
                           [&] { ChartOfAccountsBootstrapOptions::fromJson(value); });
    refusedOnlyAsMalformed("FiscalYear", [&] { FiscalYear::fromJson(value); });
    refusedOnlyAsMalformed("JournalEntryPage", [&] { JournalEntryPage::fromJson(value); });
    refusedOnlyAsMalformed("AccountLedger", [&] { AccountLedger::fromJson(value); });
    refusedOnlyAsMalformed("TrialBalance", [&] { TrialBalance::fromJson(value); });
    refusedOnlyAsMalformed("IncomeStatement", [&] { IncomeStatement::fromJson(value); });
    refusedOnlyAsMalformed("BalanceSheet", [&] { BalanceSheet::fromJson(value); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Json value = fuzz::parsed(data, size);
    if (value.is_discarded())
        return 0;
    readEverything(value);
    // Answers wrap their payload; readers see it both ways.
    if (value.is_object()) {
        if (const auto inner = value.find("data"); inner != value.end()) {
            readEverything(*inner);
            if (inner->is_object())
                if (const auto block = inner->find("mudian"); block != inner->end())
                    readEverything(*block);
        }
    }
    return 0;
}

ORVANE_FUZZ_REPLAY_MAIN
