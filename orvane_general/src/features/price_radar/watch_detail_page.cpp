/*
 * Shows one price watch and lets the user change it. The page listens to the watch's provider,
 * keeps the latest result in m_watch and rebuilds its cards from it, so the cards hold no state
 * that must survive. Rule changes, limits and deletion go through RadarActions, and a reading on
 * demand goes through the monitor controller, after which the radar's providers are invalidated.
 * The limits sheet sends nothing itself: it closes with a JSON body that editLimits() passes to
 * update(). A refusal of a change or deletion appears in the snack bar.
 */
#include "features/price_radar/watch_detail_page.h"

#include "features/price_radar/radar_parts.h"
#include "features/price_radar/radar_sheets.h"
#include "features/price_radar/radar_suggestion_rows.h"
#include "formatting/formatting_providers.h"
#include "formatting/latin_digits.h"
#include "formatting/money_format.h"
#include "formatting/percent_input_formatter.h"
#include "formatting/quantity_format.h"
#include "formatting/thousands_separator_input_formatter.h"
#include "foundation/foundation_providers.h"
#include "platform/async/guarded.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "platform/ui/snack_bar_host.h"
#include "price_radar/price_radar_exception.h"
#include "price_radar/price_radar_providers.h"
#include "price_radar/radar_actions.h"
#include "price_radar/radar_labels.h"
#include "price_radar/radar_monitor_controller.h"
#include "theme/orvane_theme.h"
#include "widgets/charts/orvane_area_chart.h"
#include "widgets/error_state_view.h"
#include "widgets/form_parts.h"
#include "widgets/home_card_parts.h"
#include "widgets/kit/column_box.h"
#include "widgets/kit/dialog_parts.h"
#include "widgets/kit/event_hook.h"
#include "widgets/material_icons.h"
#include "widgets/money_text.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/progress_spinner.h"
#include "widgets/responsive_layout.h"
#include "widgets/router_entry.h"
#include "widgets/soft_card.h"
#include "widgets/switch_row.h"
#include "widgets/theme_application.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

// A suggestion as this page shows it: what the server left out is the watch's.
RadarSuggestion namedFrom(RadarSuggestion suggestion, const PriceWatch& watch)
{
    // The suggestion came by value, so filling its gaps leaves the one inside the watch as it was.
    // Fields that are already set are not overwritten.
    if (!suggestion.productId)
        suggestion.productId = watch.productId;
    if (suggestion.productName.isEmpty())
        suggestion.productName = watch.productName;
    if (suggestion.watchLabel.isEmpty())
        suggestion.watchLabel = watch.label;
    return suggestion;
}

// The cell is made without a parent; the layout the caller adds it to gives it one.
QWidget* labelledValue(const QString& caption, QWidget* value)
{
    auto* cell = new QWidget;
    auto* stack = new QVBoxLayout(cell);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(2);
    stack->addWidget(radarText(caption, TextRole::labelSmall, mutedColor()));
    // At the start edge, under its caption: a text with no letter to take its direction from (the
    // dash of a price not yet read) would otherwise stand at the left.
    stack->addWidget(value, 0, Qt::AlignLeading);
    return cell;
}

// Does nothing for a null host or one that is not a SnackBarHost, as qobject_cast gives null for
// both. Callers can pass the result of a lookup unchecked.
void snackOn(QObject* host, const QString& message)
{
    if (auto* snacks = qobject_cast<SnackBarHost*>(host))
        snacks->show(SnackBar{.text = message});
}

} // namespace

WatchDetailPage::WatchDetailPage(ProviderContainer& container, QString id, QWidget* parent)
    : DetailPage(container, kTitle, parent), m_id(std::move(id))
{
    setObjectName(QStringLiteral("watch-detail-page"));
    setReload([this] { refresh(); });
    // The listener brings later results; the read after it supplies the one for the first render,
    // so the page does not wait for a change before it shows something.
    m_subscription =
        m_container.listen(priceRadarWatchProvider(m_id), [this](const auto&, const auto& next) {
            m_watch = next;
            render();
        });
    m_watch = m_container.read(priceRadarWatchProvider(m_id));
    render();
    // The labels and icons take their colours when they are built, so a new palette needs the
    // cards built again.
    onPaletteChange(this, [this] { render(); });
}

