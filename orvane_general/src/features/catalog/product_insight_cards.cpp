/*
 * Builds the cards of a product insights view, and the row of period chips above them, as widget
 * trees from figures that are already computed. Most cards are put together in one pass: a bare
 * content widget gets its column, lines are added to it, and insightCard wraps the result, while
 * the capital panel paints its own background. The best seller and category cards go through
 * ToggleCard, which runs a body function again for the chosen measure, so those functions carry
 * copies of their data. Clicks leave through the functions the caller hands in, with a product id
 * or a period. Labels take theme fonts and colours when built, so a theme change reaches them once
 * the cards are built again.
 */
#include "features/catalog/product_insight_cards.h"

#include "catalog/insight_formatters.h"
#include "catalog/product_insights_summary.h"
#include "dashboard/dashboard_period_text.h"
#include "features/catalog/insight_blocks.h"
#include "formatting/latin_digits.h"
#include "widgets/flow_layout.h"
#include "widgets/material_icons.h"
#include "widgets/signal_colors.h"
#include "widgets/theme_application.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace orvane {

namespace {

// Sets the text colour through the palette's WindowText, the role a QLabel draws plain text with.
// Wrapping is on because most texts here are sentences; callers that need a single line, such as
// chips, product names and amounts, turn it off on the returned label.
QLabel* insightLabel(const QString& text, TextRole role, const QColor& color, QWidget* parent,
                     bool bold = false)
{
    auto* shown = new QLabel(text, parent);
    shown->setWordWrap(true);
    QFont font = currentOrvaneTheme().font(role);
    // The font is a local copy, so changing its weight leaves the theme's font for this role as it
    // was.
    font.setBold(bold);
    shown->setFont(font);
    QPalette palette = shown->palette();
    palette.setColor(QPalette::WindowText, color);
    shown->setPalette(palette);
    return shown;
}

// Works on its own copy of the colour and replaces the alpha instead of multiplying it: a colour
// already at 0.5 that is given 0.5 stays at 0.5. `opacity` runs from 0 to 1.
QColor insightFaded(QColor color, double opacity)
{
    color.setAlphaF(opacity);
    return color;
}

// Constructing the layout on `content` installs it there, so the column's parentWidget() is
// `content` from this point on; addProductLine depends on that to find a parent for its lines. A
// widget holds one layout, so `content` must not have one yet.
QVBoxLayout* cardColumn(QWidget* content)
{
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    return column;
}

// The column of a card headed by its icon and title in `color`, with `trailing` at the header's
// end.
QVBoxLayout* headedCardColumn(QWidget* content, const QString& icon, const QString& title,
                              const QColor& color, QWidget* trailing = nullptr)
{
    QVBoxLayout* column = cardColumn(content);
    column->addWidget(insightCardHeader(icon, title, color, trailing, content));
    return column;
}

// A headed column whose first line is the card's finding in one sentence.
QVBoxLayout* findingCardColumn(QWidget* content, const QString& icon, const QString& title,
                               const QColor& color, const QString& finding)
{
    QVBoxLayout* column = headedCardColumn(content, icon, title, color);
    column->addWidget(insightSentence(finding, content));
    return column;
}

// The hero's panel: a gradient from primary at the top right to primary blended 40 % into
// secondary at the bottom left, corners of 24.
class HeroPanel : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // Reads the theme on each paint, so a repaint is enough for the panel to follow a theme
    // change, unlike the labels on it. The gradient runs between fixed corners, from (width, 0) to
    // (0, height), and does not mirror with the layout direction.
    void paintEvent(QPaintEvent*) override
    {
        const OrvaneTheme& theme = currentOrvaneTheme();
        const QColor primary = theme.scheme.primary;
        const QColor secondary = theme.scheme.secondary;
        // Each channel is mixed on its own: a red of 0.5 in primary and 1.0 in secondary gives 0.5
        // * 0.6 + 1.0 * 0.4 = 0.7. The two weights add up to 1, which keeps the result within 0 to
        // 1.
        const QColor blend = QColor::fromRgbF(primary.redF() * 0.6 + secondary.redF() * 0.4,
                                              primary.greenF() * 0.6 + secondary.greenF() * 0.4,
                                              primary.blueF() * 0.6 + secondary.blueF() * 0.4);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(QPointF(width(), 0), QPointF(0, height()));
        gradient.setColorAt(0, primary);
        gradient.setColorAt(1, blend);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 24, 24);
        painter.fillPath(path, gradient);
    }
};

