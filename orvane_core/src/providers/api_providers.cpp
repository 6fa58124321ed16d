#include "providers/api_providers.h"

#include "providers/auth_providers.h"

namespace orvane::detail {

namespace {

QCoro::Task<std::optional<QString>> readAccessToken(std::shared_ptr<TokenStorage> storage)
{
    try {
        const auto session = co_await storage->readSession();
        if (session)
            co_return session->accessToken;
    } catch (...) {
        // An unreadable session sends the request without a token: the server's 401 then
        // reaches the caller, and the session controller wipes the storage on its next restore.
    }
    co_return std::nullopt;
}

QCoro::Task<> probe(std::weak_ptr<HubApiClient> generalClient)
{
    const auto client = generalClient.lock();
    if (client)
        co_await client->http().get(QStringLiteral("/up"));
}

QCoro::Task<bool> refreshSession(Ref ref)
{
    try {
        const auto repository = ref.read(authRepositoryProvider);
        co_await repository->refresh();
        co_return true;
    } catch (const RefreshTokenRejected&) {
        // The storage is already wiped; without this the user would meet a 401 on every request
        // until the next start.
        try {
            ref.read(authControllerProvider.notifier()).sessionRejected();
        } catch (...) {
            // The container is going away: nobody is left to sign out.
        }
    } catch (...) {
        // No connection or an odd answer: the session and its state stay as they are.
    }
    co_return false;
}

QCoro::Task<> noWait()
{
    co_return;
}

} // namespace

TokenRefresher sessionRefresher(Ref ref)
{
    return [ref] { return refreshSession(ref); };
}

ActiveTenantReader sessionActiveTenant(Ref ref)
{
    return [ref]() mutable -> std::optional<qint64> {
        try {
            return activeTenantIdOf(ref.read(authControllerProvider));
        } catch (...) {
            return std::nullopt;
        }
    };
}

TokenReader accessTokenReader(std::shared_ptr<TokenStorage> storage)
{
    return [storage] { return readAccessToken(storage); };
}

TokenRefresher sharedRefresher(std::shared_ptr<SharedTokenRefresh> refresh)
{
    return [refresh] { return (*refresh)(); };
}

RetryOnUnavailableInterceptor::Wait waitOn(Clock* clock, std::weak_ptr<const void> scopeAlive)
{
    // A request can still be answered after its scope (and a clock it was handed) is gone:
    // its retry then goes at once instead of waiting on a dead clock.
    return [clock, scopeAlive](std::chrono::milliseconds delay) -> QCoro::Task<> {
        if (scopeAlive.expired())
            return noWait();
        return clock->sleep(delay);
    };
}

ConnectionProbe upProbe(std::weak_ptr<HubApiClient> generalClient)
{
    return [generalClient] { return probe(generalClient); };
}

} // namespace orvane::detail
