/*
 * Follows a fiscal year from the JSON a server sends up to the state a screen watches. The parsing
 * tests call the readers directly, while the others use a fixture with a scripted server and a
 * provider container, so a call passes through the controller or repository to a prepared answer
 * and back. An answer has to be in the script before the request that takes it. A reload is two
 * requests in a fixed order, the current year and then the list, and several tests count requests
 * to tell whether a load went on, stopped or never began.
 */
#include "accounting/accounting_providers.h"
#include "accounting/accounting_test_support.h"
#include "accounting/fiscal_year_controller.h"
#include "accounting/fiscal_year_exception.h"
#include "accounting/fiscal_year_repository.h"
#include "api/json_read.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::dataAnswer;
using testing::driveUntil;
using testing::FailureAnswerCase;
using testing::syncAwait;
using testing::TestResponse;

// Builds a body that reads without error, so a test can spoil one key and know that key caused the
// result. The default dates have no time part, and the null closing time counts as absent.
Json yearJson(qint64 id, const char* status, const char* start = "2025-03-21",
              const char* end = "2026-03-20")
{
    return Json{{"id", id},
                {"label", "سال مالی " + std::to_string(id)},
                {"start_date", start},
                {"end_date", end},
                {"status", status},
                {"closed_at", nullptr}};
}

TEST(FiscalYearReadTest, DatesStatusesAndTheClosingTime)
{
    // The two dates differ in form on purpose: the start has no time and becomes local midnight,
    // while the end carries a time with Z and stays in UTC.
    Json json = yearJson(3, "closed", "2025-03-21", "2026-03-20T20:30:00Z");
    json["closed_at"] = "2026-03-21T08:00:00+03:30";
    const FiscalYear year = FiscalYear::fromJson(json);
    EXPECT_EQ(year.id, 3);
    EXPECT_EQ(year.startDate, QDateTime(QDate(2025, 3, 21), QTime(0, 0)));
    EXPECT_EQ(year.startDate.timeSpec(), Qt::LocalTime) << "a date alone is local midnight";
    EXPECT_EQ(year.endDate, QDateTime(QDate(2026, 3, 20), QTime(20, 30), Qt::UTC));
    EXPECT_EQ(year.status, FiscalYearStatus::closed);
    ASSERT_TRUE(year.closedAt);
    // Compared in UTC so the check does not depend on how the offset is held: 08:00 at +03:30 is
    // 04:30 UTC.
    EXPECT_EQ(year.closedAt->toUTC(), QDateTime(QDate(2026, 3, 21), QTime(4, 30), Qt::UTC));

    json.erase("closed_at");
    EXPECT_EQ(FiscalYear::fromJson(json).closedAt, std::nullopt);
    json["closed_at"] = nullptr;
    EXPECT_EQ(FiscalYear::fromJson(json).closedAt, std::nullopt);

    // Status words match by exact case, and any other text becomes unknown instead of throwing.
    // Only a status that is absent or not text makes the year unreadable, as the next test shows.
    for (const char* status : {"Closed", "CLOSED", "archived", ""})
        EXPECT_EQ(fromWire<FiscalYearStatus>(QString::fromLatin1(status)),
                  FiscalYearStatus::unknown)
            << status;
    EXPECT_EQ(fromWire<FiscalYearStatus>(QStringLiteral("open")), FiscalYearStatus::open);
}

TEST(FiscalYearReadTest, AMissingOrMistypedKeyFailsTheWholeYear)
{
    // Nothing is coerced: "3" is not taken as the number 3, and 3.5 is not cut down to it. The
    // closing time may be absent, so its cases here are only values present in the wrong form.
    const struct
    {
        const char* key;
        Json value; // null removes the key
    } cases[] = {
        {"id", nullptr},        {"id", "3"},         {"id", 3.5},
        {"label", nullptr},     {"label", 7},        {"start_date", "21/03/2025"},
        {"end_date", nullptr},  {"status", nullptr}, {"status", true},
        {"closed_at", "later"}, {"closed_at", 12},
    };
    for (const auto& c : cases) {
        // A fresh body each round keeps one case's broken key from causing the next case's
        // exception.
        Json json = yearJson(1, "open");
        if (c.value.is_null())
            json.erase(c.key);
        else
            json[c.key] = c.value;
        EXPECT_THROW(FiscalYear::fromJson(json), MalformedAnswer) << c.key << " " << c.value.dump();
    }
}

TEST(ApiDateTest, TheDateAsHeldWithoutZoneConversion)
{
    // Both times are 23:30, late enough that a shift between zones could change the day. At
    // +03:30, for example, 23:30 UTC is already 03:00 on the 21st, yet the 20th must be written.
    EXPECT_EQ(formatApiDate(QDateTime(QDate(2025, 3, 20), QTime(23, 30))),
              QStringLiteral("2025-03-20"));
    EXPECT_EQ(formatApiDate(QDateTime(QDate(2025, 3, 20), QTime(23, 30), Qt::UTC)),
              QStringLiteral("2025-03-20"));
    // Years below 1000 are padded to four digits, so 987 becomes 0987.
    EXPECT_EQ(formatApiDate(QDateTime(QDate(987, 1, 5), QTime(0, 0))),
              QStringLiteral("0987-01-05"));
}

