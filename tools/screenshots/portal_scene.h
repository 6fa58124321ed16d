/*
 * Prepares the server's portal state for one variant and then builds the widgets that read it. The
 * order matters: invitations, the refusal and the connection offer are settled in the constructor
 * before the cards exist, so each card's first load already finds them. The bulk variant skips all
 * this and shows only its own page. Its preview needs one more step after construction,
 * openBulkPreview(), which portalScenes() attaches to the last entry.
 */
#pragma once

// The customer portal, seller's side, over the stand-in: a party's portal card closed (with and
// without a mobile), open after a send that went and after one refused for the day with a
// connection offered, a card whose load failed; then the bulk invitation and its priced preview.

#include "connected_business/connected_business_providers.h"
#include "connected_business/connected_business_repository.h"
#include "features/portal/bulk_invite_page.h"
#include "features/portal/party_portal_card.h"
#include "parties/parties_providers.h"
#include "parties/party_repository.h"
#include "platform/ui/snack_bar_host.h"
#include "portal/portal_providers.h"
#include "portal/portal_repository.h"
#include "tools/screenshots/invoice_attachments_scene.h"
#include "tools/screenshots/stand_in_scene.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QScrollArea>

#include <functional>
#include <vector>

namespace orvane::screenshots {

class PortalScene final : public StandInScene
{
public:
    enum class Variant { closed, sent, refused, failed, bulk };

    explicit PortalScene(Variant variant)
        : StandInScene(standin::kMarketOwnerMobile, standin::kMarketOwnerPassword,
                       QStringLiteral("سوپرمارکت برادران رضایی"))
    {
        new SnackBarHost(this);
        // The bulk page needs no prepared party, so the constructor ends here and none of the card
        // code below runs.
        if (variant == Variant::bulk) {
            layout()->addWidget(new BulkInvitePage(container()));
            return;
        }
        const QString shop = QStringLiteral("سوپرمارکت برادران رضایی");
        PortalRepository& portal = *container().read(portalRepositoryProvider);
        std::vector<Party> parties;
        // Takes the first hit for each name. A search that fails or finds nothing just leaves that
        // party out, so the list may hold two, one or none.
        for (const char* name : {"حمید کریمی", "رستوران شب‌های تهران"})
            if (const auto found = settled(container()
                                               .read(partyRepositoryProvider)
                                               ->searchParties(QString::fromUtf8(name)));
                found && !found->empty())
                parties.push_back(found->front());
        if (parties.empty())
            return;
        // Only the closed variant shows both cards. The list is known not to be empty here, so the
        // resize can only shorten it.
        if (variant != Variant::closed)
            parties.resize(1);
        const qint64 id = parties.front().id;
        if (variant == Variant::sent) {
            // The outcome is set before the invitation is sent, because it decides how the server
            // answers that call.
            server().setPortalInviteOutcome("sent", "bale");
            settled(portal.invite(id, shop));
        } else if (variant == Variant::refused) {
            // The portal is enabled on its own first, so the card is open even though the
            // invitation after it is refused. The offer comes last and adds the connection to the
            // same card.
            settled(portal.enable(id, shop));
            server().setPortalInviteOutcome("daily_limit");
            settled(portal.invite(id, shop));
            settled(container().read(connectedBusinessRepositoryProvider)->offer(id));
        } else if (variant == Variant::failed) {
            parties.front().id = 987654; // no such party: the server refuses the load
        }

        // Created without a parent; the scroll area takes ownership in setWidget(), and the
        // scene's layout takes the scroll area in turn.
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(16);
        for (const Party& party : parties) {
            // In the failed variant only the id was changed, so this label still shows the party's
            // real name and phone.
            auto* name = new QLabel(party.name + QStringLiteral(" · ") +
                                    party.phone.value_or(QStringLiteral("بدون تلفن")));
            column->addWidget(name);
            column->addWidget(new PartyPortalCard(container(), party));
        }
        // Takes up the spare height, so the cards stay at the top instead of spreading out.
        column->addStretch();
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(body);
        layout()->addWidget(scroll);
        // findChild() also finds hidden widgets, so this holds until no card has a loading marker
        // left. It works only after the scroll area has joined the scene, as the search covers the
        // scene's own children.
        wait([this] { return !findChild<QWidget*>(PartyPortalCard::kLoadingKey); });
        wait([] { return false; }, 400);
    }
};

// Meant for a scene built with Variant::bulk: the cast is unchecked, and on any other variant the
// checkbox is not there and nothing happens.
inline void openBulkPreview(QWidget* scene)
{
    auto& portal = *static_cast<PortalScene*>(scene);
    auto* selectAll = portal.shown<QCheckBox>(BulkInvitePage::kSelectAllKey);
    if (!selectAll)
        return;
    // Recipients are ticked before the send key is clicked, as the preview is about the selected
    // ones.
    selectAll->click();
    portal.click(BulkInvitePage::kSendKey);
    // The sheet is a dialog of its own and must exist before coverWithSheet() can bring it into
    // the picture.
    PortalScene::wait(
        [&] { return portal.findChild<QDialog*>(QStringLiteral("modal-barrier")) != nullptr; });
    portal.coverWithSheet();
}

struct PortalSceneEntry
{
    QString name;
    PortalScene::Variant variant;
    // Defaults to a function that does nothing, so it can be called without a test for empty.
    std::function<void(QWidget*)> prepare = [](QWidget*) {};
};

inline std::vector<PortalSceneEntry> portalScenes()
{
    using Variant = PortalScene::Variant;
    // The two bulk entries build the same scene and differ only in the step that opens the
    // preview.
    return {
        {QStringLiteral("portal-card-closed"), Variant::closed},
        {QStringLiteral("portal-card-sent"), Variant::sent},
        {QStringLiteral("portal-card-refused"), Variant::refused},
        {QStringLiteral("portal-card-failed"), Variant::failed},
        {QStringLiteral("bulk-invite"), Variant::bulk},
        {QStringLiteral("bulk-invite-preview"), Variant::bulk, &openBulkPreview},
    };
}

} // namespace orvane::screenshots
