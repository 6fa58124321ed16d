/*
 * Builds and drives the print screen of one invoice: a stacked body shows a spinner, a load error,
 * or the content with its paper sizes, notices, PDF preview and actions. The controller holds the
 * document state, and its stateChanged signal leads to render(), which picks the body page and
 * then refreshes the preview and the buttons. Print, save and receipt jobs go through run(), which
 * uses m_acting to let one job work at a time. The share sheet, the "more" sheet and the
 * letterhead link start as detached coroutines of their own. Widgets must be built before the
 * first render(), which uses them directly.
 */
#include "features/printing/invoice_print_page.h"

#include "features/printing/invoice_print_actions.h"
#include "features/printing/invoice_print_file.h"
#include "features/printing/invoice_share_sheet.h"
#include "features/printing/pdf_preview.h"
#include "features/printing/print_dialogs.h"
#include "formatting/formatting_providers.h"
#include "foundation/foundation_providers.h"
#include "invoicing/invoice_labels.h"
#include "invoicing/invoice_print_controller.h"
#include "nav/routes.h"
#include "platform/async/guarded.h"
#include "platform/router/router.h"
#include "platform/storage/preferences_store.h"
#include "platform/ui/after_next_frame.h"
#include "platform/ui/detached.h"
#include "platform/ui/modal.h"
#include "platform/ui/snack_bar_host.h"
#include "printing/thermal_printer_client.h"
#include "widgets/banner_strip.h"
#include "widgets/catalog_chip.h"
#include "widgets/error_state_view.h"
#include "widgets/feature_entries.h"
#include "widgets/flow_layout.h"
#include "widgets/invoice_page_location.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/material_icons.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/progress_spinner.h"
#include "widgets/responsive_layout.h"
#include "widgets/router_entry.h"
#include "widgets/theme_application.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace orvane {

namespace {

// The order gives both the order of the chips and their index in m_chips. The length must stay
// equal to that of the array in the header, because render() pairs kSizes[i] with m_chips[i].
constexpr std::array<InvoicePaperSize, 3> kSizes{InvoicePaperSize::a4, InvoicePaperSize::a5,
                                                 InvoicePaperSize::thermal80};
// The limit on the button row's width, so that on a broad window the buttons wrap and stay centred
// under the preview.
constexpr int kActionsMaxWidth = 760;

// Terminal mode changes the wording of the 80 mm roll and nothing else; A4 and A5 read the same in
// both modes. A value outside the three cases is labelled A4.
QString sizeLabel(InvoicePaperSize size, bool terminalMode)
{
    switch (size) {
    case InvoicePaperSize::a5:
        return QStringLiteral("A5");
    case InvoicePaperSize::thermal80:
        return terminalMode ? QStringLiteral("فیش دستگاه")
                            : QStringLiteral("فیش ۸۰ میلی‌متری");
    case InvoicePaperSize::a4:
    default:
        return QStringLiteral("A4");
    }
}

// The letterhead could not be read: the document carries only the business's name.
class ProfileWarningBanner : public BannerStrip
{
public:
    ProfileWarningBanner(std::function<void()> retry, QWidget* parent)
        : BannerStrip(Tone::error, QStringLiteral("warning"), 8, parent)
    {
        setObjectName(InvoicePrintPage::kProfileWarningKey);
        row()->addWidget(makeTitle(QStringLiteral("اطلاعات سربرگ بارگذاری نشد؛ فاکتور فقط با نام "
                                                  "کسب‌وکار چاپ می‌شود.")),
                         1);
        m_retry = new QPushButton(QStringLiteral("تلاش دوباره"), this);
        m_retry->setObjectName(InvoicePrintPage::kProfileWarningKey + QStringLiteral("-retry"));
        connect(m_retry, &QPushButton::clicked, this, std::move(retry));
        row()->addWidget(m_retry);
        // Styled again at the end because the button exists only now. A virtual call made from the
        // base constructor would have reached the base version, not this override.
        refreshStyle();
    }

protected:
    // The strip is restyled first, then the button takes the strip's own foreground colour. The
    // null check covers a call that comes before the constructor has made the button.
    void refreshStyle() override
    {
        BannerStrip::refreshStyle();
        if (m_retry)
            m_retry->setStyleSheet(textButtonStyle(onColor(), false));
    }

private:
    QPushButton* m_retry = nullptr;
};

// Makes the draft and cancelled notices. Plain text format keeps Qt from guessing at rich text in
// the string.
QLabel* note(const QString& key, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(key);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setProperty("orvaneTone", QStringLiteral("variant"));
    label->setFont(currentOrvaneTheme().font(TextRole::bodySmall));
    return label;
}

// An empty variant or icon name leaves that part of the button as it is. The icon is tinted to
// suit the background: onPrimary on a filled button, primary on the others. The button is also the
// context of its own connection, so the handler goes away with it.
QPushButton* actionButton(const QString& key, const QString& text, const QString& variant,
                          const QString& icon, QWidget* parent, std::function<void()> act)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(key);
    if (!variant.isEmpty())
        button->setProperty("orvaneVariant", variant);
    if (!icon.isEmpty()) {
        const OrvaneColorScheme& s = currentOrvaneTheme().scheme;
        button->setIcon(
            materialIcon(icon, variant == QStringLiteral("filled") ? s.onPrimary : s.primary, 18));
    }
    QObject::connect(button, &QPushButton::clicked, button, std::move(act));
    return button;
}

