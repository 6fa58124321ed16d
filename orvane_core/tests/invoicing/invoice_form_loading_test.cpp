/*
 * Runs the invoice form's loading functions and its controller against scripted server answers,
 * then checks which requests went out and what the form holds. Answers are scripted before the
 * load that asks for them. A load is then either run to its end with syncAwait, or started with
 * formStart and moved along with driveUntil and processEvents when the moment an answer arrives
 * matters. The earlier tests call the loading functions through the container's repositories and
 * write the result with applyInvoiceToForm or applyReturnFill; later ones go through the
 * controller, which turns failures into state or a message. The ids in the JSON builders have to
 * agree with the scripted paths, as party 7 does with "/api/parties/7".
 */
#include "catalog/catalog_exception.h"
#include "catalog/catalog_providers.h"
#include "foundation/invoicing_exception.h"
#include "invoice_form_test_support.h"
#include "invoicing/invoice_form_controller.h"
#include "invoicing/invoice_form_loading.h"
#include "parties/parties_providers.h"
#include "platform/testing/sync_await.h"
#include "support/answer_gate.h"

#include <algorithm>
#include <string>

namespace orvane {
namespace {

using testing::TestResponse;

// The name is pasted into the JSON unescaped, so it must hold no quote or backslash. The sale
// price of 1000 differs from the 900 of an invoice line and the 950 of a returnable line, so a
// price check shows which answer the value came from.
std::string loadingProductAnswer(qint64 id, const char* name, const char* type = "goods")
{
    return R"({"data":{"id":)" + std::to_string(id) + R"(,"type":")" + type + R"(","name":")" +
           name +
           R"(","unit":"عدد","sale_price":1000,"purchase_price":600,"is_tax_exempt":false,)"
           R"("is_active":true}})";
}

// An invoice answer carries just the party's id, so a credit limit of 1000000 in the form proves
// that the party itself was read.
const std::string kLoadingPartyAnswer =
    R"({"data":{"id":7,"type":"customer","name":"بازرگانی نمونه","is_active":true,)"
    R"("credit_limit":1000000,"outstanding_balance":700000}})";

// A line of the invoice answers; `extra` goes inside the object.
std::string loadingLine(qint64 id, const std::string& product, double quantity,
                        const std::string& extra = {})
{
    // An empty `product` leaves the product_id key out altogether instead of writing null. `extra`
    // follows the last field directly and therefore has to start with its own comma. A quantity of
    // 3 is written as 3.000000, which is still a plain JSON number.
    return R"({"id":)" + std::to_string(id) + R"(,"description":"ردیف","quantity":)" +
           std::to_string(quantity) + R"(,"unit_price":900,"discount":50,"tax":0,"line_total":0)" +
           (product.empty() ? std::string() : R"(,"product_id":)" + product) + extra + "}";
}

// `fields` stands between two commas, so it must not be empty and must not start or end with a
// comma, unlike the `extra` of a line. Empty `lines` give an empty array. The default id is the
// one the fixture's load asks for.
std::string loadingInvoice(const std::string& fields, const std::string& lines, qint64 id = 5)
{
    return R"({"data":{"id":)" + std::to_string(id) +
           R"(,"party_id":7,"date":"2025-03-10","currency":"IRR","subtotal":0,)"
           R"("discount_total":0,"tax_total":0,"total":0,)" +
           fields + R"(,"lines":[)" + lines + "]}}";
}

// GoogleTest builds a new fixture object for each test, so the scripted answers and the recorded
// requests of one test do not reach the next.
class InvoiceFormLoadingTest : public testing::InvoiceFormFixture
{
protected:
    // Invoice 5 is fixed here, so its answer has to be scripted under that id. `type` is the type
    // of the form, which the loaded invoice must match. Exceptions of the load pass through to the
    // test.
    InvoiceEditLoad load(InvoiceType type)
    {
        return testing::syncAwait(loadInvoiceForEditing(
            container->read(invoiceRepositoryProvider), container->read(partyRepositoryProvider),
            container->read(productRepositoryProvider), 5, type));
    }

    // The original is handed over as it is and not fetched: a fill reads what is returnable, the
    // party and the products.
    ReturnFill fill(const Invoice& original)
    {
        return testing::syncAwait(loadReturnFill(
            container->read(invoiceRepositoryProvider), container->read(partyRepositoryProvider),
            container->read(productRepositoryProvider), original));
    }

