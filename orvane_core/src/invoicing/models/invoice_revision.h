#pragma once

#include "api/json_read.h"

#include <QDateTime>
#include <QString>

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <vector>

namespace orvane {

// Readers throw MalformedAnswer for a missing required key, a value of the wrong type, or
// a date or quantity that does not parse.

// One line of an invoice as it stood before or after a revision.
struct InvoiceRevisionLine
{
    QString description;
    double quantity = 0;
    qint64 unitPrice = 0;
    qint64 discount = 0;
    qint64 lineTotal = 0;

    static InvoiceRevisionLine fromJson(const Json& json);

    friend bool operator==(const InvoiceRevisionLine&, const InvoiceRevisionLine&) = default;
};

// The invoice on one side of a revision. The dates and note are checked but not kept.
struct InvoiceSnapshot
{
    std::optional<QString> partyName;
    qint64 total = 0;
    std::vector<InvoiceRevisionLine> lines;

    static InvoiceSnapshot fromJson(const Json& json);
};

// One edit or the cancellation of an issued invoice. Revisions and snapshots have no value
// equality: the history shows them as they came.
struct InvoiceRevision
{
    qint64 id = 0;
    QDateTime createdAt;
    bool isCancellation = false;
    InvoiceSnapshot before;
    InvoiceSnapshot after;

    static InvoiceRevision fromJson(const Json& json);

    // The party's name differs between the two sides; nothing on one side and a name on the
    // other is a change.
    bool partyChanged() const;
};

// The revisions of an answer's `data` list, in the server's order. Throws MalformedAnswer
// when the body has no such list or any revision cannot be read.
std::vector<InvoiceRevision> invoiceRevisionsFromBody(const Json& body);

std::size_t qHash(const InvoiceRevisionLine& line, std::size_t seed = 0) noexcept;
void PrintTo(const InvoiceRevisionLine& line, std::ostream* out);

} // namespace orvane
