/*
 * Builds the widgets for one invoice's tax-system state once, in the constructor, with buildBody
 * choosing rows by the status and by which optional fields are set. After that, apart from the
 * folding sections, the send button is the part that changes: showPermission decides whether it is
 * visible, showSending whether it is enabled and what stands in its icon's place. Clicks start
 * coroutines through runDetached, and each coroutine catches its own exceptions. The card does not
 * update its stored invoice after a send; it calls the reload callback and leaves fresh data to
 * the page.
 */
#include "features/mudian/mudian_status_card.h"

#include "features/mudian/mudian_rules_sheet.h"
#include "features/mudian/mudian_status_chip.h"
#include "invoicing/invoice_labels.h"
#include "mudian/mudian_send_controller.h"
#include "platform/async/guarded.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "platform/ui/snack_bar_host.h"
#include "preferences/models/user_preferences.h"
#include "preferences/preferences_providers.h"
#include "preferences/prefs_access.h"
#include "preferences/user_preferences_controller.h"
#include "widgets/flow_layout.h"
#include "widgets/kit/column_box.h"
#include "widgets/kit/event_hook.h"
#include "widgets/kit/icon_text_button.h"
#include "widgets/material_icons.h"
#include "widgets/progress_spinner.h"
#include "widgets/router_entry.h"
#include "widgets/soft_card.h"
#include "widgets/theme_application.h"

#include <QAccessible>
#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

