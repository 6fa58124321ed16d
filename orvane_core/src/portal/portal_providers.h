#pragma once

// The customer portal: its client and what the shell reads of it.

#include "platform/providers/provider_entries.h"

#include <QtGlobal>

#include <memory>
#include <vector>

namespace orvane {

class PortalRepository;
struct PartyPortal;
struct PortalAccountDetail;
struct PortalAccountKey;
struct PortalAccountSummary;

extern const Provider<std::shared_ptr<PortalRepository>> portalRepositoryProvider;

// How many accounts the signed-in user holds at other businesses: 0 without a session (nothing
// is sent) and 0 when the portal refuses; any other failure leaves it in error. Kept for the
// whole run and counted again only when the session starts or ends.
extern const FutureProvider<int> portalAccountCountProvider;

// The portal of one party, by party id; read afresh once nothing watches it. Screens invalidate
// it after they change or send the party's link.
extern const Family<qint64, FutureProvider<PartyPortal>> partyPortalProvider;

// The signed-in user's accounts at other businesses; read afresh once nothing watches them and
// when the session starts or ends.
extern const FutureProvider<std::vector<PortalAccountSummary>> portalAccountsProvider;

// One account under one statement window; read afresh once nothing watches it.
extern const Family<PortalAccountKey, FutureProvider<PortalAccountDetail>>
    portalAccountDetailProvider;

} // namespace orvane
