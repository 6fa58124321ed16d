#pragma once

// The home page's card introducing the program on the user's other devices.

#include "handoff/app_platform.h"
#include "platform/providers/providers.h"

#include <QWidget>

class QVBoxLayout;

namespace orvane {

class PlatformIntroCard : public QWidget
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
    void changeEvent(QEvent* event) override;

private:
    void render();

    ProviderContainer& m_container;
    std::vector<Subscription> m_subscriptions;
    QVBoxLayout* m_layout;
    QWidget* m_card = nullptr;
};

} // namespace orvane