namespace orvane {

namespace {

constexpr int kMudianLineIconSize = 18;

// Puts the colour in the palette's WindowText role, which QLabel draws its text with, so no style
// sheet is needed. Word wrap lets long messages grow downwards instead of widening the card.
QLabel* mudianTextLabel(const QString& text, const QColor& color, QWidget* parent = nullptr)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// Created without a parent, so the caller has to add it to a layout, which then gives it an owner.
// The fixed square keeps the icon from stretching beside a text of several lines.
QLabel* mudianIconLabel(const QString& icon, const QColor& color, int size)
{
    auto* label = new QLabel;
    label->setPixmap(materialIcon(icon, color, size).pixmap(size));
    label->setFixedSize(size, size);
    return label;
}

QPushButton* mudianTextButton(const QString& icon, const QString& text)
{
    return iconTextButton(text, QString(), QStringLiteral("text"), icon,
                          currentOrvaneTheme().scheme.primary);
}

} // namespace

MudianInfoLine::MudianInfoLine(const QString& icon, QString text, bool highlighted, QWidget* parent)
    : QWidget(parent), m_text(std::move(text)), m_highlighted(highlighted)
{
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    const QColor color = highlighted ? scheme.error : scheme.onSurfaceVariant;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(mudianIconLabel(icon, color, kMudianLineIconSize), 0, Qt::AlignTop);
    // Reads the member, because the parameter was moved from in the initialiser list. The stretch
    // of 1 gives the text all the width the icon leaves, and the icon's top alignment keeps it
    // level with the first line when the text wraps.
    row->addWidget(mudianTextLabel(m_text, color), 1);
}

TaxId::TaxId(QString taxId, QWidget* parent) : QWidget(parent), m_taxId(std::move(taxId))
{
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(mudianTextLabel(QStringLiteral("شماره مالیاتی: "), scheme.onSurfaceVariant));
    auto* number = new QLabel(m_taxId);
    // This name belongs to the inner label with the number alone. The card gives the whole row a
    // different name, kTaxIdRowKey, so the two can be looked up separately.
    number->setObjectName(kTaxIdKey);
    number->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // The row around it holds Persian text; a fixed left-to-right direction keeps the parts of a
    // mixed letter-and-digit number in their written order.
    number->setLayoutDirection(Qt::LeftToRight);
    // Plain text stops QLabel from guessing at markup, so the number shows character for character
    // what the copy button puts on the clipboard.
    number->setTextFormat(Qt::PlainText);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(14);
    number->setFont(mono);
    row->addWidget(number);
    auto* copy = new QToolButton;
    copy->setObjectName(kCopyKey);
    copy->setAutoRaise(true);
    copy->setToolTip(QStringLiteral("کپی شماره مالیاتی"));
    // The button has an icon and no text, so the tooltip doubles as the name that screen readers
    // announce.
    copy->setAccessibleName(copy->toolTip());
    copy->setIcon(materialIcon(QStringLiteral("content_copy"), scheme.primary, 18));
    copy->setCursor(Qt::PointingHandCursor);
    // Copies from m_taxId, not from the label, so a partial selection in the label does not
    // matter. The clipboard is set before the host lookup: where no snack bar host is found the
    // copy still happens, just without the confirmation.
    connect(copy, &QToolButton::clicked, this, [this] {
        QGuiApplication::clipboard()->setText(m_taxId);
        if (SnackBarHost* host = SnackBarHost::of(this))
            host->show(SnackBar{.text = MudianStatusCard::kCopiedText,
                                .duration = std::chrono::seconds(4)});
    });
    row->addWidget(copy);
    row->addStretch(1);
}

// The blocking flag picks the text colour and icon here and the background in paintEvent; the two
// choices must stay paired (onErrorContainer on errorContainer, onSurface on
// surfaceContainerHighest) or the text loses its contrast. The constructor body reads m_issue
// because the parameter has been moved from.
IssueTile::IssueTile(MudianIssue issue, QWidget* parent) : QFrame(parent), m_issue(std::move(issue))
{
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    const QColor color = m_issue.blocking ? scheme.onErrorContainer : scheme.onSurface;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    row->addWidget(
        mudianIconLabel(m_issue.blocking ? QStringLiteral("error") : QStringLiteral("info"), color,
                        20),
        0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    auto* message = mudianTextLabel(m_issue.message, color);
    message->setObjectName(QStringLiteral("mudian-issue-message"));
    column->addWidget(message);
    if (!m_issue.fix.isEmpty()) {
        // The bold lead-in needs rich text, so the fix is escaped before it is joined on: "a < b"
        // becomes "a &lt; b" and is shown as typed instead of being parsed as a tag. The format is
        // set explicitly so the result does not depend on QLabel's detection.
        auto* fix = mudianTextLabel(
            QStringLiteral("<b>چه کار کنم؟ </b>") + m_issue.fix.toHtmlEscaped(), color);
        fix->setObjectName(QStringLiteral("mudian-issue-fix"));
        fix->setTextFormat(Qt::RichText);
        column->addWidget(fix);
    }
    row->addLayout(column, 1);
    // Joins both texts into one name for assistive technology and leaves the fix out when it is
    // empty, which avoids a trailing space.
    setAccessibleName(m_issue.fix.isEmpty() ? m_issue.message
                                            : m_issue.message + QLatin1Char(' ') + m_issue.fix);
    announceWhenShown(this);
}

// Draws just the rounded background; the labels are child widgets and paint themselves on top. The
// colours are read from the current theme at each paint.
void IssueTile::paintEvent(QPaintEvent*)
{
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 12, 12);
    painter.fillPath(shape,
                     m_issue.blocking ? scheme.errorContainer : scheme.surfaceContainerHighest);
}

// Shows one past submission with the same chip the card's header uses, so a status looks alike in
// both places. The send time row appears only when sentAt is set, and the errors follow as one
// line each, without the fix text or box an IssueTile would give them.
HistoryTile::HistoryTile(MudianHistoryItem item, QWidget* parent)
    : QWidget(parent), m_item(std::move(item))
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 6, 0, 6);
    column->setSpacing(2);
    auto* title = new QHBoxLayout;
    title->setSpacing(8);
    auto* subject = new QLabel(m_item.subjectLabel);
    subject->setFont(theme.font(TextRole::titleSmall));
    title->addWidget(subject);
    title->addWidget(new MudianStatusChip(m_item.status, m_item.label));
    title->addStretch(1);
    column->addLayout(title);
    auto* taxId = mudianTextLabel(m_item.taxId, theme.scheme.onSurfaceVariant);
    taxId->setObjectName(QStringLiteral("mudian-history-tax-id"));
    // Left-to-right keeps the number's characters in order, while the alignment pins it to the
    // right edge. AlignAbsolute makes that the physical right, so the layout direction cannot
    // mirror it.
    taxId->setLayoutDirection(Qt::LeftToRight);
    taxId->setAlignment(Qt::AlignAbsolute | Qt::AlignRight);
    column->addWidget(taxId);
    if (m_item.sentAt)
        column->addWidget(
            mudianTextLabel(QStringLiteral("ارسال: ") + formatMudianMoment(*m_item.sentAt),
                            theme.scheme.onSurfaceVariant));
    for (const MudianIssue& error : m_item.errors) {
        auto* line = mudianTextLabel(error.message, theme.scheme.error);
        line->setObjectName(QStringLiteral("mudian-history-error"));
        column->addWidget(line);
    }
}

