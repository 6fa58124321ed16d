/*
 * Shows the share links of one invoice in a sheet where links can be made, copied, sent by
 * messenger, SMS or email, and revoked. The controller holds the list and the progress flags; its
 * stateChanged signal leads to render(), which picks one of four body pages and rebuilds the list,
 * and its message signal goes to a snack bar. Copying and messengers act directly and fall back to
 * the clipboard when nothing opens. Email and revoke are coroutines that ask the user first and
 * then call the controller. openInvoiceShareSheet() is the way in, and its task lasts until the
 * sheet closes.
 */
#include "features/printing/invoice_share_sheet.h"

#include "features/printing/invoice_print_actions.h"
#include "features/printing/print_dialogs.h"
#include "formatting/jalali_format.h"
#include "invoicing/invoice_share_controller.h"
#include "links/links_providers.h"
#include "links/portal_share_launcher.h"
#include "platform/async/guarded.h"
#include "platform/ui/after_next_frame.h"
#include "platform/ui/detached.h"
#include "platform/ui/modal.h"
#include "platform/ui/snack_bar_host.h"
#include "widgets/flow_layout.h"
#include "widgets/layout_clearing.h"
#include "widgets/material_icons.h"
#include "widgets/progress_spinner.h"
#include "widgets/theme_application.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace orvane {

namespace {

QLabel* smallText(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setFont(currentOrvaneTheme().font(TextRole::bodySmall));
    label->setProperty("orvaneTone", QStringLiteral("variant"));
    return label;
}

// Gives the expiry date, if there is one, and the view count, joined by a dot; a link without
// expiry shows the count alone. The time is made local before the date is taken: 22:00 UTC at an
// offset of +03:30 is 01:30 on the next day, and that day is shown.
QString infoLine(const InvoiceShare& share)
{
    QStringList parts;
    if (share.expiresAt)
        parts << QStringLiteral("تا ") + formatJalali(share.expiresAt->toLocalTime().date());
    parts << QString::number(share.viewCount) + QStringLiteral(" بار دیده شده");
    return parts.join(QStringLiteral(" · "));
}

// A small spinner where the button's icon sits, shown while the button waits.
QWidget* spinnerInPlaceOfIcon(QPushButton* button)
{
    // Made without a parent: the button's layout adopts it on addWidget(). A widget can have only
    // one layout, so this must be called at most once for a given button. Leading alignment puts
    // the spinner on the right under right to left.
    auto* spinner = new ProgressSpinner(16);
    auto* layout = new QHBoxLayout(button);
    layout->setContentsMargins(12, 0, 12, 0);
    layout->addWidget(spinner, 0, Qt::AlignLeading | Qt::AlignVCenter);
    layout->addStretch(1);
    return spinner;
}

} // namespace

