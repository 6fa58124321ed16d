/*
 * Lists the treasury accounts held by a shared controller and opens the form, the transaction
 * sheet or a row menu for them. The page listens to the controller and passes what it gets to
 * render(), which picks between rows, loading, error and empty view; m_loading is the page's own
 * part in that choice. A zero timer starts the first reload() once control is back in the event
 * loop, and the records view's reload action takes the same path after setting m_loading.
 */
#include "features/treasury/treasury_account_list_page.h"

#include "features/treasury/manual_treasury_transaction_sheet.h"
#include "features/treasury/treasury_account_list_rows.h"
#include "nav/routes.h"
#include "platform/async/guarded.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "treasury/treasury_account_display.h"
#include "treasury/treasury_account_list_controller.h"
#include "treasury/treasury_providers.h"
#include "widgets/empty_state_view.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/kit/paged_records.h"
#include "widgets/material_icons.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/paged_list_view.h"
#include "widgets/responsive_layout.h"
#include "widgets/router_entry.h"
#include "widgets/theme_application.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace orvane {

TreasuryAccountListPage::TreasuryAccountListPage(ProviderContainer& container, bool rootTab,
                                                 QWidget* parent)
    : QWidget(parent), m_container(container)
{
    setObjectName(QStringLiteral("treasury-account-list-page"));
    auto* outer = bareColumn(this, 0);
    auto* bar =
        new OrvaneSubPageAppBar(rootTab ? kTitle : kRouteTitle,
                                rootTab ? nullptr : m_container.read(routerProvider).get(), this);
    // The primary action sits in the header at its natural width.
    auto* add = new QPushButton(kAddText, bar);
    add->setObjectName(kAddKey);
    add->setIcon(materialIcon(QStringLiteral("add"), currentOrvaneTheme().scheme.onPrimary, 18));
    connect(add, &QPushButton::clicked, this, [this] { openNew(); });
    bar->addAction(add);
    outer->addWidget(bar);

    auto* main = new QWidget;
    auto* mainColumn = new QVBoxLayout(main);
    mainColumn->setContentsMargins(12, 12, 12, 0);
    auto* model = TreasuryAccountRowDelegate::makeModel(nullptr);
    m_records = new PagedRecords<TreasuryAccount>(kKeys.scrolling(24), model,
                                                  TreasuryAccountRowDelegate::make(*model), main);
    m_records->setEmptyView(new EmptyStateView(QStringLiteral("account_balance_wallet_outlined"),
                                               kEmptyText, kAddText, [this] { openNew(); }));
    listView()->setAccessibleName(rootTab ? kTitle : kRouteTitle);
    m_records->setActions(
        [this] {
            // Set and drawn before the task starts, so an empty or failed list turns to the
            // loading view at once instead of keeping the old error on screen.
            m_loading = true;
            render(m_container.read(treasuryAccountListControllerProvider));
            runDetached(reload());
        },
        {}, [this](int row) { openEdit(m_records->item(row)); });
    connect(listView(), &PagedListView::buttonPressed, this,
            [this](const QModelIndex& index, const QString& button, const QRect& anchor) {
                // A copy, because the reference returned for a row need not survive a refresh of
                // the list while a form or sheet is open.
                const TreasuryAccount account = m_records->item(index.row());
                if (button == TreasuryAccountRowDelegate::kEditButton)
                    openEdit(account);
                else if (button == TreasuryAccountRowDelegate::kTransactionButton)
                    runDetached(openTransaction(account));
                else if (button == TreasuryAccountRowDelegate::kMenuButton)
                    openRowMenu(account, anchor);
            });
    mainColumn->addWidget(m_records, 1);
    auto* center = new ResponsiveCenter(main, kMaxWidth, this);
    // Table rows take the width that cards would leave empty.
    center->setExpandedMaxWidth(kTableListWidth);
    outer->addWidget(center, 1);

    // Fires at once, so m_records has to exist by now. m_loading starts as true, which makes an
    // empty first list show as loading rather than as having no accounts.
    m_subscription = m_container.listen(
        treasuryAccountListControllerProvider,
        [this](const auto&, const TreasuryAccountList& list) { render(list); },
        FireImmediately::yes);
    // Right after the page is made, never inside its constructor.
    QTimer::singleShot(0, this, [this] { runDetached(reload()); });
}

