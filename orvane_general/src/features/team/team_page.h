/*
 * Declares a page that keeps what it last heard from the session and the preferences beside the
 * widgets it switches between. Both render() and the functions handed to the controller read those
 * values, so a listener must store its value before it renders.
 */
#pragma once

// The members of the active business: listed, added with a role, given another role, removed.
// Only a user who may manage members sees more than the lock message.

#include "platform/providers/providers.h"
#include "team/team_controller.h"
#include "widgets/kit/detail_page.h"

#include "widgets/paged_list_view.h"

class QPushButton;

namespace orvane {

class EmptyStateView;

class TeamPage : public DetailPage
{
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("همکاران");
    static inline const QString kAddKey = QStringLiteral("team-add-button");
    static inline const QString kLockedText = QStringLiteral(
        "فقط مالک کسب‌وکار می‌تواند همکاران را مدیریت کند.");
    static inline const QString kNoteText = QStringLiteral(
        "حسابدار به دفتر حساب و گزارش‌ها دسترسی دارد؛ فروشنده فقط فروش، کالا و "
        "طرف‌حساب‌ها را می‌بیند.");
    static inline const QString kAddedText = QStringLiteral("همکار اضافه شد.");
    static inline const QString kMenuTooltip = QStringLiteral("گزینه‌ها");
    static inline const QString kRemoveEntry = QStringLiteral("حذف از کسب‌وکار");
    // Id 7 gives "team-member-7" for the row and "team-member-menu-7" for its button; the model is
    // built with these two functions.
    static QString memberKey(qint64 id) { return QStringLiteral("team-member-%1").arg(id); }
    static QString menuKey(qint64 id) { return QStringLiteral("team-member-menu-%1").arg(id); }
    static inline const QString kListKey = QStringLiteral("team-members");

    explicit TeamPage(ProviderContainer& container, QWidget* parent = nullptr);

    // The controller is a child of the page, so the reference is good for as long as the page
    // lives.
    TeamController& controller() { return *m_controller; }

private:
    void render() override;
    void renderList(const TeamList& list);
    // `anchor` in the list's viewport, as its buttonPressed gives it.
    void openMenu(const TeamMember& member, const QRect& anchor);
    QCoro::Task<> confirmRemove(TeamMember member);
    QCoro::Task<> openAdd();
    void showMessage(const QString& text);

    TeamController* m_controller = nullptr;
    // Holds until the preferences listener fires in the constructor.
    bool m_mayManage = true;
    // Empty while no business is active; openAdd() then does nothing.
    std::optional<qint64> m_business;
    Subscription m_preferences;
    Subscription m_session;

    EmptyStateView* m_locked = nullptr;
    QWidget* m_progress = nullptr;
    EmptyStateView* m_error = nullptr;
    QWidget* m_list = nullptr;
    PagedListView* m_members = nullptr;
    PagedRowsModel<TeamMember>* m_rows = nullptr;
    QPushButton* m_add = nullptr;
    // The list last put into the rows, empty until the first one arrives.
    std::optional<TeamList> m_shown;
};

} // namespace orvane
