#pragma once

#include "platform/http/json.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvane::standin {

using Day = std::chrono::sys_days; // a calendar date, without a time of day
using Instant = std::chrono::system_clock::time_point;

// A customer or supplier. Balances are not stored: they follow from the issued invoices and
// their payments, plus what the party carried over from before the business used the program.
struct PartyRecord
{
    std::int64_t id = 0;
    std::string type = "customer"; // customer, supplier, both
    std::string name;
    std::optional<std::string> nationalId, economicCode, postalCode, personKind, phone, address;
    bool active = true;
    std::optional<std::int64_t> creditLimit;
    std::int64_t openingBalance = 0; // signed rials; positive: the party owes the business
    Day openedOn{};                  // when the opening balance entered the books
};

struct ChequeRecord
{
    std::int64_t id = 0;
    std::string number, bankName;
    Day dueDate;
    std::string status = "in_hand"; // in_hand, deposited, cleared, bounced, …
    std::optional<std::string> sayadId;
};

// Money settled against an invoice: through a treasury account, a cheque, or a credit taken
// from a return invoice (`counterpartInvoiceId` names the other invoice; both carry the credit).
struct InvoicePaymentRecord
{
    std::int64_t id = 0;
    std::string kind = "payment"; // payment, credit, cheque
    std::int64_t amount = 0;
    Day date;
    std::optional<std::int64_t> treasuryAccountId;
    std::optional<std::string> description;
    std::optional<std::int64_t> counterpartInvoiceId;
    std::optional<ChequeRecord> cheque;
    std::optional<std::string> instrument, posRefNum; // "pos" and its tracking number
};

struct InvoiceLineRecord
{
    std::int64_t id = 0;
    std::int64_t productId = 0;
    // The product as it was when the line was written.
    std::string description;
    std::string itemType = "goods"; // goods, service
    std::optional<std::string> unit, itemCode;
    bool taxExempt = false;
    // As sent.
    double quantity = 1;
    std::int64_t unitPrice = 0;
    bool percentDiscount = false;
    std::int64_t discountAsked = 0; // rials, for an amount discount
    double discountPercent = 0;
    std::optional<std::string> note;
    bool isSideCost = false;
    std::optional<std::int64_t> newSalePrice;
    // Worked out by the server.
    std::int64_t discount = 0; // the line discount applied
    std::int64_t invoiceDiscountShare = 0, tax = 0, lineTotal = 0;
    std::optional<std::int64_t> landedUnitCost; // purchases: goods lines with a quantity
};

struct InvoiceAttachmentRecord
{
    std::int64_t id = 0;
    std::string name, mimeType;
    std::string bytes;
};

struct InvoiceShareRecord
{
    std::string id, token;
    Instant createdAt;
    std::optional<Instant> expiresAt, lastViewedAt;
    std::int64_t viewCount = 0;
    std::string pdf;
};

// One edit or the cancellation of an issued invoice, with the invoice before and after.
struct InvoiceRevisionRecord
{
    std::int64_t id = 0;
    Instant createdAt;
    std::int64_t userId = 0;
    std::string kind = "edit"; // edit, cancel
    Json before, after;
};

struct InvoiceRecord
{
    std::int64_t id = 0;
    std::string type = "sales"; // sales, purchase, sales_return, purchase_return
    std::int64_t partyId = 0;
    std::optional<std::string> number; // given when issued
    Day date;
    std::optional<Day> dueDate;
    std::string status = "draft"; // draft, issued, partially_paid, paid, cancelled
    std::vector<InvoiceLineRecord> lines;
    std::optional<std::string> invoiceDiscountType; // amount, percent
    std::optional<double> invoiceDiscountPercent;
    std::int64_t invoiceDiscountAmount = 0; // asked for an amount discount
    std::optional<std::string> note, vendorInvoiceNumber;
    bool showTax = true;
    std::optional<bool> applyVat;
    std::optional<std::int64_t> originalInvoiceId; // returns
    std::int64_t subtotal = 0, discountTotal = 0, taxTotal = 0, total = 0;
    std::optional<std::int64_t> journalEntryId;
    std::optional<Instant> issuedAt, cancelledAt;
    std::optional<std::string> cancelReason;
    std::vector<InvoicePaymentRecord> payments;
    std::vector<InvoiceAttachmentRecord> attachments;
    std::vector<InvoiceRevisionRecord> revisions;
    std::vector<InvoiceShareRecord> shares;
};

// The letterhead and print options; the logo is kept as sent.
struct InvoiceProfileRecord
{
    std::optional<std::string> displayName, nationalId, economicCode, registrationNumber,
        postalCode, phone, address, footerNote;
    std::string paperSize = "a4";
    std::string accentColor = "teal";
    bool showLogo = true, showSignatures = true, showAmountInWords = true, showItemCode = false,
         showLineNotes = true;
    std::optional<std::string> logo, logoMimeType, logoVersion;
};

// The invoicing settings that are not also the setup wizard's (the VAT rate, VAT on or off, the
// currency unit and negative stock live in BusinessSetup). Account ids are ledger account ids.
struct InvoicingSettingsRecord
{
    std::optional<std::int64_t> salesReceivableAccountId = 1103, salesRevenueAccountId = 4101,
                                vatPayableAccountId = 2301, inventoryAccountId = 1201,
                                cogsAccountId = 5101, inventoryAdjustmentAccountId = 5901,
                                purchasePayableAccountId = 2101, purchaseExpenseAccountId = 5201,
                                inputVatAccountId = 1401, chequeReceivableHoldingAccountId = 1105,
                                chequePayableHoldingAccountId = 2105,
                                chequeReceivableBouncedAccountId = 1106,
                                chequePayableBouncedAccountId = 2106;
    bool showTaxOnInvoice = true;
    std::optional<int> invoiceEditWindowDays; // none: issued invoices stay editable
    bool allocateSideCosts = true;
};

// The first successful answer to a write that carried an Idempotency-Key.
struct IdempotentAnswer
{
    std::string request; // method, path and body it answered
    int status = 200;
    Json body;
};

// One business's parties and invoices.
struct InvoicingData
{
    std::map<std::int64_t, PartyRecord> parties;
    std::map<std::int64_t, InvoiceRecord> invoices;
    std::map<std::string, std::int64_t> lastNumbers; // by invoice type: the last number given
    InvoiceProfileRecord profile;
    InvoicingSettingsRecord settings;
    std::map<std::string, IdempotentAnswer> answers; // by Idempotency-Key
    std::int64_t nextPartyId = 1, nextInvoiceId = 1, nextLineId = 1, nextPaymentId = 1,
                 nextChequeId = 1, nextAttachmentId = 1, nextRevisionId = 1, nextLogoVersion = 1;
};

} // namespace orvane::standin
