/*
 * Checks which cheque photo addresses may be read, which of them may carry the session, and how
 * the bytes become a picture. chequePhotoTarget turns an address and an API base into a target or
 * into nothing; a target with an apiPath is read with the session, one without it is read bare.
 * decodeChequePhoto then yields either an image or a failure text. The last test runs the whole
 * download against two local servers, one standing for the API and one for a foreign host, and
 * looks at the headers each received. The first tests need no server at all.
 */
#include "support/general_client_fixture.h"
#include "treasury/cheque_photo.h"
#include "treasury/treasury_exception.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::syncAwait;
using testing::TestResponse;

// QBuffer writes straight into bytes, so the array holds the finished file as soon as save
// returns.
QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A single flat colour compresses very well, so even a 6000 x 6000 picture stays a small file and
// the tests can ask for large dimensions cheaply.
QByteArray photoOf(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return encoded(image, "PNG");
}

TEST(ChequePhotoTest, OnlySafeAddressesAreReadAndOnlyTheApiGetsTheSession)
{
    const QString base = QStringLiteral("https://api.example.ir");
    struct Case
    {
        QString url;
        std::optional<QString> readAt;  // none: refused
        std::optional<QString> apiPath; // none: read without the session
    };
    // A path without a host is resolved against the base and keeps the session. The scheme counts
    // as much as the host: with an https base, plain http is refused even on the API's own host,
    // while http to the loopback address is still read, only without the session.
    const std::vector<Case> cases{
        {"/api/cheques/7/photo", "https://api.example.ir/api/cheques/7/photo",
         "/api/cheques/7/photo"},
        {"https://api.example.ir/api/cheques/7/photo?v=2",
         "https://api.example.ir/api/cheques/7/photo?v=2", "/api/cheques/7/photo?v=2"},
        {"https://files.example.ir/c/7.jpg", "https://files.example.ir/c/7.jpg", std::nullopt},
        // Same host, another port: another origin.
        {"https://api.example.ir:8443/api/cheques/7/photo",
         "https://api.example.ir:8443/api/cheques/7/photo", std::nullopt},
        {"http://api.example.ir/api/cheques/7/photo", std::nullopt, std::nullopt},
        {"http://127.0.0.1:9/photo.jpg", "http://127.0.0.1:9/photo.jpg", std::nullopt},
        {"ftp://api.example.ir/photo.jpg", std::nullopt, std::nullopt},
        {"file:///etc/passwd", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.url.toStdString());
        const std::optional<ChequePhotoTarget> target = chequePhotoTarget(testCase.url, base);
        // Both optionals must agree before either is dereferenced below, so a mismatch has to end
        // the test here instead of only being recorded.
        ASSERT_EQ(target.has_value(), testCase.readAt.has_value());
        if (!target)
            continue;
        EXPECT_EQ(target->url.toString(), *testCase.readAt);
        EXPECT_EQ(target->apiPath, testCase.apiPath);
    }
    // A base with a path of its own keeps it.
    const auto under = chequePhotoTarget(QStringLiteral("/api/cheques/7/photo"),
                                         QStringLiteral("http://127.0.0.1:8812/general"));
    ASSERT_TRUE(under);
    EXPECT_EQ(under->url.toString(),
              QStringLiteral("http://127.0.0.1:8812/general/api/cheques/7/photo"));
    // apiPath is counted from the end of the base: "/general" is part of the url that is read but
    // not of the path.
    EXPECT_EQ(under->apiPath, QStringLiteral("/api/cheques/7/photo"));
}

