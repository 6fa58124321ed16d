/*
 * materialIcon() turns a name, colour and size into a cached QIcon that holds one pixmap at normal
 * and one at double resolution. For each, render() first tries drawIcon(), which paints a few
 * icons from shapes, and then drawGlyph(), which prints a character of an icon font.
 * materialGlyph() picks that font and character by looking the name up in the filled font's list.
 * Both ways paint on the same 24-unit grid, which render() scales to the wanted size. The fonts
 * and the list are function-local statics, read on first use.
 */
#include "widgets/material_icons.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHash>
#include <QHashFunctions>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtMath>

#include <optional>

namespace orvane {
namespace {

// Icons are drawn on a 24-unit grid, as Material's are.
void drawSunRays(QPainter& p, qreal inner, qreal outer)
{
    for (int i = 0; i < 8; ++i) {
        // With inner 7.5 and outer 10, ray 0 runs from (19.5, 12) to (22, 12); y grows downwards,
        // so the next ones follow clockwise.
        const qreal angle = qDegreesToRadians(45.0 * i);
        p.drawLine(QPointF(12 + inner * qCos(angle), 12 + inner * qSin(angle)),
                   QPointF(12 + outer * qCos(angle), 12 + outer * qSin(angle)));
    }
}

// Returns false with nothing painted for a name it has no shapes for, so the caller can go on to
// the fonts.
bool drawIcon(QPainter& p, const QString& name, const QColor& color)
{
    QPen pen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    if (name == QLatin1String("light_mode_outlined")) {
        p.drawEllipse(QPointF(12, 12), 4.5, 4.5);
        drawSunRays(p, 7.5, 10);
        return true;
    }
    if (name == QLatin1String("dark_mode_outlined")) {
        QPainterPath moon;
        moon.addEllipse(QPointF(12, 12), 8.5, 8.5);
        QPainterPath bite;
        bite.addEllipse(QPointF(16.5, 8), 7, 7);
        // Taking away the second circle, up and to the right, leaves a crescent open to that side;
        // only its outline is drawn.
        p.drawPath(moon.subtracted(bite));
        return true;
    }
    if (name == QLatin1String("brightness_auto_outlined")) {
        p.drawEllipse(QPointF(12, 12), 5.5, 5.5);
        drawSunRays(p, 8, 10.5);
        // The "A" of automatic.
        QPen thin(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(thin);
        p.drawPolyline(QPolygonF({QPointF(9.6, 14.6), QPointF(12, 8.8), QPointF(14.4, 14.6)}));
        p.drawLine(QPointF(10.5, 12.6), QPointF(13.5, 12.6));
        return true;
    }
    if (name == QLatin1String("check")) {
        p.drawPolyline(QPolygonF({QPointF(5, 12.5), QPointF(9.5, 17), QPointF(19, 7.5)}));
        return true;
    }
    return false;
}

// The icon fonts ship inside the library so that every window, test and screenshot has them.
// All three styles share the filled font's code points; the outlined and rounded fonts lack a
// few icons, which then come from the filled one. Each font is read when its style is first
// drawn: the sign-in page needs none of them, and the two other styles are read on their own.
QString loadFont(const QString& file)
{
    // A font that fails to load gets the id -1, which has no families, so the caller receives an
    // empty name.
    const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/orvane/icons/") + file);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? QString() : families.first();
}

struct FilledFont
{
    QString family;
    QHash<QString, char32_t> codePoints;
};

const FilledFont& filledFont()
{
    static const FilledFont font = [] {
        FilledFont loaded;
        loaded.family = loadFont(QStringLiteral("MaterialIcons-Regular.ttf"));
        QFile list(QStringLiteral(":/orvane/icons/MaterialIcons-codepoints.txt"));
        if (list.open(QIODevice::ReadOnly)) {
            while (!list.atEnd()) {
                // A line such as "search e8b6" gives the name and its hexadecimal code; a line
                // without exactly two fields, or with a bad number, is skipped.
                const QList<QByteArray> fields = list.readLine().trimmed().split(' ');
                bool ok = false;
                const uint code = fields.size() == 2 ? fields[1].toUInt(&ok, 16) : 0;
                if (ok)
                    loaded.codePoints.insert(QString::fromLatin1(fields[0]), char32_t(code));
            }
        }
        return loaded;
    }();
    return font;
}

const QString& outlinedFamily()
{
    static const QString family = loadFont(QStringLiteral("MaterialIconsOutlined-Regular.otf"));
    return family;
}

const QString& roundedFamily()
{
    static const QString family = loadFont(QStringLiteral("MaterialIconsRound-Regular.otf"));
    return family;
}

QFont glyphFont(const QString& family)
{
    QFont font(family);
    // 24 pixels match the 24-unit grid, and the painter's scale does the sizing.
    font.setPixelSize(24);
    // Keeps Qt from filling in a missing glyph from some other font.
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

bool hasGlyph(const QString& family, char32_t codePoint)
{
    return !family.isEmpty() && QFontMetrics(glyphFont(family)).inFontUcs4(codePoint);
}

bool drawGlyph(QPainter& p, const QString& name, const QColor& color)
{
    const std::optional<MaterialGlyph> glyph = materialGlyph(name);
    if (!glyph)
        return false;
    p.setFont(glyphFont(glyph->family));
    p.setPen(color);
    p.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter, QString::fromUcs4(&glyph->codePoint, 1));
    return true;
}

QPixmap render(const QString& name, const QColor& color, int size, qreal scale)
{
    // At size 20 and scale 2 the pixmap has 40 by 40 pixels; the device pixel ratio lets the
    // painter work in 20 logical units, and the factor 20/24 fits the grid into them.
    QPixmap pixmap(qCeil(size * scale), qCeil(size * scale));
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 24.0, size / 24.0);
    if (!drawIcon(painter, name, color) && !drawGlyph(painter, name, color))
        return {};
    return pixmap;
}

struct IconKey
{
    QString name;
    QRgb color;
    int size;

