#include "features/invoicing/item_type_chip.h"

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
    switch (type) {
    case ProductType::goods:
        return QStringLiteral("کالا");
    case ProductType::service:
        return QStringLiteral("خدمت");
    case ProductType::unknown:
        break;
    }
    return {};
}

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
    if (type != ProductType::unknown) {
        setObjectName(QStringLiteral("invoice-line-type-") + (type == ProductType::goods
                                                                  ? QStringLiteral("goods")
                                                                  : QStringLiteral("service")));
        setAccessibleName(textOf(type));
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont ItemTypeChip::textFont() const
{
    QFont font = currentOrvaneTheme().font(TextRole::labelSmall);
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    return font;
}

QSize ItemTypeChip::sizeHint() const
{
    if (m_type == ProductType::unknown)
        return {0, 0};
    const QFontMetrics metrics(textFont());
    const int height = std::max(metrics.height(), kChipIconSize) + 2 * kChipPaddingY;
    return {kChipPaddingX * 2 + kChipIconSize + kChipIconGap +
                metrics.horizontalAdvance(textOf(m_type)),
            height};
}

void ItemTypeChip::paintEvent(QPaintEvent*)
{
    if (m_type == ProductType::unknown)
        return;
    const bool dark = currentOrvaneTheme().dark;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor back = tintOf(m_type);
    back.setAlphaF(0.14);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(back);
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);

    const QColor fore = foregroundOf(m_type, dark);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QFont font = textFont();
    const int textWidth = QFontMetrics(font).horizontalAdvance(textOf(m_type));
    // The icon leads: at the right end in a right-to-left row.
    const int iconX = rtl ? width() - kChipPaddingX - kChipIconSize : kChipPaddingX;
    const int textX = rtl ? iconX - kChipIconGap - textWidth : iconX + kChipIconSize + kChipIconGap;
    const QIcon icon = materialIcon(chipIconName(m_type), fore, kChipIconSize);
    icon.paint(&p, QRect(iconX, (height() - kChipIconSize) / 2, kChipIconSize, kChipIconSize));
    p.setFont(font);
    p.setPen(fore);
    p.drawText(QRect(textX, 0, textWidth, height()), Qt::AlignCenter, textOf(m_type));
}

} // namespace orvane