// One translucent box on the hero: a faded title, the value, and an optional third line.
// `valueKey` names the value itself and, with "-box" and "-percent" added, the box and the third
// line, so it has to be different for each figure on the panel.
QWidget* heroFigure(const QString& title, const QString& value, const QString& third,
                    const QString& valueKey, QWidget* parent)
{
    const QColor onPrimary = currentOrvaneTheme().scheme.onPrimary;
    auto* box = new FilledBox(insightFaded(onPrimary, 0.12), 12, parent);
    box->setObjectName(valueKey + QStringLiteral("-box"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(2);
    column->addWidget(insightLabel(title, TextRole::bodySmall, insightFaded(onPrimary, 0.78), box));
    QFont bold = currentOrvaneTheme().font(TextRole::titleMedium);
    bold.setBold(true);
    auto* shown = new FitLabel(value, bold, box);
    QPalette palette = shown->palette();
    palette.setColor(QPalette::WindowText, onPrimary);
    shown->setPalette(palette);
    shown->setObjectName(valueKey);
    column->addWidget(shown);
    // An empty `third` adds no label at all, so no "-percent" widget exists for that figure and
    // the column keeps no gap for it.
    if (!third.isEmpty()) {
        QLabel* extra = insightLabel(third, TextRole::bodySmall, onPrimary, box, true);
        // "+18%" has no letter to set its direction: it keeps to the figure's side.
        extra->setAlignment((QGuiApplication::layoutDirection() == Qt::RightToLeft
                                 ? Qt::AlignRight
                                 : Qt::AlignLeft) |
                            Qt::AlignAbsolute | Qt::AlignVCenter);
        extra->setObjectName(valueKey + QStringLiteral("-percent"));
        column->addWidget(extra);
    }
    return box;
}

QWidget* heroChip(const QString& icon, const QString& text, bool emphasised, const QString& key,
                  QWidget* parent)
{
    const QColor onPrimary = currentOrvaneTheme().scheme.onPrimary;
    auto* chip = new FilledBox(insightFaded(onPrimary, emphasised ? 0.22 : 0.12), 14, parent);
    chip->setObjectName(key);
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(10, 4, 10, 4);
    row->setSpacing(6);
    auto* glyph = new QLabel(chip);
    glyph->setPixmap(materialIcon(icon, onPrimary, 16).pixmap(16, 16));
    row->addWidget(glyph);
    QLabel* shown = insightLabel(text, TextRole::labelMedium, onPrimary, chip);
    // A wrapping label could shrink and break its text inside the pill; on one line the chip asks
    // for its full text width, and the flow layout moves whole chips to the next line instead.
    shown->setWordWrap(false);
    shown->setObjectName(key + QStringLiteral("-text"));
    row->addWidget(shown);
    return chip;
}

// A card whose body follows a choice of its header's toggle; it starts on the first choice.
class ToggleCard : public QWidget
{
public:
    using Body = std::function<QWidget*(int)>;

    // The order matters here: the header's column must exist before choose(0) adds the first body
    // to it. The toggle is also told to start at 0, so the marked choice and the body shown agree
    // from the beginning. `body` is kept and called again later, so whatever it captures has to
    // outlive the call that made the card.
    ToggleCard(const QString& icon, const QString& title, QColor color, QStringList choices,
               Body body, QWidget* parent)
        : QWidget(parent), m_body(std::move(body))
    {
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        auto* content = new QWidget;
        QWidget* toggle = insightToggle(choices, 0, [this](int index) { choose(index); });
        m_column = headedCardColumn(content, icon, title, color, toggle);
        outer->addWidget(insightCard(content, std::nullopt, this));
        choose(0);
    }

private:
    // Swaps the body under the header for the one built for `index`. Bodies are not cached: going
    // from choice 0 to 1 and back to 0 builds three of them.
    void choose(int index)
    {
        // The test on m_shown lets the constructor's choose(0) through, since m_index already
        // starts at 0. After that, choosing the current entry again returns here and keeps the
        // body as it is.
        if (m_shown && index == m_index)
            return;
        m_index = index;
        if (m_shown) {
            m_column->removeWidget(m_shown);
            // Taking the widget out of the layout does not delete it. Deletion waits for the event
            // loop, so nothing is destroyed while the click that led here is still being handled.
            m_shown->deleteLater();
        }
        // The body function returns a widget without a parent; adding it to the column gives it
        // one, so it is then owned by the card's widget tree.
        m_shown = m_body(index);
        m_column->addWidget(m_shown);
    }

    // Called with the index of the chosen entry, in the order of the `choices` list.
    Body m_body;
    QVBoxLayout* m_column = nullptr;
    // The body now in the column, null until the first choose.
    QWidget* m_shown = nullptr;
    int m_index = 0;
};

// The A/B/C split, laid out from the start edge: A, B, C in proportion to their revenue.
class AbcBar : public QWidget
{
public:
    // Keeps its own copy of the figures, because painting happens long after the caller's
    // reference may be gone.
    AbcBar(const SalesConcentration& concentration, QWidget* parent)
        : QWidget(parent), m_concentration(concentration)
    {
        setObjectName(QStringLiteral("product-insights-abc-bar"));
        setFixedHeight(14);
        setAccessibleName(QString());
    }

    struct Segment
    {
        char letter;
        // The segment's weight in tenths of a percent of revenue, from 10 to 1000; widths come
        // from its share of the sum, so the weights need not add up to 1000.
        int flex;
    };
    // Leaves out classes without products and turns the others into weights: 79.96 % becomes
    // 799.6, rounded to 800. The lower bound of 10 keeps a class with products but hardly any
    // revenue visible: 0.3 % would be 3 and is raised to 10, as if it were 1 %. It also makes the
    // sum positive as soon as one class is present.
    std::vector<Segment> segments() const
    {
        std::vector<Segment> shown;
        const std::pair<char, const ConcentrationClass*> classes[] = {
            {'A', &m_concentration.a}, {'B', &m_concentration.b}, {'C', &m_concentration.c}};
        for (const auto& [letter, k] : classes)
            if (k->count > 0)
                shown.push_back(
                    {letter,
                     std::clamp(static_cast<int>(std::lround(k->revenuePercent * 10)), 10, 1000)});
        return shown;
    }

protected:
    // Traced for a width of 304 with weights 800, 150 and 50: the gaps take 4, which leaves 300 to
    // share, so the widths are 240, 45 and 15. From the left, A covers 0 to 240, B 242 to 287 and
    // C 289 to 304.
    void paintEvent(QPaintEvent*) override
    {
        const OrvaneTheme& theme = currentOrvaneTheme();
        const std::vector<Segment> shown = segments();
        int total = 0;
        int gaps = 0;
        for (const Segment& s : shown) {
            total += s.flex;
            // A and B each carry a gap of 2 behind them. The same test is used when `at` moves on
            // below, and the two must stay alike, or the segments would no longer add up to the
            // width.
            if (s.letter != 'C')
                gaps += 2;
        }
        // With no products in any class there is nothing to draw, and returning here also keeps
        // the division by `total` from dividing by zero.
        if (total == 0)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // A bar narrower than its gaps would give a negative width to share out; zero is used
        // instead.
        const double available = std::max(0, width() - gaps);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        double at = 0;
        for (const Segment& s : shown) {
            const double w = available * s.flex / total;
            const QColor color = s.letter == 'A'   ? theme.scheme.primary
                                 : s.letter == 'B' ? insightFaded(theme.scheme.primary, 0.5)
                                                   : insightFaded(theme.scheme.onSurface, 0.18);
            // `at` measures from the start edge, so right to left mirrors each rectangle: in the
            // example of width 304, A is drawn from 304 - 0 - 240 = 64 to the right edge.
            const double left = rtl ? width() - at - w : at;
            painter.setBrush(color);
            painter.drawRoundedRect(QRectF(left, 0, w, height()), 8, 8);
            at += w + (s.letter != 'C' ? 2 : 0);
        }
    }

private:
    SalesConcentration m_concentration;
};

// A line that opens its product on a click, at least 48 high.
class ProductLine : public QWidget
{
public:
    // `tap` is called without a test for emptiness, so it must hold a function; addProductLine
    // passes a lambda that does its own check.
    ProductLine(std::function<void()> tap, QWidget* parent) : QWidget(parent), m_tap(std::move(tap))
    {
        setMinimumHeight(48);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Acts on release, not on press, and only when the pointer is still over the line, so a press
    // can be called off by dragging away before letting go.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_tap();
    }

private:
    std::function<void()> m_tap;
};

// Adds a product's line, keyed `key`, that opens the product: its name at the start over
// `detail` when there is one, and `value` bold in `ink` at the end. Returns the value's label.
QLabel* addProductLine(QVBoxLayout* column, const QString& key, qint64 productId,
                       const OpenProduct& open, const QString& name, const QString& detail,
                       const QString& value, const QColor& ink, int padY)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    // The lambda holds copies of `open` and the id, since the click comes after this function has
    // returned. With an empty `open` the line still shows, but a click does nothing.
    auto* line = new ProductLine(
        [open, productId] {
            if (open)
                open(productId);
        },
        column->parentWidget());
    line->setObjectName(key);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(4, padY, 4, padY);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    QLabel* nameLabel = insightLabel(name, TextRole::bodyMedium, theme.scheme.onSurface, line);
    // On one line, with an ignored width hint, a long name cannot push the card wider or squeeze
    // the amount; it takes the space that is left and is cut off there.
    nameLabel->setWordWrap(false);
    nameLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(nameLabel);
    if (!detail.isEmpty())
        texts->addWidget(insightLabel(detail, TextRole::bodySmall, mutedInsightColor(theme), line));
    row->addLayout(texts, 1);
    // The value takes no stretch and does not wrap, so an amount stays whole while the texts
    // before it, with stretch 1, give way.
    QLabel* valueLabel = insightLabel(value, TextRole::titleSmall, ink, line, true);
    valueLabel->setWordWrap(false);
    row->addWidget(valueLabel);
    column->addWidget(line);
    return valueLabel;
}

} // namespace

