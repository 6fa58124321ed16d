#pragma once

// A page's say over back actions (Router::maybePop): the guard answers whether the page may be
// left, and may ask the user first.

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

} // namespace orvane
