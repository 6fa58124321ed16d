#pragma once

// What a painter drew as text, where the eye meets it: a paint device whose engine records every
// run of text with its box on the device, so a test can read a painted row left to right as it
// shows and tell where each part went.

#include <QPaintDevice>
#include <QPaintEngine>
#include <QRectF>
#include <QString>
#include <QTextItem>
#include <QTransform>

#include <algorithm>
#include <vector>

namespace orvane::testing {

struct PaintedRun
{
    QString text; // in logical order, as the item holds it
    QRectF box;   // on the device
    bool rightToLeft = false;
};

class TextRecordingDevice : public QPaintDevice
{
public:
    explicit TextRecordingDevice(QSize size) : m_size(size) {}

    QPaintEngine* paintEngine() const override { return &m_engine; }
    const std::vector<PaintedRun>& runs() const { return m_engine.runs; }

    // The runs that meet `area`, left to right, each in the order its glyphs stand; the marks
    // that draw nothing (isolates, direction marks) left out.
    QString shownText(const QRectF& area) const
    {
        std::vector<PaintedRun> met;
        for (const PaintedRun& run : runs())
            if (run.box.intersects(area))
                met.push_back(run);
        std::stable_sort(met.begin(), met.end(), [](const PaintedRun& a, const PaintedRun& b) {
            return a.box.left() < b.box.left();
        });
        QString shown;
        for (const PaintedRun& run : met) {
            QString text = run.text;
            if (run.rightToLeft)
                std::reverse(text.begin(), text.end());
            shown += text;
        }
        for (const char16_t mark :
             {u'\u2066', u'\u2067', u'\u2068', u'\u2069', u'\u200E', u'\u200F'})
            shown.remove(QChar(mark));
        return shown;
    }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            return m_size.width() * 254 / 960;
        case PdmHeightMM:
            return m_size.height() * 254 / 960;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        // Every feature claimed, so the painter hands text over as text rather than outlines.
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}

        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        Type type() const override { return User; }
        void updateState(const QPaintEngineState& state) override
        {
            if (state.state() & DirtyTransform)
                m_transform = state.transform();
        }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF& at, const QTextItem& item) override
        {
            const QRectF box(at.x(), at.y() - item.ascent(), item.width(),
                             item.ascent() + item.descent());
            runs.push_back({item.text(), m_transform.mapRect(box),
                            bool(item.renderFlags() & QTextItem::RightToLeft)});
        }

        std::vector<PaintedRun> runs;

    private:
        QTransform m_transform;
    };

    QSize m_size;
    mutable Engine m_engine;
};

} // namespace orvane::testing
