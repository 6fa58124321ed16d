#pragma once

// The home card offering terminal mode on a card terminal that has not taken it up. Shows
// nothing otherwise, and nothing for good once the user says not now.

#include "widgets/home_card_parts.h"

namespace orvane {

class PosTerminalPromptCard : public HomeNoticeCard
{
    Q_OBJECT

public:
    static inline const QString kKey = QStringLiteral("pos-terminal-prompt-card");
    static inline const QString kDismissKey = QStringLiteral("pos-terminal-prompt-dismiss");
    static inline const QString kOpenKey = QStringLiteral("pos-terminal-prompt-open");

    explicit PosTerminalPromptCard(ProviderContainer& container, QWidget* parent = nullptr);

protected:
    SoftCard* build() override;

private:
    Subscription m_subscription;
};

} // namespace orvane
