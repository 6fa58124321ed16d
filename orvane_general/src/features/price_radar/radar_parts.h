#pragma once

// The parts the radar screens share: a watch's status chip and its market-gap pill, and what
// the painted rows draw alike.

#include "price_radar/price_radar_models.h"
#include "theme/orvane_theme.h"

#include <QLabel>
#include <QMargins>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

namespace orvane {

class SoftCard;

// A filled dot and the status's label, both in the status's colour.
class WatchStatusChip : public QWidget
{
    Q_OBJECT

public:
    explicit WatchStatusChip(PriceWatchStatus status, QWidget* parent = nullptr);
    static QColor statusColor(PriceWatchStatus status);
};

// The server's gap in percent as a rounded pill: dearer, in line or cheaper than the market.
class MarketGapPill : public QLabel
{
    Q_OBJECT

public:
    explicit MarketGapPill(double gap, QWidget* parent = nullptr);
    // The error colour dearer, the success colour cheaper, muted in line.
    static QColor gapColor(double gap);
    QColor color() const { return m_color; }

private:
    QColor m_color;
};

// A card of the radar's pages around `body`, keyed `key` (unless empty), `padding` inside its rim;
// a flat card sits inside another.
SoftCard* radarCard(QWidget* body, const QString& key, const QMargins& padding = {16, 14, 16, 14},
                    bool flat = false);

// A wrapping label of the radar screens.
QLabel* radarText(const QString& content, TextRole role, const QColor& color, bool bold = false);
// A typed decimal in any digits; nothing when it is not a finite number.
std::optional<double> readRadarDecimal(const QString& typed);

// The colour of what wants a look: the tertiary colour, or the secondary where there is none.
QColor radarWarningColor();
// An amount with its unit after it, smaller and fainter, from the start of `box` and centred on
// its height, as the painted radar rows show prices.
void paintRadarAmount(QPainter* painter, const QRect& box, const QString& amount,
                      const QString& unit, const QFont& amountFont, const QFont& unitFont,
                      const QColor& color, Qt::LayoutDirection direction);
// One line from the start of `box`, centred on its height and cut short at its width.
void paintRadarLine(QPainter* painter, const QRect& box, const QString& text, const QFont& font,
                    const QColor& color, Qt::LayoutDirection direction);

} // namespace orvane
