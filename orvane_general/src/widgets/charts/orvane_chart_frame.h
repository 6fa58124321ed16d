#pragma once

// The box every chart sits in: an optional header above it, the empty text in place of the chart
// when there is no data, and the chart read to assistive technology as one element, its summary.

#include "formatting/money_format.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace orvane {

class ChartViewPort;

class OrvaneChartFrame : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kHeaderGap = 12;

    // Takes `chart` over.
    explicit OrvaneChartFrame(QWidget* chart, QWidget* parent = nullptr);

    // Replaces the header (the previous one is deleted); nullptr leaves none, and no gap.
    void setHeader(QWidget* header);
    QWidget* header() const { return m_header; }
    void setEmpty(bool empty);
    bool isEmpty() const;
    void setSummary(const QString& summary);
    void setEmptyText(const QString& text);
    // The height of the box that holds the chart or the empty text.
    void setChartHeight(int height);

private:
    QVBoxLayout* m_layout;
    QWidget* m_header = nullptr;
    QStackedWidget* m_box;
    QLabel* m_emptyLabel;
    QWidget* m_chart;
};

// What the area and the bar chart share as widgets: their view in a frame, and what both pass on
// to one or the other.
class OrvaneChart : public QWidget
{
    Q_OBJECT

public:
    // What assistive technology reads for the whole chart.
    void setSummary(const QString& summary);
    void setEmptyText(const QString& text);
    // Shown above the chart, 12 apart; the chart takes it over.
    void setHeader(QWidget* header);
    void setChartHeight(int height);
    // Tooltips give amounts in its unit; toman until set.
    void setMoneyFormatter(MoneyFormatter formatter);
    // Off: a change of data shows at once instead of over 150 ms.
    void setAnimated(bool animated);

    OrvaneChartFrame* frame() const { return m_frame; }
    // The tooltip the pointer has brought up, if any.
    std::optional<QString> tooltipText() const;

protected:
    // Takes `view` over, named `viewKey`, in a frame `height` tall; without a view the frame
    // shows its empty text.
    OrvaneChart(ChartViewPort* view, const QString& viewKey, int height, QWidget* parent);

private:
    ChartViewPort* m_view;
    OrvaneChartFrame* m_frame;
};

// A filled circle of a series' colour, 10 across, and its label 6 beside it.
class OrvaneChartLegendItem : public QWidget
{
    Q_OBJECT

public:
    OrvaneChartLegendItem(QColor color, const QString& label, QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    QString label() const;

private:
    QColor m_color;
    QLabel* m_label;
};

} // namespace orvane
