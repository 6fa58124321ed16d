/*
 * Limits content to a maximum width and centres it, through layouts, wrapper widgets and scroll
 * area margins. CenterLayout places one child, FieldRowLayout sets fields side by side or stacked,
 * and the widgets wrap these two. ResponsiveScrollPadding instead watches a viewport and turns its
 * width into margins, using the same gutter sum as CenterLayout. Where a separate limit for
 * expanded windows is set, it is chosen by the window's width, not the widget's own, and looked at
 * again on resize.
 */
#include "widgets/responsive_layout.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace orvane {

WindowSizeClass windowSizeClassOf(int windowWidth)
{
    // The widest class is tested first, and a width equal to a threshold already belongs to the
    // larger class.
    if (windowWidth >= kExpandedWindowWidth)
        return WindowSizeClass::expanded;
    if (windowWidth >= kMediumWindowWidth)
        return WindowSizeClass::medium;
    return WindowSizeClass::compact;
}

WindowSizeClass windowSizeClassOf(const QWidget* widget)
{
    // The window's width decides, so a narrow panel in a wide window still counts as expanded. A
    // null widget is treated as width 0.
    return windowSizeClassOf(widget ? widget->window()->width() : 0);
}

int responsiveGutter(int available, int maxContent)
{
    // For 1200 available and 960 of content each side gets 120. Content wider than the space gives
    // 0 rather than a negative margin.
    return std::max(0, (available - maxContent) / 2);
}

// ---- CenterLayout -----------------------------------------------------------------------------

CenterLayout::CenterLayout(int maxWidth, QWidget* parent) : QLayout(parent), m_maxWidth(maxWidth)
{
    setContentsMargins(0, 0, 0, 0);
}

CenterLayout::~CenterLayout()
{
    // The layout owns the item, not the widget inside it, which belongs to its parent widget.
    delete m_item;
}

void CenterLayout::setMaxWidth(int maxWidth)
{
    m_maxWidth = maxWidth;
    invalidate();
}

void CenterLayout::addItem(QLayoutItem* item)
{
    // One child only; a second replaces the first.
    delete m_item;
    m_item = item;
    // What was measured without it no longer holds.
    invalidate();
}

int CenterLayout::count() const
{
    return m_item ? 1 : 0;
}

QLayoutItem* CenterLayout::itemAt(int index) const
{
    return index == 0 ? m_item : nullptr;
}

QLayoutItem* CenterLayout::takeAt(int index)
{
    if (index != 0)
        return nullptr;
    // Ownership passes to the caller; clearing the pointer keeps the destructor from deleting the
    // item too.
    return std::exchange(m_item, nullptr);
}

QSize CenterLayout::sizeHint() const
{
    if (!m_item)
        return {};
    const QSize hint = m_item->sizeHint();
    return QSize(std::min(hint.width(), m_maxWidth), hint.height());
}

QSize CenterLayout::minimumSize() const
{
    if (!m_item)
        return {};
    const QSize minimum = m_item->minimumSize();
    // Capping the minimum keeps a wide child from forcing the surrounding layout beyond the
    // maximum.
    return QSize(std::min(minimum.width(), m_maxWidth), minimum.height());
}

Qt::Orientations CenterLayout::expandingDirections() const
{
    return m_item ? m_item->expandingDirections() : Qt::Orientations();
}

bool CenterLayout::hasHeightForWidth() const
{
    return m_item && m_item->hasHeightForWidth();
}

int CenterLayout::heightForWidth(int width) const
{
    // Measured at the capped width, the one setGeometry will give, since wrapped text is taller
    // there than at the full width. Without an item, -1 is Qt's answer for no height that depends
    // on width.
    return m_item ? m_item->heightForWidth(innerWidth(width)) : -1;
}

int CenterLayout::innerWidth(int width) const
{
    return std::max(0, std::min(width, m_maxWidth));
}

void CenterLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    if (!m_item)
        return;
    const int width = innerWidth(rect.width());
    int height = rect.height();
    // Only a widget that asks for room (a list, a scroll area) fills the height.
    const bool grows = m_item->expandingDirections() & Qt::Vertical;
    if (!grows) {
        // The wanted height is measured at the capped width and never exceeds the rectangle. With
        // a maximum of 960, a label wanting 100 in a 1200 by 800 area is placed 120 from the left,
        // 960 wide and 100 high, at the top; a vertically expanding child would get all 800.
        const int wanted = m_item->hasHeightForWidth() ? m_item->heightForWidth(width)
                                                       : m_item->sizeHint().height();
        height = std::min(height, wanted);
    }
    m_item->setGeometry(
        QRect(rect.x() + responsiveGutter(rect.width(), m_maxWidth), rect.y(), width, height));
}

// ---- FieldRowLayout ---------------------------------------------------------------------------

FieldRowLayout::FieldRowLayout(int breakpoint, QWidget* parent)
    : ItemListLayout(parent), m_breakpoint(breakpoint)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(kSpacing);
}

bool FieldRowLayout::sideBySide(int width) const
{
    // A single visible field takes the whole width however wide the row is.
    return width >= m_breakpoint && visibleItems().size() >= 2;
}

