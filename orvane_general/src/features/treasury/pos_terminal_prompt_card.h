#pragma once

// The home card offering terminal mode on a card terminal that has not taken it up. Shows
// nothing otherwise, and nothing for good once the user says not now.

#include "platform/providers/providers.h"

#include <QWidget>

class QVBoxLayout;

namespace orvane {

class PosTerminalPromptCard : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kKey = QStringLiteral("pos-terminal-prompt-card");
    static inline const QString kDismissKey = QStringLiteral("pos-terminal-prompt-dismiss");
    static inline const QString kOpenKey = QStringLiteral("pos-terminal-prompt-open");

    explicit PosTerminalPromptCard(ProviderContainer& container, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void render();

    ProviderContainer& m_container;
    Subscription m_subscription;
    QVBoxLayout* m_layout;
    QWidget* m_card = nullptr;
};

} // namespace orvane
