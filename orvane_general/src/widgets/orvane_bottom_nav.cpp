/*
 * Lays out and paints a bottom navigation bar from the destination list held by its base class.
 * rebuildEntries turns that list into equal cells and leaves an empty one for the featured
 * destination, whose round button stays outside the layout. place() then positions the bar, the
 * notch and the button by hand, so it has to run after a rebuild as well as on a resize. A
 * selection arrives through showSelected, which hands it to the cells and the button. Colours are
 * read from the theme at paint time, while shadows are stored and must be renewed when the palette
 * changes.
 */
#include "widgets/orvane_bottom_nav.h"

#include "widgets/drop_shadow.h"
#include "widgets/kit/event_hook.h"
#include "widgets/layout_clearing.h"
#include "widgets/theme_application.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVariantAnimation>

namespace orvane {
namespace {

constexpr int kBarRadius = 32;
constexpr int kLabelGap = 4;
constexpr int kFeaturedElevationBlur = 12;
constexpr qreal kFeaturedShadowOpacity = 0.4;

QColor variantColor(const OrvaneColorScheme& scheme)
{
    // A scheme may leave the variant colour unset; an invalid QColor would paint as black, so the
    // plain surface text colour stands in.
    return scheme.onSurfaceVariant.isValid() ? scheme.onSurfaceVariant : scheme.onSurface;
}

} // namespace

// The rounded bar the cells sit in, with the elevated shadow.
class OrvaneBottomNav::Bar : public QWidget
{
public:
    explicit Bar(QWidget* parent) : QWidget(parent) { applyElevatedShadow(this, kBarRadius); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(navigationSurfaceColor(currentOrvaneTheme()));
        painter.drawRoundedRect(QRectF(rect()), kBarRadius, kBarRadius);
    }
    void changeEvent(QEvent* event) override
    {
        QWidget::changeEvent(event);
        // paintEvent reads the theme afresh, but the shadow was set once in the constructor and
        // would keep the old theme's look.
        if (event->type() == QEvent::PaletteChange)
            applyElevatedShadow(this, kBarRadius);
    }
};

// A circle in the page's colour that cuts a ring into the bar around the featured button.
class OrvaneBottomNav::Notch : public QWidget
{
public:
    explicit Notch(QWidget* parent) : QWidget(parent)
    {
        // The notch lies above the bar and is wider than the gap under it. At a width of 360 with
        // five entries a cell is about 62 wide and the notch 76, so it covers some 7 pixels of
        // both neighbours; without this attribute it would swallow presses there.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Nothing is really cut out: the circle is filled with the window colour, so the ring
        // looks like a hole where the page behind has that same colour.
        painter.setBrush(currentOrvaneTheme().palette().color(QPalette::Window));
        painter.drawEllipse(QRectF(rect()));
    }
};

// ---- NavTapTarget ----

NavTapTarget::NavTapTarget(OrvaneNavDestination destination, QWidget* parent)
    : NavDestinationButton(std::move(destination), parent)
{
    // The items fill the bar: the ring goes inside their edge.
    setProperty("orvaneFocusRingInside", true);
    // Ignoring the width hint, together with the equal stretch given in rebuildEntries, keeps the
    // cells equally wide however long their labels are.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    setText(m_destination.label);
    setAccessibleName(m_destination.label);

    m_fadeAnimation = new QVariantAnimation(this);
    m_fadeAnimation->setObjectName(kFadeKey);
    m_fadeAnimation->setDuration(kFadeMs);
    m_fadeAnimation->setStartValue(0.0);
    m_fadeAnimation->setEndValue(1.0);
    connect(m_fadeAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_fade = value.toReal();
        update();
    });
}

void NavTapTarget::setSelected(bool selected)
{
    // Without this return, selecting the same cell again would replay the fade from the opposite
    // icon.
    if (selected == isChecked())
        return;
    setChecked(selected);
    // A hidden cell switches at once. This also covers cells just made by rebuildEntries, which
    // are not visible yet when showSelected reaches them, so a rebuild does not set off a fade.
    if (isVisible()) {
        m_fade = 0;
        m_fadeAnimation->stop();
        m_fadeAnimation->start();
    }
    update();
}

