#pragma once

class QAbstractScrollArea;

namespace orvane {

// The application's scroll behaviour: a mouse drag scrolls a list as a finger would, besides
// the wheel and the scroll bars.
class OrvaneScrollBehavior
{
public:
    static void apply(QAbstractScrollArea* area);
};

} // namespace orvane
