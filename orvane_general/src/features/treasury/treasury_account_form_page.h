/*
 * Declares a form page that keeps the chosen type, ledger account and active flag in members,
 * while typed values stay in the line edits until save() reads them. The constructor builds the
 * widgets once and subscribes to two providers, whose callbacks refresh the existing widgets
 * instead of making new ones. RecordForm holds the dirty and saving state that isDirty() and
 * isSubmitting() report.
 */
#pragma once

// Creates a cash box or bank account, or edits one handed over by the list: type, name, the
// linked ledger account (chosen in the accounting view, else made by the server), the opening
// balance, the bank details and, when editing, whether it is active.

#include "platform/providers/providers.h"
#include "treasury/models/treasury_account.h"
#include "widgets/form_parts.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <map>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orvane {

class RecordForm;
class ResponsiveFieldRow;
class SwitchRow;
struct Account;

class TreasuryAccountFormPage : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMaxWidth = 720;
    static inline const QString kNotFoundText = QStringLiteral("حساب یافت نشد.");
    static inline const QString kNewTitle = QStringLiteral("حساب جدید");
    static inline const QString kEditTitle = QStringLiteral("ویرایش حساب");
    static inline const QString kListKey = QStringLiteral("treasury-account-form-list");
    static inline const QString kCardKey = QStringLiteral("treasury-account-form-card");
    // The field keys become object names, and those of the name and bank name also address their
    // error lines in m_errors, so widget and error have to share one key.
    static inline const QString kTypeKey = QStringLiteral("treasury-account-form-type-field");
    static inline const QString kNameKey = QStringLiteral("treasury-account-form-name-field");
    static inline const QString kAccountKey = QStringLiteral("treasury-account-form-account-field");
    static inline const QString kAccountLockedKey =
        QStringLiteral("treasury-account-form-account-locked");
    static inline const QString kOpeningBalanceKey =
        QStringLiteral("treasury-account-form-opening-balance-field");
    static inline const QString kBankNameKey =
        QStringLiteral("treasury-account-form-bank-name-field");
    static inline const QString kAccountNumberKey =
        QStringLiteral("treasury-account-form-account-number-field");
    static inline const QString kIbanKey = QStringLiteral("treasury-account-form-iban-field");
    static inline const QString kActiveKey = QStringLiteral("treasury-account-form-active-switch");
    static inline const QString kSubmitKey = QStringLiteral("treasury-account-form-submit-button");
    static inline const QString kGoAccountingViewKey =
        QStringLiteral("treasury-account-form-go-accounting-view");

    // A segment of the type selector: the selector's key, "-" and the wire value.
    static QString typeKey(TreasuryAccountType type);
    // "<field key>-error": the line under a field.
    static QString errorKey(const QString& fieldKey);

    TreasuryAccountFormPage(ProviderContainer& container, std::optional<TreasuryAccount> account,
                            QWidget* parent = nullptr);
    // Defined in the .cpp file because m_eligible holds Account, which is only forward-declared
    // here; destroying the vector needs the complete type.
    ~TreasuryAccountFormPage() override;

    bool isDirty() const;
    bool isSubmitting() const;
    TreasuryAccountType type() const { return m_type; }
    void submit();

private:
    void buildForm(QWidget* host);
    void render();
    void renderLedgerAccounts();
    bool validate();
    void showErrors();
    QCoro::Task<> save();
    void offerAccountingView(const QString& message);

    // Held by reference, so the container has to outlive the page.
    ProviderContainer& m_container;
    // Empty for a new account. It is set once in the constructor and decides the mode.
    std::optional<TreasuryAccount> m_account;
    TreasuryAccountType m_type = TreasuryAccountType::cash;
    // Empty means the automatic choice, not an error.
    std::optional<qint64> m_ledgerAccountId;
    bool m_active = true;
    // False until the first submit, and not reset afterwards; showErrors() stays silent while it
    // is false.
    bool m_checking = false;
    bool m_accountingView = false;
    std::vector<Account> m_eligible;
    // The callbacks behind both subscriptions capture this page, so they are held as members and
    // end with it.
    Subscription m_chart;
    Subscription m_preferences;
    RecordForm* m_form = nullptr;

    std::map<TreasuryAccountType, QPushButton*> m_typeButtons;
    QLabel* m_nameCaption = nullptr;
    QLineEdit* m_name = nullptr;
    QWidget* m_accountBox = nullptr;
    QComboBox* m_ledgerAccount = nullptr;
    QLabel* m_ledgerHelper = nullptr;
    QWidget* m_lockedBox = nullptr;
    QLabel* m_locked = nullptr;
    QWidget* m_openingBox = nullptr;
    QLineEdit* m_openingBalance = nullptr;
    QWidget* m_bankBox = nullptr;
    QLineEdit* m_bankName = nullptr;
    QLineEdit* m_accountNumber = nullptr;
    QLineEdit* m_iban = nullptr;
    SwitchRow* m_activeSwitch = nullptr;
    FieldErrors m_errors;
};

} // namespace orvane