// Joins the limits that are set, in the order floor, ceiling, margin: a floor and a margin alone
// give two parts with one " · " between them. The text about the radar's defaults appears when all
// three are missing, not for a single missing one.
QString WatchDetailPage::limitsText(const PriceWatch& watch, const MoneyFormatter& formatter)
{
    QStringList parts;
    if (watch.floorPrice)
        parts << QStringLiteral("کف ") + formatter.formatWithUnit(*watch.floorPrice);
    if (watch.ceilingPrice)
        parts << QStringLiteral("سقف ") + formatter.formatWithUnit(*watch.ceilingPrice);
    if (watch.minMarginPercent)
        parts << QStringLiteral("حاشیه سود ") + percentLabel(*watch.minMarginPercent);
    if (parts.isEmpty())
        return QStringLiteral("پیش‌فرض تنظیمات رادار");
    return parts.join(QStringLiteral(" · "));
}

// Marks the watch and the three radar-wide results that depend on it as stale: the list, the
// suggestions and the summary. The page itself changes when the listener set up in the constructor
// receives the new watch. readNow() repeats these four calls on its own copies, since it may
// outlive the page.
void WatchDetailPage::refresh()
{
    m_container.invalidate(priceRadarWatchProvider(m_id));
    m_container.invalidate(priceRadarWatchesProvider);
    m_container.invalidate(priceRadarSuggestionsProvider);
    m_container.invalidate(priceRadarSummaryProvider);
}

// A value is looked for first, so a result that carries both a value and an error still shows the
// cards. The error view appears when there is no value, and its retry reloads this watch alone.
void WatchDetailPage::render()
{
    if (const PriceWatch* watch = m_watch.valueOrNull()) {
        setTitle(watch->productName);
        buildBody(*watch);
    } else if (m_watch.hasError()) {
        setTitle(kTitle);
        showError(failureMessage<PriceRadarException>(m_watch.error(), kLoadFailedText),
                  [this] { m_container.invalidate(priceRadarWatchProvider(m_id)); });
    } else {
        setTitle(kTitle);
        showLoading();
    }
}

// The buttons and switches built here capture the page and not `watch`, which is a reference into
// m_watch and can be replaced by the next result.
void WatchDetailPage::buildBody(const PriceWatch& watch)
{
    QVBoxLayout* column = showCards(
        {.key = QStringLiteral("watch-detail-list"), .padding = QMargins(16, 16, 16, 32)});
    column->addWidget(marketCard(watch));
    if (watch.pendingSuggestion) {
        // The callback runs after an awaited apply or dismiss, when the page may already be
        // deleted. The QPointer is then null and the refresh is skipped.
        QPointer<WatchDetailPage> page = this;
        auto* suggestion = new SuggestionList(m_container, [page] {
            if (page)
                page->refresh();
        });
        suggestion->setSuggestions({namedFrom(*watch.pendingSuggestion, watch)});
        column->addWidget(suggestion);
    }
    column->addWidget(historyCard(watch));
    column->addWidget(ruleCard(watch));

    auto* remove = new QPushButton(
        materialIcon(QStringLiteral("delete"), currentOrvaneTheme().scheme.error, 20),
        QStringLiteral("حذف پایش"));
    remove->setObjectName(kDeleteKey);
    paintAsDangerButton(remove);
    // The local button hides the method of the same name, so the call needs `this->`. The
    // coroutine is run detached because a slot cannot await it.
    connect(remove, &QPushButton::clicked, this, [this] { runDetached(this->remove()); });
    // At its text's width at the start, not a pill across the page.
    column->addWidget(remove, 0, Qt::AlignLeading);
}

