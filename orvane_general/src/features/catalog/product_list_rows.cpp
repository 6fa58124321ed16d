/*
 * Presents products as list rows in two forms: cards with two lines of text, and table rows with
 * one cell per column. The model built here turns a product into names, keys and texts per role.
 * The delegate reads the product itself to measure, hit-test and paint. One geometry function
 * places the buttons for both painting and clicking, and one cached set of fonts and heights
 * serves both measuring and painting. A change to a card's vertical spacing therefore has to be
 * made in the measuring and in the painting alike.
 */
#include "features/catalog/product_list_rows.h"

#include "catalog/product_type_text.h"
#include "features/catalog/product_list_page.h"
#include "features/catalog/stock_badge.h"
#include "widgets/money_formatter_scope.h"
#include "widgets/row_columns.h"
#include "widgets/row_painting.h"
#include "widgets/theme_application.h"
#include "widgets/theme_cached.h"

#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <optional>

namespace orvane {
namespace {

// Vertical space between the price and the badge on a card. The measured height and the painted
// offset both use it, so the two stay in step.
constexpr int kRowFigureGap = 4;

// The table's columns, in order.
enum ProductColumn {
    // These values index the painted cells and also the entries of productColumns(), so a column
    // added or moved here must be added or moved there too. The buttons, for example, are value 5
    // and the sixth entry.
    kNameColumn,
    kCodeColumn,
    kTypeColumn,
    kPriceColumn,
    kStockColumn,
    kButtonsColumn
};

// The subtitle: the code, when there is one, and the type. Led by a right-to-left mark, so a
// code in Latin letters does not turn the line left to right.
QString productSubtitle(const Product& product)
{
    QStringList parts;
    // A code that is set but empty counts as no code; otherwise the line would open with a bare
    // separator. With code "A1" the result is the mark, "A1", " · " and the type; without one it
    // is the mark and the type.
    if (product.code && !product.code->isEmpty())
        parts << *product.code;
    parts << ProductRowDelegate::typeLabel(product.type);
    return QChar(0x200F) + parts.join(QStringLiteral(" · "));
}

// The fonts and heights of the name, the subtitle and the inactive pill come from the base; only
// those of the price and the badge are added here.
struct ProductRowMetrics : RowFonts
{
    QFont amount, unit, badge;
    int priceHeight = 0, badgeHeight = 0;
};

} // namespace

// A type with no text of its own gets a fallback word, so neither the subtitle nor the type cell
// is left blank.
QString ProductRowDelegate::typeLabel(ProductType type)
{
    const QString text = productTypeText(type);
    return text.isEmpty() ? QStringLiteral("نامشخص") : text;
}

ProductRowDelegate::Model* ProductRowDelegate::makeModel(QObject* parent)
{
    // A row's key comes from the page's own key pattern and the product's id, so product 7 gets
    // "product-row-7" wherever it stands in the list.
    return new Model([](const Product& product) { return ProductListPage::rowKey(product.id); },
                     [](const Product& product, int role) -> QVariant {
                         switch (role) {
                         case Qt::DisplayRole:
                             return product.name;
                         case Qt::AccessibleTextRole: {
                             // mid(1) drops the right-to-left mark that productSubtitle() puts
                             // first, which is there for drawing only. This relies on the mark
                             // being exactly one character at the front.
                             QStringList said{product.name, productSubtitle(product).mid(1)};
                             if (!product.isActive)
                                 said << inactivePillText();
                             if (const auto look = stockBadgeLook(product, currentOrvaneTheme()))
                                 said << look->text;
                             // An inactive product with a badge gives four parts: name, subtitle,
                             // inactive text and badge text. An active product without a badge
                             // gives the first two.
                             return said.join(QStringLiteral("، "));
                         }
                         case PagedListView::kPartKeysRole: {
                             // The edit and actions parts belong to every row, while the other two
                             // keys are added by the product's state. An inactive product with
                             // tracked stock thus lists four keys, an active untracked one two.
                             QStringList keys{ProductListPage::editKey(product.id),
                                              ProductListPage::actionsKey(product.id)};
                             if (!product.isActive)
                                 keys << ProductListPage::inactiveKey(product.id);
                             if (product.trackStock)
                                 keys << stockBadgeKey(product.id);
                             return keys;
                         }
                         case kSubtitleRole:
                             return productSubtitle(product);
                         case kStockBadgeTextRole:
                         case kStockBadgeColorRole: {
                             // Text and colour come from the same look, computed against the theme
                             // in force at the time of the call. Without a badge both roles return
                             // an invalid QVariant.
                             const auto look = stockBadgeLook(product, currentOrvaneTheme());
                             if (!look)
                                 return {};
                             return role == kStockBadgeTextRole ? QVariant(look->text)
                                                                : QVariant(look->color);
                         }
                         case kPriceRole:
                             return product.salePrice;
                         default:
                             return {};
                         }
                     },
                     parent);
}

namespace {

const ProductRowMetrics& productRowMetrics()
{
    // Every row asks for its height on each layout: the fonts are measured once per theme.
    return themeCached<ProductRowMetrics>(TextRole::titleSmall, [](const OrvaneTheme& theme) {
        ProductRowMetrics made;
        // Assigning through the base reference fills only the inherited fields; the price and
        // badge fields are set one by one below.
        static_cast<RowFonts&>(made) = rowFontsOf(theme);
        made.amount = rowFont(theme, TextRole::titleMedium, QFont::Bold);
        made.unit = rowUnitFont(theme.font(TextRole::titleMedium));
        made.badge = theme.font(TextRole::labelMedium);
        made.priceHeight = QFontMetrics(made.amount).height();
        // The height already includes the pill's padding above and below, so callers must not add
        // it again: a font 16 high with a padding of 2 gives 20.
        made.badgeHeight = QFontMetrics(made.badge).height() + 2 * rowsize::kPillPadY;
        return made;
    });
}

// Made once: rows ask for them as they are measured and painted.
const std::vector<RowColumn>& productColumns()
{
    // The titles the product form gives these fields.
    static const std::vector<RowColumn> columns{
        {QStringLiteral("نام"), 0, 3, Qt::AlignLeading},
        {QStringLiteral("کد کالا"), 0, 1, Qt::AlignLeading},
        {QStringLiteral("نوع"), 64, 0, Qt::AlignLeading},
        {QStringLiteral("قیمت فروش"), 170, 0, Qt::AlignTrailing},
        {QStringLiteral("موجودی"), 150, 0, Qt::AlignLeading},
        {QString(), 2 * rowsize::kButtonSize + 4, 0, Qt::AlignTrailing}};
    return columns;
}

} // namespace

namespace {

// Where a row's parts go.
struct ProductRowLayout
{
    QRect card;
    QRect inner;
    QRect actions;
    QRect edit;
};

// The single source of the button rectangles, for cards and table rows. Positions are counted from
// the end edge, which is the left one in a right-to-left row, with the actions button outermost
// and the edit button 4 pixels further in.
ProductRowLayout productRowLayout(const QStyleOptionViewItem& option, const QModelIndex& index,
                                  const std::vector<RowColumn>& columns, bool table)
{
    ProductRowLayout layout;
    if (table) {
        const QRect cell = rowColumnCells(columns, option.rect, option.direction)[kButtonsColumn];
        // QRect::center() rounds up towards the top for even heights, hence the added 1. A 32
        // pixel button in a cell 40 high starting at 0 gives 19 - 16 + 1 = 4, leaving 4 pixels
        // above and 4 below.
        const int top = cell.center().y() - rowsize::kTableButtonSize / 2 + 1;
        layout.actions = PagedRowDelegate::boxFromEnd(
            cell, option.direction, 0, rowsize::kTableButtonSize, top, rowsize::kTableButtonSize);
        layout.edit =
            PagedRowDelegate::boxFromEnd(cell, option.direction, rowsize::kTableButtonSize + 4,
                                         rowsize::kTableButtonSize, top, rowsize::kTableButtonSize);
        // Only the button rectangles are set for a table row; card and inner stay null and must
        // not be used there.
        return layout;
    }
    const OrvaneTokens& tokens = orvaneTokens();
    // The space between cards is cut out of the row's own rectangle: a gap below every card, and
    // one above the first. measureRow() adds the same amounts, so the card keeps its full height.
    layout.card = option.rect.adjusted(0, index.row() == 0 ? int(tokens.spaceXs) : 0, 0,
                                       -int(tokens.spaceSm));
    const bool rtl = option.direction == Qt::RightToLeft;
    // The side paddings differ, so they swap with the direction: the end padding is on the left in
    // a right-to-left row and on the right otherwise.
    layout.inner =
        layout.card.adjusted(rtl ? rowsize::kPadEnd : rowsize::kPadX, rowsize::kDensePadY,
                             rtl ? -rowsize::kPadX : -rowsize::kPadEnd, -rowsize::kDensePadY);
    const int top = layout.inner.center().y() - rowsize::kButtonSize / 2;
    layout.actions = PagedRowDelegate::boxFromEnd(layout.inner, option.direction, 0,
                                                  rowsize::kButtonSize, top, rowsize::kButtonSize);
    layout.edit =
        PagedRowDelegate::boxFromEnd(layout.inner, option.direction, rowsize::kButtonSize + 4,
                                     rowsize::kButtonSize, top, rowsize::kButtonSize);
    return layout;
}

} // namespace

namespace {

class ProductRowPainter final : public ProductRowDelegate
{
public:
    ProductRowPainter(const Model& rows, QObject* parent)
        : ProductRowDelegate(rows, parent, productColumns(), kActionsButton)
    {
    }

private:
    // Table rows all get one height, taken from the tallest part a row could hold, whether or not
    // this product shows it. Card heights depend on the product.
    QSize measureRow(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const ProductRowMetrics& m = productRowMetrics();
        if (tableRows())
            return QSize(0, std::max({m.nameHeight, m.pillHeight, m.priceHeight, m.badgeHeight,
                                      rowsize::kTableButtonSize}) +
                                2 * rowsize::kTablePadY);
        const OrvaneTokens& tokens = orvaneTokens();
        const Product& product = record(index);
        // Stacks the same parts as paintCard(). With a name of 20, a gap of 2 and a subtitle of 16
        // the texts take 38; an inactive pill of 18 and its gap raise that to 58.
        int texts = m.nameHeight + rowsize::kTextGap + m.subtitleHeight;
        if (!product.isActive)
            texts += rowsize::kTextGap + m.pillHeight;
        int figures = m.priceHeight;
        if (product.trackStock)
            figures += kRowFigureGap + m.badgeHeight;
        // Texts, figures and buttons stand side by side, so the tallest decides. Texts of 38
        // beside a price of 24, a gap of 4 and a badge of 20 give 48, provided the button is no
        // taller.
        const int content = std::max({texts, figures, rowsize::kButtonSize});
        const int top = index.row() == 0 ? int(tokens.spaceXs) : 0;
        // Width is the view's: the rows fill it.
        return QSize(0, top + content + 2 * rowsize::kDensePadY + int(tokens.spaceSm));
    }

