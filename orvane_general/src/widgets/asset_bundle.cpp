#include "widgets/asset_bundle.h"

#include <QCoreApplication>
#include <QFile>
#include <QImageReader>

namespace orvane {

const Provider<QString> assetBundleDirProvider{
    [](Ref&) { return QCoreApplication::applicationDirPath() + QStringLiteral("/data/assets"); }};

QString assetBundlePath(ProviderContainer& container, const QString& relative)
{
    return container.read(assetBundleDirProvider) + QLatin1Char('/') + relative;
}

QPixmap readBundledPng(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&file, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

} // namespace orvane
