// The radar client against a local server: the paths and bodies it sends, and the one message
// each failure becomes.

#include "price_radar/price_radar_providers.h"
#include "price_radar/price_radar_repository.h"
#include "support/general_client_fixture.h"

#include <functional>

namespace orvane::price_radar_repository_test {
namespace {

using namespace std::chrono_literals;
using testing::bodyOf;
using testing::driveUntil;
using testing::syncAwait;
using testing::TestResponse;

// Each test sets a handler on the fixture's local server first and then calls the repository taken
// from the container. A check can therefore look at both ends: what the server recorded, and what
// the caller got back as a value or a PriceRadarException.
class PriceRadarRepositoryTest : public testing::GeneralClientFixture
{
protected:
    PriceRadarRepository& repository() { return *container->read(priceRadarRepositoryProvider); }

    // Runs `task` to its end, moving the fake clock over the client's retry waits; gives the
    // exception's message and code, or "ok".
    template<typename T> std::pair<QString, std::optional<QString>> outcome(QCoro::Task<T> task)
    {
        // Shared with the coroutine, which may still be suspended if the rounds below run out; its
        // own copy of the pointer keeps the slot alive for a late write.
        auto result = std::make_shared<std::optional<std::pair<QString, std::optional<QString>>>>();
        // The task that record returns is dropped, so `result` is the one way the outcome comes
        // back.
        record(std::move(task), result);
        // Each round waits for an outcome or for a timer to be pending, then moves the clock 2 s
        // so that timer can fire. Advancing before a timer exists would not shorten the wait it
        // later asks for. Fifty rounds cover at most 100 s of fake time, which ends the loop for a
        // task that never finishes.
        for (int i = 0; i < 50 && !result->has_value(); ++i) {
            driveUntil([&] { return result->has_value() || clock.pendingTimers() > 0; }, 200);
            clock.advance(2s);
        }
        EXPECT_TRUE(result->has_value());
        // The expectation above does not stop the test, so an empty result still needs a value
        // here; the caller's own comparison then fails with a readable text.
        return result->value_or(std::pair{QStringLiteral("no outcome"), std::nullopt});
    }

private:
    // Both parameters are taken by value, because a coroutine keeps references as references and
    // they would dangle once `outcome` has returned.
    template<typename T>
    static QCoro::Task<>
    record(QCoro::Task<T> task,
           std::shared_ptr<std::optional<std::pair<QString, std::optional<QString>>>> result)
    {
        // Every exception has to end up in `result`; one that escaped would leave it empty, and
        // `outcome` would spin through all its rounds before reporting.
        try {
            // The awaited value is discarded, which lets the same body serve tasks that give a
            // value and tasks that give nothing.
            co_await std::move(task);
            *result = std::pair{QStringLiteral("ok"), std::nullopt};
        } catch (const PriceRadarException& error) {
            *result = std::pair{error.message(), error.code()};
        } catch (...) {
            *result = std::pair{QStringLiteral("another error"), std::nullopt};
        }
    }
};

// The calls run one after another and the server's record is compared as a whole, so the order and
// number of requests count as well as their content. A repeated or additional request would fail
// the test.
TEST_F(PriceRadarRepositoryTest, SendsEachRequestToItsPath)
{
    const std::string watch =
        R"({"data":{"id":"w/1","source_kind":"url","source_key":"k","label":"L"}})";
    server.setHandler([&](const testing::TestRequest& request) {
        // Only the plain GET of the list needs an array; reading or updating one watch needs an
        // object. DELETE is kept out although its path contains "/watches", and falls through to
        // the null answer at the end.
        if (request.path.find("/watches") != std::string::npos && request.method != "DELETE")
            return request.method == "GET" && request.path == "/api/price-radar/watches"
                       ? TestResponse(200, R"({"data":[]})")
                       : TestResponse(200, watch);
        if (request.path.ends_with("/apply") || request.path.ends_with("/undo"))
            return TestResponse(200, R"({"data":{"id":"c","old_price":1,"new_price":2}})");
        if (request.path.ends_with("/claim"))
            return TestResponse(200, R"({"data":{}})");
        // Reached by delete, dismiss, the readings and the site request, which succeed with null
        // data.
        return TestResponse(200, R"({"data":null})");
    });
    syncAwait(repository().listWatches());
    // A decoded path shows an escaped slash and a bare one alike, so it is the space and the "?#"
    // in this id that prove the escaping.
    syncAwait(repository().getWatch(QStringLiteral("w/1 ?#")));
    syncAwait(repository().updateWatch(QStringLiteral("w/1"), Json{{"is_active", false}}));
    // A dot segment resolved on the way would turn this path into /api/price-radar/x; the expected
    // line keeps "watches/../x" whole.
    syncAwait(repository().deleteWatch(QStringLiteral("../x")));
    // Without force the body is an empty object, not `"force":false`; the key appears only in the
    // next call.
    syncAwait(repository().applySuggestion(QStringLiteral("s1"), false));
    syncAwait(repository().applySuggestion(QStringLiteral("s1"), true));
    syncAwait(repository().dismissSuggestion(QStringLiteral("s1")));
    syncAwait(repository().undoChange(QStringLiteral("c 1")));
    syncAwait(repository().claim(QStringLiteral("dev-1"), QStringLiteral("windows")));
    // The optional list adds `watch_ids`; the call above, made without it, must leave the key out
    // entirely.
    syncAwait(repository().claim(QStringLiteral("dev-1"), QStringLiteral("windows"),
                                 QStringList{QStringLiteral("w1")}));
    // The four empty fields must be absent from the reading's JSON, not sent as null.
    syncAwait(repository().report(QStringLiteral("dev-1"),
                                  {ReadingReport{"w1", "t1", "not_found", std::nullopt,
                                                 std::nullopt, std::nullopt, std::nullopt}}));
    syncAwait(repository().requestSite(QStringLiteral("شاپ")));

    // The server reads paths decoded: an id sent as it stands would have lost its "?#" to the
    // query and the fragment.
    const auto requests = server.requests();
    // Every line is method, path with any query, a space, then the body. A request without a body
    // therefore ends in a space, which is why several expected strings do too. Bodies are compared
    // as dumped text, so key order matters: `watch_id` comes before `claim_token`.
    std::vector<std::string> lines;
    for (const auto& request : requests)
        lines.push_back(request.method + " " + request.path +
                        (request.rawQuery.empty() ? "" : "?" + request.rawQuery) + " " +
                        (bodyOf(request).is_null() ? "" : bodyOf(request).dump()));
    EXPECT_EQ(
        lines,
        (std::vector<std::string>{
            "GET /api/price-radar/watches?per_page=100 ",
            "GET /api/price-radar/watches/w/1 ?# ",
            R"(PATCH /api/price-radar/watches/w/1 {"is_active":false})",
            "DELETE /api/price-radar/watches/../x ",
            "POST /api/price-radar/suggestions/s1/apply {}",
            R"(POST /api/price-radar/suggestions/s1/apply {"force":true})",
            "POST /api/price-radar/suggestions/s1/dismiss ",
            "POST /api/price-radar/changes/c 1/undo ",
            R"(POST /api/price-radar/claim {"device_id":"dev-1","platform":"windows"})",
            R"(POST /api/price-radar/claim {"device_id":"dev-1","platform":"windows","watch_ids":["w1"]})",
            R"(POST /api/price-radar/readings {"device_id":"dev-1","readings":[{"watch_id":"w1","claim_token":"t1","status":"not_found"}]})",
            R"(POST /api/price-radar/site-requests {"site_name":"شاپ"})",
        }));
}

// Four calls return a watch, and each has to fill in the missing time from the injected clock, so
// each is run against the same answer.
TEST_F(PriceRadarRepositoryTest, AHistoryPointWithoutATimeIsStampedByTheProgramClock)
{
    // Left without its `data` wrapper, because the handler puts it inside an array for the list
    // and uses it as a bare object for the others.
    const std::string answer = R"({"id":"w1","source_kind":"url","source_key":"k","label":"L",)"
                               R"("history":[{"price":100},)"
                               R"({"price":90,"observed_at":"2025-03-01T10:00:00Z"}]})";
    server.setHandler([&](const testing::TestRequest& request) {
        return request.method == "GET" && request.path == "/api/price-radar/watches"
                   ? TestResponse(200, R"({"data":[)" + answer + "]}")
                   : TestResponse(200, R"({"data":)" + answer + "}");
    });
    // QDateTime equality compares instants, so this check holds whatever time zone the machine is
    // in.
    const QDateTime observed = QDateTime(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC).toLocalTime();
    // Wrapped in functions so that no request is made until the loop has set the clock for it.
    const std::vector<std::pair<const char*, std::function<PriceWatch()>>> reads{
        {"list", [&] { return syncAwait(repository().listWatches()).at(0); }},
        {"get", [&] { return syncAwait(repository().getWatch(QStringLiteral("w1"))); }},
        {"create", [&] { return syncAwait(repository().createWatch(PriceWatchDraft{})); }},
        {"update",
         [&] { return syncAwait(repository().updateWatch(QStringLiteral("w1"), Json::object())); }},
    };
    // Moves on a day per case: list expects 2 June, get 3 June, create 4 June and update 5 June. A
    // stamp left over from an earlier case, or one taken from the system time, cannot match.
    QDateTime readAt(QDate(2024, 6, 1), QTime(9, 0));
    for (const auto& [name, read] : reads) {
        SCOPED_TRACE(name);
        readAt = readAt.addDays(1);
        clock.setNow(readAt);
        const PriceWatch watch = read();
        // Stops here on a wrong size, since the next lines index both points.
        ASSERT_EQ(watch.history.size(), 2u);
        EXPECT_EQ(watch.history[0].observedAt, readAt);
        EXPECT_EQ(watch.history[1].observedAt, observed);
    }
}

TEST_F(PriceRadarRepositoryTest, EachFailureBecomesOneMessage)
{
    const QString consent =
        QStringLiteral("قبل از شروع پایش باید قوانین استفاده از رادار قیمت را بپذیرید.");
    const QString unavailable =
        QStringLiteral("سرویس موقتاً در دسترس نیست. چند لحظه دیگر دوباره تلاش کنید.");
    struct Case
    {
        // An empty `code` expects an exception that carries none, which differs from one with an
        // empty string.
        const char* name;
        TestResponse answer;
        QString message;
        std::optional<QString> code;
    };
    // The server's own message wins where there is one, except for `consent_required`, whose "x"
    // is replaced by the client's text. For 422 the field error "بد" goes before the general "m".
    // A bare 503 still gets the code `unavailable`, while a bare 500 gets none. The last two cases
    // are successes by status whose body can't be used, and they must throw as well.
    const std::vector<Case> cases{
        {"consent", TestResponse(403, R"({"error":"consent_required","message":"x"})"), consent,
         QStringLiteral("consent_required")},
        {"other 403", TestResponse(403, R"({"error":"nope","message":"نه"})"), QStringLiteral("نه"),
         QStringLiteral("nope")},
        {"503 bare", TestResponse(503, ""), unavailable, QStringLiteral("unavailable")},
        {"503 message", TestResponse(503, R"({"message":"بعدا","error":"busy"})"),
         QStringLiteral("بعدا"), QStringLiteral("busy")},
        {"422 fields",
         TestResponse(422, R"({"message":"m","errors":{"url":["بد"]},"error":"bad"})"),
         QStringLiteral("بد"), QStringLiteral("bad")},
        {"500 bare", TestResponse(500, ""), genericFallbackText(), std::nullopt},
        {"200 without data", TestResponse(200, R"({"items":[]})"), kPriceRadarInvalidAnswerText,
         std::nullopt},
        {"200 of the wrong shape", TestResponse(200, R"({"data":{"required_version":3}})"),
         kPriceRadarInvalidAnswerText, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The handler holds its own copy of the answer, so it does not depend on the loop's
        // variable when a request comes in.
        server.setHandler([answer = c.answer](const testing::TestRequest&) { return answer; });
        const auto [message, code] = outcome(repository().acceptConsent(QStringLiteral("v1")));
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(code, c.code);
    }
    // With no answer there is neither status nor body to map, so the connection text is expected
    // instead of the generic one.
    const QString noAnswer =
        messageWhenNobodyAnswers<PriceRadarException>([&] { return repository().consent(); });
    EXPECT_EQ(noAnswer, connectionFallbackText());
}

} // namespace
} // namespace orvane::price_radar_repository_test
