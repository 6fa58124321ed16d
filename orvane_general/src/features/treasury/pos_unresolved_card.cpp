/*
 * Lists payments made on this terminal whose outcome is unknown, and lets the user open the
 * invoice or forget the entry. render() rebuilds the card from the provider at construction and
 * after each change. Forgetting runs as a detached coroutine: it asks in a dialog, discards the
 * entry through the payment service, then invalidates the provider. That invalidation is what
 * brings the new list back to render(), so no row is removed by hand.
 */
#include "features/treasury/pos_unresolved_card.h"

#include "formatting/jalali_format.h"
#include "formatting/money_format.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "platform/ui/modal.h"
#include "pos_terminal/pending_pos_payment.h"
#include "pos_terminal/pos_payment_service.h"
#include "pos_terminal/pos_terminal_providers.h"
#include "widgets/catalog_question.h"
#include "widgets/money_formatter_scope.h"
#include "widgets/router_entry.h"
#include "widgets/theme_application.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

struct PosForgetQuestion
{
    QString title;
    QString text;
    QString confirm;
};

// The flag selects wording only. Both questions lead to the same discard, and the reason is not
// passed on to the service.
PosForgetQuestion posForgetQuestion(bool notCharged)
{
    if (notCharged)
        return {QStringLiteral("از کارت کم نشده؟"),
                QStringLiteral("فقط اگر مطمئنید پولی از کارت کسر نشده، یا کسر شده و برگشته (مثلاً "
                               "با «لغو و برگرداندن پول»)، این مورد را حذف کنید. بعد از حذف دیگر "
                               "یادآوری نمی‌شود."),
                QStringLiteral("کم نشده، حذف کن")};
    return {
        QStringLiteral("دریافت ثبت شد؟"),
        QStringLiteral(
            "اگر دریافت را روی فاکتور ثبت کرده‌اید، این یادآوری حذف می‌شود "
            "و "
            "دوباره نمی‌آید."),
        QStringLiteral("ثبت کردم، حذف کن")};
}

// Each button captures its own copy of the closer and reports through it: true to forget, false to
// keep. Using `content` as the connection context ends both handlers together with the dialog's
// content.
QWidget* buildPosForgetQuestion(const PosForgetQuestion& question, ModalCloser<bool> closer)
{
    const auto [content, column, title] =
        beginQuestion(PosUnresolvedCard::kForgetDialogKey, question.title);
    title->setWordWrap(true);
    auto* text = new QLabel(question.text, content);
    text->setWordWrap(true);
    text->setTextFormat(Qt::PlainText);
    column->addWidget(text);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("انصراف"), content);
    cancel->setObjectName(PosUnresolvedCard::kCancelKey);
    cancel->setProperty("orvaneVariant", QStringLiteral("text"));
    QObject::connect(cancel, &QPushButton::clicked, content, [closer] { closer.close(false); });
    // The reminder is deleted for good: Enter keeps it.
    cancel->setDefault(true);
    actions->addWidget(cancel);
    auto* confirm = new QPushButton(question.confirm, content);
    confirm->setObjectName(PosUnresolvedCard::kConfirmKey);
    QObject::connect(confirm, &QPushButton::clicked, content, [closer] { closer.close(true); });
    actions->addWidget(confirm);
    column->addLayout(actions);
    return content;
}

} // namespace

