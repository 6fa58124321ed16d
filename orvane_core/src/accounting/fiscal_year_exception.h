#pragma once

#include "api/message_exception.h"
#include "platform/http/http_types.h"

#include <QString>
#include <QStringList>

namespace orvane {

// A failed request of the fiscal-year client: a message ready to show and the server's field
// messages for the edit sheet's error panel.
class FiscalYearException : public MessageException
{
public:
    FiscalYearException(QString message, QStringList errors = {});

    // With a JSON object as body: every text of every list under `errors`, in body order, and
    // as message those texts joined by line breaks, else the body's `message`, else the generic
    // text. Without an answer or with another body: the connection or generic fallback text.
    static FiscalYearException fromFailure(const HttpFailure& failure);

    const QStringList& errors() const { return m_errors; }

private:
    QStringList m_errors;
};

} // namespace orvane
