#pragma once

#include "api/api_hooks.h"
#include "platform/http/interceptor.h"

#include <functional>
#include <optional>

namespace orvane {

inline const QString kTenantHeader = QStringLiteral("X-Tenant-Id");

// Names the active business on every request, read at the moment the request leaves.
class TenantHeaderInterceptor final : public Interceptor
{
public:
    explicit TenantHeaderInterceptor(ActiveTenantReader readActiveTenant);

    QCoro::Task<HttpRequest> onRequest(HttpRequest request) override;

private:
    ActiveTenantReader m_readActiveTenant;
};

} // namespace orvane
