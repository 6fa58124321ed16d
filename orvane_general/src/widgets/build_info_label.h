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

    // Lays the label's text out once on a worker thread, so that the label on the sign-in page
    // finds what stands in for its families already worked out: none of them is usually
    // installed, and fontconfig's sorted fallbacks for them (which Qt keeps for the whole
    // process) took the page's first build a few milliseconds on the GUI thread.
    static void prepareFont(ProviderContainer& container);

private:
    Subscription m_subscription;
};

} // namespace orvane
