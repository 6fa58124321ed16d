#pragma once

// The form that adds a member to the business: a mobile number, a role, and for a number new to
// the hub a name and a first password. Closes with the member the server added.

#include "team/team_controller.h"
#include "widgets/kit/dialog_parts.h"

class QLineEdit;

namespace orvane {

class OrvaneDropDown;

class TeamAddSheet : public DialogFrame
{
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("افزودن همکار");
    static inline const QString kMobileKey = QStringLiteral("team-mobile-field");
    static inline const QString kRoleKey = QStringLiteral("team-role-field");
    static inline const QString kNameKey = QStringLiteral("team-name-field");
    static inline const QString kPasswordKey = QStringLiteral("team-password-field");
    static inline const QString kErrorKey = QStringLiteral("team-add-error");
    static inline const QString kSaveKey = QStringLiteral("team-save-button");
    static inline const QString kMobileErrorKey = QStringLiteral("team-mobile-error");

    TeamAddSheet(ProviderContainer& container, qint64 business, std::vector<AssignableRole> roles,
                 ModalCloser<TeamMember> closer, QWidget* parent = nullptr);

    // Opens the form over the window of `anchor`; the member added, or nothing when closed.
    static QCoro::Task<std::optional<TeamMember>> open(QWidget* anchor,
                                                       ProviderContainer& container,
                                                       qint64 business,
                                                       std::vector<AssignableRole> roles);

protected:
    void changeEvent(QEvent* event) override;

private:
    void save();
    void render() override;

    ModalCloser<TeamMember> m_closer;
    TeamAddController* m_form = nullptr;
    std::vector<AssignableRole> m_roles;
    QLineEdit* m_mobile = nullptr;
    QLabel* m_mobileError = nullptr;
    OrvaneDropDown* m_role = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_password = nullptr;
};

} // namespace orvane
