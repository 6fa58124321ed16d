/*
 * Connects provider entries to the concrete features, so that the code using them can reach a
 * card, page, sheet or PDF builder without including that feature's headers. Reading a provider
 * builds no widget: it hands out callables, and the widget or sheet comes when one is called.
 * Makers receive the container and the parent with each call. The shell host builders receive only
 * the child, so they remember the container of the scope that created them.
 */
#include "widgets/feature_entries.h"

#include "features/announcements/announcement_bell_button.h"
#include "features/catalog/quick_product_form.h"
#include "features/handoff/qr_login_approve_view.h"
#include "features/handoff/qr_login_claim_page.h"
#include "features/mudian/mudian_status_card.h"
#include "features/notifications/notification_permission.h"
#include "features/price_radar/radar_monitor_host.h"
#include "features/printing/invoice_pdf_builder.h"
#include "features/printing/party_statement_pdf_builder.h"
#include "features/purchases/invoice_attachments_card.h"
#include "features/purchases/product_purchase_history_sheet.h"
#include "features/treasury/manual_treasury_transaction_sheet.h"
#include "features/treasury/pos_recovery_host.h"
#include "features/treasury/pos_remote_unresolved_card.h"
#include "features/treasury/pos_terminal_prompt_card.h"
#include "features/treasury/pos_unresolved_card.h"
#include "features/treasury/treasury_account_list_page.h"
#include "features/version/apply_update.h"
#include "features/version/update_prompt_host.h"
#include "widgets/shell_hosts.h"

