/*
 * Paints a pill-shaped button by hand, taking its colours from the current theme at each paint.
 * Selection and hover are plain flags: the methods that set them request a repaint, and
 * paintEvent() combines them with the pressed and enabled states. The widget is fixed at its size
 * hint, which adds up the same paddings and icon sizes that the painting later takes away, so the
 * two have to change together.
 */
#include "widgets/catalog_chip.h"

#include "theme/orvane_colors.h"
#include "widgets/kit/event_hook.h"
#include "widgets/material_icons.h"
#include "widgets/theme_application.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextOption>

namespace orvane {
namespace {

// Used by both sizeHint() and paintEvent(); a spacing added in only one of them would crowd or
// shift the text.
constexpr int kChipIconSize = 18;
constexpr int kChipPadding = 12;
constexpr int kChipIconGap = 6;

} // namespace

CatalogChip::CatalogChip(const QString& text, const QString& iconName, QWidget* parent)
    : QAbstractButton(parent), m_iconName(iconName)
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFont(currentOrvaneTheme().font(TextRole::labelLarge));
    setProperty("orvaneFocusRadius", kHeight / 2);
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A new font changes the width of the text, so the layout has to ask for the size hint again;
    // a repaint alone would keep the old width.
    onChanges(this, {QEvent::PaletteChange, QEvent::FontChange}, [this] {
        updateGeometry();
        update();
    });
}

void CatalogChip::setSelected(bool selected)
{
    // Setting the same state again costs no repaint and leaves the accessible description alone.
    if (m_selected == selected)
        return;
    m_selected = selected;
    setAccessibleDescription(selected ? QStringLiteral("انتخاب‌شده") : QString());
    update();
}

// Icon and gap count only when there is an icon. A text 50 wide gives 12 * 2 + 50 = 74, or 74 + 18
// + 6 = 98 with an icon.
QSize CatalogChip::sizeHint() const
{
    const int textWidth = fontMetrics().horizontalAdvance(text());
    const int icon = m_iconName.isEmpty() ? 0 : kChipIconSize + kChipIconGap;
    return {kChipPadding * 2 + icon + textWidth, kHeight};
}

void CatalogChip::paintEvent(QPaintEvent*)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    const OrvaneColorScheme& s = theme.scheme;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 1 pixel pen is centred on its path, so the half pixel inset keeps the outline inside the
    // widget and sharp. At a height of 32 the box is 31 high and its ends have a radius of 15.5.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath pill;
    pill.addRoundedRect(box, box.height() / 2, box.height() / 2);

    QColor fill = m_selected ? s.secondaryContainer : QColor(Qt::transparent);
    // A selected chip has a fill to blend the hover tint into; an unselected one is transparent,
    // so the faint tint itself becomes the fill.
    if (m_hovered || isDown())
        fill = m_selected ? overlayColor(fill, s.onSecondaryContainer, 0.08)
                          : faded(s.onSurfaceVariant, 0.08);
    painter.fillPath(pill, fill);
    if (!m_selected) {
        painter.setPen(QPen(s.outlineVariant, 1));
        painter.drawPath(pill);
    }

    // Disabled is tested first and so wins over selected. Icon and text share this colour.
    const QColor ink = !isEnabled() ? faded(s.onSurface, 0.38)
                       : m_selected ? s.onSecondaryContainer
                                    : s.onSurfaceVariant;
    // Icon at the start edge, then the text, laid out in the widget's direction.
    QRect content = rect().adjusted(kChipPadding, 0, -kChipPadding, 0);
    // The icon takes its place at the start edge and content shrinks by icon and gap. In a chip 98
    // wide, content spans 12 to 85; left to right the icon covers 12 to 29 and the text starts at
    // 35, right to left the icon covers 68 to 85 and the text ends at 62.
    if (!m_iconName.isEmpty()) {
        QRect iconRect(0, (height() - kChipIconSize) / 2, kChipIconSize, kChipIconSize);
        if (layoutDirection() == Qt::RightToLeft) {
            iconRect.moveRight(content.right());
            content.setRight(iconRect.left() - kChipIconGap);
        } else {
            iconRect.moveLeft(content.left());
            content.setLeft(iconRect.right() + kChipIconGap);
        }
        materialIcon(m_iconName, ink, kChipIconSize).paint(&painter, iconRect);
    }
    painter.setPen(ink);
    painter.setFont(font());
    QTextOption option(Qt::AlignCenter);
    option.setTextDirection(layoutDirection());
    option.setWrapMode(QTextOption::NoWrap);
    painter.drawText(QRectF(content), text(), option);
}

void CatalogChip::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CatalogChip::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace orvane
