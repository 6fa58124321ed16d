/*
 * Builds the inputs, error lines, action row and countdown that forms are put together from.
 * Colours and fonts are read from the current theme at the moment of the call, so a widget keeps
 * its old look until it is painted again. FieldErrors holds labels and server messages in two
 * separate maps, and changing a message leaves the label as it was until show() runs for that
 * field. BusyRow has no busy flag: the page its stack shows is the state. ResendCountdown moves on
 * clock ticks and reports through a callback.
 */
#include "widgets/form_parts.h"

#include "widgets/kit/bare_layout.h"
#include "widgets/progress_spinner.h"
#include "widgets/responsive_layout.h"
#include "widgets/theme_application.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace orvane {

bool matchesMobileFormat(const QString& text)
{
    // Static, so the pattern is built on the first call and reused by later ones.
    static const QRegularExpression kMobile(QStringLiteral("^09[0-9]{9}$"));
    return kMobile.match(text).hasMatch();
}

QLabel* fieldCaption(const QString& text, QWidget* parent)
{
    auto* caption = new QLabel(text, parent);
    caption->setTextFormat(Qt::PlainText);
    caption->setProperty("orvaneTone", QStringLiteral("variant"));
    caption->setFont(currentOrvaneTheme().font(TextRole::labelLarge));
    return caption;
}

QLineEdit* leftToRightField(const QString& key, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(key);
    field->setLayoutDirection(Qt::LeftToRight);
    // AlignAbsolute keeps "left" from being mirrored to the right when the layout direction is
    // right to left.
    field->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    return field;
}

void makePasswordField(QLineEdit* field)
{
    field->setEchoMode(QLineEdit::Password);
    field->setStyleSheet(QStringLiteral("lineedit-password-character: 8226;"));
    field->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText |
                               Qt::ImhNoAutoUppercase | Qt::ImhSensitiveData);
}

QLabel* errorLine(QWidget* parent, Qt::Alignment alignment)
{
    auto* line = new QLabel(parent);
    line->setTextFormat(Qt::PlainText);
    line->setWordWrap(true);
    line->setAlignment(alignment);
    line->setFont(currentOrvaneTheme().font(TextRole::bodySmall));
    // Hidden explicitly, so that showing the parent later does not bring up an empty line.
    line->hide();
    paintErrorLine(line);
    return line;
}

void paintErrorLine(QLabel* line)
{
    line->setStyleSheet(
        QStringLiteral("color: %1;").arg(currentOrvaneTheme().scheme.error.name(QColor::HexArgb)));
}

void setErrorText(QLabel* line, const QString& text)
{
    line->setText(text);
    line->setVisible(!text.isEmpty());
}

// The order of `under` is the order on screen. A hidden error line takes no room in the column
// until setErrorText() shows it.
QWidget* captionedField(const QString& caption, QWidget* field, const std::vector<QWidget*>& under,
                        QWidget* parent)
{
    auto* box = new QWidget(parent);
    QVBoxLayout* column = bareColumn(box, 4);
    column->addWidget(fieldCaption(caption, box));
    field->setParent(box);
    column->addWidget(field);
    for (QWidget* line : under) {
        line->setParent(box);
        column->addWidget(line);
    }
    return box;
}

QLabel* FieldErrors::add(const QString& field, const QString& key, QWidget* parent)
{
    QLabel* line = errorLine(parent, Qt::AlignLeading);
    line->setObjectName(key);
    // Adding the same field again points the entry at the new label; the earlier label is no
    // longer reached by show() or hideAll().
    m_lines[field] = line;
    return line;
}

void FieldErrors::show(const QString& field, const QString& local)
{
    const auto line = m_lines.find(field);
    if (line == m_lines.end())
        return;
    // A stored server message wins over `local` even when `local` is empty, and keeps winning
    // until it is cleared.
    const auto server = m_server.find(field);
    setErrorText(line->second, server != m_server.end() ? server->second : local);
}

void FieldErrors::hideAll()
{
    // Only the labels are emptied. The server messages stay in m_server, so the next show() for
    // such a field brings its message back.
    for (const auto& [field, line] : m_lines)
        setErrorText(line, QString());
}

void FieldErrors::setServerError(const QString& field, const QString& message)
{
    m_server.insert_or_assign(field, message);
}

