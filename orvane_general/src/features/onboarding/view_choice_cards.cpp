/*
 * Draws two tappable cards for choosing an app view and keeps the mark on the current one. A tap
 * travels from a card to the callback given to ViewChoiceCards and changes nothing on screen by
 * itself: the owner answers by calling setCurrent, which tells both cards whether they are
 * current. Each card then redraws its icon, mark, tint and accessible text in refresh, while
 * paintEvent adds the border. A palette change takes the same path through refresh.
 */
#include "features/onboarding/view_choice_cards.h"

#include "widgets/kit/bare_layout.h"
#include "widgets/kit/event_hook.h"
#include "widgets/material_icons.h"
#include "widgets/theme_application.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace orvane {
namespace {

constexpr int kChoiceIconSize = 32;
constexpr int kMarkSize = 24;
constexpr int kBorder = 2;
constexpr int kRadius = 16;

QString iconOf(AppView view)
{
    // Any view other than business gets the calculator icon, so a further view would need its own
    // case here.
    return view == AppView::business ? QStringLiteral("storefront") : QStringLiteral("calculate");
}

} // namespace

ViewChoiceCard::ViewChoiceCard(AppView view, QWidget* parent)
    : SoftCard(nullptr, parent), m_view(view)
{
    setObjectName(ViewChoiceCards::cardKey(view));
    auto* content = new QWidget;
    m_icon = new QLabel(content);
    m_icon->setFixedSize(kChoiceIconSize, kChoiceIconSize);
    const auto [row, texts] =
        leadingRow(content, QMargins(), m_icon, Qt::AlignVCenter, int(orvaneTokens().spaceLg));
    auto* label = new QLabel(appViewLabel(view), content);
    label->setFont(currentOrvaneTheme().font(TextRole::titleMedium));
    texts->addWidget(label);
    auto* description = new QLabel(appViewDescription(view), content);
    description->setWordWrap(true);
    description->setFont(currentOrvaneTheme().font(TextRole::bodySmall));
    description->setProperty("orvaneTone", QStringLiteral("variant"));
    // Takes the width the row leaves it and wraps there, rather than asking for its own.
    description->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(description);

    m_mark = new QLabel(content);
    m_mark->setFixedSize(kMarkSize, kMarkSize);
    row->addWidget(m_mark, 0, Qt::AlignVCenter);
    setChild(content);
    setPadding(QMargins(16, 14, 16, 14));
    setFlat(true);
    setAccessibleName(appViewLabel(view) + QStringLiteral(". ") + appViewDescription(view));
    refresh();
    // The icons are pixmaps painted in a fixed scheme colour, so they would keep the old theme's
    // colours if they were not made again here.
    onPaletteChange(this, [this] { refresh(); });
}

void ViewChoiceCard::setCurrent(bool current)
{
    if (m_current == current)
        return;
    m_current = current;
    refresh();
}

void ViewChoiceCard::refresh()
{
    const OrvaneColorScheme& s = currentOrvaneTheme().scheme;
    m_icon->setPixmap(
        materialIcon(iconOf(m_view), s.primary, kChoiceIconSize).pixmap(kChoiceIconSize));
    m_mark->setPixmap(materialIcon(m_current ? QStringLiteral("check_circle")
                                             : QStringLiteral("radio_button_unchecked"),
                                   m_current ? s.primary : s.outline, kMarkSize)
                          .pixmap(kMarkSize));
    // The current card is tinted with the primary colour over the card's own.
    if (m_current) {
        QColor tint = s.primary;
        tint.setAlphaF(0.08);
        const QColor base = currentOrvaneTheme().scheme.surfaceContainerHighest;
        // An opaque mix of 92 parts card colour and 8 parts primary, per channel: a base of 0.90
        // and a primary of 0.40 give 0.828 + 0.032 = 0.86.
        setColor(QColor::fromRgbF(base.redF() * 0.92 + tint.redF() * 0.08,
                                  base.greenF() * 0.92 + tint.greenF() * 0.08,
                                  base.blueF() * 0.92 + tint.blueF() * 0.08));
    } else {
        // Without this, a card that has just stopped being current would keep its tint.
        setColor(std::nullopt);
    }
    setProperty("orvaneSelected", m_current);
    // Screen readers get the choice in words, since the border, tint and mark are purely visual.
    setAccessibleDescription(m_current ? QStringLiteral("انتخاب‌شده") : QString());
    update();
}

void ViewChoiceCard::paintEvent(QPaintEvent* event)
{
    SoftCard::paintEvent(event);
    if (!m_current)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(currentOrvaneTheme().scheme.primary, kBorder));
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so a 2 pixel border needs the path 1 pixel inside the edge;
    // otherwise its outer half would be cut off by the widget's bounds.
    const qreal inset = kBorder / 2.0;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), kRadius,
                            kRadius);
}

ViewChoiceCards::ViewChoiceCards(AppView current, std::function<void(AppView)> changed,
                                 QWidget* parent)
    : QWidget(parent), m_current(current)
{
    QVBoxLayout* column = bareColumn(this, 12);
    m_business = new ViewChoiceCard(AppView::business, this);
    m_accounting = new ViewChoiceCard(AppView::accounting, this);
    for (ViewChoiceCard* card : {m_business, m_accounting}) {
        // Each card holds its own copy of the callback and its own view; an empty callback makes
        // the tap do nothing.
        card->setOnTap([changed, view = card->view()] {
            if (changed)
                changed(view);
        });
        column->addWidget(card);
    }
    // Cards start out not current, so this marks the matching one, while the other returns early
    // from its setCurrent.
    setCurrent(current);
}

void ViewChoiceCards::setCurrent(AppView view)
{
    m_current = view;
    m_business->setCurrent(view == AppView::business);
    m_accounting->setCurrent(view == AppView::accounting);
}

} // namespace orvane
