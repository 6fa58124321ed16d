/*
 * Maps a product type to its Persian label; the unknown type breaks out and yields a null QString.
 */
#include "catalog/product_type_text.h"

namespace orvane {

QString productTypeText(ProductType type)
{
    switch (type) {
    case ProductType::goods:
        return QStringLiteral("کالا");
    case ProductType::service:
        return QStringLiteral("خدمت");
    case ProductType::unknown:
        break;
    }
    return {};
}

} // namespace orvane
