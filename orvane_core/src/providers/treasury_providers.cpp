/*
 * Wires the treasury: cheque and account repositories, both built over the general API client, and
 * the notifier providers for the lists, the cheque form and the balance summary. The controller
 * headers are included because the provider templates are instantiated here.
 */
#include "treasury/treasury_providers.h"

#include "api/api_providers.h"
#include "treasury/cheque_form_controller.h"
#include "treasury/cheque_list_controller.h"
#include "treasury/cheque_repository.h"
#include "treasury/treasury_account_list_controller.h"
#include "treasury/treasury_account_repository.h"
#include "treasury/treasury_balance_summary_controller.h"

namespace orvane {

const Provider<std::shared_ptr<ChequeRepository>> chequeRepositoryProvider{[](Ref& ref) {
    return std::make_shared<ChequeRepository>(ref.watch(generalApiClientProvider));
}};

const Provider<std::shared_ptr<TreasuryAccountRepository>> treasuryAccountRepositoryProvider{
    [](Ref& ref) {
        return std::make_shared<TreasuryAccountRepository>(ref.watch(generalApiClientProvider));
    }};

// A family keyed by the query, so lists with different queries have separate controllers, while
// the three providers below have no key.
const Family<ChequeListQuery, NotifierProvider<ChequeListController>> chequeListControllerProvider;
const NotifierProvider<ChequeFormController> chequeFormControllerProvider;
const NotifierProvider<TreasuryAccountListController> treasuryAccountListControllerProvider;
const NotifierProvider<TreasuryBalanceSummaryController> treasuryBalanceSummaryControllerProvider;

} // namespace orvane
