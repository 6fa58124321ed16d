/*
 * Lays out two labels beside an empty widget that reserves the switch's place, then paints the
 * switch there from the checked state. Clicks, keys and toggling come from QAbstractButton.
 * Colours are read from the current theme at each paint, while the label fonts are taken once, at
 * construction.
 */
#include "widgets/switch_row.h"

#include "widgets/theme_application.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace orvane {

namespace {

QLabel* switchRowText(const QString& text, TextRole role, QWidget* parent, bool muted)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(currentOrvaneTheme().font(role));
    if (muted)
        label->setProperty("orvaneTone", QStringLiteral("variant"));
    // Mouse events pass straight to the row, so a press on the words counts as a press on the
    // button.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

SwitchRow::SwitchRow(const QString& title, const QString& subtitle, QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(int(orvaneTokens().spaceLg));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(switchRowText(title, TextRole::bodyLarge, this, false));
    m_subtitle = switchRowText(subtitle, TextRole::bodySmall, this, true);
    texts->addWidget(m_subtitle);
    layout->addLayout(texts, 1);
    m_track = new QWidget(this);
    m_track->setFixedSize(kSwitchWidth, kSwitchHeight);
    m_track->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(m_track, 0, Qt::AlignVCenter);
    connect(this, &QAbstractButton::toggled, this, qOverload<>(&QWidget::update));
}

void SwitchRow::checkStateSet()
{
    QAbstractButton::checkStateSet();
    update();
}

void SwitchRow::setSubtitle(const QString& subtitle)
{
    // The label and the accessible description change together, so a screen reader reads out what
    // is shown.
    m_subtitle->setText(subtitle);
    setAccessibleDescription(subtitle);
}

QSize SwitchRow::sizeHint() const
{
    return layout()->sizeHint();
}

void SwitchRow::paintEvent(QPaintEvent*)
{
    const OrvaneColorScheme& s = currentOrvaneTheme().scheme;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 1-pixel inset keeps the 2-pixel outline, which is centred on its path, inside the
    // reserved place: 52 by 32 becomes 50 by 30, so the radius is 15.
    const QRectF track = QRectF(m_track->geometry()).adjusted(1, 1, -1, -1);
    const bool on = isChecked();
    const qreal radius = track.height() / 2;
    painter.setPen(on ? Qt::NoPen : QPen(s.outline, 2));
    painter.setBrush(on ? s.primary : s.surfaceContainerHighest);
    painter.drawRoundedRect(track, radius, radius);
    // The thumb sits at the end when on: the left in a right-to-left row.
    const bool atRight = on != isRightToLeft();
    // With a track 30 high the thumb is 22 across when on and 14 when off; its centre stays one
    // radius, 15, from the end it sits at.
    const qreal thumb = on ? track.height() - 8 : track.height() - 16;
    const qreal centreX = atRight ? track.right() - radius : track.left() + radius;
    painter.setPen(Qt::NoPen);
    painter.setBrush(on ? s.onPrimary : s.outline);
    painter.drawEllipse(QPointF(centreX, track.center().y()), thumb / 2, thumb / 2);
}

} // namespace orvane
