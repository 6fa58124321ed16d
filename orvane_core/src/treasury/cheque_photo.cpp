#include "treasury/cheque_photo.h"

#include "api/api_providers.h"
#include "api/api_request.h"
#include "api/hub_api_client.h"
#include "api/picture_allowance.h"
#include "api/picture_fit.h"
#include "foundation/foundation_providers.h"
#include "treasury/treasury_exception.h"

#include <QBuffer>
#include <QImageReader>

namespace orvane {

namespace {

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(a.scheme() == u"https" ? 443 : 80) == b.port(b.scheme() == u"https" ? 443 : 80);
}

// RFC 3986's removal of dot segments from an absolute path. QUrl reads "%2E" as "." already; its
// own normalisation in Qt 6.4 leaves "/a/./b/../c" as "/a//c".
QString withoutDotSegments(const QString& path)
{
    const QStringList segments = path.split(u'/');
    QStringList kept;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const QString& segment = segments[i];
        const bool last = i + 1 == segments.size();
        if (segment == u"." || segment == u"..") {
            if (segment == u".." && kept.size() > 1)
                kept.removeLast();
            if (last)
                kept.append(QString());
            continue;
        }
        kept.append(segment);
    }
    return kept.join(u'/');
}

// Some servers read "\" as "/", others drop a segment's ";" parameters before following dot
// segments: to them "a%5c..%5c..%5cadmin" and "a/..;/..;/admin" climb out of any path.
bool leadsElsewhereOnSomeServers(const QString& decodedPath)
{
    return decodedPath.contains(u'\\') || decodedPath.contains(u';');
}

} // namespace

std::optional<ChequePhotoTarget> chequePhotoTarget(const QString& photoUrl,
                                                   const QString& apiBaseUrl)
{
    const QUrl given(photoUrl.trimmed(), QUrl::StrictMode);
    QUrl base(apiBaseUrl, QUrl::StrictMode);
    if (!given.isValid() || photoUrl.trimmed().isEmpty() || !base.isValid())
        return std::nullopt;
    // A base without a trailing slash would lose its last segment when resolving.
    if (!base.path().endsWith(u'/'))
        base.setPath(base.path() + u'/');
    // A path from the server is joined to the base as the client's own API paths are.
    QUrl url = given;
    if (given.isRelative())
        url = base.resolved(
            QUrl(given.toString().startsWith(u'/') ? given.toString().mid(1) : given.toString()));
    // Dot segments (".." and "%2e%2e" alike) are removed before the path is compared with the
    // base: "/api/v1/../../admin" is not under "/api/v1/".
    url.setPath(withoutDotSegments(url.path(QUrl::FullyEncoded)), QUrl::TolerantMode);
    base.setPath(withoutDotSegments(base.path(QUrl::FullyEncoded)), QUrl::TolerantMode);
    if (!url.isValid() || !isAllowedApiBaseUrl(url.toString()))
        return std::nullopt;
    ChequePhotoTarget target{url, std::nullopt};
    // Compared and cut in one encoding: a decoded character is shorter than its escapes.
    const QString path = url.path(QUrl::FullyEncoded);
    const QString basePath = base.path(QUrl::FullyEncoded);
    if (sameOrigin(url, base) && path.startsWith(basePath) &&
        // A server that decodes every escape, an encoded "/" too, must not climb out either.
        withoutDotSegments(url.path(QUrl::FullyDecoded))
            .startsWith(withoutDotSegments(base.path(QUrl::FullyDecoded))) &&
        !leadsElsewhereOnSomeServers(url.path(QUrl::FullyDecoded)) && url.userInfo().isEmpty()) {
        QString below = u'/' + path.mid(basePath.size());
        if (url.hasQuery())
            below += u'?' + url.query(QUrl::FullyEncoded);
        target.apiPath = below;
    }
    return target;
}

DecodedChequePhoto decodeChequePhoto(const QByteArray& bytes, std::optional<int> targetWidth)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return {{}, kChequePhotoUnreadableText};
    if (qint64(size.width()) * size.height() > kChequePhotoMaxPixels)
        return {{}, kChequePhotoTooLargeText};
    if (targetWidth && *targetWidth > 0 && *targetWidth < size.width())
        reader.setScaledSize(fittedPictureSize(size, QSize(*targetWidth, size.height())));
    QImage image;
    {
        const PictureAllowance allowance(kChequePhotoMaxPixels);
        image = reader.read();
    }
    if (image.isNull())
        return {{}, kChequePhotoUnreadableText};
    return {std::move(image), std::nullopt};
}

QCoro::Task<QByteArray> downloadChequePhoto(ProviderContainer& container, QString photoUrl)
{
    const std::optional<ChequePhotoTarget> target =
        chequePhotoTarget(photoUrl, container.read(generalApiBaseUrlProvider));
    if (!target)
        throw TreasuryException(kChequePhotoUnsafeText);
    try {
        if (target->apiPath) {
            HttpRequest request = apiRequest("GET", *target->apiPath);
            request.responseType = ResponseType::bytes;
            request.maxBodyBytes = kChequePhotoMaxBytes;
            const HttpResponse response =
                co_await sendApi(container.read(generalApiClientProvider), std::move(request));
            co_return response.rawBody;
        }
        // Another origin gets a client of its own: no interceptor, so no session, goes there.
        HttpClient bare(HttpClientOptions{});
        HttpRequest request;
        request.method = QStringLiteral("GET");
        request.path = target->url.toString(QUrl::FullyEncoded);
        request.responseType = ResponseType::bytes;
        request.maxBodyBytes = kChequePhotoMaxBytes;
        const HttpResponse response = co_await bare.send(std::move(request));
        co_return response.rawBody;
    } catch (const HttpFailure& failure) {
        if (failure.kind() == HttpFailureKind::badResponse && !failure.response() &&
            failure.message().startsWith(QStringLiteral("Body larger")))
            throw TreasuryException(kChequePhotoTooLargeText);
        throw TreasuryException(kChequePhotoUnavailableText);
    }
}

} // namespace orvane
