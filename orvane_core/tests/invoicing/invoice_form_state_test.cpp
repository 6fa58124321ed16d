/*
 * Pins down how invoice form states and their lines behave as values: copying with changes,
 * equality, hashing, the payments total and the defaults of a fresh form. Small builders turn an
 * id into a product, party, original or line, and filledForm joins them into one populated state.
 * The copy tests build the expected object by direct assignment and compare it with ==, so they
 * rely on equality noticing a wrong field, which the equality tests check separately. Each test
 * builds its own objects, so the tests do not depend on their order.
 */
#include "invoicing/invoice_form_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace orvane {
namespace {

// The id feeds both the name and the price, so products with different ids differ in several
// fields: id 2 gives a sale price of 2000.
Product formProduct(qint64 id)
{
    Product product;
    product.id = id;
    product.type = ProductType::goods;
    product.name = QStringLiteral("کالا %1").arg(id);
    product.salePrice = 1000 * id;
    return product;
}

Party formParty(qint64 id)
{
    Party party;
    party.id = id;
    party.type = PartyType::customer;
    party.name = QStringLiteral("مشتری %1").arg(id);
    party.isActive = true;
    return party;
}

// The number follows the id, so formOriginal(7) carries S-7 and formOriginal(8) carries S-8, while
// type and date stay the same.
InvoiceOriginalRef formOriginal(qint64 id)
{
    InvoiceOriginalRef original;
    original.id = id;
    original.number = QStringLiteral("S-%1").arg(id);
    original.type = InvoiceType::sales;
    original.date = QDateTime(QDate(2024, 3, 1), QTime(0, 0));
    return original;
}

// Only the product varies with the argument. The optional maxQuantity and newSalePrice are filled
// so that a test can see them being emptied.
InvoiceFormLine formLine(qint64 productId)
{
    InvoiceFormLine line;
    line.product = formProduct(productId);
    line.quantity = 2.5;
    line.unitPrice = 12000;
    line.isSideCost = false;
    line.newSalePrice = 15000;
    line.maxQuantity = 4;
    line.discount = 500;
    line.discountType = DiscountType::amount;
    line.discountPercent = 7.5;
    line.note = QStringLiteral("بسته‌بندی جدا");
    return line;
}

// A form with every field away from its default, so a kept field can be told from a reset one.
InvoiceFormState filledForm()
{
    // settings and load are not assigned here and keep their defaults; tests that need other
    // values set them themselves.
    InvoiceFormState state;
    state.party = formParty(1);
    state.date = QDate(2024, 5, 10);
    state.dueDate = QDate(2024, 6, 10);
    state.paidInCash = true;
    state.treasuryAccountId = 3;
    // Two different lines are needed because an equality case swaps them; with equal lines the
    // swap would change nothing.
    state.lines = {formLine(1), formLine(2)};
    state.invoiceDiscountType = DiscountType::percent;
    state.invoiceDiscountAmount = 2000;
    state.invoiceDiscountPercent = 5;
    state.note = QStringLiteral("یادداشت");
    state.showTax = false;
    state.submitting = true;
    state.errorMessage = QStringLiteral("خطا");
    state.vendorInvoiceNumber = QStringLiteral("V-9");
    state.applyVat = false;
    state.original = formOriginal(7);
    state.paidAmount = 40000;
    state.mixedSettlement = true;
    // The rows add up to the paidAmount above, 30000 + 10000 = 40000, and differ from each other
    // so that swapping them is a real change.
    state.payments = {SettlementPayment::treasury(30000, 3),
                      SettlementPayment::cheque(10000, QStringLiteral("123"), QStringLiteral("ملت"),
                                                QDate(2024, 7, 1))};
    return state;
}

TEST(InvoiceFormStateCopy, LeftOutFieldsKeepTheirValues)
{
    const InvoiceFormState state = filledForm();
    // Empty braces build a Changes object with nothing given, so the copy has to equal its source
    // in full.
    EXPECT_EQ(state.copyWith({}), state);
}

TEST(InvoiceFormStateCopy, GivenFieldsReplaceEveryValue)
{
    const InvoiceFormLine line = formLine(9);
    const SettlementPayment row = SettlementPayment::treasury(5, 8);
    // Designated initializers must follow the order in which Changes declares its members, so a
    // new field has to be placed to match. Falsy values count as given: false, 0 and an empty note
    // have to replace true, 5 and the old text instead of being read as left out.
    const InvoiceFormState copy = filledForm().copyWith({
        .party = formParty(2),
        .date = QDate(2025, 1, 2),
        .dueDate = QDate(2025, 2, 2),
        .paidInCash = false,
        .treasuryAccountId = 4,
        .lines = std::vector{line},
        .invoiceDiscountType = DiscountType::amount,
        .invoiceDiscountAmount = 300,
        .invoiceDiscountPercent = 0,
        .note = QString(),
        .showTax = true,
        .submitting = false,
        .errorMessage = QStringLiteral("دیگر"),
        .vendorInvoiceNumber = QStringLiteral("V-10"),
        .applyVat = true,
        .original = formOriginal(8),
        .paidAmount = 100,
        .mixedSettlement = false,
        .payments = std::vector{row},
        .settings = InvoiceSettingsLoad::failed,
        .load = InvoiceFormLoad::failed,
    });

    // Starts from a default state rather than filledForm, so a value that leaks over from the
    // source shows up as a difference. note, submitting and mixedSettlement need no assignment
    // because the values given for them equal the defaults.
    InvoiceFormState expected;
    expected.party = formParty(2);
    expected.date = QDate(2025, 1, 2);
    expected.dueDate = QDate(2025, 2, 2);
    expected.paidInCash = false;
    expected.treasuryAccountId = 4;
    expected.lines = {line};
    expected.invoiceDiscountType = DiscountType::amount;
    expected.invoiceDiscountAmount = 300;
    expected.invoiceDiscountPercent = 0;
    expected.showTax = true;
    expected.errorMessage = QStringLiteral("دیگر");
    expected.vendorInvoiceNumber = QStringLiteral("V-10");
    expected.applyVat = true;
    expected.original = formOriginal(8);
    expected.paidAmount = 100;
    expected.payments = {row};
    expected.settings = InvoiceSettingsLoad::failed;
    expected.load = InvoiceFormLoad::failed;
    EXPECT_EQ(copy, expected);
}

// Where a row gives both a value and the clear flag, the flag has to win: a due date of 2030
// together with clearDueDate leaves no due date.
TEST(InvoiceFormStateCopy, ClearFlagsEmptyTheirFieldAndWinOverAGivenValue)
{
    const struct
    {
        const char* name;
        // An empty optional in Changes means "not given", so passing nullopt for paidAmount leaves
        // the 40000 in place. Emptying that field takes clearPaidAmount.
        InvoiceFormState::Changes changes;
        std::function<void(InvoiceFormState&)> expectedChange;
    } cases[] = {
        {"due date",
         {.dueDate = QDate(2030, 1, 1), .clearDueDate = true},
         [](InvoiceFormState& s) { s.dueDate.reset(); }},
        {"error message",
         {.errorMessage = QStringLiteral("تازه"), .clearErrorMessage = true},
         [](InvoiceFormState& s) { s.errorMessage.reset(); }},
        {"original",
         {.original = formOriginal(99), .clearOriginal = true},
         [](InvoiceFormState& s) { s.original.reset(); }},
        {"paid amount",
         {.paidAmount = 5, .clearPaidAmount = true},
         [](InvoiceFormState& s) { s.paidAmount.reset(); }},
        {"paid amount given as none is kept",
         {.paidAmount = std::nullopt},
         [](InvoiceFormState&) {}},
        {"all four at once",
         {.clearDueDate = true,
          .clearErrorMessage = true,
          .clearOriginal = true,
          .clearPaidAmount = true},
         [](InvoiceFormState& s) {
             // All four flags are set in one call, which shows that handling one does not stop the
             // others from being applied.
             s.dueDate.reset();
             s.errorMessage.reset();
             s.original.reset();
             s.paidAmount.reset();
         }},
    };
    for (const auto& c : cases) {
        InvoiceFormState expected = filledForm();
        c.expectedChange(expected);
        // The source is built anew for each row, and the row's name is printed on failure to tell
        // which case broke.
        EXPECT_EQ(filledForm().copyWith(c.changes), expected) << c.name;
    }
}

// Each row makes one edit to a copy and expects inequality. A field added to the state needs a row
// here, or a comparison that skips it would go unnoticed.
TEST(InvoiceFormStateEquality, EveryFieldCounts)
{
    const InvoiceFormState base = filledForm();
    const struct
    {
        const char* name;
        // Several edits reach into optionals or index two elements, so filledForm must keep party,
        // date and original set and hold at least two lines and two payments. Small steps such as
        // 5 to 5.01, 40000 to 40001 or one trailing space show that values are compared exactly,
        // without rounding or trimming.
        std::function<void(InvoiceFormState&)> change;
    } cases[] = {
        {"party", [](InvoiceFormState& s) { s.party->name = QStringLiteral("دیگری"); }},
        {"no party", [](InvoiceFormState& s) { s.party.reset(); }},
        {"date", [](InvoiceFormState& s) { s.date = s.date->addDays(1); }},
        {"due date", [](InvoiceFormState& s) { s.dueDate.reset(); }},
        {"paid in cash", [](InvoiceFormState& s) { s.paidInCash = false; }},
        {"treasury account", [](InvoiceFormState& s) { s.treasuryAccountId = 4; }},
        {"line order", [](InvoiceFormState& s) { std::swap(s.lines[0], s.lines[1]); }},
        {"line quantity", [](InvoiceFormState& s) { s.lines[1].quantity = 2.25; }},
        {"invoice discount type",
         [](InvoiceFormState& s) { s.invoiceDiscountType = DiscountType::amount; }},
        {"invoice discount amount", [](InvoiceFormState& s) { s.invoiceDiscountAmount = 1; }},
        {"invoice discount percent", [](InvoiceFormState& s) { s.invoiceDiscountPercent = 5.01; }},
        {"note", [](InvoiceFormState& s) { s.note += QLatin1Char(' '); }},
        {"show tax", [](InvoiceFormState& s) { s.showTax.reset(); }},
        {"submitting", [](InvoiceFormState& s) { s.submitting = false; }},
        {"error message", [](InvoiceFormState& s) { s.errorMessage.reset(); }},
        {"vendor number", [](InvoiceFormState& s) { s.vendorInvoiceNumber.clear(); }},
        {"apply VAT", [](InvoiceFormState& s) { s.applyVat = true; }},
        {"original", [](InvoiceFormState& s) { s.original->number.reset(); }},
        {"paid amount", [](InvoiceFormState& s) { s.paidAmount = 40001; }},
        {"mixed settlement", [](InvoiceFormState& s) { s.mixedSettlement = false; }},
        {"payment order", [](InvoiceFormState& s) { std::swap(s.payments[0], s.payments[1]); }},
        {"settings", [](InvoiceFormState& s) { s.settings = InvoiceSettingsLoad::failed; }},
        {"load", [](InvoiceFormState& s) { s.load = InvoiceFormLoad::loading; }},
    };
    for (const auto& c : cases) {
        // A fresh copy for every row keeps edits from piling up, so each inequality comes from
        // that row's change alone.
        InvoiceFormState changed = base;
        c.change(changed);
        EXPECT_NE(changed, base) << c.name;
    }
}

TEST(InvoiceFormStateEquality, EqualStatesHashAlike)
{
    InvoiceFormState a = filledForm();
    InvoiceFormState b = filledForm();
    // Numerically equal doubles are equal whatever their sign bit.
    a.invoiceDiscountPercent = 0.0;
    // 0.0 and -0.0 compare equal but differ in their bits, so a hash taken from the raw bytes
    // would give equal states different hashes and break lookups in hashed containers.
    b.invoiceDiscountPercent = -0.0;
    // Stops the test here if the states differ, since equal hashes are only required of equal
    // states.
    ASSERT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    // QHash uses qHash while the standard unordered containers use std::hash, so both have to
    // agree with equality.
    EXPECT_EQ(std::hash<InvoiceFormState>{}(a), std::hash<InvoiceFormState>{}(b));

    // A missing value and a present default one are told apart.
    InvoiceFormState none;
    InvoiceFormState zero;
    zero.paidAmount = 0;
    EXPECT_NE(none, zero);
    // Hashes of unequal values may collide in general, so this asks for more than the usual
    // contract: whether paidAmount is present has to affect the hash, not just its value of 0.
    EXPECT_NE(qHash(none), qHash(zero));
}

// Lines follow the same rules as the form: newSalePrice given as nullopt keeps 15000, and
// clearNewSalePrice beats a given 16000. A discount of 0 and an empty note are real values and
// replace the old ones.
TEST(InvoiceFormLineCopy, ChangesOnlyWhatIsGiven)
{
    const InvoiceFormLine line = formLine(1);
    const struct
    {
        const char* name;
        InvoiceFormLine::Changes changes;
        std::function<void(InvoiceFormLine&)> expectedChange;
    } cases[] = {
        {"nothing", {}, [](InvoiceFormLine&) {}},
        {"quantity", {.quantity = 3.75}, [](InvoiceFormLine& l) { l.quantity = 3.75; }},
        {"unit price", {.unitPrice = 1}, [](InvoiceFormLine& l) { l.unitPrice = 1; }},
        {"discount", {.discount = 0}, [](InvoiceFormLine& l) { l.discount = 0; }},
        {"discount type",
         {.discountType = DiscountType::percent},
         [](InvoiceFormLine& l) { l.discountType = DiscountType::percent; }},
        {"discount percent",
         {.discountPercent = 10},
         [](InvoiceFormLine& l) { l.discountPercent = 10; }},
        {"note emptied", {.note = QString()}, [](InvoiceFormLine& l) { l.note.clear(); }},
        {"new sale price",
         {.newSalePrice = 16000},
         [](InvoiceFormLine& l) { l.newSalePrice = 16000; }},
        {"new sale price given as none is kept",
         {.newSalePrice = std::nullopt},
         [](InvoiceFormLine&) {}},
        {"clearing the new sale price wins",
         {.newSalePrice = 16000, .clearNewSalePrice = true},
         [](InvoiceFormLine& l) { l.newSalePrice.reset(); }},
    };
    for (const auto& c : cases) {
        // Every row starts again from the same untouched line; copyWith is called on a const
        // object and returns the changed copy.
        InvoiceFormLine expected = line;
        c.expectedChange(expected);
        EXPECT_EQ(line.copyWith(c.changes), expected) << c.name;
    }
}

TEST(InvoiceFormLineEquality, NotesAndProductsCount)
{
    const InvoiceFormLine line = formLine(1);
    InvoiceFormLine otherNote = line;
    otherNote.note = QStringLiteral("بسته‌بندی با هم");
    InvoiceFormLine otherBarcodes = line;
    // formProduct sets no barcodes, so adding one makes a difference deep inside the product,
    // which shows that the whole product is compared and not just its id.
    otherBarcodes.product.barcodes = {QStringLiteral("6260000000017")};
    InvoiceFormLine otherMaximum = line;
    otherMaximum.maxQuantity.reset();
    EXPECT_NE(otherNote, line);
    EXPECT_NE(otherBarcodes, line);
    EXPECT_NE(otherMaximum, line);
    EXPECT_EQ(formLine(1), line);
    // The two lines are built separately, so equality and hash have to depend on content and not
    // on identity.
    EXPECT_EQ(qHash(formLine(1)), qHash(line));
}

// The total is capped instead of wrapping. Two rows of 2^62 add up to 2^63, one more than a signed
// 64-bit integer can hold, so the result has to be the largest int64 and not a negative number.
TEST(InvoiceFormState, PaymentsTotalAddsTheRows)
{
    const struct
    {
        const char* name;
        std::vector<SettlementPayment> rows;
        std::int64_t expected;
    } cases[] = {
        {"no rows", {}, 0},
        {"treasury and cheque",
         {SettlementPayment::treasury(30000), SettlementPayment::cheque(12500)},
         42500},
        {"rows near the range",
         {SettlementPayment::treasury(std::int64_t{1} << 62),
          SettlementPayment::treasury(std::int64_t{1} << 62)},
         std::numeric_limits<std::int64_t>::max()},
    };
    for (const auto& c : cases) {
        InvoiceFormState state;
        // Only the rows are set; the total is expected even though mixedSettlement still has its
        // default of false.
        state.payments = c.rows;
        EXPECT_EQ(state.paymentsTotal(), c.expected) << c.name;
    }
}

// The type is percent, yet the amount of 2000 is still carried along: the field not selected by
// the type is passed on and not zeroed.
TEST(InvoiceFormState, InvoiceDiscountCarriesTheThreeFields)
{
    const InvoiceDiscountInput discount = filledForm().invoiceDiscount();
    EXPECT_EQ(discount.type, DiscountType::percent);
    EXPECT_EQ(discount.amount, 2000);
    EXPECT_EQ(discount.percent, 5);
}

TEST(InvoiceFormState, FreshFormHasTheDefaults)
{
    const InvoiceFormState fresh;
    // An optional tests true when it holds a value, whatever that value is, so showTax holding
    // false would fail here too. The check is for absence, not for a false setting.
    EXPECT_FALSE(fresh.party || fresh.date || fresh.dueDate || fresh.treasuryAccountId ||
                 fresh.showTax || fresh.errorMessage || fresh.applyVat || fresh.original ||
                 fresh.paidAmount);
    EXPECT_TRUE(fresh.lines.empty() && fresh.payments.empty());
    EXPECT_FALSE(fresh.paidInCash || fresh.submitting || fresh.mixedSettlement);
    EXPECT_EQ(fresh.invoiceDiscountType, DiscountType::amount);
    EXPECT_EQ(fresh.invoiceDiscount().amount, 0);
    EXPECT_EQ(fresh.invoiceDiscount().percent, 0);
}

} // namespace
} // namespace orvane
