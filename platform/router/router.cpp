#include "platform/router/router.h"

#include "platform/async/resume_later.h"
#include "platform/router/error_screen.h"
#include "platform/ui/focus_return.h"
#include "platform/ui/modal.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QWidget>

#include <algorithm>
#include <coroutine>
#include <set>
#include <utility>

namespace orvane {

struct Router::CompiledRoute
{
    const Route* route = nullptr;
    int shell = -1; // index into m_shellRoutes; -1 outside every shell
    QStringList segments;
};

// One frame of a shell route, alive while the stack holds pages inside it.
struct Router::Shell
{
    int route = -1;
    QPointer<QWidget> frame;
    QPointer<QStackedWidget> navigator;
    quint64 toldPage = 0;
    QString toldLocation;
};

// Held by the page and the queued step, not by the awaiting push: when the router dies with
// them, the latch goes and the push is freed instead of waiting for good.
struct Router::Completion
{
    explicit Completion(const QObject* router) : finished(router) {}
    bool scheduled = false;
    std::shared_ptr<std::optional<QVariant>> result = std::make_shared<std::optional<QVariant>>();
    Latch finished;
};

struct Router::Page
{
    quint64 id = 0;
    int route = -1; // -1: the error screen
    RouteState state;
    QString key;
    QPointer<QWidget> widget;
    std::shared_ptr<Shell> shell;
    std::shared_ptr<Completion> completion;
    // The error screen only: where its back action goes when there is no page below it.
    QString backLocation;
    QVariant backExtra;
};

struct Router::Target
{
    int route = -1;
    RouteState state;
    QString key;
    int redirects = 0;
};

namespace {

QStringList segmentsOf(const QString& path)
{
    QString rest = path;
    if (rest.startsWith(QLatin1Char('/')))
        rest.remove(0, 1);
    if (rest.isEmpty())
        return {};
    return rest.split(QLatin1Char('/'));
}

quint64 nextPageId()
{
    static quint64 last = 0;
    return ++last;
}

constexpr char kFocusedByClick[] = "orvaneFocusedByClick";

// Where the focus goes on a page that has just come on top: where it was when the page was last
// shown, else its first field or main action, else the page itself (keys then reach its content
// and the window's shortcuts) until one of those is shown. A page that took the focus while
// being shown keeps it.
void focusInto(QWidget* page)
{
    if (!page->isVisible())
        return; // the window is not shown yet; the page gets it when the window does
    const QWidget* focus = QApplication::focusWidget();
    if (focus && (focus == page || page->isAncestorOf(focus)))
        return;
    QWidget* target = page->focusWidget();
    // A button that had the focus only because it was clicked (a page opened from it with the
    // mouse) is no place to come back to: typing starts in the page's field again.
    const bool clickedControl =
        target && target->property(kFocusedByClick).toBool() && firstInputField(target) != target;
    if (target && target != page && target->isVisible() && target->isEnabled() &&
        page->isAncestorOf(target) && !clickedControl) {
        // Back where it was, and where the page keeps its scroll.
        target->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (QWidget* opening = openingFocusIn(page))
        focusOpening(opening);
    else
        holdFocusUntilShown(page);
}

void discard(QWidget* widget)
{
    if (!widget)
        return;
    if (auto* stack = qobject_cast<QStackedWidget*>(widget->parentWidget()))
        stack->removeWidget(widget);
    widget->hide();
    // Later: the page may be the caller of this very navigation.
    widget->deleteLater();
}

} // namespace

Router::Router(RouterConfig config, QObject* parent)
    : QObject(parent), m_config(std::move(config)), m_view(new QStackedWidget)
{
    m_view->setObjectName(QStringLiteral("router-view"));
    for (const RouteEntry& entry : m_config.routes) {
        if (const auto* route = std::get_if<Route>(&entry)) {
            m_routes.push_back({route, -1, segmentsOf(route->pattern)});
        } else {
            const auto& shell = std::get<ShellRoute>(entry);
            m_shellRoutes.push_back(&shell);
            for (const Route& child : shell.routes)
                m_routes.push_back(
                    {&child, int(m_shellRoutes.size()) - 1, segmentsOf(child.pattern)});
        }
    }
    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::AltModifier | Qt::Key_Left)}) {
        auto* shortcut = new QShortcut(keys, m_view, nullptr, nullptr, Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &Router::systemBack);
    }
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

