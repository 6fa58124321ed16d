/*
 * Makes the labels, badges, bars and cards of the home page. The small pieces take their theme
 * fonts when they are built, and several work out their geometry by hand in paintEvent, mirroring
 * it themselves for right-to-left pages. HomeNoticeCard is the base for notices that change: a
 * subclass supplies build(), using card() and iconColumn() to shape the content, and calls
 * render() whenever its values change, which throws the old card away and puts the new one in the
 * same layout.
 */
#include "widgets/home_card_parts.h"

#include "widgets/kit/bare_layout.h"
#include "widgets/kit/event_hook.h"
#include "widgets/kit/pill_style.h"
#include "widgets/material_icons.h"
#include "widgets/signal_colors.h"
#include "widgets/theme_application.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

QColor mutedColor()
{
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    // A theme may leave onSurfaceVariant unset; an invalid colour would otherwise reach the style
    // sheets and painters.
    return scheme.onSurfaceVariant.isValid() ? scheme.onSurfaceVariant : scheme.onSurface;
}

QLabel* homeText(const QString& text, TextRole role, const QColor& color, bool semibold,
                 QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = currentOrvaneTheme().font(role);
    if (semibold)
        font.setWeight(QFont::DemiBold);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
    return label;
}

QLabel* homeIcon(const QString& name, const QColor& color, int size, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(materialIcon(name, color, size).pixmap(size));
    label->setFixedSize(size, size);
    return label;
}

HomeCardSkeleton::HomeCardSkeleton(QWidget* parent) : SoftCard(nullptr, parent)
{
    setObjectName(kKey);
    setFixedHeight(kHeight);
    setAccessibleName(QStringLiteral("در حال بارگذاری"));
    setFocusPolicy(Qt::NoFocus);
}

void HomeCardSkeleton::paintEvent(QPaintEvent* event)
{
    SoftCard::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = currentOrvaneTheme().scheme.onSurface;
    fill.setAlphaF(0.08);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    const int inset = 16;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const auto bar = [&](int y, int w, int h) {
        // Mirrored by hand because painter coordinates do not follow the layout direction. In a
        // card 300 wide, the 96-wide bar starts at 16 left to right and at 300 - 16 - 96 = 188
        // right to left.
        const int x = rtl ? width() - inset - w : inset;
        painter.drawRoundedRect(QRectF(x, y, w, h), 4, 4);
    };
    bar(inset, 96, 14);
    bar(inset + 14 + 10, 180, 26);
    // Measured from the bottom edge: at the fixed height of 112 the three bars start at 16, 40 and
    // 84.
    bar(height() - inset - 12, 140, 12);
}

HomeCardError::HomeCardError(const QString& title, std::function<void()> retry, QWidget* parent)
    : SoftCard(nullptr, parent)
{
    setObjectName(kKey);
    auto* body = new QWidget;
    QHBoxLayout* row = bareRow(body, 12);
    row->addWidget(homeIcon(QStringLiteral("cloud_off"), mutedColor(), 22, body));
    auto* text = homeText(title + QStringLiteral(" در دسترس نیست"), TextRole::bodyMedium,
                          currentOrvaneTheme().scheme.onSurface, false, body);
    text->setWordWrap(true);
    row->addWidget(text, 1);
    auto* button = new QPushButton(QStringLiteral("تلاش مجدد"), body);
    button->setObjectName(kRetryKey);
    button->setProperty("orvaneVariant", QStringLiteral("text"));
    connect(button, &QPushButton::clicked, this, [retry = std::move(retry)] {
        // An empty function is allowed; calling one would throw, so the press then does nothing.
        if (retry)
            retry();
    });
    row->addWidget(button);
    setPadding(QMargins(16, 12, 16, 12));
    setChild(body);
}

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(text, parent), m_text(text)
{
    // Ignored, together with a minimum width of 0, lets a layout squeeze the label below its
    // text's width. Without both, a long text would push its neighbours aside and never be cut.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setToolTip(QString());
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {0, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.setFont(font());
    // Cut afresh from the whole m_text at every paint, so a widened label regains its text.
    // QLabel's own painting is bypassed.
    const QString shown = fontMetrics().elidedText(m_text, Qt::ElideRight, width());
    const Qt::Alignment align = (alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
    painter.drawText(rect(), int(align), shown);
}

ChangeBadge::ChangeBadge(const QString& text, double value, QWidget* parent)
    : QWidget(parent), m_text(text)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    // Zero falls through both comparisons and gets the muted colour.
    m_color = value > 0 ? successColor(theme) : value < 0 ? theme.scheme.error : mutedColor();
    QFont font = theme.font(TextRole::labelMedium);
    font.setWeight(QFont::DemiBold);
    setFont(font);
    setAccessibleName(text);
    const QFontMetrics metrics(font);
    // The width is padding 8, icon 14, gap 4, the text, then padding 10: a text 40 wide gives 76.
    // paintEvent repeats these numbers, so change them in both places.
    setFixedSize(8 + 14 + 4 + metrics.horizontalAdvance(text) + 10, qMax(22, metrics.height() + 6));
}

// The icon does not come from the value: the muted colour gives the dash, otherwise a leading "+"
// in the text gives the up arrow and anything else the down arrow. The text passed in must
// therefore carry a "+" for a rise.
void ChangeBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor back = m_color;
    back.setAlphaF(0.12);
    painter.setPen(Qt::NoPen);
    painter.setBrush(back);
    painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    // Written left to right whatever the page's direction: the sign stays before the digits.
    const QString icon = m_color == mutedColor()
                             ? QStringLiteral("remove")
                             : (m_text.startsWith(u'+') ? QStringLiteral("arrow_upward")
                                                        : QStringLiteral("arrow_downward"));
    const QRect iconRect(8, (height() - 14) / 2, 14, 14);
    materialIcon(icon, m_color, 14).paint(&painter, iconRect);
    painter.setPen(m_color);
    painter.setFont(font());
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.drawText(QRect(8 + 14 + 4, 0, width() - 26, height()),
                     int(Qt::AlignLeft | Qt::AlignVCenter | Qt::AlignAbsolute), m_text);
}

