#pragma once

#include "auth/token_storage.h"
#include "platform/storage/secure_storage.h"

#include <memory>

namespace orvane {

inline const QString kAuthSessionKey = QStringLiteral("auth_session");
inline const QString kActiveTenantIdKey = QStringLiteral("active_tenant_id");

// The session as JSON text and the active business in decimal, in the platform's keyring. The
// session is also kept in memory once read: every request asks for its token, and a keyring
// read costs a round trip to the secret service. Saving writes through, clearing forgets it.
class SecureTokenStorage final : public TokenStorage
{
public:
    explicit SecureTokenStorage(std::shared_ptr<SecureStorage> storage);

    QCoro::Task<std::optional<AuthSession>> readSession() override;
    QCoro::Task<std::optional<AuthSession>> keptSession() override;
    QCoro::Task<> saveSession(AuthSession session) override;
    QCoro::Task<std::optional<qint64>> readActiveTenantId() override;
    QCoro::Task<> saveActiveTenantId(qint64 id) override;
    QCoro::Task<> clear() override;
    QCoro::Task<StoredSessionRead> tryReadSession() override;
    QCoro::Task<bool> tryClear() override;
    QCoro::Task<StoredSessionRead> tryKeptSession() override;

    struct Cache;

private:
    std::shared_ptr<SecureStorage> m_storage;
    // Shared with the running steps, which may outlive this object.
    std::shared_ptr<Cache> m_cache;
};

} // namespace orvane
