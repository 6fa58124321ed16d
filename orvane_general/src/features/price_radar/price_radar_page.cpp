/*
 * Builds one column of four sections (market standing, suggestions, watches, price changes) from
 * four providers. Each listener stores its new value, marks its section in m_dirty and asks for a
 * later render, which takes the marks and remakes the marked sections alone. The summary gates the
 * page: until it has a value there is a spinner or a failure and no sections, whatever the other
 * lists have answered. buildList has to make the section holders before any of them is filled, and
 * render keeps that order. Colours are read as widgets are made, so a palette change drops the
 * sections and builds them again.
 */
#include "features/price_radar/price_radar_page.h"

#include "features/price_radar/radar_parts.h"
#include "features/price_radar/radar_sheets.h"
#include "features/price_radar/radar_suggestion_rows.h"
#include "features/price_radar/radar_watch_rows.h"
#include "formatting/formatting_providers.h"
#include "formatting/money_format.h"
#include "nav/routes.h"
#include "platform/async/guarded.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "platform/ui/snack_bar_host.h"
#include "price_radar/price_radar_exception.h"
#include "price_radar/price_radar_providers.h"
#include "theme/orvane_theme.h"
#include "widgets/kit/column_box.h"
#include "widgets/kit/page_text.h"
#include "widgets/layout_clearing.h"
#include "widgets/material_icons.h"
#include "widgets/money_text.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/paged_list_view.h"
#include "widgets/progress_spinner.h"
#include "widgets/responsive_layout.h"
#include "widgets/router_entry.h"
#include "widgets/row_columns.h"
#include "widgets/signal_colors.h"
#include "widgets/soft_card.h"
#include "widgets/theme_application.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace orvane {

namespace {

QLabel* sectionTitle(const QString& text)
{
    auto* title =
        wrappedText(text, TextRole::titleMedium, currentOrvaneTheme().scheme.onSurface, true);
    title->setContentsMargins(0, 0, 0, 8);
    return title;
}

// Shared by the first build and the in-place update in render, so the count reads the same by
// either path.
QString suggestionsTitle(size_t count)
{
    return QStringLiteral("پیشنهادهای قیمت (%1)").arg(formatAmount(qint64(count)));
}

// Wraps content in a rounded box filled with a see-through shade of color. The name is both the
// object name and the style selector, so it has to be usable as a style sheet id.
QWidget* tinted(QWidget* content, const QColor& color, qreal opacity, const QString& name)
{
    auto* box = new QFrame;
    box->setObjectName(name);
    QColor fill = color;
    fill.setAlphaF(opacity);
    // The selector carries the object name because QLabel is itself a QFrame: a bare QFrame rule
    // would also paint the labels inside. HexArgb keeps the alpha set above, which the default
    // name() format leaves out.
    box->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 12px; }")
                           .arg(name, fill.name(QColor::HexArgb)));
    auto* inside = new QVBoxLayout(box);
    inside->setContentsMargins(14, 12, 14, 12);
    inside->addWidget(content);
    return box;
}

} // namespace

