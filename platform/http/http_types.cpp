#include "platform/http/http_types.h"

#include <algorithm>

namespace orvane {

namespace {

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

HttpHeaders::HttpHeaders(std::initializer_list<std::pair<QString, QString>> entries)
{
    for (const auto& [name, value] : entries)
        set(name, value);
}

void HttpHeaders::set(const QString& name, const QString& value)
{
    auto first = std::find_if(m_entries.begin(), m_entries.end(),
                              [&](const auto& entry) { return sameName(entry.first, name); });
    if (first == m_entries.end()) {
        m_entries.emplace_back(name, value);
        return;
    }
    first->first = name;
    first->second = value;
    m_entries.erase(std::remove_if(std::next(first), m_entries.end(),
                                   [&](const auto& entry) { return sameName(entry.first, name); }),
                    m_entries.end());
}

void HttpHeaders::remove(const QString& name)
{
    std::erase_if(m_entries, [&](const auto& entry) { return sameName(entry.first, name); });
}

bool HttpHeaders::contains(const QString& name) const
{
    return value(name).has_value();
}

std::optional<QString> HttpHeaders::value(const QString& name) const
{
    for (const auto& [entryName, entryValue] : m_entries) {
        if (sameName(entryName, name))
            return entryValue;
    }
    return std::nullopt;
}

HttpFailure::HttpFailure(HttpRequest request, std::optional<HttpResponse> response,
                         HttpFailureKind kind, QString message)
    : m_request(std::move(request)), m_response(std::move(response)), m_kind(kind),
      m_message(std::move(message)), m_what(m_message.toStdString())
{
}

} // namespace orvane
