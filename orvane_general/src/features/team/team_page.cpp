/*
 * Joins three sources, the team controller, the session and the user's preferences, into one page
 * that shows a lock, a spinner, an error or the members. Each source ends in render(), which picks
 * the face from the current values and refills the rows when the list differs from the one shown.
 * Choices made in a row's menu go to the controller, the removal after a question, and their
 * outcome comes back through its signals. Adding runs in its own sheet and ends in a fresh load.
 */
#include "features/team/team_page.h"

#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "auth/auth_state.h"
#include "features/team/team_add_sheet.h"
#include "features/team/team_member_rows.h"
#include "platform/async/guarded.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "platform/ui/snack_bar_host.h"
#include "preferences/models/user_preferences.h"
#include "preferences/preferences_providers.h"
#include "preferences/prefs_access.h"
#include "preferences/user_preferences_controller.h"
#include "team/team_providers.h"
#include "widgets/empty_state_view.h"
#include "widgets/home_card_parts.h"
#include "widgets/kit/dialog_parts.h"
#include "widgets/material_icons.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/responsive_layout.h"
#include "widgets/theme_application.h"

#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace orvane {

TeamPage::TeamPage(ProviderContainer& container, QWidget* parent)
    : DetailPage(container, kTitle, parent)
{
    // The controller gets functions instead of values: they read the members of the page at each
    // call, so it sees the business and the permission as the listeners below last set them.
    TeamAccess access;
    access.business = [this] { return m_business; };
    access.mayManage = [this] { return m_mayManage; };
    m_controller = new TeamController(container.read(teamRepositoryProvider), access, this);
    connect(m_controller, &TeamController::changed, this, [this] { render(); });
    connect(m_controller, &TeamController::message, this,
            [this](const QString& text) { showMessage(text); });

    m_add = new QPushButton(
        materialIcon(QStringLiteral("person_add_alt_1"), currentOrvaneTheme().scheme.onPrimary, 20),
        QStringLiteral("افزودن همکار"));
    m_add->setObjectName(kAddKey);
    // The page has no field: it opens with the focus on its main action.
    m_add->setDefault(true);
    connect(m_add, &QPushButton::clicked, this, [this] { runDetached(openAdd()); });
    appBar()->addAction(m_add);

    // The faces are built once and kept; render() just switches between them. m_list is assigned
    // after the others, which is what lets render() use it as the sign that all of them exist.
    m_locked =
        keepFace(new EmptyStateView(QStringLiteral("lock_outline"), kLockedText, std::nullopt, {}));
    m_progress = keepFace(spinnerFace());
    m_error = keepFace(new EmptyStateView(QStringLiteral("cloud_off"), QString(),
                                          QStringLiteral("تلاش دوباره"),
                                          [this] { m_controller->load(); }));

    QScrollArea* scroll = keepFace(columnFace({}, kPageColumnWidth, QMargins(16, 16, 16, 24), 12));
    QVBoxLayout* column = faceColumn(scroll);
    auto* note = homeText(kNoteText, TextRole::bodySmall, mutedColor(), false, scroll->widget());
    note->setWordWrap(true);
    column->addWidget(note);
    m_members = new PagedListView(scroll->widget());
    m_members->setObjectName(kListKey);
    m_members->setAccessibleName(kTitle);
    m_rows = TeamMemberRowDelegate::makeModel(&TeamPage::memberKey, &TeamPage::menuKey, m_members);
    m_members->setModel(m_rows);
    m_members->setItemDelegate(TeamMemberRowDelegate::make(*m_rows, m_members));
    m_members->setFitsRows(true);
    // A row opens its menu: by its button, a right click or the menu key, and Enter or Space.
    m_members->setChoosesOnClick(false);
    // Both ways into the menu pass through here, so the checks stand in one place. Validity is
    // tested first, since an invalid index has row -1 and item() needs a real one. An owner's row
    // opens nothing.
    const auto menuOf = [this](const QModelIndex& index, const QRect& anchor) {
        if (index.isValid() && !m_rows->item(index.row()).isOwner())
            openMenu(m_rows->item(index.row()), anchor);
    };
    connect(m_members, &PagedListView::buttonPressed, this,
            [menuOf](const QModelIndex& index, const QString&, const QRect& anchor) {
                menuOf(index, anchor);
            });
    // A chosen row comes without a rectangle, so the place of its button is asked for, and the
    // menu opens there as it does after a press on the button.
    connect(m_members, &PagedListView::rowChosen, this, [this, menuOf](const QModelIndex& index) {
        menuOf(index, m_members->buttonRect(index, TeamMemberRowDelegate::kMenuButton));
    });
    column->addWidget(m_members);
    column->addStretch(1);
    m_list = scroll;

    // Both listeners fire inside listen(), so they come after the faces and the controller they
    // use. The session goes first and renders with m_mayManage still at its default; the
    // preferences then put in the real permission and render again before the constructor ends.
    m_session = m_container.listen(
        authControllerProvider,
        [this](const auto&, const AuthState& state) {
            m_business = activeTenantIdOf(state);
            render();
        },
        FireImmediately::yes);
    m_preferences = m_container.listen(
        userPreferencesControllerProvider,
        [this](const auto&, const UserPreferencesState& state) {
            m_mayManage = canIn(state, permissions::kTeamManage);
            render();
        },
        FireImmediately::yes);
    // Queued, so whoever made the page has it in place before the first load starts.
    QTimer::singleShot(0, this, [this] { m_controller->load(); });
}

