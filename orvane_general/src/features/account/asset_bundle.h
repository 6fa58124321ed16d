#pragma once

// Where the images of the asset bundle are read from.

#include "platform/providers/providers.h"

#include <QCoreApplication>
#include <QString>

namespace orvane {

// The bundle's folder: data/assets beside the host program, where the application image is
// installed with it. Tests put the source tree's assets/ here.
inline const Provider<QString> assetBundleDirProvider{
    [](Ref&) { return QCoreApplication::applicationDirPath() + QStringLiteral("/data/assets"); }};

// `relative` ("images/bale_logo.png") inside the bundle of this scope.
inline QString assetBundlePath(ProviderContainer& container, const QString& relative)
{
    return container.read(assetBundleDirProvider) + QLatin1Char('/') + relative;
}

} // namespace orvane
