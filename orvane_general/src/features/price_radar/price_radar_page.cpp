#include "features/price_radar/price_radar_page.h"

#include "features/price_radar/radar_parts.h"
#include "features/price_radar/radar_sheets.h"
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
#include "widgets/error_state_view.h"
#include "widgets/material_icons.h"
#include "widgets/money_text.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/paged_list_view.h"
#include "widgets/progress_spinner.h"
#include "widgets/responsive_layout.h"
#include "widgets/router_entry.h"
#include "widgets/row_columns.h"
#include "widgets/soft_card.h"
#include "widgets/success_color.h"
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

namespace orvane {

namespace {

QLabel* pageText(const QString& text, TextRole role, const QColor& color, bool bold = false)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    QFont font = currentOrvaneTheme().font(role);
    if (bold)
        font.setWeight(QFont::DemiBold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QLabel* sectionTitle(const QString& text)
{
    auto* title =
        pageText(text, TextRole::titleMedium, currentOrvaneTheme().scheme.onSurface, true);
    title->setContentsMargins(0, 0, 0, 8);
    return title;
}

QString summaryFailureText(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const PriceRadarException& error) {
        return error.message();
    } catch (...) {
        return PriceRadarPage::kLoadFailedText;
    }
}

QWidget* centredSpinner()
{
    auto* holder = new QWidget;
    auto* centre = new QVBoxLayout(holder);
    centre->addWidget(new ProgressSpinner(36, holder), 0, Qt::AlignCenter);
    return holder;
}

QWidget* tinted(QWidget* content, const QColor& color, qreal opacity, const QString& name)
{
    auto* box = new QFrame;
    box->setObjectName(name);
    QColor fill = color;
    fill.setAlphaF(opacity);
    box->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 12px; }")
                           .arg(name, fill.name(QColor::HexArgb)));
    auto* inside = new QVBoxLayout(box);
    inside->setContentsMargins(14, 12, 14, 12);
    inside->addWidget(content);
    return box;
}

} // namespace

PriceRadarPage::PriceRadarPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container)
{
    setObjectName(QStringLiteral("price-radar-page"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    auto* bar = new OrvaneSubPageAppBar(kTitle, m_container.read(routerProvider).get(), this);
    const auto iconAction = [bar](const QString& icon, const QString& tip, const QString& key) {
        auto* button = new QToolButton(bar);
        button->setObjectName(key);
        button->setToolTip(tip);
        button->setAccessibleName(tip);
        button->setIcon(
            materialIcon(icon, currentOrvaneTheme().scheme.onSurfaceVariant, kActionIconSize));
        button->setIconSize(QSize(kActionIconSize, kActionIconSize));
        button->setAutoRaise(true);
        bar->addAction(button);
        return button;
    };
    connect(iconAction(QStringLiteral("monitor_heart"), QStringLiteral("پایش من"), kMonitorKey),
            &QToolButton::clicked, this, [this] {
                runDetached(m_container.read(routerProvider)->push(routes::kPriceRadarMonitor));
            });
    connect(iconAction(QStringLiteral("tune"), QStringLiteral("تنظیمات رادار"), kSettingsKey),
            &QToolButton::clicked, this, [this] { runDetached(openSettings()); });
    // The page's primary action sits in its header on the desktop.
    auto* add = new QPushButton(
        materialIcon(QStringLiteral("add"), currentOrvaneTheme().scheme.onPrimary, 18),
        QStringLiteral("افزودن پایش"), bar);
    add->setObjectName(kAddWatchKey);
    connect(add, &QPushButton::clicked, this, [this] { addWatch(); });
    bar->addAction(add);
    m_column->addWidget(bar);

    // The desktop's pull-to-refresh.
    auto* reload = new QShortcut(QKeySequence::Refresh, this);
    reload->setContext(Qt::WidgetWithChildrenShortcut);
    connect(reload, &QShortcut::activated, this, [this] { refresh(); });

    const auto later = [this] {
        // Several entries settle in one turn after a refresh: one rebuild for all of them.
        if (m_renderQueued)
            return;
        m_renderQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_renderQueued = false;
                render();
            },
            Qt::QueuedConnection);
    };
    m_subscriptions.push_back(
        m_container.listen(priceRadarSummaryProvider, [this, later](const auto&, const auto& next) {
            m_summary = next;
            later();
        }));
    m_subscriptions.push_back(m_container.listen(priceRadarSuggestionsProvider,
                                                 [this, later](const auto&, const auto& next) {
                                                     m_suggestions = next;
                                                     later();
                                                 }));
    m_subscriptions.push_back(
        m_container.listen(priceRadarWatchesProvider, [this, later](const auto&, const auto& next) {
            m_watches = next;
            later();
        }));
    m_subscriptions.push_back(
        m_container.listen(priceRadarChangesProvider, [this, later](const auto&, const auto& next) {
            m_changes = next;
            later();
        }));
    m_summary = m_container.read(priceRadarSummaryProvider);
    m_suggestions = m_container.read(priceRadarSuggestionsProvider);
    m_watches = m_container.read(priceRadarWatchesProvider);
    m_changes = m_container.read(priceRadarChangesProvider);
    render();
}

