#include "tools/stand_in_server/treasury_rules.h"

#include "tools/stand_in_server/invoicing_rules.h"

namespace orvane::standin {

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
            if (payment.cheque || payment.kind == "credit" || payment.treasuryAccountId != accountId)
                continue;
            balance += isReceivableType(invoice.type) ? payment.amount : -payment.amount;
        }
    }
    for (const auto& [id, transaction] : business.treasury.transactions) {
        if (transaction.invoiceId)
            continue; // counted with its invoice
        if (transaction.kind == "transfer") {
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
                {"photo_url", cheque.photo ? Json("/api/cheques/" + std::to_string(cheque.id) +
                                                  "/photo")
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
            if (payment.id != application.paymentId || !payment.cheque)
                continue;
            payment.cheque->number = cheque.number;
            payment.cheque->bankName = cheque.bankName;
            payment.cheque->dueDate = cheque.dueDate;
            payment.cheque->status = cheque.status;
            payment.cheque->sayadId = cheque.sayadId;
        }
        refreshPaymentStatus(invoice->second);
    }
}

bool isErasableTransaction(const Business& business, std::int64_t paymentId)
{
    return business.treasury.transactions.contains(paymentId);
}

} // namespace orvane::standin
