#include "app/app_root.h"

#include "app/app_state.h"
#include "features/notifications/push_foreground_banner.h"
#include "features/treasury/terminal_text_scale.h"
#include "formatting/formatting_providers.h"
#include "formatting/money_format.h"
#include "foundation/foundation_providers.h"
#include "notifications/notifications_providers.h"
#include "notifications/push_notification_service.h"
#include "platform/router/router.h"
#include "platform/ui/snack_bar_host.h"
#include "router/router_provider.h"
#include "widgets/money_formatter_scope.h"

#include <QApplication>
#include <QVBoxLayout>

namespace orvane {

AppRoot::AppRoot(std::unique_ptr<ProviderContainer> container, QApplication& app, QWidget* parent)
    : QWidget(parent), m_container(std::move(container)),
      m_theme(std::make_unique<ThemeBinding>(*m_container, app)), m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("app-root"));
    setWindowTitle(kTitle);
    setLayoutDirection(Qt::RightToLeft);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // Amounts follow the active business's display unit: watching the formatter keeps the unit
    // read for the business and read again when it changes.
    m_moneyScope = new MoneyFormatterScope(this);
    m_moneyFormatter = m_container->listen(
        moneyFormatterProvider,
        [scope = m_moneyScope](const auto&, const MoneyFormatter& next) {
            scope->setFormatter(next);
        },
        FireImmediately::yes);
    m_textScale = new TerminalTextScale(*m_container, this);
    m_state = new AppState(*m_container, this);
    auto* snackBars = new SnackBarHost(this, *m_container->read(clockProvider));
    ProviderContainer* scope = m_container.get();
    m_state->setBannerPresenter([snackBars, scope](const PushMessage& message) {
        auto banner = buildPushForegroundBanner(message, [scope, message] {
            scope->read(pushNotificationServiceProvider)->openMessage(message);
        });
        if (!banner)
            return;
        snackBars->hideCurrent();
        snackBars->show(std::move(*banner));
    });
    setContent(m_container->read(routerProvider)->view());
}

AppRoot::~AppRoot()
{
    // Screens hold subscriptions into the scope: they go before it does.
    delete m_content;
    m_content = nullptr;
    delete m_state;
    m_state = nullptr;
    delete m_textScale;
    m_textScale = nullptr;
    m_moneyFormatter = {};
    m_theme.reset();
    m_container.reset();
}

void AppRoot::showEvent(QShowEvent* event)
{
    // The host places the root in its window after making it, so the window is known only now.
    m_state->followWindow(window());
    // Dialogs open over the window, outside the root: they take the same formatter.
    m_moneyScope->cover(window());
    m_textScale->cover(window());
    QWidget::showEvent(event);
}

void AppRoot::setContent(QWidget* content)
{
    if (content == m_content)
        return;
    delete m_content;
    m_content = content;
    if (m_content)
        m_layout->addWidget(m_content);
}

} // namespace orvane
