/*
 * Gathers what the invoice form needs to edit a stored invoice or to return goods from an
 * original, and writes it into the form controller. The work is split in two: the loading
 * coroutines only talk to the repositories and collect their answers in one value, and the apply
 * functions then write that value without suspending. The caller can therefore check between the
 * two whether the answer is still wanted. Products are read in the order of the lines, and the
 * apply functions rely on this when they pair line and product by index.
 */
#include "invoicing/invoice_form_loading.h"

#include "catalog/product_repository.h"
#include "foundation/invoicing_exception.h"
#include "invoicing/invoice_form_controller.h"
#include "parties/party_repository.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orvane {

namespace {

bool isReturnType(InvoiceType type)
{
    return type == InvoiceType::salesReturn || type == InvoiceType::purchaseReturn;
}

// The product reads of one load, shared by its readers: the frame of a reader may outlive the
// load's own frame only through this.
struct FormProductReads
{
    // Distinct ids; found[i] holds the product of ids[i], and next is the first index no reader
    // has taken. Neither vector may change size once readers run.
    std::vector<qint64> ids;
    std::vector<std::optional<Product>> found;
    std::size_t next = 0;
    std::exception_ptr failure;
};

// One of several workers on the same list: each takes the next open id as soon as its last answer
// is in, so a slow answer holds up only its own reader.
QCoro::Task<> formProductReader(std::shared_ptr<ProductRepository> products,
                                std::shared_ptr<FormProductReads> reads)
{
    // After a failure nothing new is asked: the load fails anyway.
    while (!reads->failure && reads->next < reads->ids.size()) {
        // Taken and advanced before the co_await, so no other reader picks the same index while
        // this one is suspended.
        const std::size_t at = reads->next++;
        try {
            reads->found[at] = co_await products->getProduct(reads->ids[at]);
        } catch (...) {
            // Kept rather than thrown, so that awaiting one reader does not throw while others are
            // still under way. Later failures do not replace the first.
            if (!reads->failure)
                reads->failure = std::current_exception();
        }
    }
}

// The product of each id, in the order given. Each distinct product is read once, and
// kProductReadsInFlight reads go out side by side: a long invoice waits for about n / k answers
// instead of n. The first failure is thrown once every read has ended.
QCoro::Task<std::vector<Product>> readFormProducts(std::shared_ptr<ProductRepository> products,
                                                   std::vector<qint64> ids)
{
    // For the ids 7, 9, 7 the distinct ids become 7, 9 and the places 0, 1, 0: two reads, then
    // three products in the order asked.
    auto reads = std::make_shared<FormProductReads>();
    std::unordered_map<qint64, std::size_t> slotOf;
    std::vector<std::size_t> places;
    places.reserve(ids.size());
    for (const qint64 id : ids) {
        // The slot offered is the next free one. An id seen before keeps its old slot, and the
        // offered number is ignored.
        const auto [slot, added] = slotOf.emplace(id, reads->ids.size());
        if (added)
            reads->ids.push_back(id);
        places.push_back(slot->second);
    }
    reads->found.resize(reads->ids.size());

    std::vector<QCoro::Task<>> readers;
    // No more readers than distinct ids. With no ids none starts, and the result is empty.
    const std::size_t count = std::min(kProductReadsInFlight, reads->ids.size());
    readers.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        readers.push_back(formProductReader(products, reads));
    // A QCoro task runs from its creation, so all readers are already under way here and the order
    // of awaiting them costs no time.
    for (QCoro::Task<>& reader : readers)
        co_await std::move(reader);
    if (reads->failure)
        std::rethrow_exception(reads->failure);

    std::vector<Product> result;
    result.reserve(places.size());
    // Each slot is filled by now, as readers stop early only after a failure, and that was thrown
    // above. Products are copied, not moved, because several places can share one slot.
    for (const std::size_t place : places)
        result.push_back(*reads->found[place]);
    co_return result;
}

} // namespace

