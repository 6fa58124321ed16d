/*
 * Builds the radar's three sheets, the unit-bearing number field they share, and two coroutines
 * that open the terms and site request sheets for a screen. Each sheet lays out its widgets in its
 * constructor, and its action button checks the form, reads the radar actions from the container
 * and hands the call to `send`. The success handler closes the sheet through its `ModalCloser`,
 * which gives the awaiting opener its result. The submit methods return at once while `m_busy` is
 * set, so Enter or a second click starts no second request. The openers hold their anchor in a
 * `QPointer`, because it can be destroyed while they wait.
 */
#include "features/price_radar/radar_sheets.h"
#include "features/price_radar/radar_parts.h"

#include "formatting/formatting_providers.h"
#include "formatting/latin_digits.h"
#include "formatting/money_format.h"
#include "formatting/percent_input_formatter.h"
#include "formatting/quantity_format.h"
#include "platform/async/guarded.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "platform/ui/snack_bar_host.h"
#include "price_radar/price_radar_exception.h"
#include "price_radar/price_radar_providers.h"
#include "price_radar/radar_actions.h"
#include "theme/orvane_theme.h"
#include "widgets/form_parts.h"
#include "widgets/home_card_parts.h"
#include "widgets/kit/busy_button.h"
#include "widgets/text_input_filter.h"
#include "widgets/theme_application.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

// The sheet keyed `key`, its column with the title and the lead under it.
QVBoxLayout* sheetColumn(QWidget* sheet, const QString& key, const QString& title,
                         const QString& lead)
{
    sheet->setObjectName(key);
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    // The layout is installed on the sheet itself, and a widget takes only one such layout, so
    // call this once per sheet and add further rows to the returned column.
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(24, 8, 24, 24);
    column->setSpacing(8);
    column->addWidget(homeText(title, TextRole::titleLarge, scheme.onSurface, true, sheet));
    if (!lead.isEmpty()) {
        auto* line = homeText(lead, TextRole::bodyMedium, scheme.onSurfaceVariant, false, sheet);
        // Without wrapping, a long lead would ask for its whole width on a single line.
        line->setWordWrap(true);
        column->addWidget(line);
    }
    column->addSpacing(4);
    return column;
}

// The text written here by `formatPercent` is what `RadarSettingsSheet::save` later reads back
// with `readRadarDecimal`, so the two notations have to stay compatible.
QLineEdit* percentField(const QString& key, double value, QWidget* parent)
{
    QLineEdit* field = radarNumberField(key, QStringLiteral("٪"), percentInputFormatter, parent);
    field->setText(formatPercent(value));
    return field;
}

// With a null anchor, or no host found for it, the message is dropped silently.
void showSnack(QWidget* anchor, const QString& text)
{
    if (SnackBarHost* host = anchor ? SnackBarHost::of(anchor) : nullptr)
        host->show(SnackBar{.text = text});
}

} // namespace

QLineEdit* radarNumberField(const QString& key, const QString& suffix, InputFilter filter,
                            QWidget* parent)
{
    QLineEdit* field = leftToRightField(key, parent);
    // The hint only advises virtual keyboards; the filter installed next is what acts on the
    // typing.
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    installInputFilters(field, {std::move(filter)});
    // The unit is a child label laid over the field, not part of its text, so `text()` returns the
    // number alone.
    auto* unit = new QLabel(suffix, field);
    unit->setObjectName(QStringLiteral("radar-field-suffix"));
    QPalette palette = unit->palette();
    palette.setColor(QPalette::WindowText, mutedColor());
    unit->setPalette(palette);
    // Room for the unit: a suffix 12 wide reserves 28, of which the inner layout's right margin
    // takes 10, the label 12, and 6 stay free between the digits and the unit. Without this margin
    // long input would run under the label.
    const int width = unit->fontMetrics().horizontalAdvance(suffix) + 16;
    // The field reads left to right: the unit sits at its right end.
    field->setTextMargins(0, 0, width, 0);
    auto* inside = new QHBoxLayout(field);
    inside->setContentsMargins(0, 0, 10, 0);
    inside->setDirection(QBoxLayout::LeftToRight);
    // The stretch takes up the free width, which keeps the unit at the end when the field is
    // resized.
    inside->addStretch(1);
    inside->addWidget(unit);
    return field;
}

