/*
 * Shows what was paid on an invoice and runs the actions that change it: recording a payment,
 * taking one by terminal, attaching a cheque and removing an entry. render() rebuilds the whole
 * content from m_invoice, at construction and again when the terminal's availability or the money
 * formatter changes. Each action is a coroutine started by a click; it opens a dialog or sheet and
 * passes a change on through afterChange(), which refreshes the dashboard and tells the owner. The
 * code here does not update m_invoice after an action, so new figures depend on the owner. The
 * attach sheet and the removal dialog share PaymentRequestView for sending, locking and error
 * texts.
 */
#include "features/invoicing/invoice_payments_card.h"

#include "api/idempotency.h"
#include "features/invoicing/record_payment_dialog.h"
#include "formatting/currency_unit.h"
#include "formatting/formatting_providers.h"
#include "formatting/money_format.h"
#include "foundation/dashboard_refresher.h"
#include "foundation/foundation_providers.h"
#include "foundation/invoicing_exception.h"
#include "invoicing/invoice_labels.h"
#include "platform/async/guarded.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "platform/ui/modal.h"
#include "platform/ui/snack_bar_host.h"
#include "pos_remote/pos_remote_providers.h"
#include "treasury/cheque_display.h"
#include "treasury/treasury_exception.h"
#include "widgets/flow_layout.h"
#include "widgets/form_parts.h"
#include "widgets/kit/busy_button.h"
#include "widgets/kit/column_box.h"
#include "widgets/kit/detail_page.h"
#include "widgets/kit/dialog_parts.h"
#include "widgets/kit/icon_text_button.h"
#include "widgets/material_icons.h"
#include "widgets/money_text.h"
#include "widgets/picker_option_row.h"
#include "widgets/pos_payment_entry.h"
#include "widgets/router_entry.h"
#include "widgets/soft_card.h"
#include "widgets/theme_application.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <optional>
#include <type_traits>
#include <vector>