// periodChips names its buttons with this, so code outside can find the chip of a period without
// knowing how the key is composed.
QString periodChipKey(DashboardPeriod period)
{
    return QStringLiteral("insights-period-") + toWire(period);
}

// Which chip looks selected is settled while the row is built, from `current`. A click reports the
// period through `change`; showing the new choice takes a row built with that period as `current`.
QWidget* periodChips(DashboardPeriod current, std::function<void(DashboardPeriod)> change,
                     QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setAccessibleName(QStringLiteral("بازه زمانی"));
    // A wrapping row: on a narrow screen the last chips go to a second line.
    auto* layout = new FlowLayout(row, 8, 8, FlowLayout::Hint::widestItem);
    layout->setContentsMargins(0, 0, 0, 0);
    for (DashboardPeriod period : kDashboardPeriods) {
        auto* chip = new QPushButton(dashboardPeriodText(period), row);
        chip->setObjectName(periodChipKey(period));
        chip->setCheckable(true);
        chip->setChecked(period == current);
        chip->setProperty("orvaneVariant",
                          period == current ? QStringLiteral("tonal") : QStringLiteral("outlined"));
        QObject::connect(chip, &QPushButton::clicked, row, [change, period, chip] {
            // A click on a checkable button flips it, so clicking the current chip would switch it
            // off; this puts the check back. `change` is then called even when the period is the
            // one already shown.
            chip->setChecked(true);
            change(period);
        });
        layout->addWidget(chip);
    }
    return row;
}

