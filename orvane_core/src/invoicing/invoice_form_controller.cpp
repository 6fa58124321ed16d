/*
 * Holds the editable state of one invoice form and derives its figures. Form changes go through
 * edit, which marks the form dirty, raises the revision and replaces the state with a changed
 * copy, so references into the old state must not be used afterwards. The VAT rate and other
 * business settings sit in members beside the state; loadSettings fills them after build and then
 * updates the state. Totals, the side-cost preview and validation are computed from both on each
 * call, so nothing has to be refreshed after an edit.
 */
#include "invoicing/invoice_form_controller.h"

#include "api/idempotency.h"
#include "foundation/foundation_providers.h"
#include "foundation/invoicing_exception.h"
#include "invoicing/accounting_settings_repository.h"
#include "invoicing/invoice_form_validation.h"
#include "invoicing/invoicing_providers.h"
#include "invoicing/models/accounting_settings.h"
#include "platform/time/clock.h"

#include <utility>

namespace orvane {

namespace {

bool formLineIndexValid(const std::vector<InvoiceFormLine>& lines, int index)
{
    return index >= 0 && static_cast<std::size_t>(index) < lines.size();
}

const QString kUnexpectedSettingsText = QStringLiteral(
    "خطای غیرمنتظره‌ای رخ داد. لطفاً دوباره تلاش کنید.");

bool formRowIndexValid(const std::vector<SettlementPayment>& rows, int index)
{
    return index >= 0 && static_cast<std::size_t>(index) < rows.size();
}

} // namespace

InvoiceFormController::InvoiceFormController(const std::optional<qint64>& invoiceId)
    : InvoiceFormController(InvoiceType::sales, invoiceId)
{
}

InvoiceFormController::InvoiceFormController(InvoiceType type,
                                             const std::optional<qint64>& invoiceId)
    : m_type(type), m_key(invoiceId), m_invoiceId(invoiceId), m_idempotencyKey(newIdempotencyKey())
{
}

InvoiceFormState InvoiceFormController::build(Ref& ref)
{
    // m_key never changes, so a rebuilt form starts from the invoice it was made for, even if
    // m_invoiceId has moved on since.
    m_invoiceId = m_key;
    m_settingsError.reset();
    // loadSettings ends by copying state(), so it waits until build has returned one. The guard
    // skips the call when the controller is gone by then.
    ref.afterBuild([this, alive = guard()] {
        if (!alive.expired())
            loadSettings();
    });
    InvoiceFormState fresh;
    // An existing invoice gets its date when the screen loads it.
    if (!m_key)
        fresh.date = ref.read(clockProvider)->now().date();
    return fresh;
}

QCoro::Task<> InvoiceFormController::loadSettings()
{
    // Nobody awaits this: a failure keeps the values the form started with and is shown by the
    // state until the settings are read again.
    const quint64 generation = ++m_settingsGeneration;
    std::optional<QString> failure;
    try {
        const auto repository = ref().read(accountingSettingsRepositoryProvider);
        const AccountingSettings settings = co_await guarded(repository->getSettings());
        // A newer read started during the wait owns the members from here on; writing now would
        // put older settings over its values.
        if (generation != m_settingsGeneration)
            co_return;
        m_vatEnabled = settings.vatEnabled;
        // The rate is 0 when VAT is off, so chargedVatRate can return m_vatRate without looking at
        // m_vatEnabled.
        m_vatRate = settings.vatEnabled ? settings.vatRatePercent : 0.0;
        m_showTaxDefault = settings.showTaxOnInvoice;
        m_allocateSideCosts = settings.allocateSideCosts;
    } catch (const InvoicingException& error) {
        failure = error.message();
    } catch (...) {
        failure = kUnexpectedSettingsText;
    }
    // A failed read jumps over the check inside the try block, so an outdated failure is dropped
    // here.
    if (generation != m_settingsGeneration)
        co_return;
    // Set before the state changes, so a listener that sees the failed step can already read the
    // message.
    m_settingsError = failure;
    setState(state().copyWith(
        {.settings = failure ? InvoiceSettingsLoad::failed : InvoiceSettingsLoad::loaded}));
}

void InvoiceFormController::reloadSettings()
{
    // The old message goes before the state says loading. A read still under way needs no
    // cancelling: loadSettings raises the generation, which drops its answer.
    m_settingsError.reset();
    setState(state().copyWith({.settings = InvoiceSettingsLoad::loading}));
    loadSettings();
}

void InvoiceFormController::edit(const InvoiceFormState::Changes& changes)
{
    // Dirty before listeners hear of the change, so they read a consistent form.
    m_dirty = true;
    ++m_revision;
    setState(state().copyWith(changes));
}

bool InvoiceFormController::isPurchaseSide() const
{
    return m_type == InvoiceType::purchase || m_type == InvoiceType::purchaseReturn;
}

void InvoiceFormController::setParty(Party party)
{
    edit({.party = std::move(party)});
}

void InvoiceFormController::setDate(QDate date)
{
    edit({.date = date});
}

// Runs the same way when the date is taken away: without a part payment, paidInCash becomes false
// then too.
void InvoiceFormController::setDueDate(std::optional<QDate> dueDate)
{
    // A due date means the invoice is not paid in full now; a part payment may still go with it.
    const bool paidInCash = state().paidAmount ? state().paidInCash : false;
    // An empty optional in the changes means "leave as it is", so emptying a field takes its clear
    // flag.
    edit({.dueDate = dueDate, .paidInCash = paidInCash, .clearDueDate = !dueDate});
}

void InvoiceFormController::setInvoiceDiscount(std::int64_t amount, DiscountType type,
                                               double percent)
{
    // The three values go in together, so a discount type is never paired with the amount or
    // percent of an earlier choice.
    edit({.invoiceDiscountType = type,
          .invoiceDiscountAmount = amount,
          .invoiceDiscountPercent = percent});
}

void InvoiceFormController::setNote(QString note)
{
    edit({.note = std::move(note)});
}

void InvoiceFormController::setShowTax(bool showTax)
{
    edit({.showTax = showTax});
}

void InvoiceFormController::setVendorInvoiceNumber(QString number)
{
    edit({.vendorInvoiceNumber = std::move(number)});
}

void InvoiceFormController::setApplyVat(bool applyVat)
{
    edit({.applyVat = applyVat});
}

void InvoiceFormController::setOriginal(std::optional<InvoiceOriginalRef> original,
                                        std::optional<bool> applyVat)
{
    // Detaching the original needs the flag, while an empty applyVat is passed on as it is and
    // keeps the earlier choice.
    const bool clear = !original;
    edit({.applyVat = applyVat, .original = std::move(original), .clearOriginal = clear});
}

int InvoiceFormController::addLine(const Product& product, LineOptions options)
{
    const std::vector<InvoiceFormLine>& lines = state().lines;
    const bool plainAdd = !options.unitPrice && options.discount == 0 &&
                          options.discountPercent == 0 && options.note.isEmpty() &&
                          !options.isSideCost;
    if (plainAdd) {
        // Comparing with the default price keeps repriced lines apart: with a default of 500, a
        // line changed to 450 is not raised and the product gets a new line.
        const std::int64_t price = defaultUnitPrice(product);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const InvoiceFormLine& line = lines[i];
            // The note and discount type do not keep a picked product off its line.
            if (line.product.id == product.id && line.unitPrice == price && line.discount == 0 &&
                line.discountPercent == 0 && !line.isSideCost) {
                const int index = static_cast<int>(i);
                // line refers into the state that updateLine replaces. The new quantity is worked
                // out before the call, and the reference is not touched after it.
                updateLine(index, {.quantity = line.quantity + options.quantity});
                return index;
            }
        }
    }
    std::vector<InvoiceFormLine> next = lines;
    next.push_back(newLine(product, std::move(options)));
    const int index = static_cast<int>(next.size()) - 1;
    edit({.lines = std::move(next)});
    return index;
}

