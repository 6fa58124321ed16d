/*
 * Checks a form's content and returns the message of the first broken rule, or nothing when all
 * pass. validateInvoiceForm checks the form's own fields, then hands over to the settlement rows
 * and after them to the discounts, which therefore see only quantities above 0. No check changes
 * the state.
 */
#include "invoicing/invoice_form_validation.h"

#include "formatting/quantity_format.h"
#include "invoicing/invoice_discount.h"
#include "invoicing/invoice_totals.h"

#include <algorithm>
#include <map>

namespace orvane {

namespace {

// Any other type, unknown included, gets the customer wording.
bool formIsForSupplier(InvoiceType type)
{
    return type == InvoiceType::purchase || type == InvoiceType::purchaseReturn;
}

// Persian digits are refused on purpose: the server reads the id as ASCII.
bool sayadIdHasSixteenAsciiDigits(const QString& trimmed)
{
    return trimmed.size() == 16 && std::all_of(trimmed.begin(), trimmed.end(),
                                               [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Both ends count as in range. A NaN fails both comparisons and so is out.
bool percentInRange(double percent)
{
    return percent >= 0 && percent <= 100;
}

std::optional<QString> validateSettlementRows(const InvoiceFormState& state,
                                              std::int64_t invoiceTotal)
{
    // Rows still held while mixedSettlement is off do not count and must not block the form.
    if (!state.mixedSettlement || state.payments.empty())
        return std::nullopt;
    for (const SettlementPayment& payment : state.payments)
        if (payment.amount < 1)
            return QStringLiteral("مبلغ هر پرداخت باید بیشتر از صفر باشد.");
    for (const SettlementPayment& payment : state.payments)
        if (payment.type == SettlementPaymentType::cheque && !payment.isComplete())
            return QStringLiteral("برای هر چک، شماره، بانک و تاریخ سررسید را وارد کنید.");
    for (const SettlementPayment& payment : state.payments) {
        // The id is optional: one that is empty or only spaces passes, and rows other than cheques
        // are not checked for it.
        const QString sayadId = payment.sayadId.trimmed();
        if (payment.type == SettlementPaymentType::cheque && !sayadId.isEmpty() &&
            !sayadIdHasSixteenAsciiDigits(sayadId))
            return QStringLiteral("شناسه صیادی باید ۱۶ رقم باشد.");
    }
    // Summed wide: rows near the 64-bit limit must not wrap below the total.
    wide_money::Int paid = 0;
    for (const SettlementPayment& payment : state.payments)
        paid += payment.amount;
    // Rows may cover less than the total or exactly all of it: for 1000, rows of 600 and 400 pass,
    // 600 and 401 do not.
    if (paid > invoiceTotal)
        return QStringLiteral(
            "جمع پرداخت‌ها نمی‌تواند از مبلغ فاکتور بیشتر "
            "باشد.");
    return std::nullopt;
}

std::optional<QString> validateDiscounts(const InvoiceFormState& state)
{
    for (const InvoiceFormLine& line : state.lines)
        if (line.discountType == DiscountType::percent && !percentInRange(line.discountPercent))
            return QStringLiteral("درصد تخفیف هر ردیف باید بین ۰ تا ۱۰۰ باشد.");
    for (const InvoiceFormLine& line : state.lines) {
        // Rounded to whole money units before comparing: 2.5 x 333 is 832.5 and becomes 833, so a
        // discount of 833 passes and 834 is refused.
        const std::int64_t gross =
            roundHalfAwayFromZero(line.quantity * static_cast<double>(line.unitPrice));
        if (line.discountType == DiscountType::amount && line.discount > gross)
            return QStringLiteral(
                "تخفیف هر ردیف نمی‌تواند از مبلغ همان ردیف "
                "بیشتر "
                "باشد.");
    }
    // Only the value the type selects is checked. A leftover amount is ignored here, and a percent
    // up to 100 cannot take off more than the whole.
    if (state.invoiceDiscountType == DiscountType::percent) {
        if (!percentInRange(state.invoiceDiscountPercent))
            return QStringLiteral("درصد تخفیف کل فاکتور باید بین ۰ تا ۱۰۰ باشد.");
        return std::nullopt;
    }
    std::vector<InvoiceTotalsLineInput> inputs;
    inputs.reserve(state.lines.size());
    for (const InvoiceFormLine& line : state.lines)
        inputs.push_back({line.product, line.quantity, line.unitPrice, line.discount,
                          line.discountType, line.discountPercent});
    // Calculated with an invoice discount of 0 to get each line's gross and own discount. Lines of
    // 500 less 50 and of 300 leave 750, so an invoice discount of 750 passes and 751 does not.
    const InvoiceTotals withoutInvoiceDiscount = calculateInvoiceTotals(inputs, 0);
    wide_money::Int netBeforeInvoiceDiscount = 0;
    for (const InvoiceLineTotals& line : withoutInvoiceDiscount.lines)
        netBeforeInvoiceDiscount += wide_money::Int(line.gross) - line.lineDiscount;
    if (state.invoiceDiscountAmount > netBeforeInvoiceDiscount)
        return QStringLiteral(
            "تخفیف کل فاکتور نمی‌تواند از مبلغ فاکتور (پس از تخفیف "
            "ردیف‌ها) "
            "بیشتر باشد.");
    return std::nullopt;
}

} // namespace

std::vector<bool> linesOverReturnable(const std::vector<InvoiceFormLine>& lines)
{
    // Sums come first, so that each line is judged by its product's whole quantity: with a maximum
    // of 5, lines of 3 and 4 are both flagged. A line without a maximum adds to the sum but is not
    // flagged itself.
    std::map<qint64, double> byProduct;
    for (const InvoiceFormLine& line : lines)
        byProduct[line.product.id] += line.quantity;
    std::vector<bool> over;
    over.reserve(lines.size());
    for (const InvoiceFormLine& line : lines)
        over.push_back(line.maxQuantity && byProduct[line.product.id] > *line.maxQuantity);
    return over;
}

std::optional<QString> validateInvoiceForm(const InvoiceFormState& state, InvoiceType type,
                                           std::int64_t invoiceTotal)
{
    if (!state.party)
        return formIsForSupplier(type)
                   ? QStringLiteral(
                         "لطفاً تأمین‌کننده را انتخاب کنید.")
                   : QStringLiteral("لطفاً مشتری را انتخاب کنید.");
    if (!state.date)
        return QStringLiteral("لطفاً تاریخ فاکتور را مشخص کنید.");
    if (state.lines.empty())
        return QStringLiteral("حداقل یک ردیف کالا الزامی است.");
    // Written as a negation so that NaN is refused too.
    for (const InvoiceFormLine& line : state.lines)
        if (!(line.quantity > 0))
            return QStringLiteral("تعداد هر ردیف باید بیشتر از صفر باشد.");
    const std::vector<bool> over = linesOverReturnable(state.lines);
    // A flag is set only for a line that has a maximum, so reading maxQuantity is valid here.
    for (std::size_t i = 0; i < state.lines.size(); ++i)
        if (const InvoiceFormLine& line = state.lines[i]; over[i])
            return QStringLiteral(
                       "تعداد برگشتی «%1» نمی‌تواند از %2 بیشتر "
                       "باشد.")
                .arg(line.product.name, formatQuantity(*line.maxQuantity));
    if (state.paidAmount && *state.paidAmount < 1)
        return QStringLiteral("مبلغ پرداخت باید بیشتر از صفر باشد.");
    // The amount field says so already; the issue must not go out with it either.
    if (state.paidAmount && *state.paidAmount > invoiceTotal)
        return QStringLiteral(
            "مبلغ پرداخت فوری نمی‌تواند از مبلغ فاکتور بیشتر باشد.");
    if (auto message = validateSettlementRows(state, invoiceTotal))
        return message;
    if (auto message = validateDiscounts(state))
        return message;
    // size counts UTF-16 units, so a character that needs two of them, such as most emoji, counts
    // twice; exactly 1000 passes.
    if (state.note.size() > 1000)
        return QStringLiteral("توضیحات فاکتور حداکثر ۱۰۰۰ نویسه است.");
    return std::nullopt;
}

} // namespace orvane