    std::vector<RowButton> buttons(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const override
    {
        // Taken from the same function as the painted buttons, so the clickable areas match what
        // is drawn in either form.
        const ProductRowLayout layout =
            productRowLayout(option, index, productColumns(), tableRows());
        return {RowButton{kEditButton, layout.edit, QStringLiteral("ویرایش")},
                RowButton{kActionsButton, layout.actions,
                          QStringLiteral("گزینه‌های بیشتر")}};
    }

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        // The index is checked before the record is read. Pointing at a button skips this branch,
        // so the name does not take the place of the button's own help.
        if (event && event->type() == QEvent::ToolTip && index.isValid() &&
            !buttonAt(option, index, event->pos())) {
            // A name cut short shows in full.
            const Product& product = record(index);
            // The name is shown anywhere else on the row, whether or not it was cut. The rectangle
            // is in viewport coordinates, hence the viewport as the widget, and the tip goes away
            // once the pointer leaves the row.
            QToolTip::showText(event->globalPos(), product.name, view->viewport(), option.rect);
            return true;
        }
        return PagedRowDelegate::helpEvent(event, view, option, index);
    }

    void paintCard(QPainter* painter, const QStyleOptionViewItem& option,
                   const QModelIndex& index) const override
    {
        const OrvaneTheme& theme = currentOrvaneTheme();
        const ProductRowMetrics& m = productRowMetrics();
        const Product& product = record(index);
        const ProductRowLayout layout =
            productRowLayout(option, index, productColumns(), tableRows());
        const Qt::LayoutDirection direction = option.direction;

        // A named object, so it lives until the method returns and spans all the painting below.
        const RowCardPainting painting(painter, option, layout.card);

        // The two buttons, with the hover layer under the pointer.
        const QColor ink = theme.scheme.onSurfaceVariant;
        for (const auto& [name, rect, iconName] :
             {std::tuple{kEditButton, layout.edit, QStringLiteral("edit")},
              std::tuple{kActionsButton, layout.actions, QStringLiteral("more_vert")}})
            paintRowButton(painter, option, index, name, rect,
                           m_icons.get(iconName, ink, rowsize::kIconSize), rowsize::kIconSize);

        // The price and the stock badge, at the end edge beside the buttons.
        const int figuresEnd = 2 * rowsize::kButtonSize + 4 + 8;
        const MoneyFormatter formatter = MoneyFormatterScope::of(option.widget);
        const QString amount = formatter.format(product.salePrice);
        const QString unit = currencyUnitLabel(formatter.unit());
        const int amountWidth = rowTextWidth(m.amount, amount);
        // The unit is measured with a leading space, which becomes the gap between the amount and
        // the unit.
        const int unitWidth = rowTextWidth(m.unit, QLatin1Char(' ') + unit);
        const std::optional<StockBadgeLook> badge = stockBadgeLook(product, theme);
        const int badgeWidth =
            badge ? rowTextWidth(m.badge, badge->text) + 2 * rowsize::kPillPadX : 0;
        // The price and the badge share one end edge, so the wider of them sets how much room the
        // texts lose.
        const int figuresWidth = std::max(amountWidth + unitWidth, badgeWidth);
        const int figuresHeight = m.priceHeight + (badge ? kRowFigureGap + m.badgeHeight : 0);
        // The price and the badge are centred as one block; without a badge the price alone is
        // centred.
        int y = layout.inner.center().y() - figuresHeight / 2;
        // The amount first in reading order, then its unit, smaller and fainter.
        const QRect unitRect = PagedRowDelegate::boxFromEnd(layout.inner, direction, figuresEnd,
                                                            unitWidth, y, m.priceHeight);
        const QRect amountRect = PagedRowDelegate::boxFromEnd(
            layout.inner, direction, figuresEnd + unitWidth, amountWidth, y, m.priceHeight);
        paintRowAmount(painter, amountRect, unitRect, direction, m.amount, m.unit, amount, unit);
        if (badge) {
            y += m.priceHeight + kRowFigureGap;
            const QRect pill = PagedRowDelegate::boxFromEnd(layout.inner, direction, figuresEnd,
                                                            badgeWidth, y, m.badgeHeight);
            paintPill(painter, pill, PagedRowDelegate::faded(badge->color, 0.12), badge->color,
                      m.badge, badge->text);
        }

        // The name and the subtitle from the start edge, cut short before the figures.
        const int textsWidth = std::max(0, layout.inner.width() - figuresEnd - figuresWidth - 12);
        int textsHeight = m.nameHeight + rowsize::kTextGap + m.subtitleHeight;
        if (!product.isActive)
            textsHeight += rowsize::kTextGap + m.pillHeight;
        // The texts are centred on their own height, apart from the figures, so the two blocks
        // need not start at the same line.
        y = layout.inner.center().y() - textsHeight / 2;
        const Qt::Alignment leading =
            QStyle::visualAlignment(direction, Qt::AlignLeading) | Qt::AlignVCenter;
        paintRowText(
            painter,
            PagedRowDelegate::boxFromStart(layout.inner, direction, 0, textsWidth, y, m.nameHeight),
            leading, m.name, theme.scheme.onSurface, product.name);
        y += m.nameHeight + rowsize::kTextGap;
        paintRowText(painter,
                     PagedRowDelegate::boxFromStart(layout.inner, direction, 0, textsWidth, y,
                                                    m.subtitleHeight),
                     leading, m.subtitle, ink, productSubtitle(product));
        if (!product.isActive) {
            // The pill goes under the subtitle, in the space measureRow() reserves for inactive
            // products only.
            y += m.subtitleHeight + rowsize::kTextGap;
            const int width = rowTextWidth(m.pill, inactivePillText()) + 2 * rowsize::kPillPadX;
            const QRect pill =
                PagedRowDelegate::boxFromStart(layout.inner, direction, 0, width, y, m.pillHeight);
            paintPill(painter, pill, theme.scheme.surfaceContainerHighest, ink, m.pill,
                      inactivePillText());
        }
    }

