/*
 * Draws and animates a navigation column that is narrow at rest and wide while hovered or pinned.
 * Hover and pin changes meet in refreshWidth(), which jumps or animates to the target; each step
 * goes through applyWidth(), which stores the width, switches the labels at the threshold and
 * tells the owner. A press of a destination only calls the registered listener, and the highlight
 * moves when setSelectedIndex() is called. The base class keeps destinations and selection, and
 * the sidebar turns them into widgets. Surface and entry colours are read while painting; the
 * toggle icon, shadow and logo are remade on a palette change.
 */
#include "widgets/orvane_sidebar.h"

#include "widgets/drop_shadow.h"
#include "widgets/focus_ring.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/kit/event_hook.h"
#include "widgets/layout_clearing.h"
#include "widgets/material_icons.h"
#include "widgets/tab_order_as_read.h"
#include "widgets/theme_application.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace orvane {
namespace {

constexpr int kItemRadius = 12;
constexpr int kLogoRadius = 8;
constexpr int kToggleSize = 40;

// The hover and press layers of Material's state layers; keyboard focus shows as the focus ring
// alone.
QColor stateLayer(const QAbstractButton& button, const QColor& base)
{
    // Pressed is tested before hovered because a button held down by the mouse is usually under it
    // as well. At alpha 0 the layer paints nothing, so callers can draw it unconditionally.
    QColor layer = base;
    if (button.isDown())
        layer.setAlphaF(0.10);
    else if (button.underMouse())
        layer.setAlphaF(0.08);
    else
        layer.setAlphaF(0);
    return layer;
}

// The logo row's tap target: the logo centred, a hover layer of radius 8.
class SidebarLogoButton : public QAbstractButton
{
public:
    explicit SidebarLogoButton(QWidget* parent) : QAbstractButton(parent)
    {
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(OrvaneSidebar::kLogoRowHeight);
        auto* layout = bareRow(this);
        layout->setAlignment(Qt::AlignCenter);
    }

    void setContent(QWidget* content)
    {
        // takeAt() hands over the layout item but not its widget, so the two are disposed of
        // separately, the widget first because it is reached through the item. On the first call
        // the layout is empty and takeAt() returns null.
        if (QLayoutItem* old = layout()->takeAt(0)) {
            if (old->widget())
                discardLater(old->widget());
            delete old;
        }
        if (!content)
            return;
        content->setParent(this);
        // Without this the logo would take the presses itself and the button around it would not
        // be clicked.
        content->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout()->addWidget(content);
    }

