/*
 * Shows one party's portal as a card whose face is rebuilt from the latest provider value. The
 * subscription stores each value in m_value and calls render(), which chooses a loading, failed,
 * closed or open body and puts it in m_card. Clicks that enable, invite or revoke start detached
 * coroutines on the controller; these show only its message, while the new state comes back
 * through the subscription. m_enable, m_invite and m_menu point into the body now shown, so each
 * redraw resets them, and refreshBusy() disables whichever exist while the controller works.
 */
#include "features/portal/party_portal_card.h"

#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "features/portal/party_connection_block.h"
#include "formatting/jalali_format.h"
#include "links/links_providers.h"
#include "links/portal_share_launcher.h"
#include "nav/routes.h"
#include "platform/async/guarded.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "platform/ui/snack_bar_host.h"
#include "portal/party_portal_controller.h"
#include "portal/portal_exception.h"
#include "portal/portal_invite.h"
#include "portal/portal_providers.h"
#include "widgets/code_text.h"
#include "widgets/flow_layout.h"
#include "widgets/home_card_parts.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/kit/dialog_parts.h"
#include "widgets/material_icons.h"
#include "widgets/progress_spinner.h"
#include "widgets/router_entry.h"
#include "widgets/signal_colors.h"
#include "widgets/soft_card.h"
#include "widgets/theme_application.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

// Converts to local time before taking the day, since a late UTC moment can belong to the next
// local day: 22:00 UTC is 01:30 of the following day at +03:30. No time gives an empty string.
QString portalDateOf(const std::optional<QDateTime>& at)
{
    return at ? formatJalali(at->toLocalTime().date()) : QString();
}

// A Latin run (a date, a count) kept whole inside the Persian sentence.
QString portalIsolated(const QString& text)
{
    // U+2068 opens a first-strong isolate and U+2069 closes it, so the two must stay paired or the
    // isolate runs on to the end of the paragraph.
    return QChar(0x2068) + text + QChar(0x2069);
}

QWidget* portalStatusLine(const QString& key, const QString& icon, const QString& text,
                          const QColor& color, QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setObjectName(key);
    QHBoxLayout* row = bareRow(line, 6);
    // Aligned to the top so the icon stays beside the first line when a long text wraps.
    row->addWidget(homeIcon(icon, color, 16, line), 0, Qt::AlignTop);
    QLabel* label = homeText(text, TextRole::bodySmall, color, false, line);
    label->setWordWrap(true);
    row->addWidget(label, 1);
    return line;
}

QWidget* portalTitleRow(QWidget* end, QWidget* parent)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* row = new QWidget(parent);
    QHBoxLayout* layout = bareRow(row, 8);
    layout->addWidget(homeIcon(QStringLiteral("link"), theme.scheme.primary, 20, row));
    layout->addWidget(homeText(QStringLiteral("پورتال طرف‌حساب"),
                               TextRole::titleSmall, theme.scheme.onSurface, true, row),
                      1);
    // A null end leaves the title alone in the row; the closed card uses it that way, the open
    // card passes its menu button.
    if (end)
        layout->addWidget(end);
    return row;
}

} // namespace

QString PartyPortalCard::seenText(const PartyPortal& portal)
{
    // A count of zero or less reads as not opened yet, even if a last view time is present.
    if (portal.viewCount <= 0)
        return QStringLiteral("هنوز باز نشده است.");
    QString text = QStringLiteral("دیده شد (") + portalIsolated(QString::number(portal.viewCount)) +
                   QStringLiteral(" بار)");
    // Without a time the line stops at the count rather than naming no date.
    if (portal.lastViewedAt)
        text +=
            QStringLiteral(" · آخرین بازدید ") + portalIsolated(portalDateOf(portal.lastViewedAt));
    return text;
}

QString PartyPortalCard::lastInviteText(const PartyPortal& portal)
{
    // openBody() asks for this line only when a status is set; the fallback covers a direct call
    // without one, where the optional must not be dereferenced.
    const QString status = portal.lastInviteStatus.value_or(QString());
    // Only the one sent status leads to the channel and date below. Any other status is worded as
    // a failure and names neither.
    if (status != kPortalInviteSentStatus)
        return portalInviteFailureText(status);
    QString text = QStringLiteral("آخرین ارسال: ") + portalChannelWord(portal.lastInviteChannel);
    if (portal.lastInvitedAt)
        text += QStringLiteral(" · ") + portalIsolated(portalDateOf(portal.lastInvitedAt));
    return text;
}