namespace orvane {
namespace {

// Fits a widget whose constructor takes just the container and the parent. The return type is
// spelled out so that the lambda gives a QWidget* and not a W*. A widget that needs more arguments
// has its own lambda further down.
template<typename W> WidgetMaker makerOf()
{
    return [](ProviderContainer& container, QWidget* parent) -> QWidget* {
        return new W(container, parent);
    };
}

} // namespace

const Provider<WidgetMaker> announcementBellProvider{
    [](Ref&) { return makerOf<AnnouncementBellButton>(); }};

const Provider<WidgetListMaker> homeNoticeCardsProvider{[](Ref&) {
    return WidgetListMaker([](ProviderContainer& container, QWidget* parent) {
        // Each call makes a new set of cards, listed in this order: unresolved, remote unresolved,
        // terminal prompt.
        return std::vector<QWidget*>{new PosUnresolvedCard(container, parent),
                                     new PosRemoteUnresolvedCard(container, parent),
                                     new PosTerminalPromptCard(container, parent)};
    });
}};

const Provider<QrClaimPageMaker> qrLoginClaimPageProvider{[](Ref&) {
    return QrClaimPageMaker([](ProviderContainer& container, std::chrono::milliseconds interval,
                               std::function<void()> onClosed, QWidget* parent) -> QWidget* {
        // The caller picks the interval and it is passed on unchanged.
        auto* page = new QrLoginClaimPage(container, interval, parent);
        // The page is also the context of the connection, so the callback is dropped together with
        // the page and cannot run after it is gone.
        QObject::connect(page, &QrLoginClaimPage::closed, page, std::move(onClosed));
        return page;
    });
}};

const Provider<QrLoginApproveOpener> qrLoginApproveOpenerProvider{
    [](Ref&) { return QrLoginApproveOpener(&showQrLoginApprove); }};

const Provider<ProductSheetOpener> productPurchaseHistoryOpenerProvider{
    [](Ref&) { return ProductSheetOpener(&showProductPurchaseHistory); }};

const Provider<QuickProductFormOpener> quickProductFormOpenerProvider{
    [](Ref&) { return QuickProductFormOpener(&showQuickProductForm); }};

const Provider<InvoiceAttachmentsCardMaker> invoiceAttachmentsCardProvider{[](Ref&) {
    return InvoiceAttachmentsCardMaker([](ProviderContainer& container, const Invoice& invoice,
                                          bool canManage, std::function<void()> reload,
                                          QWidget* parent) -> QWidget* {
        // The reload callback is moved into the card, which has it to call after this maker has
        // returned.
        return new InvoiceAttachmentsCard(container, invoice, canManage, std::move(reload), parent);
    });
}};

const Provider<InvoiceStatusCardMaker> invoiceTaxSystemCardProvider{[](Ref&) {
    return InvoiceStatusCardMaker([](ProviderContainer& container, const Invoice& invoice,
                                     std::function<void()> reload, QWidget* parent) -> QWidget* {
        // Same shape as the attachments card, but without a canManage flag: this card is given
        // only the invoice and the reload callback.
        return new MudianStatusCard(container, invoice, std::move(reload), parent);
    });
}};

const Provider<UpdateAction> updateActionProvider{[](Ref&) { return UpdateAction(&applyUpdate); }};

const Provider<ShellHostBuilder> posRecoveryHostProvider{[](Ref& ref) {
    // The builder runs after this function has returned and is called with the child alone, so it
    // keeps a pointer to the container. The container must outlive every builder copied from here.
    ProviderContainer* container = &ref.container();
    return ShellHostBuilder(
        [container](QWidget* child) -> QWidget* { return new PosRecoveryHost(*container, child); });
}};

const Provider<FlaggedShellHostBuilder> radarMonitorHostProvider{[](Ref& ref) {
    ProviderContainer* container = &ref.container();
    // Two functions travel together: the first makes the host with its starting flag, the second
    // passes a later flag to a host that already exists, so a change of flag needs no new host
    // around the child.
    return FlaggedShellHostBuilder{[container](QWidget* child, bool flag) -> QWidget* {
                                       return new RadarMonitorHost(*container, child, flag);
                                   },
                                   [](QWidget* host, bool flag) {
                                       // The host arrives as a plain QWidget; a null one or one of
                                       // another type is left alone.
                                       if (auto* radar = qobject_cast<RadarMonitorHost*>(host))
                                           radar->setFlag(flag);
                                   }};
}};

// Through the push service; on this desktop push never becomes active, so this answers no.
const Provider<NotificationPermissionRequest> notificationPermissionRequestProvider{
    [](Ref&) { return NotificationPermissionRequest(&requestNotificationPermission); }};

const Provider<WidgetMaker> treasuryAccountListPageProvider{[](Ref&) {
    return WidgetMaker([](ProviderContainer& container, QWidget* parent) -> QWidget* {
        // The fixed flag between container and parent is why makerOf cannot be used here.
        return new TreasuryAccountListPage(container, true, parent);
    });
}};

const Provider<ShellHostBuilder> updatePromptHostProvider{[](Ref& ref) {
    // Captured as a pointer for the same reason, and under the same lifetime rule, as in
    // posRecoveryHostProvider.
    ProviderContainer* container = &ref.container();
    return ShellHostBuilder([container](QWidget* child) -> QWidget* {
        return new UpdatePromptHost(*container, child);
    });
}};

const Provider<ManualTransactionSheetOpener> manualTreasuryTransactionSheetProvider{
    [](Ref&) { return ManualTransactionSheetOpener(&showManualTreasuryTransactionSheet); }};

// This entry and the next hold plain functions, so they keep no state between two documents.
const Provider<InvoicePdfBuilder> invoicePdfBuilderProvider{
    [](Ref&) { return InvoicePdfBuilder(&buildInvoicePdf); }};

const Provider<PartyStatementPdfBuilder> partyStatementPdfBuilderProvider{
    [](Ref&) { return PartyStatementPdfBuilder(&buildPartyStatementPdf); }};

// Filled by the portal feature; until then a party's page places no portal card.
const Provider<PartyPortalCardMaker> partyPortalCardProvider{
    [](Ref&) { return PartyPortalCardMaker{}; }};

} // namespace orvane
