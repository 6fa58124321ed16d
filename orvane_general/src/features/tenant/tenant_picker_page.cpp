#include "features/tenant/tenant_picker_page.h"

#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "nav/routes.h"
#include "platform/async/guarded.h"
#include "platform/router/pop_guard.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "widgets/kit/event_hook.h"
#include "widgets/paged_list_view.h"
#include "widgets/router_entry.h"
#include "widgets/sign_out_question.h"
#include "widgets/theme_application.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include <vector>

namespace orvane {

TenantPickerPage::TenantPickerPage(ProviderContainer& container, QWidget* parent)
    : DetailPage(container, kTitle, parent)
{
    // On wide windows the cards stay a list's width, centred, rather than spanning the window.
    const int margin = int(orvaneTokens().spaceLg);
    QScrollArea* scroll =
        columnFace({}, kListMaxWidth,
                   QMargins(margin, margin, margin, margin - TenantRowDelegate::kCardGap), 0);
    QVBoxLayout* column = faceColumn(scroll);
    m_list = new PagedListView(scroll->widget());
    m_list->setObjectName(kListKey);
    m_list->setAccessibleName(kTitle);
    m_list->setFitsRows(true);
    m_rows = TenantRowDelegate::makeModel(m_list);
    m_list->setModel(m_rows);
    m_list->setItemDelegate(TenantRowDelegate::make(*m_rows, m_list));
    connect(m_list, &PagedListView::rowChosen, this, [this](const QModelIndex& index) {
        if (!m_switching && index.isValid())
            runDetached(switchTo(m_rows->item(index.row()).id));
    });
    column->addWidget(m_list);
    column->addStretch(1);
    showBody(scroll);
    // The page opens on the active business's row, else on the first, so Enter chooses at once.
    setFocusProxy(m_list);

    // Right after signing in nothing lies behind the picker: its way back is signing out.
    setWayOut(this, [this] { runDetached(askToSignOut(this, m_container)); });

    m_subscription = m_container.listen(
        authControllerProvider, [this](const auto&, const AuthState& next) { showState(next); });
    showState(m_container.read(authControllerProvider));
    onPaletteChange(this, [this] { m_list->viewport()->update(); });
}

void TenantPickerPage::showState(const AuthState& state)
{
    std::vector<TenantChoice> choices;
    if (const auto* signedIn = std::get_if<AuthAuthenticated>(&state)) {
        for (const Tenant& tenant : signedIn->tenants)
            choices.push_back(
                {tenant.id, tenant.name, tenant.role, signedIn->activeTenantId == tenant.id});
    }
    const bool startedOver = m_rows->setItems(PagedItems<TenantChoice>(choices));
    if (!startedOver && m_list->currentIndex().isValid())
        return;
    int current = 0;
    for (size_t i = 0; i < choices.size(); ++i)
        if (choices[i].active)
            current = int(i);
    if (!choices.empty())
        m_list->setCurrentIndex(m_rows->index(current));
}

QCoro::Task<> TenantPickerPage::switchTo(qint64 tenantId)
{
    if (m_switching)
        co_return;
    m_switching = true;
    bool switched = false;
    try {
        co_await guarded(
            this, m_container.read(authControllerProvider.notifier()).switchTenant(tenantId));
        switched = activeTenantIdOf(m_container.read(authControllerProvider)) == tenantId;
    } catch (...) {
        // A failed switch leaves the session as it was; the picker says nothing.
    }
    m_switching = false;
    // Chosen: the picker has done its work, and the pages under it were of the other business.
    if (switched)
        m_container.read(routerProvider)->go(routes::kHome);
}

} // namespace orvane
