/*
 * Maps an invoice status to a theme colour and shows its label as a pill in that colour. The badge
 * reads the current theme once, while it is built, and nothing here recolours it afterwards.
 */
#include "widgets/invoice_status_badge.h"

#include "invoicing/invoice_labels.h"
#include "widgets/kit/pill_style.h"
#include "widgets/signal_colors.h"
#include "widgets/theme_application.h"

namespace orvane {

QColor invoiceStatusColor(const OrvaneTheme& theme, InvoiceStatus status)
{
    switch (status) {
    case InvoiceStatus::issued:
        return theme.scheme.primary;
    case InvoiceStatus::partiallyPaid:
        return theme.dark ? QColor::fromRgba(0xFFFBBF24) : QColor::fromRgba(0xFFB45309);
    case InvoiceStatus::paid:
        return successColor(theme);
    case InvoiceStatus::cancelled:
        return theme.scheme.error;
    // Both leave the switch for the muted return below, as would a value outside the enum.
    case InvoiceStatus::draft:
    case InvoiceStatus::unknown:
        break;
    }
    // A theme may leave onSurfaceVariant unset; an invalid QColor then gives way to onSurface.
    return theme.scheme.onSurfaceVariant.isValid() ? theme.scheme.onSurfaceVariant
                                                   : theme.scheme.onSurface;
}

InvoiceStatusBadge::InvoiceStatusBadge(InvoiceStatus status, QWidget* parent)
    : QLabel(invoiceStatusLabel(status), parent)
{
    m_color = invoiceStatusColor(currentOrvaneTheme(), status);
    QFont font = pillFont();
    font.setPixelSize(12);
    setFont(font);
    setStyleSheet(pillStyleSheet(m_color, 0.14, 4));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

} // namespace orvane
