#pragma once

#include "api/hub_api_client.h"
#include "foundation/invoicing_exception.h"
#include "invoicing/models/invoice_profile.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace orvane {

// The business's letterhead at "/api/settings/invoice-profile" and its logo. A failed request
// becomes an InvoicingException (the first field message, else the body's message, else the
// fallback text); an answer without a readable `data` profile throws MalformedAnswer.
class InvoiceProfileRepository
{
public:
    explicit InvoiceProfileRepository(std::shared_ptr<HubApiClient> client);

    QCoro::Task<InvoiceProfile> getProfile();
    // Sends every editable field; answers the profile the server stored.
    QCoro::Task<InvoiceProfile> updateProfile(InvoiceProfile profile);

    // The stored logo's bytes; nothing when there is none (404 or an empty body).
    QCoro::Task<std::optional<QByteArray>> fetchLogo();
    // Uploads the image as the file part "logo"; answers the profile with the new logo state.
    QCoro::Task<InvoiceProfile> uploadLogo(QByteArray bytes, QString fileName);
    QCoro::Task<InvoiceProfile> deleteLogo();

    // The name sent with an upload: its last path part without control characters, so a
    // picked name cannot break the part's header; "logo" when nothing is left.
    static QString uploadFileName(const QString& fileName);

private:
    std::shared_ptr<HubApiClient> m_client;
};

} // namespace orvane
