#pragma once

// The team's rows, painted: a card per member with a round person avatar, the name over the
// mobile and the role, and at the end the menu button of every member but the owner.

#include "team/team_models.h"
#include "widgets/records_row_delegate.h"

namespace orvane {

class TeamMemberRowDelegate : public RecordsRowDelegate<TeamMember>
{
public:
    // The rows keyed by `rowKey`, the menu button's key (`menuKey`) among their parts.
    static Model* makeModel(std::function<QString(qint64)> rowKey,
                            std::function<QString(qint64)> menuKey, QObject* parent);
    // The line under the name: the mobile, read left to right, and the role.
    static QString details(const TeamMember& member);

    static TeamMemberRowDelegate* make(const Model& rows, QObject* parent = nullptr);

protected:
    using RecordsRowDelegate::RecordsRowDelegate;
};

} // namespace orvane
