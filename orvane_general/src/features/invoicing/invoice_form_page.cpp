/*
 * Builds and runs the page on which an invoice is written, edited or filled as a return. What the
 * user enters goes to a form controller found by type and id; the controller's change calls the
 * page's listener, and render() brings the widgets in step with its state. Parts such as the
 * terms, the totals and the save bar are widgets of their own, put into slots by setSection().
 * Pickers, questions and lookups are coroutines that hand their answer to the controller when they
 * end. The constructor subscribes first, then builds the views, fills the slots and starts the
 * load last.
 */
#include "features/invoicing/invoice_form_page.h"
#include "features/invoicing/invoicing_error_bar.h"

#include "features/invoicing/invoice_detail_page.h"
#include "features/invoicing/invoice_form_extras.h"
#include "features/invoicing/invoice_form_of_type.h"
#include "features/invoicing/invoice_original_section.h"
#include "features/invoicing/invoice_revision_banner.h"
#include "features/invoicing/invoice_save_bar.h"
#include "features/invoicing/invoice_settlement_terms.h"
#include "features/invoicing/invoice_totals_footer.h"
#include "features/invoicing/purchase_pickers.h"
#include "invoicing/settlement_terms.h"
#include "widgets/feature_entries.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/kit/column_box.h"
#include "widgets/kit/detail_page.h"
#include "widgets/layout_clearing.h"

#include "catalog/barcode.h"
#include "catalog/quick_product_form.h"
#include "features/invoicing/invoice_form_line_rows.h"
#include "features/invoicing/product_picker_sheet.h"
#include "formatting/formatting_providers.h"
#include "formatting/jalali_format.h"
#include "formatting/quantity_format.h"
#include "foundation/foundation_providers.h"
#include "foundation/invoicing_exception.h"
#include "invoicing/invoice_form_controller.h"
#include "invoicing/invoice_form_validation.h"
#include "invoicing/invoice_labels.h"
#include "invoicing/invoicing_providers.h"
#include "nav/routes.h"
#include "parties/models/party_balance_label.h"
#include "platform/async/guarded.h"
#include "platform/router/location.h"
#include "platform/router/router.h"
#include "platform/time/clock.h"
#include "platform/ui/after_next_frame.h"
#include "platform/ui/detached.h"
#include "platform/ui/modal.h"
#include "platform/ui/snack_bar_host.h"
#include "preferences/preferences_providers.h"
#include "preferences/prefs_access.h"
#include "preferences/user_preferences_controller.h"
#include "widgets/barcode_fields.h"
#include "widgets/catalog_question.h"
#include "widgets/flow_layout.h"
#include "widgets/material_icons.h"
#include "widgets/orvane_date_picker.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/party_picker_sheet.h"
#include "widgets/responsive_layout.h"
#include "widgets/router_entry.h"
#include "widgets/search_field.h"
#include "widgets/soft_card.h"
#include "widgets/tab_order_as_read.h"
#include "widgets/theme_application.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace orvane {

namespace {

// A button drawn by the children of its own layout (an icon and two lines of text): it asks for
// the room they need. The style sheet gives buttons a one-line minimum height each time it
// polishes them, which a minimum set by hand would not survive.
class LaidOutButton final : public QPushButton
{
public:
    using QPushButton::QPushButton;

    // Takes the larger of the two hints in each direction: a button hint of 80 by 32 and a layout
    // hint of 60 by 50 give 80 by 50.
    QSize sizeHint() const override
    {
        return layout() ? QPushButton::sizeHint().expandedTo(layout()->totalSizeHint())
                        : QPushButton::sizeHint();
    }
    // Here the layout's minimum counts alone, not the larger of both, so the button can shrink as
    // far as its children allow.
    QSize minimumSizeHint() const override
    {
        return layout() ? layout()->totalMinimumSize() : QPushButton::minimumSizeHint();
    }
};

// Decides the wording of the party section, the side handed to the party picker and the list that
// leave() falls back to. Types other than the two purchase ones, unknown included, count as the
// customer side.
bool formTypeIsSupplierSide(InvoiceType type)
{
    return type == InvoiceType::purchase || type == InvoiceType::purchaseReturn;
}

QLabel* formMutedLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setProperty("orvaneTone", QStringLiteral("variant"));
    return label;
}

QFrame* formDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setProperty("orvaneRole", QStringLiteral("divider"));
    return line;
}

// An empty host that keeps its place in the card until a part is put into it.
QWidget* formSlot(QWidget* parent)
{
    // Starts hidden because a visible host, even an empty one, would get the card's spacing around
    // it. render() shows a slot once its layout holds a part.
    const auto [host, layout] = columnBox(0, parent);
    host->hide();
    return host;
}

// The amber of the credit warning.
QColor creditAmber(const OrvaneTheme& theme)
{
    return theme.dark ? QColor(0xFB, 0xBF, 0x24) : QColor(0x92, 0x40, 0x0E);
}

// The sentence has to end in exactly one full stop: confirmOverCreditLimit() cuts off the last
// character before it adds its question.
QString creditText(const Party& party, std::int64_t overrun, const MoneyFormatter& money,
                   bool quoted)
{
    const QString name =
        quoted ? QStringLiteral("«") + party.name + QStringLiteral("»") : party.name;
    // The three values go in through a single arg() call, so a party name that itself contains
    // something like %2 is not taken for a placeholder.
    return QStringLiteral("با این فاکتور، بدهی %1 %2 از سقف اعتبارش (%3) بیشتر "
                          "می‌شود.")
        .arg(name, money.formatWithUnit(overrun),
             money.formatWithUnit(party.creditLimit.value_or(0)));
}

BarcodeFeedback formFeedback(QString message, bool success)
{
    BarcodeFeedback feedback;
    feedback.message = std::move(message);
    feedback.success = success;
    return feedback;
}

} // namespace

// A location without a type opens a sales form; a value that is present is left to
// invoiceTypeFromValue().
InvoiceType InvoiceFormPage::typeFromLocation(const QString& location)
{
    const std::optional<QString> type = queryParameter(location, QStringLiteral("type"));
    return invoiceTypeFromValue(type.value_or(QStringLiteral("sales")));
}

