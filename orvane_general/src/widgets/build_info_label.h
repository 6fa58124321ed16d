#pragma once

// The build label at the foot of the sign-in screen and the invoicing settings page.

#include "platform/providers/providers.h"

#include <QLabel>

namespace orvane {

class BuildInfoLabel : public QLabel
{
    Q_OBJECT

public:
    static inline const QString kObjectName = QStringLiteral("build-info-label");
    static inline const QString kAccessiblePrefix = QStringLiteral("نسخه برنامه: ");

    explicit BuildInfoLabel(ProviderContainer& container, QWidget* parent = nullptr);

private:
    Subscription m_subscription;
};

} // namespace orvane
