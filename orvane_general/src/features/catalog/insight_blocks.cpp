/*
 * Builds the widgets for ranked insight lists and cards out of plain Qt layouts and a few
 * self-painting classes. Rows of data enter through rankedRows, which combines a badge, text
 * labels and an InsightBar for each product and passes clicks back by product id. Bars and
 * counting labels share one pattern: stop the running animation, then either jump to the target or
 * restart from the value now on screen. Tints are taken from the current theme while a widget is
 * being built and stay as they were; the bar's track is the exception, reading the theme at paint
 * time.
 */
#include "features/catalog/insight_blocks.h"

#include "catalog/insight_formatters.h"
#include "catalog/product_insights_summary.h"
#include "widgets/material_icons.h"
#include "widgets/segment_buttons.h"
#include "widgets/soft_card.h"
#include "widgets/theme_application.h"

#include <QButtonGroup>
#include <QEasingCurve>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace orvane {

namespace {

// Works on a copy, so the theme's own colour stays as it is. The opacity replaces any alpha the
// colour had rather than multiplying it.
QColor withAlpha(QColor color, double opacity)
{
    color.setAlphaF(opacity);
    return color;
}

// QLabel draws plain text with the WindowText role, so changing that one role on the label's own
// palette recolours it without a style sheet.
void paintText(QLabel* label, const QColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// The painter ends when this returns. FilledLabel depends on that, since QLabel::paintEvent opens
// its own painter on the same widget straight afterwards.
void paintRoundedFill(QWidget* widget, const QColor& fill, qreal radius)
{
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(widget->rect()), radius, radius);
}

// A row that reacts to clicks when it has a tap operation.
class TapRow : public QWidget
{
public:
    TapRow(std::function<void()> onTap, QWidget* parent)
        : QWidget(parent), m_onTap(std::move(onTap))
    {
        setMinimumHeight(48);
        if (m_onTap)
            setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Acts on release, and only while the pointer is still inside the row, so dragging off
        // before letting go cancels the tap.
        if (m_onTap && event->button() == Qt::LeftButton &&
            rect().contains(event->position().toPoint()))
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

} // namespace

QColor mutedInsightColor(const OrvaneTheme& theme)
{
    return theme.scheme.onSurfaceVariant.isValid() ? theme.scheme.onSurfaceVariant
                                                   : theme.scheme.onSurface;
}

// Empty when the palette has no colour for this rank. Callers choose their own fallback: rankBadge
// takes the muted colour, rankedRows the colour of the whole list.
std::optional<QColor> rankColor(const OrvaneTheme& theme, int index)
{
    if (const auto argb = rankColorArgb(theme.dark, index))
        return QColor::fromRgba(*argb);
    return std::nullopt;
}

QColor lossColor(const OrvaneTheme& theme)
{
    return QColor::fromRgba(lossColorArgb(theme.dark));
}

FilledLabel::FilledLabel(const QColor& fill, qreal radius, QWidget* parent)
    : FilledLabel(QString(), fill, radius, parent)
{
}

FilledLabel::FilledLabel(const QString& text, const QColor& fill, qreal radius, QWidget* parent)
    : QLabel(text, parent), m_fill(fill), m_radius(radius)
{
}

void FilledLabel::paintEvent(QPaintEvent* event)
{
    // The fill has to come first, or it would cover the text or pixmap that QLabel draws.
    paintRoundedFill(this, m_fill, m_radius);
    QLabel::paintEvent(event);
}

FitLabel::FitLabel(const QString& text, const QFont& font, QWidget* parent)
    : QLabel(text, parent), m_base(font)
{
    setFont(font);
    setWordWrap(false);
    // Ignored makes the layout disregard the text's width, so a long figure is fitted to the label
    // instead of stretching its parent.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // As high as the full size, so a smaller line does not move what is under it.
    setFixedHeight(QFontMetrics(font).height());
}

void FitLabel::setFittedText(const QString& text)
{
    setText(text);
    fit();
}

void FitLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    fit();
}

// Measures with the base font, not the one now set, so repeated calls do not shrink the text
// further and it grows back when there is room. With 100 px of room and 160 needed the scale is
// 0.625, so a 20 px font becomes 12 px. With 400 needed the ratio 0.25 is raised to 0.5, giving 10
// px, and the line is still too wide. A label with no width yet keeps the base size.
void FitLabel::fit()
{
    const int room = contentsRect().width();
    const int needed = QFontMetrics(m_base).horizontalAdvance(text());
    QFont shown = m_base;
    if (room > 0 && needed > room) {
        const double scale = std::max(0.5, double(room) / double(needed));
        // A font sized in points reports a pixel size of -1, so it has to be scaled through its
        // point size.
        if (m_base.pixelSize() > 0)
            shown.setPixelSize(std::max(1, int(m_base.pixelSize() * scale)));
        else
            shown.setPointSizeF(m_base.pointSizeF() * scale);
    }
    if (font() != shown)
        setFont(shown);
}

FilledBox::FilledBox(const QColor& fill, qreal radius, QWidget* parent)
    : QWidget(parent), m_fill(fill), m_radius(radius)
{
}

void FilledBox::paintEvent(QPaintEvent*)
{
    paintRoundedFill(this, m_fill, m_radius);
}

InsightBar::InsightBar(double fraction, QColor color, int height, bool reducedMotion,
                       QWidget* parent)
    : QWidget(parent), m_fraction(std::clamp(fraction, 0.0, 1.0)), m_color(std::move(color)),
      m_reducedMotion(reducedMotion)
{
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QString());
}

