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

QColor mudianContainerOr(const QColor& container, const QColor& base)
{
    return container.isValid() ? container : base;
}

} // namespace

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

MudianStatusChip::MudianStatusChip(QString status, QString label, QWidget* parent)
    : QWidget(parent), m_status(std::move(status)), m_label(std::move(label))
{
    QFont chipFont = currentOrvaneTheme().font(TextRole::labelMedium);
    chipFont.setPixelSize(12);
    chipFont.setWeight(QFont::DemiBold);
    setFont(chipFont);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(m_label);
}

MudianStatusStyle MudianStatusChip::style() const
{
    return mudianStatusStyle(currentOrvaneTheme().scheme, m_status);
}

QSize MudianStatusChip::sizeHint() const
{
    const int text = fontMetrics().horizontalAdvance(m_label);
    return {kMudianChipPadding + kMudianChipIconSize +
                (m_label.isEmpty() ? 0 : kMudianChipGap + text) + kMudianChipPadding,
            kMudianChipHeight};
}

void MudianStatusChip::paintEvent(QPaintEvent*)
{
    const MudianStatusStyle chip = style();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath pill;
    const QRectF box = QRectF(rect());
    pill.addRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.fillPath(pill, chip.background);

    // The icon leads: at the right edge of a right-to-left row.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int iconX = rtl ? width() - kMudianChipPadding - kMudianChipIconSize : kMudianChipPadding;
    materialIcon(chip.icon, chip.foreground, kMudianChipIconSize)
        .paint(&painter, QRect(iconX, (height() - kMudianChipIconSize) / 2, kMudianChipIconSize,
                               kMudianChipIconSize));
    const QRect textBox =
        rtl ? QRect(kMudianChipPadding, 0, iconX - kMudianChipGap - kMudianChipPadding, height())
            : QRect(iconX + kMudianChipIconSize + kMudianChipGap, 0,
                    width() - kMudianChipPadding - (iconX + kMudianChipIconSize + kMudianChipGap),
                    height());
    painter.setPen(chip.foreground);
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignHCenter, m_label);
}

void MudianStatusChip::changeEvent(QEvent* event)
{
    // A switch of theme repaints in the new colours.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        update();
    QWidget::changeEvent(event);
}

} // namespace orvane