    bool operator==(const IconKey&) const = default;
    friend size_t qHash(const IconKey& key, size_t seed = 0)
    {
        return qHashMulti(seed, key.name, key.color, key.size);
    }
};

} // namespace

std::optional<MaterialGlyph> materialGlyph(const QString& name)
{
    const FilledFont& fonts = filledFont();
    if (fonts.family.isEmpty())
        return std::nullopt;
    const auto codePoint = [&fonts](const QString& key) -> std::optional<char32_t> {
        const auto it = fonts.codePoints.constFind(key);
        return it == fonts.codePoints.constEnd() ? std::nullopt : std::optional(*it);
    };
    // "<name>_outlined" and "<name>_rounded" are <name> in the outlined or rounded font.
    for (const auto& [suffix, family] : {std::pair{QLatin1String("_outlined"), &outlinedFamily},
                                         std::pair{QLatin1String("_rounded"), &roundedFamily}}) {
        // A name that is itself in the list keeps its own entry in the filled font; the suffix
        // counts only for names not listed.
        if (!name.endsWith(suffix) || codePoint(name))
            continue;
        const QString base = name.chopped(suffix.size());
        if (const auto code = codePoint(base)) {
            // A style's font is loaded only here, when a name needs it. For "search_outlined" the
            // code of "search" is used in the outlined font if that has the glyph, else in the
            // filled one.
            if (hasGlyph(family(), *code))
                return MaterialGlyph{family(), *code};
            return MaterialGlyph{fonts.family, *code};
        }
        // An older spelling of the outlined style lives in the filled font.
        if (const auto code = codePoint(base + QLatin1String("_outline")))
            return MaterialGlyph{fonts.family, *code};
        return std::nullopt;
    }
    if (const auto code = codePoint(name))
        return MaterialGlyph{fonts.family, *code};
    return std::nullopt;
}

QString readingChevronName(Qt::LayoutDirection direction)
{
    return direction == Qt::RightToLeft ? QStringLiteral("chevron_left")
                                        : QStringLiteral("chevron_right");
}

void loadMaterialIconFonts()
{
    filledFont();
    outlinedFamily();
    roundedFamily();
}

QIcon materialIcon(const QString& name, const QColor& color, int size)
{
    // Rows and paint events ask for the same few icons again and again: each is drawn once.
    // Bounded in case a caller animates a colour through many shades.
    constexpr qsizetype kMaxCached = 512;
    static QHash<IconKey, QIcon> cache;

    IconKey key{name, color.rgba(), size};
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    QIcon icon;
    // Size 24 gives pixmaps of 24 and 48 pixels, and QIcon chooses by the pixel ratio asked for.
    for (const qreal scale : {1.0, 2.0}) {
        const QPixmap pixmap = render(name, color, size, scale);
        // An unknown name leaves the icon empty, and that result is cached too, so the lookup is
        // not repeated.
        if (pixmap.isNull()) {
            icon = QIcon();
            break;
        }
        icon.addPixmap(pixmap);
    }
    // The whole cache goes when it is full; icons already handed out are shared copies and stay
    // valid.
    if (cache.size() >= kMaxCached)
        cache.clear();
    cache.insert(std::move(key), icon);
    return icon;
}

QLabel* materialIconLabel(const QString& name, const QColor& color, int size, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(materialIcon(name, color, size).pixmap(size, size));
    // The size is fixed even when the name is unknown and the pixmap empty, so the label still
    // takes its place.
    label->setFixedSize(size, size);
    return label;
}

} // namespace orvane