// Marks the form dirty like any other edit, so a caller filling in a stored invoice has to call
// markPristine afterwards. An empty list leaves the dirty flag alone.
void InvoiceFormController::appendLines(std::vector<std::pair<Product, LineOptions>> lines)
{
    if (lines.empty())
        return;
    std::vector<InvoiceFormLine> next;
    next.reserve(state().lines.size() + lines.size());
    next.insert(next.end(), state().lines.begin(), state().lines.end());
    for (auto& [product, options] : lines)
        next.push_back(newLine(std::move(product), std::move(options)));
    edit({.lines = std::move(next)});
}

InvoiceFormLine InvoiceFormController::newLine(Product product, LineOptions options) const
{
    // Taken before the product is moved into the line below.
    const std::int64_t unitPrice = options.unitPrice.value_or(defaultUnitPrice(product));
    return InvoiceFormLine{
        .product = std::move(product),
        .quantity = options.quantity,
        .unitPrice = unitPrice,
        .isSideCost = options.isSideCost,
        .newSalePrice = options.newSalePrice,
        .maxQuantity = options.maxQuantity,
        .discount = options.discount,
        .discountType = options.discountType,
        .discountPercent = options.discountPercent,
        .note = std::move(options.note),
    };
}

void InvoiceFormController::updateLine(int index, InvoiceFormLine::Changes changes)
{
    if (!formLineIndexValid(state().lines, index))
        return;
    std::vector<InvoiceFormLine> next = state().lines;
    // Fields left out of the changes keep their values, so a caller names just what it alters.
    next[static_cast<std::size_t>(index)] = next[static_cast<std::size_t>(index)].copyWith(changes);
    edit({.lines = std::move(next)});
}