QWidget* WatchDetailPage::marketCard(const PriceWatch& watch)
{
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    const auto [body, column] = columnBox(8);

    auto* top = new QHBoxLayout;
    auto* source = radarText(watch.sourceTitle.value_or(watch.label), TextRole::titleMedium,
                             scheme.onSurface, true);
    source->setObjectName(QStringLiteral("watch-source-title"));
    // Room for two lines and a little slack: a line spacing of 24 gives 52. A longer title cannot
    // push the rest of the card further down.
    source->setMaximumHeight(source->fontMetrics().lineSpacing() * 2 + 4);
    top->addWidget(source, 1);
    top->addWidget(new WatchStatusChip(watch.status), 0, Qt::AlignTop);
    column->addLayout(top);
    auto* origin = radarText(watch.isIndex() ? QStringLiteral("نرخ بازار")
                                             : QStringLiteral("منبع: ") + watch.label,
                             TextRole::bodySmall, mutedColor());
    origin->setObjectName(QStringLiteral("watch-origin"));
    column->addWidget(origin);

    auto* values = new QHBoxLayout;
    // Set in both branches below, so the shared object name is never put on a null pointer. The
    // dash stands for a price not yet read, which is not the same as 0.
    QWidget* market = nullptr;
    if (watch.lastPrice)
        market = new MoneyText(*watch.lastPrice);
    else
        market = radarText(QStringLiteral("—"), TextRole::titleMedium, scheme.onSurface);
    market->setObjectName(QStringLiteral("watch-market-price"));
    values->addWidget(labelledValue(QStringLiteral("قیمت بازار"), market), 1);
    auto* yours = new MoneyText(watch.productSalePrice);
    yours->setObjectName(QStringLiteral("watch-own-price"));
    values->addWidget(labelledValue(QStringLiteral("قیمت شما"), yours), 1);
    column->addLayout(values);

    if (watch.gapPercent) {
        auto* pill = new MarketGapPill(*watch.gapPercent);
        column->addWidget(pill, 0, Qt::AlignLeading);
    }
    // Compared with false instead of negated, so an unknown stock state, an empty optional, shows
    // nothing.
    if (watch.lastInStock == false) {
        auto* stock = radarText(kOutOfStockText, TextRole::bodyMedium, scheme.error);
        stock->setObjectName(QStringLiteral("watch-out-of-stock"));
        column->addWidget(stock);
    }
    // A watch on a market index gets neither the reading times nor the button to read now.
    if (!watch.isIndex()) {
        // One `now` serves both labels, so "last" and "next" are counted from the same moment.
        const QDateTime now = m_container.read(clockProvider)->now();
        auto* row = new QHBoxLayout;
        auto* times = radarText(
            QStringLiteral("آخرین خواندن: ") +
                agoLabel(watch.lastReadAt ? watch.lastReadAt : watch.lastObservedAt, now) +
                QStringLiteral(" · بعدی: ") + untilLabel(watch.nextReadAt, now),
            TextRole::bodySmall, mutedColor());
        times->setObjectName(QStringLiteral("watch-read-times"));
        row->addWidget(times, 1);
        auto* readNow = new QPushButton(materialIcon(QStringLiteral("refresh"), scheme.primary, 18),
                                        QStringLiteral("تازه‌سازی"));
        readNow->setObjectName(kReadNowKey);
        readNow->setProperty("orvaneVariant", QStringLiteral("text"));
        readNow->setMinimumHeight(44);
        connect(readNow, &QPushButton::clicked, this, [this] { runDetached(this->readNow()); });
        row->addWidget(readNow);
        column->addLayout(row);
    }
    if (watch.status == PriceWatchStatus::error) {
        auto* broken = radarText(
            QStringLiteral(
                "خواندن قیمت از این لینک ممکن نیست. آخرین قیمت معتبر "
                "نمایش داده می‌شود؛ اگر ادامه یافت، لینک را حذف و "
                "دوباره اضافه کنید."),
            TextRole::bodySmall, scheme.error);
        broken->setObjectName(QStringLiteral("watch-read-error"));
        column->addWidget(broken);
    }
    auto* card = radarCard(body, QStringLiteral("watch-market-card"));
    return card;
}