// The caller hands over the content widget, which becomes a child of this section and is destroyed
// with it. The key names the section itself, and the header button gets a name derived from it
// through headerKey.
MudianExpandable::MudianExpandable(QString key, QString title, QWidget* content, QWidget* parent)
    : QWidget(parent), m_title(std::move(title)), m_content(content)
{
    setObjectName(key);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* header = new QToolButton;
    header->setObjectName(headerKey(key));
    header->setText(m_title);
    header->setCheckable(true);
    header->setAutoRaise(true);
    header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    header->setCursor(Qt::PointingHandCursor);
    m_header = header;
    column->addWidget(header);
    content->setParent(this);
    column->addWidget(content);
    // A click has already flipped the checked state when this runs; setExpanded then brings the
    // icon and the content into line with it.
    connect(header, &QToolButton::toggled, this, [this](bool open) { setExpanded(open); });
    // Has to come last: setExpanded uses m_header and m_content. Besides folding the section, this
    // call gives the header its first icon.
    setExpanded(false);
}

// The header's checked state is the single record of open or closed, so there is no separate flag
// to keep in step.
bool MudianExpandable::isExpanded() const
{
    return m_header->isChecked();
}

void MudianExpandable::setExpanded(bool expanded)
{
    // Without the blocker, a call from code would emit toggled from setChecked and run this method
    // a second time through the connection made in the constructor.
    const QSignalBlocker quiet(m_header);
    m_header->setChecked(expanded);
    m_header->setIcon(
        materialIcon(expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                     currentOrvaneTheme().scheme.onSurfaceVariant, 20));
    m_content->setVisible(expanded);
}

QString MudianStatusCard::subjectText(const QString& subjectLabel)
{
    return QStringLiteral("آخرین سند: ") + subjectLabel;
}

QString MudianStatusCard::dueText(const QDateTime& dueAt)
{
    return QStringLiteral("ارسال خودکار: ") + formatMudianMoment(dueAt);
}

// Zero gets its own sentence in place of a count: 0 gives kLastDayText, while 5 gives a text
// beginning with "5".
QString MudianStatusCard::daysLeftText(qint64 daysLeft)
{
    if (daysLeft == 0)
        return kLastDayText;
    return QString::number(daysLeft) + QStringLiteral(" روز تا پایان مهلت ارسال مانده.");
}

QString MudianStatusCard::warningsTitle(int count)
{
    return QString::number(count) + QStringLiteral(" هشدار از سازمان");
}

QString MudianStatusCard::historyTitle(int count)
{
    return QStringLiteral("سوابق ارسال (") + QString::number(count) + QLatin1Char(')');
}

