#pragma once

#include "api/json_read.h"

#include <QDateTime>
#include <QString>

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <vector>

namespace orvane {

// The tax system's statuses arrive as lower-case texts and are kept as they come; these are the
// ones the screens know.
inline constexpr const char* kMudianStatusNone = "none";
inline constexpr const char* kMudianStatusPending = "pending";
inline constexpr const char* kMudianStatusSent = "sent";
inline constexpr const char* kMudianStatusConfirmed = "confirmed";
inline constexpr const char* kMudianStatusRejected = "rejected";
inline constexpr const char* kMudianStatusBlocked = "blocked";

// Reading rules of the tax-system records: a missing key and null take the default; a value of
// another JSON type throws MalformedAnswer; numbers may be decimals and are truncated
// toward zero; the marked date-times read as nothing when they are not a parsable text.

// A problem found in an invoice, or a warning of the tax administration.
struct MudianIssue
{
    QString code;
    QString message;
    QString fix;
    // An issue blocks unless the server says otherwise.
    bool blocking = true;

    static MudianIssue fromJson(const Json& json);

    friend bool operator==(const MudianIssue&, const MudianIssue&) = default;
};

// One submission of an invoice.
struct MudianHistoryItem
{
    QString subjectLabel;
    QString status;
    QString label;
    QString taxId;
    std::optional<QString> referenceNumber;
    std::optional<QDateTime> sentAt; // lenient
    std::vector<MudianIssue> errors;

    static MudianHistoryItem fromJson(const Json& json);

    friend bool operator==(const MudianHistoryItem&, const MudianHistoryItem&) = default;
};

// The tax-system state of one invoice: the `mudian` block of an invoice, or the answer of a
// send by hand.
struct MudianInvoiceInfo
{
    QString status = QString::fromLatin1(kMudianStatusNone);
    // The server's display text of the status.
    QString label;
    // The server's name of the kind of the latest tax document.
    std::optional<QString> subjectLabel;
    std::optional<QString> taxId;
    std::optional<QDateTime> dueAt;      // lenient
    std::optional<QDateTime> deadlineAt; // lenient
    // Whole days left until the deadline; 0 means today is the last day.
    std::optional<qint64> daysLeft;
    std::vector<MudianIssue> issues;
    std::vector<MudianIssue> warnings;
    bool canSend = false;
    std::vector<MudianHistoryItem> history;
    // On a sales return: the sales invoice it was made from and is sent with.
    std::optional<qint64> linkedInvoiceId;

    static MudianInvoiceInfo fromJson(const Json& json);

    // What equality looks at: every field except an issue's blocking flag and a history item's
    // label, send time and errors. Equal values give equal texts; texts are escaped and each
    // list element is tagged, so different values never collide.
    QString signature() const;

    friend bool operator==(const MudianInvoiceInfo& a, const MudianInvoiceInfo& b)
    {
        return a.signature() == b.signature();
    }
};

std::size_t qHash(const MudianIssue& issue, std::size_t seed = 0) noexcept;
std::size_t qHash(const MudianInvoiceInfo& info, std::size_t seed = 0) noexcept;
void PrintTo(const MudianInvoiceInfo& info, std::ostream* out);

} // namespace orvane
