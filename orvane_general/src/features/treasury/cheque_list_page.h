#pragma once

// The business's cheques at "/cheques": the cheques close to their due date, a search with a due
// range, direction and status chips and the filtered list, paged as it scrolls. The main list and
// its filter live in the cheque list controller for the session; the page keeps a copy of the
// filter for its chips and the empty view.

#include "platform/providers/providers.h"
#include "treasury/cheque_list_controller.h"
#include "widgets/kit/filter_chips.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace orvane {

class CatalogChip;
class Clock;
class ListSearchBar;
class PagedListView;
class SoftCard;
class ChequeTileDelegate;
template<typename Item> class PagedRowsModel;
template<typename Item> class PagedRecords;

class ChequeListPage : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("چک‌ها");
    static constexpr int kDueSoonCollapsed = 5;

    static inline const QString kAddKey = QStringLiteral("cheque-list-add-button");
    static inline const QString kListKey = QStringLiteral("cheque-list");
    static inline const QString kLoadingKey = QStringLiteral("cheque-list-loading");
    static inline const QString kFooterKey = QStringLiteral("paged-list-load-more");
    static inline const QString kDueSoonKey = QStringLiteral("cheque-due-soon-section");
    static inline const QString kDueSoonListKey = QStringLiteral("cheque-due-soon-list");
    static inline const QString kDueSoonToggleKey = QStringLiteral("cheque-due-soon-toggle");
    static inline const QString kDirectionAllKey = QStringLiteral("cheque-direction-chip-all");
    static inline const QString kStatusAllKey = QStringLiteral("cheque-status-chip-all");

    static inline const QString kAddText = QStringLiteral("ثبت چک");
    static inline const QString kEmptyText = QStringLiteral("هنوز چکی ثبت نشده است.");
    static inline const QString kNoMatchText = QStringLiteral("چکی با این فیلتر پیدا نشد.");
    static inline const QString kSearchLabel =
        QStringLiteral("جستجوی شماره چک، صیاد یا نام طرف‌حساب");

    static QString directionChipKey(ChequeDirection direction);
    static QString statusChipKey(ChequeStatus status);

    explicit ChequeListPage(ProviderContainer& container, QWidget* parent = nullptr);
    ~ChequeListPage() override;

    const ChequeListQuery& filter() const { return m_filter; }
    bool isDueSoonExpanded() const { return m_dueSoonExpanded; }

    // Reloads the main list and the due-soon list side by side.
    QCoro::Task<> refresh();

private:
    QWidget* buildChips();
    void showListState(const ChequeListState& state);
    void showDueSoon();
    void refreshChips();
    void refreshEmptyView();
    bool isFiltered() const;

    void onDirectionSelected(std::optional<ChequeDirection> direction);
    void onStatusSelected(std::optional<ChequeStatus> status);
    void onRangeChanged(std::optional<QDate> from, std::optional<QDate> to);
    void onSearch(const QString& text);
    void openNew();
    void openCheque(qint64 id);

    ChequeListController& list();

    ProviderContainer& m_container;
    Clock& m_clock;
    ChequeListQuery m_filter;
    ChequeListQuery m_dueSoonQuery;
    bool m_dueSoonExpanded = false;
    Subscription m_listSubscription;
    Subscription m_dueSoonSubscription;
    Subscription m_moneySubscription;

    SoftCard* m_dueSoon = nullptr;
    PagedListView* m_dueSoonList = nullptr;
    PagedRowsModel<Cheque>* m_dueSoonRows = nullptr;
    ChequeTileDelegate* m_dueSoonDelegate = nullptr;
    QPushButton* m_dueSoonToggle = nullptr;
    ListSearchBar* m_search = nullptr;
    FilterChips<ChequeDirection> m_directionChips;
    FilterChips<ChequeStatus> m_statusChips;
    PagedRecords<Cheque>* m_records = nullptr;
    PagedListView* m_list = nullptr;
    ChequeTileDelegate* m_delegate = nullptr;
};

} // namespace orvane
