/*
 * Shows three accounting reports in tabs, each requested from its provider when its tab is first
 * opened. The page waits until the loaded preferences allow viewing accounting, then subscribes to
 * the current tab's provider. Each provider value goes to that tab's ReportBody, which switches
 * between a spinner, a failure view and widgets newly built from the report. The builder functions
 * return parentless widgets, and ReportBody::showParts takes them over. Tables do not scroll
 * themselves: their height is refitted when column widths change, and the scroll area around the
 * whole report does the scrolling.
 */
#include "features/accounting/financial_reports_page.h"

#include "accounting/accounting_providers.h"
#include "accounting/models/financial_reports.h"
#include "features/accounting/accounting_page_parts.h"
#include "formatting/formatting_providers.h"
#include "formatting/money_format.h"
#include "platform/router/location.h"
#include "preferences/models/user_preferences.h"
#include "preferences/onboarding_exception.h"
#include "preferences/preferences_providers.h"
#include "preferences/prefs_access.h"
#include "preferences/user_preferences_controller.h"
#include "widgets/empty_state_view.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/material_icons.h"
#include "widgets/money_text.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/progress_spinner.h"
#include "widgets/responsive_layout.h"
#include "widgets/router_entry.h"
#include "widgets/soft_card.h"
#include "widgets/theme_application.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace orvane {
namespace {

// The family argument shared by listening, reading and retrying. All three must pass the same
// value, or a retry would invalidate a different provider instance from the one the tab follows.
const std::optional<qint64> kDefaultYear = std::nullopt;
constexpr int kReportWidth = 720;
// Added to the report width for the tab widget: 720 + 16 = 736, so a scroll bar does not eat into
// the 720 of the report column.
constexpr int kScrollBarRoom = 16;

QLabel* reportYearLine(const QString& label)
{
    auto* line = mutedLabel(QStringLiteral("سال مالی ") + label);
    line->setObjectName(QStringLiteral("report-year"));
    return line;
}

QFont reportTitleFont(const QFont& base, qreal scale)
{
    return scaledFont(base, scale);
}

// A row with a title and a money text at its end.
QWidget* reportEntry(const QString& title, qint64 amount, const QString& key = {},
                     qreal scale = 1.0)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    auto* label = new QLabel(title);
    // At the default scale neither text is given a font, so both keep the one they come with. Any
    // other scale is applied to title and amount alike.
    if (scale != 1.0)
        label->setFont(reportTitleFont(label->font(), scale));
    layout->addWidget(label, 1);
    auto* money = new MoneyText(amount);
    if (!key.isEmpty())
        money->setObjectName(key);
    if (scale != 1.0)
        money->setFont(reportTitleFont(money->font(), scale));
    layout->addWidget(money);
    return row;
}

SoftCard* paddedCard(QWidget* child)
{
    auto* card = new SoftCard(child);
    card->setPadding(QMargins(16, 12, 16, 12));
    return card;
}

QFrame* reportDivider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

QTableWidgetItem* reportCell(const QString& text, Qt::Alignment alignment)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(alignment);
    // The flags leave out ItemIsEditable, so a cell can be selected but not changed.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

// Declared ahead because the resize handler connected in reportTable calls it before its
// definition.
void fitReportHeight(QTableWidget* table);

// The amounts take the width they need, but leave the account at least two fifths of the row: on
// a narrow window they wrap and the account keeps a readable column instead of a sliver.
class ReportTable final : public QTableWidget
{
public:
    using QTableWidget::QTableWidget;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QTableWidget::resizeEvent(event);
        shareWidth();
    }

    void changeEvent(QEvent* event) override
    {
        QTableWidget::changeEvent(event);
        // A new font or style changes the width the amounts want without changing the table's
        // size, so no resize event would come to share the width again.
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            shareWidth();
    }

private:
    void shareWidth()
    {
        // Every column but the first holds amounts. With none there is nothing to share, and the
        // division below would be by zero.
        const int amounts = columnCount() - 1;
        if (amounts < 1)
            return;
        // The cap for one amount column. In a 700 wide viewport, a single amount column may take
        // 700 * 3 / 5 = 420, leaving at least 280 for the account; two amount columns may take 210
        // each.
        const int share = viewport()->width() * 3 / 5 / amounts;
        for (int column = 1; column <= amounts; ++column) {
            int wanted = sizeHintForColumn(column);
            // A hidden header must not widen a column for a title nobody sees, so its hint counts
            // only while it is visible.
            if (horizontalHeader()->isVisible())
                wanted = std::max(wanted, horizontalHeader()->sectionSizeHint(column));
            // A column wanting 150 under a cap of 420 gets 150, and one wanting 500 gets 420 and
            // wraps. A changed width emits sectionResized, which refits the rows; an unchanged
            // width emits nothing, so the height change that follows does not start another round.
            horizontalHeader()->resizeSection(column, std::min(wanted, share));
        }
    }
};