namespace orvane {

namespace {

// Used both for the remove button and for the gap left in rows without one, so the amounts stay in
// one column if it changes.
constexpr int kRemoveButtonSize = 36;

// The two wordings arrive as plain char literals holding Persian text, so they are decoded as
// UTF-8 here.
QString flowWord(InvoiceType type, const char* out, const char* in)
{
    return QString::fromUtf8(invoiceMoneyFlowsOut(type) ? out : in);
}

// The other side of a credit: the return raised against the invoice, or the invoice it returns.
std::optional<InvoiceType> counterpartType(InvoiceType type)
{
    switch (type) {
    case InvoiceType::sales:
        return InvoiceType::salesReturn;
    case InvoiceType::purchase:
        return InvoiceType::purchaseReturn;
    case InvoiceType::salesReturn:
        return InvoiceType::sales;
    case InvoiceType::purchaseReturn:
        return InvoiceType::purchase;
    // An unknown type has no other side, so entryRow() gives its credits no link. With no default
    // branch, a compiler that checks enum switches can point here when a type is added.
    case InvoiceType::unknown:
        break;
    }
    return std::nullopt;
}

QString chequeTitle(const QString& number, const QString& bank)
{
    return QStringLiteral("چک ") + number + QStringLiteral(" · ") + bank;
}

// The order of the tests decides which fact names the row: a credit first, then the cheque, then
// the treasury account, and the plain word for paid or received when none applies. An entry with
// both a cheque and an account is therefore titled by its cheque.
QString entryTitle(const InvoicePaymentEntry& entry, InvoiceType type)
{
    if (entry.kind == InvoicePaymentKind::credit) {
        QString title = QStringLiteral("کسر از طریق برگشت");
        if (entry.counterpartNumber && !entry.counterpartNumber->isEmpty())
            title += QStringLiteral(" شماره ") + *entry.counterpartNumber;
        return title;
    }
    if (entry.cheque)
        return chequeTitle(entry.cheque->chequeNumber, entry.cheque->bankName);
    if (entry.treasuryAccount && !entry.treasuryAccount->isEmpty())
        return *entry.treasuryAccount;
    return flowWord(type, "پرداخت", "دریافت");
}

bool isPosEntry(const InvoicePaymentEntry& entry)
{
    return entry.instrument == QStringLiteral("pos");
}

// For a cheque the date shown is its due date, not the date of the entry, followed by how far the
// cheque has come. An entry with neither cheque nor date gives an empty text, and entryRow() then
// leaves the second line out.
QString entrySubtitle(const InvoicePaymentEntry& entry)
{
    if (entry.cheque) {
        const QString state = entry.cheque->isPending()
                                  ? QStringLiteral("در انتظار وصول")
                                  : chequeStatusLabel(fromWire<ChequeStatus>(entry.cheque->status));
        return QStringLiteral("سررسید ") + formatChequeDate(entry.cheque->dueDate) +
               QStringLiteral(" · ") + state;
    }
    if (!entry.date)
        return {};
    QString subtitle = formatChequeDate(*entry.date);
    // The reference number is added only to terminal entries that have one; other entries show the
    // date alone.
    if (isPosEntry(entry) && entry.posRefNum && !entry.posRefNum->isEmpty())
        subtitle += QStringLiteral(" · کارت‌خوان · پیگیری ") + *entry.posRefNum;
    return subtitle;
}

// Credit is tested first, as in entryTitle(), so icon and title agree on an entry that has a
// cheque as well. The terminal icon is reached only when neither credit nor cheque applies.
QString entryIcon(const InvoicePaymentEntry& entry)
{
    if (entry.kind == InvoicePaymentKind::credit)
        return QStringLiteral("undo");
    if (entry.kind == InvoicePaymentKind::cheque || entry.cheque)
        return QStringLiteral("receipt");
    return isPosEntry(entry) ? QStringLiteral("credit_card") : QStringLiteral("payments");
}

// Either sign is enough: the entry's kind or the cheque data it carries. The answer picks between
// the wording for detaching a cheque and that for deleting a payment, in the row's tooltip and in
// the removal dialog.
bool isChequeEntry(const InvoicePaymentEntry& entry)
{
    return entry.kind == InvoicePaymentKind::cheque || entry.cheque.has_value();
}

// A small rounded label with a leading icon, in the given colours.
QWidget* chip(const QString& key, const QString& iconName, const QString& text,
              const QColor& background, const QColor& foreground)
{
    auto* chip = new QFrame;
    chip->setObjectName(key);
    // The rule is bound to the object name because QLabel is itself a QFrame: a bare QFrame
    // selector would give the text label inside the chip its own background and corners.
    // QColor::name() leaves out the alpha, so the background is painted opaque.
    chip->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 8px; }")
                            .arg(key, background.name()));
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(8, 4, 10, 4);
    row->setSpacing(6);
    row->addWidget(materialIconLabel(iconName, foreground, 16, chip));
    auto* label = new QLabel(text, chip);
    label->setObjectName(key + QStringLiteral("-text"));
    label->setFont(currentOrvaneTheme().font(TextRole::labelLarge));
    // Starts from the label's own palette so that only the text colour differs.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, foreground);
    label->setPalette(palette);
    row->addWidget(label);
    return chip;
}

