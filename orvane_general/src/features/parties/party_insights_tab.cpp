/*
 * Builds the insights tab of one party: a row of period chips above a column of cards about sales,
 * credit, payments, trend, products and history. A chip click stores the period and calls
 * follow(), which restyles the chips, listens to the provider for that party and period, and calls
 * render(). render() reads the same provider and swaps the body for placeholders, an error view
 * with a retry, or a new PartyInsightSections. That widget decides from the data which cards
 * appear, and the free functions here build them. Cards are not updated in place: a new value
 * rebuilds the whole body.
 */
#include "features/parties/party_insights_tab.h"

#include "catalog/insight_formatters.h"
#include "catalog/product_insights_summary.h"
#include "features/parties/party_debt_reminder_button.h"
#include "features/parties/party_detail_tasks.h"
#include "features/parties/party_page_text.h"
#include "formatting/jalali_format.h"
#include "formatting/latin_digits.h"
#include "foundation/invoicing_exception.h"
#include "nav/routes.h"
#include "parties/parties_providers.h"
#include "parties/party_insights_key.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "widgets/charts/orvane_bar_chart.h"
#include "widgets/error_state_view.h"
#include "widgets/flow_layout.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/layout_clearing.h"
#include "widgets/material_icons.h"
#include "widgets/money_formatter_scope.h"
#include "widgets/router_entry.h"
#include "widgets/signal_colors.h"
#include "widgets/soft_card.h"
#include "widgets/theme_application.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace orvane {

namespace {

// Shared by the chip row, the card column and the loading placeholders, so the spacing does not
// jump when the cards replace the placeholders.
constexpr int kGap = 16;

// The tab's texts wrap to their column.
QLabel* insightText(const QString& text, TextRole role, const QColor& color, QWidget* parent,
                    QFont::Weight weight = QFont::Normal)
{
    // The last argument turns wrapping on. Pills and chips that must stay on one line call
    // setWordWrap(false) on the returned label.
    return partyPageText(text, role, color, parent, weight, true);
}

// The colour helpers read the current theme at the moment of the call. A card keeps the colours it
// was built with until render() builds a new one.
QColor insightMuted()
{
    return currentOrvaneTheme().scheme.onSurfaceVariant;
}

QColor insightInk()
{
    return currentOrvaneTheme().scheme.onSurface;
}

// Marks debt over the credit limit, the slow grade and overdue invoices. The shade depends on
// whether the theme is dark.
QColor insightLoss()
{
    return QColor::fromRgba(lossColorArgb(currentOrvaneTheme().dark));
}

// Works on its own copy, so the caller's colour keeps its alpha. The alpha runs from 0 to 1.
QColor insightTint(QColor color, double alpha)
{
    color.setAlphaF(alpha);
    return color;
}

// Set the object name of the box before calling this: the name is written into the selector once,
// and a later rename would leave the fill matching nothing. Selecting by name also keeps the fill
// and the rounded corners off the child labels.
void insightBox(QWidget* box, const QColor& fill)
{
    box->setAttribute(Qt::WA_StyledBackground);
    // HexArgb keeps the alpha in the colour text. The default name() format drops it and would
    // paint a tint as a solid colour.
    box->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 12px; }")
                           .arg(box->objectName(), fill.name(QColor::HexArgb)));
}

// A card: its key, a header of an icon and a title (in `color`, else the ink), and a column.
struct InsightCardParts
{
    SoftCard* card;
    // The parent for whatever a caller adds to the card.
    QWidget* content;
    QVBoxLayout* column;
    // Handed out so that a caller can put a button or badge after the title.
    QHBoxLayout* header;
};

// The card comes back without a parent, and the PartyInsightSections constructor adopts it. The
// title takes the stretch in the header, so a widget added later sits at the far end of the row.
InsightCardParts insightCard(const QString& key, const QString& icon, const QString& title,
                             std::optional<QColor> color = std::nullopt)
{
    auto* content = new QWidget;
    auto* column = bareColumn(content, 10);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    // Without a colour the icon takes the theme's primary and the title the ink. With one, as on
    // the credit card, both take it.
    const QColor tone = color.value_or(currentOrvaneTheme().scheme.primary);
    header->addWidget(materialIconLabel(icon, tone, 20, content));
    header->addWidget(insightText(title, TextRole::titleSmall, color.value_or(insightInk()),
                                  content, QFont::DemiBold),
                      1);
    column->addLayout(header);
    auto* card = new SoftCard(content);
    card->setPadding(QMargins(16, 16, 16, 16));
    card->setObjectName(key);
    return {card, content, column, header};
}