// A strip of actions under the preview, in a layout of its own kind.
template<typename Layout> Layout* actionStrip(QWidget* parent, int spacing)
{
    // The layout sits on a fresh widget and only the layout is returned; callers get the widget
    // back through parentWidget().
    auto* area = new QWidget(parent);
    auto* layout = new Layout(area);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// One row of the "more" sheet. The key does two jobs: it is the button's object name and the value
// the sheet closes with, which moreSheetSteps() then compares to choose the action.
struct MoreTile
{
    QString key;
    QString icon;
    QString title;
    bool enabled;
};

} // namespace

// The key is tied to the wire name of the size, so a change in toWire() also changes the object
// names of the chips.
QString InvoicePrintPage::sizeKey(InvoicePaperSize size)
{
    return QStringLiteral("invoice-print-size-") + toWire(size);
}

InvoicePrintPage::InvoicePrintPage(ProviderContainer& container, qint64 invoiceId, QWidget* parent)
    : QWidget(parent), m_container(container),
      m_controller(makeInvoicePrintController(container, invoiceId,
                                              container.read(invoicePdfBuilderProvider),
                                              container.read(moneyFormatterProvider), this))
{
    setObjectName(kKey);
    auto* column = bareColumn(this, 0);
    m_appBar = new OrvaneSubPageAppBar(QStringLiteral("چاپ فاکتور"),
                                       m_container.read(routerProvider).get(), this);
    column->addWidget(m_appBar);

    m_body = new QStackedWidget(this);
    auto* loading = new QWidget(m_body);
    loading->setObjectName(kLoadingKey);
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new ProgressSpinner(36, loading), 0, Qt::AlignCenter);
    // The message starts empty and is filled in by render() from state.loadError, just before this
    // view is shown.
    m_loadError = new ErrorStateView(
        QString(), [this] { runDetached(m_controller->load()); }, m_body);
    // Needs m_body, which becomes the parent of the content, so the stack has to exist first.
    m_content = buildContent();
    // The spinner must be added first: render() selects it as index 0, while the error view and
    // the content are selected by pointer.
    m_body->addWidget(loading);
    m_body->addWidget(m_loadError);
    m_body->addWidget(m_content);
    column->addWidget(m_body, 1);

    // Connected before the load is started, so that no state change of the load is missed.
    connect(m_controller, &InvoicePrintController::stateChanged, this, [this] { render(); });
    // Puts the page into the controller's starting state. The load is put off until after the next
    // frame, so this first picture does not wait for it.
    render();
    afterNextFrame(this, [this] { runDetached(m_controller->load()); });
}

