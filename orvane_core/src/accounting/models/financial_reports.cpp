#include "accounting/models/financial_reports.h"

#include "api/json_read.h"

namespace orvane {

namespace {

// The one reader of every list of report lines.
std::vector<ReportLine> reportLines(const Json& json, const char* record, const char* key)
{
    const Json& items = json_read::requiredList(json, record, key);
    std::vector<ReportLine> lines;
    lines.reserve(items.size());
    for (const Json& item : items)
        lines.push_back(ReportLine::fromJson(item));
    return lines;
}

QString fiscalYearLabel(const Json& json, const char* record)
{
    return json_read::requiredText(json_read::requiredObject(json, record, "fiscal_year"), record,
                                   "label");
}

} // namespace

ReportLine ReportLine::fromJson(const Json& json)
{
    using namespace json_read;
    constexpr const char* record = "report line";
    requireObject(json, record);
    ReportLine line;
    requiredInteger(json, record, "account_id"); // not kept, but it must be there
    line.code = requiredText(json, record, "code");
    line.name = requiredText(json, record, "name");
    line.amount = requiredAmount(json, record, "amount");
    return line;
}

TrialBalanceRow TrialBalanceRow::fromJson(const Json& json)
{
    using namespace json_read;
    constexpr const char* record = "trial balance row";
    requireObject(json, record);
    TrialBalanceRow row;
    requiredInteger(json, record, "account_id"); // not kept, but it must be there
    row.code = requiredText(json, record, "code");
    row.name = requiredText(json, record, "name");
    row.debit = requiredAmount(json, record, "debit");
    row.credit = requiredAmount(json, record, "credit");
    return row;
}

TrialBalance TrialBalance::fromJson(const Json& json)
{
    using namespace json_read;
    constexpr const char* record = "trial balance";
    requireObject(json, record);
    TrialBalance report;
    report.label = fiscalYearLabel(json, record);
    const Json& rows = requiredList(json, record, "rows");
    for (const Json& row : rows)
        report.rows.push_back(TrialBalanceRow::fromJson(row));
    report.totalDebit = requiredAmount(json, record, "total_debit");
    report.totalCredit = requiredAmount(json, record, "total_credit");
    return report;
}

IncomeStatement IncomeStatement::fromJson(const Json& json)
{
    using namespace json_read;
    constexpr const char* record = "income statement";
    requireObject(json, record);
    IncomeStatement report;
    report.label = fiscalYearLabel(json, record);
    report.revenues = reportLines(json, record, "revenues");
    report.expenses = reportLines(json, record, "expenses");
    report.totalRevenue = requiredAmount(json, record, "total_revenue");
    report.totalExpense = requiredAmount(json, record, "total_expense");
    report.netIncome = requiredAmount(json, record, "net_income");
    return report;
}

BalanceSheet BalanceSheet::fromJson(const Json& json)
{
    using namespace json_read;
    constexpr const char* record = "balance sheet";
    requireObject(json, record);
    BalanceSheet report;
    report.label = fiscalYearLabel(json, record);
    report.assets = reportLines(json, record, "assets");
    report.liabilities = reportLines(json, record, "liabilities");
    report.equity = reportLines(json, record, "equity");
    report.totalAssets = requiredAmount(json, record, "total_assets");
    report.totalLiabilities = requiredAmount(json, record, "total_liabilities");
    report.totalEquity = requiredAmount(json, record, "total_equity");
    report.currentEarnings = requiredAmount(json, record, "current_earnings");
    return report;
}

} // namespace orvane
