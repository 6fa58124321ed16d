#pragma once

#include "platform/providers/provider_exception.h"

#include <QString>

#include <concepts>
#include <exception>
#include <optional>

namespace orvane {

// The state of a future or stream entry: loading, a value, or an error. A loading or error state
// that follows a value still carries that value, so screens can keep showing it.
template<typename T> class AsyncValue
{
public:
    AsyncValue() = default; // loading

    static AsyncValue loading() { return {}; }
    static AsyncValue data(T value)
    {
        AsyncValue result;
        result.m_kind = Kind::data;
        result.m_value.emplace(std::move(value));
        return result;
    }
    static AsyncValue error(std::exception_ptr error)
    {
        AsyncValue result;
        result.m_kind = Kind::error;
        result.m_error = std::move(error);
        return result;
    }

    // This loading or error state, carrying the value `previous` holds; a data state is returned
    // unchanged.
    AsyncValue withPrevious(const AsyncValue& previous) const
    {
        AsyncValue result = *this;
        if (m_kind != Kind::data && previous.m_value)
            result.m_value = previous.m_value;
        return result;
    }

    bool isLoading() const { return m_kind == Kind::loading; }
    bool hasValue() const { return m_value.has_value(); }
    bool hasError() const { return m_kind == Kind::error; }

    // The value, also the one carried by a loading or error state. Without one it throws the
    // error, or a ProviderException while loading.
    const T& value() const
    {
        if (m_value)
            return *m_value;
        if (m_error)
            std::rethrow_exception(m_error);
        throw ProviderException(QStringLiteral("The value is still loading."));
    }
    const T* valueOrNull() const { return m_value ? &*m_value : nullptr; }

    std::exception_ptr error() const { return m_error; }
    QString errorMessage() const { return errorMessageOf(m_error); }

    friend bool operator==(const AsyncValue& a, const AsyncValue& b)
        requires std::equality_comparable<T>
    {
        return a.m_kind == b.m_kind && a.m_value == b.m_value && a.m_error == b.m_error;
    }

private:
    enum class Kind { loading, data, error };

    Kind m_kind = Kind::loading;
    std::optional<T> m_value;
    std::exception_ptr m_error;
};

} // namespace orvane