// From the start edge of the page even when the text is only digits (a date), which would
// otherwise run from the left.
void alignToStart(QLabel* label)
{
    // The side is already chosen from the layout direction, so AlignAbsolute is needed to stop Qt
    // from mirroring it again; without the flag, AlignRight in a right-to-left layout would end up
    // on the left.
    label->setAlignment(
        Qt::AlignAbsolute | Qt::AlignVCenter |
        (QGuiApplication::layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
}

void paintTextColor(QLabel* label, const QColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// A button never smaller than a finger's 48 by 48, whatever padding the theme gives it.
class TouchButton : public QPushButton
{
public:
    using QPushButton::QPushButton;
    // expandedTo() takes the larger value on each axis: a hint of 120 by 36 becomes 120 by 48, and
    // 30 by 36 becomes 48 by 48.
    QSize sizeHint() const override { return QPushButton::sizeHint().expandedTo({48, 48}); }
    // Layouts may shrink a button down to this hint, so it needs the same floor as sizeHint().
    QSize minimumSizeHint() const override
    {
        return QPushButton::minimumSizeHint().expandedTo({48, 48});
    }
};

// The cheque the sheet attached and what it paid.
struct AttachedCheque
{
    Cheque cheque;
    qint64 amount = 0;
};

// A sheet or dialog of the card that sends one request of the controller while it stays open,
// with the key its opening made, so a repeat after a lost answer is not a second change. A
// refusal says why on its error line; any other failure leaves it as it was.
template<typename Answer> class PaymentRequestView : public QWidget
{
protected:
    // The key is made once per view and not per request, which is what lets a repeat from the same
    // opening be recognised. Opening the view again makes a new key.
    PaymentRequestView(InvoicePaymentsController* controller, ModalCloser<Answer> closer)
        : m_controller(controller), m_closer(std::move(closer)), m_key(newIdempotencyKey())
    {
    }

    // Called with true before the request and with false only after a failure. On success the view
    // closes while still busy, so its controls are not enabled again in between.
    virtual void setBusy(bool busy) = 0;

    // Busy while `request` runs; closes with what `answer` makes of its result, or dismissed when
    // the controller is gone.
    template<typename Refusal, typename Request, typename MakeAnswer>
    QCoro::Task<> send(Request request, MakeAnswer answer)
    {
        if (!m_controller) {
            m_closer.dismiss();
            co_return;
        }
        setBusy(true);
        // Clears the refusal of an earlier attempt, so it does not stand beside the one now
        // running.
        setErrorText(m_error, QString());
        std::exception_ptr failure;
        try {
            // The call inside decltype is not evaluated; it only yields the result type of the
            // task, so the request is sent once. A task without a result cannot be passed on as an
            // argument, hence the separate branch where `answer` takes none.
            if constexpr (std::is_void_v<typename decltype(request(*m_controller))::value_type>) {
                co_await guarded(this, request(*m_controller));
                m_closer.close(answer());
            } else {
                m_closer.close(answer(co_await guarded(this, request(*m_controller))));
            }
            co_return;
        } catch (...) {
            // Only the exception is kept here; unlocking the view and writing the message follow
            // once the handler has ended.
            failure = std::current_exception();
        }
        setBusy(false);
        // Refusal names the exception type whose message is meant for the user: TreasuryException
        // for the attach sheet, InvoicingException for the removal dialog.
        setErrorText(m_error, failureMessage<Refusal>(failure, QString()));
    }

    // The view does not own the controller. The pointer turns null when the controller is
    // destroyed, and send() checks that before each request.
    QPointer<InvoicePaymentsController> m_controller;
    ModalCloser<Answer> m_closer;
    QString m_key;
    // Created by the subclass's constructor, and it has to exist before send() runs.
    QLabel* m_error = nullptr;
};

// The sheet of the party's cheques. A tap attaches the cheque while the sheet stays open: a
// refusal shows here and the user may tap again, with the key this opening made, so a repeat
// after a lost answer is not a second attach.
class AttachChequeSheet : public PaymentRequestView<AttachedCheque>
{
public:
    AttachChequeSheet(InvoicePaymentsController* controller, Invoice invoice,
                      std::vector<Cheque> cheques, MoneyFormatter money,
                      ModalCloser<AttachedCheque> closer)
        : PaymentRequestView(controller, std::move(closer)), m_invoice(std::move(invoice))
    {
        const OrvaneTheme& theme = currentOrvaneTheme();
        auto* column = new QVBoxLayout(this);
        if (cheques.empty()) {
            column->setContentsMargins(24, 24, 24, 24);
            auto* empty = new QLabel(InvoicePaymentsCard::kSheetEmptyText, this);
            empty->setObjectName(InvoicePaymentsCard::kSheetEmptyKey);
            empty->setWordWrap(true);
            column->addWidget(empty);
            // Ends before m_error is created. That holds because without rows nothing in the sheet
            // can call take(), and so send() is not reached.
            return;
        }
        column->setContentsMargins(8, 8, 8, 16);
        column->setSpacing(4);
        auto* title = new QLabel(InvoicePaymentsCard::kSheetTitleText, this);
        title->setObjectName(InvoicePaymentsCard::kSheetKey + QStringLiteral("-title"));
        title->setFont(theme.font(TextRole::titleMedium));
        title->setContentsMargins(16, 8, 16, 8);
        column->addWidget(title);

        auto* list = new QWidget;
        list->setObjectName(InvoicePaymentsCard::kSheetKey);
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        const QString unit = currencyUnitLabel(money.unit());
        for (const Cheque& cheque : cheques) {
            // The second line shows what is still free on the cheque, not its full amount; a
            // missing value is shown as zero.
            auto* row = new PickerOptionRow(
                QStringLiteral("receipt"), chequeTitle(cheque.chequeNumber, cheque.bankName),
                QStringLiteral("سررسید ") + formatChequeDate(cheque.dueDate) +
                    QStringLiteral(" · قابل وصل: ") +
                    money.format(cheque.unappliedAmount.value_or(0)) + QStringLiteral(" ") + unit,
                1, list);
            row->setObjectName(InvoicePaymentsCard::sheetRowKey(cheque.id));
            // The cheque is captured by value because the list it comes from is a constructor
            // parameter and is gone by the time a row is tapped.
            connect(row, &QAbstractButton::clicked, this,
                    [this, cheque] { runDetached(take(cheque)); });
            rows->addWidget(row);
            m_rows.push_back(row);
        }
        // The minimum height is the smaller of the list's own height and 6 * 64 = 384: a list 200
        // high asks for 200, one 640 high for 384 and scrolls when given no more.
        auto* scroll = new QScrollArea(this);
        scroll->setWidget(list);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // As tall as its rows, up to about six of them; the rest scroll.
        scroll->setMinimumHeight(std::min<int>(list->sizeHint().height(), 6 * 64));
        column->addWidget(scroll, 1);

        m_error = errorLine(this, Qt::AlignLeading | Qt::AlignVCenter);
        m_error->setObjectName(InvoicePaymentsCard::kSheetErrorKey);
        m_error->setContentsMargins(16, 4, 16, 0);
        column->addWidget(m_error);
    }

private:
    // Takes the cheque by value so that the coroutine's frame owns it while the request is under
    // way.
    QCoro::Task<> take(Cheque cheque)
    {
        // Lets one attach run at a time, whatever way a second call arrives; setBusy() also
        // disables the rows.
        if (m_busy)
            co_return;
        // The lambdas may capture by reference because send() is awaited here: this frame, and
        // `cheque` in it, lives until send() has finished.
        co_await send<TreasuryException>(
            [&](InvoicePaymentsController& controller) {
                return controller.attachCheque(m_invoice, cheque, m_key);
            },
            [&](qint64 amount) {
                // The amount is the one the controller answered with, not the free amount shown in
                // the row, so the closing message reports what was really applied.
                return AttachedCheque{std::move(cheque), amount};
            });
    }

    void setBusy(bool busy) override
    {
        // All rows are locked together, not just the tapped one, so two attaches cannot overlap.
        // After a refusal they are enabled again for another try.
        m_busy = busy;
        for (PickerOptionRow* row : m_rows)
            row->setEnabled(!busy);
    }

    Invoice m_invoice;
    std::vector<PickerOptionRow*> m_rows;
    bool m_busy = false;
};

// Asks before a payment goes or a cheque comes off. The removal runs with the dialog open, so a
// refusal shows in it and "confirm" may be pressed again with the key this opening made.
class RemovePaymentDialog : public PaymentRequestView<bool>
{
public:
    // Only the two ids are kept for the request; the entry's amount and kind serve the wording and
    // are not needed after construction.
    RemovePaymentDialog(InvoicePaymentsController* controller, qint64 invoiceId,
                        InvoicePaymentEntry entry, const MoneyFormatter& money,
                        ModalCloser<bool> closer)
        : PaymentRequestView(controller, std::move(closer)), m_invoiceId(invoiceId),
          m_entryId(entry.id)
    {
        const OrvaneTheme& theme = currentOrvaneTheme();
        // Changes the title, message and button text only. confirm() sends the same
        // removePayment() call for a cheque and for a payment.
        const bool cheque = isChequeEntry(entry);
        const QString amount = money.formatWithUnit(entry.amount);
        setObjectName(InvoicePaymentsCard::kRemoveDialogKey);
        QVBoxLayout* column = dialogColumn(
            this, cheque ? QStringLiteral("جدا کردن چک") : QStringLiteral("حذف پرداخت"), 12);
        auto* message = new QLabel(
            cheque
                ? QStringLiteral(
                      "چک از این فاکتور جدا می‌شود و فاکتور دوباره به مبلغ ") +
                      amount +
                      QStringLiteral(
                          " بدهکار می‌شود. خود چک سر جایش در بخش چک‌ها می‌ماند.")
                : QStringLiteral("مبلغ ") + amount +
                      QStringLiteral(
                          " از این فاکتور برداشته و برای همیشه حذف "
                          "می‌شود؛ فاکتور دوباره بدهکار می‌شود."),
            this);
        message->setObjectName(InvoicePaymentsCard::kRemoveDialogKey + QStringLiteral("-message"));
        message->setWordWrap(true);
        message->setTextFormat(Qt::PlainText);
        column->addWidget(message);
        m_error = errorLine(this, Qt::AlignLeading | Qt::AlignVCenter);
        m_error->setObjectName(InvoicePaymentsCard::kRemoveErrorKey);
        column->addWidget(m_error);

        // Cancel closes with false, and remove() acts only on true, so cancelling changes nothing
        // on the card.
        const DialogActions actions = dialogActions(
            this, InvoicePaymentsCard::kRemoveCancelKey,
            cheque ? QStringLiteral("جدا کن") : QStringLiteral("حذف"),
            InvoicePaymentsCard::kRemoveConfirmKey, [this] { m_closer.close(false); },
            [this] { runDetached(confirm()); });
        m_cancel = actions.cancel;
        m_confirm = actions.confirm;
        const OrvaneColorScheme& s = theme.scheme;
        m_confirm->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; }")
                                     .arg(s.error.name(), s.onError.name()));
        column->addLayout(actions.row);
    }

private:
    QCoro::Task<> confirm()
    {
        // The task is returned and not awaited, so this method's frame is gone before the answer
        // comes. The lambdas therefore capture nothing but the dialog itself; a captured reference
        // to a local would dangle.
        return send<InvoicingException>(
            [this](InvoicePaymentsController& controller) {
                return controller.removePayment(m_invoiceId, m_entryId, m_key);
            },
            [] { return true; });
    }

    void setBusy(bool busy) override
    {
        // Cancel is locked as well, so the dialog cannot be closed with "not removed" while a
        // removal is still running.
        m_cancel->setEnabled(!busy);
        m_confirm->setEnabled(!busy);
    }

    qint64 m_invoiceId;
    qint64 m_entryId;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_confirm = nullptr;
};

} // namespace

