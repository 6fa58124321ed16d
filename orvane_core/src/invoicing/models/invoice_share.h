#pragma once

#include "api/json_read.h"

#include <QDateTime>
#include <QString>

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <vector>

namespace orvane {

// A public link to an invoice's PDF.
struct InvoiceShare
{
    // Share ids are texts, not integers.
    QString id;
    QString url;
    std::optional<QDateTime> expiresAt;
    qint64 viewCount = 0;
    QDateTime createdAt;
    std::optional<QDateTime> lastViewedAt;

    // Throws MalformedAnswer without `id`, `url` or `created_at`, or for a value of the
    // wrong type or a date that does not parse.
    static InvoiceShare fromJson(const Json& json);

    friend bool operator==(const InvoiceShare&, const InvoiceShare&) = default;
};

std::size_t qHash(const InvoiceShare& share, std::size_t seed = 0) noexcept;
void PrintTo(const InvoiceShare& share, std::ostream* out);

} // namespace orvane
