#include "widgets/material_icons.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QHash>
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
        const qreal angle = qDegreesToRadians(45.0 * i);
        p.drawLine(QPointF(12 + inner * qCos(angle), 12 + inner * qSin(angle)),
                   QPointF(12 + outer * qCos(angle), 12 + outer * qSin(angle)));
    }
}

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

// The icon font ships inside the library so that every window, test and screenshot has it.
struct IconFont
{
    QString family;
    QHash<QString, char32_t> codePoints;
};

const IconFont& iconFont()
{
    static const IconFont font = [] {
        IconFont loaded;
        const int id = QFontDatabase::addApplicationFont(
            QStringLiteral(":/orvane/icons/MaterialIcons-Regular.ttf"));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty())
            loaded.family = families.first();
        QFile list(QStringLiteral(":/orvane/icons/MaterialIcons-codepoints.txt"));
        if (list.open(QIODevice::ReadOnly)) {
            while (!list.atEnd()) {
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

// The font has only the filled style: "<name>_outlined" falls back to "<name>_outline", then to
// "<name>".
std::optional<char32_t> glyphFor(const QString& name)
{
    const IconFont& font = iconFont();
    if (font.family.isEmpty())
        return std::nullopt;
    QStringList candidates{name};
    if (name.endsWith(QLatin1String("_outlined"))) {
        const QString base = name.chopped(9);
        candidates << base + QLatin1String("_outline") << base;
    }
    for (const QString& candidate : candidates) {
        const auto it = font.codePoints.constFind(candidate);
        if (it != font.codePoints.constEnd())
            return *it;
    }
    return std::nullopt;
}

bool drawGlyph(QPainter& p, const QString& name, const QColor& color)
{
    const std::optional<char32_t> glyph = glyphFor(name);
    if (!glyph)
        return false;
    QFont font(iconFont().family);
    font.setPixelSize(24);
    font.setStyleStrategy(QFont::NoFontMerging);
    p.setFont(font);
    p.setPen(color);
    p.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter, QString::fromUcs4(&*glyph, 1));
    return true;
}

QPixmap render(const QString& name, const QColor& color, int size, qreal scale)
{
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

} // namespace

QIcon materialIcon(const QString& name, const QColor& color, int size)
{
    QIcon icon;
    for (const qreal scale : {1.0, 2.0}) {
        const QPixmap pixmap = render(name, color, size, scale);
        if (pixmap.isNull())
            return {};
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace orvane