// A label over a value, side by side with its neighbours.
QWidget* insightStat(const QString& label, const QString& value, const QString& valueKey,
                     QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = bareColumn(box, 2);
    column->addWidget(insightText(label, TextRole::bodySmall, insightMuted(), box));
    auto* shown = insightText(value, TextRole::titleMedium, insightInk(), box, QFont::DemiBold);
    // An empty key leaves the label unnamed, as for the invoice count on the purchases card.
    if (!valueKey.isEmpty())
        shown->setObjectName(valueKey);
    column->addWidget(shown);
    return box;
}

// Takes over stats that were created without a parent. Equal stretch gives them equal widths
// whatever their text length.
QWidget* insightStatRow(std::vector<QWidget*> stats, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* line = bareRow(row, 16);
    for (QWidget* one : stats) {
        one->setParent(row);
        line->addWidget(one, 1);
    }
    return row;
}

struct GradeLook
{
    QString icon;
    QString label;
    QColor color;
};

// A missing grade is a normal state with its own look, not an error: the data may hold too few
// payments to judge.
GradeLook gradeLook(std::optional<PaymentGrade> grade)
{
    if (!grade)
        return {QStringLiteral("hourglass_empty"), QStringLiteral("بدون ارزیابی"), insightMuted()};
    switch (*grade) {
    case PaymentGrade::good:
        return {QStringLiteral("verified"), QStringLiteral("خوش‌حساب"), successColor()};
    case PaymentGrade::fair:
        return {QStringLiteral("timelapse"), QStringLiteral("متوسط"), stockWarningColor()};
    // Slow leaves the switch and uses the return at the end, so every path returns a look. Without
    // a default label, a compiler can still warn when a new grade is not handled.
    case PaymentGrade::slow:
        break;
    }
    return {QStringLiteral("error"), QStringLiteral("دیرپرداخت"), insightLoss()};
}

// The object name is both the lookup key and the style selector below, so the two must change
// together.
QWidget* gradeBadge(std::optional<PaymentGrade> grade, QWidget* parent)
{
    const GradeLook look = gradeLook(grade);
    auto* pill = new QWidget(parent);
    pill->setObjectName(QStringLiteral("party-payment-grade"));
    // The pill shows only the grade word, so the accessible name adds that it is about payment
    // behaviour.
    pill->setAccessibleName(QStringLiteral("رفتار پرداخت: ") + look.label);
    auto* line = new QHBoxLayout(pill);
    line->setContentsMargins(10, 4, 10, 4);
    line->setSpacing(4);
    line->addWidget(materialIconLabel(look.icon, look.color, 16, pill));
    auto* label = insightText(look.label, TextRole::labelMedium, look.color, pill);
    label->setWordWrap(false);
    line->addWidget(label);
    pill->setAttribute(Qt::WA_StyledBackground);
    pill->setStyleSheet(
        QStringLiteral("#party-payment-grade { background: %1; border-radius: 13px; }")
            .arg(insightTint(look.color, 0.12).name(QColor::HexArgb)));
    return pill;
}

