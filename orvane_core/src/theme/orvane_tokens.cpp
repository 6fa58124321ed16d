/*
 * Builds the light and dark token sets and blends one set into another. A blend runs from
 * OrvaneTokens::lerp through the shadow lists down to single shadows, colours and channels, and
 * every level uses the same linear step. Nothing limits t itself: outside 0..1 the lengths
 * extrapolate, while colour channels stay within 0..255.
 */
#include "theme/orvane_tokens.h"

#include <algorithm>
#include <cmath>

namespace orvane {
namespace {

qreal lerpNumber(qreal a, qreal b, qreal t)
{
    return a + (b - a) * t;
}

// Rounds before clamping, because QColor takes whole channels from 0 to 255. From 0 to 255, t =
// 0.5 gives 127.5 and so 128, and t = 1.2 gives 306, cut to 255.
int lerpChannel(int a, int b, qreal t)
{
    return std::clamp(static_cast<int>(std::lround(lerpNumber(a, b, t))), 0, 255);
}

QColor lerpColor(const QColor& a, const QColor& b, qreal t)
{
    return QColor(lerpChannel(a.red(), b.red(), t), lerpChannel(a.green(), b.green(), t),
                  lerpChannel(a.blue(), b.blue(), t), lerpChannel(a.alpha(), b.alpha(), t));
}

BoxShadow lerpShadow(const BoxShadow& a, const BoxShadow& b, qreal t)
{
    return BoxShadow{lerpColor(a.color, b.color, t), a.offset + (b.offset - a.offset) * t,
                     lerpNumber(a.blurRadius, b.blurRadius, t),
                     lerpNumber(a.spreadRadius, b.spreadRadius, t)};
}

// fromRgba keeps the alpha byte; QColor's own QRgb constructor ignores it and would make every
// shadow opaque.
QColor argb(QRgb value)
{
    return QColor::fromRgba(value);
}

} // namespace

BoxShadow BoxShadow::scale(qreal factor) const
{
    return BoxShadow{color, offset * factor, blurRadius * factor, spreadRadius * factor};
}

std::vector<BoxShadow> lerpShadows(const std::vector<BoxShadow>& a, const std::vector<BoxShadow>& b,
                                   qreal t)
{
    std::vector<BoxShadow> result;
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i)
        result.push_back(lerpShadow(a[i], b[i], t));
    // At most one of the two tail loops runs. At t = 0.25 a leftover of `a` keeps 0.75 of its
    // offset, blur and spread, and its full colour. The result has the longer list's length at
    // every t.
    for (std::size_t i = common; i < a.size(); ++i)
        result.push_back(a[i].scale(1 - t));
    for (std::size_t i = common; i < b.size(); ++i)
        result.push_back(b[i].scale(t));
    return result;
}

OrvaneTokens OrvaneTokens::light()
{
    // Spacing and radii come from the member defaults, so the two schemes differ in their shadows
    // alone.
    OrvaneTokens tokens;
    tokens.cardShadow = {BoxShadow{argb(0x0F0F172A), QPointF(0, 2), 12, 0}};
    tokens.elevatedShadow = {BoxShadow{argb(0x140F172A), QPointF(0, 8), 32, 0},
                             BoxShadow{argb(0x0A0F172A), QPointF(0, 1), 4, 0}};
    return tokens;
}

OrvaneTokens OrvaneTokens::dark()
{
    // cardShadow stays empty: dark cards cast none, and a blend from light to dark shrinks the
    // light one away.
    OrvaneTokens tokens;
    tokens.elevatedShadow = {BoxShadow{argb(0x66000000), QPointF(0, 8), 32, 0}};
    return tokens;
}

OrvaneTokens OrvaneTokens::lerp(const OrvaneTokens* other, qreal t) const
{
    if (!other)
        return *this;
    OrvaneTokens r;
    r.spaceXs = lerpNumber(spaceXs, other->spaceXs, t);
    r.spaceSm = lerpNumber(spaceSm, other->spaceSm, t);
    r.spaceMd = lerpNumber(spaceMd, other->spaceMd, t);
    r.spaceLg = lerpNumber(spaceLg, other->spaceLg, t);
    r.spaceXl = lerpNumber(spaceXl, other->spaceXl, t);
    r.spaceXxl = lerpNumber(spaceXxl, other->spaceXxl, t);
    r.radiusSm = lerpNumber(radiusSm, other->radiusSm, t);
    r.radiusMd = lerpNumber(radiusMd, other->radiusMd, t);
    r.radiusLg = lerpNumber(radiusLg, other->radiusLg, t);
    r.radiusXl = lerpNumber(radiusXl, other->radiusXl, t);
    r.radiusPill = lerpNumber(radiusPill, other->radiusPill, t);
    r.cardShadow = lerpShadows(cardShadow, other->cardShadow, t);
    r.elevatedShadow = lerpShadows(elevatedShadow, other->elevatedShadow, t);
    return r;
}

} // namespace orvane
