#pragma once

// Shows its child unchanged. The first time terminal mode is active during its life it records
// the card payments a closed program left unrecorded, reads the unresolved ones again and tells
// the outcome in snack bars.

#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <vector>

namespace orvane {

struct PosPaymentOutcome;

class PosRecoveryHost : public QWidget
{
    Q_OBJECT

public:
    // Owns `child`.
    PosRecoveryHost(ProviderContainer& container, QWidget* child, QWidget* parent = nullptr);

    // The snack bar texts for a round's outcomes, in the order they are shown: how many were
    // recorded, each dropped payment's own message, then the first payment still waiting; with
    // how long each stays.
    struct Notice
    {
        QString text;
        bool tenSeconds = false; // rather than the usual time
        friend bool operator==(const Notice&, const Notice&) = default;
    };
    static std::vector<Notice> noticesFor(const std::vector<PosPaymentOutcome>& outcomes);

private:
    QCoro::Task<> recover();

    ProviderContainer& m_container;
    Subscription m_active;
    bool m_started = false;
};

} // namespace orvane
