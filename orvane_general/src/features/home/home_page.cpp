/*
 * Builds the home page: an app bar over a scrolling column with the business heading, notice
 * cards, shortcut tiles and the dashboard grid. The builder functions and the cheque banner read a
 * provider's state and turn it into a card, a skeleton, an error card or nothing, and report
 * through setWaiting whether an answer is still due. DashboardGrid uses those flags to hold back
 * painting until its sections have answered or a time limit passes, and moves the same section
 * widgets between its two layouts. HomePage listens to the session and the preferences and picks
 * the compact or wide arrangement from its own width, once it is visible.
 */
#include "features/home/home_page.h"

#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "features/home/platform_intro_card.h"
#include "formatting/formatting_providers.h"
#include "foundation/foundation_providers.h"
#include "invoicing/invoice_labels.h"
#include "invoicing/invoice_list_controller.h"
#include "invoicing/invoicing_providers.h"
#include "nav/routes.h"
#include "platform/router/router.h"
#include "platform/time/clock.h"
#include "platform/ui/detached.h"
#include "preferences/models/user_preferences.h"
#include "preferences/preferences_providers.h"
#include "preferences/prefs_access.h"
#include "preferences/user_preferences_controller.h"
#include "treasury/cheque_list_controller.h"
#include "treasury/treasury_balance_summary_controller.h"
#include "treasury/treasury_providers.h"
#include "widgets/account_menu_button.h"
#include "widgets/feature_entries.h"
#include "widgets/home_card_parts.h"
#include "widgets/invoice_status_badge.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/kit/event_hook.h"
#include "widgets/material_icons.h"
#include "widgets/money_text.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/responsive_layout.h"
#include "widgets/router_entry.h"
#include "widgets/soft_card.h"
#include "widgets/theme_application.h"
#include "widgets/theme_mode_menu_button.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace orvane {

namespace {

// The navy of the balance card. The dark theme's cards are the light theme's navy, so there the
// card takes a bluer navy that still stands apart from them under the same white text.
QColor homeBalanceNavy(bool dark)
{
    return dark ? QColor::fromRgb(0x1E, 0x3A, 0x8A) : QColor::fromRgb(0x1E, 0x29, 0x3B);
}

// The router is read when the tap happens, not when the card is built. Tap handlers are plain
// functions that cannot await, so the pushed task runs detached and the handler returns at once.
void homePush(ProviderContainer& container, const QString& location)
{
    runDetached(container.read(routerProvider)->push(location));
}

// An icon in the primary colour, a title and a chevron, tappable.
SoftCard* homeShortcutTile(const QString& icon, const QString& title, std::function<void()> onTap)
{
    // The theme's colours are copied into the widgets here, so a tile keeps the colours of the
    // moment it was built.
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* body = new QWidget;
    QHBoxLayout* row = bareRow(body, 12);
    row->addWidget(homeIcon(icon, theme.scheme.primary, 24, body));
    // The stretch of 1 gives the title the spare width, which pushes the chevron to the far end of
    // the row.
    row->addWidget(homeText(title, TextRole::titleSmall, theme.scheme.onSurface, true, body), 1);
    row->addWidget(homeIcon(readingChevronName(body->layoutDirection()), mutedColor(), 20, body));
    // The tile starts without a parent; the layout the caller adds it to gives it one.
    auto* tile = new SoftCard(body);
    tile->setPadding(QMargins(16, 14, 16, 14));
    tile->setAccessibleName(title);
    tile->setOnTap(std::move(onTap));
    return tile;
}

} // namespace

