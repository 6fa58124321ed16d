#include "widgets/asset_bundle.h"

#include <QCoreApplication>

namespace orvane {

const Provider<QString> assetBundleDirProvider{
    [](Ref&) { return QCoreApplication::applicationDirPath() + QStringLiteral("/data/assets"); }};

QString assetBundlePath(ProviderContainer& container, const QString& relative)
{
    return container.read(assetBundleDirProvider) + QLatin1Char('/') + relative;
}

} // namespace orvane