// The stem of the other names in a row: entry 12 gives "invoice-payment-12", its button
// "invoice-payment-12-remove" and its amount "invoice-payment-12-amount".
QString InvoicePaymentsCard::rowKey(qint64 entryId)
{
    return QStringLiteral("invoice-payment-%1").arg(entryId);
}

QString InvoicePaymentsCard::removeKey(qint64 entryId)
{
    return rowKey(entryId) + QStringLiteral("-remove");
}

QString InvoicePaymentsCard::sheetRowKey(qint64 chequeId)
{
    return QStringLiteral("invoice-attach-cheque-%1").arg(chequeId);
}

InvoicePaymentsCard::InvoicePaymentsCard(ProviderContainer& container, Invoice invoice,
                                         bool treasury, bool cheques,
                                         std::function<void()> onChanged, QWidget* parent)
    : QWidget(parent), m_container(container), m_invoice(std::move(invoice)), m_treasury(treasury),
      m_cheques(cheques), m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("invoice-payments"));
    m_controller = makeInvoicePaymentsController(m_container, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The current value is read before listening, so the callback has something to compare with
    // and rebuilds the card only on a real change. The formatter below follows the same pattern.
    m_posAvailable = m_container.read(posRemoteAvailableProvider);
    m_posWatch =
        m_container.listen(posRemoteAvailableProvider, [this](const auto&, bool available) {
            if (available == m_posAvailable)
                return;
            m_posAvailable = available;
            render();
        });
    // The amounts in texts follow the business's display unit once it is known.
    m_money = m_container.read(moneyFormatterProvider);
    m_moneyWatch = m_container.listen(moneyFormatterProvider,
                                      [this](const auto&, const MoneyFormatter& money) {
                                          if (money == m_money)
                                              return;
                                          m_money = money;
                                          render();
                                      });
    // Comes last because it needs the layout, the terminal flag and the formatter set above.
    render();
}