TEST(ChequePhotoTest, DotSegmentsDoNotLeadOutOfTheApiBaseWithTheSession)
{
    // The base is two segments deep, so two ".." are just enough to reach the root of the host.
    const QString base = QStringLiteral("https://api.example.ir/api/v1");
    struct Case
    {
        QString url;
        QString readAt;
        std::optional<QString> apiPath; // none: read without the session
    };
    // Dot segments are resolved first and the result is then compared with the base.
    // "/api/v1/../../admin" loses "v1" and "api" and becomes "/admin", which is outside "/api/v1"
    // and so gets no apiPath. Dots written as %2e count the same. The address is still read in
    // each case, just without the session.
    const std::vector<Case> cases{
        {"https://api.example.ir/api/v1/../../admin", "https://api.example.ir/admin", std::nullopt},
        {"https://api.example.ir/api/v1/%2e%2e/%2E%2E/admin", "https://api.example.ir/admin",
         std::nullopt},
        {"https://api.example.ir/api/v1/./../v2/photo", "https://api.example.ir/api/v2/photo",
         std::nullopt},
        // A server that decodes the slashes would climb out.
        {"https://api.example.ir/api/v1/a%2F..%2F..%2Fadmin",
         "https://api.example.ir/api/v1/a%2F..%2F..%2Fadmin", std::nullopt},
        {"/../../admin", "https://api.example.ir/admin", std::nullopt},
        // Dots that stay under the base change nothing.
        {"https://api.example.ir/api/v1/cheques/./7/../8/photo",
         "https://api.example.ir/api/v1/cheques/8/photo", "/cheques/8/photo"},
        {"/cheques/7/photo", "https://api.example.ir/api/v1/cheques/7/photo", "/cheques/7/photo"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.url.toStdString());
        const std::optional<ChequePhotoTarget> target = chequePhotoTarget(testCase.url, base);
        ASSERT_TRUE(target);
        // Compared fully encoded, so the %2F case has to come out with its escapes still in place.
        EXPECT_EQ(target->url.toString(QUrl::FullyEncoded), testCase.readAt);
        EXPECT_EQ(target->apiPath, testCase.apiPath);
    }
    // A base whose path holds escapes is compared and cut in one encoding.
    const auto escaped = chequePhotoTarget(QStringLiteral("/cheques/7/photo"),
                                           QStringLiteral("https://api.example.ir/%C3%A4pi"));
    ASSERT_TRUE(escaped);
    // Decoded, "%C3%A4" is one character instead of six. Cutting the base off at a length taken
    // from one form while the path is in the other would leave a wrong remainder or find no match.
    EXPECT_EQ(escaped->apiPath, QStringLiteral("/cheques/7/photo"));
}

TEST(ChequePhotoTest, BackslashesAndSegmentParametersDoNotCarryTheSession)
{
    // A server that reads "\" as "/", or drops ";" parameters before following dot segments,
    // would take each of these to /admin.
    const QString base = QStringLiteral("https://api.example.ir/api/v1");
    struct Case
    {
        QString url;
        std::optional<QString> apiPath; // none: read without the session, if at all
    };
    // With backslashes read as slashes, the first case is "photo/../../../admin": the first ".."
    // cancels "photo", the other two drop "v1" and "api". A ";" inside a path segment is enough on
    // its own to hold the session back, as "/cheques/7;v=2/photo" shows without any dots.
    const std::vector<Case> cases{
        {"photo%5c..%5c..%5c..%5cadmin", std::nullopt},
        {"photo%5C..%5C..%5Cadmin", std::nullopt},
        {"https://api.example.ir/api/v1/photo%5c..%5c..%5cadmin", std::nullopt},
        {"photo\\..\\..\\admin", std::nullopt},
        {"photo/..;/..;/..;/admin", std::nullopt},
        {"/cheques/7;v=2/photo", std::nullopt},
        {"photo/..%3b/..%3B/admin", std::nullopt},
        // A ";" in the query is no segment's parameter.
        {"/cheques/7/photo?v=2;3", "/cheques/7/photo?v=2;3"},
        {"/cheques/7/photo", "/cheques/7/photo"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.url.toStdString());
        const std::optional<ChequePhotoTarget> target = chequePhotoTarget(testCase.url, base);
        // A refused address and one read without the session count as the same result here; only
        // the session matters.
        EXPECT_EQ(target ? target->apiPath : std::nullopt, testCase.apiPath);
    }
}