QString PartyPortalCard::confirmationText(const PortalConfirmation& confirmation)
{
    const QString date = portalIsolated(formatJalali(confirmation.at.toLocalTime().date()));
    // A dispute shows the date in brackets and then the customer's note; without a note the text
    // ends after the colon. Any other confirmation reads as approval of the balance.
    if (confirmation.isDisputed())
        return QStringLiteral("مغایرت (") + date + QStringLiteral("): ") +
               confirmation.note.value_or(QString());
    return QStringLiteral("مانده را تأیید کرد · ") + date;
}

// The order matters: render() puts its body in m_card and ends in refreshBusy(), which reads
// m_controller, so both must exist before the first render().
PartyPortalCard::PartyPortalCard(ProviderContainer& container, Party party, QWidget* parent)
    : QWidget(parent), m_container(container), m_party(std::move(party))
{
    m_controller = makePartyPortalController(container, m_party.id, this);
    connect(m_controller, &PartyPortalController::busyChanged, this, [this] { refreshBusy(); });

    auto* layout = bareColumn(this);
    m_card = new SoftCard(nullptr, this);
    m_card->setPadding(QMargins(16, 16, 16, 16));
    layout->addWidget(m_card);

    // The callback captures this, so the subscription is kept in a member and goes with the card.
    // It brings later values; the read below supplies the one to draw now.
    m_subscription = m_container.listen(partyPortalProvider(m_party.id),
                                        [this](const auto&, const AsyncValue<PartyPortal>& next) {
                                            m_value = next;
                                            render();
                                        });
    m_value = m_container.read(partyPortalProvider(m_party.id));
    render();
}

void PartyPortalCard::render()
{
    // A reload keeps what the card showed (the state or the failure) until its answer comes;
    // only the first load shows the strip.
    if (m_value.isLoading() && m_shownOnce)
        return;
    // Cleared before a new body is built, because each body sets only the controls it has. A
    // pointer left from the old face would let refreshBusy() reach a control that is no longer
    // shown.
    m_enable = nullptr;
    m_invite = nullptr;
    m_menu = nullptr;
    QWidget* body = nullptr;
    // The error is tested before the value, so a state that carries both shows the failure.
    if (m_value.hasError()) {
        QString message = kLoadFailedText;
        // The stored exception is rethrown to learn its type: a PortalException brings its own
        // message, anything else keeps the general load failure text.
        try {
            std::rethrow_exception(m_value.error());
        } catch (const PortalException& error) {
            message = error.message();
        } catch (...) {
        }
        body = failedBody(message);
    } else if (const PartyPortal* portal = m_value.valueOrNull()) {
        body = portal->enabled ? openBody(*portal) : closedBody();
    } else {
        body = loadingBody();
    }
    // Turns true with the first answer, be it a value or an error, and stays true. Loading, value,
    // loading thus draws the strip, then the portal, and the second loading returns at the top
    // with the portal still on view.
    m_shownOnce = m_shownOnce || !m_value.isLoading();
    // The focus in the card stays in it while the old face goes, and goes on to the new face's
    // main action, instead of falling to whatever follows the card.
    if (holdsFocus())
        setFocus(Qt::OtherFocusReason);
    m_card->setChild(body);
    // New buttons start enabled, so a redraw in the middle of an action has to disable them again.
    // This also passes the focus parked on the card to the new main button.
    refreshBusy();
}

bool PartyPortalCard::holdsFocus() const
{
    const QWidget* focus = QApplication::focusWidget();
    // isAncestorOf() is false for the widget itself, hence the separate comparison. It also looks
    // only within the same window, so focus in a dialog opened over the card does not count.
    return focus && (focus == this || isAncestorOf(focus));
}

// Like the other bodies it is made without a parent; render() hands it to the card with
// setChild().
QWidget* PartyPortalCard::loadingBody()
{
    auto* strip = new QWidget;
    strip->setObjectName(kLoadingKey);
    strip->setFixedHeight(56);
    auto* layout = new QHBoxLayout(strip);
    layout->addWidget(new ProgressSpinner(24, strip), 0, Qt::AlignCenter);
    return strip;
}