// Decides two things: whether an invoice without payments is shown at all, in render(), and
// whether there are any action buttons, in actionsRow().
bool InvoicePaymentsCard::canSettle() const
{
    return canSettleInvoice(m_invoice, m_treasury);
}

bool InvoicePaymentsCard::canAttachCheque() const
{
    return canAttachChequeTo(m_invoice, m_treasury, m_cheques);
}

void InvoicePaymentsCard::render()
{
    // The old content is taken out of the layout and hidden at once, so it is not seen beside the
    // new one. It is freed by deleteLater(), from the event loop, because one of its widgets may
    // still be handling an event.
    if (m_content) {
        layout()->removeWidget(m_content);
        m_content->hide();
        m_content->deleteLater();
        m_content = nullptr;
    }
    // With nothing paid and nothing the user could do, the whole card disappears. m_content stays
    // null then, and a later render() can bring the card back.
    if (m_invoice.payments.empty() && !canSettle()) {
        setVisible(false);
        return;
    }
    setVisible(true);

    const OrvaneTheme& theme = currentOrvaneTheme();
    const auto [body, column] = columnBox(12);
    auto* title =
        new QLabel(flowWord(m_invoice.type, "پرداخت‌ها", "دریافت‌ها"));
    title->setObjectName(kTitleKey);
    title->setFont(theme.font(TextRole::titleMedium));
    column->addWidget(title);
    if (QWidget* actions = actionsRow())
        column->addWidget(actions);
    if (QWidget* chips = chipsRow())
        column->addWidget(chips);

    if (m_invoice.payments.empty()) {
        auto* empty = new QLabel(kEmptyText);
        empty->setObjectName(kEmptyKey);
        empty->setFont(theme.font(TextRole::bodySmall));
        paintTextColor(empty, theme.scheme.onSurfaceVariant);
        column->addWidget(empty);
    } else {
        auto* rows = new QVBoxLayout;
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        // Amounts line up whether or not their row can be removed.
        const bool removable = std::any_of(
            m_invoice.payments.begin(), m_invoice.payments.end(),
            [this](const InvoicePaymentEntry& entry) { return entry.canRemove && m_treasury; });
        // `removable` is true when at least one row gets a remove button; the others then reserve
        // its width. When no row has one, no gap is left.
        for (const InvoicePaymentEntry& entry : m_invoice.payments)
            rows->addWidget(entryRow(entry, removable));
        column->addLayout(rows);
    }

    auto* card = new SoftCard(body);
    card->setObjectName(kCardKey);
    card->setPadding(QMargins(16, 16, 16, 16));
    m_content = card;
    layout()->addWidget(m_content);
}

