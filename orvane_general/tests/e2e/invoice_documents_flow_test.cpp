// Printed documents from the program's root against the stand-in server: every seeded invoice of
// the demo supermarket, with its letterhead and its logo, on the four paper sizes, and a party's
// whole statement, built through the entries the print page and the statement tab call.

#include "features/printing/pdf_reading.h"
#include "formatting/formatting_providers.h"
#include "formatting/money_format.h"
#include "formatting/pdf_text.h"
#include "invoicing/invoice_print_data.h"
#include "invoicing/invoice_print_summary.h"
#include "invoicing/invoice_profile_repository.h"
#include "invoicing/invoice_repository.h"
#include "invoicing/invoicing_providers.h"
#include "parties/models/party_balance_label.h"
#include "parties/parties_providers.h"
#include "parties/party_repository.h"
#include "parties/party_statement_print_data.h"
#include "support/program_fixture.h"
#include "widgets/feature_entries.h"

#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>

namespace orvane {
namespace {

using testing::squeezed;

// Builds real PDFs from the demo market's stored data and reads them back to check page size and
// text. The signed-in session supplies the letterhead, logo, formatter and invoices; each listed
// invoice is fetched by id, put into one InvoicePrintData and given to the builder once per paper.
// The statement part then takes a party from the same list, gathers its pages into one
// PartyStatementPrintData and prints that. Expected values pass through the same formatting and
// text helpers as the output, so the two sides can be compared as strings.
class InvoiceDocumentsFlowTest : public testing::ProgramFixture
{
protected:
    void SetUp() override
    {
        signInTo(QString::fromUtf8(standin::kDemoMarket),
                 QString::fromUtf8(standin::kMarketOwnerMobile),
                 QString::fromUtf8(standin::kMarketOwnerPassword));
    }
};

TEST_F(InvoiceDocumentsFlowTest, EverySeededInvoiceOnEveryPaperAndAStatement)
{
    const auto profiles = program().read(invoiceProfileRepositoryProvider);
    // The supermarket's letterhead comes with its logo.
    const InvoiceProfile profile = testing::syncAwait(profiles->getProfile());
    const std::optional<QByteArray> logo = testing::syncAwait(profiles->fetchLogo());
    // Both are needed: the profile says that there is a logo, and the separate fetch has to
    // deliver its bytes, which are also what every document below is given.
    ASSERT_TRUE(profile.hasLogo && logo);
    EXPECT_FALSE(QImage::fromData(*logo).isNull());

    InvoiceListQuery query;
    query.anyType = true;
    const std::vector<Invoice> listed =
        testing::syncAwait(program().read(invoiceRepositoryProvider)->listInvoices(query)).data;
    // Collected during the loop to show afterwards that the seeded data really covered the variety
    // the test claims; without this, a list of one type would pass unnoticed.
    std::set<InvoiceType> types;
    std::set<InvoiceStatus> statuses;
    const InvoicePdfBuilder build = program().read(invoicePdfBuilderProvider);
    const MoneyFormatter formatter = program().read(moneyFormatterProvider);
    for (const Invoice& summary : listed) {
        const Invoice invoice =
            testing::syncAwait(program().read(invoiceRepositoryProvider)->getInvoice(summary.id));
        types.insert(invoice.type);
        statuses.insert(invoice.status);
        InvoicePrintData data{invoice, profile, formatter, QString::fromUtf8(standin::kDemoMarket),
                              logo};
        // Sizes are in points, 72 to the inch. A4 is 210 mm wide, and 210 / 25.4 * 72 gives 595.3,
        // within the half point allowed. The value named pages is the page height, and 0 marks a
        // roll, which has no fixed one.
        for (const auto& [paper, terminal, width, pages] :
             {std::tuple{InvoicePaperSize::a4, false, 595.0, 842.0},
              std::tuple{InvoicePaperSize::a5, false, 420.0, 595.0},
              std::tuple{InvoicePaperSize::thermal80, false, 227.0, 0.0},
              std::tuple{InvoicePaperSize::thermal80, true, 136.0, 0.0}}) {
            // Names the invoice, paper and terminal flag in each failure, since the same checks
            // run for every combination.
            SCOPED_TRACE(QStringLiteral("invoice %1 paper %2 terminal %3")
                             .arg(invoice.id)
                             .arg(int(paper))
                             .arg(terminal)
                             .toStdString());
            const testing::ReadPdf read(testing::syncAwait(build(data, paper, terminal)));
            ASSERT_GE(read.pages(), 1);
            EXPECT_NEAR(read.pageSize(0).width(), width, 0.5);
            // Sheets must have the exact height and may run to several pages; a roll must come out
            // as a single page, however long.
            if (pages > 0)
                EXPECT_NEAR(read.pageSize(0).height(), pages, 0.5);
            else
                EXPECT_EQ(read.pages(), 1);
            // Page text and expected text both go through squeezed, and the values also through
            // pdfText, so they are compared in one and the same form.
            const QString all = squeezed(read.allText());
            EXPECT_TRUE(all.contains(squeezed(pdfText(formatter.format(invoice.total)))))
                << all.toStdString();
            // Only invoices that carry a number can be checked for it.
            if (invoice.number)
                EXPECT_TRUE(all.contains(squeezed(pdfText(*invoice.number))));
            // The title's first word ("فاکتور" or "برگشت") reads back whole.
            EXPECT_TRUE(all.contains(invoicePrintTitle(invoice).section(u' ', 0, 0)));
            EXPECT_TRUE(all.contains(squeezed(pdfText(printJalaliDate(invoice.date)))));
        }
    }
    EXPECT_EQ(types.size(), 4u);
    EXPECT_TRUE(statuses.count(InvoiceStatus::draft) && statuses.count(InvoiceStatus::cancelled) &&
                statuses.count(InvoiceStatus::paid));

    // The statement of the first customer with movements, every page of it.
    const auto parties = program().read(partyRepositoryProvider);
    const Invoice& sold = *std::find_if(listed.begin(), listed.end(), [](const Invoice& i) {
        return i.type == InvoiceType::sales && i.status != InvoiceStatus::draft && i.party;
    });
    PartyStatementPrintData statement;
    statement.shopName = QString::fromUtf8(standin::kDemoMarket);
    statement.partyName = sold.party->name;
    statement.formatter = formatter;
    // Reads page after page until the server says there are no more. The opening balance is kept
    // from page 1 alone, while the closing balance is overwritten each time, so the last page's
    // stays. With three pages that gives the opening of the first, the closing of the third and
    // the rows of all three in order.
    for (int page = 1;; ++page) {
        const PartyStatementPage answer = testing::syncAwait(
            parties->getStatement(sold.partyId, std::nullopt, std::nullopt, page));
        if (page == 1)
            statement.openingBalance = answer.openingBalance;
        statement.closingBalance = answer.closingBalance;
        statement.rows.insert(statement.rows.end(), answer.rows.begin(), answer.rows.end());
        if (!answer.hasMore)
            break;
    }
    // Guards the row loop below, which would pass without checking anything on an empty statement.
    ASSERT_FALSE(statement.rows.empty());
    const PartyStatementPdfBuilder buildStatement =
        program().read(partyStatementPdfBuilderProvider);
    const testing::ReadPdf read(testing::syncAwait(buildStatement(statement)));
    EXPECT_NEAR(read.pageSize(0).width(), 595, 0.5);
    const QString all = squeezed(read.allText());
    EXPECT_TRUE(all.contains(squeezed(
        pdfText(formatter.format(PartyBalanceLabel::from(statement.closingBalance)->amount)))));
    // A reader may give the parts of a code such as "T-1" in either order.
    for (const PartyStatementRow& row : statement.rows) {
        // "T-1" splits into "T" and "1", so either "T-1" or "1-T" is accepted; a code without a
        // dash is one part and reads the same both ways.
        const QStringList parts = squeezed(pdfText(row.entryNumber)).split(u'-');
        QStringList reversed = parts;
        std::reverse(reversed.begin(), reversed.end());
        EXPECT_TRUE(all.contains(parts.join(u'-')) || all.contains(reversed.join(u'-')))
            << row.entryNumber.toStdString() << " in " << all.toStdString();
    }
    // The total in the footer is compared with the page count read from the PDF itself, so a wrong
    // count in the first page's footer fails here.
    EXPECT_TRUE(all.contains(squeezed(pdfText(QStringLiteral("صفحه 1 از %1").arg(read.pages())))));
}

} // namespace
} // namespace orvane
