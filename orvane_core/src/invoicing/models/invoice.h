#pragma once

#include "api/json_read.h"
#include "catalog/models/product.h"
#include "invoicing/models/invoice_enums.h"
#include "invoicing/models/mudian_invoice_info.h"

#include <QDateTime>
#include <QString>

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <optional>
#include <vector>

namespace orvane {

// Invoices as the general API sends them. Every reader below throws MalformedAnswer when a
// required key is missing or has the wrong type, when any key holds a value of the wrong JSON
// type, when a list element is not an object, or when a date or decimal text does not parse.
// Unknown enumeration texts never fail: they read as the fallback member. Extra keys are ignored.
// Amounts are whole rials; quantities and percentages are decimals.

namespace invoice {

// A JSON number as a double (integers widen), or the finite decimal a text holds (surrounding
// blanks ignored). Anything else, null included, throws MalformedAnswer: callers that
// accept a missing decimal test for absence first.
double parseDecimal(const Json& value);

} // namespace invoice

// The party block of an invoice.
struct InvoicePartySummary
{
    qint64 id = 0;
    QString name;
    std::optional<QString> phone;
    std::optional<QString> nationalId;
    std::optional<QString> economicCode;
    std::optional<QString> address;

    static InvoicePartySummary fromJson(const Json& json);

    friend bool operator==(const InvoicePartySummary&, const InvoicePartySummary&) = default;
};

// The cheque behind a cheque payment.
struct InvoiceChequeRef
{
    qint64 id = 0;
    QString chequeNumber;
    QString bankName;
    QDateTime dueDate;
    // The cheque's status as a plain text; "in_hand" when the server gives none.
    QString status = QStringLiteral("in_hand");

    static InvoiceChequeRef fromJson(const Json& json);

    // Still in hand or deposited: not yet cleared nor bounced.
    bool isPending() const;

    friend bool operator==(const InvoiceChequeRef&, const InvoiceChequeRef&) = default;
};

// A payment or receipt through a treasury account, an amount credited through a return invoice
// (its counterpart), or a cheque.
struct InvoicePaymentEntry
{
    qint64 id = 0;
    InvoicePaymentKind kind = InvoicePaymentKind::payment;
    qint64 amount = 0;
    std::optional<QDateTime> date;
    // The account's name as the server gives it.
    std::optional<QString> treasuryAccount;
    std::optional<QString> description;
    std::optional<qint64> counterpartInvoiceId;
    std::optional<QString> counterpartNumber;
    bool canRemove = false;
    // "pos" marks a card-terminal payment; with its tracking number, not part of equality.
    std::optional<QString> instrument;
    std::optional<QString> posRefNum;
    std::optional<InvoiceChequeRef> cheque;

    static InvoicePaymentEntry fromJson(const Json& json);

    friend bool operator==(const InvoicePaymentEntry& a, const InvoicePaymentEntry& b);
};

// A return invoice raised against this invoice.
struct InvoiceReturnRef
{
    qint64 id = 0;
    std::optional<QString> number;
    InvoiceStatus status = InvoiceStatus::unknown;
    QDateTime date;
    qint64 total = 0;

    static InvoiceReturnRef fromJson(const Json& json);

    friend bool operator==(const InvoiceReturnRef&, const InvoiceReturnRef&) = default;
};

// The invoice a return gives goods back from. The form also builds one from a loaded invoice
// when it starts a return.
struct InvoiceOriginalRef
{
    qint64 id = 0;
    std::optional<QString> number;
    InvoiceType type = InvoiceType::unknown;
    QDateTime date;

    static InvoiceOriginalRef fromJson(const Json& json);

    friend bool operator==(const InvoiceOriginalRef&, const InvoiceOriginalRef&) = default;
};

struct InvoiceAttachment
{
    qint64 id = 0;
    QString name;
    QString mimeType;
    qint64 size = 0; // bytes

    static InvoiceAttachment fromJson(const Json& json);

    // The mime type begins with "image/" (case-sensitive).
    bool isImage() const;

