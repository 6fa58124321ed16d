#pragma once

// What the invoice and party routes share: dates, the server's totals, balances, the JSON of
// invoices and parties, idempotent writes and the products of the catalog as invoices see them.

#include "tools/stand_in_server/api.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvane::standin {

// ---- Dates ----

std::optional<Day> parseDay(const std::string& text); // "YYYY-MM-DD" exactly
std::string dayText(Day day);                         // "YYYY-MM-DD"
std::string instantText(Instant instant);             // "YYYY-MM-DDTHH:MM:SSZ"
Day localDay(Instant instant);
// The moment a local wall clock shows `hour`:`minute` on `day`.
Instant localMoment(Day day, int hour, int minute);
Day today(const Store& store);

struct JalaliDate
{
    int year = 0, month = 0, day = 0;
};
JalaliDate toJalali(Day day);
Day fromJalali(int year, int month, int day);
std::string jalaliMonthName(int month); // 1 = فروردین

// ---- Totals, as the server stores them ----

std::int64_t roundHalfAwayFromZero(double value);
std::int64_t percentOfAmount(std::int64_t amount, double percent);
// Shares of `amount` in proportion to `weights` that add up to exactly `amount` (or all 0).
std::vector<std::int64_t> allocateProportionally(std::int64_t amount,
                                                 const std::vector<std::int64_t>& weights);

// The VAT rate in percent that an invoice of this business is charged.
double chargedVatRate(const Business& business, const InvoiceRecord& invoice);
// Works out every line's discount, share, tax, total and landed cost, and the invoice totals;
// false when one of them would leave the 64-bit range, which no invoice can hold (the figures
// are then of no use).
bool computeTotals(const Business& business, InvoiceRecord& invoice);

// ---- Invoices ----

bool isReceivableType(const std::string& type); // sales and purchase returns: the party pays
bool isIssuedStatus(const std::string& status); // issued, partially paid or paid
std::string invoiceTypeLabel(const std::string& type);
std::string invoiceLabel(const InvoiceRecord& invoice); // "فاکتور فروش شماره 1001"

std::int64_t settledAmount(const InvoiceRecord& invoice); // every payment, cheque and credit
std::int64_t outstandingAmount(const InvoiceRecord& invoice);
// Issued, partially paid or paid, from what is settled.
void refreshPaymentStatus(InvoiceRecord& invoice);
std::optional<std::int64_t> daysOverdue(const InvoiceRecord& invoice, Day today);

// The returns raised against an invoice that count (issued ones, cancelled ones included when
// `withCancelled`).
std::vector<const InvoiceRecord*> returnsOf(const Business& business, std::int64_t invoiceId,
                                            bool withCancelled);
// Per product of the original: quantity on it and quantity already returned by issued returns.
struct ReturnableFigures
{
    std::int64_t productId = 0;
    std::string name;
    std::optional<std::string> unit;
    double quantity = 0, returned = 0;
    std::int64_t unitPrice = 0;
};
std::vector<ReturnableFigures> returnableOf(const Business& business, const InvoiceRecord& original,
                                            std::int64_t exceptReturnId = 0);

// Why an invoice may not be edited, cancelled or erased now; nothing when it may.
std::optional<std::string> editBlockedReason(const Business& business, const InvoiceRecord& invoice,
                                             Instant now);
std::optional<std::string> cancelBlockedReason(const Business& business,
                                               const InvoiceRecord& invoice);
std::optional<std::string> eraseBlockedReason(const Business& business,
                                              const InvoiceRecord& invoice);

// `mayEnd`: the caller holds "invoices.cancel"; without it the invoice is neither cancellable nor
// erasable for them, whatever its state, as the cancel and erase routes would refuse.
Json invoiceJson(const Business& business, const InvoiceRecord& invoice, Instant now, bool mayEnd);
// The invoice's tax-system block (general_mudian.cpp): null unless the business has the tax
// system on and the invoice is an issued sale or sales return.
Json mudianInvoiceJson(const Business& business, const InvoiceRecord& invoice, Instant now);
// The invoice as a revision records it.
Json invoiceSnapshot(const Business& business, const InvoiceRecord& invoice);

// ---- Parties ----

struct PartyFigures
{
    std::int64_t balance = 0; // signed; positive: the party owes the business
    std::int64_t receivable = 0, payable = 0;
    std::int64_t overdueReceivable = 0, overduePayable = 0;
    // The overdue receivable by days past due: 1-30, 31-60, 61-90, over 90.
    std::array<std::int64_t, 4> receivableAging{};
};
// Read from the business's ledger (accounting_ledger.cpp): the lines that name the party.
PartyFigures partyFigures(const Business& business, const PartyRecord& party, Day today);
Json partyJson(const Business& business, const PartyRecord& party, Day today);
// The same, with the figures already read from the ledger (a list reads the ledger once).
Json partyJson(const PartyRecord& party, const PartyFigures& figures);
const PartyRecord* findParty(const Business& business, std::int64_t id);

