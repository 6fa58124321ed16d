#pragma once

// The opening of a sheet holding one record's paged history (a product's stock movements, its
// purchases); its rows are the kit's sheet rows (widgets/kit/sheet_rows.h).

#include <QCoro/QCoroTask>

#include <functional>

class QWidget;

namespace orvane {

// Opens `make()` over the window of `anchor`, at most `maxWidth` wide and 70% of the window tall;
// completes when it is closed.
QCoro::Task<> showPagedSheet(QWidget* anchor, int maxWidth, std::function<QWidget*()> make);

} // namespace orvane
