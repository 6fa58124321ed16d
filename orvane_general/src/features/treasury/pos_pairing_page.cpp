/*
 * Connects this card terminal to a bank account so that payments can be started on it from other
 * devices, and shows its state once connected. render() picks a body from the providers: spinner,
 * empty notice, pair form or paired view. refreshPairForm() updates the widgets of the body that
 * exists, from m_account, m_busy and m_error. Pairing and unpairing run through remoteStep(),
 * which turns failures into m_error, clears m_busy and renders again. The typed name and the
 * chosen account live in members, so they outlast the widgets.
 */
#include "features/treasury/pos_pairing_page.h"

#include "platform/async/guarded.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "platform/ui/modal.h"
#include "pos_remote/pos_remote_channel.h"
#include "pos_remote/pos_remote_models.h"
#include "pos_remote/pos_remote_providers.h"
#include "pos_remote/pos_remote_terminal_id_controller.h"
#include "pos_remote/pos_terminal_pairing.h"
#include "pos_terminal/pos_terminal_providers.h"
#include "pos_terminal/pos_terminal_settings.h"
#include "treasury/treasury_account_list_controller.h"
#include "treasury/treasury_providers.h"
#include "widgets/empty_state_view.h"
#include "widgets/form_parts.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/material_icons.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/progress_spinner.h"
#include "widgets/responsive_layout.h"
#include "widgets/router_entry.h"
#include "widgets/soft_card.h"
#include "widgets/theme_application.h"
#include "widgets/treasury_account_picker.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace orvane {

namespace {

// Plain text format matters here, since error-free display of names or messages must not depend on
// characters that Qt would otherwise read as rich text.
QLabel* pageText(const QString& text, QWidget* parent, TextRole role = TextRole::bodyMedium)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setFont(currentOrvaneTheme().font(role));
    return label;
}

// The fixed size keeps the icon from stretching when the text beside it wraps over several lines.
QLabel* pageIcon(const QString& name, const QColor& color, QWidget* parent)
{
    auto* icon = new QLabel(parent);
    icon->setPixmap(materialIcon(name, color, 24).pixmap(24, 24));
    icon->setFixedSize(24, 24);
    return icon;
}

// A card with an icon at the start, its title over its text; the title is keyed `titleKey`.
SoftCard* noticeCard(const QString& icon, const QColor& color, const QString& title,
                     TextRole titleRole, const QString& titleKey, const QString& text)
{
    // Created without a parent because it is handed to the SoftCard at the end.
    auto* body = new QWidget;
    auto* row = bareRow(body, 12);
    row->addWidget(pageIcon(icon, color, body), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    QLabel* heading = pageText(title, body, titleRole);
    // The key may be empty: the screen lock notice passes {} and names the whole card instead.
    heading->setObjectName(titleKey);
    texts->addWidget(heading);
    texts->addWidget(pageText(text, body));
    row->addLayout(texts, 1);
    return new SoftCard(body);
}

// The active bank accounts, by id ascending.
std::vector<TreasuryAccount> pairableBankAccounts(const std::vector<TreasuryAccount>& accounts)
{
    std::vector<TreasuryAccount> banks;
    std::ranges::copy_if(accounts, std::back_inserter(banks), [](const TreasuryAccount& a) {
        return a.type == TreasuryAccountType::bank && a.isActive;
    });
    // Sorting by id makes the order independent of the order in the list. Active banks 9 and 2
    // with a cash account 4 between them come out as 2, 9.
    std::ranges::sort(banks, {}, &TreasuryAccount::id);
    return banks;
}

// Builds the content of the confirmation dialog. The buttons answer through copies of `closer`,
// false for keeping the link and true for ending it, and unpair() goes ahead on true alone.
QWidget* unpairQuestion(ModalCloser<bool> closer)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(12);
    column->addWidget(pageText(QStringLiteral("قطع اتصال این کارت‌خوان؟"),
                               content, TextRole::titleLarge));
    column->addWidget(pageText(
        QStringLiteral(
            "بعد از آن، از دستگاه‌های دیگر نمی‌شود روی این "
            "کارت‌خوان پرداخت زد. هر وقت خواستید دوباره وصلش "
            "می‌کنید."),
        content));
    auto* actions = new QHBoxLayout;
    // The stretch comes first, so both buttons are pushed to the trailing end of the row.
    actions->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("انصراف"), content);
    cancel->setProperty("orvaneVariant", QStringLiteral("text"));
    QObject::connect(cancel, &QPushButton::clicked, content, [closer] { closer.close(false); });
    // Unpairing ends the terminal's link: Enter keeps it.
    cancel->setDefault(true);
    actions->addWidget(cancel);
    auto* confirm = new QPushButton(QStringLiteral("قطع کن"), content);
    confirm->setObjectName(PosPairingPage::kUnpairConfirmKey);
    confirm->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme.error.name()));
    confirm->setProperty("orvaneVariant", QStringLiteral("text"));
    QObject::connect(confirm, &QPushButton::clicked, content, [closer] { closer.close(true); });
    actions->addWidget(confirm);
    column->addLayout(actions);
    return content;
}

} // namespace