class FiscalYearClientTest : public testing::ScriptedClientFixture
{
protected:
    FiscalYearRepository& repository() { return *container->read(fiscalYearRepositoryProvider); }
    FiscalYearController& controller()
    {
        return container->read(fiscalYearControllerProvider.notifier());
    }
    // Reads the container anew at each call, so a test that needs an earlier state for comparison
    // must copy it first.
    FiscalYearState state() { return container->read(fiscalYearControllerProvider); }
};

TEST_F(FiscalYearClientTest, WritesSendTheirExactRequests)
{
    script->add("PATCH", "/api/fiscal-years/5", dataAnswer(yearJson(5, "open")));
    syncAwait(repository().update(5, QDate(2025, 3, 21), QDate(2026, 3, 20)));
    auto request = onlyRequest();
    // The body is compared as text, so the key order and the absence of spaces are part of the
    // check.
    EXPECT_EQ(request.body, R"({"start_date":"2025-03-21","end_date":"2026-03-20"})");

    script->add("POST", "/api/fiscal-years/5/close", dataAnswer(yearJson(5, "closed")));
    EXPECT_EQ(syncAwait(repository().close(5)).status, FiscalYearStatus::closed);
    request = server.requests().back();
    // Closing sends an empty body; the year is named by the path alone.
    EXPECT_EQ(request.body, "");
}

// Joins the client fixture to a test parameter, so each failure body runs as its own test with a
// new fixture.
class FiscalYearErrorTest : public FiscalYearClientTest,
                            public ::testing::WithParamInterface<FailureAnswerCase>
{
};

TEST_P(FiscalYearErrorTest, FieldMessagesComeFirstThenTheMessageThenTheFallback)
{
    script->add("GET", "/api/fiscal-years/current",
                TestResponse(GetParam().status, GetParam().body));
    try {
        syncAwait(repository().fetchCurrent());
        // Reached only when the call returns normally. An exception of another type passes the
        // handler below and fails the test as well.
        FAIL() << "no failure";
    } catch (const FiscalYearException& error) {
        EXPECT_EQ(error.message(), GetParam().message);
        // The list of field messages and the single message must agree: joined by line breaks, the
        // list equals the message. When the body held no usable field messages the list is empty,
        // even though the message is not.
        EXPECT_EQ(error.errors().join(u'\n'),
                  error.errors().isEmpty() ? QString() : GetParam().message)
            << "field messages are the message's lines";
    }
}

