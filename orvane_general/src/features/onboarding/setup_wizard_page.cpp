/*
 * Builds a setup wizard page whose state lives in a SetupWizardController. Clicks and typing go to
 * the controller, its `changed` signal runs render(), and render() writes the state back into the
 * widgets. The widgets are made once in the constructor; only the category chips and account rows
 * are rebuilt, when their data differs. Since render() also writes to controls that report input,
 * those writes must not come back as edits: fields are set only when their text differs, and
 * switches are heard through `clicked`. The sheet for a new account checks its own input and
 * answers through its closer.
 */
#include "features/onboarding/setup_wizard_page.h"

#include "features/onboarding/view_choice_cards.h"
#include "formatting/rate_format.h"
#include "formatting/thousands_separator_input_formatter.h"
#include "nav/routes.h"
#include "platform/async/guarded.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "treasury/treasury_account_display.h"
#include "widgets/catalog_chip.h"
#include "widgets/flow_layout.h"
#include "widgets/form_parts.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/kit/event_hook.h"
#include "widgets/kit/form_controls.h"
#include "widgets/kit/plain_label.h"
#include "widgets/layout_clearing.h"
#include "widgets/material_icons.h"
#include "widgets/progress_spinner.h"
#include "widgets/responsive_layout.h"
#include "widgets/router_entry.h"
#include "widgets/switch_row.h"
#include "widgets/tab_order_as_read.h"
#include "widgets/text_input_filter.h"
#include "widgets/theme_application.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvane {
namespace {

constexpr int kProgressHeight = 4;
constexpr int kChipGap = 8;
constexpr int kRowIconSize = 24;
constexpr int kGateIconSize = 40;

// The linear progress under the app bar, filled from the leading edge.
class StepProgress final : public QWidget
{
public:
    explicit StepProgress(QWidget* parent) : QWidget(parent)
    {
        setFixedHeight(kProgressHeight);
        setObjectName(SetupWizardPage::kProgressKey);
    }
    void setValue(double value)
    {
        // Values outside the range are cut to it, so 1.2 fills the bar and no more. The property
        // mirrors the value for readers that don't know this local class.
        m_value = std::clamp(value, 0.0, 1.0);
        setProperty("orvaneValue", m_value);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const OrvaneColorScheme& s = currentOrvaneTheme().scheme;
        QPainter painter(this);
        painter.fillRect(rect(), s.surfaceContainerHighest);
        // At a width of 600 and a value of 0.25 this gives 150 pixels; read right to left, the bar
        // then starts at x = 450.
        const int filled = int(std::lround(width() * m_value));
        const QRect bar = isRightToLeft() ? QRect(width() - filled, 0, filled, height())
                                          : QRect(0, 0, filled, height());
        painter.fillRect(bar, s.primary);
    }

private:
    double m_value = 0;
};

QLabel* textLabel(const QString& text, TextRole role, QWidget* parent, bool muted = false)
{
    return plainLabel(text, role, muted ? Ink::muted : Ink::normal, parent);
}

// Each step opens with its title and one line of explanation.
QVBoxLayout* stepColumn(QWidget* step, const QString& title, const QString& explanation)
{
    QVBoxLayout* column = bareColumn(step, int(orvaneTokens().spaceMd));
    auto* heading = textLabel(title, TextRole::headlineSmall, step);
    // Each step's heading carries this same name, so a search for it has to start from the step,
    // not from the page.
    heading->setObjectName(SetupWizardPage::kStepTitleKey);
    column->addWidget(heading);
    column->addWidget(textLabel(explanation, TextRole::bodyMedium, step, true));
    column->addSpacing(int(orvaneTokens().spaceSm));
    return column;
}

// An amount's field under its caption, its unit after it.
QLineEdit* addFieldWithUnit(QVBoxLayout* column, const QString& caption, const QString& key,
                            const QString& unit, QWidget* parent)
{
    column->addWidget(fieldCaption(caption, parent));
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    QLineEdit* field = leftToRightField(key, parent);
    // The caption is a separate label, so the field is given its text as accessible name.
    field->setAccessibleName(caption);
    row->addWidget(field, 1);
    row->addWidget(textLabel(unit, TextRole::bodyMedium, parent, true));
    column->addLayout(row);
    return field;
}

// A leading icon, a title over a subtitle, and an optional button at the end.
QWidget* accountRow(const QString& icon, const QString& title, const QString& subtitle,
                    QWidget* parent, QWidget* end = nullptr)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(int(orvaneTokens().spaceLg));
    auto* iconLabel = new QLabel(row);
    iconLabel->setProperty("orvaneIcon", icon);
    // The theme's colour is baked into the pixmap. A row doesn't follow a theme change by itself;
    // the page rebuilds its rows for that.
    iconLabel->setPixmap(
        materialIcon(icon, currentOrvaneTheme().scheme.onSurfaceVariant, kRowIconSize)
            .pixmap(kRowIconSize));
    layout->addWidget(iconLabel, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleLabel = textLabel(title, TextRole::bodyLarge, row);
    titleLabel->setObjectName(QStringLiteral("setup-account-row-title"));
    texts->addWidget(titleLabel);
    auto* subtitleLabel = textLabel(subtitle, TextRole::bodySmall, row, true);
    subtitleLabel->setObjectName(QStringLiteral("setup-account-row-subtitle"));
    texts->addWidget(subtitleLabel);
    layout->addLayout(texts, 1);
    // Adding it to the layout also makes it a child of the row, so a caller may create `end`
    // without a parent.
    if (end)
        layout->addWidget(end, 0, Qt::AlignVCenter);
    return row;
}

QString accountIcon(TreasuryAccountType type)
{
    return type == TreasuryAccountType::bank ? QStringLiteral("account_balance")
                                             : QStringLiteral("payments");
}

// A field's text set by the program, leaving the caret alone when nothing changes.
void showText(QLineEdit* field, const QString& text)
{
    // QLineEdit::setText moves the caret to the end and announces a changed text. While the user
    // types, the text comes back through render() unchanged, and this test keeps the caret in the
    // middle of a word where it is.
    if (field->text() != text)
        field->setText(text);
}

} // namespace

