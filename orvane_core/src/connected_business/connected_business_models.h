#pragma once

#include "api/json_read.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace orvane {

// A seller's offer, or an active connection, as the buyer sees it. Any other status is listed by
// the server but shown nowhere.
struct IncomingConnection
{
    QString id;
    QString status; // "pending" or "active"
    QString sellerName;
    std::optional<qint64> supplierId;
    std::optional<qint64> pendingInvoices;

    bool isPending() const { return status == QLatin1String("pending"); }
    bool isActive() const { return status == QLatin1String("active"); }

    // Throws MalformedAnswer when a required key is missing or of another kind.
    static IncomingConnection fromJson(const Json& json);

    friend bool operator==(const IncomingConnection&, const IncomingConnection&) = default;
};

// One line of a received invoice; `index` is its key inside the invoice, not its position.
struct ReceivedLine
{
    qint64 index = 0;
    QString description;
    double quantity = 0;
    std::optional<QString> unit;
    qint64 unitPrice = 0; // rials
    std::optional<qint64> discount;
    qint64 lineTotal = 0; // rials
    std::optional<qint64> suggestedProductId;

    static ReceivedLine fromJson(const Json& json);

    friend bool operator==(const ReceivedLine&, const ReceivedLine&) = default;
};

// One sales invoice of a connected seller delivered to the buyer.
struct ReceivedInvoice
{
    QString id;
    QString status; // "pending", "imported", "dismissed"; anything else: cancelled by the seller
    QString sellerName;
    std::optional<QString> sellerNumber;
    QDateTime date;
    std::optional<QDateTime> dueDate;
    qint64 total = 0; // rials
    std::optional<qint64> taxTotal;
    std::optional<qint64> discountTotal;
    qint64 lineCount = 0;
    std::optional<qint64> importedInvoiceId;
    std::optional<QString> sourceChange; // "cancelled", or any other value for an edit
    std::vector<ReceivedLine> lines;

    bool isPending() const { return status == QLatin1String("pending"); }

    static ReceivedInvoice fromJson(const Json& json);

    friend bool operator==(const ReceivedInvoice&, const ReceivedInvoice&) = default;
};

// The pending list: the invoices of this one answer and the server's total of pending ones.
struct ReceivedInvoiceList
{
    std::vector<ReceivedInvoice> invoices;
    qint64 pendingCount = 0;

    // Reads a whole answer: `data` (a required list) and `meta.pending_count`.
    static ReceivedInvoiceList fromAnswer(const Json& answer);

    friend bool operator==(const ReceivedInvoiceList&, const ReceivedInvoiceList&) = default;
};

// The seller's view of the connection with one of its parties. No status: never offered.
struct PartyConnection
{
    // "pending", "active", "declined", "ended", or another the server names.
    std::optional<QString> status;
    std::optional<QString> endedBy; // "buyer" when the buyer ended it

    bool isPending() const { return status == QLatin1String("pending"); }
    bool isActive() const { return status == QLatin1String("active"); }
    // Anything but a pending offer or a live connection may be offered again.
    bool canOffer() const { return !isPending() && !isActive(); }

    // Throws MalformedAnswer when the answer is not an object or a key is of another kind.
    static PartyConnection fromJson(const Json& json);

    friend bool operator==(const PartyConnection&, const PartyConnection&) = default;
};

} // namespace orvane