// Returns null when the invoice cannot be settled, so render() adds no empty line. Otherwise the
// record button is present in each case, while the terminal and cheque buttons depend on their own
// conditions.
QWidget* InvoicePaymentsCard::actionsRow()
{
    if (!canSettle())
        return nullptr;
    // A terminal takes money in: only for a sale or a purchase return.
    const bool pos = m_posAvailable && (m_invoice.type == InvoiceType::sales ||
                                        m_invoice.type == InvoiceType::purchaseReturn);
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    auto* row = new QWidget;
    auto* flow = new FlowLayout(row, 8, 8, FlowLayout::Hint::widestItem);
    flow->setContentsMargins(0, 0, 0, 0);
    if (pos) {
        auto* button = new TouchButton(kPosText, row);
        button->setObjectName(kPosKey);
        button->setProperty("orvaneVariant", QStringLiteral("tonal"));
        button->setIcon(
            materialIcon(QStringLiteral("credit_card"), scheme.onSecondaryContainer, 18));
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QPushButton::clicked, this, [this] { runDetached(recordByCard()); });
        flow->addWidget(button);
    }
    if (canAttachCheque()) {
        auto* button = iconTextButton(kAttachChequeText, kAttachChequeKey, QStringLiteral("text"),
                                      QStringLiteral("receipt"), scheme.primary, row);
        connect(button, &QPushButton::clicked, this, [this] { runDetached(attachCheque()); });
        flow->addWidget(button);
    }
    auto* record =
        iconTextButton(flowWord(m_invoice.type, "ثبت پرداخت", "ثبت دریافت"), kRecordKey,
                       QStringLiteral("text"), QStringLiteral("add"), scheme.primary, row);
    // this-> is needed because the local button `record` hides the method of that name.
    connect(record, &QPushButton::clicked, this, [this] { runDetached(this->record()); });
    flow->addWidget(record);
    return row;
}

