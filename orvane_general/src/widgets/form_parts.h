#pragma once

// Small pieces the forms share: the mobile format, captioned fields, error lines and the
// 48-high action row that turns into a spinner.

#include "platform/time/clock.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace orvane {

class ProgressSpinner;

// Eleven Latin digits beginning with "09"; other scripts' digits do not match.
bool matchesMobileFormat(const QString& text);

// A caption above a field.
QLabel* fieldCaption(const QString& text, QWidget* parent);
// A caption above `field` and, under it, the lines of `under` (an error line, a helper text), in
// a box at the column's width; the box takes the field and the lines over.
QWidget* captionedField(const QString& caption, QWidget* field,
                        const std::vector<QWidget*>& under = {}, QWidget* parent = nullptr);
// A field for digits and Latin text (a mobile number, a code, a password): left to right in the
// right-to-left page, so typed characters stay where they land.
QLineEdit* leftToRightField(const QString& key, QWidget* parent);
// Hides what is typed behind "•".
void makePasswordField(QLineEdit* field);
// A line in the theme's error colour (see paintErrorLine), hidden until given a text.
QLabel* errorLine(QWidget* parent, Qt::Alignment alignment);
// Puts the theme's current error colour on the line; call again when the palette changes.
void paintErrorLine(QLabel* line);
// Shows `text` on the line, or hides it when there is none.
void setErrorText(QLabel* line, const QString& text);
// A filled button in the theme's error colours, for the step that cannot be undone; faded while
// disabled.
void paintAsDangerButton(QPushButton* button);
// Lays the spinner, hidden, in the middle of the button: a busy button shows it instead of its
// text.
void putSpinnerInside(QPushButton* button, QWidget* spinner);

// A scrollable page whose content sits in a column at most `maxWidth` wide, centred, with at
// least `margin` around it; at the top, or vertically centred while it is shorter than the page.
// `makeColumn` makes the column inside the parent it is given, where it stays: under the
// application's style sheet every widget of a built tree is restyled each time the tree is given
// a new parent, so a page builds from the outside in.
QScrollArea* centredScrollingColumn(int maxWidth, int margin, bool centreVertically,
                                    const std::function<QWidget*(QWidget* parent)>& makeColumn,
                                    QWidget* parent = nullptr);

// The error lines under a form's fields, by the field's name: each shows the server's message
// for its field while it stands, else the form's own check.
class FieldErrors
{
public:
    // A hidden error line for `field`, named `key`.
    QLabel* add(const QString& field, const QString& key, QWidget* parent = nullptr);
    // Shows on `field` the server's message if it has one, else `local` (nothing when empty).
    void show(const QString& field, const QString& local = {});
    // Empties every line.
    void hideAll();
    // The server's messages, as it named the fields; a message for a field with no line is kept.
    void setServerError(const QString& field, const QString& message);
    // True when the server had a message for `field`.
    bool clearServerError(const QString& field);
    void clearServerErrors() { m_server.clear(); }
    const std::map<QString, QString>& serverErrors() const { return m_server; }
    bool hasLine(const QString& field) const { return m_lines.count(field) > 0; }

private:
    std::map<QString, QLabel*> m_lines;
    std::map<QString, QString> m_server;
};

// The seconds left before another code may be asked for, lowered once a second on the clock
// until 0. While `alive` answers no, a tick stops the count instead.
class ResendCountdown
{
public:
    ResendCountdown(
        Clock& clock, std::function<void()> changed,
        std::function<bool()> alive = [] { return true; });

    // Starts over from `seconds`, cancelling a running count; does not report the change.
    void start(int seconds);
    // Cancels and sets the count to 0.
    void reset();
    int secondsLeft() const { return m_secondsLeft; }

private:
    void tick();

    Clock& m_clock;
    std::function<void()> m_changed;
    std::function<bool()> m_alive;
    TimerHandle m_timer;
    int m_secondsLeft = 0;
};

// A full-width row 48 high holding either buttons or a spinner in their place.
class BusyRow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kHeight = 48;

    explicit BusyRow(QWidget* parent = nullptr);

    // A full-width button in the row; the first one added shows until another is chosen.
    QPushButton* addButton(const QString& text, const QString& key);
    void showButton(QPushButton* button);
    void setBusy(bool busy);
    bool isBusy() const;

private:
    QStackedWidget* m_stack;
    QWidget* m_spinnerPage;
    QWidget* m_shownButton = nullptr;
};

} // namespace orvane
