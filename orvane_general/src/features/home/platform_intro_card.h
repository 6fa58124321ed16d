#pragma once

// The home page's card introducing the program on the user's other devices.

#include "handoff/app_platform.h"
#include "widgets/home_card_parts.h"

namespace orvane {

class PlatformIntroCard : public HomeNoticeCard
{
    Q_OBJECT

public:
    static inline const QString kKey = QStringLiteral("platform-intro-card");
    static inline const QString kOpenKey = QStringLiteral("platform-intro-open");
    static inline const QString kDismissKey = QStringLiteral("platform-intro-dismiss");
    // The text for the running platform; empty for an unknown one.
    static QString textFor(AppPlatform platform);

    explicit PlatformIntroCard(ProviderContainer& container, QWidget* parent = nullptr);

protected:
    SoftCard* build() override;

private:
    std::vector<Subscription> m_subscriptions;
};

} // namespace orvane
