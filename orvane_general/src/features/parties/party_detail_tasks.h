#pragma once

// How the party page and its tabs start work from a click: nobody awaits it, and what it throws
// has already been shown or concerns nobody.

#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "widgets/router_entry.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace orvane {

template<typename T> void runPartyTask(QCoro::Task<T> task)
{
    runDetached([](QCoro::Task<T> work) -> QCoro::Task<> {
        try {
            co_await std::move(work);
        } catch (...) {
        }
    }(std::move(task)));
}

inline void pushPartyRoute(ProviderContainer* container, QString location)
{
    runPartyTask(container->read(routerProvider)->push(std::move(location)));
}

} // namespace orvane
