#pragma once

// The list in the invoice page's lines card: a painted row per invoice line (its number and
// description with the item-type and side-cost chips, the quantity and price, the discount and
// tax, the landed cost, the new sale price and the note, the line's total at the end edge) and,
// where goods and services are mixed, a row heading each group with its caption and sum. Only
// the rows in view are painted. The list is as tall as its rows: the page around it scrolls, and
// follows the row the keyboard moves to.

#include "catalog/models/product.h"
#include "widgets/paged_list_view.h"

#include <QAbstractListModel>
#include <QStringList>

#include <vector>

namespace orvane {

// What one row shows, worked out once from the invoice.
struct InvoiceDetailRow
{
    bool group = false;
    // "invoice-detail-line-<id>" for a line, "invoice-detail-group-<kind>" for a group's head.
    QString key;
    // "<number>. <description>", or the group's caption.
    QString title;
    // The line's total with the unit, or "جمع: " and the group's sum.
    QString end;
    ProductType itemType = ProductType::unknown;
    bool sideCost = false;
    // The fainter lines under the title, in order.
    QStringList details;
    // The keys of the parts the row shows (the landed cost).
    QStringList partKeys;
    // A group after another one: a divider above its head.
    bool divided = false;
};

class InvoiceDetailLinesModel final : public QAbstractListModel
{
    Q_OBJECT

public:
    // The text at the end edge (QString).
    static constexpr int kEndRole = PagedListView::kFirstFreeRole;
    // The fainter lines under the title (QStringList).
    static constexpr int kDetailsRole = PagedListView::kFirstFreeRole + 1;
    // The chips' texts after the title (QStringList).
    static constexpr int kChipsRole = PagedListView::kFirstFreeRole + 2;
    // Whether the row heads a group (bool).
    static constexpr int kGroupRole = PagedListView::kFirstFreeRole + 3;

    static inline const QString kSideCostText = QStringLiteral("هزینه جانبی");

    explicit InvoiceDetailLinesModel(std::vector<InvoiceDetailRow> rows, QObject* parent = nullptr);

    const InvoiceDetailRow& row(int index) const { return m_rows[size_t(index)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<InvoiceDetailRow> m_rows;
};

class InvoiceDetailLineDelegate final : public PagedRowDelegate
{
    Q_OBJECT

public:
    explicit InvoiceDetailLineDelegate(const InvoiceDetailLinesModel& rows,
                                       QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // The texts wrap at the list's width.
    bool measuresByWidth() const override { return true; }

protected:
    QSize measureRow(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    struct Metrics;
    // The single-line widths of a row's texts, which do not change with the list's width.
    struct Natural
    {
        bool made = false;
        int title = 0;
        int end = 0;
        std::vector<int> details;
        QSize typeChip;
        int sideChip = 0;
    };
    static const Metrics& metrics();
    const Natural& natural(int row) const;

    const InvoiceDetailLinesModel& m_rows;
    mutable std::vector<Natural> m_natural;
    // The fonts the widths were measured in.
    mutable int m_naturalFonts = 0;
};

// The list is as tall as its rows: the page around it scrolls, and pages by its own view.
class InvoiceDetailLinesView final : public PagedListView
{
    Q_OBJECT

public:
    // The rows' own room at their sides, where the keyboard's ring goes.
    static constexpr int kRowPadding = 8;

    explicit InvoiceDetailLinesView(QWidget* parent = nullptr);

    // Sets the rows; the view takes the model.
    void setRows(InvoiceDetailLinesModel* rows);

private:
    InvoiceDetailLineDelegate* m_delegate = nullptr;
};

} // namespace orvane
