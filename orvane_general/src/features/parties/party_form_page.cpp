/*
 * Shows the form that creates or edits a party, saves it and then leaves the screen. PartyFormPage
 * owns the controller, the app bar and the unsaved-changes guard, and swaps a single body between
 * spinner, load error and PartyForm. Inside the form, user actions change a few state members and
 * then call render() or showErrors(), which bring the widgets in line with them. Saving runs from
 * submit() through validate() into the detached save(), which either leaves, puts field errors
 * back on the form, or replaces the form with a notice about possible duplicates. The saving flag
 * has to stay set while the form navigates away, because the page's guard reads it.
 */
#include "features/parties/party_form_page.h"

#include "api/connection_status.h"
#include "features/parties/party_list_rows.h"
#include "formatting/currency_unit.h"
#include "formatting/latin_digits.h"
#include "formatting/thousands_separator_input_formatter.h"
#include "foundation/invoicing_exception.h"
#include "nav/routes.h"
#include "parties/models/party_type_label.h"
#include "parties/party_form_controller.h"
#include "parties/party_validation_exception.h"
#include "platform/async/guarded.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "platform/ui/snack_bar_host.h"
#include "widgets/catalog_chip.h"
#include "widgets/error_state_view.h"
#include "widgets/flow_layout.h"
#include "widgets/form_parts.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/kit/record_form.h"
#include "widgets/material_icons.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/progress_spinner.h"
#include "widgets/responsive_layout.h"
#include "widgets/router_entry.h"
#include "widgets/segment_buttons.h"
#include "widgets/text_input_filter.h"
#include "widgets/theme_application.h"
#include "widgets/unsaved_changes_guard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

