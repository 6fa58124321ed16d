/*
 * Keeps two barcode widgets whose look is redrawn from their members by a render() of their own.
 * The list field sends the typed text through addBarcodeTo, stores the list and error that come
 * back, tells the owner, then redraws. The scan field hands a normalised code to a coroutine,
 * stays busy until the owner's answer arrives, and then shows that answer with an optional action,
 * whose result replaces it in turn. State is changed first and render() is called after, so a new
 * member that affects the look has to be read there.
 */
#include "widgets/barcode_fields.h"

#include "catalog/barcode.h"
#include "formatting/latin_digits.h"
#include "platform/async/guarded.h"
#include "platform/ui/detached.h"
#include "platform/ui/focus_return.h"
#include "widgets/flow_layout.h"
#include "widgets/form_parts.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/layout_clearing.h"
#include "widgets/material_icons.h"
#include "widgets/progress_spinner.h"
#include "widgets/text_input_filter.h"
#include "widgets/theme_application.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

// Builds one bordered chip for a code. The chip only reports the click through onRemove; it
// changes neither the list nor itself, since BarcodeListField::render() replaces the chips after a
// removal.
QWidget* barcodeChip(const QString& code, std::function<void()> onRemove, QWidget* parent)
{
    const OrvaneColorScheme& s = currentOrvaneTheme().scheme;
    auto* chip = new QWidget(parent);
    chip->setObjectName(BarcodeListField::chipKey(code));
    chip->setAttribute(Qt::WA_StyledBackground);
    // The selector names this one widget, so the border does not spread to the label and button
    // inside it.
    chip->setStyleSheet(QStringLiteral("QWidget#%1 { border: 1px solid %2; border-radius: 8px; }")
                            .arg(chip->objectName(), s.outlineVariant.name()));
    auto* row = new QHBoxLayout(chip);
    // The same room at both ends: a layout's margins do not turn with the direction, and the code
    // starts at the right in right to left.
    row->setContentsMargins(10, 2, 10, 2);
    row->setSpacing(4);
    auto* text = new QLabel(code, chip);
    // Keeps the characters of a code in reading order even when the page around it runs right to
    // left.
    text->setLayoutDirection(Qt::LeftToRight);
    // QLabel otherwise guesses the format, and a code that looks like markup would be rendered
    // instead of shown as it is.
    text->setTextFormat(Qt::PlainText);
    text->setFont(currentOrvaneTheme().font(TextRole::labelLarge));
    row->addWidget(text);
    auto* remove = new QToolButton(chip);
    remove->setObjectName(QStringLiteral("product-form-barcode-remove"));
    remove->setIcon(materialIcon(QStringLiteral("cancel"), s.onSurfaceVariant, 18));
    remove->setIconSize(QSize(18, 18));
    remove->setToolTip(QStringLiteral("حذف بارکد"));
    remove->setAccessibleName(remove->toolTip());
    remove->setAutoRaise(true);
    // With the chip as context object the connection ends when the chip is destroyed.
    QObject::connect(remove, &QToolButton::clicked, chip, [onRemove] { onRemove(); });
    row->addWidget(remove);
    return chip;
}

InputFilter dropBarcodeWhiteSpace()
{
    // The predicate names the characters to keep. isSpace() also covers tabs and no-break spaces,
    // which pasted text may carry.
    return allowCharacters([](QChar c) { return !c.isSpace(); });
}

} // namespace

// ---- BarcodeListField ----

QString BarcodeListField::chipKey(const QString& code)
{
    return QStringLiteral("product-form-barcode-") + code;
}

