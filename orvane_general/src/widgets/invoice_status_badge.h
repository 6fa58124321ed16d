#pragma once

// An invoice's status as a small pill in the status colour.

#include "invoicing/models/invoice_enums.h"
#include "theme/orvane_theme.h"

#include <QColor>
#include <QLabel>

namespace orvane {

// Muted for draft and unknown, primary for issued, amber for partly paid, green for paid, the
// error colour for cancelled.
QColor invoiceStatusColor(const OrvaneTheme& theme, InvoiceStatus status);

class InvoiceStatusBadge : public QLabel
{
    Q_OBJECT

public:
    explicit InvoiceStatusBadge(InvoiceStatus status, QWidget* parent = nullptr);
    QColor color() const { return m_color; }

private:
    QColor m_color;
};

} // namespace orvane