// A table of rows whose last columns are amounts, as tall as its rows.
QTableWidget* reportTable(const QStringList& headers, int rows, const QString& key)
{
    // The table comes back with empty cells and default row heights. The caller sets the items and
    // then calls fitReportHeight.
    auto* table = new ReportTable(rows, int(headers.size()));
    table->setObjectName(key);
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setFrameShape(QFrame::NoFrame);
    table->setShowGrid(false);
    // The table is made as tall as its rows, so scrolling is left to the scroll area around the
    // whole report.
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The account column takes whatever the amounts leave. The amount columns are fixed, so the
    // user cannot drag them and their widths come from shareWidth alone.
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < int(headers.size()); ++column)
        table->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Fixed);
    // A narrow window leaves the account and the amounts less room than they want: each wraps
    // onto more lines of a taller row instead of being cut down.
    table->setWordWrap(true);
    // Queued, so the rows are measured after the running resize has settled all columns, and the
    // table's height is not changed from inside its own resize event. With the table as context, a
    // pending call is dropped if the table is destroyed first.
    QObject::connect(
        table->horizontalHeader(), &QHeaderView::sectionResized, table,
        [table] {
            // The rows must get their wrapped heights first, because fitReportHeight adds up the
            // heights as they stand.
            table->resizeRowsToContents();
            fitReportHeight(table);
        },
        Qt::QueuedConnection);
    return table;
}

// Fixes the table's height to its visible header, its rows, both frame edges and 2 spare pixels.
// With the header hidden, no frame and three rows of 30, that is 90 + 0 + 2 = 92. Call it again
// after any change to rows or row heights.
void fitReportHeight(QTableWidget* table)
{
    int height =
        table->horizontalHeader()->isVisible() ? table->horizontalHeader()->sizeHint().height() : 0;
    for (int row = 0; row < table->rowCount(); ++row)
        height += table->rowHeight(row);
    table->setFixedHeight(height + 2 * table->frameWidth() + 2);
}

QString reportLineTitle(const QString& code, const QString& name)
{
    return isolatedCode(code) + QStringLiteral(" - ") + name;
}

// "بدهکار X ‹unit›  ·  بستانکار Y ‹unit›".
QString trialBalanceSides(const MoneyFormatter& money, qint64 debit, qint64 credit)
{
    return QStringLiteral("بدهکار ") + money.formatWithUnit(debit) +
           QStringLiteral("  ·  بستانکار ") + money.formatWithUnit(credit);
}

// A card of report lines, "موردی ثبت نشده است." without any, then the total.
QWidget* reportSection(const QString& title, const std::vector<ReportLine>& lines, qint64 total,
                       const MoneyFormatter& money, const QString& key)
{
    // The total is shown as the report gives it; the lines are not added up or compared with it
    // here.
    auto* inside = new QWidget;
    auto* column = bareColumn(inside);
    auto* heading = new QLabel(title);
    heading->setFont(reportTitleFont(heading->font(), 1.1));
    column->addWidget(heading);
    // Without lines there is no table, but the divider and the total still follow. The key names
    // each piece: "income-revenues" for the table, "income-revenues-none" for the notice and
    // "income-revenues-total" for the total.
    if (lines.empty()) {
        auto* none = mutedLabel(QStringLiteral("موردی ثبت نشده است."));
        none->setObjectName(key + QStringLiteral("-none"));
        column->addWidget(none);
    } else {
        auto* table =
            reportTable({QStringLiteral("حساب"), QStringLiteral("مبلغ")}, int(lines.size()), key);
        // Hidden before the height is fitted, so the header adds nothing to it.
        table->horizontalHeader()->hide();
        for (int i = 0; i < int(lines.size()); ++i) {
            const ReportLine& line = lines[std::size_t(i)];
            table->setItem(i, 0,
                           reportCell(reportLineTitle(line.code, line.name),
                                      Qt::AlignLeading | Qt::AlignVCenter));
            table->setItem(i, 1, reportCell(money.formatWithUnit(line.amount), kAmountAlignment));
        }
        // A first height from the unwrapped rows. Once the table is laid out and its columns get
        // their widths, the sectionResized handler corrects it.
        fitReportHeight(table);
        column->addWidget(table);
    }
    column->addWidget(reportDivider());
    column->addWidget(
        reportEntry(QStringLiteral("جمع"), total, key + QStringLiteral("-total"), 1.1));
    return paddedCard(inside);
}

