// Files around invoices: attachments, share links of rendered PDFs (with the public link they
// open), and the letterhead profile with its logo.
#include "tools/stand_in_server/invoicing_rules.h"

#include <algorithm>
#include <array>
#include <map>
#include <regex>

namespace orvane::standin {

namespace {

// Stores and serves the files that belong to invoices, plus the letterhead settings, all in memory
// inside each business's invoicing data. Handlers for attachments and shares find the invoice
// within the calling business, then the child within that invoice, and change the records in
// place. A share holds its own PDF bytes under a random token, and the public handler finds it by
// that token alone, across all businesses. Letterhead changes are validated in full before being
// stored, and logos are recognised by their leading bytes. Uploaded names are cleaned on the way
// in and encoded again for the download header.
constexpr std::size_t kAttachmentMaxBytes = 10 * 1024 * 1024;
constexpr std::size_t kLogoMaxBytes = 2 * 1024 * 1024;
// Added to the creation time when a share is made; openShare compares the result with the store's
// clock.
constexpr auto kShareLifetime = std::chrono::days{30};

const char* const kFileInvoiceNotFound = "فاکتور پیدا نشد.";
const char* const kShareNotFound = "لینک اشتراک پیدا نشد.";

// Searches only the calling business's invoices, so another business's invoice id looks the same
// as an unknown one. It needs call.business to be set, which is why the routes leading here use
// Access::business. The pointer refers to the stored record, so writes through it persist.
InvoiceRecord* fileInvoiceOfCall(Call& call)
{
    const auto id = parseId(call.param(1));
    auto& invoices = call.business->invoicing.invoices;
    const auto found = id ? invoices.find(*id) : invoices.end();
    return found == invoices.end() ? nullptr : &found->second;
}

// The invoice a file call names and, through `find`, its attachment or share: 404 for either
// missing (`missing` for the second).
template<typename Child>
std::optional<Reply> findInvoiceChild(Call& call, Child* (*find)(Call&, InvoiceRecord&),
                                      const char* missing, InvoiceRecord*& invoice, Child*& child)
{
    invoice = fileInvoiceOfCall(call);
    if (!invoice)
        return notFound(kFileInvoiceNotFound);
    // The search stays inside this invoice: a valid child id under the wrong invoice is a 404.
    child = find(call, *invoice);
    if (!child)
        return notFound(missing);
    return std::nullopt;
}

// Clients percent-escape a backslash and control characters inside a form-data file name; those
// are read back so a Windows path still loses its folders and a line break is still dropped.
// An escaped quote stays as sent: stored names never hold one.
std::string unescapedUploadName(const std::string& name)
{
    // Gives the value of a hex digit in either case, or -1 for any other character, which the loop
    // uses to tell a real escape from a plain percent sign.
    const auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // The length test keeps both digits inside the string, so a name ending in "%5" is copied
        // as it is.
        if (name[i] == '%' && i + 2 < name.size() && hex(name[i + 1]) >= 0 &&
            hex(name[i + 2]) >= 0) {
            const int byte = hex(name[i + 1]) * 16 + hex(name[i + 2]);
            // For "%5C" the sum is 5 * 16 + 12 = 92, a backslash, so it is decoded. "%20" gives 32
            // and "%2F" gives 47; neither qualifies, so both stay as three literal characters.
            if (byte == '\\' || byte < 0x20 || byte == 0x7f) {
                out += static_cast<char>(byte);
                // Skips the two digits; the loop's own increment steps past the percent sign.
                i += 2;
                continue;
            }
        }
        out += name[i];
    }
    return out;
}

// The last path segment of a client's file name, without control characters.
std::string invoiceUploadName(const std::string& sent, const std::string& fallback)
{
    // Unescaping has to come before the folder cut: "C:%5Cdocs%5Cbill.pdf" becomes
    // "C:\docs\bill.pdf" and then "bill.pdf". The other way round, the escaped folders would
    // remain in the name.
    const std::string name = unescapedUploadName(sent);
    const auto slash = name.find_last_of("/\\");
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    base.erase(std::remove_if(base.begin(), base.end(),
                              [](char c) {
                                  // Where char is signed, the bytes of a UTF-8 letter are negative
                                  // and would pass the "below 0x20" test, so Persian names would
                                  // be erased without this cast.
                                  const auto byte = static_cast<unsigned char>(c);
                                  return byte < 0x20 || byte == 0x7f;
                              }),
               base.end());
    base = trimmed(base);
    // Dot names refer to folders rather than files, so they are replaced just like an empty name.
    return base.empty() || base == "." || base == ".." ? fallback : base;
}

// Returns the text after the last dot in ASCII lower case: "scan.v2.PDF" gives "pdf". A name with
// no dot, or ending in one, gives an empty string, which matches no accepted type.
std::string invoiceFileExtension(const std::string& name)
{
    const auto dot = name.find_last_of('.');
    std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return extension;
}

// `attachment; filename="…"` with a plain fallback and the exact UTF-8 name.
std::string invoiceFileDisposition(const std::string& kind, const std::string& name)
{
    std::string plain, encoded;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // UTF-8 continuation bytes have the form 10xxxxxx and are skipped. The letter "ب" is D8
        // A8: D8 adds one underscore and A8 adds nothing. Quotes and backslashes are replaced as
        // well, since they would break the quoted string in the header.
        if ((byte & 0xC0) != 0x80) // one stand-in per character, not per byte
            plain += byte < 0x20 || byte >= 0x7f || c == '"' || c == '\\' ? '_' : c;
        const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_' ||
                                c == '~';
        // Everything outside this set is percent-encoded byte by byte, so "ب" becomes "%D8%A8" and
        // a space becomes "%20".
        if (unreserved) {
            encoded += c;
        } else {
            static const char kHex[] = "0123456789ABCDEF";
            encoded += '%';
            // The high half of the byte comes first: for D8 that is 13, written D, followed by 8.
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 15];
        }
    }
    // Clients that understand filename* take the exact name from it; others fall back to the plain
    // one.
    return kind + "; filename=\"" + plain + "\"; filename*=UTF-8''" + encoded;
}

