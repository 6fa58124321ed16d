#pragma once

// Seeing that work was handed to the thread pool: hold the pool, see the reply finish, and see
// that nothing went on until the pool was let go.

#include <QCoreApplication>
#include <QEvent>
#include <QNetworkReply>
#include <QObject>
#include <QSemaphore>
#include <QThreadPool>

#include <set>
#include <utility>

namespace orvane::testing {

// Holds the global thread pool's one thread until released, so work handed to the pool waits.
class HeldPool
{
public:
    HeldPool() : m_threads(QThreadPool::globalInstance()->maxThreadCount())
    {
        QThreadPool::globalInstance()->setMaxThreadCount(1);
        QThreadPool::globalInstance()->start([this] { m_gate.acquire(); });
    }
    ~HeldPool()
    {
        release();
        QThreadPool::globalInstance()->waitForDone();
        QThreadPool::globalInstance()->setMaxThreadCount(m_threads);
    }
    HeldPool(const HeldPool&) = delete;
    HeldPool& operator=(const HeldPool&) = delete;

    void release()
    {
        if (!std::exchange(m_released, true))
            m_gate.release();
    }

private:
    int m_threads;
    QSemaphore m_gate;
    bool m_released = false;
};

// Counts the network replies that finished, found by the events the network's thread sends them.
class FinishedReplies : public QObject
{
public:
    FinishedReplies() { QCoreApplication::instance()->installEventFilter(this); }
    int count() const { return m_finished; }

protected:
    bool eventFilter(QObject* watched, QEvent*) override
    {
        auto* reply = qobject_cast<QNetworkReply*>(watched);
        if (reply && m_seen.insert(reply).second) {
            connect(reply, &QNetworkReply::finished, this, [this] { ++m_finished; });
            // A later reply may be made at the address of one already gone.
            connect(reply, &QObject::destroyed, this, [this, reply] { m_seen.erase(reply); });
        }
        return false;
    }

private:
    std::set<QObject*> m_seen;
    int m_finished = 0;
};

} // namespace orvane::testing
