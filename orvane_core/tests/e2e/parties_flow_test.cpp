// The party client against the stand-in server: searching, saving with the server's field
// errors, editing, activation and deletion, and a demo party's statement and insights.

#include "api/connection_status.h"
#include "parties/parties_providers.h"
#include "parties/party_repository.h"
#include "support/stand_in_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

namespace orvane {
namespace {

using testing::syncAwait;

// Reduces a listing to its ids, so tests can compare or look up parties whatever order the pages
// came in. An id listed twice collapses into one, so a comparison through this set says nothing
// about duplicates.
std::set<qint64> partyIdsOf(const std::vector<Party>& parties)
{
    std::set<qint64> ids;
    for (const Party& party : parties)
        ids.insert(party.id);
    return ids;
}

// Sets the type and the name and leaves the other fields at PartyDraft's defaults. Tests that need
// more assign it on the returned draft, and two drafts with the same name and type start out
// equal.
PartyDraft partyDraftNamed(const QString& name, PartyType type = PartyType::customer)
{
    PartyDraft draft;
    draft.type = type;
    draft.name = name;
    return draft;
}

class PartiesFlowTest : public testing::StandInFixture
{
protected:
    // Runs while the fixture object is being constructed: after the base's constructor, before any
    // SetUp and before the test body. GoogleTest builds a new fixture object for each test, so
    // every test here signs in afresh with its own container.
    std::unique_ptr<ProviderContainer> program = signedInTo(testing::kDemoShop);

    PartyRepository& parties() { return *program->read(partyRepositoryProvider); }

    // Every page of a listing.
    std::vector<Party> allParties(PartyListRequest request = {})
    {
        // The request is taken by value, so turning its pages leaves the caller's copy alone, and
        // the loop starts from page 1 whatever page the caller had set. Filters and search text
        // stay the same from page to page.
        std::vector<Party> found;
        for (request.page = 1;; ++request.page) {
            PartyPage page = syncAwait(parties().listParties(request));
            found.insert(found.end(), page.data.begin(), page.data.end());
            // Checked after the page has been added, so the last page is part of the result. The
            // limit keeps a listing that goes on reporting more from looping for ever: page 50
            // still goes on, page 51 is the last one read.
            if (!page.hasMore || request.page > 50)
                return found;
        }
    }