PriceRadarPage::PriceRadarPage(ProviderContainer& container, QWidget* parent)
    : DetailPage(container, kTitle, parent)
{
    setObjectName(QStringLiteral("price-radar-page"));
    connect(addIconAction(QStringLiteral("monitor_heart"), QStringLiteral("پایش من"), kMonitorKey),
            &QToolButton::clicked, this, [this] {
                runDetached(m_container.read(routerProvider)->push(routes::kPriceRadarMonitor));
            });
    connect(addIconAction(QStringLiteral("tune"), QStringLiteral("تنظیمات رادار"), kSettingsKey),
            &QToolButton::clicked, this, [this] { runDetached(openSettings()); });
    // The page's primary action sits in its header on the desktop.
    auto* add = new QPushButton(
        materialIcon(QStringLiteral("add"), currentOrvaneTheme().scheme.onPrimary, 18),
        QStringLiteral("افزودن پایش"), appBar());
    add->setObjectName(kAddWatchKey);
    // The page has no field: it opens with the focus on its main action.
    add->setDefault(true);
    connect(add, &QPushButton::clicked, this, [this] { addWatch(); });
    appBar()->addAction(add);
    setReload([this] { refresh(); });

    // The listeners bring later values and the reads further down take the current ones. A
    // listener builds nothing itself: it stores the value and marks its section, so two answers
    // before the next pass are handled together.
    m_subscriptions.push_back(
        m_container.listen(priceRadarSummaryProvider, [this](const auto&, const auto& next) {
            m_summary = next;
            renderLater(kTop);
        }));
    m_subscriptions.push_back(
        m_container.listen(priceRadarSuggestionsProvider, [this](const auto&, const auto& next) {
            m_suggestions = next;
            renderLater(kSuggestions);
        }));
    m_subscriptions.push_back(
        m_container.listen(priceRadarWatchesProvider, [this](const auto&, const auto& next) {
            m_watches = next;
            renderLater(kWatches);
        }));
    m_subscriptions.push_back(
        m_container.listen(priceRadarChangesProvider, [this](const auto&, const auto& next) {
            m_changes = next;
            renderLater(kChanges);
        }));
    m_summary = m_container.read(priceRadarSummaryProvider);
    m_suggestions = m_container.read(priceRadarSuggestionsProvider);
    m_watches = m_container.read(priceRadarWatchesProvider);
    m_changes = m_container.read(priceRadarChangesProvider);
    // The first pass runs with no marks set. That is enough, since render turns on all four
    // sections itself whenever it has to build the column.
    render();
}

// Marks are bits and add up until render takes them: suggestions (2) and changes (8) answering
// before the same pass leave m_dirty at 10, and the watches (4) are not touched. The mark is set
// before the base class is asked for a pass, so that pass finds it.
void PriceRadarPage::renderLater(int sections)
{
    m_dirty |= sections;
    DetailPage::renderLater();
}

void PriceRadarPage::addWatch()
{
    runDetached(m_container.read(routerProvider)->push(routes::kPriceRadarNew));
}

// Waits for the saved settings first, so the sheet opens already filled instead of loading by
// itself. A PriceRadarException from either wait, the loading or the sheet, ends in the same
// message.
QCoro::Task<> PriceRadarPage::openSettings()
{
    try {
        const RadarSettings settings =
            co_await guarded(this, m_container.settled(priceRadarSettingsProvider));
        // The sheet builder captures the container's address and a copy of the settings, so it
        // does not reach through the page or refer to this coroutine's locals.
        ProviderContainer* scope = &m_container;
        co_await guarded(
            this, showRadarSheet<RadarSettings>(
                      this, [scope, settings](ModalCloser<RadarSettings> closer) -> QWidget* {
                          return new RadarSettingsSheet(*scope, settings, std::move(closer));
                      }));
    } catch (const PriceRadarException& refused) {
        // The host is looked up after the wait, when the message is due; with no host the message
        // is dropped.
        if (SnackBarHost* host = SnackBarHost::of(this))
            host->show(SnackBar{.text = refused.message()});
    } catch (...) {
    }
}

// Draws nothing itself. The new values come back through the listeners set in the constructor, and
// each one remakes its own section as it arrives.
void PriceRadarPage::refresh()
{
    m_container.invalidate(priceRadarSummaryProvider);
    m_container.invalidate(priceRadarSuggestionsProvider);
    m_container.invalidate(priceRadarWatchesProvider);
    m_container.invalidate(priceRadarChangesProvider);
}

