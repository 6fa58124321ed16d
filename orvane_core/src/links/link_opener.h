#pragma once

// Opening a link in another application (the browser, the mail or messaging program).

#include <QString>

#include <functional>

namespace orvane {

// Opens `link` outside the program; `sameTab` asks a browser to reuse its window where the
// platform can. Answers whether the platform took the link; never throws.
using LinkOpener = std::function<bool(const QString& link, bool sameTab)>;

// Parses the link and hands it to the desktop: false when it does not parse or nothing opens it.
// A desktop has no tab to reuse, so `sameTab` changes nothing.
bool openLinkExternally(const QString& link, bool sameTab = false);

} // namespace orvane