    // For tests that need just the stored party; any warnings in the save's result are dropped. A
    // refused save throws out of syncAwait and so out of here.
    Party saved(const PartyDraft& draft) { return syncAwait(parties().saveParty(draft)).party; }
};

// Stores two names that differ in the plus alone, then searches for "C+". A plus left unescaped in
// a query string is commonly read as a space, and "C " occurs in the second name but not in the
// first, so that mistake would show as the wrong party or none.
TEST_F(PartiesFlowTest, ASearchTextWithAPlusReachesTheServerAsAPlus)
{
    const qint64 plus = saved(partyDraftNamed(QStringLiteral("تعمیرگاه C+ مرکزی"))).id;
    const qint64 plain = saved(partyDraftNamed(QStringLiteral("تعمیرگاه C مرکزی"))).id;
    // Two separate records are needed: if both saves had ended in one party, finding it would not
    // tell the two texts apart.
    ASSERT_NE(plus, plain);

    struct SearchCase
    {
        const char* name;
        std::function<std::vector<Party>()> search;
    };
    const QString text = QStringLiteral("C+");
    // Three ways of handing over the same text. Each is wrapped in a function so that its requests
    // run inside the loop, under the trace that names the case.
    const std::vector<SearchCase> cases{
        {"the filters' text",
         [&] {
             PartyListRequest request;
             // The blanks around the text are part of the case: the match has to be the same as
             // for the bare "C+".
             request.filters.query = QStringLiteral("  C+ ");
             return allParties(request);
         }},
        {"the request's own text",
         [&] {
             PartyListRequest request;
             request.q = text;
             return allParties(request);
         }},
        {"the pickers' search", [&] { return syncAwait(parties().searchParties(text)); }},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Compares the whole set, so the case fails when the plus party is missing and also when
        // the plain one, or any demo party, comes along with it.
        EXPECT_EQ(partyIdsOf(c.search()), std::set<qint64>{plus});
    }
}

// Sends three drafts that have to be refused, checks which fields each refusal names, and then
// checks that the listing is as it was before.
TEST_F(PartiesFlowTest, ARefusedSaveCarriesTheServersFieldMessages)
{
    // Taken before the refused saves, as the reference for the comparison at the end. It also
    // supplies a national id that is already in use and the id of a party to update.
    const std::vector<Party> listed = allParties();
    const auto withNationalId = std::find_if(
        listed.begin(), listed.end(), [](const Party& p) { return p.nationalId.has_value(); });
    // Has to stop the test on failure, because the iterator is dereferenced below to copy the id.
    ASSERT_NE(withNationalId, listed.end()) << "no demo party has a national id";

    // Two bad fields in one draft, so that the refusal has to report both together and in a fixed
    // order.
    PartyDraft malformed = partyDraftNamed(QStringLiteral("شرکت آزمایشی"));
    malformed.nationalId = QStringLiteral("123");
    malformed.postalCode = QStringLiteral("12-34");
    PartyDraft taken = partyDraftNamed(QStringLiteral("شرکت تکراری"));
    taken.nationalId = withNationalId->nationalId;
    // Blanks alone count as no name, although the string itself is not empty.
    const PartyDraft nameless = partyDraftNamed(QStringLiteral("   "));

    struct RefusalCase
    {
        const char* name;
        PartyDraft draft;
        // Without an id saveParty creates a party; with one it updates that party. The nameless
        // case uses an update, so a refusal that still wrote something would damage an existing
        // record.
        std::optional<qint64> id;
        std::vector<QString> fields; // in the server's order
    };
    const std::vector<RefusalCase> cases{
        {"malformed numbers",
         malformed,
         std::nullopt,
         {QStringLiteral("national_id"), QStringLiteral("postal_code")}},
        {"a national id on file", taken, std::nullopt, {QStringLiteral("national_id")}},
        {"no name, on an update", nameless, listed.front().id, {QStringLiteral("name")}},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            syncAwait(parties().saveParty(c.draft, c.id));
            // ADD_FAILURE records the failure and goes on, so the other cases still run. An
            // exception of another type is not caught here; it ends the test as a failure.
            ADD_FAILURE() << "the save went through";
        } catch (const PartyValidationException& error) {
            // Collected into a vector and not a set, so a missing field, an extra one and a
            // changed order all fail the comparison.
            std::vector<QString> fields;
            for (const auto& [field, text] : error.fieldErrors()) {
                fields.push_back(field);
                EXPECT_FALSE(text.isEmpty()) << field.toStdString();
            }
            EXPECT_EQ(fields, c.fields);
            EXPECT_EQ(error.message(), error.fieldErrors().front().second)
                << "the message is the first field's text";
        }
    }
    // Compares full parties and their order, not just ids, so an added party and a half-applied
    // update of the first one would both show.
    EXPECT_EQ(allParties(), listed) << "a refused save changed the list";
}

// Takes one party through its whole life: created with many fields, matched by a look-alike,
// edited, switched off and on, and deleted. The steps depend on each other, as each starts from
// what the one before left on the server.
TEST_F(PartiesFlowTest, APartyIsSavedEditedDeactivatedAndDeleted)
{
    PartyDraft draft = partyDraftNamed(QStringLiteral("بازرگانی نمونه"), PartyType::both);
    draft.nationalId = QStringLiteral("10320654789");
    draft.personKind = QStringLiteral("legal");
    draft.phone = QStringLiteral("02155667788");
    draft.address = QStringLiteral("تهران، خیابان آزادی");
    draft.creditLimit = 50'000'000;
    const PartySaveResult created = syncAwait(parties().saveParty(draft));
    EXPECT_TRUE(created.warnings.empty());
    // Refers into `created`, which lives to the end of the test. It stays the party as first
    // saved; the later edits do not reach it, so from the editing step on just its id is used and
    // the current state is read again.
    const Party& party = created.party;
    EXPECT_EQ(party.type, PartyType::both);
    EXPECT_EQ(party.name, draft.name);
    EXPECT_EQ(party.nationalId, draft.nationalId);
    EXPECT_EQ(party.personKind, draft.personKind);
    EXPECT_EQ(party.address, draft.address);
    EXPECT_EQ(party.creditLimit, draft.creditLimit);
    EXPECT_TRUE(party.isActive);
    EXPECT_EQ(party.outstandingBalance, 0);
    // The answer to the save and a separate read have to agree in full, so the fields checked
    // above are also what the server kept.
    EXPECT_EQ(syncAwait(parties().getParty(party.id)), party);

    // A look-alike is saved, with a warning that names the first.
    const Party quick = syncAwait(
        parties().createParty(QStringLiteral("فروشنده سریع"), PartyType::supplier, draft.phone));
    EXPECT_EQ(quick.type, PartyType::supplier);
    // The twin shares nothing but the name: its type is customer where the first is both, and it
    // has no phone or national id. The name alone must be enough for the warning.
    const PartySaveResult twin = syncAwait(parties().saveParty(partyDraftNamed(draft.name)));
    // Stops the test when there is no warning, since the checks below look inside the first one.
    ASSERT_FALSE(twin.warnings.empty());
    EXPECT_NE(std::find(twin.warnings.front().partyIds.begin(),
                        twin.warnings.front().partyIds.end(), party.id),
              twin.warnings.front().partyIds.end());

    // Every key is sent: one left empty is cleared.
    PartyDraft edited = draft;
    edited.phone = QStringLiteral("09121112233");
    // An empty optional here means "remove the value". If the client left empty fields out of the
    // update, the old address and limit would survive and the rereading below would show them.
    edited.address.reset();
    edited.creditLimit.reset();
    const PartySaveResult updated = syncAwait(parties().saveParty(edited, party.id));
    EXPECT_EQ(updated.party.id, party.id);
    // Read again and not taken from the update's answer, so the checks cover what was stored.
    const Party reread = syncAwait(parties().getParty(party.id));
    EXPECT_EQ(reread.phone, edited.phone);
    EXPECT_EQ(reread.address, std::nullopt);
    EXPECT_EQ(reread.creditLimit, std::nullopt);
    // The edited draft began as a copy of the first, so it carried the national id again. A draft
    // holding just the changed fields would not do for an update.
    EXPECT_EQ(reread.nationalId, draft.nationalId);

    const Party inactive = syncAwait(parties().setPartyActive(party.id, false));
    EXPECT_FALSE(inactive.isActive);
    PartyListRequest onlyInactive;
    onlyInactive.filters.active = PartyActiveFilter::inactive;
    // Deactivating moves the party between listings without removing it: it turns up under the
    // inactive filter and drops out of the default one.
    EXPECT_TRUE(partyIdsOf(allParties(onlyInactive)).contains(party.id));
    EXPECT_FALSE(partyIdsOf(allParties()).contains(party.id)) << "the default lists active ones";
    EXPECT_TRUE(syncAwait(parties().setPartyActive(party.id, true)).isActive);

    syncAwait(parties().deleteParty(party.id));
    PartyListRequest everyone;
    // With the default filter a missing party could simply be inactive. Asking for all of them
    // makes its absence mean that it is gone.
    everyone.filters.active = PartyActiveFilter::all;
    EXPECT_FALSE(partyIdsOf(allParties(everyone)).contains(party.id));
    try {
        syncAwait(parties().getParty(party.id));
        ADD_FAILURE() << "a deleted party is still found";
    } catch (const InvoicingException& error) {
        // The error has to carry a text of its own, not the generic fallback.
        EXPECT_NE(error.message(), genericFallbackText());
    }
}

// Tries to delete a party with a balance and expects an error without field messages, with the
// party left as it was.
TEST_F(PartiesFlowTest, ARefusalWithoutFieldErrorsIsAPlainInvoicingError)
{
    // A party with invoices is kept; the refusal is a 422 with a message only.
    std::optional<Party> withInvoices;
    // A party without a balance, or with zero, is passed over. The loop does not stop at the first
    // match, so the last one is kept; any of them would serve.
    for (const Party& party : allParties())
        if (party.outstandingBalance && *party.outstandingBalance != 0)
            withInvoices = party;
    ASSERT_TRUE(withInvoices);
    // Handlers are tried in order and the first that fits wins, so the one for field errors has to
    // stand before the general one to catch the wrong kind of refusal.
    try {
        syncAwait(parties().deleteParty(withInvoices->id));
        ADD_FAILURE() << "a party with invoices was deleted";
    } catch (const PartyValidationException&) {
        ADD_FAILURE() << "no field errors were sent";
    } catch (const InvoicingException& error) {
        EXPECT_NE(error.message(), genericFallbackText());
    }
    EXPECT_EQ(syncAwait(parties().getParty(withInvoices->id)), *withInvoices);
}

// Adds up each debtor's statement row by row and compares the result with the statement's own
// totals and with the balance on the party.
TEST_F(PartiesFlowTest, TheStatementAddsUpToTheBalance)
{
    PartyListRequest debtors;
    debtors.filters.balance = PartyBalanceFilter::debtor;
    const std::vector<Party> owing = allParties(debtors);
    ASSERT_FALSE(owing.empty());
    for (const Party& party : owing) {
        SCOPED_TRACE(party.name.toStdString());
        // A missing balance counts as 0 and fails here, which also keeps the later dereference of
        // the balance from meeting an empty optional.
        ASSERT_GT(party.outstandingBalance.value_or(0), 0) << "the balance filter let it through";

        std::vector<PartyStatementRow> rows;
        PartyStatementPage page;
        // The page is declared outside the loop because the condition reads hasMore from the page
        // fetched last. Before the first request there is none, so number == 1 lets that one
        // through. Reaching page 50 fails the test.
        for (int number = 1; number == 1 || page.hasMore; ++number) {
            page = syncAwait(parties().getStatement(party.id, std::nullopt, std::nullopt, number));
            rows.insert(rows.end(), page.rows.begin(), page.rows.end());
            ASSERT_LT(number, 50);
        }
        ASSERT_FALSE(rows.empty());
        // Starts from the opening balance of the last page read but runs over the rows of all
        // pages, so each page has to report the opening of the whole statement, not of its own
        // first row. With an opening of 0, a debit of 500 and then a credit of 200 must show 500
        // and 300, and the closing balance must be 300.
        qint64 running = page.openingBalance;
        for (const PartyStatementRow& row : rows) {
            running += row.debit - row.credit;
            EXPECT_EQ(row.runningBalance, running)
                << row.description.value_or(QString()).toStdString();
            EXPECT_TRUE(row.date.isValid());
        }
        EXPECT_EQ(page.closingBalance, running);
        EXPECT_EQ(page.closingBalance, *party.outstandingBalance)
            << "the statement and the party disagree on what is owed";

        // A range from the first row's day on keeps the same end and carries nothing in.
        const QDate first = rows.front().date.date();
        const PartyStatementPage ranged =
            syncAwait(parties().getStatement(party.id, first, QDate::currentDate()));
        for (const PartyStatementRow& row : ranged.rows)
            EXPECT_GE(row.date.date(), first);
        // No row lies before the chosen first day, so the range has nothing to add to its opening
        // balance and must start from the same figure as the full statement.
        EXPECT_EQ(ranged.openingBalance, page.openingBalance);
    }
}

// Finds a customer who owes and has sales, then reads the insights for four periods and checks
// what must hold in each.
TEST_F(PartiesFlowTest, InsightsReadForEveryPeriod)
{
    PartyListRequest customers;
    customers.filters.type = PartyType::customer;
    customers.filters.balance = PartyBalanceFilter::debtor;
    std::optional<Party> customer;
    for (const Party& party : allParties(customers)) {
        const PartyInsights everything =
            syncAwait(parties().getInsights(party.id, PartyInsightsPeriod::all));
        // The summary may be absent, and owing something does not by itself prove an invoice, so
        // both are checked before a customer is picked.
        if (everything.summary && everything.summary->invoicesCount > 0) {
            EXPECT_GT(everything.summary->revenue, 0);
            customer = party;
            break;
        }
    }
    ASSERT_TRUE(customer) << "no owing customer has sales";

    for (const PartyInsightsPeriod period :
         {PartyInsightsPeriod::all, PartyInsightsPeriod::sevenDays, PartyInsightsPeriod::month,
          PartyInsightsPeriod::fiscalYear}) {
        SCOPED_TRACE(toWire(period).toStdString());
        const PartyInsights insights = syncAwait(parties().getInsights(customer->id, period));
        EXPECT_TRUE(insights.isCustomer);
        EXPECT_FALSE(insights.limitedAccess) << "the owner may see reports";
        EXPECT_FALSE(insights.isEmpty());
        // The credit figures are compared with the same party in every round: they do not depend
        // on the period.
        EXPECT_EQ(insights.credit.limit, customer->creditLimit);
        EXPECT_EQ(insights.credit.used, *customer->outstandingBalance);
        ASSERT_TRUE(insights.relationship);
        // The relationship must count invoices whichever period is asked for, while the summary
        // below may count none, as a short period can pass without a sale.
        EXPECT_GT(insights.relationship->invoicesCount, 0);
        ASSERT_TRUE(insights.summary);
        EXPECT_GE(insights.summary->invoicesCount, 0);
    }
}

// Every party of a demo business, read the way the party screens read it.
class PartyDemoRecordsTest : public testing::StandInFixture,
                             public ::testing::WithParamInterface<QString>
{
};

// Runs once for each business in the list at the end, and reads each party in four ways that have
// to agree: from the listing, by id, through its statement and through its insights.
TEST_P(PartyDemoRecordsTest, EveryPartyItsStatementAndItsInsightsRead)
{
    // Local to the test, unlike in the fixture above, because the business comes from the test's
    // parameter.
    auto program = signedInTo(GetParam());
    PartyRepository& repository = *program->read(partyRepositoryProvider);
    PartyListRequest everyone;
    everyone.filters.active = PartyActiveFilter::all;
    std::vector<Party> found;
    // The request's own page number is the loop counter, so at most 49 pages are read. The filter
    // includes inactive parties.
    for (everyone.page = 1; everyone.page < 50; ++everyone.page) {
        const PartyPage page = syncAwait(repository.listParties(everyone));
        found.insert(found.end(), page.data.begin(), page.data.end());
        if (!page.hasMore)
            break;
    }
    ASSERT_FALSE(found.empty());

    for (const Party& party : found) {
        SCOPED_TRACE(party.name.toStdString());
        EXPECT_EQ(syncAwait(repository.getParty(party.id)), party);
        EXPECT_NE(party.type, PartyType::unknown);
        // The balance is dereferenced below for the breakdown and the statement, so a party
        // without one ends the test here.
        ASSERT_TRUE(party.outstandingBalance);
        // The breakdown is optional. Where it is present, a receivable of 700 and a payable of 200
        // must give a balance of 500; a larger payable gives a negative one.
        if (party.balanceBreakdown) {
            EXPECT_EQ(party.balanceBreakdown->receivable - party.balanceBreakdown->payable,
                      *party.outstandingBalance);
        }
        // Each page replaces the one before, because just the closing balance of the last page is
        // wanted. It has to match for creditors and settled parties too, not just for debtors.
        PartyStatementPage statement;
        for (int page = 1; page < 50; ++page) {
            statement =
                syncAwait(repository.getStatement(party.id, std::nullopt, std::nullopt, page));
            if (!statement.hasMore)
                break;
        }
        EXPECT_EQ(statement.closingBalance, *party.outstandingBalance);
        for (const PartyInsightsPeriod period :
             {PartyInsightsPeriod::all, PartyInsightsPeriod::sevenDays, PartyInsightsPeriod::month,
              PartyInsightsPeriod::fiscalYear}) {
            const PartyInsights insights = syncAwait(repository.getInsights(party.id, period));
            // A party that is both counts as a customer; a plain supplier does not, yet its
            // insights must still be readable.
            EXPECT_EQ(insights.isCustomer,
                      party.type == PartyType::customer || party.type == PartyType::both);
            EXPECT_EQ(insights.credit.limit, party.creditLimit);
        }
    }
}

// GoogleTest allows just ASCII letters, digits and underscores in a parameter's name, so the
// function below gives each business a short one of its own.
INSTANTIATE_TEST_SUITE_P(DemoBusinesses, PartyDemoRecordsTest,
                         ::testing::Values(testing::kDemoShop, testing::kDemoMarket),
                         [](const auto& info) {
                             // Whatever is not the shop is named "market". A third business would
                             // need its own branch, as GoogleTest rejects duplicate names.
                             return info.param == testing::kDemoShop ? std::string("shop")
                                                                     : std::string("market");
                         });

} // namespace
} // namespace orvane