void PriceRadarPage::render()
{
    // Marks are taken and cleared in one step before any building, so a mark set during this pass
    // stays for the next one.
    int sections = std::exchange(m_dirty, 0);
    // The summary decides the page; a reload keeps its last value on screen.
    const RadarSummary* summary = m_summary.valueOrNull();
    if (!summary) {
        // Forgetting the sections makes the next summary value build a whole new column. That is
        // also why the marks taken above can be lost here: the new column fills all four sections
        // anyway.
        m_sections = {};
        m_suggestionList = nullptr;
        if (m_summary.hasError())
            showError(failureMessage<PriceRadarException>(m_summary.error(), kLoadFailedText),
                      [this] { m_container.invalidate(priceRadarSummaryProvider); });
        else
            showLoading();
        return;
    }
    // A null top means there is no column to fill: the first summary value, the first one after a
    // spinner or failure, or a palette change.
    if (!m_sections.top) {
        // Without this the suggestions branch below would update a list belonging to the old
        // column and leave the new section empty.
        m_suggestionList = nullptr;
        buildList();
        sections = kTop | kSuggestions | kWatches | kChanges;
    }
    // Only the sections whose list answered are made again: the others stay as they are.
    const auto refill = [](QWidget* section, const auto& fill) {
        // The cast relies on buildList giving each holder a QVBoxLayout.
        auto* column = static_cast<QVBoxLayout*>(section->layout());
        clearLayout(column);
        fill(column);
        section->setVisible(column->count() > 0);
    };
    if (sections & kTop)
        refill(m_sections.top, [&](QVBoxLayout* column) {
            // A business with no watches gets the invitation instead of figures. The broken-links
            // banner depends on its own count, not on which card was chosen.
            column->addWidget(summary->watches != 0 ? healthCard(*summary) : firstRunCard());
            if (summary->brokenWatches > 0)
                column->addWidget(brokenBanner(summary->brokenWatches));
        });
    if (sections & kSuggestions) {
        const std::vector<RadarSuggestion>* suggestions = m_suggestions.valueOrNull();
        // With a list on screen and at least one suggestion in the answer, the same widget is
        // handed the new rows. Going from 3 suggestions to 5 changes the title and the rows but
        // keeps the list and its state. No value or an empty answer goes to the other branch,
        // where nothing is added and the section is hidden.
        if (m_suggestionList && suggestions && !suggestions->empty()) {
            m_suggestionsTitle->setText(suggestionsTitle(suggestions->size()));
            m_suggestionList->setSuggestions(*suggestions);
        } else {
            m_suggestionList = nullptr;
            refill(m_sections.suggestions, [this](QVBoxLayout* column) { addSuggestions(column); });
        }
    }
    if (sections & kWatches)
        refill(m_sections.watches, [this](QVBoxLayout* column) { addWatches(column); });
    if (sections & kChanges)
        refill(m_sections.changes, [this](QVBoxLayout* column) { addChanges(column); });
}

// Lays out the fixed frame: four empty holders, then the link for requesting a site. The holders
// fix the order on screen whichever list answers first, and the link sits outside them, so
// refilling a section never removes it.
void PriceRadarPage::buildList()
{
    QVBoxLayout* column =
        showCards({.key = kListKey, .maxWidth = kMaxWidth, .padding = QMargins(16, 16, 16, 96)});
    const auto section = [column] {
        auto* holder = new QWidget;
        auto* stack = new QVBoxLayout(holder);
        stack->setContentsMargins(0, 0, 0, 0);
        // Widgets within a section, such as the health card and the broken-links banner, stand as
        // far apart as the sections themselves.
        stack->setSpacing(column->spacing());
        column->addWidget(holder);
        return holder;
    };
    // Braced initialisers run left to right, so the holders join the column in the order of the
    // fields in Sections: top, suggestions, watches, changes. Reordering those fields would
    // reorder the page.
    m_sections = {section(), section(), section(), section()};
    auto* request = new QPushButton(
        materialIcon(QStringLiteral("link"), currentOrvaneTheme().scheme.primary, 18),
        QStringLiteral("سایت مورد نظرتان در فهرست نیست؟ درخواست سایت جدید"));
    request->setObjectName(kRequestSiteKey);
    request->setProperty("orvaneVariant", QStringLiteral("text"));
    connect(request, &QPushButton::clicked, this,
            [this] { runDetached(requestRadarSite(this, m_container)); });
    column->addWidget(request, 0, Qt::AlignLeading);
}

