#pragma once

// The entry kinds: plain, notifier (a controller object holding a state), future, stream, and
// families of them keyed by value. Entries are global constants, known by their address.

#include "platform/async/guarded.h"
#include "platform/providers/provider_container.h"

#include <QHashFunctions>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

namespace orvane {

template<typename Key, typename Entry> class Family;

// A task that already has its value: an override's stand-in for a future entry's work.
template<typename T> QCoro::Task<T> readyTask(T value)
{
    co_return value;
}

// The controller of a notifier entry: build() makes the state, setState() changes it.
template<typename S> class Notifier
{
    // Without it every setState would notify every listener, equal or not.
    static_assert(std::equality_comparable<S>,
                  "A notifier's state needs operator== (defaulted where possible).");

public:
    using State = S;

    Notifier() = default;
    Notifier(const Notifier&) = delete;
    Notifier& operator=(const Notifier&) = delete;
    virtual ~Notifier() = default;

    virtual State build(Ref& ref) = 0;

    // Throws before the first build.
    const State& state() const
    {
        if (!m_state)
            throw ProviderException(QStringLiteral("The notifier has not been built yet."));
        return *m_state;
    }

    // A state equal to the current one notifies nobody.
    void setState(State next)
    {
        if (m_state && detail::sameValue(*m_state, next))
            return;
        std::optional<State> previous = std::move(m_state);
        m_state.emplace(std::move(next));
        if (m_node)
            m_node->changed(previous, *m_state);
    }

protected:
    // The reference of this controller's entry, usable after build while the entry lives.
    Ref& ref() { return m_ref; }
    // Expires as soon as the entry drops this controller: for callbacks that may outlive it.
    std::weak_ptr<const void> guard() const { return m_alive; }
    // How a controller awaits: `co_await guarded(task)` resumes on a later turn, and only while
    // the entry still holds this controller (see platform/async/guarded.h).
    template<typename T> Guarded<T> guarded(QCoro::Task<T> task) const
    {
        return Guarded<T>(AwaitOwner::token(m_alive), std::move(task));
    }

private:
    template<typename> friend class detail::NotifierNode;

    std::optional<State> m_state;
    detail::TypedNode<State>* m_node = nullptr;
    Ref m_ref;
    std::shared_ptr<const char> m_alive = std::make_shared<const char>();
};

// The controller of a family member that reads its key through arg() (from build() on). A
// controller may instead take the key in its constructor.
template<typename S, typename Key> class FamilyNotifier : public Notifier<S>
{
public:
    const Key& arg() const { return *m_arg; }

private:
    template<typename> friend class NotifierProvider;
    std::optional<Key> m_arg;
};

template<typename T> class StreamSink;

namespace detail {

template<typename Create> const Create& pick(const void* overridden, const Create& own)
{
    return overridden ? *static_cast<const Create*>(overridden) : own;
}

template<typename Create> Override makeOverride(const EntryBase& entry, Create create)
{
    return Override(entry, std::make_shared<const Create>(std::move(create)));
}

template<typename T> class ProviderNode final : public TypedNode<T>
{
public:
    ProviderNode(ProviderContainer& container, const EntryBase& entry,
                 std::function<T(Ref&)> create)
        : TypedNode<T>(container, entry), m_create(std::move(create))
    {
    }

    const T* current() const override { return m_value ? &*m_value : nullptr; }

private:
    void build() override { m_value.emplace(m_create(this->ref)); }

    std::function<T(Ref&)> m_create;
    std::optional<T> m_value;
};

template<typename N> class NotifierNode final : public TypedNode<typename N::State>
{
public:
    using State = typename N::State;
    using Make = std::function<std::shared_ptr<N>()>;

    NotifierNode(ProviderContainer& container, const EntryBase& entry, Make make, bool freshObject)
        : TypedNode<State>(container, entry), m_make(std::move(make)), m_freshObject(freshObject)
    {
    }

    const State* current() const override
    {
        return m_object && base().m_state ? &*base().m_state : nullptr;
    }

    N& object() const
    {
        if (!m_object) {
            if (this->error)
                std::rethrow_exception(this->error);
            throw ProviderException(QStringLiteral("The notifier could not be created."));
        }
        return *m_object;
    }

private:
    void build() override
    {
        if (!m_object || m_freshObject) {
            m_replaced = m_object != nullptr;
            release();
            m_object = m_make();
            base().m_node = this;
            base().m_ref = this->ref;
        }
        base().m_state.emplace(m_object->build(this->ref));
    }

    void endBuild() override
    {
        TypedNode<State>::endBuild();
        if (std::exchange(m_replaced, false))
            this->notifyDependents(true);
    }

    void detach() override { release(); }

    void release()
    {
        if (!m_object)
            return;
        base().m_node = nullptr;
        base().m_alive.reset();
        this->releaseLater(std::exchange(m_object, nullptr));
    }

    Notifier<State>& base() const { return *m_object; }

    Make m_make;
    bool m_freshObject;
    bool m_replaced = false;
    std::shared_ptr<N> m_object;
};

template<typename T> class FutureNode final : public TypedNode<AsyncValue<T>>
{
public:
    using Create = std::function<QCoro::Task<T>(Ref&)>;

    FutureNode(ProviderContainer& container, const EntryBase& entry, Create create)
        : TypedNode<AsyncValue<T>>(container, entry), m_create(std::move(create))
    {
    }

    const AsyncValue<T>* current() const override { return m_value ? &*m_value : nullptr; }

private:
    void build() override
    {
        const quint64 generation = ++this->generation;
        drive(this->weak_from_this(), generation, this->ref, m_create);
        if (m_settled != generation)
            set(m_value ? AsyncValue<T>::loading().withPrevious(*m_value)
                        : AsyncValue<T>::loading());
    }

    // Owns copies of the reference and the create function, so the task can use both however
    // long it runs; its result lands only in the build that started it.
    static QCoro::Task<> drive(std::weak_ptr<NodeBase> weak, quint64 generation, Ref ref,
                               Create create)
    {
        AsyncValue<T> outcome;
        try {
            outcome = AsyncValue<T>::data(co_await create(ref));
        } catch (...) {
            outcome = AsyncValue<T>::error(std::current_exception());
        }
        try {
            const auto node = weak.lock();
            if (!node || node->disposed || node->generation != generation)
                co_return;
            auto& self = static_cast<FutureNode&>(*node);
            self.m_settled = generation;
            self.set(outcome.withPrevious(self.m_value ? *self.m_value : AsyncValue<T>()));
        } catch (...) {
            // A listener threw; nobody awaits this coroutine.
        }
    }

    void set(AsyncValue<T> next)
    {
        if (m_value && sameValue(*m_value, next))
            return;
        std::optional<AsyncValue<T>> previous = std::exchange(m_value, std::move(next));
        this->changed(previous, *m_value);
    }

    Create m_create;
    std::optional<AsyncValue<T>> m_value;
    quint64 m_settled = 0;
};

template<typename T> class StreamNode final : public TypedNode<AsyncValue<T>>
{
public:
    using Create = std::function<void(Ref&, StreamSink<T>)>;

    StreamNode(ProviderContainer& container, const EntryBase& entry, Create create)
        : TypedNode<AsyncValue<T>>(container, entry), m_create(std::move(create))
    {
    }

    const AsyncValue<T>* current() const override { return m_value ? &*m_value : nullptr; }

    // Every event notifies, even one equal to the previous.
    void deliver(quint64 generation, AsyncValue<T> event)
    {
        if (this->disposed || generation != this->generation)
            return;
        event = event.withPrevious(m_value ? *m_value : AsyncValue<T>());
        std::optional<AsyncValue<T>> previous = std::exchange(m_value, std::move(event));
        this->changed(previous, *m_value);
    }

private:
    void build() override
    {
        const quint64 generation = ++this->generation;
        m_value =
            m_value ? AsyncValue<T>::loading().withPrevious(*m_value) : AsyncValue<T>::loading();
        try {
            m_create(this->ref, StreamSink<T>(this->weak_from_this(), generation));
        } catch (...) {
            deliver(generation, AsyncValue<T>::error(std::current_exception()));
        }
    }

    Create m_create;
    std::optional<AsyncValue<T>> m_value;
};

template<typename Key> struct KeyHash
{
    std::size_t operator()(const Key& key) const
    {
        if constexpr (requires { std::hash<Key>{}(key); })
            return std::hash<Key>{}(key);
        else
            return static_cast<std::size_t>(qHash(key));
    }
};

} // namespace detail

// Where a stream entry's create function sends its events. Events sent after the entry was
// rebuilt or disposed are dropped.
template<typename T> class StreamSink
{
public:
    void add(T value) const { send(AsyncValue<T>::data(std::move(value))); }
    void addError(std::exception_ptr error) const { send(AsyncValue<T>::error(std::move(error))); }

private:
    template<typename> friend class detail::StreamNode;
    StreamSink(std::weak_ptr<detail::NodeBase> node, quint64 generation)
        : m_node(std::move(node)), m_generation(generation)
    {
    }

    void send(AsyncValue<T> event) const
    {
        if (const auto node = m_node.lock())
            static_cast<detail::StreamNode<T>&>(*node).deliver(m_generation, std::move(event));
    }

    std::weak_ptr<detail::NodeBase> m_node;
    quint64 m_generation;
};

// A plain entry: create(ref) computes the value. A recomputed value equal to the previous one
// notifies nobody.
template<typename T> class Provider final : public detail::ValueEntry<T>
{
public:
    using Create = std::function<T(Ref&)>;

    explicit Provider(Create create, AutoDispose autoDispose = AutoDispose::no)
        : detail::ValueEntry<T>(autoDispose), m_create(std::move(create))
    {
    }

    // An entry the root scope must override; reading it otherwise throws `message`.
    static Provider mustBeOverridden(QString message, AutoDispose autoDispose = AutoDispose::no)
    {
        return Provider([message](Ref&) -> T { throw ProviderException(message); }, autoDispose);
    }

    Override overrideWithValue(T value) const
    {
        return overrideWith([value](Ref&) { return value; });
    }
    Override overrideWith(Create create) const { return detail::makeOverride(*this, create); }

    std::shared_ptr<detail::NodeBase> makeNode(ProviderContainer& container,
                                               const void* create) const override
    {
        return std::make_shared<detail::ProviderNode<T>>(container, *this,
                                                         detail::pick(create, m_create));
    }

private:
    template<typename, typename> friend class Family;
    template<typename Fn, typename Key> static Create bindKey(Fn fn, Key key)
    {
        return [fn = std::move(fn), key = std::move(key)](Ref& ref) -> T { return fn(ref, key); };
    }

    Create m_create;
};

// A controller object of type N (a Notifier) and its state. By default a rebuild runs build()
// again on the same object; OnRebuild::freshObject makes a new object instead.
template<typename N> class NotifierProvider final : public detail::ValueEntry<typename N::State>
{
public:
    using Make = std::function<std::shared_ptr<N>()>;

    explicit NotifierProvider(AutoDispose autoDispose = AutoDispose::no,
                              OnRebuild onRebuild = OnRebuild::keepObject)
        : NotifierProvider(Make([] { return std::make_shared<N>(); }), autoDispose, onRebuild)
    {
    }
    explicit NotifierProvider(Make make, AutoDispose autoDispose = AutoDispose::no,
                              OnRebuild onRebuild = OnRebuild::keepObject)
        : detail::ValueEntry<typename N::State>(autoDispose), m_make(std::move(make)),
          m_onRebuild(onRebuild)
    {
    }

    // The controller object; watching it makes no dependency on its state.
    NotifierHandle<N> notifier() const { return NotifierHandle<N>(*this); }

    // Makes another controller, such as a test double deriving from N.
    Override overrideWith(Make make) const { return detail::makeOverride(*this, make); }

    std::shared_ptr<detail::NodeBase> makeNode(ProviderContainer& container,
                                               const void* create) const override
    {
        return std::make_shared<detail::NotifierNode<N>>(
            container, *this, detail::pick(create, m_make), m_onRebuild == OnRebuild::freshObject);
    }

private:
    template<typename, typename> friend class Family;
    template<typename Key> static Make bindKey(Key key)
    {
        return [key = std::move(key)] {
            if constexpr (std::is_constructible_v<N, const Key&>) {
                return std::make_shared<N>(key);
            } else {
                auto made = std::make_shared<N>();
                static_cast<FamilyNotifier<typename N::State, Key>&>(*made).m_arg = key;
                return made;
            }
        };
    }

    Make m_make;
    OnRebuild m_onRebuild;
};

// An asynchronous value: loading, then the task's value or error. A task that completes without
// suspending gives its value at once; a rebuild goes to loading carrying the previous value.
template<typename T> class FutureProvider final : public detail::ValueEntry<AsyncValue<T>>
{
    static_assert(std::equality_comparable<T>,
                  "A future entry's value needs operator== (defaulted where possible).");

public:
    using Create = std::function<QCoro::Task<T>(Ref&)>;

    explicit FutureProvider(Create create, AutoDispose autoDispose = AutoDispose::no)
        : detail::ValueEntry<AsyncValue<T>>(autoDispose), m_create(std::move(create))
    {
    }

    Override overrideWithValue(T value) const
    {
        return overrideWith([value](Ref&) { return readyTask(value); });
    }
    Override overrideWith(Create create) const { return detail::makeOverride(*this, create); }

    std::shared_ptr<detail::NodeBase> makeNode(ProviderContainer& container,
                                               const void* create) const override
    {
        return std::make_shared<detail::FutureNode<T>>(container, *this,
                                                       detail::pick(create, m_create));
    }

private:
    template<typename, typename> friend class Family;
    template<typename Fn, typename Key> static Create bindKey(Fn fn, Key key)
    {
        return [fn = std::move(fn), key = std::move(key)](Ref& ref) -> QCoro::Task<T> {
            return fn(ref, key);
        };
    }

    Create m_create;
};

// Events pushed through a StreamSink; listeners get every event, even one equal to the last.
template<typename T> class StreamProvider final : public detail::ValueEntry<AsyncValue<T>>
{
    static_assert(std::equality_comparable<T>,
                  "A stream entry's value needs operator== (defaulted where possible).");

public:
    using Create = std::function<void(Ref&, StreamSink<T>)>;

    explicit StreamProvider(Create create, AutoDispose autoDispose = AutoDispose::no)
        : detail::ValueEntry<AsyncValue<T>>(autoDispose), m_create(std::move(create))
    {
    }

    Override overrideWith(Create create) const { return detail::makeOverride(*this, create); }

    std::shared_ptr<detail::NodeBase> makeNode(ProviderContainer& container,
                                               const void* create) const override
    {
        return std::make_shared<detail::StreamNode<T>>(container, *this,
                                                       detail::pick(create, m_create));
    }

private:
    template<typename, typename> friend class Family;
    template<typename Fn, typename Key> static Create bindKey(Fn fn, Key key)
    {
        return [fn = std::move(fn), key = std::move(key)](Ref& ref, StreamSink<T> sink) {
            fn(ref, key, std::move(sink));
        };
    }

    Create m_create;
};

// Entries keyed by value: family(key) is the member for that key, an entry like any other. Keys
// need operator== and a hash (std::hash or qHash). A notifier family passes no create function;
// its controller takes the key in its constructor or reads it through FamilyNotifier::arg().
template<typename Key, typename Entry> class Family final : public detail::FamilyBase
{
public:
    template<typename Fn>
    explicit Family(Fn create, AutoDispose autoDispose = AutoDispose::no)
        : m_make([create = std::move(create), autoDispose](const Key& key) {
              return std::make_unique<Entry>(Entry::bindKey(create, key), autoDispose);
          })
    {
    }

    explicit Family(AutoDispose autoDispose = AutoDispose::no,
                    OnRebuild onRebuild = OnRebuild::keepObject)
        : m_make([autoDispose, onRebuild](const Key& key) {
              return std::make_unique<Entry>(Entry::bindKey(key), autoDispose, onRebuild);
          })
    {
    }

    Family(const Family&) = delete;
    Family& operator=(const Family&) = delete;

    const Entry& operator()(const Key& key) const
    {
        auto it = m_members.find(key);
        if (it == m_members.end())
            it = m_members.emplace(key, m_make(key)).first;
        return *it->second;
    }

    void forEachMember(const std::function<void(const detail::EntryBase&)>& visit) const override
    {
        for (const auto& [key, member] : m_members)
            visit(*member);
    }

private:
    std::function<std::unique_ptr<Entry>(const Key&)> m_make;
    // Members live as long as the family, so their addresses stay valid in every container.
    mutable std::unordered_map<Key, std::unique_ptr<Entry>, detail::KeyHash<Key>> m_members;
};

} // namespace orvane
