#pragma once

#include "accounting/account_tree.h"
#include "accounting/chart_of_accounts_controller.h"
#include "accounting/models/business_category.h"
#include "platform/providers/providers.h"
#include "widgets/kit/record_key.h"

#include <QAbstractItemModel>
#include <QDate>
#include <QWidget>

#include <optional>
#include <set>

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QTreeView;

namespace orvane {

class CatalogChip;
class SwitchRow;

// The chart as a tree for a QTreeView: the name, then "code · level · type", then the level's
// hint. Children of a detail account are not shown: only detail accounts take postings.
class AccountTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    static constexpr int kKeyRole = Qt::UserRole + 1;

    using QAbstractItemModel::QAbstractItemModel;

    void setAccounts(const std::vector<Account>& accounts);
    const Account* accountAt(const QModelIndex& index) const;
    QModelIndex indexOfId(qint64 id) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    static QString levelHint(AccountLevel level);

private:
    const std::vector<int>& childrenOf(int node) const;

    AccountTree m_tree;
    std::vector<int> m_rowOf; // each node's row under its parent
};

// Offered while the loaded chart is empty: builds a standard chart for a kind of business, with
// sample accounts or without, from an optional fiscal-year start.
class EmptyChartSetup : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kCategoryChipPrefix = QStringLiteral("bootstrap-category-");
    static inline const QString kOtherChipKey = QStringLiteral("bootstrap-category-other");
    static inline const QString kSamplesKey = QStringLiteral("bootstrap-sample-accounts");
    static inline const QString kYearToggleKey = QStringLiteral("bootstrap-fiscal-year-toggle");
    static inline const QString kYearFieldKey =
        QStringLiteral("bootstrap-fiscal-year-start-date-field");
    static inline const QString kConfirmKey = QStringLiteral("bootstrap-confirm");
    static inline const QString kSkipKey = QStringLiteral("bootstrap-skip");

    EmptyChartSetup(ProviderContainer& container, std::function<void()> onSkip,
                    QWidget* parent = nullptr);

private:
    void renderOptions();
    void renderChips();
    void setWorking(bool working);
    QCoro::Task<> pickStart();
    QCoro::Task<> confirm();

    ProviderContainer& m_container;
    std::function<void()> m_onSkip;
    std::optional<BusinessCategory> m_category;
    std::vector<BusinessCategory> m_offered;
    bool m_working = false;
    bool m_yearOpen = false;
    std::optional<QDate> m_start;
    QWidget* m_chips = nullptr;
    QWidget* m_optionsLoading = nullptr;
    std::vector<std::pair<CatalogChip*, std::optional<BusinessCategory>>> m_chipButtons;
    SwitchRow* m_samples = nullptr;
    QPushButton* m_yearToggle = nullptr;
    QWidget* m_yearSection = nullptr;
    QPushButton* m_yearField = nullptr;
    QPushButton* m_confirm = nullptr;
    QPushButton* m_skip = nullptr;
    Subscription m_options;
};

// The chart of accounts of the active business, and where accounts are added, edited and
// deleted. The selected account's actions sit above the tree and in its context menu.
class ChartOfAccountsPage : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("حساب‌ها");
    static inline const QString kFiscalYearKey = QStringLiteral("chart-fiscal-year");
    static inline const QString kHelpKey = QStringLiteral("chart-hierarchy-help");
    static inline const QString kMoreKey = QStringLiteral("chart-more");
    static inline const QString kAddRootKey = QStringLiteral("chart-add-root");
    static inline const QString kTreeKey = QStringLiteral("chart-tree");
    static inline const QString kLoadingKey = QStringLiteral("chart-loading");
    static inline const QString kEmptySetupKey = QStringLiteral("chart-empty-setup");
    static inline const QString kLedgerKey = QStringLiteral("account-node-ledger");
    static inline const QString kEditKey = QStringLiteral("account-node-edit");
    static inline const QString kAddChildKey = QStringLiteral("account-node-add-child");
    static inline const QString kDeleteKey = QStringLiteral("account-node-delete");
    static inline const QString kDeleteConfirmKey = QStringLiteral("account-delete-confirm");
    static inline const QString kDeleteCancelKey = QStringLiteral("account-delete-cancel");
    static constexpr RecordKey nodeKey{"account-node-%1"};

    explicit ChartOfAccountsPage(ProviderContainer& container, QWidget* parent = nullptr);
    ~ChartOfAccountsPage() override;

    QTreeView* tree() const { return m_tree; }
    AccountTreeModel* model() const { return m_model; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ChartOfAccountsController& chart();
    void render(const ChartOfAccountsState& state);
    void showAccounts(const std::vector<Account>& accounts);
    void select(qint64 id);
    void refreshActions();
    void openMenu(const QPoint& at);
    // Enter: the ledger of a postable detail account; a node above the detail level opens or
    // closes.
    void activate(const QModelIndex& index);
    void openLedger(const Account& account);
    void openEdit(const Account& account);
    void openAddChild(const Account& account);
    void openAddRoot();
    // Opens an account form and, back from it, selects the account it saved.
    QCoro::Task<> pushForm(QString location, QVariant extra, std::optional<qint64> edited);
    QCoro::Task<> confirmDelete(Account account);
    std::optional<Account> selected() const;
    std::set<qint64> shownIds() const;

    ProviderContainer& m_container;
    bool m_skipped = false;
    QStackedWidget* m_body = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_errorHost = nullptr;
    QWidget* m_setupHost = nullptr;
    QWidget* m_treeHost = nullptr;
    QTreeView* m_tree = nullptr;
    AccountTreeModel* m_model = nullptr;
    QToolButton* m_ledger = nullptr;
    QToolButton* m_edit = nullptr;
    QToolButton* m_addChild = nullptr;
    QToolButton* m_delete = nullptr;
    QLabel* m_selectedName = nullptr;
    Subscription m_subscription;
};

} // namespace orvane