// Takes the initial list as it stands: it does not pass through addBarcodeTo, and onChanged is not
// called for it. onChanged may be empty, as it is tested before each call.
BarcodeListField::BarcodeListField(QStringList initial,
                                   std::function<void(const QStringList&)> onChanged,
                                   QWidget* parent)
    : QWidget(parent), m_barcodes(std::move(initial)), m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("product-form-barcodes"));
    const OrvaneTheme& theme = currentOrvaneTheme();
    QVBoxLayout* column = bareColumn(this, 6);
    const QString label = QStringLiteral("بارکد (اختیاری)");
    column->addWidget(fieldCaption(label, this));
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    m_field = new QLineEdit(this);
    m_field->setObjectName(kFieldKey);
    m_field->setAccessibleName(label);
    m_field->setLayoutDirection(Qt::LeftToRight);
    // AlignAbsolute keeps left meaning left; without it Qt swaps left and right in a right-to-left
    // layout.
    m_field->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    m_field->addAction(materialIcon(QStringLiteral("qr_code"), theme.scheme.onSurfaceVariant, 20),
                       QLineEdit::LeadingPosition);
    installInputFilters(m_field, {latinDigitsInputFormatter, dropBarcodeWhiteSpace()});
    row->addWidget(m_field, 1);
    auto* add = new QToolButton(this);
    add->setObjectName(kAddKey);
    add->setIcon(materialIcon(QStringLiteral("add"), theme.scheme.primary, 22));
    add->setIconSize(QSize(22, 22));
    add->setToolTip(QStringLiteral("افزودن بارکد"));
    add->setAccessibleName(add->toolTip());
    add->setAutoRaise(true);
    row->addWidget(add);
    column->addLayout(row);
    m_errorLine = errorLine(this, Qt::AlignLeading);
    m_errorLine->setObjectName(kErrorKey);
    column->addWidget(m_errorLine);
    auto* hint = new QLabel(QStringLiteral("با بارکدخوان یا دوربین وارد کنید؛ هر کالا چند بارکد "
                                           "می‌تواند داشته باشد."),
                            this);
    hint->setWordWrap(true);
    hint->setProperty("orvaneTone", QStringLiteral("variant"));
    hint->setFont(theme.font(TextRole::bodySmall));
    column->addWidget(hint);
    m_chips = new QWidget(this);
    // The layout belongs to m_chips and is fetched again in render() through m_chips->layout(), so
    // no member holds it.
    new FlowLayout(m_chips, 8, 4, FlowLayout::Hint::widestItem);
    column->addWidget(m_chips);

    connect(m_field, &QLineEdit::returnPressed, this, [this] { addTyped(); });
    connect(add, &QToolButton::clicked, this, [this] { addTyped(); });
    // Comes last because render() uses m_field, m_errorLine and m_chips, which must all exist by
    // then.
    render();
}

// The message stays until the next addTyped(), remove() or showError() replaces or clears it. The
// list is untouched and the owner is not called.
void BarcodeListField::showError(const QString& message)
{
    m_error = message;
    render();
}

// Reads two separate results from addBarcodeTo. An error keeps the text in the field so it can be
// corrected, while no error clears it. The list is replaced and the owner told only when `changed`
// is set, so an accepted entry that changes nothing just empties the field.
void BarcodeListField::addTyped()
{
    const BarcodeListAdd outcome = addBarcodeTo(m_barcodes, m_field->text());
    // Assigned on every attempt, so a message from an earlier one disappears as soon as an entry
    // succeeds.
    m_error = outcome.error;
    if (!outcome.error)
        m_field->clear();
    if (outcome.changed) {
        m_barcodes = outcome.barcodes;
        // Called once the new list is stored, so an owner that reads barcodes() from the callback
        // sees the same list it was passed.
        if (m_onChanged)
            m_onChanged(m_barcodes);
    }
    render();
}

// Drops every entry equal to the code and clears any error. The owner is called even if the code
// was not in the list.
void BarcodeListField::remove(const QString& code)
{
    m_barcodes.removeAll(code);
    m_error.reset();
    if (m_onChanged)
        m_onChanged(m_barcodes);
    render();
}

// Rebuilds all chips from m_barcodes instead of patching them, so a pointer to a chip must not be
// kept across a change.
void BarcodeListField::render()
{
    setErrorText(m_errorLine, m_error.value_or(QString()));
    m_field->setProperty("orvaneError", m_error.has_value());
    QLayout* chips = m_chips->layout();
    clearLayout(chips);
    for (const QString& code : std::as_const(m_barcodes)) {
        // The code is captured by copy: the loop's reference points into m_barcodes, which later
        // changes may reallocate, while the click comes long after the loop.
        QWidget* chip = barcodeChip(
            code, [this, code] { remove(code); }, m_chips);
        chips->addWidget(chip);
        // A chip made while the field is already on screen starts hidden; this shows it in the
        // same pass.
        chip->show();
    }
    // An empty list hides the chip area and drops its 2 pixel top margin, so it leaves no gap
    // under the hint.
    m_chips->setVisible(!m_barcodes.isEmpty());
    m_chips->setContentsMargins(0, m_barcodes.isEmpty() ? 0 : 2, 0, 0);
}

// ---- BarcodeScanField ----