// The panel goes from top to bottom through title, capital, two figures, chips and a note on
// missing purchase prices. Without stock value the middle part is replaced by a hint, while the
// chips and the note still follow their own counts.
QWidget* capitalHeroCard(const ProductSnapshot& snapshot, const MoneyFormatter& money,
                         bool reducedMotion, QWidget* parent)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    const QColor onPrimary = theme.scheme.onPrimary;
    auto* panel = new HeroPanel(parent);
    panel->setObjectName(QStringLiteral("product-insights-hero"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);

    auto* title = new QHBoxLayout;
    auto* glyph = new QLabel(panel);
    glyph->setPixmap(materialIcon(QStringLiteral("inventory_2"), onPrimary, 22).pixmap(22, 22));
    title->addWidget(glyph);
    title->addWidget(insightLabel(QStringLiteral("سرمایه‌ی توی انبار"),
                                  TextRole::titleMedium, onPrimary, panel),
                     1);
    column->addLayout(title);

    // Either value is enough: stock without a purchase price has a cost value of 0 but can still
    // have a sale value, and the figures are then worth showing.
    const bool hasStock = snapshot.costValue > 0 || snapshot.saleValue > 0;
    if (hasStock) {
        const QString unit = currencyUnitLabel(money.unit());
        // The label formats its number through this function, so it captures the formatter and the
        // unit by copy. The unit is kept apart from the amount so that it can be set smaller
        // beside it.
        auto* capital = new CountUpLabel(
            snapshot.costValue,
            [money, unit](qint64 value) {
                return QStringLiteral(
                           "%1 <span style=\"font-size:16px; font-weight:400\">%2</span>")
                    .arg(faAmount(money, value), unit);
            },
            reducedMotion, panel);
        capital->setObjectName(QStringLiteral("product-insights-capital"));
        // The formatted text holds a span tag for the smaller unit, which must be read as markup
        // and not shown as text.
        capital->setTextFormat(Qt::RichText);
        QFont big = theme.font(TextRole::displaySmall);
        big.setWeight(QFont::ExtraBold);
        capital->setFont(big);
        QPalette palette = capital->palette();
        palette.setColor(QPalette::WindowText, onPrimary);
        capital->setPalette(palette);
        column->addWidget(capital);

        auto* figures = new QHBoxLayout;
        figures->setSpacing(12);
        figures->addWidget(heroFigure(QStringLiteral("به قیمت فروش"),
                                      faMoney(money, snapshot.saleValue), QString(),
                                      QStringLiteral("product-insights-sale-value"), panel),
                           1);
        // Profit as a share of what the stock cost: a potential profit of 180 on a cost of 1000
        // gives 18, shown with a plus. With a cost of 0 there is no base to divide by, so the text
        // stays empty and heroFigure adds no third line. A profit of exactly 0 also takes the plus
        // branch.
        const QString percent =
            snapshot.costValue > 0
                ? faPercent(100.0 * static_cast<double>(snapshot.potentialProfit) /
                            static_cast<double>(snapshot.costValue))
                : QString();
        // A loss reads with its own minus sign, never "+-".
        const QString signedPercent = percent.isEmpty() ? QString()
                                      : snapshot.potentialProfit < 0
                                          ? percent
                                          : QStringLiteral("+") + percent;
        figures->addWidget(heroFigure(QStringLiteral("سود بالقوه"),
                                      faMoney(money, snapshot.potentialProfit), signedPercent,
                                      QStringLiteral("product-insights-potential-profit"), panel),
                           1);
        column->addLayout(figures);
    } else {
        QLabel* none = insightLabel(
            QStringLiteral(
                "هنوز موجودی‌ای ثبت نشده. «پیگیری موجودی» رو برای "
                "کالاهات روشن کن تا سرمایه‌ی انبارت اینجا دیده بشه."),
            TextRole::bodyMedium, onPrimary, panel);
        none->setObjectName(QStringLiteral("product-insights-no-stock"));
        column->addWidget(none);
    }

    // A wrapping row: on a narrow screen a chip that does not fit goes to the next line.
    auto* chipBox = new QWidget(panel);
    auto* chips = new FlowLayout(chipBox, 8, 8, FlowLayout::Hint::widestItem);
    chips->setContentsMargins(0, 0, 0, 0);
    // The count chip is shown even at zero; the two stock chips after it appear only for counts
    // above zero, so an emphasised chip always stands for products that need attention.
    chips->addWidget(
        heroChip(QStringLiteral("category"),
                 QStringLiteral("%1 کالا · %2 خدمت")
                     .arg(faCount(snapshot.goodsCount), faCount(snapshot.serviceCount)),
                 false, QStringLiteral("product-insights-count-chip"), panel));
    if (snapshot.outOfStockCount > 0)
        chips->addWidget(
            heroChip(QStringLiteral("remove_shopping_cart"),
                     QStringLiteral("%1 ناموجود").arg(faCount(snapshot.outOfStockCount)), true,
                     QStringLiteral("product-insights-out-chip"), panel));
    if (snapshot.lowStockCount > 0)
        chips->addWidget(
            heroChip(QStringLiteral("warning_amber"),
                     QStringLiteral("%1 رو به اتمام").arg(faCount(snapshot.lowStockCount)), true,
                     QStringLiteral("product-insights-low-chip"), panel));
    column->addWidget(chipBox);

    // Products without a purchase price add nothing to the capital shown, so the note tells the
    // reader that the figure is a lower bound and for how many products.
    if (snapshot.uncostedCount > 0) {
        QLabel* uncosted = insightLabel(
            QStringLiteral(
                "برای %1 کالا قیمت خرید ثبت نشده؛ سرمایه‌ی واقعی "
                "بیشتر از این عدده.")
                .arg(faCount(snapshot.uncostedCount)),
            TextRole::bodySmall, insightFaded(onPrimary, 0.78), panel);
        uncosted->setObjectName(QStringLiteral("product-insights-uncosted"));
        column->addWidget(uncosted);
    }
    return panel;
}