QWidget* InvoicePaymentsCard::chipsRow()
{
    // A missing total counts as zero. With zero and no bounced cheque the row is left out; with
    // 500000 pending and a bounced cheque both chips appear, the pending one first.
    const qint64 pending = m_invoice.chequePendingTotal.value_or(0);
    if (pending <= 0 && !m_invoice.hasBouncedCheque)
        return nullptr;
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    auto* row = new QWidget;
    auto* flow = new FlowLayout(row, 8, 8, FlowLayout::Hint::widestItem);
    flow->setContentsMargins(0, 0, 0, 0);
    if (pending > 0) {
        flow->addWidget(chip(kPendingBadgeKey, QStringLiteral("hourglass_top"),
                             m_money.formatWithUnit(pending) + QStringLiteral(" در انتظار وصول چک"),
                             scheme.surfaceContainerHigh, scheme.onSurfaceVariant));
    }
    if (m_invoice.hasBouncedCheque)
        flow->addWidget(chip(kBouncedBadgeKey, QStringLiteral("error_outline"), kBouncedText,
                             scheme.errorContainer, scheme.onErrorContainer));
    return row;
}

QWidget* InvoicePaymentsCard::entryRow(const InvoicePaymentEntry& entry, bool alignRemove)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    const QString key = rowKey(entry.id);
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(materialIconLabel(entryIcon(entry), theme.scheme.onSurfaceVariant, 22, content));

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(0);
    auto* title = new QLabel(entryTitle(entry, m_invoice.type), content);
    title->setObjectName(key + QStringLiteral("-title"));
    title->setFont(theme.font(TextRole::bodyMedium));
    title->setWordWrap(true);
    alignToStart(title);
    texts->addWidget(title);
    const QString subtitleText = entrySubtitle(entry);
    if (!subtitleText.isEmpty()) {
        auto* subtitle = new QLabel(subtitleText, content);
        subtitle->setObjectName(key + QStringLiteral("-subtitle"));
        subtitle->setFont(theme.font(TextRole::bodySmall));
        subtitle->setWordWrap(true);
        alignToStart(subtitle);
        paintTextColor(subtitle, theme.scheme.onSurfaceVariant);
        texts->addWidget(subtitle);
    }
    // The stretch of 1 gives the texts all the spare width, which pushes the amount and the button
    // to the end edge.
    row->addLayout(texts, 1);

    auto* amount = new MoneyText(entry.amount, content);
    amount->setObjectName(key + QStringLiteral("-amount"));
    row->addWidget(amount);
    // Needs both the entry's own permission and the treasury flag; render() uses the same test to
    // decide on the gap, so the two have to change together.
    if (entry.canRemove && m_treasury) {
        auto* remove = new QToolButton(content);
        remove->setObjectName(removeKey(entry.id));
        remove->setToolTip(isChequeEntry(entry) ? QStringLiteral("جدا کردن چک")
                                                : QStringLiteral("حذف پرداخت"));
        remove->setIcon(materialIcon(QStringLiteral("delete_outline"), theme.scheme.error, 20));
        remove->setAutoRaise(true);
        remove->setFixedSize(kRemoveButtonSize, kRemoveButtonSize);
        remove->setCursor(Qt::PointingHandCursor);
        // The handler keeps its own copy of the entry and does not refer to the list the row was
        // built from. As with `record`, the local `remove` hides the method, hence this->.
        connect(remove, &QToolButton::clicked, this,
                [this, entry] { runDetached(this->remove(entry)); });
        row->addWidget(remove);
    } else if (alignRemove) {
        // Qt puts no spacing of its own around a spacer, so it is added by hand: 36 for the button
        // and 12 for the spacing make 48, the same as in a row with a button.
        row->addSpacing(kRemoveButtonSize + row->spacing());
    }

    auto* card = new SoftCard(content);
    card->setObjectName(key);
    card->setFlat(true);
    card->setColor(QColor(Qt::transparent));
    card->setPadding(QMargins(8, 6, 8, 6));
    // The linked invoice's type is not taken from the entry but derived from this invoice's: a
    // credit on a sale leads to a sales return, a credit on a purchase return to a purchase.
    // Without an id or a known type the row cannot be tapped.
    const std::optional<InvoiceType> counterpart = counterpartType(m_invoice.type);
    if (entry.kind == InvoicePaymentKind::credit && entry.counterpartInvoiceId && counterpart) {
        const QString target = invoiceDetailRouteOf(*entry.counterpartInvoiceId, *counterpart);
        card->setOnTap(
            [this, target] { runDetached(m_container.read(routerProvider)->push(target)); });
    }
    return card;
}

