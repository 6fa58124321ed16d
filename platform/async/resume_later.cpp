#include "platform/async/resume_later.h"

#include <QCoreApplication>

namespace orvane {

void Parked::abandon()
{
    void* frame = std::exchange(m_frame, nullptr);
    if (!frame)
        return;
    // Later: we may be inside the destructor of the very object the frame's locals point at.
    // Without an application the program is ending, and the frame is left to it.
    if (const QObject* app = QCoreApplication::instance())
        postLater(app, [frame, abandon = m_abandon] { abandon(frame); });
}

void resumeLater(const QObject* context, Parked parked)
{
    if (!context)
        context = QCoreApplication::instance();
    if (!context)
        return; // abandoned
    // Shared: Qt may copy the posted functor; whichever copy is dropped last abandons.
    auto held = std::make_shared<Parked>(std::move(parked));
    postLater(context, [held] { held->resume(); });
}

} // namespace orvane