void NavTapTarget::paintEvent(QPaintEvent*)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    const bool selected = isChecked();
    const auto colorOf = [&](bool on) {
        return on ? theme.scheme.primary : variantColor(theme.scheme);
    };
    const QColor foreground = colorOf(selected);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor layer = foreground;
    // Pressed wins over hovered: 10% of the foreground colour, then 8%, otherwise no layer at all.
    layer.setAlphaF(isDown() ? 0.10 : underMouse() ? 0.08 : 0.0);
    if (layer.alphaF() > 0) {
        const QRectF stadium = QRectF(rect()).adjusted(4, 6, -4, -6);
        painter.setBrush(layer);
        painter.drawRoundedRect(stadium, stadium.height() / 2, stadium.height() / 2);
    }

    QFont font = theme.font(TextRole::labelSmall);
    font.setWeight(selected ? QFont::DemiBold : QFont::Normal);
    const QFontMetrics metrics(font);
    const int contentHeight = kIconSize + kLabelGap + metrics.height();
    // Icon, gap and label are centred as one block. With a label 16 high the block is 24 + 4 + 16
    // = 44, so in a cell 64 high it starts at 10.
    const int top = (height() - contentHeight) / 2;
    const QRect iconRect((width() - kIconSize) / 2, top, kIconSize, kIconSize);
    const auto iconName = [this](bool on) {
        return on ? m_destination.selectedIcon : m_destination.icon;
    };
    // A cell has just two looks, so the previous icon is the one for the opposite state. At m_fade
    // 0.25 it is drawn at 0.75 opacity with the new icon at 0.25 over it; the label does not fade.
    if (m_fade < 1) {
        painter.setOpacity(1 - m_fade);
        navigationIcon(iconName(!selected), colorOf(!selected), kIconSize)
            .paint(&painter, iconRect);
    }
    painter.setOpacity(m_fade);
    navigationIcon(iconName(selected), foreground, kIconSize).paint(&painter, iconRect);
    painter.setOpacity(1);

    painter.setFont(font);
    painter.setPen(foreground);
    // QRect::bottom() is the last row inside the rectangle, hence the + 1: an icon starting at 10
    // ends at 33 and the label starts at 38.
    const QRect labelRect(2, iconRect.bottom() + 1 + kLabelGap, width() - 4, metrics.height());
    painter.drawText(labelRect, Qt::AlignCenter,
                     metrics.elidedText(m_destination.label, Qt::ElideRight, labelRect.width()));
}

// ---- FeaturedNavButton ----

FeaturedNavButton::FeaturedNavButton(OrvaneNavDestination destination, QWidget* parent)
    : NavDestinationButton(std::move(destination), parent)
{
    setProperty("orvaneFocusRadius", kDiameter / 2.0);
    setFixedSize(kDiameter, kDiameter);
    setText(m_destination.label);
    setAccessibleName(m_destination.label);
    // The circle shows just an icon, so the tooltip and the accessible name are where its label
    // can be read.
    setToolTip(m_destination.label);
    refreshShadow();
    onPaletteChange(this, [this] { refreshShadow(); });
}

void FeaturedNavButton::paintEvent(QPaintEvent*)
{
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    const bool selected = isChecked();
    // The container colours are used as a pair or not at all, so the icon is not drawn in a colour
    // meant for another fill. Without the pair both states share the primary colours and differ by
    // icon alone.
    const bool containers =
        scheme.primaryContainer.isValid() && scheme.onPrimaryContainer.isValid();
    const QColor fill = selected || !containers ? scheme.primary : scheme.primaryContainer;
    const QColor foreground =
        selected || !containers ? scheme.onPrimary : scheme.onPrimaryContainer;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(rect()));
    QColor layer = foreground;
    layer.setAlphaF(isDown() ? 0.10 : underMouse() ? 0.08 : 0.0);
    if (layer.alphaF() > 0) {
        painter.setBrush(layer);
        painter.drawEllipse(QRectF(rect()));
    }
    const QRect iconRect((width() - kIconSize) / 2, (height() - kIconSize) / 2, kIconSize,
                         kIconSize);
    navigationIcon(selected ? m_destination.selectedIcon : m_destination.icon, foreground,
                   kIconSize)
        .paint(&painter, iconRect);
}

void FeaturedNavButton::refreshShadow()
{
    QColor color = currentOrvaneTheme().scheme.shadow;
    if (!color.isValid())
        color = Qt::black;
    // The opacity replaces whatever alpha the scheme's shadow colour had, so the fallback black
    // gets the same strength.
    color.setAlphaF(kFeaturedShadowOpacity);
    ShadowUnderlay::set(this, {color, QPointF(0, 3), kFeaturedElevationBlur, kDiameter / 2.0,
                               DropShadow::Fade::exponential});
}

