#pragma once

// The invoice list's rows, painted: a flat card per invoice with the party (or the invoice's
// title), the number and date beneath, a wrapping row of badges (status, what is owed, cheques,
// days overdue), the total at the end edge and the menu button when the invoice allows any row
// action. Only the rows in view are painted. On expanded windows a row of aligned columns instead:
// the party, the number, the date, the badges, the total and the menu button.

#include "formatting/currency_unit.h"
#include "invoicing/models/invoice.h"
#include "theme/orvane_theme.h"
#include "widgets/records_row_delegate.h"

#include <QColor>

namespace orvane {

class MoneyFormatter;

using InvoiceRowsModel = PagedRowsModel<Invoice>;

// One pill of a row: its text, colour, background opacity, optional icon and automation key.
struct InvoiceBadge
{
    QString key;
    QString text;
    QColor color;
    qreal backgroundAlpha = 0.14;
    QString icon;

    bool operator==(const InvoiceBadge&) const = default;
};

// The badges of the invoice in their order: the status always, then what is owed (only before
// the invoice is overdue), pending and bounced cheques, and the days overdue.
std::vector<InvoiceBadge> invoiceBadges(const Invoice& invoice, const OrvaneTheme& theme,
                                        const MoneyFormatter& formatter);
// "شماره <n> · <date>", the supplier's number after it when there is one; the date alone for a
// draft without a number. The numbers are isolated, so each reads left to right.
QString invoiceSubtitle(const Invoice& invoice);
// The party's name, or the invoice's title when it has no party.
QString invoiceRowTitle(const Invoice& invoice);
// The number, the supplier's number after it when there is one, each isolated; empty without a
// number.
QString invoiceNumberText(const Invoice& invoice);
// Whether the row offers a menu: only an invoice that can be edited, cancelled or erased.
inline bool invoiceHasMenu(const Invoice& invoice)
{
    return invoice.canEdit || invoice.canCancel || invoice.canErase;
}

class InvoiceRowDelegate : public RecordsRowDelegate<Invoice>
{
public:
    // The badges' texts in order, as a QStringList.
    static constexpr int kBadgeTextsRole = kFirstOwnRole;

    // The model of the list's rows, keyed "invoice-row-<id>"; the parts' keys are the badges',
    // "invoice-subtitle-<id>" and, with a menu, "invoice-menu-<id>". Its amounts are in the unit
    // of the widget it belongs to when read.
    static InvoiceRowsModel* makeModel(QObject* parent);

    // The delegate that paints the rows of `rows`.
    static InvoiceRowDelegate* make(const InvoiceRowsModel& rows, QObject* parent = nullptr);

protected:
    using RecordsRowDelegate::RecordsRowDelegate;
};

} // namespace orvane
