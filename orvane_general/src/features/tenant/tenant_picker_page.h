#pragma once

// The business picker: the signed-in user's businesses as cards, the active one marked. A tap
// switches the active business through the session and, once it is switched, closes onto
// "/home"; a failed switch stays here. While a switch runs the cards take no taps.

#include "auth/auth_state.h"
#include "platform/providers/providers.h"
#include "widgets/kit/detail_page.h"

#include <QCoro/QCoroTask>

class QVBoxLayout;

namespace orvane {

class TenantPickerPage : public DetailPage
{
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("انتخاب کسب‌وکار");
    // The cards keep at most this width, centred, on wide windows.
    static constexpr int kListMaxWidth = 720;
    // A card is "tenant-card-<id>"; the check mark on the active one "tenant-active-mark".
    static QString cardKey(qint64 tenantId);
    static inline const QString kActiveMarkKey = QStringLiteral("tenant-active-mark");

    explicit TenantPickerPage(ProviderContainer& container, QWidget* parent = nullptr);

    // A switch started here is running; the cards take no taps meanwhile.
    bool isSwitching() const { return m_switching; }

private:
    void showState(const AuthState& state);
    QCoro::Task<> switchTo(qint64 tenantId);

    Subscription m_subscription;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_rows = nullptr;
    bool m_switching = false;
};

} // namespace orvane
