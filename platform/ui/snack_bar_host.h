#pragma once

// Snack bars for one main window: one at a time, in the order they were asked for, at the
// bottom of the window, right to left. The host outlives the pages, so a page may take it before
// awaiting and show a message after it is gone.

#include "platform/time/clock.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>

class QWidget;

namespace orvane {

struct SnackBarAction
{
    QString label{};
    std::function<void()> onPressed{}; // runs after the snack bar is hidden
};

// What a snack bar shows and for how long.
struct SnackBar
{
    static constexpr std::chrono::milliseconds kDefaultDuration{4000};

    QString text{};
    // Builds the body in place of `text` when the snack bar comes up; the host owns the widget.
    std::function<QWidget*()> content{};
    std::chrono::milliseconds duration = kDefaultDuration;
    // A snack bar with an action stays until the action is used or the user closes it.
    std::optional<SnackBarAction> action{};
    // Stays past its duration until the user closes it or hideCurrent() is called.
    bool persist = false;
    // A card with margins above the bottom edge instead of a bar across the whole width.
    bool floating = false;

    bool staysUntilDismissed() const { return persist || action.has_value(); }
};

class SnackBarHost : public QObject
{
    Q_OBJECT

public:
    // Lives as long as `window` (its parent). The clock times the durations and must outlive it.
    explicit SnackBarHost(QWidget* window, Clock& clock = systemClock());
    ~SnackBarHost() override;

    // The host of the nearest ancestor of `widget` (its dialogs' windows included) that holds
    // one, or none.
    static SnackBarHost* of(const QWidget* widget);

    // Shows the snack bar now when none is up, else after those queued before it.
    void show(SnackBar bar);
    // Hides the one shown, if any, and brings up the next.
    void hideCurrent();

    // Snack bars sit at the bottom of `area` (a widget inside the window, such as the pages'
    // part of a frame with a navigation beside or below them) while it is shown, and of the
    // whole window otherwise.
    void setArea(QWidget* area);
    // A page's own bar at its bottom (its save bar, its actions) stays in sight: while it is
    // shown, a snack bar stands above it instead of over it.
    static void keepAbove(QWidget* bar);

    // The snack bar widget shown now (object name "snack-bar"), or none.
    QWidget* current() const;
    // Snack bars waiting behind the current one.
    int queued() const { return int(m_queue.size()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showNext();
    void place();
    void pressAction(quint64 serial);

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_area;
    Clock& m_clock;
    std::deque<SnackBar> m_queue;
    QPointer<QWidget> m_current;
    std::function<void()> m_currentAction;
    bool m_currentFloating = false;
    // The current bar's height for the width it was last measured at (-1: not measured): it is
    // placed again on every repaint of its window, and wrapped text is dear to measure.
    int m_measuredWidth = -1;
    int m_measuredHeight = 0;
    quint64 m_serial = 0; // of the snack bar shown now
    TimerHandle m_timer;
};

} // namespace orvane