QWidget* PartyPortalCard::failedBody(const QString& message)
{
    auto* body = new QWidget;
    auto* row = bareRow(body);
    QLabel* text =
        homeText(message, TextRole::bodyMedium, currentOrvaneTheme().scheme.error, false, body);
    text->setObjectName(kErrorKey);
    text->setWordWrap(true);
    row->addWidget(text, 1);
    auto* retry = new QPushButton(QStringLiteral("تلاش دوباره"), body);
    retry->setObjectName(kRetryKey);
    retry->setProperty("orvaneVariant", QStringLiteral("text"));
    // Invalidating makes the provider load again, and the answer arrives through the subscription.
    // Until then the failure stays on view, since render() skips a loading state after the first
    // answer.
    connect(retry, &QPushButton::clicked, this,
            [this] { m_container.invalidate(partyPortalProvider(m_party.id)); });
    row->addWidget(retry);
    return body;
}

QWidget* PartyPortalCard::closedBody()
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* body = new QWidget;
    QVBoxLayout* column = bareColumn(body, 10);
    column->addWidget(portalTitleRow(nullptr, body));
    QLabel* note = homeText(
        QStringLiteral(
            "مشتری بدون نصب برنامه، حسابش را می‌بیند و تأیید می‌کند. "
            "ساختن و فرستادن لینک رایگان است."),
        TextRole::bodySmall, mutedColor(), false, body);
    note->setWordWrap(true);
    column->addWidget(note);
    // Enabling is offered only for a number that passes as a mobile; otherwise m_enable stays null
    // and the card leads to the party's edit page. m_party is the copy taken at construction, so a
    // corrected number counts once a card is made with the updated party.
    if (isPortalMobile(m_party.phone)) {
        m_enable =
            new QPushButton(QStringLiteral("فعال‌سازی و گرفتن لینک"), body);
        m_enable->setObjectName(kEnableKey);
        connect(m_enable, &QPushButton::clicked, this, [this] { runDetached(enable()); });
        column->addWidget(m_enable, 0, Qt::AlignLeading);
    } else {
        QLabel* needs = homeText(
            QStringLiteral(
                "برای فعال‌سازی، شماره‌ی موبایل این طرف‌حساب را ثبت کنید."),
            TextRole::bodySmall, theme.scheme.error, false, body);
        needs->setObjectName(kNeedsMobileKey);
        needs->setWordWrap(true);
        column->addWidget(needs);
        // Not among the controls refreshBusy() handles, so it stays usable while the controller is
        // busy and is never given the parked focus.
        auto* edit = new QPushButton(QStringLiteral("ثبت شماره‌ی موبایل"), body);
        edit->setObjectName(kEditPartyKey);
        edit->setProperty("orvaneVariant", QStringLiteral("outlined"));
        connect(edit, &QPushButton::clicked, this, [this] {
            runDetached(m_container.read(routerProvider)
                            ->push(routes::withId(routes::kPartyEdit, m_party.id)));
        });
        // The stretch takes the spare width, so the button keeps its natural size at the leading
        // edge.
        auto* row = new QHBoxLayout;
        row->addWidget(edit);
        row->addStretch(1);
        column->addLayout(row);
    }
    return body;
}

