#pragma once

// The bottom navigation of compact windows: a rounded bar of equal cells with a raised circular
// button for the featured destination in its middle.

#include "widgets/orvane_sidebar.h"

#include <QWidget>

#include <functional>
#include <vector>

class QHBoxLayout;
class QVariantAnimation;

namespace orvane {

// One cell of the bar: the icon above the label, both in the primary colour when selected; the
// icon cross-fades when the selection changes. Read as one button with its label and state.
class NavTapTarget : public NavDestinationButton
{
    Q_OBJECT

public:
    static constexpr int kIconSize = 24;
    static constexpr int kFadeMs = 150;
    static inline const QString kFadeKey = QStringLiteral("nav-icon-fade");

    explicit NavTapTarget(OrvaneNavDestination destination, QWidget* parent = nullptr);

    void setSelected(bool selected) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_fade = 1; // 0 shows the previous icon, 1 the current one
    QVariantAnimation* m_fadeAnimation = nullptr;
};

// The featured destination's circle: 58 across with a soft shadow; filled with the primary
// colour when selected, the primary container otherwise.
class FeaturedNavButton : public NavDestinationButton
{
    Q_OBJECT

public:
    static constexpr int kDiameter = 58;
    static constexpr int kIconSize = 26;

    explicit FeaturedNavButton(OrvaneNavDestination destination, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshShadow();
};

class OrvaneBottomNav : public DestinationNavigation
{
    Q_OBJECT

public:
    // The content's height; the bottom inset comes below it.
    static constexpr int kHeight = 88;
    static constexpr int kBottomInset = 12;
    static constexpr int kSideInset = 16;
    static constexpr int kBarHeight = 64;
    static constexpr int kNotchDiameter = 76;
    static constexpr int kNotchBottom = 6;
    static constexpr int kFeaturedBottom = 14;
    // "bottom-nav-item-" followed by the destination's index; the featured button's too.
    static QString itemKey(int index);

    explicit OrvaneBottomNav(QWidget* parent = nullptr);

    void setFeaturedIndex(int index);
    int featuredIndex() const { return m_featured; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void rebuildEntries() override;
    void showSelected(int index) override;

private:
    class Bar;
    class Notch;

    void place();

    int m_featured = 2;

    QWidget* m_bar = nullptr;
    QHBoxLayout* m_cells = nullptr;
    QWidget* m_notch = nullptr;
    FeaturedNavButton* m_featuredButton = nullptr;
    std::vector<NavTapTarget*> m_targets;
};

} // namespace orvane
