#pragma once

// One choosable row of the pickers: a round avatar with an icon, a title and a subtitle, an
// optional widget at the end, and a check mark when selected. A click (or Enter / Space with
// the focus on it) chooses it.

#include <QAbstractButton>
#include <QPixmap>

class QHBoxLayout;
class QLabel;

namespace orvane {

class PickerOptionRow : public QAbstractButton
{
    Q_OBJECT

public:
    // Its measures, which the painted option rows of the pickers' lists share.
    static constexpr int kAvatarSize = 40;
    static constexpr int kIconSize = 22;
    static constexpr int kCheckSize = 22;
    static constexpr int kPadX = 16;
    static constexpr int kPadY = 8;
    static constexpr int kGap = 16;
    static constexpr int kMinHeight = 56;

    // An empty subtitle leaves one line; `subtitleLines` caps how many it may take.
    PickerOptionRow(const QString& iconName, const QString& title, const QString& subtitle,
                    int subtitleLines = 1, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    // Placed before the check mark, at the end of the row.
    void addTrailing(QWidget* widget);

    QString title() const;
    QString subtitle() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refreshColors();
    void alignTexts();

    QString m_iconName;
    bool m_selected = false;
    bool m_hovered = false;
    QLabel* m_avatar = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QLabel* m_check = nullptr;
    QHBoxLayout* m_row = nullptr;
};

// The round avatar with its icon (the option row's unless sized), and the check of the chosen
// row, as picker rows draw them; made once per look.
QPixmap pickerAvatarPixmap(const QString& iconName, const QColor& fill, const QColor& ink,
                           qreal ratio, int size = PickerOptionRow::kAvatarSize,
                           int iconSize = PickerOptionRow::kIconSize);
QPixmap pickerCheckPixmap(const QColor& color);

} // namespace orvane