namespace orvane {

namespace {

const QString kPartyNameRequired = QStringLiteral("نام طرف‌حساب الزامی است.");
const QString kPartyLimitUnreadable = QStringLiteral("سقف اعتبار را به صورت عدد وارد کنید.");

// The choices of the type segments, in their order.
constexpr std::array<PartyType, 3> kPartyTypeChoices{PartyType::customer, PartyType::supplier,
                                                     PartyType::both};

// Pairs the value stored in m_personKind with the label on its chip, in chip order. The value also
// ends the chip's object name, so changing one changes both what is sent on save and how the
// widget is found.
const std::array<std::pair<const char*, QString>, 4>& partyPersonKinds()
{
    static const std::array<std::pair<const char*, QString>, 4> kinds{{
        {"individual", QStringLiteral("حقیقی")},
        {"legal", QStringLiteral("حقوقی")},
        {"civil_partnership", QStringLiteral("مشارکت مدنی")},
        {"foreign", QStringLiteral("اتباع غیرایرانی")},
    }};
    return kinds;
}

// The server's keys of the fields the form shows; a refusal naming none of them also reaches the
// user as a snack bar.
bool partyFieldShown(const QString& key)
{
    static const QStringList shown = {
        QStringLiteral("type"),        QStringLiteral("name"),          QStringLiteral("phone"),
        QStringLiteral("national_id"), QStringLiteral("economic_code"), QStringLiteral("address"),
        QStringLiteral("credit_limit")};
    return shown.contains(key);
}

// The server's key to the key of the field that shows its message.
QString partyFieldKeyOf(const QString& serverKey)
{
    static const QHash<QString, QString> keys = {
        {QStringLiteral("type"), PartyForm::kTypeKey},
        {QStringLiteral("name"), PartyForm::kNameKey},
        {QStringLiteral("phone"), PartyForm::kPhoneKey},
        {QStringLiteral("national_id"), PartyForm::kNationalIdKey},
        {QStringLiteral("economic_code"), PartyForm::kEconomicCodeKey},
        {QStringLiteral("postal_code"), PartyForm::kPostalCodeKey},
        {QStringLiteral("address"), PartyForm::kAddressKey},
        {QStringLiteral("credit_limit"), PartyForm::kCreditLimitKey},
    };
    // A key missing from the map comes back unchanged, so errorUnder() still gets a usable object
    // name. For example "name" becomes kNameKey, and errorKey() then adds "-error" to that.
    return keys.value(serverKey, serverKey);
}

bool partyFieldOpensMore(const QString& key)
{
    return key == u"national_id" || key == u"economic_code" || key == u"address" ||
           key == u"credit_limit";
}

// The field is created without a parent, and the layout it is later put into takes it over. Input
// method hints only advise on-screen keyboards and reject nothing typed on a hardware keyboard, so
// a field that needs real filtering has to install it separately, as the postal code does.
QLineEdit* partyLatinField(const QString& key, Qt::InputMethodHints hints)
{
    QLineEdit* field = leftToRightField(key, nullptr);
    field->setInputMethodHints(hints);
    return field;
}

QLabel* partyMutedText(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setProperty("orvaneTone", QStringLiteral("variant"));
    label->setFont(currentOrvaneTheme().font(TextRole::bodySmall));
    return label;
}

// Without a snack bar host for the anchor the text is dropped silently.
void partySnack(QWidget* anchor, const QString& text)
{
    if (SnackBarHost* host = SnackBarHost::of(anchor))
        host->show(SnackBar{text});
}

} // namespace

QString PartyForm::personKindKey(const QString& value)
{
    return QStringLiteral("party-form-person-kind-") + value;
}

QString PartyForm::errorKey(const QString& fieldKey)
{
    return fieldKey + QStringLiteral("-error");
}

// The state members are filled from the party first, because buildForm() reads the limit text and
// render() reads the rest. The RecordForm also has to exist before buildForm(), which registers
// fields with it and takes the save button from it.
PartyForm::PartyForm(ProviderContainer& container, PartyFormController& controller,
                     std::optional<Party> party, QWidget* parent)
    : QWidget(parent), m_container(container), m_controller(controller), m_party(std::move(party))
{
    if (m_party) {
        // Only a type that has a segment is taken over. With any other value m_type keeps its
        // default, so that one of the three choices can still be shown as checked.
        if (m_party->type == PartyType::customer || m_party->type == PartyType::supplier ||
            m_party->type == PartyType::both)
            m_type = m_party->type;
        // The kind is taken as it is, even if none of the chips stands for it. In that case no
        // chip is selected, and the value still goes into the draft unless the user clicks a chip.
        m_personKind = m_party->personKind;
    }
    m_creditLimitInitial =
        creditLimitInitialText(m_controller.money(), m_party ? m_party->creditLimit : std::nullopt);
    const auto filled = [](const std::optional<QString>& text) { return text && !text->isEmpty(); };
    // An existing party opens with the extra section unfolded when anything in it is filled, so
    // stored data is not hidden behind the toggle. A party with only a name and a phone opens
    // folded, and so does a new one.
    m_moreExpanded = m_party && (filled(m_party->nationalId) || filled(m_party->economicCode) ||
                                 filled(m_party->address) || filled(m_party->postalCode) ||
                                 !m_creditLimitInitial.isEmpty() || m_personKind.has_value());

    m_record = new RecordForm(this, [this] { submit(); });
    auto* outer = bareColumn(this);
    auto* cardBody = new QWidget;
    m_cardColumn = new QVBoxLayout(cardBody);
    m_cardColumn->setContentsMargins(16, 16, 16, 16);
    // The form sits in its own widget inside the card, so save() can hide it as a whole and add
    // the notice to the same column.
    m_formBody = new QWidget(cardBody);
    auto* column = bareColumn(m_formBody, 8);
    buildForm(column);
    m_cardColumn->addWidget(m_formBody);
    // The card's own margins are the column's: the duplicates' notice takes the form's place.
    outer->addWidget(RecordForm::framed(
        cardBody, {kScrollKey, kCardKey, kMaxWidth, QMargins(0, 0, 0, 0)}, this));
    render();
    m_record->setFirstField(m_name);
}

bool PartyForm::isDirty() const
{
    return m_record->isDirty();
}

bool PartyForm::isSubmitting() const
{
    return m_record->isSaving();
}

// Creates the widgets once and fills them from m_party, or leaves them empty for a new party. It
// decides nothing about visibility or errors; the constructor calls render() afterwards for that,
// and render() relies on every widget member set here.
void PartyForm::buildForm(QVBoxLayout* column)
{
    QWidget* host = column->parentWidget();
    const OrvaneTheme& theme = currentOrvaneTheme();
    // Registers the error label under the server's key, while its object name comes from the
    // form's own field key. showErrors(), clearFieldError() and save() therefore all address the
    // label by the server's key.
    const auto errorUnder = [this](const QString& key, QWidget* parent) {
        return m_errors.add(key, errorKey(partyFieldKeyOf(key)), parent);
    };
    const auto labelled = [&](const QString& caption, QWidget* field, const QString& key,
                              QWidget* parent) {
        return captionedField(caption, field, {errorUnder(key, nullptr)}, parent);
    };
    // Typing marks the form changed and takes the server's message off the field.
    const auto watch = [this](QLineEdit* field, const QString& serverKey) {
        m_record->watch(field, [this, serverKey] { clearFieldError(serverKey); });
    };

    // Type: three equal segments that narrow with the window rather than push the card wider.
    std::vector<SegmentChoice> choices;
    for (const PartyType type : kPartyTypeChoices) {
        // The icons are kept per type because resizeEvent() takes them off the buttons in a narrow
        // window and needs them again when it widens.
        m_typeIcons[type] =
            materialIcon(PartyRowDelegate::typeIcon(type), theme.scheme.primary, 18);
        choices.push_back(
            {kTypeKey + u'-' + toWire(type), partyTypeLabel(type), m_typeIcons[type]});
    }
    std::vector<QPushButton*> buttons;
    QWidget* types = segmentRow(
        kTypeKey, choices,
        [this](int index) {
            clearFieldError(QStringLiteral("type"));
            // The index is the segment's position, which matches kPartyTypeChoices because the
            // choices were pushed in that order. Index 1, for example, is the supplier. The loop
            // below that fills m_typeButtons relies on the same match.
            const PartyType type = kPartyTypeChoices[std::size_t(index)];
            // Clicking the type already chosen clears its server message but does not mark the
            // form changed.
            if (m_type == type)
                return;
            m_type = type;
            // Changing only the type is a change worth keeping: a supplier drops the limit.
            m_record->markDirty();
            render();
        },
        &buttons, host);
    for (std::size_t i = 0; i < buttons.size(); ++i)
        m_typeButtons[kPartyTypeChoices[i]] = buttons[i];
    column->addWidget(types);
    column->addWidget(errorUnder(QStringLiteral("type"), host));

    m_name = new QLineEdit;
    m_name->setObjectName(kNameKey);
    m_name->setAccessibleName(QStringLiteral("نام"));
    m_name->setText(m_party ? m_party->name : QString());
    watch(m_name, QStringLiteral("name"));
    // The first edit of the name turns local checking on, so emptying the field again shows the
    // error at once, before any submit. A form that was only opened shows none. The flag is shared
    // with the credit limit, so editing either field starts the checks of both.
    connect(m_name, &QLineEdit::textEdited, this, [this] {
        m_checking = true;
        showErrors();
    });
    column->addWidget(labelled(QStringLiteral("نام"), m_name, QStringLiteral("name"), host));

    m_phone = partyLatinField(kPhoneKey, Qt::ImhDialableCharactersOnly);
    m_phone->setAccessibleName(QStringLiteral("تلفن (اختیاری)"));
    m_phone->setText(m_party ? m_party->phone.value_or(QString()) : QString());
    watch(m_phone, QStringLiteral("phone"));
    column->addWidget(
        labelled(QStringLiteral("تلفن (اختیاری)"), m_phone, QStringLiteral("phone"), host));

    m_moreToggle = new QToolButton(host);
    m_moreToggle->setObjectName(kMoreKey);
    m_moreToggle->setText(QStringLiteral("اطلاعات بیشتر"));
    m_moreToggle->setCheckable(true);
    m_moreToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_moreToggle->setAutoRaise(true);
    m_moreToggle->setMinimumHeight(48);
    connect(m_moreToggle, &QToolButton::clicked, this, [this] {
        m_moreExpanded = !m_moreExpanded;
        render();
    });
    column->addWidget(m_moreToggle, 0, Qt::AlignLeading);

    m_more = new QWidget(host);
    auto* more = bareColumn(m_more, 8);

    m_nationalId = partyLatinField(kNationalIdKey, Qt::ImhDigitsOnly);
    m_nationalId->setAccessibleName(QStringLiteral("کد ملی / شناسه ملی"));
    m_nationalId->setText(m_party ? m_party->nationalId.value_or(QString()) : QString());
    watch(m_nationalId, QStringLiteral("national_id"));
    m_economicCode = partyLatinField(kEconomicCodeKey, Qt::ImhDigitsOnly);
    m_economicCode->setAccessibleName(QStringLiteral("کد اقتصادی"));
    m_economicCode->setText(m_party ? m_party->economicCode.value_or(QString()) : QString());
    watch(m_economicCode, QStringLiteral("economic_code"));
    auto* codes = new ResponsiveFieldRow({}, 500, m_more);
    codes->addWidget(labelled(QStringLiteral("کد ملی / شناسه ملی"), m_nationalId,
                              QStringLiteral("national_id"), codes));
    codes->addWidget(labelled(QStringLiteral("کد اقتصادی"), m_economicCode,
                              QStringLiteral("economic_code"), codes));
    more->addWidget(codes);

    auto* mudian = new QWidget(m_more);
    mudian->setObjectName(kMudianKey);
    auto* mudianColumn = new QVBoxLayout(mudian);
    mudianColumn->setContentsMargins(0, 8, 0, 0);
    mudianColumn->setSpacing(6);
    auto* mudianTitle = new QLabel(QStringLiteral("مؤدیان"), mudian);
    mudianTitle->setFont(theme.font(TextRole::titleSmall));
    mudianColumn->addWidget(mudianTitle);
    mudianColumn->addWidget(partyMutedText(
        QStringLiteral(
            "اگر مشتری اعتبار مالیاتی می‌خواهد، نوعش را مشخص کن؛ برای حقوقی «کد "
            "اقتصادی» و برای حقیقی «کد اقتصادی» یا «کد ملی + کد پستی» لازم است. "
            "خالی بگذاری، فروش به او «خرده‌فروشی» ثبت می‌شود."),
        mudian));
    // The chips wrap onto a second line in a narrow window.
    auto* chipBox = new QWidget(mudian);
    auto* chips = new FlowLayout(chipBox, 8, 8, FlowLayout::Hint::widestItem);
    for (const auto& [value, label] : partyPersonKinds()) {
        auto* chip = new CatalogChip(label, {}, chipBox);
        const QString kind = QLatin1String(value);
        chip->setObjectName(personKindKey(kind));
        m_personKinds.insert(kind, chip);
        connect(chip, &CatalogChip::clicked, this, [this, kind] {
            // A click on the selected chip clears the choice, so the kind can be left unset again:
            // "legal" clicked twice ends as no value. A click on another chip replaces the kind,
            // which keeps at most one selected.
            m_personKind = m_personKind == kind ? std::nullopt : std::optional(kind);
            m_record->markDirty();
            render();
        });
        chips->addWidget(chip);
    }
    mudianColumn->addWidget(chipBox);
    m_postalCode = partyLatinField(kPostalCodeKey, Qt::ImhDigitsOnly);
    m_postalCode->setAccessibleName(QStringLiteral("کد پستی (۱۰ رقم)"));
    // The limit applies to text set from code as well as to typing: QLineEdit cuts a longer value
    // to its first 10 characters. It is set before the stored code is filled in.
    m_postalCode->setMaxLength(10);
    m_postalCode->setText(m_party ? m_party->postalCode.value_or(QString()) : QString());
    installInputFilters(m_postalCode, {latinDigitsInputFormatter});
    watch(m_postalCode, QStringLiteral("postal_code"));
    mudianColumn->addWidget(labelled(QStringLiteral("کد پستی (۱۰ رقم)"), m_postalCode,
                                     QStringLiteral("postal_code"), mudian));
    more->addWidget(mudian);

    m_address = new QPlainTextEdit;
    m_address->setObjectName(kAddressKey);
    m_address->setAccessibleName(QStringLiteral("آدرس"));
    // Without this, Tab would insert a tab character and keyboard users could not move on to the
    // credit limit.
    m_address->setTabChangesFocus(true);
    m_address->setPlainText(m_party ? m_party->address.value_or(QString()) : QString());
    const int line = QFontMetrics(m_address->font()).lineSpacing();
    // The box is between two and four lines high, plus 16 pixels for its frame and margins. With a
    // line spacing of 20 that is 56 to 96 pixels; longer addresses scroll.
    m_address->setMinimumHeight(line * 2 + 16);
    m_address->setMaximumHeight(line * 4 + 16);
    connect(m_address, &QPlainTextEdit::textChanged, this, [this] {
        // Only the user's typing: filling the field at the start is no change.
        if (!m_address->hasFocus())
            return;
        clearFieldError(QStringLiteral("address"));
        m_record->markDirty();
    });
    more->addWidget(labelled(QStringLiteral("آدرس"), m_address, QStringLiteral("address"), m_more));

    m_creditLimit = partyLatinField(kCreditLimitKey, Qt::ImhFormattedNumbersOnly);
    m_creditLimit->setAccessibleName(QStringLiteral("سقف اعتبار (اختیاری)"));
    m_creditLimit->setText(m_creditLimitInitial);
    installInputFilters(m_creditLimit, {thousandsSeparatorInputFormatter});
    watch(m_creditLimit, QStringLiteral("credit_limit"));
    // Checks the limit on each edit, so an unreadable number is reported while it is being typed
    // and the message goes as soon as the text can be read.
    connect(m_creditLimit, &QLineEdit::textEdited, this, [this] {
        m_checking = true;
        showErrors();
    });
    auto* limitRow = new QWidget;
    auto* limitLayout = bareRow(limitRow, 8);
    m_creditLimit->setParent(limitRow);
    limitLayout->addWidget(m_creditLimit, 1);
    auto* unit = new QLabel(currencyUnitLabel(m_controller.money().unit()), limitRow);
    unit->setProperty("orvaneTone", QStringLiteral("variant"));
    limitLayout->addWidget(unit);
    // The limit, its error label and its help share one box, so render() can hide them together
    // for a supplier.
    m_creditLimitBox = new QWidget(m_more);
    auto* limitColumn = bareColumn(m_creditLimitBox, 2);
    limitColumn->addWidget(labelled(QStringLiteral("سقف اعتبار (اختیاری)"), limitRow,
                                    QStringLiteral("credit_limit"), m_creditLimitBox));
    QLabel* help = partyMutedText(
        QStringLiteral(
            "اگر بدهی این مشتری با یک فاکتور تازه از این مبلغ بیشتر شود، موقع صدور "
            "فاکتور هشدار می‌گیری. خالی یعنی بدون سقف."),
        m_creditLimitBox);
    // Caps the wrapped help at three lines plus 4 pixels, for example 52 pixels at a line spacing
    // of 16.
    help->setMaximumHeight(QFontMetrics(help->font()).lineSpacing() * 3 + 4);
    limitColumn->addWidget(help);
    more->addWidget(m_creditLimitBox);
    column->addWidget(m_more);

    column->addSpacing(8);
    column->addWidget(m_record->saveButton(kSubmitKey, 120, 44), 0, Qt::AlignLeading);
}

// Brings the widgets in line with m_type, m_personKind, m_moreExpanded and the errors. It changes
// none of these itself, so a handler sets the member first and calls this afterwards; it can be
// called repeatedly.
void PartyForm::render()
{
    for (const auto& [type, button] : m_typeButtons)
        button->setChecked(type == m_type);
    for (auto chip = m_personKinds.cbegin(); chip != m_personKinds.cend(); ++chip)
        chip.value()->setSelected(m_personKind == chip.key());
    m_moreToggle->setIcon(
        materialIcon(m_moreExpanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                     currentOrvaneTheme().scheme.primary, 20));
    m_moreToggle->setAccessibleDescription(m_moreExpanded ? QStringLiteral("expanded")
                                                          : QStringLiteral("collapsed"));
    m_more->setVisible(m_moreExpanded);
    // Only the visibility changes, so a limit typed before switching to supplier is there again
    // when the user switches back.
    m_creditLimitBox->setVisible(m_type != PartyType::supplier);
    showErrors();
}

void PartyForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A narrow window keeps the segments' labels whole by dropping their icons.
    const bool roomy = width() >= 560;
    for (const auto& [type, button] : m_typeButtons)
        button->setIcon(roomy ? m_typeIcons[type] : QIcon());
}

