/*
 * Gives invoice types and statuses their Persian wording and builds the routes of the invoice
 * screens, with the type in the query. The fixed routes go through withTypeQuery, which only
 * appends; withInvoiceType instead rewrites a location that may already carry a query.
 */
#include "invoicing/invoice_labels.h"

#include "nav/routes.h"

#include <QStringList>

namespace orvane {
namespace {

// Sales and unknown share the bare word. The switch has no default, so a compiler can warn when a
// new type lacks a case.
QString invoiceTypeWord(InvoiceType type)
{
    switch (type) {
    case InvoiceType::purchase:
        return QStringLiteral("فاکتور خرید");
    case InvoiceType::purchaseReturn:
        return QStringLiteral("برگشت از خرید");
    case InvoiceType::salesReturn:
        return QStringLiteral("برگشت از فروش");
    case InvoiceType::sales:
    case InvoiceType::unknown:
        break;
    }
    return QStringLiteral("فاکتور");
}

// The form and detail screens read the type from the query; sales is their default.
QString withTypeQuery(const QString& path, InvoiceType type)
{
    if (type == InvoiceType::sales)
        return path;
    // Starts a query of its own, so path must not have one yet.
    return path + QStringLiteral("?type=") + toWire(type);
}

} // namespace

// The missing number, not the status, makes the title a draft's.
QString invoiceTitle(const Invoice& invoice)
{
    const QString word = invoiceTypeWord(invoice.type);
    if (!invoice.number)
        return QStringLiteral("پیش‌نویس ") + word;
    return word + u' ' + *invoice.number;
}

QString newInvoiceTitle(InvoiceType type)
{
    if (type == InvoiceType::sales || type == InvoiceType::unknown)
        return QStringLiteral("فاکتور جدید");
    return invoiceTypeWord(type) + QStringLiteral(" جدید");
}

QString invoiceStatusLabel(InvoiceStatus status)
{
    switch (status) {
    case InvoiceStatus::draft:
        return QStringLiteral("پیش‌نویس");
    case InvoiceStatus::issued:
        return QStringLiteral("صادرشده");
    case InvoiceStatus::partiallyPaid:
        return QStringLiteral("تسویه‌شده جزئی");
    case InvoiceStatus::paid:
        return QStringLiteral("تسویه‌شده");
    case InvoiceStatus::cancelled:
        return QStringLiteral("باطل‌شده");
    case InvoiceStatus::unknown:
        break;
    }
    return QStringLiteral("نامشخص");
}

QString invoiceDetailRouteOf(qint64 id, InvoiceType type)
{
    return withTypeQuery(routes::withId(routes::kInvoice, id), type);
}

QString newInvoiceRoute(InvoiceType type)
{
    return withTypeQuery(routes::kInvoiceNew, type);
}

QString editInvoiceRoute(const Invoice& invoice)
{
    return withTypeQuery(routes::withId(routes::kInvoiceEdit, invoice.id), invoice.type);
}

QString invoicePrintRoute(const Invoice& invoice)
{
    return withTypeQuery(routes::withId(routes::kInvoicePrint, invoice.id), invoice.type);
}

QString withInvoiceType(const QString& location, InvoiceType type)
{
    // An unknown type changes nothing: a type already in the location stays, and so does a
    // fragment.
    if (type == InvoiceType::unknown)
        return location;
    const qsizetype mark = location.indexOf(u'?');
    QStringList parameters;
    if (mark >= 0) {
        const QString query = location.mid(mark + 1).section(u'#', 0, 0);
        // Drops the old type so that it cannot appear twice. Only the exact name matches, so
        // subtype=1 stays.
        for (const QString& parameter : query.split(u'&', Qt::SkipEmptyParts))
            if (parameter.section(u'=', 0, 0) != QLatin1String("type"))
                parameters << parameter;
    }
    if (type != InvoiceType::sales)
        parameters << QStringLiteral("type=") + toWire(type);
    // Cuts off the query and any fragment; the fragment is not put back. With sales,
    // /x?a=1&type=purchase#top becomes /x?a=1.
    const QString path = location.section(u'?', 0, 0).section(u'#', 0, 0);
    return parameters.isEmpty() ? path : path + u'?' + parameters.join(u'&');
}

} // namespace orvane