// For "overlay" the row is named "pos-permission-overlay", and fixKey() builds on this to name its
// button "pos-permission-overlay-fix".
QString PermissionRow::key(const QString& identifier)
{
    return QStringLiteral("pos-permission-") + identifier;
}

QString PermissionRow::fixKey(const QString& identifier)
{
    return key(identifier) + QStringLiteral("-fix");
}

// Shows one permission as a card. A granted one has a check mark and a fixed text, a refused one
// has a warning, the hint and a button that calls `fix`. The row does not change after it is
// built; buildPaired() makes new rows when the status changes.
PermissionRow::PermissionRow(const QString& identifier, bool granted, const QString& title,
                             const QString& hint, std::function<void()> fix, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(key(identifier));
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* body = new QWidget;
    auto* row = bareRow(body, 12);
    row->addWidget(granted ? pageIcon(QStringLiteral("check_circle"), theme.scheme.primary, body)
                           : pageIcon(QStringLiteral("warning_amber"), theme.scheme.tertiary, body),
                   0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(pageText(title, body, TextRole::titleSmall));
    QLabel* state =
        pageText(granted ? QStringLiteral("داده شده") : hint, body, TextRole::bodySmall);
    state->setProperty("orvaneTone", QStringLiteral("variant"));
    text->addWidget(state);
    row->addLayout(text, 1);
    if (!granted) {
        auto* button = new QPushButton(QStringLiteral("اجازه دادن"), body);
        button->setObjectName(fixKey(identifier));
        button->setProperty("orvaneVariant", QStringLiteral("text"));
        // `fix` is moved into the connection, so it must not be used after this line. For a
        // granted permission it is never called.
        connect(button, &QPushButton::clicked, this, std::move(fix));
        row->addWidget(button, 0, Qt::AlignVCenter);
    }
    auto* card = new SoftCard(body, this);
    auto* outer = bareColumn(this);
    outer->addWidget(card);
}

// Sets up the app bar, the subscriptions and the first body. The name starts with a default, so
// the form can be sent without typing a name as long as an account is chosen.
PosPairingPage::PosPairingPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_name(QStringLiteral("کارت‌خوان"))
{
    setObjectName(QStringLiteral("pos-pairing-page"));
    // The app bar is the first item and stays; render() adds the body below it and replaces just
    // that.
    m_layout = bareColumn(this, 0);
    m_layout->addWidget(
        new OrvaneSubPageAppBar(kTitle, m_container.read(routerProvider).get(), this));

    // These three providers decide which body is shown or what the paired view says, so a change
    // in them goes through render(). A change in the account list affects the pair form alone and
    // is handled by refreshPairForm().
    const auto changed = [this](const auto&, const auto&) { render(); };
    m_subscriptions.push_back(m_container.listen(smartPosAvailableProvider, changed));
    m_subscriptions.push_back(m_container.listen(posRemoteTerminalIdProvider, changed));
    m_subscriptions.push_back(m_container.listen(posRemoteStatusProvider, changed));
    m_subscriptions.push_back(
        m_container.listen(treasuryAccountListControllerProvider,
                           [this](const auto&, const auto&) { refreshPairForm(); }));
    // Back from the system settings: the permission rows are read again.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) {
                    // The user grants the permissions outside the app, which sends no notice of
                    // it. Invalidating the status makes it be read afresh, and the subscription
                    // above then renders the page.
                    if (state == Qt::ApplicationActive)
                        m_container.invalidate(posRemoteStatusProvider);
                });
    // The subscriptions above are not asked to fire at once, so the first body has to be made
    // here.
    render();
}

