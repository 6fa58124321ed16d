#include "features/treasury/pos_terminal_prompt_card.h"

#include "nav/routes.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "pos_terminal/pos_terminal_providers.h"
#include "pos_terminal/pos_terminal_settings.h"
#include "widgets/home_card_parts.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/router_entry.h"
#include "widgets/soft_card.h"
#include "widgets/theme_application.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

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
    : QWidget(parent), m_container(container), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_subscription = m_container.listen(posTerminalPromptVisibleProvider,
                                        [this](const auto&, const bool&) { render(); });
    render();
}

void PosTerminalPromptCard::render()
{
    if (m_card) {
        m_card->hide();
        // Later: the change may come from a press inside the old card.
        m_card->deleteLater();
        m_card = nullptr;
    }
    if (!m_container.read(posTerminalPromptVisibleProvider)) {
        hide();
        return;
    }
    const OrvaneTheme& theme = currentOrvaneTheme();
    const QColor ink = theme.scheme.onPrimaryContainer;
    auto* body = new QWidget;
    auto* row = bareRow(body, 12);
    row->addWidget(homeIcon(QStringLiteral("credit_card"), ink, 24, body), 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(6);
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
    actions->addStretch(1);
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
    row->addLayout(column, 1);
    auto* card = new SoftCard(body, this);
    card->setObjectName(kKey);
    card->setColor(theme.scheme.primaryContainer);
    card->setPadding(QMargins(16, 12, 16, 12));
    m_card = card;
    m_layout->addWidget(card);
    // A child made while this box is already on screen stays hidden until it is shown itself.
    card->show();
    show();
}

void PosTerminalPromptCard::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange && m_card)
        render();
    QWidget::changeEvent(event);
}

} // namespace orvane
