/*
 * Exercises the chart of accounts from JSON up to the controller's state. The first tests read
 * accounts, labels and bootstrap options straight from values. The later ones run the repository
 * and controller against a scripted server: an answer is queued, a call is made, and then the
 * request sent, the exception text or the resulting state is compared. An answer has to be queued
 * before the call that will ask for it.
 */
#include "accounting/accounting_providers.h"
#include "accounting/accounting_test_support.h"
#include "accounting/chart_of_accounts_controller.h"
#include "accounting/chart_of_accounts_exception.h"
#include "accounting/chart_of_accounts_repository.h"
#include "api/json_read.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::dataAnswer;
using testing::driveUntil;
using testing::FailureAnswerCase;
using testing::syncAwait;
using testing::TestResponse;

// Builds a valid account that the tests then spoil one key at a time. The code follows the id, so
// id 12 gives 1-1-12, and a missing parent is written as an explicit null.
Json accountJson(qint64 id, std::optional<qint64> parent = std::nullopt,
                 const char* level = "detail", const char* type = "asset")
{
    return Json{{"id", id},
                {"parent_id", parent ? Json(*parent) : Json(nullptr)},
                {"level", level},
                {"type", type},
                {"code", "1-1-" + std::to_string(id)},
                {"name", "صندوق"},
                {"name_en", "Cash"},
                {"normal_balance", "debit"},
                {"is_postable", true},
                {"is_active", true},
                {"currency", "IRR"}};
}

TEST(AccountReadTest, EveryFieldAndTheUnknownMembers)
{
    const Account account = Account::fromJson(accountJson(12, 4, "sub", "liability"));
    EXPECT_EQ(account.id, 12);
    EXPECT_EQ(account.parentId, 4);
    EXPECT_EQ(account.level, AccountLevel::sub);
    EXPECT_EQ(account.type, AccountType::liability);
    EXPECT_EQ(account.code, QStringLiteral("1-1-12"));
    EXPECT_EQ(account.nameEn, QStringLiteral("Cash"));
    EXPECT_EQ(account.normalBalance, NormalBalance::debit);
    EXPECT_TRUE(account.isPostable);
    EXPECT_EQ(account.currency, QStringLiteral("IRR"));

    // Neither word is a wire value: Detail differs from detail by its capital, and income is not
    // the name used for revenue. Both are read as unknown instead of failing the whole account.
    const Account odd = Account::fromJson(accountJson(1, std::nullopt, "Detail", "income"));
    EXPECT_EQ(odd.parentId, std::nullopt);
    EXPECT_EQ(odd.level, AccountLevel::unknown) << "matching is case-sensitive";
    EXPECT_EQ(odd.type, AccountType::unknown);
    EXPECT_EQ(accountLevelLabel(odd.level), QStringLiteral("نامشخص"));
    EXPECT_EQ(accountTypeLabel(odd.type), QStringLiteral("نامشخص"));

    // These two keys may be absent altogether, unlike the required ones in the next test. Without
    // name_en the account differs from the otherwise equal one that has Cash there, so equality
    // takes the English name into account.
    Json withoutName = accountJson(2);
    withoutName.erase("name_en");
    withoutName.erase("parent_id");
    EXPECT_EQ(Account::fromJson(withoutName).nameEn, std::nullopt);
    EXPECT_NE(Account::fromJson(withoutName), Account::fromJson(accountJson(2)));
    EXPECT_EQ(qHash(Account::fromJson(accountJson(2))), qHash(Account::fromJson(accountJson(2))));
}

TEST(AccountReadTest, StrictAboutEveryRequiredKeyAndEveryType)
{
    // A null value already means that the key is removed, so a key that is present but null needs
    // its own flag. When setNull is true the value is ignored. The number 12.0 is refused as an id
    // although it is whole, and 1 does not pass for true.
    const struct
    {
        const char* key;
        Json value; // null removes the key
        bool setNull = false;
    } cases[] = {
        {"id", nullptr},
        {"id", "12"},
        {"id", 12.0},
        {"parent_id", "4"},
        {"level", nullptr},
        {"level", 2},
        {"type", nullptr},
        {"code", 11},
        {"name", nullptr, true},
        {"name_en", 5},
        {"normal_balance", nullptr},
        {"is_postable", "true"},
        {"is_active", 1},
        {"currency", nullptr, true},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh valid account, so the one altered key is the sole reason
        // for the exception.
        Json json = accountJson(3);
        if (c.setNull)
            json[c.key] = nullptr;
        else if (c.value.is_null())
            json.erase(c.key);
        else
            json[c.key] = c.value;
        EXPECT_THROW(Account::fromJson(json), MalformedAnswer)
            << c.key << " " << (c.setNull ? "null" : c.value.dump());
    }
    EXPECT_THROW(Account::fromJson(Json::array()), MalformedAnswer);
}

