/*
 * Turns the server's JSON for the trial balance, income statement and balance sheet into plain
 * structs. Each statement reader checks for an object, takes its label from the nested fiscal
 * year, then reads its lists and totals, with list items going through the row readers. Both row
 * readers share readAccount for the account part. Nothing is added up or cross-checked: totals are
 * stored as they were sent.
 */
#include "accounting/models/financial_reports.h"

#include "api/json_read.h"

namespace orvane {

namespace {

// The account a row is of: its id must be there, only its code and name are kept.
template<typename Row> void readAccount(const Json& json, const char* record, Row& row)
{
    // Called for its check alone, the result being dropped: a row with a code and name but no
    // account_id still throws MalformedAnswer.
    json_read::requiredInteger(json, record, "account_id");
    row.code = json_read::requiredText(json, record, "code");
    row.name = json_read::requiredText(json, record, "name");
}

QString fiscalYearLabel(const Json& json, const char* record)
{
    // Two strict steps: fiscal_year must be an object and its label a text, so {"fiscal_year":
    // {"label": "1403"}} gives "1403". Both are given the statement's own record name.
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
    readAccount(json, record, line);
    line.amount = requiredAmount(json, record, "amount");
    return line;
}

TrialBalanceRow TrialBalanceRow::fromJson(const Json& json)
{
    using namespace json_read;
    constexpr const char* record = "trial balance row";
    requireObject(json, record);
    TrialBalanceRow row;
    readAccount(json, record, row);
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
    report.rows = requiredListOf<TrialBalanceRow>(json, record, "rows");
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
    report.revenues = requiredListOf<ReportLine>(json, record, "revenues");
    report.expenses = requiredListOf<ReportLine>(json, record, "expenses");
    report.totalRevenue = requiredAmount(json, record, "total_revenue");
    report.totalExpense = requiredAmount(json, record, "total_expense");
    // Comes from its own key; expense is not subtracted from revenue here, so all three amounts
    // must be in the answer.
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
    report.assets = requiredListOf<ReportLine>(json, record, "assets");
    report.liabilities = requiredListOf<ReportLine>(json, record, "liabilities");
    report.equity = requiredListOf<ReportLine>(json, record, "equity");
    report.totalAssets = requiredAmount(json, record, "total_assets");
    report.totalLiabilities = requiredAmount(json, record, "total_liabilities");
    report.totalEquity = requiredAmount(json, record, "total_equity");
    // A separate required amount, not added to the equity list or to totalEquity here.
    report.currentEarnings = requiredAmount(json, record, "current_earnings");
    return report;
}

} // namespace orvane