Router::~Router()
{
    delete m_view.data();
}

QWidget* Router::view() const
{
    return m_view;
}

void Router::start()
{
    if (m_stack.empty() && m_queue.empty())
        go(m_config.initialLocation);
}

QString Router::location() const
{
    return m_stack.empty() ? QString() : m_stack.back().state.location;
}

RouteState Router::state() const
{
    return m_stack.empty() ? RouteState() : m_stack.back().state;
}

QWidget* Router::currentPage() const
{
    return m_stack.empty() ? nullptr : m_stack.back().widget.data();
}

QStringList Router::stack() const
{
    QStringList locations;
    for (const Page& page : m_stack)
        locations << page.state.location;
    return locations;
}

void Router::go(const QString& location, QVariant extra)
{
    run([this, location, extra] { doGo(resolve(location, extra)); });
}

QCoro::Task<std::optional<QVariant>> Router::push(QString location, QVariant extra)
{
    auto completion = std::make_shared<Completion>(this);
    const auto result = completion->result;
    auto finished = completion->finished.wait();
    run([this, location, extra, completion = std::move(completion)] {
        doPush(resolve(location, extra), completion);
    });
    co_await finished;
    co_return std::move(*result);
}

void Router::replace(const QString& location, QVariant extra)
{
    run([this, location, extra] { doReplace(resolve(location, extra)); });
}

bool Router::pop(std::optional<QVariant> result)
{
    if (canPop()) {
        run([this, result] { doPop(result); });
        return true;
    }
    if (!parentTarget())
        return false;
    run([this] {
        if (const std::optional<Target> target = parentTarget())
            doGo(*target);
    });
    return true;
}

bool Router::canPop() const
{
    return m_stack.size() > 1;
}

bool Router::canGoBack() const
{
    return canPop() || (!m_stack.empty() && m_stack.back().route < 0) ||
           parentTarget().has_value() || fallbackTarget().has_value() ||
           (!m_stack.empty() && wayOutOf(m_stack.back().widget));
}

void Router::goBack()
{
    if (!m_stack.empty() && m_stack.back().route < 0) {
        leaveErrorScreen();
        return;
    }
    if (canPop() || parentTarget()) {
        // Nobody awaits it; maybePop never throws.
        [[maybe_unused]] auto task = maybePop();
        return;
    }
    if (!fallbackTarget() && !m_stack.empty()) {
        if (const WayOut* out = wayOutOf(m_stack.back().widget)) {
            // A copy: the way out may end the page.
            const WayOut leave = *out;
            leave();
            return;
        }
    }
    run([this] {
        if (const std::optional<Target> target = fallbackTarget())
            doGo(*target);
    });
}

std::optional<Router::Target> Router::fallbackTarget() const
{
    // Pages inside a shell have its navigation around them; a lone page outside has nothing.
    if (m_stack.size() != 1 || m_config.fallbackLocation.isEmpty())
        return std::nullopt;
    const Page& top = m_stack.back();
    if (top.route < 0 || top.shell)
        return std::nullopt;
    Target target = resolve(m_config.fallbackLocation, {});
    // The start of a user who has nowhere else (signed out, in the setup, the portal's own)
    // sends back to the same page: no way back, rather than one that goes nowhere.
    if (target.state.error != RouteError::none ||
        (target.route == top.route && target.key == top.key))
        return std::nullopt;
    return target;
}

