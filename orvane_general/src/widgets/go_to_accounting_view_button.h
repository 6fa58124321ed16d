#pragma once

// The way from a business-view notice to the accounting view: switches the app view and tells
// the outcome in the window's snack bar.

#include "platform/providers/providers.h"

#include <QPushButton>

namespace orvane {

class GoToAccountingViewButton : public QPushButton
{
    Q_OBJECT

public:
    static inline const QString kObjectName = QStringLiteral("go-to-accounting-view-button");
    static inline const QString kLabel = QStringLiteral("رفتن به نمای حسابداری");

    // The container must outlive the button.
    explicit GoToAccountingViewButton(ProviderContainer& container, QWidget* parent = nullptr);

private:
    void press();
    void refreshIcon();

    ProviderContainer& m_container;
};

} // namespace orvane
