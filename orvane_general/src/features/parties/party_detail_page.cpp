/*
 * Shows one party with its cards, four tabs, settlement buttons and menu. Each change of the
 * party's provider leads to render, which stores the party in m_shown and shows the content, an
 * error with a retry, or the loading face. The frame and the tab content are built when there is
 * no content yet, while the cards are made anew on each render with a party. Choosing a tab
 * replaces the tab content separately. Actions run as coroutines on their own copy of the party,
 * and m_busy, shared by activation and deletion, lets one of those run at a time.
 */
#include "features/parties/party_detail_page.h"

#include "features/parties/party_delete_flow.h"
#include "features/parties/party_detail_cards.h"
#include "features/parties/party_detail_tasks.h"
#include "features/parties/party_insights_tab.h"
#include "features/parties/party_records_tabs.h"
#include "features/parties/party_statement_tab.h"
#include "foundation/invoicing_exception.h"
#include "nav/routes.h"
#include "parties/parties_providers.h"
#include "parties/party_actions.h"
#include "platform/async/guarded.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "platform/ui/snack_bar_host.h"
#include "treasury/cheque_list_controller.h"
#include "treasury/models/treasury_account.h"
#include "treasury/models/treasury_values.h"
#include "treasury/treasury_account_list_controller.h"
#include "treasury/treasury_providers.h"
#include "widgets/error_state_view.h"
#include "widgets/feature_entries.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/layout_clearing.h"
#include "widgets/material_icons.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/progress_spinner.h"
#include "widgets/responsive_layout.h"
#include "widgets/router_entry.h"
#include "widgets/tab_order_as_read.h"
#include "widgets/theme_application.h"
#include "widgets/treasury_account_picker.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

constexpr int kContentMaxWidth = 960;
constexpr int kWideContentMaxWidth = 1320;
constexpr int kSideWidth = 400;

// The filled button carries no variant property and so keeps the theme's default look. The icon is
// a coloured picture of its own, which is why its colour is matched to the variant here.
QPushButton* settleButton(const QString& text, const QString& icon, const QString& key, bool filled,
                          QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(key);
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    if (!filled)
        button->setProperty("orvaneVariant", QStringLiteral("tonal"));
    button->setIcon(
        materialIcon(icon, filled ? scheme.onPrimary : scheme.onSecondaryContainer, 20));
    button->setMinimumHeight(44);
    return button;
}

} // namespace

QString PartyDetailPage::tabKey(PartyTab tab)
{
    switch (tab) {
    case PartyTab::statement:
        return kTabsKey + QStringLiteral("-statement");
    case PartyTab::invoices:
        return kTabsKey + QStringLiteral("-invoices");
    case PartyTab::cheques:
        return kTabsKey + QStringLiteral("-cheques");
    // Leaves the switch for the return after it, so the function also ends in a return on the path
    // the compiler sees past the cases.
    case PartyTab::insights:
        break;
    }
    return kTabsKey + QStringLiteral("-insights");
}

PartyDetailPage::PartyDetailPage(ProviderContainer& container, qint64 id, QWidget* parent)
    : DetailPage(container, kTitle, parent), m_id(id)
{
    m_editButton = addIconAction(QStringLiteral("edit"), QStringLiteral("ویرایش"), kEditKey);
    connect(m_editButton, &QToolButton::clicked, this, [this] {
        runPartyTask(
            m_container.read(routerProvider)->push(routes::withId(routes::kPartyEdit, m_id)));
    });

    m_menuButton = addIconAction(QStringLiteral("more_vert"),
                                 QStringLiteral("گزینه‌های بیشتر"), kMenuKey);
    m_menuButton->setAutoRaise(false);
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_menuButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    auto* menu = new QMenu(m_menuButton);
    // Created without text, because its wording depends on the party; render fills it in. It has
    // to stay the first entry, since render reaches it with entries.front().
    QAction* toggle = menu->addAction(QString());
    toggle->setObjectName(kMenuToggleKey);
    connect(toggle, &QAction::triggered, this, [this] {
        // The party is looked up when the entry is chosen, not when the menu is built, so the
        // action works on the latest state shown and does nothing when there is none.
        if (const Party* party = shownParty())
            onMenu(PartyMenuAction::toggleActive, *party);
    });
    QAction* remove = menu->addAction(
        materialIcon(QStringLiteral("delete"), currentOrvaneTheme().scheme.error, 20),
        QStringLiteral("حذف"));
    remove->setObjectName(kMenuDeleteKey);
    connect(remove, &QAction::triggered, this, [this] {
        if (const Party* party = shownParty())
            onMenu(PartyMenuAction::delete_, *party);
    });
    m_menuButton->setMenu(menu);

    // The desktop's pull to refresh: the party again, the tabs as they are.
    setReload([this] { m_container.invalidate(partyDetailProvider(m_id)); });

    m_party = m_container.listen(partyDetailProvider(m_id),
                                 [this](const auto&, const AsyncValue<Party>&) { render(); });
    // Shows the first state by hand, before the listener has any change to report. It comes last
    // because render uses the edit button, the menu button and its entries.
    render();
}

