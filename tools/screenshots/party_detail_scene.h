#pragma once

// A party's page on a stand-in server of its own, signed in as the supermarket's owner, on the
// restaurant that buys from it: each of its four tabs once loaded.

#include "features/parties/party_detail_page.h"
#include "features/parties/party_insights_tab.h"
#include "features/parties/party_records_tabs.h"
#include "features/parties/party_statement_tab.h"
#include "parties/parties_providers.h"
#include "parties/party_repository.h"
#include "platform/testing/sync_await.h"
#include "platform/ui/snack_bar_host.h"
#include "stand_in_scene.h"

#include <functional>
#include <vector>

namespace orvane::screenshots {

class PartyDetailScene final : public StandInScene
{
public:
    PartyDetailScene()
        : StandInScene(standin::kMarketOwnerMobile, standin::kMarketOwnerPassword,
                       QString::fromUtf8(standin::kDemoMarket))
    {
        m_page = new PartyDetailPage(container(), restaurantId(), this);
        layout()->addWidget(m_page);
        new SnackBarHost(this);
        wait([this] { return shown(QStringLiteral("party-detail-name")) != nullptr; });
    }

    // The cast is unchecked: the widget must really be a PartyDetailScene.
    static PartyDetailScene& of(QWidget* page) { return *static_cast<PartyDetailScene*>(page); }

    // Shows `tab` and waits until its content has come in.
    void show(PartyTab tab)
    {
        m_page->selectTab(tab);
        // Looks for the loading markers of all four tabs, but counts only visible ones, so a
        // marker inside a hidden tab does not hold up the wait.
        const auto loading = [this] {
            for (const QString& key :
                 {PartyStatementTab::kLoadingKey, PartyInvoicesTab::kKeys.loading,
                  PartyChequesTab::kKeys.loading, PartyInsightsTab::kLoadingKey})
                for (QWidget* widget : findChildren<QWidget*>(key))
                    if (widget->isVisible())
                        return true;
            return false;
        };
        // The predicate is never true, so this is a plain pause. It gives the new tab time to put
        // up its marker; without it the next wait could find none and end before the load began.
        wait([] { return false; }, 100);
        wait([loading] { return !loading(); });
        wait([] { return false; }, 300);
    }

private:
    // Takes the party with exactly this name, else the first one listed. An empty list or a failed
    // request ends at id 1, since the catch swallows every exception.
    qint64 restaurantId()
    {
        try {
            const PartyPage page =
                testing::syncAwait(container().read(partyRepositoryProvider)->listParties());
            for (const Party& party : page.data)
                if (party.name == QStringLiteral("رستوران شب‌های تهران"))
                    return party.id;
            if (!page.data.empty())
                return page.data.front().id;
        } catch (...) {
        }
        return 1;
    }

    PartyDetailPage* m_page = nullptr;
};

struct PartyDetailSceneEntry
{
    QString name;
    PartyTab tab;
};

inline std::vector<PartyDetailSceneEntry> partyDetailScenes()
{
    return {{QStringLiteral("party-detail-statement"), PartyTab::statement},
            {QStringLiteral("party-detail-invoices"), PartyTab::invoices},
            {QStringLiteral("party-detail-cheques"), PartyTab::cheques},
            {QStringLiteral("party-detail-insights"), PartyTab::insights}};
}

} // namespace orvane::screenshots