// The bytes are taken by value, so handing over a stored file copies it and the move below empties
// only that copy, not the record.
Reply invoiceFileReply(std::string bytes, const std::string& contentType,
                       const std::string& disposition)
{
    Reply reply;
    reply.bytes = std::move(bytes);
    reply.contentType = contentType;
    reply.headers.emplace_back("Content-Disposition", disposition);
    return reply;
}

// Null means the form had no such field. Callers test for an empty part separately but report it
// with the same message.
const httplib::MultipartFormData* invoiceUploadPart(const Call& call, const std::string& field)
{
    const auto found = call.request.files.find(field);
    return found == call.request.files.end() ? nullptr : &found->second;
}

// ---- Attachments ----

Json attachmentJson(const InvoiceAttachmentRecord& attachment)
{
    return Json{{"id", attachment.id},
                {"name", attachment.name},
                {"mime_type", attachment.mimeType},
                {"size", static_cast<std::int64_t>(attachment.bytes.size())}};
}

// The invoice's own type picks the permission: purchases and purchase returns need
// purchases.manage, every other type needs invoices.manage. The invoice must therefore be found
// before the check can run.
bool mayChangeAttachments(const Call& call, const InvoiceRecord& invoice)
{
    const bool purchases = invoice.type == "purchase" || invoice.type == "purchase_return";
    return hasPermission(call, purchases ? "purchases.manage" : "invoices.manage");
}