TEST(ChequePhotoTest, BrokenOrOversizedPicturesGiveAMessageInsteadOfAPicture)
{
    // 100 million pixels in a few kilobytes: refused from its header alone.
    QImage bomb(10'000, 10'000, QImage::Format_Mono);
    // A new QImage holds undefined pixels, and those might not compress. Zeros at one bit per
    // pixel are about 12.5 MB raw and shrink to the small file asserted below.
    bomb.fill(0);
    const QByteArray bombBytes = encoded(bomb, "PNG");
    ASSERT_LT(bombBytes.size(), 1024 * 1024);
    QByteArray truncated = encoded(QImage(400, 300, QImage::Format_RGB32), "JPEG");
    // Two outcomes are acceptable for this picture, so it is kept out of the table and checked
    // after the loop.
    truncated.truncate(truncated.size() / 3);
    QByteArray lyingHeader = photoOf(40, 40);
    // The damage begins halfway into the file, behind the signature and header at the front, so it
    // is the body that fails to decode.
    lyingHeader.replace(lyingHeader.size() / 2, 40, QByteArray(40, '\x7f'));

    struct Case
    {
        const char* name;
        QByteArray bytes;
        std::optional<QString> failure;
    };
    const std::vector<Case> cases{
        {"a decompression bomb", bombBytes, kChequePhotoTooLargeText},
        {"not an image", QByteArray("<html>nope</html>"), kChequePhotoUnreadableText},
        {"nothing", QByteArray(), kChequePhotoUnreadableText},
        {"a corrupt body", lyingHeader, kChequePhotoUnreadableText},
        {"a sound photo", photoOf(320, 200), std::nullopt},
        // Decoded, it is more than Qt allocates by default, but under the cap.
        {"a 6000 x 6000 photo", photoOf(6000, 6000), std::nullopt},
    };
    // The allocation limit is one static setting for the whole process. The 6000 x 6000 photo
    // takes 144 MB at four bytes per pixel, and a limit raised for it and left that way would
    // apply to later image reads elsewhere. It is compared after every case, the failing ones
    // included.
    const int limitBefore = QImageReader::allocationLimit();
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const DecodedChequePhoto photo = decodeChequePhoto(testCase.bytes);
        EXPECT_EQ(photo.failure, testCase.failure);
        // The image is null exactly when a failure is set, so a caller may test either one.
        EXPECT_EQ(photo.image.isNull(), testCase.failure.has_value());
        EXPECT_EQ(QImageReader::allocationLimit(), limitBefore) << "the limit is put back";
    }
    // A cut-off JPEG may decode partly; it never crashes and never comes back full size blank.
    const DecodedChequePhoto partial = decodeChequePhoto(truncated);
    EXPECT_TRUE(partial.failure || partial.image.size() == QSize(400, 300));
}

TEST(ChequePhotoTest, AThumbnailIsDecodedAtItsOwnWidth)
{
    // The height follows the width: 800 * 168 / 1600 = 84. For the 4000 x 1 photo below the same
    // sum gives 0.042, which has to be lifted to one row or the picture would be empty.
    EXPECT_EQ(decodeChequePhoto(photoOf(1600, 800), 168).image.size(), QSize(168, 84));
    // Never wider than the picture itself.
    EXPECT_EQ(decodeChequePhoto(photoOf(100, 50), 168).image.size(), QSize(100, 50));
    // A thin photo keeps its one row.
    EXPECT_EQ(decodeChequePhoto(photoOf(4000, 1), 168).image.size(), QSize(168, 1));
}

// GoogleTest wants every test of a suite to use the same fixture class, so the tests that need
// servers get a suite name apart from the plain ones.
class ChequePhotoDownloadTest : public testing::GeneralClientFixture
{
};

TEST_F(ChequePhotoDownloadTest, TheSessionGoesOnlyToTheApiAndTheDownloadIsCapped)
{
    storeSession(QStringLiteral("secret-token"));
    const QByteArray photo = photoOf(64, 32);
    server.setHandler([photo](const testing::TestRequest&) {
        return TestResponse(200, photo.toStdString(), "image/png");
    });
    // Both servers run locally, so it is the different port that makes this one a foreign origin.
    testing::TestHttpServer elsewhere;
    elsewhere.setHandler([photo](const testing::TestRequest& request) {
        // One byte over the cap, the smallest body that must be refused.
        if (request.path == "/huge.jpg")
            return TestResponse(200, std::string(kChequePhotoMaxBytes + 1, 'x'), "image/jpeg");
        return TestResponse(200, photo.toStdString(), "image/png");
    });

    EXPECT_EQ(syncAwait(downloadChequePhoto(*container, QStringLiteral("/api/cheques/3/photo"))),
              photo);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].path, "/api/cheques/3/photo");
    EXPECT_EQ(server.requests()[0].header("Authorization"), "Bearer secret-token");

    EXPECT_EQ(syncAwait(downloadChequePhoto(*container, elsewhere.baseUrl() + "/c/3.png")), photo);
    ASSERT_EQ(elsewhere.requests().size(), 1u);
    EXPECT_FALSE(elsewhere.requests()[0].hasHeader("Authorization"));

    // Turns the outcome into text. "succeeded" equals neither expected message, so a download that
    // does not throw fails the comparison.
    const auto messageOf = [this](const QString& url) {
        try {
            syncAwait(downloadChequePhoto(*container, url));
        } catch (const TreasuryException& error) {
            return error.message();
        }
        return QStringLiteral("succeeded");
    };
    EXPECT_EQ(messageOf(elsewhere.baseUrl() + "/huge.jpg"), kChequePhotoTooLargeText);
    // No test server stands behind this host. Only the refusal text passes, not the message of a
    // failed connection.
    EXPECT_EQ(messageOf(QStringLiteral("http://files.example.ir/c/3.png")), kChequePhotoUnsafeText);
}

} // namespace
} // namespace orvane
