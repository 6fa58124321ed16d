#include "api/json_read.h"
#include "pos_remote/pos_realtime_config.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

namespace orvane {
namespace {

struct ParseCase
{
    const char* name;
    const char* json;
    std::optional<PosRealtimeConfig> expected;
};

PosRealtimeConfig config(QString key, QString host, int port, QString scheme)
{
    return PosRealtimeConfig{std::move(key), std::move(host), port, std::move(scheme)};
}

class RealtimeConfigParseTest : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(RealtimeConfigParseTest, ReadsTheServerAddress)
{
    const auto parsed = PosRealtimeConfig::fromJson(Json::parse(GetParam().json));
    EXPECT_EQ(parsed, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, RealtimeConfigParseTest,
    ::testing::Values(ParseCase{"Complete",
                                R"({"key":"k","host":"rt.example.com","port":6001,"scheme":"ws"})",
                                config("k", "rt.example.com", 6001, "ws")},
                      ParseCase{"DefaultPortAndScheme", R"({"key":"k","host":"rt.example.com"})",
                                config("k", "rt.example.com", 443, "wss")},
                      ParseCase{"NullPortAndScheme",
                                R"({"key":"k","host":"rt.example.com","port":null,"scheme":null})",
                                config("k", "rt.example.com", 443, "wss")},
                      ParseCase{"NoHost", R"({"key":"k","port":443})", std::nullopt},
                      ParseCase{"EmptyHost", R"({"key":"k","host":""})", std::nullopt},
                      ParseCase{"NullHost", R"({"key":"k","host":null})", std::nullopt},
                      ParseCase{"NoKey", R"({"host":"rt.example.com"})", std::nullopt},
                      ParseCase{"NullKey", R"({"key":null,"host":"rt.example.com"})", std::nullopt},
                      ParseCase{"Null", "null", std::nullopt},
                      ParseCase{"Text", R"("wss://x")", std::nullopt},
                      ParseCase{"List", R"([{"key":"k","host":"h"}])", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

class RealtimeConfigTypeTest : public ::testing::TestWithParam<const char*>
{
};

TEST_P(RealtimeConfigTypeTest, AFieldOfAnotherTypeFailsTheParse)
{
    EXPECT_THROW(PosRealtimeConfig::fromJson(Json::parse(GetParam())), MalformedAnswer);
}

INSTANTIATE_TEST_SUITE_P(Fields, RealtimeConfigTypeTest,
                         ::testing::Values(R"({"key":"k","host":"h","port":"443"})",
                                           R"({"key":12,"host":"h"})", R"({"key":"k","host":7})",
                                           R"({"key":"k","host":"h","scheme":1})",
                                           R"({"key":"k","host":"h","port":443.5})",
                                           R"({"key":"k","host":"h","port":70000})"));

TEST(RealtimeConfigTest, WritesAllFourFieldsInOrderAndReadsThemBack)
{
    const PosRealtimeConfig original = config("k", "rt.example.com", 443, "wss");
    const Json json = original.toJson();
    EXPECT_EQ(json.dump(), R"({"key":"k","host":"rt.example.com","port":443,"scheme":"wss"})");
    EXPECT_EQ(PosRealtimeConfig::fromJson(json), original);
}

TEST(RealtimeConfigTest, TheAddressIsTheApplicationPathWithTheProtocolQuery)
{
    EXPECT_EQ(config("app-key", "rt.example.com", 6001, "wss").uri().toString(QUrl::FullyEncoded),
              u"wss://rt.example.com:6001/app/app-key?protocol=7&client=orvane&version=1");
    // The key stays one path segment, whatever it holds.
    EXPECT_EQ(config("a/b?c#d", "h", 443, "wss").uri().toString(QUrl::FullyEncoded),
              u"wss://h:443/app/a%2Fb%3Fc%23d?protocol=7&client=orvane&version=1");
    // Dots would be read as steps of the path, escaped or not: no address to connect to.
    for (const char* key : {".", ".."}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(isAllowedRealtimeUrl(config(key, "h", 443, "wss").uri()));
    }
    EXPECT_EQ(config("..a", "h", 443, "wss").uri().path(), u"/app/..a");
}

struct AddressCase
{
    const char* url;
    bool allowed;
};

class RealtimeAddressTest : public ::testing::TestWithParam<AddressCase>
{
};

TEST_P(RealtimeAddressTest, OnlyEncryptedOrLocalAddressesAreAllowed)
{
    EXPECT_EQ(isAllowedRealtimeUrl(QUrl(QString::fromUtf8(GetParam().url))), GetParam().allowed)
        << GetParam().url;
}

INSTANTIATE_TEST_SUITE_P(Addresses, RealtimeAddressTest,
                         ::testing::Values(AddressCase{"wss://rt.example.com:443/app/k", true},
                                           AddressCase{"WSS://rt.example.com/app/k", true},
                                           AddressCase{"ws://127.0.0.1:6001/app/k", true},
                                           AddressCase{"ws://127.9.9.9:6001/app/k", true},
                                           AddressCase{"ws://localhost:6001/app/k", true},
                                           AddressCase{"ws://[::1]:6001/app/k", true},
                                           AddressCase{"ws://rt.example.com/app/k", false},
                                           AddressCase{"ws://0.0.0.0:6001/app/k", false},
                                           AddressCase{"ws://192.168.1.5/app/k", false},
                                           AddressCase{"https://rt.example.com/app/k", false},
                                           AddressCase{"http://127.0.0.1/app/k", false},
                                           AddressCase{"wss:///app/k", false}));

} // namespace
} // namespace orvane
