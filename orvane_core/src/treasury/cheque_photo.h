#pragma once

// Reading a cheque's photo safely: the address must be https (plain http only to this machine,
// for the stand-in server), the session's token goes only to the general API's own origin, the
// download and the decoded picture are capped, and a broken or oversized image is a message,
// never a crash or a frozen window.

#include "platform/providers/providers.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QString>
#include <QUrl>

#include <optional>

namespace orvane {

inline constexpr qint64 kChequePhotoMaxBytes = 20 * 1024 * 1024;
inline constexpr qint64 kChequePhotoMaxPixels = 40'000'000;

inline const QString kChequePhotoUnsafeText = QStringLiteral("نشانی تصویر چک امن نیست.");
inline const QString kChequePhotoUnavailableText = QStringLiteral("تصویر چک دریافت نشد.");
inline const QString kChequePhotoUnreadableText =
    QStringLiteral("تصویر چک خوانده نمی‌شود.");
inline const QString kChequePhotoTooLargeText =
    QStringLiteral("تصویر چک بزرگ‌تر از اندازه‌ی مجاز است.");

// Where a photo address leads. A relative address is read against the API's base.
struct ChequePhotoTarget
{
    QUrl url;
    // The address lies under the API's base once its dot segments (encoded ones too) are
    // removed, and its path holds no backslash and no ";" (plain or encoded), so the request
    // goes through the API client (and carries the session); this is the path below the base.
    std::optional<QString> apiPath;
};

// None when the address must not be read (another scheme, plain http to another machine, an
// address that does not parse).
std::optional<ChequePhotoTarget> chequePhotoTarget(const QString& photoUrl,
                                                   const QString& apiBaseUrl);

// The picture, or the message that replaces it. Only the header is read before the size is
// known; a picture over kChequePhotoMaxPixels is refused undecoded. With `targetWidth` the
// picture is decoded at that width (a thumbnail), never wider than it is.
struct DecodedChequePhoto
{
    QImage image;
    std::optional<QString> failure;
};
DecodedChequePhoto decodeChequePhoto(const QByteArray& bytes,
                                     std::optional<int> targetWidth = std::nullopt);

// The photo's bytes, at most kChequePhotoMaxBytes. Throws TreasuryException with one of the
// texts above.
QCoro::Task<QByteArray> downloadChequePhoto(ProviderContainer& container, QString photoUrl);

} // namespace orvane
