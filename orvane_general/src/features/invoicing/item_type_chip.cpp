/*
 * Measures and paints a rounded pill with an icon and the type's text, either as a widget or
 * straight into another painter. paintEvent passes the widget's box to the static paint, and
 * sizeHint passes its type to sizeOf, so both uses look alike. sizeOf and paint add up the same
 * constants with the same font, so a change to the spacing in one must be matched in the other. An
 * unknown type has zero size and paints nothing.
 */
#include "features/invoicing/item_type_chip.h"

#include "catalog/product_type_text.h"
#include "widgets/material_icons.h"
#include "widgets/theme_application.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace orvane {

namespace {

constexpr int kChipIconSize = 12;
constexpr int kChipIconGap = 4;
constexpr int kChipPaddingX = 8;
constexpr int kChipPaddingY = 3;

QString chipIconName(ProductType type)
{
    return type == ProductType::service ? QStringLiteral("handyman")
                                        : QStringLiteral("inventory_2");
}

} // namespace

QString ItemTypeChip::textOf(ProductType type)
{
    return productTypeText(type);
}

// Unknown gives an invalid colour; paint returns before it would ask for one.
QColor ItemTypeChip::tintOf(ProductType type)
{
    switch (type) {
    case ProductType::goods:
        return QColor::fromRgb(0x0E, 0xA5, 0xE9);
    case ProductType::service:
        return QColor::fromRgb(0x8B, 0x5C, 0xF6);
    case ProductType::unknown:
        break;
    }
    return {};
}

QColor ItemTypeChip::foregroundOf(ProductType type, bool dark)
{
    return dark ? overlayColor(tintOf(type), Qt::white, 0.55)
                : overlayColor(tintOf(type), Qt::black, 0.45);
}

ItemTypeChip::ItemTypeChip(ProductType type, QWidget* parent) : QWidget(parent), m_type(type)
{
    // An unknown type gets neither an object name nor an accessible name, in line with its empty
    // box.
    if (type != ProductType::unknown) {
        setObjectName(QStringLiteral("invoice-line-type-") + (type == ProductType::goods
                                                                  ? QStringLiteral("goods")
                                                                  : QStringLiteral("service")));
        setAccessibleName(textOf(type));
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont ItemTypeChip::textFont()
{
    QFont font = currentOrvaneTheme().font(TextRole::labelSmall);
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    return font;
}

// The width adds padding, icon, gap and text: for text 30 wide it is 16 + 12 + 4 + 30 = 62. The
// taller of text and icon sets the height, so a font 15 high gives 15 + 6 = 21.
QSize ItemTypeChip::sizeOf(ProductType type)
{
    if (type == ProductType::unknown)
        return {0, 0};
    const QFontMetrics metrics(textFont());
    const int height = std::max(metrics.height(), kChipIconSize) + 2 * kChipPaddingY;
    return {kChipPaddingX * 2 + kChipIconSize + kChipIconGap +
                metrics.horizontalAdvance(textOf(type)),
            height};
}

QSize ItemTypeChip::sizeHint() const
{
    return sizeOf(m_type);
}

void ItemTypeChip::paint(QPainter* painter, const QRect& box, ProductType type,
                         Qt::LayoutDirection direction)
{
    if (type == ProductType::unknown)
        return;
    const bool dark = currentOrvaneTheme().dark;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QColor back = tintOf(type);
    back.setAlphaF(0.14);
    // Half a pixel in on each side keeps the smoothed edge inside the box.
    const QRectF shape = QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5);
    painter->setPen(Qt::NoPen);
    painter->setBrush(back);
    painter->drawRoundedRect(shape, shape.height() / 2, shape.height() / 2);

    const QColor fore = foregroundOf(type, dark);
    const bool rtl = direction == Qt::RightToLeft;
    const QFont font = textFont();
    const int textWidth = QFontMetrics(font).horizontalAdvance(textOf(type));
    // The icon leads: at the right end in a right-to-left row.
    const int iconX =
        rtl ? box.right() + 1 - kChipPaddingX - kChipIconSize : box.left() + kChipPaddingX;
    // In a box 62 wide starting at 0, with text 30 wide, left to right puts the icon at 8 and the
    // text at 24; right to left puts them at 42 and 8. The 1 added to right() is needed because
    // QRect's right edge is the last pixel inside.
    const int textX = rtl ? iconX - kChipIconGap - textWidth : iconX + kChipIconSize + kChipIconGap;
    const QIcon icon = materialIcon(chipIconName(type), fore, kChipIconSize);
    icon.paint(painter, QRect(iconX, box.top() + (box.height() - kChipIconSize) / 2, kChipIconSize,
                              kChipIconSize));
    painter->setFont(font);
    painter->setPen(fore);
    painter->drawText(QRect(textX, box.top(), textWidth, box.height()), Qt::AlignCenter,
                      textOf(type));
    painter->restore();
}

void ItemTypeChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(&painter, rect(), m_type, layoutDirection());
}

} // namespace orvane