// ---- OrvaneBottomNav ----

QString OrvaneBottomNav::itemKey(int index)
{
    return QStringLiteral("bottom-nav-item-%1").arg(index);
}

OrvaneBottomNav::OrvaneBottomNav(QWidget* parent) : DestinationNavigation(parent)
{
    setObjectName(QStringLiteral("bottom-nav"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(kHeight + kBottomInset);

    m_bar = new Bar(this);
    m_cells = new QHBoxLayout(m_bar);
    m_cells->setContentsMargins(8, 0, 8, 0);
    m_cells->setSpacing(0);
    m_notch = new Notch(this);
    m_notch->setFixedSize(kNotchDiameter, kNotchDiameter);
    // Needs the bar, its layout and the notch, so it comes after they are created.
    rebuildEntries();
    onPaletteChange(this, [this] { update(); });
}

void OrvaneBottomNav::showSelected(int index)
{
    // An index that matches no entry, such as -1, leaves every cell unselected. The featured index
    // has a null slot here and is handled below.
    for (std::size_t i = 0; i < m_targets.size(); ++i)
        if (m_targets[i])
            m_targets[i]->setSelected(int(i) == index);
    if (m_featuredButton)
        m_featuredButton->setSelected(index >= 0 && index == m_featured);
}

void OrvaneBottomNav::setFeaturedIndex(int index)
{
    if (index == m_featured)
        return;
    // The index is not checked against the list: one that matches no destination gives a bar of
    // plain cells with the notch hidden.
    m_featured = index;
    rebuildEntries();
}

QSize OrvaneBottomNav::sizeHint() const
{
    return QSize(360, kHeight + kBottomInset);
}

QSize OrvaneBottomNav::minimumSizeHint() const
{
    // The side insets plus the notch: 2 * 16 + 76 = 108.
    return QSize(2 * kSideInset + kNotchDiameter, kHeight + kBottomInset);
}

void OrvaneBottomNav::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void OrvaneBottomNav::rebuildEntries()
{
    const std::vector<OrvaneNavDestination>& all = destinations();
    clearLayout(m_cells);
    // One slot per destination, so a slot's position equals the destination's index; the featured
    // slot stays null.
    m_targets.assign(all.size(), nullptr);
    if (m_featuredButton) {
        discardLater(m_featuredButton);
        // Cleared at once, so that showSelected and place() below do not reach the discarded
        // button when the new list has no featured entry.
        m_featuredButton = nullptr;
    }
    for (std::size_t i = 0; i < all.size(); ++i) {
        const int index = int(i);
        if (index == m_featured) {
            // The featured cell stays empty; its button floats over the notch.
            auto* gap = new QWidget(m_bar);
            gap->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            m_cells->addWidget(gap, 1);
            m_featuredButton = new FeaturedNavButton(all[i], this);
            m_featuredButton->setObjectName(itemKey(index));
            tellOnPress(m_featuredButton, index);
            continue;
        }
        auto* target = new NavTapTarget(all[i], m_bar);
        target->setObjectName(itemKey(index));
        tellOnPress(target, index);
        m_cells->addWidget(target, 1);
        m_targets[i] = target;
    }
    m_notch->setVisible(m_featuredButton != nullptr);
    if (m_featuredButton)
        m_featuredButton->show();
    // The new buttons start unselected, so the current selection has to be applied again.
    showSelected(selectedIndex());
    place();
}

void OrvaneBottomNav::place()
{
    const int w = width();
    // From the top, the bar spans 24 to 88, the notch 6 to 82 and the button 16 to 74, which
    // leaves a ring 9 wide at the button's sides.
    m_bar->setGeometry(kSideInset, kHeight - kBarHeight, qMax(0, w - 2 * kSideInset), kBarHeight);
    // The notch and the button are centred on the widget, not on the gap, so they line up with it
    // when the featured entry is the middle one, such as index 2 of five.
    m_notch->move((w - kNotchDiameter) / 2, kHeight - kNotchBottom - kNotchDiameter);
    m_notch->raise();
    if (m_featuredButton) {
        m_featuredButton->move((w - FeaturedNavButton::kDiameter) / 2,
                               kHeight - kFeaturedBottom - FeaturedNavButton::kDiameter);
        // Raised after the notch, which would otherwise cover the button.
        m_featuredButton->raise();
    }
}

} // namespace orvane
