#include "features/tenant/tenant_picker_page.h"

#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "nav/routes.h"
#include "platform/async/guarded.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/kit/event_hook.h"
#include "widgets/layout_clearing.h"
#include "widgets/material_icons.h"
#include "widgets/router_entry.h"
#include "widgets/soft_card.h"
#include "widgets/theme_application.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvane {
namespace {

constexpr int kCheckSize = 24;

QWidget* tenantRow(const Tenant& tenant, bool active)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* row = new QWidget;
    QHBoxLayout* layout = bareRow(row, int(theme.tokens.spaceMd));

    auto* texts = new QVBoxLayout;
    texts->setSpacing(int(theme.tokens.spaceXs));
    auto* name = new QLabel(tenant.name, row);
    name->setFont(theme.font(TextRole::titleMedium));
    name->setWordWrap(true);
    texts->addWidget(name);
    auto* role = new QLabel(tenantRoleLabel(tenant.role), row);
    role->setProperty("orvaneTone", QStringLiteral("variant"));
    texts->addWidget(role);
    layout->addLayout(texts, 1);

    if (active) {
        auto* check = new QLabel(row);
        check->setObjectName(TenantPickerPage::kActiveMarkKey);
        check->setPixmap(
            materialIcon(QStringLiteral("check_circle"), theme.scheme.primary, kCheckSize)
                .pixmap(kCheckSize));
        check->setAccessibleName(QStringLiteral("کسب‌وکار فعال"));
        layout->addWidget(check, 0, Qt::AlignVCenter);
    }
    return row;
}

} // namespace

QString TenantPickerPage::cardKey(qint64 tenantId)
{
    return QStringLiteral("tenant-card-%1").arg(tenantId);
}

TenantPickerPage::TenantPickerPage(ProviderContainer& container, QWidget* parent)
    : DetailPage(container, kTitle, parent)
{
    // On wide windows the cards stay a list's width, centred, rather than spanning the window.
    const int margin = int(orvaneTokens().spaceLg);
    QScrollArea* scroll = columnFace({}, kListMaxWidth, QMargins(margin, margin, margin, margin),
                                     int(orvaneTokens().spaceMd));
    m_list = scroll->widget();
    m_rows = faceColumn(scroll);
    showBody(scroll);

    m_subscription = m_container.listen(
        authControllerProvider, [this](const auto&, const AuthState& next) { showState(next); });
    showState(m_container.read(authControllerProvider));
    onPaletteChange(this, [this] { showState(m_container.read(authControllerProvider)); });
}

void TenantPickerPage::showState(const AuthState& state)
{
    // Later, not now: the state may change inside a card's own tap.
    setFocusProxy(nullptr);
    clearLayout(m_rows);
    if (const auto* signedIn = std::get_if<AuthAuthenticated>(&state)) {
        for (const Tenant& tenant : signedIn->tenants) {
            const bool active = signedIn->activeTenantId == tenant.id;
            auto* card = new SoftCard(tenantRow(tenant, active), m_list);
            card->setObjectName(cardKey(tenant.id));
            card->setPadding(QMargins(16, 16, 16, 16));
            if (active) {
                const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
                card->setColor(overlayColor(currentOrvaneTheme().cardColor, scheme.primary, 0.08));
            }
            card->setAccessibleName(tenant.name);
            card->setEnabled(!m_switching);
            const qint64 id = tenant.id;
            card->setOnTap([this, id] { runDetached(switchTo(id)); });
            m_rows->addWidget(card);
            // The page opens on the active business's card, else on the first, so Enter
            // chooses at once.
            if (active || !focusProxy())
                setFocusProxy(card);
        }
    }
    m_rows->addStretch(1);
}

QCoro::Task<> TenantPickerPage::switchTo(qint64 tenantId)
{
    if (m_switching)
        co_return;
    m_switching = true;
    for (SoftCard* card : m_list->findChildren<SoftCard*>())
        card->setEnabled(false);
    bool switched = false;
    try {
        co_await guarded(
            this, m_container.read(authControllerProvider.notifier()).switchTenant(tenantId));
        switched = activeTenantIdOf(m_container.read(authControllerProvider)) == tenantId;
    } catch (...) {
        // A failed switch leaves the session as it was; the picker says nothing.
    }
    m_switching = false;
    for (SoftCard* card : m_list->findChildren<SoftCard*>())
        card->setEnabled(true);
    // Chosen: the picker has done its work, and the pages under it were of the other business.
    if (switched)
        m_container.read(routerProvider)->go(routes::kHome);
}

} // namespace orvane