// Runs the local checks without touching the labels. A supplier's limit is not checked, because
// its field is hidden and the user could not see or correct a bad value. The conditions have to
// match those in showErrors(), or a submit could stop without saying why.
bool PartyForm::validate()
{
    const bool nameOk = !m_name->text().trimmed().isEmpty();
    const bool limitOk = m_type == PartyType::supplier ||
                         creditLimitReadable(m_controller.money(), m_creditLimit->text());
    return nameOk && limitOk;
}

// Passes every field's local message to m_errors, empty where the form has no check of its own.
// The fields without local checks are included so that their labels are refreshed too after a
// server message was set or cleared. Local messages appear only once m_checking is set.
void PartyForm::showErrors()
{
    const auto shown = [this](const QString& key, const QString& local) {
        m_errors.show(key, local);
    };
    const bool nameEmpty = m_checking && m_name->text().trimmed().isEmpty();
    const bool limitBad = m_checking && m_type != PartyType::supplier &&
                          !creditLimitReadable(m_controller.money(), m_creditLimit->text());
    shown(QStringLiteral("type"), {});
    shown(QStringLiteral("name"), nameEmpty ? kPartyNameRequired : QString());
    shown(QStringLiteral("phone"), {});
    shown(QStringLiteral("national_id"), {});
    shown(QStringLiteral("economic_code"), {});
    shown(QStringLiteral("postal_code"), {});
    shown(QStringLiteral("address"), {});
    shown(QStringLiteral("credit_limit"), limitBad ? kPartyLimitUnreadable : QString());
}