// Builds the content once; later passes of render() only change texts, visibility and the current
// preview. The column runs from chips, banner and notices to the preview, which takes the spare
// height, and ends with the two action strips.
QWidget* InvoicePrintPage::buildContent()
{
    auto* content = new QWidget(m_body);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);

    auto* chipRow = new QWidget(content);
    auto* chips = new FlowLayout(chipRow, 8);
    for (std::size_t i = 0; i < kSizes.size(); ++i) {
        const InvoicePaperSize size = kSizes[i];
        // The label is provisional: render() sets it again with the real terminal mode each time
        // the content is shown.
        auto* chip = new CatalogChip(sizeLabel(size, false), QString(), chipRow);
        chip->setObjectName(sizeKey(size));
        // The click only asks the controller for the size. The selected mark is set in render()
        // from state.paperSize, so it shows what the controller holds.
        connect(chip, &QAbstractButton::clicked, this,
                [this, size] { m_controller->selectSize(size); });
        chips->addWidget(chip);
        m_chips[i] = chip;
    }
    column->addWidget(chipRow);

    // Retrying runs the full load() again, not a request for the letterhead alone.
    m_profileWarning =
        new ProfileWarningBanner([this] { runDetached(m_controller->load()); }, content);
    column->addWidget(m_profileWarning);
    m_draftNote = note(
        kDraftNoteKey,
        QStringLiteral(
            "این فاکتور هنوز صادر نشده و روی خروجی «پیش‌نویس» درج "
            "می‌شود."),
        content);
    column->addWidget(m_draftNote);
    m_cancelledNote = note(
        kCancelledNoteKey,
        QStringLiteral(
            "این فاکتور باطل شده است و روی خروجی «باطل» درج "
            "می‌شود؛ لینک اشتراک‌گذاری برای آن ساخته نمی‌شود."),
        content);
    column->addWidget(m_cancelledNote);

    m_preview = new QStackedWidget(content);
    // Retry here calls rebuild() and not load(): the invoice is already on the page and only its
    // PDF failed.
    m_buildError = new ErrorStateView(
        InvoicePrintController::kBuildFailedText, [this] { runDetached(m_controller->rebuild()); },
        m_preview);
    m_building = new QWidget(m_preview);
    m_building->setObjectName(kPreviewLoadingKey);
    auto* buildingLayout = new QVBoxLayout(m_building);
    buildingLayout->addWidget(new ProgressSpinner(36, m_building), 0, Qt::AlignCenter);
    // The stack starts with the error and the spinner. The preview itself joins as a further page
    // in renderPreview() once there is a PDF, so pages of this stack are selected by pointer and
    // not by index.
    m_preview->addWidget(m_buildError);
    m_preview->addWidget(m_building);
    column->addWidget(m_preview, 1);

    // Both strips are built up front and renderActions() shows one of them, so a resize only has
    // to switch visibility.
    m_wideActions = buildWideActions();
    m_compactActions = buildCompactActions();
    column->addWidget(m_wideActions);
    column->addWidget(m_compactActions);
    return content;
}