// ---- SegmentedChoice ----

SegmentedChoice::SegmentedChoice(const QString& key, std::vector<Segment> segments,
                                 std::function<void(const QString&)> chosen, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(key);
    QHBoxLayout* row = bareRow(this, int(orvaneTokens().spaceSm));
    for (const Segment& segment : segments) {
        auto* button = keyedButton(segment.label, segmentKey(key, segment.value),
                                   QStringLiteral("outlined"), this);
        button->setCheckable(true);
        // A click on the segment already chosen unchecks its button, as the buttons are checkable.
        // setCurrent() puts the check back, then the callback runs, for such a repeated click too.
        connect(button, &QPushButton::clicked, this, [this, chosen, value = segment.value] {
            setCurrent(value);
            if (chosen)
                chosen(value);
        });
        row->addWidget(button, 1);
        // m_buttons and m_icons run in parallel: refresh() finds the icon of a button by its
        // index, so both must grow together, even for a segment with an empty icon name.
        m_buttons.emplace_back(segment.value, button);
        m_icons.push_back(segment.icon);
    }
    // The first segment starts as the current one without a call of `chosen`; the owner has to
    // assume or set the same value.
    if (!segments.empty())
        m_current = segments.front().value;
    refresh();
}

// Doesn't call `chosen`, so the owner can show its state here without hearing it back as a choice.
// A value that belongs to no segment leaves all buttons unchecked.
void SegmentedChoice::setCurrent(const QString& value)
{
    m_current = value;
    refresh();
}

void SegmentedChoice::refresh()
{
    const OrvaneColorScheme& s = currentOrvaneTheme().scheme;
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        QPushButton* button = m_buttons[i].second;
        const bool on = m_buttons[i].first == m_current;
        button->setChecked(on);
        button->setProperty("orvaneVariant",
                            on ? QStringLiteral("tonal") : QStringLiteral("outlined"));
        if (!m_icons[i].isEmpty())
            button->setIcon(materialIcon(m_icons[i], on ? s.onSecondaryContainer : s.primary, 18));
        // Style sheet rules that test a dynamic property are not applied again when the property
        // changes; unpolish and polish make the style look at the new variant.
        button->style()->unpolish(button);
        button->style()->polish(button);
    }
}

// ---- SetupErrorBanner ----

SetupErrorBanner::SetupErrorBanner(std::function<void()> continueWithoutSaving, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(kKey);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 8);
    column->setSpacing(4);
    m_message = textLabel(QString(), TextRole::bodyMedium, this);
    m_message->setObjectName(QStringLiteral("setup-error-message"));
    column->addWidget(m_message);
    auto* proceed = keyedButton(QStringLiteral("فعلاً بدون ذخیره ادامه بده"), kContinueKey,
                                QStringLiteral("text"), this);
    connect(proceed, &QPushButton::clicked, this, [continueWithoutSaving] {
        if (continueWithoutSaving)
            continueWithoutSaving();
    });
    column->addWidget(proceed, 0, Qt::AlignTrailing);
    applyColours();
    // The message's ink sits in a palette set by hand, so it has to be set anew when the theme
    // changes.
    onPaletteChange(this, [this] { applyColours(); });
}

void SetupErrorBanner::setMessage(const QString& message)
{
    m_message->setText(message);
}

void SetupErrorBanner::applyColours()
{
    // The label's own palette: setting ours would announce a change to ourselves again.
    QPalette palette = m_message->palette();
    const QColor ink = currentOrvaneTheme().scheme.onErrorContainer;
    if (palette.color(QPalette::WindowText) != ink) {
        palette.setColor(QPalette::WindowText, ink);
        m_message->setPalette(palette);
    }
    // The background needs no stored colour: paintEvent() reads it from the current theme, so a
    // repaint is enough.
    update();
}

void SetupErrorBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(currentOrvaneTheme().scheme.errorContainer);
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
}

// ---- NewAccountSheet ----

NewAccountSheet::NewAccountSheet(MoneyFormatter formatter, ModalCloser<NewTreasuryAccount> closer,
                                 QWidget* parent)
    : QWidget(parent), m_formatter(formatter), m_closer(std::move(closer))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 8, 24, 24);
    column->setSpacing(8);
    // The strings "bank" and "cash" are the link between the segments and the account type: the
    // callback maps them to the type, and chooseType() maps the type back.
    m_typeChoice = new SegmentedChoice(
        kTypeKey,
        {{QStringLiteral("bank"), QStringLiteral("بانک"), QStringLiteral("account_balance")},
         {QStringLiteral("cash"), QStringLiteral("صندوق"), QStringLiteral("payments")}},
        [this](const QString& value) {
            chooseType(value == u"bank" ? TreasuryAccountType::bank : TreasuryAccountType::cash);
        },
        this);
    column->addWidget(m_typeChoice);
    column->addSpacing(8);

    m_nameCaption = fieldCaption(QString(), this);
    column->addWidget(m_nameCaption);
    m_name = new QLineEdit(this);
    m_name->setObjectName(kNameKey);
    column->addWidget(m_name);
    m_nameError = addFieldError(column, kNameErrorKey, this);

    // Caption, field and error of the bank share one widget so that chooseType() can hide them
    // together.
    m_bankPart = new QWidget(this);
    QVBoxLayout* bankColumn = bareColumn(m_bankPart, 8);
    m_bank = addCaptionedField(bankColumn, QStringLiteral("نام بانک"), kBankKey, m_bankPart);
    m_bankError = addFieldError(bankColumn, kBankErrorKey, m_bankPart);
    column->addWidget(m_bankPart);

    m_balance = addFieldWithUnit(column, QStringLiteral("موجودی فعلی (اختیاری)"), kBalanceKey,
                                 currencyUnitLabel(m_formatter.unit()), this);
    installInputFilters(m_balance, {thousandsSeparatorInputFormatter});
    column->addSpacing(8);

    auto* add = keyedButton(QStringLiteral("افزودن"), kSaveKey, {}, this);
    connect(add, &QPushButton::clicked, this, [this] { save(); });
    column->addWidget(add);
    // Enter in a field does the same as the add button.
    for (QLineEdit* field : {m_name, m_bank, m_balance})
        connect(field, &QLineEdit::returnPressed, this, [this] { save(); });
    // Called last, as it writes to the caption, the name field and the bank part made above.
    chooseType(TreasuryAccountType::bank);
}

void NewAccountSheet::chooseType(TreasuryAccountType type)
{
    m_type = type;
    m_typeChoice->setCurrent(type == TreasuryAccountType::bank ? QStringLiteral("bank")
                                                               : QStringLiteral("cash"));
    m_nameCaption->setText(newAccountNameLabel(type));
    m_name->setAccessibleName(newAccountNameLabel(type));
    // Hiding the part keeps its text, so going from bank to cash and back brings the typed bank
    // name up again.
    m_bankPart->setVisible(type == TreasuryAccountType::bank);
}

void NewAccountSheet::save()
{
    // Both errors are worked out on every attempt, so two mistakes show together, and an empty
    // string clears the error of an earlier attempt.
    setErrorText(m_nameError, newAccountNameError(m_name->text()).value_or(QString()));
    setErrorText(m_bankError, newAccountBankError(m_type, m_bank->text()).value_or(QString()));
    const std::optional<NewTreasuryAccount> account =
        newAccountFrom(m_type, m_name->text(), m_bank->text(), m_balance->text(), m_formatter);
    // The sheet stays open and focus goes to a field to correct: the name if it has an error, else
    // the bank. With both wrong the name comes first.
    if (!account) {
        (newAccountNameError(m_name->text()) ? m_name : m_bank)->setFocus();
        return;
    }
    m_closer.close(*account);
}

// Not a coroutine itself: it returns the task of showSheet, and its own parameters end with the
// call. The builder therefore holds a copy of the formatter. A sheet dismissed without saving
// gives an empty result.
QCoro::Task<std::optional<NewTreasuryAccount>> showNewAccountSheet(QWidget* anchor,
                                                                   MoneyFormatter formatter)
{
    SheetOptions options;
    options.maxWidth = 560;
    return showSheet<NewTreasuryAccount>(
        anchor,
        [formatter](ModalCloser<NewTreasuryAccount> closer) {
            return new NewAccountSheet(formatter, std::move(closer));
        },
        options);
}

// ---- SetupWizardPage ----

QString SetupWizardPage::categoryKey(std::optional<BusinessCategory> category)
{
    // No category stands for the "other" chip, so its key ends in "other" instead of a wire name.
    return QStringLiteral("setup-category-") +
           (category ? toWire(*category) : QStringLiteral("other"));
}