namespace {

// Runs on each render of the section and builds a fresh widget tree from the state at that moment.
// The container is a pointer because the retry and tap handlers keep it after this function
// returns, so it has to outlive the card.
QWidget* buildTreasuryBalanceSummary(HomeSection& section, ProviderContainer* container)
{
    const TreasuryBalanceSummaryState state =
        container->read(treasuryBalanceSummaryControllerProvider);
    // Set before the early returns, so that an error also counts as an answer and does not keep
    // the grid from painting.
    section.setWaiting(std::holds_alternative<TreasuryBalanceSummaryLoading>(state));
    if (std::holds_alternative<TreasuryBalanceSummaryError>(state))
        return new HomeCardError(QStringLiteral("خلاصه موجودی"), [container] {
            // The container is passed as a parameter, not captured. A coroutine's parameters are
            // copied into its frame, while captures live in the lambda object, a temporary that is
            // gone once this statement ends; a capture read after the first suspension would
            // dangle.
            runDetached([](ProviderContainer* c) -> QCoro::Task<> {
                try {
                    co_await c->read(treasuryBalanceSummaryControllerProvider.notifier()).reload();
                } catch (...) {
                    // Only the area's own failures become the error card; the rest end here.
                }
            }(container));
        });
    const auto* loaded = std::get_if<TreasuryBalanceSummaryLoaded>(&state);
    // The error case has already returned, so what remains without a loaded value gets the
    // skeleton.
    if (!loaded)
        return new HomeCardSkeleton;

    // The card is navy in both themes, so its text is white or translucent white here and does not
    // follow the theme's text colour.
    const QColor light = QColor(Qt::white);
    QColor grey = light;
    grey.setAlphaF(0.7);
    auto* body = new QWidget;
    QVBoxLayout* column = bareColumn(body, 8);
    auto* header = new QWidget(body);
    QHBoxLayout* headerRow = bareRow(header, 8);
    headerRow->addWidget(homeIcon(QStringLiteral("account_balance_wallet"), light, 22, header));
    headerRow->addWidget(
        homeText(QStringLiteral("خلاصه موجودی"), TextRole::titleMedium, light, true, header), 1);
    headerRow->addWidget(homeIcon(readingChevronName(body->layoutDirection()), grey, 20, header));
    column->addWidget(header);

    auto* total = new MoneyText(loaded->summary.total, body);
    total->setObjectName(QStringLiteral("home-treasury-total"));
    total->setFont(currentOrvaneTheme().font(TextRole::headlineSmall));
    total->setStyleSheet(QStringLiteral("color: white;"));
    column->addWidget(total);

    auto* chips = new QWidget(body);
    QHBoxLayout* chipRow = bareRow(chips, 16);
    // Captures by reference, which is fine because it is called just below and never stored. It
    // adds one label and amount pair to the row.
    const auto chip = [&](const QString& label, qint64 amount, const QString& key) {
        auto* one = new QWidget(chips);
        one->setObjectName(key);
        QHBoxLayout* line = bareRow(one, 0);
        line->addWidget(
            homeText(label + QStringLiteral(": "), TextRole::bodySmall, grey, false, one));
        auto* money = new MoneyText(amount, one);
        money->setStyleSheet(QStringLiteral("color: white;"));
        line->addWidget(money);
        chipRow->addWidget(one);
    };
    chip(QStringLiteral("نقد"), loaded->summary.cashTotal, QStringLiteral("home-treasury-cash"));
    chip(QStringLiteral("بانک"), loaded->summary.bankTotal, QStringLiteral("home-treasury-bank"));
    // Takes up the leftover width so that the two amounts stay together at the leading edge.
    chipRow->addStretch(1);
    column->addWidget(chips);

    auto* card = new SoftCard(body);
    card->setObjectName(kTreasuryBalanceSummaryKey);
    card->setColor(homeBalanceNavy(currentOrvaneTheme().dark));
    card->setPadding(QMargins(20, 16, 20, 16));
    card->setAccessibleName(QStringLiteral("خلاصه موجودی"));
    card->setOnTap([container] { homePush(*container, routes::kTreasuryAccounts); });
    return card;
}

} // namespace

// The first render has to start from this constructor and not from the base one. While HomeSection
// is being constructed, a virtual call would reach its own build(), which would call an empty
// m_build and throw.
ChequeDueSoonBanner::ChequeDueSoonBanner(ProviderContainer& container, QWidget* parent)
    : HomeSection(container, parent)
{
    follow();
}

