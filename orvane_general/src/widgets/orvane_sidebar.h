#pragma once

// The floating side navigation of medium and expanded windows: a logo, the quick-search entry,
// one entry per destination and a toggle. It widens while the pointer rests on it (or stays
// open when pinned), over the page rather than pushing it; keyboard focus never widens it.
// Tab and Shift+Tab go round its own entries while the focus is in it.

#include <QAbstractButton>
#include <QColor>
#include <QIcon>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QToolButton;
class QVBoxLayout;
class QVariantAnimation;

namespace orvane {

struct OrvaneTheme;

// What the navigation chrome shows of a destination.
struct OrvaneNavDestination
{
    QString icon;
    QString selectedIcon;
    QString label;

    friend bool operator==(const OrvaneNavDestination&, const OrvaneNavDestination&) = default;
};

// A Material icon by the name the navigation uses; a "_rounded" name the rounded font lacks is
// drawn with its plain glyph.
QIcon navigationIcon(const QString& name, const QColor& color, int size = 24);

// The surface of the sidebar and of the bottom bar: the lowest surface container in the light
// theme, the low one in the dark theme.
QColor navigationSurfaceColor(const OrvaneTheme& theme);

// The theme's elevated shadow under a floating navigation surface of the given corner radius
// (again on a theme change).
void applyElevatedShadow(QWidget* widget, qreal cornerRadius);

// A navigation entry of the sidebar or the bottom bar: a checkable button for one destination,
// reached by Tab and pointed at with the hand. Selection comes from the owner, never from the
// click itself.
class NavDestinationButton : public QAbstractButton
{
    Q_OBJECT

public:
    const OrvaneNavDestination& destination() const { return m_destination; }
    virtual void setSelected(bool selected);
    bool isSelected() const { return isChecked(); }

protected:
    explicit NavDestinationButton(OrvaneNavDestination destination, QWidget* parent = nullptr);
    void nextCheckState() override {}

    OrvaneNavDestination m_destination;
};

// What the sidebar and the bottom bar share: the destinations, the one selected and whom a press
// of an entry tells.
class DestinationNavigation : public QWidget
{
    Q_OBJECT

public:
    void setDestinations(std::vector<OrvaneNavDestination> destinations);
    // -1 highlights nothing.
    void setSelectedIndex(int index);
    int selectedIndex() const { return m_selected; }
    void setOnSelected(std::function<void(int index)> onSelected);

protected:
    using QWidget::QWidget;

    const std::vector<OrvaneNavDestination>& destinations() const { return m_destinations; }
    // Makes the entries anew for the destinations.
    virtual void rebuildEntries() = 0;
    // Marks the entry of `index` as selected, and only it.
    virtual void showSelected(int index) = 0;
    // A press of `entry` tells the listener of the destination `index`.
    void tellOnPress(QAbstractButton* entry, int index);

private:
    std::vector<OrvaneNavDestination> m_destinations;
    int m_selected = -1;
    std::function<void(int)> m_onSelected;
};

// One entry of the sidebar, 48 high: the icon centred in a 48-wide box at the start edge, then
// the label on one line when labels are shown (a tooltip carries it otherwise). Read by
// assistive technology as one button with its label and selected state.
class SidebarNavItem : public NavDestinationButton
{
    Q_OBJECT

public:
    static constexpr int kHeight = 48;
    static constexpr int kIconBox = 48;
    static constexpr int kIconSize = 24;

    explicit SidebarNavItem(OrvaneNavDestination destination, QWidget* parent = nullptr);

    void setLabelsShown(bool shown);
    bool labelsShown() const { return m_labelsShown; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshTexts();

    bool m_labelsShown = false;
};

class OrvaneSidebar : public DestinationNavigation
{
    Q_OBJECT

public:
    static constexpr int kOpenWidth = 232;
    static constexpr int kClosedWidth = 72;
    // Labels show whenever the current width is above this.
    static constexpr int kLabelWidth = 160;
    static constexpr int kAnimationMs = 200;
    static constexpr int kInset = 12;
    static constexpr int kLogoRowHeight = 48;
    static constexpr int kEntryGap = 4;

    static inline const QString kLogoKey = QStringLiteral("sidebar-logo");
    static inline const QString kSearchKey = QStringLiteral("sidebar-search");
    static inline const QString kToggleKey = QStringLiteral("sidebar-toggle");
    static inline const QString kAnimationKey = QStringLiteral("sidebar-width-animation");
    static inline const QString kSearchLabel = QStringLiteral("جستجوی سریع");
    // "sidebar-item-" followed by the destination's index.
    static QString itemKey(int index);

    // Given whether labels are shown, returns the logo; the sidebar owns it.
    using LogoBuilder = std::function<QWidget*(bool labelsShown)>;

    explicit OrvaneSidebar(QWidget* parent = nullptr);
    ~OrvaneSidebar() override;

    void setPinned(bool pinned);
    bool isPinned() const { return m_pinned; }
    void setLogoBuilder(LogoBuilder builder);
    void setToggle(const QString& icon, const QString& tooltip, std::function<void()> onToggle);
    void setOnSearch(std::function<void()> onSearch);
    void setOnLogoTap(std::function<void()> onLogoTap);

    // The pointer rests over the sidebar.
    bool isHovered() const { return m_hovered; }
    // An entry has the keyboard's focus (its ring shows).
    bool hasKeyboardFocus() const;
    // Pinned or hovered: the width it is heading to is the open one.
    bool isOpen() const { return m_pinned || m_hovered; }
    int currentWidth() const { return m_width; }
    bool labelsShown() const { return m_labelsShown; }

    QSize sizeHint() const override;

signals:
    // The width changed (on every step of the animation); the owner places it again.
    void currentWidthChanged(int width);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void rebuildEntries() override;
    void showSelected(int index) override;

private:
    void refreshWidth();
    void applyWidth(int width);
    void rebuildLogo();
    void refreshStyle();

    std::function<void()> m_onToggle;
    std::function<void()> m_onSearch;
    std::function<void()> m_onLogoTap;
    LogoBuilder m_logoBuilder;
    QString m_toggleIcon;
    bool m_pinned = false;
    bool m_hovered = false;
    bool m_labelsShown = false;
    int m_width = kClosedWidth;

    QAbstractButton* m_logo = nullptr;
    QPointer<QWidget> m_logoContent;
    SidebarNavItem* m_search = nullptr;
    QWidget* m_column = nullptr;
    QVBoxLayout* m_entries = nullptr;
    std::vector<SidebarNavItem*> m_items;
    QToolButton* m_toggle = nullptr;
    QVariantAnimation* m_animation = nullptr;
};

} // namespace orvane