// Null both when the parameter is absent and when it does not read as a whole number: "12" gives
// 12, while "12x" gives nothing and does not fall back to 12.
std::optional<qint64> InvoiceFormPage::originalFromLocation(const QString& location)
{
    const std::optional<QString> original = queryParameter(location, QStringLiteral("original"));
    if (!original)
        return std::nullopt;
    bool ok = false;
    const qint64 id = original->toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

QString InvoiceFormPage::searchResultKey(qint64 productId)
{
    return QStringLiteral("invoice-form-search-result-%1").arg(productId);
}

// The order of the steps matters. The subscription comes first so that the controller is held from
// the start, the views come before the sections because the slots are made with them, and the load
// comes last because its progress is drawn into widgets that must exist by then.
InvoiceFormPage::InvoiceFormPage(ProviderContainer& container, std::optional<qint64> id,
                                 InvoiceType type, std::optional<qint64> original, QWidget* parent)
    : QWidget(parent), m_container(container), m_id(id), m_type(type), m_original(original),
      m_money(container.read(moneyFormatterProvider))
{
    setObjectName(kPageKey);
    setLayoutDirection(Qt::RightToLeft);
    // Keeps the form's controller alive from the start, also while only the loading view shows.
    const auto keep = [this](const auto& family) {
        // A page starts on a controller of its own. The entry of the last page of the same key
        // outlives its page for a turn or two, and a page opened meanwhile would go on with that
        // form's party, lines and saved invoice: a new form's next save would change that
        // invoice, and a reloaded one would get its lines twice.
        if (m_container.exists(family(m_id)))
            m_container.invalidate(family(m_id));
        m_keepAlive = m_container.listen(
            family(m_id), [this](const auto& previous, const InvoiceFormState& next) {
                // Without an earlier state the form counts as idle, so a first notice that already
                // says loading is still drawn.
                const InvoiceFormLoad before = previous ? previous->load : InvoiceFormLoad::idle;
                // The writes of a load show at once when it ends, not one by one.
                if (before == InvoiceFormLoad::loading && next.load == InvoiceFormLoad::loading)
                    return;
                // The banner is made at the step from loading to loaded, because revising() and
                // the paid total need the invoice the controller holds by then. A loaded draft
                // gets none, and neither does a new return filled from its original, which has no
                // id.
                if (before == InvoiceFormLoad::loading && next.load == InvoiceFormLoad::loaded &&
                    m_id && revising())
                    setSection(
                        Section::revisionBanner,
                        new InvoiceRevisionBanner(loadedInvoice()->paidTotal.value_or(0), m_money));
                render();
            });
    };
    // The families are of different types, so each case calls the generic keep() with its own. The
    // choice has to match invoiceFormOfType(), or controller() would reach an entry this page does
    // not keep alive.
    switch (m_type) {
    case InvoiceType::purchase:
        keep(purchaseFormControllerProvider);
        break;
    case InvoiceType::purchaseReturn:
        keep(purchaseReturnFormControllerProvider);
        break;
    case InvoiceType::salesReturn:
        keep(salesReturnFormControllerProvider);
        break;
    case InvoiceType::sales:
    case InvoiceType::unknown:
        keep(invoiceFormControllerProvider);
        break;
    }
    // Fires at once so that preferences already loaded count from the start. No render follows,
    // since the page asks canCreateProducts() only at the moment a picker opens or a scanned code
    // is not found.
    m_preferences = m_container.listen(
        userPreferencesControllerProvider,
        [this](const auto&, const UserPreferencesState& next) {
            m_preferencesLoaded = preferencesIn(next).has_value();
            m_mayManageCatalog = canIn(next, QStringLiteral("catalog.manage"));
        },
        FireImmediately::yes);

    // Nothing can be placed before this: setSection() looks up a slot made here and then renders
    // the whole page.
    buildViews();
    placeTermsAndSaveBar();
    // The parts around the lines, each its own widget on the controller.
    setSection(Section::vendorNumber, new VendorNumberSection(controller()));
    setSection(Section::extras, new InvoiceFormExtrasSection(controller(), m_money));
    setSection(Section::totalsFooter, new InvoiceTotalsFooter(controller(), m_money));
    if (isReturn())
        setSection(Section::original, new InvoiceOriginalSection(
                                          m_container, controller(), !m_id,
                                          [this](const QString& message) { showError(message); }));
    // Amounts follow the business's unit when it comes after the form opened, or changes.
    m_unit =
        m_container.listen(moneyFormatterProvider, [this](const auto&, const MoneyFormatter& next) {
            // The page's own formatter is replaced first because render() below writes amounts
            // with it. The rows and parts that hold a formatter of their own are told one by one,
            // and findChild() gives null for a part that is not placed. A new part with its own
            // formatter must be added here, or it would keep the old unit.
            m_money = next;
            m_rows->setMoney(next);
            if (auto* footer = findChild<InvoiceTotalsFooter*>())
                footer->setMoney(next);
            if (auto* extras = findChild<InvoiceFormExtrasSection*>())
                extras->setMoney(next);
            if (auto* banner = findChild<InvoiceRevisionBanner*>())
                banner->setMoney(next);
            // The party's balance line is written again.
            m_shownPartyLock = -1;
            // The -1 set above equals none of the lock values renderParty() works out (0, 1 or 2),
            // so its early return does not apply and the balance is formatted again.
            render();
        });
    startLoad();
    render();
}

// Left to the base class, the children would be deleted after the members, when m_keepAlive has
// already let go of the controller the rows still refer to. That is why they are deleted here by
// hand.
InvoiceFormPage::~InvoiceFormPage()
{
    // Whoever else keeps the controller must not get this page's late answers.
    controller().abandonReads();
    // The rows talk to the controller until they are gone (a focused field reports leaving
    // as it is destroyed); the subscription that keeps the controller goes with the members.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

// Reads through the provider with the page's type and id, the same pair keep() subscribed with, so
// it reaches the entry that m_keepAlive holds.
InvoiceFormController& InvoiceFormPage::controller() const
{
    return invoiceFormOfType(m_container, m_type, m_id);
}

const InvoiceFormState& InvoiceFormPage::draft() const
{
    return controller().state();
}

bool InvoiceFormPage::isHydrating() const
{
    return draft().load == InvoiceFormLoad::loading;
}

std::optional<QString> InvoiceFormPage::loadError() const
{
    return controller().loadError();
}

bool InvoiceFormPage::canRetryLoad() const
{
    return controller().canRetryLoad();
}

const std::optional<Invoice>& InvoiceFormPage::loadedInvoice() const
{
    return controller().loadedInvoice();
}

bool InvoiceFormPage::isReturn() const
{
    return m_type == InvoiceType::salesReturn || m_type == InvoiceType::purchaseReturn;
}

// False for a new form, for a draft and as long as nothing is loaded; any status other than draft
// counts as a revision. The title, the banner, the credit check and the payment terms all depend
// on it.
bool InvoiceFormPage::revising() const
{
    const std::optional<Invoice>& loaded = loadedInvoice();
    return loaded && loaded->status != InvoiceStatus::draft;
}

// Once a return names its original, the party is locked and the product tools are hidden.
bool InvoiceFormPage::hasNamedOriginal() const
{
    return isReturn() && draft().original.has_value();
}

// Answers yes until the preferences have loaded, so defining a product is on offer during that
// time; from then on the catalog.manage right decides.
bool InvoiceFormPage::canCreateProducts() const
{
    return !m_preferencesLoaded || m_mayManageCatalog;
}

// A new form has a title for its type, a revised invoice with a number shows that number, and a
// draft or an invoice without a number is named by its type alone. The answer changes when a load
// ends, so render() sets the title each time.
QString InvoiceFormPage::title() const
{
    // A sale's form says only "فاکتور", as its new title does.
    const QString label = m_type == InvoiceType::sales ? QStringLiteral("فاکتور")
                                                       : invoice_detail_page::typeLabel(m_type);
    if (!m_id)
        return newInvoiceTitle(m_type);
    if (revising() && loadedInvoice()->number)
        return QStringLiteral("ویرایش %1 شماره %2").arg(label, *loadedInvoice()->number);
    return QStringLiteral("ویرایش ") + label;
}

// Gives the amount by which this sale takes the party past its credit limit, or null when there is
// nothing to warn of. With a limit of 1000, a balance of 700 and a total of 500 the answer is 200.
// A party whose limit or balance is not known gives null, and so does an invoice that is being
// revised.
std::optional<std::int64_t> InvoiceFormPage::creditOverrun() const
{
    if (m_type != InvoiceType::sales || revising())
        return std::nullopt;
    const InvoiceFormState& form = draft();
    if (!form.party || !form.party->creditLimit || !form.party->outstandingBalance)
        return std::nullopt;
    const std::int64_t total = controller().totals().total;
    // A form without a positive total warns of nothing, even when the party's balance alone is
    // past the limit.
    if (total <= 0)
        return std::nullopt;
    // A negative balance counts as zero and does not widen the limit: balance -300, total 1200 and
    // limit 1000 give 200 over, where plain addition would give nothing.
    const std::int64_t balance = std::max<std::int64_t>(*form.party->outstandingBalance, 0);
    const std::int64_t overrun = total + balance - *form.party->creditLimit;
    // Reaching the limit exactly is not over it: a balance of 700 and a total of 300 against 1000
    // leave 0, which gives null.
    return overrun > 0 ? std::optional<std::int64_t>(overrun) : std::nullopt;
}

// Views -----------------------------------------------------------------------------------------

void InvoiceFormPage::buildViews()
{
    // The loading, error and form faces share one stack, and render() picks among them. The form
    // is built up front although it may not show yet, because the sections and the preference and
    // unit listeners need its widgets.
    auto* outer = bareColumn(this, 0);
    m_appBar = new OrvaneSubPageAppBar(title(), m_container.read(routerProvider).get(), this);
    outer->addWidget(m_appBar);
    m_views.stack = new QStackedWidget(this);
    outer->addWidget(m_views.stack, 1);

    m_views.loading = spinnerFace(m_views.stack);
    m_views.loading->setObjectName(kLoadingKey);
    m_views.stack->addWidget(m_views.loading);

    const OrvaneTheme& theme = currentOrvaneTheme();
    m_views.error = new QWidget(m_views.stack);
    auto* errorLayout = new QVBoxLayout(m_views.error);
    errorLayout->setContentsMargins(24, 24, 24, 24);
    errorLayout->setSpacing(16);
    errorLayout->addStretch(1);
    auto* icon =
        materialIconLabel(QStringLiteral("error_outline"), theme.scheme.error, 48, m_views.error);
    errorLayout->addWidget(icon, 0, Qt::AlignCenter);
    m_views.errorMessage = new QLabel(m_views.error);
    m_views.errorMessage->setObjectName(kHydrationErrorKey);
    m_views.errorMessage->setWordWrap(true);
    m_views.errorMessage->setAlignment(Qt::AlignCenter);
    errorLayout->addWidget(m_views.errorMessage);
    auto* buttons = new QWidget(m_views.error);
    auto* buttonRow = bareRow(buttons, 12);
    buttonRow->addStretch(1);
    m_retry = new QPushButton(QStringLiteral("تلاش مجدد"), buttons);
    m_retry->setObjectName(kHydrationRetryKey);
    connect(m_retry, &QPushButton::clicked, this, [this] { retryHydrate(); });
    buttonRow->addWidget(m_retry);
    auto* back = new QPushButton(QStringLiteral("بازگشت"), buttons);
    back->setObjectName(kHydrationBackKey);
    back->setProperty("orvaneVariant", QStringLiteral("outlined"));
    connect(back, &QPushButton::clicked, this, [this] { leave(); });
    buttonRow->addWidget(back);
    buttonRow->addStretch(1);
    errorLayout->addWidget(buttons);
    // One part of stretch above and two below place the message a little above the middle: of 300
    // spare pixels, 100 go above it and 200 below.
    errorLayout->addStretch(2);
    m_views.stack->addWidget(m_views.error);

    m_formView = buildForm();
    m_views.stack->addWidget(m_formView);
}

// Nests the scroll area, the centred card and the card's body. The totals footer and the save bar
// go into the outer column, beside the scroll area and not inside it, so they stay in place while
// the card scrolls.
QWidget* InvoiceFormPage::buildForm()
{
    const auto [view, column] = columnBox(0, m_views.stack);

    m_scroll = new QScrollArea(view);
    m_scroll->setObjectName(kListKey);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    // Despite its name this is the layout of the body inside the card. buildDateRow() and
    // buildProductTools() find the body through its parentWidget() and append to it, so the order
    // of the steps below is the order on the screen.
    m_card = new QVBoxLayout(body);
    m_card->setContentsMargins(16, 16, 16, 16);
    m_card->setSpacing(12);
    auto* card = new SoftCard(body);
    card->setObjectName(kCardKey);
    card->setPadding(QMargins(0, 0, 0, 0));
    auto* page = new QWidget(m_scroll);
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(16, 16, 16, 16);
    auto* center = new ResponsiveCenter(card, kMaxWidth, page);
    // Room for the lines' grid.
    center->setExpandedMaxWidth(InvoiceTotalsFooter::kExpandedMaxContentWidth);
    pageColumn->addWidget(center);
    // The stretch takes up the spare height, so a short form stays at the top and its card is not
    // pulled taller.
    pageColumn->addStretch(1);
    m_scroll->setWidget(page);
    column->addWidget(m_scroll, 1);

    // The card's sections, in order.
    m_revisionSlot = formSlot(body);
    m_card->addWidget(m_revisionSlot);
    // Not made with formSlot(), since this one is never hidden: renderParty() fills it with either
    // the invitation to choose a party or the chosen one.
    m_partySlot = new QWidget(body);
    bareColumn(m_partySlot);
    m_card->addWidget(m_partySlot);
    buildPartySection();

    const OrvaneTheme& theme = currentOrvaneTheme();
    m_creditWarning = new QFrame(body);
    m_creditWarning->setObjectName(kCreditWarningKey);
    {
        const QColor amber = creditAmber(theme);
        QColor tint = amber;
        // One colour serves twice, at full strength for the text and the icon and at 12 percent
        // opacity for the fill, so both follow creditAmber() together.
        tint.setAlphaF(0.12);
        // A child widget does not paint its palette's window colour by itself; without this the
        // tint would not show.
        m_creditWarning->setAutoFillBackground(true);
        QPalette palette = m_creditWarning->palette();
        palette.setColor(QPalette::Window, tint);
        palette.setColor(QPalette::WindowText, amber);
        m_creditWarning->setPalette(palette);
        auto* row = new QHBoxLayout(m_creditWarning);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(8);
        auto* warningIcon =
            materialIconLabel(QStringLiteral("warning_amber"), amber, 20, m_creditWarning);
        row->addWidget(warningIcon, 0, Qt::AlignTop);
        m_creditText = new QLabel(m_creditWarning);
        m_creditText->setWordWrap(true);
        m_creditText->setPalette(palette);
        row->addWidget(m_creditText, 1);
    }
    m_creditWarning->hide();
    m_card->addWidget(m_creditWarning);

    m_originalSlot = formSlot(body);
    m_card->addWidget(m_originalSlot);
    m_vendorSlot = formSlot(body);
    m_card->addWidget(m_vendorSlot);
    buildDateRow();
    m_termsSlot = formSlot(body);
    m_card->addWidget(m_termsSlot);

    // The settings the figures depend on could not be read.
    m_settingsError = new QFrame(body);
    m_settingsError->setObjectName(kSettingsErrorKey);
    {
        auto* row = new QHBoxLayout(m_settingsError);
        row->setContentsMargins(12, 8, 12, 8);
        row->setSpacing(8);
        m_settingsError->setAutoFillBackground(true);
        QPalette palette = m_settingsError->palette();
        palette.setColor(QPalette::Window, theme.scheme.errorContainer);
        palette.setColor(QPalette::WindowText, theme.scheme.onErrorContainer);
        m_settingsError->setPalette(palette);
        m_settingsErrorText = new QLabel(m_settingsError);
        m_settingsErrorText->setWordWrap(true);
        m_settingsErrorText->setPalette(palette);
        row->addWidget(m_settingsErrorText, 1);
        auto* retry = new QPushButton(QStringLiteral("تلاش مجدد"), m_settingsError);
        retry->setObjectName(kSettingsRetryKey);
        retry->setProperty("orvaneVariant", QStringLiteral("text"));
        connect(retry, &QPushButton::clicked, this, [this] { controller().reloadSettings(); });
        row->addWidget(retry, 0, Qt::AlignVCenter);
    }
    m_settingsError->hide();
    m_card->addWidget(m_settingsError);

    m_card->addWidget(formDivider(body));
    auto* heading = new QLabel(kLinesHeading, body);
    heading->setFont(theme.font(TextRole::titleMedium));
    m_card->addWidget(heading);
    // Has to run before the rows are made, because the search field it creates is the anchor their
    // Tab order starts from.
    buildProductTools();

    m_rows = new InvoiceLineRows(controller(), m_type, m_money, body);
    // The rows' fields come right after the search field in the Tab order.
    m_rows->setFocusAnchor(m_search);
    m_card->addWidget(m_rows);

    m_extrasSlot = formSlot(body);
    m_card->addWidget(m_extrasSlot);
    card->setChild(body);

    m_footerSlot = formSlot(view);
    column->addWidget(m_footerSlot);
    m_actionSlot = formSlot(view);
    column->addWidget(m_actionSlot);
    return view;
}

void InvoiceFormPage::buildPartySection()
{
    // Filled by renderParty.
}

// The buttons get no text here; render() writes the chosen date or an invitation to choose one.
// Both open pickDate(), whose flag says which of the two dates is meant. Equal stretch with an
// expanding policy splits the row evenly between them.
void InvoiceFormPage::buildDateRow()
{
    QWidget* body = m_card->parentWidget();
    auto* row = new QWidget(body);
    auto* layout = bareRow(row, 8);
    const QColor iconColor = currentOrvaneTheme().scheme.primary;
    const auto dateButton = [&](const QString& key, const QString& icon) {
        auto* button = new QPushButton(row);
        button->setObjectName(key);
        button->setProperty("orvaneVariant", QStringLiteral("text"));
        button->setIcon(materialIcon(icon, iconColor, 18));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        layout->addWidget(button, 1);
        return button;
    };
    m_date = dateButton(kDateKey, QStringLiteral("calendar_today_outlined"));
    connect(m_date, &QPushButton::clicked, this, [this] { runDetached(pickDate(false)); });
    m_dueDate = dateButton(kDueDateKey, QStringLiteral("event_outlined"));
    connect(m_dueDate, &QPushButton::clicked, this, [this] { runDetached(pickDate(true)); });
    m_card->addWidget(row);
}

// Offers the picker, the barcode field and the name search as three ways to add a product. They
// share m_tools so that render() can hide them in one step. The side-cost row and the search
// results stay outside it because each has a visibility rule of its own.
void InvoiceFormPage::buildProductTools()
{
    QWidget* body = m_card->parentWidget();
    m_tools = new QWidget(body);
    auto* tools = bareColumn(m_tools, 8);

    m_addProduct = new QPushButton(QStringLiteral("افزودن کالا"), m_tools);
    m_addProduct->setObjectName(kAddProductKey);
    m_addProduct->setProperty("orvaneVariant", QStringLiteral("outlined"));
    m_addProduct->setIcon(
        materialIcon(QStringLiteral("add"), currentOrvaneTheme().scheme.primary, 20));
    m_addProduct->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_addProduct, &QPushButton::clicked, this,
            [this] { runDetached(openProductPicker()); });
    tools->addWidget(m_addProduct);

    // The second argument is true only for a new form, where the scan field takes the focus as the
    // form shows. An existing invoice opens without that.
    m_barcode =
        new BarcodeScanField([this](QString code) { return handleBarcode(std::move(code)); },
                             !m_id.has_value(), m_tools);
    tools->addWidget(m_barcode);

    m_search = makeSearchField(kProductSearchKey, kSearchLabel, m_tools);
    connect(m_search, &QLineEdit::textChanged, this, &InvoiceFormPage::onProductSearchChanged);
    // The same filter sits on every result row, so Up and Down walk through the field and the
    // results as one run.
    m_search->installEventFilter(this);
    // Enter takes the first result, so a cashier never needs the mouse.
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        if (!m_searchResults.empty())
            addSearchResult(m_searchResults.front());
    });
    // The lists' clear button beside the field, shown only while it holds a query.
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(0, 0, 0, 0);
    searchRow->setSpacing(8);
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(searchClearButton(m_search, kProductSearchClearKey, m_tools));
    tools->addLayout(searchRow);
    m_card->addWidget(m_tools);

    // Freight and the like, on purchases: a service line at price 0 from the side-cost sheet.
    m_sideCostRow = new QWidget(body);
    auto* sideCost = bareRow(m_sideCostRow);
    auto* addSideCost =
        new QPushButton(QStringLiteral("افزودن هزینه جانبی (حمل، باربری…)"), m_sideCostRow);
    addSideCost->setObjectName(kAddSideCostKey);
    addSideCost->setProperty("orvaneVariant", QStringLiteral("text"));
    addSideCost->setIcon(
        materialIcon(QStringLiteral("local_shipping"), currentOrvaneTheme().scheme.primary, 18));
    connect(addSideCost, &QPushButton::clicked, this, [this] { runDetached(addSideCostLine()); });
    sideCost->addWidget(addSideCost);
    sideCost->addStretch(1);
    m_card->addWidget(m_sideCostRow);

    m_results = new QWidget(body);
    m_results->setObjectName(kSearchResultsKey);
    bareColumn(m_results, 0);
    m_results->hide();
    m_card->addWidget(m_results);
}

