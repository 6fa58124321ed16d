#pragma once

// How every screen picks a treasury account: a sheet listing the accounts, its option row and
// the form field over the shared account picker field.

#include "treasury/treasury_account_list_controller.h"
#include "widgets/account_picker_field.h"
#include "widgets/paged_list_view.h"
#include "widgets/picker_option_row.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <functional>
#include <optional>
#include <vector>

class QLabel;

namespace orvane {

// "payments" for cash, "account_balance" for a bank, "help_outline" otherwise.
QString treasuryAccountTypeIcon(TreasuryAccountType type);

using TreasuryOptionKey = std::function<QString(const TreasuryAccount&)>;

struct TreasuryAccountPickerOptions
{
    static inline const QString kDefaultTitle = QStringLiteral("انتخاب حساب خزانه");

    // Set on the sheet's column.
    std::optional<QString> sheetKey;
    TreasuryOptionKey optionKey;
    QString title = kDefaultTitle;
    std::optional<qint64> selectedId;
};

// A row: the type icon in a round avatar, the name, the detail (else the type label), and a
// check mark when selected.
class TreasuryAccountOptionTile : public PickerOptionRow
{
    Q_OBJECT

public:
    TreasuryAccountOptionTile(const TreasuryAccount& account, bool selected,
                              QWidget* parent = nullptr);
};

// The sheet's content: the title and one painted row per account in the given order (a row's
// key is options.optionKey's); a click, Enter or Space chooses a row.
class TreasuryAccountPickerSheet : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kTitleObjectName = QStringLiteral("treasury-account-picker-title");
    static inline const QString kListObjectName = QStringLiteral("treasury-account-picker-list");
    // The detail line of a row, else the type's label.
    static constexpr int kSubtitleRole = PagedListView::kFirstFreeRole;
    // Whether the row is the account selected before (it carries a check mark), as a bool.
    static constexpr int kSelectedRole = PagedListView::kFirstFreeRole + 1;

    TreasuryAccountPickerSheet(std::vector<TreasuryAccount> accounts,
                               TreasuryAccountPickerOptions options,
                               std::function<void(const TreasuryAccount&)> chosen,
                               QWidget* parent = nullptr);

    PagedListView* list() const { return m_list; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    PagedListView* m_list = nullptr;
    PagedRowsModel<TreasuryAccount>* m_rows = nullptr;
};

// The chosen account, or nothing when the sheet is dismissed.
QCoro::Task<std::optional<TreasuryAccount>>
showTreasuryAccountPicker(QWidget* anchor, std::vector<TreasuryAccount> accounts,
                          TreasuryAccountPickerOptions options = {});

// The form field. It cannot open while the list is empty. When the list failed to load it says
// so, with the message and a retry, instead of asking for a first account.
class TreasuryAccountPickerField : public AccountPickerField<TreasuryAccount>
{
    Q_OBJECT

public:
    static inline const QString kRetryObjectName = QStringLiteral("treasury-account-picker-retry");
    static inline const QString kRetryLabel = QStringLiteral("تلاش مجدد");
    static inline const QString kLoadErrorObjectName =
        QStringLiteral("treasury-account-picker-load-error");
    static inline const QString kEmptyHintObjectName =
        QStringLiteral("treasury-account-picker-empty");

    TreasuryAccountPickerField(QString label, std::function<void(const TreasuryAccount&)> changed,
                               QString sheetTitle = TreasuryAccountPickerOptions::kDefaultTitle,
                               TreasuryOptionKey optionKey = {}, QWidget* parent = nullptr);

    // The accounts offered, with the message of a failed load.
    void setAccounts(TreasuryAccountList list);
    // What the retry does (a reload of the list).
    void setOnRetry(std::function<void()> retry);
    // Shown under the field while the list is empty after a load that succeeded.
    void setEmptyHint(std::optional<QString> hint);

private:
    void refresh();

    TreasuryAccountList m_list;
    QString m_sheetTitle;
    TreasuryOptionKey m_optionKey;
    std::function<void()> m_retry;
    std::optional<QString> m_emptyHint;
    QWidget* m_loadFailure = nullptr;
    QLabel* m_loadMessage = nullptr;
    QLabel* m_emptyLabel = nullptr;
};

} // namespace orvane