void PriceRadarPage::addWatch()
{
    runDetached(m_container.read(routerProvider)->push(routes::kPriceRadarNew));
}

QCoro::Task<> PriceRadarPage::openSettings()
{
    try {
        const RadarSettings settings =
            co_await guarded(this, m_container.settled(priceRadarSettingsProvider));
        ProviderContainer* scope = &m_container;
        co_await guarded(
            this, showRadarSheet<RadarSettings>(
                      this, [scope, settings](ModalCloser<RadarSettings> closer) -> QWidget* {
                          return new RadarSettingsSheet(*scope, settings, std::move(closer));
                      }));
    } catch (const PriceRadarException& refused) {
        if (SnackBarHost* host = SnackBarHost::of(this))
            host->show(SnackBar{.text = refused.message()});
    } catch (...) {
    }
}

void PriceRadarPage::refresh()
{
    m_container.invalidate(priceRadarSummaryProvider);
    m_container.invalidate(priceRadarSuggestionsProvider);
    m_container.invalidate(priceRadarWatchesProvider);
    m_container.invalidate(priceRadarChangesProvider);
}

void PriceRadarPage::render()
{
    if (m_body) {
        if (auto* scroll = qobject_cast<QScrollArea*>(m_body))
            m_scroll = scroll->verticalScrollBar()->value();
        m_column->removeWidget(m_body);
        m_body->hide();
        m_body->deleteLater();
        m_body = nullptr;
    }
    // The summary decides the page; a reload keeps its last value on screen.
    if (const RadarSummary* summary = m_summary.valueOrNull())
        m_body = buildList(*summary);
    else if (m_summary.hasError())
        m_body = new ErrorStateView(summaryFailureText(m_summary.error()),
                                    [this] { m_container.invalidate(priceRadarSummaryProvider); });
    else
        m_body = centredSpinner();
    m_column->addWidget(m_body, 1);
}

QWidget* PriceRadarPage::buildList(const RadarSummary& summary)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(summary.watches != 0 ? healthCard(summary) : firstRunCard());
    if (summary.brokenWatches > 0)
        column->addWidget(brokenBanner(summary.brokenWatches));
    addSuggestions(column);
    addWatches(column);
    addChanges(column);
    auto* request = new QPushButton(
        materialIcon(QStringLiteral("link"), currentOrvaneTheme().scheme.primary, 18),
        QStringLiteral("سایت مورد نظرتان در فهرست نیست؟ درخواست سایت جدید"));
    request->setObjectName(kRequestSiteKey);
    request->setProperty("orvaneVariant", QStringLiteral("text"));
    connect(request, &QPushButton::clicked, this,
            [this] { runDetached(requestRadarSite(this, m_container)); });
    column->addWidget(request, 0, Qt::AlignLeading);
    column->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(kListKey);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    ResponsiveScrollPadding::install(scroll, kMaxWidth, QMargins(16, 16, 16, 96));
    const int kept = m_scroll;
    QMetaObject::invokeMethod(
        scroll, [scroll, kept] { scroll->verticalScrollBar()->setValue(kept); },
        Qt::QueuedConnection);
    return scroll;
}