// -- terms --------------------------------------------------------------------------------------

RadarTermsSheet::RadarTermsSheet(ProviderContainer& container, QString version,
                                 ModalCloser<bool> closer, QWidget* parent)
    : DialogFrame(container, parent), m_closer(std::move(closer)), m_version(std::move(version))
{
    setObjectName(QStringLiteral("radar-terms-sheet"));
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    auto* column = new QVBoxLayout(this);
    // This title shares its line with an icon, which `sheetColumn` doesn't offer, so the column is
    // built here. Margins and spacing repeat that helper's values; change them together to keep
    // the sheets alike.
    column->setContentsMargins(24, 8, 24, 24);
    column->setSpacing(8);
    auto* heading = new QHBoxLayout;
    heading->addWidget(homeIcon(QStringLiteral("verified_user"), scheme.primary, 24, this));
    heading->addWidget(homeText(kTitle, TextRole::titleLarge, scheme.onSurface, true, this), 1);
    column->addLayout(heading);
    column->addWidget(homeText(QStringLiteral("قبل از شروع، لطفاً این موارد را بخوانید:"),
                               TextRole::bodyMedium, scheme.onSurfaceVariant, false, this));
    const QString rules[] = {
        QStringLiteral(
            "رادار فقط صفحه‌های عمومی محصول را می‌خواند؛ از همین دستگاه و با "
            "اینترنت خودتان، و فقط به دستور شما."),
        QStringLiteral(
            "فقط برای قیمت‌گذاری کالاهای کسب‌وکار خودتان استفاده کنید. ساخت "
            "کاتالوگ، بازنشر یا فروش اطلاعات بازار ممنوع است."),
        QStringLiteral(
            "رعایت شرایط هر سایت و فشار نیاوردن به آن با شماست. سایت‌ها ممکن است "
            "درخواست‌ها را رد کنند یا آدرس اینترنت شما را مسدود کنند و اوروان "
            "مسئول این مسدودی نیست."),
        QStringLiteral(
            "قیمت‌ها اطلاعاتی و بدون ضمانت دقت یا تازگی‌اند. تصمیم اعمال هر قیمت "
            "با شماست."),
        QStringLiteral(
            "ما می‌توانیم هر سایت یا کل قابلیت را هر زمان متوقف کنیم."),
        QStringLiteral(
            "ورود با حساب کاربری و صفحه‌های خصوصی پشتیبانی نمی‌شود."),
    };
    // The rule labels share one object name, so a lookup by name has to collect all matches rather
    // than take the first. The texts are fixed here and don't vary with `m_version`.
    for (const QString& rule : rules) {
        auto* line = homeText(QStringLiteral("• ") + rule, TextRole::bodyMedium, scheme.onSurface,
                              false, this);
        line->setObjectName(QStringLiteral("radar-terms-rule"));
        line->setWordWrap(true);
        column->addWidget(line);
    }
    m_agree = new QCheckBox(
        QStringLiteral("این قوانین را خوانده‌ام و می‌پذیرم"), this);
    m_agree->setObjectName(kAgreeKey);
    column->addWidget(m_agree);
    addErrorLine(column, kErrorKey);
    addLeadingAction(column, QStringLiteral("می‌پذیرم و ادامه"), kAcceptKey,
                     [this] { accept(); });
    // Toggling the box renders again, which keeps the frame's action in step with it; the direct
    // call below sets the state before any toggle.
    connect(m_agree, &QCheckBox::toggled, this, [this] { render(); });
    render();
}

