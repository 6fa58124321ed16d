#pragma once

// The design tokens every screen reads instead of numbers of its own: spacing steps, corner
// radii and two shadow lists. All numbers are logical pixels.

#include <QColor>
#include <QPointF>

#include <vector>

namespace orvane {

struct BoxShadow
{
    QColor color;
    QPointF offset;
    qreal blurRadius = 0;
    qreal spreadRadius = 0;

    // Offset, blur and spread multiplied by `factor`; the colour stays.
    BoxShadow scale(qreal factor) const;

    friend bool operator==(const BoxShadow&, const BoxShadow&) = default;
};

// Pairwise interpolation; a shadow without a partner grows from or shrinks to nothing.
std::vector<BoxShadow> lerpShadows(const std::vector<BoxShadow>& a, const std::vector<BoxShadow>& b,
                                   qreal t);

struct OrvaneTokens
{
    qreal spaceXs = 4;
    qreal spaceSm = 8;
    qreal spaceMd = 12;
    qreal spaceLg = 16;
    qreal spaceXl = 24;
    qreal spaceXxl = 32;
    qreal radiusSm = 8;
    qreal radiusMd = 12;
    qreal radiusLg = 16;
    qreal radiusXl = 24;
    qreal radiusPill = 999;
    std::vector<BoxShadow> cardShadow;
    std::vector<BoxShadow> elevatedShadow;

    static OrvaneTokens light();
    static OrvaneTokens dark();

    // All four corners circular at the matching radius.
    qreal borderRadiusMd() const { return radiusMd; }
    qreal borderRadiusLg() const { return radiusLg; }
    qreal borderRadiusXl() const { return radiusXl; }

    // Every number a + (b - a) * t and both shadow lists interpolated; without `other`, this
    // value unchanged.
    OrvaneTokens lerp(const OrvaneTokens* other, qreal t) const;

    friend bool operator==(const OrvaneTokens&, const OrvaneTokens&) = default;
};

} // namespace orvane