std::optional<Router::Target> Router::parentTarget() const
{
    // A page opened with go (from the command palette, say) has nothing below it; one outside
    // every shell has the fallback location instead.
    if (m_stack.size() != 1)
        return std::nullopt;
    const Page& top = m_stack.back();
    if (top.route < 0 || !top.shell ||
        m_shellRoutes[top.shell->route]->places.contains(top.state.path))
        return std::nullopt;
    QStringList candidates;
    if (const Route* route = m_routes[top.route].route; route->parent)
        candidates << route->parent(top.state);
    for (QStringList segments = segmentsOf(top.state.path); segments.size() > 1;) {
        segments.removeLast();
        candidates << QLatin1Char('/') + segments.join(QLatin1Char('/'));
    }
    candidates << m_config.fallbackLocation;
    for (const QString& location : std::as_const(candidates)) {
        if (location.isEmpty())
            continue;
        const Target target = resolve(location, {});
        if (target.state.error == RouteError::none &&
            !(target.route == top.route && target.key == top.key))
            return target;
    }
    return std::nullopt;
}

QCoro::Task<bool> Router::maybePop()
{
    try {
        if (!canPop() && !parentTarget())
            co_return false;
        const Page top = m_stack.back();
        if (const PopGuard* installed = popGuardOf(top.widget)) {
            if (m_guardedPage == top.id)
                co_return false; // already asking
            // A copy: the page may drop its guard, or die, while the guard decides.
            const PopGuard guard = *installed;
            const QPointer<Router> self(this);
            m_guardedPage = top.id;
            bool mayLeave = false;
            try {
                QCoro::Task<bool> decision = guard();
                mayLeave = co_await std::move(decision);
            } catch (...) {
                mayLeave = false;
            }
            if (!self)
                co_return false;
            if (m_guardedPage == top.id)
                m_guardedPage = 0;
            if (!mayLeave || m_stack.empty() || m_stack.back().id != top.id)
                co_return false;
        }
        co_return pop();
    } catch (...) {
        co_return false;
    }
}

void Router::refresh()
{
    run([this] {
        if (m_stack.empty())
            return;
        Target target = resolve(location(), m_stack.back().state.extra);
        if (target.redirects > 0)
            doGo(target);
    });
}

