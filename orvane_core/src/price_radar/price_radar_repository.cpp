/*
 * Turns price radar operations into HTTP requests under one base path and their answers into
 * models. A method builds its path and JSON body, awaits send or sendIgnoringAnswer, and where an
 * answer is wanted passes the response to readAnswer or readListAnswer, which turn a malformed one
 * into PriceRadarException. Only the client and the clock are held, so nothing is cached between
 * calls. A claim comes before a report, because a reading carries the token its claim handed out.
 */
#include "price_radar/price_radar_repository.h"

#include "api/answer_data.h"
#include "api/api_request.h"
#include "api/json_read.h"
#include "platform/time/clock.h"

#include <QUrl>

namespace orvane {
namespace {

const QString kBase = QStringLiteral("/api/price-radar");

// `/api/price-radar/<segment>/<id>[/<action>]`, the id encoded so that it stays one segment.
QString itemPath(const char* segment, const QString& id, const char* action = nullptr)
{
    // Percent encoding leaves plain ASCII, so fromLatin1 loses nothing. With "suggestions", the id
    // "a/b" and "apply" this gives /api/price-radar/suggestions/a%2Fb/apply; unencoded, the slash
    // would split the id into two segments.
    QString path = kBase + u'/' + QLatin1String(segment) + u'/' +
                   QString::fromLatin1(QUrl::toPercentEncoding(id));
    if (action)
        path += u'/' + QLatin1String(action);
    return path;
}

// For fixed routes only: `rest` must bring its own leading slash and is appended without encoding,
// so ids belong in itemPath.
QString path(const char* rest)
{
    return kBase + QLatin1String(rest);
}

// `read` makes the model of one decoded object.
template<typename T, typename Read = T (*)(const Json&)>
T readAnswer(const HttpResponse& response, Read read = &T::fromJson)
{
    // Unwrapping and reading share the try, so a bad envelope and a bad field end in the same
    // error. Other exceptions pass through.
    try {
        return read(json_read::answerData(response.data, "price radar answer"));
    } catch (const MalformedAnswer&) {
        throw PriceRadarException(kPriceRadarInvalidAnswerText);
    }
}

// All or nothing: one malformed item fails the whole list, and an empty array gives an empty
// vector. The default reader fits models whose fromJson takes only the object; PriceWatch also
// needs a time, so its callers pass watchesReadNow.
template<typename T, typename Read = T (*)(const Json&)>
std::vector<T> readListAnswer(const HttpResponse& response, Read read = &T::fromJson)
{
    try {
        const Json& data =
            json_read::answerData(response.data, "price radar answer",
                                  {.shape = json_read::AnswerDataRules::Shape::list});
        std::vector<T> items;
        items.reserve(data.size());
        for (const Json& item : data)
            items.push_back(read(item));
        return items;
    } catch (const MalformedAnswer&) {
        throw PriceRadarException(kPriceRadarInvalidAnswerText);
    }
}

// Watches read now: a history point without a time gets the moment its answer was read.
auto watchesReadNow(const Clock& clock)
{
    // The clock is read once, when the lambda is made, so all undated points of one answer share
    // the same time. Call this after the await; made earlier, it would stamp them with the time of
    // the request.
    return [readAt = clock.now()](const Json& json) { return PriceWatch::fromJson(json, readAt); };
}

// Hands priceRadarFailure to the shared sender, as sendIgnoringAnswer does, so that both routes
// report failures in the same way.
QCoro::Task<HttpResponse> send(const std::shared_ptr<HubApiClient>& client, HttpRequest request)
{
    return sendApi(client, std::move(request), &priceRadarFailure);
}

// For calls whose answer holds nothing the caller needs: the body reaches no reader here, so its
// shape cannot raise the invalid-answer error.
QCoro::Task<> sendIgnoringAnswer(const std::shared_ptr<HubApiClient>& client, HttpRequest request)
{
    return sendApiIgnoringAnswer(client, std::move(request), &priceRadarFailure);
}

} // namespace

// The client is shared, but the clock is only pointed to: it must outlive the repository and also
// any call still waiting for its answer.
PriceRadarRepository::PriceRadarRepository(std::shared_ptr<HubApiClient> client, const Clock& clock)
    : m_client(std::move(client)), m_clock(&clock)
{
}

QCoro::Task<std::vector<PriceWatch>> PriceRadarRepository::listWatches() const
{
    const Clock& clock = *m_clock; // the repository may be gone when the answer arrives
    // One request for up to 100 watches; no further page is asked for.
    const HttpResponse response =
        co_await send(m_client, apiRequest("GET", path("/watches"),
                                           {{QStringLiteral("per_page"), QStringLiteral("100")}}));
    co_return readListAnswer<PriceWatch>(response, watchesReadNow(clock));
}

// The id is taken by value, as in the other methods, because a coroutine keeps its own copy of
// such a parameter while suspended; a reference could outlive the caller's string.
QCoro::Task<PriceWatch> PriceRadarRepository::getWatch(QString id) const
{
    const Clock& clock = *m_clock; // the repository may be gone when the answer arrives
    const HttpResponse response =
        co_await send(m_client, apiRequest("GET", itemPath("watches", id)));
    co_return readAnswer<PriceWatch>(response, watchesReadNow(clock));
}

QCoro::Task<PriceWatch> PriceRadarRepository::createWatch(PriceWatchDraft draft) const
{
    const Clock& clock = *m_clock; // the repository may be gone when the answer arrives
    const HttpResponse response =
        co_await send(m_client, apiRequest("POST", path("/watches"), {}, draft.toJson()));
    co_return readAnswer<PriceWatch>(response, watchesReadNow(clock));
}

// `changes` is sent exactly as built by the caller, for example by priceWatchLimitsBody, where a
// null clears a limit. Nothing is checked or filled in here.
QCoro::Task<PriceWatch> PriceRadarRepository::updateWatch(QString id, Json changes) const
{
    const Clock& clock = *m_clock; // the repository may be gone when the answer arrives
    const HttpResponse response = co_await send(
        m_client, apiRequest("PATCH", itemPath("watches", id), {}, std::move(changes)));
    co_return readAnswer<PriceWatch>(response, watchesReadNow(clock));
}

QCoro::Task<> PriceRadarRepository::deleteWatch(QString id) const
{
    co_await sendIgnoringAnswer(m_client, apiRequest("DELETE", itemPath("watches", id)));
}

QCoro::Task<ResolvedLink> PriceRadarRepository::resolveLink(QString url) const
{
    // The link travels in the body, so it needs no percent encoding. The doubled braces make an
    // object with a single key, {"url": "..."}.
    const HttpResponse response =
        co_await send(m_client, apiRequest("POST", path("/watches/resolve"), {},
                                           Json{{"url", url.toStdString()}}));
    co_return readAnswer<ResolvedLink>(response);
}

QCoro::Task<std::vector<RadarSuggestion>> PriceRadarRepository::listSuggestions() const
{
    const HttpResponse response = co_await send(m_client, apiRequest("GET", path("/suggestions")));
    co_return readListAnswer<RadarSuggestion>(response);
}

QCoro::Task<RadarPriceChange> PriceRadarRepository::applySuggestion(QString id, bool force) const
{
    // Starts as an object because a default Json is null: without force the body is {}, with it
    // {"force": true}. The key is never sent as false.
    Json body = Json::object();
    if (force)
        body["force"] = true;
    const HttpResponse response = co_await send(
        m_client, apiRequest("POST", itemPath("suggestions", id, "apply"), {}, std::move(body)));
    co_return readAnswer<RadarPriceChange>(response);
}

QCoro::Task<> PriceRadarRepository::dismissSuggestion(QString id) const
{
    co_await sendIgnoringAnswer(m_client,
                                apiRequest("POST", itemPath("suggestions", id, "dismiss")));
}

QCoro::Task<std::vector<RadarPriceChange>> PriceRadarRepository::listChanges() const
{
    const HttpResponse response = co_await send(m_client, apiRequest("GET", path("/changes")));
    co_return readListAnswer<RadarPriceChange>(response);
}

// Takes the id of a change, not of a suggestion. canUndo is not consulted here, so a refusal can
// only come back as a failed request.
QCoro::Task<RadarPriceChange> PriceRadarRepository::undoChange(QString id) const
{
    const HttpResponse response =
        co_await send(m_client, apiRequest("POST", itemPath("changes", id, "undo")));
    co_return readAnswer<RadarPriceChange>(response);
}

QCoro::Task<RadarSettings> PriceRadarRepository::settings() const
{
    const HttpResponse response = co_await send(m_client, apiRequest("GET", path("/settings")));
    co_return readAnswer<RadarSettings>(response);
}

QCoro::Task<RadarSettings> PriceRadarRepository::updateSettings(double minMarginPercent,
                                                                double maxStepPercent,
                                                                qint64 rounding) const
{
    // All three values go out on each update, so a caller changing one must pass the current
    // values of the other two. Ranges are not checked here; the returned settings are those of the
    // answer.
    Json body = Json::object();
    body["min_margin_percent"] = minMarginPercent;
    body["max_step_percent"] = maxStepPercent;
    body["rounding"] = rounding;
    const HttpResponse response =
        co_await send(m_client, apiRequest("PATCH", path("/settings"), {}, std::move(body)));
    co_return readAnswer<RadarSettings>(response);
}

QCoro::Task<RadarSummary> PriceRadarRepository::summary() const
{
    const HttpResponse response = co_await send(m_client, apiRequest("GET", path("/summary")));
    co_return readAnswer<RadarSummary>(response);
}

QCoro::Task<RadarCatalog> PriceRadarRepository::catalog() const
{
    const HttpResponse response = co_await send(m_client, apiRequest("GET", path("/catalog")));
    co_return readAnswer<RadarCatalog>(response);
}

QCoro::Task<RadarConsentState> PriceRadarRepository::consent() const
{
    const HttpResponse response = co_await send(m_client, apiRequest("GET", path("/consent")));
    co_return readAnswer<RadarConsentState>(response);
}

// Sends the version as given, without comparing it with the requiredVersion that consent()
// returns.
QCoro::Task<RadarConsentState> PriceRadarRepository::acceptConsent(QString version) const
{
    const HttpResponse response =
        co_await send(m_client, apiRequest("POST", path("/consent"), {},
                                           Json{{"version", version.toStdString()}}));
    co_return readAnswer<RadarConsentState>(response);
}

QCoro::Task<ClaimResult> PriceRadarRepository::claim(QString deviceId, QString platform,
                                                     std::optional<QStringList> watchIds) const
{
    Json body = Json::object();
    body["device_id"] = deviceId.toStdString();
    body["platform"] = platform.toStdString();
    // Absent and empty differ: without a list the key is left out, while an empty list is sent as
    // "watch_ids": []. Starting from Json::array() keeps the empty case from becoming null.
    if (watchIds) {
        Json ids = Json::array();
        for (const QString& id : *watchIds)
            ids.push_back(id.toStdString());
        body["watch_ids"] = std::move(ids);
    }
    const HttpResponse response =
        co_await send(m_client, apiRequest("POST", path("/claim"), {}, std::move(body)));
    co_return readAnswer<ClaimResult>(response);
}

QCoro::Task<> PriceRadarRepository::report(QString deviceId,
                                           std::vector<ReadingReport> readings) const
{
    // The readings go out in one request, so a failure concerns the whole batch, and nothing here
    // sends it again. An empty vector still sends "readings": [].
    Json list = Json::array();
    for (const ReadingReport& reading : readings)
        list.push_back(reading.toJson());
    Json body = Json::object();
    body["device_id"] = deviceId.toStdString();
    body["readings"] = std::move(list);
    co_await sendIgnoringAnswer(m_client,
                                apiRequest("POST", path("/readings"), {}, std::move(body)));
}

QCoro::Task<RadarMonitor> PriceRadarRepository::monitor() const
{
    const HttpResponse response = co_await send(m_client, apiRequest("GET", path("/monitor")));
    co_return readAnswer<RadarMonitor>(response);
}

QCoro::Task<> PriceRadarRepository::requestSite(QString siteName, std::optional<QString> url,
                                                std::optional<QString> note) const
{
    // The site name is always sent, while an absent url or note leaves its key out. A present but
    // empty text is still sent as "".
    Json body = Json::object();
    body["site_name"] = siteName.toStdString();
    if (url)
        body["url"] = url->toStdString();
    if (note)
        body["note"] = note->toStdString();
    co_await sendIgnoringAnswer(m_client,
                                apiRequest("POST", path("/site-requests"), {}, std::move(body)));
}

} // namespace orvane
