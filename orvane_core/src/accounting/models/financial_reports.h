/*
 * Value types for three accounting statements, filled by static fromJson readers and compared
 * member by member. ReportLine carries one amount per account and serves both the income statement
 * and the balance sheet, while a trial balance row carries a debit and a credit. Rows sit in
 * vectors, so equality depends on their order. Totals are stored fields beside the rows, and
 * changing a row does not update them.
 */
#pragma once

#include "platform/http/json_fwd.h"

#include <QString>

#include <vector>

namespace orvane {

// The three statements, read strictly (MalformedAnswer for a missing, null or mistyped key).
// Each names its fiscal year: `fiscal_year.label` becomes the statement's label. Rials.

struct ReportLine
{
    QString code;
    QString name;
    qint64 amount = 0;

    static ReportLine fromJson(const Json& json);
    friend bool operator==(const ReportLine&, const ReportLine&) = default;
};

struct TrialBalanceRow
{
    QString code;
    QString name;
    qint64 debit = 0;
    qint64 credit = 0;

    static TrialBalanceRow fromJson(const Json& json);
    friend bool operator==(const TrialBalanceRow&, const TrialBalanceRow&) = default;
};

struct TrialBalance
{
    QString label;
    std::vector<TrialBalanceRow> rows;
    qint64 totalDebit = 0;
    qint64 totalCredit = 0;

    static TrialBalance fromJson(const Json& json);
    friend bool operator==(const TrialBalance&, const TrialBalance&) = default;
};

struct IncomeStatement
{
    QString label;
    std::vector<ReportLine> revenues;
    std::vector<ReportLine> expenses;
    qint64 totalRevenue = 0;
    qint64 totalExpense = 0;
    qint64 netIncome = 0;

    static IncomeStatement fromJson(const Json& json);
    friend bool operator==(const IncomeStatement&, const IncomeStatement&) = default;
};

struct BalanceSheet
{
    QString label;
    std::vector<ReportLine> assets;
    std::vector<ReportLine> liabilities;
    std::vector<ReportLine> equity;
    qint64 totalAssets = 0;
    qint64 totalLiabilities = 0;
    qint64 totalEquity = 0;
    // Held beside totalEquity as its own amount; nothing here adds the two.
    qint64 currentEarnings = 0;

    static BalanceSheet fromJson(const Json& json);
    friend bool operator==(const BalanceSheet&, const BalanceSheet&) = default;
};

} // namespace orvane
