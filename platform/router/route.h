#pragma once

// The route table of a Router: location patterns with ":name" parameters, matched in table
// order (the first match wins), and shell routes that frame their child pages.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

class QWidget;

namespace orvane {

enum class RouteError {
    none,
    unknownLocation,  // no route matches, or a matched route neither builds nor redirects
    tooManyRedirects, // the redirect chain went past its limit
};

// What a route's builder gets: the location as given and what was read from it.
struct RouteState
{
    QString location;                    // exactly as navigated to
    QString path;                        // the location without query
    QString pattern;                     // of the matched route; empty on the error screen
    QHash<QString, QString> pathParams;  // percent-decoded
    QHash<QString, QString> queryParams; // form-decoded
    QVariant extra;                      // handed over with this navigation; invalid otherwise
    RouteError error = RouteError::none;

    QString pathParam(const QString& name) const { return pathParams.value(name); }
    std::optional<QString> query(const QString& name) const
    {
        const auto it = queryParams.constFind(name);
        return it == queryParams.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }
};

// Makes the page as a child of `parent`, the stack it will stand in: a page made apart and moved
// there has each of its widgets restyled once more under the application's style sheet.
using PageBuilder = std::function<QWidget*(const RouteState&, QWidget* parent)>;
// Makes a page apart, for the router to move into its stack: for stand-ins that are cheap to move.
using DetachedPageBuilder = std::function<QWidget*(const RouteState&)>;
using RouteRedirect = std::function<std::optional<QString>(const RouteState&)>;

struct Route
{
    QString pattern; // "/invoices/:id"
    // Makes the page; the router owns it from then on.
    PageBuilder build;
    // Runs after the top-level redirect; an answer sends the navigation elsewhere.
    RouteRedirect redirect;
    // The page's identity: a go that lands on a page with the same route and key keeps that
    // page. Default: the matched path without query.
    std::function<QString(const RouteState&)> pageKey;
    // Tells a kept page its new state (a new query, say); optional.
    std::function<void(QWidget*, const RouteState&)> update;
    // Where a back action takes the page when nothing is below it, before the locations a path
    // segment or more up: for a page whose place is not the one its path names (a purchase form
    // under the sales' path, say). Optional; an empty answer or one that does not resolve to a
    // page falls through to the path.
    std::function<QString(const RouteState&)> parent;

    static Route page(QString pattern, PageBuilder build)
    {
        return Route{std::move(pattern), std::move(build), {}, {}, {}, {}};
    }
    static Route page(QString pattern, DetachedPageBuilder build)
    {
        return page(
            std::move(pattern),
            [build = std::move(build)](const RouteState& state, QWidget*) { return build(state); });
    }
    static Route redirectOnly(QString pattern, RouteRedirect redirect)
    {
        return Route{std::move(pattern), {}, std::move(redirect), {}, {}, {}};
    }
};

// Child routes shown inside one frame. The frame is made with the first location in the shell,
// given the navigator widget (which it must place in its layout) and kept while locations stay
// in the shell; leaving the shell destroys it.
struct ShellRoute
{
    std::function<QWidget*(QWidget* navigator, const RouteState&)> build;
    // Called with every later location shown inside the kept frame.
    std::function<void(QWidget* frame, const RouteState&)> update;
    std::vector<Route> routes;
    // Whether the error screen of this state stands inside this frame (so its navigation stays
    // at hand); without an answer of yes it stands outside every shell.
    std::function<bool(const RouteState&)> framesErrors;
    // The frame's top-level places (where its own navigation leads): a page at one of them has
    // no parent location to be left for. Compared with the path.
    QStringList places;
};

using RouteEntry = std::variant<Route, ShellRoute>;

// Answers where to go instead of `location`, or nothing to stay.
using Redirect = std::function<std::optional<QString>(const QString& location)>;

struct RouterConfig
{
    std::vector<RouteEntry> routes;
    QString initialLocation = QStringLiteral("/");
    // Runs before every navigation and on Router::refresh().
    Redirect redirect;
    // Redirects allowed in a row; one more shows the error screen.
    int redirectLimit = 5;
    // Where a back action leaves the error screen for when nothing was shown before it, or when
    // what was shown before ends on the error screen too; and where it leaves a page outside
    // every shell that is alone on the stack, unless that leads back to the same page; and the
    // last resort of a lone page inside a shell leaving for its parent location.
    QString fallbackLocation;
};

} // namespace orvane
