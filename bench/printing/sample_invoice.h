/*
 * Makes invoice data of a chosen length and turns it into PDF bytes, hiding an asynchronous build
 * behind a plain call. The data is moved into a detached coroutine, which shares one heap-held
 * outcome with the caller waiting on it.
 */
#pragma once

// What the printing benchmarks print: a sale of `lines` lines with a party and a letterhead,
// and the document built from it as the print page builds it.

#include "bench_timing.h"
#include "features/printing/invoice_pdf_builder.h"
#include "platform/ui/detached.h"

#include <cstdio>
#include <memory>

namespace orvane::bench {

inline InvoicePrintData sampleInvoice(int lines)
{
    InvoicePrintData data;
    Invoice& invoice = data.invoice;
    invoice.type = InvoiceType::sales;
    invoice.status = InvoiceStatus::issued;
    invoice.number = QStringLiteral("10452");
    invoice.date = QDateTime(QDate(2024, 10, 1), QTime(10, 0));
    invoice.mudianQrCode = QStringLiteral("https://tp.tax.gov.ir/q/A11234567890123456789");
    for (int i = 1; i <= lines; ++i) {
        InvoiceLine line;
        line.description = QStringLiteral("کالای نمونه با شرح نسبتاً بلند شماره %1").arg(i);
        line.itemCode = QStringLiteral("SKU-%1").arg(i);
        line.quantity = 3;
        line.unit = QStringLiteral("عدد");
        line.unitPrice = 1'250'000;
        line.discount = i % 3 == 0 ? 50'000 : 0;
        line.tax = 337'500;
        line.lineTotal = 4'087'500;
        line.itemType = ProductType::goods;
        invoice.lines.push_back(line);
        // Quantity 3 times the unit price 1,250,000; change them together.
        invoice.subtotal += 3'750'000;
        invoice.taxTotal += 337'500;
        invoice.discountTotal += line.discount;
    }
    // For 20 lines: 75,000,000 + 6,750,000 - 300,000 (six discounted lines) = 81,450,000.
    invoice.total = invoice.subtotal + invoice.taxTotal - invoice.discountTotal;
    InvoicePartySummary party;
    party.name = QStringLiteral("رضا کریمی");
    party.address = QStringLiteral("تهران، خیابان انقلاب، پلاک ۱۲");
    invoice.party = party;
    data.profile.displayName = QStringLiteral("فروشگاه نمونه");
    data.profile.address = QStringLiteral("تهران، میدان ونک");
    data.profile.footerNote = QStringLiteral("از خرید شما سپاسگزاریم");
    return data;
}

// The document, waited for; empty when it failed (said on stderr).
inline QByteArray builtPdf(InvoicePrintData data, InvoicePaperSize paper)
{
    struct Outcome
    {
        QByteArray bytes;
        // Kept apart from the bytes, because a failed build ends with none.
        bool done = false;
    };
    // Shared, so a build that outlasts the wait still writes to live memory.
    auto outcome = std::make_shared<Outcome>();
    // The lambda captures nothing: its parameters are kept in the coroutine's frame, while
    // captures would die with the temporary lambda at the first suspension.
    runDetached(
        [](InvoicePrintData d, InvoicePaperSize p, std::shared_ptr<Outcome> out) -> QCoro::Task<> {
            try {
                out->bytes = co_await buildInvoicePdf(std::move(d), p, false);
            } catch (const std::exception& error) {
                std::fprintf(stderr, "failed: %s\n", error.what());
            }
            // Reached after a caught error too, so a failure ends the wait at once.
            out->done = true;
        }(std::move(data), paper, outcome));
    // The result can be ignored: an unfinished build leaves the bytes empty, as a failed one does.
    settle([outcome] { return outcome->done; }, 120000);
    return outcome->bytes;
}

} // namespace orvane::bench
