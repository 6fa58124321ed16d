#include "platform/http/http_client.h"

#include "platform/async/answer_of.h"
#include "platform/async/in_background.h"
#include "platform/async/resume_later.h"
#include "platform/http/json.h"
#include "platform/http/json_parse.h"

#include "platform/network/network_module.h"

#include <QHash>
#include <QUrl>

#include <algorithm>

namespace orvane {

namespace {

using TransportOutcome = HttpOutcome;

QString joinUrl(const QString& baseUrl, const QString& path)
{
    QString base = baseUrl;
    while (base.endsWith(u'/'))
        base.chop(1);
    if (base.isEmpty())
        return path;
    if (!path.isEmpty() && !path.startsWith(u'/') && !path.startsWith(u'?'))
        return base + u'/' + path;
    return base + path;
}

QUrl buildUrl(const QString& baseUrl, const HttpRequest& request)
{
    QUrl url(joinUrl(baseUrl, request.path));
    if (request.query.empty())
        return url;
    // QUrlQuery would leave "+" alone, which servers read as a space.
    QByteArray query = url.query(QUrl::FullyEncoded).toLatin1();
    for (const auto& [name, value] : request.query) {
        if (!query.isEmpty())
            query += '&';
        query += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

HttpFailureKind failureKind(net::WireFailure failure)
{
    switch (failure) {
    case net::WireFailure::connection:
        return HttpFailureKind::connectionError;
    case net::WireFailure::badCertificate:
        return HttpFailureKind::badCertificate;
    case net::WireFailure::cancelled:
        return HttpFailureKind::cancelled;
    case net::WireFailure::other:
        break;
    }
    return HttpFailureKind::other;
}

Json decodeText(const QByteArray& raw)
{
    return Json(QString::fromUtf8(raw).toStdString());
}

// A body this long is parsed on the thread pool, so a long list or record does not hold the
// window while it is read; a shorter one costs less to parse than to hand over.
constexpr qsizetype kParsedOffThreadFrom = 16 * 1024;

Latch openLatch()
{
    Latch latch;
    latch.open();
    return latch;
}

bool isBlank(const QByteArray& raw)
{
    return std::all_of(raw.begin(), raw.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    });
}

// The body as JSON, or as text when it is not JSON.
struct Decoded
{
    Json data;
    bool isJson = true;
};

Decoded decodeBody(const QByteArray& raw)
{
    Json data = parseJsonOrDiscarded(std::string_view(raw.constData(), std::size_t(raw.size())));
    if (data.is_discarded())
        return {decodeText(raw), false};
    return {std::move(data), true};
}

} // namespace

struct HttpClient::State
{
    HttpClientOptions options;
    std::vector<std::shared_ptr<Interceptor>> interceptors;
    // Made with the first request: a client made at start does not load the network module.
    std::unique_ptr<net::HttpWire> wire;
    std::vector<std::weak_ptr<net::HttpWireCall>> inFlight;
    bool alive = true;
    // For each path, opened once the last finished reply to it has been handed on: answers to one
    // path go on in the order their replies finished, though a long one is parsed on the thread
    // pool meanwhile, so a page or record read again is never overtaken by an older reading.
    // Answers to other paths do not wait for it. A path leaves once nothing is held for it.
    QHash<QString, Latch> handedOn;

    // Opens the latch of a handed-on answer however the coroutine that holds it ends, and forgets
    // the path once no answer to it is held any more.
    struct HandOnWhenGone
    {
        std::shared_ptr<State> self;
        QString key;
        Latch latch;

        ~HandOnWhenGone();
    };

