#pragma once

// A value of the active business that the server gives in one load, as the home cards and the
// accounting screens keep it: every build (a change of business or of another input the
// controller watches, an invalidation) goes back to loading and loads again; of overlapping loads
// only the one started last reaches the state; the area's failure ends in the error state with
// its message and any other failure (an answer that does not read) with the generic text, so
// nothing stays loading. Without an active business it stays loading and sends nothing.
//
// A controller derives from BusinessValueController<Shape>, returns loadForActiveBusiness(ref)
// from build() after watching its other inputs, and says in Shape what its states are:
//
//   struct Shape {
//       using State = ...;    // std::variant<Loading, Loaded, Error>
//       using Loading = ...;  // default-constructible
//       using Loaded = ...;   // what fetch() gives
//       using Error = ...;    // constructible from the message
//       using Failure = ...;  // the area's exception, with message()
//   };
//
// StateShape (api/state_shape.h) spells it.

#include "api/connection_status.h"
#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "auth/auth_state.h"
#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>

#include <utility>

namespace orvane {

template<typename Shape, typename Base = Notifier<typename Shape::State>>
class BusinessValueController : public Base
{
public:
    using State = typename Shape::State;

    // Loading, then the value or the error. Never throws (a listener's throw aside).
    QCoro::Task<> reload()
    {
        if (!m_hasBusiness)
            co_return;
        const quint64 generation = ++m_generation;
        this->setState(typename Shape::Loading{});
        State next = typename Shape::Loading{};
        try {
            next = co_await this->guarded(fetch());
        } catch (const typename Shape::Failure& error) {
            next = typename Shape::Error{error.message()};
        } catch (...) {
            next = typename Shape::Error{genericFallbackText()};
        }
        if (generation == m_generation)
            this->setState(std::move(next));
    }

protected:
    // The value as the controller's inputs stand now. Each await inside goes through guarded().
    virtual QCoro::Task<typename Shape::Loaded> fetch() = 0;

    State loadForActiveBusiness(Ref& ref)
    {
        m_hasBusiness = ref.watch(authControllerProvider.select(&activeTenantIdOf)).has_value();
        // Whatever is still on its way belongs to the inputs before this build.
        ++m_generation;
        ref.onDispose([this] { ++m_generation; });
        if (m_hasBusiness) {
            ref.afterBuild([this, alive = this->guard()] {
                if (!alive.expired())
                    reload();
            });
        }
        return typename Shape::Loading{};
    }

    // False once a later load or build has started: a fetch reading several answers stops early.
    bool isLatest(quint64 generation) const { return generation == m_generation; }
    quint64 generation() const { return m_generation; }

private:
    bool m_hasBusiness = false;
    quint64 m_generation = 0;
};

} // namespace orvane