PosPairingPage::~PosPairingPage() = default;

// Chooses the body from the providers and rebuilds it when needed. A stored terminal id wins over
// availability: with an id the paired view shows even while availability is loading. Without an
// id, loading gives the spinner, an available terminal the pair form, and a failed or negative
// answer the empty notice.
void PosPairingPage::render()
{
    const AsyncValue<bool> available = m_container.read(smartPosAvailableProvider);
    // value() is read last, after loading and error have been ruled out.
    const bool terminal = !available.isLoading() && !available.hasError() && available.value();
    const std::optional<QString> terminalId = m_container.read(posRemoteTerminalIdProvider);
    Body next = Body::empty;
    if (terminal || terminalId)
        next = terminalId ? Body::paired : Body::pairForm;
    else if (available.isLoading())
        next = Body::spinner;
    // The pair form keeps its typed name and choice across a re-render of the same view.
    if (next == m_shown && next != Body::paired) {
        // The view stays, but m_busy, m_error or the accounts may have changed, so its widgets are
        // still brought up to date. The paired view is excluded from this shortcut because its
        // texts and rows are fixed when they are built.
        refreshPairForm();
        return;
    }
    if (m_body) {
        // Deletion waits for the event loop; hiding the old body first keeps it from showing
        // together with the new one.
        m_body->hide();
        m_body->deleteLater();
    }
    // These widgets belong to the old body and go with it. refreshPairForm() tells by null which
    // of them exist, so they must be cleared before the new body is built.
    m_nameField = nullptr;
    m_accountField = nullptr;
    m_noBank = nullptr;
    m_errorLine = nullptr;
    m_submit = nullptr;
    m_unpair = nullptr;
    m_spinner = nullptr;
    m_shown = next;
    switch (next) {
    case Body::spinner: {
        auto* box = new QWidget(this);
        auto* column = new QVBoxLayout(box);
        column->addStretch(1);
        column->addWidget(new ProgressSpinner(32, box), 0, Qt::AlignCenter);
        column->addStretch(1);
        m_body = box;
        break;
    }
    case Body::empty:
        m_body = new EmptyStateView(QStringLiteral("credit_card_off"), kEmptyText, {}, {}, this);
        break;
    case Body::pairForm:
    case Body::paired: {
        auto* scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* page = new QWidget(scroll);
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(16, 16, 16, 16);
        // The builders set the member pointers that belong to their view, so they have to run
        // after the clearing above.
        column->addWidget(new ResponsiveCenter(
            next == Body::paired ? buildPaired() : buildPairForm(), kMaxWidth));
        column->addStretch(1);
        scroll->setWidget(page);
        m_body = scroll;
        break;
    }
    // `next` starts as empty and is set to paired, pairForm or spinner at most, so this case is
    // not reached and m_body has a new widget after the switch.
    case Body::none:
        break;
    }
    m_layout->addWidget(m_body, 1);
    // The builders leave texts, visibility and enabled states open; this call fills them in from
    // the members.
    refreshPairForm();
}