InvoiceShareSheet::InvoiceShareSheet(ProviderContainer& container, qint64 invoiceId,
                                     std::optional<QString> invoiceNumber, QString sellerName,
                                     InvoiceShareSheetSource pdf, QWidget* parent)
    : QWidget(parent), m_container(container),
      m_controller(makeInvoiceShareController(container, invoiceId, this)),
      m_number(std::move(invoiceNumber)), m_seller(std::move(sellerName)), m_pdf(std::move(pdf))
{
    setObjectName(kKey);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(8);
    auto* title = new QLabel(QStringLiteral("اشتراک‌گذاری با لینک"), this);
    QFont bold = currentOrvaneTheme().font(TextRole::titleMedium);
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);
    column->addWidget(smallText(
        QStringLiteral(
            "هر لینک همین فایل PDF را بدون ورود به برنامه نشان می‌دهد و پس از مدتی "
            "منقضی می‌شود (تاریخ انقضا کنار هر لینک است)."),
        this));

    m_create = new QPushButton(QStringLiteral("ساخت لینک جدید"), this);
    m_create->setObjectName(kCreateKey);
    m_create->setProperty("orvaneVariant", QStringLiteral("filled"));
    m_create->setIcon(
        materialIcon(QStringLiteral("add_link"), currentOrvaneTheme().scheme.onPrimary, 18));
    // Made once and then shown or hidden by render(), because the button cannot be given a second
    // layout.
    m_createSpinner = spinnerInPlaceOfIcon(m_create);
    m_createSpinner->hide();
    // The PDF source is handed over only on a click, so opening the sheet does not ask for a
    // document.
    connect(m_create, &QPushButton::clicked, this,
            [this] { runDetached(m_controller->create(m_pdf)); });
    column->addWidget(m_create, 0, Qt::AlignLeading);

    m_body = new QStackedWidget(this);
    m_loadErrorView = new QWidget(m_body);
    auto* errorColumn = new QVBoxLayout(m_loadErrorView);
    errorColumn->addStretch(1);
    m_loadError = new QLabel(m_loadErrorView);
    m_loadError->setObjectName(kLoadErrorKey);
    m_loadError->setWordWrap(true);
    m_loadError->setAlignment(Qt::AlignCenter);
    errorColumn->addWidget(m_loadError);
    auto* retry = new QPushButton(QStringLiteral("تلاش دوباره"), m_loadErrorView);
    retry->setObjectName(kRetryKey);
    retry->setProperty("orvaneVariant", QStringLiteral("text"));
    connect(retry, &QPushButton::clicked, this, [this] { runDetached(m_controller->load()); });
    errorColumn->addWidget(retry, 0, Qt::AlignHCenter);
    errorColumn->addStretch(1);
    m_loading = new QWidget(m_body);
    auto* loadingColumn = new QVBoxLayout(m_loading);
    loadingColumn->addWidget(new ProgressSpinner(32, m_loading), 0, Qt::AlignCenter);
    m_empty = smallText(
        QStringLiteral("هنوز لینکی برای این فاکتور نساخته‌اید."),
        m_body);
    m_empty->setObjectName(kEmptyKey);
    m_empty->setAlignment(Qt::AlignCenter);
    auto* scroll = new QScrollArea(m_body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Starts without a parent, and the scroll area takes it over in setWidget(). Its layout is set
    // before that call, as QScrollArea requires for the content to show.
    m_listView = new QWidget;
    m_list = new QVBoxLayout(m_listView);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(8);
    scroll->setWidget(m_listView);
    // The order matters for the last page: the scroll area has no member, so render() selects it
    // as index 3. A page added before it would shift that index.
    m_body->addWidget(m_loadErrorView);
    m_body->addWidget(m_loading);
    m_body->addWidget(m_empty);
    m_body->addWidget(scroll);
    m_body->setMinimumHeight(160);
    column->addWidget(m_body, 1);

    connect(m_controller, &InvoiceShareController::stateChanged, this, [this] { render(); });
    connect(m_controller, &InvoiceShareController::message, this,
            [this](const QString& text) { showMessage(text); });
    render();
    // The first render() above shows the starting state; the load follows after the next frame so
    // that it does not hold up the sheet's first picture.
    afterNextFrame(this, [this] { runDetached(m_controller->load()); });
}

QString InvoiceShareSheet::caption() const
{
    return invoiceShareCaption(m_number, m_seller);
}

// Caption and link in one text, as WhatsApp and SMS need it. Telegram takes the two separately.
QString InvoiceShareSheet::message(const InvoiceShare& share) const
{
    return invoiceShareMessage(caption(), share.url);
}