SetupWizardPage::SetupWizardPage(ProviderContainer& container, std::function<void()> leave,
                                 QWidget* parent)
    : QWidget(parent), m_container(container), m_leave(std::move(leave))
{
    // Made before the widgets, whose handlers and first render() use it; as a child of the page it
    // is deleted along with it.
    m_controller = new SetupWizardController(container, this);
    const OrvaneTokens& tokens = orvaneTokens();

    QVBoxLayout* outer = bareColumn(this, 0);

    // The app bar: no way back, the title and the skip.
    auto* bar = new QWidget(this);
    bar->setProperty("orvaneRole", QStringLiteral("appBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setFixedHeight(56);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(16, 0, 8, 0);
    m_title = textLabel(QString(), TextRole::titleLarge, bar);
    m_title->setWordWrap(false);
    m_title->setObjectName(kTitleKey);
    barRow->addWidget(m_title, 1);
    m_skip = keyedButton(QStringLiteral("فعلاً رد شو"), kSkipKey, QStringLiteral("text"), bar);
    connect(m_skip, &QPushButton::clicked, this,
            [this] { runDetached(m_controller->finish(true)); });
    barRow->addWidget(m_skip);
    outer->addWidget(bar);
    m_progress = new StepProgress(this);
    outer->addWidget(m_progress);

    // The body: the step (or the data gate), then the error banner.
    auto* body = new QWidget;
    QVBoxLayout* bodyColumn = bareColumn(body, 0);
    m_steps = new QStackedWidget(body);
    // The title is left empty here because it comes from the controller; render() fills it in.
    m_welcome = buildStep(
        QString(),
        QStringLiteral(
            "اوروان را با چند انتخاب کوتاه آماده می‌کنیم. هر وقت خواستید از "
            "تنظیمات می‌توانید همه‌چیز را عوض کنید؛ هیچ اطلاعاتی پاک "
            "نمی‌شود."),
        &SetupWizardPage::fillWelcome);
    m_business = buildStep(
        QStringLiteral("کسب‌وکار شما"),
        QStringLiteral(
            "برای ساخت ساختار حساب‌ها و نام روی فاکتور."),
        &SetupWizardPage::fillBusiness);
    m_sales = buildStep(QStringLiteral("فروش"), QStringLiteral("تنظیمات رایج فاکتور فروش."),
                        &SetupWizardPage::fillSales);
    m_treasury = buildStep(
        QStringLiteral("صندوق و بانک"),
        QStringLiteral(
            "حساب‌های نقد و بانکی که با آن‌ها کار می‌کنید. موجودی فعلی را "
            "هم می‌توانید وارد کنید."),
        &SetupWizardPage::fillTreasury);
    m_dataGate = buildDataGate();
    // The data gate is one more page of the stack, so showing it takes the place of the step while
    // the steps keep their widgets and input.
    for (QWidget* step : {m_welcome, m_business, m_sales, m_treasury, m_dataGate})
        m_steps->addWidget(step);
    bodyColumn->addWidget(m_steps);
    // Placed below the stack, not in a step, so one banner serves whichever step is shown.
    m_banner = new SetupErrorBanner([this] { m_controller->continueWithoutSaving(); }, body);
    bodyColumn->addSpacing(16);
    bodyColumn->addWidget(m_banner);
    bodyColumn->addStretch(1);
    auto* centred = new ResponsiveCenter(body, kMaxWidth);
    centred->setContentsMargins(int(tokens.spaceLg), int(tokens.spaceXl), int(tokens.spaceLg),
                                int(tokens.spaceXl));
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("setup-body"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content is resized to the viewport's width, so only its height is left to scroll.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(centred);
    outer->addWidget(scroll, 1);

    // The bottom bar: back, a flexible space, next.
    auto* bottom = new QWidget;
    auto* bottomRow = bareRow(bottom);
    m_back = keyedButton(QStringLiteral("قبلی"), kBackKey, QStringLiteral("outlined"), bottom);
    connect(m_back, &QPushButton::clicked, this, [this] { m_controller->back(); });
    bottomRow->addWidget(m_back);
    bottomRow->addStretch(1);
    m_next = keyedButton(kNextLabel, kNextKey, {}, bottom);
    m_next->setMinimumWidth(120);
    // The wizard's main action: the page opens on it, so Enter goes on.
    m_next->setDefault(true);
    // The button gets a layout of its own to centre the spinner where its text usually stands;
    // render() empties the text while the spinner shows.
    auto* nextLayout = bareRow(m_next);
    m_nextSpinner = new ProgressSpinner(20, m_next);
    // The spinner covers part of the button; letting the mouse through leaves clicks there to the
    // button.
    m_nextSpinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    nextLayout->addWidget(m_nextSpinner, 0, Qt::AlignCenter);
    connect(m_next, &QPushButton::clicked, this, [this] { m_controller->next(); });
    bottomRow->addWidget(m_next);
    auto* bottomCentre = new ResponsiveCenter(bottom, kMaxWidth, this);
    bottomCentre->setContentsMargins(int(tokens.spaceLg), int(tokens.spaceMd), int(tokens.spaceLg),
                                     int(tokens.spaceLg));
    // Added beside the scroll area, not into it, so back and next stay in view on a step taller
    // than the window.
    outer->addWidget(bottomCentre);

    connect(m_controller, &SetupWizardController::changed, this, [this] { render(); });
    // A callback given by the creator takes over the leaving completely; only without one does the
    // router go home. With neither, the page stays where it is.
    connect(m_controller, &SetupWizardController::leave, this, [this] {
        if (m_leave) {
            m_leave();
            return;
        }
        if (const std::shared_ptr<Router> router = m_container.read(routerProvider))
            router->replace(routes::kHome);
    });
    // Brings the controller's starting state into the widgets. It has to come after all of them
    // are made, since render() touches every step and both bars.
    render();
    onPaletteChange(this, [this] {
        applyColours();
        // Rows carry icons drawn in the old colours.
        m_existingBuilt = false;
        // With no formatter remembered, the comparison in renderTreasury() fails and the new
        // accounts' rows are built again, even though the accounts are the same.
        m_newShownWith.reset();
        if (m_next)
            render();
    });
}

SetupWizardPage::~SetupWizardPage() = default;

bool SetupWizardPage::focusNextPrevChild(bool next)
{
    // The base class has moved the focus by the time it returns true, so the test below looks at
    // where it landed and, on the skip, takes one more step.
    if (!QWidget::focusNextPrevChild(next))
        return false;
    // The skip leaves the wizard: Tab goes round from the step's main action to the step, never
    // on to the skip, which Shift+Tab reaches from the top.
    if (next && window()->focusWidget() == m_skip)
        QWidget::focusNextPrevChild(true);
    return true;
}

// `fill` is the member function that adds the step's own controls between the shared heading and
// the closing stretch, which keeps short steps at the top. The step has no parent until the stack
// takes it.
QWidget* SetupWizardPage::buildStep(const QString& title, const QString& explanation,
                                    void (SetupWizardPage::*fill)(QWidget*, QVBoxLayout*))
{
    auto* step = new QWidget;
    QVBoxLayout* column = stepColumn(step, title, explanation);
    (this->*fill)(step, column);
    column->addStretch(1);
    return step;
}

void SetupWizardPage::fillWelcome(QWidget* step, QVBoxLayout* column)
{
    // The heading was made by stepColumn() just before this call; it is kept because this title
    // changes with the state.
    m_welcomeTitle = step->findChild<QLabel*>(kStepTitleKey);
    // The business view is only a starting value, replaced by the controller's choice at the first
    // render.
    m_viewCards = new ViewChoiceCards(
        AppView::business, [this](AppView view) { m_controller->chooseAppView(view); }, step);
    column->addWidget(m_viewCards);
}

void SetupWizardPage::fillBusiness(QWidget* step, QVBoxLayout* column)
{
    // This part and the note m_seededNote exclude each other; renderBusiness() shows one of them,
    // or neither while the data is missing.
    m_categoryPart = new QWidget(step);
    QVBoxLayout* categories = bareColumn(m_categoryPart, int(orvaneTokens().spaceSm));
    categories->addWidget(textLabel(QStringLiteral("نوع کسب‌وکار"),
                                    TextRole::titleMedium, m_categoryPart));
    categories->addWidget(textLabel(
        QStringLiteral(
            "چند حساب نمونه متناسب با کار شما می‌سازیم. بعداً قابل تغییر است."),
        TextRole::bodySmall, m_categoryPart, true));
    // Left empty here: the chips depend on the categories in the loaded defaults and are made by
    // renderBusiness().
    m_chips = new QWidget(m_categoryPart);
    new FlowLayout(m_chips, kChipGap, kChipGap, FlowLayout::Hint::widestItem);
    categories->addWidget(m_chips);
    column->addWidget(m_categoryPart);
    m_seededNote = textLabel(
        QStringLiteral(
            "ساختار حساب‌های شما از قبل ساخته شده و دست‌نخورده می‌ماند."),
        TextRole::bodySmall, step, true);
    m_seededNote->setObjectName(kChartSeededKey);
    column->addWidget(m_seededNote);
    column->addSpacing(int(orvaneTokens().spaceMd));

    m_seller = addCaptionedField(column, QStringLiteral("نام روی فاکتور"), kSellerKey, step);
    // This also fires when render() sets the text. The loop ends there, because showText() finds
    // the field and the state equal on the next round and writes nothing.
    connect(m_seller, &QLineEdit::textChanged, this,
            [this] { m_controller->setSellerName(m_seller->text()); });
    connect(m_seller, &QLineEdit::returnPressed, this, [this] { m_controller->next(); });
    column->addWidget(textLabel(
        QStringLiteral(
            "مثلاً نام فروشگاه. می‌توانید خالی بگذارید."),
        TextRole::bodySmall, step, true));
}

void SetupWizardPage::fillSales(QWidget* step, QVBoxLayout* column)
{
    m_vatSwitch = new SwitchRow(QStringLiteral("مالیات بر ارزش افزوده"),
                                QStringLiteral("روی فاکتورها محاسبه شود"), step);
    m_vatSwitch->setObjectName(kVatSwitchKey);
    // `clicked` comes only from the user, while `toggled` would also fire for the setChecked() in
    // render() and report the program's own write as a choice.
    connect(m_vatSwitch, &QAbstractButton::clicked, this,
            [this](bool on) { m_controller->setVatEnabled(on); });
    column->addWidget(m_vatSwitch);

    // The rate and its unit share a widget so that they vanish together while the tax is off; the
    // typed rate is kept.
    m_vatRatePart = new QWidget(step);
    QVBoxLayout* rateColumn = bareColumn(m_vatRatePart, int(orvaneTokens().spaceSm));
    m_vatRate = addFieldWithUnit(rateColumn, QStringLiteral("نرخ مالیات"), kVatRateKey,
                                 QStringLiteral("درصد"), m_vatRatePart);
    // Only a hint for on-screen keyboards; what the field really accepts is decided by the filter
    // below.
    m_vatRate->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // The Arabic decimal separator is let in too: it reads as the point.
    installInputFilters(m_vatRate, {allowCharacters(isRateCharacter)});
    // The field's text, not the signal's: an edit refused by the filter is announced after the
    // filter has put the old text back.
    connect(m_vatRate, &QLineEdit::textChanged, this,
            [this] { m_controller->setVatRateText(m_vatRate->text()); });
    connect(m_vatRate, &QLineEdit::returnPressed, this, [this] { m_controller->next(); });
    column->addWidget(m_vatRatePart);
    column->addSpacing(int(orvaneTokens().spaceMd));

    column->addWidget(textLabel(QStringLiteral("واحد نمایش مبالغ"), TextRole::titleMedium, step));
    // Each segment's value is the unit's wire name, so the callback can read the unit back with
    // fromWire() and render() can select it with toWire().
    m_currency = new SegmentedChoice(
        kCurrencyKey,
        {{toWire(CurrencyUnit::toman), currencyUnitLabel(CurrencyUnit::toman), {}},
         {toWire(CurrencyUnit::rial), currencyUnitLabel(CurrencyUnit::rial), {}}},
        [this](const QString& value) {
            m_controller->setCurrencyUnit(fromWire<CurrencyUnit>(value));
        },
        step);
    column->addWidget(m_currency);
    column->addSpacing(int(orvaneTokens().spaceMd));

    m_negativeStock = new SwitchRow(
        QStringLiteral("فروش بیشتر از موجودی انبار"),
        QStringLiteral(
            "اگر روشن باشد، فاکتور کالای ناموجود هم ثبت می‌شود"),
        step);
    m_negativeStock->setObjectName(kNegativeStockKey);
    connect(m_negativeStock, &QAbstractButton::clicked, this,
            [this](bool on) { m_controller->setAllowNegativeStock(on); });
    column->addWidget(m_negativeStock);
}

void SetupWizardPage::fillTreasury(QWidget* step, QVBoxLayout* column)
{
    // Saved accounts and those added in the wizard have separate layouts, so a newly added account
    // doesn't cause the saved ones to be rebuilt.
    m_existingRows = new QVBoxLayout;
    m_existingRows->setSpacing(0);
    column->addLayout(m_existingRows);
    m_newRows = new QVBoxLayout;
    m_newRows->setSpacing(0);
    column->addLayout(m_newRows);
    auto* add = keyedButton(QStringLiteral("افزودن صندوق یا بانک"), kAddAccountKey,
                            QStringLiteral("outlined"), step);
    add->setIcon(materialIcon(QStringLiteral("add"), currentOrvaneTheme().scheme.primary, 18));
    connect(add, &QPushButton::clicked, this, [this] { addAccount(); });
    column->addWidget(add, 0, Qt::AlignLeading);
    column->addWidget(textLabel(
        QStringLiteral(
            "این مرحله را می‌توانید رد کنید و بعداً از «صندوق و بانک» حساب "
            "اضافه کنید."),
        TextRole::bodySmall, step, true));
}

QWidget* SetupWizardPage::buildDataGate()
{
    auto* gate = new QWidget;
    auto* column = bareColumn(gate);
    // A stack inside the gate switches between waiting and failure, while the outer stack only
    // knows the gate as one page.
    m_gate.stack = new QStackedWidget(gate);
    column->addWidget(m_gate.stack);

    m_gate.loading = new QWidget;
    m_gate.loading->setObjectName(kDataLoadingKey);
    auto* loading = new QVBoxLayout(m_gate.loading);
    loading->addStretch(1);
    loading->addWidget(new ProgressSpinner(36, m_gate.loading), 0, Qt::AlignCenter);
    loading->addStretch(1);
    m_gate.stack->addWidget(m_gate.loading);

    m_gate.error = new QWidget;
    m_gate.error->setObjectName(kDataErrorKey);
    auto* error = new QVBoxLayout(m_gate.error);
    error->setSpacing(int(orvaneTokens().spaceMd));
    error->addStretch(1);
    m_gateIcon = new QLabel(m_gate.error);
    m_gateIcon->setAlignment(Qt::AlignCenter);
    error->addWidget(m_gateIcon);
    auto* title =
        textLabel(QStringLiteral("اطلاعات کسب‌وکار بارگذاری نشد."),
                  TextRole::titleMedium, m_gate.error);
    title->setAlignment(Qt::AlignCenter);
    error->addWidget(title);
    auto* retry = keyedButton(QStringLiteral("تلاش دوباره"), kDataRetryKey, {}, m_gate.error);
    connect(retry, &QPushButton::clicked, this, [this] { m_controller->retryDefaults(); });
    error->addWidget(retry, 0, Qt::AlignCenter);
    auto* skip = keyedButton(QStringLiteral("فعلاً رد شو"), kDataSkipKey, QStringLiteral("text"),
                             m_gate.error);
    // The same call as the button of the error banner: both go on without the server's data or a
    // save.
    connect(skip, &QPushButton::clicked, this, [this] { m_controller->continueWithoutSaving(); });
    error->addWidget(skip, 0, Qt::AlignCenter);
    error->addStretch(1);
    m_gate.stack->addWidget(m_gate.error);
    // The failure icon has no pixmap until this call, which works only now that m_gateIcon exists.
    applyColours();
    return gate;
}

// Writes all steps, not just the visible one, so a step is up to date when it comes to the front.
// It runs on each change, including each typed character, so what it calls must be cheap and
// harmless when nothing differs.
void SetupWizardPage::render()
{
    const SetupWizardController& c = *m_controller;
    const SetupWizardState& state = c.state();
    m_title->setText(c.title());
    m_skip->setEnabled(!state.saving);
    // The cast holds because the constructor puts a StepProgress, a class local to this source,
    // into m_progress.
    static_cast<StepProgress*>(m_progress)->setValue(c.progress());

    // While the gate is up it hides the step whatever its number. Defaults that are not loading at
    // this point are treated as failed.
    if (c.showsDataGate()) {
        if (c.defaults().isLoading())
            m_gate.showLoading();
        else
            m_gate.showError();
        m_steps->setCurrentWidget(m_dataGate);
    } else {
        switch (c.step()) {
        case SetupStep::welcome:
            m_steps->setCurrentWidget(m_welcome);
            break;
        case SetupStep::business:
            m_steps->setCurrentWidget(m_business);
            break;
        case SetupStep::sales:
            m_steps->setCurrentWidget(m_sales);
            break;
        case SetupStep::treasury:
            m_steps->setCurrentWidget(m_treasury);
            break;
        }
    }

    m_welcomeTitle->setText(c.welcomeTitle());
    m_viewCards->setCurrent(c.shownAppView());
    renderBusiness();
    m_vatSwitch->setChecked(c.vatShownOn());
    m_vatRatePart->setVisible(c.vatShownOn());
    showText(m_vatRate, state.vatRate);
    m_currency->setCurrent(toWire(c.shownCurrencyUnit()));
    m_negativeStock->setChecked(c.negativeStockShownOn());
    renderTreasury();

    m_banner->setVisible(state.errorMessage.has_value());
    m_banner->setMessage(state.errorMessage.value_or(QString()));

    // The first step has nothing before it, so its back button is hidden; later it is merely
    // disabled during a save.
    m_back->setVisible(c.stepIndex() > 0);
    m_back->setEnabled(!state.saving);
    // Three cases: no text during a save, so that only the spinner shows; the finish label on the
    // last step; the next label on the others.
    m_next->setText(state.saving ? QString() : c.isLastStep() ? kFinishLabel : kNextLabel);
    m_nextSpinner->setVisible(state.saving);
    m_next->setEnabled(c.nextEnabled());
    // The chips come with the defaults, after the actions were made: Tab reads the step shown
    // as it stands, from the header through its fields to its actions.
    orderTabsAsRead(this);
}

void SetupWizardPage::renderBusiness()
{
    const SetupWizardController& c = *m_controller;
    const SetupWizardState& state = c.state();
    // Null until the defaults have loaded, hence the test of `data` before each use. Without data
    // neither the chips nor the note show, with a seeded chart the note does, otherwise the chips.
    const BusinessSetupData* data = c.defaults().valueOrNull();
    const bool seeded = data && data->chartSeeded;
    m_categoryPart->setVisible(data && !seeded);
    m_seededNote->setVisible(seeded);
    // Chips are rebuilt only for a new list; doing it on every render would remove a chip in the
    // middle of its own click. m_chipsBuilt covers an empty list: it equals the initial
    // m_chipsFor, and without the flag the "other" chip would never be made.
    if (data && (!m_chipsBuilt || m_chipsFor != data->categories)) {
        m_chipsBuilt = true;
        m_chipsFor = data->categories;
        clearLayout(m_chips->layout());
        // These are plain pointers to the chips just cleared away, so they must go before the loop
        // further down uses them.
        m_chipButtons.clear();
        std::vector<std::optional<BusinessCategory>> offered(data->categories.begin(),
                                                             data->categories.end());
        // The empty category goes last and becomes the "other" chip, so three categories give four
        // chips.
        offered.push_back(std::nullopt);
        for (const std::optional<BusinessCategory>& category : offered) {
            auto* chip = new CatalogChip(businessCategoryLabel(category), {}, m_chips);
            chip->setObjectName(categoryKey(category));
            connect(chip, &QAbstractButton::clicked, this,
                    [this, category] { m_controller->chooseCategory(category); });
            m_chips->layout()->addWidget(chip);
            m_chipButtons.emplace_back(category, chip);
        }
    }
    // An empty chosenCategory can mean "other" or that nothing was picked yet. categoryChosen
    // tells them apart; without it "other" would look selected from the start.
    for (const auto& [category, chip] : m_chipButtons)
        chip->setSelected(state.categoryChosen && state.chosenCategory == category);
    showText(m_seller, state.sellerName);
}

void SetupWizardPage::renderTreasury()
{
    const SetupWizardController& c = *m_controller;
    const BusinessSetupData* data = c.defaults().valueOrNull();
    const std::vector<TreasuryAccount> existing =
        data ? data->treasuryAccounts : std::vector<TreasuryAccount>();
    // Compared with what is on screen, so typing elsewhere doesn't rebuild the rows. The flag
    // forces a rebuild after a theme change, when the accounts are equal but their icons have the
    // old colour.
    if (!m_existingBuilt || existing != m_existingShown) {
        m_existingBuilt = true;
        m_existingShown = existing;
        clearLayout(m_existingRows);
        for (const TreasuryAccount& account : existing) {
            // With a detail the title reads "name · detail"; without one it is the name alone.
            QString title = account.name;
            if (const std::optional<QString> detail = treasuryAccountDetail(account))
                title += QStringLiteral(" · ") + *detail;
            QWidget* row = accountRow(accountIcon(account.type), title,
                                      QStringLiteral("از قبل ثبت شده"), m_treasury);
            row->setObjectName(existingAccountKey(account.id));
            m_existingRows->addWidget(row);
        }
    }
    const MoneyFormatter formatter = c.moneyFormatter();
    const std::vector<NewTreasuryAccount>& added = c.state().newAccounts;
    // The formatter counts too: a switch from toman to rial on the sales step changes the
    // subtitles though the accounts stay equal. This returns from the whole method, so work
    // unrelated to the new accounts belongs above it.
    if (added == m_newShown && m_newShownWith == formatter)
        return;
    m_newShown = added;
    m_newShownWith = formatter;
    clearLayout(m_newRows);
    // Rows are named and removed by position in the list. After the first of two is removed, the
    // list differs, the rows are rebuilt and the remaining account gets index 0, so a button's
    // captured index matches the list again.
    for (int i = 0; i < int(added.size()); ++i) {
        // Made without a parent; accountRow() places it in the row's layout, which adopts it.
        auto* remove = new QToolButton;
        remove->setObjectName(newAccountRemoveKey(i));
        remove->setToolTip(QStringLiteral("حذف"));
        remove->setAccessibleName(QStringLiteral("حذف"));
        remove->setIcon(materialIcon(QStringLiteral("close"),
                                     currentOrvaneTheme().scheme.onSurfaceVariant, 20));
        remove->setCursor(Qt::PointingHandCursor);
        connect(remove, &QToolButton::clicked, this, [this, i] { m_controller->removeAccount(i); });
        const NewTreasuryAccount& account = added[std::size_t(i)];
        QWidget* row = accountRow(accountIcon(account.type), account.name,
                                  newAccountSubtitle(account, formatter), m_treasury, remove);
        row->setObjectName(newAccountKey(i));
        m_newRows->addWidget(row);
    }
}

void SetupWizardPage::addAccount()
{
    // The click handler can't wait for the sheet, so the coroutine runs detached.
    runDetached(addAccountStep());
}

QCoro::Task<> SetupWizardPage::addAccountStep()
{
    // The sheet gets the formatter as it is now, so the balance is entered in the currency unit
    // currently chosen in the wizard.
    auto sheet = showNewAccountSheet(this, m_controller->moneyFormatter());
    const std::optional<NewTreasuryAccount> account = co_await guarded(this, std::move(sheet));
    // A dismissed sheet gives no account and changes nothing. An accepted one goes to the
    // controller only; its row is drawn by renderTreasury().
    if (account)
        m_controller->addAccount(*account);
}

void SetupWizardPage::applyColours()
{
    // The icon is a pixmap drawn in one colour, so it is made anew here both at first and after
    // each palette change.
    if (m_gateIcon)
        m_gateIcon->setPixmap(materialIcon(QStringLiteral("cloud_off"),
                                           currentOrvaneTheme().scheme.onSurfaceVariant,
                                           kGateIconSize)
                                  .pixmap(kGateIconSize));
}

} // namespace orvane
