/*
 * Draws a pill-shaped label with an icon for a tax-system status. The style, font, size and
 * painting are free functions that need no widget, so other drawing code can produce the same
 * chip; MudianStatusChip just feeds them its status, label, font and direction. Measuring and
 * painting share the constants below and must be given the same font, or the label will not fit
 * its box.
 */
#include "features/mudian/mudian_status_chip.h"

#include "formatting/jalali_format.h"
#include "invoicing/models/mudian_invoice_info.h"
#include "widgets/material_icons.h"
#include "widgets/theme_application.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace orvane {

namespace {

constexpr int kMudianChipIconSize = 16;
constexpr int kMudianChipPadding = 10;
constexpr int kMudianChipGap = 4;
constexpr int kMudianChipHeight = 26;

// A colour the scheme leaves unset is an invalid QColor; the plain role then stands in for the
// container role.
QColor mudianContainerOr(const QColor& container, const QColor& base)
{
    return container.isValid() ? container : base;
}

} // namespace

// Maps a status to background, foreground and icon. Confirmed, rejected or blocked, and sent or
// pending form three colour groups, with the icon telling the two members of a pair apart. A
// status that matches none of them falls through to the neutral surface colours, so an unknown
// value still gets a usable chip.
MudianStatusStyle mudianStatusStyle(const OrvaneColorScheme& scheme, const QString& status)
{
    if (status == QLatin1String(kMudianStatusConfirmed))
        return {mudianContainerOr(scheme.primaryContainer, scheme.primary),
                mudianContainerOr(scheme.onPrimaryContainer, scheme.onPrimary),
                QStringLiteral("verified")};
    if (status == QLatin1String(kMudianStatusRejected) ||
        status == QLatin1String(kMudianStatusBlocked))
        return {mudianContainerOr(scheme.errorContainer, scheme.error),
                mudianContainerOr(scheme.onErrorContainer, scheme.onError),
                status == QLatin1String(kMudianStatusRejected) ? QStringLiteral("cancel")
                                                               : QStringLiteral("report_problem")};
    if (status == QLatin1String(kMudianStatusSent) || status == QLatin1String(kMudianStatusPending))
        return {mudianContainerOr(scheme.secondaryContainer, scheme.secondary),
                mudianContainerOr(scheme.onSecondaryContainer, scheme.onSecondary),
                status == QLatin1String(kMudianStatusSent) ? QStringLiteral("hourglass_top")
                                                           : QStringLiteral("schedule_send")};
    return {mudianContainerOr(scheme.surfaceContainerHighest, scheme.surface),
            scheme.onSurfaceVariant, QStringLiteral("outbox")};
}

QString formatMudianMoment(const QDateTime& moment)
{
    return formatJalaliDateTime(moment);
}

// Starts from the theme's font but fixes size and weight, so the text suits the fixed chip height.
QFont mudianStatusChipFont()
{
    QFont chipFont = currentOrvaneTheme().font(TextRole::labelMedium);
    chipFont.setPixelSize(12);
    chipFont.setWeight(QFont::DemiBold);
    return chipFont;
}

// A label 40 pixels wide gives 10 + 16 + 4 + 40 + 10 = 80 by 26. An empty label drops the gap as
// well, leaving 10 + 16 + 10 = 36.
QSize mudianStatusChipSize(const QString& label, const QFont& font)
{
    const int text = QFontMetrics(font).horizontalAdvance(label);
    return {kMudianChipPadding + kMudianChipIconSize +
                (label.isEmpty() ? 0 : kMudianChipGap + text) + kMudianChipPadding,
            kMudianChipHeight};
}

void paintMudianStatusChip(QPainter* painter, const QRect& box, const MudianStatusStyle& chip,
                           const QString& label, const QFont& font, Qt::LayoutDirection direction)
{
    // Paired with restore() at the end, so the pen, font and render hint set here do not leak into
    // the caller's painting.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath pill;
    const QRectF shape = QRectF(box);
    // A radius of half the height makes the ends semicircles: 13 for a height of 26.
    pill.addRoundedRect(shape, shape.height() / 2, shape.height() / 2);
    painter->fillPath(pill, chip.background);

    // The icon leads: at the right edge of a right-to-left row.
    const bool rtl = direction == Qt::RightToLeft;
    // QRect::right() is left + width - 1, hence the + 1. In a box 80 wide starting at 0, the icon
    // starts at 80 - 10 - 16 = 54 from right to left, and at 10 otherwise.
    const int iconX = rtl ? box.right() + 1 - kMudianChipPadding - kMudianChipIconSize
                          : box.left() + kMudianChipPadding;
    materialIcon(chip.icon, chip.foreground, kMudianChipIconSize)
        .paint(painter, QRect(iconX, box.top() + (box.height() - kMudianChipIconSize) / 2,
                              kMudianChipIconSize, kMudianChipIconSize));
    // In that same box the text gets 40 pixels either way: from 10 to the gap before the icon at
    // 54, or from 30 to the padding at 70.
    const QRect textBox =
        rtl ? QRect(box.left() + kMudianChipPadding, box.top(),
                    iconX - kMudianChipGap - box.left() - kMudianChipPadding, box.height())
            : QRect(iconX + kMudianChipIconSize + kMudianChipGap, box.top(),
                    box.right() + 1 - kMudianChipPadding -
                        (iconX + kMudianChipIconSize + kMudianChipGap),
                    box.height());
    painter->setPen(chip.foreground);
    painter->setFont(font);
    painter->drawText(textBox, Qt::AlignVCenter | Qt::AlignHCenter, label);
    painter->restore();
}

MudianStatusChip::MudianStatusChip(QString status, QString label, QWidget* parent)
    : QWidget(parent), m_status(std::move(status)), m_label(std::move(label))
{
    setFont(mudianStatusChipFont());
    // Fixed in both directions, so a layout keeps the chip at its sizeHint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The label is painted rather than held in a child widget, so assistive technology needs it as
    // a name.
    setAccessibleName(m_label);
}

// Looked up anew at each call instead of being stored, which is why a repaint is enough to pick up
// a new theme.
MudianStatusStyle MudianStatusChip::style() const
{
    return mudianStatusStyle(currentOrvaneTheme().scheme, m_status);
}

QSize MudianStatusChip::sizeHint() const
{
    return mudianStatusChipSize(m_label, font());
}

void MudianStatusChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintMudianStatusChip(&painter, rect(), style(), m_label, font(), layoutDirection());
}

void MudianStatusChip::changeEvent(QEvent* event)
{
    // A switch of theme repaints in the new colours.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        update();
    QWidget::changeEvent(event);
}

} // namespace orvane
