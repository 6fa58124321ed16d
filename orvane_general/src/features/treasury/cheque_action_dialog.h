#pragma once

// What a cheque's status action needs besides the cheque: always a date (today unless another
// past day is picked), a cash or bank account to clear into, or the contra ledger account a
// spent cheque settles. Submitting without the account asked for says so and stays open.

#include "accounting/models/account.h"
#include "platform/time/clock.h"
#include "platform/ui/modal.h"
#include "treasury/models/treasury_account.h"
#include "widgets/kit/record_key.h"

#include <QDateTime>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QPushButton;

namespace orvane {

class LedgerAccountPickerField;
class TreasuryAccountOptionTile;

struct ChequeActionInput
{
    QDateTime date;
    std::optional<TreasuryAccount> treasuryAccount;
    std::optional<Account> contraAccount;
};

struct ChequeActionDialogSetup
{
    QString title;
    QString description;
    std::optional<std::vector<TreasuryAccount>> treasuryAccounts;
    std::optional<std::vector<Account>> contraAccounts;
    std::optional<std::vector<Account>> allAccounts;
};

class ChequeActionDialog : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kKey = QStringLiteral("cheque-detail-action-dialog");
    static inline const QString kDateKey = QStringLiteral("cheque-detail-date-button");
    static inline const QString kErrorKey = QStringLiteral("cheque-detail-action-dialog-error");
    static inline const QString kSubmitKey = QStringLiteral("cheque-detail-action-dialog-submit");
    static inline const QString kContraKey = QStringLiteral("cheque-detail-contra-account-button");
    static inline const QString kTreasuryRequired =
        QStringLiteral("انتخاب حساب صندوق یا بانک الزامی است.");
    static inline const QString kContraRequired = QStringLiteral("انتخاب حساب مقابل الزامی است.");

    static constexpr RecordKey treasuryOptionKey{"cheque-detail-treasury-account-option-%1"};

    ChequeActionDialog(ChequeActionDialogSetup setup, Clock& clock,
                       ModalCloser<ChequeActionInput> closer, QWidget* parent = nullptr);

    const QDateTime& date() const { return m_date; }
    std::optional<qint64> selectedTreasuryAccountId() const;

    void submit();

private:
    QCoro::Task<> pickDate();
    void selectTreasury(const TreasuryAccount& account);
    // Whether every choice the action needs is made.
    bool ready() const;
    void readyWhenChosen();
    void setError(std::optional<QString> error);
    void refreshDate();

    ChequeActionDialogSetup m_setup;
    Clock& m_clock;
    ModalCloser<ChequeActionInput> m_closer;
    QDateTime m_date;
    std::optional<TreasuryAccount> m_treasury;
    std::optional<Account> m_contra;
    std::vector<std::pair<TreasuryAccountOptionTile*, qint64>> m_tiles;
    LedgerAccountPickerField* m_contraField = nullptr;
    QPushButton* m_dateButton = nullptr;
    QPushButton* m_submit = nullptr;
    QLabel* m_error = nullptr;
};

QCoro::Task<std::optional<ChequeActionInput>> showChequeActionDialog(QWidget* anchor, Clock& clock,
                                                                     ChequeActionDialogSetup setup);

} // namespace orvane