    // Lists the GET paths in the order the server recorded them, since the start of the test. A
    // test that loads more than once has to remember the earlier size to count one load's reads.
    std::vector<std::string> reads() const
    {
        std::vector<std::string> paths;
        // The form settings are not part of a load, and their request would upset the exact path
        // lists and counts below.
        for (const testing::TestRequest& request : server.requests())
            if (request.method == "GET" && request.path != testing::kFormSettingsPath.toStdString())
                paths.push_back(request.path);
        return paths;
    }
};

// A cap is the remaining quantity plus what the return's own lines hold of that product. With 2
// remaining and own lines of 3 and 1.5 the cap is 6.5. Without the own part, an issued return of 3
// would exceed the remaining 2 before anything was edited. The keys come from the returnable list
// alone: product 12 gets no entry, and a line without a product adds nothing. A cap of 0 stays in
// the map, because "none left" differs from "no cap".
TEST(InvoiceReturnCaps, AddWhatTheReturnAlreadyTakesToWhatRemains)
{
    const auto returnable = [](qint64 product, double remaining) {
        ReturnableLine line;
        line.productId = product;
        line.remaining = remaining;
        return line;
    };
    const auto own = [](std::optional<qint64> product, double quantity) {
        InvoiceLine line;
        line.productId = product;
        line.quantity = quantity;
        return line;
    };
    const struct
    {
        const char* name;
        std::vector<ReturnableLine> returnable;
        std::vector<InvoiceLine> lines;
        std::map<qint64, double> caps;
    } cases[] = {
        {"a draft takes nothing yet", {returnable(11, 2)}, {}, {{11, 2}}},
        {"an issued return keeps its 3", {returnable(11, 2)}, {own(11, 3)}, {{11, 5}}},
        {"two lines of one product both count",
         {returnable(11, 2)},
         {own(11, 3), own(11, 1.5)},
         {{11, 6.5}}},
        {"a product the original does not list has no cap",
         {returnable(11, 0)},
         {own(12, 4), own(std::nullopt, 1)},
         {{11, 0}}},
    };
    // Comparing doubles exactly works here because sums such as 2 + 3 + 1.5 have an exact binary
    // form.
    for (const auto& c : cases)
        EXPECT_EQ(returnCaps(c.returnable, c.lines), c.caps) << c.name;
}

TEST_F(InvoiceFormLoadingTest, AnIssuedReturnReadsEachProductOnceAndIsWrittenPristineWithItsCaps)
{
    script("GET /api/invoices/5",
           TestResponse(200,
                        loadingInvoice(
                            R"("type":"sales_return","status":"issued","can_edit":true,)"
                            R"("note":"یادداشت","invoice_discount_amount":100,)"
                            R"("apply_vat":false,"original":{"id":3,"number":"12",)"
                            R"("type":"sales","date":"2025-03-01"})",
                            loadingLine(1, "11", 3) + "," +
                                loadingLine(2, "12", 2,
                                            R"(,"discount_type":"percent","discount_percent":10)") +
                                "," + loadingLine(3, "11", 1, R"(,"note":"شکسته")"))));
    script("GET /api/parties/7", TestResponse(200, kLoadingPartyAnswer));
    script("GET /api/products/11", TestResponse(200, loadingProductAnswer(11, "چای")));
    script("GET /api/products/12", TestResponse(200, loadingProductAnswer(12, "قند")));
    script("GET /api/invoices/3/returnable",
           TestResponse(200, R"({"data":[{"product_id":11,"name":"چای","quantity":10,)"
                             R"("returned":8,"remaining":2,"unit_price":900}]})"));

    const InvoiceEditLoad loaded = load(InvoiceType::salesReturn);
    std::vector<std::string> paths = reads();
    // This has to be an assertion that ends the test, because the sort below reaches to the fourth
    // element and would run past the end of a shorter list.
    ASSERT_EQ(paths.size(), 5u) << "a product on two lines is read once";
    // The products are read side by side: their order is the server's.
    std::sort(paths.begin() + 2, paths.begin() + 4);
    // Apart from the two products the order is fixed: the invoice comes first since it names the
    // party and the products, and the returnable quantities come last.
    EXPECT_EQ(paths,
              (std::vector<std::string>{"/api/invoices/5", "/api/parties/7", "/api/products/11",
                                        "/api/products/12", "/api/invoices/3/returnable"}));
    // 2 remaining plus the return's own 3 and 1 make 6. Product 12 is missing from the returnable
    // answer and so has no cap.
    EXPECT_EQ(loaded.caps, (std::map<qint64, double>{{11, 6}}));

    InvoiceFormController& form = open(salesReturnFormControllerProvider, 5);
    applyInvoiceToForm(form, loaded);
    const InvoiceFormState& state = form.state();
    // Writing a stored invoice sets the form's starting point, so the fields it fills do not count
    // as changes.
    EXPECT_FALSE(form.isDirty());
    ASSERT_TRUE(state.party);
    EXPECT_EQ(state.party->creditLimit, 1000000);
    EXPECT_EQ(state.date, QDate(2025, 3, 10));
    EXPECT_EQ(state.note, QStringLiteral("یادداشت"));
    EXPECT_EQ(state.invoiceDiscountAmount, 100);
    EXPECT_EQ(state.applyVat, false);
    ASSERT_TRUE(state.original);
    EXPECT_EQ(state.original->id, 3);
    ASSERT_EQ(state.lines.size(), 3u) << "a given price keeps equal lines apart";
    // Both lines of product 11 get the full 6 of the product, not a share of it.
    EXPECT_EQ(state.lines[0].maxQuantity, 6);
    EXPECT_EQ(state.lines[1].maxQuantity, std::nullopt);
    // The answer gives this line both an amount of 50 and a percentage of 10; the amount is
    // dropped. The third line has no discount type and keeps its 50.
    EXPECT_EQ(state.lines[1].discount, 0) << "a percent line keeps its percent only";
    EXPECT_EQ(state.lines[1].discountPercent, 10);
    EXPECT_EQ(state.lines[2].maxQuantity, 6);
    EXPECT_EQ(state.lines[2].note, QStringLiteral("شکسته"));
    EXPECT_EQ(state.lines[2].discount, 50);
}

