/*
 * Paints the category rows, answers the model's roles for them and turns the arrow keys into
 * opening and closing. The model holds the row data, and the painter looks each row up in it by
 * index. Selection and highlight reach the painter through the model's roles, which ask the
 * caller's functions on every query. The rectangles of the two buttons come from the same helpers
 * for drawing and for the list of buttons, so a press lands where the button is seen.
 */
#include "features/catalog/category_list_rows.h"

#include "theme/orvane_colors.h"
#include "widgets/kit/event_hook.h"
#include "widgets/material_icons.h"
#include "widgets/row_painting.h"
#include "widgets/theme_application.h"
#include "widgets/theme_cached.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace orvane {

namespace {

constexpr int kRowPadStart = 8;
constexpr int kRowPadEnd = 8;
constexpr int kRowGap = 6;
constexpr int kRowIconSize = 20;
// Narrower than the 44 wide toggle slot, which leaves the toggle (44 - 36) / 2 = 4 on either side.
constexpr int kRowButtonSize = 36;

struct CategoryRowFonts
{
    QFont name, small;
    // The line height of `small`, kept beside the fonts so the pill's height is not measured again
    // for every row.
    int smallHeight = 0;
};

const CategoryRowFonts& categoryRowFonts()
{
    return themeCached<CategoryRowFonts>(TextRole::bodyLarge, [](const OrvaneTheme& theme) {
        CategoryRowFonts made;
        made.name = theme.font(TextRole::bodyLarge);
        made.small = theme.font(TextRole::labelSmall);
        made.smallHeight = QFontMetrics(made.small).height();
        return made;
    });
}

QString categoryChildrenText(int children)
{
    return QString::number(children) + QStringLiteral(" زیردسته");
}

class CategoryRowPainter final : public CategoryRowDelegate
{
public:
    CategoryRowPainter(const Model& rows, std::function<bool()> menus, QObject* parent)
        : CategoryRowDelegate(parent), m_rows(rows), m_menus(std::move(menus))
    {
    }

    // Lists the toggle first, then the menu button; a row with neither gives an empty list. The
    // two conditions have to stay the same as in `paint`, or a button would be drawn that does not
    // answer, or answer without being drawn.
    std::vector<RowButton> buttons(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const override
    {
        // An invalid index has row -1, which names no item, so it is turned away before the
        // lookup.
        if (!index.isValid())
            return {};
        const CategoryListRow& row = m_rows.item(index.row());
        std::vector<RowButton> found;
        if (row.canExpand)
            found.push_back({kToggleButton, toggleRect(option, row.depth),
                             row.expanded ? QStringLiteral("بستن زیردسته‌ها")
                                          : QStringLiteral("نمایش زیردسته‌ها")});
        if (m_menus())
            found.push_back({kMenuButton, menuRect(option), QStringLiteral("عملیات")});
        return found;
    }

    QString menuButton() const override { return kMenuButton; }

    // Works from the background up, then from the end edge inwards: the menu button, the pill and
    // the children's count each add to `end`, and the name, placed last, gets the width that
    // remains.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const OrvaneColorScheme& s = currentOrvaneTheme().scheme;
        const CategoryRowFonts& f = categoryRowFonts();
        const CategoryListRow& row = m_rows.item(index.row());
        const RowPainting painting(painter, option);
        const QRect rect = option.rect;
        // At most one fill is drawn. The highlight wins over the selection, and hovering shows
        // only on a row that is neither.
        if (index.data(kHighlightedRole).toBool())
            painter->fillRect(rect, s.tertiaryContainer);
        else if (index.data(kSelectedRole).toBool())
            painter->fillRect(rect, s.secondaryContainer);
        else if (option.state & QStyle::State_MouseOver)
            painter->fillRect(rect, overlayColor(Qt::transparent, s.onSurface, 0.04));
        painter->setPen(s.outlineVariant);
        painter->drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());

