/*
 * Lists the unresolved remote payments and rebuilds the whole card whenever that list changes. The
 * constructor and the subscription both end in render(), which drops the old card, reads the
 * provider again and either hides the widget or adds a row for each request. A row's buttons open
 * the invoice or dismiss the request with one of two reasons.
 */
#include "features/treasury/pos_remote_unresolved_card.h"

#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "pos_remote/pos_remote_dismissal.h"
#include "pos_remote/pos_remote_models.h"
#include "pos_remote/pos_remote_providers.h"
#include "widgets/money_formatter_scope.h"
#include "widgets/router_entry.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

PosRemoteUnresolvedCard::PosRemoteUnresolvedCard(ProviderContainer& container, QWidget* parent)
    : UnresolvedPaymentFrame(kKey, parent), m_container(container)
{
    m_subscription = m_container.listen(
        posRemoteUnresolvedProvider,
        [this](const auto&, const AsyncValue<std::vector<PosPaymentRequest>>&) { render(); });
    render();
}

void PosRemoteUnresolvedCard::render()
{
    dropCard();
    const AsyncValue<std::vector<PosPaymentRequest>> requests =
        m_container.read(posRemoteUnresolvedProvider);
    // The pointer looks into `requests`, so that local must live as long as the loop. A state
    // without a value, such as a first load, is treated like an empty list.
    const std::vector<PosPaymentRequest>* list = requests.valueOrNull();
    if (!list || list->empty()) {
        hide();
        return;
    }
    const MoneyFormatter money = MoneyFormatterScope::of(this);
    Card card = beginCard(QStringLiteral(
        "اگر از کارت کم شده، رسید چاپی کارت‌خوان و پیامک بانک را "
        "دارید؛ در این صورت دریافت را روی فاکتور دستی ثبت کنید."));
    ProviderContainer* container = &m_container;
    for (const PosPaymentRequest& request : *list) {
        QString line = money.formatWithUnit(request.amount);
        // An empty number counts as a missing one, so the line does not end in a bare label.
        if (request.refNum && !request.refNum->isEmpty())
            line += QStringLiteral(" · پیگیری ") + *request.refNum;
        QHBoxLayout* actions = addPayment(card, line);
        const auto button = [&](const QString& label, const QString& key, auto onPress) {
            QPushButton* pressed = textButton(label, key, card);
            // The button is its own connection context, so the handler goes away with the button
            // when the card is rebuilt.
            connect(pressed, &QPushButton::clicked, pressed, onPress);
            actions->addWidget(pressed);
        };
        // Clicks come after `requests` is gone, so the handlers capture copies. An invoice id of
        // 42 gives "/invoices/42".
        const QString id = request.id;
        const QString invoice = QStringLiteral("/invoices/%1").arg(request.invoiceId);
        button(QStringLiteral("باز کردن فاکتور"), openKey(id), [container, invoice] {
            runDetached(container->read(routerProvider)->push(invoice));
        });
        button(QStringLiteral("دریافت را ثبت کردم"), recordedKey(id), [container, id] {
            runDetached(
                dismissPosRemoteRequest(*container, id, QStringLiteral("recorded_manually")));
        });
        button(QStringLiteral("از کارت کم نشد"), notChargedKey(id), [container, id] {
            runDetached(dismissPosRemoteRequest(*container, id, QStringLiteral("not_charged")));
        });
        actions->addStretch(1);
    }
    showCard(card);
}

} // namespace orvane
