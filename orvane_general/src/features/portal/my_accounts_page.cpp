/*
 * Lists the accounts that other businesses hold for the signed-in user and lets a user without a
 * business create one by name. The session and the account list are both watched, and a change in
 * either leads to render(), which picks between loading, failure and content and rebuilds the rows
 * only when the list differs from the one last shown. Choosing a row pushes the route stored in
 * the model. The card for a new business runs its own coroutine: it checks the name, locks itself,
 * asks for the business and then moves the router to the home route.
 */
#include "features/portal/my_accounts_page.h"

#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "nav/routes.h"
#include "platform/async/guarded.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "portal/portal_account_actions.h"
#include "portal/portal_exception.h"
#include "portal/portal_providers.h"
#include "tenant/tenant_exception.h"
#include "widgets/column_states.h"
#include "widgets/empty_state_view.h"
#include "widgets/home_card_parts.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/kit/busy_button.h"
#include "widgets/kit/failure_message.h"
#include "widgets/material_icons.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/paged_list_view.h"
#include "widgets/responsive_layout.h"
#include "widgets/router_entry.h"
#include "widgets/sign_out_question.h"
#include "widgets/soft_card.h"
#include "widgets/theme_application.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvane {

StartBusinessCard::StartBusinessCard(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container)
{
    setObjectName(kKey);
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new SoftCard(nullptr, this);
    card->setPadding(QMargins(20, 20, 20, 20));
    auto* body = new QWidget;
    QVBoxLayout* column = bareColumn(body, 12);
    column->addWidget(homeText(QStringLiteral("شما هم کسب‌وکار دارید؟"),
                               TextRole::titleMedium, theme.scheme.onSurface, true, body));
    auto* pitch = homeText(
        QStringLiteral(
            "شماره‌ی شما همین حالا تأیید شده؛ فقط اسم کسب‌وکار را بنویسید تا فاکتور، "
            "موجودی و بدهکار و بستانکارهای خودتان را هم همین‌قدر ساده نگه دارید."),
        TextRole::bodyMedium, mutedColor(), false, body);
    pitch->setWordWrap(true);
    column->addWidget(pitch);
    m_name = new QLineEdit(body);
    m_name->setObjectName(kNameKey);
    m_name->setPlaceholderText(QStringLiteral("نام کسب‌وکار"));
    m_name->setAccessibleName(QStringLiteral("نام کسب‌وکار"));
    // Enter in the field and a click on the button take the same path, so the busy check in
    // start() covers both.
    connect(m_name, &QLineEdit::returnPressed, this, [this] { runDetached(start()); });
    column->addWidget(m_name);
    m_error = homeText(QString(), TextRole::bodySmall, theme.scheme.error, false, body);
    m_error->setObjectName(kErrorKey);
    m_error->setWordWrap(true);
    // Hidden from the start, so the column keeps no room for an error until showError() has one.
    m_error->hide();
    column->addWidget(m_error);
    m_submit = new BusyButton(QStringLiteral("شروع رایگان"), kSubmitKey, body, 20);
    m_submit->setMinimumHeight(44);
    connect(m_submit, &QPushButton::clicked, this, [this] { runDetached(start()); });
    // At its text's width at the start, not a pill across the card.
    column->addWidget(m_submit, 0, Qt::AlignLeading);
    card->setChild(body);
    outer->addWidget(card);
}

void StartBusinessCard::setBusy(bool busy)
{
    m_busy = busy;
    // The spinner stands in for the label while the business is being made.
    m_submit->setBusy(busy);
}

// Presence decides visibility, not the text: nullopt clears and hides the label, while a given
// string shows it.
void StartBusinessCard::showError(const std::optional<QString>& text)
{
    m_error->setText(text.value_or(QString()));
    m_error->setVisible(text.has_value());
}

QCoro::Task<> StartBusinessCard::start()
{
    // Nothing suspends between this check and setBusy(true), so a second Enter or click during the
    // request finds the flag set and ends here.
    if (m_busy)
        co_return;
    // Outer spaces are dropped before the check and before sending: "  Nika  " is sent as "Nika",
    // and a name of three spaces counts as missing and makes no request.
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) {
        showError(kNameMissingText);
        co_return;
    }
    setBusy(true);
    // Removes the message of an earlier attempt, so it does not stand beside the spinner of the
    // new one.
    showError(std::nullopt);
    try {
        co_await guarded(this, startOwnBusiness(m_container, name));
        // Reached only when the request did not throw; a refusal leaves the user on this page with
        // the typed name still in the field.
        m_container.read(routerProvider)->go(routes::kHome);
    } catch (const TenantException& refusal) {
        // A TenantException carries its own text for the user; anything else falls to the general
        // text below, so this catch has to come first.
        showError(refusal.message());
    } catch (...) {
        showError(kFailedText);
    }
    // Both failure branches fall through to here, which frees the button so that the name can be
    // corrected and sent again.
    setBusy(false);
}

