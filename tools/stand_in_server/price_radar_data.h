#pragma once

// The price radar of one business: its watches of outside prices, the suggestions and price
// changes made from them, its settings, the terms it accepted and the devices that read for it.

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvane::standin {

class Routes;

struct RadarPoint
{
    std::int64_t price = 0;
    std::chrono::system_clock::time_point at;
};

struct RadarWatchRecord
{
    std::string id;
    std::int64_t productId = 0;
    std::string sourceKind; // "url" or "index"
    std::string sourceKey;  // the page address or the index code
    std::string label;
    std::string site; // the site's slug for a page, empty for an index
    std::string ruleType = "none";
    std::optional<std::int64_t> ruleValue;
    std::string mode = "notify";
    std::optional<std::int64_t> floorPrice, ceilingPrice;
    std::optional<double> minMarginPercent;
    bool active = true;
    std::string status = "pending";
    std::optional<std::string> sourceTitle;
    std::optional<std::int64_t> lastPrice, previousPrice;
    std::optional<bool> lastInStock;
    std::optional<std::chrono::system_clock::time_point> lastReadAt;
    std::optional<std::string> lastError;
    std::vector<RadarPoint> history;
};

struct RadarSuggestionRecord
{
    std::string id, watchId, status = "pending";
    std::int64_t productId = 0, currentPrice = 0, suggestedPrice = 0, sourcePrice = 0;
};

struct RadarChangeRecord
{
    std::string id;
    std::int64_t productId = 0, oldPrice = 0, newPrice = 0;
    bool canUndo = true;
    std::chrono::system_clock::time_point at;
};

struct RadarDeviceRecord
{
    std::string platform;
    std::chrono::system_clock::time_point lastSeen;
    std::int64_t reads = 0;
};

struct RadarClaim
{
    std::string watchId;
    std::string deviceId;
};

struct PriceRadarData
{
    std::vector<RadarWatchRecord> watches; // oldest first
    std::vector<RadarSuggestionRecord> suggestions;
    std::vector<RadarChangeRecord> changes;
    double minMarginPercent = 5, maxStepPercent = 10;
    std::int64_t rounding = 10000;
    std::optional<std::string> acceptedTerms;
    std::map<std::string, RadarClaim> claims; // by claim token, until its reading comes
    std::map<std::string, RadarDeviceRecord> devices;
    std::vector<std::string> siteRequests;
    std::int64_t nextId = 1;
};

void addGeneralPriceRadarRoutes(Routes& routes);

} // namespace orvane::standin
