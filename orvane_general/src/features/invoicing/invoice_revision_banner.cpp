/*
 * Draws the strip from two wrapped labels beside an icon, on a rounded background it paints
 * itself. The first text is fixed at construction; the paid note goes through render(), which
 * takes the amount given to the constructor and the current formatter. setMoney() replaces that
 * formatter and calls render() again, so the note follows a change of unit while the amount stays
 * as it was.
 */
#include "features/invoicing/invoice_revision_banner.h"

#include "widgets/material_icons.h"
#include "widgets/theme_application.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace orvane {

QString InvoiceRevisionBanner::paidNoteOf(std::int64_t paidTotal, const MoneyFormatter& money)
{
    return QStringLiteral("مبلغ ") + money.formatWithUnit(paidTotal) +
           QStringLiteral(
               " بابت این فاکتور پرداخت شده است؛ جمع فاکتور نمی‌تواند کمتر "
               "از آن شود و طرف حساب قابل تغییر نیست.");
}

InvoiceRevisionBanner::InvoiceRevisionBanner(std::int64_t paidTotal, MoneyFormatter money,
                                             QWidget* parent)
    : QFrame(parent), m_paidTotal(paidTotal), m_money(money)
{
    setObjectName(kKey);
    const OrvaneTheme& theme = currentOrvaneTheme();
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, theme.scheme.onPrimaryContainer);
    setPalette(palette);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    auto* icon = materialIconLabel(QStringLiteral("info_outline"), theme.scheme.onPrimaryContainer,
                                   20, this);
    // The icon stays level with the first line when the texts wrap; the texts take the remaining
    // width through their stretch of 1.
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* text =
        new QLabel(QStringLiteral("این فاکتور صادر شده است. با ذخیره، سند حسابداری و "
                                  "موجودی کالای آن بازمحاسبه می‌شود."),
                   this);
    text->setObjectName(kTextKey);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setPalette(palette);
    texts->addWidget(text);
    m_paidNote = new QLabel(this);
    m_paidNote->setObjectName(kPaidNoteKey);
    // The note is set from built text, so the label must not guess at markup in it.
    m_paidNote->setTextFormat(Qt::PlainText);
    m_paidNote->setWordWrap(true);
    m_paidNote->setFont(theme.font(TextRole::bodySmall));
    m_paidNote->setPalette(palette);
    texts->addWidget(m_paidNote);
    row->addLayout(texts, 1);
    render();
}

void InvoiceRevisionBanner::setMoney(MoneyFormatter money)
{
    // An equal formatter would give the same note, so nothing is redrawn.
    if (money == m_money)
        return;
    m_money = money;
    render();
}

void InvoiceRevisionBanner::render()
{
    // Zero or a negative total hides the note and leaves its text untouched; a total of 1 already
    // shows it.
    const bool paid = m_paidTotal > 0;
    if (paid)
        m_paidNote->setText(paidNoteOf(m_paidTotal, m_money));
    m_paidNote->setVisible(paid);
}

void InvoiceRevisionBanner::paintEvent(QPaintEvent*)
{
    // The base class is not called, so only this fill lies behind the child widgets.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(currentOrvaneTheme().scheme.primaryContainer);
    p.drawRoundedRect(QRectF(rect()), 12, 12);
}

} // namespace orvane