QWidget* WatchDetailPage::historyCard(const PriceWatch& watch)
{
    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(radarText(QStringLiteral("تاریخچه قیمت بازار"), TextRole::titleMedium,
                                currentOrvaneTheme().scheme.onSurface, true));
    // One point per recorded price, in the order of the history. Prices of the same day are not
    // merged, so a label can repeat.
    std::vector<OrvaneChartPoint> points;
    points.reserve(watch.history.size());
    for (const PricePoint& point : watch.history) {
        // The day is taken in local time: a price observed at 22:30 UTC falls on the next day in a
        // zone 3:30 ahead. The label is month then day without padding, so 5 March reads "3/5".
        const QDate day = point.observedAt.toLocalTime().date();
        points.push_back({QStringLiteral("%1/%2").arg(day.month()).arg(day.day()), point.price});
    }
    auto* chart = new OrvaneAreaChart;
    chart->setObjectName(kChartKey);
    chart->setMoneyFormatter(m_container.read(moneyFormatterProvider));
    chart->setSummary(QStringLiteral("نمودار تغییر قیمت بازار ") + watch.productName);
    chart->setEmptyText(QStringLiteral("هنوز تغییری در قیمت بازار ثبت نشده است."));
    chart->setChartHeight(160);
    // The points are moved into the chart, so the vector must not be used after this line.
    chart->setPoints(std::move(points));
    auto* card = new SoftCard(chart);
    card->setPadding(QMargins(12, 12, 12, 12));
    column->addWidget(card);
    return section;
}

QWidget* WatchDetailPage::ruleCard(const PriceWatch& watch)
{
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    const MoneyFormatter formatter = m_container.read(moneyFormatterProvider);
    const auto [body, column] = columnBox(8);
    column->addWidget(radarText(QStringLiteral("قانون قیمت‌گذاری"),
                                TextRole::titleSmall, scheme.onSurface, true));
    auto* rule = radarText(ruleSummary(watch, formatter), TextRole::bodyMedium, mutedColor());
    rule->setObjectName(QStringLiteral("watch-rule"));
    column->addWidget(rule);

    // Each switch keeps its position until the reloaded watch arrives.
    auto* suggest = new SwitchRow(
        QStringLiteral("پیشنهاد قیمت"),
        QStringLiteral(
            "قیمت آماده می‌شود و شما با یک ضربه اعمال می‌کنید."));
    suggest->setObjectName(kSuggestKey);
    suggest->setChecked(watch.mode == PriceWatchMode::suggest);
    // Without a pricing rule there is nothing to base a suggestion on, so the switch is locked.
    suggest->setEnabled(watch.ruleType != PriceRuleType::none);
    // By the time of the click the switch has already moved, so its state is the wanted one. It is
    // read, the switch is put back and the wish is sent: from off, `on` is true, the switch
    // returns to off and "suggest" goes out. A refused change then needs no undoing.
    connect(suggest, &SwitchRow::clicked, this, [this, suggest] {
        const bool on = suggest->isChecked();
        suggest->setChecked(!on);
        runDetached(update(
            Json{{"mode",
                  toWire(on ? PriceWatchMode::suggest : PriceWatchMode::notify).toStdString()}}));
    });
    column->addWidget(suggest);

    auto* active = new SwitchRow(QStringLiteral("پایش فعال باشد"), QString());
    active->setObjectName(kActiveKey);
    active->setChecked(watch.isActive);
    // The same steps as for the suggestion switch, with the state sent as a plain boolean.
    connect(active, &SwitchRow::clicked, this, [this, active] {
        const bool on = active->isChecked();
        active->setChecked(!on);
        runDetached(update(Json{{"is_active", on}}));
    });
    column->addWidget(active);

    auto* limits = new SoftCard;
    limits->setObjectName(kLimitsKey);
    limits->setFlat(true);
    limits->setPadding(QMargins(0, 6, 0, 6));
    auto* limitsBody = new QWidget;
    auto* limitsRow = new QHBoxLayout(limitsBody);
    limitsRow->setContentsMargins(0, 0, 0, 0);
    auto* limitsTexts = new QVBoxLayout;
    limitsTexts->setSpacing(2);
    limitsTexts->addWidget(radarText(QStringLiteral("محدودیت‌های قیمت"),
                                     TextRole::bodyLarge, scheme.onSurface));
    auto* limitsLine = radarText(limitsText(watch, formatter), TextRole::bodySmall, mutedColor());
    limitsLine->setObjectName(kLimitsTextKey);
    limitsTexts->addWidget(limitsLine);
    limitsRow->addLayout(limitsTexts, 1);
    limitsRow->addWidget(homeIcon(QStringLiteral("edit"), mutedColor(), 20));
    limits->setChild(limitsBody);
    limits->setAccessibleName(QStringLiteral("محدودیت‌های قیمت"));
    // The whole row opens the sheet; the pencil is just a sign and has no handler of its own.
    limits->setOnTap([this] { runDetached(editLimits()); });
    column->addWidget(limits);

    auto* card = radarCard(body, QStringLiteral("watch-rule-card"));
    return card;
}

