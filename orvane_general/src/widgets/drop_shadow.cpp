#include "widgets/drop_shadow.h"

#include <QEvent>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <vector>

namespace orvane {
namespace {

const char* const kUnderlayProperty = "orvaneShadowUnderlay";

ShadowImageCache::Counts g_counts;

int padOf(const DropShadow& shadow)
{
    return std::max(1, static_cast<int>(std::ceil(shadow.blurRadius)));
}

// As the painter draws a rounded rectangle: the corners at most half its shorter side.
int cornerOf(const DropShadow& shadow, QSize surface)
{
    const int corner = std::max(0, static_cast<int>(std::ceil(shadow.cornerRadius)));
    return std::min(corner, std::min(surface.width(), surface.height()) / 2);
}

// Applies `blurLine` to the alpha of every row and then every column of a premultiplied image,
// scaling the colour channels with it.
template<typename BlurLine> void blurAlpha(QImage& image, BlurLine blurLine)
{
    const int w = image.width();
    const int h = image.height();
    std::vector<float> line(static_cast<std::size_t>(std::max(w, h)));
    // Taken once: scanLine() checks whether the image must be detached on every call, and it is
    // called twice for every pixel of every pass.
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const auto pass = [&](bool horizontal) {
        const int length = horizontal ? w : h;
        const int lines = horizontal ? h : w;
        for (int l = 0; l < lines; ++l) {
            const auto pixel = [&](int i) -> QRgb& {
                auto* row = reinterpret_cast<QRgb*>(bits + stride * (horizontal ? l : i));
                return row[horizontal ? i : l];
            };
            for (int i = 0; i < length; ++i)
                line[static_cast<std::size_t>(i)] = float(qAlpha(pixel(i)));
            blurLine(line.data(), length);
            for (int i = 0; i < length; ++i) {
                const int alpha = std::clamp(int(line[static_cast<std::size_t>(i)] + 0.5f), 0, 255);
                QRgb& out = pixel(i);
                const int was = qAlpha(out);
                // Most of a tile is flat, fully covered or empty: what did not change keeps its
                // colour, as scaling it by alpha / was would give.
                if (alpha == was && was > 0)
                    continue;
                out = was > 0 ? qRgba(qRed(out) * alpha / was, qGreen(out) * alpha / was,
                                      qBlue(out) * alpha / was, alpha)
                              : qRgba(0, 0, 0, alpha);
            }
        }
    };
    pass(true);
    pass(false);
}

// Three box passes of a third of the radius: close to a Gaussian.
void boxBlur(QImage& image, int radius)
{
    const int box = std::max(1, radius / 3);
    const int span = 2 * box + 1;
    // The line between `box` zeros on each side; its levels are whole, so the sums are exact.
    std::vector<int> padded;
    for (int round = 0; round < 3; ++round)
        blurAlpha(image, [&](float* line, int length) {
            padded.assign(static_cast<std::size_t>(length + span), 0);
            for (int i = 0; i < length; ++i)
                padded[static_cast<std::size_t>(box + i)] = int(line[i]);
            int sum = 0;
            for (int i = 0; i < span - 1; ++i)
                sum += padded[static_cast<std::size_t>(i)];
            for (int i = 0; i < length; ++i) {
                sum += padded[static_cast<std::size_t>(i + span - 1)];
                // Whole levels, as the blur of integers it replaces gave.
                line[i] = float(sum / span);
                sum -= padded[static_cast<std::size_t>(i)];
            }
        });
}

// An exponential fade run forwards and backwards, reaching 2/255 of full strength at the radius,
// as Qt's own drop shadow fades.
void exponentialBlur(QImage& image, int radius)
{
    const float keep = float(std::pow(2.0 / 255.0, 1.0 / std::max(1, radius)));
    blurAlpha(image, [&](float* line, int length) {
        float z = 0;
        for (int i = 0; i < length; ++i)
            line[i] = z = z * keep + line[i] * (1 - keep);
        z = 0;
        for (int i = length - 1; i >= 0; --i)
            line[i] = z = z * keep + line[i] * (1 - keep);
    });
}

// The tile's geometry in logical pixels: a rounded square with straight sides long enough that
// the middle line of each side fades as a long straight edge does, with the blur's room around.
struct TileGeometry
{
    int pad = 0;
    int corner = 0;
    int edge = 0; // of each corner piece, from the tile's edge to its middle line
    int side = 0; // of the whole tile
};

TileGeometry tileGeometry(const DropShadow& shadow, QSize surface)
{
    TileGeometry g;
    g.pad = padOf(shadow);
    g.corner = cornerOf(shadow, surface);
    g.edge = g.corner + 2 * g.pad;
    g.side = 2 * g.edge + 1;
    return g;
}

// What a tile depends on; painting looks a tile up on every paint, so the key is plain numbers.
struct TileKey
{
    QRgb color;
    int pad;
    int corner;
    qreal dpr;
    int fade;
    bool operator==(const TileKey&) const = default;
};

size_t qHash(const TileKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.color, key.pad, key.corner, key.dpr, key.fade);
}

const QImage& shadowTile(const DropShadow& shadow, const TileGeometry& g, qreal dpr)
{
    static QHash<TileKey, QImage> tiles;
    const TileKey key{shadow.color.rgba(), g.pad, g.corner, dpr, int(shadow.fade)};
    if (auto found = tiles.constFind(key); found != tiles.constEnd()) {
        ++g_counts.reused;
        return *found;
    }
    ++g_counts.built;
    const int pixels = qRound(g.side * dpr);
    QImage tile(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::transparent);
    {
        QPainter painter(&tile);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(dpr, dpr);
        painter.setPen(Qt::NoPen);
        painter.setBrush(shadow.color);
        const qreal square = g.side - 2 * g.pad;
        painter.drawRoundedRect(QRectF(g.pad, g.pad, square, square), g.corner, g.corner);
    }
    const int radius = qRound(g.pad * dpr);
    if (shadow.fade == DropShadow::Fade::box)
        boxBlur(tile, radius);
    else
        exponentialBlur(tile, radius);
    return *tiles.insert(key, tile);
}

// One axis of the nine pieces: where each piece goes and where it comes from in the tile.
struct Slice
{
    int at = 0;
    int length = 0;
    qreal from = 0;
    qreal fromLength = 0;
};

std::vector<Slice> slices(int length, const TileGeometry& g, qreal dpr)
{
    const int e = g.edge;
    if (length >= 2 * e) {
        // The middle line stretched between the corner pieces.
        return {{0, e, 0, e * dpr},
                {e, length - 2 * e, e * dpr, 1},
                {length - e, e, (g.side - e) * dpr, e * dpr}};
    }
    // Too short for whole corner pieces: each half from its own end of the tile.
    const int first = length / 2;
    const int second = length - first;
    return {{0, first, 0, first * dpr}, {first, second, (g.side - second) * dpr, second * dpr}};
}

} // namespace