Reply uploadAttachment(Call& call)
{
    InvoiceRecord* invoice = fileInvoiceOfCall(call);
    if (!invoice)
        return notFound(kFileInvoiceNotFound);
    if (!mayChangeAttachments(call, *invoice))
        return forbidden();
    FieldErrors errors;
    const httplib::MultipartFormData* part = invoiceUploadPart(call, "file");
    static const std::map<std::string, std::string> kAttachmentTypes{{"pdf", "application/pdf"},
                                                                     {"jpg", "image/jpeg"},
                                                                     {"jpeg", "image/jpeg"},
                                                                     {"png", "image/png"},
                                                                     {"webp", "image/webp"}};
    // The fallback name has no extension, so an upload whose name cleans down to nothing is
    // refused by the type check below.
    const std::string name = part ? invoiceUploadName(part->filename, "attachment") : "";
    // The extension alone decides the type; the content type sent with the part is not consulted.
    const auto type = kAttachmentTypes.find(invoiceFileExtension(name));
    // The branches exclude each other, so the field gets at most one message. A file of exactly 10
    // MB is still accepted.
    if (!part || part->content.empty())
        errors.add("file", "فایلی فرستاده نشده است.");
    else if (part->content.size() > kAttachmentMaxBytes)
        errors.add("file", "حجم فایل نباید از ۱۰ مگابایت بیشتر باشد.");
    else if (type == kAttachmentTypes.end())
        errors.add("file",
                   "فقط فایل PDF، JPG، PNG یا WebP پذیرفته می‌شود.");
    if (!errors.empty())
        return errors.reply();

    InvoiceAttachmentRecord attachment;
    // Taken only after validation, so a refused upload uses up no id.
    attachment.id = call.business->invoicing.nextAttachmentId++;
    attachment.name = name;
    // The iterator is valid here: an unknown extension has already returned through errors.
    attachment.mimeType = type->second;
    attachment.bytes = part->content;
    invoice->attachments.push_back(std::move(attachment));
    // The local record was moved from, so the answer is built from the stored one.
    return {201, Json{{"data", attachmentJson(invoice->attachments.back())}}};
}

// The pointer refers to an element of the invoice's vector and holds only until that vector
// changes. An unreadable id matches nothing.
InvoiceAttachmentRecord* attachmentOfCall(Call& call, InvoiceRecord& invoice)
{
    const auto id = parseId(call.param(2));
    for (InvoiceAttachmentRecord& attachment : invoice.attachments)
        if (id && attachment.id == *id)
            return &attachment;
    return nullptr;
}

Reply downloadAttachment(Call& call)
{
    InvoiceRecord* invoice = nullptr;
    InvoiceAttachmentRecord* attachment = nullptr;
    if (auto refused =
            findInvoiceChild(call, attachmentOfCall, "پیوست پیدا نشد.", invoice, attachment))
        return *refused;
    return invoiceFileReply(attachment->bytes, attachment->mimeType,
                            invoiceFileDisposition("attachment", attachment->name));
}

Reply deleteAttachment(Call& call)
{
    InvoiceRecord* invoice = fileInvoiceOfCall(call);
    if (!invoice)
        return notFound(kFileInvoiceNotFound);
    if (!mayChangeAttachments(call, *invoice))
        return forbidden();
    const InvoiceAttachmentRecord* attachment = attachmentOfCall(call, *invoice);
    if (!attachment)
        return notFound("پیوست پیدا نشد.");
    // Vector elements are contiguous, so subtracting the start of the storage turns the pointer
    // into an index: the third attachment gives 2. The pointer must not be used after the erase.
    invoice->attachments.erase(invoice->attachments.begin() +
                               (attachment - invoice->attachments.data()));
    return {200, Json{{"message", "پیوست حذف شد."}}};
}

// ---- Share links ----

std::string shareUrl(const Call& call, const InvoiceShareRecord& share)
{
    // Builds the link on the address the client itself used, port included, so it opens from the
    // same machine. Without a Host header it falls back to the loopback address with no port.
    const std::string host = call.request.get_header_value("Host");
    return "http://" + (host.empty() ? std::string("127.0.0.1") : host) + "/s/" + share.token;
}

// The PDF is left out, and the token appears only as part of the url. Times that are not set are
// sent as null rather than dropped.
Json shareJson(const Call& call, const InvoiceShareRecord& share)
{
    return Json{
        {"id", share.id},
        {"url", shareUrl(call, share)},
        {"expires_at", share.expiresAt ? Json(instantText(*share.expiresAt)) : Json(nullptr)},
        {"view_count", share.viewCount},
        {"created_at", instantText(share.createdAt)},
        {"last_viewed_at",
         share.lastViewedAt ? Json(instantText(*share.lastViewedAt)) : Json(nullptr)}};
}

