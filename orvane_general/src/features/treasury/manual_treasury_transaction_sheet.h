#pragma once

// The sheet in which a receipt into one treasury account, a payment out of it or a transfer from
// it to another is recorded by hand; also locked to a settlement with one party.

#include "treasury/manual_treasury_transaction_form.h"
#include "widgets/kit/dialog_parts.h"

#include <map>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace orvane {

class CatalogChip;
class LedgerAccountPickerField;
class TreasuryAccountPickerField;

class ManualTreasuryTransactionSheet : public DialogFrame
{
    Q_OBJECT

public:
    static constexpr int kMaxWidth = 640;
    static inline const QString kTitleKey = QStringLiteral("treasury-transaction-sheet-title");
    static inline const QString kListKey = QStringLiteral("treasury-transaction-sheet-list");
    static inline const QString kModeKey = QStringLiteral("treasury-transaction-sheet-mode-field");
    static inline const QString kReasonKey =
        QStringLiteral("treasury-transaction-sheet-reason-field");
    static inline const QString kPartyKey =
        QStringLiteral("treasury-transaction-sheet-party-field");
    static inline const QString kOtherAccountKey =
        QStringLiteral("treasury-transaction-sheet-other-account-field");
    static inline const QString kTransferTargetKey =
        QStringLiteral("treasury-transaction-sheet-transfer-target-field");
    static inline const QString kAmountKey =
        QStringLiteral("treasury-transaction-sheet-amount-field");
    static inline const QString kDateKey = QStringLiteral("treasury-transaction-sheet-date-field");
    static inline const QString kDescriptionKey =
        QStringLiteral("treasury-transaction-sheet-description-field");
    static inline const QString kSubmitKey =
        QStringLiteral("treasury-transaction-sheet-submit-button");

    // "treasury-transaction-sheet-reason-<wire value>-chip".
    static QString reasonChipKey(TreasuryTransactionReason reason);
    // A segment of the mode selector: the selector's key, "-" and the mode.
    static QString modeKey(ManualTransactionMode mode);
    static QString transferTargetKey(qint64 accountId);
    // "<field key>-error": the line under a field.
    static QString errorKey(const QString& fieldKey);

    ManualTreasuryTransactionSheet(ProviderContainer& container, ManualTreasuryTransactionForm form,
                                   ModalCloser<bool> closer, QWidget* parent = nullptr);
    ~ManualTreasuryTransactionSheet() override;

    const ManualTreasuryTransactionForm& form() const { return m_form; }
    void submit();

private:
    void buildModeSelector(QWidget* host);
    void buildReasonField(QWidget* host);
    void buildPartyField(QWidget* host);
    void render() override;
    void showErrors();
    void setChart();
    void selectMode(ManualTransactionMode mode);
    void selectReason(TreasuryTransactionReason reason);
    QCoro::Task<> pickParty();
    QCoro::Task<> pickDate();
    QCoro::Task<> save(QString amountText, QString description);

    ModalCloser<bool> m_closer;
    ManualTreasuryTransactionForm m_form;
    // Messages show once a save was tried.
    bool m_checking = false;
    Subscription m_accounts;
    Subscription m_chart;

    QLabel* m_title = nullptr;
    QScrollArea* m_list = nullptr;
    QWidget* m_modes = nullptr;
    std::map<ManualTransactionMode, QPushButton*> m_modeButtons;
    QWidget* m_reasonField = nullptr;
    std::map<TreasuryTransactionReason, CatalogChip*> m_reasonChips;
    QLabel* m_reasonError = nullptr;
    QWidget* m_partyBox = nullptr;
    QLabel* m_partyCaption = nullptr;
    QPushButton* m_party = nullptr;
    QLabel* m_partySupport = nullptr;
    QLabel* m_partyError = nullptr;
    LedgerAccountPickerField* m_otherAccount = nullptr;
    QWidget* m_otherAccountBox = nullptr;
    TreasuryAccountPickerField* m_transferTarget = nullptr;
    QLineEdit* m_amount = nullptr;
    QLabel* m_amountError = nullptr;
    QPushButton* m_date = nullptr;
    QLineEdit* m_description = nullptr;
};

// Opens the sheet for `account` over the window of `anchor` (a centred dialog on medium and wide
// windows); with a settlement party it is locked to a settlement with that party. Completes when
// the sheet closes.
QCoro::Task<> showManualTreasuryTransactionSheet(
    QWidget* anchor, ProviderContainer& container, TreasuryAccount account,
    std::optional<Party> settlementParty = std::nullopt,
    TreasuryTransactionType settlementType = TreasuryTransactionType::receipt);

} // namespace orvane
