/*
 * Reads one share link from JSON and gives it a hash and a printed form. The hash takes in every
 * field that equality compares, so equal shares hash alike, while the printed form leaves the
 * dates out.
 */
#include "invoicing/models/invoice_share.h"

#include "invoicing/models/invoice_json_fields.h"

#include <QHashFunctions>

#include <ostream>

namespace orvane {

InvoiceShare InvoiceShare::fromJson(const Json& json)
{
    constexpr const char* record = "invoice share";
    invoicejson::requireObject(json, record);
    InvoiceShare share;
    share.id = invoicejson::requiredText(json, record, "id");
    share.url = invoicejson::requiredText(json, record, "url");
    share.expiresAt = invoicejson::optionalDate(json, record, "expires_at");
    share.viewCount = invoicejson::integerOr(json, record, "view_count", 0);
    share.createdAt = invoicejson::requiredDate(json, record, "created_at");
    share.lastViewedAt = invoicejson::optionalDate(json, record, "last_viewed_at");
    return share;
}

std::size_t qHash(const InvoiceShare& share, std::size_t seed) noexcept
{
    seed = qHashMulti(seed, share.id, share.url, share.viewCount, share.createdAt);
    // An absent date is a value of its own for equality, so the optional dates go through
    // hashOptional with the running seed.
    seed = invoicejson::hashOptional(share.expiresAt, seed);
    return invoicejson::hashOptional(share.lastViewedAt, seed);
}

void PrintTo(const InvoiceShare& share, std::ostream* out)
{
    *out << "InvoiceShare(" << share.id.toStdString() << ", " << share.url.toStdString() << ", "
         << share.viewCount << " views)";
}

} // namespace orvane