InvoiceShareRecord* shareOfCall(Call& call, InvoiceRecord& invoice)
{
    // Share ids are hex text rather than numbers, so they are compared as strings without parseId.
    const std::string id = call.param(2);
    for (InvoiceShareRecord& share : invoice.shares)
        if (share.id == id)
            return &share;
    return nullptr;
}

Reply listShares(Call& call)
{
    InvoiceRecord* invoice = fileInvoiceOfCall(call);
    if (!invoice)
        return notFound(kFileInvoiceNotFound);
    Json data = Json::array();
    // New shares are appended, so walking backwards lists the newest first.
    for (auto share = invoice->shares.rbegin(); share != invoice->shares.rend(); ++share)
        data.push_back(shareJson(call, *share));
    return {200, Json{{"data", data}}};
}

Reply createShare(Call& call)
{
    InvoiceRecord* invoice = fileInvoiceOfCall(call);
    if (!invoice)
        return notFound(kFileInvoiceNotFound);
    const httplib::MultipartFormData* part = invoiceUploadPart(call, "pdf");
    FieldErrors errors;
    if (!part || part->content.empty())
        errors.add("pdf", "فایل PDF فاکتور فرستاده نشده است.");
    else if (part->content.rfind("%PDF-", 0) != 0)
        errors.add("pdf", "فایل فرستاده‌شده PDF نیست.");
    else if (part->content.size() > kAttachmentMaxBytes)
        errors.add("pdf", "حجم فایل نباید از ۱۰ مگابایت بیشتر باشد.");
    if (!errors.empty())
        return errors.reply();

    InvoiceShareRecord share;
    // Two separate values: the id names the share in the revoke and email routes, while the token
    // is what opens the public link.
    share.id = call.store.randomHex(6);
    share.token = call.store.randomHex(16);
    share.createdAt = call.store.now();
    share.expiresAt = share.createdAt + kShareLifetime;
    // The share keeps its own copy of the PDF, so later edits to the invoice do not change what
    // the link shows.
    share.pdf = part->content;
    invoice->shares.push_back(std::move(share));
    return {201, Json{{"data", shareJson(call, invoice->shares.back())}}};
}

Reply revokeShare(Call& call)
{
    InvoiceRecord* invoice = nullptr;
    InvoiceShareRecord* share = nullptr;
    if (auto refused = findInvoiceChild(call, shareOfCall, kShareNotFound, invoice, share))
        return *refused;
    // The token goes away with the record, so the public link answers 404 from now on, not the 410
    // of an expired one.
    invoice->shares.erase(invoice->shares.begin() + (share - invoice->shares.data()));
    return {200, Json{{"message", "لینک اشتراک باطل شد."}}};
}

Reply emailShare(Call& call)
{
    InvoiceRecord* invoice = nullptr;
    InvoiceShareRecord* share = nullptr;
    if (auto refused = findInvoiceChild(call, shareOfCall, kShareNotFound, invoice, share))
        return *refused;
    static const std::regex kEmail(R"(^[^@\s]+@[^@\s]+\.[^@\s]+$)");
    const std::string address = textField(call.body, "email").value_or("");
    if (!std::regex_match(address, kEmail)) {
        FieldErrors errors;
        errors.add("email", "نشانی ایمیل معتبر نیست.");
        return errors.reply();
    }
    // No mail is sent; the address and link are only passed to the store's say.
    call.store.say("email for " + address + ": " + shareUrl(call, *share));
    return {200, Json{{"message", "لینک فاکتور به ایمیل فرستاده شد."}}};
}

