/*
 * Builds the home notice that offers terminal mode, with one button that dismisses it and one that
 * opens the settings page. A provider decides whether the notice is visible: the subscription
 * calls render() on each change, and build() supplies the card or null. Dismissing only writes to
 * the settings notifier; nothing here hides the card directly.
 */
#include "features/treasury/pos_terminal_prompt_card.h"

#include "nav/routes.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "pos_terminal/pos_terminal_providers.h"
#include "pos_terminal/pos_terminal_settings.h"
#include "widgets/router_entry.h"
#include "widgets/theme_application.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

// Takes the container as a pointer and nothing from the card, because the card may be destroyed
// while the save is still being awaited. The container has to outlive the task.
QCoro::Task<> dismissPosTerminalPrompt(ProviderContainer* container)
{
    try {
        co_await container->read(posTerminalSettingsProvider.notifier()).dismissPrompt();
    } catch (...) {
        // The card is gone already; a flag the store could not save only brings it back at
        // the next start.
    }
}

} // namespace

PosTerminalPromptCard::PosTerminalPromptCard(ProviderContainer& container, QWidget* parent)
    : HomeNoticeCard(container, kKey, parent)
{
    m_subscription = m_container.listen(posTerminalPromptVisibleProvider,
                                        [this](const auto&, const bool&) { render(); });
    // Draws the state as it is now; the subscription above takes care of later changes.
    render();
}

SoftCard* PosTerminalPromptCard::build()
{
    // A null result stands for no card at all.
    if (!m_container.read(posTerminalPromptVisibleProvider))
        return nullptr;
    const OrvaneTheme& theme = currentOrvaneTheme();
    // This colour is meant to be read on primaryContainer, the card's background below; change the
    // two together.
    const QColor ink = theme.scheme.onPrimaryContainer;
    auto* body = new QWidget;
    QVBoxLayout* column = iconColumn(body, QStringLiteral("credit_card"), ink, 6);
    auto* title = homeText(QStringLiteral("این دستگاه کارت‌خوان است"),
                           TextRole::titleSmall, ink, true, body);
    title->setWordWrap(true);
    column->addWidget(title);
    auto* text = homeText(QStringLiteral("پول فاکتورها را مستقیم با همین دستگاه بگیرید و فیش را "
                                         "روی آن چاپ کنید."),
                          TextRole::bodySmall, ink, false, body);
    text->setWordWrap(true);
    column->addWidget(text);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    // The stretch comes before the buttons and so pushes them to the trailing edge of the row.
    actions->addStretch(1);
    // The handlers capture this pointer by value and not `this`, so a task they start does not
    // depend on the card.
    ProviderContainer* container = &m_container;
    auto* notNow = new QPushButton(QStringLiteral("الان نه"), body);
    notNow->setObjectName(kDismissKey);
    notNow->setProperty("orvaneVariant", QStringLiteral("text"));
    connect(notNow, &QPushButton::clicked, notNow,
            [container] { runDetached(dismissPosTerminalPrompt(container)); });
    actions->addWidget(notNow);
    auto* open = new QPushButton(QStringLiteral("فعال‌سازی"), body);
    open->setObjectName(kOpenKey);
    connect(open, &QPushButton::clicked, open, [container] {
        runDetached(container->read(routerProvider)->push(routes::kSettingsPosTerminal));
    });
    actions->addWidget(open);
    column->addLayout(actions);
    return card(body, theme.scheme.primaryContainer, QMargins(16, 12, 16, 12));
}

} // namespace orvane