    friend bool operator==(const InvoiceAttachment&, const InvoiceAttachment&) = default;
};

struct InvoiceLine
{
    qint64 id = 0;
    QString description;
    double quantity = 0;
    qint64 unitPrice = 0;
    // The line's discount amount.
    qint64 discount = 0;
    qint64 tax = 0;
    qint64 lineTotal = 0;
    std::optional<qint64> productId;
    std::optional<QString> note;
    ProductType itemType = ProductType::unknown;
    std::optional<QString> unit;
    std::optional<QString> itemCode;
    std::optional<DiscountType> discountType;
    std::optional<double> discountPercent;
    // The line's part of the invoice discount.
    qint64 invoiceDiscountShare = 0;
    bool isSideCost = false;
    std::optional<qint64> newSalePrice;
    std::optional<qint64> landedUnitCost;

    static InvoiceLine fromJson(const Json& json);

    friend bool operator==(const InvoiceLine&, const InvoiceLine&) = default;
};

// One invoice of any type and status. Totals, permissions, payment state and the tax-system
// fields are the server's and are taken unchanged.
struct Invoice
{
    qint64 id = 0;
    InvoiceType type = InvoiceType::unknown;
    qint64 partyId = 0;
    std::optional<QString> number;
    QDateTime date;
    std::optional<QDateTime> dueDate;
    InvoiceStatus status = InvoiceStatus::unknown;
    QString currency;
    qint64 subtotal = 0;
    qint64 discountTotal = 0;
    qint64 taxTotal = 0;
    qint64 total = 0;
    std::optional<qint64> journalEntryId;
    std::vector<InvoiceLine> lines;
    std::optional<InvoicePartySummary> party;
    std::optional<DiscountType> invoiceDiscountType;
    std::optional<double> invoiceDiscountPercent;
    qint64 invoiceDiscountAmount = 0;
    std::optional<QString> note;
    bool showTax = true;
    std::optional<QString> mudianUid;
    std::optional<QString> mudianQrCode;
    std::optional<QString> mudianStatus;
    // The tax-system block kept whole; the three flat texts above sit beside it.
    std::optional<MudianInvoiceInfo> mudian;
    std::optional<QDateTime> issuedAt;
    // When the server says nothing: editable exactly while a draft.
    bool canEdit = false;
    std::optional<QString> editBlockedReason;
    std::optional<QDateTime> editDeadline;
    std::optional<qint64> paidTotal;
    std::optional<QDateTime> cancelledAt;
    std::optional<QString> cancelReason;
    bool canCancel = false;
    std::optional<QString> cancelBlockedReason;
    bool canErase = false;
    std::optional<QString> eraseBlockedReason;
    std::optional<qint64> daysOverdue;
    std::optional<qint64> outstandingTotal;
    std::optional<qint64> chequePendingTotal;
    bool hasBouncedCheque = false;
    std::optional<QString> vendorInvoiceNumber;
    // No default: nothing means the server did not say.
    std::optional<bool> applyVat;
    std::optional<qint64> originalInvoiceId;
    std::optional<InvoiceOriginalRef> original;
    std::vector<InvoiceReturnRef> returns;
    bool canReturn = false;
    std::vector<InvoicePaymentEntry> payments;
    std::vector<InvoiceAttachment> attachments;

    static Invoice fromJson(const Json& json);
    // Its heading alone, as a list shows it: every field but its lines, payments, files and
    // returns, which are left empty and not read.
    static Invoice headingFromJson(const Json& json);

    // Whether any line is goods, or any line a service; an invoice without lines has neither.
    bool hasGoods() const;
    bool hasServices() const;

    friend bool operator==(const Invoice&, const Invoice&) = default;
};

std::size_t qHash(const InvoicePartySummary& party, std::size_t seed = 0) noexcept;
std::size_t qHash(const InvoiceChequeRef& cheque, std::size_t seed = 0) noexcept;
std::size_t qHash(const InvoicePaymentEntry& payment, std::size_t seed = 0) noexcept;
std::size_t qHash(const InvoiceReturnRef& ref, std::size_t seed = 0) noexcept;
std::size_t qHash(const InvoiceOriginalRef& ref, std::size_t seed = 0) noexcept;
std::size_t qHash(const InvoiceAttachment& attachment, std::size_t seed = 0) noexcept;
std::size_t qHash(const InvoiceLine& line, std::size_t seed = 0) noexcept;
std::size_t qHash(const Invoice& invoice, std::size_t seed = 0) noexcept;

void PrintTo(const InvoiceLine& line, std::ostream* out);
void PrintTo(const Invoice& invoice, std::ostream* out);

} // namespace orvane

template<> struct std::hash<orvane::Invoice>
{
    std::size_t operator()(const orvane::Invoice& invoice) const noexcept
    {
        return orvane::qHash(invoice);
    }
};