        const Qt::LayoutDirection direction = option.direction;
        if (row.canExpand)
            paintRowButton(painter, option, index, kToggleButton, toggleRect(option, row.depth),
                           m_icons.get(row.expanded ? QStringLiteral("expand_more")
                                                    : readingChevronName(direction),
                                       s.onSurfaceVariant, kRowIconSize),
                           kRowIconSize);
        // The distance already taken from the row's end edge: 8 without the menu button, 8 + 36 +
        // 6 = 50 with it.
        int end = kRowPadEnd;
        if (m_menus()) {
            paintRowButton(
                painter, option, index, kMenuButton, menuRect(option),
                m_icons.get(QStringLiteral("more_vert"), s.onSurfaceVariant, kRowIconSize),
                kRowIconSize);
            end += kRowButtonSize + kRowGap;
        }
        // The products pill: filled when there are products, outlined when there are none.
        const QString count = countText(row.productsTotal);
        // The text is centred in the pill, so the extra 20 and 8 become 10 at each side and 4
        // above and below.
        const int pillWidth = rowTextWidth(f.small, count) + 20;
        const int pillHeight = f.smallHeight + 8;
        const QRect pill = boxFromEnd(rect, direction, end, pillWidth,
                                      rect.center().y() - pillHeight / 2, pillHeight);
        QPainterPath shape;
        // Half a pixel inwards, so the one pixel outline covers whole pixels within the pill
        // instead of straddling its edge. Half the height as radius then makes the ends fully
        // round.
        const QRectF box = QRectF(pill).adjusted(0.5, 0.5, -0.5, -0.5);
        shape.addRoundedRect(box, box.height() / 2, box.height() / 2);
        if (row.productsTotal != 0) {
            painter->fillPath(shape, s.surfaceContainerHighest);
        } else {
            painter->setPen(QPen(s.outlineVariant, 1));
            painter->setBrush(Qt::NoBrush);
            painter->drawPath(shape);
        }
        paintRowText(painter, pill, Qt::AlignCenter, f.small, s.onSurfaceVariant, count);
        end += pillWidth + kRowGap;
        // Without children nothing is drawn and no room is taken, so the name can run closer to
        // the pill.
        if (row.childCount > 0) {
            const QString children = categoryChildrenText(row.childCount);
            const int width = rowTextWidth(f.small, children);
            paintRowText(
                painter, boxFromEnd(rect, direction, end, width, rect.top(), rect.height()),
                Qt::AlignLeading | Qt::AlignVCenter, f.small, s.onSurfaceVariant, children);
            end += width + kRowGap;
        }
        // The toggle slot counts even on rows without a toggle, so names at the same depth line
        // up. At depth 2 the name starts 8 + 16 * 2 + 44 + 6 = 90 from the start edge.
        const int start = kRowPadStart + kIndentStep * row.depth + kToggleSlot + kRowGap;
        // The width is held at 0 or more because a deep row on a narrow page can run out of room:
        // 200 wide with 90 taken at the start and 120 at the end would give -10. The height is one
        // less than the row's, to keep off the rule at the bottom.
        paintRowText(painter,
                     boxFromStart(rect, direction, start, std::max(0, rect.width() - start - end),
                                  rect.top(), rect.height() - 1),
                     Qt::AlignLeading | Qt::AlignVCenter, f.name,
                     row.productsTotal == 0 ? s.onSurfaceVariant : s.onSurface, row.category.name);
        paintRowFocusRing(painter, option, QRectF(rect).adjusted(1, 1, -1, -2), 6);
    }

protected:
    // Only the height is stated, and it is the same whatever the row's depth or text.
    QSize measureRow(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return QSize(0, kHeight);
    }

private:
    // Centres the button in its slot, which moves in with the depth: at depth 1 the slot starts at
    // 8 + 16 = 24 and the button at 24 + 4 = 28.
    static QRect toggleRect(const QStyleOptionViewItem& option, int depth)
    {
        const int slot = kRowPadStart + kIndentStep * depth;
        return boxFromStart(option.rect, option.direction,
                            slot + (kToggleSlot - kRowButtonSize) / 2, kRowButtonSize,
                            option.rect.center().y() - kRowButtonSize / 2, kRowButtonSize);
    }
    // Uses the same end padding from which `paint` starts counting, so the pill stays one gap away
    // from the button.
    static QRect menuRect(const QStyleOptionViewItem& option)
    {
        return boxFromEnd(option.rect, option.direction, kRowPadEnd, kRowButtonSize,
                          option.rect.center().y() - kRowButtonSize / 2, kRowButtonSize);
    }

