#pragma once

// Rows that each carry a tick box: the box at the leading side, a title over a line in a colour
// of its own, on a card (a list of its own) or plain (a list inside a card). The model says
// through its roles what a row shows and whether its box is ticked and can change; a click, Enter
// or Space on a row is the screen's to turn into a tick.

#include "widgets/paged_list_view.h"

namespace orvane {

class CheckRowDelegate : public PagedRowDelegate
{
    Q_OBJECT

public:
    // The title is the row's Qt::DisplayRole.
    static constexpr int kSubtitleRole = PagedListView::kFirstFreeRole;
    // The subtitle's colour; the muted ink without one.
    static constexpr int kSubtitleInkRole = PagedListView::kFirstFreeRole + 1;
    // Whether the box is ticked, and whether it can change (bools).
    static constexpr int kTickedRole = PagedListView::kFirstFreeRole + 2;
    static constexpr int kTickableRole = PagedListView::kFirstFreeRole + 3;
    // A screen's own roles start here.
    static constexpr int kFirstOwnRole = PagedListView::kFirstFreeRole + 4;

    enum class Look { cards, plain };

    explicit CheckRowDelegate(Look look, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

protected:
    // Every row is as tall as the others.
    QSize measureRow(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    Look m_look;
};

} // namespace orvane
