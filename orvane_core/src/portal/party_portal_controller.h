#pragma once

// The actions of a party's portal card: enable, send and revoke its link, one at a time. Each
// ends in the text the user reads (or none), so the busy flag always goes off; the card's data
// is read again from partyPortalProvider after every change.

#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace orvane {

struct PartyPortalActionOutcome
{
    // False when another action was running and nothing was asked of the server.
    bool ran = false;
    // The snack bar's text, when the action has one.
    std::optional<QString> message;
};

class PartyPortalController : public QObject
{
    Q_OBJECT

public:
    PartyPortalController(ProviderContainer& container, qint64 partyId, QObject* parent = nullptr);

    bool busy() const { return m_busy; }
    qint64 partyId() const { return m_partyId; }

    // None of them throws.
    QCoro::Task<PartyPortalActionOutcome> enable();
    // "sent" is said only when the server's answer says the message went; otherwise the reason
    // it did not.
    QCoro::Task<PartyPortalActionOutcome> invite();
    QCoro::Task<PartyPortalActionOutcome> revoke();

signals:
    void busyChanged(bool busy);

private:
    enum class Action { enable, invite, revoke };
    QCoro::Task<PartyPortalActionOutcome> run(Action action);
    void setBusy(bool busy);

    ProviderContainer& m_container;
    qint64 m_partyId;
    bool m_busy = false;
};

// The snack bar's text after an invite answered with `status` over `channel`.
QString partyPortalInviteText(const std::optional<QString>& status,
                              const std::optional<QString>& channel);

PartyPortalController* makePartyPortalController(ProviderContainer& container, qint64 partyId,
                                                 QObject* parent);

} // namespace orvane
