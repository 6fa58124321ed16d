#pragma once

#include "catalog/models/product.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace orvane {

class ProductRepository;

// Reads one product to open its form; empty when it could not be read, which the screen that
// asked reports in its own words. Nothing is thrown.
using ProductOpener = std::function<QCoro::Task<std::optional<Product>>(qint64 id)>;

QCoro::Task<std::optional<Product>> readProductToOpen(std::shared_ptr<ProductRepository> products,
                                                      qint64 id);

} // namespace orvane
