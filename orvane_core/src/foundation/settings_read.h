#pragma once

// The read of a settings page that fills its fields from one answer (also its retry after a
// failed read), shared by the pages whose controller keeps `loading`, `loadError` and
// `settings` in its state and announces stateChanged() and settingsApplied(settings).

#include "api/connection_status.h"
#include "foundation/invoicing_exception.h"
#include "platform/async/guarded.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace orvane {

// Loading on and the last failure gone, then the settings or why they could not be read; every
// way it ends turns loading off. `state` is the owner's, and nothing resumes once the owner is
// gone; so the owner returns this task as its own rather than awaiting it.
template<typename Owner, typename PageState, typename Repository>
QCoro::Task<> readSettings(Owner* owner, PageState& state, std::shared_ptr<Repository> repository)
{
    state.loading = true;
    state.loadError.reset();
    emit owner->stateChanged();
    try {
        auto settings = co_await guarded(owner, repository->getSettings());
        state.settings = settings;
        emit owner->settingsApplied(settings);
    } catch (const InvoicingException& error) {
        state.loadError = error.message();
    } catch (...) {
        // An answer of another shape: the page still leaves its spinner.
        state.loadError = genericFallbackText();
    }
    state.loading = false;
    emit owner->stateChanged();
}

} // namespace orvane
