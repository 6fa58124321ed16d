/*
 * Collects the Tab stops under a root by a depth-first walk and can rewire Qt's focus chain to
 * match. Reader takes a widget, then the items of its layout, then the children outside the layout
 * sorted by position, adding the stops it meets to one list. tabStopsAsRead returns that list and
 * orderTabsAsRead links its neighbours. nextAllowedTabStop changes nothing: it walks the chain as
 * it stands, in whatever order was set last.
 */
#include "widgets/tab_order_as_read.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLayout>
#include <QSet>
#include <QWidget>

#include <algorithm>

namespace orvane {
namespace {

class Reader
{
public:
    explicit Reader(QWidget* root) : m_root(root) {}

    bool isStop(const QWidget* widget) const
    {
        // A widget with a focus proxy hands its focus on, so it is not a stop itself. Visibility
        // is judged relative to the root, so a page that is not shown yet can still be ordered.
        return widget != m_root && !widget->focusProxy() &&
               (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() &&
               widget->isVisibleTo(m_root);
    }

    void visit(QWidget* widget)
    {
        if (widget != m_root && (widget->isWindow() || !widget->isVisibleTo(m_root)))
            return;
        if (widget != m_root && widget->property("orvaneOwnTabOrder").toBool()) {
            // Its stops in the order Tab visits them now.
            for (QWidget* next = widget->nextInFocusChain(); next && next != widget;
                 next = next->nextInFocusChain()) {
                // The focus chain is a ring through the whole window, so it also yields widgets
                // outside this block, which are passed over.
                if (widget->isAncestorOf(next) && isStop(next))
                    stops.push_back(next);
            }
            return;
        }
        if (isStop(widget)) {
            stops.push_back(widget);
            // Their inner fields are theirs.
            if (qobject_cast<QAbstractSpinBox*>(widget) || qobject_cast<QComboBox*>(widget))
                return;
        }
        // Widgets in a layout also appear in children(); noting them here keeps them from being
        // visited, and listed as stops, twice.
        QSet<QWidget*> laidOut;
        if (QLayout* layout = widget->layout())
            visitLayout(layout, laidOut);
        std::vector<QWidget*> rest;
        for (QObject* child : widget->children()) {
            if (auto* childWidget = qobject_cast<QWidget*>(child);
                childWidget && !laidOut.contains(childWidget))
                rest.push_back(childWidget);
        }
        const bool rtl = widget->layoutDirection() == Qt::RightToLeft;
        // Siblings share their parent's coordinates. Left to right, children at (50, 10), (0, 20)
        // and (0, 10) are visited as (0, 10), (50, 10), (0, 20).
        std::stable_sort(rest.begin(), rest.end(), [rtl](QWidget* a, QWidget* b) {
            const QRect ra = a->geometry();
            const QRect rb = b->geometry();
            if (ra.top() != rb.top())
                return ra.top() < rb.top();
            return rtl ? ra.right() > rb.right() : ra.left() < rb.left();
        });
        for (QWidget* child : rest)
            visit(child);
    }

    std::vector<QWidget*> stops;

private:
    void visitLayout(QLayout* layout, QSet<QWidget*>& laidOut)
    {
        std::vector<QLayoutItem*> items;
        if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
            // Row by row, each row from its first column.
            std::vector<std::pair<std::pair<int, int>, QLayoutItem*>> cells;
            for (int i = 0; i < grid->count(); ++i) {
                int row = 0, column = 0, rows = 0, columns = 0;
                grid->getItemPosition(i, &row, &column, &rows, &columns);
                cells.push_back({{row, column}, grid->itemAt(i)});
            }
            // Grid items are indexed in the order they were added, not by cell; an item that spans
            // cells counts by its first row and column.
            std::stable_sort(cells.begin(), cells.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            for (const auto& cell : cells)
                items.push_back(cell.second);
        } else {
            for (int i = 0; i < layout->count(); ++i)
                items.push_back(layout->itemAt(i));
        }
        for (QLayoutItem* item : items) {
            if (QWidget* child = item->widget()) {
                laidOut.insert(child);
                visit(child);
            } else if (QLayout* inner = item->layout()) {
                visitLayout(inner, laidOut);
            }
        }
    }

    QWidget* m_root;
};

} // namespace

std::vector<QWidget*> tabStopsAsRead(QWidget* root)
{
    Reader reader(root);
    reader.visit(root);
    return reader.stops;
}

void orderTabsAsRead(QWidget* root)
{
    const std::vector<QWidget*> stops = tabStopsAsRead(root);
    // Goes front to back because each call places the second widget after the first, which must
    // already be in position. Fewer than two stops change nothing.
    for (std::size_t i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1], stops[i]);
}

QWidget* nextAllowedTabStop(QWidget* from, bool next,
                            const std::function<bool(const QWidget*)>& allowed)
{
    QWidget* window = from->window();
    QWidget* chosen = nullptr;
    for (QWidget* test = from->nextInFocusChain(); test && test != from;
         test = test->nextInFocusChain()) {
        QWidget* proxy = test;
        while (proxy->focusProxy())
            proxy = proxy->focusProxy();
        // A compound widget is entered through its proxy's own place in the chain, not twice.
        const bool composite =
            proxy != test && (next ? proxy->isAncestorOf(test) : test->isAncestorOf(proxy));
        // A stop whose proxy is `from` is ruled out, since the focus would not move.
        const bool stop = proxy->isEnabled() &&
                          (proxy->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !composite &&
                          test->isEnabled() && test->isVisibleTo(window) && proxy != from;
        if (!stop || !allowed(test))
            continue;
        // With a chain of from, A, B, C and B not allowed, next gives A and backwards gives C.
        chosen = test;
        // Backwards is the last stop before coming round to `from` again.
        if (next)
            break;
    }
    return chosen;
}

} // namespace orvane