TEST(AccountLabelTest, LevelsTypesAndTheLevelOfANewAccount)
{
    // The child column is the level proposed for an account created under this one. It steps down
    // group, general, sub, detail and stays at detail, which is also the result below a parent of
    // unknown level.
    const struct
    {
        AccountLevel level;
        const char* wire;
        QString label;
        AccountLevel child;
    } levels[] = {
        {AccountLevel::group, "group", QStringLiteral("گروه"), AccountLevel::general},
        {AccountLevel::general, "general", QStringLiteral("کل"), AccountLevel::sub},
        {AccountLevel::sub, "sub", QStringLiteral("معین"), AccountLevel::detail},
        {AccountLevel::detail, "detail", QStringLiteral("تفصیلی"), AccountLevel::detail},
        {AccountLevel::unknown, "unknown", QStringLiteral("نامشخص"), AccountLevel::detail},
    };
    for (const auto& c : levels) {
        EXPECT_EQ(fromWire<AccountLevel>(QString::fromLatin1(c.wire)), c.level) << c.wire;
        EXPECT_EQ(toWire(c.level), QLatin1String(c.wire));
        EXPECT_EQ(accountLevelLabel(c.level), c.label) << c.wire;
        EXPECT_EQ(levelForNewAccount(c.level), c.child) << c.wire;
    }
    // With no parent the new account is top-level and therefore a group.
    EXPECT_EQ(levelForNewAccount(std::nullopt), AccountLevel::group);

    const struct
    {
        AccountType type;
        const char* wire;
        QString label;
    } types[] = {
        {AccountType::asset, "asset", QStringLiteral("دارایی")},
        {AccountType::liability, "liability", QStringLiteral("بدهی")},
        {AccountType::equity, "equity", QStringLiteral("حقوق صاحبان سهام")},
        {AccountType::revenue, "revenue", QStringLiteral("درآمد")},
        {AccountType::expense, "expense", QStringLiteral("هزینه")},
    };
    for (const auto& c : types) {
        EXPECT_EQ(fromWire<AccountType>(QString::fromLatin1(c.wire)), c.type) << c.wire;
        EXPECT_EQ(toWire(c.type), QLatin1String(c.wire));
        EXPECT_EQ(accountTypeLabel(c.type), c.label) << c.wire;
    }
}

// An unrecognised category keeps its place in the list as unknown, so bakery in second position
// neither shifts nor drops computer_store. An entry that is not text, such as 3, rejects the whole
// answer, as does a missing key or a plain string in place of the list.
TEST(BootstrapOptionsReadTest, CategoriesInOrderAndTheSeededFlag)
{
    const auto options = ChartOfAccountsBootstrapOptions::fromJson(Json{
        {"categories", {"supermarket", "bakery", "computer_store"}}, {"already_seeded", true}});
    EXPECT_EQ(options.categories, (std::vector<BusinessCategory>{BusinessCategory::supermarket,
                                                                 BusinessCategory::unknown,
                                                                 BusinessCategory::computerStore}));
    EXPECT_TRUE(options.alreadySeeded);
    for (const Json& bad : {Json{{"categories", Json::array()}}, Json{{"already_seeded", false}},
                            Json{{"categories", {"supermarket", 3}}, {"already_seeded", false}},
                            Json{{"categories", "supermarket"}, {"already_seeded", false}}})
        EXPECT_THROW(ChartOfAccountsBootstrapOptions::fromJson(bad), MalformedAnswer) << bad.dump();
}

// Repository, controller and state are looked up in the container at each call, so a test works on
// the same provider instances that the listener in openLoadedChart watches.
class ChartClientTest : public testing::ScriptedClientFixture
{
protected:
    ChartOfAccountsRepository& repository()
    {
        return *container->read(chartOfAccountsRepositoryProvider);
    }
    ChartOfAccountsController& controller()
    {
        return container->read(chartOfAccountsControllerProvider.notifier());
    }
    // Returned by value, so a state saved before an action can be compared with the one after it.
    ChartOfAccountsState state() { return container->read(chartOfAccountsControllerProvider); }