void PartyForm::clearFieldError(const QString& key)
{
    if (m_errors.clearServerError(key))
        showErrors();
}

void PartyForm::submit()
{
    // A second submit during a running save is ignored, otherwise a new party could be created
    // twice.
    if (m_record->isSaving())
        return;
    m_checking = true;
    if (!validate()) {
        showErrors();
        return;
    }
    // Saving is set before the task starts, so the check at the top already holds for the next
    // submit. Every path of save() that stays on this screen has to clear it again.
    m_record->setSaving(true);
    m_errors.clearServerErrors();
    render();
    PartyFormInput input;
    input.type = m_type;
    // The texts go in as they stand in the fields, the name untrimmed. partyDraftOf() turns them
    // into the draft, using the money settings for the limit and the original party when editing.
    input.name = m_name->text();
    input.phone = m_phone->text();
    input.nationalId = m_nationalId->text();
    input.economicCode = m_economicCode->text();
    input.postalCode = m_postalCode->text();
    input.personKind = m_personKind;
    input.address = m_address->toPlainText();
    input.creditLimit = m_creditLimit->text();
    runDetached(save(partyDraftOf(input, m_controller.money(), m_party)));
}

// The draft is taken by value because submit() returns while the save is still pending, and the
// coroutine needs its own copy. An id means an update of that party; without one a new party is
// created.
QCoro::Task<> PartyForm::save(PartyDraft draft)
{
    // Nobody awaits this task: every failure ends here. When the screen is gone, nothing resumes.
    try {
        const std::optional<qint64> id =
            m_party ? std::optional(m_party->id) : std::optional<qint64>();
        PartySaveResult result = co_await guarded(this, m_controller.save(std::move(draft), id));
        if (!result.warnings.empty()) {
            // The result is stored before buildNotice(), which reads the warnings from it. The
            // party is already saved here, so the form is hidden rather than offered again; it is
            // not deleted, because render() still works on its widgets.
            m_saveResult = std::move(result);
            m_notice = buildNotice();
            m_formBody->hide();
            m_cardColumn->addWidget(m_notice);
            m_record->setSaving(false);
            render();
            // Hiding the form takes the keyboard focus from its fields, so it moves to the button
            // that continues.
            if (QWidget* first = m_notice->findChild<QPushButton*>(kWarningContinueKey))
                first->setFocus();
            co_return;
        }
        // Saving is deliberately not cleared on this path, since leave() depends on it.
        leave(result.party.id);
    } catch (const PartyValidationException& refused) {
        bool anyShown = false;
        for (const auto& [key, message] : refused.fieldErrors()) {
            m_errors.setServerError(key, message);
            anyShown = anyShown || partyFieldShown(key);
            if (partyFieldOpensMore(key))
                m_moreExpanded = true;
        }
        if (!anyShown)
            partySnack(this, refused.message());
        m_record->setSaving(false);
        render();
    } catch (const InvoicingException& failed) {
        partySnack(this, failed.message());
        m_record->setSaving(false);
        render();
    } catch (...) {
        partySnack(this, genericFallbackText());
        m_record->setSaving(false);
        render();
    }
}