// Runs once from the constructor and then again from its own timer, each time replacing the query,
// the subscription and the timer together so that the three belong to the same day.
void ChequeDueSoonBanner::follow()
{
    // The query names today's date, so it names the same list all day and the next day's list
    // from midnight on.
    Clock& clock = *m_container.read(clockProvider);
    const QDateTime now = clock.now();
    // m_query must be set before listening and rendering, because build() reads the list through
    // it.
    m_query = ChequeListQuery::dueSoon(now);
    m_subscription = m_container.listen(chequeListControllerProvider(m_query),
                                        [this](const auto&, const ChequeListState&) { render(); });
    // Draws the new query's state straight away; the listener above covers the later changes.
    render();
    const QDateTime midnight(now.toLocalTime().date().addDays(1), QTime(0, 0));
    // At 21:30 with midnight 2.5 hours off, this is 9,000,000 ms. When only 200 ms are left, the
    // wait is raised to 1000 ms, so the timer fires about 0.8 s into the new day. The floor also
    // stops a timer that fires slightly early from rearming in a tight loop.
    const qint64 untilMidnight = now.msecsTo(midnight);
    m_midnight = clock.singleShot(std::chrono::milliseconds(std::max<qint64>(untilMidnight, 1000)),
                                  [this] { follow(); });
}

QWidget* ChequeDueSoonBanner::build()
{
    const ChequeListState state = m_container.read(chequeListControllerProvider(m_query));
    // While loading, the banner is hidden yet still counts as waiting, so the grid holds its
    // painting for it.
    setWaiting(std::holds_alternative<ChequeListLoading>(state));
    const auto* loaded = std::get_if<ChequeListLoaded>(&state);
    // The null check has to come first: loaded is null both while loading and after a failure.
    // Those cases and an empty list all hide the banner.
    if (!loaded || loaded->cheques.empty())
        return nullptr;
    const OrvaneTheme& theme = currentOrvaneTheme();
    const QColor amber = theme.dark ? QColor::fromRgba(0xFFFBBF24) : QColor::fromRgba(0xFFB45309);
    auto* body = new QWidget;
    QHBoxLayout* row = bareRow(body, 10);
    row->addWidget(homeIcon(QStringLiteral("schedule"), amber, 22, body));
    // The count covers just the cheques loaded so far, so hasMore goes along with it to let the
    // text allow for further ones.
    const QString text = chequesDueSoonText(int(loaded->cheques.size()), loaded->hasMore);
    row->addWidget(homeText(text, TextRole::bodyMedium, amber, true, body), 1);
    row->addWidget(homeIcon(QStringLiteral("chevron_left"), amber, 20, body));
    auto* card = new SoftCard(body);
    card->setObjectName(kKey);
    QColor back = amber;
    back.setAlphaF(0.14);
    card->setColor(overlayColor(theme.cardColor, amber, 0.14));
    card->setPadding(QMargins(16, 12, 16, 12));
    card->setAccessibleName(text);
    // A local copy of the pointer lets the tap handler capture the container without capturing
    // this.
    ProviderContainer* container = &m_container;
    card->setOnTap([container] { homePush(*container, routes::kCheques); });
    return card;
}

