#pragma once

// The user's menu: their own pages, the switch between the business and the accounting view,
// and sign-out.

#include "platform/providers/providers.h"
#include "preferences/models/user_preferences.h"
#include "widgets/sign_out_question.h"

#include <QCoro/QCoroTask>
#include <QMenu>
#include <QPointer>
#include <QToolButton>

#include <optional>
#include <vector>

namespace orvane {

// What decides the entries of the menu.
struct AccountMenuInputs
{
    std::optional<UserPreferences> preferences{}; // only when loaded
    int portalAccountCount = 0;                   // 0 while it loads or failed
    bool cardTerminal = false;                    // false until the check answers true
    bool updateAvailable = false;                 // an update offered or required
};

struct AccountMenuEntry
{
    QString value; // what a selection dispatches on
    QString key;   // the row's object name
    QString label;
    QString icon;
    bool danger = false; // label and icon in the error colour
    bool badge = false;  // a dot on the icon

    friend bool operator==(const AccountMenuEntry&, const AccountMenuEntry&) = default;
};

// The entries shown for these inputs, in menu order. Permissions are asked of the loaded
// preferences only: while they load or after they failed, entries that need one stay hidden.
std::vector<AccountMenuEntry> accountMenuEntries(const AccountMenuInputs& inputs);

class AccountMenuButton : public QToolButton
{
    Q_OBJECT

public:
    static inline const QString kObjectName = QStringLiteral("account-menu-button");
    static inline const QString kMenuObjectName = QStringLiteral("account-menu");
    static inline const QString kTooltip = QStringLiteral("حساب کاربری");
    // The sign-out question's keys and texts (SignOutQuestion).
    static inline const QString kDialogObjectName = SignOutQuestion::kDialogObjectName;
    static inline const QString kConfirmObjectName = SignOutQuestion::kConfirmObjectName;
    static inline const QString kCancelObjectName = SignOutQuestion::kCancelObjectName;
    static inline const QString kDialogTitle = SignOutQuestion::kTitle;
    static inline const QString kDialogText = SignOutQuestion::kText;
    static inline const QString kCancelLabel = SignOutQuestion::kCancelLabel;
    static inline const QString kConfirmLabel = SignOutQuestion::kConfirmLabel;

    // The container must outlive the button.
    explicit AccountMenuButton(ProviderContainer& container, QWidget* parent = nullptr);

    // What the menu would show if it opened now.
    AccountMenuInputs currentInputs() const;
    // Opens the menu below the button (a click does the same).
    void openMenu();
    // The open menu, or none.
    QMenu* menu() const { return m_menu; }
    // Runs the entry `value` as a selection does.
    void select(const QString& value);

private:
    void refreshIcon();

    ProviderContainer& m_container;
    std::optional<UserPreferences> m_preferences;
    Subscription m_preferencesSubscription;
    // Keeps the count alive and running from the moment the button exists.
    Subscription m_portalSubscription;
    QPointer<QMenu> m_menu;
};

} // namespace orvane