// Ends the screen after a successful save; the caller must have saving set. A new party's form is
// replaced by the detail page, so going back does not return to a filled-in form. An edit pops to
// the page it came from, or goes to the detail page when there is nothing to pop, as when the edit
// address was opened directly.
void PartyForm::leave(qint64 id)
{
    // Submitting stays set, so the guard lets the screen go.
    const std::shared_ptr<Router> router = m_container.read(routerProvider);
    const QString detail = routes::kParties + u'/' + QString::number(id);
    if (!m_party)
        router->replace(detail);
    else if (router->canPop())
        router->pop();
    else
        router->go(detail);
}

// Builds the notice that takes the form's place; m_saveResult must be set. It joins the messages
// of all warnings and offers to view one suspected duplicate.
QWidget* PartyForm::buildNotice()
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* notice = new QWidget;
    notice->setObjectName(kWarningNoticeKey);
    auto* column = bareColumn(notice, 8);
    auto* head = new QHBoxLayout;
    auto* icon = new QLabel(notice);
    icon->setPixmap(
        materialIcon(QStringLiteral("warning_amber"), theme.scheme.error, 28).pixmap(28, 28));
    head->addWidget(icon);
    auto* title = new QLabel(
        QStringLiteral(
            "طرف‌حساب ذخیره شد، اما ممکن است تکراری باشد"),
        notice);
    title->setWordWrap(true);
    title->setFont(theme.font(TextRole::titleMedium));
    head->addWidget(title, 1);
    column->addLayout(head);
    std::optional<qint64> firstId;
    QStringList lines;
    for (const PartyWarning& warning : m_saveResult->warnings) {
        lines << warning.message;
        // Takes the first id of the first warning that has any. Warnings with the ids {}, {7, 9}
        // and {12} give 7. If none has an id, the view button is left out.
        if (!firstId && !warning.partyIds.empty())
            firstId = warning.partyIds.front();
    }
    auto* messages = new QLabel(lines.join(u'\n'), notice);
    messages->setObjectName(kWarningNoticeKey + QStringLiteral("-messages"));
    // The messages are shown literally; otherwise QLabel could take text that looks like markup
    // for rich text.
    messages->setTextFormat(Qt::PlainText);
    messages->setWordWrap(true);
    column->addWidget(messages);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    if (firstId) {
        auto* view = new QPushButton(QStringLiteral("مشاهده"), notice);
        view->setObjectName(kWarningViewKey);
        view->setProperty("orvaneVariant", QStringLiteral("outlined"));
        connect(view, &QPushButton::clicked, this, [this, id = *firstId] {
            // Pushing keeps this screen underneath, so the user can come back from the other party
            // and still continue.
            runDetached(m_container.read(routerProvider)
                            ->push(routes::kParties + u'/' + QString::number(id)));
        });
        buttons->addWidget(view);
    }
    auto* next = new QPushButton(QStringLiteral("ادامه"), notice);
    next->setObjectName(kWarningContinueKey);
    connect(next, &QPushButton::clicked, this, [this] {
        // save() cleared the flag when it showed the notice, so it is set again for the guard
        // before leaving.
        m_record->setSaving(true);
        leave(m_saveResult->party.id);
    });
    buttons->addWidget(next);
    buttons->addStretch(1);
    column->addLayout(buttons);
    return notice;
}