    QSize sizeHint() const override { return QSize(OrvaneSidebar::kClosedWidth, height()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(stateLayer(*this, currentOrvaneTheme().scheme.onSurface));
        painter.drawRoundedRect(QRectF(rect()), kLogoRadius, kLogoRadius);
    }
};

} // namespace

QIcon navigationIcon(const QString& name, const QColor& color, int size)
{
    // The suffix "_rounded" has 8 characters, so "search_rounded" is tried a second time as
    // "search". A name without the suffix gets no second try.
    QIcon icon = materialIcon(name, color, size);
    if (icon.isNull() && name.endsWith(QLatin1String("_rounded")))
        icon = materialIcon(name.chopped(8), color, size);
    return icon;
}

void applyElevatedShadow(QWidget* widget, qreal cornerRadius)
{
    // Only the first shadow of the theme's list is drawn. When the list is empty a default
    // DropShadow is passed on instead.
    const std::vector<BoxShadow>& shadows = currentOrvaneTheme().tokens.elevatedShadow;
    DropShadow shadow;
    if (!shadows.empty()) {
        const BoxShadow& token = shadows.front();
        shadow = {token.color, token.offset, token.blurRadius, cornerRadius,
                  DropShadow::Fade::exponential};
    }
    ShadowUnderlay::set(widget, shadow);
}

QColor navigationSurfaceColor(const OrvaneTheme& theme)
{
    // A scheme may leave its container colours unset, which shows as an invalid QColor; the plain
    // surface colour stands in then.
    const QColor color =
        theme.dark ? theme.scheme.surfaceContainerLow : theme.scheme.surfaceContainerLowest;
    return color.isValid() ? color : theme.scheme.surface;
}

// ---- NavDestinationButton ----

void DestinationNavigation::setDestinations(std::vector<OrvaneNavDestination> destinations)
{
    // Equal destinations keep the existing entry widgets, so an owner may set the same list
    // repeatedly without the entries being made anew.
    if (destinations == m_destinations)
        return;
    m_destinations = std::move(destinations);
    rebuildEntries();
}

void DestinationNavigation::setSelectedIndex(int index)
{
    // The index is stored unchecked, so it may be set before the destinations: the sidebar
    // highlights nothing while it is out of range and picks it up when rebuildEntries() makes the
    // matching entry.
    m_selected = index;
    showSelected(index);
}

void DestinationNavigation::setOnSelected(std::function<void(int)> onSelected)
{
    m_onSelected = std::move(onSelected);
}

void DestinationNavigation::tellOnPress(QAbstractButton* entry, int index)
{
    // The listener is looked up at the time of the click, so setOnSelected() needs no new
    // connection. The index is fixed here, which is why entries are remade rather than reordered
    // when the destinations change.
    connect(entry, &QAbstractButton::clicked, this, [this, index] {
        // A copy: the listener may replace itself while it runs.
        if (auto onSelected = m_onSelected)
            onSelected(index);
    });
}

NavDestinationButton::NavDestinationButton(OrvaneNavDestination destination, QWidget* parent)
    : QAbstractButton(parent), m_destination(std::move(destination))
{
    // setChecked() has no effect on a button that is not checkable. The click itself leaves the
    // state alone because nextCheckState() is overridden to do nothing.
    setCheckable(true);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    // Tab alone gives an entry the focus; a mouse click on it leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    onPaletteChange(this, [this] { update(); });
}

void NavDestinationButton::setSelected(bool selected)
{
    setChecked(selected);
    update();
}

// ---- SidebarNavItem ----

SidebarNavItem::SidebarNavItem(OrvaneNavDestination destination, QWidget* parent)
    : NavDestinationButton(std::move(destination), parent)
{
    // The entries fill the sidebar's column: the ring goes inside their edge.
    setProperty("orvaneFocusRingInside", true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kHeight);
    refreshTexts();
}

void SidebarNavItem::setLabelsShown(bool shown)
{
    if (m_labelsShown == shown)
        return;
    m_labelsShown = shown;
    refreshTexts();
    update();
}

// The hint is just the icon's box, so the label never asks for room. It matches the closed
// sidebar: 72 less an inset of 12 on both sides is 48.
QSize SidebarNavItem::sizeHint() const
{
    return QSize(kIconBox, kHeight);
}

QSize SidebarNavItem::minimumSizeHint() const
{
    return QSize(kIconBox, kHeight);
}

void SidebarNavItem::refreshTexts()
{
    setText(m_destination.label);
    setAccessibleName(m_destination.label);
    setToolTip(m_labelsShown ? QString() : m_destination.label);
}

void SidebarNavItem::paintEvent(QPaintEvent*)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    const bool selected = isChecked();
    const QColor foreground = selected ? theme.scheme.primary
                              : theme.scheme.onSurfaceVariant.isValid()
                                  ? theme.scheme.onSurfaceVariant
                                  : theme.scheme.onSurface;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (selected) {
        QColor fill = theme.scheme.primary;
        fill.setAlphaF(0.12);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), kItemRadius, kItemRadius);
    }
    painter.setBrush(stateLayer(*this, foreground));
    painter.drawRoundedRect(QRectF(rect()), kItemRadius, kItemRadius);

    const Qt::LayoutDirection direction = layoutDirection();
    const QRect iconBox = QStyle::visualRect(direction, rect(), QRect(0, 0, kIconBox, height()));
    // The + 1 makes up for QRect::center() rounding down on even sizes. In a 48 by 48 box the
    // centre is 23, so the icon starts at 23 - 12 + 1 = 12 and leaves 12 on each side.
    const QRect iconRect(iconBox.center().x() - kIconSize / 2 + 1,
                         iconBox.center().y() - kIconSize / 2 + 1, kIconSize, kIconSize);
    navigationIcon(selected ? m_destination.selectedIcon : m_destination.icon, foreground,
                   kIconSize)
        .paint(&painter, iconRect);

    if (!m_labelsShown)
        return;
    QFont font = theme.font(TextRole::labelLarge);
    font.setWeight(selected ? QFont::DemiBold : QFont::Normal);
    painter.setFont(font);
    painter.setPen(foreground);
    // The 8 is kept free at the end edge. At a sidebar width of 161, the first with labels, the
    // entry is 137 wide and the text gets 137 - 48 - 8 = 81; fully open it gets 152. Longer labels
    // are elided, and qMax keeps the width from going negative.
    const QRect textRect = QStyle::visualRect(
        direction, rect(), QRect(kIconBox, 0, qMax(0, width() - kIconBox - 8), height()));
    const QString text =
        QFontMetrics(font).elidedText(m_destination.label, Qt::ElideRight, textRect.width());
    painter.drawText(
        textRect, int(QStyle::visualAlignment(direction, Qt::AlignLeft | Qt::AlignVCenter)), text);
}

// ---- OrvaneSidebar ----

QString OrvaneSidebar::itemKey(int index)
{
    return QStringLiteral("sidebar-item-%1").arg(index);
}

