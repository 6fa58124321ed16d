#pragma once

// The small pill that tells whether an invoice line is goods or a service. A line of unknown
// type gets an empty box.

#include "catalog/models/product.h"

#include <QColor>
#include <QString>
#include <QWidget>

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

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont textFont() const;

    ProductType m_type;
};

} // namespace orvane
