#pragma once

// The sales screen at "/invoices": sales invoices and sales returns in two tabs, each an
// InvoiceListView, with a button in the header that starts a new one of the tab's kind. The view is
// one filterable, endlessly scrolling list of one invoice type; the list, its filters and its
// pages live in the list controller of that type, which outlives the view.

#include "features/invoicing/invoice_tabs_page.h"
#include "invoicing/invoice_list_state.h"
#include "invoicing/models/invoice.h"
#include "platform/providers/providers.h"
#include "platform/time/clock.h"
#include "widgets/kit/paged_records.h"
#include "widgets/list_states.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QWidget>

#include <optional>

class QProgressBar;
class QVBoxLayout;

namespace orvane {

class CatalogChip;
class InvoiceListController;
class ListSearchBar;
class PagedListFooter;
template<typename Item> class PagedRowsModel;

// The list controller serving a type: purchases, purchase returns and sales returns have their
// own; sales and unknown share the sales list.
InvoiceListController& invoiceListControllerFor(ProviderContainer& container, InvoiceType type);
InvoiceListState invoiceListStateFor(ProviderContainer& container, InvoiceType type);
Subscription listenToInvoiceList(ProviderContainer& container, InvoiceType type,
                                 std::function<void(const InvoiceListState&)> onChange);

// True only when the user chose "حذف"; `partyName` may be empty.
QCoro::Task<bool> confirmDeleteDraftInvoice(QWidget* anchor, QString partyName);

class InvoiceListView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kBottomPadding = 24;
    static inline const QString kRefreshingKey = QStringLiteral("invoice-list-refreshing");
    static inline const PagedListKeys kKeys{QStringLiteral("invoice-list")};
    static inline const QString kAllChipKey = QStringLiteral("invoice-filter-all");
    static inline const QString kOverdueChipKey = QStringLiteral("invoice-filter-overdue");
    static inline const QString kFilteredEmptyText =
        QStringLiteral("فاکتوری با این فیلتر پیدا نشد.");

    // "invoice-filter-status-<wire value>".
    static QString statusChipKey(InvoiceStatus status);
    // The menu entries of a row: "invoice-action-<edit|delete|cancel|erase>-<id>".
    static QString actionKey(const QString& action, qint64 id);
    // The search field's label for the type.
    static QString searchLabel(InvoiceType type);
    // The empty list's message when nothing filters it.
    static QString emptyText(InvoiceType type);

    InvoiceListView(ProviderContainer& container, InvoiceType type, bool overdueOnly,
                    QWidget* parent = nullptr);
    ~InvoiceListView() override;

    InvoiceType type() const { return m_type; }
    // The view's own filters, as its chips, search field and date row show them.
    std::optional<InvoiceStatus> status() const { return m_status; }
    bool overdueOnly() const { return m_overdueOnly; }
    bool hasQuery() const { return m_hasQuery; }
    std::optional<QDate> from() const { return m_from; }
    std::optional<QDate> to() const { return m_to; }
    bool isRefreshing() const { return m_refreshing; }
    // Until the overdue flag has reached the controller, or the kept list has been refreshed.
    bool isOpening() const { return !m_opened; }
    ListSearchBar* searchBar() const { return m_search; }
    PagedListView* listView() const;
    // Opens the row menu of the invoice, as pressing its button does.
    void openMenuOf(qint64 id);

private:
    InvoiceListController& controller();
    QCoro::Task<> open();
    void buildChips(QVBoxLayout* column);
    void refreshChips();
    void followList();
    void showState(const InvoiceListState& state);
    QWidget* emptyView();
    bool isFiltered() const;

    void chooseStatus(std::optional<InvoiceStatus> status);
    void chooseOverdue();
    void searchFor(const QString& text);
    void chooseRange(std::optional<QDate> from, std::optional<QDate> to);

    void openRowMenu(const Invoice& invoice, const QRect& anchor);
    void openDetail(const Invoice& invoice);
    QCoro::Task<> edit(Invoice invoice);
    QCoro::Task<> deleteDraft(Invoice invoice);

    ProviderContainer& m_container;
    Clock& m_clock;
    InvoiceType m_type;
    bool m_overdueOnly;
    std::optional<InvoiceStatus> m_status;
    std::optional<QDate> m_from;
    std::optional<QDate> m_to;
    bool m_hasQuery = false;
    // The search text last passed on to the list, trimmed; none for a blank one.
    std::optional<QString> m_query;
    bool m_refreshing = false;
    bool m_opened = false;
    Subscription m_subscription;

    QProgressBar* m_refreshBar = nullptr;
    ListSearchBar* m_search = nullptr;
    CatalogChip* m_allChip = nullptr;
    CatalogChip* m_overdueChip = nullptr;
    std::vector<std::pair<InvoiceStatus, CatalogChip*>> m_statusChips;
    PagedRecords<Invoice>* m_records = nullptr;
};

class InvoiceListPage : public InvoiceTabsPage
{
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("فروش");
    static inline const QString kTabsKey = QStringLiteral("sales-tabs");
    static inline const QString kInvoicesTabKey = QStringLiteral("sales-tab-invoices");
    static inline const QString kReturnsTabKey = QStringLiteral("sales-tab-returns");
    static inline const QString kAddKey = QStringLiteral("sales-add-button");

    // The route's query: "overdue=1"; "tab=returns" as for every tabbed list.
    static bool overdueFromLocation(const QString& location);

    InvoiceListPage(ProviderContainer& container, bool overdueOnly = false, int initialTab = 0,
                    QWidget* parent = nullptr);
};

} // namespace orvane
