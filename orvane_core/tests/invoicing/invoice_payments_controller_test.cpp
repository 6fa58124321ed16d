// The payments card's server work: which of the party's cheques may be attached (page by page),
// the amount an attach pays and the key it carries, and the failures it passes on.

#include "foundation/invoicing_exception.h"
#include "invoicing/invoice_payments_controller.h"
#include "support/general_client_fixture.h"
#include "treasury/treasury_exception.h"

#include <string>
#include <vector>

namespace orvane {
namespace {

using testing::status;
using testing::syncAwait;

// An empty unapplied leaves the key out of the object altogether, so a test can tell "nothing
// left" (0) from "not stated". The direction is receivable even in the purchase case below, whose
// cheques 5 and 6 are still expected back, so that case pins the direction asked for in the query,
// not one read from the rows.
Json chequeJson(qint64 id, std::optional<qint64> unapplied)
{
    Json cheque{{"id", id},           {"direction", "receivable"}, {"cheque_number", "7"},
                {"bank_name", "ملت"}, {"due_date", "2025-04-01"},  {"status", "in_hand"},
                {"amount", 500}};
    if (unapplied)
        cheque["unapplied_amount"] = *unapplied;
    return cheque;
}

// A page of cheques: (id, unapplied) pairs, page `current` of `last`.
std::string chequePage(const std::vector<std::pair<qint64, std::optional<qint64>>>& cheques,
                       int current, int last)
{
    // Starting from an explicit array keeps a page without cheques as an empty list; a default
    // Json would be dumped as null.
    Json data = Json::array();
    for (const auto& [id, unapplied] : cheques)
        data.push_back(chequeJson(id, unapplied));
    return Json{{"data", data}, {"meta", {{"current_page", current}, {"last_page", last}}}}.dump();
}

// Id 40 and party 5 come back in the expected requests, as invoice_id 40 and party_id=5, so
// changing them here means changing those too.
Invoice invoiceOf(InvoiceType type, std::optional<qint64> outstanding = 1000)
{
    Invoice invoice;
    invoice.id = 40;
    invoice.type = type;
    invoice.partyId = 5;
    invoice.status = InvoiceStatus::issued;
    invoice.outstandingTotal = outstanding;
    return invoice;
}

class InvoicePaymentsControllerTest : public testing::GeneralClientFixture
{
protected:
    // Built on first use and then kept, so all cases of one test talk to the same controller.
    // GoogleTest makes a new fixture for each test, which gives the next test a new one.
    InvoicePaymentsController& controller()
    {
        if (!m_controller)
            m_controller.reset(makeInvoicePaymentsController(*container, nullptr));
        return *m_controller;
    }

private:
    std::unique_ptr<InvoicePaymentsController> m_controller;
};

// Reading stops at the first page with a usable cheque, whatever last_page says. In the second
// case page 1 of 3 has only a 0 and a missing amount, page 2 offers 5 and 6, and page 3 is not
// asked for. A missing unapplied amount counts as nothing left.
TEST_F(InvoicePaymentsControllerTest, PagesAreReadUntilOneHoldsAChequeWithSomethingLeft)
{
    const struct
    {
        const char* name;
        InvoiceType type;
        // Doubles as the expected number of requests: one for each page queued, so none for the
        // sales return.
        std::vector<std::string> pages;
        std::vector<qint64> offered;
    } cases[] = {
        {"on the first page",
         InvoiceType::sales,
         {chequePage({{1, 0}, {2, 300}, {3, std::nullopt}}, 1, 3)},
         {2}},
        {"only on the second page",
         InvoiceType::purchase,
         {chequePage({{1, 0}, {2, std::nullopt}}, 1, 3),
          chequePage({{4, 0}, {5, 10}, {6, 900}}, 2, 3)},
         {5, 6}},
        {"on no page",
         InvoiceType::sales,
         {chequePage({{1, 0}}, 1, 2), chequePage({{2, 0}}, 2, 2)},
         {}},
        {"a sales return takes no cheque", InvoiceType::salesReturn, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The server's log carries over from the earlier cases, so this case's requests are found
        // by counting on from here.
        const std::size_t before = server.requests().size();
        // The answers have to be queued before the call, because syncAwait returns only once the
        // whole listing is done.
        for (const std::string& page : c.pages)
            server.enqueue(status(200, page));
        const std::vector<Cheque> offered =
            syncAwait(controller().attachableCheques(invoiceOf(c.type)));
        std::vector<qint64> ids;
        for (const Cheque& cheque : offered)
            ids.push_back(cheque.id);
        EXPECT_EQ(ids, c.offered);
        const auto requests = server.requests();
        // Stops the test on a wrong count, since the loop below indexes the log by page.
        ASSERT_EQ(requests.size() - before, c.pages.size());
        const std::string direction = c.type == InvoiceType::purchase ? "payable" : "receivable";
        for (std::size_t i = 0; i < c.pages.size(); ++i) {
            EXPECT_EQ(requests[before + i].path, "/api/cheques");
            // The raw query is compared as one string, so the order of its parameters matters too.
            // Pages count from 1.
            EXPECT_EQ(requests[before + i].rawQuery,
                      "direction=" + direction +
                          "&status=in_hand&party_id=5&page=" + std::to_string(i + 1));
        }
    }
}

// The amount is the minimum of two figures: 1000 owed with 400 left pays 400, 300 owed with 400
// left pays 300, and equal figures pay that figure.
TEST_F(InvoicePaymentsControllerTest, AnAttachPaysTheSmallerOfWhatIsOwedAndWhatIsLeftUnderItsKey)
{
    const struct
    {
        qint64 outstanding;
        qint64 unapplied;
        qint64 paid;
    } cases[] = {{1000, 400, 400}, {300, 400, 300}, {400, 400, 400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.outstanding) + " owed, " + std::to_string(c.unapplied));
        // The reply carries 500 as amount and 0 as unapplied, neither of which is an expected
        // result, so the returned value cannot have been copied from it.
        server.enqueue(status(200, Json{{"data", chequeJson(12, 0)}}.dump()));
        const Cheque cheque = Cheque::fromJson(chequeJson(12, c.unapplied));
        EXPECT_EQ(syncAwait(controller().attachCheque(invoiceOf(InvoiceType::sales, c.outstanding),
                                                      cheque, QStringLiteral("sheet-key"))),
                  c.paid);
        const testing::TestRequest sent = server.requests().back();
        EXPECT_EQ(sent.path, "/api/cheques/12/invoices");
        // Compares the whole body, so an additional field would fail as well.
        EXPECT_EQ(testing::bodyOf(sent), (Json{{"invoice_id", 40}, {"amount", c.paid}}));
        EXPECT_EQ(sent.header("Idempotency-Key"), "sheet-key");
    }

    server.enqueue(status(200, "{}"));
    // The invoice id comes first and the payment id second, in the arguments as in the path.
    syncAwait(controller().removePayment(40, 9, QStringLiteral("dialog-key")));
    EXPECT_EQ(server.requests().back().method, "DELETE");
    EXPECT_EQ(server.requests().back().path, "/api/invoices/40/payments/9");
    EXPECT_EQ(server.requests().back().header("Idempotency-Key"), "dialog-key");
}

// The two cheque calls fail with TreasuryException and the removal with InvoicingException. Each
// catch names one type, so an error of another type leaves the test body and fails it.
TEST_F(InvoicePaymentsControllerTest, RefusalsCarryTheServersMessage)
{
    const std::string refusal =
        R"({"message":"این چک به فاکتوری وصل نمی‌شود."})";
    const QString text = QStringLiteral("این چک به فاکتوری وصل نمی‌شود.");
    server.enqueue(status(422, refusal));
    try {
        // The invoice must be of a type that takes cheques: a sales return sends no request, and
        // the queued refusal would then be left for the next call.
        syncAwait(controller().attachableCheques(invoiceOf(InvoiceType::sales)));
        ADD_FAILURE() << "the listing should have failed";
    } catch (const TreasuryException& error) {
        EXPECT_EQ(error.message(), text);
    }
    server.enqueue(status(422, refusal));
    try {
        syncAwait(controller().attachCheque(invoiceOf(InvoiceType::sales),
                                            Cheque::fromJson(chequeJson(12, 100)),
                                            QStringLiteral("k")));
        ADD_FAILURE() << "the attach should have failed";
    } catch (const TreasuryException& error) {
        EXPECT_EQ(error.message(), text);
    }
    server.enqueue(status(422, refusal));
    try {
        syncAwait(controller().removePayment(40, 9, QStringLiteral("k")));
        ADD_FAILURE() << "the removal should have failed";
    } catch (const InvoicingException& error) {
        EXPECT_EQ(error.message(), text);
    }
}

} // namespace
} // namespace orvane
