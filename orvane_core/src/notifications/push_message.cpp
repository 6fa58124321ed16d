#include "notifications/push_message.h"

#include "nav/routes.h"
#include "platform/http/json.h"

namespace orvane {

std::optional<qint64> PushMessage::chequeId() const
{
    const Json& data = *this->data;
    if (!data.is_object())
        return std::nullopt;
    const auto it = data.find("cheque_id");
    QString text;
    if (it != data.end())
        text = QString::fromStdString(it->is_string() ? it->get<std::string>() : it->dump());
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

bool PushMessage::typeIs(const char* type) const
{
    const Json& data = *this->data;
    if (!data.is_object())
        return false;
    const auto it = data.find("type");
    return it != data.end() && it->is_string() && it->get_ref<const std::string&>() == type;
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