// The order of the tests decides what wins: a missing permission hides even a loaded list, a
// missing list gives the spinner or the error, and otherwise the list shows, whatever a later
// reload did.
void TeamPage::render()
{
    // A call before the faces are built has nothing to switch to.
    if (!m_list)
        return;
    const TeamState& state = m_controller->state();
    // The button also waits for the list, because openAdd() takes the assignable roles from it.
    m_add->setVisible(m_mayManage && state.list.has_value());
    if (!m_mayManage) {
        showKept(m_locked);
        return;
    }
    if (!state.list) {
        // With no list, an error shows once loading is over. A retry with the old error still set
        // therefore shows the spinner, as does the time before the first load, when neither is
        // set.
        if (state.error && !state.loading) {
            m_error->setMessage(*state.error);
            showKept(m_error);
        } else {
            showKept(m_progress);
        }
        return;
    }
    // A failed reload keeps the list it had.
    if (m_shown != state.list)
        renderList(*state.list);
    showKept(m_list);
}

// The copy in m_shown is what render() compares with, so a change that leaves the list equal does
// not reset the rows. openMenu() reads its roles from the same copy.
void TeamPage::renderList(const TeamList& list)
{
    m_shown = list;
    m_rows->setItems(PagedItems<TeamMember>(list.members));
}

// Builds a new menu for each opening, which deletes itself on closing. The actions hold their own
// copies of the member and the role value, since `member` refers to the model's item and `roles`
// is local here, and either may be gone when an action is triggered.
void TeamPage::openMenu(const TeamMember& member, const QRect& anchor)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("team-member-options"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: 48px; }"));
    const std::vector<AssignableRole> roles =
        m_shown ? m_shown->assignableRoles : std::vector<AssignableRole>{};
    // The role the member already has is left out: with two assignable roles and a member in the
    // first, the menu offers the second and then the removal. With no roles the removal stands
    // alone.
    for (const AssignableRole& role : roles) {
        if (role.value == member.role)
            continue;
        QAction* change = menu->addAction(QStringLiteral("تبدیل به ") + role.label);
        change->setObjectName(QStringLiteral("team-role-") + role.value);
        connect(change, &QAction::triggered, this,
                [this, member, value = role.value] { m_controller->changeRole(member, value); });
    }
    QAction* remove = menu->addAction(
        materialIcon(QStringLiteral("person_remove"), currentOrvaneTheme().scheme.error, 20),
        kRemoveEntry);
    remove->setObjectName(QStringLiteral("team-remove"));
    connect(remove, &QAction::triggered, this,
            [this, member] { runDetached(confirmRemove(member)); });
    m_members->popupRowMenu(menu, anchor);
}

// The member is taken by value so that it lives in the coroutine's frame while the question is
// open; a reference could dangle if the list were reloaded meanwhile.
QCoro::Task<> TeamPage::confirmRemove(TeamMember member)
{
    try {
        const bool yes = co_await guarded(
            this,
            confirmDestructive(
                this,
                {.key = QStringLiteral("team-remove-dialog"),
                 .title = QStringLiteral("حذف همکار"),
                 .message =
                     QStringLiteral("«") + member.name +
                     QStringLiteral(
                         "» دیگر به این کسب‌وکار دسترسی نخواهد "
                         "داشت. اطلاعات ثبت‌شده توسط او باقی "
                         "می‌ماند."),
                 .yesText = QStringLiteral("حذف"),
                 .yesKey = QStringLiteral("team-remove-confirm"),
                 .noKey = QStringLiteral("team-remove-cancel"),
                 .danger = true}));
        // Any answer but yes ends here with the team untouched.
        if (yes)
            m_controller->remove(member);
    } catch (...) {
        // The controller reports its own failures.
    }
}

QCoro::Task<> TeamPage::openAdd()
{
    try {
        // Both values are dereferenced in the call below, so they are tested first, with no
        // suspension in between. Without a business or a list the button does nothing.
        if (!m_business || !m_controller->state().list)
            co_return;
        const std::optional<TeamMember> added =
            co_await guarded(this, TeamAddSheet::open(this, m_container, *m_business,
                                                      m_controller->state().list->assignableRoles));
        // An empty result means the form was closed with nobody added, so there is neither a
        // message nor a load.
        if (!added)
            co_return;
        showMessage(kAddedText);
        // The member returned serves as the sign of success; the rows themselves come from loading
        // the list again.
        m_controller->load();
    } catch (...) {
        // Closing the form any other way changes nothing.
    }
}

// Shows both the controller's messages and the page's own. Where no host is found the text is
// dropped.
void TeamPage::showMessage(const QString& text)
{
    if (SnackBarHost* snackBars = SnackBarHost::of(this))
        snackBars->show(SnackBar{.text = text});
}

} // namespace orvane