TEST_F(InvoiceFormLoadingTest, ManyLinesGetTheirOwnProductsWhateverOrderTheAnswersComeIn)
{
    // Twelve lines over nine products (21 to 29), the first three coming back further down.
    std::vector<qint64> lineProducts;
    std::string lines;
    for (int i = 0; i < 12; ++i) {
        const qint64 product = 21 + i % 9;
        lineProducts.push_back(product);
        lines += (i ? "," : "") + loadingLine(i + 1, std::to_string(product), 1);
    }
    const auto nameOf = [](qint64 id) { return "کالای " + std::to_string(id); };
    // The test keeps its own handle on the gate after adding it as an interceptor, to count the
    // held reads and open them one at a time.
    auto gate = std::make_shared<testing::AnswerGate>();
    // The invoice and party requests pass freely. If they were held too, the load would not get as
    // far as its products, and the count would no longer be that of product reads.
    gate->holds = [](const HttpRequest& request) {
        return request.path.startsWith(QStringLiteral("/api/products/"));
    };
    general().addInterceptor(gate);

    const struct
    {
        const char* name;
        std::optional<qint64> missing; // answered 404
    } cases[] = {{"every product found", std::nullopt}, {"one product gone", 27}};
    for (const auto& c : cases) {
        // Both cases run against the same server, so the second one has to skip the reads of the
        // first when it counts.
        const std::size_t readBefore = reads().size();
        script("GET /api/invoices/5",
               TestResponse(200, loadingInvoice(R"("type":"sales","status":"draft")", lines)));
        script("GET /api/parties/7", TestResponse(200, kLoadingPartyAnswer));
        // An empty optional equals no id, so in the first case the whole range is answered with
        // 200.
        for (qint64 id = 21; id <= 29; ++id)
            script("GET /api/products/" + std::to_string(id),
                   id == c.missing
                       ? TestResponse(404, R"({"message":"کالا پیدا نشد."})")
                       : TestResponse(200, loadingProductAnswer(id, nameOf(id).c_str())));

        // The load is started and not awaited, because it cannot finish until this test opens the
        // gate.
        const auto outcome = testing::formStart(loadInvoiceForEditing(
            container->read(invoiceRepositoryProvider), container->read(partyRepositoryProvider),
            container->read(productRepositoryProvider), 5, InvoiceType::sales));
        // Waiting for the gate to fill to the limit proves that the reads really run side by side;
        // one read after another would leave the count at 1.
        ASSERT_TRUE(testing::driveUntil([&] {
            return gate->count() == int(kProductReadsInFlight);
        })) << c.name;
        // The newest answer first: every answer lets the next read out, never more at a time.
        while (!outcome->done) {
            ASSERT_LE(gate->count(), int(kProductReadsInFlight)) << c.name;
            // The gate can be empty for a turn, between an opened answer and the next read or at
            // the very end. Without this check the index would wrap around to a huge number.
            if (gate->count() > 0)
                gate->openAt(std::size_t(gate->count() - 1));
            // The opened answer is delivered and the next read is sent while events are processed.
            testing::processEvents();
        }
        const std::vector<std::string> paths = reads();
        const long productReads = std::count_if(
            paths.begin() + std::ptrdiff_t(readBefore), paths.end(),
            [](const std::string& path) { return path.starts_with("/api/products/"); });
        // One missing product fails the whole load. The number of reads is not checked here, since
        // a failed load need not have asked for the rest.
        if (c.missing) {
            EXPECT_TRUE(outcome->error) << c.name;
            EXPECT_THROW(std::rethrow_exception(outcome->error), CatalogException) << c.name;
            continue;
        }
        EXPECT_EQ(productReads, 9) << "each product once";
        ASSERT_TRUE(outcome->value) << c.name;
        // The products run parallel to the lines, twelve entries and not nine: entry 9 is product
        // 21 again. The sizes must match before the loop indexes both lists. Since the answers
        // came newest first, products matched by arrival would show the wrong names.
        ASSERT_EQ(outcome->value->products.size(), lineProducts.size());
        for (std::size_t i = 0; i < lineProducts.size(); ++i) {
            EXPECT_EQ(outcome->value->products[i].id, lineProducts[i]) << "line " << i;
            EXPECT_EQ(outcome->value->products[i].name,
                      QString::fromStdString(nameOf(lineProducts[i])))
                << "line " << i;
        }
    }
}