// There is no default case, so a compiler that warns about missing enum values points here when a
// section is added. Until it has a case, such a section would land in the action bar's slot.
QWidget* InvoiceFormPage::slotOf(Section section) const
{
    switch (section) {
    case Section::revisionBanner:
        return m_revisionSlot;
    case Section::original:
        return m_originalSlot;
    case Section::vendorNumber:
        return m_vendorSlot;
    case Section::paymentTerms:
        return m_termsSlot;
    case Section::extras:
        return m_extrasSlot;
    case Section::totalsFooter:
        return m_footerSlot;
    case Section::actionBar:
        break;
    }
    return m_actionSlot;
}

// Replaces whatever the slot held; a null part only empties it. Adding the part to the layout
// gives it its parent, so callers can create it without one. The render at the end lets the slot
// appear or vanish with its content.
void InvoiceFormPage::setSection(Section section, QWidget* part)
{
    QLayout* layout = slotOf(section)->layout();
    clearLayout(layout);
    if (part)
        layout->addWidget(part);
    render();
}

// Rendering -------------------------------------------------------------------------------------

void InvoiceFormPage::render()
{
    // Takes what it shows from the controller, so it can be called after any change once the views
    // are built. While the form loads or has failed to load it returns early, and the form's
    // widgets keep their last content behind the other face.
    m_appBar->setTitle(title());
    if (isHydrating()) {
        m_views.showLoading();
        return;
    }
    // Loading is tested before this, so an error still held from the last attempt would not cover
    // the spinner of a retry.
    if (const std::optional<QString> error = loadError()) {
        m_retry->setVisible(canRetryLoad());
        m_views.showError(*error);
        return;
    }
    m_views.show(m_formView);

    const InvoiceFormController& form = controller();
    const InvoiceFormState& state = form.state();
    const InvoiceTotals totals = form.totals();

    const auto hasContent = [](QWidget* slot) { return slot->layout()->count() > 0; };
    m_revisionSlot->setVisible(revising() && hasContent(m_revisionSlot));
    renderParty(state);
    renderCredit(state, totals.total);
    m_originalSlot->setVisible(isReturn() && hasContent(m_originalSlot));
    m_vendorSlot->setVisible(m_type == InvoiceType::purchase && hasContent(m_vendorSlot));
    m_termsSlot->setVisible(hasContent(m_termsSlot));
    renderSettings(state);

    m_date->setText(state.date ? QStringLiteral("تاریخ: ") + formatJalali(*state.date)
                               : QStringLiteral("انتخاب تاریخ فاکتور"));
    m_dueDate->setText(state.dueDate ? QStringLiteral("سررسید: ") + formatJalali(*state.dueDate)
                                     : QStringLiteral("تاریخ سررسید (اختیاری)"));

    // A return filled from its original hides the product tools: a focus they held (the scan
    // field takes it as a new form shows) would fall to whatever Qt finds next, the save bar.
    // The filled form shows from its top with the focus on its first field instead.
    const QWidget* focus = QApplication::focusWidget();
    // Worked out before the tools are hidden, since hiding them moves the focus, and acted on only
    // at the end, when the rows and sections that may receive it are up to date. The isHidden()
    // test makes it true only on the render that hides the tools, so later renders leave the focus
    // and the scroll position alone.
    const bool toolsLoseFocus = hasNamedOriginal() && !m_tools->isHidden() &&
                                (focus == this || m_tools->isAncestorOf(focus));
    m_tools->setVisible(!hasNamedOriginal());
    if (m_sideCostRow)
        m_sideCostRow->setVisible(m_type == InvoiceType::purchase);

    // The figures are matched to the lines by position: totals, returnable flag and landed cost of
    // line i all go into views[i].
    std::vector<InvoiceLineView> views(state.lines.size());
    const std::vector<bool> over = linesOverReturnable(state.lines);
    const SideCostPreview preview = form.sideCostPreview();
    for (std::size_t i = 0; i < state.lines.size(); ++i) {
        if (i < totals.lines.size())
            views[i].totals = totals.lines[i];
        // Unlike the totals above, the flags are read without a bounds check:
        // linesOverReturnable() has to give one flag for each line.
        views[i].overReturnable = over[i];
        // Landed costs are keyed by line position and need not cover every line; a line without an
        // entry keeps no cost, which is different from a cost of 0.
        if (preview.allocated) {
            if (const auto cost = preview.landedUnitCosts.find(static_cast<int>(i));
                cost != preview.landedUnitCosts.end())
                views[i].landedUnitCost = cost->second;
        }
    }
    m_rows->sync(state.lines, views);
    // The parts placed in the slots show the form as it now is.
    for (QWidget* slot : {m_originalSlot, m_vendorSlot, m_extrasSlot, m_footerSlot})
        for (QWidget* part : slot->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (part->metaObject()->indexOfMethod("refresh()") >= 0)
                QMetaObject::invokeMethod(part, "refresh");
    // The loop above finds refresh() through the meta-object, so a part joins in by declaring it
    // as a slot or an invokable method; a plain method of that name would be passed over.
    m_extrasSlot->setVisible(!state.lines.empty() && hasContent(m_extrasSlot));
    m_footerSlot->setVisible(hasContent(m_footerSlot));
    m_actionSlot->setVisible(hasContent(m_actionSlot));
    if (toolsLoseFocus)
        showFromTheTop();
    queueTabOrder();
}

// The scroll bar is set after the focus, so the form ends at its top whatever the change of focus
// did to the position. Without an input field only the scrolling happens.
void InvoiceFormPage::showFromTheTop()
{
    if (QWidget* first = firstInputField(m_formView))
        first->setFocus(Qt::OtherFocusReason);
    m_scroll->verticalScrollBar()->setValue(0);
}

void InvoiceFormPage::queueTabOrder()
{
    // Sections are remade as the form changes (the customer, the terms): Tab is put back in
    // reading order once they have settled.
    if (m_tabOrderQueued)
        return;
    // Folds the many renders of one turn into a single ordering. The flag is cleared before the
    // work starts, so a render caused by it can queue the next one.
    m_tabOrderQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_tabOrderQueued = false;
        orderTabsAsRead(m_formView);
    });
}