QWidget* InvoicePrintPage::buildWideActions()
{
    // m_content is still null while buildContent() runs, so the strip starts without a parent and
    // gets one when buildContent() adds it to the column. The compact strip works the same way.
    QVBoxLayout* column = actionStrip<QVBoxLayout>(m_content, 4);
    QWidget* area = column->parentWidget();
    auto* rowBox = new QWidget(area);
    rowBox->setMaximumWidth(kActionsMaxWidth);
    auto* row = new FlowLayout(rowBox, 8);
    m_terminal =
        actionButton(kTerminalKey, QStringLiteral("چاپ روی دستگاه"), QStringLiteral("filled"),
                     QStringLiteral("print"), rowBox, [this] { printOnTerminal(); });
    m_print = actionButton(kPrintKey, QStringLiteral("چاپ"), QStringLiteral("filled"),
                           QStringLiteral("print"), rowBox, [this] { print(); });
    m_save = actionButton(kSaveKey, QStringLiteral("ذخیره / ارسال PDF"), QStringLiteral("outlined"),
                          QStringLiteral("picture_as_pdf"), rowBox, [this] { save(); });
    m_link =
        actionButton(kLinkKey, QStringLiteral("لینک، پیامک و ایمیل"), QStringLiteral("outlined"),
                     QStringLiteral("link"), rowBox, [this] { openShareSheet(); });
    m_thermal =
        actionButton(kThermalKey, QStringLiteral("پرینتر فیش (شبکه)"), QStringLiteral("outlined"),
                     QStringLiteral("receipt"), rowBox, [this] { printThermal(); });
    // All five buttons join the row here, in reading order; renderActions() then hides the
    // terminal and network receipt buttons where they do not apply, and the row closes up around
    // them.
    for (QPushButton* button : {m_terminal, m_print, m_save, m_link, m_thermal})
        row->addWidget(button);
    column->addWidget(rowBox, 0, Qt::AlignHCenter);
    // Not kept in a member because renderActions() has nothing to change on it: the letterhead
    // stays reachable while a document is being built or a job runs.
    QPushButton* settings = actionButton(kSettingsKey, QStringLiteral("ویرایش سربرگ و ظاهر فاکتور"),
                                         QStringLiteral("text"), QStringLiteral("tune"), area,
                                         [this] { openLetterhead(); });
    column->addWidget(settings, 0, Qt::AlignHCenter);
    return area;
}

QWidget* InvoicePrintPage::buildCompactActions()
{
    QHBoxLayout* row = actionStrip<QHBoxLayout>(m_content, 8);
    QWidget* area = row->parentWidget();
    // The choice is made at the click and not when the button is built, since the paper size can
    // change in between. renderActions() words the button by the same terminalReceipt() test, so
    // label and action agree.
    m_compactPrint = actionButton(kPrintKey + QStringLiteral("-compact"), QStringLiteral("چاپ"),
                                  QStringLiteral("filled"), QStringLiteral("print"), area, [this] {
                                      if (terminalReceipt())
                                          printOnTerminal();
                                      else
                                          print();
                                  });
    m_compactPrint->setMinimumSize(48, 48);
    // The page's main action: it opens with the focus there, as soon as the document is ready.
    m_compactPrint->setDefault(true);
    row->addWidget(m_compactPrint, 1);
    QPushButton* more = actionButton(kMoreKey, QStringLiteral("بیشتر"), QStringLiteral("outlined"),
                                     QString(), area, [this] { openMoreSheet(); });
    more->setMinimumSize(48, 48);
    row->addWidget(more);
    return area;
}

bool InvoicePrintPage::compact() const
{
    return windowSizeClassOf(this) == WindowSizeClass::compact;
}

// True only for the roll in terminal mode. A4 in terminal mode still goes to the ordinary print
// path, and the roll outside terminal mode is left to the network printer button. While no size is
// chosen the optional is empty, the comparison fails and the answer is false.
bool InvoicePrintPage::terminalReceipt() const
{
    return m_controller->terminalMode() &&
           m_controller->state().paperSize == InvoicePaperSize::thermal80;
}

// Joins the controller's state with the page's own m_acting. A change of m_acting sends no signal,
// so runAction() has to call renderActions() itself after setting or clearing it.
bool InvoicePrintPage::enabled() const
{
    return m_controller->state().ready() && !m_acting;
}

void InvoicePrintPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The width decides which strip is shown, so a resize needs this part of the rendering and no
    // more.
    renderActions();
}