// Builds the form for name and account and sets the pointers that refreshPairForm() and render()
// work with. It starts from m_name, so a name typed earlier comes back when the form is built
// again.
QWidget* PosPairingPage::buildPairForm()
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* body = new QWidget;
    auto* column = bareColumn(body, 12);
    column->addWidget(pageText(QStringLiteral("وصل کردن این کارت‌خوان"), body,
                               TextRole::titleMedium));
    column->addWidget(
        pageText(QStringLiteral("بعد از وصل شدن، با یک دکمه روی فاکتور (از هر دستگاهی) "
                                "صفحه‌ی «کارت بکشید» همین‌جا باز "
                                "می‌شود."),
                 body));
    column->addWidget(fieldCaption(QStringLiteral("نام کارت‌خوان"), body));
    m_nameField = new QLineEdit(m_name, body);
    m_nameField->setObjectName(kNameKey);
    // Each edit is copied to m_name at once, so pair() does not need the field and the text
    // survives its deletion.
    connect(m_nameField, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_name = text; });
    column->addWidget(m_nameField);
    QLabel* nameHint = pageText(QStringLiteral("مثلاً «صندوق ۱» تا بین چند دستگاه راحت "
                                               "پیدایش کنید."),
                                body, TextRole::bodySmall);
    nameHint->setProperty("orvaneTone", QStringLiteral("variant"));
    column->addWidget(nameHint);

    m_accountField = new TreasuryAccountPickerField(
        QStringLiteral("واریز به حساب"),
        [this](const TreasuryAccount& account) {
            // The choice is stored in the page first, because refreshPairForm() writes m_account
            // back into the picker.
            m_account = account;
            refreshPairForm();
        },
        QStringLiteral("پول کارت‌ها به کدام حساب بنشیند؟"), {}, body);
    m_accountField->setObjectName(kAccountKey);
    m_accountField->setHelperText(QStringLiteral(
        "همان حسابی که بانک پول کارت‌خوان را به آن تسویه "
        "می‌کند."));
    column->addWidget(m_accountField);
    // Takes the place of the picker when there is no active bank account; refreshPairForm() shows
    // one or the other.
    m_noBank = pageText(QStringLiteral("ابتدا یک حساب بانکی بسازید تا پول "
                                       "کارت‌ها در آن بنشیند."),
                        body);
    m_noBank->setObjectName(kNoBankKey);
    m_noBank->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme.error.name()));
    column->addWidget(m_noBank);

    m_errorLine = errorLine(body, Qt::AlignLeading);
    m_errorLine->setObjectName(kErrorKey);
    column->addWidget(m_errorLine);

    m_submit = new QPushButton(body);
    m_submit->setObjectName(kSubmitKey);
    m_submit->setMinimumHeight(48);
    // The button gets a layout of its own so that the spinner can sit in its middle. While busy
    // the button's text is emptied, so the two do not overlap.
    auto* submitLayout = bareRow(m_submit);
    m_spinner = new ProgressSpinner(18, m_submit);
    submitLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    connect(m_submit, &QPushButton::clicked, this, [this] { pair(); });
    column->addWidget(m_submit);
    auto* card = new SoftCard(body);
    card->setPadding(QMargins(16, 16, 16, 16));
    return card;
}