// Shown while the summary counts no watches. Its button takes the same addWatch path as the one in
// the header.
QWidget* PriceRadarPage::firstRunCard()
{
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    const auto [body, column] = columnBox(10);
    auto* icon = new QLabel;
    icon->setPixmap(materialIcon(QStringLiteral("radar"), scheme.primary, 56).pixmap(56, 56));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto* heading = wrappedText(
        QStringLiteral(
            "قیمت‌هایتان را با بازار هماهنگ نگه دارید"),
        TextRole::titleMedium, scheme.onSurface, true);
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    auto* text = wrappedText(
        QStringLiteral(
            "لینک همان کالا در سایت‌های دیگر را اضافه کنید؛ هر وقت قیمت بازار عوض "
            "شد خبرتان می‌کنیم و قیمت پیشنهادی را با یک ضربه اعمال می‌کنید. قیمت "
            "شما هرگز پایین‌تر از «قیمت خرید + حاشیه سود» نمی‌رود."),
        TextRole::bodyMedium, scheme.onSurfaceVariant);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    auto* add = new QPushButton(materialIcon(QStringLiteral("add"), scheme.onPrimary, 18),
                                QStringLiteral("افزودن اولین پایش"));
    add->setObjectName(kFirstRunAddKey);
    connect(add, &QPushButton::clicked, this, [this] { addWatch(); });
    column->addWidget(add, 0, Qt::AlignHCenter);
    auto* card = radarCard(body, kFirstRunKey, QMargins(20, 20, 20, 20));
    return card;
}

