// Leaves a signed-in session in the keyring for the start-up benchmark: signs in to the server
// the benchmark's image talks to, makes the named business the active one, and lets the
// program's own storage keep both, as a user who closed the program would have left them.
//   orvane_bench_session <base url> <mobile> <password> <business name>

#include "api/api_providers.h"
#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "auth/auth_state.h"
#include "foundation/foundation_providers.h"
#include "platform/storage/preferences_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <functional>
#include <variant>

using namespace orvane;

namespace {

bool waitFor(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 20'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

QCoro::Task<> run(QCoro::Task<> task, bool* finished, bool* failed)
{
    try {
        co_await std::move(task);
    } catch (...) {
        *failed = true;
    }
    *finished = true;
}

// Runs the task to its end; false when it failed or took too long.
bool complete(QCoro::Task<> task)
{
    bool finished = false;
    bool failed = false;
    [[maybe_unused]] auto running = run(std::move(task), &finished, &failed);
    return waitFor([&] { return finished; }) && !failed;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The keyring entry belongs to the program's name, as in the benchmark.
    QCoreApplication::setApplicationName(QStringLiteral("orvane_general"));
    if (argc != 5) {
        std::fprintf(stderr,
                     "usage: orvane_bench_session <base url> <mobile> <password> <business>\n");
        return 2;
    }
    const QString base = QString::fromLocal8Bit(argv[1]);
    const QString business = QString::fromLocal8Bit(argv[4]);
    ProviderContainer container({
        hubBaseUrlProvider.overrideWithValue(base),
        generalApiBaseUrlProvider.overrideWithValue(base),
        oauthClientIdProvider.overrideWithValue(QStringLiteral("bench")),
        appSlugProvider.overrideWithValue(QStringLiteral("general")),
        sharedPreferencesProvider.overrideWithValue(
            std::shared_ptr<PreferencesStore>(std::make_shared<MemoryPreferencesStore>())),
    });
    AuthController& session = container.read(authControllerProvider.notifier());
    if (!complete(
            session.login(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]))) ||
        !std::holds_alternative<AuthAuthenticated>(container.read(authControllerProvider))) {
        std::fprintf(stderr, "orvane_bench_session: sign-in failed\n");
        return 1;
    }
    const AuthState signedIn = container.read(authControllerProvider);
    for (const Tenant& tenant : std::get<AuthAuthenticated>(signedIn).tenants) {
        if (tenant.name != business)
            continue;
        if (!complete(session.switchTenant(tenant.id))) {
            std::fprintf(stderr, "orvane_bench_session: the business cannot be made active\n");
            return 1;
        }
        std::printf("session stored for business %lld\n", static_cast<long long>(tenant.id));
        return 0;
    }
    std::fprintf(stderr, "orvane_bench_session: no such business\n");
    return 1;
}
