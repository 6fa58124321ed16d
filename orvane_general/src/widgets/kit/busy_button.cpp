/*
 * Swaps a button's text for a spinner while a request runs and restores it after. The idle size
 * hints are saved on entering the busy state and hold the button's size until it ends.
 */
#include "widgets/kit/busy_button.h"

#include "widgets/form_parts.h"
#include "widgets/progress_spinner.h"

namespace orvane {

BusyButton::BusyButton(const QString& text, const QString& key, QWidget* parent, int spinnerSize)
    : QPushButton(text, parent), m_idleText(text), m_spinner(new ProgressSpinner(spinnerSize))
{
    setObjectName(key);
    putSpinnerInside(this, m_spinner);
}

void BusyButton::setBusy(bool busy, bool ready)
{
    // Measured before the text is cleared, and only on the change to busy: a repeated call would
    // measure the empty text.
    if (busy && !m_busy) {
        m_idleHint = QPushButton::sizeHint();
        m_idleMinimumHint = QPushButton::minimumSizeHint();
    }
    m_busy = busy;
    setEnabled(!busy && ready);
    setText(busy ? QString() : m_idleText);
    m_spinner->setVisible(busy);
}

void BusyButton::setIdleText(const QString& text)
{
    m_idleText = text;
    if (!m_busy)
        setText(text);
}

QSize BusyButton::sizeHint() const
{
    const QSize hint = QPushButton::sizeHint();
    // With an idle width of 120 and a busy one of 40, this gives 120.
    return m_busy ? hint.expandedTo(m_idleHint) : hint;
}

QSize BusyButton::minimumSizeHint() const
{
    const QSize hint = QPushButton::minimumSizeHint();
    return m_busy ? hint.expandedTo(m_idleMinimumHint) : hint;
}

} // namespace orvane
