/*
 * Keeps a graph of cached values current: a node is built on first read, linked to what it
 * watched, and rebuilt after one of those changes. A change marks the direct watchers stale; the
 * rebuild then comes from the next read, through fresh and freshen, or from a queued flush if
 * something observes the node. Both ends of a link share one listener, whose active flag tells
 * whether its raw source pointer may still be followed. Builds can nest, so afterBuild callbacks
 * wait for the outermost one.
 */
#include "platform/providers/provider_container.h"

#include <QtGlobal>

#include <algorithm>

namespace orvane {

namespace {

// Nothing awaits queued work: an escaping exception would end the program, so it is reported.
void reportEscaped(const char* where)
{
    const QString message = errorMessageOf(std::current_exception());
    qWarning("Provider container: %s failed: %s", where, qUtf8Printable(message));
}

// Taken by value so that the coroutine frame owns the callable: a lambda coroutine reads its
// captures from it after every suspension.
QCoro::Task<> runUnawaited(std::function<QCoro::Task<>()> task)
{
    try {
        co_await task();
    } catch (...) {
        reportEscaped("a queued task");
    }
}

ProviderException cycleError()
{
    return ProviderException(QStringLiteral("A provider depends on itself."));
}

} // namespace

// ---- Subscription ----

Subscription& Subscription::operator=(Subscription&& other) noexcept
{
    if (this != &other) {
        cancel();
        m_listener = std::move(other.m_listener);
    }
    return *this;
}

void Subscription::cancel()
{
    // A disposed source has cleared active, so its raw pointer is followed only while the listener
    // both exists and is active.
    if (const auto listener = m_listener.lock(); listener && listener->active)
        listener->source->removeListener(listener);
    m_listener.reset();
}

bool Subscription::isActive() const
{
    const auto listener = m_listener.lock();
    return listener && listener->active;
}

// ---- Ref ----

ProviderContainer& Ref::live() const
{
    if (!node())
        throw ProviderException(
            QStringLiteral("The provider reference belongs to an entry that was disposed."));
    return *m_core->container;
}

bool Ref::exists(const detail::EntryBase& entry) const
{
    return node() && m_core->container->exists(entry);
}

void Ref::invalidate(const detail::EntryBase& entry)
{
    if (node())
        m_core->container->invalidate(entry);
}

void Ref::invalidate(const detail::FamilyBase& family)
{
    if (node())
        m_core->container->invalidate(family);
}

void Ref::invalidateSelf()
{
    if (detail::NodeBase* self = node(); self && !self->building)
        self->markDirty();
}

void Ref::onDispose(std::function<void()> callback)
{
    if (detail::NodeBase* self = node())
        self->disposeCallbacks.push_back(std::move(callback));
}

void Ref::afterBuild(std::function<void()> callback)
{
    if (!node())
        return;
    // The shared core outlives the node, so a callback whose entry was disposed in the meantime is
    // skipped.
    auto guarded = [core = m_core, callback = std::move(callback)] {
        if (core->node)
            callback();
    };
    ProviderContainer& container = *m_core->container;
    if (container.m_buildDepth > 0)
        container.m_afterBuild.push_back(std::move(guarded));
    else
        container.post(std::move(guarded));
}

ProviderContainer& Ref::container() const
{
    return live();
}

// ---- NodeBase ----

namespace detail {

NodeBase::NodeBase(ProviderContainer& container, const EntryBase& entry)
    : container(container), entry(entry), ref(std::make_shared<RefCore>(RefCore{&container, this}))
{
}

void NodeBase::rebuild()
{
    if (building)
        throw cycleError();
    if (disposed)
        return;
    // The old links stay active in their sources during the build, so a source that changes
    // meanwhile still marks this node stale.
    auto previousDependencies = std::exchange(dependencies, {});
    beginBuild();
    // Cleared before build() rather than after, so that a markDirty during the build is kept and
    // can schedule another rebuild below.
    container.setDirty(*this, false);
    error = nullptr;
    building = true;
    ++container.m_buildDepth;
    try {
        build();
    } catch (...) {
        error = std::current_exception();
    }
    building = false;
    --container.m_buildDepth;
    // Dropped only now that the build has watched again, so a kept dependency never looks
    // unobserved.
    for (const auto& dependency : previousDependencies)
        if (dependency->active)
            dependency->source->removeListener(dependency);
    endBuild();
    // TypedNode::endBuild returns early on an error, so value watchers are marked stale here and
    // meet the error when they rebuild.
    if (error)
        notifyDependents(false);
    if (dirty && observed())
        container.scheduleRebuild(*this);
    container.drainAfterBuild();
}

// Marks this node alone; watchers follow once its rebuild notifies them. Repeated calls before
// that leave generation and callbacks untouched, and during a build the scheduling is left to the
// end of rebuild().
void NodeBase::markDirty()
{
    if (disposed)
        return;
    if (!dirty) {
        container.setDirty(*this, true);
        ++generation;
        runDisposeCallbacks();
    }
    if (!building && observed())
        container.scheduleRebuild(*this);
}

// The node is marked disposed and cut off from its Ref before the callbacks run, so they cannot
// make it stale or reach it again. Dropping its dependencies may in turn queue the disposal of
// auto-dispose sources.
void NodeBase::dispose()
{
    disposed = true;
    ++generation;
    container.setDirty(*this, false);
    ref.m_core->node = nullptr;
    for (const auto& listener : listeners)
        listener->active = false;
    listeners.clear();
    runDisposeCallbacks();
    detach();
    for (const auto& dependency : std::exchange(dependencies, {}))
        if (dependency->active)
            dependency->source->removeListener(dependency);
}

void NodeBase::notifyListeners(const void* previous, const void* next)
{
    const auto current = listeners; // a callback may subscribe or unsubscribe
    for (const auto& listener : current)
        if (listener->active && !listener->objectOnly)
            listener->onChange(previous, next);
}

// False reaches the watchers of the value, true those of the controller object. Plain
// subscriptions have no dependent and are skipped.
void NodeBase::notifyDependents(bool objectReplaced)
{
    const auto current = listeners;
    for (const auto& listener : current)
        if (listener->active && listener->dependent && listener->objectOnly == objectReplaced)
            listener->dependent->markDirty();
}

void NodeBase::removeListener(const std::shared_ptr<Listener>& listener)
{
    listener->active = false;
    std::erase(listeners, listener);
    container.releaseIfUnobserved(*this);
}

void NodeBase::releaseLater(std::shared_ptr<const void> object)
{
    container.post([object = std::move(object)] {});
}

void NodeBase::runDisposeCallbacks()
{
    // Taking the list first means each callback runs once, even if one of them leads back here.
    for (const auto& callback : std::exchange(disposeCallbacks, {})) {
        try {
            callback();
        } catch (...) {
            reportEscaped("an onDispose callback");
        }
    }
}

} // namespace detail

// ---- ProviderContainer ----

ProviderContainer::ProviderContainer(std::vector<Override> overrides)
    : m_context(std::make_unique<QObject>())
{
    for (auto& override : overrides)
        m_overrides[override.m_entry] = std::move(override.m_create);
}

ProviderContainer::~ProviderContainer()
{
    m_tearingDown = true;
    m_rebuildQueue.clear();
    // Each round disposes the nodes that no other node watches, which frees their sources for the
    // next. If A watches B and B watches C, the order is A, B, C.
    while (!m_nodes.empty()) {
        std::vector<std::shared_ptr<detail::NodeBase>> leaves;
        for (const auto& [entry, node] : m_nodes)
            if (std::none_of(node->listeners.begin(), node->listeners.end(),
                             [](const auto& listener) { return listener->dependent; }))
                leaves.push_back(node);
        if (leaves.empty()) // only a cycle is left: any order will do
            for (const auto& [entry, node] : m_nodes)
                leaves.push_back(node);
        for (const auto& node : leaves)
            if (!node->disposed)
                dispose(*node);
    }
    m_afterBuild.clear();
    m_context.reset(); // drops queued work, and with it the controllers released last
}

bool ProviderContainer::exists(const detail::EntryBase& entry) const
{
    return m_nodes.contains(&entry);
}

void ProviderContainer::invalidate(const detail::EntryBase& entry)
{
    if (const auto it = m_nodes.find(&entry); it != m_nodes.end())
        it->second->markDirty();
}

void ProviderContainer::invalidate(const detail::FamilyBase& family)
{
    family.forEachMember([this](const detail::EntryBase& member) { invalidate(member); });
}

void ProviderContainer::queueTask(std::function<QCoro::Task<>()> task)
{
    post([task = std::move(task)] { runUnawaited(task); });
}

detail::NodeBase& ProviderContainer::fresh(const detail::EntryBase& entry)
{
    auto it = m_nodes.find(&entry);
    if (it == m_nodes.end()) {
        if (m_tearingDown)
            throw ProviderException(QStringLiteral("The provider container is being destroyed."));
        const auto override = m_overrides.find(&entry);
        auto node =
            entry.makeNode(*this, override == m_overrides.end() ? nullptr : override->second.get());
        // A new node starts stale so that freshen builds it. It enters the map first, so a
        // circular read finds it building and gets the cycle error instead of recursing endlessly.
        setDirty(*node, true);
        it = m_nodes.emplace(&entry, std::move(node)).first;
    }
    const auto node = it->second;
    freshen(*node);
    return *node;
}

// Suppose A watches B, B watches C, and C is stale. Reading A descends to C and rebuilds it; if
// its value changed, B is marked stale and rebuilt, and A follows only if B then notifies it.
void ProviderContainer::freshen(detail::NodeBase& node)
{
    if (node.building)
        throw cycleError();
    // A stale dependency is rebuilt first; if its value changes, that marks this node stale.
    if (m_dirtyCount > 0) {
        // Copied because a rebuild below can run callbacks that rebuild this node and replace its
        // list.
        const auto dependencies = node.dependencies;
        for (const auto& dependency : dependencies)
            if (dependency->active && !dependency->source->building)
                freshen(*dependency->source);
    }
    if (node.dirty)
        node.rebuild();
}

// The listener goes into both lists so that either end can cut the link: a disposed source clears
// active, while a disposed or rebuilt watcher removes it from the source.
void ProviderContainer::link(detail::NodeBase& watcher, detail::NodeBase& source,
                             std::function<void(const void*, const void*)> onChange,
                             bool objectOnly)
{
    auto listener = std::make_shared<detail::Listener>();
    listener->source = &source;
    listener->dependent = &watcher;
    listener->objectOnly = objectOnly;
    if (onChange)
        listener->onChange = std::move(onChange);
    else
        listener->onChange = [dependent = &watcher](const void*, const void*) {
            dependent->markDirty();
        };
    source.listeners.push_back(listener);
    watcher.dependencies.push_back(std::move(listener));
}

void ProviderContainer::setDirty(detail::NodeBase& node, bool dirty)
{
    // The early return keeps m_dirtyCount equal to the number of stale nodes, on which freshen's
    // shortcut relies.
    if (node.dirty == dirty)
        return;
    node.dirty = dirty;
    m_dirtyCount += dirty ? 1 : -1;
}

void ProviderContainer::scheduleRebuild(detail::NodeBase& node)
{
    if (node.queued || m_tearingDown)
        return;
    // The flag admits a node once, and a single posted flush serves all nodes queued before it
    // runs.
    node.queued = true;
    m_rebuildQueue.push_back(node.shared_from_this());
    if (!m_flushPosted) {
        m_flushPosted = true;
        post([this] { flushRebuilds(); });
    }
}

void ProviderContainer::flushRebuilds()
{
    m_flushPosted = false;
    while (!m_rebuildQueue.empty()) {
        const auto node = std::move(m_rebuildQueue.front());
        m_rebuildQueue.pop_front();
        node->queued = false;
        // A read since queuing may have rebuilt the node already; one that lost its observers
        // stays stale until read.
        if (node->disposed || !node->dirty || !node->observed())
            continue;
        try {
            freshen(*node);
        } catch (...) {
            reportEscaped("a scheduled rebuild");
        }
    }
}

void ProviderContainer::releaseIfUnobserved(detail::NodeBase& node)
{
    if (!node.entry.autoDispose() || node.observed() || node.disposed || node.disposePending ||
        m_tearingDown)
        return;
    // Deferred one turn, so a new subscriber in the meantime keeps the entry.
    node.disposePending = true;
    post([this, weak = node.weak_from_this()] {
        const auto node = weak.lock();
        if (!node || node->disposed)
            return;
        node->disposePending = false;
        if (!node->observed())
            dispose(*node);
    });
}

void ProviderContainer::dispose(detail::NodeBase& node)
{
    // Erasing the map entry may drop the last other owner, which would destroy the node while its
    // dispose() runs.
    const auto keepAlive = node.shared_from_this();
    m_nodes.erase(&node.entry);
    node.dispose();
}

void ProviderContainer::drainAfterBuild()
{
    if (m_buildDepth > 0 || m_draining)
        return;
    // A callback may start a build, whose end calls this method again; that call returns at once
    // and the outer loop runs whatever was added.
    m_draining = true;
    while (!m_afterBuild.empty()) {
        const auto callback = std::move(m_afterBuild.front());
        m_afterBuild.pop_front();
        try {
            callback();
        } catch (...) {
            reportEscaped("an afterBuild callback");
        }
    }
    m_draining = false;
}

void ProviderContainer::post(std::function<void()> work)
{
    // Queued even when caller and context share a thread, so work never runs inside the call that
    // posts it.
    QMetaObject::invokeMethod(m_context.get(), std::move(work), Qt::QueuedConnection);
}

} // namespace orvane
