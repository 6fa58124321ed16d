/*
 * Prepares the button that opens a menu, and draws and handles the rows inside that menu. A
 * subclass fills its row through addIcon() and addLabel(), and a left click on the row triggers
 * the action it was given. Spacing and fonts are taken from the theme as the parts are made, the
 * tint at each paint.
 */
#include "widgets/kit/menu_action_row.h"

#include "widgets/theme_application.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QWidgetAction>

namespace orvane {

void setUpMenuButton(QToolButton* button, const QString& key, const QString& tooltip)
{
    button->setObjectName(key);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setIconSize(QSize(kMenuButtonIconSize, kMenuButtonIconSize));
    button->setAutoRaise(true);
}

MenuActionRow::MenuActionRow(QWidgetAction* action, const QString& key, const QString& name,
                             int minWidth, int inset)
    : m_action(action)
{
    setObjectName(key);
    setFixedHeight(kHeight);
    setMinimumWidth(minWidth);
    // Makes Qt repaint the row as the pointer enters and leaves; paintEvent() reads underMouse()
    // and would otherwise show a stale tint.
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(name);

    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(inset, 0, inset, 0);
    m_row->setSpacing(qRound(currentOrvaneTheme().tokens.spaceMd));
}

QLabel* MenuActionRow::addIcon(const QPixmap& pixmap, const QString& key)
{
    auto* icon = new QLabel;
    icon->setObjectName(key);
    icon->setFixedSize(kIconSize, kIconSize);
    icon->setPixmap(pixmap);
    m_row->addWidget(icon);
    return icon;
}

QLabel* MenuActionRow::addLabel(const QString& text, const QString& key, const QColor& color,
                                bool bold)
{
    auto* label = new QLabel(text);
    label->setObjectName(key);
    // Shows a text such as "<b>" as typed instead of reading it as markup.
    label->setTextFormat(Qt::PlainText);
    QFont font = currentOrvaneTheme().font(TextRole::bodyLarge);
    if (bold)
        font.setWeight(QFont::DemiBold);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    // The stretch gives the label the spare width, so the icon before it stays at the leading
    // edge.
    m_row->addWidget(label, 1);
    return label;
}

void MenuActionRow::paintEvent(QPaintEvent*)
{
    if (!underMouse() && !highlighted())
        return;
    QPainter painter(this);
    QColor tint = currentOrvaneTheme().scheme.onSurface;
    tint.setAlphaF(0.08);
    painter.fillRect(rect(), tint);
}

void MenuActionRow::mouseReleaseEvent(QMouseEvent* event)
{
    // The release also arrives when the pointer was dragged off the row after the press; the
    // bounds check makes that a way to cancel.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_action->trigger();
}

} // namespace orvane