BarcodeScanField::BarcodeScanField(Submit onSubmit, bool autofocus, QWidget* parent)
    : QWidget(parent), m_onSubmit(std::move(onSubmit)), m_autofocus(autofocus)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    QVBoxLayout* column = bareColumn(this, 6);
    const QString label = QStringLiteral("اسکن بارکد");
    column->addWidget(fieldCaption(label, this));
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    m_field = new QLineEdit(this);
    m_field->setObjectName(kFieldKey);
    m_field->setAccessibleName(label);
    m_field->setLayoutDirection(Qt::LeftToRight);
    m_field->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    m_field->addAction(
        materialIcon(QStringLiteral("barcode_reader"), theme.scheme.onSurfaceVariant, 20),
        QLineEdit::LeadingPosition);
    // Only the digits are converted during typing; the rest of the clean-up waits for
    // normalizeBarcode() in submit().
    installInputFilters(m_field, {latinDigitsInputFormatter});
    row->addWidget(m_field, 1);
    m_spinner = new ProgressSpinner(20, this);
    m_spinner->setObjectName(kBusyKey);
    row->addWidget(m_spinner);
    column->addLayout(row);

    m_feedbackRow = new QWidget(this);
    m_feedbackRow->setAccessibleDescription(QStringLiteral("live"));
    QHBoxLayout* feedback = bareRow(m_feedbackRow, 8);
    m_feedbackIcon = new QLabel(m_feedbackRow);
    feedback->addWidget(m_feedbackIcon);
    m_feedbackText = new QLabel(m_feedbackRow);
    m_feedbackText->setObjectName(kFeedbackKey);
    m_feedbackText->setWordWrap(true);
    feedback->addWidget(m_feedbackText, 1);
    m_action = new QPushButton(m_feedbackRow);
    m_action->setObjectName(kActionKey);
    m_action->setProperty("orvaneVariant", QStringLiteral("text"));
    feedback->addWidget(m_action);
    column->addWidget(m_feedbackRow);

    connect(m_field, &QLineEdit::returnPressed, this, [this] { submit(); });
    // A slot cannot await, so the coroutine is started detached and reports back through
    // m_feedback.
    connect(m_action, &QPushButton::clicked, this, [this] { runDetached(runAction()); });
    // With m_busy false and no feedback yet, this first call hides the spinner and the feedback
    // row.
    render();
}

// Takes the focus on the first showing only. The flag is set before focusing, so coming back to
// the page later leaves the focus where it is.
void BarcodeScanField::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_autofocus && !m_focusedOnce) {
        m_focusedOnce = true;
        // In view, as a page's opening field: a form may hold it below its fold.
        focusOpening(m_field);
    }
}

// Starts the handling of one code at a time. The field stays enabled meanwhile, so the next code
// can already be typed, but it needs its own Enter once the first is done. Earlier feedback stays
// visible until the new answer replaces it.
void BarcodeScanField::submit()
{
    const QString code = normalizeBarcode(m_field->text());
    // An empty code, or one while another is being handled, only brings the focus back; the
    // text waits in the field.
    if (code.isEmpty() || m_busy) {
        m_field->setFocus();
        return;
    }
    m_field->clear();
    // Must be set before handle() is called: a QCoro task runs at once up to its first suspension,
    // so an immediate answer resets m_busy inside that call, and setting it afterwards would leave
    // the field busy for good.
    m_busy = true;
    render();
    runDetached(handle(code));
}

// Takes the code by value so that the coroutine's frame owns it after submit() has returned.
QCoro::Task<> BarcodeScanField::handle(QString code)
{
    std::optional<BarcodeFeedback> answer;
    try {
        answer = co_await guarded(this, m_onSubmit(std::move(code)));
    } catch (...) {
        // The owner answers every outcome itself; a failure of its own clears the row.
    }
    // Placed after the try block, so a failed submission frees the field just as an answered one
    // does. With no answer the optional is empty, and render() hides the row.
    m_busy = false;
    m_feedback = std::move(answer);
    render();
    m_field->setFocus();
}

// Runs the action of the current feedback and puts its answer in that feedback's place; no action,
// no answer or a failure clears the row. m_busy is left alone, so the spinner does not show for an
// action.
QCoro::Task<> BarcodeScanField::runAction()
{
    std::optional<BarcodeFeedback> answer;
    if (m_feedback && m_feedback->action) {
        // Copied into the coroutine's frame because m_feedback may be replaced while the action is
        // awaited. If the action is a coroutine lambda, its captures live in this function object
        // and must outlast the wait.
        auto action = m_feedback->action;
        try {
            answer = co_await guarded(this, action());
        } catch (...) {
            // As with a submission: nothing to show.
        }
    }
    m_feedback = std::move(answer);
    render();
    m_field->setFocus();
}

void BarcodeScanField::render()
{
    const OrvaneColorScheme& s = currentOrvaneTheme().scheme;
    m_spinner->setVisible(m_busy);
    m_feedbackRow->setVisible(m_feedback.has_value());
    // The row is hidden now, so its old icon and text can stay until the next feedback overwrites
    // them.
    if (!m_feedback)
        return;
    const bool success = m_feedback->success;
    m_feedbackIcon->setPixmap(
        materialIcon(success ? QStringLiteral("check_circle") : QStringLiteral("error_outline"),
                     success ? s.primary : s.error, 18)
            .pixmap(18, 18));
    m_feedbackText->setText(m_feedback->message);
    // The empty sheet matters after a failure: it removes the error colour that the previous
    // message left on the same label.
    m_feedbackText->setStyleSheet(success ? QString()
                                          : QStringLiteral("color: %1;").arg(s.error.name()));
    // The label alone decides whether the button shows; runAction() checks the action itself.
    const bool hasAction = m_feedback->actionLabel.has_value();
    m_action->setVisible(hasAction);
    if (hasAction)
        m_action->setText(*m_feedback->actionLabel);
    // Sent after setText(), so that a screen reader asking for the label's name gets the new
    // message.
    QAccessibleEvent changed(m_feedbackText, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

} // namespace orvane
