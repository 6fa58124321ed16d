/*
 * Supplies the model and the delegate for a list in which one category is chosen. The model
 * answers each role from the row or from the caller's functions; the delegate asks it for the
 * chosen flag through the index and takes everything else from the row item. The delegate keeps
 * only a reference to the model, which therefore has to live at least as long. One function places
 * the leading slot for both painting and presses.
 */
#include "features/catalog/category_picker_rows.h"

#include "features/catalog/picker_row.h"
#include "widgets/material_icons.h"
#include "widgets/row_painting.h"
#include "widgets/theme_application.h"
#include "widgets/theme_cached.h"

#include <QPainter>

#include <algorithm>

namespace orvane {

namespace {

constexpr int kPickerEndPad = 12;
constexpr int kPickerGap = 8;
constexpr int kPickerIconSize = 20;

struct CategoryPickerFonts
{
    QFont name, chosen, count;
};

const CategoryPickerFonts& categoryPickerFonts()
{
    return themeCached<CategoryPickerFonts>(TextRole::bodyLarge, [](const OrvaneTheme& theme) {
        CategoryPickerFonts made;
        made.name = theme.font(TextRole::bodyLarge);
        made.chosen = made.name;
        // Only the weight differs from `name`, so a chosen row keeps the family and size of the
        // others.
        made.chosen.setWeight(QFont::DemiBold);
        made.count = theme.font(TextRole::bodyMedium);
        return made;
    });
}

// The square at the start of the row, moved in by one step per level. The `+ 1` makes up for
// QRect::center() rounding down on an even height: in a 48 high row at top 0 the centre is 47 / 2
// = 23, and a 40 high slot would start at 23 - 20 + 1 = 4, leaving 4 below it as well.
QRect categoryLeadingSlot(const QStyleOptionViewItem& option, int depth)
{
    const int indent = PickerRow::kStartIndent + PickerRow::kIndentStep * depth;
    return PagedRowDelegate::boxFromStart(
        option.rect, option.direction, indent, PickerRow::kLeadingSlot,
        option.rect.center().y() - PickerRow::kLeadingSlot / 2 + 1, PickerRow::kLeadingSlot);
}

class CategoryPickerDelegate final : public PagedRowDelegate
{
public:
    CategoryPickerDelegate(const CategoryPickerRows::Model& rows, QObject* parent)
        : PagedRowDelegate(parent), m_rows(rows)
    {
    }

