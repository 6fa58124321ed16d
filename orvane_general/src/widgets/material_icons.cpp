#include "widgets/material_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtMath>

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

QPixmap render(const QString& name, const QColor& color, int size, qreal scale)
{
    QPixmap pixmap(qCeil(size * scale), qCeil(size * scale));
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 24.0, size / 24.0);
    if (!drawIcon(painter, name, color))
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
