/*
 * Turns the server's statement answer into a page of rows. The page reader takes the balances and
 * the row list from the answer's `data`, while whether more pages follow is read from the whole
 * answer. Balances are kept as they were sent and are not checked against the rows.
 */
#include "parties/models/party_statement.h"

#include "api/answer_data.h"
#include "parties/models/party_json.h"

namespace orvane {

PartyStatementRow PartyStatementRow::fromJson(const Json& json)
{
    using namespace party_json;
    requireObject(json, "a statement row");
    const Json* date = present(json, "date");
    if (!date)
        typeFailure("date is missing", json);

    PartyStatementRow row;
    row.date = isoDateTime(*date, "date");
    // Text and number are both accepted: "1042" and 1042 give the same string. When the key is
    // missing or null, the string stays empty.
    if (const Json* number = present(json, "entry_number"))
        row.entryNumber = textOf(*number);
    row.description = optionalText(json, "description");
    row.debit = amountOrZero(json, "debit");
    row.credit = amountOrZero(json, "credit");
    row.runningBalance = amountOrZero(json, "running_balance");
    row.sourceType = optionalText(json, "source_type");
    if (const Json* source = present(json, "source_id"))
        row.sourceId = textOf(*source);
    row.treasuryTransactionId = optionalAmount(json, "treasury_transaction_id");
    const Json* canErase = present(json, "can_erase");
    // A missing or null flag falls back to false, so a row counts as erasable only when the server
    // says so outright.
    row.canErase = json_read::booleanIfBoolean(canErase).value_or(false);
    row.eraseBlockedReason = optionalText(json, "erase_blocked_reason");
    return row;
}

PartyStatementPage PartyStatementPage::fromAnswer(const Json& answer)
{
    using namespace party_json;
    const Json* data = json_read::answerData(answer);
    if (!data)
        typeFailure("the answer has no data", answer);
    PartyStatementPage page;
    page.openingBalance = amountOrZero(*data, "opening_balance");
    page.closingBalance = amountOrZero(*data, "closing_balance");
    page.rows = json_read::requiredListOf<PartyStatementRow>(*data, "party", "rows");
    page.hasMore = json_read::hasMorePages(answer, "party");
    return page;
}

} // namespace orvane
