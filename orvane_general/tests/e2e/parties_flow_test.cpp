// The parties from the program's root as the supermarket's owner: reached from the sidebar,
// listing the stand-in's parties; the server refuses to delete a party with invoices, and
// deactivating it instead takes it off the list of active parties and shows it as inactive under
// "all".

#include "features/parties/party_delete_flow.h"
#include "features/parties/party_list_page.h"
#include "features/parties/party_list_rows.h"
#include "nav/routes.h"
#include "parties/parties_providers.h"
#include "parties/party_list_controller.h"
#include "support/program_fixture.h"
#include "widgets/navigation_places.h"
#include "widgets/orvane_sidebar.h"
#include "widgets/paged_list_view.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::driveUntil;
using testing::processEvents;

// Drives the real widgets and judges the outcome from two sides: the list controller's state, read
// through the program's providers, and the rows the visible list view exposes. Answers arrive
// while events run, so the helpers poll and look the sidebar, view or state up again at each call.
// The test keeps the party from its first lookup, because its id is still needed for row keys
// after the party has left the active list. The steps depend on their order: the deactivation is
// pressed in the refusal that follows the confirmed delete.
class PartiesFlowTest : public testing::ProgramFixture
{
protected:
    OrvaneSidebar* sidebar()
    {
        for (OrvaneSidebar* bar : m_root->findChildren<OrvaneSidebar*>())
            if (bar->isVisible())
                return bar;
        return nullptr;
    }
    // Item keys are numbered by position, so the entry is found by comparing labels; -1 comes back
    // when no entry matches within ten seconds.
    int partiesEntry()
    {
        const QString label = navigationPlace(Place::parties).label;
        int found = -1;
        driveUntil(
            [&] {
                OrvaneSidebar* bar = sidebar();
                // With no visible sidebar the loop is skipped and the next poll tries again. The
                // first number without a button ends the search, so the items must be numbered
                // from 0 without gaps.
                for (int i = 0; bar; ++i) {
                    auto* item = bar->findChild<NavDestinationButton*>(OrvaneSidebar::itemKey(i));
                    if (!item)
                        break;
                    // The comparison makes position 0 count as found; returning the assigned
                    // number itself would turn 0 into false.
                    if (item->destination().label == label)
                        return (found = i) >= 0;
                }
                return false;
            },
            10000);
        return found;
    }
    PartyListState listState() { return program().read(partyListControllerProvider); }
    // The parties the list holds once its answer is in.
    std::vector<Party> loaded()
    {
        std::vector<Party> parties;
        driveUntil([&] { return std::holds_alternative<PartyListLoaded>(listState()); }, 10000);
        // Copied into the member because get_if needs an object that stays in place, while
        // listState() returns a temporary. After a timeout the result is an empty vector, the same
        // as for a loaded list with no parties.
        m_state = listState();
        if (const auto* list = std::get_if<PartyListLoaded>(&m_state))
            parties = list->items.toVector();
        return parties;
    }
    std::optional<Party> named(const QString& name)
    {
        for (const Party& party : loaded())
            if (party.name == name)
                return party;
        return std::nullopt;
    }
    PagedListView* listView() { return visible<PagedListView>(PartyListPage::kKeys.list); }
    // Returns void because the ASSERT macros need it. The row's buttons are found as rectangles
    // within the view, so the click goes to the viewport at the rectangle's centre.
    void pressRowButton(qint64 id, const QString& button)
    {
        PagedListView* view = listView();
        ASSERT_NE(view, nullptr);
        const QModelIndex row = view->indexOfKey(PartyListPage::rowKey(id));
        ASSERT_TRUE(row.isValid()) << "no row for party " << id;
        // Scrolling moves the row within the viewport, so the button's rectangle is read only
        // after the scroll and its events.
        view->scrollTo(row);
        processEvents();
        const QRect at = view->buttonRect(row, button);
        ASSERT_FALSE(at.isEmpty());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at.center());
        processEvents();
    }
    void pressInModal(const QString& key)
    {
        ASSERT_TRUE(driveUntil([&] { return inModal<QPushButton>(key) != nullptr; }))
            << key.toStdString();
        QTest::mouseClick(inModal<QPushButton>(key), Qt::LeftButton);
        processEvents();
    }

    PartyListState m_state;
};

TEST_F(PartiesFlowTest, ARefusedDeleteDeactivatesThePartyInstead)
{
    signInTo(QString::fromUtf8(standin::kDemoMarket),
             QString::fromUtf8(standin::kMarketOwnerMobile),
             QString::fromUtf8(standin::kMarketOwnerPassword));
    awaitLocation(routes::kHome);
    const int entry = partiesEntry();
    ASSERT_GE(entry, 0) << "no parties entry in the sidebar";
    click(OrvaneSidebar::itemKey(entry));
    awaitLocation(routes::kParties);

    // The supermarket's customer with invoices is listed, active.
    const QString restaurant = QStringLiteral("رستوران شب‌های تهران");
    const std::optional<Party> party = named(restaurant);
    ASSERT_TRUE(party.has_value()) << "the demo lists no " << restaurant.toStdString();
    EXPECT_GT(loaded().size(), 1u);
    // The controller may hold the party before the view has a row for it, so the row is awaited
    // separately.
    ASSERT_TRUE(driveUntil(
        [&] {
            return listView() && listView()->indexOfKey(PartyListPage::rowKey(party->id)).isValid();
        },
        10000));

    pressRowButton(party->id, PartyRowDelegate::kDeleteButton);
    pressInModal(PartyDeleteKeys::kConfirm);
    ASSERT_TRUE(driveUntil([&] { return inModal(PartyDeleteKeys::kRefused) != nullptr; }));
    // Refused for its invoices, as the owner may delete parties.
    QStringList said;
    for (const QLabel* label :
         inModal(PartyDeleteKeys::kRefused)->window()->findChildren<QLabel*>())
        said << label->text();
    EXPECT_TRUE(said.join(QLatin1Char('\n')).contains(QStringLiteral("فاکتور دارد")))
        << said.join(QLatin1Char('\n')).toStdString();
    pressInModal(PartyDeleteKeys::kDeactivate);

    // Off the active list once it reloads; under "all" again, marked inactive.
    ASSERT_TRUE(driveUntil(
        [&] {
            // named() also gives nothing when the list has not loaded, so the loaded state is
            // checked first; otherwise a reload under way could pass for the party's absence.
            return std::holds_alternative<PartyListLoaded>(listState()) &&
                   !named(restaurant).has_value();
        },
        10000));
    click(PartyListPage::activeChipKey(PartyActiveFilter::all));
    ASSERT_TRUE(driveUntil(
        [&] {
            const std::optional<Party> shown = named(restaurant);
            return shown && !shown->isActive;
        },
        10000));
    processEvents();
    const QModelIndex row = listView()->indexOfKey(PartyListPage::rowKey(party->id));
    ASSERT_TRUE(row.isValid());
    // The row reports the keys of its parts through this role, so the inactive mark is looked for
    // there and not as a child widget.
    EXPECT_TRUE(row.data(PagedListView::kPartKeysRole)
                    .toStringList()
                    .contains(PartyListPage::inactiveKey(party->id)));
}

} // namespace
} // namespace orvane
