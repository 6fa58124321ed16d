/*
 * Keeps the tenant header of each outgoing request in step with the active tenant.
 */
#include "api/tenant_header_interceptor.h"

namespace orvane {

TenantHeaderInterceptor::TenantHeaderInterceptor(ActiveTenantReader readActiveTenant)
    : m_readActiveTenant(std::move(readActiveTenant))
{
}

QCoro::Task<HttpRequest> TenantHeaderInterceptor::onRequest(HttpRequest request)
{
    // Without a tenant, a header already set is removed, not sent stale.
    if (const auto tenant = m_readActiveTenant())
        request.headers.set(kTenantHeader, QString::number(*tenant));
    else
        request.headers.remove(kTenantHeader);
    co_return request;
}

} // namespace orvane