namespace {

// Follows the same order as the treasury card: report waiting, then error, skeleton, content. It
// differs in having an empty case, where a loaded list without invoices hides the section.
QWidget* buildRecentInvoices(HomeSection& section, ProviderContainer* container)
{
    const InvoiceListState state = container->read(invoiceListControllerProvider);
    section.setWaiting(std::holds_alternative<InvoiceListLoading>(state));
    if (std::holds_alternative<InvoiceListError>(state))
        return new HomeCardError(QStringLiteral("آخرین فاکتورها"), [container] {
            runDetached(container->read(invoiceListControllerProvider.notifier()).load());
        });
    const auto* loaded = std::get_if<InvoiceListLoaded>(&state);
    if (!loaded)
        return new HomeCardSkeleton;
    if (loaded->invoices.empty())
        return nullptr;
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* body = new QWidget;
    QVBoxLayout* column = bareColumn(body, 4);
    auto* header = new QWidget(body);
    QHBoxLayout* headerRow = bareRow(header, 8);
    headerRow->addWidget(homeText(QStringLiteral("آخرین فاکتورها"), TextRole::titleMedium,
                                  theme.scheme.onSurface, true, header),
                         1);
    auto* all = new QPushButton(QStringLiteral("مشاهده همه"), header);
    all->setObjectName(QStringLiteral("home-recent-invoices-all"));
    all->setProperty("orvaneVariant", QStringLiteral("text"));
    // The button is also the context object, so the connection ends when a render replaces the
    // card and deletes the button.
    QObject::connect(all, &QPushButton::clicked, all,
                     [container] { homePush(*container, routes::kInvoices); });
    headerRow->addWidget(all);
    column->addWidget(header);
    // A list of 2 invoices gives 2 rows and a list of 10 gives 3, so the index below never runs
    // past the end.
    const std::size_t shown = std::min<std::size_t>(3, loaded->invoices.size());
    for (std::size_t i = 0; i < shown; ++i) {
        const Invoice& invoice = loaded->invoices[i];
        auto* content = new QWidget;
        QHBoxLayout* line = bareRow(content, 12);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(4);
        // An invoice without a party is shown under its invoice title instead; the same text names
        // the row for screen readers.
        const QString title = invoice.party ? invoice.party->name : invoiceTitle(invoice);
        auto* name = new ElidedLabel(title, content);
        name->setFont(theme.font(TextRole::bodyLarge));
        texts->addWidget(name);
        texts->addWidget(new InvoiceStatusBadge(invoice.status, content), 0, Qt::AlignLeading);
        line->addLayout(texts, 1);
        line->addWidget(new MoneyText(invoice.total, content), 0, Qt::AlignVCenter);
        // Each row is a SoftCard for the sake of its tap handling; made flat and transparent, it
        // does not look like a card inside a card.
        auto* row = new SoftCard(content, body);
        row->setFlat(true);
        row->setColor(QColor(Qt::transparent));
        row->setPadding(QMargins(4, 6, 4, 6));
        row->setObjectName(QStringLiteral("home-recent-invoice-%1").arg(invoice.id));
        row->setAccessibleName(title);
        // The route is worked out now and captured by value. The invoice is a reference into the
        // local state, which is gone by the time the row is tapped.
        const QString target = invoiceDetailRoute(invoice);
        row->setOnTap([container, target] { homePush(*container, target); });
        column->addWidget(row);
    }
    auto* card = new SoftCard(body);
    card->setObjectName(kRecentInvoicesKey);
    card->setPadding(QMargins(16, 12, 16, 12));
    return card;
}

} // namespace

// The section keeps the lambda and calls it on each render, so the container must outlive the
// section. The first render happens inside the constructor, before the section is returned.
HomeSection* treasuryBalanceSummaryCard(ProviderContainer& container, QWidget* parent)
{
    ProviderContainer* scope = &container;
    return new HomeSection(
        container, kTreasuryBalanceSectionKey, treasuryBalanceSummaryControllerProvider,
        [scope](HomeSection& section) { return buildTreasuryBalanceSummary(section, scope); },
        parent);
}

HomeSection* recentInvoicesCard(ProviderContainer& container, QWidget* parent)
{
    ProviderContainer* scope = &container;
    return new HomeSection(
        container, QString(), invoiceListControllerProvider,
        [scope](HomeSection& section) { return buildRecentInvoices(section, scope); }, parent);
}

