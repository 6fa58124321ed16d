/*
 * Lets a device sign in with a code shown on another device that is already signed in. Enter and
 * the button both lead to submit(), which cleans the text with normalizeCode() and gives it to a
 * QrClaimController. The controller answers through two signals: changed makes render() swap the
 * form for the waiting row or show an error, and signedIn makes the page leave. The back button
 * takes the same way out, through leave(), which stops the polling and then tells the owner with
 * closed().
 */
#include "features/handoff/qr_login_claim_page.h"

#include "formatting/latin_digits.h"
#include "foundation/foundation_providers.h"
#include "handoff/handoff_providers.h"
#include "widgets/form_parts.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/kit/event_hook.h"
#include "widgets/kit/form_controls.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/progress_spinner.h"
#include "widgets/text_input_filter.h"
#include "widgets/theme_application.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace orvane {
namespace {

constexpr int kColumnWidth = 420;
constexpr int kMargin = 24;

// Lets through ASCII letters and digits, the Persian digits U+06F0 to U+06F9, the Arabic-Indic
// digits U+0660 to U+0669, and the space and hyphen used as gaps. The non-Latin digits have to
// pass here because normalizeCode() converts them only afterwards; refused here, they would vanish
// from the code.
bool allowedInCode(QChar ch)
{
    const char16_t unit = ch.unicode();
    return (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z') ||
           (unit >= u'0' && unit <= u'9') || (unit >= 0x06F0 && unit <= 0x06F9) ||
           (unit >= 0x0660 && unit <= 0x0669) || unit == u' ' || unit == u'-';
}

} // namespace

QrLoginClaimPage::QrLoginClaimPage(ProviderContainer& container,
                                   std::chrono::milliseconds pollInterval, QWidget* parent)
    : QWidget(parent),
      m_claim(new QrClaimController(container.read(qrClaimSourceProvider),
                                    *container.read(clockProvider), pollInterval, this))
{
    connect(m_claim, &QrClaimController::changed, this, [this] { render(); });
    connect(m_claim, &QrClaimController::signedIn, this, [this] { leave(); });

    QVBoxLayout* page = bareColumn(this, 0);

    auto* appBar = new OrvaneSubPageAppBar(QStringLiteral("ورود با QR"), nullptr, this);
    appBar->setBackAction([this] { leave(); });
    page->addWidget(appBar);

    // The lambda fills this in by reference, so it has to run before centredScrollingColumn()
    // returns: the layout below is built on the column at once.
    QWidget* column = nullptr;
    page->addWidget(centredScrollingColumn(
                        kColumnWidth, kMargin, false,
                        [&column](QWidget* parent) { return column = new QWidget(parent); }, this),
                    1);

    QVBoxLayout* layout = bareColumn(column, 16);

    auto* intro = new QLabel(
        QStringLiteral(
            "در دستگاهی که قبلاً وارد شده‌اید، «دانلود و نسخه‌ها ← نمایش "
            "کد ورود» را باز "
            "کنید. بعد کد را اینجا اسکن یا وارد کنید."),
        column);
    intro->setTextFormat(Qt::PlainText);
    intro->setWordWrap(true);
    intro->setAlignment(Qt::AlignCenter);
    intro->setFont(currentOrvaneTheme().font(TextRole::bodyLarge));
    layout->addWidget(intro);

    m_waitingRow = new QWidget(column);
    m_waitingRow->setObjectName(kWaitingKey);
    auto* waiting = new QVBoxLayout(m_waitingRow);
    waiting->setContentsMargins(0, 8, 0, 8);
    waiting->setSpacing(12);
    waiting->addWidget(new ProgressSpinner(36, m_waitingRow), 0, Qt::AlignHCenter);
    auto* waitingText = new QLabel(QStringLiteral("منتظر تأیید در دستگاه دیگر…"), m_waitingRow);
    waitingText->setAlignment(Qt::AlignCenter);
    waitingText->setProperty("orvaneTone", QStringLiteral("variant"));
    waiting->addWidget(waitingText);
    layout->addWidget(m_waitingRow);

    m_form = new QWidget(column);
    QVBoxLayout* form = bareColumn(m_form, 8);
    m_code = addCaptionedField(form, QStringLiteral("کد ورود"), kCodeKey, m_form,
                               FieldDirection::leftToRight);
    m_code->setAlignment(Qt::AlignCenter);
    // These hints only steer an on-screen keyboard; what the field accepts is decided by the
    // filters below.
    m_code->setInputMethodHints(Qt::ImhPreferUppercase | Qt::ImhNoPredictiveText |
                                Qt::ImhNoAutoUppercase);
    QFont codeFont = currentOrvaneTheme().font(TextRole::titleMedium);
    codeFont.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    m_code->setFont(codeFont);
    // normalizeCode() applies the same character test and the same length limit to text that does
    // not come from the field. Change the rules in both places, or typed and scanned codes will be
    // treated differently.
    installInputFilters(m_code,
                        {allowCharacters(allowedInCode), upperCase(), maxLength(kMaxCodeLength)});
    connect(m_code, &QLineEdit::returnPressed, this, [this] { submit(m_code->text()); });
    form->addSpacing(8);
    m_submit = new QPushButton(QStringLiteral("ادامه"), m_form);
    m_submit->setObjectName(kSubmitKey);
    m_submit->setCursor(Qt::PointingHandCursor);
    m_submit->setFixedHeight(BusyRow::kHeight);
    connect(m_submit, &QPushButton::clicked, this, [this] { submit(m_code->text()); });
    form->addWidget(m_submit);
    layout->addWidget(m_form);

    m_errorLine = errorLine(column, Qt::AlignCenter);
    m_errorLine->setObjectName(kErrorKey);
    layout->addWidget(m_errorLine);

    // Hides either the waiting row or the form before the page is first shown; until this call
    // neither has been hidden.
    render();
    onPaletteChange(this, [this] { paintErrorLine(m_errorLine); });
}

// For example, "ab-12 " followed by the Persian digits 3 and 4 passes the filter whole if it fits
// the limit, becomes "ab-12 34", then "ab1234" and at last "AB1234". The limit is applied before
// the gaps are removed, so spaces and hyphens use up room as well, and anything beyond it is cut
// off. Text without an allowed character gives an empty string.
QString QrLoginClaimPage::normalizeCode(const QString& text)
{
    // A scanned code goes through what the field lets through, as if typed.
    QString typed;
    for (const QChar ch : text)
        if (allowedInCode(ch) && typed.size() < kMaxCodeLength)
            typed.append(ch);
    // Static, so the pattern is built once, on the first call.
    static const QRegularExpression kGaps(QStringLiteral("[\\s-]+"));
    return toLatinDigits(typed).remove(kGaps).toUpper();
}

// Takes raw text, so callers need not clean it. Nothing is refused here: an empty code goes to the
// controller too.
void QrLoginClaimPage::submit(const QString& text)
{
    m_claim->submit(normalizeCode(text));
}

void QrLoginClaimPage::leave()
{
    // Polling ends now, not when the owner gets round to deleting the page.
    m_claim->stop();
    // Comes last because a slot may delete the page; no member is touched after it.
    emit closed();
}

void QrLoginClaimPage::render()
{
    const QrClaimState& state = m_claim->state();
    m_waitingRow->setVisible(state.waiting);
    // Hiding the form does not clear the field, so the code is still there to correct if the
    // waiting ends without a sign-in.
    m_form->setVisible(!state.waiting);
    // The error line lies outside both the form and the waiting row, so it can show beside either;
    // a state without an error empties it.
    setErrorText(m_errorLine, state.error.value_or(QString()));
}

} // namespace orvane