TEST_F(InvoiceFormLoadingTest, RefusedOrIncompleteInvoicesStopBeforeTheirPartyIsRead)
{
    const std::string line = loadingLine(1, "11", 1);
    // Each row expects exactly one of two outcomes: `refused` when the invoice was read but may
    // not be edited in this form, `failed` when the answer cannot be used as an invoice.
    const struct
    {
        const char* name;
        std::string answer;
        std::optional<QString> refused;
        std::optional<QString> failed;
    } cases[] = {
        {"not editable, with the server's reason",
         loadingInvoice(R"("type":"sales","status":"issued","can_edit":false,)"
                        R"("edit_blocked_reason":"مهلت ویرایش گذشته است.")",
                        line),
         QStringLiteral("مهلت ویرایش گذشته است."), std::nullopt},
        {"not editable, without a reason",
         loadingInvoice(R"("type":"sales","status":"paid","can_edit":false)", line),
         kInvoiceNotEditableText, std::nullopt},
        {"a line without a product",
         loadingInvoice(R"("type":"sales","status":"draft")", line + "," + loadingLine(2, "", 1)),
         kInvoiceLinesWithoutProductText, std::nullopt},
        {"another type than the form's",
         loadingInvoice(R"("type":"purchase","status":"draft")", line), kInvoiceOtherTypeText,
         std::nullopt},
        {"no lines", loadingInvoice(R"("type":"sales","status":"draft")", ""), std::nullopt,
         kInvoiceIncompleteText},
        {"a status this program does not know",
         loadingInvoice(R"("type":"sales","status":"archived","can_edit":true)", line),
         std::nullopt, kInvoiceIncompleteText},
    };
    for (const auto& c : cases) {
        script("GET /api/invoices/5", TestResponse(200, c.answer));
        std::optional<QString> refused;
        std::optional<QString> failed;
        // A load that throws nothing leaves both values empty, which matches no row, and an
        // exception of another type escapes and fails the test.
        try {
            load(InvoiceType::sales);
        } catch (const InvoiceEditRefused& error) {
            refused = error.message();
        } catch (const InvoicingException& error) {
            failed = error.message();
        }
        EXPECT_EQ(refused, c.refused) << c.name;
        EXPECT_EQ(failed, c.failed) << c.name;
    }
    // This covers the six loads above together, so it has to come before the load below, which
    // does read the party.
    for (const std::string& path : reads())
        EXPECT_EQ(path, "/api/invoices/5");

    // A product that cannot be read fails the whole load with the catalog's message.
    script("GET /api/invoices/5",
           TestResponse(200, loadingInvoice(R"("type":"sales","status":"draft")", line)));
    script("GET /api/parties/7", TestResponse(200, kLoadingPartyAnswer));
    script("GET /api/products/11", TestResponse(404, R"({"message":"کالا پیدا نشد."})"));
    EXPECT_THROW(load(InvoiceType::sales), CatalogException);
}