// The create button is refreshed first because it sits outside the stacked body and must be right
// whichever page shows. Then an error comes before any list still held, a missing list means it is
// loading, and an empty list gets its own text.
void InvoiceShareSheet::render()
{
    const InvoiceShareSheetState& state = m_controller->state();
    m_create->setEnabled(!state.creating);
    m_create->setText(state.creating ? QStringLiteral("در حال ساخت لینک…")
                                     : QStringLiteral("ساخت لینک جدید"));
    m_createSpinner->setVisible(state.creating);
    // The icon is removed while a link is being made, as the spinner takes its place.
    m_create->setIcon(state.creating ? QIcon()
                                     : materialIcon(QStringLiteral("add_link"),
                                                    currentOrvaneTheme().scheme.onPrimary, 18));
    if (state.loadError) {
        m_loadError->setText(*state.loadError);
        m_body->setCurrentWidget(m_loadErrorView);
        return;
    }
    if (!state.shares) {
        m_body->setCurrentWidget(m_loading);
        return;
    }
    if (state.shares->empty()) {
        m_body->setCurrentWidget(m_empty);
        return;
    }
    // The list is rebuilt in full on every state change, so no pointer to a tile or its buttons
    // may be kept across a render.
    clearLayout(m_list);
    bool first = true;
    for (const InvoiceShare& share : *state.shares) {
        if (!first) {
            auto* divider = new QFrame(m_listView);
            divider->setFrameShape(QFrame::HLine);
            m_list->addWidget(divider);
        }
        first = false;
        // Only the tile whose link is being worked on becomes busy; the others stay usable.
        m_list->addWidget(shareTile(share, state.actingOn == share.id));
    }
    // Takes up the spare height, so a short list stays at the top.
    m_list->addStretch(1);
    m_body->setCurrentIndex(3);
}

// Builds the widgets for one link. The share refers into the controller's state, which may be
// replaced before a button is clicked, so each handler captures its own copy.
QWidget* InvoiceShareSheet::shareTile(const InvoiceShare& share, bool busy)
{
    auto* tile = new QWidget(m_listView);
    tile->setObjectName(QStringLiteral("invoice-share-tile-") + share.id);
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(4);
    auto* url = new QLabel(share.url, tile);
    url->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A link reads left to right even in a right to left window. AlignAbsolute is needed as well,
    // since Qt otherwise mirrors AlignLeft there.
    url->setLayoutDirection(Qt::LeftToRight);
    url->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    url->setWordWrap(true);
    // Room for two lines: with a line spacing of 16 the limit is 2 * 16 + 4 = 36 pixels. What goes
    // beyond that is cut off, so a long link does not stretch the tile.
    url->setMaximumHeight(2 * url->fontMetrics().lineSpacing() + 4);
    column->addWidget(url);
    column->addWidget(smallText(infoLine(share), tile));

    auto* buttons = new QWidget(tile);
    auto* row = new FlowLayout(buttons, 4);
    const OrvaneColorScheme& s = currentOrvaneTheme().scheme;
    // Captures by reference, which holds because it is used only within this function. The
    // handlers passed in outlive it and so must not capture that way.
    const auto button = [&](const QString& prefix, const QString& text, const QString& icon,
                            std::function<void()> onClick) {
        auto* b = new QPushButton(text, buttons);
        b->setObjectName(prefix + share.id);
        b->setProperty("orvaneVariant", QStringLiteral("outlined"));
        b->setIcon(materialIcon(icon, s.primary, 18));
        b->setEnabled(!busy);
        connect(b, &QPushButton::clicked, this, std::move(onClick));
        row->addWidget(b);
        return b;
    };
    button(QStringLiteral("invoice-share-copy-"), QStringLiteral("کپی"),
           QStringLiteral("content_copy"), [this, share] { copy(share); });
    button(QStringLiteral("invoice-share-whatsapp-"), QStringLiteral("واتساپ"),
           QStringLiteral("chat"), [this, share] { whatsapp(share); });
    button(QStringLiteral("invoice-share-telegram-"), QStringLiteral("تلگرام"),
           QStringLiteral("send"), [this, share] { telegram(share); });
    button(QStringLiteral("invoice-share-sms-"), QStringLiteral("پیامک"), QStringLiteral("sms"),
           [this, share] { sms(share); });
    button(QStringLiteral("invoice-share-email-"), QStringLiteral("ایمیل"), QStringLiteral("mail"),
           [this, share] { runDetached(email(share)); });
    QPushButton* revokeButton =
        button(QStringLiteral("invoice-share-revoke-"), QStringLiteral("لغو"),
               QStringLiteral("link_off"), [this, share] { runDetached(revoke(share)); });
    // Set after the shared helper has styled the button as outlined, so these values replace the
    // helper's.
    revokeButton->setProperty("orvaneVariant", QStringLiteral("text"));
    revokeButton->setIcon(materialIcon(QStringLiteral("link_off"), s.error, 18));
    revokeButton->setStyleSheet(QStringLiteral("color: %1;").arg(s.error.name()));
    // The revoke button carries the spinner for the whole tile, since busy does not say which
    // action is running. The button is new on each render, so it has no layout yet.
    if (busy) {
        revokeButton->setIcon(QIcon());
        spinnerInPlaceOfIcon(revokeButton);
    }
    column->addWidget(buttons);
    return tile;
}