// Draws the sales figures on a gradient, with the theme's onPrimary colour for all text and icons.
// With no sales it stops after one sentence, so the revenue, chips and profit labels do not exist
// then.
QWidget* heroCard(const PartySalesSummary& summary, const MoneyFormatter& money)
{
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    auto* hero = new QWidget;
    hero->setObjectName(QStringLiteral("party-insights-hero"));
    hero->setAttribute(Qt::WA_StyledBackground);
    hero->setStyleSheet(
        QStringLiteral("#party-insights-hero { border-radius: 16px; background: "
                       "qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2); }")
            .arg(scheme.primary.name(), scheme.primary.darker(125).name()));
    auto* column = new QVBoxLayout(hero);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(10);
    const QColor on = scheme.onPrimary;
    auto* header = new QHBoxLayout;
    header->addWidget(materialIconLabel(QStringLiteral("trending_up"), on, 20, hero));
    header->addWidget(insightText(QStringLiteral("فروش به این مشتری"), TextRole::titleSmall, on,
                                  hero, QFont::DemiBold),
                      1);
    column->addLayout(header);
    // Both tests must hold. Two invoices with a revenue of 0 still show the figures, and so does a
    // non-zero revenue with no counted invoice. The PartyInsightSections constructor applies the
    // same idea in noSales.
    if (summary.invoicesCount <= 0 && summary.revenue == 0) {
        auto* none = insightText(QStringLiteral("در این بازه فروشی به او ثبت نشده."),
                                 TextRole::bodyMedium, on, hero);
        none->setObjectName(QStringLiteral("party-insights-no-sales"));
        column->addWidget(none);
        return hero;
    }
    auto* revenue = insightText(faMoney(money, summary.revenue), TextRole::headlineMedium, on, hero,
                                QFont::Bold);
    revenue->setObjectName(QStringLiteral("party-insights-revenue"));
    column->addWidget(revenue);
    auto* chipBox = new QWidget(hero);
    auto* chips = new FlowLayout(chipBox, 12);
    chips->setContentsMargins(0, 0, 0, 0);
    // Captures locals by reference, so it must not be stored or called after this function
    // returns. An empty key leaves the chip unnamed.
    const auto chip = [&](const QString& icon, const QString& text, const QString& key) {
        auto* box = new QWidget(chipBox);
        if (!key.isEmpty())
            box->setObjectName(key);
        auto* line = bareRow(box, 4);
        line->addWidget(materialIconLabel(icon, on, 16, box));
        auto* label = insightText(text, TextRole::labelMedium, on, box);
        label->setWordWrap(false);
        line->addWidget(label);
        chips->addWidget(box);
    };
    chip(QStringLiteral("receipt"), faCount(summary.invoicesCount) + QStringLiteral(" فاکتور"), {});
    chip(QStringLiteral("functions"),
         QStringLiteral("میانگین ") + faMoney(money, summary.averageInvoice), {});
    // The share is optional; without it the chip is left out rather than shown as zero percent.
    if (summary.sharePercent)
        chip(QStringLiteral("pie_chart"),
             faPercent(*summary.sharePercent) + QStringLiteral(" از کل فروش شما"),
             QStringLiteral("party-insights-share"));
    column->addWidget(chipBox);
    // The bold tags make this text markup, so the formatted amount is escaped before it is joined
    // in. Otherwise a special character from the formatter could be read as part of a tag.
    auto* profit =
        insightText(QStringLiteral("سود از او: <b>") +
                        faMoney(money, summary.profit).toHtmlEscaped() + QStringLiteral("</b>"),
                    TextRole::bodyMedium, on, hero);
    profit->setObjectName(QStringLiteral("party-insights-profit"));
    column->addWidget(profit);
    // Tells the reader that the profit above leaves out goods with no purchase price, so the
    // figure is not taken as complete.
    if (summary.withoutCostCount > 0) {
        auto* uncosted = insightText(QStringLiteral("سود ") + faCount(summary.withoutCostCount) +
                                         QStringLiteral(" کالا (بدون قیمت خرید) حساب نشده."),
                                     TextRole::bodySmall, on, hero);
        uncosted->setObjectName(QStringLiteral("party-insights-uncosted"));
        column->addWidget(uncosted);
    }
    return hero;
}

// Shows how much of the limit is used. One tone, chosen first, colours the icon, title, bar and
// percentage, so they agree on how serious the state is.
QWidget* creditCard(const PartyCredit& credit, const MoneyFormatter& money,
                    std::function<void()> edit)
{
    // Being over the limit wins over the percentage. A remaining amount of -1 gives the loss
    // colour; otherwise 80 percent or more gives the warning colour, and anything lower stays on
    // success. A missing percentage counts as 0.
    QColor tone = successColor();
    if (credit.remaining && *credit.remaining < 0)
        tone = insightLoss();
    else if (credit.percent.value_or(0) >= 80)
        tone = stockWarningColor();
    InsightCardParts parts =
        insightCard(QStringLiteral("party-credit-card"), QStringLiteral("speed"),
                    QStringLiteral("سقف اعتبار"), tone);
    auto* change = new QPushButton(QStringLiteral("تغییر"), parts.content);
    change->setObjectName(QStringLiteral("party-credit-edit"));
    change->setProperty("orvaneVariant", QStringLiteral("text"));
    // The button is also the context object, so the connection ends when the button is destroyed.
    QObject::connect(change, &QPushButton::clicked, change, std::move(edit));
    parts.header->addWidget(change);
    auto* bar = new QProgressBar(parts.content);
    bar->setObjectName(QStringLiteral("party-credit-bar"));
    bar->setTextVisible(false);
    bar->setRange(0, 1000);
    // The bar runs from 0 to 1000 for finer steps than whole percents. 50 percent gives 500; 130
    // percent is clamped to a full 1000, while the text beside it still shows the real percentage.
    // A missing percentage leaves the bar empty.
    bar->setValue(int(std::clamp(credit.percent.value_or(0) / 100.0, 0.0, 1.0) * 1000));
    bar->setFixedHeight(10);
    bar->setStyleSheet(QStringLiteral("QProgressBar { border: none; border-radius: 5px; "
                                      "background: %1; } QProgressBar::chunk { border-radius: "
                                      "5px; background: %2; }")
                           .arg(insightTint(tone, 0.18).name(QColor::HexArgb), tone.name()));
    parts.column->addWidget(bar);
    auto* usedLine = new QHBoxLayout;
    auto* used = insightText(faMoney(money, credit.used) + QStringLiteral(" از ") +
                                 faMoney(money, credit.limit.value_or(0)),
                             TextRole::bodyMedium, insightInk(), parts.content);
    used->setObjectName(QStringLiteral("party-credit-used"));
    usedLine->addWidget(used, 1);
    if (credit.percent)
        usedLine->addWidget(insightText(faPercent(*credit.percent), TextRole::bodyMedium, tone,
                                        parts.content, QFont::Bold));
    parts.column->addLayout(usedLine);
    // A limit without a remaining amount reads as nothing left to say.
    if (credit.remaining) {
        // A negative remainder is the excess: -200 is shown as 200 over the limit, with the sign
        // turned. Exactly 0 takes the other branch and reads as nothing remaining.
        QLabel* remaining = nullptr;
        if (*credit.remaining < 0)
            remaining = insightText(QStringLiteral("از سقف ") + faMoney(money, -*credit.remaining) +
                                        QStringLiteral(" بیشتر بدهکار است."),
                                    TextRole::bodySmall, tone, parts.content, QFont::DemiBold);
        else
            remaining = insightText(QStringLiteral("تا سقف ") + faMoney(money, *credit.remaining) +
                                        QStringLiteral(" باقی مانده."),
                                    TextRole::bodySmall, insightMuted(), parts.content);
        remaining->setObjectName(QStringLiteral("party-credit-remaining"));
        parts.column->addWidget(remaining);
    }
    return parts.card;
}