std::vector<QLayoutItem*> FieldRowLayout::visibleItems() const
{
    std::vector<QLayoutItem*> visible;
    // Hidden widgets report themselves empty, so they get neither a column nor a gap, and hiding
    // one can turn a pair into a single full-width field.
    for (QLayoutItem* item : m_items)
        if (!item->isEmpty())
            visible.push_back(item);
    return visible;
}

int FieldRowLayout::itemHeight(QLayoutItem* item, int width)
{
    return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
}

QSize FieldRowLayout::sizeHint() const
{
    // The widest field counts, not the sum of all, so the row can shrink to one column instead of
    // demanding room for every field side by side. The height is then the one for that width.
    int width = 0;
    for (QLayoutItem* item : visibleItems())
        width = std::max(width, item->sizeHint().width());
    return QSize(width, heightForWidth(width));
}

QSize FieldRowLayout::minimumSize() const
{
    int width = 0;
    for (QLayoutItem* item : visibleItems())
        width = std::max(width, item->minimumSize().width());
    return QSize(width, heightForWidth(width));
}

Qt::Orientations FieldRowLayout::expandingDirections() const
{
    return Qt::Horizontal;
}

// Mirrors the arithmetic of setGeometry; the two must change together, or the space reserved will
// not fit the fields placed in it.
int FieldRowLayout::heightForWidth(int width) const
{
    const std::vector<QLayoutItem*> items = visibleItems();
    if (items.empty())
        return 0;
    if (sideBySide(width)) {
        const int n = int(items.size());
        // There is one gap fewer than there are columns. Integer division may leave up to n - 1
        // pixels unused at the trailing edge.
        const int column = (width - kSpacing * (n - 1)) / n;
        int height = 0;
        for (QLayoutItem* item : items)
            height = std::max(height, itemHeight(item, column));
        return height;
    }
    int height = kSpacing * (int(items.size()) - 1);
    for (QLayoutItem* item : items)
        height += itemHeight(item, width);
    return height;
}

void FieldRowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const std::vector<QLayoutItem*> items = visibleItems();
    if (items.empty())
        return;
    if (sideBySide(rect.width())) {
        const int n = int(items.size());
        const int column = (rect.width() - kSpacing * (n - 1)) / n;
        for (int i = 0; i < n; ++i) {
            // The first field leads: at the right in a right-to-left layout.
            const QRect cell(rect.x() + i * (column + kSpacing), rect.y(), column,
                             itemHeight(items[std::size_t(i)], column));
            // Cells are worked out from the left and then mirrored inside rect: in a rect 300 wide
            // from 0, a first cell 140 wide moves from 0 to 160 when the direction is right to
            // left.
            items[std::size_t(i)]->setGeometry(QStyle::visualRect(
                parentWidget() ? parentWidget()->layoutDirection() : Qt::LeftToRight, rect, cell));
        }
        return;
    }
    // Stacked fields each take the full width, with the spacing added after each one.
    int y = rect.y();
    for (QLayoutItem* item : items) {
        const int height = itemHeight(item, rect.width());
        item->setGeometry(QRect(rect.x(), y, rect.width(), height));
        y += height + kSpacing;
    }
}

// ---- Widgets ----------------------------------------------------------------------------------

ResponsiveCenter::ResponsiveCenter(QWidget* child, int maxWidth, QWidget* parent)
    : QWidget(parent), m_layout(new CenterLayout(maxWidth, this)), m_maxWidth(maxWidth)
{
    if (child)
        setChild(child);
}

void ResponsiveCenter::setChild(QWidget* child)
{
    // A child can be set once only, either here or through the constructor; CentredColumn starts
    // without one and fills it in later.
    Q_ASSERT(!m_child);
    m_child = child;
    m_layout->addWidget(child);
    // The layout around this one may have measured it empty.
    updateGeometry();
}

void ResponsiveCenter::setMaxWidth(int maxWidth)
{
    m_maxWidth = maxWidth;
    refreshMaxWidth();
}

void ResponsiveCenter::setExpandedMaxWidth(int maxWidth)
{
    m_expandedMaxWidth = maxWidth;
    refreshMaxWidth();
}

void ResponsiveCenter::resizeEvent(QResizeEvent* event)
{
    // Besides the setters, this is where the limit is read again, as a resize may have moved the
    // window into another size class.
    refreshMaxWidth();
    QWidget::resizeEvent(event);
}

int ResponsiveCenter::currentMaxWidth() const
{
    // An expanded limit of 0 or less means none is set, and the ordinary one holds at every width.
    const bool wider =
        m_expandedMaxWidth > 0 && windowSizeClassOf(this) == WindowSizeClass::expanded;
    return wider ? m_expandedMaxWidth : m_maxWidth;
}

void ResponsiveCenter::refreshMaxWidth()
{
    const int maxWidth = currentMaxWidth();
    // Setting the limit invalidates the layout, so an unchanged value is skipped to spare a
    // further layout pass on every resize.
    if (maxWidth != m_layout->maxWidth())
        m_layout->setMaxWidth(maxWidth);
}

