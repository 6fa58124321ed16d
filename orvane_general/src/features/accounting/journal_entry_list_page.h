#pragma once

#include "accounting/journal_list_controller.h"
#include "formatting/money_format.h"
#include "platform/providers/providers.h"
#include "widgets/kit/record_key.h"

#include <QAbstractListModel>
#include <QWidget>

class QPushButton;

namespace orvane {

class CatalogChip;
class ListStates;
class PagedListFooter;
class PagedListView;

// The journal's rows: appending a page inserts only its rows, so a long journal grows page by
// page without laying out what is already shown.
class JournalEntryModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        entryRole = Qt::UserRole + 16,
        // What the row shows under its title: the day, the number and the kind.
        subtitleRole,
        // The total with its unit, in the business's unit.
        totalRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The rows become `entries`: the new tail is inserted when the rows shown are its start.
    void show(const std::vector<JournalEntry>& entries);
    const JournalEntry& entry(int row) const { return m_entries[std::size_t(row)]; }
    // The rows' totals are written again in that unit.
    void setMoney(MoneyFormatter money);

private:
    std::vector<JournalEntry> m_entries;
    MoneyFormatter m_money;
};

// The journal: its entries page by page, filtered to manual ones on request; a click opens the
// entry sheet, which reverses a manual entry.
class JournalEntryListPage : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("اسناد حسابداری");
    static inline const QString kManualFilterKey = QStringLiteral("journal-manual-filter");
    static inline const QString kAddKey = QStringLiteral("journal-add-button");
    static inline const QString kLoadMoreKey = QStringLiteral("journal-load-more");
    static inline const QString kLoadMoreRetryKey = QStringLiteral("journal-load-more-retry");
    static inline const QString kListKey = QStringLiteral("journal-list");
    static inline const QString kLoadingKey = QStringLiteral("journal-loading");
    static inline const QString kErrorKey = QStringLiteral("journal-error");
    static inline const QString kEmptyKey = QStringLiteral("journal-empty");
    static constexpr RecordKey entryKey{"journal-entry-%1"};

    explicit JournalEntryListPage(ProviderContainer& container, QWidget* parent = nullptr);
    ~JournalEntryListPage() override;

    // Opens the sheet of the entry on that row (what a click or Enter does).
    void openEntry(int row);

private:
    JournalListController& list();
    void render(const JournalListState& state);
    void setMayManage(bool mayManage);
    QCoro::Task<> openForm();
    QCoro::Task<> showEntry(JournalEntry entry);

    ProviderContainer& m_container;
    bool m_mayManage = false;
    CatalogChip* m_manualChip = nullptr;
    QPushButton* m_add = nullptr;
    ListStates* m_states = nullptr;
    PagedListView* m_list = nullptr;
    JournalEntryModel* m_model = nullptr;
    PagedListFooter* m_footer = nullptr;
    Subscription m_listSubscription;
    Subscription m_preferencesSubscription;
    Subscription m_moneySubscription;
};

} // namespace orvane
