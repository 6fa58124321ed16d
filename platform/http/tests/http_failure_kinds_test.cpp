// Failures are told apart by kind, each produced by a real socket on the loopback interface.
#include "platform/http/tests/http_test_support.h"

#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using testing::awaitFailure;
using testing::syncAwait;
using testing::TestResponse;

// Self-signed for 127.0.0.1: no client trusts it.
constexpr const char* kCertificate = R"(-----BEGIN CERTIFICATE-----
MIIBkTCCATagAwIBAgIUAKg21mUMmhjR12iNtrLBIgBP48YwCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIxNDE0MjYwNVoYDzIxMjYxMTIw
MTQyNjA1WjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAASgV+ynmurJjZn6t+9dk8KO7jxzshKuvdAOnUd+XGSUeBWVtehVGRiJ
i1lCETa34okM05pL1TMiXq4Yfy4dxP1Co2QwYjAdBgNVHQ4EFgQUaimMcF/0z3h4
lO/BSB9hwrgzgtYwHwYDVR0jBBgwFoAUaimMcF/0z3h4lO/BSB9hwrgzgtYwDwYD
VR0TAQH/BAUwAwEB/zAPBgNVHREECDAGhwR/AAABMAoGCCqGSM49BAMCA0kAMEYC
IQCzAI9EKTGcP3yM86p95EQv+WfUsL612u7v7yrZcCFo2gIhAJyTXcpByJZ9GtWo
nyLxY1z4btoMxFOnUvSHi9jA2AdE
-----END CERTIFICATE-----
)";
constexpr const char* kPrivateKey = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQg9kNbDtTBbBdbmg0o
2J8ZkLHSbeclp0IRoAwWhCuMZCGhRANCAASgV+ynmurJjZn6t+9dk8KO7jxzshKu
vdAOnUd+XGSUeBWVtehVGRiJi1lCETa34okM05pL1TMiXq4Yfy4dxP1C
-----END PRIVATE KEY-----
)";

class UntrustedTlsServer
{
public:
    UntrustedTlsServer()
    {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(QSslCertificate(QByteArray(kCertificate)));
        configuration.setPrivateKey(QSslKey(QByteArray(kPrivateKey), QSsl::Ec));
        m_server.setSslConfiguration(configuration);
        if (!m_server.listen(QHostAddress::LocalHost))
            throw std::runtime_error("TLS test server could not listen");
    }
    QString baseUrl() const
    {
        return QStringLiteral("https://127.0.0.1:%1").arg(m_server.serverPort());
    }

private:
    QSslServer m_server;
};

TEST(HttpFailureKindsTest, EachCauseHasItsOwnKindAndNoResponse)
{
    testing::TestHttpServer slowServer;
    slowServer.setHandler([](const testing::TestRequest&) {
        return TestResponse{200, "{}", "application/json", {}, 5s};
    });
    const testing::RefusingPort refusing;
    const testing::UnansweredPort unanswered;
    const UntrustedTlsServer tls;

    struct Case
    {
        std::string name;
        QString url;
        std::optional<std::chrono::milliseconds> connectTimeout, receiveTimeout;
        HttpFailureKind kind;
    };
    const std::vector<Case> cases{
        {"refused",
         QStringLiteral("http://127.0.0.1:%1/x").arg(refusing.port()),
         {},
         {},
         HttpFailureKind::connectionError},
        {"never connects", QStringLiteral("http://127.0.0.1:%1/x").arg(unanswered.port()), 200ms,
         200ms, HttpFailureKind::connectTimeout},
        {"connected but silent", slowServer.baseUrl() + "/x", 2s, 200ms,
         HttpFailureKind::receiveTimeout},
        {"untrusted certificate", tls.baseUrl() + "/x", {}, {}, HttpFailureKind::badCertificate},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        HttpClientOptions options;
        options.connectTimeout = testCase.connectTimeout;
        options.receiveTimeout = testCase.receiveTimeout;
        HttpClient client(options);
        const HttpFailure failure = awaitFailure(client.get(testCase.url));
        EXPECT_EQ(failure.kind(), testCase.kind) << failure.message().toStdString();
        EXPECT_FALSE(failure.response().has_value());
        EXPECT_EQ(failure.request().path, testCase.url);
    }
}

// The connect time-out ends once the request is out: a slow answer after that is no time-out.
TEST(HttpFailureKindsTest, ConnectTimeoutOnlyCoversTheWayOut)
{
    testing::TestHttpServer server;
    server.enqueue({200, R"({"late":true})", "application/json", {}, 300ms});
    HttpClientOptions options;
    options.baseUrl = server.baseUrl();
    options.connectTimeout = 100ms;
    HttpClient client(options);
    EXPECT_EQ(*syncAwait(client.get("/slow")).data, (Json{{"late", true}}));
}

TEST(HttpFailureKindsTest, ABodyPastItsCapIsCutOffAsABadResponse)
{
    testing::TestHttpServer server;
    server.setHandler([](const testing::TestRequest&) {
        return TestResponse{200, std::string(64 * 1024, 'x'), "image/jpeg"};
    });
    struct Case
    {
        std::optional<qint64> cap;
        bool fails;
    };
    for (const Case& testCase :
         std::vector<Case>{{{}, false}, {64 * 1024, false}, {64 * 1024 - 1, true}, {1024, true}}) {
        SCOPED_TRACE(testCase.cap.value_or(-1));
        HttpClient client(HttpClientOptions{});
        HttpRequest request;
        request.method = QStringLiteral("GET");
        request.path = server.baseUrl() + "/photo";
        request.responseType = ResponseType::bytes;
        request.maxBodyBytes = testCase.cap;
        if (!testCase.fails) {
            EXPECT_EQ(syncAwait(client.send(request)).rawBody.size(), 64 * 1024);
            continue;
        }
        const HttpFailure failure = awaitFailure(client.send(request));
        EXPECT_EQ(failure.kind(), HttpFailureKind::badResponse);
        EXPECT_FALSE(failure.response().has_value());
    }
}

} // namespace
} // namespace orvane