// When the invoice has no mudian value the constructor returns early, so m_controller, m_send and
// m_spinner stay null and sendController() returns null. Otherwise the controller is made first,
// then the body with its button, and last the preferences listener, whose callback works on that
// button.
MudianStatusCard::MudianStatusCard(ProviderContainer& container, Invoice invoice,
                                   std::function<void()> reload, QWidget* parent)
    : QWidget(parent), m_container(container), m_invoice(std::move(invoice)),
      m_reload(std::move(reload))
{
    setObjectName(QStringLiteral("mudian-status"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    if (!m_invoice.mudian) {
        // The zero maximum height keeps the widget from taking up room even if something later
        // makes it visible.
        setMaximumHeight(0);
        setVisible(false);
        return;
    }
    m_controller = makeMudianSendController(m_container, m_invoice.id, this);
    connect(m_controller, &MudianSendController::sendingChanged, this,
            [this](bool sending) { showSending(sending); });

    auto* card = new SoftCard(buildBody(*m_invoice.mudian));
    card->setObjectName(kCardKey);
    card->setPadding(QMargins(16, 12, 16, 12));
    column->addWidget(card);

    m_preferences = m_container.listen(userPreferencesControllerProvider,
                                       [this](const auto&, const auto&) { showPermission(); });
    // Sets the button's first visibility directly, so it does not depend on the listener being
    // called for the value that is already there. buildBody leaves the button hidden until this
    // call.
    showPermission();
}

// Adds the rows from top to bottom in the order they appear. The info comes from m_invoice, and
// whatever is needed after this method returns, such as the linked invoice's id, is copied into
// its widget or lambda.
QWidget* MudianStatusCard::buildBody(const MudianInvoiceInfo& info)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    const QString& status = info.status;
    const auto [body, column] = columnBox(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* title = new QLabel(kTitleText);
    title->setFont(theme.font(TextRole::titleMedium));
    header->addWidget(title);
    header->addStretch(1);
    auto* chip = new MudianStatusChip(status, info.label);
    chip->setObjectName(kStatusChipKey);
    header->addWidget(chip);
    column->addLayout(header);

    // A document label can be present while the status is still kMudianStatusNone; the row is left
    // out then, since its text speaks of a last document.
    if (info.subjectLabel && status != QLatin1String(kMudianStatusNone)) {
        auto* subject =
            mudianTextLabel(subjectText(*info.subjectLabel), theme.scheme.onSurfaceVariant);
        subject->setObjectName(kSubjectKey);
        column->addWidget(subject);
    }
    if (info.taxId && !info.taxId->isEmpty()) {
        auto* taxId = new TaxId(*info.taxId);
        taxId->setObjectName(kTaxIdRowKey);
        column->addWidget(taxId);
    }
    if (info.linkedInvoiceId) {
        auto* linked = new QWidget;
        linked->setObjectName(kLinkedKey);
        auto* linkedColumn = new QVBoxLayout(linked);
        linkedColumn->setContentsMargins(0, 0, 0, 0);
        linkedColumn->setSpacing(2);
        linkedColumn->addWidget(mudianTextLabel(kLinkedText, theme.scheme.onSurfaceVariant));
        auto* open = mudianTextButton(QStringLiteral("open_in_new"), kOpenOriginalText);
        open->setObjectName(kOpenOriginalKey);
        // The id is captured by value, so the click handler does not reach back into the optional.
        connect(open, &QPushButton::clicked, this,
                [this, id = *info.linkedInvoiceId] { runDetached(openOriginal(id)); });
        linkedColumn->addWidget(open, 0, Qt::AlignLeading);
        column->addWidget(linked);
    }
    // The automatic send time is shown only while the status is pending; in another status a dueAt
    // value is ignored.
    if (info.dueAt && status == QLatin1String(kMudianStatusPending)) {
        auto* due =
            new MudianInfoLine(QStringLiteral("schedule_send"), dueText(*info.dueAt), false);
        due->setObjectName(kDueKey);
        column->addWidget(due);
    }
    // The countdown disappears once the status is confirmed. Fewer than 3 days are highlighted: 2
    // shows in the error colour, 3 in the normal one, and 0 is both highlighted and worded as the
    // last day.
    if (info.daysLeft && status != QLatin1String(kMudianStatusConfirmed)) {
        auto* days = new MudianInfoLine(QStringLiteral("timer"), daysLeftText(*info.daysLeft),
                                        *info.daysLeft < 3);
        days->setObjectName(kDaysLeftKey);
        column->addWidget(days);
    }
    for (const MudianIssue& issue : info.issues) {
        auto* tile = new IssueTile(issue);
        // The open issues all share this one object name, so a search by name can find several.
        // Tiles in the warnings section are not given it, which keeps the two groups apart.
        tile->setObjectName(kIssueKey);
        column->addWidget(tile);
    }
    // Warnings start folded away, unlike the issues above, and the title carries their number so
    // that it is known before opening. An empty list adds no section at all.
    if (!info.warnings.empty()) {
        const auto [list, listColumn] = columnBox(8);
        for (const MudianIssue& warning : info.warnings)
            listColumn->addWidget(new IssueTile(warning));
        column->addWidget(
            new MudianExpandable(kWarningsKey, warningsTitle(int(info.warnings.size())), list));
    }

    auto* actions = new QWidget;
    auto* flow = new FlowLayout(actions, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    // A rejected or blocked status changes the caption to sending again; the click runs the same
    // send() in both cases.
    m_send = new QPushButton(status == QLatin1String(kMudianStatusRejected) ||
                                     status == QLatin1String(kMudianStatusBlocked)
                                 ? kResendText
                                 : kSendText);
    m_send->setObjectName(kSendKey);
    m_send->setCursor(Qt::PointingHandCursor);
    m_send->setIcon(materialIcon(QStringLiteral("send"), theme.scheme.onPrimary, 18));
    // While sending, a small progress circle stands where the icon was.
    auto* sendLayout = new QHBoxLayout(m_send);
    sendLayout->setContentsMargins(14, 0, 14, 0);
    m_spinner = new ProgressSpinner(16, m_send);
    m_spinner->setObjectName(kSendSpinnerKey);
    m_spinner->hide();
    sendLayout->addWidget(m_spinner, 0, Qt::AlignLeading | Qt::AlignVCenter);
    sendLayout->addStretch(1);
    // Hidden explicitly, so showing the card does not bring the button up before showPermission
    // has checked the rights.
    m_send->setVisible(false);
    connect(m_send, &QPushButton::clicked, this, [this] { runDetached(send()); });
    flow->addWidget(m_send);
    auto* rules = mudianTextButton(QStringLiteral("menu_book"), kRulesText);
    rules->setObjectName(kRulesKey);
    connect(rules, &QPushButton::clicked, this, [this] { runDetached(openRules()); });
    flow->addWidget(rules);
    column->addWidget(actions);

    if (!info.history.empty()) {
        const auto [list, listColumn] = columnBox(0);
        // Walks the list backwards, so the last entry is on top: entries a, b, c are shown as c,
        // b, a. The init-capture copies the layout pointer into an ordinary variable, as some
        // compilers refuse to capture a structured binding directly.
        std::for_each(info.history.rbegin(), info.history.rend(),
                      [listColumn = listColumn](const MudianHistoryItem& item) {
                          listColumn->addWidget(new HistoryTile(item));
                      });
        column->addWidget(
            new MudianExpandable(kHistoryKey, historyTitle(int(info.history.size())), list));
    }
    return body;
}

// Needs both the invoice's own canSend and the user's permission to manage invoices. The early
// return also protects the access to m_invoice.mudian below, because m_send exists only when that
// value is set. It changes visibility alone, so a change of preferences during a send does not
// enable the button again.
void MudianStatusCard::showPermission()
{
    if (!m_send)
        return;
    // While the preferences load the check answers yes.
    const bool allowed =
        canIn(m_container.read(userPreferencesControllerProvider), permissions::kInvoicesManage);
    m_send->setVisible(m_invoice.mudian->canSend && allowed);
}

// Uses m_send and m_spinner without a null check: the controller that triggers it exists only for
// an invoice with a mudian value, and buildBody creates both widgets right after connecting it.
// Disabling the button blocks a second click while a send runs.
void MudianStatusCard::showSending(bool sending)
{
    m_send->setEnabled(!sending);
    // An empty icon clears the place the spinner takes. The icon put back afterwards has to match
    // the one set in buildBody, or the button would look different after its first send.
    m_send->setIcon(
        sending ? QIcon()
                : materialIcon(QStringLiteral("send"), currentOrvaneTheme().scheme.onPrimary, 18));
    m_spinner->setVisible(sending);
}

// Turns the controller's outcome into what the user sees: success asks the page to reload, failure
// shows the outcome's message, and an ignored request does nothing visible.
QCoro::Task<> MudianStatusCard::send()
{
    try {
        const MudianSendOutcome outcome = co_await guarded(this, m_controller->send());
        switch (outcome.kind) {
        case MudianSendOutcome::Kind::sent: {
            // The page reads the invoice again and may replace this card meanwhile: nothing of
            // the card is touched after the call.
            const std::function<void()> reload = m_reload;
            // An empty callback is allowed; calling an empty std::function would throw.
            if (reload)
                reload();
            co_return;
        }
        case MudianSendOutcome::Kind::failed:
            if (SnackBarHost* host = SnackBarHost::of(this))
                host->show(SnackBar{.text = outcome.message});
            co_return;
        case MudianSendOutcome::Kind::ignored:
            co_return;
        }
    } catch (...) {
        // The controller reports every failure as an outcome; nothing may end the program.
    }
}

// Started detached from a click, so no caller is there to receive an exception; it has to be
// caught here.
QCoro::Task<> MudianStatusCard::openRules()
{
    try {
        co_await guarded(this, openMudianRulesSheet(m_container, this));
    } catch (...) {
        // Nothing opens.
    }
}

QCoro::Task<> MudianStatusCard::openOriginal(qint64 invoiceId)
{
    try {
        // The shared pointer held in the coroutine frame keeps the router alive while the push is
        // awaited.
        const std::shared_ptr<Router> router = m_container.read(routerProvider);
        // The linked original is always opened as a sales invoice; its id is the one passed in,
        // not that of this card's invoice.
        co_await guarded(this, router->push(invoiceDetailRouteOf(invoiceId, InvoiceType::sales)));
    } catch (...) {
        // The location shows its own error page; nothing else may end the program.
    }
}

} // namespace orvane