    void paintTable(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                    const std::vector<QRect>& cells) const override
    {
        const OrvaneTheme& theme = currentOrvaneTheme();
        const ProductRowMetrics& m = productRowMetrics();
        const Product& product = record(index);
        const Qt::LayoutDirection direction = option.direction;
        const ProductRowLayout layout =
            productRowLayout(option, index, productColumns(), tableRows());

        // Leading is resolved to a real left or right for the row's direction. The single-line
        // flag keeps a line break in a code from starting a second line; it is a text flag, not an
        // alignment, hence the plain int.
        const int leading =
            int(QStyle::visualAlignment(direction, Qt::AlignLeading) | Qt::AlignVCenter) |
            Qt::TextSingleLine;
        const QColor ink = theme.scheme.onSurfaceVariant;

        // The name, and the inactive pill after it.
        QRect name = cells[kNameColumn];
        // The pill has to come first: the call returns the rectangle in which the name is then
        // painted.
        if (!product.isActive)
            name =
                paintNamePill(painter, name, direction, m.name, product.name, m.pill, m.pillHeight,
                              theme.scheme.surfaceContainerHighest, ink, inactivePillText());
        paintRowText(painter, name, leading, m.name, theme.scheme.onSurface, product.name);

        // Set after the name is painted, and shared by the code and type cells below.
        painter->setPen(ink);
        painter->setFont(m.subtitle);
        const QString code = product.code ? *product.code : QString();
        // Led by a right-to-left mark, so a code in Latin letters keeps to the start edge.
        painter->drawText(cells[kCodeColumn], leading,
                          QChar(0x200F) +
                              elidedRowText(m.subtitle, code, cells[kCodeColumn].width()));
        painter->drawText(cells[kTypeColumn], leading, typeLabel(product.type));

        // The price at the end of its cell, the unit after the amount, so prices line up.
        const MoneyFormatter formatter = MoneyFormatterScope::of(option.widget);
        const QRect priceCell = cells[kPriceColumn];
        const QString amount = formatter.format(product.salePrice);
        const QString unit = currencyUnitLabel(formatter.unit());
        const int unitWidth = rowTextWidth(m.unit, QLatin1Char(' ') + unit);
        // A long amount gives way and the unit keeps its full width: in a cell 170 wide with a
        // unit of 40, an amount measuring 150 gets 130.
        const int amountWidth =
            std::min(rowTextWidth(m.amount, amount), priceCell.width() - unitWidth);
        const int top = priceCell.center().y() - m.priceHeight / 2;
        paintRowAmount(
            painter,
            PagedRowDelegate::boxFromEnd(priceCell, direction, unitWidth, amountWidth, top,
                                         m.priceHeight),
            PagedRowDelegate::boxFromEnd(priceCell, direction, 0, unitWidth, top, m.priceHeight),
            direction, m.amount, m.unit, amount, unit);

        if (const std::optional<StockBadgeLook> badge = stockBadgeLook(product, theme)) {
            const QRect cell = cells[kStockColumn];
            // Held to the cell, so a long badge text cannot run into the buttons' column.
            const int width =
                std::min(rowTextWidth(m.badge, badge->text) + 2 * rowsize::kPillPadX, cell.width());
            const QRect pill = PagedRowDelegate::boxFromStart(
                cell, direction, 0, width, cell.center().y() - m.badgeHeight / 2, m.badgeHeight);
            paintPill(painter, pill, PagedRowDelegate::faded(badge->color, 0.12), badge->color,
                      m.badge, badge->text);
        }

        // The rectangles are those buttons() reports for the same row, so a button is drawn where
        // it reacts.
        for (const auto& [button, rect, icon] :
             {std::tuple{kEditButton, layout.edit, QStringLiteral("edit")},
              std::tuple{kActionsButton, layout.actions, QStringLiteral("more_vert")}})
            paintRowButton(painter, option, index, button, rect,
                           m_icons.get(icon, ink, rowsize::kIconSize), rowsize::kIconSize);
    }
};

} // namespace

// The painter class is local to this source, so callers hold it only through the base type and
// this is how they get one.
ProductRowDelegate* ProductRowDelegate::make(const Model& rows, QObject* parent)
{
    return new ProductRowPainter(rows, parent);
}

} // namespace orvane
