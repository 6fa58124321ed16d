#pragma once

// A widget's events seen by a function, for the small reactions a widget needs from another one
// (Enter pressing a button, a label eliding as it resizes) without a filter class of their own.

#include <QEvent>
#include <QObject>

#include <functional>

namespace orvane {

// `react` sees every event of `watched` before it, for as long as `watched` lives; answering
// true keeps an event from it.
void hookEvents(QObject* watched, std::function<bool(QEvent*)> react);

} // namespace orvane
