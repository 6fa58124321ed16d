#pragma once

#include "announcements/whats_new.h"
#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace orvane {

// Offers the installed build's changelog once after an update, when the hub calls that build its
// latest. The last settled build is kept on the device.
class WhatsNewController : public Notifier<std::optional<WhatsNew>>
{
public:
    static inline const QString kSeenBuildKey = QStringLiteral("whats_new_seen_build");

    // Nothing; checks nothing.
    std::optional<WhatsNew> build(Ref& ref) override;

    // Runs once per start. Never fails: a failure before the hub has answered leaves the stored
    // build as it was, so the next start tries again.
    QCoro::Task<> check();
    void dismiss() { setState(std::nullopt); }

private:
    QCoro::Task<> runCheck();
};

} // namespace orvane