// Stacks the heading, the number of products compared, three counts side by side and, when there
// is a gain to show, the tinted opportunity box. It holds plain values from the summary, so a new
// summary means a new card.
QWidget* PriceRadarPage::healthCard(const RadarSummary& summary)
{
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    const auto [body, column] = columnBox(10);
    column->addWidget(wrappedText(QStringLiteral("وضعیت شما نسبت به بازار"), TextRole::titleMedium,
                                  scheme.onSurface, true));
    // Zero compared products gets a sentence of its own, since a count of 0 would read as a result
    // rather than as prices still to come.
    auto* compared = wrappedText(
        summary.productsCompared != 0
            ? QStringLiteral(
                  "مقایسه %1 کالا با ارزان‌ترین قیمت بازار")
                  .arg(formatAmount(summary.productsCompared))
            : kNotComparedText,
        TextRole::bodySmall, scheme.onSurfaceVariant);
    compared->setObjectName(QStringLiteral("radar-compared"));
    column->addWidget(compared);

    auto* stats = new QHBoxLayout;
    // Adds one cell to stats: the count above its caption. Cells are told apart by the kind in
    // their name, for example radar-stat-dearer, while the count labels all share one name and
    // have to be looked up inside their cell.
    const auto stat = [&](const QString& kind, const QString& caption, qint64 count,
                          const QColor& color) {
        auto* cell = new QWidget;
        cell->setObjectName(QStringLiteral("radar-stat-") + kind);
        auto* stack = new QVBoxLayout(cell);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(2);
        auto* number = wrappedText(formatAmount(count), TextRole::headlineSmall, color, true);
        number->setObjectName(QStringLiteral("radar-stat-count"));
        number->setAlignment(Qt::AlignCenter);
        stack->addWidget(number);
        auto* label = wrappedText(caption, TextRole::bodySmall, scheme.onSurfaceVariant);
        label->setAlignment(Qt::AlignCenter);
        stack->addWidget(label);
        // The equal stretch shares the spare width evenly between the three cells, so a longer
        // caption does not claim more of it.
        stats->addWidget(cell, 1);
    };
    stat(QStringLiteral("dearer"), QStringLiteral("گران‌تر از بازار"),
         summary.dearerThanMarket, scheme.error);
    stat(QStringLiteral("inline"), QStringLiteral("هم‌سطح"), summary.inLine,
         scheme.onSurfaceVariant);
    stat(QStringLiteral("cheaper"), QStringLiteral("ارزان‌تر از بازار"),
         summary.cheaperThanMarket, successColor());
    column->addLayout(stats);

    // A zero or negative gain leaves the whole box out, including its explanation and product
    // rows.
    if (summary.opportunityMonthly > 0) {
        const QColor success = successColor();
        const auto [inner, box] = columnBox(6);
        box->addWidget(
            wrappedText(QStringLiteral("فرصت سود"), TextRole::titleSmall, scheme.onSurface, true));
        auto* line = new QHBoxLayout;
        // The words around the amount carry their own spaces, so layout spacing would widen the
        // gaps in what reads as one sentence.
        line->setSpacing(0);
        line->addWidget(
            wrappedText(QStringLiteral("تا حدود "), TextRole::bodyMedium, scheme.onSurface));
        auto* amount = new MoneyText(summary.opportunityMonthly);
        amount->setObjectName(QStringLiteral("radar-opportunity-amount"));
        QFont large = currentOrvaneTheme().font(TextRole::titleLarge);
        large.setWeight(QFont::DemiBold);
        amount->setFont(large);
        // The palette is copied, changed in its text colour alone and set back, which keeps the
        // amount's other colours.
        QPalette palette = amount->palette();
        palette.setColor(QPalette::WindowText, success);
        amount->setPalette(palette);
        line->addWidget(amount);
        line->addWidget(
            wrappedText(QStringLiteral(" در ماه"), TextRole::bodyMedium, scheme.onSurface));
        line->addStretch(1);
        box->addLayout(line);
        box->addWidget(wrappedText(
            QStringLiteral(
                "تخمین بر اساس فروش ۳۰ روز گذشته، اگر کالاهایی که از بازار "
                "ارزان‌ترند تا قیمت بازار گران شوند. عدد واقعی به رفتار مشتری "
                "بستگی دارد."),
            TextRole::bodySmall, scheme.onSurfaceVariant));
        int shown = 0;
        for (const RadarOpportunity& opportunity : summary.opportunities) {
            // The test uses the count before it is raised: rows are made at 0, 1 and 2, and a
            // fourth opportunity meets 3 and stops the loop. A shorter list simply ends earlier.
            if (shown++ == kShownOpportunities)
                break;
            auto* row = new QHBoxLayout;
            auto* name = wrappedText(opportunity.name, TextRole::bodyMedium, scheme.onSurface);
            name->setWordWrap(false);
            name->setObjectName(QStringLiteral("radar-opportunity-row"));
            // With wrapping off and the width hint ignored, a long product name cannot force the
            // card wider. It gets the width left beside the amount and is cut off there.
            name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            row->addWidget(name, 1);
            row->addWidget(new MoneyText(opportunity.monthlyGain));
            box->addLayout(row);
        }
        column->addWidget(tinted(inner, success, 0.10, kOpportunityKey));
    }

    auto* card = radarCard(body, kHealthKey);
    return card;
}

// Expects a count above zero, which render checks before calling; the sentence has no wording for
// none.
QWidget* PriceRadarPage::brokenBanner(qint64 broken)
{
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    auto* banner = new QFrame;
    banner->setObjectName(kBrokenKey);
    banner->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 12px; }")
                              .arg(kBrokenKey, scheme.errorContainer.name()));
    auto* row = new QHBoxLayout(banner);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(10);
    auto* icon = new QLabel;
    icon->setPixmap(
        materialIcon(QStringLiteral("link_off"), scheme.onErrorContainer, 22).pixmap(22, 22));
    // Top alignment keeps the icon beside the first line when the text wraps.
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* text = wrappedText(
        QStringLiteral(
            "%1 لینک قیمت کار نمی‌کند. در فهرست پایش‌ها آن‌ها را بررسی کنید.")
            .arg(formatAmount(broken)),
        TextRole::bodyMedium, scheme.onErrorContainer);
    text->setObjectName(QStringLiteral("radar-broken-text"));
    row->addWidget(text, 1);
    return banner;
}

