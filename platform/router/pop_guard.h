#pragma once

// A page's say over back actions (Router::maybePop): the guard answers whether the page may be
// left, and may ask the user first. A page that back actions could not leave otherwise (alone,
// with no location to go back to but itself) may name its own way out.

#include <QCoro/QCoroTask>

#include <functional>

class QWidget;

namespace orvane {

using PopGuard = std::function<QCoro::Task<bool>()>;

// Replaces any earlier guard of the page; the guard lives as long as the page.
void setPopGuard(QWidget* page, PopGuard guard);
void clearPopGuard(QWidget* page);
// The page's guard, or null.
const PopGuard* popGuardOf(const QWidget* page);

// What a back action does on a page it has nowhere else to take (Router::goBack): signing out of
// the page a user cannot otherwise leave, say. Lives as long as the page; null clears it.
using WayOut = std::function<void()>;
void setWayOut(QWidget* page, WayOut out);
// The page's way out, or null.
const WayOut* wayOutOf(const QWidget* page);

} // namespace orvane
