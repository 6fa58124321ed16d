/*
 * Builds the page for connecting a business to the tax system as five numbered cards, then keeps
 * them in step with the state held by a settings controller. The constructor lays out the widgets
 * once, before the controller's callbacks are tied to the page, because those callbacks use the
 * widget pointers without null checks. Button handlers change nothing on screen themselves: they
 * start a controller request, and the page is redrawn from the resulting state. Redrawing marks,
 * texts and progress circles is kept apart from filling the input fields, so a plain redraw leaves
 * typed text alone. The small button, circle and card classes hold only how one step looks.
 */
#include "features/mudian/mudian_settings_page.h"

#include "features/mudian/mudian_rules_sheet.h"
#include "features/mudian/mudian_status_chip.h"
#include "formatting/latin_digits.h"
#include "mudian/mudian_settings_controller.h"
#include "nav/routes.h"
#include "platform/async/guarded.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "platform/ui/snack_bar_host.h"
#include "theme/orvane_theme.h"
#include "widgets/catalog_chip.h"
#include "widgets/form_parts.h"
#include "widgets/kit/column_box.h"
#include "widgets/kit/dialog_parts.h"
#include "widgets/kit/event_hook.h"
#include "widgets/kit/flow_row.h"
#include "widgets/kit/icon_text_button.h"
#include "widgets/kit/settings_follow.h"
#include "widgets/material_icons.h"
#include "widgets/progress_spinner.h"
#include "widgets/responsive_layout.h"
#include "widgets/router_entry.h"
#include "widgets/soft_card.h"
#include "widgets/switch_row.h"
#include "widgets/text_input_filter.h"
#include "widgets/theme_application.h"

#include <QClipboard>
#include <QEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace orvane {

namespace {

// Indexed by step number minus one. The order must match the cards made in buildWizard and the
// flags returned by stepsDone, since the three are joined by position alone.
constexpr const char* kStepTitles[] = {
    "شناسه‌ی حافظه و شماره‌ی اقتصادی",
    "ساخت کلید و درخواست گواهی",
    "بارگذاری گواهی امضا",
    "بررسی اتصال",
    "روشن‌کردن",
};

// Makes a line edit whose object name is its key. Codes and numbers ask for left-to-right; a field
// for ordinary text passes false and keeps the direction it inherits from the page.
QLineEdit* wizardLine(const QString& key, bool leftToRight)
{
    auto* field = new QLineEdit;
    field->setObjectName(key);
    if (leftToRight) {
        field->setLayoutDirection(Qt::LeftToRight);
        // AlignAbsolute keeps left as left; without it Qt may mirror the alignment to follow a
        // right-to-left layout.
        field->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    }
    return field;
}

// Takes the number shown to the user, so 1 gives kStepTitles[0] and 5 gives kStepTitles[4]. There
// is no range check: the number must be from 1 to 5.
QString stepTitle(int number)
{
    return QString::fromUtf8(kStepTitles[number - 1]);
}

} // namespace

// The variant is set before the spinner exists, which works because setTonal does not go through
// refresh. The other setters do, and refresh uses m_spinner, so they may be called only once the
// spinner has been made.
StepActionButton::StepActionButton(const QString& label, bool tonal, const QString& key,
                                   QWidget* parent)
    : QPushButton(label, parent), m_label(label)
{
    setObjectName(key);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(40);
    setTonal(tonal);
    auto* inside = new QHBoxLayout(this);
    inside->setContentsMargins(0, 0, 0, 0);
    m_spinner = new ProgressSpinner(18, this);
    m_spinner->hide();
    inside->addWidget(m_spinner, 0, Qt::AlignCenter);
}

void StepActionButton::setLabel(const QString& label)
{
    m_label = label;
    refresh();
}

// An invalid QVariant removes the dynamic property, which leaves the button with its filled look.
// Qt does not look at style sheet rules again when a property changes, so the style is taken off
// and put back to make the new variant show.
void StepActionButton::setTonal(bool tonal)
{
    setProperty("orvaneVariant", tonal ? QVariant(QStringLiteral("tonal")) : QVariant());
    style()->unpolish(this);
    style()->polish(this);
}

