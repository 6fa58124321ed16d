#pragma once

// Where the images of the asset bundle are read from.

#include "platform/providers/provider_entries.h"

#include <QString>

namespace orvane {

// The bundle's folder: data/assets beside the host program, where the application image is
// installed with it. Tests put the source tree's assets/ here.
extern const Provider<QString> assetBundleDirProvider;

// `relative` ("images/bale_logo.png") inside the bundle of this scope.
QString assetBundlePath(ProviderContainer& container, const QString& relative);

} // namespace orvane
