/*
 * Reads journal pages, entries and account ledgers from the server's answers and writes the lines
 * of a new entry as JSON. Readers nest: a page reads its entries, an entry its lines, a ledger its
 * account and rows. Required keys go through the strict json_read calls, while optional ones may
 * be absent. Totals and balances are taken as sent, not recomputed from the lines.
 */
#include "accounting/models/journal.h"

#include "api/answer_data.h"
#include "api/json_read.h"

namespace orvane {

JournalEntryLine JournalEntryLine::fromJson(const Json& json)
{
    using namespace json_read;
    constexpr const char* record = "journal line";
    requireObject(json, record);
    JournalEntryLine line;
    requiredInteger(json, record, "account_id"); // not kept, but it must be there
    // A missing code or name does not reject the line, unlike in the financial statements, where
    // both are required.
    line.accountCode = optionalText(json, record, "account_code").value_or(QString());
    line.accountName = optionalText(json, record, "account_name").value_or(QString());
    line.debit = requiredAmount(json, record, "debit");
    line.credit = requiredAmount(json, record, "credit");
    line.description = optionalText(json, record, "description");
    return line;
}

JournalEntry JournalEntry::fromJson(const Json& json)
{
    using namespace json_read;
    constexpr const char* record = "journal entry";
    requireObject(json, record);
    JournalEntry entry;
    entry.id = requiredInteger(json, record, "id");
    entry.number = requiredText(json, record, "number");
    entry.date = requiredDateTime(json, record, "date");
    entry.description = optionalText(json, record, "description");
    entry.isManual = requiredBool(json, record, "is_manual");
    entry.source = optionalText(json, record, "source");
    entry.isReversal = requiredBool(json, record, "is_reversal");
    entry.total = requiredAmount(json, record, "total");
    entry.lines = json_read::requiredListOf<JournalEntryLine>(json, record, "lines");
    return entry;
}

// Takes the whole answer body, not an already unwrapped list, because the page numbers in meta sit
// beside the entries.
JournalEntryPage JournalEntryPage::fromJson(const Json& body)
{
    using namespace json_read;
    constexpr const char* record = "journal page";
    JournalEntryPage page;
    page.entries = answerList<JournalEntry>(body, record);
    const Json& meta = requiredObject(body, record, "meta");
    page.currentPage = requiredInteger(meta, record, "current_page");
    page.lastPage = requiredInteger(meta, record, "last_page");
    return page;
}

Json NewJournalLine::toJson() const
{
    Json json = Json::object();
    json["account_id"] = accountId;
    // Only a side above zero is written: debit 5000 with credit 0 gives account_id and debit, with
    // no credit key. A negative amount is left out in the same way, and two positive sides are
    // both sent.
    if (debit > 0)
        json["debit"] = debit;
    if (credit > 0)
        json["credit"] = credit;
    return json;
}

LedgerRow LedgerRow::fromJson(const Json& json)
{
    using namespace json_read;
    constexpr const char* record = "ledger row";
    requireObject(json, record);
    LedgerRow row;
    requiredInteger(json, record, "entry_id"); // not kept, but it must be there
    row.date = requiredDateTime(json, record, "date");
    row.number = requiredText(json, record, "number");
    row.description = optionalText(json, record, "description");
    row.debit = requiredAmount(json, record, "debit");
    row.credit = requiredAmount(json, record, "credit");
    row.balance = requiredAmount(json, record, "balance");
    return row;
}

AccountLedger AccountLedger::fromJson(const Json& json)
{
    using namespace json_read;
    constexpr const char* record = "account ledger";
    requireObject(json, record);
    AccountLedger ledger;
    // Two checks: the key must hold an object, then Account reads that object by its own rules.
    ledger.account = Account::fromJson(requiredObject(json, record, "account"));
    ledger.opening = requiredAmount(json, record, "opening");
    ledger.rows = json_read::requiredListOf<LedgerRow>(json, record, "rows");
    ledger.closing = requiredAmount(json, record, "closing");
    return ledger;
}

} // namespace orvane