// Keeps running apart from having an action, so the end of a request does not enable a button
// whose step still lacks what it needs.
void StepActionButton::setRunning(bool running)
{
    m_running = running;
    refresh();
}

void StepActionButton::setHasAction(bool hasAction)
{
    m_hasAction = hasAction;
    refresh();
}

// Works out the whole look from m_label, m_running and m_hasAction, so the setters can be called
// in any order. A label set during a run is stored and appears when the run ends.
void StepActionButton::refresh()
{
    // The label keeps the button's width while the circle stands in its place.
    setMinimumWidth(m_running ? width() : 0);
    // The text goes only after the current width has been fixed as the minimum: a button 120
    // pixels wide stays 120 while empty. When the run ends the minimum returns to 0 and the label
    // decides the width again.
    setText(m_running ? QString() : m_label);
    // Screen readers still get the label while the visible text is empty.
    setAccessibleName(m_label);
    m_spinner->setVisible(m_running);
    setEnabled(m_hasAction && !m_running);
}

StepCircle::StepCircle(int number, QWidget* parent) : QWidget(parent), m_number(number)
{
    setFixedSize(28, 28);
    setDone(false);
}

// The mark is painted, not held in a text widget, so the accessible name has to carry the same
// news: done, or the step's number.
void StepCircle::setDone(bool done)
{
    m_done = done;
    setAccessibleName(done ? QStringLiteral("انجام شد")
                           : QStringLiteral("مرحله ") + QString::number(m_number));
    update();
}

// Reads the theme at each paint, so a change of colours needs no more than a repaint of the
// circle.
void StepCircle::paintEvent(QPaintEvent*)
{
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_done ? scheme.primary : scheme.surfaceContainerHighest);
    painter.drawEllipse(rect().adjusted(1, 1, -1, -1));
    if (m_done) {
        // The circle is 28 pixels wide, and 5 taken from each side leaves 18, which is the size
        // the icon is asked for, so it is drawn without scaling.
        materialIcon(QStringLiteral("check"), scheme.onPrimary, 18)
            .paint(&painter, rect().adjusted(5, 5, -5, -5));
        return;
    }
    QFont font = currentOrvaneTheme().font(TextRole::labelLarge);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(scheme.onSurfaceVariant);
    painter.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
}

// Wraps content made by the caller, and starts with an empty description. Descriptions that never
// change are set once in buildWizard; those of steps 3 and 4 depend on the settings and come from
// renderSettings.
StepCard::StepCard(int number, QString title, QWidget* content, QWidget* parent) : QWidget(parent)
{
    setObjectName(MudianSettingsPage::stepCardKey(number));
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    const auto [body, column] = columnBox(12);
    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    m_circle = new StepCircle(number);
    top->addWidget(m_circle, 0, Qt::AlignVCenter);
    top->addWidget(wrappedText(title, TextRole::titleMedium, scheme.onSurface, true), 1);
    column->addLayout(top);
    m_description = wrappedText(QString(), TextRole::bodyMedium, scheme.onSurfaceVariant);
    // Built from the card's key, so step 3 has "mudian-step-card-3-description".
    m_description->setObjectName(MudianSettingsPage::stepCardKey(number) +
                                 QStringLiteral("-description"));
    column->addWidget(m_description);
    column->addWidget(content);
    auto* card = new SoftCard(body, this);
    card->setPadding(QMargins(20, 18, 20, 20));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
}

void StepCard::setDone(bool done)
{
    m_circle->setDone(done);
}

bool StepCard::done() const
{
    return m_circle->done();
}

void StepCard::setDescription(const QString& description)
{
    m_description->setText(description);
}

QString StepCard::description() const
{
    return m_description->text();
}

QString MudianSettingsPage::stepCardKey(int number)
{
    return QStringLiteral("mudian-step-card-%1").arg(number);
}

