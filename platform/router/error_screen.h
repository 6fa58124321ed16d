#pragma once

#include "platform/router/route.h"

#include <QWidget>

#include <functional>

namespace orvane {

// The router's standard page for a location it cannot show: a short text, the location and a
// way back. The page's focus goes to the back button, so Enter takes it too.
class ErrorScreen : public QWidget
{
public:
    static inline const QString kBackKey = QStringLiteral("router-error-back");
    static inline const QString kBackText = QStringLiteral("بازگشت");

    ErrorScreen(const RouteState& state, std::function<void()> onBack, QWidget* parent = nullptr);

    static QString messageFor(RouteError error);
};

} // namespace orvane
