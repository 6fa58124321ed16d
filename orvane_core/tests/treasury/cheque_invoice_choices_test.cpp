#include "invoicing/cheque_invoice_choices.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

Invoice openInvoice(qint64 id, std::optional<qint64> outstanding)
{
    Invoice invoice;
    invoice.id = id;
    invoice.outstandingTotal = outstanding;
    return invoice;
}

TEST(ChequeInvoiceChoicesTest, TheAmountSpreadsOverTheTickedInvoicesInTickingOrder)
{
    const std::vector<Invoice> invoices{openInvoice(1, 600'000), openInvoice(2, 700'000),
                                        openInvoice(3, 200'000), openInvoice(4, std::nullopt)};
    struct Case
    {
        const char* name;
        qint64 amount;
        std::vector<qint64> ticked;
        std::vector<ChequeAllocation> allocations;
    };
    const std::vector<Case> cases{
        {"A then B", 1'000'000, {1, 2}, {{600'000, 1}, {400'000, 2}}},
        {"B then A", 1'000'000, {2, 1}, {{700'000, 2}, {300'000, 1}}},
        {"one smaller invoice", 500'000, {3}, {{200'000, 3}}},
        {"the amount runs out", 600'000, {1, 2}, {{600'000, 1}}},
        {"raised again", 900'000, {1, 2}, {{600'000, 1}, {300'000, 2}}},
        {"no amount typed", 0, {1, 2}, {}},
        {"nothing outstanding", 100'000, {4}, {}},
        {"a tick of an invoice no longer offered", 100'000, {9, 3}, {{100'000, 3}}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(chequeAllocations(testCase.amount, testCase.ticked, invoices),
                  testCase.allocations);
    }
}

} // namespace
} // namespace orvane
