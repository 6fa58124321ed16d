#pragma once

#include "api/hub_api_client.h"
#include "foundation/invoicing_exception.h"
#include "invoicing/invoice_share_repository.h"
#include "invoicing/issue_terms.h"
#include "invoicing/models/invoice.h"
#include "invoicing/models/invoice_enums.h"
#include "invoicing/models/settlement_payment.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

namespace orvane {

// One page of the invoice list, in the server's order.
struct InvoicePage
{
    std::vector<Invoice> data;
    bool hasMore = false;

    bool operator==(const InvoicePage& other) const = default;
};

// What can still be returned of one product of an original invoice.
struct ReturnableLine
{
    qint64 productId = 0;
    QString name;
    std::optional<QString> unit;
    double quantity = 0; // on the original invoice
    double returned = 0;
    double remaining = 0;
    qint64 unitPrice = 0;

    // Quantities must be JSON numbers; throws MalformedAnswer otherwise.
    static ReturnableLine fromJson(const Json& json);
    bool operator==(const ReturnableLine& other) const = default;
};
size_t qHash(const ReturnableLine& line, size_t seed = 0);

// One line of a create or update request.
struct InvoiceLineInput
{
    qint64 productId = 0;
    double quantity = 0;
    qint64 unitPrice = 0;
    qint64 discount = 0;
    std::optional<DiscountType> discountType;
    std::optional<double> discountPercent;
    std::optional<QString> note;
    bool isSideCost = false;
    std::optional<qint64> newSalePrice;

    // A percent discount travels as type and percentage, anything else as the amount (0 too).
    Json toJson() const;
    bool operator==(const InvoiceLineInput& other) const = default;
};
size_t qHash(const InvoiceLineInput& line, size_t seed = 0);

// The invoice-level fields of a create or update request; a field holding nothing is not sent.
struct InvoiceExtras
{
    std::optional<DiscountType> invoiceDiscountType;
    std::optional<double> invoiceDiscountPercent;
    std::optional<qint64> invoiceDiscountAmount;
    std::optional<QString> note;
    std::optional<bool> showTax;
    std::optional<QString> vendorInvoiceNumber;
    std::optional<bool> applyVat;

    // An update also sends a missing note, as null, so the server clears it.
    Json toJson(bool forUpdate) const;
    bool operator==(const InvoiceExtras& other) const = default;
};
size_t qHash(const InvoiceExtras& extras, size_t seed = 0);

// The filters of one list request. Without a type the list is of sales invoices; anyType asks
// for every type (a party's history).
struct InvoiceListQuery
{
    std::optional<InvoiceType> type{};
    bool anyType = false;
    std::optional<InvoiceStatus> status{};
    bool overdueOnly = false;
    std::optional<qint64> partyId{};
    // Sent as given, blanks included; left out when empty.
    std::optional<QString> q{};
    std::optional<QDate> from{};
    std::optional<QDate> to{};
    int page = 1;

    // The query in the order the server documents.
    QueryParameters toQueryParameters() const;
};

// Which of the invoice's own fields a create request adds to the update fields.
struct InvoiceCreateOptions
{
    InvoiceType type = InvoiceType::sales;
    std::optional<qint64> originalInvoiceId{};
};

// The invoices of the active business at "/api/invoices" on the general API. Holds no state.
// A failed request becomes an InvoicingException with the server's message or the fallback
// text; an answer of the wrong shape throws MalformedAnswer (or the invoice reader's
// error) and is not an InvoicingException.
class InvoiceRepository
{
public:
    explicit InvoiceRepository(std::shared_ptr<HubApiClient> client);

    QCoro::Task<InvoicePage> listInvoices(InvoiceListQuery query = {});
    // The same page with each invoice's heading alone (Invoice::headingFromJson), for a list.
    QCoro::Task<InvoicePage> listInvoiceHeadings(InvoiceListQuery query = {});
    QCoro::Task<Invoice> getInvoice(qint64 id);
    // The edits and the cancellation of an issued invoice, in the server's order.
    QCoro::Task<std::vector<InvoiceRevision>> listRevisions(qint64 id);
    // The key, when given, travels as this one request's Idempotency-Key; without one the
    // client's chain adds a fresh key.
    QCoro::Task<Invoice> createInvoice(qint64 partyId, QDate date, std::optional<QDate> dueDate,
                                       std::vector<InvoiceLineInput> lines, InvoiceExtras extras,
                                       std::optional<QString> idempotencyKey,
                                       InvoiceCreateOptions options = {});
    QCoro::Task<Invoice> updateInvoice(qint64 id, qint64 partyId, QDate date,
                                       std::optional<QDate> dueDate,
                                       std::vector<InvoiceLineInput> lines, InvoiceExtras extras);
    QCoro::Task<Invoice> issueInvoice(qint64 id, IssueTerms terms = {});
    // A reason of blanks sends an empty object.
    QCoro::Task<Invoice> cancelInvoice(qint64 id, QString reason);
    // Sends the number as typed, trimmed and with Latin digits.
    QCoro::Task<> eraseInvoice(qint64 id, QString confirmation);
    QCoro::Task<> deleteInvoice(qint64 id);
    QCoro::Task<std::vector<ReturnableLine>> getReturnable(qint64 originalInvoiceId);
    // With a key, every repeat of one removal carries it, so a lost answer is not a second
    // removal; without one the client gives each request a fresh key.
    QCoro::Task<> removePayment(qint64 invoiceId, qint64 paymentId,
                                std::optional<QString> idempotencyKey = std::nullopt);
    // One file part "file" with the name as given and no content type; the transport escapes
    // quotes and line breaks of the name.
    QCoro::Task<InvoiceAttachment> uploadAttachment(qint64 invoiceId, QByteArray bytes,
                                                    QString fileName);
    QCoro::Task<QByteArray> downloadAttachment(qint64 invoiceId, qint64 attachmentId);
    QCoro::Task<> deleteAttachment(qint64 invoiceId, qint64 attachmentId);

private:
    // One page of the invoice list, each invoice read by `read`.
    QCoro::Task<InvoicePage> listPage(InvoiceListQuery query, Invoice (*read)(const Json&));

    std::shared_ptr<HubApiClient> m_client;
};

// "/api/invoices/{id}" with the id as one encoded path segment, then the suffix.
QString invoiceResourcePath(qint64 id, const QString& suffix = {});

} // namespace orvane