// GET /s/{token}: the public link, open to anyone who has it.
Reply openShare(Call& call)
{
    const std::string token = call.param(1);
    // The route is open and names no business, so the token is looked for in every invoice of
    // every business.
    for (auto& [businessId, business] : call.store.businesses) {
        for (auto& [invoiceId, invoice] : business.invoicing.invoices) {
            for (InvoiceShareRecord& share : invoice.shares) {
                if (share.token != token)
                    continue;
                const Instant now = call.store.now();
                // A share is already expired at the exact moment of expiresAt. Returning here
                // leaves the view count and last view time untouched.
                if (share.expiresAt && *share.expiresAt <= now)
                    return message(410, "این لینک منقضی شده است.");
                ++share.viewCount;
                share.lastViewedAt = now;
                // An invoice without a number is served as "invoice-draft.pdf".
                const std::string name = "invoice-" + invoice.number.value_or("draft") + ".pdf";
                return invoiceFileReply(share.pdf, "application/pdf",
                                        invoiceFileDisposition("inline", name));
            }
        }
    }
    return notFound("این لینک وجود ندارد یا باطل شده است.");
}

// ---- Letterhead ----

Json letterheadJson(const InvoiceProfileRecord& profile)
{
    // Unset texts are sent as null, so the client receives every key each time. The logo is
    // described only by has_logo and logo_version; its bytes come from showLogo.
    const auto text = [](const std::optional<std::string>& value) {
        return value ? Json(*value) : Json(nullptr);
    };
    return Json{{"display_name", text(profile.displayName)},
                {"national_id", text(profile.nationalId)},
                {"economic_code", text(profile.economicCode)},
                {"registration_number", text(profile.registrationNumber)},
                {"postal_code", text(profile.postalCode)},
                {"phone", text(profile.phone)},
                {"address", text(profile.address)},
                {"footer_note", text(profile.footerNote)},
                {"paper_size", profile.paperSize},
                {"accent_color", profile.accentColor},
                {"show_logo", profile.showLogo},
                {"show_signatures", profile.showSignatures},
                {"show_amount_in_words", profile.showAmountInWords},
                {"show_item_code", profile.showItemCode},
                {"show_line_notes", profile.showLineNotes},
                {"has_logo", profile.logo.has_value()},
                {"logo_version", text(profile.logoVersion)}};
}

Reply letterheadReply(const Call& call)
{
    return {200, Json{{"data", letterheadJson(call.business->invoicing.profile)}}};
}

Reply showProfile(Call& call)
{
    return letterheadReply(call);
}

// One row of the table that drives updateProfile. The member pointer lets a single loop check and
// store all the text fields, so a new text field needs a row here rather than new code.
struct ProfileTextRule
{
    const char* key;
    std::optional<std::string> InvoiceProfileRecord::*field;
    std::size_t maxLength;
    const char* digitsPattern; // when the text must be digits only
    const char* message;
};

