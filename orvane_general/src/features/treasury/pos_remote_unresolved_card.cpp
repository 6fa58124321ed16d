#include "features/treasury/pos_remote_unresolved_card.h"

#include "app/theme_application.h"
#include "features/home/home_card_parts.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "pos_remote/pos_remote_models.h"
#include "pos_remote/pos_remote_repository.h"
#include "providers/pos_remote_providers.h"
#include "router/router_provider.h"
#include "widgets/money_formatter_scope.h"
#include "widgets/soft_card.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

QCoro::Task<> dismissPosRemoteRequest(ProviderContainer& container, QString id, QString resolution)
{
    try {
        co_await container.read(posRemoteRepositoryProvider)->dismiss(std::move(id),
                                                                       std::move(resolution));
    } catch (...) {
        // Ignored: the list read again tells what is still open.
    }
    container.invalidate(posRemoteUnresolvedProvider);
}

PosRemoteUnresolvedCard::PosRemoteUnresolvedCard(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_subscription = m_container.listen(
        posRemoteUnresolvedProvider,
        [this](const auto&, const AsyncValue<std::vector<PosPaymentRequest>>&) { render(); });
    render();
}

void PosRemoteUnresolvedCard::render()
{
    if (m_card) {
        m_card->hide();
        // Later: the change may come from a press inside the old card.
        m_card->deleteLater();
        m_card = nullptr;
    }
    const AsyncValue<std::vector<PosPaymentRequest>> requests =
        m_container.read(posRemoteUnresolvedProvider);
    const std::vector<PosPaymentRequest>* list = requests.valueOrNull();
    if (!list || list->empty()) {
        hide();
        return;
    }
    const OrvaneTheme& theme = currentOrvaneTheme();
    const QColor ink = theme.scheme.onErrorContainer;
    const MoneyFormatter money = MoneyFormatterScope::of(this);
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(homeIcon(QStringLiteral("error_outline"), theme.scheme.error, 24, body), 0,
                   Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    auto* title = homeText(QStringLiteral("نتیجه‌ی یک پرداخت کارتی معلوم نیست"),
                           TextRole::titleSmall, ink, true, body);
    title->setWordWrap(true);
    column->addWidget(title);
    auto* text = homeText(QStringLiteral("اگر از کارت کم شده، رسید چاپی کارت‌خوان و پیامک بانک را "
                                         "دارید؛ در این صورت دریافت را روی فاکتور دستی ثبت کنید."),
                          TextRole::bodySmall, ink, false, body);
    text->setWordWrap(true);
    column->addWidget(text);
    ProviderContainer* container = &m_container;
    for (const PosPaymentRequest& request : *list) {
        QString line = money.formatWithUnit(request.amount);
        if (request.refNum && !request.refNum->isEmpty())
            line += QStringLiteral(" · پیگیری ") + *request.refNum;
        column->addWidget(homeText(line, TextRole::bodyMedium, ink, true, body));
        auto* actions = new QHBoxLayout;
        actions->setSpacing(4);
        const auto button = [&](const QString& label, const QString& key, auto onPress) {
            auto* pressed = new QPushButton(label, body);
            pressed->setObjectName(key);
            pressed->setProperty("orvaneVariant", QStringLiteral("text"));
            connect(pressed, &QPushButton::clicked, pressed, onPress);
            actions->addWidget(pressed);
        };
        const QString id = request.id;
        const QString invoice = QStringLiteral("/invoices/%1").arg(request.invoiceId);
        button(QStringLiteral("باز کردن فاکتور"), openKey(id), [container, invoice] {
            runDetached(container->read(routerProvider)->push(invoice));
        });
        button(QStringLiteral("دریافت را ثبت کردم"), recordedKey(id), [container, id] {
            runDetached(dismissPosRemoteRequest(*container, id, QStringLiteral("recorded_manually")));
        });
        button(QStringLiteral("از کارت کم نشد"), notChargedKey(id), [container, id] {
            runDetached(dismissPosRemoteRequest(*container, id, QStringLiteral("not_charged")));
        });
        actions->addStretch(1);
        column->addLayout(actions);
    }
    row->addLayout(column, 1);
    auto* card = new SoftCard(body, this);
    card->setObjectName(kKey);
    card->setColor(theme.scheme.errorContainer);
    card->setPadding(QMargins(16, 12, 16, 12));
    m_card = card;
    m_layout->addWidget(card);
    // A child made while this box is already on screen stays hidden until it is shown itself.
    card->show();
    show();
}

void PosRemoteUnresolvedCard::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange && m_card)
        render();
    QWidget::changeEvent(event);
}

} // namespace orvane
