#pragma once

#include "api/hub_api_client.h"
#include "handoff/handoff_exception.h"
#include "handoff/models/handoff_models.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace orvane {

// Device hand-off on the hub API: the device report, the download link and QR sign-in. Every
// HTTP failure becomes a HandoffException; a malformed successful answer passes through as
// MalformedAnswer. Codes and claim ids go into paths as one percent-encoded segment.
class HandoffRepository
{
public:
    HandoffRepository(std::shared_ptr<HubApiClient> hub, QString appSlug);

    QCoro::Task<DeviceSeen> reportDevice(QString platform);
    QCoro::Task<QrCreated> createQr();
    QCoro::Task<QrStatus> qrStatus(QString code);
    QCoro::Task<> qrApprove(QString code);
    QCoro::Task<> qrDeny(QString code);
    // The claim id.
    QCoro::Task<QString> qrClaim(QString code, QString device);
    QCoro::Task<QrPoll> qrPoll(QString claim);
    // The channel the server used, if it named one.
    QCoro::Task<std::optional<QString>> sendLink(bool sms = false);

private:
    std::shared_ptr<HubApiClient> m_hub;
    QString m_appSlug;
};

} // namespace orvane
