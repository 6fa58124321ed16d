/*
 * Takes a card payment for an invoice through a terminal that may be another device.
 * startPosPayment() reloads the terminal list, settles on a target, remembers it, then creates a
 * flow and shows it in a sheet whose closing value becomes the result. Each wait may outlive the
 * calling screen, so the screen is held in a QPointer and checked again before it is used to open
 * the next sheet.
 */
#include "features/treasury/pos_remote_payment.h"

#include "features/treasury/pos_remote_sheet.h"
#include "foundation/foundation_providers.h"
#include "invoicing/models/invoice.h"
#include "platform/storage/preferences_store.h"
#include "platform/ui/modal.h"
#include "pos_remote/pos_remote_flow.h"
#include "pos_remote/pos_remote_models.h"
#include "pos_remote/pos_remote_providers.h"
#include "pos_remote/pos_remote_terminal_id_controller.h"
#include "widgets/picker_option_row.h"
#include "widgets/theme_application.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace orvane {

namespace {

// A tap on a row closes the sheet with that terminal's id, which becomes the result of
// chooseTerminal().
QWidget* buildTerminalChoice(const std::vector<PosTerminal>& online, ModalCloser<QString> closer)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("pos-choose-sheet"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(8, 8, 8, 16);
    column->setSpacing(4);
    auto* title = new QLabel(QStringLiteral("روی کدام کارت‌خوان؟"), content);
    title->setObjectName(QStringLiteral("pos-choose-title"));
    title->setFont(currentOrvaneTheme().font(TextRole::titleLarge));
    title->setContentsMargins(16, 8, 16, 8);
    column->addWidget(title);
    for (const PosTerminal& terminal : online) {
        auto* row = new PickerOptionRow(QStringLiteral("credit_card"), terminal.name, QString(), 1,
                                        content);
        row->setObjectName(posChooseKey(terminal.id));
        // Copied because the click comes long after this loop, when a reference to the list's
        // element may no longer be valid.
        const QString id = terminal.id;
        QObject::connect(row, &QAbstractButton::clicked, content,
                         [closer, id] { closer.close(id); });
        column->addWidget(row);
    }
    return content;
}

std::optional<QString> storedLastTerminal(const PreferencesStore& preferences)
{
    try {
        return preferences.getText(kPosLastTerminalKey);
    } catch (...) {
        return std::nullopt; // another type under the key: as if nothing were stored
    }
}

QCoro::Task<PosTerminalList> freshTerminals(ProviderContainer& scope)
{
    // Kept alive from the refresh to the read, so the list read is the one just loaded.
    const Subscription keep = scope.listen(posTerminalsProvider, [](const auto&, const auto&) {});
    try {
        co_await scope.refresh(posTerminalsProvider);
        co_return scope.read(posTerminalsProvider).value();
    } catch (...) {
        // A failed load does not stop the payment: the caller carries on with a default list.
        co_return PosTerminalList{};
    }
}

} // namespace

QCoro::Task<std::optional<QString>> chooseTerminal(QWidget* context,
                                                   std::vector<PosTerminal> online)
{
    co_return co_await showSheet<QString>(context, [online](ModalCloser<QString> closer) {
        return buildTerminalChoice(online, std::move(closer));
    });
}

// The invoice is taken by value, so it survives the waits; the container is held by address and
// must outlive the whole coroutine.
QCoro::Task<bool> startPosPayment(QWidget* context, ProviderContainer& ref, Invoice invoice)
{
    // Only the scope is used across waits; the screen is checked, never touched, once it may
    // have gone.
    const QPointer<QWidget> screen(context);
    ProviderContainer* scope = &ref;
    const PosTerminalList list = co_await freshTerminals(*scope);
    if (!screen)
        co_return false;

    std::optional<QString> terminalId;
    bool claim = false;
    const std::optional<QString> ownId = scope->read(posRemoteTerminalIdProvider);
    const auto listed = [&list](const QString& id) {
        return std::any_of(list.terminals.begin(), list.terminals.end(),
                           [&id](const PosTerminal& terminal) { return terminal.id == id; });
    };
    const std::shared_ptr<PreferencesStore> preferences = scope->read(sharedPreferencesProvider);
    // This device's own id is looked up among all listed terminals, not just the online ones, and
    // wins over any remembered choice. Only this branch sets claim.
    if (ownId && listed(*ownId)) {
        terminalId = ownId;
        claim = true;
    } else {
        const std::vector<PosTerminal> online = list.online();
        // With A and B online, a remembered B is used without asking, while a remembered C opens
        // the choice sheet. With one or none online, terminalId stays empty and the flow is set up
        // without a terminal.
        if (online.size() >= 2) {
            const std::optional<QString> last = storedLastTerminal(*preferences);
            const bool lastOnline =
                last && std::any_of(online.begin(), online.end(),
                                    [&last](const PosTerminal& t) { return t.id == *last; });
            if (lastOnline) {
                terminalId = last;
            } else {
                terminalId = co_await chooseTerminal(screen, online);
                // Closing the choice sheet ends the payment before anything is stored or a flow is
                // created.
                if (!terminalId)
                    co_return false;
            }
        }
    }
    // Stored before the payment starts, so the choice is remembered however the payment ends.
    // Without an id, the earlier stored value stays.
    if (terminalId) {
        try {
            co_await preferences->setText(kPosLastTerminalKey, *terminalId);
        } catch (...) {
            // Only the next choice is affected: it asks again.
        }
    }
    // Covers both the choice sheet and the preferences write, since the screen may have gone
    // during either.
    if (!screen)
        co_return false;

    PosRemoteFlow::Setup setup;
    setup.invoiceId = invoice.id;
    setup.terminalId = terminalId;
    setup.claim = claim;
    setup.realtime = list.realtime;
    Clock& clock = *scope->read(clockProvider);
    // Deleted on a later turn: the sheet may still be on its way out when the flow goes.
    const std::unique_ptr<PosRemoteFlow, void (*)(PosRemoteFlow*)> flow(
        scope->read(posRemoteFlowFactoryProvider)(std::move(setup)).release(),
        [](PosRemoteFlow* f) { f->deleteLater(); });
    // The sheet borrows this plain pointer; ownership stays with flow in this coroutine, which is
    // suspended until the sheet has given its result.
    PosRemoteFlow* following = flow.get();

    SheetOptions options;
    // A stray tap outside or a drag must not end the sheet while a payment is being followed.
    options.barrierDismissible = false;
    options.dragDismissible = false;
    const std::optional<bool> result = co_await showSheet<bool>(
        screen,
        [following, &clock](ModalCloser<bool> closer) {
            return new PosRemoteSheet(*following, clock,
                                      [closer](bool paid) { closer.close(paid); });
        },
        options);
    // Stops the flow as soon as the sheet has its result, while the object itself lives on until
    // its deferred deletion.
    flow->dispose();
    // A sheet that ended without a value counts as not paid.
    co_return result.value_or(false);
}

} // namespace orvane