// Serves two cards: how the customer pays us, and how we pay the party. Only the first asks for a
// grade and passes a party. The prefix goes into the object names, so both cards can be on the
// page without sharing a key.
QWidget* paymentCard(ProviderContainer& container, const PartyPaymentBehavior& behavior,
                     const QString& title, bool showGrade, const Party* party,
                     const QString& prefix, const MoneyFormatter& money)
{
    InsightCardParts parts = insightCard(prefix + QStringLiteral("-card"),
                                         QStringLiteral("account_balance_wallet"), title);
    if (showGrade)
        parts.header->addWidget(gradeBadge(behavior.grade, parts.content));
    // Overdue invoices alone are enough to show the figures, even before the first payment. An
    // average or on-time share that is missing then appears as a dash.
    if (behavior.paymentsCount > 0 || behavior.overdue.count != 0) {
        parts.column->addWidget(insightStatRow(
            {insightStat(QStringLiteral("میانگین روز تا پرداخت"),
                         behavior.avgDaysToPay
                             ? faCount(*behavior.avgDaysToPay) + QStringLiteral(" روز")
                             : QStringLiteral("—"),
                         prefix + QStringLiteral("-days"), nullptr),
             insightStat(QStringLiteral("پرداخت به‌موقع"),
                         behavior.onTimePercent ? faPercent(*behavior.onTimePercent)
                                                : QStringLiteral("—"),
                         prefix + QStringLiteral("-on-time"), nullptr)},
            parts.content));
    } else {
        auto* empty = insightText(
            QStringLiteral("هنوز پرداختی ثبت نشده که رفتار پرداخت از روی آن معلوم شود."),
            TextRole::bodySmall, insightMuted(), parts.content);
        empty->setObjectName(prefix + QStringLiteral("-empty"));
        parts.column->addWidget(empty);
    }
    // Explains a missing grade when there are some payments, but too few. The minimum of 3 is only
    // wording here: the condition tests that no grade arrived, so the text must be kept in step
    // with the rule that grades.
    if (showGrade && behavior.paymentsCount > 0 && !behavior.grade) {
        auto* few = insightText(QStringLiteral("برای ارزیابی حداقل ۳ پرداخت لازم است (تا حالا ") +
                                    faCount(behavior.paymentsCount) + QStringLiteral(" تا)."),
                                TextRole::bodySmall, insightMuted(), parts.content);
        few->setObjectName(prefix + QStringLiteral("-few"));
        parts.column->addWidget(few);
    }
    // Goes by the overdue amount, not the count, since the amount is the main figure in the line.
    if (behavior.overdue.amount > 0) {
        auto* box = new QWidget(parts.content);
        box->setObjectName(prefix + QStringLiteral("-overdue"));
        auto* line = new QHBoxLayout(box);
        line->setContentsMargins(12, 8, 12, 8);
        line->addWidget(materialIconLabel(QStringLiteral("schedule"), insightLoss(), 18, box));
        QString text = QStringLiteral("سررسید گذشته: ") + faMoney(money, behavior.overdue.amount) +
                       QStringLiteral(" (") + faCount(behavior.overdue.count) +
                       QStringLiteral(" فاکتور");
        // The age of the oldest invoice is optional and goes inside the brackets, which is why the
        // closing bracket is added afterwards in both cases.
        if (behavior.overdue.oldestDays)
            text += QStringLiteral("، قدیمی‌ترین ") +
                    faCount(*behavior.overdue.oldestDays) + QStringLiteral(" روز");
        text += u')';
        line->addWidget(insightText(text, TextRole::bodySmall, insightLoss(), box), 1);
        insightBox(box, insightTint(insightLoss(), 0.10));
        parts.column->addWidget(box);
        // Our own payments card passes null, so no reminder is offered for money that we owe.
        if (party)
            parts.column->addWidget(new PartyDebtReminderButton(container, *party, parts.content));
    }
    return parts.card;
}

