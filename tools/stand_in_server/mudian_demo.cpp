// The market sends to the tax system, live: its issued sales stand in every state the invoice
// card shows (queued, sent and waiting, confirmed with a warning, rejected with a problem to fix,
// a return confirmed with its original) with their submissions.

#include "tools/stand_in_server/accounting_ledger.h"

namespace orvane::standin {

// Named, not anonymous: the stand-in compiles in unity batches.
namespace mudian_demo {

// The issued invoice of `type` dated `daysAgo` days before today, if any.
InvoiceRecord* issuedAged(Store& store, Business& business, const char* type, int daysAgo)
{
    const Day day = today(store) - std::chrono::days{daysAgo};
    for (auto& [id, invoice] : business.invoicing.invoices)
        if (invoice.type == type && invoice.date == day && takenByTaxSystem(invoice))
            return &invoice;
    return nullptr;
}

MudianSubmissionRecord submission(const InvoiceRecord& invoice, const std::string& subject,
                                  const std::string& status, int hoursAfterDay)
{
    MudianSubmissionRecord item;
    item.subjectLabel = subject;
    item.status = status;
    item.taxId = "A" + std::to_string(100000 + invoice.id);
    item.referenceNumber = "REF-" + std::to_string(invoice.id);
    item.sentAt =
        instantText(localMoment(invoice.date, 23, 30) + std::chrono::hours{hoursAfterDay});
    return item;
}

void confirm(Business& business, const InvoiceRecord& invoice, const std::string& subject)
{
    MudianInvoiceRecord& record = business.accounting.mudianInvoices[invoice.id];
    record.status = "confirmed";
    record.taxId = "A" + std::to_string(100000 + invoice.id);
    record.history.push_back(submission(invoice, subject, "confirmed", 0));
}

} // namespace mudian_demo

void seedDemoMudian(Store& store, Business& market)
{
    using namespace mudian_demo;
    MudianSettingsRecord& settings = market.accounting.mudian;
    settings.enabled = true;
    settings.mode = "live";
    settings.fiscalId = "A7K3Q9";
    settings.economicCode = market.invoicing.profile.economicCode;
    settings.hasKey = true;
    settings.hasCertificate = true;
    settings.organizationName = market.invoicing.profile.displayName;
    settings.nationalId = "10103456789";
    settings.lastCheckOk = true;
    settings.lastCheckMessage = "اتصال به سامانه برقرار است.";
    settings.lastCheckAt = instantText(store.now() - std::chrono::days{40});

    // Old regulars' sales and the overdue restaurant's: confirmed; the restaurant's carries a
    // warning of the administration, and its return went with it.
    for (const int daysAgo : {70, 50})
        if (const InvoiceRecord* invoice = issuedAged(store, market, "sales", daysAgo))
            confirm(market, *invoice, "اصلی");
    if (const InvoiceRecord* restaurant = issuedAged(store, market, "sales", 34)) {
        confirm(market, *restaurant, "اصلی");
        market.accounting.mudianInvoices[restaurant->id].warnings.push_back(
            {"buyer_name",
             "نام خریدار با نام ثبت‌شده برای این شناسه‌ی ملی "
             "یکی نیست.",
             "", false});
    }
    if (const InvoiceRecord* restaurantReturn = issuedAged(store, market, "sales_return", 30))
        confirm(market, *restaurantReturn, "برگشت از فروش");

    // Sent last night and still waiting for the administration's answer.
    if (const InvoiceRecord* cash = issuedAged(store, market, "sales", 20)) {
        MudianInvoiceRecord& record = market.accounting.mudianInvoices[cash->id];
        record.status = "sent";
        record.taxId = "A" + std::to_string(100000 + cash->id);
        record.history.push_back(submission(*cash, "اصلی", "sent", 0));
    }

    // Rejected: a product without its identifier.
    if (const InvoiceRecord* cafe = issuedAged(store, market, "sales", 10)) {
        const MudianIssueRecord missingId{
            "stuff_id",
            "یکی از کالاهای این فاکتور شناسه‌ی کالا و خدمت ندارد.",
            "شناسه‌ی ۱۳ رقمی کالا را در صفحه‌ی کالا وارد "
            "کنید و دوباره بفرستید.",
            true};
        MudianInvoiceRecord& record = market.accounting.mudianInvoices[cafe->id];
        record.status = "rejected";
        record.issues.push_back(missingId);
        MudianSubmissionRecord rejected = submission(*cafe, "اصلی", "rejected", 0);
        rejected.errors.push_back(missingId);
        record.history.push_back(rejected);
    }

    // Queued for tonight's send.
    if (const InvoiceRecord* onAccount = issuedAged(store, market, "sales", 5))
        market.accounting.mudianInvoices[onAccount->id].status = "pending";
}

} // namespace orvane::standin
