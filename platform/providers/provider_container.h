#pragma once

// The provider container: lazily built entries, the dependencies between them, invalidation,
// auto-dispose and subscriptions. The entry kinds themselves are in provider_entries.h.

#include "platform/async/resume_later.h"
#include "platform/providers/async_value.h"
#include "platform/providers/provider_exception.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orvane {

enum class AutoDispose { no, yes };
enum class FireImmediately { no, yes };
enum class OnRebuild { keepObject, freshObject }; // notifier entries only

class ProviderContainer;
class Ref;
template<typename N> class NotifierProvider;

namespace detail {

class NodeBase;
template<typename N> class NotifierNode;

// Equal values notify nobody. Notifier states, future and stream values and selections must
// have operator== (each asserts it); a plain entry's value may lack it (a service, a function),
// and then every rebuild notifies.
template<typename T> bool sameValue(const T& a, const T& b)
{
    if constexpr (std::equality_comparable<T>)
        return a == b;
    else
        return false;
}

// One observer of a node: a subscription, or a dependency made by watch.
struct Listener
{
    NodeBase* source = nullptr;
    NodeBase* dependent = nullptr; // set for dependencies
    bool objectOnly = false;       // watch(entry.notifier()): only a new controller object counts
    bool active = true;
    // `previous` points at the node's std::optional<V>, `next` at its V: both live only for the
    // call, and nothing is copied for a listener that does not keep them.
    std::function<void(const void* previous, const void* next)> onChange;
};

struct RefCore
{
    ProviderContainer* container = nullptr;
    NodeBase* node = nullptr; // null once the entry is disposed
};

// A registry entry, known by its address.
class EntryBase
{
public:
    explicit EntryBase(AutoDispose autoDispose) : m_autoDispose(autoDispose == AutoDispose::yes) {}
    EntryBase(const EntryBase&) = delete;
    EntryBase& operator=(const EntryBase&) = delete;
    virtual ~EntryBase() = default;

    bool autoDispose() const { return m_autoDispose; }
    // `create` is an override's create function of this entry's own type, or null.
    virtual std::shared_ptr<NodeBase> makeNode(ProviderContainer& container,
                                               const void* create) const = 0;

private:
    bool m_autoDispose;
};

template<typename V> class ValueEntry;

class FamilyBase
{
public:
    virtual ~FamilyBase() = default;
    virtual void forEachMember(const std::function<void(const EntryBase&)>& visit) const = 0;
};

} // namespace detail

// Part of an entry's value: watching it rebuilds only when fn(value) changes.
template<typename V, typename Fn> class Selection
{
public:
    using Value = std::decay_t<std::invoke_result_t<const Fn&, const V&>>;
    static_assert(std::equality_comparable<Value>,
                  "A selection's result needs operator==, or every change would rebuild.");
    Selection(const detail::ValueEntry<V>& entry, Fn fn) : entry(entry), fn(std::move(fn)) {}

    const detail::ValueEntry<V>& entry;
    Fn fn;
};

// The controller object of a notifier entry, as opposed to its state.
template<typename N> class NotifierHandle
{
public:
    explicit NotifierHandle(const NotifierProvider<N>& entry) : entry(entry) {}
    const NotifierProvider<N>& entry;
};

namespace detail {

template<typename V> class ValueEntry : public EntryBase
{
public:
    using Value = V;
    using EntryBase::EntryBase;

    template<typename Fn> Selection<V, Fn> select(Fn fn) const
    {
        return Selection<V, Fn>(*this, std::move(fn));
    }
};

} // namespace detail

// An entry of any kind or value type, known by its address; an entry with values of type V; a
// family of entries.
using AnyEntry = detail::EntryBase;
template<typename V> using EntryOf = detail::ValueEntry<V>;
using AnyFamily = detail::FamilyBase;

// Replaces an entry's create function in one root scope.
class Override
{
public:
    Override(const detail::EntryBase& entry, std::shared_ptr<const void> create)
        : m_entry(&entry), m_create(std::move(create))
    {
    }

private:
    friend class ProviderContainer;
    const detail::EntryBase* m_entry;
    std::shared_ptr<const void> m_create;
};

// A listener registration; destroying it unsubscribes.
class Subscription
{
public:
    Subscription() = default;
    Subscription(Subscription&& other) noexcept = default;
    Subscription& operator=(Subscription&& other) noexcept;
    ~Subscription() { cancel(); }