bool Router::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && watched->isWidgetType()) {
        // Marked for focusInto: whether the control last took the focus from a click.
        const bool byClick = static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason;
        if (watched->property(kFocusedByClick).toBool() != byClick)
            watched->setProperty(kFocusedByClick, byClick);
    }
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType() && m_view) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const auto* widget = static_cast<QWidget*>(watched);
        if (mouse->button() == Qt::BackButton && widget->window() == m_view->window() &&
            !QApplication::activeModalWidget() && !modalOpenOver(m_view) &&
            !QApplication::activePopupWidget()) {
            systemBack();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void Router::systemBack()
{
    if (QApplication::activeModalWidget() || modalOpenOver(m_view))
        return;
    goBack();
}

void Router::leaveErrorScreen()
{
    run([this] {
        if (m_stack.empty() || m_stack.back().route >= 0)
            return; // left already
        if (m_stack.size() > 1) {
            doPop(std::nullopt);
            return;
        }
        const Page& top = m_stack.back();
        std::optional<Target> target;
        if (!top.backLocation.isEmpty()) {
            target = resolve(top.backLocation, top.backExtra);
            // Back onto an error screen would leave the user where they are.
            if (target->state.error != RouteError::none)
                target.reset();
        }
        if (!target && !m_config.fallbackLocation.isEmpty())
            target = resolve(m_config.fallbackLocation, {});
        if (target)
            doGo(*target);
    });
}

// ---- resolving a location ----

Router::Target Router::resolve(QString location, QVariant extra) const
{
    int redirects = 0;
    for (;;) {
        std::optional<QString> next;
        if (m_config.redirect)
            next = m_config.redirect(location);
        if (next && *next == location)
            next.reset();
        std::optional<Target> matched;
        if (!next) {
            matched = match(location, extra);
            if (matched) {
                const Route& route = *m_routes[matched->route].route;
                if (route.redirect)
                    next = route.redirect(matched->state);
                if (next && *next == location)
                    next.reset();
            }
        }
        if (!next) {
            if (matched && m_routes[matched->route].route->build) {
                matched->redirects = redirects;
                return *matched;
            }
            break;
        }
        if (++redirects > m_config.redirectLimit) {
            location = *next;
            Target error;
            error.state.location = location;
            error.state.path = locationPath(location);
            error.state.queryParams = locationQuery(location);
            error.state.error = RouteError::tooManyRedirects;
            error.key = location;
            error.redirects = redirects;
            return error;
        }
        location = *next;
        // An extra travels only with the location it was handed over for.
        extra = QVariant();
    }
    Target error;
    error.state.location = location;
    error.state.path = locationPath(location);
    error.state.queryParams = locationQuery(location);
    error.state.extra = extra;
    error.state.error = RouteError::unknownLocation;
    error.key = location;
    error.redirects = redirects;
    return error;
}

std::optional<Router::Target> Router::match(const QString& location, const QVariant& extra) const
{
    const QString path = locationPath(location);
    const QStringList segments = segmentsOf(path);
    for (std::size_t i = 0; i < m_routes.size(); ++i) {
        const CompiledRoute& compiled = m_routes[i];
        if (compiled.segments.size() != segments.size())
            continue;
        QHash<QString, QString> params;
        bool matches = true;
        for (qsizetype s = 0; s < segments.size() && matches; ++s) {
            const QString& expected = compiled.segments[s];
            if (expected.startsWith(QLatin1Char(':'))) {
                matches = !segments[s].isEmpty();
                params.insert(expected.mid(1), percentDecode(segments[s]));
            } else {
                matches = expected == segments[s];
            }
        }
        if (!matches)
            continue;
        Target target;
        target.route = int(i);
        target.state.location = location;
        target.state.path = path;
        target.state.pattern = compiled.route->pattern;
        target.state.pathParams = std::move(params);
        target.state.queryParams = locationQuery(location);
        target.state.extra = extra;
        target.key = compiled.route->pageKey ? compiled.route->pageKey(target.state) : path;
        return target;
    }
    return std::nullopt;
}

// ---- changing the stack ----

void Router::run(std::function<void()> operation)
{
    m_queue.push_back(std::move(operation));
    if (m_busy)
        return; // asked for inside a step or by a listener of one: runs right after
    const QPointer<Router> self(this);
    m_busy = true;
    // Listeners that navigate only queue their step, so each change is told in order; awaiting
    // pushes resume on a later turn, never inside this loop.
    const auto idle = qScopeGuard([&] {
        if (self)
            m_busy = false;
    });
    while (!m_queue.empty()) {
        const auto next = std::move(m_queue.front());
        m_queue.pop_front();
        m_changed = false;
        next();
        if (m_changed)
            emit locationChanged(location());
        if (!self)
            return;
        auto finished = std::exchange(m_finished, {});
        for (auto& [completion, result] : finished) {
            *completion->result = std::move(result);
            completion->finished.open();
        }
    }
}

Router::Page Router::makePage(const Target& target, std::shared_ptr<Shell> shell)
{
    Page page;
    page.id = nextPageId();
    page.route = target.route;
    page.state = target.state;
    page.key = target.key;
    page.shell = std::move(shell);
    QWidget* widget = nullptr;
    if (target.route >= 0) {
        // Made where commit() places it, so that it is not moved there.
        QWidget* holder = page.shell ? page.shell->navigator.data() : m_view.data();
        widget = m_routes[target.route].route->build(target.state, holder);
    }
    if (!widget) {
        if (page.state.error == RouteError::none)
            page.state.error = RouteError::unknownLocation;
        page.route = -1;
        // Outside every shell unless this one frames errors (an unmatched location was given
        // its shell by that answer already); a frame made just for it goes.
        if (page.shell && target.route >= 0 && !framesError(page.shell->route, page.state)) {
            if (std::none_of(m_stack.begin(), m_stack.end(),
                             [&](const Page& other) { return other.shell == page.shell; }))
                discard(page.shell->frame);
            page.shell = nullptr;
        }
        // The location it replaces or covers; over another error screen, that one's.
        if (!m_stack.empty()) {
            const Page& before = m_stack.back();
            page.backLocation = before.route >= 0 ? before.state.location : before.backLocation;
            page.backExtra = before.route >= 0 ? before.state.extra : before.backExtra;
        }
        const QPointer<Router> self(this);
        widget = new ErrorScreen(page.state, [self] {
            if (self)
                self->leaveErrorScreen();
        });
    }
    page.widget = widget;
    return page;
}

int Router::shellIndexOf(const Target& target) const
{
    if (target.route >= 0)
        return m_routes[target.route].shell;
    for (std::size_t i = 0; i < m_shellRoutes.size(); ++i)
        if (framesError(int(i), target.state))
            return int(i);
    return -1;
}

bool Router::framesError(int shell, const RouteState& state) const
{
    const auto& frames = m_shellRoutes[shell]->framesErrors;
    return frames && frames(state);
}

std::shared_ptr<Router::Shell> Router::shellFor(const Target& target,
                                                const std::vector<Page*>& candidates)
{
    const int route = shellIndexOf(target);
    if (route < 0)
        return nullptr;
    for (const Page* candidate : candidates)
        if (candidate && candidate->shell && candidate->shell->route == route &&
            candidate->shell->frame)
            return candidate->shell;
    auto shell = std::make_shared<Shell>();
    shell->route = route;
    shell->navigator = new QStackedWidget;
    shell->navigator->setObjectName(QStringLiteral("router-shell-navigator"));
    const ShellRoute& definition = *m_shellRoutes[route];
    QWidget* frame = definition.build ? definition.build(shell->navigator, target.state) : nullptr;
    if (!frame)
        frame = shell->navigator; // no frame: the pages show bare
    else if (!shell->navigator->parent())
        shell->navigator->setParent(frame);
    shell->frame = frame;
    shell->toldLocation = target.state.location;
    return shell;
}

void Router::doGo(const Target& target)
{
    Page* kept = nullptr;
    for (auto it = m_stack.rbegin(); it != m_stack.rend() && !kept; ++it)
        if (it->route >= 0 && it->route == target.route && it->key == target.key && it->widget)
            kept = &*it;
    std::vector<Page*> candidates{kept};
    for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it)
        candidates.push_back(&*it);
    const auto shell = shellFor(target, candidates);
    Page page;
    if (kept && kept->shell == shell) {
        page = *kept;
        page.state = target.state;
        if (page.completion && !page.completion->scheduled) {
            page.completion->scheduled = true;
            m_finished.emplace_back(page.completion, std::nullopt);
        }
        page.completion = nullptr;
        if (const auto& update = m_routes[page.route].route->update)
            update(page.widget, page.state);
    } else {
        page = makePage(target, shell);
    }
    commit({page});
}

