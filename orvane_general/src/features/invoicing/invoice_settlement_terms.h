#pragma once

// The payment terms of the invoice form, under its dates: on a sale the cash and mixed chips
// with the due-date chips; on the other three types on account, in full, a part (with its
// amount) and, on a purchase, mixed; then the hint, the account of an immediate payment and the
// settlement panel. Every choice goes to the form controller; nothing is sent until the
// invoice is issued.

#include "formatting/money_format.h"
#include "invoicing/models/invoice_enums.h"
#include "platform/providers/providers.h"
#include "treasury/treasury_account_list_controller.h"

#include <QDate>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace orvane {

class CatalogChip;
class InvoiceFormController;
class InvoiceSettlementPanel;
class TreasuryAccountPickerField;
struct InvoiceFormState;

class InvoiceSettlementTerms : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kSectionKey = QStringLiteral("invoice-form-payment-terms");
    static inline const QString kCashChipKey = QStringLiteral("invoice-form-due-chip-0");
    static inline const QString kMixedChipKey = QStringLiteral("invoice-form-terms-mixed");
    static inline const QString kCreditChipKey = QStringLiteral("invoice-form-terms-credit");
    static inline const QString kFullChipKey = QStringLiteral("invoice-form-terms-full");
    static inline const QString kPartialChipKey = QStringLiteral("invoice-form-terms-partial");
    static inline const QString kClearDueChipKey = QStringLiteral("invoice-form-due-chip-clear");
    static inline const QString kHintKey = QStringLiteral("invoice-form-payment-hint");
    static inline const QString kPaidAmountKey = QStringLiteral("invoice-form-paid-amount-field");
    static inline const QString kPaidAmountHelperKey =
        QStringLiteral("invoice-form-paid-amount-helper");
    static inline const QString kPaidAmountErrorKey =
        QStringLiteral("invoice-form-paid-amount-error");
    static inline const QString kNoCashAccountKey = QStringLiteral("invoice-form-no-cash-account");
    static inline const QString kCashAccountKey = QStringLiteral("invoice-form-cash-account-field");
    static inline const QString kAboveTotalText = QStringLiteral("بیشتر از مبلغ فاکتور");
    static inline const int kDueDays[] = {7, 14, 30};

    static QString dueChipKey(int days);
    static QString cashAccountOptionKey(qint64 accountId);

    // The form of `type` the page keeps open under `formKey` (its invoice id, none when new).
    InvoiceSettlementTerms(ProviderContainer& container, InvoiceType type,
                           std::optional<qint64> formKey, QWidget* parent = nullptr);
    ~InvoiceSettlementTerms() override;

    // Whether terms may still be chosen (not while an issued invoice is revised, nor once
    // something is paid); asked at every change of the form. Open unless told.
    void setTermsOpen(std::function<bool()> open);

    InvoiceSettlementPanel* settlementPanel() const { return m_panel; }
    QLineEdit* paidAmountField() const { return m_paidAmount; }

    // What each chip does, for the keyboard and for tests.
    void chooseCash(bool on);
    void chooseMixed(bool on);
    void chooseCredit();
    void chooseFull();
    void choosePart();
    void chooseDueDays(int days);
    void clearDueDate();

private:
    InvoiceFormController& controller() const;
    void build();
    void render();
    void renderAccounts();
    void paidAmountEdited(const QString& text);
    void adoptShownAccounts();
    QDate today() const;
    bool isSales() const { return m_type == InvoiceType::sales; }

    ProviderContainer& m_container;
    InvoiceType m_type;
    std::optional<qint64> m_formKey;
    std::function<bool()> m_open;
    MoneyFormatter m_money;
    TreasuryAccountList m_accounts;
    // What the cash account picker was last given.
    struct CashAccountShown
    {
        TreasuryAccountList accounts;
        std::optional<TreasuryAccount> value;
        friend bool operator==(const CashAccountShown&, const CashAccountShown&) = default;
    };
    std::optional<CashAccountShown> m_cashAccountShown;
    Subscription m_form;
    Subscription m_accountList;
    bool m_adoptQueued = false;

    QWidget* m_termsRow = nullptr;
    CatalogChip* m_cash = nullptr;
    CatalogChip* m_mixed = nullptr;
    CatalogChip* m_credit = nullptr;
    CatalogChip* m_full = nullptr;
    CatalogChip* m_part = nullptr;
    QWidget* m_dueRow = nullptr;
    CatalogChip* m_dueChips[3] = {nullptr, nullptr, nullptr};
    CatalogChip* m_clearDue = nullptr;
    QWidget* m_paidBox = nullptr;
    QLabel* m_paidCaption = nullptr;
    QLineEdit* m_paidAmount = nullptr;
    QLabel* m_paidUnit = nullptr;
    QLabel* m_paidHelper = nullptr;
    QLabel* m_paidError = nullptr;
    QLabel* m_hint = nullptr;
    QLabel* m_noCashAccount = nullptr;
    TreasuryAccountPickerField* m_cashAccount = nullptr;
    InvoiceSettlementPanel* m_panel = nullptr;
};

} // namespace orvane