QString MudianSettingsPage::modeKey(const QString& mode)
{
    return QStringLiteral("mudian-mode-") + mode;
}

// Joins the list of steps and the two settings flags into five marks. A key missing from the list
// counts as not done, so an empty list leaves the first four steps open.
std::array<bool, 5> MudianSettingsPage::stepsDone(const MudianSettings& settings)
{
    const auto done = [&](const char* key) {
        return std::any_of(
            settings.steps.begin(), settings.steps.end(),
            [key](const MudianStep& step) { return step.done && step.key == QLatin1String(key); });
    };
    // The first card covers two keys and needs both: with "fiscal_id" done and "economic_code"
    // not, it still shows its number. The last mark ignores the list and needs sending switched on
    // in live mode, so a business that sends in trial mode has step 5 open.
    return {done("fiscal_id") && done("economic_code"), done("key"), done("certificate"),
            done("check"), settings.enabled && settings.isLive()};
}

// Being off is tested first and wins over the mode: live mode with sending switched off still
// gives the "none" chip.
std::pair<QString, QString> MudianSettingsPage::introChip(const MudianSettings& settings)
{
    if (!settings.enabled)
        return {QStringLiteral("none"), QStringLiteral("خاموش")};
    if (settings.isLive())
        return {QStringLiteral("confirmed"), QStringLiteral("روشن — حالت واقعی")};
    return {QStringLiteral("sent"), QStringLiteral("روشن — حالت آزمایشی")};
}

// buildWizard has to come before followSettingsController, whose callbacks write to the fields and
// cards it creates. The first field is given as a function, so the pointer is read when it is
// asked for.
MudianSettingsPage::MudianSettingsPage(ProviderContainer& container, QWidget* parent)
    : SettingsPage(container, kTitle,
                   {QStringLiteral("mudian-settings-page"), kLoadingKey, kErrorKey, QString()},
                   parent),
      m_controller(makeMudianSettingsController(container, this))
{
    buildWizard();
    setFirstField([this]() -> QWidget* { return m_fiscalId; });
    followSettingsController(
        this, m_controller, &MudianSettingsController::settingsApplied, [this] { render(); },
        [this](const MudianSettings& settings) { apply(settings); });
    // The check icon is a pixmap already drawn in the old colours, so it must be made again. Only
    // renderSettings runs here, not apply, so a change of theme does not overwrite what the user
    // is typing. Before any settings have loaded there is nothing to redraw.
    onPaletteChange(this, [this] {
        if (m_controller->state().settings)
            renderSettings(*m_controller->state().settings);
    });
}

// Each step function creates the input widgets and stores them in members, so after this call
// every field, button and card pointer is set. The intro chip is the exception and waits for the
// first settings.
void MudianSettingsPage::buildWizard()
{
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    addToColumn(buildIntro());

    // The five steps one under the other, each with its mark, title, description and actions.
    m_cards = {
        new StepCard(1, stepTitle(1), detailsStep()), new StepCard(2, stepTitle(2), keyStep()),
        new StepCard(3, stepTitle(3), certificateStep()),
        new StepCard(4, stepTitle(4), checkStep()), new StepCard(5, stepTitle(5), enableStep())};
    // Cards 1, 2 and 5 get their fixed descriptions here; card n sits at index n - 1.
    m_cards[0]->setDescription(QStringLiteral(
        "شناسه‌ی یکتای حافظه‌ی مالیاتی (۶ حرف و رقم، مثل A11216) را در "
        "کارپوشه‌ی مؤدیان می‌گیری؛ ارسال را روی «توسط مؤدی» بگذار."));
    m_cards[1]->setDescription(kKeyStepText);
    m_cards[4]->setDescription(QStringLiteral(
        "اول در حالت آزمایشی امتحان کن. وقتی بررسی اتصال سبز بود، به حالت واقعی برو."));
    for (StepCard* card : m_cards)
        addToColumn(card);

    auto* overview =
        iconTextButton(QStringLiteral("وضعیت مؤدیان (فاکتورهای نیازمند توجه)"), kOverviewKey,
                       QStringLiteral("outlined"), QStringLiteral("fact_check"), scheme.primary);
    connect(overview, &QPushButton::clicked, this,
            [this] { runDetached(container().read(routerProvider)->push(routes::kMudian)); });
    addToColumn(overview, Qt::AlignLeading);
}