    // Not owned: the model has to outlive this delegate.
    const Model& m_rows;
    std::function<bool()> m_menus;
    RowIcons m_icons;
};

} // namespace

// The one wording of the count, used by the pill, the accessible text and `kCountRole`, so the
// three agree. The digits are Latin whatever the locale.
QString CategoryRowDelegate::countText(qint64 products)
{
    return QString::number(products) + QStringLiteral(" محصول");
}

// The functions are moved into the model's callbacks, so whatever they capture must live as long
// as the model. The selection is not stored here: a change of it shows once the row is painted
// again.
CategoryRowDelegate::Model*
CategoryRowDelegate::makeModel(std::function<std::optional<qint64>()> selected,
                               std::function<std::optional<qint64>()> highlighted,
                               std::function<bool()> menus, QObject* parent)
{
    return new Model([](const CategoryListRow& row) { return rowKey(row.category.id); },
                     [selected = std::move(selected), highlighted = std::move(highlighted),
                      menus = std::move(menus)](const CategoryListRow& row, int role) -> QVariant {
                         const qint64 id = row.category.id;
                         switch (role) {
                         case Qt::DisplayRole:
                             return row.category.name;
                         case Qt::AccessibleTextRole: {
                             QString said = row.category.name;
                             if (row.childCount > 0)
                                 said +=
                                     QStringLiteral("، ") + categoryChildrenText(row.childCount);
                             return said + QStringLiteral("، ") + countText(row.productsTotal);
                         }
                         case kSelectedRole:
                             // An empty optional equals no id, so with nothing selected this is
                             // false for every row.
                             return selected() == id;
                         case kHighlightedRole:
                             return highlighted() == id;
                         case kCountRole:
                             return countText(row.productsTotal);
                         case PagedListView::kPartKeysRole: {
                             // The same conditions and order as the painter's buttons. `make`
                             // needs a `menus` function that gives the same answer, or the keys
                             // and the painted buttons disagree.
                             QStringList keys;
                             if (row.canExpand)
                                 keys << toggleKey(id);
                             if (menus())
                                 keys << menuKey(id);
                             return keys;
                         }
                         default:
                             return {};
                         }
                     },
                     parent);
}

CategoryRowDelegate* CategoryRowDelegate::make(const Model& rows, std::function<bool()> menus,
                                               QObject* parent)
{
    return new CategoryRowPainter(rows, std::move(menus), parent);
}

// The hook keeps `rows` by reference, so the model must stay alive for as long as the list
// receives key presses.
void openCategoriesByArrows(PagedListView* list, const PagedRowsModel<CategoryListRow>& rows,
                            std::function<void(qint64 id)> toggle)
{
    hookEvents(list, [list, &rows, toggle = std::move(toggle)](QEvent* event) {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        const QModelIndex current = list->currentIndex();
        if ((key != Qt::Key_Left && key != Qt::Key_Right) || !current.isValid())
            return false;
        const CategoryListRow& row = rows.item(current.row());
        // True for Left in a right-to-left list, and for Right in a left-to-right one, where both
        // comparisons are false and therefore equal.
        const bool forward = (key == Qt::Key_Left) == (list->layoutDirection() == Qt::RightToLeft);
        // `toggle` flips the state, so it is called only when the row is not yet as the arrow
        // asks: forward on a closed row, backward on an open one.
        if (row.canExpand && row.expanded != forward)
            toggle(row.category.id);
        // Both arrows count as handled on a current row, even when there was nothing to open or
        // close.
        return true;
    });
}

} // namespace orvane