PartyDetailPage::~PartyDetailPage() = default;

// The pointer leads into m_shown, which the next render overwrites or empties. Use it at once and
// do not keep it across a wait.
const Party* PartyDetailPage::shownParty() const
{
    return m_shown ? &*m_shown : nullptr;
}

// Brings the whole page in line with the provider's value and m_busy. It can be called at any time
// after construction, and setBusy does so when the party itself has not changed.
void PartyDetailPage::render()
{
    const AsyncValue<Party> value = m_container.read(partyDetailProvider(m_id));
    const Party* party = value.valueOrNull();
    // m_shown has to be set before buildContent runs, because refreshTabContent takes the party
    // from there and returns without making a tab if it is empty.
    if (party)
        m_shown = *party;
    else
        m_shown.reset();
    setTitle(party ? party->name : kTitle);
    m_editButton->setVisible(party != nullptr);
    m_menuButton->setVisible(party != nullptr);
    m_menuButton->setEnabled(!m_busy);
    if (party) {
        const QList<QAction*> entries = m_menuButton->menu()->actions();
        entries.front()->setText(party->isActive ? QStringLiteral("غیرفعال کردن")
                                                 : QStringLiteral("فعال‌سازی"));
        // A reload that brings a new party keeps the existing frame, so the open tab and its
        // contents stay; the cards alone are replaced.
        if (!m_content)
            buildContent();
        refreshCards(*party);
        return;
    }
    // Tells the next render with a party to build the frame again, and makes resizing and tab
    // ordering skip the content in the meantime.
    m_content = nullptr;
    if (value.hasError())
        showError(failureMessage<InvoicingException>(value.error(), kLoadFailedText),
                  [this] { m_container.invalidate(partyDetailProvider(m_id)); });
    else
        showLoading(kLoadingKey);
}

