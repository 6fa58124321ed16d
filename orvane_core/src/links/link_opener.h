#pragma once

// Opening a link in another application (the browser, the mail or messaging program). A link
// opens only when its scheme is one its caller names: an address from the server or from a
// changelog must not start whatever program happens to own some other scheme.

#include <QString>
#include <QStringList>

#include <functional>

namespace orvane {

// Download and page links.
inline const QStringList kHttpsSchemes{QStringLiteral("https")};
// Links inside rendered Markdown.
inline const QStringList kWebSchemes{QStringLiteral("http"), QStringLiteral("https")};

// Whether `link` parses strictly and its scheme is one of `schemes` (compared without case).
// Where https is allowed, so is plain http to this machine, as for the API base URLs.
bool linkHasScheme(const QString& link, const QStringList& schemes);

// Parses the link and hands it to the desktop when its scheme is one of `schemes`: false when it
// does not parse, has another scheme or nothing opens it. A desktop has no tab to reuse, so
// `sameTab` changes nothing. Never throws.
bool openLinkExternally(const QString& link, bool sameTab, const QStringList& schemes);
// The same for an https link.
bool openLinkExternally(const QString& link, bool sameTab = false);

// The one way the program opens an outside address. The scheme is checked here, before the
// launch, whatever launch it was made with (tests hand in a recording one).
class LinkOpener
{
public:
    // Hands a link whose scheme was accepted to the platform; answers whether it was taken.
    using Launch = std::function<bool(const QString& link, bool sameTab)>;

    LinkOpener() = default;
    LinkOpener(Launch launch) : m_launch(std::move(launch)) {}

    // Launches through the desktop.
    static LinkOpener desktop();

    // Opens `link` when its scheme is one of `schemes` (https unless the caller names others);
    // false otherwise, when the launch refuses or fails. Never throws.
    bool operator()(const QString& link, bool sameTab,
                    const QStringList& schemes = kHttpsSchemes) const;
    explicit operator bool() const { return bool(m_launch); }

private:
    Launch m_launch;
};

} // namespace orvane