    void cancel();
    bool isActive() const;

private:
    friend class ProviderContainer;
    explicit Subscription(std::weak_ptr<detail::Listener> listener)
        : m_listener(std::move(listener))
    {
    }
    std::weak_ptr<detail::Listener> m_listener;
};

// What a create function or a controller uses to reach other entries. It stays usable while its
// entry lives; once the entry is disposed, calls are ignored (reads throw ProviderException).
// Copies share the same entry.
class Ref
{
public:
    Ref() = default;

    // The value (or entry.notifier() object, or selection), rebuilding this entry when it changes.
    template<typename Source> decltype(auto) watch(const Source& source);
    // The value without a dependency.
    template<typename Source> decltype(auto) read(const Source& source);
    template<typename Source, typename Callback>
    Subscription listen(const Source& source, Callback callback,
                        FireImmediately fire = FireImmediately::no);

    bool exists(const detail::EntryBase& entry) const;
    void invalidate(const detail::EntryBase& entry);
    void invalidate(const detail::FamilyBase& family);
    void invalidateSelf(); // ignored during this entry's own build
    // Runs when this build's value is dropped: on rebuild (at once when marked stale) or disposal.
    void onDispose(std::function<void()> callback);
    // Runs right after the current build returns, in the order given.
    void afterBuild(std::function<void()> callback);
    ProviderContainer& container() const;

private:
    friend class detail::NodeBase;
    explicit Ref(std::shared_ptr<detail::RefCore> core) : m_core(std::move(core)) {}
    ProviderContainer& live() const;
    detail::NodeBase* node() const { return m_core ? m_core->node : nullptr; }

    std::shared_ptr<detail::RefCore> m_core;
};

namespace detail {

// The state of one entry in one container, type-erased.
class NodeBase : public std::enable_shared_from_this<NodeBase>
{
public:
    NodeBase(ProviderContainer& container, const EntryBase& entry);
    NodeBase(const NodeBase&) = delete;
    NodeBase& operator=(const NodeBase&) = delete;
    virtual ~NodeBase() = default;

    void rebuild();
    // The value is stale: its onDispose callbacks run now, the rebuild follows on the next
    // turn when something observes it, else at the next read.
    void markDirty();
    void dispose();
    void notifyListeners(const void* previous, const void* next);
    // Dependents only: after a failed build, or when a new controller object replaced the old.
    void notifyDependents(bool objectReplaced);
    void removeListener(const std::shared_ptr<Listener>& listener);
    bool observed() const { return !listeners.empty(); }

    ProviderContainer& container;
    const EntryBase& entry;
    Ref ref;
    std::vector<std::shared_ptr<Listener>> listeners;    // who observes this node
    std::vector<std::shared_ptr<Listener>> dependencies; // what this node watches
    std::vector<std::function<void()>> disposeCallbacks;
    std::exception_ptr error; // a failed build of a plain or notifier entry
    quint64 generation = 0;
    bool dirty = false;
    bool building = false;
    bool queued = false;
    bool disposePending = false;
    bool disposed = false;

protected:
    virtual void build() = 0;
    virtual void beginBuild() {}
    virtual void endBuild() {}
    virtual void detach() {}
    // Keeps an object alive until the next turn: it may be the caller of this very rebuild.
    void releaseLater(std::shared_ptr<const void> object);

private:
    void runDisposeCallbacks();
};

template<typename V> class TypedNode : public NodeBase
{
public:
    using NodeBase::NodeBase;

    virtual const V* current() const = 0;

    V get() const
    {
        if (error)
            std::rethrow_exception(error);
        if (const V* value = current())
            return *value;
        throw ProviderException(QStringLiteral("The provider has no value."));
    }

    // A change outside a build notifies at once; a build is compared as a whole when it ends.
    void changed(const std::optional<V>& previous, const V& next)
    {
        if (!building)
            notifyListeners(&previous, &next);
    }

protected:
    void beginBuild() override
    {
        m_failedBefore = error != nullptr;
        m_before.reset();
        // Only an observer needs the value before the build: nothing can start observing this
        // node while it builds (that would be a cycle).
        if (observed())
            if (const V* value = current())
                m_before.emplace(*value);
    }

    void endBuild() override
    {
        std::optional<V> before = std::exchange(m_before, std::nullopt);
        const V* now = current();
        if (error || !now)
            return;
        if (before && !m_failedBefore && sameValue(*before, *now))
            return;
        notifyListeners(&before, now);
    }

private:
    std::optional<V> m_before;
    bool m_failedBefore = false;
};

} // namespace detail

