#include "catalog/catalog_exception.h"

#include "api/connection_status.h"

#include <QStringDecoder>

#include <optional>

namespace orvane {

namespace {

// A download's error body arrives as bytes; anything that is not UTF-8 JSON has no message.
Json catalogErrorBodyFromBytes(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return nullptr;
    return Json::parse(text.toStdString(), nullptr, /*allow_exceptions=*/false);
}

std::optional<QString> catalogMessageOf(const Json& body)
{
    if (!body.is_object())
        return std::nullopt;
    const auto message = body.find("message");
    if (message == body.end() || !message->is_string())
        return std::nullopt;
    return QString::fromStdString(message->get<std::string>());
}

} // namespace

CatalogException::CatalogException(QString message)
    : std::runtime_error(message.toStdString()), m_message(std::move(message))
{
}

CatalogException CatalogException::fromFailure(const HttpFailure& failure)
{
    if (const auto& response = failure.response()) {
        std::optional<QString> message = catalogMessageOf(response->data);
        if (!message && !response->data.is_object() && !response->rawBody.isEmpty())
            message = catalogMessageOf(catalogErrorBodyFromBytes(response->rawBody));
        if (message)
            return CatalogException(std::move(*message));
    }
    return CatalogException(apiFallbackMessage(failure));
}

} // namespace orvane
