// The radar's answers: which keys must be there, which values are read leniently, and the exact
// JSON the client writes back.

#include "api/json_read.h"
#include "price_radar/price_radar_models.h"

#include <gtest/gtest.h>

namespace orvane::price_radar_models_test {
namespace {

// The moment of reading is passed in and not taken from the clock, so the tests can compare
// stamped times exactly. It is a local time.
const QDateTime kReadAt(QDate(2025, 3, 2), QTime(8, 30));

// Builds the smallest watch that reads without an error. Extra keys are added to it or replace its
// own, so each test shows only what differs; source_kind is replaced this way below.
Json watchWith(Json extra)
{
    Json watch{{"id", "w1"}, {"source_kind", "url"}, {"source_key", "k"}, {"label", "شاپ"}};
    for (auto& [key, value] : extra.items())
        watch[key] = value;
    return watch;
}

TEST(PriceRadarModels, AWatchFallsBackToItsDefaults)
{
    // Optional values that make no sense fall back and do not spoil the answer: unknown texts give
    // the default status and mode, true is not taken for a percentage, and a word is not taken for
    // a time. The margin "7.5" is text and still reads as a number.
    const PriceWatch watch = PriceWatch::fromJson(watchWith({{"status", "broken"},
                                                             {"mode", "loud"},
                                                             {"min_margin_percent", "7.5"},
                                                             {"gap_percent", true},
                                                             {"next_read_at", "فردا"}}),
                                                  kReadAt);
    // There is no product object in this watch, so the product fields hold zero and an empty name.
    EXPECT_EQ(watch.productId, 0);
    EXPECT_EQ(watch.productName, QString());
    EXPECT_EQ(watch.productSalePrice, 0);
    EXPECT_EQ(watch.status, PriceWatchStatus::pending);
    EXPECT_EQ(watch.mode, PriceWatchMode::notify);
    EXPECT_EQ(watch.ruleType, PriceRuleType::none);
    EXPECT_EQ(watch.minMarginPercent, 7.5);
    EXPECT_FALSE(watch.gapPercent);
    EXPECT_FALSE(watch.nextReadAt);
    EXPECT_TRUE(watch.isActive);
    EXPECT_FALSE(watch.isIndex());

    // Text that is not a number leaves the margin unset, not zero.
    EXPECT_FALSE(
        PriceWatch::fromJson(watchWith({{"min_margin_percent", "abc"}}), kReadAt).minMarginPercent);
    EXPECT_TRUE(PriceWatch::fromJson(watchWith({{"source_kind", "index"}}), kReadAt).isIndex());
}

TEST(PriceRadarModels, AHistoryEntryWithoutATimeIsStampedWhenRead)
{
    // Three entries for three situations: no time at all, a readable one, and a word in its place.
    // The first and third get the moment of reading.
    const PriceWatch watch = PriceWatch::fromJson(
        watchWith(
            {{"history", Json::array({Json{{"price", 100}},
                                      Json{{"price", 90}, {"observed_at", "2025-03-01T10:00:00Z"}},
                                      Json{{"price", 80}, {"observed_at", "دیروز"}}})}}),
        kReadAt);
    ASSERT_EQ(watch.history.size(), 3u);
    EXPECT_EQ(watch.history[0].observedAt, kReadAt);
    // Compared in UTC, so the result does not depend on the time zone of the machine. The entry
    // itself holds local time, as the check after it shows.
    EXPECT_EQ(watch.history[1].observedAt.toUTC(),
              QDateTime(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC));
    EXPECT_EQ(watch.history[1].observedAt.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(watch.history[2].observedAt, kReadAt) << "a time that does not read is no time";
    // A null history counts as an empty one.
    EXPECT_TRUE(PriceWatch::fromJson(watchWith({{"history", nullptr}}), kReadAt).history.empty());
}

TEST(PriceRadarModels, ABrokenRequiredOrTypedKeyInvalidatesTheAnswer)
{
    Json noSourceKey = watchWith({});
    noSourceKey.erase("source_key");
    // The lenient reading above has its limits. Whole-number prices accept neither 12.5 nor the
    // text "100", a flag accepts no "yes", a history entry must be an object, and a suggestion
    // with nothing but an id is incomplete. Any one of these invalidates the whole watch, not just
    // its own field.
    const std::vector<Json> broken{
        noSourceKey,
        watchWith({{"history", Json::array({Json{{"price", 12.5}}})}}),
        watchWith({{"history", Json::array({7})}}),
        watchWith({{"last_price", "100"}}),
        watchWith({{"is_active", "yes"}}),
        watchWith({{"product", Json{{"purchase_price", 1.5}}}}),
        watchWith({{"pending_suggestion", Json{{"id", "s"}}}}),
    };
    for (const Json& json : broken) {
        SCOPED_TRACE(json.dump());
        EXPECT_THROW(PriceWatch::fromJson(json, kReadAt), MalformedAnswer);
    }
}

TEST(PriceRadarModels, SiteLimitsAndClaims)
{
    const RadarSite site = RadarSite::fromJson(Json{{"slug", "s"}, {"name", "n"}});
    EXPECT_EQ(site.adapter, "generic");
    EXPECT_EQ(site.priceUnit, "rial");
    const RadarLimits defaults = site.limits;
    // Gathered in a list so that a single comparison covers all ten defaults; the order must match
    // the numbers below, for example 8 and 23 for the active hours.
    EXPECT_EQ((std::vector<qint64>{defaults.autoIntervalMinutes, defaults.manualGapSeconds,
                                   defaults.requestSpacingSeconds, defaults.hourlyCap,
                                   defaults.activeFromHour, defaults.activeToHour,
                                   defaults.breakerThreshold, defaults.breakerPauseMinutes,
                                   defaults.slowAfterDays, defaults.slowIntervalMinutes}),
              (std::vector<qint64>{30, 120, 8, 120, 8, 23, 3, 360, 3, 360}));
    // The limits are passed by pointer, and a null pointer stands for an answer without them.
    EXPECT_EQ(RadarLimits::fromJson(nullptr), defaults);
    // A fraction is cut and not rounded: 59.9 becomes 59. Limits are more forgiving here than
    // prices, where 12.5 is an error.
    const Json capped{{"hourly_cap", 59.9}};
    EXPECT_EQ(RadarLimits::fromJson(&capped).hourlyCap, 59);

    // Null sites give an empty map, but a site that is a number and not an object makes the claim
    // malformed.
    const ClaimResult none = ClaimResult::fromJson(Json{{"sites", nullptr}});
    EXPECT_TRUE(none.siteLimits.empty());
    EXPECT_THROW(ClaimResult::fromJson(Json{{"sites", Json{{"s", 3}}}}), MalformedAnswer);
    // Site s sets one limit and site t is an empty object, which still gets an entry, filled with
    // the defaults.
    const ClaimResult claim = ClaimResult::fromJson(Json{
        {"items",
         Json::array({Json{{"watch_id", "w"}, {"claim_token", "t"}, {"url", "u"}, {"site", "s"}}})},
        {"skipped", Json::array({Json{{"watch_id", "x"}}})},
        {"sites", Json{{"s", Json{{"limits", Json{{"request_spacing_seconds", 2}}}}},
                       {"t", Json::object()}}}});
    ASSERT_EQ(claim.items.size(), 1u);
    EXPECT_EQ(claim.items[0].claimToken, "t");
    // A missing reason becomes an empty text, while a missing waiting time stays unset.
    EXPECT_EQ(claim.skipped[0].reason, QString());
    EXPECT_FALSE(claim.skipped[0].retryAfterSeconds);
    EXPECT_EQ(claim.siteLimits.at("s").requestSpacingSeconds, 2);
    EXPECT_EQ(claim.siteLimits.at("t"), defaults);
}

TEST(PriceRadarModels, WrittenBodiesKeepTheirKeysAndOrder)
{
    // The price, stock flag and title are filled in on purpose: a status other than ok must keep
    // them out of the body.
    ReadingReport failed{"w", "t", "blocked", 100, true, QStringLiteral("x"), std::nullopt};
    EXPECT_EQ(failed.toJson().dump(), R"({"watch_id":"w","claim_token":"t","status":"blocked"})");
    // With ok the values are sent, but those that are unset are left out and not written as null.
    ReadingReport ok{"w", "t", "ok", 1200, std::nullopt, QStringLiteral("کالا"), std::nullopt};
    EXPECT_EQ(ok.toJson().dump(),
              R"({"watch_id":"w","claim_token":"t","status":"ok","price":1200,"title":"کالا"})");

    // The opposite of the report above: a preview writes its missing title and image as null, so
    // all four keys are present.
    const LinkPreview preview{"https://s.ir/p", "s", std::nullopt, std::nullopt, 5000, false};
    EXPECT_EQ(preview.toReadingJson().dump(),
              R"({"price":5000,"in_stock":false,"title":null,"image_url":null})");

    PriceWatchDraft draft;
    draft.productId = 4;
    draft.sourceKind = QStringLiteral("url");
    draft.source = QStringLiteral("https://s.ir/p");
    draft.ruleType = PriceRuleType::equal;
    draft.ruleValue = 250; // not sent for a rule without a parameter
    draft.ceilingPrice = 900;
    draft.reading = preview;
    // Compared as text because the order of the keys matters too. The floor price is unset and is
    // left out.
    EXPECT_EQ(
        draft.toJson().dump(),
        R"({"product_id":4,"source_kind":"url","source":"https://s.ir/p","rule_type":"equal",)"
        R"("mode":"notify","ceiling_price":900,"reading":{"price":5000,"in_stock":false,)"
        R"("title":null,"image_url":null}})");
    // The value set earlier was held back, not lost: once the rule takes a parameter, the same 250
    // is sent.
    draft.ruleType = PriceRuleType::offsetPercent;
    EXPECT_EQ(draft.toJson()["rule_value"], 250);

    // Unset limits are written as null here, where the draft above leaves its unset floor price
    // out.
    EXPECT_EQ(priceWatchLimitsBody(std::nullopt, std::nullopt, std::nullopt).dump(),
              R"({"floor_price":null,"ceiling_price":null,"min_margin_percent":null})");
}

TEST(PriceRadarModels, EnumerationsReadTheirWireTexts)
{
    EXPECT_EQ(fromWire<PriceRuleType>(QStringLiteral("offset_amount")),
              PriceRuleType::offsetAmount);
    // No text at all gives the default rule and no error.
    EXPECT_EQ(fromWire<PriceRuleType>(std::nullopt), PriceRuleType::none);
    EXPECT_EQ(fromWire<PriceWatchStatus>(QStringLiteral("paused")), PriceWatchStatus::paused);
    EXPECT_EQ(toWire(PriceRuleType::indexFollow), "index_follow");
    // The label is the Persian text for people, separate from the wire text that the client and
    // server exchange.
    EXPECT_EQ(label(PriceWatchStatus::paused), QStringLiteral("متوقف‌شده"));
}

} // namespace
} // namespace orvane::price_radar_models_test
