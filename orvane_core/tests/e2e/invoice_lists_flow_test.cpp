// The four invoice lists against the stand-in server: each lists its own type page by page in
// the server's order, the sales list's filters narrow it (a search with a plus among them), and
// the list refresh and a saved form bring new invoices in.

#include "auth/auth_controller.h"
#include "e2e/invoicing_flow_fixture.h"
#include "formatting/latin_digits.h"
#include "freshness/freshness_providers.h"
#include "freshness/list_freshness.h"
#include "invoicing/invoice_list_state.h"
#include "invoicing/invoicing_providers.h"
#include "invoicing/party_invoices_controller.h"
#include "parties/parties_providers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace orvane {
namespace {

using testing::driveUntil;
using testing::syncAwait;

// Keeps the ids in the order of the list, so comparing two results checks order as well as
// membership, and a mismatch prints plain numbers.
std::vector<qint64> listedInvoiceIds(const std::vector<Invoice>& listed)
{
    std::vector<qint64> ids;
    ids.reserve(listed.size());
    for (const Invoice& invoice : listed)
        ids.push_back(invoice.id);
    return ids;
}

// A template because it is handed both a plain vector and the container inside a loaded state. An
// empty list gives false.
template<typename Items> bool listedInvoiceHas(const Items& listed, qint64 id)
{
    return std::any_of(listed.begin(), listed.end(),
                       [id](const Invoice& invoice) { return invoice.id == id; });
}

// SetUp creates the invoices straight through the repository, the helpers read a list controller's
// state out of the program and page through it, and the tests compare the outcome with what
// allInvoices returns for the matching query. The expected sizes and filter results below rest on
// the numbers and dates chosen in SetUp, so a change there has to be carried into the cases.
class InvoiceListsFlowTest : public testing::InvoicingFlowFixture
{
protected:
    // More sales to one party than fit on a page, one of them issued; a look-alike party with a
    // sale of its own; and a purchase with a return, so every list has its own type to show.
    void SetUp() override
    {
        // The two names differ only by the plus. Were it turned into a space on the way, a search
        // for "C+" would no longer tell these parties apart and the counts below would be off.
        plusParty = newParty(QStringLiteral("نمایندگی C+ شمال"), PartyType::both);
        plainParty = newParty(QStringLiteral("نمایندگی C شمال"), PartyType::customer);
        flash = productCoded(QStringLiteral("D-2103"));
        // Sixteen sales, with quantities 1 to 16, are one more than the 15 that fit on a page.
        for (int i = 0; i < 16; ++i)
            plusSales.push_back(draftOf(InvoiceType::sales, plusParty, 1 + i));
        // Only the first is issued, which leaves 15 drafts. The status cases count on this split.
        syncAwait(invoices().issueInvoice(plusSales.front()));
        plainSale = draftOf(InvoiceType::sales, plainParty, 1);
        // Sold a month and a half ago, due two weeks ago, never paid.
        InvoiceLineInput line = lineOf(flash, 1);
        // At 45 days old it falls inside the window of 60 to 30 days back that the last filter
        // case uses, and its due date has passed, so the overdue case has a match.
        overdueSale =
            syncAwait(invoices().createInvoice(plainParty.id, today().addDays(-45),
                                               today().addDays(-14), {line}, {}, std::nullopt))
                .id;
        syncAwait(invoices().issueInvoice(overdueSale));

        // Created and issued before the return below, which names it as its original.
        purchase = draftOf(InvoiceType::purchase, plusParty, 10);
        syncAwait(invoices().issueInvoice(purchase));
        InvoiceCreateOptions asReturn;
        asReturn.type = InvoiceType::purchaseReturn;
        asReturn.originalInvoiceId = purchase;
        purchaseReturn =
            syncAwait(invoices().createInvoice(plusParty.id, today(), std::nullopt,
                                               {lineOf(flash, 2)}, {}, std::nullopt, asReturn))
                .id;
    }

    // Taken from the fixture's clock and not the system's, so the dates agree with the time the
    // tests set and advance.
    QDate today() const { return clock.now().date(); }

    // The sale price is used for purchases as well, since these tests look at ids, types, dates
    // and status, not at amounts.
    static InvoiceLineInput lineOf(const Product& product, double quantity)
    {
        InvoiceLineInput line;
        line.productId = product.id;
        line.quantity = quantity;
        line.unitPrice = product.salePrice;
        return line;
    }

    // Goes to the repository without a form, so no list controller hears of the new invoice. The
    // refresh test depends on that.
    qint64 draftOf(InvoiceType type, const Party& party, double quantity)
    {
        InvoiceCreateOptions options;
        options.type = type;
        return syncAwait(invoices().createInvoice(party.id, today(), std::nullopt,
                                                  {lineOf(flash, quantity)}, {}, std::nullopt,
                                                  options))
            .id;
    }