// Rebuilds the party block only when the lock, the party or its balance has changed. Otherwise
// every keystroke in a line would delete and remake the block's button, along with any focus it
// had. Whatever else the block comes to show has to join this comparison, or it would not be
// updated.
void InvoiceFormPage::renderParty(const InvoiceFormState& form)
{
    const bool paid = loadedInvoice() && loadedInvoice()->paidTotal.value_or(0) > 0;
    // 2 means the return is tied to an original, 1 that payments are recorded, 0 that the party
    // may be changed. When both reasons hold, the original wins and gives the tooltip its text.
    const int lock = hasNamedOriginal() ? 2 : paid ? 1 : 0;
    const std::optional<qint64> partyId =
        form.party ? std::optional<qint64>(form.party->id) : std::nullopt;
    const std::optional<qint64> balance =
        form.party ? form.party->outstandingBalance : std::nullopt;
    // The last test fills an empty slot even if the remembered values happen to match, as they
    // could on the first render.
    if (m_shownPartyLock == lock && m_shownPartyId == partyId && m_shownPartyBalance == balance &&
        m_partySlot->layout()->count() > 0)
        return;
    m_shownPartyLock = lock;
    m_shownPartyId = partyId;
    m_shownPartyBalance = balance;

    QLayout* layout = m_partySlot->layout();
    clearLayout(layout);
    const OrvaneTheme& theme = currentOrvaneTheme();
    const bool supplier = formTypeIsSupplierSide(m_type);
    if (!form.party) {
        auto* tile = new LaidOutButton(m_partySlot);
        tile->setObjectName(kPartyFieldKey);
        tile->setProperty("orvaneVariant", QStringLiteral("outlined"));
        const QString caption = supplier ? QStringLiteral("انتخاب تأمین‌کننده")
                                         : QStringLiteral("انتخاب طرف حساب");
        // The tile has no text of its own, only labels inside it, so a screen reader needs the
        // name set here.
        tile->setAccessibleName(caption);
        const auto [row, texts] = leadingRow(
            tile, QMargins(12, 10, 12, 10),
            materialIconLabel(QStringLiteral("person_add_alt"), theme.scheme.primary, 24, tile));
        auto* title = new QLabel(caption, tile);
        title->setFont(theme.font(TextRole::titleSmall));
        texts->addWidget(title);
        texts->addWidget(formMutedLabel(
            supplier
                ? QStringLiteral(
                      "تأمین‌کننده‌ی این سند را انتخاب کنید")
                : QStringLiteral(
                      "مشتری یا تأمین‌کننده این فاکتور را انتخاب "
                      "کنید"),
            tile));
        auto* chevron = materialIconLabel(QStringLiteral("chevron_left"),
                                          theme.scheme.onSurfaceVariant, 24, tile);
        row->addWidget(chevron);
        connect(tile, &QPushButton::clicked, this, [this] { runDetached(openPartyPicker()); });
        layout->addWidget(tile);
        return;
    }

    auto* block = new QWidget(m_partySlot);
    block->setObjectName(kSelectedPartyKey);
    const auto [row, texts] = leadingRow(
        block, QMargins(4, 4, 4, 4),
        materialIconLabel(QStringLiteral("person_outline"), theme.scheme.primary, 24, block),
        Qt::AlignTop);
    texts->addWidget(formMutedLabel(
        supplier ? QStringLiteral("تأمین‌کننده") : QStringLiteral("طرف حساب"), block));
    auto* name = new QLabel(form.party->name, block);
    name->setWordWrap(true);
    name->setFont(theme.font(TextRole::titleSmall));
    texts->addWidget(name);
    // Without a label for the balance the block ends at the party's name.
    if (const std::optional<PartyBalanceLabel> label =
            PartyBalanceLabel::from(form.party->outstandingBalance)) {
        // The caption, then the balance in its status colour; wraps on a narrow window.
        auto* line = new QWidget(block);
        auto* flow = new FlowLayout(line, 0, 2, FlowLayout::Hint::widestItem);
        flow->setContentsMargins(0, 0, 0, 0);
        auto* caption = new QLabel(kPartyBalanceCaption, line);
        caption->setProperty("orvaneTone", QStringLiteral("variant"));
        flow->addWidget(caption);
        auto* amount = new QLabel(label->textFor(m_money), line);
        amount->setObjectName(PartyPickerSheet::balanceKey(form.party->id));
        QFont font = theme.font(TextRole::bodyMedium);
        font.setWeight(QFont::DemiBold);
        amount->setFont(font);
        QPalette palette = amount->palette();
        // A debtor shows in the error colour and a creditor in the primary one; any other status
        // gets the muted tone.
        palette.setColor(QPalette::WindowText, label->status == PartyBalanceStatus::debtor
                                                   ? theme.scheme.error
                                               : label->status == PartyBalanceStatus::creditor
                                                   ? theme.scheme.primary
                                                   : theme.scheme.onSurfaceVariant);
        amount->setPalette(palette);
        flow->addWidget(amount);
        texts->addWidget(line);
    }
    // The lock icon takes the place of the change button, so a locked party offers no way into
    // openPartyPicker() from this block.
    if (lock != 0) {
        auto* locked = new QLabel(block);
        locked->setObjectName(kPartyLockedKey);
        locked->setPixmap(
            materialIcon(QStringLiteral("lock_outline"), theme.scheme.onSurfaceVariant, 20)
                .pixmap(20, 20));
        locked->setToolTip(lock == 2 ? QStringLiteral("این برگشت به یک فاکتور وصل است.")
                                     : QStringLiteral("برای این فاکتور پرداخت ثبت شده است."));
        row->addWidget(locked, 0, Qt::AlignVCenter);
    } else {
        auto* change = new QPushButton(QStringLiteral("تغییر"), block);
        change->setObjectName(kChangePartyKey);
        change->setProperty("orvaneVariant", QStringLiteral("text"));
        connect(change, &QPushButton::clicked, this, [this] { runDetached(openPartyPicker()); });
        row->addWidget(change, 0, Qt::AlignVCenter);
    }
    layout->addWidget(block);
}