// Draws one bar per trend point, and gives the chart a sentence made from the same points by
// partyTrendDescription(), so picture and text cannot differ.
QWidget* trendCard(const std::vector<PartyTrendPoint>& points, const MoneyFormatter& money)
{
    InsightCardParts parts =
        insightCard(QStringLiteral("party-trend-card"), QStringLiteral("bar_chart"),
                    QStringLiteral("روند فروش ۱۲ ماه اخیر"));
    auto* chart = new OrvaneBarChart(parts.content);
    chart->setObjectName(QStringLiteral("party-trend-chart"));
    chart->setMoneyFormatter(money);
    chart->setChartHeight(180);
    chart->setSeries({QStringLiteral("فروش")}, {currentOrvaneTheme().scheme.primary});
    chart->setEmptyText(QStringLiteral("هنوز داده‌ای برای نمایش نیست."));
    std::vector<OrvaneBarGroup> groups;
    // Each group holds exactly one value because the chart has one series. Adding a series means
    // adding a value here in the same order.
    for (const PartyTrendPoint& point : points)
        groups.push_back(OrvaneBarGroup{point.label, {double(point.net)}});
    chart->setGroups(std::move(groups));
    chart->setSummary(partyTrendDescription(points, money));
    parts.column->addWidget(chart);
    return parts.card;
}

// Used for what the party buys and for what we buy from it. Bars are measured against the best
// product in this list, not against total sales.
QWidget* topProductsCard(const std::vector<PartyTopProduct>& products, const QString& title,
                         const QString& prefix, const MoneyFormatter& money)
{
    InsightCardParts parts =
        insightCard(prefix + QStringLiteral("-card"), QStringLiteral("inventory_2"), title);
    // Starting at 0 keeps missing and negative revenues from setting the scale. If no product
    // reaches 1, largest stays below 1 and the share test further down leaves the bars empty
    // instead of dividing by zero.
    qint64 largest = 0;
    for (const PartyTopProduct& product : products)
        largest = std::max(largest, product.revenue.value_or(0));
    const QColor primary = currentOrvaneTheme().scheme.primary;
    for (const PartyTopProduct& product : products) {
        auto* row = new QWidget(parts.content);
        // arg() applies to the literal before the prefix is joined, so only the product id is
        // filled in. Prefix "party-top" and id 7 give "party-top-row-7".
        row->setObjectName(prefix + QStringLiteral("-row-%1").arg(product.productId));
        auto* rowColumn = bareColumn(row, 4);
        auto* line = new QHBoxLayout;
        auto* names = new QVBoxLayout;
        names->setSpacing(0);
        names->addWidget(insightText(product.name, TextRole::bodyMedium, insightInk(), row));
        names->addWidget(insightText(faQuantity(product.quantity, product.unit),
                                     TextRole::bodySmall, insightMuted(), row));
        line->addLayout(names, 1);
        // Revenue comes first; the last unit price stands in only when revenue is missing. With
        // neither, the row has no amount at all.
        QString value;
        if (product.revenue)
            value = faMoney(money, *product.revenue);
        else if (product.lastUnitPrice)
            value = QStringLiteral("آخرین قیمت ") + faMoney(money, *product.lastUnitPrice);
        if (!value.isEmpty())
            line->addWidget(
                insightText(value, TextRole::bodyMedium, insightInk(), row, QFont::DemiBold));
        rowColumn->addLayout(line);
        const double share = product.revenue && largest >= 1
                                 ? insightFraction(double(*product.revenue), double(largest))
                                 : 0.0;
        auto* bar = new QProgressBar(row);
        bar->setTextVisible(false);
        bar->setRange(0, 1000);
        // Clamping guards the range: a share of 1.5 would fill the bar at 1000 and -0.2 would
        // leave it at 0.
        bar->setValue(int(std::clamp(share, 0.0, 1.0) * 1000));
        bar->setFixedHeight(6);
        bar->setStyleSheet(
            QStringLiteral("QProgressBar { border: none; border-radius: 3px; "
                           "background: %1; } QProgressBar::chunk { "
                           "border-radius: 3px; background: %2; }")
                .arg(insightTint(primary, 0.15).name(QColor::HexArgb), primary.name()));
        rowColumn->addWidget(bar);
        parts.column->addWidget(row);
    }
    // A row with revenue hides its last price. This line is therefore added once at least one
    // product has both; if none has, the rows already show what prices there are.
    bool bothPrices = false;
    for (const PartyTopProduct& product : products)
        bothPrices = bothPrices || (product.revenue && product.lastUnitPrice);
    if (bothPrices) {
        QStringList named;
        for (const PartyTopProduct& product : products) {
            // Names at most three products, in list order. If the first has both values, the
            // second only a price, the third only revenue and the next two both, then the first,
            // second and fourth are named.
            if (named.size() == 3)
                break;
            if (product.lastUnitPrice)
                named << product.name + u' ' + faMoney(money, *product.lastUnitPrice);
        }
        auto* prices =
            insightText(QStringLiteral("آخرین قیمت فروش: ") + named.join(QStringLiteral("، ")),
                        TextRole::bodySmall, insightMuted(), parts.content);
        prices->setObjectName(prefix + QStringLiteral("-last-prices"));
        parts.column->addWidget(prices);
    }
    return parts.card;
}

