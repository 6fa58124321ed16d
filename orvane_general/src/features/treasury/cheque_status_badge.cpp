/*
 * Shows a cheque's status and direction as a coloured pill label. The constructor, setStatus(), a
 * resize and a palette change lead to render(), which works out colour, text and style sheet
 * afresh from the stored status and the current theme. Because it compares before it writes, it
 * can be called at any time, even from the resize that its own change of text or style may cause.
 */
#include "features/treasury/cheque_status_badge.h"

#include "treasury/cheque_display.h"
#include "widgets/kit/event_hook.h"
#include "widgets/theme_application.h"

#include <QEvent>

namespace orvane {

namespace {

constexpr double kBackgroundOpacity = 0.14;

} // namespace

ChequeStatusBadge::ChequeStatusBadge(ChequeStatus status, ChequeDirection direction,
                                     QWidget* parent)
    : QLabel(parent), m_status(status), m_direction(direction)
{
    setAlignment(Qt::AlignCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QFont pill = font();
    pill.setPixelSize(12);
    pill.setWeight(QFont::DemiBold);
    setFont(pill);
    render();
    // A new theme arrives as a new application palette.
    onPaletteChange(this, [this] { render(); });
}

void ChequeStatusBadge::setStatus(ChequeStatus status, ChequeDirection direction)
{
    m_status = status;
    m_direction = direction;
    render();
}

void ChequeStatusBadge::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    render();
}

void ChequeStatusBadge::render()
{
    m_color = chequeStatusColor(currentOrvaneTheme().scheme, m_status);
    const QString text = chequeStatusLabel(m_status, m_direction);
    if (this->text() != text)
        setText(text);
    QColor background = m_color;
    background.setAlphaF(float(kBackgroundOpacity));
    const QString sheet =
        QStringLiteral("QLabel { color: %1; background-color: rgba(%2, %3, %4, %5);"
                       " border-radius: %6px; padding: 4px 10px; }")
            .arg(m_color.name(QColor::HexRgb))
            .arg(background.red())
            .arg(background.green())
            .arg(background.blue())
            .arg(background.alphaF(), 0, 'f', 2)
            .arg(height() / 2);
    // The radius is half the height, so a 26 px tall badge gets 13 px. Applying an unchanged sheet
    // again would repolish the label for nothing and could feed back through resizeEvent().
    if (styleSheet() != sheet)
        setStyleSheet(sheet);
}

} // namespace orvane