void Router::doPush(const Target& target, std::shared_ptr<Completion> completion)
{
    std::vector<Page*> candidates;
    if (!m_stack.empty())
        candidates.push_back(&m_stack.back());
    Page page = makePage(target, shellFor(target, candidates));
    page.completion = std::move(completion);
    std::vector<Page> next = m_stack;
    next.push_back(std::move(page));
    commit(std::move(next));
}

void Router::doReplace(const Target& target)
{
    if (m_stack.empty()) {
        doGo(target);
        return;
    }
    Page& top = m_stack.back();
    std::vector<Page*> candidates;
    if (m_stack.size() > 1)
        candidates.push_back(&m_stack[m_stack.size() - 2]);
    candidates.push_back(&top);
    const auto shell = shellFor(target, candidates);
    Page page;
    if (top.route >= 0 && top.route == target.route && top.key == target.key && top.widget &&
        top.shell == shell) {
        // The same page under a new address: whoever pushed it still waits for its pop.
        page = top;
        page.state = target.state;
        if (const auto& update = m_routes[page.route].route->update)
            update(page.widget, page.state);
    } else {
        if (top.completion && !top.completion->scheduled) {
            top.completion->scheduled = true;
            m_finished.emplace_back(top.completion, std::nullopt);
        }
        page = makePage(target, shell);
    }
    std::vector<Page> next(m_stack.begin(), m_stack.end() - 1);
    next.push_back(std::move(page));
    commit(std::move(next));
}