TEST_F(InvoiceFormLoadingTest, AReturnIsFilledWithWhatIsLeftAtTheOriginalsPrices)
{
    // The original gets no lines, so the quantity and price checked later can only come from the
    // returnable answer.
    Invoice original;
    original.id = 3;
    original.type = InvoiceType::sales;
    original.number = QStringLiteral("12");
    original.partyId = 7;
    // A tax total above zero makes the return apply VAT; the second fill below sets it to 0 and
    // expects the opposite.
    original.taxTotal = 90;
    script("GET /api/invoices/3/returnable",
           TestResponse(200, R"({"data":[{"product_id":11,"name":"چای","quantity":4,"returned":2,)"
                             R"("remaining":2,"unit_price":950},{"product_id":12,"name":"قند",)"
                             R"("quantity":1,"returned":1,"remaining":0,"unit_price":500}]})"));
    script("GET /api/parties/7", TestResponse(200, kLoadingPartyAnswer));
    script("GET /api/products/11", TestResponse(200, loadingProductAnswer(11, "چای")));

    const ReturnFill filled = fill(original);
    // Product 12 has nothing remaining, so it gets no line and is not even read.
    EXPECT_EQ(reads(), (std::vector<std::string>{"/api/invoices/3/returnable", "/api/parties/7",
                                                 "/api/products/11"}));
    EXPECT_TRUE(filled.applyVat);

    InvoiceFormController& form = open(salesReturnFormControllerProvider);
    form.addLine(testing::formSugar());
    // The odd quantity and price make a leftover visible: a line kept or merged would show up as 5
    // pieces, a price of 1 or a second line.
    form.addLine(testing::formTea(), {.quantity = 5, .unitPrice = 1});
    applyReturnFill(form, filled);
    const InvoiceFormState& state = form.state();
    ASSERT_EQ(state.lines.size(), 1u) << "the lines typed before are replaced";
    EXPECT_EQ(state.lines[0].product.id, 11);
    EXPECT_EQ(state.lines[0].quantity, 2);
    // A new return holds nothing yet, so the cap is the remaining 2 with nothing added, and the
    // line starts at that full quantity.
    EXPECT_EQ(state.lines[0].maxQuantity, 2);
    EXPECT_EQ(state.lines[0].unitPrice, 950);
    EXPECT_EQ(state.original->number, QStringLiteral("12"));
    EXPECT_EQ(state.applyVat, true);
    EXPECT_TRUE(form.isDirty()) << "a filled return counts as changed";

    original.taxTotal = 0;
    script("GET /api/invoices/3/returnable",
           TestResponse(200, R"({"data":[{"product_id":11,"name":"چای","quantity":4,"returned":2,)"
                             R"("remaining":2,"unit_price":950}]})"));
    script("GET /api/parties/7", TestResponse(200, kLoadingPartyAnswer));
    script("GET /api/products/11", TestResponse(200, loadingProductAnswer(11, "چای")));
    EXPECT_FALSE(fill(original).applyVat);

    script("GET /api/invoices/3/returnable",
           TestResponse(200, R"({"data":[{"product_id":12,"name":"قند","quantity":1,)"
                             R"("returned":1,"remaining":0,"unit_price":500}]})"));
    try {
        fill(original);
        // A fill that returns normally would skip the catch block and pass unnoticed without this.
        ADD_FAILURE() << "nothing is left to return";
    } catch (const InvoicingException& error) {
        EXPECT_EQ(error.message(), kAllReturnedText);
    }
}

