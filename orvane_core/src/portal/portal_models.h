#pragma once

#include "api/json_read.h"

#include <QDateTime>
#include <QString>

#include <limits>
#include <optional>
#include <vector>

namespace orvane {

enum class PortalBalanceDirection { partyOwes, businessOwes, settled };

// A missing or unknown wire value is settled.
PortalBalanceDirection portalBalanceDirectionFromApi(const Json& value);
QString toWire(PortalBalanceDirection direction);

// A balance as the portal shows it, in rials; net may be negative.
struct PortalBalance
{
    qint64 net = 0;
    PortalBalanceDirection direction = PortalBalanceDirection::settled;

    // The magnitude of net; the smallest 64-bit net has none that fits and reads as the largest.
    qint64 absolute() const
    {
        if (net >= 0)
            return net;
        return net == std::numeric_limits<qint64>::min() ? std::numeric_limits<qint64>::max()
                                                         : -net;
    }

    static PortalBalance fromJson(const Json& json);

    friend bool operator==(const PortalBalance&, const PortalBalance&) = default;
};

// The signed-in customer's last answer on one account.
struct PortalAnswer
{
    QString status; // "confirmed" or "disputed"
    QDateTime at;
    bool stale = false; // asked again: screens treat it as no answer

    bool isConfirmed() const { return status == QLatin1String("confirmed"); }

    static PortalAnswer fromJson(const Json& json);

    friend bool operator==(const PortalAnswer&, const PortalAnswer&) = default;
};

// One account of the signed-in user at another business.
struct PortalAccountSummary
{
    QString id;
    QString shopName;
    PortalBalance balance;
    std::optional<PortalAnswer> answer; // only when `confirmation` is an object

    // Throws MalformedAnswer when a required key is missing or of another kind.
    static PortalAccountSummary fromJson(const Json& json);

    friend bool operator==(const PortalAccountSummary&, const PortalAccountSummary&) = default;
};

// The party's last answer on its balance as the business sees it.
struct PortalConfirmation
{
    QString status; // "confirmed" or "disputed"
    QDateTime at;
    std::optional<QString> note; // the party's explanation of a dispute

    bool isDisputed() const { return status == QLatin1String("disputed"); }

    static PortalConfirmation fromJson(const Json& json);

    friend bool operator==(const PortalConfirmation&, const PortalConfirmation&) = default;
};

// The business's view of the portal of one of its parties.
struct PartyPortal
{
    bool enabled = false;
    std::optional<QString> link;
    std::optional<QString> phone; // the server's copy of the party's number
    qint64 viewCount = 0;
    std::optional<QDateTime> lastViewedAt;
    std::optional<QDateTime> lastInvitedAt;
    std::optional<QString> lastInviteChannel; // "bale" or "sms"
    // "sent", "daily_limit", "recently_sent", "unreachable"; anything else is a failed send.
    std::optional<QString> lastInviteStatus;
    std::optional<PortalConfirmation> confirmation; // only when `confirmation` is an object
    bool thankYouOptedOut = false;

    // Throws MalformedAnswer when a key is missing or of another kind.
    static PartyPortal fromJson(const Json& json);

    friend bool operator==(const PartyPortal&, const PartyPortal&) = default;
};

// The server's count of one bulk invitation or of its dry run.
struct BulkInviteSummary
{
    qint64 eligible = 0; // parties who will get (or were given) a message
    qint64 noMobile = 0;
    qint64 inactive = 0;
    qint64 notFound = 0;
    // Toman as the server priced it; shown as it comes, never converted.
    qint64 estimatedCostToman = 0;
    qint64 queued = 0; // 0 on a dry run

    qint64 skipped() const { return noMobile + inactive + notFound; }

    // Throws MalformedAnswer when a key is missing or of another kind.
    static BulkInviteSummary fromJson(const Json& json);

    friend bool operator==(const BulkInviteSummary&, const BulkInviteSummary&) = default;
};

// One line of an account's statement; amounts in rials.
struct PortalStatementRow
{
    QDateTime date;
    QString number; // the document number in its text form
    std::optional<QString> description;
    qint64 debit = 0;
    qint64 credit = 0;
    qint64 balance = 0; // running, after the line

    static PortalStatementRow fromJson(const Json& json);

    friend bool operator==(const PortalStatementRow&, const PortalStatementRow&) = default;
};

// An invoice of the business that the party has not settled.
struct PortalOpenInvoice
{
    QString number;
    QString type; // "purchase", "sales_return", "purchase_return"; anything else is a sale
    QDateTime date;
    std::optional<QDateTime> dueDate;
    qint64 outstanding = 0;
    std::optional<qint64> daysOverdue; // only for an overdue invoice

    static PortalOpenInvoice fromJson(const Json& json);

    friend bool operator==(const PortalOpenInvoice&, const PortalOpenInvoice&) = default;
};

// One account of the signed-in user in full.
struct PortalAccountDetail
{
    QString shopName;
    std::optional<QString> shopPhone;
    QString unit; // the wire value of the business's display unit
    PortalBalance balance;
    qint64 periodDays = 0; // the statement window applied; 0 is all time
    std::vector<PortalStatementRow> statementRows;
    bool truncated = false; // older rows were left out
    std::vector<PortalOpenInvoice> openInvoices;
    std::optional<PortalAnswer> answer; // only when `confirmation` is an object

    // Throws MalformedAnswer when a required key is missing or of another kind.
    static PortalAccountDetail fromJson(const Json& json);

    friend bool operator==(const PortalAccountDetail&, const PortalAccountDetail&) = default;
};

} // namespace orvane
