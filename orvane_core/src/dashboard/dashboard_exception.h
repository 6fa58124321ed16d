#pragma once

#include "api/message_exception.h"
#include "platform/http/http_types.h"

#include <QString>

namespace orvane {

// The one failure the dashboard client raises itself: a message ready to show.
class DashboardException : public MessageException
{
public:
    explicit DashboardException(QString message);

    // The error body's `message` when the body is an object and `message` a text; otherwise the
    // connection text when no answer came, the generic text for anything else.
    static DashboardException fromFailure(const HttpFailure& failure);
};

} // namespace orvane