TEST_F(InvoiceFormLoadingTest, TheFormLoadsAnInvoiceOrSaysWhyNot)
{
    const std::string line = loadingLine(1, "11", 2);
    const struct
    {
        const char* name;
        TestResponse invoice;
        // None when the load stops at the invoice.
        std::optional<TestResponse> product;
        std::optional<QString> error; // none: loaded
        // A refusal rests on the invoice itself, so trying again is not offered; a 404 for the
        // invoice or its product leaves the retry open.
        bool canRetry;
    } cases[] = {
        {"a draft", TestResponse(200, loadingInvoice(R"("type":"sales","status":"draft")", line)),
         TestResponse(200, loadingProductAnswer(11, "چای")), std::nullopt, true},
        {"not found", TestResponse(404, R"({"message":"فاکتور پیدا نشد."})"), std::nullopt,
         QStringLiteral("فاکتور پیدا نشد."), true},
        {"refused",
         TestResponse(200, loadingInvoice(R"("type":"purchase","status":"draft")", line)),
         std::nullopt, kInvoiceOtherTypeText, false},
        {"its product gone",
         TestResponse(200, loadingInvoice(R"("type":"sales","status":"draft")", line)),
         TestResponse(404, R"({"message":"کالا پیدا نشد."})"), QStringLiteral("کالا پیدا نشد."),
         true},
    };
    for (const auto& c : cases) {
        script("GET /api/invoices/5", c.invoice);
        if (c.product) {
            script("GET /api/parties/7", TestResponse(200, kLoadingPartyAnswer));
            script("GET /api/products/11", *c.product);
        }
        // The subscription keeps the form alive for the length of one case.
        Subscription kept = container->listen(invoiceFormControllerProvider(5), [](auto&&...) {});
        InvoiceFormController& form = container->read(invoiceFormControllerProvider(5).notifier());
        EXPECT_EQ(form.state().load, InvoiceFormLoad::idle) << c.name;

        const auto outcome = testing::formStart(form.load(5));
        // The form already shows that it is loading when formStart returns, before any event is
        // processed.
        EXPECT_EQ(form.state().load, InvoiceFormLoad::loading) << c.name;
        ASSERT_TRUE(testing::driveUntil([&] { return outcome->done; })) << c.name;
        EXPECT_FALSE(outcome->error) << "a load never fails to its caller: " << c.name;

        EXPECT_EQ(form.loadError(), c.error) << c.name;
        EXPECT_EQ(form.canRetryLoad(), c.canRetry) << c.name;
        if (c.error) {
            EXPECT_EQ(form.state().load, InvoiceFormLoad::failed) << c.name;
            // A failure leaves no half-filled form, even when the invoice was read and just its
            // product is missing.
            EXPECT_TRUE(form.state().lines.empty()) << c.name;
        } else {
            EXPECT_EQ(form.state().load, InvoiceFormLoad::loaded) << c.name;
            ASSERT_TRUE(form.loadedInvoice()) << c.name;
            EXPECT_EQ(form.loadedInvoice()->id, 5) << c.name;
            ASSERT_EQ(form.state().lines.size(), 1u) << c.name;
            EXPECT_EQ(form.state().lines[0].quantity, 2) << c.name;
            EXPECT_FALSE(form.isDirty()) << c.name;
        }
        // Dropping the subscription and letting events run disposes the form, so the next case
        // starts with a new one; the idle check at the top of the loop relies on it.
        kept.cancel();
        testing::processEvents();
    }
}

TEST_F(InvoiceFormLoadingTest, AnAnswerOfAReplacedLoadIsNotWrittenIntoTheForm)
{
    // Invoice 5 answers last, after the form went on to invoice 6.
    auto held = std::make_shared<testing::HeldAnswer>();
    script("GET /api/invoices/5",
           TestResponse(
               200, loadingInvoice(R"("type":"sales","status":"draft")", loadingLine(1, "11", 3))),
           held);
    script("GET /api/invoices/6",
           TestResponse(200, loadingInvoice(R"("type":"sales","status":"draft")",
                                            loadingLine(1, "12", 1), 6)));
    // Both loads read the party, so it is scripted twice.
    script("GET /api/parties/7", TestResponse(200, kLoadingPartyAnswer));
    script("GET /api/parties/7", TestResponse(200, kLoadingPartyAnswer));
    script("GET /api/products/11", TestResponse(200, loadingProductAnswer(11, "چای")));
    script("GET /api/products/12", TestResponse(200, loadingProductAnswer(12, "قند")));

    InvoiceFormController& form = open(invoiceFormControllerProvider, 5);
    const auto first = testing::formStart(form.load(5));
    // The first load must have sent its request before the second starts, or there would be no
    // late answer to test.
    ASSERT_TRUE(testing::driveUntil([&] { return !reads().empty(); }));
    // The id passed to load decides what is read, although this form was opened for invoice 5.
    const auto second = testing::formStart(form.load(6));
    ASSERT_TRUE(testing::driveUntil([&] { return second->done; }));
    held->release();
    // A replaced load still finishes for its caller once its answer arrives; it just leaves the
    // form alone.
    ASSERT_TRUE(testing::driveUntil([&] { return first->done; }));
    testing::processEvents();

    EXPECT_EQ(form.state().load, InvoiceFormLoad::loaded);
    ASSERT_TRUE(form.loadedInvoice());
    EXPECT_EQ(form.loadedInvoice()->id, 6);
    ASSERT_EQ(form.state().lines.size(), 1u);
    // Invoice 6 has one piece of product 12. Product 11 or a quantity of 3 would mean that the
    // late answer of invoice 5 was written.
    EXPECT_EQ(form.state().lines[0].product.id, 12);
    EXPECT_EQ(form.state().lines[0].quantity, 1);
    EXPECT_FALSE(form.isDirty());
}