// Stores the fraction as well as moving the fill, because resizeEvent needs it to work out the
// width again. A fraction of 0.25 on a bar 200 wide gives a target of 50 pixels.
void InsightBar::setFraction(double fraction)
{
    m_fraction = std::clamp(fraction, 0.0, 1.0);
    moveTo(m_fraction * width());
}

// Takes pixels, not a fraction. The old run is stopped first so it cannot overwrite the new
// position. Before the first layout, or with reduced motion, the fill jumps; otherwise it glides
// from m_shown, so a change made halfway through a run carries on from where the fill is.
void InsightBar::moveTo(double target)
{
    if (m_animation)
        m_animation->stop();
    if (m_reducedMotion || m_firstLayout) {
        m_shown = target;
        update();
        return;
    }
    if (!m_animation) {
        m_animation = new QVariantAnimation(this);
        m_animation->setDuration(500);
        m_animation->setEasingCurve(QEasingCurve::OutCubic);
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            m_shown = v.toDouble();
            update();
        });
    }
    m_animation->setStartValue(m_shown);
    m_animation->setEndValue(target);
    m_animation->start();
}

void InsightBar::resizeEvent(QResizeEvent*)
{
    moveTo(m_fraction * width());
    // Cleared after the move, so the first real width is taken at once and later resizes animate.
    // Clearing it earlier would make new bars grow from zero.
    m_firstLayout = false;
}

void InsightBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const OrvaneTheme& theme = currentOrvaneTheme();
    const qreal radius = height() / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(theme.scheme.onSurface, 0.08));
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    // An empty bar shows just its track.
    if (m_shown <= 0)
        return;
    // From the start edge: the right one in a right-to-left layout.
    const qreal left = layoutDirection() == Qt::RightToLeft ? width() - m_shown : 0;
    painter.setBrush(m_color);
    painter.drawRoundedRect(QRectF(left, 0, m_shown, height()), radius, radius);
}

CountUpLabel::CountUpLabel(qint64 target, Builder builder, bool reducedMotion, QWidget* parent)
    : QLabel(parent), m_builder(std::move(builder)), m_reducedMotion(reducedMotion)
{
    // Without motion the target is the first and only thing shown.
    if (!m_reducedMotion)
        showValue(0);
    // Runs after m_current is set to 0, which is where the first count starts.
    setTarget(target);
}

void CountUpLabel::showValue(qint64 value)
{
    m_current = value;
    setText(m_builder(value));
}

