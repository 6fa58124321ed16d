#pragma once

// The whole content of an invoice form as the user edits it. The form controller swaps in a copy
// on every edit and never changes a state, or a list inside one, in place.

#include "catalog/models/product.h"
#include "invoicing/invoice_totals.h"
#include "invoicing/models/invoice.h"
#include "invoicing/models/invoice_enums.h"
#include "invoicing/models/settlement_payment.h"
#include "parties/models/party.h"

#include <QDate>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <vector>

namespace orvane {

// One line of an invoice form. A line keeps both discount values; the discount type says which
// one counts. Product, side-cost flag and returnable maximum are fixed for the line's life: a
// different product or kind of line is a new line.
struct InvoiceFormLine
{
    Product product{};
    double quantity = 0;
    std::int64_t unitPrice = 0;
    // A purchase's freight and the like, spread over the goods lines.
    bool isSideCost = false;
    // Purchases: the product's sale price to set with this purchase.
    std::optional<std::int64_t> newSalePrice = std::nullopt;
    // Returns: the most that may still be returned of the product.
    std::optional<double> maxQuantity = std::nullopt;
    std::int64_t discount = 0;
    DiscountType discountType = DiscountType::amount;
    double discountPercent = 0;
    // Empty for none.
    QString note{};

    // What copyWith replaces; a value left as nothing keeps the old one. clearNewSalePrice empties
    // the new sale price whatever is given for it.
    struct Changes
    {
        std::optional<double> quantity = std::nullopt;
        std::optional<std::int64_t> unitPrice = std::nullopt;
        std::optional<std::int64_t> discount = std::nullopt;
        std::optional<DiscountType> discountType = std::nullopt;
        std::optional<double> discountPercent = std::nullopt;
        std::optional<QString> note = std::nullopt;
        std::optional<std::int64_t> newSalePrice = std::nullopt;
        bool clearNewSalePrice = false;
    };

    InvoiceFormLine copyWith(const Changes& changes) const;

    // All ten fields; doubles numerically, the product by its own equality.
    friend bool operator==(const InvoiceFormLine&, const InvoiceFormLine&) = default;
};

// Where the business's invoicing settings (VAT rate, side-cost spreading) stand for a form: its
// figures use the starting values until they are loaded.
enum class InvoiceSettingsLoad { loading, loaded, failed };

// Where the read of the invoice a form edits (or of a new return's original) stands; a new form
// that reads nothing stays idle.
enum class InvoiceFormLoad { idle, loading, loaded, failed };

// The form of any of the four invoice types; fields one type does not use stay at their
// defaults. The default value is a fresh form without a date: the controller gives a new
// invoice today's date, an existing one gets its date when it loads.
struct InvoiceFormState
{
    // The customer of a sale or sales return, the supplier of a purchase or purchase return.
    std::optional<Party> party = std::nullopt;
    std::optional<QDate> date = std::nullopt;
    std::optional<QDate> dueDate = std::nullopt;
    // An immediate payment on issuing: in full, or in part when paidAmount is set.
    bool paidInCash = false;
    // The cash or bank account of the immediate payment.
    std::optional<std::int64_t> treasuryAccountId = std::nullopt;
    std::vector<InvoiceFormLine> lines{};
    DiscountType invoiceDiscountType = DiscountType::amount;
    std::int64_t invoiceDiscountAmount = 0;
    double invoiceDiscountPercent = 0;
    QString note{};
    // Whether the printed invoice shows tax; nothing means the business's default.
    std::optional<bool> showTax = std::nullopt;
    // A save or issue is under way.
    bool submitting = false;
    // The message of the last failed save or issue.
    std::optional<QString> errorMessage = std::nullopt;
    // The supplier's own number of a purchase.
    QString vendorInvoiceNumber{};
    // Purchases and returns: nothing counts as yes.
    std::optional<bool> applyVat = std::nullopt;
    // The invoice a return refers to.
    std::optional<InvoiceOriginalRef> original = std::nullopt;
    // A part payment; nothing with paidInCash means payment in full.
    std::optional<std::int64_t> paidAmount = std::nullopt;
    bool mixedSettlement = false;
    // The rows of a mixed settlement. Never saved with a draft.
    std::vector<SettlementPayment> payments{};
    // Not an edit: a form whose settings failed says so until they are read again.
    InvoiceSettingsLoad settings = InvoiceSettingsLoad::loading;
    // Not an edit either: the form shows its fields only once nothing is being read into it.
    InvoiceFormLoad load = InvoiceFormLoad::idle;

    // What copyWith replaces; a value left as nothing keeps the old one. A clear flag empties its
    // field and wins over a value given for it. Party, date, account, showTax and applyVat can
    // be changed but not emptied.
    struct Changes
    {
        std::optional<Party> party = std::nullopt;
        std::optional<QDate> date = std::nullopt;
        std::optional<QDate> dueDate = std::nullopt;
        std::optional<bool> paidInCash = std::nullopt;
        std::optional<std::int64_t> treasuryAccountId = std::nullopt;
        std::optional<std::vector<InvoiceFormLine>> lines = std::nullopt;
        std::optional<DiscountType> invoiceDiscountType = std::nullopt;
        std::optional<std::int64_t> invoiceDiscountAmount = std::nullopt;
        std::optional<double> invoiceDiscountPercent = std::nullopt;
        std::optional<QString> note = std::nullopt;
        std::optional<bool> showTax = std::nullopt;
        std::optional<bool> submitting = std::nullopt;
        std::optional<QString> errorMessage = std::nullopt;
        std::optional<QString> vendorInvoiceNumber = std::nullopt;
        std::optional<bool> applyVat = std::nullopt;
        std::optional<InvoiceOriginalRef> original = std::nullopt;
        std::optional<std::int64_t> paidAmount = std::nullopt;
        std::optional<bool> mixedSettlement = std::nullopt;
        std::optional<std::vector<SettlementPayment>> payments = std::nullopt;
        std::optional<InvoiceSettingsLoad> settings = std::nullopt;
        std::optional<InvoiceFormLoad> load = std::nullopt;
        bool clearDueDate = false;
        bool clearErrorMessage = false;
        bool clearOriginal = false;
        bool clearPaidAmount = false;
    };

    InvoiceFormState copyWith(const Changes& changes) const;

    // The invoice-level discount as the totals take it.
    InvoiceDiscountInput invoiceDiscount() const;
    // The sum of the settlement rows' amounts; 0 without rows.
    std::int64_t paymentsTotal() const;

    // All twenty-one fields; lists element by element in order, doubles numerically.
    friend bool operator==(const InvoiceFormState&, const InvoiceFormState&) = default;
};

// Consistent with the equalities above.
std::size_t qHash(const InvoiceFormLine& line, std::size_t seed = 0) noexcept;
std::size_t qHash(const InvoiceFormState& state, std::size_t seed = 0) noexcept;

void PrintTo(const InvoiceFormLine& line, std::ostream* out);
void PrintTo(const InvoiceFormState& state, std::ostream* out);

} // namespace orvane

template<> struct std::hash<orvane::InvoiceFormLine>
{
    std::size_t operator()(const orvane::InvoiceFormLine& line) const noexcept
    {
        return orvane::qHash(line);
    }
};

template<> struct std::hash<orvane::InvoiceFormState>
{
    std::size_t operator()(const orvane::InvoiceFormState& state) const noexcept
    {
        return orvane::qHash(state);
    }
};
