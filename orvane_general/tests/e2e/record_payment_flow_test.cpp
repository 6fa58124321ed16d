// A receipt recorded from the program's root against the stand-in server: signed in as the
// supermarket's owner, the record dialog opened over the current page for an issued sale with
// something owed, part of it received, and the sale read again owing that much less.

#include "features/invoicing/record_payment_dialog.h"
#include "formatting/formatting_providers.h"
#include "invoicing/invoice_repository.h"
#include "invoicing/invoicing_providers.h"
#include "support/program_fixture.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace orvane {
namespace {

QCoro::Task<> answerInto(QCoro::Task<std::optional<bool>> task,
                         std::shared_ptr<std::optional<std::optional<bool>>> result)
{
    *result = co_await std::move(task);
}

class RecordPaymentFlowTest : public testing::ProgramFixture
{
protected:
    void SetUp() override
    {
        signInTo(QString::fromUtf8(standin::kDemoMarket),
                 QString::fromUtf8(standin::kMarketOwnerMobile),
                 QString::fromUtf8(standin::kMarketOwnerPassword));
        sale = owedSale();
        ASSERT_TRUE(sale.has_value()) << "no sale with something owed";
    }

    InvoiceRepository& invoices() { return *program().read(invoiceRepositoryProvider); }

    std::optional<Invoice> owedSale()
    {
        InvoiceListQuery query;
        query.type = InvoiceType::sales;
        for (query.page = 1;; ++query.page) {
            const InvoicePage page = testing::syncAwait(invoices().listInvoices(query));
            for (const Invoice& candidate : page.data)
                if (candidate.status == InvoiceStatus::issued &&
                    candidate.outstandingTotal.value_or(0) >= 20)
                    return candidate;
            if (!page.hasMore)
                return std::nullopt;
        }
    }

    std::optional<Invoice> sale;
};

TEST_F(RecordPaymentFlowTest, AReceiptOfPartOfTheOutstandingLowersItByThatMuch)
{
    const qint64 owed = *sale->outstandingTotal;
    const MoneyFormatter money = program().read(moneyFormatterProvider);
    // About half of what is owed, as the user types it in the display unit.
    const QString typed = QString::number(money.fromRial(owed / 2));
    const qint64 received = *money.parseInput(typed);
    ASSERT_GT(received, 0);
    ASSERT_LT(received, owed);

    auto result = std::make_shared<std::optional<std::optional<bool>>>();
    answerInto(showDialogOf<RecordPaymentDialog>(router().currentPage(), program(), *sale), result);
    ASSERT_TRUE(testing::driveUntil(
        [&] { return inModal<QLineEdit>(RecordPaymentDialog::kAmountKey) != nullptr; }));
    auto* amount = inModal<QLineEdit>(RecordPaymentDialog::kAmountKey);
    EXPECT_EQ(amount->text(), money.inputText(owed));
    amount->setFocus();
    amount->selectAll();
    QTest::keyClick(amount, Qt::Key_Backspace);
    testing::typeText(amount, typed);
    testing::processEvents();
    auto* submit = inModal<QAbstractButton>(RecordPaymentDialog::kSubmitKey);
    ASSERT_NE(submit, nullptr);
    QTest::mouseClick(submit, Qt::LeftButton);

    ASSERT_TRUE(testing::driveUntil([&] { return result->has_value(); }));
    EXPECT_EQ(**result, std::optional<bool>(true));
    EXPECT_TRUE(testing::driveUntil([&] { return !modalOpen(); }));
    const Invoice after = testing::syncAwait(invoices().getInvoice(sale->id));
    EXPECT_EQ(after.outstandingTotal, owed - received);
}

} // namespace
} // namespace orvane
