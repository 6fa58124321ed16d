/*
 * Builds and replaces an error-coloured card that lists payments, leaving it to a subclass's
 * render() to decide what goes in. The steps depend on each other: beginCard() makes a body
 * without a parent, addPayment() and textButton() fill it, and showCard() wraps it and records it
 * in m_card. Since showCard() overwrites m_card without looking at it, dropCard() has to come
 * first whenever a card is already up.
 */
#include "features/treasury/unresolved_payment_frame.h"

#include "widgets/home_card_parts.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/kit/event_hook.h"
#include "widgets/soft_card.h"
#include "widgets/theme_application.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

UnresolvedPaymentFrame::UnresolvedPaymentFrame(QString key, QWidget* parent)
    : QWidget(parent), m_key(std::move(key)), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Colours are fixed when a card is built, so a new palette needs a rebuild. With no card up
    // there is nothing to recolour, and render() is left alone.
    onPaletteChange(this, [this] {
        if (m_card)
            render();
    });
}

void UnresolvedPaymentFrame::dropCard()
{
    if (!m_card)
        return;
    // deleteLater() waits for the event loop, so without hiding it now the old card would stay
    // visible beside its replacement.
    m_card->hide();
    m_card->deleteLater();
    m_card = nullptr;
}

UnresolvedPaymentFrame::Card UnresolvedPaymentFrame::beginCard(const QString& explanation) const
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    Card card;
    card.ink = theme.scheme.onErrorContainer;
    card.body = new QWidget;
    card.row = bareRow(card.body, 12);
    card.row->addWidget(
        homeIcon(QStringLiteral("error_outline"), theme.scheme.error, 24, card.body), 0,
        Qt::AlignTop);
    card.column = new QVBoxLayout;
    card.column->setSpacing(6);
    auto* title =
        homeText(QStringLiteral("نتیجه‌ی یک پرداخت کارتی معلوم نیست"),
                 TextRole::titleSmall, card.ink, true, card.body);
    title->setWordWrap(true);
    card.column->addWidget(title);
    auto* text = homeText(explanation, TextRole::bodySmall, card.ink, false, card.body);
    text->setWordWrap(true);
    card.column->addWidget(text);
    return card;
}

QHBoxLayout* UnresolvedPaymentFrame::addPayment(Card& card, const QString& line)
{
    card.column->addWidget(homeText(line, TextRole::bodyMedium, card.ink, true, card.body));
    auto* actions = new QHBoxLayout;
    actions->setSpacing(4);
    card.column->addLayout(actions);
    return actions;
}

QPushButton* UnresolvedPaymentFrame::textButton(const QString& label, const QString& key,
                                                const Card& card)
{
    auto* button = new QPushButton(label, card.body);
    button->setObjectName(key);
    button->setProperty("orvaneVariant", QStringLiteral("text"));
    return button;
}

void UnresolvedPaymentFrame::showCard(const Card& card)
{
    // The column hangs loose until this point; stretch 1 gives it the width left beside the icon.
    card.row->addLayout(card.column, 1);
    auto* frame = new SoftCard(card.body, this);
    frame->setObjectName(m_key);
    frame->setColor(currentOrvaneTheme().scheme.errorContainer);
    frame->setPadding(QMargins(16, 12, 16, 12));
    m_card = frame;
    m_layout->addWidget(frame);
    // A child made while this box is already on screen stays hidden until it is shown itself.
    frame->show();
    show();
}

} // namespace orvane
