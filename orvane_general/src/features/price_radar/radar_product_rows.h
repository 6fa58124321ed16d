#pragma once

// The add-watch page's product search, painted: a row per product as the pickers draw their
// options, the product's name with its sale price at the end.

#include "catalog/models/product.h"
#include "widgets/paged_list_view.h"

#include <QString>

namespace orvane {

class RadarProductRowDelegate final : public PagedRowDelegate
{
    Q_OBJECT

public:
    // "add-watch-product-<id>".
    static QString key(qint64 id)
    {
        return QStringLiteral("add-watch-product-") + QString::number(id);
    }
    // The sale price with its unit, for tests and screen readers.
    static constexpr int kPriceRole = PagedListView::kFirstFreeRole + 2;

    static QVariant data(const Product& product, int role, const QWidget* list);

    explicit RadarProductRowDelegate(const PagedRowsModel<Product>& rows,
                                     QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

protected:
    QSize measureRow(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const PagedRowsModel<Product>& m_rows;
};

} // namespace orvane