// Revenue and profit side by side with equal stretch, and below them a note that exists only when
// something was sold.
QWidget* periodSummaryCard(const ProductInsights& insights, const MoneyFormatter& money,
                           QWidget* parent)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* content = new QWidget;
    QVBoxLayout* column = cardColumn(content);
    auto* figures = new QHBoxLayout;
    // Captures by reference, which holds because it is called only within this function. An absent
    // `color` falls back to the normal text colour.
    auto figure = [&](const QString& title, const QString& value, const QString& key,
                      std::optional<QColor> color) {
        auto* box = new QVBoxLayout;
        box->setSpacing(2);
        box->addWidget(insightLabel(title, TextRole::bodySmall, mutedInsightColor(theme), content));
        QFont big = theme.font(TextRole::headlineSmall);
        big.setBold(true);
        auto* shown = new FitLabel(value, big, content);
        QPalette palette = shown->palette();
        palette.setColor(QPalette::WindowText, color.value_or(theme.scheme.onSurface));
        shown->setPalette(palette);
        shown->setObjectName(key);
        box->addWidget(shown);
        figures->addLayout(box, 1);
    };
    figure(QStringLiteral("فروش این بازه"), faMoney(money, insights.revenue),
           QStringLiteral("product-insights-revenue"), std::nullopt);
    // A profit of exactly 0 takes the success colour; the loss colour starts below zero.
    figure(QStringLiteral("سود این بازه"), faMoney(money, insights.profit),
           QStringLiteral("product-insights-profit"),
           insights.profit < 0 ? lossColor(theme) : successColor(theme));
    column->addLayout(figures);
    if (insights.soldProductsCount > 0) {
        QString note =
            QStringLiteral("%1 محصول فروخته شده").arg(faCount(insights.soldProductsCount));
        // Sold products without a purchase price are counted in the note because the profit above
        // leaves them out; without this remark the two figures would seem to cover the same
        // products.
        if (insights.withoutCostCount > 0)
            note += QStringLiteral(" · سود %1 کالا (بدون قیمت خرید) حساب نشده")
                        .arg(faCount(insights.withoutCostCount));
        QLabel* shown = insightLabel(note, TextRole::bodySmall, mutedInsightColor(theme), content);
        shown->setObjectName(QStringLiteral("product-insights-period-note"));
        column->addWidget(shown);
    }
    return insightCard(content, std::nullopt, parent, QStringLiteral("product-insights-summary"));
}

QWidget* noSalesCard(QWidget* parent)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* glyph = new QLabel(content);
    glyph->setPixmap(
        materialIcon(QStringLiteral("bar_chart"), mutedInsightColor(theme), 28).pixmap(28, 28));
    // Aligned to the top so the icon stays beside the first line when the text wraps over several.
    row->addWidget(glyph, 0, Qt::AlignTop);
    row->addWidget(
        insightLabel(
            QStringLiteral(
                "در این بازه فروشی ثبت نشده. با صدور فاکتور فروش، "
                "پرفروش‌ترین و پرسودترین کالاها اینجا دیده می‌شن."),
            TextRole::bodyMedium, mutedInsightColor(theme), content),
        1);
    return insightCard(content, std::nullopt, parent, QStringLiteral("product-insights-no-sales"));
}