    // Signed in, the chart page open and its first load done with one account.
    void openLoadedChart()
    {
        // Queued before the sign-in and the listener, so the first load finds its answer waiting.
        script->add("GET", "/api/accounts", dataAnswer(Json::array({accountJson(1)})));
        signInTo(9);
        m_screen = container->listen(chartOfAccountsControllerProvider,
                                     [this](auto&&, auto& next) { seen.push_back(next); });
        // A failed assertion here leaves this helper alone; the calling test still goes on.
        ASSERT_TRUE(
            driveUntil([&] { return std::holds_alternative<ChartOfAccountsLoaded>(state()); }));
    }

    // Collects the states handed to the listener, including those of the first load. A test that
    // counts transitions clears it first.
    std::vector<ChartOfAccountsState> seen;

private:
    Subscription m_screen;
};

// Bodies are compared as text, so the order of keys matters as well as which keys are present. A
// value that was not given is left out, with one exception: a top-level account sends its null
// parent explicitly.
TEST_F(ChartClientTest, WritesSendTheirExactBodies)
{
    const struct
    {
        const char* name;
        std::function<void(ChartOfAccountsRepository&)> call;
        std::string method, path, body;
    } cases[] = {
        {"a top-level account names its type and a null parent",
         [](auto& r) {
             syncAwait(r.createAccount(QStringLiteral("6"), QStringLiteral("هزینه‌ها"),
                                       std::nullopt, std::nullopt, AccountType::expense));
         },
         "POST", "/api/accounts",
         R"({"parent_id":null,"type":"expense","code":"6","name":"هزینه‌ها"})"},
        {"a child names its parent and no type",
         [](auto& r) {
             syncAwait(r.createAccount(QStringLiteral("1-1-5"), QStringLiteral("بانک"),
                                       QStringLiteral("Bank"), 4, std::nullopt));
         },
         "POST", "/api/accounts",
         R"({"parent_id":4,"code":"1-1-5","name":"بانک","name_en":"Bank"})"},
        {"an update of nothing still sends an object",
         [](auto& r) {
             syncAwait(r.updateAccount(8, std::nullopt, std::nullopt, std::nullopt, std::nullopt));
         },
         "PATCH", "/api/accounts/8", "{}"},
        {"an update sends what it is given, an empty English name too",
         [](auto& r) {
             // The arguments are code, active flag, name and English name, an order that differs
             // from the keys in the body. The empty QString counts as a given value and is sent as
             // an empty string, whereas std::nullopt would omit name_en.
             syncAwait(
                 r.updateAccount(8, QStringLiteral("2"), false, QStringLiteral("بدهی"), QString()));
         },
         "PATCH", "/api/accounts/8",
         R"({"code":"2","name":"بدهی","name_en":"","is_active":false})"},
        {"a bootstrap without anything",
         [](auto& r) { syncAwait(r.bootstrapAccounts(std::nullopt, std::nullopt)); }, "POST",
         "/api/accounts/bootstrap", "{}"},
        {"a bootstrap with both",
         [](auto& r) {
             syncAwait(r.bootstrapAccounts(BusinessCategory::gameStore, QDate(2025, 3, 21)));
         },
         "POST", "/api/accounts/bootstrap",
         R"({"business_category":"game_store","fiscal_year_start_date":"2025-03-21"})"},
    };
    for (const auto& c : cases) {
        // The bootstrap is answered with a list of accounts, the other writes with a single one,
        // so the scripted answer has to match the shape each call reads.
        const bool list = c.path == "/api/accounts/bootstrap";
        script->add(c.method, c.path,
                    dataAnswer(list ? Json::array({accountJson(1)}) : accountJson(1)));
        const int before = server.requestCount();
        c.call(repository());
        // Exactly one request per write. Stopping here on a mismatch keeps the checks below from
        // looking at the request of an earlier case.
        ASSERT_EQ(server.requestCount(), before + 1) << c.name;
        const auto request = server.requests().back();
        EXPECT_EQ(request.method, c.method) << c.name;
        EXPECT_EQ(request.path, c.path) << c.name;
        EXPECT_EQ(request.body, c.body) << c.name;
        // Only the presence of the key is checked, for PATCH as well as POST.
        EXPECT_FALSE(request.header("Idempotency-Key").empty()) << c.name << ": the chain's key";
    }
}

class ChartErrorTest : public ChartClientTest,
                       public ::testing::WithParamInterface<FailureAnswerCase>
{
};

