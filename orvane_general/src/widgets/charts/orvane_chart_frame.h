#pragma once

// The box every chart sits in: an optional header above it, the empty text in place of the chart
// when there is no data, and the chart read to assistive technology as one element, its summary.

#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace orvane {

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