QWidget* MudianSettingsPage::buildIntro()
{
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    const auto [body, column] = columnBox(8);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(
        wrappedText(
            QStringLiteral("ارسال صورت‌حساب به سازمان مالیاتی"),
            TextRole::titleMedium, scheme.onSurface, true),
        1);
    // An empty place for the status chip, which renderSettings makes and replaces. Having its own
    // layout keeps a new chip in the same spot beside the title.
    m_introChipSlot = new QVBoxLayout;
    m_introChipSlot->setContentsMargins(0, 0, 0, 0);
    top->addLayout(m_introChipSlot);
    column->addLayout(top);
    column->addWidget(wrappedText(
        QStringLiteral(
            "فاکتورهای فروش بعد از صدور برای سامانه‌ی مؤدیان فرستاده "
            "می‌شوند و شماره‌ی مالیاتی می‌گیرند. اگه جایی مشکلی "
            "باشه، همان‌جا می‌گیم چرا و چه کار کنی."),
        TextRole::bodyMedium, scheme.onSurfaceVariant));
    auto* rules =
        iconTextButton(QStringLiteral("قوانین مؤدیان که باید بدانی"), kRulesLinkKey,
                       QStringLiteral("text"), QStringLiteral("menu_book"), scheme.primary);
    connect(rules, &QPushButton::clicked, this, [this] { runDetached(openRules()); });
    column->addWidget(rules, 0, Qt::AlignLeading);
    auto* card = new SoftCard(body);
    card->setPadding(QMargins(20, 16, 20, 12));
    return card;
}

QWidget* MudianSettingsPage::detailsStep()
{
    const auto [content, column] = columnBox(12);
    m_fiscalId = wizardLine(kFiscalIdKey, true);
    // The hint only guides on-screen keyboards; the input filters below are what act on the text
    // itself.
    m_fiscalId->setInputMethodHints(Qt::ImhUppercaseOnly);
    installInputFilters(m_fiscalId, {upperCase(), maxLength(6)});
    m_economicCode = wizardLine(kEconomicCodeKey, true);
    m_economicCode->setInputMethodHints(Qt::ImhDigitsOnly);
    installInputFilters(m_economicCode, {latinDigitsInputFormatter});
    column->addWidget(
        captionedField(QStringLiteral("شناسه‌ی یکتای حافظه"), m_fiscalId));
    column->addWidget(captionedField(
        QStringLiteral("شماره‌ی اقتصادی (۱۱ یا ۱۴ رقم)"), m_economicCode));
    m_saveDetails = new StepActionButton(QStringLiteral("ذخیره"), false, kSaveDetailsKey);
    // Shared by the button and by Enter in either field, so each way sends both values together,
    // as they stand at that moment.
    const auto save = [this] {
        runDetached(m_controller->saveDetails(m_fiscalId->text(), m_economicCode->text()));
    };
    connect(m_saveDetails, &QPushButton::clicked, this, save);
    connect(m_fiscalId, &QLineEdit::returnPressed, this, save);
    connect(m_economicCode, &QLineEdit::returnPressed, this, save);
    column->addWidget(flowRow({m_saveDetails}));
    return content;
}