// `resNum` is taken by value because the coroutine is suspended while the dialog is open, and a
// reference to the caller's string could dangle by then. The container is only referred to and
// must outlive the whole task.
QCoro::Task<> forgetPosPayment(QWidget* anchor, ProviderContainer& container, QString resNum,
                               bool notCharged)
{
    // Only the container is used after the dialog: the card may be gone by then, the answer
    // still stands.
    ProviderContainer* scope = &container;
    const PosForgetQuestion question = posForgetQuestion(notCharged);
    // The builder captures its own copy of the question, so it does not depend on this local.
    auto asking = showDialog<bool>(anchor, [question](ModalCloser<bool> closer) {
        return buildPosForgetQuestion(question, std::move(closer));
    });
    const std::optional<bool> answer = co_await std::move(asking);
    // The answer has three states. An empty one, from a dialog that ended without a choice,
    // differs from true just as false does, so only an explicit yes goes on.
    if (answer != true)
        co_return;
    try {
        // Holding the shared pointer across the await keeps the service alive until discard() is
        // done, even if the provider lets go of it meanwhile.
        const std::shared_ptr<PosPaymentService> service = scope->read(posPaymentServiceProvider);
        co_await service->discard(std::move(resNum));
    } catch (...) {
        // The list read again shows whether the entry is still there.
    }
    // Reached after success and failure alike. After a failure the entry may still be stored, and
    // reading again shows the real state instead of an assumed one.
    scope->invalidate(unresolvedPosPaymentsProvider);
}

QString PosUnresolvedCard::lineOf(const PendingPosPayment& payment, const MoneyFormatter& money)
{
    // Date and time must both come from the converted value. A payment created at 20:45 UTC in a
    // +03:30 zone reads 00:15 on the following day, so mixing the two would be a day off.
    const QDateTime local = payment.createdAt.toLocalTime();
    return money.formatWithUnit(payment.amount) + QStringLiteral(" · ") +
           formatJalali(local.date()) + QStringLiteral(" ساعت ") +
           local.time().toString(QStringLiteral("HH:mm"));
}

PosUnresolvedCard::PosUnresolvedCard(ProviderContainer& container, QWidget* parent)
    : UnresolvedPaymentFrame(kKey, parent), m_container(container)
{
    m_subscription = m_container.listen(
        unresolvedPosPaymentsProvider,
        [this](const auto&, const std::vector<PendingPosPayment>&) { render(); });
    render();
}

void PosUnresolvedCard::render()
{
    dropCard();
    // This is a copy, so the loop does not depend on the provider's own list staying unchanged.
    const std::vector<PendingPosPayment> payments = m_container.read(unresolvedPosPaymentsProvider);
    if (payments.empty()) {
        hide();
        return;
    }
    const MoneyFormatter money = MoneyFormatterScope::of(this);
    Card card = beginCard(QStringLiteral(
        "برنامه وسط پرداخت بسته شد. اگر از کارت کم شده، رسید "
        "چاپ‌شده‌ی سپ و پیامک بانک را دارید؛ در این صورت "
        "دریافت "
        "را روی فاکتور دستی ثبت کنید."));
    ProviderContainer* container = &m_container;
    for (const PendingPosPayment& payment : payments) {
        QHBoxLayout* actions = addPayment(card, lineOf(payment, money));
        actions->addStretch(1);
        // Copied for the handlers, which run long after `payments` has gone out of scope.
        const QString resNum = payment.resNum;
        const auto forgetButton = [&](const QString& label, const QString& key, bool notCharged) {
            QPushButton* button = textButton(label, key, card);
            // `this` serves only as the dialog's anchor. The button is the connection context, so
            // the handler is dropped along with the button.
            connect(button, &QPushButton::clicked, button, [this, container, resNum, notCharged] {
                runDetached(forgetPosPayment(this, *container, resNum, notCharged));
            });
            actions->addWidget(button);
        };
        // The two buttons differ in label, key and the question asked; either one removes the
        // entry after a yes.
        forgetButton(QStringLiteral("از کارت کم نشد"), discardKey(resNum), true);
        forgetButton(QStringLiteral("دریافت را ثبت کردم"), recordedKey(resNum), false);
        auto* open = new QPushButton(QStringLiteral("باز کردن فاکتور"), card.body);
        open->setObjectName(openKey(resNum));
        const QString invoice = QStringLiteral("/invoices/%1").arg(payment.invoiceId);
        // Opening the invoice leaves the entry in the list, so the reminder stays until one of the
        // other buttons is confirmed.
        connect(open, &QPushButton::clicked, open, [container, invoice] {
            runDetached(container->read(routerProvider)->push(invoice));
        });
        actions->addWidget(open);
    }
    showCard(card);
}

} // namespace orvane
