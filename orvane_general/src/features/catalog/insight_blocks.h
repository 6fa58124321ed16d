#pragma once

// The small kit the insight cards are built from: the card frame and header, a toggle, ranked
// product rows with badges and share bars, a muted sentence, a counting number and a loading
// placeholder.

#include <QColor>
#include <QLabel>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QVariantAnimation;

namespace orvane {

struct OrvaneTheme;

QColor mutedInsightColor(const OrvaneTheme& theme);
std::optional<QColor> rankColor(const OrvaneTheme& theme, int index);
QColor lossColor(const OrvaneTheme& theme);

struct InsightRow
{
    qint64 productId = 0;
    QString title;
    QString subtitle;
    QString value;
    double fraction = 0;
    bool estimated = false;
    std::optional<QColor> color;
};

// A bar over a track; the fill follows its fraction (clamped to 0..1) and moves to a new width
// over 500 ms unless motion is reduced.
class InsightBar : public QWidget
{
    Q_OBJECT

public:
    InsightBar(double fraction, QColor color, int height, bool reducedMotion,
               QWidget* parent = nullptr);

    void setFraction(double fraction);
    double fraction() const { return m_fraction; }
    // The fill's width as drawn now.
    double shownWidth() const { return m_shown; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void moveTo(double width);

    double m_fraction;
    QColor m_color;
    bool m_reducedMotion;
    bool m_firstLayout = true;
    double m_shown = 0;
    QVariantAnimation* m_animation = nullptr;
};

// A label that counts up to its target over 800 ms (at once with reduced motion).
class CountUpLabel : public QLabel
{
    Q_OBJECT

public:
    using Builder = std::function<QString(qint64)>;
    CountUpLabel(qint64 target, Builder builder, bool reducedMotion, QWidget* parent = nullptr);

    void setTarget(qint64 target);
    qint64 target() const { return m_target; }

private:
    void showValue(qint64 value);

    qint64 m_target = 0;
    qint64 m_current = 0;
    Builder m_builder;
    bool m_reducedMotion;
    QVariantAnimation* m_animation = nullptr;
};

// A label drawn over a rounded fill. Painted rather than
// styled: a style sheet per widget gives each its own style, which made a page of ranked rows
// slow to build.
class FilledLabel : public QLabel
{
public:
    FilledLabel(const QColor& fill, qreal radius, QWidget* parent = nullptr);
    FilledLabel(const QString& text, const QColor& fill, qreal radius, QWidget* parent = nullptr);

    QColor fill() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill;
    qreal m_radius;
};

// One line of text in a font that shrinks (to half its size at most) when the line is wider
// than the label, so a long figure never widens the page. It takes the width it is given.
class FitLabel : public QLabel
{
public:
    FitLabel(const QString& text, const QFont& font, QWidget* parent = nullptr);

    void setFittedText(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit();

    QFont m_base;
};

// The same fill under a box of other widgets, sized by its layout.
class FilledBox : public QWidget
{
public:
    FilledBox(const QColor& fill, qreal radius, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill;
    qreal m_radius;
};

// A padded card around `content`, keyed `key` (none: unnamed).
QWidget* insightCard(QWidget* content, std::optional<QColor> background = std::nullopt,
                     QWidget* parent = nullptr, const QString& key = {});
QWidget* insightCardHeader(const QString& icon, const QString& title,
                           std::optional<QColor> color = std::nullopt, QWidget* trailing = nullptr,
                           QWidget* parent = nullptr);
// One segment per label; `change` gets the chosen index.
QWidget* insightToggle(const QStringList& labels, int selected, std::function<void(int)> change,
                       QWidget* parent = nullptr);
QWidget* rankedRows(const std::vector<InsightRow>& rows, const QColor& color,
                    std::function<void(qint64)> onTap, const QString& keyPrefix, bool reducedMotion,
                    QWidget* parent = nullptr);
QWidget* rankBadge(int index, QWidget* parent = nullptr);
QLabel* insightSentence(const QString& text, QWidget* parent = nullptr);
QWidget* insightSkeleton(int height, QWidget* parent = nullptr);

} // namespace orvane