QWidget* PriceRadarPage::firstRunCard()
{
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* icon = new QLabel;
    icon->setPixmap(materialIcon(QStringLiteral("radar"), scheme.primary, 56).pixmap(56, 56));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto* heading =
        pageText(QStringLiteral(
                     "قیمت‌هایتان را با بازار هماهنگ نگه دارید"),
                 TextRole::titleMedium, scheme.onSurface, true);
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    auto* text = pageText(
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
    auto* card = new SoftCard(body);
    card->setObjectName(kFirstRunKey);
    card->setPadding(QMargins(20, 20, 20, 20));
    return card;
}

QWidget* PriceRadarPage::healthCard(const RadarSummary& summary)
{
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(pageText(QStringLiteral("وضعیت شما نسبت به بازار"), TextRole::titleMedium,
                               scheme.onSurface, true));
    auto* compared = pageText(
        summary.productsCompared != 0
            ? QStringLiteral(
                  "مقایسه %1 کالا با ارزان‌ترین قیمت بازار")
                  .arg(formatAmount(summary.productsCompared))
            : kNotComparedText,
        TextRole::bodySmall, scheme.onSurfaceVariant);
    compared->setObjectName(QStringLiteral("radar-compared"));
    column->addWidget(compared);

    auto* stats = new QHBoxLayout;
    const auto stat = [&](const QString& kind, const QString& caption, qint64 count,
                          const QColor& color) {
        auto* cell = new QWidget;
        cell->setObjectName(QStringLiteral("radar-stat-") + kind);
        auto* stack = new QVBoxLayout(cell);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(2);
        auto* number = pageText(formatAmount(count), TextRole::headlineSmall, color, true);
        number->setObjectName(QStringLiteral("radar-stat-count"));
        number->setAlignment(Qt::AlignCenter);
        stack->addWidget(number);
        auto* label = pageText(caption, TextRole::bodySmall, scheme.onSurfaceVariant);
        label->setAlignment(Qt::AlignCenter);
        stack->addWidget(label);
        stats->addWidget(cell, 1);
    };
    stat(QStringLiteral("dearer"), QStringLiteral("گران‌تر از بازار"),
         summary.dearerThanMarket, scheme.error);
    stat(QStringLiteral("inline"), QStringLiteral("هم‌سطح"), summary.inLine,
         scheme.onSurfaceVariant);
    stat(QStringLiteral("cheaper"), QStringLiteral("ارزان‌تر از بازار"),
         summary.cheaperThanMarket, successColor());
    column->addLayout(stats);

    if (summary.opportunityMonthly > 0) {
        const QColor success = successColor();
        auto* inner = new QWidget;
        auto* box = new QVBoxLayout(inner);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(6);
        box->addWidget(
            pageText(QStringLiteral("فرصت سود"), TextRole::titleSmall, scheme.onSurface, true));
        auto* line = new QHBoxLayout;
        line->setSpacing(0);
        line->addWidget(
            pageText(QStringLiteral("تا حدود "), TextRole::bodyMedium, scheme.onSurface));
        auto* amount = new MoneyText(summary.opportunityMonthly);
        amount->setObjectName(QStringLiteral("radar-opportunity-amount"));
        QFont large = currentOrvaneTheme().font(TextRole::titleLarge);
        large.setWeight(QFont::DemiBold);
        amount->setFont(large);
        QPalette palette = amount->palette();
        palette.setColor(QPalette::WindowText, success);
        amount->setPalette(palette);
        line->addWidget(amount);
        line->addWidget(
            pageText(QStringLiteral(" در ماه"), TextRole::bodyMedium, scheme.onSurface));
        line->addStretch(1);
        box->addLayout(line);
        box->addWidget(pageText(
            QStringLiteral(
                "تخمین بر اساس فروش ۳۰ روز گذشته، اگر کالاهایی که از بازار "
                "ارزان‌ترند تا قیمت بازار گران شوند. عدد واقعی به رفتار مشتری "
                "بستگی دارد."),
            TextRole::bodySmall, scheme.onSurfaceVariant));
        int shown = 0;
        for (const RadarOpportunity& opportunity : summary.opportunities) {
            if (shown++ == kShownOpportunities)
                break;
            auto* row = new QHBoxLayout;
            auto* name = pageText(opportunity.name, TextRole::bodyMedium, scheme.onSurface);
            name->setWordWrap(false);
            name->setObjectName(QStringLiteral("radar-opportunity-row"));
            name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            row->addWidget(name, 1);
            row->addWidget(new MoneyText(opportunity.monthlyGain));
            box->addLayout(row);
        }
        column->addWidget(tinted(inner, success, 0.10, kOpportunityKey));
    }

    auto* card = new SoftCard(body);
    card->setObjectName(kHealthKey);
    card->setPadding(QMargins(16, 14, 16, 14));
    return card;
}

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
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* text = pageText(
        QStringLiteral(
            "%1 لینک قیمت کار نمی‌کند. در فهرست پایش‌ها آن‌ها را بررسی کنید.")
            .arg(formatAmount(broken)),
        TextRole::bodyMedium, scheme.onErrorContainer);
    text->setObjectName(QStringLiteral("radar-broken-text"));
    row->addWidget(text, 1);
    return banner;
}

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
    stack->addWidget(sectionTitle(
        QStringLiteral("پیشنهادهای قیمت (%1)").arg(formatAmount(qint64(suggestions->size())))));
    for (const RadarSuggestion& suggestion : *suggestions)
        stack->addWidget(new SuggestionCard(m_container, suggestion));
    column->addWidget(section);
}

