/*
 * Gathers the invoicing entries: clients on the general API client, the fetched settings and
 * letterhead, and the controllers of lists, forms and a party's invoices. Lists are kept when
 * unwatched, while forms, party invoices and the two fetched values are dropped. List and form
 * entries rebuild into a new controller, so no filter, page or draft carries over.
 */
#include "invoicing/invoicing_providers.h"

#include "api/api_providers.h"
#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "invoicing/accounting_settings_repository.h"
#include "invoicing/invoice_form_controller.h"
#include "invoicing/invoice_list_controller.h"
#include "invoicing/invoice_profile_repository.h"
#include "invoicing/invoice_repository.h"
#include "invoicing/invoice_share_repository.h"
#include "invoicing/party_invoices_controller.h"

namespace orvane {

const Provider<std::shared_ptr<AccountingSettingsRepository>> accountingSettingsRepositoryProvider{
    [](Ref& ref) {
        return std::make_shared<AccountingSettingsRepository>(ref.watch(generalApiClientProvider));
    }};

const Provider<std::shared_ptr<InvoiceRepository>> invoiceRepositoryProvider{[](Ref& ref) {
    return std::make_shared<InvoiceRepository>(ref.watch(generalApiClientProvider));
}};

const Provider<std::shared_ptr<InvoiceProfileRepository>> invoiceProfileRepositoryProvider{
    [](Ref& ref) {
        return std::make_shared<InvoiceProfileRepository>(ref.watch(generalApiClientProvider));
    }};

const Provider<std::shared_ptr<InvoiceShareRepository>> invoiceShareRepositoryProvider{
    [](Ref& ref) {
        return std::make_shared<InvoiceShareRepository>(ref.watch(generalApiClientProvider));
    }};

// Fetches separately from currencyUnitProvider, which calls the same client. Each holds its own
// result, so invalidating one after a save does not refresh the other.
const FutureProvider<AccountingSettings> accountingSettingsProvider{
    [](Ref& ref) -> QCoro::Task<AccountingSettings> {
        // The local pointer keeps the client alive across the await.
        const auto repository = ref.watch(accountingSettingsRepositoryProvider);
        co_return co_await repository->getSettings();
    },
    AutoDispose::yes};

const FutureProvider<InvoiceProfile> invoiceProfileProvider{
    [](Ref& ref) -> QCoro::Task<InvoiceProfile> {
        // Watched only so another business reads its own letterhead.
        ref.watch(authControllerProvider.select(&activeTenantIdOf));
        // Comes after the session watch and before the suspension, so both dependencies are
        // registered when the request goes out.
        const auto repository = ref.watch(invoiceProfileRepositoryProvider);
        co_return co_await repository->getProfile();
    },
    AutoDispose::yes};

// Closing a list screen keeps its controller; invalidating the entry replaces it, so filters and
// loaded pages start over.
const NotifierProvider<InvoiceListController> invoiceListControllerProvider{AutoDispose::no,
                                                                            OnRebuild::freshObject};
const NotifierProvider<SalesReturnListController> salesReturnListControllerProvider{
    AutoDispose::no, OnRebuild::freshObject};
const NotifierProvider<PurchaseReturnListController> purchaseReturnListControllerProvider{
    AutoDispose::no, OnRebuild::freshObject};
const NotifierProvider<PurchaseListController> purchaseListControllerProvider{
    AutoDispose::no, OnRebuild::freshObject};

// A rebuilt member starts a new form with a new key rather than resetting the old controller.
const Family<std::optional<qint64>, NotifierProvider<InvoiceFormController>>
    invoiceFormControllerProvider{AutoDispose::yes, OnRebuild::freshObject};
// Each invoice type has its own family, so id 7 here and id 7 among the sales forms are two
// controllers. An empty id is a key like any other: two watchers of a new form of one type share a
// member while it lives.
const Family<std::optional<qint64>, NotifierProvider<SalesReturnFormController>>
    salesReturnFormControllerProvider{AutoDispose::yes, OnRebuild::freshObject};
const Family<std::optional<qint64>, NotifierProvider<PurchaseReturnFormController>>
    purchaseReturnFormControllerProvider{AutoDispose::yes, OnRebuild::freshObject};
const Family<std::optional<qint64>, NotifierProvider<PurchaseFormController>>
    purchaseFormControllerProvider{AutoDispose::yes, OnRebuild::freshObject};

// Keyed by party id, so each party has its own controller, freed when nothing watches that party
// any more.
const Family<qint64, NotifierProvider<PartyInvoicesController>> partyInvoicesControllerProvider{
    AutoDispose::yes};

} // namespace orvane