// The early returns set the priority: loading hides an old error, and an error hides the content.
// Code after the second check may use state.invoice without testing it, so new code that needs the
// invoice belongs below it.
void InvoicePrintPage::render()
{
    const InvoicePrintPageState& state = m_controller->state();
    m_appBar->setTitle(state.invoice ? QStringLiteral("چاپ ") + invoiceTitle(*state.invoice)
                                     : QStringLiteral("چاپ فاکتور"));
    if (state.loading) {
        m_body->setCurrentIndex(0);
        return;
    }
    // A missing invoice without an error also lands here, with an empty message.
    if (state.loadError || !state.invoice) {
        m_loadError->setMessage(state.loadError.value_or(QString()));
        m_body->setCurrentWidget(m_loadError);
        return;
    }
    m_body->setCurrentWidget(m_content);
    followInvoiceType(this, *m_container.read(routerProvider), state.invoice->type);
    const bool terminal = m_controller->terminalMode();
    for (std::size_t i = 0; i < kSizes.size(); ++i) {
        m_chips[i]->setText(sizeLabel(kSizes[i], terminal));
        m_chips[i]->setSelected(state.paperSize == kSizes[i]);
    }
    // These three are set on every pass that reaches the content, so a notice disappears again
    // once its cause is gone. The two notes compare the same status, so at most one of them shows.
    m_profileWarning->setVisible(state.profileFailed);
    m_draftNote->setVisible(state.invoice->status == InvoiceStatus::draft);
    m_cancelledNote->setVisible(state.invoice->status == InvoiceStatus::cancelled);
    renderPreview();
    renderActions();
}

// A build error comes before any PDF still held, and a missing PDF means it is being built. Needs
// a loaded invoice, because the file name is made from it; render() has checked that before
// calling.
void InvoicePrintPage::renderPreview()
{
    const InvoicePrintPageState& state = m_controller->state();
    if (state.buildError) {
        m_preview->setCurrentWidget(m_buildError);
        return;
    }
    if (!state.pdf) {
        m_preview->setCurrentWidget(m_building);
        return;
    }
    // render() runs on each state change, so the preview is replaced only when the bytes differ.
    // The first PDF builds a widget, a pass with the same bytes keeps it, and a new paper size
    // with new bytes makes another one. Without this test an unrelated change would rebuild the
    // preview and lose the reader's place in it.
    if (!m_previewWidget || m_previewBytes != state.pdf) {
        if (m_previewWidget)
            m_previewWidget->deleteLater();
        m_previewBytes = state.pdf;
        const InvoicePaperSize size = state.paperSize.value_or(InvoicePaperSize::a4);
        m_previewWidget = m_container.read(invoicePdfPreviewBuilderProvider)(
            m_preview, *state.pdf, invoicePageFormat(size, m_controller->terminalMode()),
            invoicePrintFileBase(*state.invoice));
        m_preview->addWidget(m_previewWidget);
    }
    m_preview->setCurrentWidget(m_previewWidget);
}

// Sets visibility, enabled state and wording of both strips, hidden one included, so that
// switching strips on a resize shows the right state at once. It must stay usable without an
// invoice, as a resize can call it while the page is loading.
void InvoicePrintPage::renderActions()
{
    // A resize event can arrive before the buttons exist; the pointers used below are null until
    // then.
    if (!m_wideActions)
        return;
    const InvoicePrintPageState& state = m_controller->state();
    const bool isCompact = compact();
    m_wideActions->setVisible(!isCompact);
    m_compactActions->setVisible(isCompact);
    const bool on = enabled();
    const bool canShare = state.invoice && invoiceCanShareLink(*state.invoice);
    const bool terminalReceipt = this->terminalReceipt();
    m_terminal->setVisible(terminalReceipt);
    m_terminal->setEnabled(on);
    // The page's main action, where it opens with the focus.
    m_terminal->setDefault(terminalReceipt);
    m_print->setDefault(!terminalReceipt);
    m_print->setEnabled(on);
    m_compactPrint->setEnabled(on);
    m_compactPrint->setText(terminalReceipt ? QStringLiteral("چاپ روی دستگاه")
                                            : QStringLiteral("چاپ"));
    m_save->setEnabled(on);
    // Needs an invoice that may be shared as well as a finished document; a cancelled one, for
    // example, is announced on the page as getting no link.
    m_link->setEnabled(on && canShare);
    m_thermal->setEnabled(on);
    // On the roll exactly one receipt button shows: the terminal's in terminal mode, this one
    // otherwise. On A4 and A5 neither does.
    m_thermal->setVisible(state.paperSize == InvoicePaperSize::thermal80 &&
                          !m_controller->terminalMode());
}