// Builds the year line and one card with rows, both totals and the balance check. A report without
// rows gives just the year line and a notice, with no totals and no check.
std::vector<QWidget*> trialBalanceParts(const TrialBalance& report, const MoneyFormatter& money)
{
    std::vector<QWidget*> parts{reportYearLine(report.label)};
    if (report.rows.empty()) {
        auto* none = new QLabel(QStringLiteral("هنوز گردشی ثبت نشده است."));
        none->setObjectName(QStringLiteral("trial-balance-empty"));
        none->setAlignment(Qt::AlignCenter);
        parts.push_back(none);
        return parts;
    }
    auto* inside = new QWidget;
    auto* column = bareColumn(inside);
    // Each row: the account, then both sides in one text as the statement writes them.
    auto* table = reportTable({QStringLiteral("حساب"), QStringLiteral("گردش")},
                              int(report.rows.size()), FinancialReportsPage::kTrialRowsKey);
    table->horizontalHeader()->hide();
    for (int i = 0; i < int(report.rows.size()); ++i) {
        const TrialBalanceRow& row = report.rows[std::size_t(i)];
        table->setItem(
            i, 0,
            reportCell(reportLineTitle(row.code, row.name), Qt::AlignLeading | Qt::AlignVCenter));
        table->setItem(
            i, 1, reportCell(trialBalanceSides(money, row.debit, row.credit), kAmountAlignment));
    }
    fitReportHeight(table);
    column->addWidget(table);
    column->addWidget(reportDivider());
    column->addWidget(reportEntry(QStringLiteral("جمع بدهکار"), report.totalDebit,
                                  FinancialReportsPage::kTrialTotalsKey));
    column->addWidget(reportEntry(QStringLiteral("جمع بستانکار"), report.totalCredit,
                                  FinancialReportsPage::kTrialCreditKey));
    // Only the server's two totals are compared; the rows are not summed here.
    const bool balanced = report.totalDebit == report.totalCredit;
    const auto& scheme = currentOrvaneTheme().scheme;
    auto* check = new QWidget;
    auto* checkRow = new QHBoxLayout(check);
    checkRow->setContentsMargins(0, 4, 0, 4);
    checkRow->addWidget(
        materialIconLabel(balanced ? QStringLiteral("check_circle") : QStringLiteral("error"),
                          balanced ? scheme.primary : scheme.error, 20, check));
    auto* text = new QLabel(balanced ? FinancialReportsPage::kBalancedText
                                     : FinancialReportsPage::kUnbalancedText);
    text->setObjectName(FinancialReportsPage::kTrialCheckKey);
    checkRow->addWidget(text, 1);
    column->addWidget(check);
    parts.push_back(paddedCard(inside));
    return parts;
}

std::vector<QWidget*> incomeParts(const IncomeStatement& report, const MoneyFormatter& money)
{
    std::vector<QWidget*> parts{reportYearLine(report.label)};
    parts.push_back(reportSection(QStringLiteral("درآمدها"), report.revenues, report.totalRevenue,
                                  money, QStringLiteral("income-revenues")));
    parts.push_back(reportSection(QStringLiteral("هزینه‌ها"), report.expenses,
                                  report.totalExpense, money, QStringLiteral("income-expenses")));
    // The title carries the sign and the amount is shown without it: -1500 appears as a net loss
    // of 1500. Zero counts as profit.
    const QString title =
        report.netIncome < 0 ? QStringLiteral("زیان خالص") : QStringLiteral("سود خالص");
    parts.push_back(paddedCard(
        reportEntry(title, std::abs(report.netIncome), FinancialReportsPage::kIncomeNetKey, 1.25)));
    return parts;
}

std::vector<QWidget*> balanceSheetParts(const BalanceSheet& report, const MoneyFormatter& money)
{
    std::vector<QWidget*> parts{reportYearLine(report.label)};
    parts.push_back(reportSection(QStringLiteral("دارایی‌ها"), report.assets,
                                  report.totalAssets, money, QStringLiteral("balance-assets")));
    parts.push_back(reportSection(QStringLiteral("بدهی‌ها"), report.liabilities,
                                  report.totalLiabilities, money,
                                  QStringLiteral("balance-liabilities")));
    parts.push_back(reportSection(QStringLiteral("حقوق صاحبان سهام"), report.equity,
                                  report.totalEquity, money, QStringLiteral("balance-equity")));
    // Current earnings get a card of their own, outside the equity total. Unlike net income, the
    // amount keeps its sign, since the title covers both profit and loss.
    auto* inside = new QWidget;
    auto* column = bareColumn(inside);
    column->addWidget(reportEntry(QStringLiteral("سود (زیان) جاری"), report.currentEarnings,
                                  FinancialReportsPage::kCurrentEarningsKey));
    column->addWidget(
        mutedLabel(QStringLiteral("درآمد منهای هزینه که هنوز به حقوق صاحبان سهام منتقل نشده")));
    parts.push_back(paddedCard(inside));
    return parts;
}