// Builds every view once; later updates only change visibility and the model's rows. The back
// target of the bar is settled here as well, from the session at construction, and render() does
// not revisit it.
MyAccountsPage::MyAccountsPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container)
{
    QVBoxLayout* page = bareColumn(this, 0);
    // Only a user with a business of their own has somewhere to go back to.
    m_appBar = new OrvaneSubPageAppBar(
        kTitle, hasBusiness() ? container.read(routerProvider).get() : nullptr, this);
    m_signOut = new QToolButton(m_appBar);
    m_signOut->setObjectName(kSignOutKey);
    m_signOut->setToolTip(kSignOutTooltip);
    m_signOut->setAccessibleName(kSignOutTooltip);
    m_signOut->setAutoRaise(true);
    m_signOut->setIconSize(QSize(24, 24));
    m_signOut->setIcon(
        materialIcon(QStringLiteral("logout"), currentOrvaneTheme().scheme.onSurface, 24));
    m_signOut->setCursor(Qt::PointingHandCursor);
    // Not guarded: the page goes away with the session, the sign-out must still finish.
    connect(m_signOut, &QToolButton::clicked, this,
            [this] { runDetached(askToSignOut(m_signOut, m_container)); });
    m_appBar->addAction(m_signOut);
    page->addWidget(m_appBar);

    m_states = new ColumnStates(
        kPageColumnWidth, QMargins(16, 16, 16, 24), 12,
        [this] { m_container.invalidate(portalAccountsProvider); }, this);
    QVBoxLayout* column = m_states->column();
    QWidget* content = column->parentWidget();
    // Only the rows in view are painted; the page around the list scrolls.
    m_list = new PagedListView(content);
    m_list->setObjectName(kListKey);
    m_list->setAccessibleName(kTitle);
    m_list->setFitsRows(true);
    // The delegate is made from this same model, so the model has to exist first; renderList()
    // later replaces its items and leaves the view and delegate in place.
    m_rows = PortalAccountRowDelegate::makeModel(m_list);
    m_list->setModel(m_rows);
    m_list->setItemDelegate(PortalAccountRowDelegate::make(*m_rows, m_list));
    connect(m_list, &PagedListView::rowChosen, this, [this](const QModelIndex& index) {
        runDetached(m_container.read(routerProvider)
                        ->push(index.data(PortalAccountRowDelegate::kRouteRole).toString()));
    });
    column->addWidget(m_list);
    m_empty = new EmptyStateView(QStringLiteral("account_balance_wallet"), kEmptyText, std::nullopt,
                                 {}, content);
    m_empty->setFixedHeight(280);
    column->addWidget(m_empty);
    m_start = new StartBusinessCard(m_container, content);
    column->addWidget(m_start);
    // Takes up the spare height, so a short list stays at the top instead of being spread over the
    // page.
    column->addStretch(1);
    page->addWidget(m_states, 1);

    auto* reload = new QShortcut(QKeySequence::Refresh, this);
    // The shortcut answers only while focus is in this page or one of its children, so another
    // page alive in the same window does not reload from the same key press.
    reload->setContext(Qt::WidgetWithChildrenShortcut);
    connect(reload, &QShortcut::activated, this, [this] { refresh(); });

    m_session = m_container.listen(authControllerProvider,
                                   [this](const auto&, const AuthState&) { render(); });
    m_accounts =
        m_container.listen(portalAccountsProvider, [this](const auto&, const auto&) { render(); });
    // Draws the current state at once, without waiting for a first change. It comes last because
    // render() touches the bar's button, the states, the list and the card built above.
    render();
}

bool MyAccountsPage::hasBusiness() const
{
    // Kept as a local because get_if returns a pointer into it. Any state other than the
    // authenticated one gives null and counts as having no business, as does an empty tenant list.
    const AuthState session = m_container.read(authControllerProvider);
    const auto* signedIn = std::get_if<AuthAuthenticated>(&session);
    return signedIn && !signedIn->tenants.empty();
}

void MyAccountsPage::refresh()
{
    m_container.invalidate(portalAccountsProvider);
}

// Reads both providers afresh instead of taking the listeners' arguments, so it gives the same
// result whichever of them called it.
void MyAccountsPage::render()
{
    const bool withBusiness = hasBusiness();
    m_signOut->setVisible(!withBusiness);
    const AsyncValue<std::vector<PortalAccountSummary>> accounts =
        m_container.read(portalAccountsProvider);
    if (accounts.hasValue()) {
        // A reload keeps what is shown; a failed reload shows its failure.
        if (accounts.hasError() && !accounts.isLoading()) {
            m_states->showError(failureMessage<PortalException>(accounts.error(), kFailedText));
            // Forgetting the list makes the next good load go through renderList() even when its
            // rows equal the old ones.
            m_shown.reset();
            return;
        }
        // A business started from the card does not rebuild the list: the card's flow goes on
        // to the business's home.
        if (m_shown != accounts.value())
            renderList(accounts.value());
        m_states->showContent();
        return;
    }
    // No value at all: this is either a first load or one that failed, and the next value must be
    // drawn in full.
    m_shown.reset();
    if (accounts.hasError()) {
        m_states->showError(failureMessage<PortalException>(accounts.error(), kFailedText));
    } else {
        m_states->showLoading();
    }
}

// The list and the empty view are opposites, so one of them is visible. The card depends on the
// session instead: a user with no accounts and no business sees the empty view with the card below
// it.
void MyAccountsPage::renderList(const std::vector<PortalAccountSummary>& accounts)
{
    m_shown = accounts;
    m_rows->setItems(PagedItems<PortalAccountSummary>(accounts));
    m_list->setVisible(!accounts.empty());
    m_empty->setVisible(accounts.empty());
    m_start->setVisible(!hasBusiness());
}

} // namespace orvane
