/*
 * Draws the box that names the invoice a return comes from and, when allowed, starts the picking
 * of another. The constructor builds the labels and the optional button, then lets refresh() write
 * every text that depends on the form. pickOriginal() goes step by step: it needs a party, awaits
 * the picker, then awaits the form's fill, and stops at the first step that gives nothing. The
 * original itself lives in the form controller and is not copied here, so the texts are only as
 * fresh as the last refresh().
 */
#include "features/invoicing/invoice_original_section.h"

#include "features/invoicing/purchase_pickers.h"
#include "formatting/jalali_format.h"
#include "invoicing/invoice_form_controller.h"
#include "invoicing/invoicing_providers.h"
#include "platform/async/guarded.h"
#include "platform/ui/detached.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/material_icons.h"
#include "widgets/theme_application.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace orvane {

// A purchase return whose original has number 52 and no valid date reads as the purchase label,
// the word for number and 52, with no date part. Each type other than purchaseReturn gets the sale
// label.
QString InvoiceOriginalSection::titleOf(InvoiceType returnType,
                                        const std::optional<InvoiceOriginalRef>& original)
{
    if (!original)
        return QStringLiteral("بدون فاکتور اصلی");
    const QString label = returnType == InvoiceType::purchaseReturn ? QStringLiteral("فاکتور خرید")
                                                                    : QStringLiteral("فاکتور فروش");
    // A missing number and an empty one are treated alike, so the title does not break off after
    // the word for number.
    const QString number =
        original->number && !original->number->isEmpty() ? *original->number : QStringLiteral("-");
    QString title = label + QStringLiteral(" شماره ") + number;
    // A reference read without its date still names the invoice.
    if (original->date.isValid())
        title += QStringLiteral(" · ") + formatJalali(original->date.date());
    return title;
}

QString InvoiceOriginalSection::partyFirstText(InvoiceType returnType)
{
    return QStringLiteral("ابتدا ") + partyLabel(returnType) + QStringLiteral(" را انتخاب کنید.");
}

InvoiceOriginalSection::InvoiceOriginalSection(ProviderContainer& container,
                                               InvoiceFormController& form, bool pickable,
                                               std::function<void(const QString&)> showError,
                                               QWidget* parent)
    : QFrame(parent), m_container(container), m_form(form), m_showError(std::move(showError))
{
    setObjectName(kKey);
    const OrvaneTheme& theme = currentOrvaneTheme();
    const auto [row, texts] = leadingRow(
        this, QMargins(12, 10, 8, 10),
        materialIconLabel(QStringLiteral("assignment_return"), theme.scheme.primary, 24, this),
        Qt::AlignTop);
    m_title = new QLabel(this);
    m_title->setObjectName(kTitleKey);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    m_title->setFont(theme.font(TextRole::titleSmall));
    texts->addWidget(m_title);
    m_explanation = new QLabel(this);
    m_explanation->setObjectName(kExplanationKey);
    m_explanation->setTextFormat(Qt::PlainText);
    m_explanation->setWordWrap(true);
    m_explanation->setFont(theme.font(TextRole::bodySmall));
    m_explanation->setProperty("orvaneTone", QStringLiteral("variant"));
    texts->addWidget(m_explanation);

    // Without `pickable` the button is not made and m_pick stays null, which is why refresh()
    // tests it before setting its text.
    if (pickable) {
        m_pick = new QPushButton(this);
        m_pick->setObjectName(kPickKey);
        m_pick->setProperty("orvaneVariant", QStringLiteral("text"));
        m_pick->setCursor(Qt::PointingHandCursor);
        connect(m_pick, &QPushButton::clicked, this, [this] { runDetached(pickOriginal()); });
        row->addWidget(m_pick, 0, Qt::AlignVCenter);
    }
    refresh();
}

void InvoiceOriginalSection::refresh()
{
    const std::optional<InvoiceOriginalRef>& original = m_form.state().original;
    const QString title = titleOf(m_form.invoiceType(), original);
    if (m_title->text() != title)
        m_title->setText(title);
    m_explanation->setText(
        original
            ? QStringLiteral(
                  "کالاها و قیمت‌ها از همین فاکتور آمده‌اند؛ تعداد هر "
                  "کالا حداکثر به اندازه‌ی مانده‌ی قابل برگشت "
                  "است.")
            : QStringLiteral(
                  "قیمت و تعداد را خودتان وارد می‌کنید. برای پر شدن "
                  "خودکار، فاکتور اصلی را انتخاب کنید."));
    if (m_pick)
        m_pick->setText(original ? QStringLiteral("تغییر") : QStringLiteral("انتخاب فاکتور"));
}

QCoro::Task<> InvoiceOriginalSection::pickOriginal()
{
    const InvoiceType returnType = m_form.invoiceType();
    // This refers into the form's live state, so it is used only up to the first co_await;
    // afterwards the form may have changed.
    const std::optional<Party>& party = m_form.state().party;
    if (!party) {
        m_showError(partyFirstText(returnType));
        co_return;
    }
    const std::optional<Invoice> picked = co_await guarded(
        this, showOriginalInvoicePicker(
                  this, m_container, OriginalInvoicePicker::originalTypeOf(returnType), party->id));
    if (!picked)
        co_return;
    // Everything is read before anything is written: a failed fill leaves the form as it was.
    const std::optional<QString> failure = co_await guarded(this, m_form.fillFromOriginal(*picked));
    // A value here is the text of a failure. After a successful fill nothing is redrawn from this
    // method; the new title appears with the next refresh().
    if (failure)
        m_showError(*failure);
}

void InvoiceOriginalSection::paintEvent(QPaintEvent*)
{
    // A box in a faint tint of the primary colour, as the other boxes of the form are.
    const OrvaneTheme& theme = currentOrvaneTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor tint = theme.scheme.primary;
    tint.setAlphaF(0.06);
    QColor edge = theme.scheme.primary;
    edge.setAlphaF(0.24);
    p.setPen(QPen(edge, 1));
    p.setBrush(tint);
    // A pen one pixel wide is centred on its path, so the half pixel inset keeps the border inside
    // the widget: at 200 by 80 the path runs from 0.5 to 199.5 and from 0.5 to 79.5.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

} // namespace orvane