    // A plain read that runs no events, so the result may still be the loading state.
    template<typename List> InvoiceListState stateOf(const NotifierProvider<List>& entry)
    {
        return program->read(entry);
    }

    // The list once its pending load has answered.
    template<typename List> InvoiceListLoaded loadedFrom(const NotifierProvider<List>& entry)
    {
        // An error ends the wait too. It is then reported as a test failure, and the caller gets
        // an empty list instead of an exception.
        EXPECT_TRUE(driveUntil(
            [&] { return !std::holds_alternative<InvoiceListLoading>(stateOf(entry)); }));
        const InvoiceListState state = stateOf(entry);
        if (const auto* error = std::get_if<InvoiceListError>(&state))
            ADD_FAILURE() << "the list failed: " << error->message.toStdString();
        const auto* loaded = std::get_if<InvoiceListLoaded>(&state);
        return loaded ? *loaded : InvoiceListLoaded{};
    }

    // The list with every next page appended, as scrolling to its end does.
    template<typename List>
    std::vector<Invoice> scrolledThrough(const NotifierProvider<List>& entry)
    {
        InvoiceListLoaded loaded = loadedFrom(entry);
        // For the 16 sales to the plus party this goes round once: 15 are loaded, loadMore brings
        // the list to 16, and hasMore turns false.
        while (loaded.hasMore) {
            const std::size_t before = loaded.invoices.size();
            syncAwait(program->read(entry.notifier()).loadMore());
            // std::get throws if the state is anything but loaded, so loadMore must keep the rows
            // it has. A page that fails shows in loadMoreFailed, not as an error state.
            loaded = std::get<InvoiceListLoaded>(stateOf(entry));
            EXPECT_FALSE(loaded.loadMoreFailed);
            // Without this stop, a server that keeps reporting more while adding no rows would
            // hold the test in the loop for good.
            if (loaded.invoices.size() <= before) {
                ADD_FAILURE() << "a next page added nothing";
                break;
            }
        }
        return loaded.invoices.toVector();
    }