// The sections are created once and live as long as the grid; changing the layout moves them and
// never rebuilds them, so their subscriptions and content survive a resize.
DashboardGrid::DashboardGrid(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_treasury(treasuryBalanceSummaryCard(container, this)),
      m_salesTrend(new SalesTrendSection(container, this)),
      m_receivables(new ReceivablesPayablesSection(container, this)),
      m_salesVsPurchases(new SalesVsPurchasesSection(container, this)),
      m_cheques(new ChequeDueSoonBanner(container, this)),
      m_lowStock(new LowStockSection(container, this)),
      m_atRisk(new AtRiskCustomersSection(container, this)),
      m_recent(recentInvoicesCard(container, this)), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(kHomeCardGap);
    // m_compact is still false, so this builds the two-column form. A later setCompact(false) then
    // has nothing to do, while setCompact(true) rearranges once.
    arrange();
    for (QWidget* card : {m_treasury, m_salesTrend, m_receivables, m_salesVsPurchases, m_cheques,
                          m_lowStock, m_atRisk, m_recent}) {
        // The cast is unchecked and holds because each of these eight members was created as a
        // HomeSection above. A plain widget added to this list would make it undefined behaviour.
        auto* section = static_cast<HomeSection*>(card);
        m_sections.push_back(section);
        connect(section, &HomeSection::rendered, this, &DashboardGrid::holdOrShow);
    }
    // Sections that rendered in their constructors did so before the connection above existed, so
    // their waiting flags have to be checked once by hand.
    holdOrShow();
    // The timer is needed only if a section is still waiting; it caps the hold at kHoldLimit, so
    // one slow answer cannot keep the whole grid blank.
    if (m_holding)
        m_holdLimit = container.read(clockProvider)->singleShot(kHoldLimit, [this] { release(); });
}

// Runs after each section's render. With seven sections answered and one waiting the hold stays;
// when the last one answers, release() ends it. Once released, the early return keeps later
// reloads from freezing the grid again.
void DashboardGrid::holdOrShow()
{
    if (m_released)
        return;
    const bool waiting = std::any_of(m_sections.begin(), m_sections.end(),
                                     [](const HomeSection* section) { return section->waiting(); });
    if (!waiting) {
        release();
    } else if (!m_holding) {
        // The flag makes sure that updates are switched off once per hold. Disabling updates stops
        // painting only: the sections go on rendering and being laid out underneath.
        m_holding = true;
        setUpdatesEnabled(false);
    }
}

// Reached from the last answer or from the time limit, whichever comes first, and also when
// nothing ever waited; in that last case updates were never disabled and are left alone.
void DashboardGrid::release()
{
    m_released = true;
    m_holdLimit = {};
    if (m_holding) {
        m_holding = false;
        // One frame with every card.
        setUpdatesEnabled(true);
    }
}

// Called on each resize of the page, so an unchanged mode returns early instead of moving every
// card again. m_arranged keeps a first call from being skipped just because the mode equals the
// default.
void DashboardGrid::setCompact(bool compact)
{
    if (compact == m_compact && m_arranged)
        return;
    m_compact = compact;
    arrange();
}

