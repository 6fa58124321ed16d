#pragma once

#include "api/json_read.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace orvane {

// One movement of a party's statement. The balances are the server's; the client computes none.
struct PartyStatementRow
{
    QDateTime date;
    QString entryNumber;
    std::optional<QString> description;
    qint64 debit = 0;
    qint64 credit = 0;
    // Positive: the party owes the business.
    qint64 runningBalance = 0;
    // The server's type name of the source document.
    std::optional<QString> sourceType;
    std::optional<QString> sourceId;
    std::optional<qint64> treasuryTransactionId;
    bool canErase = false;
    std::optional<QString> eraseBlockedReason;

    // `date` is required (an ISO-8601 text; one that does not read throws
    // MalformedAnswer). `entry_number` and `source_id` take a number's decimal text;
    // amounts keep the integer part of any number, missing reading 0; `can_erase` is true only
    // for the boolean true. Values of the wrong JSON type throw MalformedAnswer.
    static PartyStatementRow fromJson(const Json& json);

    friend bool operator==(const PartyStatementRow&, const PartyStatementRow&) = default;
};

// One page of a statement, as the party client reads it.
struct PartyStatementPage
{
    qint64 openingBalance = 0;
    qint64 closingBalance = 0;
    std::vector<PartyStatementRow> rows;
    bool hasMore = false;

    // The whole answer: `data` with the balances (any number, its integer part; missing reads 0)
    // and `rows`, and `meta` with the page numbers. A shape it cannot read throws MalformedAnswer.
    static PartyStatementPage fromAnswer(const Json& answer);

    friend bool operator==(const PartyStatementPage&, const PartyStatementPage&) = default;
};

} // namespace orvane
