/*
 * Styles a label as a pill whose text and fill come from one ink.
 */
#include "widgets/kit/pill_style.h"

#include "widgets/theme_application.h"

namespace orvane {

QFont pillFont()
{
    QFont font = currentOrvaneTheme().font(TextRole::labelMedium);
    font.setWeight(QFont::DemiBold);
    return font;
}

QString pillStyleSheet(const QColor& ink, qreal fillOpacity, int padY, int radius)
{
    // Only the alpha differs from the text, so the name below must be HexArgb; without alpha the
    // fill would hide the text.
    QColor fill = ink;
    fill.setAlphaF(float(fillOpacity));
    return QStringLiteral("color: %1; background: %2; border-radius: %3px; padding: %4px 10px;")
        .arg(ink.name(QColor::HexArgb), fill.name(QColor::HexArgb))
        .arg(radius)
        .arg(padY);
}

} // namespace orvane
