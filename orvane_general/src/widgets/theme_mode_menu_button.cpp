/*
 * Shows the current theme mode as a button's icon and offers the modes in a menu. A click builds a
 * new menu; releasing the mouse on a row triggers its action, which closes the menu and passes the
 * mode to choose. That method just asks the controller: m_mode and the icon change when the
 * provider's subscription reports a mode.
 */
#include "widgets/theme_mode_menu_button.h"

#include "platform/ui/popup_placement.h"
#include "theme/theme_providers.h"
#include "widgets/kit/event_hook.h"
#include "widgets/material_icons.h"
#include "widgets/theme_application.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWidgetAction>

#include <QCoro/QCoroTask>

namespace orvane {
namespace {

constexpr int kItemHeight = 48;
constexpr int kThemeMenuIconSize = 24;
constexpr int kCheckSize = 18;

// One row of the menu: icon, a gap of 12, the label, and a check mark at the far end for the
// current mode. Clicking it triggers its action.
class ThemeOptionRow : public QWidget
{
public:
    ThemeOptionRow(const ThemeOption& option, bool current, QWidgetAction* action)
        : m_action(action)
    {
        // Colours and fonts are fixed here, as is the current mark. That is enough because the
        // rows are built anew each time the menu opens.
        const OrvaneTheme& theme = currentOrvaneTheme();
        const QColor color = current ? theme.scheme.primary : theme.scheme.onSurface;
        setObjectName(ThemeModeMenuButton::kOptionPrefix + themeModeName(option.mode));
        setFixedHeight(kItemHeight);
        setMinimumWidth(200);
        // Makes Qt repaint the row when the pointer enters or leaves; paintEvent relies on that to
        // add and remove the hover tint.
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(option.label);

        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(qRound(theme.tokens.spaceMd), 0, qRound(theme.tokens.spaceMd),
                                   0);
        layout->setSpacing(qRound(theme.tokens.spaceMd));

        auto* icon = new QLabel;
        icon->setObjectName(QStringLiteral("theme-mode-option-icon"));
        icon->setPixmap(
            materialIcon(option.icon, color, kThemeMenuIconSize).pixmap(kThemeMenuIconSize));
        layout->addWidget(icon);

        auto* label = new QLabel(option.label);
        label->setObjectName(QStringLiteral("theme-mode-option-label"));
        QFont font = theme.font(TextRole::bodyLarge);
        if (current)
            font.setWeight(QFont::DemiBold);
        label->setFont(font);
        label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
        layout->addWidget(label, 1);

        if (current) {
            auto* check = new QLabel;
            check->setObjectName(QStringLiteral("theme-mode-option-check"));
            check->setPixmap(materialIcon(QStringLiteral("check"), theme.scheme.primary, kCheckSize)
                                 .pixmap(kCheckSize));
            layout->addWidget(check);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!underMouse())
            return;
        QPainter painter(this);
        QColor hover = currentOrvaneTheme().scheme.onSurface;
        hover.setAlphaF(0.08);
        painter.fillRect(rect(), hover);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The row keeps receiving the mouse while the button is held, so dragging off it before
        // releasing cancels the choice.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_action->trigger();
    }

private:
    QWidgetAction* m_action;
};

} // namespace

ThemeModeMenuButton::ThemeModeMenuButton(ProviderContainer& container, QWidget* parent)
    : QToolButton(parent), m_container(container)
{
    setObjectName(kObjectName);
    setToolTip(kTooltip);
    setAccessibleName(kTooltip);
    setIconSize(QSize(kThemeMenuIconSize, kThemeMenuIconSize));
    setAutoRaise(true);
    // The menu opens with popup(): QToolButton's own menu would run a nested event loop.
    connect(this, &QToolButton::clicked, this, &ThemeModeMenuButton::openMenu);
    m_subscription = m_container.listen(
        themeModeControllerProvider,
        [this](const auto&, ThemeMode mode) {
            m_mode = mode;
            refreshIcon();
        },
        FireImmediately::yes);
    // The icon is drawn in a theme colour, so it has to be made again when the theme changes. The
    // subscription alone is not enough: it may run before the new theme has been applied.
    onChanges(this, {QEvent::PaletteChange, QEvent::StyleChange}, [this] { refreshIcon(); });
}

void ThemeModeMenuButton::refreshIcon()
{
    setIcon(materialIcon(themeOptionFor(m_mode).icon, currentOrvaneTheme().scheme.onSurfaceVariant,
                         kThemeMenuIconSize));
}

void ThemeModeMenuButton::openMenu()
{
    // Needs m_menu to read null once a closed menu has deleted itself; otherwise this would delete
    // it a second time.
    delete m_menu;
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("theme-mode-menu"));
    // Deletion on close is deferred to the event loop, so the row whose mouse release triggered
    // the action outlives its own handler.
    m_menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const ThemeOption& option : themeOptions()) {
        auto* action = new QWidgetAction(m_menu);
        action->setObjectName(kOptionPrefix + themeModeName(option.mode));
        action->setText(option.label);
        // The action takes ownership of the row and the menu owns the action, so deleting the menu
        // frees all three.
        action->setDefaultWidget(new ThemeOptionRow(option, option.mode == m_mode, action));
        // The trigger comes from the row, not from the menu's own mouse handling, so the menu has
        // to be closed by hand. The mode is captured by value because `option` ends with the loop.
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
        // The mode arrives as a parameter, which is copied into the coroutine's frame. A lambda
        // capture would be gone after the first suspension, since the lambda is a temporary.
        try {
            co_await controller.setThemeMode(chosen);
        } catch (...) {
        }
    }(m_container.read(themeModeControllerProvider.notifier()), mode);
}

} // namespace orvane
