#pragma once

// The editor of a mixed settlement on the invoice form: rows of money into (or out of) a cash
// or bank account and cheques, against the invoice total, with what stays open. The rows live
// in the form; the panel shows them and hands every edit back through three callbacks.

#include "formatting/money_format.h"
#include "invoicing/models/settlement_payment.h"
#include "platform/providers/providers.h"
#include "treasury/treasury_account_list_controller.h"

#include <QDate>
#include <QFrame>
#include <QPointer>

#include <functional>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace orvane {

class TreasuryAccountPickerField;

// Follows the business's cash and bank accounts for a settlement: `shown` gets the list at once
// and after each change (an account added, renamed or switched off elsewhere).
Subscription followTreasuryAccounts(ProviderContainer& container,
                                    std::function<void(const TreasuryAccountList&)> shown);

// One row: its header with the delete button, the amount, and the account of a treasury row or
// the cheque's details. Its text fields are filled once, when the row is made: later edits flow
// from the fields into the row and are never written back.
class InvoiceSettlementRow : public QFrame
{
    Q_OBJECT

public:
    // The parts of a row that are keyed by its place: "settlement-<part>-<index>".
    enum class Part {
        row,
        remove,
        amount,
        noAccount,
        account,
        chequeNumber,
        chequeBank,
        chequeDue,
        chequeSayad,
    };
    static QString key(Part part, int index);
    static QString accountOptionKey(int index, qint64 accountId);
    static inline const QString kSayadError = QStringLiteral("شناسه صیاد باید دقیقاً ۱۶ رقم باشد.");
    // Narrower than this, a cheque's fields go one under the other.
    static constexpr int kChequeFieldsBreakpoint = 420;

    InvoiceSettlementRow(int index, SettlementPayment payment, bool purchase, MoneyFormatter money,
                         std::function<QDate()> today,
                         std::function<void(SettlementPayment)> changed,
                         std::function<void()> removed, QWidget* parent = nullptr);

    // The row's place after a row before it went; renames its keys.
    void setIndex(int index);
    // The row as the form holds it now: what the next edit copies, the shown account and the
    // Sayad id's complaint. The text fields keep what was typed.
    void setPayment(const SettlementPayment& payment);
    void setAccounts(const TreasuryAccountList& accounts, std::function<void()> retry);
    // The amount was typed in the old unit: it shows the row's amount again in the new one.
    void setMoney(MoneyFormatter money);

    // Opens the date picker for the cheque's due date.
    void pickDueDate();

private:
    void edited(const SettlementPayment::Changes& changes);
    void renderAccount();
    void renderCheque();

    int m_index;
    SettlementPayment m_payment;
    bool m_purchase;
    MoneyFormatter m_money;
    std::function<QDate()> m_today;
    std::function<void(SettlementPayment)> m_changed;
    std::function<void()> m_removed;
    std::vector<TreasuryAccount> m_accounts;
    bool m_loadFailed = false;
    // What carries a key of the row's place, renamed when the place changes.
    std::vector<std::pair<QWidget*, Part>> m_keyed;

    QPushButton* m_remove = nullptr;
    QLineEdit* m_amount = nullptr;
    QLabel* m_amountUnit = nullptr;
    QLabel* m_noAccount = nullptr;
    TreasuryAccountPickerField* m_account = nullptr;
    QLineEdit* m_number = nullptr;
    QLineEdit* m_bank = nullptr;
    QPushButton* m_due = nullptr;
    QLineEdit* m_sayad = nullptr;
    QLabel* m_sayadError = nullptr;
};

class InvoiceSettlementPanel : public QFrame
{
    Q_OBJECT

public:
    static inline const QString kPanelKey = QStringLiteral("settlement-panel");
    static inline const QString kRemainingKey = QStringLiteral("settlement-remaining");
    static inline const QString kStatusKey = QStringLiteral("settlement-status");
    static inline const QString kAddTreasuryKey = QStringLiteral("settlement-add-treasury");
    static inline const QString kAddChequeKey = QStringLiteral("settlement-add-cheque");

    struct Callbacks
    {
        std::function<void(SettlementPayment)> add;
        std::function<void(int, SettlementPayment)> update;
        std::function<void(int)> remove;
    };

    // `today` is the day the cheques' date picker opens on and counts its years from.
    InvoiceSettlementPanel(MoneyFormatter money, std::function<QDate()> today, Callbacks callbacks,
                           QWidget* parent = nullptr);

    // The form's rows and total; rows are made and dropped to match, in order.
    void setRows(const std::vector<SettlementPayment>& rows, std::int64_t total, bool purchase);
    void setAccounts(TreasuryAccountList accounts, std::function<void()> retry);
    void setMoney(MoneyFormatter money);

    int rowCount() const { return static_cast<int>(m_rows.size()); }
    InvoiceSettlementRow* row(int index) const;

private:
    void add(SettlementPaymentType type);
    void removeRow(InvoiceSettlementRow* row);
    // Out of the panel at once, deleted on a later turn: the row may be the one whose own
    // field or button is still handling the event that led here.
    static void dropRow(InvoiceSettlementRow* row);
    void renderStatus();

    MoneyFormatter m_money;
    std::function<QDate()> m_today;
    Callbacks m_callbacks;
    std::vector<SettlementPayment> m_payments;
    std::int64_t m_total = 0;
    bool m_purchase = false;
    TreasuryAccountList m_accounts;
    std::function<void()> m_retry;
    // In the order of the form's rows: each keeps its own typed text when another goes.
    std::vector<QPointer<InvoiceSettlementRow>> m_rows;

    QLabel* m_status = nullptr;
    QLabel* m_remaining = nullptr;
    QVBoxLayout* m_rowColumn = nullptr;
    QPushButton* m_addTreasury = nullptr;
    QPushButton* m_addCheque = nullptr;
};

} // namespace orvane