// Shows the first and last purchase, the invoice count and the usual gap between purchases. Dates
// and day counts are optional, and the warning box appears only for the at-risk status.
QWidget* relationshipCard(const PartyRelationship& relation)
{
    InsightCardParts parts =
        insightCard(QStringLiteral("party-relationship-card"), QStringLiteral("handshake"),
                    QStringLiteral("سابقه‌ی همکاری"));
    // An unknown gap stays a dash, 0 days reads as today, and 5 reads as five days ago.
    QString last = QStringLiteral("—");
    if (relation.daysSinceLast)
        last = *relation.daysSinceLast == 0
                   ? QStringLiteral("امروز")
                   : faCount(*relation.daysSinceLast) + QStringLiteral(" روز پیش");
    parts.column->addWidget(insightStatRow(
        {insightStat(QStringLiteral("اولین خرید"),
                     relation.firstDate ? toPersianDigits(formatJalali(*relation.firstDate))
                                        : QStringLiteral("—"),
                     QStringLiteral("party-relationship-first"), nullptr),
         insightStat(QStringLiteral("آخرین خرید"), last, QStringLiteral("party-relationship-last"),
                     nullptr)},
        parts.content));
    QString summary = faCount(relation.invoicesCount) + QStringLiteral(" فاکتور فروش");
    if (relation.typicalGapDays)
        summary += QStringLiteral(" · ") + QStringLiteral("معمولاً هر ") +
                   faCount(*relation.typicalGapDays) +
                   QStringLiteral(" روز یک‌بار می‌خرد");
    auto* line = insightText(summary, TextRole::bodySmall, insightMuted(), parts.content);
    line->setObjectName(QStringLiteral("party-relationship-summary"));
    parts.column->addWidget(line);
    // The status arrives with the data. This function does not work it out from the day counts,
    // which serve only to word the message.
    if (relation.status == RhythmStatus::atRisk) {
        const QColor warning = stockWarningColor();
        auto* box = new QWidget(parts.content);
        box->setObjectName(QStringLiteral("party-relationship-at-risk"));
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(12, 8, 12, 8);
        row->addWidget(materialIconLabel(QStringLiteral("notifications_paused"), warning, 18, box));
        row->addWidget(
            insightText(
                QStringLiteral("مدتیه نخریده؛ ") + faCount(relation.daysSinceLast.value_or(0)) +
                    QStringLiteral(" روز از آخرین خریدش گذشته و معمولاً هر ") +
                    faCount(relation.typicalGapDays.value_or(0)) +
                    QStringLiteral(
                        " روز می‌خرید. یه تماس دوستانه می‌تونه برش "
                        "گردونه."),
                TextRole::bodySmall, warning, box),
            1);
        insightBox(box, insightTint(warning, 0.12));
        parts.column->addWidget(box);
    }
    return parts.card;
}

// A period without purchases still gets a card, with a sentence in place of the figures.
QWidget* purchasesCard(const PartyPurchases& purchases, const MoneyFormatter& money)
{
    InsightCardParts parts =
        insightCard(QStringLiteral("party-purchases-card"), QStringLiteral("shopping_cart"),
                    QStringLiteral("خرید ما از او"));
    if (purchases.invoicesCount != 0) {
        parts.column->addWidget(
            insightStatRow({insightStat(QStringLiteral("جمع خرید"), faMoney(money, purchases.total),
                                        QStringLiteral("party-purchases-total"), nullptr),
                            insightStat(QStringLiteral("تعداد فاکتور"),
                                        faCount(purchases.invoicesCount), {}, nullptr)},
                           parts.content));
    } else {
        auto* empty = insightText(QStringLiteral("در این بازه خریدی از او ثبت نشده."),
                                  TextRole::bodySmall, insightMuted(), parts.content);
        empty->setObjectName(QStringLiteral("party-purchases-empty"));
        parts.column->addWidget(empty);
    }
    return parts.card;
}

} // namespace

// Returns an index into the given vector, or nothing when it is empty. Only a strictly larger
// value replaces the best, so the earliest month wins a tie: 5, 9, 9 gives index 1.
std::optional<size_t> partyTrendBestPoint(const std::vector<PartyTrendPoint>& points)
{
    std::optional<size_t> best;
    for (size_t i = 0; i < points.size(); ++i)
        if (!best || points[i].net > points[*best].net)
            best = i;
    return best;
}