OrvaneSidebar::OrvaneSidebar(QWidget* parent) : DestinationNavigation(parent)
{
    setObjectName(QStringLiteral("sidebar"));
    setAttribute(Qt::WA_Hover);
    resize(m_width, height());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kInset, kInset, kInset, kInset);
    layout->setSpacing(0);
    // The width is the animation's alone, whatever the content would ask for.
    layout->setSizeConstraint(QLayout::SetNoConstraint);

    auto* logo = new SidebarLogoButton(this);
    m_logo = logo;
    m_logo->setObjectName(kLogoKey);
    connect(m_logo, &QAbstractButton::clicked, this, [this] {
        if (auto onLogoTap = m_onLogoTap)
            onLogoTap();
    });
    layout->addWidget(m_logo);
    layout->addSpacing(16);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setMinimumSize(0, 0);
    // Only holds the column: Tab goes to the entries themselves.
    scroll->setFocusPolicy(Qt::NoFocus);
    // Made without a parent because setWidget() below hands it to the scroll area, which owns it
    // from then on.
    m_column = new QWidget;
    m_column->setAutoFillBackground(false);
    m_entries = bareColumn(m_column, kEntryGap);
    scroll->setWidget(m_column);
    // setWidget turns the fill on; the sidebar's own surface shows through instead.
    m_column->setAutoFillBackground(false);
    layout->addWidget(scroll, 1);

    // The search entry has to be in the layout before the first rebuildEntries(), which keeps
    // whatever stands at position 0. It is not part of m_items, so showSelected() never highlights
    // it.
    m_search = new SidebarNavItem(
        {QStringLiteral("search_rounded"), QStringLiteral("search_rounded"), kSearchLabel},
        m_column);
    m_search->setObjectName(kSearchKey);
    connect(m_search, &QAbstractButton::clicked, this, [this] {
        if (auto onSearch = m_onSearch)
            onSearch();
    });
    m_entries->addWidget(m_search);

    m_toggle = new QToolButton(this);
    m_toggle->setObjectName(kToggleKey);
    m_toggle->setFixedSize(kToggleSize, kToggleSize);
    m_toggle->setIconSize(QSize(24, 24));
    m_toggle->setCursor(Qt::PointingHandCursor);
    m_toggle->setStyleSheet(QStringLiteral("QToolButton { padding: 0; }"));
    connect(m_toggle, &QToolButton::clicked, this, [this] {
        if (auto onToggle = m_onToggle)
            onToggle();
    });
    auto* toggleRow = new QHBoxLayout;
    // 4 + 40 + 4 is 48, exactly the inner width of the closed sidebar, so the toggle does not move
    // while the width changes.
    toggleRow->setContentsMargins(4, 4, 4, 0);
    toggleRow->addWidget(m_toggle);
    toggleRow->addStretch(1);
    layout->addLayout(toggleRow);

    m_animation = new QVariantAnimation(this);
    m_animation->setObjectName(kAnimationKey);
    m_animation->setDuration(kAnimationMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { applyWidth(value.toInt()); });

    // These calls need the widgets made above. applyWidth() gets the width already stored, so it
    // emits no signal here.
    rebuildEntries();
    applyWidth(m_width);
    rebuildLogo();
    refreshStyle();
    onPaletteChange(this, [this] {
        refreshStyle();
        rebuildLogo();
    });
}

OrvaneSidebar::~OrvaneSidebar() = default;

bool OrvaneSidebar::hasKeyboardFocus() const
{
    // Focus counts only while its ring is shown on a descendant, so a ring on the sidebar itself
    // gives false.
    const FocusRing* ring = FocusRing::shown();
    return ring && isAncestorOf(ring->target());
}

void OrvaneSidebar::showSelected(int index)
{
    for (std::size_t i = 0; i < m_items.size(); ++i)
        m_items[i]->setSelected(int(i) == index);
}

void OrvaneSidebar::setPinned(bool pinned)
{
    if (m_pinned == pinned)
        return;
    m_pinned = pinned;
    refreshWidth();
}

void OrvaneSidebar::setLogoBuilder(LogoBuilder builder)
{
    m_logoBuilder = std::move(builder);
    rebuildLogo();
}

void OrvaneSidebar::setToggle(const QString& icon, const QString& tooltip,
                              std::function<void()> onToggle)
{
    // Functions cannot be compared, so the new callback is taken before the early return;
    // otherwise a call with the same icon and tooltip would leave the old one in place.
    m_onToggle = std::move(onToggle);
    if (icon == m_toggleIcon && tooltip == m_toggle->toolTip())
        return;
    m_toggleIcon = icon;
    m_toggle->setToolTip(tooltip);
    m_toggle->setAccessibleName(tooltip);
    refreshStyle();
}

void OrvaneSidebar::setOnSearch(std::function<void()> onSearch)
{
    m_onSearch = std::move(onSearch);
}

