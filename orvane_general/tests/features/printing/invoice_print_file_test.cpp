// The name an invoice's PDF goes out under: its number (or id) with anything a file system may
// trip over made a dash, and its digits kept whatever script they are written in.

#include "features/printing/invoice_print_file.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(InvoicePrintFile, NamesTheFileAfterTheNumberOrTheId)
{
    struct Case
    {
        std::optional<QString> number;
        qint64 id;
        const char* fileBase;
    };
    const Case cases[] = {
        {QStringLiteral("1402/15"), 9, "invoice-1402-15"},
        {std::nullopt, 57, "invoice-57"},
        {QString(), 58, "invoice-58"},
        // Persian and Arabic-Indic digits are kept as Latin digits.
        {QStringLiteral("۱۴۰۲/۱۵"), 9, "invoice-1402-15"},
        {QStringLiteral("٠١٢"), 9, "invoice-012"},
        {QStringLiteral("INV 2024 // 7_a"), 9, "invoice-INV-2024-7_a"},
        {QStringLiteral("فاکتور ۱۲"), 9, "invoice--12"},
    };
    for (const Case& c : cases) {
        Invoice invoice;
        invoice.id = c.id;
        invoice.number = c.number;
        SCOPED_TRACE(c.fileBase);
        EXPECT_EQ(invoicePrintFileBase(invoice), QString::fromLatin1(c.fileBase));
    }
}

} // namespace
} // namespace orvane