// Follows one report reportEntry into its tab's body.
template<typename Report>
Subscription followReport(ProviderContainer& container,
                          const Family<std::optional<qint64>, FutureProvider<Report>>& family,
                          ReportBody* body,
                          std::vector<QWidget*> (*parts)(const Report&, const MoneyFormatter&))
{
    // The listener keeps its own copy of this closure, which holds a plain pointer to the body.
    // The body therefore has to outlive the returned subscription.
    const auto render = [scope = &container, body, parts](const AsyncValue<Report>& value) {
        // Loading is tested first, so a value that is reloading never redraws the body, whatever
        // else it carries. The old report or failure stays until the next settled value.
        if (value.isLoading()) {
            body->showLoadingIfEmpty();
            return;
        }
        if (value.hasError()) {
            body->showFailure(value.error());
            return;
        }
        // The formatter is read afresh for each answer but not listened to, so a change to it
        // alone does not redraw the report.
        if (const Report* report = value.valueOrNull())
            body->showParts(parts(*report, scope->read(moneyFormatterProvider)));
    };
    // Listening covers later changes only; the read below draws the present state, which may
    // already be a loaded report. Subscribing first leaves no gap in which a change could be
    // missed.
    Subscription subscription =
        container.listen(family(kDefaultYear),
                         [render](const auto&, const AsyncValue<Report>& next) { render(next); });
    render(container.read(family(kDefaultYear)));
    return subscription;
}

} // namespace

ReportBody::ReportBody(QString key, std::function<void()> onRetry, QWidget* parent)
    : QWidget(parent), m_onRetry(std::move(onRetry))
{
    setObjectName(key);
    auto* layout = bareColumn(this);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);
    m_loading = new QWidget;
    m_loading->setObjectName(QStringLiteral("report-loading"));
    auto* spin = new QVBoxLayout(m_loading);
    spin->addWidget(new ProgressSpinner(36), 0, Qt::AlignCenter);
    // The first widget added to a QStackedWidget becomes the current one, so the spinner shows
    // from the start while m_shown is still null.
    m_stack->addWidget(m_loading);
}

// Brings the spinner forward without discarding m_shown, which stays in the stack behind it.
void ReportBody::showLoading()
{
    m_stack->setCurrentWidget(m_loading);
}

void ReportBody::showLoadingIfEmpty()
{
    // m_shown is set by the first failure or report and is never reset to null, so from then on a
    // reload leaves the spinner hidden.
    if (!m_shown)
        showLoading();
}

// Replaces what is shown with an error view and a retry. The exception is rethrown to learn its
// type: an OnboardingException supplies its own message, while any other exception, or a null
// pointer, gives the general text.
void ReportBody::showFailure(std::exception_ptr error)
{
    QString message = kFailedText;
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const OnboardingException& failure) {
        message = failure.message();
    } catch (...) {
    }
    auto* view = new EmptyStateView(QStringLiteral("cloud_off"), message, kRetryText, m_onRetry);
    view->setObjectName(QStringLiteral("report-error"));
    if (m_shown) {
        // removeWidget only takes the old view out of the stack, so it must be deleted as well.
        // Deletion is deferred because the old view may be the error view whose retry button is
        // still handling the click that led here.
        m_stack->removeWidget(m_shown);
        m_shown->deleteLater();
    }
    m_shown = view;
    m_stack->addWidget(view);
    m_stack->setCurrentWidget(view);
}

// Takes over the parts: adding them to the layout makes them children of the new content, so they
// are deleted with it. Each call builds a new scroll area, so a reloaded report starts at the top
// again.
void ReportBody::showParts(std::vector<QWidget*> parts)
{
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content follow the viewport's width, which is how the tables learn of a narrower
    // window and wrap.
    scroll->setWidgetResizable(true);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    for (QWidget* part : parts)
        column->addWidget(part);
    // Takes up spare height, so a short report stays at the top instead of spreading out.
    column->addStretch(1);
    scroll->setWidget(new ResponsiveCenter(content, kReportWidth));
    if (m_shown) {
        m_stack->removeWidget(m_shown);
        m_shown->deleteLater();
    }
    m_shown = scroll;
    m_stack->addWidget(scroll);
    m_stack->setCurrentWidget(scroll);
}

