#pragma once

// What the accounting, dashboard and tax-system routes share: the chart template, the fiscal
// years, and the journal as the invoices and the manual entries make it.

#include "tools/stand_in_server/invoicing_rules.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvane::standin {

// A success with its payload under `data`.
Reply dataReply(Json data, int status = 200);
Json textOrNull(const std::optional<std::string>& text);

// Builds the standard chart (and an account for each treasury account that has none).
void seedChart(Business& business);
// Adds a treasury account to the business with the next id. Without a ledger account of its own
// choosing it gets a new one under cash and bank (made now when the chart is built, else with
// the chart); its opening balance enters the books on `openedOn`.
TreasuryAccount& addTreasuryAccount(Store& store, Business& business, TreasuryAccount account,
                                    Day openedOn);
// The chart of a business that was set up with one but has not been read yet.
void ensureChart(Business& business);
Json ledgerAccountJson(const LedgerAccountRecord& account);
// "debit" for assets and expenses, "credit" for the others.
std::string normalBalanceOf(const std::string& type);

// The years from the setup's start date up to the one holding today, the last one open.
// A fiscal year is a Jalali year: it ends the day before the same Jalali day a year on (that
// month's last day when the month is shorter then).
Day fiscalYearEnd(Day start);
std::vector<FiscalYearRecord>& fiscalYearsOf(Store& store, Business& business);
FiscalYearRecord& currentFiscalYear(Store& store, Business& business);
FiscalYearRecord* findFiscalYear(Store& store, Business& business, std::int64_t id);
Json fiscalYearJson(const FiscalYearRecord& year);

// The start of the fiscal year that holds today: where the demo's books open.
Day demoBooksOpenedOn(const Store& store, const Business& business);

// One posted entry, balanced: an issued invoice's (and its cancellation's), a carried-over
// balance, a movement of money or a cheque's, or a manual one.
struct PostedEntry
{
    std::int64_t id = 0;
    std::string number;
    Day date;
    std::optional<std::string> description;
    bool manual = false, reversal = false;
    std::optional<std::string> source;    // invoice, party, treasury, cheque; none when manual
    std::optional<std::int64_t> sourceId; // the invoice, party, money or cheque
    std::optional<std::int64_t> treasuryTransactionId; // money recorded through the treasury
    std::vector<JournalLineRecord> lines;

    std::int64_t total() const; // the debit side
};

// The id of the entry an issued invoice posts.
std::int64_t invoiceEntryId(std::int64_t invoiceId);

// The business's one ledger, oldest first and numbered: what the invoices, the parties'
// carried-over balances, the treasury (opening balances, settlements, manual receipts and
// payments, transfers) and the cheques' life post, as the server's books would, and the manual
// entries. The journal, the reports, the parties' balances and statements and the home figures
// are all read from it. It holds the entries of a business without a chart too: a line whose
// account the chart or settings lack names account 0.
std::vector<PostedEntry> ledgerOf(const Business& business);
// The ledger's entries whose accounts are all in the chart, newest first.
std::vector<PostedEntry> journalOf(const Business& business);
Json postedEntryJson(const Business& business, const PostedEntry& entry);

// A party's balance and overdue figures out of the ledger (partyFigures reads it for one party).
PartyFigures partyFiguresIn(const Business& business, const std::vector<PostedEntry>& ledger,
                            const PartyRecord& party, Day today);

// Debit and credit of each account over the entries dated within [from, to].
struct Sides
{
    std::int64_t debit = 0, credit = 0;
};
std::map<std::int64_t, Sides> postingsOf(const Business& business, Day from, Day to);

// Sales and sales returns that the tax system takes, once issued.
bool takenByTaxSystem(const InvoiceRecord& invoice);

} // namespace orvane::standin
