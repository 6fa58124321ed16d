/*
 * Makes changed copies of a form's content, adds up its settlement rows, and gives hashes and
 * readable text for lines and whole states. copyWith starts from a full copy and overlays the
 * given changes, so the original stays as it was and a field that Changes lacks is carried over.
 * Both hashes feed one seed through the fields in turn, and the state's hash and text call the
 * line's for each row. A new field therefore needs its place in copyWith, the hash and PrintTo as
 * well as in the struct.
 */
#include "invoicing/invoice_form_state.h"

#include "invoicing/invoice_discount.h"

#include <QHashFunctions>

#include <ostream>
#include <string>

namespace orvane {

namespace {

// Presence first, so an empty optional and a present default value hash apart.
template<typename T, typename HashFn>
std::size_t formStateHashOptional(const std::optional<T>& value, std::size_t seed, HashFn hash)
{
    // A present value mixes in 1 and then itself, an empty one mixes in only 0. An optional bool
    // holding false thus takes a different path from one holding nothing.
    return value ? hash(*value, ::qHash(1, seed)) : ::qHash(0, seed);
}

std::size_t formStateHashDate(QDate date, std::size_t seed)
{
    return ::qHash(date.toJulianDay(), seed);
}

} // namespace

// Product, side-cost flag and returnable maximum come over with the full copy, since Changes has
// no field for them.
InvoiceFormLine InvoiceFormLine::copyWith(const Changes& changes) const
{
    InvoiceFormLine copy = *this;
    copy.quantity = changes.quantity.value_or(quantity);
    copy.unitPrice = changes.unitPrice.value_or(unitPrice);
    copy.discount = changes.discount.value_or(discount);
    copy.discountType = changes.discountType.value_or(discountType);
    copy.discountPercent = changes.discountPercent.value_or(discountPercent);
    copy.note = changes.note.value_or(note);
    // Nothing in Changes means keep, so emptying the price needs its own flag. The flag is tested
    // first: with both the flag and a price of 500 given, the copy has no price.
    if (changes.clearNewSalePrice)
        copy.newSalePrice.reset();
    else if (changes.newSalePrice)
        copy.newSalePrice = changes.newSalePrice;
    return copy;
}

// Plain fields take value_or, but optional ones are assigned only behind a test: assigning an
// empty change straight over would wipe the old value. The error message, too, outlives an
// unrelated edit until its clear flag is set.
InvoiceFormState InvoiceFormState::copyWith(const Changes& changes) const
{
    InvoiceFormState copy = *this;
    if (changes.party)
        copy.party = changes.party;
    if (changes.date)
        copy.date = changes.date;
    if (changes.clearDueDate)
        copy.dueDate.reset();
    else if (changes.dueDate)
        copy.dueDate = changes.dueDate;
    copy.paidInCash = changes.paidInCash.value_or(paidInCash);
    if (changes.treasuryAccountId)
        copy.treasuryAccountId = changes.treasuryAccountId;
    // The list is replaced whole, not merged. A given empty list removes every line, while nothing
    // keeps them.
    if (changes.lines)
        copy.lines = *changes.lines;
    copy.invoiceDiscountType = changes.invoiceDiscountType.value_or(invoiceDiscountType);
    copy.invoiceDiscountAmount = changes.invoiceDiscountAmount.value_or(invoiceDiscountAmount);
    copy.invoiceDiscountPercent = changes.invoiceDiscountPercent.value_or(invoiceDiscountPercent);
    copy.note = changes.note.value_or(note);
    if (changes.showTax)
        copy.showTax = changes.showTax;
    copy.submitting = changes.submitting.value_or(submitting);
    if (changes.clearErrorMessage)
        copy.errorMessage.reset();
    else if (changes.errorMessage)
        copy.errorMessage = changes.errorMessage;
    copy.vendorInvoiceNumber = changes.vendorInvoiceNumber.value_or(vendorInvoiceNumber);
    if (changes.applyVat)
        copy.applyVat = changes.applyVat;
    if (changes.clearOriginal)
        copy.original.reset();
    else if (changes.original)
        copy.original = changes.original;
    // Payment in full is the empty value, not 0: a given 0 is stored as 0, and validateInvoiceForm
    // refuses a part payment below 1.
    if (changes.clearPaidAmount)
        copy.paidAmount.reset();
    else if (changes.paidAmount)
        copy.paidAmount = changes.paidAmount;
    copy.mixedSettlement = changes.mixedSettlement.value_or(mixedSettlement);
    if (changes.payments)
        copy.payments = *changes.payments;
    copy.settings = changes.settings.value_or(settings);
    copy.load = changes.load.value_or(load);
    return copy;
}

InvoiceDiscountInput InvoiceFormState::invoiceDiscount() const
{
    return {invoiceDiscountType, invoiceDiscountAmount, invoiceDiscountPercent};
}

std::int64_t InvoiceFormState::paymentsTotal() const
{
    // The sum is wide because two rows of 5e18 already pass the 64-bit limit of about 9.22e18;
    // only the result is brought back to 64 bits. Rows count whether or not mixedSettlement is on.
    wide_money::Int sum = 0;
    for (const SettlementPayment& payment : payments)
        sum += payment.amount;
    return wide_money::saturate(sum);
}

std::size_t qHash(const InvoiceFormLine& line, std::size_t seed) noexcept
{
    // Calls on numbers name ::qHash because the overloads of this namespace hide the global ones,
    // and built-in types bring no namespace of their own to search. A field left out of operator==
    // must stay out of here too, or equal lines could hash apart.
    seed = qHash(line.product, seed);
    seed = ::qHash(line.quantity, seed);
    seed = ::qHash(qint64{line.unitPrice}, seed);
    seed = ::qHash(int{line.isSideCost}, seed);
    seed = formStateHashOptional(line.newSalePrice, seed, [](std::int64_t v, std::size_t s) {
        return ::qHash(qint64{v}, s);
    });
    seed = formStateHashOptional(line.maxQuantity, seed,
                                 [](double v, std::size_t s) { return ::qHash(v, s); });
    seed = ::qHash(qint64{line.discount}, seed);
    seed = ::qHash(static_cast<int>(line.discountType), seed);
    seed = ::qHash(line.discountPercent, seed);
    return ::qHash(line.note, seed);
}

std::size_t qHash(const InvoiceFormState& state, std::size_t seed) noexcept
{
    // A party hashes by its id: equal parties have equal ids, which is all a hash needs.
    seed = formStateHashOptional(state.party, seed,
                                 [](const Party& p, std::size_t s) { return ::qHash(p.id, s); });
    seed = formStateHashOptional(state.date, seed, formStateHashDate);
    seed = formStateHashOptional(state.dueDate, seed, formStateHashDate);
    seed = ::qHash(int{state.paidInCash}, seed);
    seed = formStateHashOptional(state.treasuryAccountId, seed, [](std::int64_t v, std::size_t s) {
        return ::qHash(qint64{v}, s);
    });
    // Each line's hash seeds the next, so the same lines in another order normally give another
    // hash, as equality also tells them apart. An empty list leaves the seed unchanged.
    for (const InvoiceFormLine& line : state.lines)
        seed = qHash(line, seed);
    seed = ::qHash(static_cast<int>(state.invoiceDiscountType), seed);
    seed = ::qHash(qint64{state.invoiceDiscountAmount}, seed);
    seed = ::qHash(state.invoiceDiscountPercent, seed);
    seed = ::qHash(state.note, seed);
    seed = formStateHashOptional(state.showTax, seed,
                                 [](bool v, std::size_t s) { return ::qHash(int{v}, s); });
    seed = ::qHash(int{state.submitting}, seed);
    seed = formStateHashOptional(state.errorMessage, seed,
                                 [](const QString& v, std::size_t s) { return ::qHash(v, s); });
    seed = ::qHash(state.vendorInvoiceNumber, seed);
    seed = formStateHashOptional(state.applyVat, seed,
                                 [](bool v, std::size_t s) { return ::qHash(int{v}, s); });
    seed =
        formStateHashOptional(state.original, seed, [](const InvoiceOriginalRef& v, std::size_t s) {
            return qHash(v, s);
        });
    seed = formStateHashOptional(state.paidAmount, seed, [](std::int64_t v, std::size_t s) {
        return ::qHash(qint64{v}, s);
    });
    seed = ::qHash(int{state.mixedSettlement}, seed);
    for (const SettlementPayment& payment : state.payments)
        seed = qHash(payment, seed);
    seed = ::qHash(static_cast<int>(state.settings), seed);
    seed = ::qHash(static_cast<int>(state.load), seed);
    return seed;
}

// The product appears by id alone, so lines that differ just in other product fields print alike.
void PrintTo(const InvoiceFormLine& line, std::ostream* out)
{
    *out << "{product " << line.product.id << ", " << line.quantity << " x " << line.unitPrice
         << (line.isSideCost ? ", side cost" : "") << ", discount " << line.discount << " / "
         << line.discountPercent << "% (" << debugName(line.discountType).toStdString() << ")";
    if (line.newSalePrice)
        *out << ", new sale price " << *line.newSalePrice;
    if (line.maxQuantity)
        *out << ", at most " << *line.maxQuantity;
    if (!line.note.isEmpty())
        *out << ", note \"" << line.note.toStdString() << '"';
    *out << '}';
}

void PrintTo(const InvoiceFormState& state, std::ostream* out)
{
    // A plain QString converts to a present optional here, so an empty note prints as a pair of
    // quotes while a missing error message prints as none.
    const auto text = [](const std::optional<QString>& value) {
        return value ? '"' + value->toStdString() + '"' : std::string("none");
    };
    const auto date = [](const std::optional<QDate>& value) {
        return value ? value->toString(Qt::ISODate).toStdString() : std::string("none");
    };
    // Also takes the optional bools, which to_string widens to int: they print as 1, 0 or none.
    const auto number = [](const auto& value) {
        return value ? std::to_string(*value) : std::string("none");
    };
    *out << "{party " << (state.party ? std::to_string(state.party->id) : "none") << ", date "
         << date(state.date) << ", due " << date(state.dueDate) << ", paidInCash "
         << state.paidInCash << ", account " << number(state.treasuryAccountId) << ", lines [";
    for (const InvoiceFormLine& line : state.lines)
        PrintTo(line, out);
    *out << "], invoice discount " << state.invoiceDiscountAmount << " / "
         << state.invoiceDiscountPercent << "% ("
         << debugName(state.invoiceDiscountType).toStdString() << "), note " << text(state.note)
         << ", showTax " << number(state.showTax) << ", submitting " << state.submitting
         << ", error " << text(state.errorMessage) << ", vendor number "
         << text(state.vendorInvoiceNumber) << ", applyVat " << number(state.applyVat)
         << ", original " << (state.original ? std::to_string(state.original->id) : "none")
         << ", paidAmount " << number(state.paidAmount) << ", mixed " << state.mixedSettlement
         << ", payments [";
    for (const SettlementPayment& payment : state.payments)
        PrintTo(payment, out);
    *out << "], settings " << static_cast<int>(state.settings) << ", load "
         << static_cast<int>(state.load) << '}';
}

} // namespace orvane