// In the first case the number 4 is skipped and "M" gives way to the field messages. An errors
// value that is a list is ignored, and a null message or a body that is not JSON leads to the
// fallback. The names become parts of test names, so they must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Bodies, FiscalYearErrorTest,
    ::testing::Values(
        FailureAnswerCase{
            "FieldListsInBodyOrderTextsOnly", 422,
            R"({"message":"M","errors":{"end_date":["E1"],"start_date":["S1",4,"S2"]}})",
            QStringLiteral("E1\nS1\nS2")},
        FailureAnswerCase{"EmptyErrorsObjectWithoutMessage", 422, R"({"errors":{}})",
                          genericFallbackText()},
        FailureAnswerCase{"ErrorsAsAListWithoutMessage", 422, R"({"errors":["x"]})",
                          genericFallbackText()},
        FailureAnswerCase{"EmptyErrorsWithMessage", 422, R"({"message":"M","errors":{}})",
                          QStringLiteral("M")},
        FailureAnswerCase{"NullMessage", 409, R"({"message":null})", genericFallbackText()},
        FailureAnswerCase{"NotJson", 500, "<html>down</html>", genericFallbackText()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FiscalYearClientTest, NoAnswerGivesTheConnectionText)
{
    // A request nobody answers has its own text, apart from the generic one used for answers that
    // cannot be read. The repository is read inside the lambda, when the helper runs it.
    EXPECT_EQ(messageWhenNobodyAnswers<FiscalYearException>(
                  [this] { return container->read(fiscalYearRepositoryProvider)->fetchAll(); }),
              connectionFallbackText());
}

TEST_F(FiscalYearClientTest, AReloadReadsTheCurrentYearThenTheListAndKeepsTheClosedOnes)
{
    script->add("GET", "/api/fiscal-years/current", dataAnswer(yearJson(3, "open")));
    // Year 2 is sent as "Closed", which reads as unknown, so it is left out along with the open
    // year 3. Years 1 and 4 remain, in the order of the list.
    script->add("GET", "/api/fiscal-years",
                dataAnswer(Json::array({yearJson(1, "closed"), yearJson(2, "Closed"),
                                        yearJson(3, "open"), yearJson(4, "closed")})));
    signInTo(7);
    // Listening is what starts the first load, as no reload is called here. The subscription is
    // kept in a variable so that it lasts to the end of the test.
    auto screen = container->listen(fiscalYearControllerProvider, [](auto&&...) {});
    ASSERT_TRUE(driveUntil([&] { return std::holds_alternative<FiscalYearLoaded>(state()); }));
    const auto loaded = std::get<FiscalYearLoaded>(state());
    EXPECT_EQ(loaded.current.id, 3);
    ASSERT_EQ(loaded.closedYears.size(), 2u);
    EXPECT_EQ(loaded.closedYears[0].id, 1);
    EXPECT_EQ(loaded.closedYears[1].id, 4);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/api/fiscal-years/current");
    EXPECT_EQ(requests[1].path, "/api/fiscal-years");
}

TEST_F(FiscalYearClientTest, AFailedCloseLeavesTheStateAndDoesNotReload)
{
    script->add("GET", "/api/fiscal-years/current", dataAnswer(yearJson(3, "open")));
    script->add("GET", "/api/fiscal-years", dataAnswer(Json::array({yearJson(3, "open")})));
    script->add("POST", "/api/fiscal-years/3/close",
                TestResponse(422, R"({"message":"سند باز دارد."})"));
    signInTo(7);
    auto screen = container->listen(fiscalYearControllerProvider, [](auto&&...) {});
    ASSERT_TRUE(driveUntil([&] { return std::holds_alternative<FiscalYearLoaded>(state()); }));
    const FiscalYearState before = state();

    // A refused close reaches the caller as an exception carrying the server's message and is not
    // written into the state.
    EXPECT_EQ(outcomeOf<FiscalYearException>([&] { syncAwait(controller().close(3)); }),
              QStringLiteral("سند باز دارد."));
    EXPECT_EQ(state(), before);
    // Two requests for the first load and one for the close; a reload after the failure would
    // raise the count.
    EXPECT_EQ(server.requestCount(), 3);
}

TEST_F(FiscalYearClientTest, AnAnswerThatDoesNotReadEndsInTheGenericError)
{
    Json broken = yearJson(3, "open");
    // Without its label the current year cannot be read, although the answer itself has arrived.
    broken.erase("label");
    script->add("GET", "/api/fiscal-years/current", dataAnswer(broken));
    signInTo(7);
    auto screen = container->listen(fiscalYearControllerProvider, [](auto&&...) {});
    ASSERT_TRUE(driveUntil([&] { return std::holds_alternative<FiscalYearError>(state()); }))
        << "never stays loading";
    EXPECT_EQ(std::get<FiscalYearError>(state()).message, genericFallbackText());
}

TEST_F(FiscalYearClientTest, ASlowEarlierReloadDoesNotOverwriteALaterOne)
{
    // This first load finishes before the race begins, so the two overlapping loads below are both
    // reloads over a loaded state.
    script->add("GET", "/api/fiscal-years/current", dataAnswer(yearJson(2, "open")));
    script->add("GET", "/api/fiscal-years", dataAnswer(Json::array({yearJson(2, "open")})));
    signInTo(7);
    auto screen = container->listen(fiscalYearControllerProvider, [](auto&&...) {});
    ASSERT_TRUE(driveUntil([&] { return std::holds_alternative<FiscalYearLoaded>(state()); }));

    // The last argument holds the answer back until it is released. Answers for one path are
    // handed out in the order added, so the earlier reload takes year 3 and the later one takes
    // year 4.
    const auto held =
        script->add("GET", "/api/fiscal-years/current", dataAnswer(yearJson(3, "open")), true);
    script->add("GET", "/api/fiscal-years/current", dataAnswer(yearJson(4, "open")));
    script->add("GET", "/api/fiscal-years", dataAnswer(Json::array({yearJson(4, "open")})));
    // A spare list for the earlier reload. Should that load wrongly go on after its release, it
    // would find an answer here and show up as a sixth request.
    script->add("GET", "/api/fiscal-years", dataAnswer(Json::array({yearJson(3, "open")})));
    auto earlier = controller().reload();
    // Waits until the earlier reload's request, the third in all, has taken the held answer.
    // Without the wait the later reload could take it and the two would swap roles.
    awaitClaimed(3);
    syncAwait(controller().reload());
    ASSERT_EQ(std::get<FiscalYearLoaded>(state()).current.id, 4);
    script->release(held);
    // A superseded reload still completes, without an exception, so whoever awaits it is not left
    // hanging.
    syncAwait(std::move(earlier));
    EXPECT_EQ(std::get<FiscalYearLoaded>(state()).current.id, 4) << "the earlier answer is dropped";
    // Two requests for the first load, one for the earlier reload and two for the later one.
    EXPECT_EQ(server.requestCount(), 5) << "the superseded load stops after its first answer";
}

} // namespace
} // namespace orvane