// The dashboard comes first because the container is reached through the card, which may no longer
// exist once the owner has been told. The callback is copied before the call, so it stays valid
// even if the card and its member are destroyed while it runs.
void InvoicePaymentsCard::afterChange()
{
    m_container.read(dashboardRefresherProvider)->afterMoneyMovement();
    // The owner may rebuild the card from here: nothing of it is touched afterwards.
    if (const std::function<void()> onChanged = m_onChanged)
        onChanged();
}

// The host is looked up from the card's place in the widget tree; without one the text is dropped.
void InvoicePaymentsCard::showSnack(const QString& text)
{
    if (SnackBarHost* host = SnackBarHost::of(this))
        host->show(SnackBar{.text = text});
}

QCoro::Task<> InvoicePaymentsCard::record()
{
    try {
        const std::optional<bool> recorded =
            co_await guarded(this, showDialogOf<RecordPaymentDialog>(this, m_container, m_invoice));
        // An empty optional and one holding false both fail this test, so leaving the dialog
        // without recording reloads nothing.
        if (recorded == true)
            afterChange();
    } catch (...) {
        // The dialog shows its own failures; nothing else may end the program.
    }
}

QCoro::Task<> InvoicePaymentsCard::recordByCard()
{
    try {
        // The starter may be empty, in which case no payment is opened.
        if (const PosPaymentStarter start = m_container.read(posPaymentStarterProvider))
            co_await guarded(this, start(this, m_container, m_invoice));
    } catch (...) {
        // The payment sheet reports its own failures; the invoice is reloaded all the same.
    }
    // Reached after success, failure and dismissal alike, unlike in record(): the outcome of
    // start() is not looked at, so the invoice is reloaded in case money has moved.
    afterChange();
}

QCoro::Task<> InvoicePaymentsCard::attachCheque()
{
    try {
        std::vector<Cheque> cheques;
        // Loading the list has its own handler because no sheet is open yet to show a refusal; it
        // goes to the snack bar instead. Refusals of the attach itself appear inside the sheet.
        try {
            cheques = co_await guarded(this, m_controller->attachableCheques(m_invoice));
        } catch (const TreasuryException& error) {
            showSnack(error.message());
            co_return;
        }
        // One copy serves both the sheet and the closing message, so the two use the same unit
        // even if the display unit changes while the sheet is open.
        const MoneyFormatter money = m_container.read(moneyFormatterProvider);
        const std::optional<AttachedCheque> attached = co_await guarded(
            this,
            showSheet<AttachedCheque>(this,
                                      [controller = m_controller, invoice = m_invoice, cheques,
                                       money](ModalCloser<AttachedCheque> closer) -> QWidget* {
                                          return new AttachChequeSheet(controller, invoice, cheques,
                                                                       money, std::move(closer));
                                      }));
        // Empty when the sheet was dismissed, by the user or by send() when the controller was
        // gone.
        if (!attached)
            co_return;
        // The host and the text are prepared before afterChange(), since the card may be destroyed
        // there and could no longer be asked for its host. The QPointer covers the host going away
        // as well.
        const QPointer<SnackBarHost> host = SnackBarHost::of(this);
        const QString text = QStringLiteral("چک ") + attached->cheque.chequeNumber +
                             QStringLiteral(" به مبلغ ") + money.formatWithUnit(attached->amount) +
                             QStringLiteral(" به فاکتور وصل شد.");
        afterChange();
        if (host)
            host->show(SnackBar{.text = text});
    } catch (...) {
        // Every failure the user can act on was shown; nothing else may end the program.
    }
}

// The entry is taken by value because the coroutine pauses while the dialog is open; a reference
// could outlive the row it came from.
QCoro::Task<> InvoicePaymentsCard::remove(InvoicePaymentEntry entry)
{
    try {
        const MoneyFormatter money = m_container.read(moneyFormatterProvider);
        const std::optional<bool> removed = co_await guarded(
            this, showDialog<bool>(
                      this,
                      [controller = m_controller, invoiceId = m_invoice.id, entry,
                       money](ModalCloser<bool> closer) -> QWidget* {
                          return new RemovePaymentDialog(controller, invoiceId, entry, money,
                                                         std::move(closer));
                      },
                      DialogOptions{.maxWidth = 440}));
        // Only a confirmed and completed removal counts; cancelling and dismissing leave the card
        // as it is.
        if (removed == true)
            afterChange();
    } catch (...) {
        // The dialog showed the refusal; nothing else may end the program.
    }
}

} // namespace orvane
