#pragma once

// The bulk portal invitation: the business's active parties, biggest debtors first, page by
// page; the parties picked to invite (at most 200 by hand, at most the first 100 reachable ones
// by "select all"); and the send, which asks the server for a priced dry run before it queues
// anything.

#include "parties/models/party.h"
#include "parties/models/party_filters.h"
#include "platform/providers/providers.h"
#include "portal/portal_models.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace orvane {

struct BulkInviteState
{
    // None: every balance.
    std::optional<PartyBalanceFilter> balance = PartyBalanceFilter::debtor;
    std::vector<Party> parties; // loaded so far, in the server's order
    // Whether each loaded party's phone can take the link, by position in `parties`.
    std::vector<bool> reachable;
    std::vector<qint64> selection; // in the order picked
    int page = 1;
    bool more = false;
    bool loading = true;
    bool sending = false;
    std::optional<QString> error; // replaces the list
};

struct BulkInviteSendOutcome
{
    std::optional<QString> message; // for the snack bar
    bool queued = false;            // the page is done and leaves
};

class BulkInviteController : public QObject
{
    Q_OBJECT

public:
    static constexpr int kHandPickLimit = 200;
    static constexpr int kSelectAllLimit = 100;

    BulkInviteController(ProviderContainer& container, QObject* parent = nullptr);

    const BulkInviteState& state() const { return m_state; }

    // Neither throws: a refused page becomes the error, which replaces the list.
    QCoro::Task<> reload();
    QCoro::Task<> loadMore();
    QCoro::Task<> setBalanceFilter(std::optional<PartyBalanceFilter> balance);

    int reachableCount() const { return m_reachableCount; }
    bool isSelected(qint64 partyId) const { return m_selected.contains(partyId); }
    // A reachable party whose box is open: picked already, or the hand limit not reached.
    bool canTick(qint64 partyId) const;
    void setTicked(qint64 partyId, bool ticked);
    bool allTicked() const;
    // Ticking picks the first 100 reachable parties; unticking picks none.
    void setAllTicked(bool ticked);

    // Asks the server for a dry run of the selection, lets `confirm` decide on its counts and,
    // on yes, has the same ids queued. Never throws; nothing runs while a send runs or when
    // nothing is picked.
    using Confirm = std::function<QCoro::Task<bool>(BulkInviteSummary dryRun)>;
    QCoro::Task<BulkInviteSendOutcome> send(Confirm confirm);

signals:
    void stateChanged();
    // Only the picks changed: rows are updated, none added.
    void selectionChanged();

private:
    QCoro::Task<> loadPage();
    void clearSelection();
    void setSending(bool sending);

    ProviderContainer& m_container;
    BulkInviteState m_state;
    QSet<qint64> m_selected;
    QSet<qint64> m_reachableIds;
    int m_reachableCount = 0;
    quint64 m_generation = 0;
};

BulkInviteController* makeBulkInviteController(ProviderContainer& container, QObject* parent);

} // namespace orvane