// The toggle offers revenue first and quantity second, and the body tells them apart by index, so
// the order of the two choice texts must match `measure == 0` meaning revenue.
QWidget* bestSellersCard(const ProductInsights& insights, const MoneyFormatter& money,
                         OpenProduct open, bool reducedMotion, QWidget* parent)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    const QColor primary = theme.scheme.primary;
    // Holds copies of the insights, the formatter and the colour, since it runs again on later
    // toggles, when the references given to this function may no longer be valid.
    auto body = [insights, money, open, reducedMotion, primary](int measure) -> QWidget* {
        const bool byAmount = measure == 0;
        const std::vector<ProductRankItem>& items =
            byAmount ? insights.bestByAmount : insights.bestByQuantity;
        // Bars are measured against the first item, so each list is expected with its largest
        // value first. For revenues of 500 and 250 the second row is measured as 250 against 500.
        // The 0 for an empty list goes unused, as there are then no rows.
        const double reference = items.empty() ? 0
                                 : byAmount    ? static_cast<double>(items.front().revenue)
                                               : items.front().quantity;
        std::vector<InsightRow> rows;
        for (const ProductRankItem& item : items) {
            const QString amount = faMoney(money, item.revenue);
            const QString quantity = faQuantity(item.quantity, item.unit);
            // The measure being ranked goes to the value and the other one to the subtitle, so
            // both stay readable whichever is chosen. The fields are filled by position and must
            // follow the order of InsightRow.
            rows.push_back(
                {item.productId, item.name, byAmount ? quantity : amount,
                 byAmount ? amount : quantity,
                 insightFraction(byAmount ? static_cast<double>(item.revenue) : item.quantity,
                                 reference),
                 false, std::nullopt});
        }
        return rankedRows(rows, primary, open, QStringLiteral("best-seller"), reducedMotion);
    };
    auto* card = new ToggleCard(
        QStringLiteral("emoji_events"), QStringLiteral("پرفروش‌ترین‌ها"),
        *rankColor(theme, 0), {QStringLiteral("مبلغ"), QStringLiteral("تعداد")}, body, parent);
    card->setObjectName(QStringLiteral("product-insights-best-sellers"));
    return card;
}

// Has a single measure and so no toggle; its rows are built once, with the content widget as their
// parent.
QWidget* mostProfitableCard(const ProductInsights& insights, const MoneyFormatter& money,
                            OpenProduct open, bool reducedMotion, QWidget* parent)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    const QColor success = successColor(theme);
    auto* content = new QWidget;
    QVBoxLayout* column = headedCardColumn(content, QStringLiteral("savings"),
                                           QStringLiteral("پرسودترین‌ها"), success);
    const std::vector<ProductRankItem>& items = insights.mostProfitable;
    // An empty list gets a sentence in place of rows, which also keeps the front() below from
    // being called on an empty vector.
    if (items.empty()) {
        column->addWidget(insightSentence(
            QStringLiteral("هنوز کالایی با قیمت خرید مشخص فروخته نشده؛ سود فقط برای کالاهایی که "
                           "قیمت خریدشون رو می‌دونیم حساب می‌شه."),
            content));
    } else {
        // Without the first row's profit every bar is measured against 1.
        const double reference =
            items.front().profit ? static_cast<double>(*items.front().profit) : 1.0;
        std::vector<InsightRow> rows;
        for (const ProductRankItem& item : items) {
            // The margin when it is known; otherwise the quantity sold, so the line under the name
            // is filled either way.
            const QString subtitle =
                item.marginPercent ? faPercent(*item.marginPercent) + QStringLiteral(" حاشیه سود")
                                   : faQuantity(item.quantity, item.unit);
            // An absent profit is shown and measured as 0. The costEstimated flag travels with the
            // row, so an amount resting on an estimated cost can be told from one with a recorded
            // cost.
            rows.push_back(
                {item.productId, item.name, subtitle, faMoney(money, item.profit.value_or(0)),
                 insightFraction(static_cast<double>(item.profit.value_or(0)), reference),
                 item.costEstimated, success});
        }
        column->addWidget(
            rankedRows(rows, success, open, QStringLiteral("profitable"), reducedMotion, content));
    }
    return insightCard(content, std::nullopt, parent,
                       QStringLiteral("product-insights-most-profitable"));
}