void InvoiceFormPage::renderCredit(const InvoiceFormState& form, std::int64_t)
{
    // An overrun is found only for a form that has a party, which is what allows form.party to be
    // dereferenced below. The state passed in therefore has to be the controller's current one.
    const std::optional<std::int64_t> overrun = creditOverrun();
    if (overrun)
        m_creditText->setText(creditText(*form.party, *overrun, m_money, false));
    m_creditWarning->setVisible(overrun.has_value());
}

void InvoiceFormPage::renderSettings(const InvoiceFormState& form)
{
    const bool failed = form.settings == InvoiceSettingsLoad::failed;
    // The controller's own message follows the fixed sentence when it has one; otherwise the
    // sentence stands alone. The text is left as it is while the bar is hidden.
    if (failed)
        m_settingsErrorText->setText(
            QStringLiteral(
                "تنظیمات فاکتور دریافت نشد؛ مالیات و جمع‌ها تا دریافت آن‌ها درست "
                "نیستند. ") +
            controller().settingsError().value_or(QString()));
    m_settingsError->setVisible(failed);
}

// Rebuilds the whole list from m_searchResults, and hides it when there are none. Call it after
// every change of that vector, because the rows do not follow it by themselves.
void InvoiceFormPage::renderSearchResults()
{
    QLayout* layout = m_results->layout();
    clearLayout(layout);
    for (const Product& product : m_searchResults) {
        // The name as a label of its own: it starts where the form's text starts, at the right.
        auto* row = new LaidOutButton(m_results);
        row->setObjectName(searchResultKey(product.id));
        row->setProperty("orvaneVariant", QStringLiteral("text"));
        row->setAccessibleName(product.name);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(12, 10, 12, 10);
        auto* name = new QLabel(product.name, row);
        // The label covers most of the row; without this, pointer events would reach it first and
        // not the button beneath.
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(name, 1);
        // The handler keeps a copy of the product, because addSearchResult() empties
        // m_searchResults while the click is still being handled.
        connect(row, &QPushButton::clicked, this, [this, product] { addSearchResult(product); });
        row->installEventFilter(this);
        layout->addWidget(row);
    }
    m_results->setVisible(!m_searchResults.empty());
    // Waits one turn of the event loop, so the new rows can be laid out before their lower edge is
    // measured.
    if (!m_searchResults.empty())
        QTimer::singleShot(0, this, [this] { revealSearchResults(); });
}

