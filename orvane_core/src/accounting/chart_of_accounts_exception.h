#pragma once

#include "api/message_exception.h"
#include "platform/http/http_types.h"

#include <QString>

namespace orvane {

// A failed request of the chart-of-accounts client, with its message ready to show.
class ChartOfAccountsException : public MessageException
{
public:
    explicit ChartOfAccountsException(QString message);

    // The error body's `message` when the body is an object and `message` a text; otherwise the
    // connection text when no answer came, the generic text for anything else. `errors` is not
    // looked at.
    static ChartOfAccountsException fromFailure(const HttpFailure& failure);
};

} // namespace orvane
