#pragma once

#include "widgets/kit/item_list_layout.h"

namespace orvane {

// Items side by side from the leading edge (the right on a right-to-left page), moved to a new
// line when the next one does not fit; hidden items take no room, and an item wider than the
// line is cut to it. Chips, badges and cards that wrap use it.
class FlowLayout final : public ItemListLayout
{
public:
    // What the layout asks for when nothing constrains it.
    enum class Hint {
        oneLine,    // every item on one line
        widestItem, // the widest item alone: the layout takes the width it is given
    };

    FlowLayout(QWidget* parent, int spacing, int lineSpacing, Hint hint = Hint::oneLine);
    FlowLayout(QWidget* parent, int spacing) : FlowLayout(parent, spacing, spacing) {}

    // The gap between items on a line.
    void setItemSpacing(int spacing)
    {
        m_spacing = spacing;
        invalidate();
    }
    // Items lower than their line sit in its middle instead of at its top.
    void setCentresLines(bool centres) { m_centresLines = centres; }

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the items in `rect` when `apply`; the height they take.
    int arrange(const QRect& rect, bool apply) const;

    int m_spacing;
    int m_lineSpacing;
    Hint m_hint;
    bool m_centresLines = false;
};

} // namespace orvane