InvoiceEditRefused::InvoiceEditRefused(QString message) : MessageException(message) {}

// The highest quantity the form may return per product. With 3 still returnable and 2 already on
// the issued return being revised, the cap is 5; several return lines of one product all add to
// it.
std::map<qint64, double> returnCaps(const std::vector<ReturnableLine>& returnable,
                                    const std::vector<InvoiceLine>& returnLines)
{
    std::map<qint64, double> caps;
    for (const ReturnableLine& line : returnable)
        caps[line.productId] = line.remaining;
    // An issued return that is revised keeps what it already returns.
    for (const InvoiceLine& line : returnLines) {
        if (!line.productId)
            continue;
        const auto cap = caps.find(*line.productId);
        if (cap != caps.end())
            cap->second += line.quantity;
    }
    return caps;
}

// Reads the invoice first and checks it before asking for anything else, so a refused invoice
// costs a single request.
QCoro::Task<InvoiceEditLoad> loadInvoiceForEditing(std::shared_ptr<InvoiceRepository> invoices,
                                                   std::shared_ptr<PartyRepository> parties,
                                                   std::shared_ptr<ProductRepository> products,
                                                   qint64 id, InvoiceType formType)
{
    InvoiceEditLoad load;
    load.invoice = co_await invoices->getInvoice(id);
    const Invoice& invoice = load.invoice;
    if (!invoice.canEdit)
        throw InvoiceEditRefused(invoice.editBlockedReason.value_or(kInvoiceNotEditableText));
    // Later code, here and in applyInvoiceToForm, dereferences productId unchecked and depends on
    // this.
    for (const InvoiceLine& line : invoice.lines)
        if (!line.productId)
            throw InvoiceEditRefused(kInvoiceLinesWithoutProductText);
    // Not an InvoiceEditRefused, so formReadFailure leaves the retry open: another read may bring
    // a complete invoice.
    if (invoice.lines.empty() || invoice.status == InvoiceStatus::unknown)
        throw InvoicingException(kInvoiceIncompleteText);
    // A sales form would save a purchase as a sale.
    const InvoiceType expected = formType == InvoiceType::unknown ? InvoiceType::sales : formType;
    // A form of unknown type counts as a sales form and so accepts only sales invoices.
    if (invoice.type != expected)
        throw InvoiceEditRefused(kInvoiceOtherTypeText);

    load.party = co_await parties->getParty(invoice.partyId);
    std::vector<qint64> productIds;
    productIds.reserve(invoice.lines.size());
    for (const InvoiceLine& line : invoice.lines)
        productIds.push_back(*line.productId);
    load.products = co_await readFormProducts(products, std::move(productIds));

    // In all other cases caps stays empty, and applyInvoiceToForm then sets no maximum on the
    // lines.
    if (isReturnType(expected) && invoice.original) {
        const std::vector<ReturnableLine> returnable =
            co_await invoices->getReturnable(invoice.original->id);
        // A draft return has not used up anything yet.
        load.caps = returnCaps(returnable, invoice.status == InvoiceStatus::draft
                                               ? std::vector<InvoiceLine>{}
                                               : invoice.lines);
    }
    co_return load;
}

