#pragma once

#include "api/json_read.h"
#include "api/wire_enum.h"

#include <QString>

#include <cstddef>
#include <iosfwd>
#include <optional>

namespace orvane {

// The paper invoices print on by default. Wire values: "a4", "a5", "thermal80".
enum class InvoicePaperSize { a4, a5, thermal80 };

// The accent colour of the invoice template, offered in this order.
enum class InvoiceAccentColor { teal, blue, indigo, green, amber, rose, slate };

// The wire tables, read by toWire, fromWire, findWire, debugName and the stream operator; an
// exact match, the first member (a4, teal) for anything else, none included.
template<> struct WireNames<InvoicePaperSize>
{
    static constexpr auto wire =
        wireEnum<InvoicePaperSize>("InvoicePaperSize", InvoicePaperSize::a4,
                                   {{InvoicePaperSize::a4, "a4"},
                                    {InvoicePaperSize::a5, "a5"},
                                    {InvoicePaperSize::thermal80, "thermal80"}});
};

template<> struct WireNames<InvoiceAccentColor>
{
    static constexpr auto wire =
        wireEnum<InvoiceAccentColor>("InvoiceAccentColor", InvoiceAccentColor::teal,
                                     {{InvoiceAccentColor::teal, "teal"},
                                      {InvoiceAccentColor::blue, "blue"},
                                      {InvoiceAccentColor::indigo, "indigo"},
                                      {InvoiceAccentColor::green, "green"},
                                      {InvoiceAccentColor::amber, "amber"},
                                      {InvoiceAccentColor::rose, "rose"},
                                      {InvoiceAccentColor::slate, "slate"}});
};

// What the letterhead page shows for each choice.
QString invoicePaperSizeLabel(InvoicePaperSize size);
QString invoiceAccentColorLabel(InvoiceAccentColor color);
// 0xAARRGGBB, as documents draw it.
quint32 invoiceAccentColorArgb(InvoiceAccentColor color);

// The seller's letterhead and the print options of the business's invoices. The default value
// is the profile used while none is loaded.
struct InvoiceProfile
{
    std::optional<QString> displayName;
    std::optional<QString> nationalId;
    std::optional<QString> economicCode;
    std::optional<QString> registrationNumber;
    std::optional<QString> postalCode;
    std::optional<QString> phone;
    std::optional<QString> address;
    std::optional<QString> footerNote;
    InvoicePaperSize paperSize = InvoicePaperSize::a4;
    InvoiceAccentColor accentColor = InvoiceAccentColor::teal;
    bool showLogo = true;
    bool showSignatures = true;
    bool showAmountInWords = true;
    bool showItemCode = false;
    bool showLineNotes = true;
    // Only ever read from the server: whether a logo is stored, and which version of it.
    bool hasLogo = false;
    std::optional<QString> logoVersion;

    // The `data` object of an answer. Missing or null values take the defaults above; unknown
    // paper sizes and colours read as a4 and teal. A text or switch of another JSON type throws
    // MalformedAnswer.
    static InvoiceProfile fromJson(const Json& json);

    // The update body: the fifteen editable keys in order, texts trimmed and blank ones sent as
    // null; never the logo state.
    Json toJson() const;

    friend bool operator==(const InvoiceProfile&, const InvoiceProfile&) = default;
};

std::size_t qHash(const InvoiceProfile& profile, std::size_t seed = 0) noexcept;
void PrintTo(const InvoiceProfile& profile, std::ostream* out);

} // namespace orvane
