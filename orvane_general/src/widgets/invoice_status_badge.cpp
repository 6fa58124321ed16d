#include "widgets/invoice_status_badge.h"

#include "invoicing/invoice_labels.h"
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
        return theme.dark ? QColor::fromRgba(0xFF34D399) : QColor::fromRgba(0xFF065F46);
    case InvoiceStatus::cancelled:
        return theme.scheme.error;
    case InvoiceStatus::draft:
    case InvoiceStatus::unknown:
        break;
    }
    return theme.scheme.onSurfaceVariant.isValid() ? theme.scheme.onSurfaceVariant
                                                   : theme.scheme.onSurface;
}

InvoiceStatusBadge::InvoiceStatusBadge(InvoiceStatus status, QWidget* parent)
    : QLabel(invoiceStatusLabel(status), parent)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    m_color = invoiceStatusColor(theme, status);
    QFont font = theme.font(TextRole::labelMedium);
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    setFont(font);
    QColor back = m_color;
    back.setAlphaF(0.14);
    setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 10px; "
                                 "padding: 4px 10px;")
                      .arg(m_color.name(QColor::HexArgb), back.name(QColor::HexArgb)));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

} // namespace orvane
