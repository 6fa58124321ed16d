// Every demo invoice of both demo businesses read through the client: the list, the single read,
// the revision history and the returnable lines agree, and each invoice loaded into the form of
// its type shows the figures (and a purchase the landed costs) the server stored.

#include "e2e/invoicing_flow_fixture.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::expectSameFigures;
using testing::syncAwait;

class DemoInvoicesFlowTest : public testing::InvoicingFlowFixture,
                             public ::testing::WithParamInterface<const char*>
{
protected:
    DemoInvoicesFlowTest() : InvoicingFlowFixture(QString::fromUtf8(GetParam())) {}
};

TEST_P(DemoInvoicesFlowTest, EveryInvoiceReadsBackWithTheServersFigures)
{
    const AccountingSettings business = syncAwait(settings().getSettings());
    InvoiceListQuery everything;
    everything.anyType = true;
    const std::vector<Invoice> listed = allInvoices(everything);
    ASSERT_GE(listed.size(), 4u) << "the demo business has invoices of every type";

    for (const Invoice& invoice : listed) {
        SCOPED_TRACE("invoice " + std::to_string(invoice.id));
        EXPECT_EQ(invoiceNumbered(invoice.id), invoice);
        const std::vector<InvoiceRevision> history =
            syncAwait(invoices().listRevisions(invoice.id));
        for (const InvoiceRevision& revision : history)
            EXPECT_TRUE(revision.isCancellation || invoice.status != InvoiceStatus::draft);
        if (invoice.canReturn) {
            EXPECT_FALSE(syncAwait(invoices().getReturnable(invoice.id)).empty());
        }

        InvoiceFormController& form = openFormFor(invoice.type, invoice.id);
        awaitFormSettings(form, business.vatEnabled ? business.vatRatePercent : 0);
        hydrate(form, invoice);
        expectSameFigures(form.totals(), invoice);
        const SideCostPreview preview = form.sideCostPreview();
        for (const auto& [index, cost] : preview.landedUnitCosts)
            EXPECT_EQ(invoice.lines.at(static_cast<std::size_t>(index)).landedUnitCost, cost)
                << "landed cost of line " << index;
        closeForms();
    }
}

INSTANTIATE_TEST_SUITE_P(BothDemoBusinesses, DemoInvoicesFlowTest,
                         ::testing::Values("فروشگاه دیجیتال آرین", "سوپرمارکت برادران رضایی"));

} // namespace
} // namespace orvane
