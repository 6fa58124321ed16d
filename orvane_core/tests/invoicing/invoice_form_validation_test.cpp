/*
 * Checks validateInvoiceForm, which answers with the message of the first broken rule or nullopt
 * when the form passes, and linesOverReturnable, which gives one flag per line. One test piles
 * faults into a single form and mends them step by step, which fixes the order of the rules.
 * Another starts each case from a fresh valid form and changes it a little, which fixes where each
 * rule begins and ends. The invoice total is handed in beside the form, so a case can change the
 * lines without moving the limit for payments.
 */
#include "invoicing/invoice_form_validation.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace orvane {
namespace {

// The texts are written out here and compared whole, so a changed letter, digit or zero-width
// joiner in the validator's wording fails a test. Change both sides together.
const QString kNoCustomer = QStringLiteral("لطفاً مشتری را انتخاب کنید.");
// Answers in place of kNoCustomer when the invoice type is purchase or purchaseReturn.
const QString kNoSupplier =
    QStringLiteral("لطفاً تأمین‌کننده را انتخاب کنید.");
const QString kNoDate = QStringLiteral("لطفاً تاریخ فاکتور را مشخص کنید.");
const QString kNoLines = QStringLiteral("حداقل یک ردیف کالا الزامی است.");
const QString kQuantity = QStringLiteral("تعداد هر ردیف باید بیشتر از صفر باشد.");
// Differs from kRowAmount by a single word. This one answers for paidAmount, the other for a row
// in payments while mixedSettlement is on.
const QString kPartPayment = QStringLiteral("مبلغ پرداخت باید بیشتر از صفر باشد.");
const QString kPartAboveTotal = QStringLiteral(
    "مبلغ پرداخت فوری نمی‌تواند از مبلغ فاکتور بیشتر باشد.");
const QString kRowAmount = QStringLiteral("مبلغ هر پرداخت باید بیشتر از صفر باشد.");
const QString kChequeIncomplete =
    QStringLiteral("برای هر چک، شماره، بانک و تاریخ سررسید را وارد کنید.");
const QString kSayad = QStringLiteral("شناسه صیادی باید ۱۶ رقم باشد.");
// Neighbouring literals join into one string, so the blank before the break is part of the
// expected text and must stay.
const QString kRowsAboveTotal = QStringLiteral(
    "جمع پرداخت‌ها نمی‌تواند از مبلغ فاکتور بیشتر "
    "باشد.");
const QString kLinePercent = QStringLiteral("درصد تخفیف هر ردیف باید بین ۰ تا ۱۰۰ باشد.");
const QString kLineAmount = QStringLiteral(
    "تخفیف هر ردیف نمی‌تواند از مبلغ همان ردیف بیشتر "
    "باشد.");
const QString kInvoicePercent = QStringLiteral("درصد تخفیف کل فاکتور باید بین ۰ تا ۱۰۰ باشد.");
const QString kInvoiceAmount = QStringLiteral(
    "تخفیف کل فاکتور نمی‌تواند از مبلغ فاکتور (پس از "
    "تخفیف ردیف‌ها) بیشتر باشد.");
const QString kNoteLength = QStringLiteral("توضیحات فاکتور حداکثر ۱۰۰۰ نویسه است.");

// Takes the maximum as ready text, which also pins how the validator prints it: 2 appears as "2"
// and 2.5 as "2.5", with no trailing zeros.
QString returnMessage(const QString& name, const QString& max)
{
    return QStringLiteral("تعداد برگشتی «") + name +
           QStringLiteral("» نمی‌تواند از ") + max + QStringLiteral(" بیشتر باشد.");
}

// Leaves discount, discount type and maxQuantity at their defaults. A line built here is therefore
// uncapped until a test sets maxQuantity, and carries no discount that could fail.
InvoiceFormLine validationLine(qint64 productId, const QString& name, double quantity,
                               std::int64_t unitPrice)
{
    InvoiceFormLine line;
    line.product.id = productId;
    line.product.type = ProductType::goods;
    line.product.name = name;
    line.quantity = quantity;
    line.unitPrice = unitPrice;
    return line;
}

// The tests vary only whether the form has a party, never its role or state, so one party of type
// both serves them all.
Party validationParty()
{
    Party party;
    party.id = 7;
    party.type = PartyType::both;
    party.name = QStringLiteral("بازرگانی نمونه");
    party.isActive = true;
    return party;
}

// Number, bank and due date are all filled and the Sayad id is left out, so a case built on this
// row can only trip over the amount or over an id it sets afterwards.
SettlementPayment completeCheque(std::int64_t amount)
{
    return SettlementPayment::cheque(amount, QStringLiteral("123456"), QStringLiteral("ملت"),
                                     QDate(2025, 6, 1));
}

// A form that passes every rule: two lines of 2 × 1,000 and 1 × 500, nets 2,000 and 500.
InvoiceFormState validForm()
{
    // Fields not set here keep their defaults, and the cases lean on that: mixedSettlement is off
    // until a case turns it on, and cases about discount amounts set the amount without naming a
    // type.
    InvoiceFormState form;
    form.party = validationParty();
    form.date = QDate(2025, 3, 21);
    form.lines = {validationLine(1, QStringLiteral("چای"), 2, 1000),
                  validationLine(2, QStringLiteral("قند"), 1, 500)};
    return form;
}

// 2,000 + 500. It is passed unchanged for every boundary case, even when the case alters
// quantities or discounts.
const std::int64_t kValidFormTotal = 2500;

TEST(InvoiceFormValidation, RulesAnswerInOrderAsEachProblemIsMended)
{
    // A form that breaks every rule at once; each step mends the rule that answered, and the
    // next rule in order answers.
    InvoiceFormState form;
    // A zero that was entered is a fault, while an absent amount is not; the later step clears
    // this with reset() rather than with a larger number.
    form.paidAmount = 0;
    form.mixedSettlement = true;
    // One row with several faults in waiting: no amount, no number, bank or due date, and a Sayad
    // id of 3 digits. They surface one after the other as the steps mend them.
    form.payments = {SettlementPayment::cheque(0, {}, {}, std::nullopt, QStringLiteral("123"))};
    form.invoiceDiscountType = DiscountType::percent;
    form.invoiceDiscountPercent = 150;
    // One character over the limit of 1000, so that chop(1) in the last step is just enough to
    // mend it.
    form.note = QString(1001, u'ی');

    // Held apart from the lines, whose gross reaches 3,000 during the steps. The part payment of
    // 1001 is one above this figure, not above the lines.
    const std::int64_t total = 1000;
    // The order of the rows is the order of the rules. A rule added to the validator needs its
    // fault planted in the form and a row at the matching place.
    const struct
    {
        const char* mend;
        std::function<void(InvoiceFormState&)> apply;
        // The message expected once this mend is in place; nullopt in the last row means no rule
        // has anything left to say.
        std::optional<QString> next;
    } steps[] = {
        {"nothing yet", [](InvoiceFormState&) {}, kNoCustomer},
        {"party", [](InvoiceFormState& f) { f.party = validationParty(); }, kNoDate},
        {"date", [](InvoiceFormState& f) { f.date = QDate(2025, 3, 21); }, kNoLines},
        {"lines",
         [](InvoiceFormState& f) {
             InvoiceFormLine first = validationLine(1, QStringLiteral("چای"), 0, 1000);
             // Far above the gross of 2 × 1000 that the line gets later, yet it answers only after
             // the second line's maximum and percent. The rules run one at a time over all lines,
             // not line by line.
             first.discount = 99'999;
             InvoiceFormLine returned = validationLine(2, QStringLiteral("قند"), 3, 500);
             // 3 returned against 2 allowed. The product differs from the first line's, so the
             // first line's quantity does not add to this total.
             returned.maxQuantity = 2;
             returned.discountType = DiscountType::percent;
             // Above 100, but it stays silent until the payment rules are satisfied, because line
             // discounts are judged after settlement.
             returned.discountPercent = 120;
             f.lines = {first, returned};
         },
         kQuantity},
        {"quantity", [](InvoiceFormState& f) { f.lines[0].quantity = 2; },
         returnMessage(QStringLiteral("قند"), QStringLiteral("2"))},
        {"returned quantity", [](InvoiceFormState& f) { f.lines[1].quantity = 2; }, kPartPayment},
        {"part payment below 1", [](InvoiceFormState& f) { f.paidAmount = 1001; }, kPartAboveTotal},
        {"part payment", [](InvoiceFormState& f) { f.paidAmount.reset(); }, kRowAmount},
        {"row amount", [](InvoiceFormState& f) { f.payments[0].amount = 10'000'000; },
         kChequeIncomplete},
        {"cheque details",
         [](InvoiceFormState& f) {
             // Number, bank and due date share one message, so they are mended together. The
             // 10,000,000 from the step before stays in the row, which leaves the sum rule
             // something to report once the Sayad id is right.
             f.payments[0].chequeNumber = QStringLiteral("98");
             f.payments[0].bankName = QStringLiteral("ملت");
             f.payments[0].dueDate = QDate(2025, 6, 1);
         },
         kSayad},
        {"Sayad id",
         [](InvoiceFormState& f) { f.payments[0].sayadId = QStringLiteral("1234567890123456"); },
         kRowsAboveTotal},
        {"rows' sum", [](InvoiceFormState& f) { f.payments[0].amount = 1; }, kLinePercent},
        {"line percent", [](InvoiceFormState& f) { f.lines[1].discountPercent = 50; }, kLineAmount},
        // Equal to the gross passes.
        {"line amount", [](InvoiceFormState& f) { f.lines[0].discount = 2000; }, kInvoicePercent},
        // Nets left: 2,000 − 2,000 and 1,000 − 50 % = 500.
        {"invoice percent",
         [](InvoiceFormState& f) {
             // The percent of 150 remains in the form; switching the type is what takes it out of
             // play. 501 is then one above the remaining 500.
             f.invoiceDiscountType = DiscountType::amount;
             f.invoiceDiscountAmount = 501;
         },
         kInvoiceAmount},
        {"invoice amount", [](InvoiceFormState& f) { f.invoiceDiscountAmount = 500; }, kNoteLength},
        {"note", [](InvoiceFormState& f) { f.note.chop(1); }, std::nullopt},
    };
    for (const auto& step : steps) {
        // All steps work on the same form, so each mend rests on the earlier ones and the rows
        // cannot be run alone or rearranged.
        step.apply(form);
        EXPECT_EQ(validateInvoiceForm(form, InvoiceType::sales, total), step.next)
            << "after mending " << step.mend;
    }
}

// One small change to the valid form and the answer it should bring; an empty message means the
// form must still pass.
struct RuleCase
{
    const char* name;
    std::function<void(InvoiceFormState&)> change;
    std::optional<QString> message;
    // Last and with a default, so only cases where the type decides the message need to name it.
    InvoiceType type = InvoiceType::sales;
};

TEST(InvoiceFormValidation, LinesOverReturnableAreMarkedByTheirProductsTotal)
{
    InvoiceFormLine tea = validationLine(1, QStringLiteral("چای"), 2, 1000);
    tea.maxQuantity = 3;
    // The lower price does not make it a different product: its 2 are added to the 2 of the first
    // tea line.
    InvoiceFormLine teaWithoutCap = validationLine(1, QStringLiteral("چای"), 2, 900);
    const InvoiceFormLine sugar = validationLine(2, QStringLiteral("قند"), 9, 500);
    // Flags come back in line order. Tea is at 2 of 3, and the 9 of sugar have no maximum to
    // exceed.
    EXPECT_EQ(linesOverReturnable({tea, sugar}), (std::vector<bool>{false, false}));
    // 2 + 2 of tea against 3: the capped line is over, the uncapped one has nothing to pass.
    EXPECT_EQ(linesOverReturnable({tea, sugar, teaWithoutCap}),
              (std::vector<bool>{true, false, false}));
    // Now both tea lines carry the cap of 3, and their shared 4 marks both, though neither line
    // passes 3 by itself.
    teaWithoutCap.maxQuantity = 3;
    EXPECT_EQ(linesOverReturnable({tea, teaWithoutCap}), (std::vector<bool>{true, true}));
    EXPECT_TRUE(linesOverReturnable({}).empty());
}

TEST(InvoiceFormValidation, EachRuleAtItsBoundary)
{
    const RuleCase cases[] = {
        {"the valid form", [](InvoiceFormState&) {}, std::nullopt},
        // The party comes first even when later rules also fail.
        {"no customer on a sale", [](InvoiceFormState& f) { f = InvoiceFormState{}; }, kNoCustomer},
        {"no customer on a sales return", [](InvoiceFormState& f) { f.party.reset(); }, kNoCustomer,
         InvoiceType::salesReturn},
        {"no supplier on a purchase", [](InvoiceFormState& f) { f = InvoiceFormState{}; },
         kNoSupplier, InvoiceType::purchase},
        {"no supplier on a purchase return", [](InvoiceFormState& f) { f.party.reset(); },
         kNoSupplier, InvoiceType::purchaseReturn},
        {"negative quantity", [](InvoiceFormState& f) { f.lines[1].quantity = -1; }, kQuantity},
        {"a tiny quantity is above 0", [](InvoiceFormState& f) { f.lines[1].quantity = 0.0001; },
         std::nullopt},
        {"return above a fractional maximum",
         [](InvoiceFormState& f) {
             f.lines[0].quantity = 3;
             // 3 against 2.5: the maximum is neither rounded up to 3 for the comparison nor
             // rounded in the message.
             f.lines[0].maxQuantity = 2.5;
         },
         returnMessage(QStringLiteral("چای"), QStringLiteral("2.5"))},
        {"return at its maximum", [](InvoiceFormState& f) { f.lines[0].maxQuantity = 2; },
         std::nullopt},
        {"the first line over its maximum answers",
         [](InvoiceFormState& f) {
             // Both lines are over, 2 against 1 and 1 against 0.5, and the message names the
             // product of the earlier one.
             f.lines[0].maxQuantity = 1;
             f.lines[1].maxQuantity = 0.5;
         },
         returnMessage(QStringLiteral("چای"), QStringLiteral("1"))},
        // Two lines of one product share what the original still has to return.
        {"two lines of a product together over its maximum",
         [](InvoiceFormState& f) {
             // Makes two lines of product 1 with 2 each. Together they are 4 against 3, while
             // either alone would pass. The copy is taken before the maximum is set, so both lines
             // must be given it.
             f.lines[1] = f.lines[0];
             f.lines[0].maxQuantity = 3;
             f.lines[1].maxQuantity = 3;
         },
         returnMessage(QStringLiteral("چای"), QStringLiteral("3"))},
        {"two lines of a product together at its maximum",
         [](InvoiceFormState& f) {
             f.lines[1] = f.lines[0];
             // 2 + 2 equals 4, and reaching the maximum is allowed.
             f.lines[0].maxQuantity = 4;
             f.lines[1].maxQuantity = 4;
         },
         std::nullopt},
        {"a line without a maximum counts towards its product's",
         [](InvoiceFormState& f) {
             f.lines[1] = f.lines[0];
             // Only the second line is capped. Its own 2 fit within 3, so the message can come
             // only from counting the uncapped first line as well.
             f.lines[1].maxQuantity = 3;
         },
         returnMessage(QStringLiteral("چای"), QStringLiteral("3"))},
        {"lines of other products do not count",
         [](InvoiceFormState& f) { f.lines[1].maxQuantity = 1; }, std::nullopt},
        {"part payment of 1", [](InvoiceFormState& f) { f.paidAmount = 1; }, std::nullopt},
        {"negative part payment", [](InvoiceFormState& f) { f.paidAmount = -5; }, kPartPayment},
        {"a part payment of the whole total",
         [](InvoiceFormState& f) { f.paidAmount = kValidFormTotal; }, std::nullopt},
        {"a part payment one rial above the total",
         [](InvoiceFormState& f) { f.paidAmount = kValidFormTotal + 1; }, kPartAboveTotal},
        {"rows are not checked while the mixed settlement is off",
         [](InvoiceFormState& f) {
             // With mixedSettlement on, the zero cheque would break the amount rule and 99,999
             // would exceed the total of 2,500. Rows left over in the form must not block it while
             // the switch is off.
             f.payments = {SettlementPayment::cheque(0), SettlementPayment::treasury(99'999)};
         },
         std::nullopt},
        {"a treasury row without an account passes",
         [](InvoiceFormState& f) {
             f.mixedSettlement = true;
             f.payments = {SettlementPayment::treasury(1000)};
         },
         std::nullopt},
        {"a zero treasury row",
         [](InvoiceFormState& f) {
             f.mixedSettlement = true;
             // The first row is in order, which shows that the amount rule looks past it to the
             // second.
             f.payments = {SettlementPayment::treasury(1000, 3), SettlementPayment::treasury(0)};
         },
         kRowAmount},
        {"a cheque without its bank",
         [](InvoiceFormState& f) {
             f.mixedSettlement = true;
             // A bank name made of blanks counts as not given, so the text has to be trimmed
             // before it is tested for being empty.
             f.payments = {SettlementPayment::cheque(1000, QStringLiteral("12"),
                                                     QStringLiteral("  "), QDate(2025, 6, 1))};
         },
         kChequeIncomplete},
        {"a cheque without its due date",
         [](InvoiceFormState& f) {
             f.mixedSettlement = true;
             // Number and bank are given; one absent detail is enough for the message.
             f.payments = {
                 SettlementPayment::cheque(1000, QStringLiteral("12"), QStringLiteral("ملت"))};
         },
         kChequeIncomplete},
        {"an empty Sayad id passes",
         [](InvoiceFormState& f) {
             f.mixedSettlement = true;
             f.payments = {completeCheque(1000)};
             // Blanks alone are taken as no id, and the id is optional. The length rule applies
             // only once something remains after trimming.
             f.payments[0].sayadId = QStringLiteral("   ");
         },
         std::nullopt},
        {"a Sayad id of 15 digits",
         [](InvoiceFormState& f) {
             f.mixedSettlement = true;
             f.payments = {completeCheque(1000)};
             f.payments[0].sayadId = QStringLiteral("123456789012345");
         },
         kSayad},
        {"a Sayad id in Persian digits",
         [](InvoiceFormState& f) {
             f.mixedSettlement = true;
             f.payments = {completeCheque(1000)};
             // Sixteen digits by count, yet refused: only 0 to 9 in ASCII are accepted.
             // QChar::isDigit would say yes to these, so it is not a fitting test here.
             f.payments[0].sayadId = QStringLiteral("۱۲۳۴۵۶۷۸۹۰۱۲۳۴۵۶");
         },
         kSayad},
        {"a Sayad id of 16 digits between blanks",
         [](InvoiceFormState& f) {
             f.mixedSettlement = true;
             f.payments = {completeCheque(1000)};
             // 18 characters as typed, 16 once the blanks around them are trimmed.
             f.payments[0].sayadId = QStringLiteral(" 1234567890123456 ");
         },
         std::nullopt},
        {"rows adding up to the total",
         [](InvoiceFormState& f) {
             f.mixedSettlement = true;
             // 2000 + 500 meets the total of 2500 exactly, which is allowed; the next case goes to
             // 2501.
             f.payments = {completeCheque(2000), SettlementPayment::treasury(500, 3)};
         },
         std::nullopt},
        {"rows one rial above the total",
         [](InvoiceFormState& f) {
             f.mixedSettlement = true;
             f.payments = {completeCheque(2000), SettlementPayment::treasury(501, 3)};
         },
         kRowsAboveTotal},
        {"rows whose sum passes the 64-bit limit",
         [](InvoiceFormState& f) {
             f.mixedSettlement = true;
             // Adding these two directly would overflow a signed 64-bit integer; a sum wrapped to
             // −2 would look smaller than the total. The check has to notice the excess without
             // forming that sum.
             f.payments = {SettlementPayment::treasury(std::numeric_limits<qint64>::max()),
                           SettlementPayment::treasury(std::numeric_limits<qint64>::max())};
         },
         kRowsAboveTotal},
        {"a line percent of 100",
         [](InvoiceFormState& f) {
             f.lines[0].discountType = DiscountType::percent;
             f.lines[0].discountPercent = 100;
         },
         std::nullopt},
        {"a negative line percent",
         [](InvoiceFormState& f) {
             f.lines[0].discountType = DiscountType::percent;
             f.lines[0].discountPercent = -1;
         },
         kLinePercent},
        {"the percent of an amount line is not checked",
         [](InvoiceFormState& f) { f.lines[0].discountPercent = 150; }, std::nullopt},
        {"the amount of a percent line is not checked",
         [](InvoiceFormState& f) {
             f.lines[0].discountType = DiscountType::percent;
             // Would exceed the line's gross of 2,000 if it were read as an amount. With the type
             // on percent it is only a leftover and is ignored.
             f.lines[0].discount = 99'999;
         },
         std::nullopt},
        // 1.5 × 3 is a gross of 5, halves away from zero.
        {"an amount discount equal to a rounded gross",
         [](InvoiceFormState& f) {
             f.lines[1] = validationLine(2, QStringLiteral("قند"), 1.5, 3);
             // The raw product is 4.5, and against that a discount of 5 would be too much. Passing
             // shows that the limit is the rounded gross.
             f.lines[1].discount = 5;
         },
         std::nullopt},
        {"an amount discount above a rounded gross",
         [](InvoiceFormState& f) {
             f.lines[1] = validationLine(2, QStringLiteral("قند"), 1.5, 3);
             f.lines[1].discount = 6;
         },
         kLineAmount},
        {"an invoice percent of 100",
         [](InvoiceFormState& f) {
             f.invoiceDiscountType = DiscountType::percent;
             f.invoiceDiscountPercent = 100;
         },
         std::nullopt},
        {"an invoice percent just above 100",
         [](InvoiceFormState& f) {
             f.invoiceDiscountType = DiscountType::percent;
             // The percent is compared with its fraction; rounded to a whole number first, it
             // would pass as 100.
             f.invoiceDiscountPercent = 100.01;
         },
         kInvoicePercent},
        {"the amount of a percent invoice discount is not checked",
         [](InvoiceFormState& f) {
             f.invoiceDiscountType = DiscountType::percent;
             f.invoiceDiscountAmount = 99'999;
         },
         std::nullopt},
        {"an invoice amount equal to the nets after line discounts",
         [](InvoiceFormState& f) {
             f.lines[0].discount = 300;
             // 2,000 − 300 leaves 1,700, and with the other line's 500 the limit is 2,200.
             f.invoiceDiscountAmount = 2200;
         },
         std::nullopt},
        {"an invoice amount above the nets after line discounts",
         [](InvoiceFormState& f) {
             f.lines[0].discount = 300;
             // Still below the total of 2,500 that is passed in, so the limit must come from the
             // line nets and not from that argument.
             f.invoiceDiscountAmount = 2201;
         },
         kInvoiceAmount},
        {"a note of 1000 characters", [](InvoiceFormState& f) { f.note = QString(1000, u'a'); },
         std::nullopt},
        // Blanks count: the note is measured as typed.
        {"a note of 1001 characters with blanks",
         [](InvoiceFormState& f) { f.note = QString(999, u'a') + QStringLiteral("  "); },
         kNoteLength},
    };
    for (const RuleCase& c : cases) {
        // A new form for each case keeps the cases independent of one another, unlike the steps of
        // the ordering test.
        InvoiceFormState form = validForm();
        c.change(form);
        EXPECT_EQ(validateInvoiceForm(form, c.type, kValidFormTotal), c.message) << c.name;
    }
}

} // namespace
} // namespace orvane