TEST_F(InvoiceFormLoadingTest, AFormClosedWhileItsInvoiceIsReadIsNotResumed)
{
    auto held = std::make_shared<testing::HeldAnswer>();
    script("GET /api/invoices/5",
           TestResponse(
               200, loadingInvoice(R"("type":"sales","status":"draft")", loadingLine(1, "11", 3))),
           held);
    script("GET /api/parties/7", TestResponse(200, kLoadingPartyAnswer));
    script("GET /api/products/11", TestResponse(200, loadingProductAnswer(11, "چای")));
    Subscription kept = container->listen(invoiceFormControllerProvider(5), [](auto&&...) {});
    // No reference to the controller is kept, because the form is gone after the cancel below.
    const auto outcome =
        testing::formStart(container->read(invoiceFormControllerProvider(5).notifier()).load(5));
    ASSERT_TRUE(testing::driveUntil([&] { return !reads().empty(); }));
    kept.cancel();
    testing::processEvents();
    // The rest of the test means something only if the form is really disposed while its read is
    // still held.
    ASSERT_FALSE(container->exists(invoiceFormControllerProvider(5)));

    held->release();
    // The reads of the load go on to their end; only their writes are dropped.
    ASSERT_TRUE(testing::driveUntil([&] { return answers->answersTo("/api/products/11") == 1; }));
    // That something does not happen cannot be waited for, so a few rounds of events give a wrong
    // resumption the chance to show.
    for (int turn = 0; turn < 10; ++turn)
        testing::processEvents();
    // The rest of the controller's load would work on a controller that no longer exists, so its
    // outcome stays open for good.
    EXPECT_FALSE(outcome->done) << "nothing resumes into the closed form";
}