// The root scope. Everything runs on the one UI thread; queued work is bound to a context object
// owned by the container, so destroying the container cancels it.
class ProviderContainer
{
public:
    explicit ProviderContainer(std::vector<Override> overrides = {});
    // Disposes dependents before their dependencies.
    ~ProviderContainer();
    ProviderContainer(const ProviderContainer&) = delete;
    ProviderContainer& operator=(const ProviderContainer&) = delete;

    // An entry's value, entry.notifier()'s object or a selection; creates the entry if needed.
    template<typename Source> decltype(auto) read(const Source& source)
    {
        return get(source, nullptr);
    }

    // callback(const std::optional<Value>& previous, const Value& next) on every notified change.
    template<typename V, typename Callback>
    Subscription listen(const detail::ValueEntry<V>& entry, Callback callback,
                        FireImmediately fire = FireImmediately::no);
    template<typename V, typename Fn, typename Callback>
    Subscription listen(const Selection<V, Fn>& selection, Callback callback,
                        FireImmediately fire = FireImmediately::no);

    bool exists(const detail::EntryBase& entry) const;
    void invalidate(const detail::EntryBase& entry);
    void invalidate(const detail::FamilyBase& family); // every existing member

    // Invalidates a future entry and completes once the rebuilt future has settled; an error
    // stays in the entry. A refresh still waiting when the container dies never completes.
    template<typename T> QCoro::Task<> refresh(const detail::ValueEntry<AsyncValue<T>>& entry);

    // The value of a future or stream entry once it is no longer loading (its error is thrown),
    // building the entry if needed and keeping it alive meanwhile. Resumes on a later turn,
    // never inside the notification that settled it; never if the container dies first.
    template<typename T> QCoro::Task<T> settled(const detail::ValueEntry<AsyncValue<T>>& entry);

    // Start-up work: runs after the current step, in the order queued, and is not awaited.
    void queueTask(std::function<QCoro::Task<>()> task);

private:
    friend class Ref;
    friend class detail::NodeBase;

    template<typename V> V get(const detail::ValueEntry<V>& entry, detail::NodeBase* watcher);
    template<typename N> N& get(const NotifierHandle<N>& handle, detail::NodeBase* watcher);
    template<typename V, typename Fn>
    typename Selection<V, Fn>::Value get(const Selection<V, Fn>& selection,
                                         detail::NodeBase* watcher);

    template<typename V> detail::TypedNode<V>& typedNode(const detail::ValueEntry<V>& entry)
    {
        return static_cast<detail::TypedNode<V>&>(fresh(entry));
    }
    template<typename V>
    Subscription subscribe(detail::TypedNode<V>& node,
                           std::function<void(const std::optional<V>&, const V&)> onChange);

    detail::NodeBase& fresh(const detail::EntryBase& entry); // created and up to date
    void freshen(detail::NodeBase& node);
    void link(detail::NodeBase& watcher, detail::NodeBase& source,
              std::function<void(const void*, const void*)> onChange, bool objectOnly);
    void setDirty(detail::NodeBase& node, bool dirty);
    void scheduleRebuild(detail::NodeBase& node);
    void flushRebuilds();
    void releaseIfUnobserved(detail::NodeBase& node);
    void dispose(detail::NodeBase& node);
    void drainAfterBuild();
    void post(std::function<void()> work);
    template<typename T> QCoro::Task<> untilSettled(const detail::ValueEntry<AsyncValue<T>>& entry);

    std::unique_ptr<QObject> m_context;
    std::unordered_map<const detail::EntryBase*, std::shared_ptr<const void>> m_overrides;
    std::unordered_map<const detail::EntryBase*, std::shared_ptr<detail::NodeBase>> m_nodes;
    std::deque<std::shared_ptr<detail::NodeBase>> m_rebuildQueue;
    std::deque<std::function<void()>> m_afterBuild;
    int m_dirtyCount = 0;
    int m_buildDepth = 0;
    bool m_flushPosted = false;
    bool m_draining = false;
    bool m_tearingDown = false;
};

// ---- templates ----

template<typename V>
V ProviderContainer::get(const detail::ValueEntry<V>& entry, detail::NodeBase* watcher)
{
    auto& node = typedNode(entry);
    if (watcher)
        link(*watcher, node, nullptr, false);
    else
        releaseIfUnobserved(node);
    return node.get();
}

template<typename N>
N& ProviderContainer::get(const NotifierHandle<N>& handle, detail::NodeBase* watcher)
{
    auto& node = static_cast<detail::NotifierNode<N>&>(fresh(handle.entry));
    if (watcher)
        link(*watcher, node, nullptr, true);
    else
        releaseIfUnobserved(node);
    return node.object();
}