// The sentence uses the summary's own count, not the number of lines, so it stays right when
// `items` lists just some of the products.
QWidget* belowCostCard(const BelowCostSummary& belowCost, const MoneyFormatter& money,
                       OpenProduct open, QWidget* parent)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    const QColor loss = lossColor(theme);
    auto* content = new QWidget;
    QVBoxLayout* column = findingCardColumn(
        content, QStringLiteral("trending_down"),
        QStringLiteral("زیر قیمت تمام‌شده فروختی"), loss,
        QStringLiteral(
            "%1 کالا در این بازه کمتر از قیمت تمام‌شده‌شون فروش رفتن.")
            .arg(faCount(belowCost.count)));
    // Profit is negative for these products, so it is negated and read as a loss: -120 is shown as
    // 120 after the word for loss. The line is named by product id, while the value labels all
    // share one name.
    for (const ProductRankItem& item : belowCost.items)
        addProductLine(column, QStringLiteral("below-cost-%1").arg(item.productId), item.productId,
                       open, item.name, {},
                       QStringLiteral("زیان ") + faMoney(money, -item.profit.value_or(0)), loss, 0)
            ->setObjectName(QStringLiteral("below-cost-value"));
    // A theme may leave its card colour unset; the surface colour then serves as the base of the
    // tint.
    const QColor base = theme.cardColor.isValid() ? theme.cardColor : theme.scheme.surface;
    // A faint wash of the loss colour, 6 % over 94 % of the base: a red channel of 1.0 under a
    // loss red of 0.8 becomes 0.94 + 0.048 = 0.988. The card stands out while its text stays
    // readable.
    return insightCard(content,
                       QColor::fromRgbF(base.redF() * 0.94 + loss.redF() * 0.06,
                                        base.greenF() * 0.94 + loss.greenF() * 0.06,
                                        base.blueF() * 0.94 + loss.blueF() * 0.06),
                       parent, QStringLiteral("product-insights-below-cost"));
}

// Says in one sentence how few products bring in most of the revenue, then shows the split as a
// bar and as a legend with the figures in words.
QWidget* concentrationCard(const SalesConcentration& concentration, QWidget* parent)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* content = new QWidget;
    QVBoxLayout* column = headedCardColumn(content, QStringLiteral("donut_large"),
                                           QStringLiteral("تمرکز فروش"), theme.scheme.primary);
    const qint64 n = concentration.productsCount;
    // The part of the sold range that falls in class A: 12 of 60 products gives 20. With no
    // products the share is 0 instead of a division by zero.
    const double share =
        n > 0 ? 100.0 * static_cast<double>(concentration.a.count) / static_cast<double>(n) : 0;
    // All four values go into one arg() call, which fills the markers in a single pass; in a chain
    // of calls, a percent sign followed by digits inside an inserted text could be taken for a
    // marker.
    QLabel* sentence =
        insightSentence(QStringLiteral("%1 کالاهات (%2 از %3) %4 فروشت رو ساختن.")
                            .arg(faPercent(share), faCount(concentration.a.count), faCount(n),
                                 faPercent(concentration.a.revenuePercent)),
                        content);
    sentence->setObjectName(QStringLiteral("product-insights-concentration-sentence"));
    column->addWidget(sentence);
    column->addWidget(new AbcBar(concentration, content));
    // The colours and opacities repeat those AbcBar paints with, 0.5 for B and 0.18 for C; change
    // both places together, or the dots no longer match the bar. The entries point into
    // `concentration`, which is fine as they are used up before this function returns.
    const std::tuple<QString, QString, const ConcentrationClass*, QColor> legend[] = {
        {QStringLiteral("A"), QStringLiteral("پرفروش"), &concentration.a, theme.scheme.primary},
        {QStringLiteral("B"), QStringLiteral("میان‌رده"), &concentration.b,
         insightFaded(theme.scheme.primary, 0.5)},
        {QStringLiteral("C"), QStringLiteral("کم‌فروش"), &concentration.c,
         insightFaded(theme.scheme.onSurface, 0.18)}};
    // All three classes get a row, also one with no products, which the bar leaves out. The dot is
    // a box of 10 by 10 with a corner radius of 5, which makes it a circle.
    for (const auto& [letter, name, k, color] : legend) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        auto* dot = new FilledBox(color, 5, content);
        dot->setFixedSize(10, 10);
        row->addWidget(dot);
        row->addWidget(insightLabel(letter + QStringLiteral(" · ") + name, TextRole::bodyMedium,
                                    theme.scheme.onSurface, content),
                       1);
        QLabel* figures = insightLabel(
            QStringLiteral("%1 کالا · %2").arg(faCount(k->count), faPercent(k->revenuePercent)),
            TextRole::bodySmall, mutedInsightColor(theme), content);
        figures->setObjectName(QStringLiteral("product-insights-class-") + letter.toLower());
        row->addWidget(figures);
        column->addLayout(row);
    }
    column->addWidget(
        insightLabel(QStringLiteral("روی کالاهای A همیشه موجودی نگه دار؛ برای کالاهای C "
                                    "تخفیف بذار تا جاشون آزاد بشه."),
                     TextRole::bodySmall, mutedInsightColor(theme), content));
    return insightCard(content, std::nullopt, parent,
                       QStringLiteral("product-insights-concentration"));
}