// Builds the face of an enabled portal from top to bottom: title with menu, link, share buttons,
// invite button, status lines, connection block. The status lines for the last send, the
// confirmation and the opt-out appear only when the portal has them; the seen line is there in
// either case.
QWidget* PartyPortalCard::openBody(const PartyPortal& portal)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* body = new QWidget;
    QVBoxLayout* column = bareColumn(body, 10);

    m_menu = new QToolButton(body);
    m_menu->setObjectName(kMenuKey);
    m_menu->setToolTip(QStringLiteral("گزینه‌های پورتال"));
    m_menu->setIcon(materialIcon(QStringLiteral("more_vert"), theme.scheme.onSurfaceVariant));
    m_menu->setAutoRaise(true);
    // Opens the menu on a plain click; the default mode of a tool button waits for a long press.
    m_menu->setPopupMode(QToolButton::InstantPopup);
    // The three dots say it is a menu; the arrow Qt adds would be a second sign.
    m_menu->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    // setMenu() does not take ownership, so the button is made the parent and the menu goes with
    // it when the body is replaced.
    auto* menu = new QMenu(m_menu);
    QAction* revokeEntry = menu->addAction(
        materialIcon(QStringLiteral("link_off"), theme.scheme.error, 18), kRevokeEntryText);
    connect(revokeEntry, &QAction::triggered, this, [this] { runDetached(revoke()); });
    m_menu->setMenu(menu);
    column->addWidget(portalTitleRow(m_menu, body));

    // The link reads left to right whatever the page's direction.
    auto* link = new QLabel(body);
    link->setObjectName(kLinkKey);
    link->setLayoutDirection(Qt::LeftToRight);
    // AlignAbsolute keeps left meaning the left edge, where Qt would otherwise mirror it in a
    // right-to-left layout.
    link->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    link->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Plain text keeps QLabel from guessing a format and reading characters of the link as markup.
    link->setTextFormat(Qt::PlainText);
    // A long link is cut with an ellipsis at the card's edge rather than widening it; copy takes
    // it whole.
    showElided(link, portal.link.value_or(QString()));
    link->setStyleSheet(
        QStringLiteral("QLabel { background: %1; color: %2; border-radius: 8px; "
                       "padding: 8px 10px; }")
            .arg(theme.scheme.primaryContainer.name(), theme.scheme.onPrimaryContainer.name()));
    column->addWidget(link);

    // The four wrap onto a second line on a narrow window rather than widen the card.
    auto* shareRow = new QWidget(body);
    auto* shares = new FlowLayout(shareRow, 8, 8, FlowLayout::Hint::widestItem);
    // Makes one outlined button per way of sharing. None of them is kept in a member, so
    // refreshBusy() leaves them enabled: copying and opening an app do not go through the
    // controller.
    const auto addShare = [&](const QString& text, const QString& key, const QString& icon,
                              std::function<void()> run) {
        auto* button =
            new QPushButton(materialIcon(icon, theme.scheme.primary, 18), text, shareRow);
        button->setObjectName(key);
        button->setProperty("orvaneVariant", QStringLiteral("outlined"));
        connect(button, &QPushButton::clicked, this, std::move(run));
        shares->addWidget(button);
    };
    addShare(QStringLiteral("کپی"), kCopyKey, QStringLiteral("content_copy"),
             [this] { copyLink(); });
    addShare(QStringLiteral("واتساپ"), kWhatsappKey, QStringLiteral("chat"),
             [this] { share(Share::whatsapp); });
    addShare(QStringLiteral("تلگرام"), kTelegramKey, QStringLiteral("send"),
             [this] { share(Share::telegram); });
    addShare(QStringLiteral("پیامک"), kSmsKey, QStringLiteral("sms"),
             [this] { share(Share::sms); });
    column->addWidget(shareRow);

    // Kept in a member because it is the open card's main action: refreshBusy() disables it during
    // an action and returns the focus to it afterwards.
    m_invite = new QPushButton(QStringLiteral("ارسال با بله / پیامک"), body);
    m_invite->setObjectName(kInviteKey);
    connect(m_invite, &QPushButton::clicked, this, [this] { runDetached(invite()); });
    column->addWidget(m_invite, 0, Qt::AlignLeading);

    // The same test as in seenText(), so the icon and the words agree.
    const bool seen = portal.viewCount > 0;
    column->addWidget(portalStatusLine(
        kSeenKey, seen ? QStringLiteral("visibility") : QStringLiteral("visibility_off"),
        seenText(portal), mutedColor(), body));
    // No line at all until something was sent. After that the sent status gets the muted tick and
    // every other status the error icon and colour, matching the split in lastInviteText().
    if (portal.lastInviteStatus) {
        const bool sent = *portal.lastInviteStatus == kPortalInviteSentStatus;
        column->addWidget(portalStatusLine(
            kLastInviteKey, sent ? QStringLiteral("check_circle") : QStringLiteral("error_outline"),
            lastInviteText(portal), sent ? mutedColor() : theme.scheme.error, body));
    }
    if (portal.confirmation) {
        const bool disputed = portal.confirmation->isDisputed();
        column->addWidget(portalStatusLine(
            kConfirmationKey, disputed ? QStringLiteral("report") : QStringLiteral("verified"),
            confirmationText(*portal.confirmation), disputed ? theme.scheme.error : successColor(),
            body));
    }
    if (portal.thankYouOptedOut)
        column->addWidget(portalStatusLine(
            kOptedOutKey, QStringLiteral("notifications_off"),
            QStringLiteral(
                "این مشتری خواسته پیام‌های خودکار (تشکر، یادآوری، رسید) برایش "
                "نرود."),
            mutedColor(), body));

    // A new block is made with each redraw of the open card, so nothing kept only inside the
    // block's widgets outlasts a new portal value.
    column->addWidget(new PartyConnectionBlock(m_container, m_party.id, body));
    return body;
}

