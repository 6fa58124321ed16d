#pragma once

#include "invoicing/models/mudian_invoice_info.h"
#include "mudian/models/mudian_settings.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace orvane {

class HubApiClient;
class HttpFailure;
class InvoicingException;

// The mapping of a failed exchange described below; the customer-message client uses it too.
InvoicingException mudianRequestFailure(const HttpFailure& failure);

// The server's tax-system endpoints. A failed request throws InvoicingException with one message:
// the first item of the first field under `errors`, else the connection text when no answer
// came, else the body's text `message`, else the generic text. An answer of another shape throws
// MalformedAnswer. No key of its own: the client's chain gives every write a fresh one.
class MudianRepository
{
public:
    explicit MudianRepository(std::shared_ptr<HubApiClient> client);

    QCoro::Task<MudianSettings> getSettings();
    // Only the values given are sent.
    QCoro::Task<MudianSettings> updateSettings(std::optional<bool> enabled,
                                               std::optional<QString> mode,
                                               std::optional<QString> fiscalId,
                                               std::optional<QString> economicCode);
    QCoro::Task<MudianSettings> checkConnection();
    // `certificate` when given; `self_signed` only when a self-signed trial one is asked for.
    QCoro::Task<MudianSettings> uploadCertificate(std::optional<QString> certificate,
                                                  bool selfSigned = false);
    // `replace` only when set.
    QCoro::Task<MudianSettings> createKey(QString nationalId, QString organizationName,
                                          bool replace = false);
    QCoro::Task<MudianInvoiceInfo> sendInvoice(qint64 invoiceId);
    // The server's message, or "ارسال شروع شد." without one.
    QCoro::Task<QString> sendAll();
    QCoro::Task<MudianOverview> getOverview();

private:
    std::shared_ptr<HubApiClient> m_client;
};

} // namespace orvane
