/*
 * Reads the tax-system state of an invoice with its issues, warnings and past submissions, and
 * reduces that state to one text, the signature. Equality, hashing and printing of
 * MudianInvoiceInfo rest on this text, so whatever signature() leaves out is invisible to all
 * three. The nested fromJson readers are strict about texts, switches and lists, but the
 * date-times are read leniently. Small helpers tag each value as present or absent and escape free
 * text for the signature.
 */
#include "invoicing/models/mudian_invoice_info.h"

#include "api/iso_date_time.h"
#include "invoicing/models/invoice_json_fields.h"

#include <QHashFunctions>
#include <QStringList>

#include <cmath>
#include <ostream>

namespace orvane {

namespace {

QString mudianText(const Json& json, const char* record, const char* key, const QString& fallback)
{
    return invoicejson::textOr(json, record, key, fallback);
}

std::optional<qint64> mudianWholeNumber(const Json& json, const char* record, const char* key)
{
    // A decimal loses its fraction: 2.9 days left become 2, and 0.7 become 0, which means today is
    // the last day.
    return json_read::optionalInteger(json, record, key, json_read::Integer::truncated);
}

std::optional<QDateTime> mudianLenientDate(const Json& json, const char* key)
{
    // A wrong type ends up as no date here, where optionalDate would throw, so one bad date does
    // not cost the whole record.
    const std::optional<QString> text = json_read::textIfText(json_read::present(json, key));
    return text ? parseIsoDateTime(*text) : std::nullopt;
}

// Absent values have one fixed form; present ones are tagged and escaped so no text can
// imitate a separator or another field.
QString mudianSignatureText(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('|'), QLatin1String("\\|"))
        .replace(QLatin1Char('~'), QLatin1String("\\~"));
    return QLatin1Char('=') + escaped;
}

// An absent text gives "-" and an empty one "=", so the two stay different in the signature.
QString mudianSignatureText(const std::optional<QString>& text)
{
    return text ? mudianSignatureText(*text) : QStringLiteral("-");
}

QString mudianSignatureText(const std::optional<qint64>& number)
{
    return number ? QLatin1Char('=') + QString::number(*number) : QStringLiteral("-");
}

QString mudianSignatureText(const std::optional<QDateTime>& moment)
{
    // Counts the instant in milliseconds, so the same moment written with two zone offsets gives
    // the same text.
    return moment ? QLatin1Char('=') + QString::number(moment->toMSecsSinceEpoch())
                  : QStringLiteral("-");
}

// The tag keeps an issue apart from a warning with the same texts. Code E1 with message a|b and an
// empty fix, tagged i, gives i=E1|=a\|b|= here. The blocking flag is not written.
QString mudianIssueSignature(const char* tag, const MudianIssue& issue)
{
    return QLatin1String(tag) + mudianSignatureText(issue.code) + QLatin1Char('|') +
           mudianSignatureText(issue.message) + QLatin1Char('|') + mudianSignatureText(issue.fix);
}

} // namespace

MudianIssue MudianIssue::fromJson(const Json& json)
{
    constexpr const char* record = "tax-system issue";
    invoicejson::requireObject(json, record);
    MudianIssue issue;
    issue.code = mudianText(json, record, "code", {});
    issue.message = mudianText(json, record, "message", {});
    issue.fix = mudianText(json, record, "fix", {});
    issue.blocking = invoicejson::booleanOr(json, record, "blocking", true);
    return issue;
}

MudianHistoryItem MudianHistoryItem::fromJson(const Json& json)
{
    constexpr const char* record = "tax-system history";
    invoicejson::requireObject(json, record);
    MudianHistoryItem item;
    item.subjectLabel = mudianText(json, record, "subject_label", {});
    item.status = mudianText(json, record, "status", {});
    item.label = mudianText(json, record, "label", {});
    item.taxId = mudianText(json, record, "tax_id", {});
    item.referenceNumber = invoicejson::optionalText(json, record, "reference_number");
    item.sentAt = mudianLenientDate(json, "sent_at");
    item.errors = invoicejson::listOf<MudianIssue>(json, record, "errors", &MudianIssue::fromJson);
    return item;
}

MudianInvoiceInfo MudianInvoiceInfo::fromJson(const Json& json)
{
    constexpr const char* record = "tax-system state";
    invoicejson::requireObject(json, record);
    MudianInvoiceInfo info;
    info.status = mudianText(json, record, "status", QString::fromLatin1(kMudianStatusNone));
    info.label = mudianText(json, record, "label", {});
    info.subjectLabel = invoicejson::optionalText(json, record, "subject_label");
    info.taxId = invoicejson::optionalText(json, record, "tax_id");
    info.dueAt = mudianLenientDate(json, "due_at");
    info.deadlineAt = mudianLenientDate(json, "deadline_at");
    info.daysLeft = mudianWholeNumber(json, record, "days_left");
    info.issues = invoicejson::listOf<MudianIssue>(json, record, "issues", &MudianIssue::fromJson);
    info.warnings =
        invoicejson::listOf<MudianIssue>(json, record, "warnings", &MudianIssue::fromJson);
    info.canSend = invoicejson::booleanOr(json, record, "can_send", false);
    info.history = invoicejson::listOf<MudianHistoryItem>(json, record, "history",
                                                          &MudianHistoryItem::fromJson);
    info.linkedInvoiceId = mudianWholeNumber(json, record, "linked_original_id");
    return info;
}

QString MudianInvoiceInfo::signature() const
{
    // These nine parts come first and are written even when absent, so each has a fixed place and
    // the tagged list entries follow. A default value gives =none~=~-~-~-~-~-~=false~-.
    QStringList parts{mudianSignatureText(status),
                      mudianSignatureText(label),
                      mudianSignatureText(subjectLabel),
                      mudianSignatureText(taxId),
                      mudianSignatureText(dueAt),
                      mudianSignatureText(deadlineAt),
                      mudianSignatureText(daysLeft),
                      canSend ? QStringLiteral("=true") : QStringLiteral("=false"),
                      mudianSignatureText(linkedInvoiceId)};
    for (const MudianIssue& issue : issues)
        parts << mudianIssueSignature("i", issue);
    for (const MudianIssue& warning : warnings)
        parts << mudianIssueSignature("w", warning);
    // A new member of a history item has no effect on the equality of the state until it is
    // written here.
    for (const MudianHistoryItem& item : history)
        parts << QLatin1Char('h') + mudianSignatureText(item.subjectLabel) + QLatin1Char('|') +
                     mudianSignatureText(item.status) + QLatin1Char('|') +
                     mudianSignatureText(item.taxId) + QLatin1Char('|') +
                     mudianSignatureText(item.referenceNumber);
    return parts.join(QLatin1Char('~'));
}

// Includes the blocking flag, since MudianIssue compares all its members, unlike the signature.
std::size_t qHash(const MudianIssue& issue, std::size_t seed) noexcept
{
    return qHashMulti(seed, issue.code, issue.message, issue.fix, issue.blocking);
}

std::size_t qHash(const MudianInvoiceInfo& info, std::size_t seed) noexcept
{
    using ::qHash;
    // Hashes the same text that operator== compares, so equal states hash alike; both build the
    // whole signature on each call.
    return qHash(info.signature(), seed);
}

void PrintTo(const MudianInvoiceInfo& info, std::ostream* out)
{
    *out << "MudianInvoiceInfo(" << info.signature().toStdString() << ")";
}

} // namespace orvane