// Moves the focus between the search field and the result rows with Up and Down. Down in the field
// goes to the first row, Up on the first row goes back to the field, and Down on the last row is
// consumed without moving. Other keys and events go to the base class.
bool InvoiceFormPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Down && key != Qt::Key_Up)
        return QWidget::eventFilter(watched, event);
    // The rows in the layout: those of an earlier search may still wait for their deletion.
    std::vector<QWidget*> rows;
    for (int i = 0; i < m_results->layout()->count(); ++i)
        if (QWidget* row = m_results->layout()->itemAt(i)->widget())
            rows.push_back(row);
    if (watched == m_search) {
        // Up in the field, or Down while no results show, keeps its usual meaning.
        if (key != Qt::Key_Down || rows.empty() || !m_results->isVisible())
            return QWidget::eventFilter(watched, event);
        rows.front()->setFocus(Qt::TabFocusReason);
        return true;
    }
    // A row of an earlier search that still awaits deletion is not in the list, so its keys are
    // passed on and do not steer the focus among the new rows.
    const auto at = std::find(rows.begin(), rows.end(), watched);
    if (at == rows.end())
        return QWidget::eventFilter(watched, event);
    // The step back to the previous row is taken only when there is one; the first row leads to
    // the search field, so the iterator never goes before the beginning.
    if (key == Qt::Key_Up)
        (at == rows.begin() ? static_cast<QWidget*>(m_search) : *(at - 1))
            ->setFocus(Qt::TabFocusReason);
    else if (at + 1 != rows.end())
        (*(at + 1))->setFocus(Qt::TabFocusReason);
    return true;
}

