#pragma once

#include <functional>

class QWidget;

namespace orvane {

// Runs `fn` once, on the turn of the event loop after the widget's next paint (for a hidden
// widget: the first paint once it is shown). Skipped when the widget is deleted before then.
// Callbacks of one widget run in the order they were given; one given while they run waits for
// the frame after.
void afterNextFrame(QWidget* widget, std::function<void()> fn);

} // namespace orvane
