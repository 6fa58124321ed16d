/*
 * Covers the accounting tools from two sides. The read tests build JSON by hand and check how
 * journal pages and income statements are parsed, and what a new journal line writes. The client
 * tests send real requests to a scripted server and check the query, header and body that arrive.
 * The JSON helpers build valid answers, and a test then damages one key at a time, so a failure
 * points to that key alone.
 */
#include "accounting/accounting_providers.h"
#include "accounting/accounting_test_support.h"
#include "accounting/accounting_tools_exception.h"
#include "accounting/accounting_tools_repository.h"
#include "api/json_read.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::dataAnswer;
using testing::FailureAnswerCase;
using testing::syncAwait;
using testing::TestResponse;

// A line as the server sends it, with both sides present even when one is 0. That differs from a
// new line, which leaves such a side out.
Json lineJson(qint64 debit, qint64 credit)
{
    return Json{{"account_id", 11}, {"account_code", "1-1-1"}, {"account_name", "صندوق"},
                {"debit", debit},   {"credit", credit},        {"description", nullptr}};
}

// A balanced entry: 5000 on the debit of one line, 5000 on the credit of the other, and 5000 as
// the total.
Json entryJson(qint64 id)
{
    return Json{{"id", id},
                {"number", "J-" + std::to_string(id)},
                {"date", "2025-04-02"},
                {"description", "افتتاحیه"},
                {"is_manual", true},
                {"source", nullptr},
                {"is_reversal", false},
                {"total", 5000},
                {"lines", Json::array({lineJson(5000, 0), lineJson(0, 5000)})}};
}

// Wraps the entries as page 1 of 3, so a reader that took the wrong key from "meta" would not give
// 3 as the last page.
Json pageJson(Json entries)
{
    return Json{{"data", std::move(entries)}, {"meta", {{"current_page", 1}, {"last_page", 3}}}};
}

Json reportLineJson(const char* code, qint64 amount)
{
    return Json{{"account_id", 4}, {"code", code}, {"name", "فروش"}, {"amount", amount}};
}

TEST(JournalReadTest, LinesTolerateMissingNamesButNotAMissingAccount)
{
    // The code is missing and the name is null, and both must read as an empty text. The account
    // id is what ties a line to its account, so it has no such fallback.
    Json bare = lineJson(10, 0);
    bare.erase("account_code");
    bare["account_name"] = nullptr;
    const JournalEntryLine line = JournalEntryLine::fromJson(bare);
    EXPECT_EQ(line.accountCode, QString());
    EXPECT_EQ(line.accountName, QString());
    EXPECT_EQ(line.debit, 10);

    // The damaged entry stands after a good one, so the test also shows that the good entry is not
    // returned on its own.
    Json entry = entryJson(1);
    entry["lines"][1].erase("account_id");
    EXPECT_THROW(JournalEntryPage::fromJson(pageJson(Json::array({entryJson(2), entry}))),
                 MalformedAnswer)
        << "one bad line fails the whole page";

    const JournalEntryPage page = JournalEntryPage::fromJson(pageJson(Json::array({entryJson(2)})));
    ASSERT_EQ(page.entries.size(), 1u);
    // The answer has a date without a time, which is read as midnight local time.
    EXPECT_EQ(page.entries[0].date, QDateTime(QDate(2025, 4, 2), QTime(0, 0)));
    EXPECT_EQ(page.lastPage, 3);
}

// Each case takes away or spoils one thing in a page that otherwise reads. Values are not
// converted: a total of "5000" as text fails, and so does a debit of 1.5, because amounts are
// whole numbers.
TEST(JournalReadTest, StrictAboutRequiredKeys)
{
    const struct
    {
        const char* name;
        std::function<void(Json&)> damage;
    } cases[] = {
        {"entry without number", [](Json& p) { p["data"][0].erase("number"); }},
        {"entry with text total", [](Json& p) { p["data"][0]["total"] = "5000"; }},
        {"entry with a date that does not read", [](Json& p) { p["data"][0]["date"] = "دیروز"; }},
        {"entry without is_reversal", [](Json& p) { p["data"][0].erase("is_reversal"); }},
        {"lines that are not a list", [](Json& p) { p["data"][0]["lines"] = Json::object(); }},
        {"a line that is not an object", [](Json& p) { p["data"][0]["lines"][0] = 3; }},
        {"a line with a decimal debit", [](Json& p) { p["data"][0]["lines"][0]["debit"] = 1.5; }},
        {"no meta", [](Json& p) { p.erase("meta"); }},
        {"meta without last_page", [](Json& p) { p["meta"].erase("last_page"); }},
        {"data that is an object", [](Json& p) { p["data"] = Json::object(); }},
    };
    for (const auto& c : cases) {
        // The page is built afresh for each case, so the damage of one cannot hide or cause the
        // failure of the next.
        Json page = pageJson(Json::array({entryJson(1)}));
        c.damage(page);
        EXPECT_THROW(JournalEntryPage::fromJson(page), MalformedAnswer) << c.name;
    }
}

