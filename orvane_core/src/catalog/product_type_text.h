#pragma once

// What a product's type is called wherever it is shown: «کالا» or «خدمت».

#include "catalog/models/product.h"

#include <QString>

namespace orvane {

// Empty for a type the server added later than this program.
QString productTypeText(ProductType type);

} // namespace orvane
