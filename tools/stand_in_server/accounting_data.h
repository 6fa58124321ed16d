#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvane::standin {

// One account of a business's chart.
struct LedgerAccountRecord
{
    std::int64_t id = 0;
    std::optional<std::int64_t> parentId;
    std::string level = "detail"; // group, general, sub, detail
    std::string type = "asset";   // asset, liability, equity, revenue, expense
    std::string code, name;
    std::optional<std::string> nameEn;
    bool active = true;
};

struct JournalLineRecord
{
    std::int64_t accountId = 0;
    std::int64_t debit = 0, credit = 0;
    // The customer or supplier the line is owed by or to: their balance and statement are the
    // lines that name them.
    std::optional<std::int64_t> partyId;
};

// An entry typed in by a user, or the reversal of one.
struct ManualEntryRecord
{
    std::int64_t id = 0;
    std::chrono::sys_days date;
    std::string description;
    std::vector<JournalLineRecord> lines;
    std::optional<std::int64_t> reverses;   // set on a reversal
    std::optional<std::int64_t> reversedBy; // set on an entry that was reversed
};

struct FiscalYearRecord
{
    std::int64_t id = 0;
    std::chrono::sys_days start, end; // both inclusive
    bool closed = false;
    std::optional<std::string> closedAt; // ISO date-time
};

// The business's tax-system settings.
struct MudianSettingsRecord
{
    bool enabled = false;
    std::string mode = "dry_run";
    std::optional<std::string> fiscalId, economicCode, csr;
    bool hasKey = false, hasCertificate = false;
    std::optional<bool> lastCheckOk;
    std::optional<std::string> lastCheckMessage, lastCheckAt;
    std::optional<std::string> organizationName, nationalId;
    int deadlineDays = 7;
    std::string sendTime = "23:30";
};

// A problem the tax system found in an invoice, or a warning of the administration.
struct MudianIssueRecord
{
    std::string code, message, fix;
    bool blocking = true;
};

// One submission of an invoice to the tax system.
struct MudianSubmissionRecord
{
    std::string subjectLabel, status, taxId;
    std::optional<std::string> referenceNumber;
    std::string sentAt; // ISO date-time
    std::vector<MudianIssueRecord> errors;
};

// The tax-system state of one invoice that was sent or queued.
struct MudianInvoiceRecord
{
    std::string status = "none";
    std::optional<std::string> taxId;
    std::vector<MudianIssueRecord> issues, warnings;
    std::vector<MudianSubmissionRecord> history;
};

// A business's books: the chart (empty until a chart is built), its fiscal years (made on first
// use from the setup's start date), the manual journal and the tax-system state. The entries of
// invoices, money and cheques are worked out from them whenever they are asked for
// (accounting_ledger.h); only the number each entry was given is kept.
struct AccountingData
{
    std::map<std::int64_t, LedgerAccountRecord> accounts;
    std::int64_t nextAccountId = 9001;
    std::vector<FiscalYearRecord> fiscalYears;
    std::map<std::int64_t, ManualEntryRecord> manualEntries;
    std::int64_t nextEntryId = 1;
    // By entry id: one sequence for the whole journal, given in the order the ledger first holds
    // each entry, so a number never moves once it is shown. Kept on reads, hence mutable.
    mutable std::map<std::int64_t, std::int64_t> entryNumbers;
    mutable std::int64_t nextEntryNumber = 1;
    MudianSettingsRecord mudian;
    std::map<std::int64_t, MudianInvoiceRecord> mudianInvoices; // by invoice id
};

} // namespace orvane::standin