// `changes` is taken by value because the coroutine can go on after its caller has returned, and
// the local shared_ptr keeps the actions alive during the wait. A PriceRadarException shows its
// message; other exceptions end here silently, so none reaches the detached caller.
QCoro::Task<> WatchDetailPage::update(Json changes)
{
    try {
        const std::shared_ptr<RadarActions> actions = m_container.read(priceRadarActionsProvider);
        co_await guarded(this, actions->update(m_id, std::move(changes)));
    } catch (const PriceRadarException& refused) {
        snackOn(SnackBarHost::of(this), refused.message());
    } catch (...) {
    }
}

QCoro::Task<> WatchDetailPage::editLimits()
{
    try {
        const PriceWatch* shown = m_watch.valueOrNull();
        if (!shown)
            co_return;
        ProviderContainer* scope = &m_container;
        // A copy, as m_watch can be replaced while the sheet is open and `shown` would then
        // dangle. The lambda captures this copy and the container, not the page.
        const PriceWatch watch = *shown;
        const std::optional<Json> changes = co_await guarded(
            this, showRadarSheet<Json>(this, [scope, watch](ModalCloser<Json> closer) -> QWidget* {
                return new WatchLimitsSheet(*scope, watch, std::move(closer));
            }));
        // Closing the sheet without saving gives no value, and nothing is sent. A refusal is
        // reported inside update(), which is why there is no handler for it here.
        if (changes)
            co_await guarded(this, update(*changes));
    } catch (...) {
    }
}

QCoro::Task<> WatchDetailPage::remove()
{
    try {
        const PriceWatch* shown = m_watch.valueOrNull();
        if (!shown)
            co_return;
        // The question's texts are built before the wait, while `shown` still points at the
        // current watch. It must not be used after the co_await below.
        DestructiveQuestion question{
            .key = QStringLiteral("watch-delete-dialog"),
            .title = QStringLiteral("حذف پایش"),
            .message =
                QStringLiteral("پایش «") + shown->productName + QStringLiteral("» از ") +
                shown->label +
                QStringLiteral(" حذف شود؟ قیمت کالا تغییری نمی‌کند."),
            .yesText = QStringLiteral("حذف"),
            .yesKey = kDeleteConfirmKey,
            .noKey = QStringLiteral("watch-delete-cancel"),
            .danger = true};
        if (!co_await guarded(this, confirmDestructive(this, std::move(question))))
            co_return;
        const std::shared_ptr<RadarActions> actions = m_container.read(priceRadarActionsProvider);
        co_await guarded(this, actions->remove(m_id));
        // Reached once the removal has succeeded, as the watch this page shows no longer exists. A
        // refusal jumps to the handler instead, leaving the page open with the message.
        m_container.read(routerProvider)->go(QStringLiteral("/price-radar"));
    } catch (const PriceRadarException& refused) {
        snackOn(SnackBarHost::of(this), refused.message());
    } catch (...) {
    }
}

QCoro::Task<> WatchDetailPage::readNow()
{
    // The host is taken first: the message is shown even when the page has gone.
    QPointer<SnackBarHost> host = SnackBarHost::of(this);
    // The container's address and the id are copied into the coroutine, so nothing after the wait
    // touches the page. That is also why the call to tick() is not wrapped in guarded(): the
    // reading is finished and announced even if the user leaves.
    ProviderContainer* scope = &m_container;
    const QString id = m_id;
    try {
        RadarMonitorController& monitor = scope->read(radarMonitorControllerProvider.notifier());
        std::optional<RadarRunSummary> run;
        // A failed reading is caught on its own and leaves `run` empty. The message and the
        // invalidations below still follow, where the outer handler would have skipped them.
        try {
            run = co_await monitor.tick(QStringList{id});
        } catch (...) {
        }
        // The controller is read again instead of reusing `monitor`, a reference taken before the
        // wait.
        const QString message =
            readNowMessage(run, scope->read(radarMonitorControllerProvider.notifier()).state());
        if (host)
            host->show(SnackBar{.text = message});
        // Done after a failed reading as well, so the page and the list show what is stored now.
        scope->invalidate(priceRadarWatchProvider(id));
        scope->invalidate(priceRadarWatchesProvider);
        scope->invalidate(priceRadarSuggestionsProvider);
        scope->invalidate(priceRadarSummaryProvider);
    } catch (...) {
    }
}