// Holds the two fields that go into the key request, and below them a box with the certificate
// request, hidden until the settings contain one.
QWidget* MudianSettingsPage::keyStep()
{
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    const auto [content, column] = columnBox(12);
    m_organization = wizardLine(kOrganizationKey, false);
    m_nationalId = wizardLine(kNationalIdKey, true);
    m_nationalId->setInputMethodHints(Qt::ImhDigitsOnly);
    installInputFilters(m_nationalId, {latinDigitsInputFormatter});
    column->addWidget(captionedField(
        QStringLiteral("نام کسب‌وکار (همان که در کارپوشه است)"),
        m_organization));
    column->addWidget(
        captionedField(QStringLiteral("شناسه‌ی ملی یا کد ملی"), m_nationalId));
    m_createKey = new StepActionButton(kCreateKeyText, false, kCreateKeyKey);
    connect(m_createKey, &QPushButton::clicked, this, [this] { runDetached(createKey()); });
    column->addWidget(flowRow({m_createKey}));

    const auto [csrBody, box] = columnBox(6);
    box->addWidget(wrappedText(QStringLiteral("درخواست گواهی (CSR)"), TextRole::titleSmall,
                               scheme.onSurface, true));
    m_csr = new QPlainTextEdit;
    m_csr->setObjectName(kCsrKey);
    m_csr->setReadOnly(true);
    // Comes after setReadOnly, which resets the interaction flags. The keyboard flag lets the text
    // be selected without a mouse.
    m_csr->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_csr->setLayoutDirection(Qt::LeftToRight);
    m_csr->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The request is line-based text, so its own line breaks are shown and long lines scroll
    // sideways.
    m_csr->setLineWrapMode(QPlainTextEdit::NoWrap);
    const int line = m_csr->fontMetrics().lineSpacing();
    // Room for about six lines: with a line spacing of 17 the limit is 17 * 6 + 16 = 118 pixels,
    // and longer text scrolls.
    m_csr->setMaximumHeight(line * 6 + 16);
    box->addWidget(m_csr);
    auto* copy = iconTextButton(QStringLiteral("کپی"), kCopyCsrKey, QStringLiteral("text"),
                                QStringLiteral("content_copy"), scheme.primary);
    connect(copy, &QPushButton::clicked, this, [this] { copyCsr(); });
    box->addWidget(copy, 0, Qt::AlignLeading);
    // A rounded box in the highest surface colour, as flat cards are.
    auto* csrCard = new SoftCard(csrBody);
    csrCard->setFlat(true);
    csrCard->setPadding(QMargins(12, 10, 12, 8));
    m_csrBox = csrCard;
    m_csrBox->setObjectName(QStringLiteral("mudian-csr-box"));
    m_csrBox->hide();
    column->addWidget(m_csrBox);
    return content;
}

// Offers two ways to a certificate: uploading the pasted text, or asking for a trial one, which
// takes no input. renderSettings enables both only when a key exists and hides the trial one in
// live mode.
QWidget* MudianSettingsPage::certificateStep()
{
    const auto [content, column] = columnBox(12);
    m_certificate = new QPlainTextEdit;
    m_certificate->setObjectName(kCertificateKey);
    m_certificate->setLayoutDirection(Qt::LeftToRight);
    // Tab moves on to the next widget; by default a text editor would take it as a character and
    // hold the keyboard focus.
    m_certificate->setTabChangesFocus(true);
    m_certificate->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    const int line = m_certificate->fontMetrics().lineSpacing();
    // The box may be between about three and six lines high: 67 to 118 pixels with a line spacing
    // of 17.
    m_certificate->setMinimumHeight(line * 3 + 16);
    m_certificate->setMaximumHeight(line * 6 + 16);
    column->addWidget(captionedField(QStringLiteral("-----BEGIN CERTIFICATE-----"), m_certificate));
    m_upload = new StepActionButton(QStringLiteral("بارگذاری گواهی"), false, kUploadKey);
    connect(m_upload, &QPushButton::clicked, this,
            [this] { runDetached(m_controller->uploadCertificate(m_certificate->toPlainText())); });
    m_selfSigned = new StepActionButton(QStringLiteral("گواهی آزمایشی بساز"), true, kSelfSignedKey);
    connect(m_selfSigned, &QPushButton::clicked, this,
            [this] { runDetached(m_controller->makeTrialCertificate()); });
    column->addWidget(flowRow({m_upload, m_selfSigned}));
    return content;
}