QLabel* countPill(const QString& text, const QColor& color, QWidget* parent)
{
    auto* pill = new QLabel(text, parent);
    pill->setFont(currentOrvaneTheme().font(TextRole::labelMedium));
    pill->setStyleSheet(pillStyleSheet(color, 0.12, 2, 11));
    pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return pill;
}

ShareBar::ShareBar(std::vector<Segment> segments, int gap, QColor empty, QWidget* parent)
    : QWidget(parent), m_gap(gap), m_empty(std::move(empty))
{
    // Dropping amounts of zero or less here keeps them from taking up a gap, and keeps m_drawn in
    // step with segmentRects().
    for (const Segment& segment : segments)
        if (segment.amount > 0)
            m_drawn.push_back(segment);
    setFixedHeight(8);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QString());
    setFocusPolicy(Qt::NoFocus);
}

std::vector<QRectF> ShareBar::segmentRects() const
{
    std::vector<QRectF> rects;
    double sum = 0;
    for (const Segment& segment : m_drawn)
        sum += segment.amount;
    // Also covers an empty list, for which size() - 1 below would wrap around.
    if (sum <= 0)
        return rects;
    // The gaps come off first and the rest is shared out. With a width of 204, a gap of 4 and
    // amounts 30 and 10, 200 is free and the segments are 150 and 50 wide. They start at 0 and 154
    // left to right, or at 54 and 0 right to left.
    const double free = width() - m_gap * double(m_drawn.size() - 1);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    double at = 0;
    for (const Segment& segment : m_drawn) {
        const double w = free * segment.amount / sum;
        const double x = rtl ? width() - at - w : at;
        rects.emplace_back(x, 0, w, height());
        at += w + m_gap;
    }
    return rects;
}

void ShareBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The segments are plain rectangles; this clip rounds the outer ends of the whole bar while
    // the edges at the gaps stay square.
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 4, 4);
    painter.setClipPath(clip);
    painter.setPen(Qt::NoPen);
    const std::vector<QRectF> rects = segmentRects();
    if (rects.empty()) {
        painter.setBrush(m_empty);
        painter.drawRect(rect());
        return;
    }
    // segmentRects() returns one rectangle per entry of m_drawn in the same order, so one index
    // serves both.
    for (std::size_t i = 0; i < rects.size(); ++i) {
        painter.setBrush(m_drawn[i].color);
        painter.drawRect(rects[i]);
    }
}

// Nothing is built yet, because a base constructor cannot reach the subclass's build(). The
// subclass has to call render() once its own members are ready.
HomeNoticeCard::HomeNoticeCard(ProviderContainer& container, const QString& key, QWidget* parent)
    : QWidget(parent), m_container(container), m_key(key), m_layout(bareColumn(this))
{
}

void HomeNoticeCard::render()
{
    if (m_card) {
        m_card->hide();
        // Later: the change may come from a press inside the old card.
        m_card->deleteLater();
        // Cleared before build() runs, so that a null result leaves no pointer to a card that is
        // about to be deleted.
        m_card = nullptr;
    }
    SoftCard* next = build();
    if (!next) {
        hide();
        return;
    }
    m_card = next;
    m_layout->addWidget(next);
    // A child made while this box is already on screen stays hidden until it is shown itself.
    next->show();
    // Undoes the hide() of an earlier render that had no card.
    show();
    onPaletteChange(this, [this] {
        if (m_card)
            render();
    });
}

SoftCard* HomeNoticeCard::card(QWidget* body, const QColor& color, const QMargins& padding)
{
    auto* made = new SoftCard(body, this);
    made->setObjectName(m_key);
    made->setColor(color);
    made->setPadding(padding);
    return made;
}

// Installs the row as the layout of `body`, which must not have one yet. The returned column
// belongs to that row and takes the width left beside the icon.
QVBoxLayout* HomeNoticeCard::iconColumn(QWidget* body, const QString& icon, const QColor& ink,
                                        int spacing)
{
    QHBoxLayout* row = bareRow(body, 12);
    row->addWidget(homeIcon(icon, ink, 24, body), 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(spacing);
    row->addLayout(column, 1);
    return column;
}

} // namespace orvane