QCoro::Task<> TreasuryAccountListPage::reload()
{
    try {
        co_await guarded(
            this, m_container.read(treasuryAccountListControllerProvider.notifier()).reload());
    } catch (...) {
        // The controller holds what failed; the page shows it through the list.
    }
    // Changing m_loading notifies nobody, so the page draws itself again here. For a business
    // without accounts, this is the step from the loading view to the empty one.
    m_loading = false;
    render(m_container.read(treasuryAccountListControllerProvider));
}

PagedListView* TreasuryAccountListPage::listView() const
{
    return m_records->list();
}

// Rows win over everything else: with accounts at hand, neither a running reload nor a load error
// replaces them. Without accounts, loading comes first, then the error, then the empty view. The
// error is dereferenced safely because the outer condition leaves it as the one remaining reason.
void TreasuryAccountListPage::render(const TreasuryAccountList& list)
{
    // A list that failed to load is not an empty one: no first account is asked for.
    if (list.accounts.empty() && (m_loading || list.loadError)) {
        m_records->model()->setItems({});
        if (m_loading)
            m_records->showLoading();
        else
            m_records->showError(*list.loadError);
        return;
    }
    m_records->show(PagedItems<TreasuryAccount>(list.accounts), false, false);
}

// The menu is made for one showing and deletes itself on closing. Its actions hold their own copy
// of the account, since the list may be refreshed while the menu is open.
void TreasuryAccountListPage::openRowMenu(const TreasuryAccount& account, const QRect& anchor)
{
    auto* menu = new QMenu(listView());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QColor ink = currentOrvaneTheme().scheme.onSurfaceVariant;
    QAction* edit =
        menu->addAction(materialIcon(QStringLiteral("edit"), ink, 20), QStringLiteral("ویرایش"));
    edit->setObjectName(QStringLiteral("treasury-account-menu-edit-%1").arg(account.id));
    connect(edit, &QAction::triggered, this, [this, account] { openEdit(account); });
    QAction* transaction = menu->addAction(materialIcon(QStringLiteral("swap_vert"), ink, 20),
                                           QStringLiteral("ثبت تراکنش"));
    transaction->setObjectName(
        QStringLiteral("treasury-account-menu-transaction-%1").arg(account.id));
    // Matches the row's own transaction button, which is also unavailable for an inactive account.
    transaction->setEnabled(account.isActive);
    connect(transaction, &QAction::triggered, this,
            [this, account] { runDetached(openTransaction(account)); });
    listView()->popupRowMenu(menu, anchor);
}

void TreasuryAccountListPage::openNew()
{
    runDetached(m_container.read(routerProvider)->push(routes::kTreasuryAccountNew));
}

// The id goes into the route and the account travels along as the route's extra value, so the
// receiver can be given the record itself.
void TreasuryAccountListPage::openEdit(const TreasuryAccount& account)
{
    runDetached(m_container.read(routerProvider)
                    ->push(routes::withId(routes::kTreasuryAccountEdit, account.id),
                           QVariant::fromValue(account)));
}

// Takes the account by value so the coroutine frame owns it; a reference could dangle once the
// task is suspended and the caller has returned.
QCoro::Task<> TreasuryAccountListPage::openTransaction(TreasuryAccount account)
{
    try {
        co_await guarded(this,
                         showManualTreasuryTransactionSheet(this, m_container, std::move(account)));
    } catch (...) {
        // Nobody awaits this task; the sheet reports its own failures.
    }
}

} // namespace orvane
