#pragma once

// The button of a request: while the request runs it is disabled and shows a spinner in place of
// its text; afterwards it has its text back.

#include <QPushButton>
#include <QString>

namespace orvane {

class ProgressSpinner;

class BusyButton : public QPushButton
{
    Q_OBJECT

public:
    BusyButton(const QString& text, const QString& key, QWidget* parent = nullptr,
               int spinnerSize = 18);

    // Busy: disabled, spinner instead of the text. Idle: enabled while `ready`, with its text.
    void setBusy(bool busy, bool ready = true);
    bool isBusy() const { return m_busy; }
    // The text it shows while idle; kept while busy and shown once the request is over.
    void setIdleText(const QString& text);
    const QString& idleText() const { return m_idleText; }
    // While busy, as wide as with its idle text: a button of its text's width does not shrink
    // to the spinner.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    QString m_idleText;
    ProgressSpinner* m_spinner;
    bool m_busy = false;
    QSize m_idleHint;
    QSize m_idleMinimumHint;
};

} // namespace orvane