QRect DropShadow::area(const QRect& surface) const
{
    const int pad = padOf(*this);
    const QPoint shift(qRound(offset.x()), qRound(offset.y()));
    return surface.translated(shift).adjusted(-pad, -pad, pad, pad);
}

ShadowImageCache::Counts ShadowImageCache::counts()
{
    return g_counts;
}

void paintDropShadow(QPainter& painter, const QRect& surface, const DropShadow& shadow,
                     qreal devicePixelRatio)
{
    if (!shadow.isVisible() || surface.isEmpty())
        return;
    const QRect target = shadow.area(surface);
    const TileGeometry g = tileGeometry(shadow, surface.size());
    const QImage& tile = shadowTile(shadow, g, devicePixelRatio);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const std::vector<Slice> columns = slices(target.width(), g, devicePixelRatio);
    const std::vector<Slice> rows = slices(target.height(), g, devicePixelRatio);
    for (const Slice& row : rows)
        for (const Slice& column : columns)
            if (row.length > 0 && column.length > 0)
                painter.drawImage(QRectF(target.left() + column.at, target.top() + row.at,
                                         column.length, row.length),
                                  tile,
                                  QRectF(column.from, row.from, column.fromLength, row.fromLength));
    painter.restore();
}

// ---- ShadowUnderlay ----

ShadowUnderlay* ShadowUnderlay::of(const QWidget* target)
{
    return qobject_cast<ShadowUnderlay*>(target->property(kUnderlayProperty).value<QObject*>());
}

void ShadowUnderlay::set(QWidget* target, const DropShadow& shadow)
{
    ShadowUnderlay* underlay = of(target);
    if (!underlay) {
        if (!shadow.isVisible())
            return;
        underlay = new ShadowUnderlay(target);
        target->setProperty(kUnderlayProperty, QVariant::fromValue<QObject*>(underlay));
    }
    underlay->setShadow(shadow);
}

ShadowUnderlay::ShadowUnderlay(QWidget* target) : QWidget(nullptr), m_target(target)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    target->installEventFilter(this);
    // The target's own deletion takes the underlay with it (a parent deletes both anyway).
    connect(target, &QObject::destroyed, this, [this] {
        hide();
        deleteLater();
    });
    follow();
}

ShadowUnderlay::~ShadowUnderlay()
{
    if (m_target)
        m_target->setProperty(kUnderlayProperty, QVariant());
}

void ShadowUnderlay::setShadow(const DropShadow& shadow)
{
    if (shadow == m_shadow)
        return;
    m_shadow = shadow;
    follow();
    update();
}

void ShadowUnderlay::paintEvent(QPaintEvent*)
{
    if (!m_target)
        return;
    QPainter painter(this);
    paintDropShadow(painter, m_target->geometry().translated(-pos()), m_shadow,
                    devicePixelRatioF());
}

bool ShadowUnderlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_target) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            follow(false);
            break;
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
        case QEvent::ParentChange:
        case QEvent::ZOrderChange:
            follow();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ShadowUnderlay::follow(bool restack)
{
    if (!m_target)
        return;
    QWidget* parent = m_target->parentWidget();
    // A splitter would take the underlay for one of its panes.
    if (parent && parent->inherits("QSplitter"))
        parent = nullptr;
    if (parentWidget() != parent)
        setParent(parent);
    if (!parent) {
        hide();
        return;
    }
    const QRect surface = m_target->geometry();
    const QRect area = m_shadow.area(surface);
    if (geometry() != area)
        setGeometry(area);
    // Right under the target; restacked only when out of place, as restacking repaints. A move
    // or resize leaves the order alone, so the siblings are not searched on every layout pass.
    if (restack) {
        const QObjectList& siblings = parent->children();
        if (siblings.indexOf(this) + 1 != siblings.indexOf(m_target))
            stackUnder(m_target);
    }
    // While the parent is shown the underlay shows with its target; before that it waits to be
    // shown with the parent unless the target was hidden on purpose.
    const bool targetShown =
        parent->isVisible()
            ? m_target->isVisible()
            : !(m_target->isHidden() && m_target->testAttribute(Qt::WA_WState_ExplicitShowHide));
    const bool shown = targetShown && m_shadow.isVisible();
    if (shown != !isHidden())
        setVisible(shown);
}

} // namespace orvane