// The number is returned unchecked, and the constructor brings it into range: "tab=7" gives 7 here
// and opens tab 2, "tab=-1" opens tab 0. A missing value fails the conversion just as "abc" does
// and gives 0.
int FinancialReportsPage::tabFromLocation(const QString& location)
{
    bool ok = false;
    const int tab = queryParameter(location, QStringLiteral("tab")).value_or(QString()).toInt(&ok);
    return ok ? tab : 0;
}

FinancialReportsPage::FinancialReportsPage(ProviderContainer& container, int initialTab,
                                           QWidget* parent)
    : QWidget(parent), m_container(container)
{
    auto* column = bareColumn(this, 0);
    column->addWidget(
        new OrvaneSubPageAppBar(kTitle, m_container.read(routerProvider).get(), this));
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(kTabsKey);
    m_tabs->tabBar()->setExpanding(true);
    m_tabs->setDocumentMode(true);
    ProviderContainer* scope = &m_container;
    // Each retry invalidates the very provider instance that follow subscribes this tab to, so the
    // new answer arrives through the existing subscription.
    auto* trial = new ReportBody(QStringLiteral("trial-balance-tab"), [scope] {
        scope->invalidate(trialBalanceProvider(kDefaultYear));
    });
    auto* income = new ReportBody(QStringLiteral("income-statement-tab"), [scope] {
        scope->invalidate(incomeStatementProvider(kDefaultYear));
    });
    auto* balance = new ReportBody(QStringLiteral("balance-sheet-tab"), [scope] {
        scope->invalidate(balanceSheetProvider(kDefaultYear));
    });
    m_tabs->addTab(trial, QStringLiteral("تراز آزمایشی"));
    m_tabs->addTab(income, QStringLiteral("سود و زیان"));
    m_tabs->addTab(balance, QStringLiteral("ترازنامه"));
    // The tabs over the report's column, with room for its scroll bar: at the page's edge a wide
    // window sets them far from what they choose.
    column->addWidget(new ResponsiveCenter(m_tabs, kReportWidth + kScrollBarRoom, this), 1);
    // The same order as the tabs above and the branches in follow: a tab's index picks its body,
    // its subscription and its provider.
    m_bodies = {trial, income, balance};
    m_subscriptions.resize(3);
    // An index outside the three tabs is moved to the nearest one. This runs before currentChanged
    // is connected; the first report is requested by the preferences listener below, which also
    // fires at once.
    m_tabs->setCurrentIndex(std::clamp(initialTab, 0, 2));
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int tab) { follow(tab); });
    // The gate shows this page while the preferences load; the reports wait for them, so a
    // user without the permission never has the server compute them.
    m_preferencesSubscription = m_container.listen(
        userPreferencesControllerProvider,
        [this](const auto&, const UserPreferencesState& next) {
            // While preferences load there is no answer yet, so m_mayLoad and any running
            // subscriptions stay as they are.
            if (std::holds_alternative<UserPreferencesLoading>(next))
                return;
            m_mayLoad = canIn(next, permissions::kAccountingView);
            // Losing the permission drops every report subscription, and follow then returns
            // early. If the permission comes back, the current tab subscribes again, and the
            // others do so when next opened.
            if (!m_mayLoad)
                for (Subscription& report : m_subscriptions)
                    report = Subscription();
            follow(m_tabs->currentIndex());
        },
        FireImmediately::yes);
}

// A report is asked for when its tab is first shown, and dropped with the page.
void FinancialReportsPage::follow(int tab)
{
    // An active subscription means the tab is already followed, so returning to it or receiving
    // new preferences does not subscribe twice. The range check comes before the index is used, as
    // QTabWidget reports -1 when it has no current tab.
    if (!m_mayLoad || tab < 0 || tab > 2 || m_subscriptions[std::size_t(tab)].isActive())
        return;
    if (tab == 0)
        m_subscriptions[0] =
            followReport(m_container, trialBalanceProvider, m_bodies[0], trialBalanceParts);
    else if (tab == 1)
        m_subscriptions[1] =
            followReport(m_container, incomeStatementProvider, m_bodies[1], incomeParts);
    else
        m_subscriptions[2] =
            followReport(m_container, balanceSheetProvider, m_bodies[2], balanceSheetParts);
}

// Members are destroyed before the QWidget base deletes its children, so the subscriptions go
// before the bodies their listeners point to.
FinancialReportsPage::~FinancialReportsPage() = default;

int FinancialReportsPage::currentTab() const
{
    return m_tabs->currentIndex();
}

} // namespace orvane
