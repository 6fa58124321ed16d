/*
 * Checks how the dashboard repository words its requests and what its failures turn into. A test
 * scripts an answer by method and path, calls the repository taken from the container, then looks
 * at the recorded query or at the exception. Error statuses and answers of the wrong shape both
 * end as a DashboardException with a ready message: the server's own if it is text, a general one
 * otherwise. Silence from the server has its own text, while an unreadable date stays a
 * MalformedAnswer.
 */
#include "accounting/accounting_test_support.h"
#include "api/json_read.h"
#include "dashboard/dashboard_exception.h"
#include "dashboard/dashboard_providers.h"
#include "dashboard/dashboard_repository.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::dataAnswer;
using testing::FailureAnswerCase;
using testing::syncAwait;
using testing::TestResponse;

const Json kLowStock{{"count", 0}, {"items", Json::array()}};

class DashboardClientTest : public testing::ScriptedClientFixture
{
protected:
    DashboardRepository& repository() { return *container->read(dashboardRepositoryProvider); }
};

TEST_F(DashboardClientTest, PeriodsTravelAsTheirWireValues)
{
    // One body serves all periods. It says "7d" throughout, so the read must not compare the
    // period in the answer with the one asked for.
    const Json trends{{"period", "7d"},
                      {"from", "2025-03-21"},
                      {"to", "2025-03-27"},
                      {"sales", {{"total", 0}, {"previous_total", 0}, {"series", Json::array()}}},
                      {"sales_vs_purchases", Json::array()}};
    for (const DashboardPeriod period : kDashboardPeriods) {
        script->add("GET", "/api/dashboard/trends", dataAnswer(trends));
        syncAwait(repository().getTrends(period));
        EXPECT_EQ(server.requests().back().rawQuery, "period=" + toWire(period).toStdString());
    }
    // Only the query matters here, so a failing answer spares a full insights body. The request is
    // recorded before the failure is raised.
    script->add("GET", "/api/products/insights", TestResponse(500, "{}"));
    EXPECT_THROW(syncAwait(repository().getProductInsights(DashboardPeriod::today)),
                 DashboardException);
    EXPECT_EQ(server.requests().back().rawQuery, "period=today");
}

class DashboardErrorTest : public DashboardClientTest,
                           public ::testing::WithParamInterface<FailureAnswerCase>
{
};

TEST_P(DashboardErrorTest, OneReadyMessageForEveryFailureAndEveryMalformedShape)
{
    // Each case sets both status and body, so refusals and unusable 200 answers go through the
    // same check.
    script->add("GET", "/api/dashboard/low-stock",
                TestResponse(GetParam().status, GetParam().body));
    EXPECT_EQ(outcomeOf<DashboardException>([&] { syncAwait(repository().getLowStock()); }),
              GetParam().message);
}

// In the first case the text message wins over the errors beside it. With errors alone their
// details are not shown, and the general text is used.
INSTANTIATE_TEST_SUITE_P(
    Answers, DashboardErrorTest,
    ::testing::Values(
        FailureAnswerCase{"TextMessage", 403,
                          R"({"message":"گزارش در دسترس نیست.","errors":{"x":["y"]}})",
                          QStringLiteral("گزارش در دسترس نیست.")},
        FailureAnswerCase{"MessageNotText", 500, R"({"message":["a"]})", genericFallbackText()},
        FailureAnswerCase{"ErrorsOnly", 422, R"({"errors":{"x":["y"]}})", genericFallbackText()},
        FailureAnswerCase{"SuccessWithoutData", 200, R"({"count":0})", genericFallbackText()},
        FailureAnswerCase{"SuccessWithListData", 200, R"({"data":[]})", genericFallbackText()},
        FailureAnswerCase{"SuccessWithoutBody", 200, "", genericFallbackText()},
        FailureAnswerCase{"SuccessMissingAKey", 200, R"({"data":{"items":[]}})",
                          genericFallbackText()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DashboardClientTest, NoAnswerGivesTheConnectionText)
{
    EXPECT_EQ(messageWhenNobodyAnswers<DashboardException>([this] {
                  return container->read(dashboardRepositoryProvider)->getReceivablesPayables();
              }),
              connectionFallbackText());
}

TEST_F(DashboardClientTest, ADateThatDoesNotReadIsNotADashboardError)
{
    const Json customer{{"party_id", 1}, {"name", "x"}, {"last_date", "فردا"}};
    script->add("GET", "/api/dashboard/at-risk-customers",
                dataAnswer(Json{{"items", Json::array({customer})}}));
    // A successful read reaches FAIL, and a DashboardException would escape this catch, so both
    // outcomes fail the test.
    try {
        syncAwait(repository().getAtRiskCustomers());
        FAIL() << "read";
    } catch (const MalformedAnswer& malformed) {
        EXPECT_EQ(malformed.fault(), MalformedAnswer::Fault::unreadableText);
    }
}

} // namespace
} // namespace orvane
