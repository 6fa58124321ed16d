#pragma once

#include "platform/providers/providers.h"
#include "preferences/models/app_view.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

namespace orvane {

// Shows a short message to the user (on screen: a snack bar that is not kept).
using ShowMessage = std::function<void(const QString& message)>;

// "{label} فعال شد. …": what the user reads after switching to `view`.
QString appViewSwitchedText(AppView view);

// Changes the app view on the server through the preferences controller and reports the outcome
// through `showMessage`: the switched text on success, the exception's message on an
// OnboardingException (the state then stays as it was). Any other error reaches the caller.
// `showMessage` is called after the request ends, so it must outlive the screen that asked
// (the window's snack-bar host does).
QCoro::Task<> switchAppView(ProviderContainer& container, AppView view, ShowMessage showMessage);

} // namespace orvane