// Builds the scrolling frame: a side column for the cards and a main column for the tab strip with
// the chosen tab under it. The cards themselves are left to render, which calls refreshCards right
// after this.
void PartyDetailPage::buildContent()
{
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget;
    // A plain QBoxLayout rather than a QVBoxLayout, because refreshArrangement casts back to this
    // type and turns its direction.
    auto* arrangement = new QBoxLayout(QBoxLayout::TopToBottom, inner);
    arrangement->setContentsMargins(16, 16, 16, 24);
    arrangement->setSpacing(16);

    m_side = new QWidget(inner);
    m_cards = bareColumn(m_side, 16);
    arrangement->addWidget(m_side, 0, Qt::AlignTop);

    m_main = new QWidget(inner);
    auto* mainColumn = bareColumn(m_main, 16);
    auto* strip = new QWidget(m_main);
    strip->setObjectName(kTabsKey);
    auto* stripRow = bareRow(strip, 0);
    // The page may have been built before; leftover buttons would shift the positions that
    // refreshTabButtons relies on.
    m_tabButtons.clear();
    // The order must match the array in refreshTabButtons, which pairs button and tab by position:
    // index 2 is the cheques tab in both.
    const std::pair<PartyTab, QString> tabs[] = {
        {PartyTab::statement, QStringLiteral("صورت‌حساب")},
        {PartyTab::invoices, QStringLiteral("فاکتورها")},
        {PartyTab::cheques, QStringLiteral("چک‌ها")},
        {PartyTab::insights, QStringLiteral("آمار")},
    };
    for (const auto& [tab, label] : tabs) {
        auto* button = new QPushButton(label, strip);
        button->setObjectName(tabKey(tab));
        button->setCheckable(true);
        button->setMinimumHeight(40);
        button->setMinimumWidth(0);
        // Ignoring the text's own width and giving each button the same stretch makes the four
        // equally wide, whatever the length of their labels.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // Four labels share a compact width: the theme's side padding would clip them.
        button->setStyleSheet(
            QStringLiteral("QPushButton { padding-left: 4px; padding-right: 4px; }"));
        connect(button, &QPushButton::clicked, this, [this, tab = tab] { selectTab(tab); });
        stripRow->addWidget(button, 1);
        m_tabButtons.push_back(button);
    }
    mainColumn->addWidget(strip);
    auto* slot = new QWidget(m_main);
    m_tabSlot = bareColumn(slot);
    mainColumn->addWidget(slot);
    mainColumn->addStretch(1);
    arrangement->addWidget(m_main, 1);

    auto* centre = new ResponsiveCenter(inner, kContentMaxWidth);
    centre->setExpandedMaxWidth(kWideContentMaxWidth);
    area->setWidget(centre);
    showBody(area);
    m_content = inner;
    m_cardsFor.reset();
    // These three depend on what was set above: the buttons, the tab slot and m_content.
    // refreshArrangement would return without doing anything if m_content were still empty. The
    // tab chosen earlier is kept in m_tab and comes back after an error or a reload.
    refreshTabButtons();
    refreshTabContent();
    refreshArrangement();
}

// Throws the side column away and fills it again, since the cards cannot update themselves. It
// runs on each render with a party, so also when m_busy changes; anything a card must remember has
// to live elsewhere.
void PartyDetailPage::refreshCards(const Party& party)
{
    clearLayout(m_cards);
    auto* header = new PartyBalanceHeader(party, m_side);
    header->setPadding(QMargins(16, 16, 16, 16));
    m_cards->addWidget(header);

    auto* settleRow = new QWidget(m_side);
    auto* buttons = bareRow(settleRow, 12);
    auto* receive = settleButton(QStringLiteral("دریافت"), QStringLiteral("arrow_downward"),
                                 kReceiveKey, true, settleRow);
    // The click handlers hold a copy of the party as it was when the buttons were made. New data
    // brings new buttons, so the copy does not fall behind the cards.
    connect(receive, &QPushButton::clicked, this,
            [this, party] { runPartyTask(settle(party, TreasuryTransactionType::receipt)); });
    auto* pay = settleButton(QStringLiteral("پرداخت"), QStringLiteral("arrow_upward"), kPayKey,
                             false, settleRow);
    connect(pay, &QPushButton::clicked, this,
            [this, party] { runPartyTask(settle(party, TreasuryTransactionType::payment)); });
    buttons->addWidget(receive, 1);
    buttons->addWidget(pay, 1);
    m_cards->addWidget(settleRow);

    auto* contact = new PartyContactCard(party, m_side);
    contact->setPadding(QMargins(16, 12, 16, 12));
    m_cards->addWidget(contact);
    // The portal card is optional twice over: no maker may be set, and a maker may return null for
    // this party. In both cases the column simply ends with the contact card.
    if (const PartyPortalCardMaker portal = m_container.read(partyPortalCardProvider))
        if (QWidget* card = portal(m_container, party, m_side))
            m_cards->addWidget(card);

    // The tab content is not made again on a reload, so a changed name has to be passed on to the
    // statement tab that is already open.
    if (auto* statement = qobject_cast<PartyStatementTab*>(m_tabContent.data()))
        statement->setPartyName(party.name);
    m_cardsFor = party.id;
}

