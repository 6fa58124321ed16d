#pragma once

// The appearance menu: follow the system, light or dark.

#include "platform/providers/providers.h"
#include "theme/theme_mode_controller.h"

#include <QPointer>
#include <QToolButton>

class QMenu;

namespace orvane {

class ThemeModeMenuButton : public QToolButton
{
    Q_OBJECT

public:
    static inline const QString kObjectName = QStringLiteral("theme-mode-menu-button");
    static inline const QString kOptionPrefix = QStringLiteral("theme-mode-option-");
    static inline const QString kTooltip = QStringLiteral("ظاهر برنامه");

    explicit ThemeModeMenuButton(ProviderContainer& container, QWidget* parent = nullptr);

    // The open menu, or null.
    QMenu* menu() const { return m_menu; }

private:
    void openMenu();
    void choose(ThemeMode mode);
    void refreshIcon();

    ProviderContainer& m_container;
    Subscription m_subscription;
    ThemeMode m_mode = ThemeMode::system;
    // Cleared when the menu closes itself; a handler of its destroyed signal would run while this
    // button is being destroyed, since the menu is its child.
    QPointer<QMenu> m_menu;
};

} // namespace orvane