// The layout has to exist before the first body is shown, as each body is added to it. With an id
// the party is loaded first; without one the empty form appears at once.
PartyFormPage::PartyFormPage(ProviderContainer& container, std::optional<qint64> id,
                             QWidget* parent)
    : QWidget(parent), m_container(container), m_id(id),
      m_controller(makePartyFormController(container, this))
{
    setObjectName(QStringLiteral("party-form-page"));
    setLayoutDirection(Qt::RightToLeft);
    m_layout = bareColumn(this, 0);
    m_layout->addWidget(new OrvaneSubPageAppBar(id ? kEditTitle : kNewTitle,
                                                m_container.read(routerProvider).get(), this));
    m_guard = new UnsavedChangesGuard(this);
    // Both functions are asked again whenever the guard needs the state. While the party loads, or
    // after a failed load, m_form is null and both give false. Once the form holds a save result,
    // its edits no longer count as unsaved, so the notice can be left freely.
    m_guard->setStateSource(
        [this] { return m_form && m_form->isDirty() && !m_form->hasSaveResult(); },
        [this] { return m_form && m_form->isSubmitting(); });
    if (m_id) {
        showLoading();
        runDetached(load());
    } else {
        showForm(std::nullopt);
    }
}

// Hides the body at once but deletes it only from the event loop. The retry callback runs from
// inside the error view that is being removed, and deleting that view immediately would destroy it
// during its own call.
void PartyFormPage::clearBody()
{
    if (m_body) {
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = nullptr;
}

void PartyFormPage::showLoading()
{
    clearBody();
    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    layout->addStretch(1);
    layout->addWidget(new ProgressSpinner(32, box), 0, Qt::AlignCenter);
    layout->addStretch(1);
    m_body = box;
    m_layout->addWidget(box, 1);
}

void PartyFormPage::showForm(std::optional<Party> party)
{
    clearBody();
    m_form = new PartyForm(m_container, *m_controller, std::move(party), this);
    m_body = m_form;
    m_layout->addWidget(m_form, 1);
    m_form->setFocus();
}

// Needs m_id to be set. It can run more than once, since each retry shows the spinner and starts a
// new load, and each outcome replaces the spinner with either the form or the error view.
QCoro::Task<> PartyFormPage::load()
{
    try {
        Party party = co_await guarded(this, m_controller->load(*m_id));
        showForm(std::move(party));
    } catch (...) {
        QString message = PartyFormController::kLoadFailedText;
        try {
            // Rethrows the exception in hand just to sort it by type: an InvoicingException
            // supplies its own message, and anything else keeps the general text set above.
            throw;
        } catch (const InvoicingException& failed) {
            message = failed.message();
        } catch (...) {
        }
        clearBody();
        m_body = new ErrorStateView(
            message,
            [this] {
                showLoading();
                runDetached(load());
            },
            this);
        m_layout->addWidget(m_body, 1);
    }
}

} // namespace orvane
