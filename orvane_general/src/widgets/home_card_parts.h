#pragma once

// The small pieces the home cards are made of: the shared loading and failure cards, the change
// badge, the count pill, a one-line label cut with an ellipsis, and the two amount bars.

#include "dashboard/dashboard_display.h"
#include "platform/providers/providers.h"
#include "theme/orvane_theme.h"
#include "widgets/soft_card.h"

#include <QColor>
#include <QLabel>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QBoxLayout;
class QVBoxLayout;

namespace orvane {

// The standard gap between home cards.
inline constexpr int kHomeCardGap = 16;

// A card 112 high with three faint placeholder bars, read out as one label.
class HomeCardSkeleton : public SoftCard
{
    Q_OBJECT

public:
    static inline const QString kKey = QStringLiteral("home-card-skeleton");
    static constexpr int kHeight = 112;
    explicit HomeCardSkeleton(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// "<title> در دسترس نیست" and a retry; the failure's own message is never shown.
class HomeCardError : public SoftCard
{
    Q_OBJECT

public:
    static inline const QString kKey = QStringLiteral("home-card-error");
    static inline const QString kRetryKey = QStringLiteral("home-card-retry");
    HomeCardError(const QString& title, std::function<void()> retry, QWidget* parent = nullptr);
};

// A label on one line that cuts its text with an ellipsis instead of growing.
class ElidedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);
    QString fullText() const { return m_text; }
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

// A pill with an arrow (or a dash) and the change text, coloured by the sign of the value.
class ChangeBadge : public QWidget
{
    Q_OBJECT

public:
    ChangeBadge(const QString& text, double value, QWidget* parent = nullptr);
    QColor color() const { return m_color; }
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QColor m_color;
};

// A fully rounded pill: the colour at 12 % under its text in that colour.
QLabel* countPill(const QString& text, const QColor& color, QWidget* parent = nullptr);

// A row of segments 8 high with rounded ends, each as wide as its share; `gap` between them.
// With nothing above zero, one plain bar in `empty`. Hidden from accessibility.
class ShareBar : public QWidget
{
    Q_OBJECT

public:
    struct Segment
    {
        double amount = 0;
        QColor color;
    };
    ShareBar(std::vector<Segment> segments, int gap, QColor empty, QWidget* parent = nullptr);
    // The segments drawn, in order (only those above zero).
    const std::vector<Segment>& drawn() const { return m_drawn; }
    // Their rectangles for the current width, in drawing order from the reading start.
    std::vector<QRectF> segmentRects() const;
    QSize sizeHint() const override { return {100, 8}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<Segment> m_drawn;
    int m_gap;
    QColor m_empty;
};

// A label in `role` and colour; semibold when asked.
QLabel* homeText(const QString& text, TextRole role, const QColor& color, bool semibold = false,
                 QWidget* parent = nullptr);
// The muted colour of the current theme.
QColor mutedColor();
// "<icon>" drawn at `size` in `color` as a label.
QLabel* homeIcon(const QString& name, const QColor& color, int size, QWidget* parent = nullptr);

// A notice card that another area places on the home page: built again from its values whenever
// they or the theme change, and hidden while it has nothing to say.
class HomeNoticeCard : public QWidget
{
    Q_OBJECT

public:
    HomeNoticeCard(ProviderContainer& container, const QString& key, QWidget* parent);

protected:
    // The card for the current values, or none to hide the notice.
    virtual SoftCard* build() = 0;
    void render();
    // The card around `body`, named by the notice's key.
    SoftCard* card(QWidget* body, const QColor& color, const QMargins& padding);
    // A row with `icon` at its start and a column beside it, which the notice fills.
    QVBoxLayout* iconColumn(QWidget* body, const QString& icon, const QColor& ink, int spacing);

    ProviderContainer& m_container;

private:
    QString m_key;
    QVBoxLayout* m_layout;
    QWidget* m_card = nullptr;
};

} // namespace orvane
