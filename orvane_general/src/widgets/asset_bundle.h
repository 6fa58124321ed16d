#pragma once

// Where the images of the asset bundle are read from.

#include "platform/providers/provider_entries.h"

#include <QPixmap>
#include <QString>

namespace orvane {

// The bundle's folder: data/assets beside the host program, where the application image is
// installed with it. Tests put the source tree's assets/ here.
extern const Provider<QString> assetBundleDirProvider;

// `relative` ("images/bale_logo.png") inside the bundle of this scope.
QString assetBundlePath(ProviderContainer& container, const QString& relative);

// A PNG of the bundle, read as one: asking every image plugin whether it knows the file would
// load them all, and the libraries they need, before the first page is painted. Null when the
// file is missing or not a PNG.
QPixmap readBundledPng(const QString& path);

} // namespace orvane