// Locks the box while a request runs, so the agreement can't be withdrawn under it, and passes the
// box's state on to `showBusy`.
void RadarTermsSheet::render()
{
    m_agree->setEnabled(!m_busy);
    showBusy(m_agree->isChecked());
}

void RadarTermsSheet::accept()
{
    // Both conditions are checked again here, so the call doesn't depend on how the button was
    // drawn.
    if (m_busy || !m_agree->isChecked())
        return;
    const std::shared_ptr<RadarActions> actions = m_container.read(priceRadarActionsProvider);
    // The request holds its own copies of the actions pointer and the version, so it needs no
    // member of the sheet. Only success closes the sheet with true, the value `ensureRadarTerms`
    // waits for.
    send<PriceRadarException>(
        [actions, version = m_version] { return actions->acceptTerms(version); },
        [this] { m_closer.close(true); }, QString());
}

// Asks for the consent state first and opens the sheet only if the terms aren't accepted yet. Only
// `PriceRadarException` from that first step is handled here; other exceptions reach the awaiting
// caller. The container is held by reference across the waits, so it must outlive the coroutine.
QCoro::Task<bool> ensureRadarTerms(QWidget* anchor, ProviderContainer& container)
{
    QPointer<QWidget> screen = anchor;
    RadarConsentState state;
    try {
        const std::shared_ptr<RadarActions> actions = container.read(priceRadarActionsProvider);
        state = co_await actions->consent();
    } catch (const PriceRadarException& refused) {
        // The screen may have gone during the wait; the answer is false either way.
        if (screen)
            showSnack(screen, refused.message());
        co_return false;
    }
    // Tested before the screen, so terms already accepted answer true even when the anchor no
    // longer exists.
    if (state.accepted)
        co_return true;
    if (!screen)
        co_return false;
    ProviderContainer* scope = &container;
    const QString version = state.requiredVersion;
    const std::optional<bool> accepted = co_await showRadarSheet<bool>(
        screen, [scope, version](ModalCloser<bool> closer) -> QWidget* {
            return new RadarTermsSheet(*scope, version, std::move(closer));
        });
    // A sheet that ends without a result counts as not accepted.
    co_return accepted.value_or(false);
}

// -- settings -----------------------------------------------------------------------------------

