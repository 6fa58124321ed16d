#pragma once

#include "accounting/models/financial_reports.h"
#include "accounting/models/journal.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace orvane {

class HubApiClient;

// The accounting tools the server computes: the journal, an account's ledger and the three
// statements. A failed request throws AccountingToolsException; an answer of another shape
// throws MalformedAnswer. Stateless; calls may overlap freely.
class AccountingToolsRepository
{
public:
    explicit AccountingToolsRepository(std::shared_ptr<HubApiClient> client);

    // `page` always, `manual=1` only for manual entries.
    QCoro::Task<JournalEntryPage> listEntries(bool manualOnly, int page);
    // The key is the form's own, the same for every attempt to save that form.
    QCoro::Task<JournalEntry> createEntry(QDate date, QString description, QString idempotencyKey,
                                          std::vector<NewJournalLine> lines);
    QCoro::Task<JournalEntry> reverseEntry(qint64 entryId);
    // `from` and `to` only when given.
    QCoro::Task<AccountLedger> accountLedger(qint64 accountId, std::optional<QDate> from,
                                             std::optional<QDate> to);
    // Without a fiscal year id the server picks the year.
    QCoro::Task<TrialBalance> trialBalance(std::optional<qint64> fiscalYearId);
    QCoro::Task<IncomeStatement> incomeStatement(std::optional<qint64> fiscalYearId);
    QCoro::Task<BalanceSheet> balanceSheet(std::optional<qint64> fiscalYearId);

private:
    std::shared_ptr<HubApiClient> m_client;
};

} // namespace orvane
