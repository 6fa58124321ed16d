// Feeds arbitrary bytes, read as JSON, to the readers of treasury, cheque, card-payment, party and
// invoice answers, of the pending card payments a terminal stores, and of the customer's portal
// accounts and the received invoices of connected sellers. A reader may refuse a value only
// with MalformedAnswer; anything else (another exception, a crash, a sanitizer report) is a
// finding. An invoice that reads holds no amount beyond what any business holds, and what the
// printed invoice works out from it does not overflow.
//
// Built with ORVANE_FUZZ=ON (clang) it is a libFuzzer target; built without, it is a plain
// program that runs the files it is given once each, so a finding can be replayed anywhere.

#include "connected_business/connected_business_models.h"
#include "invoicing/invoice_print_summary.h"
#include "invoicing/models/invoice.h"
#include "parties/models/party_insights.h"
#include "parties/models/party_statement.h"
#include "portal/portal_models.h"
#include "pos_remote/pos_realtime_config.h"
#include "pos_remote/pos_remote_models.h"
#include "pos_terminal/pending_pos_payment.h"
#include "tools/fuzz/fuzz_support.h"
#include "treasury/cheque_repository.h"
#include "treasury/models/cheque.h"
#include "treasury/models/treasury_account.h"
#include "treasury/models/treasury_values.h"

namespace {

using namespace orvane;

using fuzz::refusedOnlyAsMalformed;

void checkAmount(qint64 amount, const char* what)
{
    if (amount > json_read::kLargestAmount || amount < -json_read::kLargestAmount) {
        std::fprintf(stderr, "an invoice read with %s %lld\n", what,
                     static_cast<long long>(amount));
        std::abort();
    }
}

void checkAmount(const std::optional<qint64>& amount, const char* what)
{
    if (amount)
        checkAmount(*amount, what);
}

void readInvoice(const Json& value)
{
    refusedOnlyAsMalformed("Invoice", [&] {
        const Invoice invoice = Invoice::fromJson(value);
        for (const qint64 amount : {invoice.subtotal, invoice.discountTotal, invoice.taxTotal,
                                    invoice.total, invoice.invoiceDiscountAmount})
            checkAmount(amount, "a total");
        for (const auto& amount :
             {invoice.paidTotal, invoice.outstandingTotal, invoice.chequePendingTotal})
            checkAmount(amount, "a paid or outstanding total");
        for (const InvoiceLine& line : invoice.lines) {
            for (const qint64 amount : {line.unitPrice, line.discount, line.tax, line.lineTotal,
                                        line.invoiceDiscountShare})
                checkAmount(amount, "a line amount");
            checkAmount(line.newSalePrice, "a new sale price");
            checkAmount(line.landedUnitCost, "a landed cost");
        }
        for (const InvoicePaymentEntry& payment : invoice.payments)
            checkAmount(payment.amount, "a payment");
        for (const InvoiceReturnRef& ref : invoice.returns)
            checkAmount(ref.total, "a return");
        // What the printed invoice works out from the amounts (the sanitizers watch).
        invoiceItemSummary(invoice);
        invoicePaymentSummary(invoice);
        invoiceSettlementLines(invoice);
        receiptShowsDueDate(invoice);
    });
}

void readEverything(const Json& value)
{
    refusedOnlyAsMalformed("Cheque", [&] { Cheque::fromJson(value); });
    refusedOnlyAsMalformed("ChequeInvoiceApplication",
                           [&] { ChequeInvoiceApplication::fromJson(value); });
    refusedOnlyAsMalformed("TreasuryAccount", [&] { TreasuryAccount::fromJson(value); });
    refusedOnlyAsMalformed("TreasuryBalanceSummary",
                           [&] { TreasuryBalanceSummary::fromJson(value); });
    refusedOnlyAsMalformed("PosPaymentRequest", [&] { PosPaymentRequest::fromJson(value); });
    refusedOnlyAsMalformed("PosTerminal", [&] { PosTerminal::fromJson(value); });
    refusedOnlyAsMalformed("PosRealtimeConfig", [&] { PosRealtimeConfig::fromJson(value); });
    // The terminal's own store of charged payments, read entry by entry.
    refusedOnlyAsMalformed("PendingPosPayment", [&] { PendingPosPayment::fromJson(value); });
    refusedOnlyAsMalformed("PartyStatementRow", [&] { PartyStatementRow::fromJson(value); });
    refusedOnlyAsMalformed("PartyInsights", [&] { PartyInsights::fromJson(value); });
    refusedOnlyAsMalformed("ChequePage", [&] { ChequePage::fromAnswer(value); });
    refusedOnlyAsMalformed("PartyStatementPage", [&] { PartyStatementPage::fromAnswer(value); });
    // The customer's account and the buyer's received invoices.
    refusedOnlyAsMalformed("PortalAccountDetail", [&] { PortalAccountDetail::fromJson(value); });
    refusedOnlyAsMalformed("ReceivedInvoice", [&] { ReceivedInvoice::fromJson(value); });
    refusedOnlyAsMalformed("ReceivedInvoiceList", [&] { ReceivedInvoiceList::fromAnswer(value); });
    readInvoice(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Json value = fuzz::parsed(data, size);
    if (value.is_discarded())
        return 0;
    readEverything(value);
    // Answers wrap their payload; readers see it both ways.
    if (value.is_object()) {
        if (const auto inner = value.find("data"); inner != value.end()) {
            readEverything(*inner);
            if (inner->is_array())
                for (const Json& element : *inner)
                    readEverything(element);
        }
    }
    return 0;
}

ORVANE_FUZZ_REPLAY_MAIN