void PriceRadarPage::addWatches(QVBoxLayout* column)
{
    const std::vector<PriceWatch>* watches = m_watches.valueOrNull();
    if (!watches) {
        if (m_watches.hasError()) {
            auto* failed = pageText(kWatchesFailedText, TextRole::bodyMedium,
                                    currentOrvaneTheme().scheme.onSurfaceVariant);
            failed->setObjectName(QStringLiteral("radar-watches-failed"));
            column->addWidget(failed);
        } else {
            column->addWidget(centredSpinner());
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
    const auto money = [scope] { return scope->read(moneyFormatterProvider); };
    WatchRowsModel* rows = WatchRowDelegate::makeModel(money, list);
    list->setModel(rows);
    list->setItemDelegate(new WatchRowDelegate(*rows, money, list));
    list->setFitsRows(true);
    rows->setItems(*watches);
    connect(list, &PagedListView::rowChosen, this, [this](const QModelIndex& index) {
        runDetached(m_container.read(routerProvider)
                        ->push(index.data(WatchRowDelegate::kRouteRole).toString()));
    });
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

void PriceRadarPage::addChanges(QVBoxLayout* column)
{
    const std::vector<RadarPriceChange>* changes = m_changes.valueOrNull();
    if (!changes || changes->empty())
        return;
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    auto* body = new QWidget;
    auto* stack = new QVBoxLayout(body);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);
    auto* toggle = new QToolButton;
    toggle->setObjectName(kChangesKey);
    toggle->setText(QStringLiteral("آخرین تغییرهای قیمت"));
    toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toggle->setAutoRaise(true);
    toggle->setCheckable(true);
    toggle->setChecked(m_changesExpanded);
    toggle->setIcon(materialIcon(m_changesExpanded ? QStringLiteral("expand_less")
                                                   : QStringLiteral("expand_more"),
                                 scheme.onSurfaceVariant, 20));
    toggle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    toggle->setFont(currentOrvaneTheme().font(TextRole::titleSmall));
    connect(toggle, &QToolButton::toggled, this, [this](bool on) {
        m_changesExpanded = on;
        render();
    });
    stack->addWidget(toggle);
    if (m_changesExpanded) {
        const MoneyFormatter formatter = m_container.read(moneyFormatterProvider);
        const QString unit = QStringLiteral(" ") + currencyUnitLabel(formatter.unit());
        int shown = 0;
        for (const RadarPriceChange& change : *changes) {
            if (shown++ == kShownChanges)
                break;
            auto* row = new QWidget;
            row->setObjectName(QStringLiteral("radar-change-") + change.id);
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(8, 2, 8, 2);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(0);
            texts->addWidget(pageText(change.productName, TextRole::bodyMedium, scheme.onSurface));
            texts->addWidget(pageText(formatter.format(change.oldPrice) + unit +
                                          QStringLiteral(" ← ") +
                                          formatter.format(change.newPrice) + unit,
                                      TextRole::bodySmall, scheme.onSurfaceVariant));
            line->addLayout(texts, 1);
            if (change.canUndo) {
                auto* undo = new QPushButton(SuggestionCard::kUndoText);
                undo->setObjectName(QStringLiteral("radar-undo-") + change.id);
                undo->setProperty("orvaneVariant", QStringLiteral("text"));
                ProviderContainer* scope = &m_container;
                const QString id = change.id;
                connect(undo, &QPushButton::clicked, this, [this, scope, id] {
                    QObject* host = SnackBarHost::of(this);
                    runDetached(undoRadarChange(*scope, host ? host : this, id));
                });
                line->addWidget(undo);
            }
            stack->addWidget(row);
        }
    }
    auto* card = new SoftCard(body);
    card->setPadding(QMargins(0, 0, 0, 0));
    column->addWidget(card);
}

void PriceRadarPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (showsTableRows(this) != m_tableRows && !m_renderQueued) {
        m_renderQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_renderQueued = false;
                render();
            },
            Qt::QueuedConnection);
    }
}

void PriceRadarPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        render();
}

} // namespace orvane
