#pragma once

// A top-bar button that drops a menu of such rows, and a row of that menu that stands for its
// action: its icon and label side by side, tinted
// under the pointer (or while the row says it is highlighted), and a click on it triggers the
// action.

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPixmap;
class QToolButton;
class QWidgetAction;

namespace orvane {

inline constexpr int kMenuButtonIconSize = 24;

// The button keyed `key`, flat, its icon kMenuButtonIconSize across and its tooltip also its name.
void setUpMenuButton(QToolButton* button, const QString& key, const QString& tooltip);

class MenuActionRow : public QWidget
{
public:
    static constexpr int kHeight = 48;
    static constexpr int kIconSize = 24;

protected:
    // The row keyed `key` and named `name`, at least `minWidth` wide, its parts `inset` from its
    // sides.
    MenuActionRow(QWidgetAction* action, const QString& key, const QString& name, int minWidth,
                  int inset);

    // The icon and the label, added to the row in that order.
    QLabel* addIcon(const QPixmap& pixmap, const QString& key);
    QLabel* addLabel(const QString& text, const QString& key, const QColor& color, bool bold);
    QHBoxLayout* row() const { return m_row; }
    QWidgetAction* action() const { return m_action; }

    // Tinted besides while the pointer is on it, as the keyboard's current row, say.
    virtual bool highlighted() const { return false; }

    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QWidgetAction* m_action;
    QHBoxLayout* m_row;
};

} // namespace orvane
