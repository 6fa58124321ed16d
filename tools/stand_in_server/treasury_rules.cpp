/*
 * Works out account balances, renders cheques as JSON and keeps the treasury's records in step
 * with invoice payments. Money settled on an invoice stays on the invoice, so the payment id links
 * the two sides: cheque applications carry it, and a manual transaction tied to an invoice is
 * stored under it. recordIssueSettlement makes cheque entries from payments, syncChequePayments
 * carries cheque details back to those payments, and forgetInvoicePayment drops the treasury's
 * side of the link.
 */
#include "tools/stand_in_server/treasury_rules.h"

#include "tools/stand_in_server/invoicing_rules.h"

namespace orvane::standin {

// Recomputed from the records on every call, with nothing cached. An opening balance of 1000, a
// 300 payment on a receivable invoice, a 200 payment on another type and a 100 transfer out give
// 1000 + 300 - 200 - 100 = 1000.
std::int64_t treasuryBalance(const Business& business, std::int64_t accountId)
{
    std::int64_t balance = 0;
    for (const TreasuryAccount& account : business.setup.treasuryAccounts)
        if (account.id == accountId)
            balance += account.openingBalance;
    for (const auto& [id, invoice] : business.invoicing.invoices) {
        if (invoice.status == "draft")
            continue;
        for (const InvoicePaymentRecord& payment : invoice.payments) {
            // Cheque payments wait for the last loop, which counts them once cleared; adding them
            // here too would count a cleared cheque twice.
            if (payment.cheque || payment.kind == "credit" ||
                payment.treasuryAccountId != accountId)
                continue;
            balance += isReceivableType(invoice.type) ? payment.amount : -payment.amount;
        }
    }
    for (const auto& [id, transaction] : business.treasury.transactions) {
        if (transaction.invoiceId)
            continue; // counted with its invoice
        if (transaction.kind == "transfer") {
            // Two separate tests, so a transfer from an account to itself nets to zero. An empty
            // target equals no account id.
            if (transaction.accountId == accountId)
                balance -= transaction.amount;
            if (transaction.targetAccountId == accountId)
                balance += transaction.amount;
        } else if (transaction.accountId == accountId) {
            balance += transaction.kind == "receipt" ? transaction.amount : -transaction.amount;
        }
    }
    for (const auto& [id, cheque] : business.treasury.cheques) {
        if (cheque.status == "cleared" && cheque.clearedInto == accountId)
            balance += cheque.direction == "receivable" ? cheque.amount : -cheque.amount;
    }
    return balance;
}

// A cheque of 500 applied as 200 and 150 has 150 left; without applications the full amount comes
// back.
std::int64_t unappliedCheque(const ChequeEntry& cheque)
{
    std::int64_t applied = 0;
    for (const ChequeApplicationRecord& application : cheque.applications)
        applied += application.amount;
    return cheque.amount - applied;
}

Json chequeJson(const Business& business, const ChequeEntry& cheque, Day today)
{
    Json applications = Json::array();
    for (const ChequeApplicationRecord& application : cheque.applications) {
        const auto invoice = business.invoicing.invoices.find(application.invoiceId);
        // Null both when the invoice is not found and when it carries no number, so the
        // application is still listed.
        const Json number = invoice != business.invoicing.invoices.end() && invoice->second.number
                                ? Json(*invoice->second.number)
                                : Json(nullptr);
        applications.push_back(Json{{"payment_id", application.paymentId},
                                    {"invoice_id", application.invoiceId},
                                    {"invoice_number", number},
                                    {"amount", application.amount}});
    }
    const PartyRecord* party = findParty(business, cheque.partyId);
    return Json{{"id", cheque.id},
                {"direction", cheque.direction},
                {"cheque_number", cheque.number},
                {"bank_name", cheque.bankName},
                {"sayad_id", cheque.sayadId ? Json(*cheque.sayadId) : Json(nullptr)},
                {"due_date", dayText(cheque.dueDate)},
                {"status", cheque.status},
                {"amount", cheque.amount},
                {"party_id", cheque.partyId},
                {"party", party ? partyJson(business, *party, today) : Json(nullptr)},
                {"photo_url", cheque.photo
                                  ? Json("/api/cheques/" + std::to_string(cheque.id) + "/photo")
                                  : Json(nullptr)},
                {"invoice_applications", applications},
                {"unapplied_amount", unappliedCheque(cheque)}};
}

void syncChequePayments(Business& business, const ChequeEntry& cheque)
{
    for (const ChequeApplicationRecord& application : cheque.applications) {
        const auto invoice = business.invoicing.invoices.find(application.invoiceId);
        if (invoice == business.invoicing.invoices.end())
            continue;
        for (InvoicePaymentRecord& payment : invoice->second.payments) {
            // The id alone is not enough: the payment must also hold cheque details, as the lines
            // below write into them.
            if (payment.id != application.paymentId || !payment.cheque)
                continue;
            payment.cheque->number = cheque.number;
            payment.cheque->bankName = cheque.bankName;
            payment.cheque->dueDate = cheque.dueDate;
            payment.cheque->status = cheque.status;
            payment.cheque->sayadId = cheque.sayadId;
        }
        // Runs after the copy, so the invoice is refreshed with the cheque's new status in place.
        refreshPaymentStatus(invoice->second);
    }
}

// The payments must already be on the invoice with their ids set, because the entry is keyed by
// the payment's cheque id. A firstPayment at or past the end records nothing.
void recordIssueSettlement(Business& business, const InvoiceRecord& invoice,
                           std::size_t firstPayment)
{
    const bool receivable = isReceivableType(invoice.type);
    const InvoicingSettingsRecord& settings = business.invoicing.settings;
    for (std::size_t i = firstPayment; i < invoice.payments.size(); ++i) {
        const InvoicePaymentRecord& payment = invoice.payments[i];
        // Money into or out of an account is the invoice payment itself (the statement shows it
        // as a treasury transaction of the party); a cheque is also one of the treasury's.
        if (payment.kind == "cheque" && payment.cheque) {
            ChequeEntry cheque;
            cheque.id = payment.cheque->id;
            cheque.direction = receivable ? "receivable" : "payable";
            cheque.number = payment.cheque->number;
            cheque.bankName = payment.cheque->bankName;
            cheque.sayadId = payment.cheque->sayadId;
            cheque.dueDate = payment.cheque->dueDate;
            cheque.status = payment.cheque->status;
            cheque.amount = payment.amount;
            cheque.partyId = invoice.partyId;
            // An account missing from the settings is stored as 0.
            cheque.ledgerAccountId =
                (receivable ? settings.salesReceivableAccountId : settings.purchasePayableAccountId)
                    .value_or(0);
            // The single application covers the whole amount, so unappliedCheque gives 0 for a new
            // entry.
            cheque.applications.push_back({payment.id, invoice.id, payment.amount});
            cheque.receivedOn = payment.date;
            cheque.fromIssue = true;
            business.treasury.cheques[cheque.id] = cheque;
        }
    }
}

void forgetInvoicePayment(Business& business, std::int64_t paymentId)
{
    business.treasury.transactions.erase(paymentId);
    auto& cheques = business.treasury.cheques;
    for (auto it = cheques.begin(); it != cheques.end(); ++it) {
        ChequeEntry& cheque = it->second;
        // Removes the payment's applications and moves on to the next cheque when none matched.
        if (std::erase_if(cheque.applications, [&](const ChequeApplicationRecord& application) {
                return application.paymentId == paymentId;
            }) == 0)
            continue;
        // Only a cheque written with the issue disappears with its last application; others stay,
        // with the freed amount unapplied again.
        if (cheque.fromIssue && cheque.applications.empty())
            cheques.erase(it);
        // Leaving here also matters for the erase above, which invalidates the iterator the loop
        // would advance.
        return;
    }
}

// Looks only at manual transactions, so a payment known solely from its invoice or a cheque gives
// false.
bool isErasableTransaction(const Business& business, std::int64_t paymentId)
{
    return business.treasury.transactions.contains(paymentId);
}

} // namespace orvane::standin
