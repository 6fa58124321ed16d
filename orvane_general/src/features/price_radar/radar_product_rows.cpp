/*
 * Serves and paints the product rows of a search list. data() answers the text roles from a
 * product, while paint() reads the product from the rows model and hands a picker option to the
 * shared picker painter, adding the price at the end itself. Both format the price through the
 * list's money formatter, so the spoken and the painted price agree.
 */
#include "features/price_radar/radar_product_rows.h"

#include "widgets/kit/picker_sheet.h"
#include "widgets/money_formatter_scope.h"
#include "widgets/picker_sheet_parts.h"
#include "widgets/theme_application.h"
#include "widgets/theme_cached.h"

#include <QPainter>

namespace orvane {
namespace {

struct ProductFonts
{
    PickerRowFonts texts;
    QFont price;
};

const ProductFonts& productFonts()
{
    return themeCached<ProductFonts>(TextRole::bodyLarge, [](const OrvaneTheme& theme) {
        ProductFonts made{pickerRowFonts(theme, TextRole::bodyMedium),
                          theme.font(TextRole::bodyMedium)};
        // The price starts from the same text role as the name and differs in weight.
        made.price.setWeight(QFont::DemiBold);
        return made;
    });
}

} // namespace

QVariant RadarProductRowDelegate::data(const Product& product, int role, const QWidget* list)
{
    switch (role) {
    case Qt::DisplayRole:
    case kPickerTitleRole:
        return product.name;
    case kPriceRole:
        return MoneyFormatterScope::of(list).formatWithUnit(product.salePrice);
    case Qt::AccessibleTextRole:
        return product.name + QStringLiteral("، ") +
               MoneyFormatterScope::of(list).formatWithUnit(product.salePrice);
    default:
        return {};
    }
}

// Keeps a reference to rows, so the model must outlive the delegate.
RadarProductRowDelegate::RadarProductRowDelegate(const PagedRowsModel<Product>& rows,
                                                 QObject* parent)
    : PagedRowDelegate(parent), m_rows(rows)
{
}

QSize RadarProductRowDelegate::measureRow(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // Measures with the cached fonts that paint() uses, so height and drawing stay in step.
    return QSize(0, pickerOptionHeight(productFonts().texts.textsHeight(false)));
}

void RadarProductRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    const ProductFonts& f = productFonts();
    const Product& product = m_rows.item(index.row());
    const QString price = MoneyFormatterScope::of(option.widget).formatWithUnit(product.salePrice);
    PickerOption row{QStringLiteral("inventory_2"), product.name, QString()};
    // Reserves the price's measured width plus 1, so 80 becomes 81.
    row.endWidth = QFontMetrics(f.price).horizontalAdvance(price) + 1;
    // Captures locals by reference, so it may run only during this paint() call.
    row.paintEnd = [&](const QRect& end) {
        painter->setFont(f.price);
        painter->setPen(currentOrvaneTheme().scheme.onSurface);
        painter->drawText(end, Qt::AlignCenter | Qt::TextSingleLine, price);
    };
    paintPickerOption(painter, option, f.texts, row);
}

} // namespace orvane
