/*
 * Supplies the small widgets and paint helpers that give the radar screens one look. The status
 * chip and the gap pill take their colour from a static function of their value, so other code can
 * ask for the same colour without building a widget. The two paint functions draw straight onto a
 * painter for rows that have no widgets, and both turn the layout direction into a left or right
 * alignment first. No state is shared between these parts.
 */
#include "features/price_radar/radar_parts.h"

#include "formatting/latin_digits.h"
#include "price_radar/radar_labels.h"
#include "theme/orvane_theme.h"
#include "widgets/home_card_parts.h"
#include "widgets/kit/page_text.h"
#include "widgets/kit/pill_style.h"
#include "widgets/paged_list_view.h"
#include "widgets/signal_colors.h"
#include "widgets/soft_card.h"
#include "widgets/theme_application.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace orvane {

namespace {

// Turns off the wrapping that wrappedText() may set, so the chip's dot and label stay on one line.
QLabel* partText(const QString& text, TextRole role, const QColor& color, bool bold = false)
{
    QLabel* label = wrappedText(text, role, color, bold);
    label->setWordWrap(false);
    return label;
}

} // namespace

QColor WatchStatusChip::statusColor(PriceWatchStatus status)
{
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    switch (status) {
    case PriceWatchStatus::pending:
        return scheme.onSurfaceVariant;
    case PriceWatchStatus::ok:
        return successColor();
    case PriceWatchStatus::error:
        return scheme.error;
    case PriceWatchStatus::stale:
    case PriceWatchStatus::paused:
        return radarWarningColor();
    }
    // The switch has no default, so a compiler can warn about a new status; this return covers a
    // value outside the enum.
    return scheme.onSurfaceVariant;
}

WatchStatusChip::WatchStatusChip(PriceWatchStatus status, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("radar-status-") + toWire(status));
    const QColor color = statusColor(status);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* dot = partText(QStringLiteral("●"), TextRole::labelSmall, color);
    row->addWidget(dot);
    auto* text = partText(label(status), TextRole::labelMedium, color);
    text->setObjectName(QStringLiteral("radar-status-label"));
    row->addWidget(text);
    // The chip's own accessible name is the label alone, without the dot.
    setAccessibleName(label(status));
}

QColor MarketGapPill::gapColor(double gap)
{
    switch (marketGapKind(gap)) {
    case MarketGapKind::dearer:
        return currentOrvaneTheme().scheme.error;
    case MarketGapKind::cheaper:
        return successColor();
    case MarketGapKind::inLine:
        break;
    }
    return currentOrvaneTheme().scheme.onSurfaceVariant;
}

MarketGapPill::MarketGapPill(double gap, QWidget* parent) : QLabel(marketGapLabel(gap), parent)
{
    setObjectName(QStringLiteral("radar-gap-pill"));
    // Worked out once, so color() reports the very colour the style sheet was made with.
    m_color = gapColor(gap);
    setFont(pillFont());
    setStyleSheet(pillStyleSheet(m_color, 0.12, 2));
}

QColor radarWarningColor()
{
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    return scheme.tertiary.isValid() ? scheme.tertiary : scheme.secondary;
}

void paintRadarAmount(QPainter* painter, const QRect& box, const QString& amount,
                      const QString& unit, const QFont& amountFont, const QFont& unitFont,
                      const QColor& color, Qt::LayoutDirection direction)
{
    const int flags = int(QStyle::visualAlignment(direction, Qt::AlignLeading)) | Qt::AlignVCenter |
                      Qt::TextSingleLine;
    // Adds 2 of slack and never exceeds the box. In a box 100 wide, an amount measuring 60 gets
    // 62, the unit starts at 66 and has 34 left.
    const int amountWidth =
        std::min(QFontMetrics(amountFont).horizontalAdvance(amount) + 2, box.width());
    painter->setPen(color);
    painter->setFont(amountFont);
    painter->drawText(
        PagedRowDelegate::boxFromStart(box, direction, 0, amountWidth, box.top(), box.height()),
        flags, amount);
    // An amount that fills the box would make this -4; the clamp gives the unit a width of zero
    // instead.
    const int rest = std::max(0, box.width() - amountWidth - 4);
    painter->setPen(PagedRowDelegate::faded(color, 0.7));
    painter->setFont(unitFont);
    painter->drawText(PagedRowDelegate::boxFromStart(box, direction, amountWidth + 4, rest,
                                                     box.top(), box.height()),
                      flags, unit);
}

void paintRadarLine(QPainter* painter, const QRect& box, const QString& text, const QFont& font,
                    const QColor& color, Qt::LayoutDirection direction)
{
    painter->setPen(color);
    painter->setFont(font);
    // The text is elided with the same font it is drawn in, otherwise the cut would not match the
    // box.
    painter->drawText(box,
                      int(QStyle::visualAlignment(direction, Qt::AlignLeading)) | Qt::AlignVCenter |
                          Qt::TextSingleLine,
                      QFontMetrics(font).elidedText(text, Qt::ElideRight, box.width()));
}

SoftCard* radarCard(QWidget* body, const QString& key, const QMargins& padding, bool flat)
{
    auto* card = new SoftCard(body);
    if (!key.isEmpty())
        card->setObjectName(key);
    card->setFlat(flat);
    card->setPadding(padding);
    return card;
}

QLabel* radarText(const QString& content, TextRole role, const QColor& color, bool bold)
{
    auto* label = homeText(content, role, color, bold);
    label->setWordWrap(true);
    return label;
}

// Trims, converts the digits and parses the whole text, so empty input or trailing letters give
// nothing, while " 12.5 " gives 12.5.
std::optional<double> readRadarDecimal(const QString& typed)
{
    bool ok = false;
    const double value = toLatinDigits(typed.trimmed()).toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace orvane