// Search text compared without case, zero-width non-joiners and Arabic letter forms.
std::string foldForSearch(const std::string& text);
// Persian and Arabic digits as Latin ones.
std::string latinDigits(const std::string& text);

// ---- Requests ----

bool hasPermission(const Call& call, const std::string& permission);
Reply forbidden();
Reply notFound(const std::string& text);
// A page of items and the `meta` the client reads.
Reply pageReply(const std::vector<Json>& items, std::int64_t page, std::int64_t perPage);
// The same for `total` items of which only the page's are made, by `item(index)`.
Reply pageReply(std::int64_t total, std::int64_t page, std::int64_t perPage,
                const std::function<Json(std::size_t)>& item);
// The page asked for in `page`: 1 when absent; nothing when it is not a positive integer.
std::optional<std::int64_t> pageParam(const httplib::Request& request);
// A whole number in a JSON body: an integer, or a decimal without fraction.
std::optional<std::int64_t> wholeNumber(const Json& value);

// A write that honours Idempotency-Key: the same key with the same request answers the first
// success again; the same key with another request is refused. Failures are not kept, so a
// corrected request may reuse the key.
Handler idempotent(Handler handler);

// A collection of a business's records at `path` ("/api/parties"): the list and a create at the
// path, one record at "<path>/<id>" read, changed by PATCH or PUT and deleted. Every write is
// idempotent; a handler left empty has no route. Returns the one-record pattern, for the
// record's own routes.
struct RecordHandlers
{
    Handler list;
    Handler create;
    Handler show;
    Handler patch;
    Handler put;
    Handler remove;
};
std::string addRecordRoutes(Routes& routes, const std::string& path, RecordHandlers handlers);

// ---- The catalog, as invoices see it ----

// Copies what a line shows of its product (name, kind, unit, code, tax exemption); false when
// the catalog has no such product.
bool describeLine(const Business& business, InvoiceLineRecord& line);
// Stock follows issued goods lines: sales and purchase returns take it out, purchases and sales
// returns bring it in; `reverse` undoes an invoice (cancel, erase, the old side of an edit).
void moveInvoiceStock(Business& business, const InvoiceRecord& invoice, bool reverse, Day date);
// When the business allows no negative stock: the first product that would go below zero if
// `before` (issued, or nothing) became `after` (issued); nothing when stock suffices.
std::optional<std::string> stockShortage(const Business& business, const InvoiceRecord* before,
                                         const InvoiceRecord& after);
// The purchase history of products follows issued purchase invoices.
void recordInvoicePurchases(Business& business, const InvoiceRecord& invoice);
void forgetInvoicePurchases(Business& business, std::int64_t invoiceId);
// Products named by an invoice cannot be deleted from the catalog.
void noteInvoiceProducts(Business& business, const InvoiceRecord& invoice);
void forgetInvoiceProducts(Business& business, const InvoiceRecord& invoice);

// ---- Invoice operations, shared by the routes and the demo data ----

// Issues a checked draft: number, journal entry, stock, settlement rows (a cheque among them is
// also the treasury's), credit to its original.
void issueDraft(Business& business, InvoiceRecord& invoice,
                std::vector<InvoicePaymentRecord> settlement, Instant now, bool moveStock = true);
// Cancels an issued invoice that may be cancelled, and records the revision.
void cancelIssued(Business& business, InvoiceRecord& invoice, std::optional<std::string> reason,
                  Instant now, std::int64_t userId, bool moveStock = true);

// Money recorded against an issued invoice from elsewhere (a treasury receipt or payment, a
// card-terminal payment): nothing when it was recorded, else why it was refused.
std::optional<std::string> settleInvoice(Business& business, std::int64_t invoiceId,
                                         std::int64_t amount, std::int64_t treasuryAccountId,
                                         Day date, std::optional<std::string> instrument = {},
                                         std::optional<std::string> posRefNum = {});

// Attachments, share links and the letterhead (invoice_files.cpp); the invoicing settings
// (invoicing_settings.cpp).
void addInvoiceFileRoutes(Routes& routes);
void addInvoicingSettingsRoutes(Routes& routes);
// A party's statement and insights (party_reports.cpp).
void addPartyReportRoutes(Routes& routes);

} // namespace orvane::standin
