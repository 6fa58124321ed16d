#pragma once

#include "platform/providers/providers.h"
#include "version/version_check_state.h"

#include <QCoro/QCoroTask>

#include <chrono>

namespace orvane {

// Whether this build may run unchanged, may be updated or must be updated. Reaches the platform,
// the installed build, the hub client, the preferences and the clock through the container when
// it runs. Checks may overlap; the last one to finish decides the state.
class VersionCheckController : public Notifier<VersionCheckState>
{
public:
    // A put-off release is offered again once this has passed.
    static constexpr std::chrono::milliseconds kDismissalLifetime = std::chrono::hours(24 * 7);
    static inline const QString kDismissedKey = QStringLiteral("version_check_dismissed");
    static inline const QString kDismissedAtKey = QStringLiteral("version_check_dismissed_at");

    // VersionCheckOk; starts nothing.
    VersionCheckState build(Ref& ref) override;

    // One check against the hub. Never fails: any failure leaves the state as it was.
    QCoro::Task<> check();
    // Records that the user put this release off for a while, then marks the offered update
    // dismissed when it is that release. A failed write reaches the caller and changes no state.
    QCoro::Task<> dismiss(QString version, int buildNumber);

private:
    QCoro::Task<> runCheck();
    // Whether `version`+`buildNumber` was put off less than kDismissalLifetime ago; false on any
    // failure to read.
    bool isDismissed(const QString& version, int buildNumber);
};

} // namespace orvane
