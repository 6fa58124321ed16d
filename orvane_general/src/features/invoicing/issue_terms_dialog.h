#pragma once

// Asked when a purchase, a sales return or a purchase return is issued from its detail page: how
// much of it is settled at once (nothing, all, or a part) and through which cash box or bank
// account. The dialog only answers; the page issues the invoice with the terms.

#include "formatting/money_format.h"
#include "invoicing/issue_terms_choice.h"
#include "invoicing/models/invoice.h"
#include "treasury/treasury_account_list_controller.h"
#include "widgets/kit/dialog_parts.h"

class QLineEdit;

namespace orvane {

class CatalogChip;
class TreasuryAccountPickerField;

class IssueTermsDialog : public ResultDialog<IssueTerms>
{
    Q_OBJECT

public:
    static constexpr int kWidth = 440;
    static inline const QString kDialogKey = QStringLiteral("issue-terms-dialog");
    static inline const QString kCreditKey = QStringLiteral("issue-terms-credit");
    static inline const QString kFullKey = QStringLiteral("issue-terms-full");
    static inline const QString kPartialKey = QStringLiteral("issue-terms-partial");
    static inline const QString kAmountKey = QStringLiteral("issue-terms-amount");
    static inline const QString kAccountKey = QStringLiteral("issue-terms-account");
    static inline const QString kErrorKey = QStringLiteral("issue-terms-error");
    static inline const QString kCancelKey = QStringLiteral("issue-terms-cancel");
    static inline const QString kConfirmKey = QStringLiteral("issue-terms-confirm");
    static inline const QString kTitle = QStringLiteral("تسویه هنگام صدور");

    IssueTermsDialog(ProviderContainer& container, Invoice invoice, ModalCloser<IssueTerms> closer,
                     QWidget* parent = nullptr);

    IssueTermsMode mode() const { return m_mode; }
    void choose(IssueTermsMode mode);
    // Closes with the terms, or shows why it cannot.
    void submit();

private:
    void render() override;
    void renderAccounts();
    std::optional<TreasuryAccount> effectiveAccount() const;

    Invoice m_invoice;
    // Read once: the amount is typed in the unit the dialog opened with.
    MoneyFormatter m_money;
    bool m_paysOut;
    IssueTermsMode m_mode = IssueTermsMode::credit;
    std::optional<qint64> m_chosenAccount;
    TreasuryAccountList m_accounts;
    Subscription m_accountList;

    CatalogChip* m_credit = nullptr;
    CatalogChip* m_full = nullptr;
    CatalogChip* m_partial = nullptr;
    QWidget* m_amountBox = nullptr;
    QLineEdit* m_amount = nullptr;
    TreasuryAccountPickerField* m_account = nullptr;
};

} // namespace orvane