    static QCoro::Task<HttpOutcome> run(std::shared_ptr<State> self, HttpRequest request);
    static QCoro::Task<HttpResponse> runIfAlive(std::weak_ptr<State> weak, HttpRequest request);
    static QCoro::Task<TransportOutcome> transport(std::shared_ptr<State> self,
                                                   HttpRequest request);
    net::HttpWireRequest wireRequest(const HttpRequest& request) const;
    // The answer's status, headers and raw body, or how it failed; the body is not read yet.
    TransportOutcome collect(net::HttpWireAnswer answer, HttpRequest request) const;
    TransportOutcome judge(HttpResponse response, std::optional<Decoded> decoded) const;
};

namespace {

// The path of a request without its query, which keys the order answers are handed on in.
QString orderKey(const HttpRequest& request)
{
    return request.path.section(u'?', 0, 0);
}

HttpFailure cancelledFailure(HttpRequest request)
{
    return HttpFailure(std::move(request), std::nullopt, HttpFailureKind::cancelled,
                       QStringLiteral("The request was cancelled: its client was closed."));
}

} // namespace

namespace {

// The response, or the failure thrown.
QCoro::Task<HttpResponse> responseOf(QCoro::Task<HttpOutcome> running)
{
    HttpOutcome outcome = co_await std::move(running);
    if (auto* failure = std::get_if<HttpFailure>(&outcome))
        throw std::move(*failure);
    co_return std::get<HttpResponse>(std::move(outcome));
}

} // namespace

QCoro::Task<HttpResponse> HttpClient::State::runIfAlive(std::weak_ptr<State> weak,
                                                        HttpRequest request)
{
    auto self = weak.lock();
    if (!self || !self->alive)
        throw cancelledFailure(std::move(request));
    co_return co_await responseOf(run(std::move(self), std::move(request)));
}

QCoro::Task<HttpOutcome> HttpClient::State::run(std::shared_ptr<State> self, HttpRequest request)
{
    // A snapshot: interceptors added meanwhile join from the next request on.
    const auto chain = self->interceptors;

    for (const auto& interceptor : chain) {
        request = co_await interceptor->onRequest(std::move(request));
        if (!self->alive)
            co_return cancelledFailure(std::move(request));
    }

    TransportOutcome outcome = co_await transport(self, request);
    if (!self->alive)
        co_return cancelledFailure(std::move(request));

    if (auto* response = std::get_if<HttpResponse>(&outcome)) {
        HttpResponse current = std::move(*response);
        for (const auto& interceptor : chain) {
            current = co_await interceptor->onResponse(std::move(current));
            if (!self->alive)
                co_return cancelledFailure(std::move(request));
        }
        co_return current;
    }

    HttpFailure failure = std::get<HttpFailure>(std::move(outcome));
    for (const auto& interceptor : chain) {
        ErrorOutcome step = failure;
        try {
            step = co_await interceptor->onError(failure);
        } catch (const HttpFailure& thrown) {
            // A re-send that failed and was not caught: it is passed on like a returned one.
            step = thrown;
        }
        if (!self->alive)
            co_return cancelledFailure(std::move(request));
        if (auto* resolved = std::get_if<HttpResponse>(&step))
            co_return std::move(*resolved);
        failure = std::get<HttpFailure>(std::move(step));
    }
    co_return failure;
}

net::HttpWireRequest HttpClient::State::wireRequest(const HttpRequest& request) const
{
    net::HttpWireRequest wired;
    wired.url = buildUrl(options.baseUrl, request);
    wired.verb = request.method.toUtf8();
    wired.followRedirects = options.followRedirects;
    wired.connectTimeout = options.connectTimeout;
    wired.receiveTimeout = options.receiveTimeout;
    wired.maxBodyBytes = request.maxBodyBytes;

    HttpHeaders headers = options.defaultHeaders;
    for (const auto& [name, value] : request.headers.entries())
        headers.set(name, value);
    if (std::holds_alternative<JsonBox>(request.body) &&
        !headers.contains(QStringLiteral("Content-Type")))
        headers.set(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    if (request.isMultipart())
        headers.remove(QStringLiteral("Content-Type")); // the multipart carries its boundary
    for (const auto& [name, value] : headers.entries())
        wired.headers.append({name.toUtf8(), value.toUtf8()});

    if (const auto* json = std::get_if<JsonBox>(&request.body)) {
        const std::string text = (*json)->dump(-1, ' ', false, Json::error_handler_t::replace);
        wired.body = net::HttpWireRequest::Body::bytes;
        wired.bytes = QByteArray(text.data(), qsizetype(text.size()));
        return wired;
    }
    if (const auto* multipart = std::get_if<MultipartBody>(&request.body)) {
        wired.body = net::HttpWireRequest::Body::multipart;
        wired.multipart.fields = multipart->fields;
        for (const MultipartFile& file : multipart->files)
            wired.multipart.files.push_back({file.field, file.fileName, file.bytes});
        return wired;
    }
    // An empty body still says "Content-Length: 0" where a body is expected; some servers
    // would otherwise wait for one.
    static const QList<QByteArray> kBodiless{"GET", "HEAD", "DELETE", "OPTIONS"};
    wired.body = kBodiless.contains(wired.verb.toUpper()) ? net::HttpWireRequest::Body::none
                                                          : net::HttpWireRequest::Body::bytes;
    return wired;
}

QCoro::Task<TransportOutcome> HttpClient::State::transport(std::shared_ptr<State> self,
                                                           HttpRequest request)
{
    if (!self->wire) {
        const net::NetworkModule* module = net::networkModule();
        if (!module)
            co_return HttpFailure(std::move(request), std::nullopt,
                                  HttpFailureKind::connectionError,
                                  QStringLiteral("The network module could not be loaded."));
        self->wire = module->makeHttpWire();
    }
    // In the client's list while it runs, for the client's destructor to abort.
    std::shared_ptr<net::HttpWireCall> call;
    net::HttpWireAnswer answer = co_await answerOf<net::HttpWireAnswer>([&](auto done) {
        call = self->wire->send(self->wireRequest(request), std::move(done));
        self->inFlight.push_back(call);
    });
    std::erase_if(self->inFlight,
                  [&call](const auto& entry) { return entry.expired() || entry.lock() == call; });
    const QString key = orderKey(request);
    const Latch before = self->handedOn.value(key, openLatch());
    const HandOnWhenGone handOn{self, key, Latch()};
    self->handedOn.insert(key, handOn.latch);
    if (!self->alive) {
        // Aborted by the client's destructor: the caller hears of it on a later turn, not
        // inside the destructor.
        co_await NextTurn();
        co_return cancelledFailure(std::move(request));
    }
    TransportOutcome collected = self->collect(std::move(answer), std::move(request));
    auto* response = std::get_if<HttpResponse>(&collected);
    std::optional<Decoded> decoded;
    if (response && response->request.responseType == ResponseType::json &&
        !isBlank(response->rawBody)) {
        if (response->rawBody.size() < kParsedOffThreadFrom) {
            decoded = decodeBody(response->rawBody);
        } else {
            decoded = co_await inBackground(QCoreApplication::instance(),
                                            [raw = response->rawBody] { return decodeBody(raw); });
            if (!self->alive)
                co_return cancelledFailure(std::move(response->request));
        }
    }
    co_await before.wait();
    if (!self->alive) {
        HttpRequest asked =
            response ? response->request : std::get<HttpFailure>(collected).request();
        co_return cancelledFailure(std::move(asked));
    }
    if (!response)
        co_return collected;
    co_return self->judge(std::move(*response), std::move(decoded));
}

TransportOutcome HttpClient::State::collect(net::HttpWireAnswer answer, HttpRequest request) const
{
    using Ended = net::HttpWireAnswer::Ended;
    switch (answer.ended) {
    case Ended::tooLarge: {
        const QString message =
            QStringLiteral("Body larger than %1 bytes").arg(request.maxBodyBytes.value_or(0));
        return HttpFailure(std::move(request), std::nullopt, HttpFailureKind::badResponse, message);
    }
    case Ended::connectTimedOut:
    case Ended::receiveTimedOut: {
        const bool connect = answer.ended == Ended::connectTimedOut;
        const auto limit = connect ? *options.connectTimeout : *options.receiveTimeout;
        return HttpFailure(std::move(request), std::nullopt,
                           connect ? HttpFailureKind::connectTimeout
                                   : HttpFailureKind::receiveTimeout,
                           QStringLiteral("%1 time-out after %2 ms")
                               .arg(connect ? QStringLiteral("Connect") : QStringLiteral("Receive"))
                               .arg(limit.count()));
    }
    case Ended::broke:
        return HttpFailure(std::move(request), std::nullopt, failureKind(answer.failure),
                           answer.errorString);
    case Ended::answered:
        break;
    }

    HttpResponse response;
    response.status = answer.status;
    for (const auto& [name, value] : answer.headers)
        response.headers.set(QString::fromLatin1(name), QString::fromUtf8(value));
    response.rawBody = std::move(answer.body);
    response.request = std::move(request);
    return response;
}

TransportOutcome HttpClient::State::judge(HttpResponse response,
                                          std::optional<Decoded> decoded) const
{
    const bool success = response.status >= 200 && response.status <= 299;
    const bool accepted = success || options.acceptEveryStatus;
    std::optional<QString> decodeError;
    if (decoded) {
        response.data = std::move(decoded->data);
        if (!decoded->isJson)
            decodeError = QStringLiteral("The response body is not valid JSON.");
    }

    // Error bodies may be text; a success the caller reads as JSON must be JSON.
    if (success && decodeError) {
        HttpRequest failed = response.request;
        return HttpFailure(std::move(failed), std::move(response), HttpFailureKind::other,
                           *decodeError);
    }
    if (!accepted) {
        const int status = response.status;
        HttpRequest failed = response.request;
        return HttpFailure(std::move(failed), std::move(response), HttpFailureKind::badResponse,
                           QStringLiteral("The server answered with status %1.").arg(status));
    }
    return response;
}

HttpClient::State::HandOnWhenGone::~HandOnWhenGone()
{
    latch.open();
    const auto it = self->handedOn.constFind(key);
    if (it != self->handedOn.cend() && it->isOpen())
        self->handedOn.erase(it);
}

HttpClient::HttpClient(HttpClientOptions options) : m_state(std::make_shared<State>())
{
    m_state->options = std::move(options);
}

HttpClient::~HttpClient()
{
    m_state->alive = false;
    // Each abort wakes its chain, which sees the client dead and reports `cancelled` to its
    // caller on a later turn.
    const auto inFlight = m_state->inFlight;
    for (const auto& entry : inFlight) {
        if (const auto call = entry.lock())
            call->abort();
    }
    // Idle keep-alive connections close now; the rest of the transport goes on a later turn.
    m_state->wire.reset();
}

void HttpClient::addInterceptor(std::shared_ptr<Interceptor> interceptor)
{
    m_state->interceptors.push_back(std::move(interceptor));
}

const std::vector<std::shared_ptr<Interceptor>>& HttpClient::interceptors() const
{
    return m_state->interceptors;
}

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request)
{
    return responseOf(State::run(m_state, std::move(request)));
}

QCoro::Task<HttpOutcome> HttpClient::trySend(HttpRequest request)
{
    return State::run(m_state, std::move(request));
}

HttpClient::Sender HttpClient::sender() const
{
    std::weak_ptr<State> weak = m_state;
    return [weak](HttpRequest request) { return State::runIfAlive(weak, std::move(request)); };
}

namespace {

HttpRequest makeRequest(QString method, QString path, QueryParameters query, HttpBody body,
                        std::optional<RequestOptions> options)
{
    HttpRequest request;
    request.method = std::move(method);
    request.path = std::move(path);
    request.query = std::move(query);
    request.body = std::move(body);
    if (options) {
        request.headers = std::move(options->headers);
        request.marks = std::move(options->marks);
        request.responseType = options->responseType.value_or(ResponseType::json);
    }
    return request;
}

} // namespace

QCoro::Task<HttpResponse> HttpClient::get(QString path, QueryParameters query,
                                          std::optional<RequestOptions> options)
{
    return send(makeRequest(QStringLiteral("GET"), std::move(path), std::move(query), {},
                            std::move(options)));
}

QCoro::Task<HttpResponse> HttpClient::post(QString path, HttpBody body,
                                           std::optional<RequestOptions> options)
{
    return send(makeRequest(QStringLiteral("POST"), std::move(path), {}, std::move(body),
                            std::move(options)));
}

QCoro::Task<HttpResponse> HttpClient::put(QString path, HttpBody body,
                                          std::optional<RequestOptions> options)
{
    return send(makeRequest(QStringLiteral("PUT"), std::move(path), {}, std::move(body),
                            std::move(options)));
}

QCoro::Task<HttpResponse> HttpClient::patch(QString path, HttpBody body,
                                            std::optional<RequestOptions> options)
{
    return send(makeRequest(QStringLiteral("PATCH"), std::move(path), {}, std::move(body),
                            std::move(options)));
}

QCoro::Task<HttpResponse> HttpClient::del(QString path, HttpBody body,
                                          std::optional<RequestOptions> options)
{
    return send(makeRequest(QStringLiteral("DELETE"), std::move(path), {}, std::move(body),
                            std::move(options)));
}

const HttpClientOptions& HttpClient::options() const
{
    return m_state->options;
}

} // namespace orvane
