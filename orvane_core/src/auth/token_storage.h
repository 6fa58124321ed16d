#pragma once

#include "auth/models/auth_session.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

namespace orvane {

// A session read as a value: the session (nothing when none is stored), or the error that made
// a stored one unreadable.
struct StoredSessionRead
{
    std::optional<AuthSession> session;
    std::exception_ptr failure;
};

// Where the session and the active business outlive the process.
class TokenStorage
{
public:
    virtual ~TokenStorage() = default;
    // Nothing when no session is stored; throws when one is stored but cannot be read. Reads
    // the storage itself, as the start's restore must.
    virtual QCoro::Task<std::optional<AuthSession>> readSession() = 0;
    // The session as this program last read, saved or cleared it; reads the storage only while
    // that is not known yet. What every request's token comes from.
    virtual QCoro::Task<std::optional<AuthSession>> keptSession() = 0;
    virtual QCoro::Task<> saveSession(AuthSession session) = 0;
    // Nothing when absent; throws when the stored text is not an integer.
    virtual QCoro::Task<std::optional<qint64>> readActiveTenantId() = 0;
    virtual QCoro::Task<> saveActiveTenantId(qint64 id) = 0;
    // Deletes everything the program keeps in secure storage.
    virtual QCoro::Task<> clear() = 0;

    // As readSession() and clear(), with a failure in the result instead of thrown: the start's
    // restore without a keyring service fails both, and has nothing to do about either.
    virtual QCoro::Task<StoredSessionRead> tryReadSession() = 0;
    // Whether everything was deleted.
    virtual QCoro::Task<bool> tryClear() = 0;
    // As keptSession(): every request reads its token through it, also at a start without a
    // keyring service.
    virtual QCoro::Task<StoredSessionRead> tryKeptSession() = 0;
};

} // namespace orvane
