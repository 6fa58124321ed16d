#pragma once

// A router for one window: a stack of pages built from location texts through a route table,
// with a top-level redirect and the desktop's back actions. Knows no business. Everything runs
// on the UI thread; services may navigate through it as well as widgets.

#include "platform/router/location.h"
#include "platform/router/pop_guard.h"
#include "platform/router/route.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QStackedWidget;
class QWidget;

namespace orvane {

class Router : public QObject
{
    Q_OBJECT

public:
    explicit Router(RouterConfig config, QObject* parent = nullptr);
    ~Router() override;

    // The widget that shows the top page; place it in the window. Also where the desktop's back
    // actions (Esc without a modal open, Alt+Left, the mouse Back button) are taken. After every
    // change of the top page the focus goes into the new top page (see commit), never to a
    // frame around it.
    QWidget* view() const;

    // Goes to the initial location unless something was navigated to already.
    void start();

    // The top page's location; empty before the first navigation.
    QString location() const;
    RouteState state() const;
    QWidget* currentPage() const;
    // Locations of the stack, bottom first.
    QStringList stack() const;

    // The location's page replaces the whole stack. A page of the old stack with the same
    // route and identity key is kept rather than rebuilt.
    void go(const QString& location, QVariant extra = {});
    // Stacks the location's page over the current one. Completes with pop's result, or with
    // nothing when go, replace or a redirect drops the page. A task still waiting when the
    // router is destroyed never completes.
    QCoro::Task<std::optional<QVariant>> push(QString location, QVariant extra = {});
    // Swaps the top page for the location's page and keeps the stack below. A top page of the
    // same route and identity key stays, told its new state, and its push keeps waiting.
    void replace(const QString& location, QVariant extra = {});
    // Removes the top page without asking its guard. A page inside a shell with no page below
    // it (opened with go) goes to its parent location instead: the nearest location a path
    // segment or more up that resolves to a page, else the fallback location; a page at one of
    // the shell's places has none. False when there is nowhere to go.
    bool pop(std::optional<QVariant> result = std::nullopt);
    bool canPop() const;
    // Whether a back action leads anywhere: a page below, the parent location (see pop), the
    // error screen's way back, or, for a
    // page outside every shell alone on the stack (nothing around it to navigate with), the
    // fallback location when that shows another page; else the top page's own way out (setWayOut).
    bool canGoBack() const;
    // The back action of Esc, Alt+Left, the mouse's back button and a page's back button: pops
    // through the top page's guard (maybePop), to the parent location the same way, leaves the
    // error screen, or goes to the fallback location as canGoBack() says; where none of them
    // leads anywhere, runs the top page's way out.
    void goBack();
    // A back action: asks the top page's guard (which may take its time) and pops (see pop) when
    // it lets the page go and that page is still on top. Never throws; true when it popped.
    QCoro::Task<bool> maybePop();

    // Runs the redirect chain again for the current location; a redirect replaces the stack.
    void refresh();

signals:
    // After every change of the current location: go, push, pop, replace, redirect.
    void locationChanged(const QString& location);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct CompiledRoute;
    struct Shell;
    struct Page;
    struct Completion;
    struct Target;

    Target resolve(QString location, QVariant extra) const;
    std::optional<Target> match(const QString& location, const QVariant& extra) const;
    Page makePage(const Target& target, std::shared_ptr<Shell> shell);
    std::shared_ptr<Shell> shellFor(const Target& target, const std::vector<Page*>& candidates);
    int shellIndexOf(const Target& target) const;
    bool framesError(int shell, const RouteState& state) const;

    void run(std::function<void()> operation);
    void doGo(const Target& target);
    void doPush(const Target& target, std::shared_ptr<Completion> completion);
    void doReplace(const Target& target);
    void doPop(std::optional<QVariant> result);
    void commit(std::vector<Page> next);
    void systemBack();
    // Where goBack() takes a page outside every shell that is alone on the stack.
    std::optional<Target> fallbackTarget() const;
    // Where pop takes a lone page inside a shell; nothing for a page at one of its places.
    std::optional<Target> parentTarget() const;
    // The error screen's way back: the page below it, else the location shown before it, else
    // the fallback location.
    void leaveErrorScreen();

    RouterConfig m_config;
    std::vector<CompiledRoute> m_routes;
    std::vector<const ShellRoute*> m_shellRoutes;
    QPointer<QStackedWidget> m_view;
    std::vector<Page> m_stack;
    std::deque<std::function<void()>> m_queue;
    std::vector<std::pair<std::shared_ptr<Completion>, std::optional<QVariant>>> m_finished;
    bool m_busy = false;
    bool m_changed = false;
    quint64 m_guardedPage = 0; // a guard is deciding for this page
};

} // namespace orvane
