#include "platform/ui/after_next_frame.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <utility>
#include <vector>

namespace orvane {

namespace {

const QString kWatcherName = QStringLiteral("orvane-frame-watcher");

// Child of the watched widget, so it and its pending callbacks die with the widget.
class FrameWatcher final : public QObject
{
public:
    explicit FrameWatcher(QWidget* widget) : QObject(widget), m_widget(widget)
    {
        setObjectName(kWatcherName);
    }

    void add(std::function<void()> fn)
    {
        if (m_pending.empty())
            m_widget->installEventFilter(this);
        m_pending.push_back(std::move(fn));
        // Asks for a frame; a hidden widget gets its first one when shown.
        m_widget->update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_widget && event->type() == QEvent::Paint && !m_pending.empty()) {
            m_widget->removeEventFilter(this);
            auto due = std::make_shared<std::vector<std::function<void()>>>(std::move(m_pending));
            m_pending.clear();
            // After the paint has finished, on a later turn; dropped with this object.
            QTimer::singleShot(0, this, [this, due] {
                QPointer<FrameWatcher> alive(this);
                for (auto& fn : *due) {
                    if (!alive)
                        return;
                    fn();
                }
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_widget;
    std::vector<std::function<void()>> m_pending;
};

} // namespace

void afterNextFrame(QWidget* widget, std::function<void()> fn)
{
    if (!widget || !fn)
        return;
    auto* watcher = dynamic_cast<FrameWatcher*>(
        widget->findChild<QObject*>(kWatcherName, Qt::FindDirectChildrenOnly));
    if (!watcher)
        watcher = new FrameWatcher(widget);
    watcher->add(std::move(fn));
}

} // namespace orvane