Reply updateProfile(Call& call)
{
    if (!hasPermission(call, "settings.manage"))
        return forbidden();
    static const std::array<ProfileTextRule, 8> kTextRules{{
        {"display_name", &InvoiceProfileRecord::displayName, 150, nullptr,
         "نام روی فاکتور حداکثر ۱۵۰ نویسه است."},
        {"national_id", &InvoiceProfileRecord::nationalId, 11, "^[0-9]{10,11}$",
         "شناسه ملی باید ۱۰ یا ۱۱ رقم باشد."},
        {"economic_code", &InvoiceProfileRecord::economicCode, 14, "^[0-9]{1,14}$",
         "کد اقتصادی فقط رقم و حداکثر ۱۴ رقم است."},
        {"registration_number", &InvoiceProfileRecord::registrationNumber, 30, nullptr,
         "شماره ثبت حداکثر ۳۰ نویسه است."},
        {"postal_code", &InvoiceProfileRecord::postalCode, 10, "^[0-9]{10}$",
         "کد پستی باید ۱۰ رقم باشد."},
        {"phone", &InvoiceProfileRecord::phone, 20, "^\\+?[0-9][0-9 -]{3,}$",
         "شماره تلفن معتبر نیست."},
        {"address", &InvoiceProfileRecord::address, 500, nullptr, "نشانی حداکثر ۵۰۰ نویسه است."},
        {"footer_note", &InvoiceProfileRecord::footerNote, 500, nullptr,
         "متن پای فاکتور حداکثر ۵۰۰ نویسه است."},
    }};
    static const std::array<std::pair<const char*, bool InvoiceProfileRecord::*>, 5> kSwitches{{
        {"show_logo", &InvoiceProfileRecord::showLogo},
        {"show_signatures", &InvoiceProfileRecord::showSignatures},
        {"show_amount_in_words", &InvoiceProfileRecord::showAmountInWords},
        {"show_item_code", &InvoiceProfileRecord::showItemCode},
        {"show_line_notes", &InvoiceProfileRecord::showLineNotes},
    }};
    static const std::vector<std::string> kPaperSizes{"a4", "a5", "thermal80"};
    static const std::vector<std::string> kAccentColors{"teal",  "blue", "indigo", "green",
                                                        "amber", "rose", "slate"};

    // All changes go to this copy, and the stored profile is replaced only when no field failed,
    // so a request with one bad field changes nothing. The copy also carries along the logo and
    // any fields not sent.
    InvoiceProfileRecord profile = call.business->invoicing.profile;
    FieldErrors errors;
    for (const ProfileTextRule& rule : kTextRules) {
        // A missing key means "leave as it is", which differs from blank text, which clears the
        // field.
        if (!call.body.contains(rule.key))
            continue;
        bool wrongType = false;
        const auto text = textField(call.body, rule.key, &wrongType);
        std::optional<std::string> value;
        // Limits and patterns apply to the trimmed text, and that is also what gets stored. Blank
        // text leaves value empty, skips both checks and clears the field.
        if (text && !trimmed(*text).empty())
            value = trimmed(*text);
        // Length is counted in characters, not bytes, and tested before the pattern. The phone
        // pattern wants a digit and at least three more characters, so "1234" passes and "123"
        // fails.
        if (wrongType || (value && characterCount(*value) > rule.maxLength) ||
            (value && rule.digitsPattern &&
             !std::regex_match(*value, std::regex(rule.digitsPattern)))) {
            errors.add(rule.key, rule.message);
            continue;
        }
        profile.*rule.field = value;
    }
    // Accepts only an exact match from the allowed list: "A4" is refused where "a4" is expected.
    // Unlike the text fields, these settings cannot be cleared, because an empty string is not in
    // either list.
    const auto choice = [&](const char* key, const std::vector<std::string>& allowed,
                            std::string& target, const char* text) {
        if (!call.body.contains(key))
            return;
        const Json& value = call.body[key];
        if (!value.is_string() ||
            std::find(allowed.begin(), allowed.end(), value.get<std::string>()) == allowed.end())
            errors.add(key, text);
        else
            target = value.get<std::string>();
    };
    choice("paper_size", kPaperSizes, profile.paperSize,
           "اندازه‌ی کاغذ معتبر نیست.");
    choice("accent_color", kAccentColors, profile.accentColor, "رنگ قالب معتبر نیست.");
    for (const auto& [key, field] : kSwitches) {
        bool wrongType = false;
        // An absent switch yields no value and keeps its current setting; a value of the wrong
        // type is reported below.
        if (const auto value = boolField(call.body, key, &wrongType))
            profile.*field = *value;
        if (wrongType)
            errors.add(key, "این گزینه باید روشن یا خاموش باشد.");
    }
    if (!errors.empty())
        return errors.reply();
    call.business->invoicing.profile = std::move(profile);
    return letterheadReply(call);
}

// Recognises an image by its signature, ignoring the file name, and gives the type later served
// with the logo. No value means none of the three formats matched.
std::optional<std::string> letterheadLogoType(const std::string& bytes)
{
    if (bytes.rfind("\x89PNG\r\n\x1a\n", 0) == 0)
        return "image/png";
    if (bytes.rfind("\xFF\xD8\xFF", 0) == 0)
        return "image/jpeg";
    // A WebP file is a RIFF container: "RIFF" in bytes 0 to 3, a size in bytes 4 to 7 that is
    // skipped here, and "WEBP" in bytes 8 to 11. Hence the minimum of 12 bytes.
    if (bytes.size() >= 12 && bytes.compare(0, 4, "RIFF") == 0 && bytes.compare(8, 4, "WEBP") == 0)
        return "image/webp";
    return std::nullopt;
}