// Without a snack bar host around the page the text is dropped silently.
void InvoicePrintPage::showMessage(const QString& text)
{
    if (SnackBarHost* snacks = SnackBarHost::of(this))
        snacks->show(SnackBar{text});
}

// A click that comes while a job is running is dropped, not queued.
void InvoicePrintPage::run(std::function<QCoro::Task<>()> action)
{
    // Every action hands over the finished document: nothing runs without one.
    if (m_acting || !enabled())
        return;
    // A QCoro task starts running as soon as it is called, so m_acting is already set when this
    // line returns and a second click finds it set.
    runDetached(runAction(std::move(action)));
}

// The action is taken by value so that the closure lives in this coroutine's frame. The task it
// returns reads its captures, such as the page pointer, through that closure for as long as it
// runs; a reference to the caller's temporary would dangle after the first suspension.
QCoro::Task<> InvoicePrintPage::runAction(std::function<QCoro::Task<>()> action)
{
    m_acting = true;
    renderActions();
    // Taken first: the message still shows when the page has gone meanwhile.
    const QPointer<SnackBarHost> snacks = SnackBarHost::of(this);
    std::optional<QString> failure;
    try {
        co_await guarded(this, action());
    } catch (const ThermalPrinterException& refused) {
        failure = refused.message;
    } catch (...) {
        failure = kFailedText;
    }
    // Reached after success and failure alike, because the handlers above catch everything. If it
    // were skipped, the buttons would stay disabled.
    m_acting = false;
    renderActions();
    if (failure && snacks)
        snacks->show(SnackBar{*failure});
}

// Uses the PDF, the paper size and the invoice without testing them: run() has checked enabled()
// just before, and the body starts at once. The actions object is a local copy, so it lasts in the
// coroutine frame until the dialog is done. A new action that reads the state this way must also
// go through run().
void InvoicePrintPage::print()
{
    run([this]() -> QCoro::Task<> {
        const InvoicePrintPageState& state = m_controller->state();
        const InvoicePrintActions actions = m_container.read(invoicePrintActionsProvider);
        co_await actions.print(this, *state.pdf,
                               invoicePageFormat(*state.paperSize, m_controller->terminalMode()),
                               invoicePrintFileBase(*state.invoice));
    });
}

void InvoicePrintPage::printOnTerminal()
{
    run([this]() -> QCoro::Task<> {
        const InvoicePrintActions actions = m_container.read(invoicePrintActionsProvider);
        const QPointer<SnackBarHost> snacks = SnackBarHost::of(this);
        // A refusal is the terminal's answer, not a failure of the action.
        const SepPrintResult result = co_await actions.printOnTerminal(*m_controller->state().pdf);
        // The terminal's own message wins, whether it printed or not. Without one, a success shows
        // kTerminalPrintedText and a refusal shows kTerminalFailedText.
        if (snacks)
            snacks->show(SnackBar{result.message.value_or(
                result.success ? InvoicePrintActions::kTerminalPrintedText : kTerminalFailedText)});
    });
}