CentredColumn::CentredColumn(int maxWidth, int margin, bool centreVertically, QWidget* parent)
    : QWidget(parent), m_centre(new ResponsiveCenter(nullptr, maxWidth, this)), m_maxWidth(maxWidth)
{
    // The centre layout places the column at its width in the middle: side margins worked out
    // from the width leave an odd pixel to the column and hold the area as wide as they were.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(0);
    // Stretches above and below share the spare height equally; with only the lower one the column
    // stays at the top.
    if (centreVertically)
        layout->addStretch(1);
    layout->addWidget(m_centre);
    layout->addStretch(1);
}

QWidget* CentredColumn::columnParent() const
{
    return m_centre;
}

void CentredColumn::setColumn(QWidget* column)
{
    m_centre->setChild(column);
}

ResponsiveFieldRow::ResponsiveFieldRow(std::vector<QWidget*> children, int breakpoint,
                                       QWidget* parent)
    : QWidget(parent), m_layout(new FieldRowLayout(breakpoint, this))
{
    for (QWidget* child : children)
        addWidget(child);
}

void ResponsiveFieldRow::addWidget(QWidget* child)
{
    m_layout->addWidget(child);
}

bool ResponsiveFieldRow::isSideBySide() const
{
    // The answer follows the current width and the number of visible fields, so it can change
    // after a resize or after hiding a field.
    return m_layout->sideBySide(width());
}

QMargins ResponsiveScrollPadding::paddingFor(int width, int maxWidth, const QMargins& padding)
{
    const int gutter = responsiveGutter(width, maxWidth);
    // A viewport of 1200 with a limit of 960 and a padding of 16 gets 136 at the left and right,
    // and keeps 16 at the top and bottom.
    return padding + QMargins(gutter, 0, gutter, 0);
}

ResponsiveScrollPadding::ResponsiveScrollPadding(QAbstractScrollArea* area, int maxWidth,
                                                 QMargins padding, Apply apply)
    : QObject(area), m_area(area), m_maxWidth(maxWidth), m_padding(padding),
      m_apply(std::move(apply))
{
    // The viewport is watched rather than the area because its width leaves out the scroll bar.
    // Being a child of the area, this object is destroyed with it.
    area->viewport()->installEventFilter(this);
    refresh();
}

ResponsiveScrollPadding* ResponsiveScrollPadding::install(QAbstractScrollArea* area, int maxWidth,
                                                          QMargins padding)
{
    // The guarded pointer turns null if the area goes first. Margins reach only a QScrollArea
    // whose widget already has a layout, so set the content up before installing; otherwise it
    // waits for the next change of width.
    QPointer<QAbstractScrollArea> target(area);
    return new ResponsiveScrollPadding(area, maxWidth, padding, [target](const QMargins& margins) {
        auto* scroll = qobject_cast<QScrollArea*>(target.data());
        if (scroll && scroll->widget() && scroll->widget()->layout())
            scroll->widget()->layout()->setContentsMargins(margins);
    });
}

bool ResponsiveScrollPadding::eventFilter(QObject* watched, QEvent* event)
{
    // The type first: the area itself is watched while it is being destroyed, when it is no
    // longer a scroll area to look into.
    if (event->type() == QEvent::Resize && m_area && watched == m_area->viewport())
        refresh();
    return QObject::eventFilter(watched, event);
}

void ResponsiveScrollPadding::setExpandedMaxWidth(int maxWidth)
{
    m_expandedMaxWidth = maxWidth;
    // No viewport is -1 wide, so the refresh cannot stop at the unchanged width and the new limit
    // applies at once.
    m_width = -1;
    refresh();
}

int ResponsiveScrollPadding::currentMaxWidth() const
{
    const bool wider =
        m_area && m_expandedMaxWidth > 0 && windowSizeClassOf(m_area) == WindowSizeClass::expanded;
    return wider ? m_expandedMaxWidth : m_maxWidth;
}

void ResponsiveScrollPadding::refresh()
{
    if (!m_area)
        return;
    const int width = m_area->viewport()->width();
    // Changes of height alone end here, so the margins are not applied again for them.
    if (width == m_width)
        return;
    m_width = width;
    m_current = paddingFor(width, currentMaxWidth(), m_padding);
    if (m_apply)
        m_apply(m_current);
}

ResponsiveSliverGroup::ResponsiveSliverGroup(QWidget* parent) : QWidget(parent)
{
    // Centring a column of at most 960 pads it by exactly the gutter of 960.
    auto* inner = new QWidget;
    m_column = new QVBoxLayout(inner);
    m_column->setContentsMargins(0, 0, 0, 0);
    // The layout belongs to this widget, so adding inner also makes it a child of the group;
    // sections added later stack inside it and share its centred width.
    auto* center = new CenterLayout(kSliverGroupWidth, this);
    center->addWidget(inner);
}

void ResponsiveSliverGroup::addWidget(QWidget* section)
{
    m_column->addWidget(section);
}

} // namespace orvane
