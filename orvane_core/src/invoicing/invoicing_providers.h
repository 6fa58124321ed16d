#pragma once

// The invoicing area: its clients, the business's invoicing settings and letterhead, the four
// invoice lists, a party's invoices and the invoice forms.

#include "platform/providers/provider_entries.h"

#include <QtGlobal>

#include <memory>
#include <optional>

namespace orvane {

struct AccountingSettings;
class AccountingSettingsRepository;
class InvoiceFormController;
class InvoiceListController;
struct InvoiceProfile;
class InvoiceProfileRepository;
class InvoiceRepository;
class InvoiceShareRepository;
class PartyInvoicesController;
class PurchaseFormController;
class PurchaseListController;
class PurchaseReturnFormController;
class PurchaseReturnListController;
class SalesReturnFormController;
class SalesReturnListController;

// Every client is rebuilt around the general client whenever that client is rebuilt.
extern const Provider<std::shared_ptr<AccountingSettingsRepository>>
    accountingSettingsRepositoryProvider;
extern const Provider<std::shared_ptr<InvoiceRepository>> invoiceRepositoryProvider;
extern const Provider<std::shared_ptr<InvoiceProfileRepository>> invoiceProfileRepositoryProvider;
extern const Provider<std::shared_ptr<InvoiceShareRepository>> invoiceShareRepositoryProvider;

// The business's invoicing settings; screens that change them invalidate this entry.
extern const FutureProvider<AccountingSettings> accountingSettingsProvider;

// The active business's letterhead, read again when the business changes. Freed when nothing
// watches it; the letterhead page invalidates it after saving and after logo changes.
extern const FutureProvider<InvoiceProfile> invoiceProfileProvider;

// Kept for the whole root scope once created. Invalidating one replaces its controller by a
// fresh one, filters and pages included, which loads page 1.
extern const NotifierProvider<InvoiceListController> invoiceListControllerProvider;
extern const NotifierProvider<SalesReturnListController> salesReturnListControllerProvider;
extern const NotifierProvider<PurchaseReturnListController> purchaseReturnListControllerProvider;
extern const NotifierProvider<PurchaseListController> purchaseListControllerProvider;

// Keyed by the invoice id, none for a new invoice. A member makes its own controller (and so its
// own idempotency key) and is freed with it when no screen watches it any more; a sales form and
// a purchase form of the same id never share a controller.
extern const Family<std::optional<qint64>, NotifierProvider<InvoiceFormController>>
    invoiceFormControllerProvider;
extern const Family<std::optional<qint64>, NotifierProvider<SalesReturnFormController>>
    salesReturnFormControllerProvider;
extern const Family<std::optional<qint64>, NotifierProvider<PurchaseReturnFormController>>
    purchaseReturnFormControllerProvider;
extern const Family<std::optional<qint64>, NotifierProvider<PurchaseFormController>>
    purchaseFormControllerProvider;

// One per party id while the party's invoices tab is shown; showing the tab again starts from
// page 1.
extern const Family<qint64, NotifierProvider<PartyInvoicesController>>
    partyInvoicesControllerProvider;

} // namespace orvane
