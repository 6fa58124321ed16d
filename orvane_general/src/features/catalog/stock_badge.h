#pragma once

// A product's stock state as a pill: out of stock, low stock with the quantity, or the quantity;
// nothing for a product that does not track stock.

#include "catalog/models/product.h"

#include "widgets/kit/record_key.h"

#include <QColor>
#include <QWidget>

class QLabel;

#include <optional>

namespace orvane {

struct OrvaneTheme;

// The text and colour of the pill; none when the product does not track stock.
struct StockBadgeLook
{
    QString text;
    QColor color;
};
std::optional<StockBadgeLook> stockBadgeLook(const Product& product, const OrvaneTheme& theme);

// "stock-badge-<id>".
inline constexpr RecordKey stockBadgeKey{"stock-badge-%1"};

class StockBadge : public QWidget
{
    Q_OBJECT

public:
    explicit StockBadge(const Product& product, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    Product m_product;
    QString m_text;
    QLabel* m_label = nullptr;
    QColor m_color;
};

} // namespace orvane