// Runs when the controller's busy state changes and after each render(). Pressing invite, for
// example, moves the focus to the card and disables the button; when the action ends the button is
// enabled and takes the focus back.
void PartyPortalCard::refreshBusy()
{
    const bool busy = m_controller->busy();
    // A control that waits is disabled: the focus on it waits on the card meanwhile.
    if (busy && holdsFocus())
        setFocus(Qt::OtherFocusReason);
    // A face has only some of these controls, and the others are null: the closed card has at most
    // m_enable, the open card m_invite and m_menu.
    for (QWidget* control : {static_cast<QWidget*>(m_enable), static_cast<QWidget*>(m_invite),
                             static_cast<QWidget*>(m_menu)})
        if (control)
            control->setEnabled(!busy);
    // Acts only if the card itself holds the focus, so a user who has moved on to another field is
    // not pulled back. With no main button, or a disabled one, the focus goes on waiting on the
    // card.
    if (QApplication::focusWidget() == this) {
        QWidget* main = m_invite ? static_cast<QWidget*>(m_invite) : m_enable;
        if (main && main->isEnabled())
            main->setFocus(Qt::OtherFocusReason);
    }
}

void PartyPortalCard::showMessage(const QString& text)
{
    // Without a snack bar host around the card the message is dropped.
    if (SnackBarHost* host = SnackBarHost::of(this))
        host->show(SnackBar{.text = text});
}

QString PartyPortalCard::shopName() const
{
    return portalShopName(m_container.read(authControllerProvider));
}

// Runs detached, so no caller is there to receive an exception and it has to end here. An outcome
// without a message shows nothing; the open face comes from the provider's next value.
QCoro::Task<> PartyPortalCard::enable()
{
    try {
        const PartyPortalActionOutcome outcome = co_await guarded(this, m_controller->enable());
        if (outcome.message)
            showMessage(*outcome.message);
    } catch (...) {
        // The controller reports its failures; nothing else may end the program.
    }
}

QCoro::Task<> PartyPortalCard::invite()
{
    try {
        const PartyPortalActionOutcome outcome = co_await guarded(this, m_controller->invite());
        if (outcome.message)
            showMessage(*outcome.message);
    } catch (...) {
        // The controller reports its failures; nothing else may end the program.
    }
}

QCoro::Task<> PartyPortalCard::revoke()
{
    try {
        // Checked before the dialog, so the user is not asked to confirm while another action is
        // still running.
        if (m_controller->busy())
            co_return;
        const bool yes = co_await guarded(
            this,
            confirmDestructive(
                this,
                {kRevokeDialogKey, kRevokeEntryText,
                 QStringLiteral(
                     "بعد از لغو، لینک فعلی دیگر باز نمی‌شود. اگر دوباره "
                     "فعال کنید، لینک تازه‌ای ساخته می‌شود."),
                 kRevokeEntryText, kRevokeConfirmKey}));
        // Declining ends here, before the controller is called, and the link stays as it was.
        if (!yes)
            co_return;
        const PartyPortalActionOutcome outcome = co_await guarded(this, m_controller->revoke());
        if (outcome.message)
            showMessage(*outcome.message);
    } catch (...) {
        // The controller reports its failures; nothing else may end the program.
    }
}

void PartyPortalCard::share(Share target)
{
    // Reads the current value at the click rather than one captured when the button was built.
    // Without a value or a link there is nothing to share, and the click does nothing.
    const PartyPortal* portal = m_value.valueOrNull();
    if (!portal || !portal->link)
        return;
    const QString link = *portal->link;
    const PortalShareLauncher launcher = m_container.read(portalShareLauncherProvider);
    const QString text = PortalShareLauncher::message(link, shopName());
    bool opened = false;
    // Each app takes different parts: WhatsApp gets only the message, Telegram the link and the
    // message separately, SMS the message and the portal's phone number. A launch that reports
    // false falls through to the copy below.
    switch (target) {
    case Share::whatsapp:
        opened = launcher.whatsapp(text);
        break;
    case Share::telegram:
        opened = launcher.telegram(link, text);
        break;
    case Share::sms:
        opened = launcher.sms(text, portal->phone);
        break;
    }
    if (opened)
        return;
    // The link alone, not the whole message: it is what the user pastes into any app.
    launcher.copy(link);
    showMessage(QStringLiteral("برنامه باز نشد؛ لینک کپی شد، آن را برای مشتری بفرستید."));
}

void PartyPortalCard::copyLink()
{
    const PartyPortal* portal = m_value.valueOrNull();
    if (!portal || !portal->link)
        return;
    // Copies the link from the portal value, not from the label, whose text may be cut short.
    m_container.read(portalShareLauncherProvider).copy(*portal->link);
    showMessage(QStringLiteral("لینک کپی شد."));
}

} // namespace orvane
