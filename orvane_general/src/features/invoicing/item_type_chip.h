#pragma once

// The small pill that tells whether an invoice line is goods or a service. A line of unknown
// type gets an empty box.

#include "catalog/models/product.h"

#include <QColor>
#include <QString>
#include <QWidget>

class QPainter;

namespace orvane {

class ItemTypeChip : public QWidget
{
    Q_OBJECT

public:
    explicit ItemTypeChip(ProductType type, QWidget* parent = nullptr);

    ProductType type() const { return m_type; }
    // Empty for unknown.
    static QString textOf(ProductType type);
    // The type's own colour, opaque.
    static QColor tintOf(ProductType type);
    // The text and icon colour: the tint under a veil of white (dark themes) or black (light).
    static QColor foregroundOf(ProductType type, bool dark);

    // The chip's size, and the chip painted into `box`; what painted rows draw without a widget.
    static QSize sizeOf(ProductType type);
    static void paint(QPainter* painter, const QRect& box, ProductType type,
                      Qt::LayoutDirection direction);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static QFont textFont();

    ProductType m_type;
};

} // namespace orvane
