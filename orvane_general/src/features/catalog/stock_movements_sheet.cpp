/*
 * Lists a product's stock movements, read page by page. m_rows draws the list and follows the
 * provider entry of the product's id, calling face() to turn a movement into a row; face() in turn
 * uses the two text helpers. The controller read from the same entry lets movements() report what
 * is loaded. showStockMovementsSheet() opens the widget in a modal sheet and waits for it.
 */
#include "features/catalog/stock_movements_sheet.h"

#include "catalog/catalog_providers.h"
#include "catalog/product_history_controllers.h"
#include "catalog/stock_text.h"
#include "formatting/formatting_providers.h"
#include "formatting/jalali_format.h"
#include "formatting/quantity_format.h"
#include "widgets/kit/paged_sheet.h"
#include "widgets/kit/sheet_rows.h"
#include "widgets/signal_colors.h"
#include "widgets/theme_application.h"

#include <QVBoxLayout>

#include <cmath>

namespace orvane {

QString stockMovementSubtitle(const StockMovement& movement, const MoneyFormatter& money)
{
    QStringList parts{formatJalaliDate(movement.date)};
    if (movement.note && !movement.note->isEmpty())
        parts << *movement.note;
    if (movement.value != 0) {
        // The sign is dropped because the row shows the direction in its quantity: a value of
        // -5000 is written as 5000 with the unit. A value of 0 adds no part, so without a note
        // only the date is left.
        const qint64 magnitude = movement.value < 0 ? -movement.value : movement.value;
        parts << money.format(magnitude) + u' ' + currencyUnitLabel(money.unit());
    }
    return parts.join(QStringLiteral(" · "));
}

QString signedStockQuantity(double quantity)
{
    // fabs takes the sign off first, so the formatted number cannot bring a second one: -2.5
    // becomes U+2212 followed by the text for 2.5.
    return (quantity > 0 ? QStringLiteral("+") : QStringLiteral("\u2212")) +
           formatQuantity(std::fabs(quantity));
}

StockMovementsSheet::StockMovementsSheet(ProviderContainer& container, Product product,
                                         QWidget* parent)
    : QWidget(parent), m_product(std::move(product)),
      m_money(container.read(moneyFormatterProvider))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The title reads m_product because the parameter was already moved from in the initializer
    // list.
    m_rows = new SheetRecords<StockMovement>(
        kKeys, QStringLiteral("گردش موجودی «") + m_product.name + u'»', kEmptyText,
        [](const StockMovement& movement) { return rowKey(movement.id); },
        [this](const StockMovement& movement) { return face(movement); }, this);
    outer->addWidget(m_rows);

    const auto& entry = stockMovementsControllerProvider(m_product.id);
    // A sheet closed a moment ago may still hold the product's list (the entry goes only once
    // nothing watches it): each opening starts from loading and reads the first page again.
    container.invalidate(entry);
    // A plain pointer that is good only as long as the entry is; the subscription kept in m_state
    // on the next line keeps the entry watched for the life of the sheet.
    m_controller = &container.read(entry.notifier());
    m_state = m_rows->follow(container, entry);
}

// Any state other than loaded gives an empty list, so an empty result alone does not mean that the
// product has no movements.
PagedItems<StockMovement> StockMovementsSheet::movements() const
{
    const auto* loaded = std::get_if<ProductHistoryLoaded<StockMovement>>(&m_controller->state());
    return loaded ? loaded->items : PagedItems<StockMovement>{};
}

bool StockMovementsSheet::isLoading() const
{
    return m_rows->isLoading();
}

SheetRowFace StockMovementsSheet::face(const StockMovement& movement) const
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    // The colour uses the same "> 0" test as signedStockQuantity(), so sign and ink agree; change
    // them together. The signed figure is forced left to right to keep its sign in front of the
    // digits among right-to-left text.
    return {.title = stockMovementTypeLabel(movement.type),
            .subtitle = stockMovementSubtitle(movement, m_money),
            .figures = {{.text = signedStockQuantity(movement.quantity),
                         .role = TextRole::titleMedium,
                         .bold = true,
                         .ink = movement.quantity > 0 ? successColor(theme) : theme.scheme.error,
                         .leftToRight = true},
                        {.text = QStringLiteral("مانده: ") +
                                 formatQuantity(movement.quantityAfter) + u' ' + m_product.unit,
                         .role = TextRole::labelSmall}}};
}

QCoro::Task<> showStockMovementsSheet(QWidget* anchor, ProviderContainer& container,
                                      Product product)
{
    // The builder keeps only a pointer to the container, which must therefore outlive the sheet.
    // The product is moved into the builder and copied from there into the sheet.
    ProviderContainer* scope = &container;
    co_await showPagedSheet(anchor, StockMovementsSheet::kMaxWidth,
                            [scope, product = std::move(product)]() -> QWidget* {
                                return new StockMovementsSheet(*scope, product);
                            });
}

} // namespace orvane