void InvoicePrintPage::save()
{
    run([this]() -> QCoro::Task<> {
        const InvoicePrintPageState& state = m_controller->state();
        const InvoicePrintActions actions = m_container.read(invoicePrintActionsProvider);
        // The base name has no extension, so it is added here: number 12/3 gives "invoice-12-3"
        // and then "invoice-12-3.pdf".
        co_await actions.sharePdf(this, *state.pdf,
                                  invoicePrintFileBase(*state.invoice) + QStringLiteral(".pdf"));
    });
}

void InvoicePrintPage::printThermal()
{
    // Asking for the address is not itself run as an action: the job it starts is the one
    // action, so it is not swallowed as overlapping the question.
    if (m_acting || !enabled())
        return;
    runDetached(thermalSteps());
}

// Asks for the address, stores it, then hands the sending to run(). The try block covers only the
// asking and storing: run() does not wait for the job, whose failures are reported by runAction().
QCoro::Task<> InvoicePrintPage::thermalSteps()
{
    try {
        // The shared pointer is held in the frame, so the store outlives both waits below.
        const std::shared_ptr<PreferencesStore> preferences =
            m_container.read(sharedPreferencesProvider);
        const QString remembered = preferences->getText(kThermalAddressKey).value_or(QString());
        const std::optional<QString> address =
            co_await guarded(this, askPrinterAddress(this, remembered));
        // Closing the question without an address ends here, with nothing stored and nothing sent.
        if (!address)
            co_return;
        // Stored before the job starts, so the address is offered again next time even if the
        // printing fails.
        co_await guarded(this, preferences->setText(kThermalAddressKey, *address));
        // Copied after the question is answered, so the job sends the document as it stands now
        // and a later state change cannot alter it. run() tests enabled() once more, since that
        // may have changed while the question was open.
        const QByteArray pdf = m_controller->state().pdf.value_or(QByteArray());
        const QPointer<SnackBarHost> snacks = SnackBarHost::of(this);
        run([this, pdf, address = *address, snacks]() -> QCoro::Task<> {
            const InvoicePrintActions actions = m_container.read(invoicePrintActionsProvider);
            co_await actions.printToThermalPrinter(pdf, address);
            if (snacks)
                snacks->show(SnackBar{kThermalSentText});
        });
    } catch (...) {
        showMessage(kFailedText);
    }
}

// Does not go through run(), so m_acting stays clear and the page's other actions are not blocked
// for as long as the sheet is open.
void InvoicePrintPage::openShareSheet()
{
    runDetached(shareSheetSteps());
}

QCoro::Task<> InvoicePrintPage::shareSheetSteps()
{
    const InvoicePrintPageState& state = m_controller->state();
    if (!state.invoice || !state.paperSize)
        co_return;
    try {
        // The size is fixed when the sheet opens: links made from it use this size even if the
        // page's selection changes later.
        const InvoicePaperSize size = *state.paperSize;
        // The source may be called long after this point, so it holds a guarded pointer and checks
        // it on each call instead of trusting that the controller still exists.
        QPointer<InvoicePrintController> controller = m_controller;
        InvoiceShareSheetSource source = [controller, size]() -> QCoro::Task<QByteArray> {
            if (!controller)
                throw std::runtime_error("the print page has gone");
            co_return co_await controller->pdfFor(size);
        };
        co_await guarded(
            this, openInvoiceShareSheet(this, m_container, state.invoice->id, state.invoice->number,
                                        m_controller->data().sellerName(), std::move(source)));
    } catch (...) {
        showMessage(kFailedText);
    }
}

void InvoicePrintPage::openLetterhead()
{
    // The lambda captures nothing and takes the page and router as parameters, because a coroutine
    // keeps its parameters in its frame but not the temporary closure it was called on. The shared
    // pointer keeps the router alive until the push has ended.
    runDetached(
        [](QPointer<InvoicePrintPage> page, std::shared_ptr<Router> router) -> QCoro::Task<> {
            try {
                co_await guarded(page.data(), router->push(routes::kSettingsInvoiceProfile));
            } catch (...) {
            }
        }(this, m_container.read(routerProvider)));
}

