/*
 * Ties the server's pairing, the bridge's configuration, the stored terminal id and the terminal
 * settings together, and takes them apart again. Pairing goes through them in that order and notes
 * in two flags how far it got, so that undoPairing knows which local parts to clear after a
 * failure. Unpairing has no such rollback: a step that throws ends it there. The terminal list
 * provider is invalidated once the server's side may have changed and the local steps are over.
 */
#include "pos_remote/pos_terminal_pairing.h"

#include "pos_remote/pos_remote_channel.h"
#include "pos_remote/pos_remote_providers.h"
#include "pos_remote/pos_remote_repository.h"
#include "pos_remote/pos_remote_terminal_id_controller.h"
#include "pos_terminal/pos_terminal_providers.h"
#include "pos_terminal/pos_terminal_settings.h"

#include <optional>

namespace orvane {

namespace {

const QString kBridgeFailed = QStringLiteral(
    "کارت‌خوان روی سرور وصل شد اما برنامه‌ی "
    "کارت‌خوان روی این دستگاه تنظیم نشد؛ اتصال لغو شد. "
    "دوباره امتحان کنید.");
const QString kStoreFailed =
    QStringLiteral("کارت‌خوان روی سرور وصل شد اما ذخیره‌ی "
                   "تنظیمات روی این دستگاه انجام نشد؛ اتصال لغو شد. "
                   "دوباره امتحان کنید.");

// Undoes what a pairing left behind, each step on its own: a failure here must not hide the
// failure that brought us here.
QCoro::Task<> undoPairing(ProviderContainer& container, QString terminalId, bool bridgeSet,
                          bool idStored)
{
    try {
        co_await container.read(posRemoteRepositoryProvider)->unpair(terminalId);
    } catch (...) {
    }
    if (bridgeSet) {
        try {
            co_await container.read(posRemoteChannelProvider)->clear();
        } catch (...) {
        }
    }
    if (idStored) {
        try {
            co_await container.read(posRemoteTerminalIdProvider.notifier()).set(std::nullopt);
        } catch (...) {
        }
    }
}

} // namespace

QCoro::Task<> pairThisTerminal(ProviderContainer& container, QString name, qint64 treasuryAccountId)
{
    const std::shared_ptr<PosRemoteRepository> repository =
        container.read(posRemoteRepositoryProvider);
    // Stays outside the try block: when this throws there is no terminal id to undo, and the
    // server's own message reaches the caller unchanged.
    const PosPairing pairing = co_await repository->pair(std::move(name), treasuryAccountId);
    const QString terminalId = pairing.terminal.id;

    std::optional<QString> realtime;
    if (pairing.realtime)
        realtime = QString::fromStdString(pairing.realtime->toJson().dump());
    bool bridgeSet = false;
    bool idStored = false;
    std::optional<QString> failed;
    try {
        co_await container.read(posRemoteChannelProvider)
            ->configure(repository->baseUrl(), realtime, pairing.safetyPollSeconds,
                        pairing.deviceSecret, terminalId);
        bridgeSet = true;
        // Marks the stage as well as the text: still empty if configure threw, so the handler
        // picks kBridgeFailed; from here on a throw finds kStoreFailed already set. If setAccount
        // throws, both flags are true and all three undo steps run.
        failed = kStoreFailed;
        co_await container.read(posRemoteTerminalIdProvider.notifier()).set(terminalId);
        idStored = true;
        auto& settings = container.read(posTerminalSettingsProvider.notifier());
        co_await settings.setAccount(treasuryAccountId);
        co_await settings.setEnabled(true);
        failed.reset();
    } catch (...) {
        if (!failed)
            failed = kBridgeFailed;
    }
    // The undo waits until after the handler because C++ does not allow co_await inside a catch
    // block.
    if (failed) {
        co_await undoPairing(container, terminalId, bridgeSet, idStored);
        container.invalidate(posTerminalsProvider);
        throw PosRemoteException(*failed);
    }
    container.invalidate(posTerminalsProvider);
}

QCoro::Task<> unpairThisTerminal(ProviderContainer& container)
{
    const std::optional<QString> terminalId = container.read(posRemoteTerminalIdProvider);
    // Without a stored id there is nothing to name to the server, but the local clearing below
    // still runs.
    if (terminalId)
        co_await container.read(posRemoteRepositoryProvider)->unpair(*terminalId);
    co_await container.read(posRemoteChannelProvider)->clear();
    co_await container.read(posRemoteTerminalIdProvider.notifier()).set(std::nullopt);
    co_await container.read(posTerminalSettingsProvider.notifier()).setEnabled(false);
    container.invalidate(posTerminalsProvider);
}

} // namespace orvane