// The order of steps matters: note the hidden flags, empty the layout, bring the cards back under
// the grid, delete the old row, place the cards, restore the flags.
void DashboardGrid::arrange()
{
    m_arranged = true;
    setObjectName(m_compact ? kSingleColumnKey : kTwoColumnsKey);
    const std::vector<QWidget*> all = {m_treasury, m_salesTrend, m_receivables, m_salesVsPurchases,
                                       m_cheques,  m_lowStock,   m_atRisk,      m_recent};
    // Take every card out (keeping each one's shown or hidden state), then place them again.
    std::vector<bool> hidden;
    // isHidden() gives the card's own state. isVisible() would be false for every card while the
    // page is not on screen, and the cards would then be restored as hidden.
    for (QWidget* card : all)
        hidden.push_back(card->isHidden());
    // takeAt() hands the item over to the caller, who must delete it. Deleting the item leaves the
    // widget it held alive. The loop ends when takeAt() returns null.
    while (QLayoutItem* item = m_layout->takeAt(0))
        delete item;
    // Must come before the row is deleted: in the wide form five cards are descendants of m_row
    // and would be destroyed with it. Changing a widget's parent also hides it, which is why the
    // flags were saved first.
    for (QWidget* card : all)
        card->setParent(this);
    if (m_row) {
        delete m_row;
        m_row = nullptr;
    }
    if (m_compact) {
        for (QWidget* card : {m_treasury, m_salesTrend, m_receivables, m_salesVsPurchases,
                              m_cheques, m_lowStock, m_atRisk, m_recent})
            m_layout->addWidget(card);
    } else {
        m_row = new QWidget(this);
        QHBoxLayout* row = bareRow(m_row, kHomeCardGap);
        // Both columns get a stretch of 1 and so share the width equally. The stretch at the
        // bottom and the top alignment keep a shorter column's cards at the top instead of
        // spreading them out.
        const auto columnOf = [&](std::initializer_list<QWidget*> cards) {
            auto* holder = new QWidget(m_row);
            QVBoxLayout* column = bareColumn(holder, kHomeCardGap);
            for (QWidget* card : cards)
                column->addWidget(card);
            column->addStretch(1);
            row->addWidget(holder, 1, Qt::AlignTop);
        };
        // The cheque banner comes second here but fifth in the single column, so a new card has to
        // be placed in both branches, as well as in the list of all cards above.
        columnOf({m_treasury, m_cheques, m_salesTrend});
        columnOf({m_receivables, m_salesVsPurchases});
        m_layout->addWidget(m_row);
        for (QWidget* card : {m_lowStock, m_atRisk, m_recent})
            m_layout->addWidget(card);
    }
    // Undoes the hiding caused by the change of parent, without showing a section that had hidden
    // itself for lack of content. The index works because both vectors follow the same order.
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i]->setVisible(!hidden[i]);
}

// Creates the widgets first, then subscribes, then applies the current session and permissions by
// hand. The handlers write to the heading, the tiles and the grid, so these must exist before the
// first call.
HomePage::HomePage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container)
{
    QVBoxLayout* page = bareColumn(this, 0);
    auto* appBar = new OrvaneSubPageAppBar(QString(), nullptr, this);
    // The provider yields a function that makes the widget, hence the second call; the notice
    // cards further down are made the same way.
    appBar->addAction(container.read(announcementBellProvider)(container, appBar));
    appBar->addAction(new ThemeModeMenuButton(container, appBar));
    appBar->addAction(new AccountMenuButton(container, appBar));
    page->addWidget(appBar);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    QVBoxLayout* column = bareColumn(content, kHomeCardGap);

    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* heading = new QWidget;
    QHBoxLayout* headingRow = bareRow(heading, 12);
    m_storefront = homeIcon(QStringLiteral("storefront"), theme.scheme.primary, 28, heading);
    headingRow->addWidget(m_storefront);
    m_name = homeText(QString(), TextRole::titleLarge, theme.scheme.onSurface, true, heading);
    m_name->setObjectName(kBusinessNameKey);
    m_name->setWordWrap(true);
    headingRow->addWidget(m_name, 1);
    m_partiesButton =
        new QPushButton(materialIcon(QStringLiteral("people"), theme.scheme.primary, 18),
                        QStringLiteral("طرف‌حساب‌ها"), heading);
    m_partiesButton->setObjectName(kPartiesShortcutKey);
    m_partiesButton->setProperty("orvaneVariant", QStringLiteral("outlined"));
    connect(m_partiesButton, &QPushButton::clicked, this, [this] { push(routes::kParties); });
    headingRow->addWidget(m_partiesButton);
    auto* switchButton = new QPushButton(QStringLiteral("تغییر کسب‌وکار"), heading);
    switchButton->setObjectName(kSwitchBusinessKey);
    connect(switchButton, &QPushButton::clicked, this, [this] { push(routes::kTenants); });
    headingRow->addWidget(switchButton);
    auto* headingCard = new SoftCard(heading, content);
    headingCard->setPadding(QMargins(16, 16, 16, 16));
    column->addWidget(headingCard);

    // The cards other areas place here show themselves only when they have something to say.
    for (QWidget* card : container.read(homeNoticeCardsProvider)(container, content))
        column->addWidget(card);
    column->addWidget(new PlatformIntroCard(container, content));

    auto* partiesTile =
        homeShortcutTile(QStringLiteral("people"), QStringLiteral("طرف‌حساب‌ها"),
                         [this] { push(routes::kParties); });
    // Shares its key with the button in the heading. arrange() shows one or the other, the tile
    // when compact and the button when wide.
    partiesTile->setObjectName(kPartiesShortcutKey);
    m_partiesTile = partiesTile;
    column->addWidget(m_partiesTile);
    auto* radarTile = homeShortcutTile(QStringLiteral("radar"), QStringLiteral("رادار قیمت"),
                                       [this] { push(routes::kPriceRadar); });
    radarTile->setObjectName(kRadarShortcutKey);
    m_radarTile = radarTile;
    column->addWidget(m_radarTile);

    m_grid = new DashboardGrid(container, content);
    column->addWidget(m_grid);
    column->addStretch(1);
    // The content needs its layout before it is handed to the scroll area; with a layout added
    // later Qt would not show it. The scroll area owns the content from here on.
    scroll->setWidget(content);
    const int inset = 16;
    ResponsiveScrollPadding::install(scroll, kMaxWidth, QMargins(inset, inset, inset, inset));
    page->addWidget(scroll, 1);

    m_subscriptions.push_back(m_container.listen(
        authControllerProvider, [this](const auto&, const AuthState& next) { showSession(next); }));
    m_subscriptions.push_back(m_container.listen(
        userPreferencesControllerProvider,
        [this](const auto&, const UserPreferencesState&) { showPermissions(); }));
    showSession(m_container.read(authControllerProvider));
    showPermissions();
    // Has no effect while the page is still hidden, as arrange() returns early; the first real
    // arrangement comes with showEvent().
    arrange();
    onPaletteChange(this, [this] {
        if (m_name)
            paintHeading();
    });
}

