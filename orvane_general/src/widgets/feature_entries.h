#pragma once

// The entries through which one feature shows what another feature owns (a card on the home
// page, a sheet over a form, a page inside the sign-in screen) without including it; the
// composition root (app/feature_entries.cpp) fills each with the owning feature's widget.

#include "platform/providers/provider_entries.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace orvane {

struct Invoice;
struct InvoicePrintData;
struct Party;
struct PartyStatementPrintData;
struct Product;
struct QuickProductResult;
struct TreasuryAccount;
enum class InvoicePaperSize;
enum class TreasuryTransactionType;

// Makes a widget of its own as a child of `parent`.
using WidgetMaker = std::function<QWidget*(ProviderContainer& container, QWidget* parent)>;

// The announcements' bell for the home page's app bar.
extern const Provider<WidgetMaker> announcementBellProvider;

// Makes the cards other areas place on the home page under its heading, in order, as children of
// `parent`; each shows itself only when it has something to say.
using WidgetListMaker =
    std::function<std::vector<QWidget*>(ProviderContainer& container, QWidget* parent)>;
extern const Provider<WidgetListMaker> homeNoticeCardsProvider;

// The page that claims a sign-in shown as a QR code on another device, polling every
// `pollInterval`; `onClosed` runs when the user leaves it.
using QrClaimPageMaker =
    std::function<QWidget*(ProviderContainer& container, std::chrono::milliseconds pollInterval,
                           std::function<void()> onClosed, QWidget* parent)>;
extern const Provider<QrClaimPageMaker> qrLoginClaimPageProvider;

// Opens the sheet in which this signed-in device shows a sign-in code for a new device and
// approves its claim; completes when the sheet closes.
using QrLoginApproveOpener =
    std::function<QCoro::Task<>(QWidget* anchor, ProviderContainer& container)>;
extern const Provider<QrLoginApproveOpener> qrLoginApproveOpenerProvider;

// Opens the purchases of `product` in a sheet over the window of `anchor`; completes when it
// is closed.
using ProductSheetOpener =
    std::function<QCoro::Task<>(QWidget* anchor, ProviderContainer& container, Product product)>;
extern const Provider<ProductSheetOpener> productPurchaseHistoryOpenerProvider;

// Opens the short form that defines a product (or picks one found by its code); completes with
// the outcome, or nothing when it was closed.
using QuickProductFormOpener = std::function<QCoro::Task<std::optional<QuickProductResult>>(
    QWidget* anchor, ProviderContainer& container, QString initialName,
    std::optional<qint64> initialCategoryId, std::optional<QString> initialBarcode)>;
extern const Provider<QuickProductFormOpener> quickProductFormOpenerProvider;

// What the update buttons run: on this desktop, opening the download link with feedback on the
// window of `context`. Never throws.
using UpdateAction = std::function<QCoro::Task<>(QWidget* context, ProviderContainer& container)>;
extern const Provider<UpdateAction> updateActionProvider;

// The cards other areas place on an invoice's page, made for the invoice as loaded; `reload`
// reads the invoice again. An empty maker places nothing.
// The paper attachments of a purchase, editable when `canManage`.
using InvoiceAttachmentsCardMaker =
    std::function<QWidget*(ProviderContainer& container, const Invoice& invoice, bool canManage,
                           std::function<void()> reload, QWidget* parent)>;
extern const Provider<InvoiceAttachmentsCardMaker> invoiceAttachmentsCardProvider;
// The invoice's state at the tax system, for an invoice that carries one.
using InvoiceStatusCardMaker =
    std::function<QWidget*(ProviderContainer& container, const Invoice& invoice,
                           std::function<void()> reload, QWidget* parent)>;
extern const Provider<InvoiceStatusCardMaker> invoiceTaxSystemCardProvider;

// Asks for leave to show notifications, explaining first why they are wanted; answers whether it
// was granted. `screen` is the page that asks: nothing shows once it is gone.
using NotificationPermissionRequest =
    std::function<QCoro::Task<bool>(QWidget* screen, ProviderContainer& container)>;
extern const Provider<NotificationPermissionRequest> notificationPermissionRequestProvider;

// The cash boxes and bank accounts as a page of their own, which titles its own app bar; the
// accounts destination shows it in the business view.
extern const Provider<WidgetMaker> treasuryAccountListPageProvider;

// Opens the sheet that records a receipt, a payment or a transfer by hand on `account`; with a
// settlement party it is locked to a settlement of `type` with that party (the party page's
// settle actions). Completes when the sheet closes.
using ManualTransactionSheetOpener = std::function<QCoro::Task<>(
    QWidget* anchor, ProviderContainer& container, TreasuryAccount account,
    std::optional<Party> settlementParty, TreasuryTransactionType type)>;
extern const Provider<ManualTransactionSheetOpener> manualTreasuryTransactionSheetProvider;

// The PDF of an invoice on a paper size (thermal80 on a terminal is the 48 mm roll), for the
// print page and the share sheet; fails as the document builder does.
using InvoicePdfBuilder = std::function<QCoro::Task<QByteArray>(
    InvoicePrintData data, InvoicePaperSize paper, bool onTerminal)>;
extern const Provider<InvoicePdfBuilder> invoicePdfBuilderProvider;
// The PDF of a party's statement, for the statement tab's export.
using PartyStatementPdfBuilder =
    std::function<QCoro::Task<QByteArray>(PartyStatementPrintData data)>;
extern const Provider<PartyStatementPdfBuilder> partyStatementPdfBuilderProvider;

// The customer-portal card of a party's page, made for the party shown. An empty maker places
// nothing (the portal feature fills it).
using PartyPortalCardMaker =
    std::function<QWidget*(ProviderContainer& container, const Party& party, QWidget* parent)>;
extern const Provider<PartyPortalCardMaker> partyPortalCardProvider;

} // namespace orvane