Reply showLogo(Call& call)
{
    const InvoiceProfileRecord& profile = call.business->invoicing.profile;
    if (!profile.logo)
        return notFound("لوگویی ثبت نشده است.");
    Reply reply;
    reply.bytes = *profile.logo;
    reply.contentType = profile.logoMimeType.value_or("application/octet-stream");
    return reply;
}

Reply uploadLogo(Call& call)
{
    if (!hasPermission(call, "settings.manage"))
        return forbidden();
    const httplib::MultipartFormData* part = invoiceUploadPart(call, "logo");
    FieldErrors errors;
    // Worked out before the checks, but an absent, empty or oversized part is reported first, so
    // the type message appears only for a file of acceptable size.
    const auto type = part ? letterheadLogoType(part->content) : std::nullopt;
    if (!part || part->content.empty())
        errors.add("logo", "فایل لوگو فرستاده نشده است.");
    else if (part->content.size() > kLogoMaxBytes)
        errors.add("logo", "حجم لوگو نباید از ۲ مگابایت بیشتر باشد.");
    else if (!type)
        errors.add("logo", "لوگو باید تصویر PNG، JPG یا WebP باشد.");
    if (!errors.empty())
        return errors.reply();
    InvoicingData& data = call.business->invoicing;
    data.profile.logo = part->content;
    data.profile.logoMimeType = type;
    // The counter lives beside the profile, not in it, so deleting a logo does not reset it and a
    // later upload gets a new version. With the counter at 3, this logo becomes "v3" and the next
    // one "v4".
    data.profile.logoVersion = "v" + std::to_string(data.nextLogoVersion++);
    // The name as it arrived, so a test sees what a client's multipart header carried.
    call.store.say("logo for " + call.business->name + ": " + part->filename);
    return letterheadReply(call);
}

Reply deleteLogo(Call& call)
{
    if (!hasPermission(call, "settings.manage"))
        return forbidden();
    InvoiceProfileRecord& profile = call.business->invoicing.profile;
    // The three fields describe one logo and are cleared together; otherwise the letterhead would
    // report a version for a logo that is gone. Deleting when there is none succeeds too.
    profile.logo.reset();
    profile.logoMimeType.reset();
    profile.logoVersion.reset();
    return letterheadReply(call);
}

} // namespace

void addInvoiceFileRoutes(Routes& routes)
{
    const std::string one = R"(/api/invoices/(\d+))";
    // Handlers that act on a client's write are wrapped in idempotent; the GET routes are
    // registered bare.
    routes.post(one + "/attachments", Access::business, idempotent(uploadAttachment));
    routes.get(one + R"(/attachments/(\d+))", Access::business, downloadAttachment);
    routes.del(one + R"(/attachments/(\d+))", Access::business, idempotent(deleteAttachment));
    routes.get(one + "/shares", Access::business, listShares);
    routes.post(one + "/shares", Access::business, idempotent(createShare));
    // Only lower-case hex matches, so an id or token in capitals does not reach the handler.
    routes.del(one + R"(/shares/([0-9a-f]+))", Access::business, idempotent(revokeShare));
    routes.post(one + R"(/shares/([0-9a-f]+)/email)", Access::business, idempotent(emailShare));
    // The one route here open without a business, since whoever receives a link may have no
    // account.
    routes.get(R"(/s/([0-9a-f]+))", Access::open, openShare);

    routes.get("/api/settings/invoice-profile", Access::business, showProfile);
    routes.patch("/api/settings/invoice-profile", Access::business, idempotent(updateProfile));
    routes.get("/api/settings/invoice-profile/logo", Access::business, showLogo);
    routes.post("/api/settings/invoice-profile/logo", Access::business, idempotent(uploadLogo));
    routes.del("/api/settings/invoice-profile/logo", Access::business, idempotent(deleteLogo));
}

} // namespace orvane::standin