QString HomePage::businessName() const
{
    return m_name->text();
}

// A session without an active tenant clears the name, so the previous business does not stay in
// the heading.
void HomePage::showSession(const AuthState& session)
{
    // Named once, in the heading beside its switch; the bar above only carries the actions.
    m_name->setText(activeTenantName(session).value_or(QString()));
}

void HomePage::paintHeading()
{
    // Made in the colours of the theme of the moment: a switch of theme repaints them.
    const OrvaneTheme& theme = currentOrvaneTheme();
    // The label holds a finished pixmap with the colour drawn into it, so a new one has to be made
    // for the new theme.
    m_storefront->setPixmap(
        materialIcon(QStringLiteral("storefront"), theme.scheme.primary, 28).pixmap(28));
    m_name->setStyleSheet(
        QStringLiteral("color: %1;").arg(theme.scheme.onSurface.name(QColor::HexArgb)));
    m_partiesButton->setIcon(materialIcon(QStringLiteral("people"), theme.scheme.primary, 18));
}

void HomePage::showPermissions()
{
    // While the preferences load the radar tile shows, as every permission check answers yes.
    m_radarAllowed =
        canIn(m_container.read(userPreferencesControllerProvider), permissions::kPricingManage);
    // The radar tile depends on both the permission and the window width, so its visibility is
    // decided in arrange() alone.
    arrange();
}

void HomePage::arrange()
{
    // Until it is shown the page has no width of its own (a new child is 100 wide): arranging
    // for that would place every card for a narrow window and then again for the real one.
    if (!isVisible())
        return;
    // Measured on the page itself, not on the grid, whose width is reduced by the scroll area's
    // padding.
    const bool compact = windowSizeClassOf(width()) == WindowSizeClass::compact;
    m_partiesButton->setVisible(!compact);
    m_partiesTile->setVisible(compact);
    // The radar tile has no counterpart in the heading, so on a wide window it is hidden even when
    // it is allowed.
    m_radarTile->setVisible(compact && m_radarAllowed);
    m_grid->setCompact(compact);
}

void HomePage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

// Resizes that arrive while the page is hidden are ignored by arrange(), so the layout has to be
// chosen here, when the page is shown and its width is real.
void HomePage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    arrange();
}

void HomePage::push(const QString& location)
{
    homePush(m_container, location);
}

} // namespace orvane
