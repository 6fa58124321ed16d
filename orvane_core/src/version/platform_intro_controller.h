#pragma once

#include "platform/providers/providers.h"

#include <QString>

namespace orvane {

// Whether the home page's card about the other platforms may show. Decided once per run, the
// first time the card is built: never on an unknown platform nor once closed; otherwise the run
// is counted and the card shows from the third counted run on. Any failure answers no.
class PlatformIntroController : public Notifier<bool>
{
public:
    static inline const QString kSessionsKey = QStringLiteral("platform_intro_sessions");
    static inline const QString kDismissedKey = QStringLiteral("platform_intro_dismissed");
    static constexpr qint64 kFirstShownRun = 3;

    bool build(Ref& ref) override;
    // Hides the card at once and for good; a failed write is ignored.
    void dismiss();
};

} // namespace orvane