RadarSettingsSheet::RadarSettingsSheet(ProviderContainer& container, RadarSettings settings,
                                       ModalCloser<RadarSettings> closer, QWidget* parent)
    : DialogFrame(container, parent), m_closer(std::move(closer)), m_given(settings)
{
    QVBoxLayout* column = sheetColumn(
        this, QStringLiteral("radar-settings-sheet"), kTitle,
        QStringLiteral(
            "این مقادیر برای همه پایش‌ها اعمال می‌شود و هر پایش می‌تواند حاشیه "
            "سود خودش را جدا تعیین کند."));
    // Adds caption, field and hint, in that order. The caption is a separate label, so the field
    // gets the same text as its accessible name. Capturing by reference is fine because the lambda
    // is called only inside this constructor.
    const auto field = [&](const QString& caption, const QString& hint, const QString& key,
                           double value) {
        column->addWidget(fieldCaption(caption, this));
        QLineEdit* edit = percentField(key, value, this);
        edit->setAccessibleName(caption);
        column->addWidget(edit);
        auto* line = homeText(hint, TextRole::bodySmall, mutedColor(), false, this);
        line->setWordWrap(true);
        column->addWidget(line);
        return edit;
    };
    m_margin = field(
        QStringLiteral("حداقل حاشیه سود"),
        QStringLiteral(
            "قیمت پیشنهادی هرگز از «قیمت خرید + این حاشیه» پایین‌تر نمی‌رود."),
        kMarginKey, settings.minMarginPercent);
    m_step = field(
        QStringLiteral("حداکثر تغییر در هر نوبت"),
        QStringLiteral(
            "جلوی تغییرهای ناگهانی و اشتباهی قیمت را می‌گیرد."),
        kStepKey, settings.maxStepPercent);

    column->addWidget(fieldCaption(QStringLiteral("گرد کردن قیمت پیشنهادی"), this));
    auto* choices = new QWidget(this);
    choices->setObjectName(kRoundingKey);
    auto* choiceColumn = new QVBoxLayout(choices);
    choiceColumn->setContentsMargins(0, 0, 0, 0);
    m_rounding = new QButtonGroup(this);
    const MoneyFormatter formatter = m_container.read(moneyFormatterProvider);
    // A stored rounding that isn't among `kRoundings` matches no button, so 10000 is preselected
    // instead. For example, a stored 5000 opens with 10000 checked, and saving then sends 10000.
    const bool known = std::find(std::begin(kRoundings), std::end(kRoundings), settings.rounding) !=
                       std::end(kRoundings);
    const qint64 chosen = known ? settings.rounding : 10000;
    for (const qint64 amount : kRoundings) {
        // An amount of 1 leaves prices as they are and gets its own wording; the others are
        // written by the user's money formatter with its unit.
        const QString text = amount == 1 ? QStringLiteral("بدون گرد کردن")
                                         : QStringLiteral("به نزدیک‌ترین ") +
                                               formatter.format(amount) + QStringLiteral(" ") +
                                               currencyUnitLabel(formatter.unit());
        auto* choice = new QRadioButton(text, choices);
        choice->setObjectName(kRoundingKey + QStringLiteral("-") + QString::number(amount));
        choice->setChecked(amount == chosen);
        m_rounding->addButton(choice);
        // The button was just added, so the group's size minus one is its index in `kRoundings`:
        // 100000 is the third entry and gets id 2. `chosenRounding` turns the id back into the
        // amount by that index, so the ids must follow the array's order.
        m_rounding->setId(choice, m_rounding->buttons().size() - 1);
        choiceColumn->addWidget(choice);
    }
    column->addWidget(choices);

    addErrorLine(column, kErrorKey);
    addLeadingAction(column, QStringLiteral("ذخیره"), kSaveKey, [this] { save(); });
    // Enter in either percent field saves, just like the button.
    for (QLineEdit* edit : {m_margin, m_step})
        connect(edit, &QLineEdit::returnPressed, this, [this] { save(); });
    render();
}

qint64 RadarSettingsSheet::chosenRounding() const
{
    // `checkedId` is -1 when no button is checked; the range test catches that and falls back to
    // 10000, the same default the constructor preselects.
    const int id = m_rounding->checkedId();
    return id >= 0 && id < int(std::size(kRoundings)) ? kRoundings[id] : 10000;
}

void RadarSettingsSheet::save()
{
    if (m_busy)
        return;
    // Starts from defaults, not from `m_given`: a field added to `RadarSettings` must be filled
    // here too, or saving would send its default.
    RadarSettings next;
    // Text that can't be read as a number shows no error; the value the sheet was opened with is
    // sent instead.
    next.minMarginPercent = readRadarDecimal(m_margin->text()).value_or(m_given.minMarginPercent);
    next.maxStepPercent = readRadarDecimal(m_step->text()).value_or(m_given.maxStepPercent);
    next.rounding = chosenRounding();
    const std::shared_ptr<RadarActions> actions = m_container.read(priceRadarActionsProvider);
    // The sheet closes with the settings the action returns, not with `next`, so the opener sees
    // what was actually saved.
    send<PriceRadarException>([actions, next] { return actions->saveSettings(next); },
                              [this](RadarSettings saved) { m_closer.close(saved); }, QString());
}

// -- site request -------------------------------------------------------------------------------

