/*
 * Derives the texts and totals printed around an invoice's lines, purely from the invoice passed
 * in. Payment figures and itemised payments both leave out drafts and cancelled invoices through
 * one shared check. receiptShowsDueDate builds on invoicePaymentSummary, so a change to how the
 * remainder is worked out also changes when the due date is printed.
 */
#include "invoicing/invoice_print_summary.h"

#include "formatting/jalali_format.h"

#include <set>

namespace orvane {

namespace {

// True for drafts and cancelled invoices only; a fully paid invoice gives false and still gets its
// payment summary.
bool settledOrVoid(const Invoice& invoice)
{
    return invoice.status == InvoiceStatus::draft || invoice.status == InvoiceStatus::cancelled;
}

} // namespace

QString invoicePrintTitle(const Invoice& invoice)
{
    QString base;
    switch (invoice.type) {
    case InvoiceType::purchase:
        base = QStringLiteral("فاکتور خرید");
        break;
    case InvoiceType::purchaseReturn:
        base = QStringLiteral("برگشت از خرید");
        break;
    case InvoiceType::salesReturn:
        base = QStringLiteral("برگشت از فروش");
        break;
    case InvoiceType::sales:
    case InvoiceType::unknown:
        base = QStringLiteral("فاکتور فروش");
        break;
    }
    const bool goods = invoice.hasGoods();
    const bool services = invoice.hasServices();
    // The mixed case must be tested first, or an invoice with both would be titled as services
    // alone.
    if (goods && services)
        return base + QStringLiteral(" کالا و خدمات");
    if (services)
        return base + QStringLiteral(" خدمات");
    if (goods)
        return base + QStringLiteral(" کالا");
    return base;
}

InvoiceItemSummary invoiceItemSummary(const Invoice& invoice)
{
    InvoiceItemSummary summary;
    std::set<QString> units;
    bool anyGoods = false;
    double quantity = 0;
    for (const InvoiceLine& line : invoice.lines) {
        if (line.isSideCost)
            continue;
        ++summary.rowCount;
        // A blank unit is an entry of its own, so one line in kg and one without a unit make two
        // units and no total.
        units.insert(line.unit.value_or(QString()).trimmed());
        anyGoods = anyGoods || line.itemType == ProductType::goods;
        quantity += line.quantity;
    }
    // Lines of 2 kg and 3 kg give 5 and "kg". If no line names a unit, the sum is given without
    // commonUnit.
    if (anyGoods && units.size() == 1) {
        summary.totalQuantity = quantity;
        if (!units.begin()->isEmpty())
            summary.commonUnit = *units.begin();
    }
    return summary;
}

std::optional<InvoicePaymentSummary> invoicePaymentSummary(const Invoice& invoice)
{
    if (settledOrVoid(invoice))
        return std::nullopt;
    // paidTotal wins when present. Without it, a total of 1000 with 300 outstanding gives 700
    // paid; with neither figure, paid stays 0 and there is no summary.
    qint64 paid = 0;
    if (invoice.paidTotal)
        paid = *invoice.paidTotal;
    else if (invoice.outstandingTotal)
        paid = invoice.total - *invoice.outstandingTotal;
    if (paid <= 0)
        return std::nullopt;
    const qint64 remaining = invoice.outstandingTotal.value_or(invoice.total - paid);
    return InvoicePaymentSummary{paid, remaining};
}

std::vector<InvoiceSettlementLine> invoiceSettlementLines(const Invoice& invoice)
{
    if (settledOrVoid(invoice))
        return {};
    std::vector<const InvoicePaymentEntry*> entries;
    bool anyCheque = false;
    for (const InvoicePaymentEntry& entry : invoice.payments) {
        if (entry.kind == InvoicePaymentKind::credit)
            continue;
        entries.push_back(&entry);
        anyCheque = anyCheque || entry.kind == InvoicePaymentKind::cheque;
    }
    // Counted after credits are dropped: one cash payment plus one credit lists nothing, while two
    // cash payments list both.
    if (entries.size() < 2 && !anyCheque)
        return {};
    std::vector<InvoiceSettlementLine> lines;
    for (const InvoicePaymentEntry* entry : entries) {
        QString label;
        if (entry->kind == InvoicePaymentKind::cheque) {
            // A cheque payment without its reference gets a default one, so it still yields a
            // line.
            const InvoiceChequeRef cheque = entry->cheque.value_or(InvoiceChequeRef{});
            label = QStringLiteral("چک ") + cheque.chequeNumber + u' ' + cheque.bankName +
                    QStringLiteral(" · سررسید ") + printJalaliDate(cheque.dueDate);
        } else {
            label = entry->treasuryAccount.value_or(QStringLiteral("نقد"));
        }
        lines.push_back({entry->amount, label});
    }
    return lines;
}

QString printJalaliDate(const QDateTime& date)
{
    return formatJalali(date.date());
}

bool receiptShowsDueDate(const Invoice& invoice)
{
    if (!invoice.dueDate)
        return false;
    const std::optional<InvoicePaymentSummary> payment = invoicePaymentSummary(invoice);
    // Without a summary, as when nothing is paid, the due date stays. Paying 400 of 1000 keeps it
    // too; only a remainder of exactly 0 hides it.
    return !(payment && payment->remaining == 0);
}

} // namespace orvane