void InvoiceFormPage::revealSearchResults()
{
    // The results open under the search field, which may sit just above the totals: scroll as
    // many into view as fit, never pushing the field itself out at the top.
    QWidget* content = m_scroll->widget();
    if (!m_results->isVisible() || !content)
        return;
    // Applies any pending layout first; otherwise the positions read below could be those from
    // before the results opened.
    if (QLayout* layout = content->layout())
        layout->activate();
    constexpr int kMargin = 8;
    const int fieldTop = m_search->mapTo(content, QPoint(0, 0)).y();
    const int resultsBottom = m_results->mapTo(content, QPoint(0, m_results->height())).y();
    QScrollBar* bar = m_scroll->verticalScrollBar();
    // The first value brings the end of the results into view, the second keeps the field 8 pixels
    // below the top edge, and the smaller one wins. With a viewport of 600 and the field at 400,
    // results ending at 900 give 308, while results ending at 1200 would need 608 and stop at 392.
    const int wanted =
        std::min(resultsBottom + kMargin - m_scroll->viewport()->height(), fieldTop - kMargin);
    // Scrolls only downwards: a view that is already far enough down is left where it is.
    if (wanted > bar->value())
        bar->setValue(wanted);
}

// Loading ---------------------------------------------------------------------------------------

void InvoiceFormPage::startLoad()
{
    // An id wins over an original, so an existing return is loaded as it was saved and not filled
    // anew. With neither there is nothing to load, and the form starts empty.
    if (m_id)
        runDetached(controller().load(*m_id));
    else if (m_original)
        runDetached(controller().loadReturnFrom(*m_original));
}

// Draws at once and does not wait for the listener, which passes over changes made while a load is
// running.
void InvoiceFormPage::retryHydrate()
{
    startLoad();
    render();
}

namespace {

// Tells the save bar whether issuing may go on. Without an overrun it agrees and asks nothing; a
// page that is already gone counts as a refusal. It is a free function with a guarded pointer, and
// it reads nothing of the page after the await.
QCoro::Task<bool> invoiceFormConfirmIssue(QPointer<InvoiceFormPage> page)
{
    if (!page)
        co_return false;
    const std::optional<std::int64_t> overrun = page->creditOverrun();
    if (!overrun || !page->draft().party)
        co_return true;
    co_return co_await page->confirmOverCreditLimit(*page->draft().party, *overrun);
}

} // namespace

// The terms and the save bar get callbacks, not values, because the paid total and revising()
// change when a load ends, long after these parts are made. An invoice that is not loaded and one
// without a paid total both report 0.
void InvoiceFormPage::placeTermsAndSaveBar()
{
    auto* terms = new InvoiceSettlementTerms(m_container, m_type, m_id);
    terms->setTermsOpen([this] {
        return paymentTermsOpen(revising(),
                                loadedInvoice() ? loadedInvoice()->paidTotal.value_or(0) : 0);
    });
    setSection(Section::paymentTerms, terms);
    InvoiceSaveBar::Host host;
    host.revising = [this] { return revising(); };
    host.isReturn = [this] { return isReturn(); };
    host.paidTotal = [this] {
        return loadedInvoice() ? loadedInvoice()->paidTotal.value_or(0) : qint64{0};
    };
    host.confirmIssue = [this] { return invoiceFormConfirmIssue(QPointer<InvoiceFormPage>(this)); };
    host.showError = [this](const QString& message) { showError(message); };
    host.leave = [this] { leave(); };
    host.replaceWith = [this](const QString& location) {
        m_container.read(routerProvider)->replace(location);
    };
    setSection(Section::actionBar,
               new InvoiceSaveBar(m_container, m_type, m_id, this, std::move(host)));
}

void InvoiceFormPage::leave()
{
    // The page may go with pop(), so neither branch touches a member once the router has been
    // called.
    const std::shared_ptr<Router> router = m_container.read(routerProvider);
    // Opened alone (from the palette, say), the form goes up to the list of its own side.
    if (router->canPop())
        router->pop();
    else
        router->go(formTypeIsSupplierSide(m_type) ? routes::kPurchases : routes::kInvoices);
}

// Party, dates, messages ------------------------------------------------------------------------

QCoro::Task<> InvoiceFormPage::openPartyPicker()
{
    const std::optional<Party> chosen = co_await guarded(
        this, showPartyPickerSheet(this, m_container, formTypeIsSupplierSide(m_type)));
    if (!chosen)
        co_return;
    InvoiceFormController& form = controller();
    const InvoiceFormState& state = form.state();
    // The lines of a return taken from an original belong to that original's party. Choosing
    // another party therefore drops the lines and the link, while choosing the same one again
    // keeps them. An original without a party is treated like a change of party.
    if (state.original && (!state.party || state.party->id != chosen->id)) {
        // Goes from the last line to the first, so each removal leaves the positions still to come
        // valid: three lines are removed as 2, 1, 0. The count is read once, before the state
        // starts to change.
        for (int i = static_cast<int>(state.lines.size()); i-- > 0;)
            form.removeLine(i);
        form.setOriginal(std::nullopt);
    }
    // Set after the link is cleared, so no listener sees the new party beside the old original.
    form.setParty(*chosen);
}

QCoro::Task<> InvoiceFormPage::openProductPicker()
{
    // Opens the picker on this form's provider and then moves to the quantity of the line it
    // reports. Quick creation is offered on purchases only, and only if canCreateProducts()
    // agrees.
    ProductPickerOptions options;
    options.allowQuickCreate = m_type == InvoiceType::purchase && canCreateProducts();
    // Remembered by the page between openings, so the picker is handed the selection it last
    // reported.
    options.initialSelection = m_lastPickerSelection;
    // The sheet belongs to the page and closes with it.
    options.onSelection = [this](const ProductPickerSelection& selection) {
        m_lastPickerSelection = selection;
    };
    const auto open = [&](const auto& family) {
        return showProductPickerSheet(this, m_container, family(m_id), std::move(options));
    };
    // Each case passes a family of a different type, but all of them give the same kind of task,
    // so one await below serves them all. Only one case runs, which is why open() may move the
    // options away.
    QCoro::Task<std::optional<int>> picking = [&] {
        switch (m_type) {
        case InvoiceType::purchase:
            return open(purchaseFormControllerProvider);
        case InvoiceType::purchaseReturn:
            return open(purchaseReturnFormControllerProvider);
        case InvoiceType::salesReturn:
            return open(salesReturnFormControllerProvider);
        case InvoiceType::sales:
        case InvoiceType::unknown:
            break;
        }
        return open(invoiceFormControllerProvider);
    }();
    const std::optional<int> last = co_await guarded(this, std::move(picking));
    if (last)
        focusQuantity(*last);
}

QCoro::Task<> InvoiceFormPage::pickDate(bool dueDate)
{
    const QDate today = m_container.read(clockProvider)->now().date();
    const int year = toJalali(today).year;
    // The bounds are the first days of the Jalali years five before and five after the current
    // one: in 1400 they are the starts of 1395 and 1405. Counting in Jalali years keeps both on a
    // new year's day.
    const QDate first = fromJalali(year - 5, 1, 1);
    const QDate last = fromJalali(year + 5, 1, 1);
    const std::optional<QDate> picked =
        co_await guarded(this, showOrvaneDatePicker(this, first, today, last));
    if (!picked)
        co_return;
    if (dueDate)
        controller().setDueDate(*picked);
    else
        controller().setDate(*picked);
}

