#pragma once

// The purchases header's inbox button: the invoices connected suppliers have sent in and the
// connection offers waiting for an answer, counted on a badge; a press opens the inbox.

#include "platform/providers/providers.h"

#include <QToolButton>

namespace orvane {

class IconCountBadge;

class ReceivedInboxAction : public QToolButton
{
    Q_OBJECT

public:
    static inline const QString kKey = QStringLiteral("purchases-received-button");
    static inline const QString kBadgeKey = QStringLiteral("purchases-received-badge");
    static inline const QString kTooltip = QStringLiteral("فاکتورهای دریافتی");

    explicit ReceivedInboxAction(ProviderContainer& container, QWidget* parent = nullptr);

    qint64 count() const { return m_count; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void recount();
    void showCount(qint64 count);

    ProviderContainer& m_container;
    Subscription m_received;
    Subscription m_incoming;
    IconCountBadge* m_badge = nullptr;
    qint64 m_count = 0;
};

} // namespace orvane