bool FieldErrors::clearServerError(const QString& field)
{
    // The label still carries the old text after this; call show() to replace it with the form's
    // own check.
    return m_server.erase(field) > 0;
}

void putSpinnerInside(QPushButton* button, QWidget* spinner)
{
    auto* layout = bareRow(button);
    layout->addWidget(spinner, 0, Qt::AlignCenter);
    spinner->hide();
}

void paintAsDangerButton(QPushButton* button)
{
    const OrvaneColorScheme& s = currentOrvaneTheme().scheme;
    QColor faded = s.onSurface;
    // The alpha survives only because these two colours are written with HexArgb below; plain
    // name() drops it.
    faded.setAlphaF(0.12f);
    QColor fadedText = s.onSurface;
    fadedText.setAlphaF(0.38f);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; }"
                                         "QPushButton:disabled { background: %3; color: %4; }")
                              .arg(s.error.name(), s.onError.name(), faded.name(QColor::HexArgb),
                                   fadedText.name(QColor::HexArgb)));
}

QScrollArea* centredScrollingColumn(int maxWidth, int margin, bool centreVertically,
                                    const std::function<QWidget*(QWidget* parent)>& makeColumn,
                                    QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* centred = new CentredColumn(maxWidth, margin, centreVertically);
    // The centring widget goes into the scroll area before makeColumn runs, so the column is
    // created under a parent that is already in its final place.
    scroll->setWidget(centred);
    centred->setColumn(makeColumn(centred->columnParent()));
    return scroll;
}

BusyRow::BusyRow(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(kHeight);
    auto* layout = bareRow(this);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);

    m_spinnerPage = new QWidget(m_stack);
    auto* spinnerLayout = bareRow(m_spinnerPage);
    spinnerLayout->addWidget(new ProgressSpinner(32, m_spinnerPage), 0, Qt::AlignCenter);
    m_stack->addWidget(m_spinnerPage);
}

QPushButton* BusyRow::addButton(const QString& text, const QString& key)
{
    auto* button = new QPushButton(text, m_stack);
    button->setObjectName(key);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    button->setCursor(Qt::PointingHandCursor);
    m_stack->addWidget(button);
    if (!m_shownButton)
        showButton(button);
    return button;
}

void BusyRow::showButton(QPushButton* button)
{
    // While the spinner is up the choice is only remembered, and setBusy(false) brings the button
    // forward. This lets a form change its action in the middle of a request without ending the
    // busy look.
    m_shownButton = button;
    if (!isBusy())
        m_stack->setCurrentWidget(button);
}

void BusyRow::setBusy(bool busy)
{
    if (busy)
        m_stack->setCurrentWidget(m_spinnerPage);
    else if (m_shownButton)
        m_stack->setCurrentWidget(m_shownButton);
}

bool BusyRow::isBusy() const
{
    // Read from the stack itself, so code that switches pages directly also changes the answer.
    return m_stack->currentWidget() == m_spinnerPage;
}

ResendCountdown::ResendCountdown(Clock& clock, std::function<void()> changed,
                                 std::function<bool()> alive)
    : m_clock(clock), m_changed(std::move(changed)), m_alive(std::move(alive))
{
}

void ResendCountdown::start(int seconds)
{
    // The old timer is cancelled first so that two timers never lower the same count. `changed` is
    // not called here, so the caller refreshes its own text after starting.
    m_timer.cancel();
    m_secondsLeft = seconds;
    m_timer = m_clock.periodic(std::chrono::seconds(1), [this] { tick(); });
}

void ResendCountdown::reset()
{
    m_timer.cancel();
    m_secondsLeft = 0;
}

// Starting from 2, the first tick leaves 1 and reports, and the second cancels the timer, leaves 0
// and reports. The timer is cancelled before m_changed() runs, so a callback that calls start()
// again keeps its new timer.
void ResendCountdown::tick()
{
    const bool alive = m_alive();
    if (!alive || m_secondsLeft <= 1)
        m_timer.cancel();
    // Once `alive` says no, `changed` is not called, since what it would update may be gone; the
    // count keeps its last value.
    if (!alive)
        return;
    // The floor matters for start(0): its single tick reports 0 rather than -1.
    m_secondsLeft = std::max(0, m_secondsLeft - 1);
    m_changed();
}

} // namespace orvane
