#pragma once

// One row of the category picking dialog: indented by depth, a leading element the host gives
// (an open/close button or an icon), the label on one line, an optional count, and a check mark
// on the selected row.

#include <QAbstractButton>

#include <functional>
#include <optional>

class QLabel;

namespace orvane {

class PickerRow : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int kHeight = 48;
    static constexpr int kStartIndent = 8;
    static constexpr int kIndentStep = 16;
    static constexpr int kLeadingSlot = 40;
    static inline const QString kLabelKey = QStringLiteral("picker-row-label");
    static inline const QString kCountKey = QStringLiteral("picker-row-count");
    static inline const QString kCheckKey = QStringLiteral("picker-row-check");

    // The row owns `leading` (may be null).
    PickerRow(const QString& label, bool selected, int depth, QWidget* leading,
              std::function<void()> onTap, std::optional<qint64> count = std::nullopt,
              QWidget* parent = nullptr);

    bool isSelected() const { return m_selected; }
    // The start indent: 8 plus 16 per level.
    int indent() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refreshStyle();

    bool m_selected;
    int m_depth;
    QLabel* m_label = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_check = nullptr;
};

} // namespace orvane
