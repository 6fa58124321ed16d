/*
 * Tests the small helpers around an API call: picking a message, telling a lost connection from
 * other failures, making idempotency keys and judging base URLs. Apart from one constructor call
 * they are plain functions, so the cases feed them hand-made JSON, failures and strings with no
 * server or clock. The message helpers build on one another: `readErrorBody` turns JSON into an
 * ErrorBody, `firstApiErrorMessage` picks a text from that, and `apiFallbackMessage` supplies one
 * from the failure itself.
 */
#include "api/connection_status.h"
#include "api/error_body.h"
#include "api/hub_api_client.h"
#include "api/idempotency.h"
#include "platform/http/json.h"
#include "preferences/onboarding_exception.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace orvane {
namespace {

struct FirstMessageCase
{
    const char* name;
    const char* body;
    std::optional<QString> expected;
};

class FirstApiErrorMessageTest : public ::testing::TestWithParam<FirstMessageCase>
{
};

TEST_P(FirstApiErrorMessageTest, PicksTheFirstUsableText)
{
    const auto& c = GetParam();
    const Json body = Json::parse(c.body);
    EXPECT_EQ(firstApiErrorMessage(readErrorBody(body)), c.expected) << c.name;
}

// Fields are tried in the order of the body, and a field counts through its first item alone:
// `{"a":[1,"late"],"b":["text"]}` gives "text", as "late" is not looked at. When no field
// qualifies `message` is taken, even an empty one, and a missing or non-text message gives
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Bodies, FirstApiErrorMessageTest,
    ::testing::Values(
        FirstMessageCase{"empty list skipped",
                         R"({"errors":{"a":[],"b":["second","x"]},"message":"m"})",
                         QStringLiteral("second")},
        FirstMessageCase{"errors as a list", R"({"errors":["x"],"message":"m"})",
                         QStringLiteral("m")},
        FirstMessageCase{"number first skipped", R"({"errors":{"a":[1,"late"],"b":["text"]}})",
                         QStringLiteral("text")},
        FirstMessageCase{"body order, not key order", R"({"errors":{"z":["zed"],"a":["ay"]}})",
                         QStringLiteral("zed")},
        FirstMessageCase{"empty errors object", R"({"errors":{},"message":"m"})",
                         QStringLiteral("m")},
        FirstMessageCase{"only unusable items",
                         R"({"errors":{"a":{"b":"c"},"d":[null]},"message":"m"})",
                         QStringLiteral("m")},
        FirstMessageCase{"empty message counts", R"({"message":""})", QString()},
        FirstMessageCase{"message not a text", R"({"message":5})", std::nullopt},
        FirstMessageCase{"nothing usable", R"({"error":"invalid_grant"})", std::nullopt},
        FirstMessageCase{"not an object", R"(["a"])", std::nullopt},
        FirstMessageCase{"a bare text", R"("oops")", std::nullopt},
        FirstMessageCase{"null", R"(null)", std::nullopt}),
    [](const auto& info) {
        // Googletest allows letters, digits and underscores in a parameter name and needs the
        // names to be unique, so "empty list skipped" becomes "empty_list_skipped". Two names that
        // differ in punctuation alone would clash.
        std::string name = info.param.name;
        // The cast is needed because isalnum is undefined for a negative char, other than EOF.
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// Without a status the failure carries no response at all, which the connection check weighs
// besides the kind.
HttpFailure failureOf(HttpFailureKind kind, std::optional<int> status)
{
    HttpRequest request;
    request.method = QStringLiteral("GET");
    request.path = QStringLiteral("/api/x");
    std::optional<HttpResponse> response;
    if (status) {
        response.emplace();
        response->status = *status;
        response->request = request;
    }
    return HttpFailure(request, response, kind, QStringLiteral("failed"));
}

TEST(FallbackMessage, TellsNoAnswerFromEverythingElse)
{
    struct Case
    {
        HttpFailureKind kind;
        std::optional<int> status;
        bool connection;
    };
    // Both the kind and the absence of an answer count. The connection error and the three
    // time-out kinds mean a lost connection when there is no response, but a receive time-out that
    // already has a 200 does not.
    const Case cases[] = {
        {HttpFailureKind::connectionError, std::nullopt, true},
        {HttpFailureKind::connectTimeout, std::nullopt, true},
        {HttpFailureKind::sendTimeout, std::nullopt, true},
        {HttpFailureKind::receiveTimeout, std::nullopt, true},
        {HttpFailureKind::cancelled, std::nullopt, false},
        {HttpFailureKind::badCertificate, std::nullopt, false},
        {HttpFailureKind::other, std::nullopt, false},
        // A 500 with an empty body was still an answer.
        {HttpFailureKind::badResponse, 500, false},
        {HttpFailureKind::receiveTimeout, 200, false},
    };
    for (const auto& c : cases) {
        const HttpFailure failure = failureOf(c.kind, c.status);
        EXPECT_EQ(isConnectionError(failure), c.connection) << int(c.kind);
        EXPECT_EQ(apiFallbackMessage(failure),
                  c.connection ? connectionFallbackText() : genericFallbackText())
            << int(c.kind);
    }
    // The texts must keep the zero-width non-joiner inside these words, which is hard to see in an
    // editor and easily lost.
    EXPECT_TRUE(connectionFallbackText().contains(QStringLiteral("کرده\u200cاید")));
    EXPECT_TRUE(genericFallbackText().contains(QStringLiteral("غیرمنتظره\u200cای")));
}

TEST(Idempotency, KeysAreFreshLowerCaseHex)
{
    const QRegularExpression shape(QStringLiteral("^[0-9a-f]{16}$"));
    const QString first = newIdempotencyKey();
    const QString second = newIdempotencyKey();
    EXPECT_TRUE(shape.match(first).hasMatch()) << first.toStdString();
    EXPECT_TRUE(shape.match(second).hasMatch()) << second.toStdString();
    EXPECT_NE(first, second);
}

TEST(Idempotency, OptionsCarryExactlyTheGivenKey)
{
    // No key gives no options at all, rather than options with an empty header set.
    EXPECT_FALSE(idempotentOptions(std::nullopt).has_value());
    const auto options = idempotentOptions(QStringLiteral("0123456789abcdef"));
    ASSERT_TRUE(options.has_value());
    ASSERT_EQ(options->headers.entries().size(), 1u);
    EXPECT_EQ(options->headers.value(QStringLiteral("idempotency-key")),
              QStringLiteral("0123456789abcdef"));
}

TEST(Idempotency, WriteMethodsIgnoreCase)
{
    for (const char* method : {"POST", "put", "patch", "Delete"})
        EXPECT_TRUE(isWriteMethod(QString::fromLatin1(method))) << method;
    for (const char* method : {"GET", "head", "OPTIONS", ""})
        EXPECT_FALSE(isWriteMethod(QString::fromLatin1(method))) << method;
}

} // namespace
} // namespace orvane

namespace orvane {
namespace {

TEST(ApiBaseUrl, OnlyTlsOrThisMachine)
{
    struct Case
    {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"https://api.example.ir", true},
        {"https://api.example.ir/v1/", true},
        {"http://127.0.0.1:8080", true},
        {"http://127.5.0.1", true},
        {"http://localhost:9000/base", true},
        {"http://[::1]:8080", true},
        {"http://api.example.ir", false},
        {"http://10.0.0.5", false},
        {"http://127.0.0.1.example.ir", false},
        {"ftp://127.0.0.1", false},
        {"api.example.ir", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isAllowedApiBaseUrl(QString::fromLatin1(c.url)), c.allowed) << c.url;
    // The client enforces the rule itself, so a refused address fails at construction, before a
    // request can be sent to it.
    EXPECT_THROW(HubApiClient(QStringLiteral("http://api.example.ir")), std::invalid_argument);
}

} // namespace
} // namespace orvane
