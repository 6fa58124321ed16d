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

// A PNG of the bundle as it is drawn: `height` logical pixels high, scaled smoothly for a screen
// of `devicePixelRatio` and marked with it. Null when the file cannot be read.
QPixmap bundledPngAtHeight(const QString& path, int height, qreal devicePixelRatio);

// Starts making that picture on a worker thread, for a page that is likely to be shown soon: the
// next bundledPngAtHeight() with the same arguments takes it (waiting for it when it is not done)
// instead of decoding the file on the GUI thread.
void prepareBundledPngAtHeight(const QString& path, int height, qreal devicePixelRatio);

} // namespace orvane