// Counting starts from the number on screen, not from zero: a label showing 40 that is given 100
// runs from 40 to 100. The target is stored at once, so target() gives the final number while the
// text is still moving.
void CountUpLabel::setTarget(qint64 target)
{
    m_target = target;
    if (m_animation)
        m_animation->stop();
    if (m_reducedMotion) {
        showValue(target);
        return;
    }
    if (!m_animation) {
        m_animation = new QVariantAnimation(this);
        m_animation->setDuration(800);
        m_animation->setEasingCurve(QEasingCurve::OutCubic);
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            showValue(static_cast<qint64>(std::llround(v.toDouble())));
        });
    }
    // Passed as doubles because QVariantAnimation has no built-in interpolation for 64-bit
    // integers; the handler rounds each step back to a whole number.
    m_animation->setStartValue(static_cast<double>(m_current));
    m_animation->setEndValue(static_cast<double>(target));
    m_animation->start();
}

QWidget* insightCard(QWidget* content, std::optional<QColor> background, QWidget* parent,
                     const QString& key)
{
    auto* card = new SoftCard(content, parent);
    if (!key.isEmpty())
        card->setObjectName(key);
    card->setPadding(QMargins(16, 16, 16, 16));
    // Without a background the card keeps its own default colour.
    if (background)
        card->setColor(background);
    return card;
}

QWidget* insightCardHeader(const QString& icon, const QString& title, std::optional<QColor> color,
                           QWidget* trailing, QWidget* parent)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    const QColor tint = color.value_or(theme.scheme.primary);
    auto* header = new QWidget(parent);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* box = new FilledLabel(withAlpha(tint, 0.12), 10, header);
    box->setFixedSize(32, 32);
    box->setAlignment(Qt::AlignCenter);
    box->setPixmap(materialIcon(icon, tint, 18).pixmap(18, 18));
    row->addWidget(box);
    auto* label = new QLabel(title, header);
    label->setFont(theme.font(TextRole::titleMedium));
    label->setAccessibleName(title);
    row->addWidget(label, 1);
    if (trailing) {
        // The header takes over the trailing widget, which is then deleted along with it.
        trailing->setParent(header);
        row->addWidget(trailing);
    }
    return header;
}

QWidget* insightToggle(const QStringList& labels, int selected, std::function<void(int)> change,
                       QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // A button group is exclusive by default, so checking one segment unchecks the others.
    auto* group = new QButtonGroup(box);
    for (int index = 0; index < labels.size(); ++index) {
        auto* segment = new QPushButton(labels.at(index), box);
        makeSegment(segment);
        segment->setChecked(index == selected);
        segment->setObjectName(QStringLiteral("insight-toggle-%1").arg(index));
        group->addButton(segment);
        row->addWidget(segment);
        // Uses clicked, which setChecked does not emit, so the initial selection never calls
        // `change`. Clicking the segment already chosen does call it again with the same index.
        QObject::connect(segment, &QPushButton::clicked, box, [change, index] { change(index); });
    }
    return box;
}

// The index counts from zero and the badge shows one more, so index 0 reads as 1. A rank with its
// own colour gets a stronger fill (0.16) than the rest (0.08). Radius 14 on a 28 px square makes a
// circle.
QWidget* rankBadge(int index, QWidget* parent)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    const std::optional<QColor> medal = rankColor(theme, index);
    const QColor color = medal.value_or(mutedInsightColor(theme));
    auto* badge =
        new FilledLabel(faCount(index + 1), withAlpha(color, medal ? 0.16 : 0.08), 14, parent);
    badge->setFixedSize(28, 28);
    badge->setAlignment(Qt::AlignCenter);
    QFont font = theme.font(TextRole::labelMedium);
    font.setBold(true);
    badge->setFont(font);
    paintText(badge, color);
    return badge;
}