// Goes by the form's type, which loadInvoiceForEditing has matched with the invoice's. It removes
// no lines first, unlike applyReturnFill.
void applyInvoiceToForm(InvoiceFormController& form, const InvoiceEditLoad& load)
{
    const Invoice& invoice = load.invoice;
    const InvoiceType type = form.invoiceType();
    form.setParty(load.party);
    form.setDate(invoice.date.date());
    form.setDueDate(invoice.dueDate ? std::optional<QDate>(invoice.dueDate->date()) : std::nullopt);
    form.setInvoiceDiscount(invoice.invoiceDiscountAmount,
                            invoice.invoiceDiscountType.value_or(DiscountType::amount),
                            invoice.invoiceDiscountPercent.value_or(0));
    form.setNote(invoice.note.value_or(QString()));
    form.setShowTax(invoice.showTax);
    if (type == InvoiceType::purchase)
        form.setVendorInvoiceNumber(invoice.vendorInvoiceNumber.value_or(QString()));
    // When the invoice does not say, the form's own value stays untouched.
    if (type != InvoiceType::sales && invoice.applyVat)
        form.setApplyVat(*invoice.applyVat);
    if (isReturnType(type) && invoice.original)
        form.setOriginal(invoice.original);

    std::vector<std::pair<Product, InvoiceFormController::LineOptions>> lines;
    lines.reserve(std::min(invoice.lines.size(), load.products.size()));
    for (std::size_t i = 0; i < invoice.lines.size() && i < load.products.size(); ++i) {
        const InvoiceLine& line = invoice.lines[i];
        const DiscountType discountType = line.discountType.value_or(DiscountType::amount);
        std::optional<double> cap;
        if (const auto found = load.caps.find(*line.productId); found != load.caps.end())
            cap = found->second;
        // A percent line passes 0 as its amount, so only the percentage counts: a stored discount
        // of 25 at 10 percent goes in as 0 and 10.
        lines.emplace_back(
            load.products[i],
            InvoiceFormController::LineOptions{
                .quantity = line.quantity,
                .unitPrice = line.unitPrice,
                .discount = discountType == DiscountType::percent ? 0 : line.discount,
                .discountType = discountType,
                .discountPercent = line.discountPercent.value_or(0),
                .note = line.note.value_or(QString()),
                .isSideCost = line.isSideCost,
                .newSalePrice = line.newSalePrice,
                .maxQuantity = cap});
    }
    form.appendLines(std::move(lines));
    // Must come last, so that the values just written do not count as the user's edits.
    form.markPristine();
}

// Builds the return from what is still returnable, not from the original's own lines. Lines with
// remaining quantities of 3, 0 and 1 give a fill of two lines; if none is left, it throws before
// the party and products are read.
QCoro::Task<ReturnFill> loadReturnFill(std::shared_ptr<InvoiceRepository> invoices,
                                       std::shared_ptr<PartyRepository> parties,
                                       std::shared_ptr<ProductRepository> products,
                                       Invoice original)
{
    ReturnFill fill;
    const std::vector<ReturnableLine> returnable = co_await invoices->getReturnable(original.id);
    for (const ReturnableLine& line : returnable)
        if (line.remaining > 0)
            fill.lines.push_back(line);
    if (fill.lines.empty())
        throw InvoicingException(kAllReturnedText);
    fill.party = co_await parties->getParty(original.partyId);
    std::vector<qint64> productIds;
    productIds.reserve(fill.lines.size());
    for (const ReturnableLine& line : fill.lines)
        productIds.push_back(line.productId);
    fill.products = co_await readFormProducts(products, std::move(productIds));
    fill.original = InvoiceOriginalRef{
        .id = original.id, .number = original.number, .type = original.type, .date = original.date};
    // An original without tax gives a return without VAT.
    fill.applyVat = original.taxTotal > 0;
    co_return fill;
}

// Replaces the lines the form had. Each new line starts with the whole remaining quantity, which
// is also its maximum, so the user can only lower it.
void applyReturnFill(InvoiceFormController& form, const ReturnFill& fill)
{
    form.setParty(fill.party);
    form.setOriginal(fill.original, fill.applyVat);
    // Removes from the back, so the indexes still to come stay valid: three lines go as 2, 1, 0.
    for (int i = static_cast<int>(form.state().lines.size()); i-- > 0;)
        form.removeLine(i);
    for (std::size_t i = 0; i < fill.lines.size() && i < fill.products.size(); ++i)
        form.addLine(fill.products[i], {.quantity = fill.lines[i].remaining,
                                        .unitPrice = fill.lines[i].unitPrice,
                                        .maxQuantity = fill.lines[i].remaining});
}

} // namespace orvane
