/*
 * Drives the controllers behind the sales, purchase and return forms through their public edits
 * and checks the resulting state, totals and dirty flag. A form starts reading the invoicing
 * settings when it is opened, so tests script the answer first, open the form, then await the
 * answer before checking what depends on it. Forms are shared entries of the container, kept alive
 * by subscriptions. Tables that need a fresh form for each case therefore clear `m_subscriptions`
 * and process events before opening the next one.
 */
#include "invoice_form_test_support.h"
#include "invoicing/invoice_form_controller.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

namespace orvane {
namespace {

using testing::formFreight;
using testing::formGoods;
using testing::formParty;
using testing::formSugar;
using testing::formTea;
using testing::TestResponse;

class InvoiceFormControllerTest : public testing::InvoiceFormFixture
{
protected:
    // No id means a new invoice, and an id an existing one. The returned reference is good while
    // the form is watched: once `m_subscriptions` is cleared and events have run, the controller
    // is gone.
    InvoiceFormController& openSales(std::optional<qint64> id = std::nullopt)
    {
        return open(invoiceFormControllerProvider, id);
    }
    InvoiceFormController& openPurchase(std::optional<qint64> id = std::nullopt)
    {
        return open(purchaseFormControllerProvider, id);
    }
};

// ---------------------------------------------------------------------------------------------
// The four forms, line by line.

struct FormKind
{
    const char* name;
    InvoiceType type;
    // The price a line of this product gets when none is given. It depends on the type: tea is
    // 1000 on the two sales forms and 600 on the two purchase forms.
    qint64 teaPrice;
    qint64 sugarPrice;
    qint64 total;
};

// Joins the form fixture with a parameter, so that one test body runs for each of the four types.
class InvoiceFormKindTest : public InvoiceFormControllerTest,
                            public ::testing::WithParamInterface<FormKind>
{
};

TEST_P(InvoiceFormKindTest, BuildsItsLinesAtItsOwnPrices)
{
    const FormKind& kind = GetParam();
    InvoiceFormController& form = openKind(kind.type);
    awaitSettingsAnswers();
    EXPECT_EQ(form.invoiceType(), kind.type);

    EXPECT_EQ(form.addLine(formTea()), 0);
    EXPECT_EQ(form.addLine(formTea(), {.quantity = 2}), 0) << "the same product again";
    EXPECT_EQ(form.addLine(formTea(), {.unitPrice = 900}), 1) << "a price of its own";
    EXPECT_EQ(form.addLine(formSugar()), 2);
    // Fields not named in the options keep their values: the sugar line still has its default
    // price in the checks below.
    form.updateLine(2, {.discountType = DiscountType::percent, .discountPercent = 10});

    const InvoiceFormState& state = form.state();
    ASSERT_EQ(state.lines.size(), 3u);
    EXPECT_EQ(state.lines[0].quantity, 3);
    EXPECT_EQ(state.lines[0].unitPrice, kind.teaPrice);
    EXPECT_EQ(state.lines[1].unitPrice, 900);
    EXPECT_EQ(state.lines[2].unitPrice, kind.sugarPrice);
    EXPECT_EQ(form.defaultUnitPrice(formSugar()), kind.sugarPrice);
    // Counted over both tea lines, 3 + 1. A product that is not on the form counts as 0.
    EXPECT_EQ(form.quantityOfProduct(formTea().id), 4);
    EXPECT_EQ(form.quantityOfProduct(999), 0);
    // The settings' 10 percent on every form while applyVat is left unset.
    EXPECT_EQ(form.chargedVatRate(), 10);
    // For the sales forms the nets are 3000 + 900 + 450 = 4350, and VAT of 435 makes 4785. For the
    // purchase forms they are 1800 + 900 + 0 = 2700, and 270 makes 2970.
    EXPECT_EQ(form.totals().total, kind.total);
    EXPECT_TRUE(form.isDirty());
}

// Tea 3 × price, tea 1 × 900, sugar 1 × price less 10 percent; VAT 10 percent on the nets.
INSTANTIATE_TEST_SUITE_P(
    FourTypes, InvoiceFormKindTest,
    ::testing::Values(FormKind{"sales", InvoiceType::sales, 1000, 500, 4785},
                      FormKind{"sales_return", InvoiceType::salesReturn, 1000, 500, 4785},
                      FormKind{"purchase_return", InvoiceType::purchaseReturn, 600, 0, 2970},
                      FormKind{"purchase", InvoiceType::purchase, 600, 0, 2970}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InvoiceFormControllerTest, ANewFormIsDatedTodayAndAnOpenedOneWaitsForItsInvoice)
{
    InvoiceFormController& fresh = openSales();
    EXPECT_EQ(fresh.state().date, QDate(2025, 3, 21));
    EXPECT_EQ(fresh.invoiceId(), std::nullopt);
    EXPECT_FALSE(fresh.isDirty());

    InvoiceFormController& existing = openSales(42);
    // The date stays empty until the invoice is loaded, so that today's date cannot pass for the
    // invoice's own.
    EXPECT_EQ(existing.state().date, std::nullopt);
    EXPECT_EQ(existing.invoiceId(), 42);
    EXPECT_NE(&existing, &fresh);
    // A controller is identified by its provider and id together, so the same id on two providers
    // must not share edits.
    EXPECT_NE(&open(purchaseFormControllerProvider, 42), &existing)
        << "a purchase form of the same id has its own controller";
}

TEST_F(InvoiceFormControllerTest, LoadingAnInvoiceThenMarkingItPristineCountsAsUnchanged)
{
    InvoiceFormController& form = openPurchase(42);
    // Loading goes through the same setters as typing, so the form counts as changed until
    // `markPristine` is called.
    form.setParty(formParty());
    form.setDate(QDate(2025, 1, 5));
    form.setVendorInvoiceNumber(QStringLiteral("F-9"));
    form.addLine(formTea(), {.quantity = 2, .unitPrice = 650});
    const InvoiceFormState loaded = form.state();
    ASSERT_TRUE(form.isDirty());

    // Moves the point of comparison to the present state without altering the state, which the
    // comparison with `loaded` confirms.
    form.markPristine();
    EXPECT_FALSE(form.isDirty());
    EXPECT_EQ(form.state(), loaded);

    form.setNote(QStringLiteral("یادداشت"));
    EXPECT_TRUE(form.isDirty());
}

TEST_F(InvoiceFormControllerTest, AFormNobodyWatchesIsFreedWithItsEdits)
{
    {
        InvoiceFormController& form = openSales();
        form.setNote(QStringLiteral("نیمه‌کاره"));
    }
    // Dropping the subscriptions is not enough by itself: the test lets events run before it
    // expects the entry to be gone. The block above keeps the old reference from being used after
    // that.
    m_subscriptions.clear();
    testing::processEvents();
    EXPECT_FALSE(container->exists(invoiceFormControllerProvider(std::nullopt)));

    // Same provider and same missing id as before, yet a new controller: the unsaved note must not
    // come back.
    InvoiceFormController& again = openSales();
    EXPECT_EQ(again.state().note, QString());
    EXPECT_FALSE(again.isDirty());
}

// ---------------------------------------------------------------------------------------------
// Settings: VAT, tax on print and side costs.

struct VatCase
{
    const char* name;
    std::string settings;
    InvoiceType type;
    // No value means the test does not touch the choice, which is different from choosing false.
    std::optional<bool> applyVat;
    double rate;
};

class InvoiceFormVatTest : public InvoiceFormControllerTest,
                           public ::testing::WithParamInterface<VatCase>
{
};

TEST_P(InvoiceFormVatTest, ChargesTheRateTheSettingsAndTheFormAllow)
{
    const VatCase& c = GetParam();
    // Must come before the form is opened, because opening it sends the settings request.
    setSettings(c.settings);
    InvoiceFormController& form = openKind(c.type);
    // 9 is the starting rate. None of the cases expects 9 in the end, so a settings answer that
    // was ignored cannot pass.
    EXPECT_EQ(form.chargedVatRate(), 9) << "before the settings arrive";
    // Chosen while the settings are still on their way, so the answer must not overwrite the
    // choice.
    if (c.applyVat)
        form.setApplyVat(*c.applyVat);
    awaitSettingsAnswers();
    EXPECT_EQ(form.chargedVatRate(), c.rate);

    form.setParty(formParty());
    form.addLine(formGoods(20, QStringLiteral("برنج"), 100'000, 100'000));
    // One unit at 100,000 is taxed at rate / 100, which is rate × 1000: 9.5 percent gives 9500.
    EXPECT_EQ(form.totals().taxTotal, static_cast<qint64>(c.rate * 1000));
}

// A sale charges VAT even when the form says no, while purchases and returns follow the form, and
// an unset choice counts as yes. `vat_enabled` false outranks them all, including a form that
// asked for VAT.
INSTANTIATE_TEST_SUITE_P(
    Rates, InvoiceFormVatTest,
    ::testing::Values(VatCase{"sale_ignores_applyVat", R"({"vat_rate_percent": 10})",
                              InvoiceType::sales, false, 10},
                      VatCase{"purchase_without_vat", R"({"vat_rate_percent": 10})",
                              InvoiceType::purchase, false, 0},
                      VatCase{"purchase_unset_counts_as_yes", R"({"vat_rate_percent": 10})",
                              InvoiceType::purchase, std::nullopt, 10},
                      VatCase{"sales_return_without_vat", R"({"vat_rate_percent": 10})",
                              InvoiceType::salesReturn, false, 0},
                      VatCase{"purchase_return_with_vat", R"({"vat_rate_percent": "9.5"})",
                              InvoiceType::purchaseReturn, true, 9.5},
                      VatCase{"vat_disabled_on_a_sale",
                              R"({"vat_rate_percent": 10, "vat_enabled": false})",
                              InvoiceType::sales, std::nullopt, 0},
                      VatCase{"vat_disabled_on_a_purchase",
                              R"({"vat_rate_percent": 10, "vat_enabled": false})",
                              InvoiceType::purchase, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InvoiceFormControllerTest, FailedSettingsKeepTheStartingValues)
{
    // A refused request, an unreadable rate and a body without `data` must all leave the form
    // usable with its starting values.
    const struct
    {
        const char* name;
        TestResponse answer;
    } cases[] = {
        {"server error", TestResponse(500, R"({"message":"خطا"})")},
        {"unreadable settings", TestResponse(200, R"({"data":{"vat_rate_percent":"nine"}})")},
        {"no data", TestResponse(200, R"({})")},
    };
    // `awaitSettingsAnswers` takes the number of answers since the test began, not the number
    // still to come, so the count runs on over the cases.
    int answered = 0;
    for (const auto& c : cases) {
        setSettingsAnswer(c.answer);
        // Frees the form of the case before. Otherwise the next open would return the same
        // controller, with its old lines and no new settings request.
        m_subscriptions.clear();
        testing::processEvents();
        InvoiceFormController& form = openPurchase();
        awaitSettingsAnswers(++answered);

        EXPECT_EQ(form.chargedVatRate(), 9) << c.name;
        EXPECT_TRUE(form.showTax()) << c.name;
        // The worked example of a purchase with freight: allocated unless the settings say not.
        form.addLine(formGoods(21, QStringLiteral("الف"), 0, 1000), {.quantity = 3});
        form.addLine(formFreight(), {.unitPrice = 1000, .isSideCost = true});
        EXPECT_TRUE(form.sideCostPreview().allocated) << c.name;
    }
}

TEST_F(InvoiceFormControllerTest, FailedSettingsAreToldAndReadAgainOnRequest)
{
    setSettingsAnswer(TestResponse(500, R"({"message":"سرور در دسترس نیست."})"));
    InvoiceFormController& form = openSales();
    // Filled from the moment of the `listen` below. The form is already loading by then, so the
    // first entry is the failure.
    std::vector<InvoiceSettingsLoad> heard;
    m_subscriptions.push_back(container->listen(
        invoiceFormControllerProvider(std::nullopt),
        [&](const auto&, const InvoiceFormState& next) { heard.push_back(next.settings); }));
    EXPECT_EQ(form.state().settings, InvoiceSettingsLoad::loading);
    awaitSettingsAnswers();
    EXPECT_EQ(form.state().settings, InvoiceSettingsLoad::failed);
    EXPECT_EQ(form.settingsError(), QStringLiteral("سرور در دسترس نیست."));
    EXPECT_FALSE(form.isDirty()) << "a settings answer is not an edit";

    // The new answer is put in place before the reload asks for it.
    setSettings(R"({"vat_rate_percent": 10, "show_tax_on_invoice": false})");
    form.reloadSettings();
    // The reload goes back to loading and drops the old error at once, before any answer arrives.
    EXPECT_EQ(form.state().settings, InvoiceSettingsLoad::loading);
    EXPECT_EQ(form.settingsError(), std::nullopt);
    awaitSettingsAnswers(2);
    EXPECT_EQ(form.state().settings, InvoiceSettingsLoad::loaded);
    EXPECT_EQ(form.chargedVatRate(), 10);
    EXPECT_FALSE(form.showTax());
    EXPECT_EQ(heard, (std::vector<InvoiceSettingsLoad>{InvoiceSettingsLoad::failed,
                                                       InvoiceSettingsLoad::loading,
                                                       InvoiceSettingsLoad::loaded}))
        << "each step reaches the form's listeners, so the screen shows the new figures";
}

TEST_F(InvoiceFormControllerTest, AnAnswerOfAReplacedSettingsReadIsDropped)
{
    // The first read fails, but its answer is held until the second read's has come.
    const auto firstAnswer = std::make_shared<testing::HeldAnswer>();
    // Scripted for the first request, with its sending held back. The settings set on the next
    // line answer the second request.
    script("GET /api/settings/invoicing", TestResponse(500, R"({"message":"خطا"})"), firstAnswer);
    setSettings(R"({"vat_rate_percent": 7})");
    InvoiceFormController& form = openSales();
    const auto settingsReads = [&] {
        const std::vector<testing::TestRequest> requests = server.requests();
        return std::count_if(requests.begin(), requests.end(), [](const testing::TestRequest& r) {
            return r.path == testing::kFormSettingsPath.toStdString();
        });
    };
    // The first request must have reached the server before the reload. Otherwise the reload's own
    // request could be the one to get the held failure.
    ASSERT_TRUE(testing::driveUntil([&] { return settingsReads() == 1; }));
    form.reloadSettings();
    // One answer so far, and it is the second read's, because the first is still held.
    awaitSettingsAnswers(1);
    ASSERT_EQ(form.state().settings, InvoiceSettingsLoad::loaded);
    firstAnswer->release();
    // Waits until the late failure has been answered too. Checked any earlier, the state would
    // look right simply because the old answer had not come yet.
    awaitSettingsAnswers(2);
    EXPECT_EQ(form.state().settings, InvoiceSettingsLoad::loaded);
    EXPECT_EQ(form.chargedVatRate(), 7);
    EXPECT_EQ(form.settingsError(), std::nullopt);
}

TEST_F(InvoiceFormControllerTest, ShowTaxFollowsTheSettingsUntilTheFormChooses)
{
    setSettings(R"({"vat_rate_percent": 9, "show_tax_on_invoice": false})");
    InvoiceFormController& form = openSales();
    awaitSettingsAnswers();
    EXPECT_FALSE(form.showTax());
    form.setShowTax(true);
    EXPECT_TRUE(form.showTax());
    // The state holds the form's own choice, while `showTax()` gives the effective value, falling
    // back to the settings when nothing was chosen.
    EXPECT_EQ(form.state().showTax, true);
}

TEST_F(InvoiceFormControllerTest, SideCostsSpreadOverTheGoodsOfAPurchaseOnly)
{
    const struct
    {
        const char* name;
        InvoiceType type;
        std::string settings;
        // Total side cost, whether it is spread, then a unit cost for each goods line. Freight of
        // 1000 over goods worth 3 × 1000 and 2 × 500 splits into 750 and 250. That adds 250 and
        // 125 to a unit, giving 1250 and 625. Unspread, the units stay at 1000 and 500 but the
        // total is still reported.
        SideCostPreview expected;
    } cases[] = {
        {"purchase, allocated",
         InvoiceType::purchase,
         R"({"vat_rate_percent": 9})",
         {1000, true, {{0, 1250}, {1, 625}}}},
        {"purchase, not allocated",
         InvoiceType::purchase,
         R"({"vat_rate_percent": 9, "allocate_side_costs": false})",
         {1000, false, {{0, 1000}, {1, 500}}}},
        {"sale", InvoiceType::sales, R"({"vat_rate_percent": 9})", SideCostPreview::empty()},
        {"sales return", InvoiceType::salesReturn, R"({"vat_rate_percent": 9})",
         SideCostPreview::empty()},
        {"purchase return", InvoiceType::purchaseReturn, R"({"vat_rate_percent": 9})",
         SideCostPreview::empty()},
    };
    int answered = 0;
    for (const auto& c : cases) {
        setSettings(c.settings);
        m_subscriptions.clear();
        testing::processEvents();
        InvoiceFormController& form = openKind(c.type);
        awaitSettingsAnswers(++answered);

        form.addLine(formGoods(21, QStringLiteral("الف"), 1000, 1000), {.quantity = 3});
        form.addLine(formGoods(22, QStringLiteral("ب"), 500, 500), {.quantity = 2});
        // Added last and marked as a side cost, so it has no entry of its own among the unit
        // costs.
        form.addLine(formFreight(), {.unitPrice = 1000, .isSideCost = true});
        EXPECT_EQ(form.sideCostPreview(), c.expected) << c.name;
    }
}

// ---------------------------------------------------------------------------------------------
// Editing.

TEST_F(InvoiceFormControllerTest, APlainAddJoinsOnlyAPlainLineAtTheDefaultPrice)
{
    // Index 0 means the second add joined the first line, and index 1 that it opened its own. What
    // counts on the existing line is an actual discount, its price and the side-cost mark; a note
    // or a bare percent type does not stop the joining. On the added side a price given explicitly
    // opens a line even when it equals the default of 1000.
    const struct
    {
        const char* name;
        InvoiceFormController::LineOptions existing;
        InvoiceFormController::LineOptions added;
        int index;
        double firstQuantity;
    } cases[] = {
        {"plain on plain", {}, {.quantity = 2.5}, 0, 3.5},
        {"a line with a note still takes it", {.note = QStringLiteral("کادو")}, {}, 0, 2},
        {"a line with a percent type but no discount takes it",
         {.discountType = DiscountType::percent},
         {},
         0,
         2},
        {"not a line with a discount", {.discount = 100}, {}, 1, 1},
        {"not a line with a discount percent",
         {.discountType = DiscountType::percent, .discountPercent = 5},
         {},
         1,
         1},
        {"not a line at another price", {.unitPrice = 999}, {}, 1, 1},
        {"not a side-cost line", {.unitPrice = 1000, .isSideCost = true}, {}, 1, 1},
        {"an explicit price starts a line", {}, {.unitPrice = 1000}, 1, 1},
        {"a note starts a line", {}, {.note = QStringLiteral("کادو")}, 1, 1},
        {"a discount starts a line", {}, {.discount = 10}, 1, 1},
        {"a side cost starts a line", {}, {.isSideCost = true}, 1, 1},
    };
    for (const auto& c : cases) {
        m_subscriptions.clear();
        testing::processEvents();
        InvoiceFormController& form = openSales();
        form.addLine(formTea(), c.existing);
        EXPECT_EQ(form.addLine(formTea(), c.added), c.index) << c.name;
        // A joined add leaves one line and a separate one makes two, which is the returned index
        // plus one in both cases.
        EXPECT_EQ(form.state().lines.size(), static_cast<std::size_t>(c.index + 1)) << c.name;
        EXPECT_EQ(form.state().lines[0].quantity, c.firstQuantity) << c.name;
    }
}

TEST_F(InvoiceFormControllerTest, ANewLineKeepsEverythingItWasGiven)
{
    InvoiceFormController& form = open(salesReturnFormControllerProvider);
    // The discount amount and the percent are both given and must both be kept as they are:
    // storing a line does not work one out from the other.
    form.addLine(formTea(), {.quantity = 2,
                             .unitPrice = 950,
                             .discount = 40,
                             .discountType = DiscountType::percent,
                             .discountPercent = 5,
                             .note = QStringLiteral("معیوب"),
                             .newSalePrice = 1100,
                             .maxQuantity = 4});
    const InvoiceFormLine expected{.product = formTea(),
                                   .quantity = 2,
                                   .unitPrice = 950,
                                   .isSideCost = false,
                                   .newSalePrice = 1100,
                                   .maxQuantity = 4,
                                   .discount = 40,
                                   .discountType = DiscountType::percent,
                                   .discountPercent = 5,
                                   .note = QStringLiteral("معیوب")};
    ASSERT_EQ(form.state().lines.size(), 1u);
    EXPECT_EQ(form.state().lines[0], expected);

    // An empty value removes the new sale price; it does not mean "leave as it is".
    form.setLineNewSalePrice(0, std::nullopt);
    EXPECT_EQ(form.state().lines[0].newSalePrice, std::nullopt);
    form.setLineNewSalePrice(0, 1300);
    EXPECT_EQ(form.state().lines[0].newSalePrice, 1300);
}

TEST_F(InvoiceFormControllerTest, DecrementTakesOneFromTheProductsLastLine)
{
    const struct
    {
        const char* name;
        // One unit is taken from the last line that holds the product, so {3, 2} becomes {3, 1}. A
        // line with one unit or less is removed, so half a unit does not turn into minus a half.
        std::vector<double> quantities; // lines of tea, in order
        qint64 productId;
        std::vector<double> after;
    } cases[] = {
        {"one unit goes", {1}, 11, {}},
        {"half a unit goes", {0.5}, 11, {}},
        {"two and a half", {2.5}, 11, {1.5}},
        {"the last line of the product", {3, 2}, 11, {3, 1}},
        {"another product changes nothing", {2}, 99, {2}},
    };
    for (const auto& c : cases) {
        m_subscriptions.clear();
        testing::processEvents();
        InvoiceFormController& form = openSales();
        // Each line gets a price of its own, 1000, 1001 and so on, since plain adds of the same
        // product would join into one line.
        for (std::size_t i = 0; i < c.quantities.size(); ++i)
            form.addLine(formTea(),
                         {.quantity = c.quantities[i], .unitPrice = 1000 + static_cast<qint64>(i)});
        // Clears the changes made by the setup, so that the dirty flag below tells whether the
        // decrement itself changed anything.
        form.markPristine();

        form.decrementProduct(c.productId);
        std::vector<double> after;
        for (const InvoiceFormLine& line : form.state().lines)
            after.push_back(line.quantity);
        EXPECT_EQ(after, c.after) << c.name;
        EXPECT_EQ(form.isDirty(), after != c.quantities) << c.name;
    }
}

TEST_F(InvoiceFormControllerTest, LinesAndRowsAtIndexesThatDoNotExistStayAsTheyAre)
{
    InvoiceFormController& form = openSales();
    form.addLine(formTea());
    form.setMixedSettlement(true);
    form.addSettlementPayment(SettlementPayment::treasury(100, 3));
    form.markPristine();
    const InvoiceFormState before = form.state();

    // There is one line and one payment row, so index 1 is just past the end. Calls with a bad
    // index, negative ones included, are ignored: they neither throw nor mark the form as changed.
    form.updateLine(1, {.quantity = 5});
    form.updateLine(-1, {.quantity = 5});
    form.removeLine(7);
    form.updateSettlementPayment(1, SettlementPayment::treasury(5));
    form.removeSettlementPayment(-2);
    EXPECT_EQ(form.state(), before);
    EXPECT_FALSE(form.isDirty());

    // The same calls at a valid index do take effect. Row 0 is replaced, a second row is added,
    // and removing row 0 leaves the row of 50.
    form.updateSettlementPayment(0, SettlementPayment::cheque(100));
    form.addSettlementPayment(SettlementPayment::treasury(50));
    form.removeSettlementPayment(0);
    ASSERT_EQ(form.state().payments.size(), 1u);
    EXPECT_EQ(form.state().payments[0], SettlementPayment::treasury(50));
    form.removeLine(0);
    EXPECT_TRUE(form.state().lines.empty());
}

// The part of the form state that the payment choices act on, gathered so that one comparison
// covers them all. The defaults describe a form on which nothing was chosen.
struct TermsFields
{
    bool paidInCash = false;
    std::optional<QDate> dueDate;
    std::optional<std::int64_t> paidAmount;
    bool mixedSettlement = false;
    std::size_t rows = 0;

    bool operator==(const TermsFields&) const = default;
};

// Used by GoogleTest in failure messages. The due date is printed as present or not, so two
// different dates look alike there.
void PrintTo(const TermsFields& f, std::ostream* out)
{
    *out << "{cash " << f.paidInCash << ", due " << f.dueDate.has_value() << ", part "
         << (f.paidAmount ? std::to_string(*f.paidAmount) : "none") << ", mixed "
         << f.mixedSettlement << ", rows " << f.rows << "}";
}

TEST_F(InvoiceFormControllerTest, EachPaymentChoiceTurnsTheOthersOff)
{
    const QDate due(2025, 4, 20);
    using Step = std::function<void(InvoiceFormController&)>;
    const struct
    {
        const char* name;
        // Run in order on a fresh form; the last step is the one whose effect on the earlier
        // choices is being checked.
        std::vector<Step> steps;
        // `paidInCash` with an amount is a part payment, and without one a payment in full. That
        // is why a due date can stand beside a part payment but turns a full payment off. In the
        // mixed case with two rows added, the part amount threw away the row of 10, so the one row
        // left is the 20, which survives switching the mixed settlement on again.
        TermsFields expected;
    } cases[] = {
        {"a due date turns payment in full off",
         {[](auto& f) { f.setPaidInCash(true); }, [&](auto& f) { f.setDueDate(due); }},
         {false, due, std::nullopt, false, 0}},
        {"a due date keeps a part payment",
         {[](auto& f) { f.setPaidAmount(500); }, [&](auto& f) { f.setDueDate(due); }},
         {true, due, 500, false, 0}},
        {"no due date",
         {[&](auto& f) { f.setDueDate(due); }, [](auto& f) { f.setDueDate(std::nullopt); }},
         {false, std::nullopt, std::nullopt, false, 0}},
        {"payment in full drops the due date, the part amount and the rows",
         {[&](auto& f) { f.setDueDate(due); }, [](auto& f) { f.setMixedSettlement(true); },
          [](auto& f) { f.addSettlementPayment(SettlementPayment::treasury(10)); },
          [](auto& f) { f.setPaidInCash(true); }},
         {true, std::nullopt, std::nullopt, false, 0}},
        {"payment in full off keeps the due date",
         {[&](auto& f) { f.setDueDate(due); }, [](auto& f) { f.setPaidAmount(300); },
          [](auto& f) { f.setPaidInCash(false); }},
         {false, due, std::nullopt, false, 0}},
        {"a part amount turns payment on and the mixed settlement off",
         {[](auto& f) { f.setMixedSettlement(true); },
          [](auto& f) { f.addSettlementPayment(SettlementPayment::treasury(10)); },
          [](auto& f) { f.setPaidAmount(700); }},
         {true, std::nullopt, 700, false, 0}},
        {"no part amount leaves the payment as it was",
         {[](auto& f) { f.setPaidAmount(700); }, [](auto& f) { f.setPaidAmount(std::nullopt); }},
         {true, std::nullopt, std::nullopt, false, 0}},
        {"the mixed settlement turns the payment off and keeps its rows",
         {[](auto& f) { f.setMixedSettlement(true); },
          [](auto& f) { f.addSettlementPayment(SettlementPayment::treasury(10)); },
          [](auto& f) { f.setPaidAmount(700); }, [](auto& f) { f.setMixedSettlement(true); },
          [](auto& f) { f.addSettlementPayment(SettlementPayment::treasury(20)); },
          [](auto& f) { f.setMixedSettlement(true); }},
         {false, std::nullopt, std::nullopt, true, 1}},
        {"turning the mixed settlement off empties its rows",
         {[](auto& f) { f.setMixedSettlement(true); },
          [](auto& f) { f.addSettlementPayment(SettlementPayment::treasury(10)); },
          [](auto& f) { f.setMixedSettlement(false); }},
         {false, std::nullopt, std::nullopt, false, 0}},
    };
    for (const auto& c : cases) {
        m_subscriptions.clear();
        testing::processEvents();
        InvoiceFormController& form = openSales();
        for (const Step& step : c.steps)
            step(form);
        const InvoiceFormState& s = form.state();
        EXPECT_EQ((TermsFields{s.paidInCash, s.dueDate, s.paidAmount, s.mixedSettlement,
                               s.payments.size()}),
                  c.expected)
            << c.name;
    }
}

TEST_F(InvoiceFormControllerTest, TheOtherEditsSetTheirFields)
{
    InvoiceFormController& form = open(salesReturnFormControllerProvider);
    InvoiceOriginalRef original;
    original.id = 90;
    original.type = InvoiceType::sales;

    // Amount, type and percent are stored side by side as given: the 300 is not recalculated from
    // 12.5 percent.
    form.setInvoiceDiscount(300, DiscountType::percent, 12.5);
    form.setOriginal(original, false);
    form.setTreasuryAccountId(4);
    form.setVendorInvoiceNumber(QStringLiteral("V-1"));
    EXPECT_EQ(form.state().invoiceDiscountAmount, 300);
    EXPECT_EQ(form.state().invoiceDiscountType, DiscountType::percent);
    EXPECT_EQ(form.state().invoiceDiscountPercent, 12.5);
    EXPECT_EQ(form.state().original, original);
    EXPECT_EQ(form.state().applyVat, false);
    EXPECT_EQ(form.state().treasuryAccountId, 4);
    EXPECT_EQ(form.state().vendorInvoiceNumber, QStringLiteral("V-1"));

    // Without a second argument the original is cleared but the VAT choice made earlier stays, so
    // removing the original does not undo it.
    form.setOriginal(std::nullopt);
    EXPECT_EQ(form.state().original, std::nullopt);
    EXPECT_EQ(form.state().applyVat, false) << "kept when not given";
    form.setOriginal(original, true);
    EXPECT_EQ(form.state().applyVat, true);
}

TEST_F(InvoiceFormControllerTest, EditsLeaveSubmittingAndTheErrorAlone)
{
    InvoiceFormController& form = openSales();
    // Collects whole states, not just the last one, so that a passing flicker of `submitting` or
    // of an error would be seen.
    std::vector<InvoiceFormState> seen;
    const Subscription watching =
        container->listen(invoiceFormControllerProvider(std::nullopt),
                          [&](const auto&, const InvoiceFormState& next) { seen.push_back(next); });

    form.setParty(formParty());
    form.addLine(formTea());
    form.setPaidInCash(true);
    // One edit may touch several fields, as a payment choice does, yet listeners must hear of it
    // once. The state at the time of subscribing is not reported, so three edits make three
    // entries.
    ASSERT_EQ(seen.size(), 3u) << "one notification per edit";
    for (const InvoiceFormState& state : seen) {
        EXPECT_FALSE(state.submitting);
        EXPECT_EQ(state.errorMessage, std::nullopt);
    }
}

} // namespace
} // namespace orvane
