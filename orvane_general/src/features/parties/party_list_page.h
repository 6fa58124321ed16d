#pragma once

// The parties at "/parties": the business's customers and suppliers page by page, searched,
// sorted and filtered by type, balance and activity; each row opens the party, edits it or
// deletes it (deactivating it instead when the server refuses). The list, its filters and its
// pages live in the party list controller for the whole session: this page drives it, keeps a
// copy of its filters for the chips and draws its state.

#include "parties/models/party_filters.h"
#include "parties/party_list_controller.h"
#include "platform/providers/providers.h"
#include "widgets/kit/filter_chips.h"
#include "widgets/kit/paged_records.h"
#include "widgets/kit/record_key.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <vector>

class QAction;
class QLineEdit;
class QMenu;
class QToolButton;
class QVBoxLayout;

namespace orvane {

class CatalogChip;
class ResponsiveCenter;

class PartyListPage : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("طرف‌حساب‌ها");

    static inline const QString kPortalInviteKey = QStringLiteral("party-list-portal-invite");
    static inline const QString kAddKey = QStringLiteral("party-list-add-button");
    static inline const QString kSearchKey = QStringLiteral("party-search-field");
    static inline const QString kSearchClearKey = QStringLiteral("party-search-clear");
    static inline const QString kSortKey = QStringLiteral("party-sort-button");
    static inline const QString kSortDefaultKey = QStringLiteral("party-sort-default");
    static inline const QString kTypeAllKey = QStringLiteral("party-type-chip-all");
    static inline const QString kBalanceAllKey = QStringLiteral("party-balance-chip-all");
    static inline const PagedListKeys kKeys{QStringLiteral("party-list")};

    static inline const QString kEmptyText =
        QStringLiteral("هنوز طرف‌حسابی ثبت نشده است.");
    static inline const QString kNoMatchText = QStringLiteral(
        "طرف‌حسابی با این جستجو یا فیلتر پیدا نشد.");
    static inline const QString kClearFiltersText = QStringLiteral("پاک کردن فیلترها");
    static inline const QString kAddText = QStringLiteral("طرف‌حساب جدید");

    static QString sortKey(PartySort sort, PartySortDirection direction);
    static QString typeChipKey(PartyType type);
    static QString balanceChipKey(PartyBalanceFilter balance);
    static QString activeChipKey(PartyActiveFilter active);
    // Per party: "party-row-<id>" and the keys of its parts (PagedListView::kPartKeysRole).
    static constexpr RecordKey rowKey{"party-row-%1"};
    static constexpr RecordKey inactiveKey{"party-inactive-%1"};
    static constexpr RecordKey editKey{"party-edit-%1"};
    static constexpr RecordKey deleteKey{"party-delete-%1"};
    static constexpr RecordKey balanceKey{"party-balance-%1"};

    explicit PartyListPage(ProviderContainer& container, QWidget* parent = nullptr);
    ~PartyListPage() override;

    // The page's copy of the list's filters, as the chips and the sort menu show them.
    const PartyFilters& filters() const { return m_filters; }
    // The sort menu (made with the page; shown by its button).
    QMenu* sortMenu() const { return m_sortMenu; }

private:
    QWidget* buildFilterBar();

    void showListState(const PartyListState& state);
    void refreshChips();
    void refreshEmptyView();
    bool isFiltered() const;
    bool hasChipFilter() const;
    void openRowMenu(const Party& party, const QRect& anchor);

    void onSearch(const QString& text);
    void onType(std::optional<PartyType> type);
    void onBalance(std::optional<PartyBalanceFilter> balance);
    void onActive(PartyActiveFilter active);
    void onSort(std::optional<PartySort> sort, PartySortDirection direction);
    void clearFilters();
    // Takes `change` in the page's copy of the filters and its chips, then runs `request`.
    void changeFilters(const PartyFiltersChange& change,
                       const std::function<QCoro::Task<>()>& request);

    void openNew();
    void openParty(const Party& party);
    void openEdit(const Party& party);
    QCoro::Task<> deleteParty(Party party);

    PartyListController& list();

    ProviderContainer& m_container;
    PartyFilters m_filters;
    Subscription m_listSubscription;

    QLineEdit* m_search = nullptr;
    QToolButton* m_searchClear = nullptr;
    QToolButton* m_sortButton = nullptr;
    QMenu* m_sortMenu = nullptr;
    std::vector<std::pair<QAction*, std::pair<std::optional<PartySort>, PartySortDirection>>>
        m_sortEntries;
    FilterChips<PartyType> m_typeChips;
    FilterChips<PartyBalanceFilter> m_balanceChips;
    FilterChips<PartyActiveFilter> m_activeChips;
    PagedRecords<Party>* m_records = nullptr;
    PagedListView* m_list = nullptr;
};

} // namespace orvane
