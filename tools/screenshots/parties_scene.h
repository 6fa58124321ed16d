#pragma once

// The party list of the demo supermarket on a stand-in server of its own, signed in as the demo
// user, for the screenshot scenes of the parties.

#include "features/parties/party_delete_flow.h"
#include "features/parties/party_list_page.h"
#include "features/parties/party_list_rows.h"
#include "parties/parties_providers.h"
#include "parties/party_list_controller.h"
#include "platform/ui/detached.h"
#include "platform/ui/snack_bar_host.h"
#include "stand_in_scene.h"
#include "widgets/paged_list_view.h"

#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace orvane::screenshots {

class PartiesScene final : public StandInScene
{
public:
    static inline const QString kMarket = QStringLiteral("سوپرمارکت برادران رضایی");

    PartiesScene() : StandInScene(standin::kDemoMobile, standin::kDemoPassword, kMarket)
    {
        m_page = new PartyListPage(container(), this);
        layout()->addWidget(m_page);
        new SnackBarHost(this);
    }

    static PartiesScene& of(QWidget* page) { return *static_cast<PartiesScene*>(page); }
    PartyListPage* page() const { return m_page; }

    void loaded()
    {
        wait([this] {
            return !std::holds_alternative<PartyListLoading>(
                container().read(partyListControllerProvider));
        });
    }

    // The first listed party, active and with a balance.
    std::optional<Party> firstDebtor()
    {
        const PartyListState state = container().read(partyListControllerProvider);
        if (const auto* list = std::get_if<PartyListLoaded>(&state))
            for (const Party& party : list->items)
                if (party.isActive && party.outstandingBalance.value_or(0) > 0)
                    return party;
        return std::nullopt;
    }

    // The question before deleting, over the list.
    void askToDelete()
    {
        if (const std::optional<Party> party = firstDebtor())
            runDetached(confirmAndDeleteParty(m_page, container(), *party));
    }

    // The refusal the server gives, with the offer to deactivate.
    void refused()
    {
        askToDelete();
        wait([this] { return pressable(PartyDeleteKeys::kConfirm) != nullptr; });
        if (QPushButton* confirm = pressable(PartyDeleteKeys::kConfirm))
            confirm->click();
        wait([this] { return pressable(PartyDeleteKeys::kRefusedClose) != nullptr; });
    }

    // The keyboard in the list, two rows down.
    void walkTheList()
    {
        auto* list = m_page->findChild<PagedListView*>(PartyListPage::kKeys.list);
        if (!list)
            return;
        list->setFocus(Qt::TabFocusReason);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
    }

private:
    // A dialog's button, in the dialog the scene holds.
    QPushButton* pressable(const QString& key) { return findChild<QPushButton*>(key); }

    PartyListPage* m_page = nullptr;
};

} // namespace orvane::screenshots
