#pragma once

// How forms choose a ledger account: a searchable sheet of accounts, its rows, and the form
// field over the shared account picker field.

#include "accounting/ledger_account_display.h"
#include "widgets/account_picker_field.h"
#include "widgets/kit/record_key.h"
#include "widgets/paged_list_view.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace orvane {

// The sheet's answer: an account, or none for the none option. No choice at all means the sheet
// was dismissed.
struct LedgerAccountChoice
{
    std::optional<Account> account;

    friend bool operator==(const LedgerAccountChoice&, const LedgerAccountChoice&) = default;
};

// The stable key of an account's row, or none for the default key.
using LedgerOptionKey = std::function<std::optional<QString>(const Account&)>;

struct LedgerAccountPickerOptions
{
    std::vector<Account> accounts;
    // The whole chart, for the paths; `accounts` serves without it.
    std::optional<std::vector<Account>> allAccounts;
    std::optional<QString> noneLabel;
    LedgerOptionKey optionKey;
    std::optional<QString> searchFieldKey;
    std::optional<qint64> selectedId;
    QString title;
};

class LedgerOptionsModel;
class PagedListView;

// The accounts offered, searched as the user types. Only the rows in view are painted, so a
// keystroke costs the same over a chart of ten accounts or of thousands.
class LedgerAccountPickerSheet : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kSearchLabel = QStringLiteral("جستجوی حساب (نام یا کد)");
    static inline const QString kListKey = QStringLiteral("ledger-account-options");
    static inline const QString kNoneKey = QStringLiteral("ledger-account-option-none");
    static inline const QString kNoMatchText = QStringLiteral("حسابی پیدا نشد.");
    static inline const QString kNoMatchObjectName = QStringLiteral("ledger-account-no-match");
    static inline const QString kDefaultSearchObjectName =
        QStringLiteral("ledger-account-search-field");
    // What a row says besides its key (PagedListView::kKeyRole) and its title (Qt::DisplayRole).
    static constexpr int kSubtitleRole = PagedListView::kFirstFreeRole;
    static constexpr int kSelectedRole = PagedListView::kFirstFreeRole + 1;

    LedgerAccountPickerSheet(LedgerAccountPickerOptions options,
                             std::function<void(LedgerAccountChoice)> chosen,
                             QWidget* parent = nullptr);

    // The rows shown, in order, the none option excluded.
    std::vector<qint64> shownIds() const { return m_shownIds; }
    PagedListView* list() const { return m_list; }
    static constexpr RecordKey defaultOptionKey{"ledger-account-option-%1"};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void filter();
    void choose(const QModelIndex& index);

    LedgerAccountPickerOptions m_options;
    LedgerAccountIndex m_index;
    // The name, a blank and the detail of each offered account, computed once.
    std::vector<QString> m_searchTexts;
    std::function<void(LedgerAccountChoice)> m_chosen;
    std::vector<qint64> m_shownIds;
    QLineEdit* m_search = nullptr;
    PagedListView* m_list = nullptr;
    LedgerOptionsModel* m_rows = nullptr;
    QLabel* m_noMatch = nullptr;
};

// The choice that closed the sheet, or nothing when it was dismissed.
QCoro::Task<std::optional<LedgerAccountChoice>>
showLedgerAccountPicker(QWidget* anchor, LedgerAccountPickerOptions options);

class LedgerAccountPickerField : public AccountPickerField<LedgerAccountChoice>
{
    Q_OBJECT

public:
    struct Setup
    {
        QString label;
        std::vector<Account> accounts;
        std::optional<std::vector<Account>> allAccounts;
        std::function<void(const std::optional<Account>&)> onChanged;
        std::function<std::optional<QString>(const std::optional<Account>&)> validator;
        std::optional<QString> helper;
        std::optional<QString> noneLabel;
        std::optional<QString> sheetTitle;
        std::optional<QString> searchFieldKey;
        LedgerOptionKey optionKey;
    };

    explicit LedgerAccountPickerField(Setup setup, QWidget* parent = nullptr);

    void setAccount(std::optional<Account> account);

private:
    Setup m_setup;
    LedgerAccountIndex m_index;
};

} // namespace orvane
