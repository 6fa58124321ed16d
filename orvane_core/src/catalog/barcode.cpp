/*
 * Cleans barcode text and uses the cleaned code both to extend a product's barcode list and to
 * look a product up. Both paths normalise first and stop on an empty code, so neither the list nor
 * the repository is given one. Refusals and lookup failures travel back as values with a message
 * to show.
 */
#include "catalog/barcode.h"

#include "catalog/catalog_exception.h"
#include "catalog/product_repository.h"
#include "formatting/latin_digits.h"

#include <utility>

namespace orvane {

namespace {

bool isBarcodeFiller(QChar c)
{
    const char16_t code = c.unicode();
    // isSpace() is false for these three zero-width characters, so they are named one by one.
    return c.isSpace() || code == 0x200C || code == 0x200B || code == 0xFEFF;
}

} // namespace

QString normalizeBarcode(const QString& text)
{
    const QString latin = toLatinDigits(text);
    QString code;
    code.reserve(latin.size());
    for (const QChar c : latin)
        if (!isBarcodeFiller(c))
            code.append(c);
    return code;
}

BarcodeListAdd addBarcodeTo(const QStringList& barcodes, const QString& typed)
{
    BarcodeListAdd outcome{barcodes, std::nullopt, false};
    const QString code = normalizeBarcode(typed);
    if (code.isEmpty())
        return outcome;
    // Compares exact text, so the entries must already be normalised. With ten codes held,
    // retyping one of them reports the duplicate, not the limit.
    if (barcodes.contains(code)) {
        outcome.error = QStringLiteral("این بارکد قبلاً اضافه شده است.");
        return outcome;
    }
    if (barcodes.size() >= kMaxProductBarcodes) {
        outcome.error = QStringLiteral(
            "هر کالا حداکثر 10 بارکد می‌تواند داشته باشد.");
        return outcome;
    }
    outcome.barcodes.append(code);
    outcome.changed = true;
    return outcome;
}

QCoro::Task<BarcodeLookupResult> lookupBarcode(std::shared_ptr<ProductRepository> repository,
                                               QString text)
{
    const QString code = normalizeBarcode(text);
    if (code.isEmpty())
        co_return BarcodeLookupFailed{QStringLiteral("بارکد خوانده نشد، دوباره تلاش کنید.")};
    std::optional<Product> product;
    try {
        product = co_await repository->findByBarcode(code);
    } catch (const CatalogException& error) {
        co_return BarcodeLookupFailed{error.message()};
    } catch (...) {
        // Whatever else the repository throws ends here as a generic message, so the result stays
        // a value.
        co_return BarcodeLookupFailed{QStringLiteral("خطای غیرمنتظره، دوباره تلاش کنید.")};
    }
    if (!product)
        co_return BarcodeNotFound{code};
    if (product->isActive)
        co_return BarcodeFound{std::move(*product)};
    co_return BarcodeInactive{std::move(*product)};
}

} // namespace orvane
