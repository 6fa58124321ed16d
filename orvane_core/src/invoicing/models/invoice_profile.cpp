/*
 * Turns the letterhead profile into and out of JSON, and maps each paper size and colour to its
 * label or ARGB value. fromJson fills a profile from an answer, toJson builds the update body from
 * it, and the logo state travels only inwards. Hashing follows the same fields as the defaulted
 * equality, while printing reuses toJson. The label and colour tables are constant and are looked
 * up by enumerator value, so their order has to follow the enums in the header.
 */
#include "invoicing/models/invoice_profile.h"

#include "invoicing/models/invoice_json_fields.h"

#include <QHashFunctions>

#include <array>
#include <ostream>

namespace orvane {

namespace {

// Indexed by the enumerators' values.
const std::array<const char*, 3> kInvoicePaperSizeLabels{"A4", "A5",
                                                         "فیش ۸۰ میلی‌متری"};

struct InvoiceAccentColorInfo
{
    const char* label;
    quint32 argb;
};

// Row order must match InvoiceAccentColor: amber has the value 4 and so takes the fifth row,
// 0xFFB45309. The leading FF makes each colour fully opaque.
const std::array<InvoiceAccentColorInfo, 7> kInvoiceAccentColors{{
    {"سبزآبی", 0xFF0F766E},
    {"آبی", 0xFF1D4ED8},
    {"نیلی", 0xFF4338CA},
    {"سبز", 0xFF15803D},
    {"کهربایی", 0xFFB45309},
    {"سرخ", 0xFFBE123C},
    {"خاکستری", 0xFF334155},
}};

const InvoiceAccentColorInfo& accentColorInfo(InvoiceAccentColor color)
{
    // at() throws std::out_of_range for a value outside the table, as when an enumerator is added
    // without a row here.
    return kInvoiceAccentColors.at(static_cast<std::size_t>(color));
}

// Anything but a text (a number, say) is as unknown as an unknown text.
std::optional<QString> profileChoiceText(const Json& json, const char* key)
{
    return json_read::textIfText(json_read::present(json, key));
}

// Maps an absent, empty or blank text to null, so clearing a field and never filling it send the
// same body. For example " 12 " goes out as "12" and "   " as null.
Json profileTextOrNull(const std::optional<QString>& text)
{
    if (!text)
        return nullptr;
    const QString trimmed = text->trimmed();
    return trimmed.isEmpty() ? Json(nullptr) : Json(trimmed.toStdString());
}

} // namespace

QString invoicePaperSizeLabel(InvoicePaperSize size)
{
    return QString::fromUtf8(kInvoicePaperSizeLabels.at(static_cast<std::size_t>(size)));
}

QString invoiceAccentColorLabel(InvoiceAccentColor color)
{
    return QString::fromUtf8(accentColorInfo(color).label);
}

quint32 invoiceAccentColorArgb(InvoiceAccentColor color)
{
    return accentColorInfo(color).argb;
}

InvoiceProfile InvoiceProfile::fromJson(const Json& json)
{
    constexpr const char* record = "invoice profile";
    invoicejson::requireObject(json, record);
    InvoiceProfile profile;
    profile.displayName = invoicejson::optionalText(json, record, "display_name");
    profile.nationalId = invoicejson::optionalText(json, record, "national_id");
    profile.economicCode = invoicejson::optionalText(json, record, "economic_code");
    profile.registrationNumber = invoicejson::optionalText(json, record, "registration_number");
    profile.postalCode = invoicejson::optionalText(json, record, "postal_code");
    profile.phone = invoicejson::optionalText(json, record, "phone");
    profile.address = invoicejson::optionalText(json, record, "address");
    profile.footerNote = invoicejson::optionalText(json, record, "footer_note");
    profile.paperSize = fromWire<InvoicePaperSize>(profileChoiceText(json, "paper_size"));
    profile.accentColor = fromWire<InvoiceAccentColor>(profileChoiceText(json, "accent_color"));
    // These fallbacks repeat the member defaults in the header and must be changed together with
    // them; otherwise an answer without the key would differ from a default profile.
    profile.showLogo = invoicejson::booleanOr(json, record, "show_logo", true);
    profile.showSignatures = invoicejson::booleanOr(json, record, "show_signatures", true);
    profile.showAmountInWords = invoicejson::booleanOr(json, record, "show_amount_in_words", true);
    profile.showItemCode = invoicejson::booleanOr(json, record, "show_item_code", false);
    profile.showLineNotes = invoicejson::booleanOr(json, record, "show_line_notes", true);
    profile.hasLogo = invoicejson::booleanOr(json, record, "has_logo", false);
    profile.logoVersion = invoicejson::optionalText(json, record, "logo_version");
    return profile;
}

Json InvoiceProfile::toJson() const
{
    Json body = Json::object();
    body["display_name"] = profileTextOrNull(displayName);
    body["national_id"] = profileTextOrNull(nationalId);
    body["economic_code"] = profileTextOrNull(economicCode);
    body["registration_number"] = profileTextOrNull(registrationNumber);
    body["postal_code"] = profileTextOrNull(postalCode);
    body["phone"] = profileTextOrNull(phone);
    body["address"] = profileTextOrNull(address);
    body["footer_note"] = profileTextOrNull(footerNote);
    body["paper_size"] = toWire(paperSize).toStdString();
    body["accent_color"] = toWire(accentColor).toStdString();
    body["show_logo"] = showLogo;
    body["show_signatures"] = showSignatures;
    body["show_amount_in_words"] = showAmountInWords;
    body["show_item_code"] = showItemCode;
    body["show_line_notes"] = showLineNotes;
    return body;
}

// Mixes in the same fields the defaulted operator== compares, so equal profiles hash alike. Texts
// go in as stored, not trimmed: "a" and "a " are different profiles here, although toJson sends
// the same text for both.
std::size_t qHash(const InvoiceProfile& profile, std::size_t seed) noexcept
{
    using invoicejson::hashOptional;
    seed =
        qHashMulti(seed, static_cast<int>(profile.paperSize), static_cast<int>(profile.accentColor),
                   profile.showLogo, profile.showSignatures, profile.showAmountInWords,
                   profile.showItemCode, profile.showLineNotes, profile.hasLogo);
    for (const auto* text : {&profile.displayName, &profile.nationalId, &profile.economicCode,
                             &profile.registrationNumber, &profile.postalCode, &profile.phone,
                             &profile.address, &profile.footerNote, &profile.logoVersion})
        seed = hashOptional(*text, seed);
    return seed;
}

// The logo state is added by hand because toJson leaves it out. Texts appear trimmed, so two
// unequal profiles can print alike.
void PrintTo(const InvoiceProfile& profile, std::ostream* out)
{
    *out << "InvoiceProfile(" << profile.toJson().dump() << ", has_logo " << profile.hasLogo
         << ", logo_version " << profile.logoVersion.value_or(QStringLiteral("-")).toStdString()
         << ")";
}

} // namespace orvane