// -- limits sheet -------------------------------------------------------------------------------

WatchLimitsSheet::WatchLimitsSheet(ProviderContainer& container, PriceWatch watch,
                                   ModalCloser<Json> closer, QWidget* parent)
    : QWidget(parent), m_container(container), m_watch(std::move(watch)),
      m_closer(std::move(closer))
{
    setObjectName(QStringLiteral("watch-limits-sheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 8, 24, 24);
    column->setSpacing(8);
    column->addWidget(homeText(QStringLiteral("محدودیت‌های قیمت"),
                               TextRole::titleLarge, currentOrvaneTheme().scheme.onSurface, true,
                               this));
    const QString unit = currencyUnitLabel(m_container.read(moneyFormatterProvider).unit());
    column->addWidget(fieldCaption(QStringLiteral("کف قیمت"), this));
    // The floor and the ceiling start empty here and are filled by fillEmpty() at the end, once
    // both fields exist.
    m_floor = radarNumberField(kFloorKey, unit, thousandsSeparatorInputFormatter, this);
    column->addWidget(m_floor);
    column->addWidget(fieldCaption(QStringLiteral("سقف قیمت"), this));
    m_ceiling = radarNumberField(kCeilingKey, unit, thousandsSeparatorInputFormatter, this);
    column->addWidget(m_ceiling);
    column->addWidget(fieldCaption(QStringLiteral("حداقل حاشیه سود"), this));
    m_margin = radarNumberField(kMarginKey, QStringLiteral("٪"), percentInputFormatter, this);
    // Filled directly, as a percentage does not depend on the currency unit the way the two prices
    // do.
    if (m_watch.minMarginPercent)
        m_margin->setText(formatPercent(*m_watch.minMarginPercent));
    column->addWidget(m_margin);
    column->addWidget(
        homeText(QStringLiteral("خالی = پیش‌فرض تنظیمات رادار"),
                 TextRole::bodySmall, mutedColor(), false, this));
    auto* save = new QPushButton(QStringLiteral("ذخیره"), this);
    save->setObjectName(kSaveKey);
    save->setDefault(true);
    column->addSpacing(8);
    column->addWidget(save);
    connect(save, &QPushButton::clicked, this, [this] {
        // Read at the click and used for both prices, so the floor and the ceiling are parsed in
        // the same unit.
        const MoneyFormatter formatter = m_container.read(moneyFormatterProvider);
        const auto money = [&](const QLineEdit* field) -> std::optional<qint64> {
            const QString typed = field->text().trimmed();
            return typed.isEmpty() ? std::nullopt : formatter.parseInput(typed);
        };
        std::optional<double> margin;
        if (const QString typed = m_margin->text().trimmed(); !typed.isEmpty()) {
            bool ok = false;
            const double value = toLatinDigits(typed).toDouble(&ok);
            if (ok && std::isfinite(value))
                margin = value;
        }
        // All three keys go: an empty field clears its limit.
        const Json changes = priceWatchLimitsBody(money(m_floor), money(m_ceiling), margin);
        // Hands the body to whoever opened the sheet; saving it is the caller's part.
        m_closer.close(changes);
    });
    fillEmpty();
    onPaletteChange(this, [this] { fillEmpty(); });
}

// Writes the watch's limits in the form that the save button parses back. A field that already has
// text is left alone, so what the user has typed is not overwritten, and a field whose limit is
// not set stays empty.
void WatchLimitsSheet::fillEmpty()
{
    const MoneyFormatter formatter = m_container.read(moneyFormatterProvider);
    if (m_floor->text().isEmpty() && m_watch.floorPrice)
        m_floor->setText(formatter.inputText(*m_watch.floorPrice));
    if (m_ceiling->text().isEmpty() && m_watch.ceilingPrice)
        m_ceiling->setText(formatter.inputText(*m_watch.ceilingPrice));
}

} // namespace orvane