// Makes the section from nothing, for render's refill. A missing value is treated like an empty
// list: neither a spinner nor a failure is shown for suggestions, unlike the watches.
void PriceRadarPage::addSuggestions(QVBoxLayout* column)
{
    const std::vector<RadarSuggestion>* suggestions = m_suggestions.valueOrNull();
    if (!suggestions || suggestions->empty())
        return;
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("radar-suggestions"));
    auto* stack = new QVBoxLayout(section);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    // The title and the list are remembered so that render can update both in place on the next
    // answer. They are QPointers, so they turn null by themselves if the widgets are deleted with
    // their section.
    m_suggestionsTitle = sectionTitle(suggestionsTitle(suggestions->size()));
    stack->addWidget(m_suggestionsTitle);
    // Painted cards, as tall as they are: the page scrolls them.
    m_suggestionList = new SuggestionList(m_container);
    m_suggestionList->setSuggestions(*suggestions);
    stack->addWidget(m_suggestionList);
    column->addWidget(section);
}

// Has four outcomes: a failure text, a spinner, nothing for an empty list, or the titled list. The
// value is looked at before the error, so the failure text appears only when there are no rows to
// show.
void PriceRadarPage::addWatches(QVBoxLayout* column)
{
    const std::vector<PriceWatch>* watches = m_watches.valueOrNull();
    if (!watches) {
        if (m_watches.hasError()) {
            auto* failed = wrappedText(kWatchesFailedText, TextRole::bodyMedium,
                                       currentOrvaneTheme().scheme.onSurfaceVariant);
            failed->setObjectName(QStringLiteral("radar-watches-failed"));
            column->addWidget(failed);
        } else {
            column->addWidget(spinnerFace());
        }
        return;
    }
    if (watches->empty())
        return;
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("radar-watches"));
    auto* stack = new QVBoxLayout(section);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    stack->addWidget(sectionTitle(
        QStringLiteral("پایش‌ها (%1)").arg(formatAmount(qint64(watches->size())))));
    // Painted rows, as tall as they are: the page scrolls them. The wide window lists the
    // watches in columns, on a card of their own.
    auto* list = new PagedListView;
    list->setObjectName(kWatchListKey);
    list->setAccessibleName(QStringLiteral("پایش‌ها"));
    ProviderContainer* scope = &m_container;
    // Passed as a function rather than a formatter, so every call reads the provider's current
    // one.
    const auto money = [scope] { return scope->read(moneyFormatterProvider); };
    auto* rows = WatchRowDelegate::makeModel(money, list);
    list->setModel(rows);
    list->setItemDelegate(WatchRowDelegate::make(*rows, money, list));
    list->setFitsRows(true);
    rows->setItems(*watches);
    // The route comes from the chosen row's own data, so the page needs no lookup from row number
    // to watch.
    connect(list, &PagedListView::rowChosen, this, [this](const QModelIndex& index) {
        runDetached(m_container.read(routerProvider)
                        ->push(index.data(WatchRowDelegate::kRouteRole).toString()));
    });
    // Remembers which layout this section was built for. resizeEvent compares against it, so it
    // has to be set on each build of the list.
    m_tableRows = showsTableRows(this);
    if (m_tableRows) {
        auto* card = new SoftCard(list);
        card->setObjectName(kWatchTableKey);
        card->setPadding(QMargins(0, 0, 0, 0));
        stack->addWidget(card);
    } else {
        stack->addWidget(list);
    }
    column->addWidget(section);
}