    Party plusParty;
    Party plainParty;
    Product flash;
    // Ids in order of creation. The front one is issued, the rest are drafts.
    std::vector<qint64> plusSales;
    qint64 plainSale = 0;
    qint64 overdueSale = 0;
    qint64 purchase = 0;
    qint64 purchaseReturn = 0;
};

TEST_F(InvoiceListsFlowTest, EachListShowsItsOwnTypeInTheServersOrder)
{
    struct ListCase
    {
        const char* name;
        InvoiceType type;
        // Each list has a provider of its own type, so the call is wrapped in a function to let
        // one table hold all four.
        std::function<std::vector<Invoice>()> scroll;
        // An invoice from SetUp that has to appear, or 0 where SetUp makes none of this type.
        qint64 ours;
    };
    const std::vector<ListCase> cases{
        {"sales", InvoiceType::sales,
         [&] { return scrolledThrough(invoiceListControllerProvider); }, plainSale},
        {"purchases", InvoiceType::purchase,
         [&] { return scrolledThrough(purchaseListControllerProvider); }, purchase},
        {"purchase returns", InvoiceType::purchaseReturn,
         [&] { return scrolledThrough(purchaseReturnListControllerProvider); }, purchaseReturn},
        {"sales returns", InvoiceType::salesReturn,
         [&] { return scrolledThrough(salesReturnListControllerProvider); }, 0},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        InvoiceListQuery query;
        query.type = c.type;
        const std::vector<Invoice> expected = allInvoices(query);
        // Two empty lists would compare equal, so an empty expectation has to stop the test. For
        // sales returns the rows must come from the server's own data.
        ASSERT_FALSE(expected.empty()) << "nothing of this type to list";
        const std::vector<Invoice> listed = c.scroll();
        EXPECT_EQ(listedInvoiceIds(listed), listedInvoiceIds(expected));
        for (const Invoice& invoice : listed)
            EXPECT_EQ(invoice.type, c.type) << "invoice " << invoice.id;
        if (c.ours != 0) {
            EXPECT_TRUE(listedInvoiceHas(listed, c.ours));
        }
    }
    // SetUp alone makes 18 sales (16, the plain one and the overdue one), so one page of 15 cannot
    // hold them.
    EXPECT_GT(scrolledThrough(invoiceListControllerProvider).size(), 15u)
        << "the sales list spans two pages";
}

// A party's own history lists its invoices of every type, in the same pages.
TEST_F(InvoiceListsFlowTest, APartysHistoryListsItsInvoicesOfEveryType)
{
    const NotifierProvider<PartyInvoicesController>& history =
        partyInvoicesControllerProvider(plusParty.id);
    // Held to the end of the test so that the history has a listener while its pages are appended.
    // The callback has nothing to do.
    const Subscription shown = program->listen(history, [](auto&&...) {});
    const std::vector<Invoice> listed = scrolledThrough(history);

    InvoiceListQuery ofParty;
    // Lifts the limit to a single type, so the purchase and its return are counted along with the
    // sales.
    ofParty.anyType = true;
    ofParty.partyId = plusParty.id;
    EXPECT_EQ(listedInvoiceIds(listed), listedInvoiceIds(allInvoices(ofParty)));
    // 16 sales and 2 others make 18, so this history also needs a second page.
    EXPECT_EQ(listed.size(), plusSales.size() + 2) << "the sales, the purchase and its return";
    for (const qint64 id : {purchase, purchaseReturn, plusSales.back()})
        EXPECT_TRUE(listedInvoiceHas(listed, id)) << "invoice " << id;
    EXPECT_FALSE(listedInvoiceHas(listed, plainSale));
}

// All cases act on one controller, and a filter stays set until a later case changes it. Each case
// is therefore checked against its own predicate and against a fresh query built from the filters
// the controller reports.
TEST_F(InvoiceListsFlowTest, TheSalesListsFiltersNarrowItOnTheServer)
{
    InvoiceListController& sales = program->read(invoiceListControllerProvider.notifier());
    loadedFrom(invoiceListControllerProvider);
    const QString issuedNumber = invoiceNumbered(plusSales.front()).number.value_or(QString());
    // An empty number would turn the later search by number into no search at all.
    ASSERT_FALSE(issuedNumber.isEmpty());
    const auto partyNameOf = [&](const Invoice& invoice) {
        return invoice.party ? invoice.party->name : QString();
    };

    struct FilterCase
    {
        const char* name;
        std::function<QCoro::Task<>()> apply;
        std::function<bool(const Invoice&)> matches;
        // The exact size where SetUp fixes it. 0 means the size is not checked, because the server
        // may hold matching invoices of its own.
        std::size_t count;
    };
    // The order matters. The search finds 16, drafts narrow it to 15 and issued to 1. The number
    // then replaces the search text while the issued status stays, and the date is added on top.
    // The next case clears all of these before the overdue and date window cases.
    const std::vector<FilterCase> cases{
        // A plus must reach the server as a plus, not as the space a bare "+" stands for.
        {"a search with a plus, blanks around it",
         [&] { return sales.search(QStringLiteral("  C+ ")); },
         [&](const Invoice& i) { return partyNameOf(i) == plusParty.name; }, plusSales.size()},
        {"drafts among the search's results",
         [&] { return sales.filterByStatus(InvoiceStatus::draft); },
         [&](const Invoice& i) {
             return partyNameOf(i) == plusParty.name && i.status == InvoiceStatus::draft;
         },
         plusSales.size() - 1},
        {"issued ones among them", [&] { return sales.filterByStatus(InvoiceStatus::issued); },
         [&](const Invoice& i) { return i.id == plusSales.front(); }, 1},
        {"its number typed in Persian digits",
         [&] { return sales.search(toPersianDigits(issuedNumber)); },
         [&](const Invoice& i) { return i.number == issuedNumber; }, 1},
        {"sold today", [&] { return sales.filterDateRange(today(), today()); },
         [&](const Invoice& i) {
             // The status and number filters are still in force here. Date, party and status
             // together single out the same one invoice.
             return i.date.date() == today() && partyNameOf(i) == plusParty.name &&
                    i.status == InvoiceStatus::issued;
         },
         1},
        {"every status, the search and the dates cleared",
         [&] {
             // The coroutine takes the controller as a parameter and captures nothing: the lambda
             // object is gone once the call returns, while parameters live on in the coroutine's
             // frame.
             return [](InvoiceListController& list) -> QCoro::Task<> {
                 co_await list.filterByStatus(std::nullopt);
                 co_await list.search(QString());
                 co_await list.filterDateRange(std::nullopt, std::nullopt);
             }(sales);
         },
         [&](const Invoice& i) { return i.type == InvoiceType::sales; }, 0},
        {"overdue only", [&] { return sales.filterOverdue(true); },
         [&](const Invoice& i) { return i.daysOverdue.has_value(); }, 0},
        {"a month back, overdue or not",
         [&] {
             // The dates are passed by value for the same reason, since the temporaries end with
             // the calling statement.
             return [](InvoiceListController& list, QDate from, QDate to) -> QCoro::Task<> {
                 // Switched off first, or the date window would show overdue sales only.
                 co_await list.filterOverdue(false);
                 co_await list.filterDateRange(from, to);
             }(sales, today().addDays(-60), today().addDays(-30));
         },
         [&](const Invoice& i) {
             // Both ends of the window count as inside.
             return i.date.date() >= today().addDays(-60) && i.date.date() <= today().addDays(-30);
         },
         0},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.name);
        syncAwait(c.apply());
        InvoiceListQuery query;
        query.status = sales.status();
        query.q = sales.query();
        query.from = sales.from();
        query.to = sales.to();
        query.overdueOnly = sales.overdueOnly();
        // Read without filters and narrowed here by the predicate, which gives the expected ids in
        // the server's order without using the filters under test.
        const std::vector<Invoice> everything = allInvoices(InvoiceListQuery{});
        std::vector<qint64> expected;
        for (const Invoice& invoice : everything)
            if (c.matches(invoice))
                expected.push_back(invoice.id);
        EXPECT_FALSE(expected.empty()) << "nothing for this filter to find";
        const std::vector<Invoice> listed = scrolledThrough(invoiceListControllerProvider);
        EXPECT_EQ(listedInvoiceIds(listed), expected);
        EXPECT_EQ(listedInvoiceIds(listed), listedInvoiceIds(allInvoices(query)));
        if (c.count != 0) {
            EXPECT_EQ(listed.size(), c.count);
        }
        // Rounds up to whole pages of 15, with one as the least: 16 rows give 30 / 15 = 2, a
        // single row gives 15 / 15 = 1.
        EXPECT_EQ(static_cast<std::size_t>(sales.page()),
                  std::max<std::size_t>(1, (listed.size() + 14) / 15));
    }
    EXPECT_TRUE(listedInvoiceHas(scrolledThrough(invoiceListControllerProvider), overdueSale));
}

