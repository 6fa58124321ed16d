#pragma once

// The screen "/account": the sub-page header over the account view, centred.

#include "platform/providers/providers.h"

#include <QWidget>

namespace orvane {

class AccountView;

class AccountPage : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("حساب کاربری من");
    static constexpr int kMaxWidth = 560;

    explicit AccountPage(ProviderContainer& container, QWidget* parent = nullptr);

    AccountView* view() const { return m_view; }

private:
    AccountView* m_view = nullptr;
};

} // namespace orvane