void InvoicePrintPage::openMoreSheet()
{
    runDetached(moreSheetSteps());
}

// Collects the actions that have no button of their own in the compact strip, shows them as a
// sheet and runs the chosen one after the sheet has closed.
QCoro::Task<> InvoicePrintPage::moreSheetSteps()
{
    const InvoicePrintPageState& state = m_controller->state();
    const bool on = enabled();
    const bool canShare = state.invoice && invoiceCanShareLink(*state.invoice);
    const bool thermal =
        state.paperSize == InvoicePaperSize::thermal80 && !m_controller->terminalMode();
    // Fixed as the sheet opens.
    std::vector<MoreTile> tiles;
    // Offered only when the main compact button prints on the terminal; in the other cases that
    // button already is the ordinary print.
    if (terminalReceipt())
        tiles.push_back(
            {kPrintKey, QStringLiteral("print"), QStringLiteral("چاپ با پرینتر دیگر"), on});
    tiles.insert(tiles.end(), {{kSaveKey, QStringLiteral("picture_as_pdf"),
                                QStringLiteral("ذخیره / ارسال PDF"), on},
                               {kLinkKey, QStringLiteral("link"),
                                QStringLiteral("لینک، پیامک و ایمیل"), on && canShare}});
    if (thermal)
        tiles.push_back(
            {kThermalKey, QStringLiteral("receipt"), QStringLiteral("پرینتر فیش (شبکه)"), on});
    tiles.push_back(
        {kSettingsKey, QStringLiteral("tune"), QStringLiteral("ویرایش سربرگ و ظاهر فاکتور"), true});
    try {
        const std::optional<QString> chosen = co_await guarded(
            this, showSheet<QString>(this, [tiles](ModalCloser<QString> closer) -> QWidget* {
                auto* content = new QWidget;
                content->setObjectName(QStringLiteral("invoice-print-more-sheet"));
                auto* column = new QVBoxLayout(content);
                column->setContentsMargins(8, 8, 8, 16);
                column->setSpacing(0);
                const OrvaneColorScheme& s = currentOrvaneTheme().scheme;
                for (const MoreTile& tile : tiles) {
                    auto* button = new QPushButton(tile.title, content);
                    button->setObjectName(tile.key);
                    button->setProperty("orvaneVariant", QStringLiteral("text"));
                    button->setIcon(materialIcon(tile.icon, s.onSurfaceVariant, 24));
                    // Mirrored under right to left: the tile's text starts at the right. The
                    // height goes in the same style sheet: the theme's button rule would set its
                    // own minimum over one set on the widget.
                    button->setStyleSheet(
                        QStringLiteral("text-align: left; padding: 0 16px; min-height: 56px;"));
                    button->setEnabled(tile.enabled);
                    // A tile only closes the sheet with its key; the work is started below, once
                    // the answer has come back.
                    QObject::connect(button, &QPushButton::clicked, content,
                                     [closer, key = tile.key] { closer.close(key); });
                    column->addWidget(button);
                }
                return content;
            }));
        // Dismissed without a choice.
        if (!chosen)
            co_return;
        // The tiles' enabled state dates from the opening of the sheet, so it is not relied on
        // here: print(), save() and printThermal() test enabled() again, and a choice that is no
        // longer possible does nothing.
        if (*chosen == kPrintKey)
            print();
        else if (*chosen == kSaveKey)
            save();
        else if (*chosen == kLinkKey)
            openShareSheet();
        else if (*chosen == kThermalKey)
            printThermal();
        else if (*chosen == kSettingsKey)
            openLetterhead();
    } catch (...) {
        showMessage(kFailedText);
    }
}

} // namespace orvane
