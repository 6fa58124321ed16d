/*
 * Runs the deletion of one party as a single coroutine: a question, the delete call and, after a
 * refusal, a second question that can lead to deactivating. The result tells the caller whether
 * the party is gone, so each path but a completed delete returns false, deactivation included. The
 * party is taken by value, which keeps its name, id and state at hand across the waits. Failures
 * other than InvoicingException are not handled here and go on to the caller.
 */
#include "features/parties/party_delete_flow.h"

#include "foundation/invoicing_exception.h"
#include "parties/parties_providers.h"
#include "parties/party_actions.h"
#include "platform/async/guarded.h"
#include "platform/ui/snack_bar_host.h"
#include "widgets/catalog_question.h"

#include <QWidget>

namespace orvane {
namespace {

void tell(QWidget* screen, const QString& text)
{
    if (SnackBarHost* host = SnackBarHost::of(screen))
        host->show(SnackBar{text});
}

} // namespace

QCoro::Task<bool> confirmAndDeleteParty(QWidget* screen, ProviderContainer& container, Party party)
{
    CatalogQuestion confirm;
    confirm.objectName = PartyDeleteKeys::kDialog;
    confirm.title = QStringLiteral("حذف طرف‌حساب");
    confirm.message =
        QStringLiteral("«") + party.name +
        QStringLiteral(
            "» برای همیشه حذف می‌شود. این کار قابل بازگشت نیست.");
    confirm.noKey = PartyDeleteKeys::kCancel;
    confirm.yesText = QStringLiteral("حذف");
    confirm.yesKey = PartyDeleteKeys::kConfirm;
    confirm.yesFilled = true;
    confirm.yesDanger = true;
    confirm.destructive = true;
    const std::optional<bool> sure = co_await guarded(screen, askCatalogQuestion(screen, confirm));
    // Closing the dialog without an answer gives an empty optional, which also differs from true
    // and so deletes nothing.
    if (sure != true)
        co_return false;

    const std::shared_ptr<PartyActions> actions = container.read(partyActionsProvider);
    // Carries the reason out of the handler, because C++ allows no co_await inside a catch block
    // and the second dialog has to be awaited.
    QString refusal;
    try {
        co_await guarded(screen, actions->deleteParty(party.id));
        tell(screen, QStringLiteral("طرف‌حساب حذف شد."));
        co_return true;
    } catch (const InvoicingException& refused) {
        refusal = refused.message();
    }

    // The server said why; deactivating keeps the party's history and takes it off the lists.
    CatalogQuestion refused;
    refused.objectName = PartyDeleteKeys::kRefused;
    refused.title = QStringLiteral("حذف ممکن نیست");
    refused.message = refusal;
    refused.noText = QStringLiteral("بستن");
    refused.noKey = PartyDeleteKeys::kRefusedClose;
    // A party that is already inactive has nothing left to deactivate, so its dialog is given the
    // reason and a close button but no text for a yes.
    if (party.isActive) {
        refused.yesText = QStringLiteral("غیرفعال کردن");
        refused.yesKey = PartyDeleteKeys::kDeactivate;
        refused.yesFilled = true;
    }
    const std::optional<bool> deactivate =
        co_await guarded(screen, askCatalogQuestion(screen, refused));
    if (deactivate != true)
        co_return false;
    try {
        co_await guarded(screen, actions->setActive(party.id, false));
        tell(screen, QStringLiteral("طرف‌حساب غیرفعال شد."));
    } catch (const InvoicingException& failed) {
        // A refused deactivation ends in a message and is not followed by another question.
        tell(screen, failed.message());
    }
    // The party still exists here, deactivated or not, so a caller that leaves the page on true
    // stays on it.
    co_return false;
}

} // namespace orvane
