#pragma once

// The words a page shows for a read that failed.

#include <QString>

#include <exception>

namespace orvane {

// What a failed read says: a `Refusal`'s message, the server's own words, else `fallback`.
template<typename Refusal>
QString failureMessage(const std::exception_ptr& failure, const QString& fallback)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const Refusal& refused) {
        return refused.message();
    } catch (...) {
    }
    return fallback;
}

} // namespace orvane