// Builds the view of a connected terminal from the status as it is now: a notice, two permission
// rows, a lock warning if needed and the button for unpairing. Nothing in it updates itself, which
// is why render() rebuilds this view each time.
QWidget* PosPairingPage::buildPaired()
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    const AsyncValue<PosRemoteStatus> read = m_container.read(posRemoteStatusProvider);
    // While the status is loading or after it failed, a default-built status stands in, so the
    // page can be drawn without waiting.
    const PosRemoteStatus status =
        !read.isLoading() && !read.hasError() && read.hasValue() ? read.value() : PosRemoteStatus{};
    // Decides the notice: with both permissions the card page opens by itself, and with one or
    // none the text asks for them.
    const bool both = status.overlayGranted && status.batteryExempt;
    auto* body = new QWidget;
    auto* column = bareColumn(body, 12);

    column->addWidget(noticeCard(
        QStringLiteral("check_circle"), theme.scheme.primary,
        QStringLiteral("این کارت‌خوان وصل است"), TextRole::titleMedium,
        kPairedTitleKey,
        both
            ? QStringLiteral(
                  "پرداخت‌هایی که از دستگاه‌های دیگر "
                  "می‌زنید، خودشان صفحه‌ی کارت را روی این "
                  "دستگاه باز می‌کنند.")
            : QStringLiteral(
                  "برای این‌که صفحه‌ی کارت بدون هیچ لمسی باز "
                  "شود، دو اجازه‌ی زیر را بدهید. بدون آن‌ها باید "
                  "هر بار اعلان را لمس کنید.")));

    // The two permissions that let a payment open the card page without a touch.
    struct Permission
    {
        const char* id;
        bool granted;
        QString title;
        QString text;
        // A pointer to the channel method that opens the matching settings, so that one loop can
        // serve both rows.
        QCoro::Task<> (PosRemoteChannel::*open)() const;
    };
    const Permission permissions[] = {
        {"overlay", status.overlayGranted,
         QStringLiteral("باز شدن خودکار صفحه‌ی کارت"),
         QStringLiteral(
             "اجازه‌ی «نمایش روی سایر برنامه‌ها» را به "
             "اوروان بدهید."),
         &PosRemoteChannel::openOverlaySettings},
        {"battery", status.batteryExempt,
         QStringLiteral("ادامه‌ی کار در پس‌زمینه"),
         QStringLiteral(
             "اوروان را از «بهینه‌سازی باتری» معاف کنید تا "
             "دستگاه خوابش نبرد."),
         &PosRemoteChannel::openBatterySettings},
    };
    // The button handlers capture the container's address and read the channel at the time of the
    // click, not while the row is built.
    ProviderContainer* scope = &m_container;
    for (const Permission& permission : permissions) {
        column->addWidget(new PermissionRow(
            QLatin1String(permission.id), permission.granted, permission.title, permission.text,
            [scope, open = permission.open] {
                // The inner parentheses are required: a call binds tighter than ->*, so without
                // them the expression would not compile.
                runDetached((scope->read(posRemoteChannelProvider).get()->*open)());
            },
            body));
    }
    // Independent of the two permissions: a screen lock still asks for an unlock on a payment,
    // even when both are granted.
    if (status.screenLockSet) {
        SoftCard* lock = noticeCard(
            QStringLiteral("lock"), theme.scheme.tertiary, QStringLiteral("قفل صفحه فعال است"),
            TextRole::titleSmall, {},
            QStringLiteral(
                "با قفل صفحه، هر پرداخت یک بار باز کردن قفل را "
                "می‌خواهد. برای کشیدن کارت بدون هیچ لمسی، قفل "
                "صفحه‌ی کارت‌خوان را روی «هیچ» بگذارید."));
        lock->setObjectName(kLockWarningKey);
        column->addWidget(lock);
    }
    // The pair form uses the same member for its own error line, so refreshPairForm() shows
    // m_error in whichever of the two views is present.
    m_errorLine = errorLine(body, Qt::AlignLeading);
    m_errorLine->setObjectName(kErrorKey);
    column->addWidget(m_errorLine);
    m_unpair =
        new QPushButton(QStringLiteral("قطع اتصال این کارت‌خوان"), body);
    m_unpair->setObjectName(kUnpairKey);
    m_unpair->setProperty("orvaneVariant", QStringLiteral("outlined"));
    m_unpair->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme.error.name()));
    m_unpair->setMinimumHeight(48);
    connect(m_unpair, &QPushButton::clicked, this, [this] { runDetached(unpair()); });
    column->addWidget(m_unpair);
    return body;
}