    std::vector<RowButton> buttons(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const override
    {
        // The validity test has to come first, since the lookup needs a real row. A category that
        // cannot expand offers no button, although its slot stays reserved.
        if (!index.isValid() || !m_rows.item(index.row()).canExpand)
            return {};
        const CategoryListRow& row = m_rows.item(index.row());
        return {RowButton{CategoryPickerRows::kToggleButton, categoryLeadingSlot(option, row.depth),
                          row.expanded ? QStringLiteral("بستن زیردسته‌ها")
                                       : QStringLiteral("نمایش زیردسته‌ها")}};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const OrvaneColorScheme& s = currentOrvaneTheme().scheme;
        const CategoryPickerFonts& f = categoryPickerFonts();
        const CategoryListRow& row = m_rows.item(index.row());
        const bool chosen = index.data(CategoryPickerRows::kChosenRole).toBool();
        const RowPainting painting(painter, option);
        // As the option rows: the chosen one filled, the others under the pointer.
        if (chosen) {
            painter->fillRect(option.rect, s.secondaryContainer);
        } else if (option.state & QStyle::State_MouseOver) {
            QColor hover = s.onSurface;
            hover.setAlphaF(0.06);
            painter->fillRect(option.rect, hover);
        }
        const Qt::LayoutDirection direction = option.direction;
        const QRect slot = categoryLeadingSlot(option, row.depth);
        if (row.canExpand) {
            const QString icon =
                row.expanded ? QStringLiteral("expand_more") : readingChevronName(direction);
            // Drawn 2 smaller on each side than the slot, while `buttons` hands out the whole slot
            // as the area to press.
            paintRowButton(painter, option, index, CategoryPickerRows::kToggleButton,
                           slot.adjusted(2, 2, -2, -2),
                           m_icons.get(icon, s.onSurfaceVariant, kPickerIconSize), kPickerIconSize);
        }
        // The distance taken from the end edge so far: 12 on an ordinary row, 12 + 20 + 8 = 40
        // once the check mark is in. The count and the name's limit move inwards with it on the
        // chosen row.
        int end = kPickerEndPad;
        if (chosen) {
            const QRect check =
                boxFromEnd(option.rect, direction, end, kPickerIconSize,
                           option.rect.center().y() - kPickerIconSize / 2 + 1, kPickerIconSize);
            painter->drawPixmap(check,
                                m_icons.get(QStringLiteral("check"), s.primary, kPickerIconSize));
            end += kPickerIconSize + kPickerGap;
        }
        // Drawn for zero as well, so every row shows a number.
        const QString count = QString::number(row.productsTotal);
        const int countWidth = rowTextWidth(f.count, count);
        paintRowText(painter,
                     boxFromEnd(option.rect, direction, end, countWidth, option.rect.top(),
                                option.rect.height()),
                     Qt::AlignLeading | Qt::AlignVCenter, f.count, s.onSurfaceVariant, count);
        end += countWidth + kPickerGap;
        // Counts the leading slot whether or not the row has a toggle, so names at one depth start
        // at the same place.
        const int start = PickerRow::kStartIndent + PickerRow::kIndentStep * row.depth +
                          PickerRow::kLeadingSlot + kPickerGap;
        // The name comes last because its width is what both ends leave over, held at 0 when they
        // meet or overlap.
        paintRowText(painter,
                     boxFromStart(option.rect, direction, start,
                                  std::max(0, option.rect.width() - start - end), option.rect.top(),
                                  option.rect.height()),
                     Qt::AlignLeading | Qt::AlignVCenter, chosen ? f.chosen : f.name, s.onSurface,
                     row.category.name);
        paintRowFocusRing(painter, option, QRectF(option.rect).adjusted(2, 2, -2, -2), 8);
    }

protected:
    // The height is taken from `PickerRow` rather than fixed here, so these rows follow when that
    // constant changes.
    QSize measureRow(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return QSize(0, PickerRow::kHeight);
    }

private:
    const CategoryPickerRows::Model& m_rows;
    RowIcons m_icons;
};

} // namespace

// Both key functions come from the caller and are kept inside the model's callbacks, together with
// `chosen`; what they capture must live as long as the model.
CategoryPickerRows::Model*
CategoryPickerRows::makeModel(std::function<QString(qint64)> rowKey,
                              std::function<QString(qint64)> toggleKey,
                              std::function<std::optional<qint64>()> chosen, QObject* parent)
{
    return new Model([rowKey = std::move(rowKey)](
                         const CategoryListRow& row) { return rowKey(row.category.id); },
                     [toggleKey = std::move(toggleKey), chosen = std::move(chosen)](
                         const CategoryListRow& row, int role) -> QVariant {
                         switch (role) {
                         case Qt::DisplayRole:
                         case Qt::AccessibleTextRole:
                             return row.category.name;
                         case kChosenRole:
                             // With no category chosen the optional is empty and equals no id, so
                             // no row is marked.
                             return chosen() == row.category.id;
                         case kExpandedRole:
                             return row.expanded;
                         case kCountRole:
                             return row.productsTotal;
                         case PagedListView::kPartKeysRole:
                             // Matches the delegate's buttons: a row that cannot expand has no
                             // toggle and so lists no part.
                             return row.canExpand ? QStringList{toggleKey(row.category.id)}
                                                  : QStringList();
                         default:
                             return {};
                         }
                     },
                     parent);
}

// Qt's item views do not take ownership of a delegate, so with a null `parent` the caller has to
// delete it.
PagedRowDelegate* CategoryPickerRows::makeDelegate(const Model& rows, QObject* parent)
{
    return new CategoryPickerDelegate(rows, parent);
}

} // namespace orvane