TEST_F(InvoiceListsFlowTest, NewInvoicesReachTheListsThroughTheRefreshAndAfterASave)
{
    InvoiceListController& sales = program->read(invoiceListControllerProvider.notifier());
    loadedFrom(invoiceListControllerProvider);
    // The new sales below go to the plus party, so they match this search and are missing only
    // because the list has not been reloaded.
    syncAwait(sales.search(QStringLiteral("C+")));
    loadedFrom(purchaseListControllerProvider);

    // Made elsewhere (another device, say): the lists learn of it only when refreshed.
    const qint64 sale = draftOf(InvoiceType::sales, plusParty, 3);
    const qint64 bought = draftOf(InvoiceType::purchase, plusParty, 4);
    // Gives a reload, had one been started, the chance to show before the list is read.
    testing::processEvents();
    EXPECT_FALSE(listedInvoiceHas(loadedFrom(invoiceListControllerProvider).invoices, sale));

    const std::shared_ptr<ListFreshness> freshness = program->read(listFreshnessProvider);
    freshness->refreshLists();
    // The call above does not hand back a result to wait for, so the lists are polled. No next
    // page is asked for, so the new invoices must be among the rows the refresh itself loads.
    ASSERT_TRUE(driveUntil([&] {
        return listedInvoiceHas(loadedFrom(invoiceListControllerProvider).invoices, sale) &&
               listedInvoiceHas(loadedFrom(purchaseListControllerProvider).invoices, bought);
    })) << "the refresh did not reach both lists";
    EXPECT_EQ(sales.query(), QStringLiteral("C+")) << "a refresh keeps the filters";
    // The same object as before: a refresh reloads the controller in place, and references to it
    // stay usable.
    EXPECT_EQ(&program->read(invoiceListControllerProvider.notifier()), &sales);

    // A second refresh right after the first is skipped; once the gap has passed it runs.
    const qint64 later = draftOf(InvoiceType::sales, plusParty, 5);
    freshness->refreshLists();
    testing::processEvents(10);
    EXPECT_FALSE(listedInvoiceHas(loadedFrom(invoiceListControllerProvider).invoices, later));
    // A gap of exactly the minimum is already enough. Moving the clock spares the test a real
    // wait.
    clock.advance(ListFreshness::kMinimumGap);
    freshness->refreshLists();
    EXPECT_TRUE(driveUntil([&] {
        return listedInvoiceHas(loadedFrom(invoiceListControllerProvider).invoices, later);
    }));

    // A saved form replaces the lists' controllers: filters and pages start afresh.
    InvoiceFormController& form = openForm(invoiceFormControllerProvider);
    // The plain party's name does not match "C+", so the saved draft can only show up in the list
    // once the old search is gone.
    form.setParty(plainParty);
    form.addLine(flash, {.quantity = 2});
    const qint64 saved = syncAwait(form.saveDraft());
    ASSERT_TRUE(driveUntil([&] {
        return listedInvoiceHas(loadedFrom(invoiceListControllerProvider).invoices, saved);
    }));
    // Read again on purpose. The earlier reference belongs to the controller that the save
    // replaced and must not be used from here on.
    InvoiceListController& fresh = program->read(invoiceListControllerProvider.notifier());
    EXPECT_EQ(fresh.query(), std::nullopt);
    EXPECT_EQ(fresh.page(), 1);
}

} // namespace
} // namespace orvane
