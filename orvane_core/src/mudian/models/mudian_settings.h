#pragma once

#include "platform/http/json_fwd.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace orvane {

// Reading rules of the tax-system records (as for MudianInvoiceInfo): a missing key and null
// take the default; a value of another JSON type throws MalformedAnswer; numbers may be decimals
// and are truncated toward zero.

inline constexpr const char* kMudianModeDryRun = "dry_run";
inline constexpr const char* kMudianModeLive = "live";

// One setup step ("fiscal_id", "economic_code", "key", "certificate", "check").
struct MudianStep
{
    QString key;
    bool done = false;

    static MudianStep fromJson(const Json& json);
    friend bool operator==(const MudianStep&, const MudianStep&) = default;
};

// The business's tax-system settings and setup progress.
struct MudianSettings
{
    bool enabled = false;
    QString mode = QString::fromLatin1(kMudianModeDryRun);
    std::vector<MudianStep> steps;
    std::optional<QString> fiscalId; // the memory id
    std::optional<QString> economicCode;
    bool hasKey = false;
    bool hasCertificate = false;
    bool certificateExpired = false;
    bool certificateExpiresSoon = false;
    // The certificate signing request in PEM form, shown as it comes.
    std::optional<QString> csr;
    std::optional<bool> lastCheckOk;
    std::optional<QString> lastCheckMessage;
    std::optional<QString> defaultOrganizationName;
    std::optional<QString> defaultNationalId;
    std::optional<QString> defaultEconomicCode;
    qint64 deadlineDays = 7;
    QString sendTime = QStringLiteral("23:30"); // "HH:MM"

    bool isLive() const { return mode == QLatin1String(kMudianModeLive); }

    static MudianSettings fromJson(const Json& json);
    friend bool operator==(const MudianSettings&, const MudianSettings&) = default;
};

// One invoice that needs attention. `invoice_id` and a parsable `date` are required.
struct MudianAttentionItem
{
    qint64 invoiceId = 0;
    QString number; // any value in its text form
    QString status;
    std::optional<QString> partyName;
    std::optional<QString> label;
    std::optional<QString> message;
    std::optional<QString> fix;
    std::optional<qint64> daysLeft;

    static MudianAttentionItem fromJson(const Json& json);
    friend bool operator==(const MudianAttentionItem&, const MudianAttentionItem&) = default;
};

// The business's counts by status (in the body's order) and the invoices needing attention.
struct MudianOverview
{
    std::vector<std::pair<QString, qint64>> counts;
    std::vector<MudianAttentionItem> items;

    // The count of one status; 0 when the server gave none.
    qint64 countOf(const QString& status) const;

    static MudianOverview fromJson(const Json& json);
    friend bool operator==(const MudianOverview&, const MudianOverview&) = default;
};

} // namespace orvane
