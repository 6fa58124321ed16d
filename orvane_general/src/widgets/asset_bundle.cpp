/*
 * Turns PNG files of the bundle into pixmaps, either on the spot or ahead of time on a worker
 * thread. Preparing stores a future in one process-wide table under a mutex, and the next request
 * for the same path and pixel height removes it, so each preparation serves one request. Workers
 * produce only a QImage; the conversion to QPixmap is left to the caller, which has to be on the
 * GUI thread.
 */
#include "widgets/asset_bundle.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QImageReader>

#include <future>
#include <mutex>

namespace orvane {

const Provider<QString> assetBundleDirProvider{
    [](Ref&) { return QCoreApplication::applicationDirPath() + QStringLiteral("/data/assets"); }};

QString assetBundlePath(ProviderContainer& container, const QString& relative)
{
    return container.read(assetBundleDirProvider) + QLatin1Char('/') + relative;
}

namespace {

// Reentrant, unlike a pixmap: workers read with it.
QImage readPngImage(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&file, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

QImage pngImageAtHeight(const QString& path, int pixelHeight)
{
    const QImage image = readPngImage(path);
    return image.isNull() ? image : image.scaledToHeight(pixelHeight, Qt::SmoothTransformation);
}

struct PreparedKey
{
    QString path;
    int pixelHeight = 0;
    bool operator==(const PreparedKey&) const = default;
};

size_t qHash(const PreparedKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.path, key.pixelHeight);
}

// Pictures being made, or made and not yet taken.
struct Prepared
{
    std::mutex mutex;
    QHash<PreparedKey, std::shared_future<QImage>> images;
};

Prepared& prepared()
{
    static Prepared instance;
    return instance;
}

} // namespace

QPixmap readBundledPng(const QString& path)
{
    return QPixmap::fromImage(readPngImage(path));
}

QPixmap bundledPngAtHeight(const QString& path, int height, qreal devicePixelRatio)
{
    // The key counts device pixels: height 40 at ratio 1.5 gives 60. Preparing must round the same
    // way or the lookup misses.
    const PreparedKey key{path, qRound(height * devicePixelRatio)};
    std::shared_future<QImage> made;
    {
        Prepared& all = prepared();
        const std::lock_guard lock(all.mutex);
        // An absent key yields a default future whose valid() is false, so the picture is decoded
        // here instead. The lock ends before get(), so waiting for a worker does not hold up other
        // callers.
        made = all.images.take(key);
    }
    QPixmap pixmap =
        QPixmap::fromImage(made.valid() ? made.get() : pngImageAtHeight(path, key.pixelHeight));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

void prepareBundledPngAtHeight(const QString& path, int height, qreal devicePixelRatio)
{
    const PreparedKey key{path, qRound(height * devicePixelRatio)};
    Prepared& all = prepared();
    const std::lock_guard lock(all.mutex);
    // Repeated requests start no second worker while the first picture is untaken.
    if (!all.images.contains(key))
        all.images.insert(
            key,
            std::async(std::launch::async, pngImageAtHeight, key.path, key.pixelHeight).share());
}

} // namespace orvane
