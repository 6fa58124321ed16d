#pragma once

// The text button at the foot of the settings list that leads to the downloads page; while an
// update is offered or required it says so, with a small dot in the error colour.

#include "platform/providers/providers.h"

#include <QPushButton>
#include <QString>

namespace orvane {

class UpdateAvailableLink : public QPushButton
{
    Q_OBJECT

public:
    static inline const QString kObjectName = QStringLiteral("settings-app-versions-link");
    static inline const QString kUpdateText = QStringLiteral(
        "نسخه‌ی جدید آماده است — دانلود و نسخه‌ها");
    static inline const QString kPlainText = QStringLiteral("دانلود و نسخه‌ها");

    // The container must outlive the link.
    explicit UpdateAvailableLink(ProviderContainer& container, QWidget* parent = nullptr);

    bool showsUpdate() const { return m_updateAvailable; }

private:
    void render(bool updateAvailable);

    ProviderContainer& m_container;
    bool m_updateAvailable = false;
    Subscription m_subscription;
};

} // namespace orvane