// Brings the current body in line with the members without rebuilding it. The error line and the
// unpair button are handled first because the paired view has them too; the rest needs the pair
// form.
void PosPairingPage::refreshPairForm()
{
    if (m_errorLine)
        setErrorText(m_errorLine, m_error.value_or(QString()));
    if (m_unpair)
        m_unpair->setEnabled(!m_busy);
    // m_submit is set by buildPairForm() alone, so null means another view is shown and the form's
    // other pointers are null as well.
    if (!m_submit)
        return;
    const std::vector<TreasuryAccount> banks =
        pairableBankAccounts(m_container.read(treasuryAccountListControllerProvider).accounts);
    // Drops a choice that is no longer offered. If account 5 was chosen and has since been
    // deactivated, m_account becomes empty and pair() asks for an account again.
    if (m_account && std::ranges::none_of(
                         banks, [&](const TreasuryAccount& a) { return a.id == m_account->id; }))
        m_account.reset();
    m_accountField->setAccounts({banks, std::nullopt});
    m_accountField->setValue(m_account);
    m_accountField->setVisible(!banks.empty());
    m_noBank->setVisible(banks.empty());
    m_nameField->setEnabled(!m_busy);
    // Without a bank account there is nothing to pair with, so the button stays disabled and the
    // notice above explains it.
    m_submit->setEnabled(!m_busy && !banks.empty());
    m_submit->setText(m_busy ? QString()
                             : QStringLiteral("وصل کردن این کارت‌خوان"));
    m_spinner->setVisible(m_busy);
}

// Checks the input, locks the form and starts runPair(). Missing input is reported through m_error
// without contacting anything.
void PosPairingPage::pair()
{
    if (m_busy)
        return;
    // Blanks at the ends are cut, so a name made of spaces alone counts as missing.
    const QString name = m_name.trimmed();
    if (!m_account || name.isEmpty()) {
        m_error = kMissingText;
        refreshPairForm();
        return;
    }
    // Set before the coroutine starts, so that a second click is turned away by the check at the
    // top. The old error goes at the same time, so it does not stand beside the spinner.
    m_busy = true;
    m_error.reset();
    refreshPairForm();
    // Name and id are passed as copies: a change in the account list may reset m_account while the
    // pairing is under way.
    runDetached(runPair(name, m_account->id));
}

QCoro::Task<> PosPairingPage::runPair(QString name, qint64 accountId)
{
    co_await remoteStep([this, name = std::move(name), accountId]() -> QCoro::Task<bool> {
        co_await guarded(this, pairThisTerminal(m_container, name, accountId));
        // The status read before pairing may be out of date for the newly connected terminal, so
        // the paired view gets a fresh one.
        m_container.invalidate(posRemoteStatusProvider);
        co_return true;
    });
}

// Asks first and unpairs after a yes. m_busy is set after the answer, so a cancelled question
// leaves the page as it was.
QCoro::Task<> PosPairingPage::unpair()
{
    co_await remoteStep([this]() -> QCoro::Task<bool> {
        const std::optional<bool> answer =
            co_await guarded(this, showDialog<bool>(this, &unpairQuestion));
        // The answer is optional: an empty one and false both count as a no.
        if (answer != true)
            co_return false;
        m_busy = true;
        refreshPairForm();
        co_await guarded(this, unpairThisTerminal(m_container));
        co_return true;
    });
}

// Runs one remote action and settles the page afterwards. A step returns false when nothing was
// done, and then the state is left alone. `step` is taken by value for a reason: the steps are
// coroutine lambdas whose captures live in the function object, so it must exist until the step
// has finished.
QCoro::Task<> PosPairingPage::remoteStep(std::function<QCoro::Task<bool>()> step)
{
    try {
        if (!co_await step())
            co_return;
    } catch (const PosRemoteException& failed) {
        // A known refusal brings its own message; anything else is reported with the general
        // offline text.
        m_error = failed.message();
    } catch (...) {
        m_error = kOfflineText;
    }
    // Done after success and failure alike. The paired view may already have been built by a
    // subscription while m_busy was still true, with its button disabled; clearing the flag before
    // this render() enables it.
    m_busy = false;
    render();
}

} // namespace orvane