TEST_F(InvoiceFormLoadingTest, ANewReturnIsFilledFromItsOriginalOnlyByThePickStillStanding)
{
    const auto returnable = [](qint64 product, const char* name) {
        return TestResponse(200, std::string(R"({"data":[{"product_id":)") +
                                     std::to_string(product) + R"(,"name":")" + name +
                                     R"(","quantity":4,"returned":1,"remaining":3,)"
                                     R"("unit_price":950}]})");
    };
    const auto original = [](qint64 id) {
        Invoice invoice;
        invoice.id = id;
        invoice.type = InvoiceType::sales;
        invoice.partyId = 7;
        return invoice;
    };
    // The form opened from original 3; the user then picks 4, and then 8, whose answer comes
    // first.
    script("GET /api/invoices/3",
           TestResponse(200, loadingInvoice(R"("type":"sales","status":"issued")",
                                            loadingLine(1, "11", 4), 3)));
    script("GET /api/invoices/3/returnable", returnable(11, "چای"));
    auto held = std::make_shared<testing::HeldAnswer>();
    // Pick 4 offers product 12 where pick 8 offers product 11, so the product in the form tells
    // whose answer was written.
    script("GET /api/invoices/4/returnable", returnable(12, "قند"), held);
    script("GET /api/invoices/8/returnable", returnable(11, "چای"));
    // One round of answers for each of the three fills: originals 3, 4 and 8.
    for (int i = 0; i < 3; ++i) {
        script("GET /api/parties/7", TestResponse(200, kLoadingPartyAnswer));
        script("GET /api/products/11", TestResponse(200, loadingProductAnswer(11, "چای")));
        script("GET /api/products/12", TestResponse(200, loadingProductAnswer(12, "قند")));
    }

    InvoiceFormController& form = open(salesReturnFormControllerProvider);
    // This call starts from an id and reads the original first. fillFromOriginal is handed the
    // invoice, so 4, 8 and 9 need no invoice answer.
    testing::syncAwait(form.loadReturnFrom(3));
    EXPECT_EQ(form.state().load, InvoiceFormLoad::loaded);
    ASSERT_TRUE(form.state().original);
    EXPECT_EQ(form.state().original->id, 3);

    const auto replaced = testing::formStart(form.fillFromOriginal(original(4)));
    // The check for an empty list comes first because back() on an empty vector is undefined.
    ASSERT_TRUE(testing::driveUntil(
        [&] { return !reads().empty() && reads().back() == "/api/invoices/4/returnable"; }));
    // fillFromOriginal gives its failure back as a message instead of throwing; no value means
    // that the form was filled.
    EXPECT_EQ(testing::syncAwait(form.fillFromOriginal(original(8))), std::nullopt);
    held->release();
    ASSERT_TRUE(testing::driveUntil([&] { return replaced->done; }));
    ASSERT_TRUE(form.state().original);
    EXPECT_EQ(form.state().original->id, 8);
    ASSERT_EQ(form.state().lines.size(), 1u);
    EXPECT_EQ(form.state().lines[0].product.id, 11);

    // Nothing left to return: the message, and the form as it was.
    script("GET /api/invoices/9/returnable",
           TestResponse(200, R"({"data":[{"product_id":11,"name":"چای","quantity":4,)"
                             R"("returned":4,"remaining":0,"unit_price":950}]})"));
    EXPECT_EQ(testing::syncAwait(form.fillFromOriginal(original(9))), kAllReturnedText);
    // The remaining quantities are judged before anything is written, so the failed pick leaves
    // original 8 in place.
    EXPECT_EQ(form.state().original->id, 8);
}

// A stored invoice's lines reach the form in one edit: added one by one, each line copied the
// whole list and was announced to the screen, so a long invoice opened in quadratic time.
TEST_F(InvoiceFormLoadingTest, AStoredInvoicesLinesReachTheFormInOneEdit)
{
    // The result of a load is built by hand here, without any requests. Each product is pushed
    // together with its line, because the two lists are matched by position.
    InvoiceEditLoad loaded;
    loaded.invoice.id = 5;
    loaded.invoice.partyId = 7;
    loaded.invoice.date = QDateTime(QDate(2025, 3, 10), QTime(0, 0));
    loaded.party = testing::formParty();
    for (const Product& product : {testing::formTea(), testing::formSugar(), testing::formTea()}) {
        InvoiceLine line;
        line.productId = product.id;
        line.quantity = 2;
        line.unitPrice = product.salePrice;
        loaded.invoice.lines.push_back(line);
        loaded.products.push_back(product);
    }

    InvoiceFormController& form = open(invoiceFormControllerProvider, 5);
    // The settings have to be in before the listener is added, so that their arrival is not mixed
    // into the recorded announcements.
    awaitSettingsAnswers();
    // The sizes of the line lists the screen was told of.
    std::vector<std::size_t> announcedLines;
    const Subscription watching = container->listen(
        invoiceFormControllerProvider(std::optional<qint64>(5)),
        [&](const auto&, const InvoiceFormState& next) {
            // Announcements in a row with the same number of lines count once, so separate edits
            // of party, date and note collapse into one 0. Lines added one by one would give 0, 1,
            // 2, 3 instead of 0, 3.
            if (announcedLines.empty() || announcedLines.back() != next.lines.size())
                announcedLines.push_back(next.lines.size());
        });
    applyInvoiceToForm(form, loaded);

    EXPECT_EQ(announcedLines, (std::vector<std::size_t>{0, 3}))
        << "the party, date and note come first, then all the lines at once";
    ASSERT_EQ(form.state().lines.size(), 3u) << "equal lines at a given price stay apart";
    EXPECT_EQ(form.state().lines[1].product.id, 12);
    EXPECT_EQ(form.state().lines[2].quantity, 2);
    EXPECT_EQ(form.state().lines[2].unitPrice, 1000);
    EXPECT_FALSE(form.isDirty());
}
} // namespace
} // namespace orvane