// The result row is built empty and hidden. renderSettings shows it once the settings hold a check
// message, so an earlier result is also seen when the page is opened again.
QWidget* MudianSettingsPage::checkStep()
{
    const auto [content, column] = columnBox(12);
    m_check = new StepActionButton(QStringLiteral("بررسی اتصال"), true, kCheckKey);
    connect(m_check, &QPushButton::clicked, this,
            [this] { runDetached(m_controller->checkConnection()); });
    column->addWidget(flowRow({m_check}));
    m_checkRow = new QWidget;
    m_checkRow->setObjectName(kCheckMessageKey);
    // Announced when it changes.
    m_checkRow->setAccessibleDescription(QStringLiteral("live"));
    auto* row = new QHBoxLayout(m_checkRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_checkIcon = new QLabel;
    m_checkIcon->setFixedSize(20, 20);
    row->addWidget(m_checkIcon, 0, Qt::AlignTop);
    m_checkMessage =
        wrappedText(QString(), TextRole::bodyMedium, currentOrvaneTheme().scheme.onSurface);
    row->addWidget(m_checkMessage, 1);
    m_checkRow->hide();
    column->addWidget(m_checkRow);
    return content;
}

QWidget* MudianSettingsPage::enableStep()
{
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    const auto [content, column] = columnBox(12);
    m_enabled = new SwitchRow(QStringLiteral("ارسال فاکتورها به مؤدیان"), QString());
    m_enabled->setObjectName(kEnabledKey);
    // Runs when the user flips the switch. With on true, the switch is put back to off and
    // setEnabled(true) is sent; it moves to on only when renderSettings gets settings that say so.
    // After a failed request it therefore still shows the old state.
    connect(m_enabled, &QAbstractButton::toggled, this, [this](bool on) {
        // The switch shows the server's answer, not the click.
        const QSignalBlocker quiet(m_enabled);
        // Without the blocker this call would emit toggled again with the opposite value and start
        // a second, contrary request.
        m_enabled->setChecked(!on);
        runDetached(m_controller->setEnabled(on));
    });
    column->addWidget(m_enabled);

    m_modeSelector = new QWidget;
    m_modeSelector->setObjectName(kModeKey);
    auto* modes = new QHBoxLayout(m_modeSelector);
    modes->setContentsMargins(0, 0, 0, 0);
    modes->setSpacing(8);
    m_dryRun = new CatalogChip(QStringLiteral("آزمایشی"), QStringLiteral("science"));
    m_dryRun->setObjectName(modeKey(QString::fromLatin1(kMudianModeDryRun)));
    m_live = new CatalogChip(QStringLiteral("واقعی"), QStringLiteral("cloud_upload"));
    m_live->setObjectName(modeKey(QString::fromLatin1(kMudianModeLive)));
    const std::pair<CatalogChip*, const char*> segments[] = {{m_dryRun, kMudianModeDryRun},
                                                             {m_live, kMudianModeLive}};
    for (const auto& [chip, mode] : segments) {
        const QString value = QString::fromLatin1(mode);
        // The mode is captured by value because the loop variables are gone when the click comes.
        // A click does nothing before settings have loaded or when that mode is already shown, so
        // no needless request is sent.
        connect(chip, &QAbstractButton::clicked, this, [this, value] {
            const std::optional<MudianSettings>& shown = m_controller->state().settings;
            if (shown && shown->mode != value)
                runDetached(m_controller->setMode(value));
        });
        modes->addWidget(chip);
    }
    // Takes up the spare width, so the chips stay together at the leading edge.
    modes->addStretch(1);
    column->addWidget(m_modeSelector);
    m_modeText = wrappedText(QString(), TextRole::bodyMedium, scheme.onSurfaceVariant);
    m_modeText->setObjectName(kModeTextKey);
    column->addWidget(m_modeText);
    return content;
}

// Fills the input fields from the settings. The two values of step 1 are always overwritten with
// the settings' own, so the fields show what is stored.
void MudianSettingsPage::apply(const MudianSettings& settings)
{
    m_fiscalId->setText(settings.fiscalId.value_or(QString()));
    // Falls back in order: the stored code, then the default one, then empty. With no stored code
    // and a default present, the user sees the default and still has to save it.
    m_economicCode->setText(
        settings.economicCode.value_or(settings.defaultEconomicCode.value_or(QString())));
    // The settings give only defaults for the organization and the national id, so these fill
    // empty fields and nothing more. A name typed for step 2 thus survives the answer to saving
    // step 1.
    if (m_organization->text().isEmpty())
        m_organization->setText(settings.defaultOrganizationName.value_or(QString()));
    if (m_nationalId->text().isEmpty())
        m_nationalId->setText(settings.defaultNationalId.value_or(QString()));
}

// While loading, after a load error or without settings, only the load view is updated, and it is
// told whether earlier settings exist. Otherwise the widgets are filled first and the load view is
// cleared last, so the content is up to date when it appears.
void MudianSettingsPage::render()
{
    const MudianSettingsPageState& state = m_controller->state();
    if (state.loading || state.loadError || !state.settings) {
        showLoad(state.loading, state.loadError, state.settings.has_value());
        return;
    }
    renderSettings(*state.settings);
    renderRunning();
    showLoad(false, std::nullopt);
}

// Can be run again with the same settings without harm: it sends no request and leaves the
// editable text fields alone.
void MudianSettingsPage::renderSettings(const MudianSettings& settings)
{
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    const auto [status, label] = introChip(settings);
    // The chip gets its status and label when it is made, so a change means a new chip. Deleting
    // the old one also takes it out of the slot's layout, and on the first run the pointer is
    // null, which delete accepts.
    if (!m_introChip || m_introChip->status() != status || m_introChip->label() != label) {
        delete m_introChip;
        m_introChip = new MudianStatusChip(status, label);
        m_introChip->setObjectName(kIntroChipKey);
        m_introChipSlot->addWidget(m_introChip);
    }
    const std::array<bool, 5> done = stepsDone(settings);
    for (int i = 0; i < 5; ++i)
        m_cards[i]->setDone(done[i]);

    m_createKey->setLabel(settings.hasKey ? kNewKeyText : kCreateKeyText);
    m_createKey->setTonal(settings.hasKey);
    m_csrBox->setVisible(settings.csr.has_value());
    // Setting the text again would drop the user's selection and scroll position, so it is done
    // only when the request differs.
    if (settings.csr && m_csr->toPlainText() != *settings.csr)
        m_csr->setPlainText(*settings.csr);

    // Expired is tested before expiring soon, so if both flags are set the stronger message is
    // shown.
    m_cards[2]->setDescription(settings.certificateExpired       ? kExpiredText
                               : settings.certificateExpiresSoon ? kExpiresSoonText
                                                                 : kPasteText);
    // Both ways to a certificate need a key first. This sets only whether there is an action; a
    // running request still keeps the button disabled.
    m_upload->setHasAction(settings.hasKey);
    m_selfSigned->setHasAction(settings.hasKey);
    m_selfSigned->setVisible(!settings.isLive());

    m_cards[3]->setDescription(settings.isLive() ? kLiveCheckText : kTrialCheckText);
    m_checkRow->setVisible(settings.lastCheckMessage.has_value());
    if (settings.lastCheckMessage) {
        // Any result other than true gets the error icon. With no message at all the row is
        // hidden, and its old icon and text stay unseen.
        const bool ok = settings.lastCheckOk == true;
        m_checkIcon->setPixmap(
            materialIcon(ok ? QStringLiteral("check_circle") : QStringLiteral("error"),
                         ok ? scheme.primary : scheme.error, 20)
                .pixmap(20, 20));
        m_checkIcon->setProperty("checkOk", ok);
        m_checkMessage->setText(*settings.lastCheckMessage);
    }

    m_enabled->setSubtitle(QStringLiteral("فاکتورهای فروش هر شب ساعت ") + settings.sendTime +
                           QStringLiteral(" خودکار می‌روند."));
    {
        // Blocks toggled while the stored value is shown. Otherwise the handler in enableStep
        // would take it for a click, turn the switch back and send a request.
        const QSignalBlocker quiet(m_enabled);
        m_enabled->setChecked(settings.enabled);
    }
    m_dryRun->setSelected(!settings.isLive());
    m_live->setSelected(settings.isLive());
    m_modeText->setText(settings.isLive() ? kLiveModeText : kTrialModeText);
}

// Turns the controller's one running key into button states. An empty optional equals none of the
// names, so all the progress circles stop; "cert" starts only the upload button's. The switch and
// the mode chips have no circle and are disabled during any request.
void MudianSettingsPage::renderRunning()
{
    const std::optional<QString>& running = m_controller->state().runningKey;
    const auto runs = [&](const char* key) { return running == QLatin1String(key); };
    m_saveDetails->setRunning(runs("details"));
    m_createKey->setRunning(runs("key"));
    m_upload->setRunning(runs("cert"));
    m_selfSigned->setRunning(runs("self"));
    m_check->setRunning(runs("check"));
    m_enabled->setEnabled(!running);
    m_modeSelector->setEnabled(!running);
}

// Asks first when a certificate exists, because a new key makes it useless. With a key but no
// certificate there is no question and replace stays false.
QCoro::Task<> MudianSettingsPage::createKey()
{
    try {
        // Checked before the dialog, so that no question is put to the user while another request
        // is running.
        if (m_controller->running())
            co_return;
        const std::optional<MudianSettings>& shown = m_controller->state().settings;
        bool replace = false;
        if (shown && shown->hasCertificate) {
            DestructiveQuestion question{
                .key = kReplaceDialogKey,
                .title = QStringLiteral("ساخت کلید تازه؟"),
                .message = QStringLiteral(
                    "گواهی فعلی با کلید قبلی ساخته شده و با کلید تازه کار نمی‌کند؛ باید "
                    "دوباره گواهی بگیری."),
                .yesText = kNewKeyText,
                .yesKey = kReplaceYesKey,
                .noKey = kReplaceNoKey};
            // Answering no ends here, before anything is sent.
            if (!co_await guarded(this, confirmDestructive(this, std::move(question))))
                co_return;
            replace = true;
        }
        // The fields are read after the dialog has closed, so the request carries their text at
        // that moment.
        co_await guarded(
            this, m_controller->createKey(m_nationalId->text(), m_organization->text(), replace));
    } catch (...) {
        // The controller reports its failures; nothing else may end the program.
    }
}

// Passes the rules sheet the loaded deadline and send time, or 7 days and 23:30 while there are no
// settings. Both are copied before the wait, so later changes of state do not reach the call.
QCoro::Task<> MudianSettingsPage::openRules()
{
    try {
        const std::optional<MudianSettings>& shown = m_controller->state().settings;
        const int days = shown ? int(shown->deadlineDays) : kMudianDefaultDeadlineDays;
        const QString time = shown ? shown->sendTime : kMudianDefaultSendTime;
        co_await guarded(this, showMudianRulesSheet(this, days, time));
    } catch (...) {
        // Nothing opens.
    }
}

// Copies the request from the settings and not from the text box, so the clipboard gets the exact
// text whatever is selected.
void MudianSettingsPage::copyCsr()
{
    const std::optional<MudianSettings>& shown = m_controller->state().settings;
    if (!shown || !shown->csr)
        return;
    QGuiApplication::clipboard()->setText(*shown->csr);
    // The message is optional: without a host above the page the text has still been copied.
    if (SnackBarHost* host = SnackBarHost::of(this))
        host->show(SnackBar{.text = kCsrCopiedText, .duration = std::chrono::seconds(4)});
}

} // namespace orvane