QString partyTrendDescription(const std::vector<PartyTrendPoint>& points,
                              const MoneyFormatter& money)
{
    qint64 sum = 0;
    for (const PartyTrendPoint& point : points)
        sum += point.net;
    QString text =
        QStringLiteral("نمودار فروش ماهانه به این مشتری؛ جمع ۱۲ ماه ") + faMoney(money, sum);
    // The best month is named only when it sold at least 1. With values of 0, -4 and 0 the best is
    // 0, so the text ends after the sum.
    if (const std::optional<size_t> best = partyTrendBestPoint(points);
        best && points[*best].net >= 1)
        text += QStringLiteral("، بهترین ماه ") + points[*best].label;
    return text;
}

// Builds everything once, in a fixed order from top to bottom. Each section tests its own data, so
// a missing part leaves no gap and does not affect the others.
PartyInsightSections::PartyInsightSections(ProviderContainer& container,
                                           const PartyInsights& insights, const Party& party,
                                           const MoneyFormatter& money, QWidget* parent)
    : QWidget(parent)
{
    auto* column = bareColumn(this, kGap);
    const bool noSales = !insights.summary ||
                         (insights.summary->invoicesCount < 1 && insights.summary->revenue == 0);
    // noSales is tested next to isEmpty(), so a summary with an invoice or some revenue keeps the
    // cards on screen.
    if (insights.isEmpty() && noSales) {
        auto* text = insightText(kEmptyText, TextRole::bodyMedium, insightMuted(), nullptr);
        auto* card = new SoftCard(text, this);
        card->setPadding(QMargins(16, 16, 16, 16));
        card->setObjectName(kEmptyKey);
        column->addWidget(card);
        // Leaves a single message as the whole content; the limited-access note at the end is
        // skipped too.
        return;
    }
    // The card functions return widgets without a parent. This gives each one its owner and its
    // place, so a new card should go through it.
    const auto add = [&](QWidget* card) {
        card->setParent(this);
        column->addWidget(card);
    };
    if (insights.summary)
        add(heroCard(*insights.summary, money));
    // The card appears only for a party with a limit, so its fallback limit of 0 is not reached
    // from here.
    if (insights.credit.limit) {
        // The click comes long after this constructor has returned, so the callback keeps the
        // container's address and a copy of the id instead of a reference to the party. The
        // container must outlive the card.
        ProviderContainer* c = &container;
        const qint64 id = party.id;
        add(creditCard(insights.credit, money,
                       [c, id] { pushPartyRoute(c, routes::withId(routes::kPartyEdit, id)); }));
    }
    if (insights.isCustomer && insights.paymentBehavior)
        add(paymentCard(container, *insights.paymentBehavior, QStringLiteral("رفتار پرداخت"), true,
                        &party, QStringLiteral("party-payment"), money));
    // One non-zero month is enough, and a negative one counts. A trend made only of zeros would
    // draw an empty chart, so it is left out.
    if (insights.trend && std::any_of(insights.trend->begin(), insights.trend->end(),
                                      [](const PartyTrendPoint& p) { return p.net != 0; }))
        add(trendCard(*insights.trend, money));
    if (!insights.topProducts.empty())
        add(topProductsCard(insights.topProducts,
                            QStringLiteral("کالاهایی که بیشتر می‌خرد"),
                            QStringLiteral("party-top"), money));
    if (insights.relationship && insights.relationship->invoicesCount > 0)
        add(relationshipCard(*insights.relationship));
    if (insights.purchases) {
        const PartyPurchases& purchases = *insights.purchases;
        add(purchasesCard(purchases, money));
        if (!purchases.topProducts.empty())
            add(topProductsCard(
                purchases.topProducts,
                QStringLiteral("کالاهایی که بیشتر از او می‌خریم"),
                QStringLiteral("party-bought"), money));
        // Stricter than the customer's card: without a payment or an overdue invoice there is no
        // card. The empty sentence in paymentCard() is therefore not reached for our own payments.
        if (purchases.paymentBehavior.paymentsCount > 0 ||
            purchases.paymentBehavior.overdue.count > 0)
            add(paymentCard(container, purchases.paymentBehavior,
                            QStringLiteral("پرداخت‌های ما به او"), false, nullptr,
                            QStringLiteral("party-our-payment"), money));
    }
    if (insights.limitedAccess) {
        auto* note = insightText(
            QStringLiteral(
                "آمار فروش و سود فقط برای مالک و حسابدار نمایش داده می‌شود."),
            TextRole::bodySmall, insightMuted(), this);
        note->setObjectName(QStringLiteral("party-insights-limited-note"));
        column->addWidget(note);
    }
}

