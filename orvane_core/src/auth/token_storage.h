#pragma once

#include "auth/models/auth_session.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace orvane {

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
};

} // namespace orvane