void InvoiceShareSheet::showMessage(const QString& text)
{
    if (SnackBarHost* snacks = SnackBarHost::of(this))
        snacks->show(SnackBar{text});
}

void InvoiceShareSheet::copy(const InvoiceShare& share)
{
    m_container.read(portalShareLauncherProvider).copy(share.url);
    showMessage(kCopiedText);
}

// Only the link is copied, without the caption, so that the user can paste it by hand; the text
// tells them which way of sending failed.
void InvoiceShareSheet::copyBecauseNothingOpened(const InvoiceShare& share, const QString& text)
{
    m_container.read(portalShareLauncherProvider).copy(share.url);
    showMessage(text);
}

void InvoiceShareSheet::whatsapp(const InvoiceShare& share)
{
    if (!m_container.read(portalShareLauncherProvider).whatsapp(message(share)))
        copyBecauseNothingOpened(share, kMessengerFailedText);
}

void InvoiceShareSheet::telegram(const InvoiceShare& share)
{
    if (!m_container.read(portalShareLauncherProvider).telegram(share.url, caption()))
        copyBecauseNothingOpened(share, kMessengerFailedText);
}

// Goes through the print actions and not the share launcher, but keeps the same rule: false means
// nothing opened, and the link is copied instead.
void InvoiceShareSheet::sms(const InvoiceShare& share)
{
    if (!m_container.read(invoicePrintActionsProvider).composeSms(message(share)))
        copyBecauseNothingOpened(share, kSmsFailedText);
}

// The share is taken by value because the list, and the button whose handler called this, may be
// replaced while the address is being asked for. Closing the question without an address ends
// quietly.
QCoro::Task<> InvoiceShareSheet::email(InvoiceShare share)
{
    try {
        const std::optional<QString> address = co_await guarded(this, askEmailAddress(this));
        if (!address)
            co_return;
        co_await guarded(this, m_controller->email(share.id, *address));
    } catch (...) {
        showMessage(InvoiceShareController::kFailedText);
    }
}

// Takes its own copy for the same reason as email(). Without a confirmation the controller is not
// called and the link stays as it is.
QCoro::Task<> InvoiceShareSheet::revoke(InvoiceShare share)
{
    try {
        if (!co_await guarded(this, confirmRevokeShare(this)))
            co_return;
        co_await guarded(this, m_controller->revoke(share.id));
    } catch (...) {
        showMessage(InvoiceShareController::kFailedText);
    }
}

// The number, seller and PDF source are taken by value and moved into the builder, so they last
// while the sheet is open. The container is only referenced and must outlive the sheet. The
// sheet's bool result is not used: the caller learns that it has closed, not what was done in it.
QCoro::Task<> openInvoiceShareSheet(QWidget* anchor, ProviderContainer& container, qint64 invoiceId,
                                    std::optional<QString> invoiceNumber, QString sellerName,
                                    InvoiceShareSheetSource pdf)
{
    SheetOptions options;
    // The sheet takes 0.85 as its height factor and is at most 640 wide.
    options.heightFactor = 0.85;
    options.maxWidth = 640;
    co_await showSheet<bool>(
        anchor,
        [&container, invoiceId, invoiceNumber = std::move(invoiceNumber),
         sellerName = std::move(sellerName), pdf = std::move(pdf)](ModalCloser<bool>) {
            return new InvoiceShareSheet(container, invoiceId, invoiceNumber, sellerName, pdf);
        },
        options);
}

} // namespace orvane
