#pragma once

// A sheet holding one record's paged history (a product's stock movements, its purchases): the
// body of paged_sheet_body (title, spinner, error with its retry, empty text, the cards, "show
// more") following a paged controller, each record's card with its texts at the start and its
// figures at the end, and the opening of the sheet. A sheet says only its keys, texts and cards.

#include "platform/providers/providers.h"
#include "widgets/paged_sheet_body.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <vector>

class QLabel;
class QWidget;

namespace orvane {

class SoftCard;

// Draws every state of the controller behind `entry` in `body`, whose loads go to that
// controller; `card(record)` makes a record's card. Returns the subscription that keeps it so.
template<typename Entry, typename Card>
Subscription followPagedSheet(PagedSheetBody* body, ProviderContainer& container,
                              const Entry& entry, Card card)
{
    auto* controller = &container.read(entry.notifier());
    body->setLoads([controller] { return controller->load(); },
                   [controller](bool retry) { return controller->loadMore(retry); });
    return container.listen(
        entry, [body, card](const auto&, const auto& state) { body->show(state, card); },
        FireImmediately::yes);
}

// A record's card: the title over the wrapped subtitle (keyed `subtitleKey`) at the start, the
// `figures` stacked at the end edge; the card is keyed `key`.
SoftCard* pagedSheetCard(const QString& key, const QString& title, const QString& subtitle,
                         const QString& subtitleKey, const std::vector<QLabel*>& figures);

// Opens `make()` over the window of `anchor`, at most `maxWidth` wide and 70% of the window tall;
// completes when it is closed.
QCoro::Task<> showPagedSheet(QWidget* anchor, int maxWidth, std::function<QWidget*()> make);

} // namespace orvane
