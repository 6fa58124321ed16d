#pragma once

// The inbox's received invoices, painted: a card per invoice with the seller, the line of its
// number, date and line count, and at the end its total with the unit and, for an invoice the
// seller changed since, "تغییر کرده". On expanded windows a row of aligned columns instead: the
// seller, the number, the date, the line count, the change and the total.

#include "connected_business/connected_business_models.h"
#include "widgets/records_row_delegate.h"

namespace orvane {

// The line under a received invoice's seller, in its row and on its page: "فاکتور" and the
// seller's number when there is one, the day, then `more`. Each part in a bidi isolate after a
// right-to-left mark, so a number and a date next to each other keep their order.
QString receivedInvoiceLine(const ReceivedInvoice& invoice, const QStringList& more);

class ReceivedInvoiceRowDelegate : public RecordsRowDelegate<ReceivedInvoice>
{
public:
    // kSubtitleRole is the line under the seller as the card shows it.

    // The rows keyed by `key` of the invoice's id.
    static Model* makeModel(std::function<QString(const QString&)> key, QObject* parent);

    // The delegate that paints the rows of `rows`.
    static ReceivedInvoiceRowDelegate* make(const Model& rows, QObject* parent = nullptr);

protected:
    using RecordsRowDelegate::RecordsRowDelegate;
};

} // namespace orvane