// Lists products that were neither sold nor bought for longer than the given number of days, each
// with its idle time, quantity and the money tied up in it.
QWidget* idleStockCard(const IdleStock& idle, const MoneyFormatter& money, OpenProduct open,
                       QWidget* parent)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    const QColor warning = stockWarningColor(theme);
    auto* content = new QWidget;
    QVBoxLayout* column = findingCardColumn(
        content, QStringLiteral("bedtime"), QStringLiteral("سرمایه‌ی خوابیده"),
        warning,
        QStringLiteral("%1 کالا به ارزش %2 بیش از %3 روزه نه فروخته شده نه خریده شده.")
            .arg(faCount(idle.count), faMoney(money, idle.value), faCount(idle.days)));
    for (const IdleStockItem& item : idle.items)
        addProductLine(column, QStringLiteral("idle-%1").arg(item.productId), item.productId, open,
                       item.name,
                       QStringLiteral("%1 روز بدون جابه‌جایی · %2")
                           .arg(faCount(item.idleDays), faQuantity(item.quantity, item.unit)),
                       faMoney(money, item.value), warning, 4);
    // `count` covers all idle products and `items` those listed: 14 counted and 5 listed leaves 9
    // for the closing line. The cast keeps the subtraction signed; with an unsigned size, a count
    // below the list's length could wrap to a huge number and pass the test below.
    const qint64 rest = idle.count - static_cast<qint64>(idle.items.size());
    if (rest > 0) {
        QLabel* more = insightLabel(QStringLiteral("و %1 کالای دیگر").arg(faCount(rest)),
                                    TextRole::bodySmall, mutedInsightColor(theme), content);
        more->setObjectName(QStringLiteral("product-insights-idle-rest"));
        column->addWidget(more);
    }
    return insightCard(content, std::nullopt, parent, QStringLiteral("product-insights-idle"));
}

// Shows each category's part of sales or of capital. As in the best seller card, the order of the
// two choice texts must match the index the body receives, with 0 for sales.
QWidget* categoryShareCard(const std::vector<CategoryShare>& shares, const MoneyFormatter& money,
                           bool reducedMotion, QWidget* parent)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    const QColor primary = theme.scheme.primary;
    auto body = [shares, money, reducedMotion, primary](int figure) -> QWidget* {
        // Fetched again on each run because the body is also called on later toggles; the bar
        // colour, in contrast, is the one captured when the card was built.
        const OrvaneTheme& current = currentOrvaneTheme();
        auto* box = new QWidget;
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        std::vector<std::pair<QString, qint64>> kept;
        qint64 sum = 0;
        for (const CategoryShare& share : shares) {
            const qint64 value = figure == 0 ? share.sales : share.capital;
            // Zero and negative values are left out of both the list and the sum, so the shown
            // shares add up to 100 before rounding and no bar gets a negative length.
            if (value <= 0)
                continue;
            kept.emplace_back(share.name.value_or(QStringLiteral("بدون دسته")), value);
            sum += value;
        }
        // Largest first, which the bars below depend on, since they take the front value as full
        // length. The stable sort keeps categories of equal value in the order they came in.
        std::stable_sort(kept.begin(), kept.end(),
                         [](const auto& a, const auto& b) { return a.second > b.second; });
        if (kept.empty()) {
            column->addWidget(insightSentence(
                figure == 0
                    ? QStringLiteral(
                          "در این بازه فروشی توی دسته‌ها ثبت نشده.")
                    : QStringLiteral(
                          "هنوز سرمایه‌ای توی دسته‌ها ثبت نشده."),
                box));
            return box;
        }
        for (const auto& [name, value] : kept) {
            auto* line = new QWidget(box);
            line->setObjectName(QStringLiteral("category-share"));
            // For kept values of 600, 300 and 100 the sum is 1000 and the shares are 60, 30 and
            // 10. The sum cannot be 0 here, because each kept value is above zero and an empty
            // list has already returned.
            const QString percent =
                faPercent(100.0 * static_cast<double>(value) / static_cast<double>(sum));
            // Gives the whole line one spoken name with category and share, as the bar itself
            // holds no text.
            line->setAccessibleName(name + QStringLiteral("، ") + percent);
            auto* lines = new QVBoxLayout(line);
            lines->setContentsMargins(0, 0, 0, 0);
            lines->setSpacing(4);
            auto* row = new QHBoxLayout;
            QLabel* title =
                insightLabel(name, TextRole::bodyMedium, current.scheme.onSurface, line);
            title->setWordWrap(false);
            title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            row->addWidget(title, 1);
            QLabel* figures = insightLabel(percent + QStringLiteral(" · ") + faMoney(money, value),
                                           TextRole::bodySmall, mutedInsightColor(current), line);
            figures->setWordWrap(false);
            figures->setObjectName(QStringLiteral("category-share-figures"));
            row->addWidget(figures);
            lines->addLayout(row);
            // The bar compares with the largest category, not with the sum: in the example above,
            // 300 is measured against 600 although its percentage reads 30. This uses the full
            // width and makes small categories easier to compare.
            lines->addWidget(
                new InsightBar(insightFraction(static_cast<double>(value),
                                               static_cast<double>(kept.front().second)),
                               primary, 6, reducedMotion, line));
            column->addWidget(line);
        }
        return box;
    };
    auto* card = new ToggleCard(QStringLiteral("category"), QStringLiteral("سهم هر دسته"), primary,
                                {QStringLiteral("فروش"), QStringLiteral("سرمایه")}, body, parent);
    card->setObjectName(QStringLiteral("product-insights-categories"));
    return card;
}

} // namespace orvane
