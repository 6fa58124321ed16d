#pragma once

#include "catalog/models/product.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <variant>

namespace orvane {

class ProductRepository;

// Persian and Arabic-Indic digits made Latin; every white space (Unicode spaces and line
// breaks included), zero-width non-joiner, zero-width space and byte-order mark removed.
// Nothing else changes: case and punctuation stay. Every barcode passes through this before it
// is stored, compared or looked up.
QString normalizeBarcode(const QString& text);

// A product carries at most this many barcodes.
inline constexpr int kMaxProductBarcodes = 10;

// The outcome of offering a typed code to a product's barcode list.
struct BarcodeListAdd
{
    QStringList barcodes;         // the list afterwards
    std::optional<QString> error; // the refusal; the list is unchanged then
    bool changed = false;         // a code was appended
};

// Normalises the typed text; an empty code adds nothing and is no refusal. A code already in the
// list is refused before a full list is.
BarcodeListAdd addBarcodeTo(const QStringList& barcodes, const QString& typed);

// An active product carries the code.
struct BarcodeFound
{
    Product product;
    friend bool operator==(const BarcodeFound&, const BarcodeFound&) = default;
};

// The product that carries the code is inactive.
struct BarcodeInactive
{
    Product product;
    friend bool operator==(const BarcodeInactive&, const BarcodeInactive&) = default;
};

// No product carries the (normalised) code.
struct BarcodeNotFound
{
    QString code;
    friend bool operator==(const BarcodeNotFound&, const BarcodeNotFound&) = default;
};

// The code was empty or the lookup failed; the message is ready to show.
struct BarcodeLookupFailed
{
    QString message;
    friend bool operator==(const BarcodeLookupFailed&, const BarcodeLookupFailed&) = default;
};

using BarcodeLookupResult =
    std::variant<BarcodeFound, BarcodeInactive, BarcodeNotFound, BarcodeLookupFailed>;

// Finds the product of a scanned code. An empty code sends nothing. Never throws.
QCoro::Task<BarcodeLookupResult> lookupBarcode(std::shared_ptr<ProductRepository> repository,
                                               QString text);

} // namespace orvane
