#pragma once

#include "auth/token_storage.h"
#include "platform/storage/secure_storage.h"

#include <memory>

namespace orvane {

inline const QString kAuthSessionKey = QStringLiteral("auth_session");
inline const QString kActiveTenantIdKey = QStringLiteral("active_tenant_id");

// The session as JSON text and the active business in decimal, in the platform's keyring.
class SecureTokenStorage final : public TokenStorage
{
public:
    explicit SecureTokenStorage(std::shared_ptr<SecureStorage> storage);

    QCoro::Task<std::optional<AuthSession>> readSession() override;
    QCoro::Task<> saveSession(AuthSession session) override;
    QCoro::Task<std::optional<qint64>> readActiveTenantId() override;
    QCoro::Task<> saveActiveTenantId(qint64 id) override;
    QCoro::Task<> clear() override;

private:
    std::shared_ptr<SecureStorage> m_storage;
};

} // namespace orvane