// The exception's text comes from the message field when that is a string; the errors object
// beside it is not shown. A missing, null or numeric message, a body that is no object and a body
// that is no JSON each lead to the generic text, whatever the status.
TEST_P(ChartErrorTest, OnlyATextMessageIsShown)
{
    script->add("DELETE", "/api/accounts/3", TestResponse(GetParam().status, GetParam().body));
    EXPECT_EQ(
        outcomeOf<ChartOfAccountsException>([&] { syncAwait(repository().deleteAccount(3)); }),
        GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, ChartErrorTest,
    ::testing::Values(
        FailureAnswerCase{"TextMessage", 422,
                          R"({"message":"حساب گردش دارد.","errors":{"id":["x"]}})",
                          QStringLiteral("حساب گردش دارد.")},
        FailureAnswerCase{"NoMessage", 422, R"({"errors":{"id":["x"]}})", genericFallbackText()},
        FailureAnswerCase{"NullMessage", 422, R"({"message":null})", genericFallbackText()},
        FailureAnswerCase{"NumberMessage", 422, R"({"message":5})", genericFallbackText()},
        FailureAnswerCase{"NotAnObject", 500, R"(["down"])", genericFallbackText()},
        FailureAnswerCase{"NotJson", 502, "Bad gateway", genericFallbackText()}),
    [](const auto& info) { return std::string(info.param.name); });

// A request that gets no answer has its own text, distinct from the generic one used for answers
// that cannot be read.
TEST_F(ChartClientTest, NoAnswerGivesTheConnectionText)
{
    EXPECT_EQ(messageWhenNobodyAnswers<ChartOfAccountsException>([this] {
                  return container->read(chartOfAccountsRepositoryProvider)->listAccounts();
              }),
              connectionFallbackText());
}

// The controller passes the repository's exception on to its caller and keeps the chart as it was,
// so a refused delete does not take the loaded accounts off the screen.
TEST_F(ChartClientTest, AFailedWriteLeavesTheChartAndDoesNotReload)
{
    openLoadedChart();
    const ChartOfAccountsState before = state();
    script->add("DELETE", "/api/accounts/1", TestResponse(422, R"({"message":"گردش دارد."})"));
    EXPECT_EQ(
        outcomeOf<ChartOfAccountsException>([&] { syncAwait(controller().deleteAccount(1)); }),
        QStringLiteral("گردش دارد."));
    // Gives a reload that was merely queued the chance to run, so that the count below would
    // reveal it. The two requests are the first load and the delete; a reload would make three.
    testing::processEvents();
    EXPECT_EQ(state(), before);
    EXPECT_EQ(server.requestCount(), 2);
}

// The update's task finishes after the reload that follows it, which is why the states can be
// inspected as soon as syncAwait returns.
TEST_F(ChartClientTest, AWriteReloadsThroughLoading)
{
    openLoadedChart();
    script->add("PATCH", "/api/accounts/1", dataAnswer(accountJson(1)));
    // The reload is answered with one account more than before, so two accounts in the final state
    // prove that the list was read again and not patched from the PATCH answer.
    script->add("GET", "/api/accounts",
                dataAnswer(Json::array({accountJson(1), accountJson(2, 1)})));
    // Drops the states of the first load, leaving exactly the loading and loaded pair of the
    // reload to be counted.
    seen.clear();
    syncAwait(
        controller().updateAccount(1, std::nullopt, std::nullopt, std::nullopt, std::nullopt));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<ChartOfAccountsLoading>(seen[0]));
    ASSERT_TRUE(std::holds_alternative<ChartOfAccountsLoaded>(seen[1]));
    EXPECT_EQ(std::get<ChartOfAccountsLoaded>(seen[1]).accounts.size(), 2u);
}

// Unlike a write, a failed reload does not throw: its text ends up in the error state, which
// replaces the loaded chart.
TEST_F(ChartClientTest, AFailedLoadShowsTheMessageAndAnUnreadableOneTheGenericText)
{
    openLoadedChart();
    script->add("GET", "/api/accounts", TestResponse(403, R"({"message":"دسترسی ندارید."})"));
    syncAwait(controller().reload());
    EXPECT_EQ(state(),
              ChartOfAccountsState(ChartOfAccountsError{QStringLiteral("دسترسی ندارید.")}));

    // The answer arrives successfully but holds text where a boolean belongs. One unreadable
    // account fails the entire list, and the user sees the generic text instead of a parsing
    // detail.
    Json broken = accountJson(5);
    broken["is_postable"] = "yes";
    script->add("GET", "/api/accounts", dataAnswer(Json::array({broken})));
    syncAwait(controller().reload());
    EXPECT_EQ(state(), ChartOfAccountsState(ChartOfAccountsError{genericFallbackText()}));
}

} // namespace
} // namespace orvane