// Makes a card with a header that opens and closes it. The change rows exist only while it is
// open, so a closed card costs just its header.
void PriceRadarPage::addChanges(QVBoxLayout* column)
{
    const std::vector<RadarPriceChange>* changes = m_changes.valueOrNull();
    if (!changes || changes->empty())
        return;
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    const auto [body, stack] = columnBox(4);
    auto* toggle = new QToolButton;
    toggle->setObjectName(kChangesKey);
    toggle->setText(QStringLiteral("آخرین تغییرهای قیمت"));
    toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toggle->setAutoRaise(true);
    toggle->setCheckable(true);
    // The open state lives in the page, not in the button, so a rebuilt section comes back as the
    // user left it. It is applied before the signal is connected: otherwise restoring an open card
    // would call render in the middle of building.
    toggle->setChecked(m_changesExpanded);
    toggle->setIcon(materialIcon(m_changesExpanded ? QStringLiteral("expand_less")
                                                   : QStringLiteral("expand_more"),
                                 scheme.onSurfaceVariant, 20));
    toggle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    toggle->setFont(currentOrvaneTheme().font(TextRole::titleSmall));
    // Remakes this section at once instead of through renderLater, so the rows and the arrow icon
    // follow the click directly. Other marks already waiting are handled in the same pass.
    connect(toggle, &QToolButton::toggled, this, [this](bool on) {
        m_changesExpanded = on;
        m_dirty |= kChanges;
        render();
    });
    stack->addWidget(toggle);
    if (m_changesExpanded) {
        const MoneyFormatter formatter = m_container.read(moneyFormatterProvider);
        const QString unit = QStringLiteral(" ") + currencyUnitLabel(formatter.unit());
        int shown = 0;
        for (const RadarPriceChange& change : *changes) {
            // Stops after kShownChanges rows: with 8 changes, rows are made at counts 0 to 4 and
            // the sixth change meets 5 and breaks.
            if (shown++ == kShownChanges)
                break;
            auto* row = new QWidget;
            row->setObjectName(QStringLiteral("radar-change-") + change.id);
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(8, 2, 8, 2);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(0);
            texts->addWidget(
                wrappedText(change.productName, TextRole::bodyMedium, scheme.onSurface));
            // The old price comes first in the string, then the arrow and the new price, each with
            // its unit.
            texts->addWidget(wrappedText(formatter.format(change.oldPrice) + unit +
                                             QStringLiteral(" ← ") +
                                             formatter.format(change.newPrice) + unit,
                                         TextRole::bodySmall, scheme.onSurfaceVariant));
            line->addLayout(texts, 1);
            if (change.canUndo) {
                auto* undo = new QPushButton(SuggestionList::kUndoText);
                undo->setObjectName(QStringLiteral("radar-undo-") + change.id);
                undo->setProperty("orvaneVariant", QStringLiteral("text"));
                ProviderContainer* scope = &m_container;
                // The id is copied because change refers into m_changes, which a later answer
                // replaces while the button may still be waiting for a click.
                const QString id = change.id;
                connect(undo, &QPushButton::clicked, this, [this, scope, id] {
                    // The host is found at click time, and the page itself stands in when there is
                    // none, so the undo always gets an object to work with.
                    QObject* host = SnackBarHost::of(this);
                    runDetached(undoRadarChange(*scope, host ? host : this, id));
                });
                line->addWidget(undo);
            }
            stack->addWidget(row);
        }
    }
    auto* card = radarCard(body, QString(), QMargins(0, 0, 0, 0));
    column->addWidget(card);
}

// Remakes the watches only when the width crosses between plain rows and columns. Without the
// comparison, each step of dragging the window edge would rebuild the list.
void PriceRadarPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (showsTableRows(this) != m_tableRows)
        renderLater(kWatches);
}

void PriceRadarPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        // Everything anew, in the new colours.
        m_sections = {};
        render();
    }
}

} // namespace orvane