SiteRequestSheet::SiteRequestSheet(ProviderContainer& container, ModalCloser<bool> closer,
                                   QWidget* parent)
    : DialogFrame(container, parent), m_closer(std::move(closer))
{
    QVBoxLayout* column = sheetColumn(
        this, QStringLiteral("site-request-sheet"), kTitle,
        QStringLiteral(
            "اگر قیمت کالاها را از سایت دیگری می‌خواهید، نام آن را بنویسید. تیم "
            "اوروان بررسی می‌کند و در صورت امکان به فهرست اضافه می‌شود."));
    m_name.field = addCaptionedField(column, QStringLiteral("نام سایت"), kNameKey, this);
    // This line belongs to the name alone and is filled by `submit` before anything is sent; the
    // frame's own error line is added separately further down.
    m_name.error = errorLine(this, Qt::AlignLeading);
    m_name.error->setObjectName(kNameErrorKey);
    column->addWidget(m_name.error);

    const QString urlCaption = QStringLiteral("آدرس سایت (اختیاری)");
    column->addWidget(fieldCaption(urlCaption, this));
    m_url = leftToRightField(kUrlKey, this);
    m_url->setAccessibleName(urlCaption);
    m_url->setPlaceholderText(QStringLiteral("https://"));
    m_url->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    column->addWidget(m_url);

    const QString noteCaption = QStringLiteral("توضیح (اختیاری)");
    column->addWidget(fieldCaption(noteCaption, this));
    m_note = new QPlainTextEdit(this);
    m_note->setObjectName(kNoteKey);
    m_note->setAccessibleName(noteCaption);
    // Tab moves on to the next control instead of typing a tab character into the note.
    m_note->setTabChangesFocus(true);
    // Three text lines plus 16 for the frame and margins: a line spacing of 20 gives a height of
    // 76.
    m_note->setFixedHeight(m_note->fontMetrics().lineSpacing() * 3 + 16);
    column->addWidget(m_note);

    addErrorLine(column, kErrorKey);
    addLeadingAction(column, QStringLiteral("ثبت درخواست"), kSubmitKey, [this] { submit(); });
    // Only the name field submits on Enter; in the note Enter starts a new line.
    connect(m_name.field, &QLineEdit::returnPressed, this, [this] { submit(); });
    render();
}

void SiteRequestSheet::submit()
{
    if (m_busy)
        return;
    const QString name = m_name.field->text().trimmed();
    // Called for both outcomes, with an empty text when the name is good, so that a message from
    // an earlier attempt doesn't stay. The name is trimmed first, so spaces alone count as
    // missing.
    m_name.showError(name.isEmpty() ? QStringLiteral("نام سایت را وارد کنید") : QString());
    if (name.isEmpty())
        return;
    const QString url = m_url->text().trimmed();
    const QString note = m_note->toPlainText().trimmed();
    const std::shared_ptr<RadarActions> actions = m_container.read(priceRadarActionsProvider);
    send<PriceRadarException>(
        [actions, name, url, note] {
            // Optional inputs left blank go out as `nullopt` rather than as empty strings, so the
            // action can tell "not given" from a value.
            return actions->requestSite(name, url.isEmpty() ? std::nullopt : std::optional(url),
                                        note.isEmpty() ? std::nullopt : std::optional(note));
        },
        [this] { m_closer.close(true); }, QString());
}

QCoro::Task<> requestRadarSite(QWidget* anchor, ProviderContainer& container)
{
    // Started detached by the screens: nothing may escape.
    try {
        QPointer<QWidget> screen = anchor;
        ProviderContainer* scope = &container;
        const std::optional<bool> sent =
            co_await showRadarSheet<bool>(anchor, [scope](ModalCloser<bool> closer) -> QWidget* {
                return new SiteRequestSheet(*scope, std::move(closer));
            });
        // An empty optional compares unequal to true, so a sheet dismissed without a request shows
        // nothing; neither does one whose anchor has gone.
        if (sent == true && screen)
            showSnack(screen, QStringLiteral("درخواست شما ثبت شد. پس از بررسی به شما اطلاع "
                                             "می‌دهیم."));
    } catch (...) {
    }
}

} // namespace orvane
