#pragma once

#include "accounting/journal_list_controller.h"
#include "formatting/money_format.h"
#include "platform/providers/providers.h"
#include "widgets/kit/record_key.h"
#include "widgets/paged_list_view.h"

#include <QWidget>

#include <memory>

class QPushButton;

namespace orvane {

class CatalogChip;
template<typename Item> class PagedRecords;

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
    // A row's texts beyond its title: the day, the number and the kind under it, and the total
    // in the business's unit.
    static constexpr int kSubtitleRole = PagedListView::kFirstFreeRole;
    static constexpr int kTotalRole = PagedListView::kFirstFreeRole + 1;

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
    PagedRecords<JournalEntry>* m_records = nullptr;
    // What the rows' totals are written in, shared with the rows.
    std::shared_ptr<MoneyFormatter> m_money;
    Subscription m_listSubscription;
    Subscription m_preferencesSubscription;
    Subscription m_moneySubscription;
};

} // namespace orvane
