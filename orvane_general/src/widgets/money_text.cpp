/*
 * Builds a label's rich text from an amount and the formatter of the scope found above it.
 * follow() looks up that scope and moves the signal connection to it; it runs again when the
 * widget is reparented or shown, as the parent chain may then lead elsewhere. It ends in render(),
 * which rebuilds the text from the current amount, unit, font and palette.
 */
#include "widgets/money_text.h"

#include "widgets/money_formatter_scope.h"

#include <QEvent>

namespace orvane {

MoneyText::MoneyText(qint64 rials, QWidget* parent) : QLabel(parent), m_rials(rials)
{
    setTextFormat(Qt::RichText);
    follow();
}

void MoneyText::setAmount(qint64 rials)
{
    m_rials = rials;
    render();
}

QString MoneyText::plainText() const
{
    return formatter().formatWithUnit(m_rials);
}

void MoneyText::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ParentChange)
        follow();
    else if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange)
        render();
    QLabel::changeEvent(event);
}

void MoneyText::showEvent(QShowEvent* event)
{
    // An ancestor may have been placed under a scope since this was made.
    follow();
    QLabel::showEvent(event);
}

void MoneyText::follow()
{
    MoneyFormatterScope* scope = MoneyFormatterScope::nearest(this);
    if (scope != m_scope) {
        // Without this the former scope's unit changes would go on redrawing the text.
        disconnect(m_following);
        m_scope = scope;
        if (m_scope)
            m_following =
                connect(m_scope, &MoneyFormatterScope::unitChanged, this, &MoneyText::render);
    }
    render();
}

MoneyFormatter MoneyText::formatter() const
{
    return m_scope ? m_scope->formatter() : kTomanFormatter;
}

void MoneyText::render()
{
    const MoneyFormatter formatter = this->formatter();
    // pointSizeF() is -1 for a font sized in pixels; 14 is then the base, which makes the unit 14
    // * 0.75 = 10.5 pt.
    const double size = font().pointSizeF() > 0 ? font().pointSizeF() : 14;
    QColor faded = palette().color(foregroundRole());
    faded.setAlphaF(0.7f);
    setText(QStringLiteral("<span style=\"font-weight:700\">%1</span>"
                           "<span style=\"font-weight:400; font-size:%2pt; color:%3\"> %4</span>")
                .arg(formatter.format(m_rials), QString::number(size * 0.75, 'f', 1),
                     faded.name(QColor::HexArgb), currencyUnitLabel(formatter.unit())));
    setAccessibleName(formatter.formatWithUnit(m_rials));
}

} // namespace orvane