void InvoiceFormController::removeLine(int index)
{
    if (!formLineIndexValid(state().lines, index))
        return;
    std::vector<InvoiceFormLine> next = state().lines;
    next.erase(next.begin() + index);
    edit({.lines = std::move(next)});
}

void InvoiceFormController::setLineNewSalePrice(int index, std::optional<std::int64_t> price)
{
    const bool clear = !price;
    updateLine(index, {.newSalePrice = price, .clearNewSalePrice = clear});
}

void InvoiceFormController::decrementProduct(qint64 productId)
{
    const std::vector<InvoiceFormLine>& lines = state().lines;
    // Counts down with the test before the decrement, because an unsigned index cannot go below 0.
    // With no matching line the loop ends and the form stays as it was.
    for (std::size_t i = lines.size(); i-- > 0;) {
        if (lines[i].product.id != productId)
            continue;
        // A quantity of 1.5 leaves 0.5 on the line; 1 or 0.4 removes it. What is missing is not
        // taken from an earlier line of the product.
        const double remaining = lines[i].quantity - 1;
        if (remaining <= 0)
            removeLine(static_cast<int>(i));
        else
            updateLine(static_cast<int>(i), {.quantity = remaining});
        // Must leave the loop here: lines refers to the state that was just replaced.
        return;
    }
}

// Choosing cash drops the due date, while turning cash off keeps it. The empty payments list is
// passed explicitly, since leaving it out would keep the old rows.
void InvoiceFormController::setPaidInCash(bool paidInCash)
{
    edit({.paidInCash = paidInCash,
          .mixedSettlement = false,
          .payments = std::vector<SettlementPayment>{},
          .clearDueDate = paidInCash,
          .clearPaidAmount = true});
}

void InvoiceFormController::setPaidAmount(std::optional<std::int64_t> amount)
{
    const bool clear = !amount;
    // A part payment counts as paid in cash, and setDueDate relies on that to keep both. Taking
    // the amount away leaves paidInCash as it was, and the due date is untouched either way.
    edit({.paidInCash = amount ? std::optional<bool>(true) : std::nullopt,
          .paidAmount = amount,
          .mixedSettlement = false,
          .payments = std::vector<SettlementPayment>{},
          .clearPaidAmount = clear});
}

