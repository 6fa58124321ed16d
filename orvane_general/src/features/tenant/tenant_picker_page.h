#pragma once

// The business picker: the signed-in user's businesses as painted cards, the active one marked.
// A click or Enter switches the active business through the session and, once it is switched,
// closes onto "/home"; a failed switch stays here. While a switch runs no row is chosen. With
// nowhere to go back to (right after signing in, before any business is chosen) its way back
// asks to sign out, as the shell's account menu does.

#include "auth/auth_state.h"
#include "features/tenant/tenant_rows.h"
#include "platform/providers/providers.h"
#include "widgets/kit/detail_page.h"

#include <QCoro/QCoroTask>

namespace orvane {

class PagedListView;

class TenantPickerPage : public DetailPage
{
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("انتخاب کسب‌وکار");
    static inline const QString kListKey = QStringLiteral("tenant-list");
    // The cards keep at most this width, centred, on wide windows.
    static constexpr int kListMaxWidth = 720;
    // A row is "tenant-card-<id>"; the check mark on the active one "tenant-active-mark".
    static QString cardKey(qint64 tenantId) { return TenantRowDelegate::key(tenantId); }
    static inline const QString kActiveMarkKey = TenantRowDelegate::kActiveMarkKey;

    explicit TenantPickerPage(ProviderContainer& container, QWidget* parent = nullptr);

    // A switch started here is running; no row is chosen meanwhile.
    bool isSwitching() const { return m_switching; }
    PagedListView* list() const { return m_list; }

private:
    void showState(const AuthState& state);
    QCoro::Task<> switchTo(qint64 tenantId);

    Subscription m_subscription;
    PagedListView* m_list = nullptr;
    TenantRowDelegate::Model* m_rows = nullptr;
    bool m_switching = false;
};

} // namespace orvane