QCoro::Task<> InvoiceFormPage::addSideCostLine()
{
    const std::optional<Product> service =
        co_await guarded(this, showSideCostPicker(this, m_container));
    if (!service)
        co_return;
    // Both options go in with the line itself, so no state in between holds the service as an
    // ordinary line with another price.
    InvoiceFormController::LineOptions options;
    options.unitPrice = 0;
    options.isSideCost = true;
    focusQuantity(controller().addLine(*service, options));
}

// The party is a copy held by the coroutine, so a change to the form's party while the question is
// open does not touch it.
QCoro::Task<bool> InvoiceFormPage::confirmOverCreditLimit(Party party, std::int64_t overrun)
{
    CatalogQuestion question;
    question.objectName = kCreditDialogKey;
    question.title = QStringLiteral("از سقف اعتبار رد می‌شود");
    QString text = creditText(party, overrun, m_money, true);
    // Removes the full stop that ends creditText(); the string joined on below brings it back,
    // followed by the question.
    text.chop(1);
    question.message = text + QStringLiteral(". فاکتور صادر شود؟");
    question.noKey = kCreditCancelKey;
    question.yesText = QStringLiteral("صدور فاکتور");
    question.yesKey = kCreditConfirmKey;
    question.yesFilled = true;
    const std::optional<bool> answer =
        co_await guarded(this, askCatalogQuestion(this, std::move(question)));
    // A question closed without an answer counts as a no, so nothing is issued by dismissing it.
    co_return answer.value_or(false);
}

void InvoiceFormPage::showError(const QString& message)
{
    showInvoicingError(this, m_container, message);
}

// Products --------------------------------------------------------------------------------------

void InvoiceFormPage::focusQuantity(int index)
{
    // Waits a frame because the row of a line just added may not be placed yet. row() makes it on
    // demand and gives null when the line has been removed in the meantime. The whole row is
    // brought into view with a vertical margin of 48 pixels, not just its quantity field.
    afterNextFrame(this, [this, index] {
        if (InvoiceLineRow* row = m_rows->row(index)) {
            row->quantityField()->setFocus(Qt::OtherFocusReason);
            row->quantityField()->selectAll();
            m_scroll->ensureWidgetVisible(row, 0, 48);
        }
    });
}

// Turns the outcome of a scan into the message shown at the scan field. The quantity it reports is
// read from the form after the scan and covers the product as a whole, not one line.
QCoro::Task<std::optional<BarcodeFeedback>> InvoiceFormPage::handleBarcode(QString code)
{
    // A product found is on the invoice already.
    const BarcodeLookupResult result = co_await guarded(this, controller().scanBarcode(code));
    if (const auto* found = std::get_if<BarcodeFound>(&result)) {
        const InvoiceFormController& form = controller();
        co_return formFeedback(found->product.name + QStringLiteral(" · ") +
                                   formatQuantity(form.quantityOfProduct(found->product.id)),
                               true);
    }
    if (const auto* inactive = std::get_if<BarcodeInactive>(&result))
        co_return formFeedback(
            QStringLiteral("«") + inactive->product.name +
                QStringLiteral("» غیرفعال است و روی فاکتور نمی‌آید."),
            false);
    if (const auto* missing = std::get_if<BarcodeNotFound>(&result)) {
        BarcodeFeedback feedback = formFeedback(QStringLiteral("کالایی با بارکد ") + missing->code +
                                                    QStringLiteral(" ثبت نشده است."),
                                                false);
        if (m_type == InvoiceType::purchase && canCreateProducts()) {
            feedback.actionLabel = QStringLiteral("تعریف کالای جدید");
            // A copy for the action, which may run long after this coroutine and its result are
            // gone.
            const QString missingCode = missing->code;
            // The scan field is the page's child: it never runs the action once the page is gone.
            feedback.action = [this, missingCode] { return createProductForBarcode(missingCode); };
        }
        co_return feedback;
    }
    // The earlier branches leave only a failed lookup. An outcome added to the variant needs a
    // branch of its own above, because std::get() throws when another type is held.
    co_return formFeedback(std::get<BarcodeLookupFailed>(result).message, false);
}

QCoro::Task<std::optional<BarcodeFeedback>> InvoiceFormPage::createProductForBarcode(QString code)
{
    const std::optional<QuickProductResult> made =
        co_await guarded(this, m_container.read(quickProductFormOpenerProvider)(
                                   this, m_container, {}, std::nullopt, code));
    if (!made)
        co_return std::nullopt;
    // A product picked instead of defined goes on the invoice as asked; only the code stays off it.
    if (made->addToInvoice)
        controller().addLine(made->product);
    // Whether the product was defined and whether it was added are separate answers. A product
    // picked from the existing ones can thus be on the invoice by now and still be reported as
    // unsuccessful, since the scanned code was not attached to it.
    if (!made->created)
        co_return formFeedback(QStringLiteral("بارکد ") + code + QStringLiteral(" به «") +
                                   made->product.name +
                                   QStringLiteral("» اضافه نشد؛ آن را از فرم کالا اضافه کنید."),
                               false);
    co_return formFeedback(made->product.name + (made->addToInvoice
                                                     ? QStringLiteral(" تعریف و به فاکتور اضافه شد")
                                                     : QStringLiteral(" تعریف شد")),
                           true);
}

void InvoiceFormPage::onProductSearchChanged(const QString& text)
{
    // Every change of the text cancels the waiting search, so one runs only after typing has
    // rested for kSearchPause. Blank text does not wait: the results close at once.
    m_searchTimer.cancel();
    if (text.trimmed().isEmpty()) {
        // A search still under way must not bring results back.
        ++m_searchGeneration;
        m_searchResults.clear();
        renderSearchResults();
        return;
    }
    m_searchTimer = m_container.read(clockProvider)->singleShot(kSearchPause, [this, text] {
        runDetached(search(text));
    });
}

QCoro::Task<> InvoiceFormPage::search(QString text)
{
    // Each search takes the next number and checks it after the wait. If search 4 answers when
    // search 5 has already begun, it finds 5 and stops, so a slow answer cannot replace a newer
    // one.
    const quint64 generation = ++m_searchGeneration;
    try {
        std::vector<Product> found =
            co_await guarded(this, controller().searchProducts(std::move(text)));
        if (generation != m_searchGeneration)
            co_return;
        m_searchResults = std::move(found);
        renderSearchResults();
    } catch (...) {
        // A failed search leaves the results as they were.
    }
}

// The argument can be an element of m_searchResults itself, as it is when Enter takes the first
// result, so it must not be read once the results are cleared below. That is why the line is added
// first.
void InvoiceFormPage::addSearchResult(const Product& product)
{
    const int index = controller().addLine(product);
    // Takes effect on the next frame, when the field and the results below have been cleared.
    focusQuantity(index);
    // The new number discards a search still under way, and cancelling the timer stops one that is
    // waiting; either could otherwise reopen the results after the choice.
    ++m_searchGeneration;
    m_searchTimer.cancel();
    // Emptied as the user would empty it: the results close and the clear button goes with them.
    m_search->clear();
    // Clearing the field reaches onProductSearchChanged() only if it held text, so the results are
    // emptied here as well.
    m_searchResults.clear();
    renderSearchResults();
}

} // namespace orvane
