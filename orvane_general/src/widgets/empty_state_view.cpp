/*
 * Shows an icon in a filled circle, a centred message and, when asked for, an action button, all
 * in a column that scrolls if it does not fit. beginStateColumn() builds the column down to the
 * message, the caller may add widgets below it, and finishStateColumn() closes it, in that order.
 * Colours are looked up while painting and the font is set again on a palette change, so a theme
 * switch needs no rebuilding.
 */
#include "widgets/empty_state_view.h"

#include "widgets/kit/event_hook.h"
#include "widgets/material_icons.h"
#include "widgets/theme_application.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {
namespace {

constexpr int kEmptyStateViewIconSize = 40;
constexpr int kIconPadding = 20;

} // namespace

IconCircle::IconCircle(QString iconName, Tone tone, int iconSize, int padding, QWidget* parent)
    : QWidget(parent), m_iconName(std::move(iconName)), m_tone(tone), m_iconSize(iconSize),
      m_padding(padding)
{
    setFixedSize(sizeHint());
    onPaletteChange(this, [this] { update(); });
}

// Paired with iconColor(): a new tone has to be handled in both, or the icon and its circle stop
// matching.
QColor IconCircle::fillColor() const
{
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    return m_tone == Tone::error ? scheme.errorContainer : scheme.surfaceContainerHighest;
}

QColor IconCircle::iconColor() const
{
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    return m_tone == Tone::error ? scheme.error : scheme.onSurfaceVariant;
}

QSize IconCircle::sizeHint() const
{
    // An icon of 40 with a padding of 20 gives a side of 80. paintEvent() counts on this sum to
    // have the icon centred.
    const int side = m_iconSize + 2 * m_padding;
    return QSize(side, side);
}

void IconCircle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fillColor());
    painter.drawEllipse(QRectF(rect()));
    const QIcon icon = materialIcon(m_iconName, iconColor(), m_iconSize);
    icon.paint(&painter, QRect(m_padding, m_padding, m_iconSize, m_iconSize));
}

StateColumn beginStateColumn(QScrollArea* area, QWidget* icon, QString message)
{
    const OrvaneTokens& tokens = orvaneTokens();
    area->setFrameShape(QFrame::NoFrame);
    // Lets the content grow to the viewport's height, which gives the stretches spare room to
    // share.
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->viewport()->setAutoFillBackground(false);

    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    const int outer = qRound(tokens.spaceXl);
    column->setContentsMargins(outer, outer, outer, outer);
    column->setSpacing(0);
    column->addStretch(1);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(qRound(tokens.spaceLg));

    auto* label = new QLabel(std::move(message));
    // Keeps a message that contains markup characters from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    column->addWidget(label);
    area->setWidget(content);
    return {column, label};
}

// Balances the stretch at the top of the column; without it the content would sit at the bottom.
void finishStateColumn(const StateColumn& state)
{
    state.column->addStretch(1);
}

EmptyStateView::EmptyStateView(QString iconName, QString message,
                               std::optional<QString> actionLabel, std::function<void()> onAction,
                               QWidget* parent)
    : QScrollArea(parent), m_iconName(std::move(iconName)), m_onAction(std::move(onAction))
{
    m_icon = new IconCircle(m_iconName, IconCircle::Tone::neutral, kEmptyStateViewIconSize,
                            kIconPadding);
    m_icon->setObjectName(kIconObjectName);
    const StateColumn state = beginStateColumn(this, m_icon, std::move(message));
    m_message = state.message;
    m_message->setObjectName(kMessageObjectName);
    m_message->setProperty("orvaneTone", QStringLiteral("variant"));

    // Tests the member, as the `onAction` parameter has been moved from. A label without a
    // callback, or a callback without a label, makes no button.
    if (actionLabel && m_onAction) {
        state.column->addSpacing(qRound(orvaneTokens().spaceLg));
        m_action = new QPushButton(*actionLabel);
        m_action->setObjectName(kActionObjectName);
        m_action->setCursor(Qt::PointingHandCursor);
        connect(m_action, &QPushButton::clicked, this, [this] {
            // Runs a copy, so the callable stays alive even if the action destroys this view.
            auto action = m_onAction;
            action();
        });
        state.column->addWidget(m_action, 0, Qt::AlignHCenter);
    }
    finishStateColumn(state);
    refreshStyle();
    onPaletteChange(this, [this] { refreshStyle(); });
}

void EmptyStateView::setMessage(const QString& message)
{
    m_message->setText(message);
}

void EmptyStateView::refreshStyle()
{
    m_message->setFont(currentOrvaneTheme().font(TextRole::bodyMedium));
}

} // namespace orvane
