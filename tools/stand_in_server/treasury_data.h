#pragma once

#include "tools/stand_in_server/invoicing_data.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace orvane::standin {

// A manual receipt or payment on a treasury account, or a transfer between two. Money settled
// against an invoice is kept on the invoice as a payment (with the same id); this record only
// says which treasury transaction it was.
struct TreasuryTransactionRecord
{
    std::int64_t id = 0;
    std::string kind = "receipt"; // receipt, payment, transfer
    std::int64_t accountId = 0;
    std::optional<std::int64_t> targetAccountId; // transfers
    std::string reason;                          // owner, misc, other, party_settlement
    std::int64_t amount = 0;
    Day date;
    std::optional<std::int64_t> partyId, invoiceId, ledgerAccountId;
    std::optional<std::string> description;
    Json pos; // null, or the card-terminal data as sent
};

// A part of a cheque applied to an invoice; the invoice holds it as a payment of that id.
struct ChequeApplicationRecord
{
    std::int64_t paymentId = 0;
    std::int64_t invoiceId = 0;
    std::int64_t amount = 0;
};

struct ChequeEntry
{
    std::int64_t id = 0;
    std::string direction = "receivable";
    std::string number, bankName;
    std::optional<std::string> sayadId;
    Day dueDate;
    std::string status = "in_hand";
    std::int64_t amount = 0;
    std::int64_t partyId = 0;
    std::int64_t ledgerAccountId = 0;
    std::optional<std::string> photo, photoName;
    std::vector<ChequeApplicationRecord> applications;
    std::optional<std::int64_t> clearedInto;  // the treasury account of a cleared cheque
    Day receivedOn{};                         // written or received
    std::optional<Day> settledOn;             // cleared, bounced or spent
    std::optional<std::int64_t> spentAgainst; // the ledger account a spent cheque paid
    // Written with an invoice's settlement when it was issued: it goes with that payment.
    bool fromIssue = false;
};

struct PosTerminalRecord
{
    std::string id, name;
    std::int64_t treasuryAccountId = 0;
    bool online = false;
};

struct PosRequestRecord
{
    std::string id;
    std::string status = "pending";
    std::int64_t invoiceId = 0, amount = 0;
    std::optional<std::string> terminalId, refNum, failureMessage, resolution;
    bool claim = false;
};

// One business's treasury: what the invoices do not already hold.
struct TreasuryData
{
    std::map<std::int64_t, TreasuryTransactionRecord> transactions;
    std::map<std::int64_t, ChequeEntry> cheques;
    std::map<std::string, PosTerminalRecord> terminals;
    std::map<std::string, PosRequestRecord> requests;
    std::int64_t nextTerminal = 1, nextRequest = 1;
};

} // namespace orvane::standin