// Built from the wire name, not the visible label, so rewording a chip does not change its key.
QString PartyInsightsTab::periodKey(PartyInsightsPeriod period)
{
    return QStringLiteral("party-insights-period-") + toWire(period);
}

PartyInsightsTab::PartyInsightsTab(ProviderContainer& container, Party party, QWidget* parent)
    : QWidget(parent), m_container(container), m_party(std::move(party))
{
    auto* column = bareColumn(this, kGap);
    auto* chips = new QWidget(this);
    chips->setObjectName(QStringLiteral("party-insights-periods"));
    chips->setAccessibleName(QStringLiteral("بازه زمانی"));
    auto* chipRow = new FlowLayout(chips, 8);
    chipRow->setContentsMargins(0, 0, 0, 0);
    for (const PartyInsightsPeriod period :
         {PartyInsightsPeriod::all, PartyInsightsPeriod::sevenDays, PartyInsightsPeriod::month,
          PartyInsightsPeriod::fiscalYear}) {
        auto* chip = new QPushButton(partyInsightsPeriodLabel(period), chips);
        chip->setObjectName(periodKey(period));
        // A click on a checkable button toggles it, so clicking the selected chip would switch it
        // off. follow() sets the checked state of each chip again after the click, which keeps
        // exactly the current one on.
        chip->setCheckable(true);
        connect(chip, &QPushButton::clicked, this, [this, period] { setPeriod(period); });
        chipRow->addWidget(chip);
        m_chips.emplace_back(period, chip);
    }
    column->addWidget(chips);
    // The slot holds only the changing body, so render() can replace it without touching the
    // chips.
    auto* slot = new QWidget(this);
    m_slot = bareColumn(slot);
    column->addWidget(slot);
    // Must come last: follow() goes over m_chips, and render() adds to m_slot.
    follow();
}

// Does not return early for an unchanged period, because follow() also has to restore the chip
// that the click has just unchecked.
void PartyInsightsTab::setPeriod(PartyInsightsPeriod period)
{
    m_period = period;
    follow();
}

void PartyInsightsTab::follow()
{
    for (const auto& [period, chip] : m_chips) {
        const bool on = period == m_period;
        chip->setChecked(on);
        chip->setProperty("orvaneVariant",
                          on ? QStringLiteral("tonal") : QStringLiteral("outlined"));
        // Qt does not apply property-based style rules again when a property changes. Without this
        // pair the chip would keep its old look.
        chip->style()->unpolish(chip);
        chip->style()->polish(chip);
    }
    // The new subscription takes the place of the one for the previous period. The callback
    // ignores its arguments, since render() reads the provider for the current key.
    m_insights =
        m_container.listen(partyInsightsProvider(PartyInsightsKey{m_party.id, m_period}),
                           [this](const auto&, const AsyncValue<PartyInsights>&) { render(); });
    // Draws at once from what the provider holds now, without waiting for a change to call back.
    render();
}

// Chooses one of three bodies, builds it completely, and only then replaces the old one.
void PartyInsightsTab::render()
{
    // The retry callback copies this key, so it reloads the period whose error is on screen.
    const PartyInsightsKey key{m_party.id, m_period};
    const AsyncValue<PartyInsights> value = m_container.read(partyInsightsProvider(key));
    QWidget* next = nullptr;
    // Placeholders are only for a load with nothing to show yet. During a reload that still has a
    // value and no error, the cards stay visible.
    if (value.isLoading() && !value.hasValue()) {
        next = new QWidget;
        next->setObjectName(kLoadingKey);
        auto* column = bareColumn(next, kGap);
        for (int i = 0; i < 2; ++i) {
            auto* placeholder = new SoftCard(nullptr, next);
            placeholder->setFixedHeight(140);
            placeholder->setFlat(true);
            column->addWidget(placeholder);
        }
    } else if (value.hasError()) {
        // The general text stays unless the failure is an InvoicingException, whose own message is
        // shown instead.
        QString message = kFailedText;
        // The error is stored as an exception pointer, so it has to be thrown again to find its
        // type. The last handler swallows other types and must stay, or they would escape from
        // render().
        try {
            std::rethrow_exception(value.error());
        } catch (const InvoicingException& failure) {
            message = failure.message();
        } catch (...) {
        }
        next = new ErrorStateView(
            message, [this, key] { m_container.invalidate(partyInsightsProvider(key)); });
    } else {
        // The formatter is looked up from this tab, because the new widget has no parent yet.
        next = new PartyInsightSections(m_container, value.value(), m_party,
                                        MoneyFormatterScope::of(this));
    }
    // The retry callback of the view being replaced can itself lead here, so the old body goes
    // through discardLater() rather than a direct delete.
    if (m_body)
        discardLater(m_body);
    m_body = next;
    // Adding it to the slot's layout also gives the new body its parent, and so its owner.
    m_slot->addWidget(next);
}

} // namespace orvane
