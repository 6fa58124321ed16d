#pragma once

#include "accounting/models/account.h"
#include "platform/http/json_fwd.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace orvane {

// The accounting tools' answers, read strictly: a required key that is missing, null or of
// another type throws MalformedAnswer. Amounts are rials as the server sends them; dates are
// ISO texts (a date alone is local midnight). Lists keep the server's order.

struct JournalEntryLine
{
    QString accountCode; // "" when missing or null
    QString accountName; // "" when missing or null
    qint64 debit = 0;
    qint64 credit = 0;
    std::optional<QString> description;

    static JournalEntryLine fromJson(const Json& json);
    friend bool operator==(const JournalEntryLine&, const JournalEntryLine&) = default;
};

struct JournalEntry
{
    qint64 id = 0;
    QString number; // as the server writes it
    QDateTime date;
    std::optional<QString> description;
    bool isManual = false;
    // The kind of document behind an automatic entry ("invoice", "cheque", ...).
    std::optional<QString> source;
    bool isReversal = false;
    qint64 total = 0;
    std::vector<JournalEntryLine> lines;

    static JournalEntry fromJson(const Json& json);
    friend bool operator==(const JournalEntry&, const JournalEntry&) = default;
};

// One page of the journal: the body's `data` list and its `meta`.
struct JournalEntryPage
{
    std::vector<JournalEntry> entries;
    qint64 currentPage = 0;
    qint64 lastPage = 0;

    static JournalEntryPage fromJson(const Json& body);
};

// A line of an entry to post. A zero side is never sent: both zero send the account alone.
struct NewJournalLine
{
    qint64 accountId = 0;
    qint64 debit = 0;
    qint64 credit = 0;

    Json toJson() const;
};

struct LedgerRow
{
    QDateTime date;
    QString number; // the entry's number
    std::optional<QString> description;
    qint64 debit = 0;
    qint64 credit = 0;
    qint64 balance = 0; // running, after this posting

    static LedgerRow fromJson(const Json& json);
    friend bool operator==(const LedgerRow&, const LedgerRow&) = default;
};

struct AccountLedger
{
    Account account;
    qint64 opening = 0;
    std::vector<LedgerRow> rows;
    qint64 closing = 0;

    static AccountLedger fromJson(const Json& json);
    friend bool operator==(const AccountLedger&, const AccountLedger&) = default;
};

} // namespace orvane
