#include "widgets/theme_mode_menu_button.h"

#include "platform/ui/popup_placement.h"
#include "theme/theme_providers.h"
#include "widgets/kit/event_hook.h"
#include "widgets/kit/menu_action_row.h"
#include "widgets/material_icons.h"
#include "widgets/theme_application.h"

#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QWidgetAction>

#include <QCoro/QCoroTask>

namespace orvane {
namespace {

constexpr int kCheckSize = 18;

// One row of the menu: icon, label, and a check mark at the far end for the current mode.
class ThemeOptionRow : public MenuActionRow
{
public:
    ThemeOptionRow(const ThemeOption& option, bool current, QWidgetAction* action)
        : MenuActionRow(action, ThemeModeMenuButton::kOptionPrefix + themeModeName(option.mode),
                        option.label, 200, qRound(currentOrvaneTheme().tokens.spaceMd))
    {
        const OrvaneTheme& theme = currentOrvaneTheme();
        const QColor color = current ? theme.scheme.primary : theme.scheme.onSurface;
        addIcon(materialIcon(option.icon, color, kIconSize).pixmap(kIconSize),
                QStringLiteral("theme-mode-option-icon"));
        addLabel(option.label, QStringLiteral("theme-mode-option-label"), color, current);

        if (current) {
            auto* check = new QLabel;
            check->setObjectName(QStringLiteral("theme-mode-option-check"));
            check->setPixmap(materialIcon(QStringLiteral("check"), theme.scheme.primary, kCheckSize)
                                 .pixmap(kCheckSize));
            row()->addWidget(check);
        }
    }
};

} // namespace

ThemeModeMenuButton::ThemeModeMenuButton(ProviderContainer& container, QWidget* parent)
    : QToolButton(parent), m_container(container)
{
    setUpMenuButton(this, kObjectName, kTooltip);
    // The menu opens with popup(): QToolButton's own menu would run a nested event loop.
    connect(this, &QToolButton::clicked, this, &ThemeModeMenuButton::openMenu);
    m_subscription = m_container.listen(
        themeModeControllerProvider,
        [this](const auto&, ThemeMode mode) {
            m_mode = mode;
            refreshIcon();
        },
        FireImmediately::yes);
    onChanges(this, {QEvent::PaletteChange, QEvent::StyleChange}, [this] { refreshIcon(); });
}

void ThemeModeMenuButton::refreshIcon()
{
    setIcon(materialIcon(themeOptionFor(m_mode).icon, currentOrvaneTheme().scheme.onSurfaceVariant,
                         kMenuButtonIconSize));
}

void ThemeModeMenuButton::openMenu()
{
    delete m_menu;
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("theme-mode-menu"));
    m_menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const ThemeOption& option : themeOptions()) {
        auto* action = new QWidgetAction(m_menu);
        action->setObjectName(kOptionPrefix + themeModeName(option.mode));
        action->setText(option.label);
        action->setDefaultWidget(new ThemeOptionRow(option, option.mode == m_mode, action));
        connect(action, &QAction::triggered, this, [this, mode = option.mode] {
            if (m_menu)
                m_menu->close();
            choose(mode);
        });
        m_menu->addAction(action);
    }
    // Below the button, inside the window whichever edge of it the button sits at.
    popupBelow(m_menu, this);
}

void ThemeModeMenuButton::choose(ThemeMode mode)
{
    // Nobody awaits this; the store's failures are the controller's to swallow.
    [](ThemeModeController& controller, ThemeMode chosen) -> QCoro::Task<> {
        try {
            co_await controller.setThemeMode(chosen);
        } catch (...) {
        }
    }(m_container.read(themeModeControllerProvider.notifier()), mode);
}

} // namespace orvane