void PartyDetailPage::selectTab(PartyTab tab)
{
    // The party's cheque list outlives the tab, so each visit reads it afresh.
    if (tab == PartyTab::cheques)
        m_container.invalidate(chequeListControllerProvider(PartyChequesTab::queryFor(m_id)));
    // Set before the two refreshes, which both read it. Clicking the current tab goes through here
    // as well: its content is made afresh, and the checkable button, which has just unchecked
    // itself, is checked again.
    m_tab = tab;
    refreshTabButtons();
    refreshTabContent();
}

void PartyDetailPage::refreshTabButtons()
{
    const PartyTab order[] = {PartyTab::statement, PartyTab::invoices, PartyTab::cheques,
                              PartyTab::insights};
    for (size_t i = 0; i < m_tabButtons.size(); ++i) {
        const bool on = order[i] == m_tab;
        QPushButton* button = m_tabButtons[i];
        button->setChecked(on);
        button->setProperty("orvaneVariant",
                            on ? QStringLiteral("tonal") : QStringLiteral("outlined"));
        // Qt does not restyle a widget when a dynamic property changes, so without this pair the
        // button would keep the look of its previous variant.
        button->style()->unpolish(button);
        button->style()->polish(button);
    }
}

// Replaces the tab's widget by a new one for m_tab. Whatever the old tab held in its widgets, such
// as a scroll position, is lost with it.
void PartyDetailPage::refreshTabContent()
{
    if (!m_tabSlot)
        return;
    const Party* party = shownParty();
    if (!party)
        return;
    // Must come before m_tabContent is overwritten, as that member is how the old content is
    // reached here.
    if (m_tabContent)
        discardLater(m_tabContent);
    QWidget* content = nullptr;
    switch (m_tab) {
    case PartyTab::statement:
        content = new PartyStatementTab(m_container, m_id, party->name);
        break;
    case PartyTab::invoices:
        content = new PartyInvoicesTab(m_container, m_id);
        break;
    case PartyTab::cheques:
        content = new PartyChequesTab(m_container, m_id);
        break;
    case PartyTab::insights:
        content = new PartyInsightsTab(m_container, *party);
        break;
    }
    m_tabContent = content;
    m_tabSlot->addWidget(content);
}

bool PartyDetailPage::focusNextPrevChild(bool next)
{
    // The page's parts are made as their answers come (the cards after the tabs, the portal
    // card's and the statement's contents later still), so Qt's order, the order they were made
    // in, is not the order they are read in.
    if (m_content)
        orderTabsAsRead(m_content);
    return DetailPage::focusNextPrevChild(next);
}

void PartyDetailPage::refreshArrangement()
{
    // A resize can come while the loading or error face is shown, when there is nothing to
    // arrange.
    if (!m_content)
        return;
    auto* arrangement = static_cast<QBoxLayout*>(m_content->layout());
    // Measured on the page itself, not on the content inside the scroll area. A width exactly at
    // the limit already counts as wide.
    const bool wide = width() >= kSideBySideWidth;
    // Left to right follows the page's direction: the side column stands at its start.
    arrangement->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // Equal maximum and minimum hold the side column at 400 pixels when wide. Stacked, both limits
    // are lifted again, or the cards would stay 400 pixels wide above the tabs.
    m_side->setMaximumWidth(wide ? kSideWidth : QWIDGETSIZE_MAX);
    m_side->setMinimumWidth(wide ? kSideWidth : 0);
}

void PartyDetailPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refreshArrangement();
}

// Filters the accounts the list holds at this moment and starts no load, so an empty result can
// also mean that the list has not been read yet.
std::vector<TreasuryAccount> PartyDetailPage::activeAccounts() const
{
    std::vector<TreasuryAccount> active;
    for (const TreasuryAccount& account :
         m_container.read(treasuryAccountListControllerProvider).accounts)
        if (account.isActive)
            active.push_back(account);
    return active;
}