// A side is written only when it is above zero, so -5 is left out just as 0 is, and {7, -5, 0}
// gives only the account id. Nothing here checks that a line has exactly one side: 20 and 30 are
// both sent.
TEST(JournalReadTest, ANewLineSendsOnlyItsNonZeroSides)
{
    const struct
    {
        NewJournalLine line;
        const char* json;
    } cases[] = {
        {{7, 5000, 0}, R"({"account_id":7,"debit":5000})"},
        {{7, 0, 300}, R"({"account_id":7,"credit":300})"},
        {{7, 0, 0}, R"({"account_id":7})"},
        {{7, 20, 30}, R"({"account_id":7,"debit":20,"credit":30})"},
        {{7, -5, 0}, R"({"account_id":7})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.line.toJson().dump(), c.json);
}

// An empty list of expenses is a valid statement, but null in its place is not. The year must be
// an object with a label, since the label is what the statement shows for it.
TEST(ReportReadTest, StatementsNameTheirYearAndReadEveryLine)
{
    const Json income{{"fiscal_year", {{"id", 1}, {"label", "۱۴۰۴"}}},
                      {"revenues", Json::array({reportLineJson("4-1", 900)})},
                      {"expenses", Json::array()},
                      {"total_revenue", 900},
                      {"total_expense", 0},
                      {"net_income", 900}};
    const IncomeStatement statement = IncomeStatement::fromJson(income);
    EXPECT_EQ(statement.label, QStringLiteral("۱۴۰۴"));
    ASSERT_EQ(statement.revenues.size(), 1u);
    EXPECT_EQ(statement.revenues[0].amount, 900);

    const struct
    {
        const char* name;
        std::function<void(Json&)> damage;
    } cases[] = {
        {"a null fiscal year", [](Json& j) { j["fiscal_year"] = nullptr; }},
        {"a year without a label", [](Json& j) { j["fiscal_year"].erase("label"); }},
        {"a line without account_id", [](Json& j) { j["revenues"][0].erase("account_id"); }},
        {"a line with a text amount", [](Json& j) { j["revenues"][0]["amount"] = "900"; }},
        {"expenses that are no list", [](Json& j) { j["expenses"] = nullptr; }},
        {"no net income", [](Json& j) { j.erase("net_income"); }},
    };
    for (const auto& c : cases) {
        // Works on a copy, so `income` stays whole for the cases that follow.
        Json json = income;
        c.damage(json);
        EXPECT_THROW(IncomeStatement::fromJson(json), MalformedAnswer) << c.name;
    }
}

class AccountingToolsClientTest : public testing::ScriptedClientFixture
{
protected:
    // Gives a reference and no ownership, so the container must keep the repository alive while a
    // caller uses it.
    AccountingToolsRepository& repository()
    {
        return *container->read(accountingToolsRepositoryProvider);
    }
};

// A filter that is not given must be missing from the query, not sent empty: a ledger without
// dates and a report without a year have no query at all. The query is compared as raw text, so
// the order is fixed too, with the page before "manual" and "from" before "to".
TEST_F(AccountingToolsClientTest, QueriesCarryOnlyWhatIsGiven)
{
    // The year has only a label here, without the id that the income statement above carries.
    const Json trial{{"fiscal_year", {{"label", "۱۴۰۴"}}},
                     {"rows", Json::array()},
                     {"total_debit", 0},
                     {"total_credit", 0}};
    // A full account with no rows is enough, because the test looks at the request and not at the
    // ledger it reads.
    const Json ledger{{"account",
                       {{"id", 3},
                        {"parent_id", nullptr},
                        {"level", "detail"},
                        {"type", "asset"},
                        {"code", "1"},
                        {"name", "صندوق"},
                        {"normal_balance", "debit"},
                        {"is_postable", true},
                        {"is_active", true},
                        {"currency", "IRR"}}},
                      {"opening", 0},
                      {"rows", Json::array()},
                      {"closing", 0}};
    const struct
    {
        const char* name;
        std::string path;
        TestResponse answer;
        std::function<void(AccountingToolsRepository&)> call;
        std::string query;
    } cases[] = {
        {"the first page of every entry", "/api/journal-entries",
         TestResponse(200, pageJson(Json::array()).dump()),
         [](auto& r) { syncAwait(r.listEntries(false, 1)); }, "page=1"},
        {"the third page of manual entries", "/api/journal-entries",
         TestResponse(200, pageJson(Json::array()).dump()),
         [](auto& r) { syncAwait(r.listEntries(true, 3)); }, "page=3&manual=1"},
        {"a ledger without dates", "/api/accounts/3/ledger", dataAnswer(ledger),
         [](auto& r) { syncAwait(r.accountLedger(3, std::nullopt, std::nullopt)); }, ""},
        {"a ledger from a date", "/api/accounts/3/ledger", dataAnswer(ledger),
         [](auto& r) { syncAwait(r.accountLedger(3, QDate(2025, 3, 21), std::nullopt)); },
         "from=2025-03-21"},
        {"a ledger over a range", "/api/accounts/3/ledger", dataAnswer(ledger),
         [](auto& r) { syncAwait(r.accountLedger(3, QDate(2025, 3, 21), QDate(2025, 4, 1))); },
         "from=2025-03-21&to=2025-04-01"},
        {"a report of the server's year", "/api/reports/trial-balance", dataAnswer(trial),
         [](auto& r) { syncAwait(r.trialBalance(std::nullopt)); }, ""},
        {"a report of year 7", "/api/reports/trial-balance", dataAnswer(trial),
         [](auto& r) { syncAwait(r.trialBalance(7)); }, "fiscal_year_id=7"},
    };
    for (const auto& c : cases) {
        // Each case adds just the one answer that its call will use.
        script->add("GET", c.path, c.answer);
        // The server keeps the requests of earlier cases, so the count is compared with the one
        // before the call. Checking that exactly one was added makes sure that the last request
        // belongs to this case.
        const int before = server.requestCount();
        c.call(repository());
        ASSERT_EQ(server.requestCount(), before + 1) << c.name;
        EXPECT_EQ(server.requests().back().rawQuery, c.query) << c.name;
    }
}

TEST_F(AccountingToolsClientTest, AnEntryIsPostedWithTheFormsOwnKeyEveryTime)
{
    // The same form is posted twice, as after a retry. Both requests must carry the key the caller
    // passed in, because a key made anew for each call would make the second look like a different
    // entry.
    for (int attempt = 0; attempt < 2; ++attempt) {
        script->add("POST", "/api/journal-entries", dataAnswer(entryJson(9)));
        const JournalEntry entry = syncAwait(
            repository().createEntry(QDate(2025, 4, 2), QStringLiteral("اصلاح"),
                                     QStringLiteral("form-key-1"), {{11, 5000, 0}, {12, 0, 5000}}));
        EXPECT_EQ(entry.id, 9);
        const auto request = server.requests().back();
        EXPECT_EQ(request.header("Idempotency-Key"), "form-key-1");
        // The amounts of 0 are dropped from the body: {11, 5000, 0} is sent with a debit only and
        // {12, 0, 5000} with a credit only. The date goes out as year, month and day without a
        // time.
        EXPECT_EQ(
            request.body,
            R"({"date":"2025-04-02","description":"اصلاح","lines":[{"account_id":11,"debit":5000},{"account_id":12,"credit":5000}]})");
    }
}

class AccountingToolsErrorTest : public AccountingToolsClientTest,
                                 public ::testing::WithParamInterface<FailureAnswerCase>
{
};

TEST_P(AccountingToolsErrorTest, TheFirstTextFieldMessageThenTheMessage)
{
    script->add("POST", "/api/journal-entries/4/reverse",
                TestResponse(GetParam().status, GetParam().body));
    const QString message =
        outcomeOf<OnboardingException>([&] { syncAwait(repository().reverseEntry(4)); });
    EXPECT_EQ(message, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, AccountingToolsErrorTest,
    ::testing::Values(
        FailureAnswerCase{"FieldTextBeforeMessage", 422,
                          R"({"message":"M","errors":{"date":["تاریخ در سال بسته است."]}})",
                          QStringLiteral("تاریخ در سال بسته است.")},
        FailureAnswerCase{"MessageAlone", 422, R"({"message":"قبلاً برگشت خورده است."})",
                          QStringLiteral("قبلاً برگشت خورده است.")},
        FailureAnswerCase{"AListStartingWithANumberIsPassedOver", 422,
                          R"({"message":"M","errors":{"lines":[3,"x"],"date":["D"]}})",
                          QStringLiteral("D")},
        FailureAnswerCase{"OnlyNumbers", 422, R"({"errors":{"lines":[3]}})", genericFallbackText()},
        FailureAnswerCase{"NotJson", 500, "oops", genericFallbackText()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AccountingToolsClientTest, NoAnswerGivesTheConnectionText)
{
    // The task is returned without being awaited, so the helper decides when it runs. The
    // repository is read inside the call and is therefore the one the provider gives at that
    // moment.
    EXPECT_EQ(messageWhenNobodyAnswers<AccountingToolsException>([this] {
                  return container->read(accountingToolsRepositoryProvider)->listEntries(false, 1);
              }),
              connectionFallbackText());
}

} // namespace
} // namespace orvane