template<typename V, typename Fn>
typename Selection<V, Fn>::Value ProviderContainer::get(const Selection<V, Fn>& selection,
                                                        detail::NodeBase* watcher)
{
    using R = typename Selection<V, Fn>::Value;
    auto& node = typedNode(selection.entry);
    if (!watcher) {
        releaseIfUnobserved(node);
        return selection.fn(node.get());
    }
    auto last = std::make_shared<std::optional<R>>();
    std::exception_ptr failure;
    try {
        last->emplace(selection.fn(node.get()));
    } catch (...) {
        failure = std::current_exception();
    }
    link(
        *watcher, node,
        [watcher, fn = selection.fn, last](const void*, const void* next) {
            R selected = fn(*static_cast<const V*>(next));
            if (*last && detail::sameValue(**last, selected))
                return;
            *last = std::move(selected);
            watcher->markDirty();
        },
        false);
    if (failure)
        std::rethrow_exception(failure);
    return **last;
}

template<typename V>
Subscription
ProviderContainer::subscribe(detail::TypedNode<V>& node,
                             std::function<void(const std::optional<V>&, const V&)> onChange)
{
    auto listener = std::make_shared<detail::Listener>();
    listener->source = &node;
    listener->onChange = [onChange = std::move(onChange)](const void* previous, const void* next) {
        onChange(*static_cast<const std::optional<V>*>(previous), *static_cast<const V*>(next));
    };
    node.listeners.push_back(listener);
    return Subscription(listener);
}

template<typename V, typename Callback>
Subscription ProviderContainer::listen(const detail::ValueEntry<V>& entry, Callback callback,
                                       FireImmediately fire)
{
    auto& node = typedNode(entry);
    // The previous value is the node's own: a long list is not copied for every listener.
    Subscription subscription = subscribe<V>(node, callback);
    if (fire == FireImmediately::yes && !node.error)
        if (const V* value = node.current())
            callback(std::optional<V>(), *value);
    return subscription;
}

template<typename V, typename Fn, typename Callback>
Subscription ProviderContainer::listen(const Selection<V, Fn>& selection, Callback callback,
                                       FireImmediately fire)
{
    using R = typename Selection<V, Fn>::Value;
    auto& node = typedNode(selection.entry);
    auto last = std::make_shared<std::optional<R>>();
    if (!node.error)
        if (const V* value = node.current())
            last->emplace(selection.fn(*value));
    Subscription subscription = subscribe<V>(
        node, [fn = selection.fn, last, callback](const std::optional<V>&, const V& next) {
            R selected = fn(next);
            if (*last && detail::sameValue(**last, selected))
                return;
            const std::optional<R> previous = std::exchange(*last, std::move(selected));
            callback(previous, **last);
        });
    if (fire == FireImmediately::yes && *last)
        callback(std::optional<R>(), **last);
    return subscription;
}

template<typename T>
QCoro::Task<> ProviderContainer::untilSettled(const detail::ValueEntry<AsyncValue<T>>& entry)
{
    // Only the listener holds the latch: when the container dies, so do the listener and the
    // latch, and this frame is freed instead of waiting for good.
    Latch settled(m_context.get());
    auto wait = settled.wait();
    // Listening builds the entry now and keeps an auto-dispose entry alive while we wait.
    const Subscription subscription = listen(
        entry,
        [settled = std::move(settled)](const auto&, const AsyncValue<T>& next) {
            if (!next.isLoading())
                settled.open();
        },
        FireImmediately::yes);
    co_await wait;
}

template<typename T>
QCoro::Task<> ProviderContainer::refresh(const detail::ValueEntry<AsyncValue<T>>& entry)
{
    invalidate(entry);
    co_await untilSettled(entry);
}

template<typename T>
QCoro::Task<T> ProviderContainer::settled(const detail::ValueEntry<AsyncValue<T>>& entry)
{
    co_await untilSettled(entry);
    co_return read(entry).value();
}

template<typename Source> decltype(auto) Ref::watch(const Source& source)
{
    return live().get(source, node());
}

template<typename Source> decltype(auto) Ref::read(const Source& source)
{
    return live().read(source);
}

template<typename Source, typename Callback>
Subscription Ref::listen(const Source& source, Callback callback, FireImmediately fire)
{
    if (!node())
        return {};
    return m_core->container->listen(source, std::move(callback), fire);
}

} // namespace orvane
