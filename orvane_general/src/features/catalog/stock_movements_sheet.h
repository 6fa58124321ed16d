#pragma once

// A product's stock movements, newest first, a page at a time: what moved, when, by how much and
// what remained.

#include "api/paged_items.h"
#include "catalog/models/product.h"
#include "catalog/models/stock_movement.h"
#include "formatting/money_format.h"
#include "platform/providers/providers.h"
#include "platform/ui/modal.h"
#include "widgets/kit/sheet_rows.h"

#include "widgets/kit/record_key.h"

#include <QCoro/QCoroTask>
#include <QWidget>

namespace orvane {

class StockMovementsController;

// The subtitle of a movement's row: the Jalali date, the note, and the value's magnitude with
// the unit when it is not zero, joined by " · ".
QString stockMovementSubtitle(const StockMovement& movement, const MoneyFormatter& money);
// "+3" or "−3" (U+2212) for the signed quantity.
QString signedStockQuantity(double quantity);

class StockMovementsSheet : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMaxWidth = 640;
    static inline const QString kEmptyText = QStringLiteral("هنوز گردشی ثبت نشده است.");
    static inline const PagedSheetKeys kKeys = sheetKeys(QStringLiteral("stock-movements"));
    // "stock-movement-<id>".
    static constexpr RecordKey rowKey{"stock-movement-%1"};

    StockMovementsSheet(ProviderContainer& container, Product product, QWidget* parent = nullptr);

    PagedItems<StockMovement> movements() const;
    bool isLoading() const;
    // How a movement's row reads: its type over the subtitle, the signed quantity (in the
    // success ink when stock came in, the error ink when it went out) over what remained.
    SheetRowFace face(const StockMovement& movement) const;

private:
    Product m_product;
    MoneyFormatter m_money;
    SheetRecords<StockMovement>* m_rows = nullptr;
    StockMovementsController* m_controller = nullptr;
    Subscription m_state;
};

// Opens the sheet over the window of `anchor`; completes when it is closed.
QCoro::Task<> showStockMovementsSheet(QWidget* anchor, ProviderContainer& container,
                                      Product product);

} // namespace orvane