void Router::doPop(std::optional<QVariant> result)
{
    if (m_stack.size() < 2)
        return;
    const Page& top = m_stack.back();
    if (top.completion && !top.completion->scheduled) {
        top.completion->scheduled = true;
        m_finished.emplace_back(top.completion, std::move(result));
    }
    commit(std::vector<Page>(m_stack.begin(), m_stack.end() - 1));
}

void Router::commit(std::vector<Page> next)
{
    QWidget* const topBefore = m_stack.empty() ? nullptr : m_stack.back().widget.data();
    QWidget* const topAfter = next.empty() ? nullptr : next.back().widget.data();
    // Before any page goes: a page hidden with the focus in it hands the focus on to the next
    // widget in the chain, often the frame's navigation.
    if (topAfter != topBefore && m_view)
        if (QWidget* focus = QApplication::focusWidget(); focus && m_view->isAncestorOf(focus))
            m_view->setFocus(Qt::OtherFocusReason);

    std::set<quint64> keptPages;
    std::set<const Shell*> keptShells;
    for (const Page& page : next) {
        keptPages.insert(page.id);
        keptShells.insert(page.shell.get());
    }
    for (const Page& page : m_stack) {
        if (keptPages.contains(page.id))
            continue;
        if (page.completion && !page.completion->scheduled) {
            page.completion->scheduled = true;
            m_finished.emplace_back(page.completion, std::nullopt);
        }
        discard(page.widget);
        if (page.shell && !keptShells.contains(page.shell.get()))
            discard(page.shell->frame);
    }

    // Every page sits in its shell's navigator or in the view; the top of each is current.
    QWidget* top = nullptr;
    for (const Page& page : next) {
        QStackedWidget* holder = page.shell ? page.shell->navigator.data() : m_view.data();
        QWidget* shown = page.shell ? page.shell->frame.data() : page.widget.data();
        if (holder && page.widget && holder->indexOf(page.widget) < 0)
            holder->addWidget(page.widget);
        if (holder && page.widget && page.shell)
            holder->setCurrentWidget(page.widget);
        if (m_view && shown && shown != page.widget && m_view->indexOf(shown) < 0)
            m_view->addWidget(shown);
        top = shown;
    }
    if (m_view && top)
        m_view->setCurrentWidget(top);

    m_stack = std::move(next);
    m_changed = true;
    if (topAfter && topAfter != topBefore)
        focusInto(topAfter);

    // Each kept frame learns the location of its top page.
    std::set<const Shell*> told;
    for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it) {
        Shell* shell = it->shell.get();
        if (!shell || told.contains(shell))
            continue;
        told.insert(shell);
        if (shell->toldPage == it->id && shell->toldLocation == it->state.location)
            continue;
        const bool fresh = shell->toldPage == 0;
        shell->toldPage = it->id;
        shell->toldLocation = it->state.location;
        if (fresh)
            continue; // made with this location
        if (const auto& update = m_shellRoutes[shell->route]->update; update && shell->frame)
            update(shell->frame, it->state);
    }
}

} // namespace orvane
