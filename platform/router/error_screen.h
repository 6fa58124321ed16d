#pragma once

#include "platform/router/route.h"

#include <QWidget>

namespace orvane {

// The router's standard page for a location it cannot show: a short text and the location.
class ErrorScreen : public QWidget
{
public:
    explicit ErrorScreen(const RouteState& state, QWidget* parent = nullptr);

    static QString messageFor(RouteError error);
};

} // namespace orvane