void OrvaneSidebar::setOnLogoTap(std::function<void()> onLogoTap)
{
    m_onLogoTap = std::move(onLogoTap);
}

QSize OrvaneSidebar::sizeHint() const
{
    return QSize(m_width, QWidget::sizeHint().height());
}

void OrvaneSidebar::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    // Moving onto a child widget sends no leave event to its parent, so the sidebar stays hovered
    // while the pointer is over its entries.
    m_hovered = true;
    refreshWidth();
}

void OrvaneSidebar::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_hovered = false;
    refreshWidth();
}

void OrvaneSidebar::paintEvent(QPaintEvent*)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(navigationSurfaceColor(theme));
    const qreal radius = theme.tokens.borderRadiusXl();
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
}

bool OrvaneSidebar::focusNextPrevChild(bool next)
{
    // Round its own entries: the page is reached again by the shell's key, not by Tab.
    QWidget* from = window()->focusWidget();
    // An unhandled Tab climbs from the focused widget through its parents, which is how it arrives
    // here. Focus outside the sidebar keeps the default order.
    if (!from || !isAncestorOf(from))
        return QWidget::focusNextPrevChild(next);
    if (QWidget* to = nextAllowedTabStop(
            from, next, [this](const QWidget* stop) { return isAncestorOf(stop); }))
        to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // True even when no other stop was found: the focus then stays put instead of moving on to the
    // page.
    return true;
}

void OrvaneSidebar::refreshWidth()
{
    const int target = isOpen() ? kOpenWidth : kClosedWidth;
    // A running animation is stopped first and the next starts from the width reached so far. If
    // the pointer leaves at 150, the sidebar goes from 150 back to 72 without a jump, again over
    // the full duration.
    m_animation->stop();
    if (!isVisible() || m_width == target) {
        applyWidth(target);
        return;
    }
    m_animation->setStartValue(m_width);
    m_animation->setEndValue(target);
    m_animation->start();
}

void OrvaneSidebar::applyWidth(int width)
{
    // Compared before m_width is overwritten. The signal goes out last, so a listener already sees
    // the new width and label state.
    const bool widthChanged = width != m_width;
    m_width = width;
    resize(width, height());
    // Strictly greater: labels are still hidden at 160 and appear at 161. Entries and logo are
    // touched only on the crossing, not on each step of the animation.
    const bool labels = width > kLabelWidth;
    if (labels != m_labelsShown) {
        m_labelsShown = labels;
        m_search->setLabelsShown(labels);
        for (SidebarNavItem* item : m_items)
            item->setLabelsShown(labels);
        rebuildLogo();
    }
    updateGeometry();
    if (widthChanged)
        emit currentWidthChanged(width);
}

void OrvaneSidebar::rebuildEntries()
{
    // The search entry stays first; the destinations after it are made anew.
    while (m_entries->count() > 1) {
        // Position 1 is taken repeatedly because the rest moves up. The trailing stretch goes too;
        // it has no widget. Entries are not deleted directly, since a listener may set new
        // destinations from within an entry's own clicked signal.
        QLayoutItem* item = m_entries->takeAt(1);
        if (QWidget* widget = item->widget())
            discardLater(widget);
        delete item;
    }
    m_items.clear();

    const std::vector<OrvaneNavDestination>& all = destinations();
    for (std::size_t i = 0; i < all.size(); ++i) {
        auto* item = new SidebarNavItem(all[i], m_column);
        item->setObjectName(itemKey(int(i)));
        // A new entry starts without labels and unselected, so both states are handed on here.
        item->setLabelsShown(m_labelsShown);
        item->setSelected(int(i) == selectedIndex());
        tellOnPress(item, int(i));
        m_entries->addWidget(item);
        m_items.push_back(item);
    }
    // Takes up the spare height, so the entries stay together at the top of the column.
    m_entries->addStretch(1);
    // The entries are made after the pin below them: Tab reaches them first all the same.
    orderTabsAsRead(this);
}

void OrvaneSidebar::rebuildLogo()
{
    // The cast holds because m_logo is assigned only in the constructor, from a SidebarLogoButton.
    // The builder runs anew each time the labels switch, and without one the row is emptied but
    // can still be clicked.
    auto* logo = static_cast<SidebarLogoButton*>(m_logo);
    logo->setContent(m_logoBuilder ? m_logoBuilder(m_labelsShown) : nullptr);
}

void OrvaneSidebar::refreshStyle()
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    // The icon name is empty until setToggle() has supplied one, and the constructor already comes
    // through here.
    if (!m_toggleIcon.isEmpty())
        m_toggle->setIcon(navigationIcon(m_toggleIcon, theme.scheme.onSurfaceVariant, 24));
    applyElevatedShadow(this, theme.tokens.borderRadiusXl());
    update();
}

} // namespace orvane