QWidget* rankedRows(const std::vector<InsightRow>& rows, const QColor& color,
                    std::function<void(qint64)> onTap, const QString& keyPrefix, bool reducedMotion,
                    QWidget* parent)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* list = new QWidget(parent);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const InsightRow& data = rows[static_cast<std::size_t>(i)];
        std::function<void()> tap;
        // The id is copied into the closure, so a later click does not depend on `rows` still
        // existing. Without onTap the closure stays empty and the row ignores clicks.
        if (onTap)
            tap = [onTap, id = data.productId] { onTap(id); };
        auto* entry = new TapRow(tap, list);
        entry->setObjectName(keyPrefix + u'-' + QString::number(data.productId));
        // All four values go into one arg call, which substitutes them in a single pass, so a "%1"
        // inside a product title is left as it is.
        entry->setAccessibleName(QStringLiteral("%1. %2، %3، %4")
                                     .arg(faCount(i + 1), data.title, data.subtitle, data.value));
        auto* lines = new QVBoxLayout(entry);
        lines->setContentsMargins(0, 6, 0, 6);
        lines->setSpacing(6);
        auto* first = new QHBoxLayout;
        first->setSpacing(10);
        first->addWidget(rankBadge(i, entry));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto* title = new QLabel(entry);
        title->setFont(theme.font(TextRole::bodyMedium));
        title->setText(data.title);
        // Keeps a long title from widening the row; it gets the space left beside the badge and
        // the value.
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(title);
        auto* subtitleRow = new QHBoxLayout;
        subtitleRow->setSpacing(6);
        auto* subtitle = new QLabel(data.subtitle, entry);
        subtitle->setFont(theme.font(TextRole::bodySmall));
        paintText(subtitle, mutedInsightColor(theme));
        subtitleRow->addWidget(subtitle);
        if (data.estimated) {
            auto* pill = new FilledLabel(QStringLiteral("تخمینی"),
                                         withAlpha(theme.scheme.onSurface, 0.08), 8, entry);
            pill->setObjectName(QStringLiteral("insight-estimated"));
            pill->setFont(theme.font(TextRole::labelSmall));
            pill->setContentsMargins(6, 0, 6, 0);
            paintText(pill, mutedInsightColor(theme));
            subtitleRow->addWidget(pill);
        }
        subtitleRow->addStretch(1);
        texts->addLayout(subtitleRow);
        first->addLayout(texts, 1);
        auto* value = new QLabel(data.value, entry);
        value->setObjectName(QStringLiteral("insight-row-value"));
        QFont bold = theme.font(TextRole::titleSmall);
        bold.setBold(true);
        value->setFont(bold);
        paintText(value, data.color.value_or(theme.scheme.onSurface));
        first->addWidget(value);
        lines->addLayout(first);
        auto* barRow = new QHBoxLayout;
        // The 38 is the badge's 28 plus the row's spacing of 10, which makes the bar as wide as
        // the texts and value together.
        barRow->setContentsMargins(38, 0, 0, 0);
        auto* bar = new InsightBar(data.fraction, rankColor(theme, i).value_or(color), 6,
                                   reducedMotion, entry);
        barRow->addWidget(bar);
        lines->addLayout(barRow);
        column->addWidget(entry);
    }
    return list;
}

QLabel* insightSentence(const QString& text, QWidget* parent)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setFont(theme.font(TextRole::bodyMedium));
    paintText(label, mutedInsightColor(theme));
    return label;
}

QWidget* insightSkeleton(int height, QWidget* parent)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* content = new QWidget;
    content->setFixedHeight(height);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    const QColor fill = theme.scheme.onSurface;
    // Three bars of 14 with two gaps of 12 take 66 pixels; the stretch below them takes the
    // remaining height and keeps them at the top.
    for (int width : {96, 200, 150}) {
        auto* bar = new FilledBox(withAlpha(fill, 0.08), 6, content);
        bar->setFixedSize(width, 14);
        column->addWidget(bar);
    }
    column->addStretch(1);
    QWidget* card =
        insightCard(content, std::nullopt, parent, QStringLiteral("product-insights-skeleton"));
    card->setAccessibleName(QStringLiteral("در حال بارگذاری"));
    return card;
}

} // namespace orvane