void InvoiceFormController::setMixedSettlement(bool mixed)
{
    // Left unset when mixed settlement is turned on, which keeps the rows already entered; turning
    // it off sends an empty list to remove them.
    std::optional<std::vector<SettlementPayment>> payments;
    if (!mixed)
        payments.emplace();
    edit({.paidInCash = false,
          .mixedSettlement = mixed,
          .payments = std::move(payments),
          .clearPaidAmount = true});
}

void InvoiceFormController::setTreasuryAccountId(qint64 accountId)
{
    edit({.treasuryAccountId = accountId});
}

// Adds the row without switching mixed settlement on; that is up to setMixedSettlement.
void InvoiceFormController::addSettlementPayment(SettlementPayment payment)
{
    std::vector<SettlementPayment> next = state().payments;
    next.push_back(std::move(payment));
    edit({.payments = std::move(next)});
}

void InvoiceFormController::updateSettlementPayment(int index, SettlementPayment payment)
{
    if (!formRowIndexValid(state().payments, index))
        return;
    std::vector<SettlementPayment> next = state().payments;
    next[static_cast<std::size_t>(index)] = std::move(payment);
    edit({.payments = std::move(next)});
}

void InvoiceFormController::removeSettlementPayment(int index)
{
    if (!formRowIndexValid(state().payments, index))
        return;
    std::vector<SettlementPayment> next = state().payments;
    next.erase(next.begin() + index);
    edit({.payments = std::move(next)});
}

// Leaves the state and m_revision alone, so listeners are not told by this call.
void InvoiceFormController::markPristine()
{
    m_dirty = false;
}

InvoiceTotals InvoiceFormController::totals() const
{
    const InvoiceFormState& form = state();
    // The inputs keep the order of the form's lines and include side-cost lines as well.
    std::vector<InvoiceTotalsLineInput> inputs;
    inputs.reserve(form.lines.size());
    for (const InvoiceFormLine& line : form.lines)
        inputs.push_back({line.product, line.quantity, line.unitPrice, line.discount,
                          line.discountType, line.discountPercent});
    return calculateInvoiceTotals(inputs, chargedVatRate(), form.invoiceDiscount());
}

SideCostPreview InvoiceFormController::sideCostPreview() const
{
    if (m_type != InvoiceType::purchase)
        return SideCostPreview::empty();
    // The lines and the totals come from the same state in the same order, so they can be matched
    // by position.
    return previewSideCosts(m_allocateSideCosts, state().lines, totals());
}

bool InvoiceFormController::showTax() const
{
    // As long as the form has made no choice, the answer follows the business's default, also when
    // the settings arrive later.
    return state().showTax.value_or(m_showTaxDefault);
}

double InvoiceFormController::chargedVatRate() const
{
    // Sales forms ignore applyVat. On the others an unset applyVat does not equal false, so VAT is
    // charged until it is explicitly turned off.
    if (m_type != InvoiceType::sales && state().applyVat == false)
        return 0.0;
    return m_vatRate;
}

std::int64_t InvoiceFormController::defaultUnitPrice(const Product& product) const
{
    // A sales return uses the sale price like a sale. A product without a purchase price starts at
    // 0 on the purchase side.
    return isPurchaseSide() ? product.purchasePrice.value_or(0) : product.salePrice;
}

// Adds up all lines of the product, whatever their price or discount, since one product can stand
// on several lines.
double InvoiceFormController::quantityOfProduct(qint64 productId) const
{
    double quantity = 0;
    for (const InvoiceFormLine& line : state().lines)
        if (line.product.id == productId)
            quantity += line.quantity;
    return quantity;
}

std::optional<QString> InvoiceFormController::validate() const
{
    // The total depends on the VAT rate, so before the first settings read succeeds the check runs
    // on the starting rate of 9.
    return validateInvoiceForm(state(), m_type, totals().total);
}

} // namespace orvane
