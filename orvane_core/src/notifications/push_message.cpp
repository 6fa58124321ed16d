/*
 * Turns a push notification's data payload into an in-app route, the first match winning: a
 * readable cheque id decides the route whatever the type says.
 */
#include "notifications/push_message.h"

#include "api/json_read.h"
#include "nav/routes.h"

namespace orvane {

std::optional<qint64> PushMessage::chequeId() const
{
    const Json* value = json_read::present(*data, "cheque_id");
    QString text;
    // The number 42 and the text "42" both give 42, while 4.5 is written as "4.5" and fails to
    // read.
    if (value)
        text = json_read::textIfText(value).value_or(QString::fromStdString(value->dump()));
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

bool PushMessage::typeIs(const char* type) const
{
    return json_read::textIfText(json_read::present(*data, "type")) == QLatin1StringView(type);
}

std::optional<QString> pushRouteFor(const PushMessage& message)
{
    if (const auto cheque = message.chequeId())
        return routes::withId(routes::kCheque, *cheque);
    if (message.isAnnouncement())
        return routes::kWhatsNew;
    if (message.isOverdueDigest())
        return routes::kInvoices + QStringLiteral("?overdue=1");
    return std::nullopt;
}

} // namespace orvane