// Finds the account for a receipt or payment and opens the transaction sheet with it. The party
// comes by value because the page may be rendered again, with other data, while the picker is
// open.
QCoro::Task<> PartyDetailPage::settle(Party party, TreasuryTransactionType type)
{
    std::vector<TreasuryAccount> accounts = activeAccounts();
    if (accounts.empty()) {
        // An empty list gets one reload and a second look. If there is still no active account,
        // the user is told and the flow ends.
        co_await guarded(
            this, m_container.read(treasuryAccountListControllerProvider.notifier()).reload());
        accounts = activeAccounts();
    }
    if (accounts.empty()) {
        showMessage(kNoAccountText);
        co_return;
    }
    std::optional<TreasuryAccount> chosen;
    // One active account is taken without asking; with three, the picker offers those three.
    // Closing it leaves the choice empty, which ends the flow without a message.
    if (accounts.size() == 1) {
        chosen = accounts.front();
    } else {
        TreasuryAccountPickerOptions options;
        options.sheetKey = kSettleSheetKey;
        options.optionKey = [](const TreasuryAccount& account) {
            return settleOptionKey(account.id);
        };
        chosen = co_await guarded(this, showTreasuryAccountPicker(this, accounts, options));
    }
    if (!chosen)
        co_return;
    const ManualTransactionSheetOpener open =
        m_container.read(manualTreasuryTransactionSheetProvider);
    // No opener may be registered, in which case the button leads no further.
    if (!open)
        co_return;
    co_await guarded(this, open(this, m_container, *chosen, party, type));
}

// Sends the new state and reports the result. A refusal is shown as a message and then reaches the
// shared setBusy at the end, while any other failure clears the flag itself before it is passed
// on, so the menu is not left locked.
QCoro::Task<> PartyDetailPage::setActive(Party party, bool active)
{
    if (m_busy)
        co_return;
    // Set before the first wait, so that a second menu action started meanwhile finds m_busy and
    // returns.
    setBusy(true);
    try {
        const std::shared_ptr<PartyActions> actions = m_container.read(partyActionsProvider);
        co_await guarded(this, actions->setActive(party.id, active));
        showMessage(active ? QStringLiteral("طرف‌حساب فعال شد.")
                           : QStringLiteral("طرف‌حساب غیرفعال شد."));
    } catch (const InvoicingException& failure) {
        showMessage(failure.message());
    } catch (...) {
        setBusy(false);
        throw;
    }
    setBusy(false);
}

// Holds m_busy for the whole dialog flow, questions included, and leaves the page if the party is
// really gone.
QCoro::Task<> PartyDetailPage::remove(Party party)
{
    if (m_busy)
        co_return;
    setBusy(true);
    bool deleted = false;
    try {
        deleted = co_await guarded(this, confirmAndDeleteParty(this, m_container, party));
    } catch (...) {
        setBusy(false);
        throw;
    }
    setBusy(false);
    // False covers a declined question, a refused delete and a deactivation. The party still
    // exists in these cases, so the page stays open.
    if (!deleted)
        co_return;
    const std::shared_ptr<Router> router = m_container.read(routerProvider);
    // Returns to wherever the user came from; a page that was opened directly has nothing beneath
    // it and goes to the party list instead.
    if (router->canPop())
        router->pop();
    else
        router->go(routes::kParties);
}

// Rendering is what makes the flag visible, by enabling or disabling the menu button. It also
// rebuilds the cards and reads the party again.
void PartyDetailPage::setBusy(bool busy)
{
    m_busy = busy;
    render();
}

// The reference leads into m_shown, which the setBusy call inside either task causes to be written
// again. Both tasks take the party by value, so their copy is made before that happens; keep it so
// when adding an action.
void PartyDetailPage::onMenu(PartyMenuAction action, const Party& party)
{
    switch (action) {
    case PartyMenuAction::toggleActive:
        runPartyTask(setActive(party, !party.isActive));
        return;
    case PartyMenuAction::delete_:
        runPartyTask(remove(party));
        return;
    }
}

void PartyDetailPage::showMessage(const QString& text)
{
    // Without a host around the page the text is dropped, so nothing that the flow depends on may
    // rest on it being seen.
    if (SnackBarHost* host = SnackBarHost::of(this))
        host->show(SnackBar{text});
}

} // namespace orvane
