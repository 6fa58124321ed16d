// Invoices of the general API: list, read, drafts, issue with payment terms, edits of issued
// invoices (with revisions), cancel, erase, delete, returnable lines and payments.
#include "tools/stand_in_server/accounting_ledger.h"
#include "tools/stand_in_server/invoicing_rules.h"
#include "tools/stand_in_server/treasury_rules.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <regex>
#include <set>

namespace orvane::standin {

namespace {

constexpr std::int64_t kInvoicePageSize = 15;

const char* const kInvoiceNotFound = "فاکتور پیدا نشد.";
const char* const kMissingDefaultAccounts =
    "لطفاً ابتدا حساب‌های پیش‌فرض فاکتور را در تنظیمات "
    "مشخص کنید.";
const char* const kMissingPurchaseAccounts =
    "لطفاً ابتدا حساب‌های پرداختنی و هزینه‌ی خرید را "
    "در تنظیمات مشخص کنید.";
const char* const kMissingStockAccounts =
    "لطفاً ابتدا حساب‌های موجودی کالا و بهای تمام‌شده "
    "را "
    "در تنظیمات مشخص کنید.";
const char* const kMissingVatAccount =
    "لطفاً ابتدا حساب مالیات بر ارزش افزوده را در تنظیمات مشخص کنید.";
const char* const kNoTreasuryAccount = "ابتدا یک صندوق یا حساب بانکی بسازید.";
const char* const kInvoiceBeyondLargestAmount =
    "مبلغ این فاکتور از بیشترین مبلغی که ثبت می‌شود "
    "بیشتر است.";

const std::vector<std::string> kInvoiceTypes{"sales", "purchase", "sales_return",
                                             "purchase_return"};
const std::vector<std::string> kInvoiceStatuses{"draft", "issued", "partially_paid", "paid",
                                                "cancelled"};

bool invoiceOneOf(const std::vector<std::string>& values, const std::string& value)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

bool isInvoiceReturnType(const std::string& type)
{
    return type == "sales_return" || type == "purchase_return";
}

// The permission depends on the side of the trade, so a handler must know the invoice's type
// before it can check the caller's right.
std::string invoiceWritePermission(const std::string& type)
{
    return type == "purchase" || type == "purchase_return" ? "purchases.manage" : "invoices.manage";
}

// Looks only among the active business's invoices, and gives null both for an id that cannot be
// read and for one that is not there. The pointer leads into the stored map: changes made through
// it are kept at once, and it is dead once the invoice is erased.
InvoiceRecord* invoiceOfCall(Call& call, std::size_t group = 1)
{
    const auto id = parseId(call.param(group));
    if (!id)
        return nullptr;
    auto& invoices = call.business->invoicing.invoices;
    const auto found = invoices.find(*id);
    return found == invoices.end() ? nullptr : &found->second;
}

Reply invoiceReply(Call& call, const InvoiceRecord& invoice, int status = 200)
{
    return {status, Json{{"data", invoiceJson(*call.business, invoice, call.store.now(),
                                              hasPermission(call, "invoices.cancel"))}}};
}

// Writes up to three decimals and drops the idle zeros: 2.5 goes from "2.500" to "2.5", and 3 from
// "3.000" through "3." to "3". The point stops the first loop, so 100 keeps its own zeros.
std::string invoiceNumberText(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    std::string out = text;
    while (out.back() == '0')
        out.pop_back();
    if (out.back() == '.')
        out.pop_back();
    return out;
}

// Whole quantities go out as integers, 3 and not 3.0; others stay as they are, such as 2.5. The
// 1e15 bound keeps the cast within what std::int64_t can hold.
Json invoiceQuantityJson(double value)
{
    if (std::floor(value) == value && std::fabs(value) < 1e15)
        return static_cast<std::int64_t>(value);
    return value;
}

// An inactive account gives null just like an unknown one, so callers need no test of their own.
const TreasuryAccount* invoiceTreasuryAccount(const Business& business, std::int64_t id)
{
    for (const TreasuryAccount& account : business.setup.treasuryAccounts)
        if (account.id == id && account.active)
            return &account;
    return nullptr;
}

// Money settled without naming an account goes to the first cash box, else the first account.
const TreasuryAccount* invoiceDefaultTreasuryAccount(const Business& business)
{
    // Holds the fallback while the search for a cash box goes on: with a bank account listed
    // before a cash box, the cash box still wins. The result is null only when no account is
    // active.
    const TreasuryAccount* first = nullptr;
    for (const TreasuryAccount& account : business.setup.treasuryAccounts) {
        if (!account.active)
            continue;
        if (account.type == "cash")
            return &account;
        if (!first)
            first = &account;
    }
    return first;
}

// ---- Reading a create or update body ----

void readInvoiceLine(Call& call, const Json& value, std::size_t index, InvoiceRecord& invoice,
                     FieldErrors& errors)
{
    const std::string at = "lines." + std::to_string(index) + ".";
    // The reads below use `value(key, default)`, which throws on JSON that is not an object, so
    // anything else has to be turned away first.
    if (!value.is_object()) {
        errors.add("lines." + std::to_string(index), "ردیف فاکتور باید یک شیء باشد.");
        return;
    }
    InvoiceLineRecord line;
    const auto productId = value.contains("product_id") ? wholeNumber(value["product_id"])
                                                        : std::optional<std::int64_t>();
    if (!productId) {
        errors.add(at + "product_id", "کالای این ردیف را انتخاب کنید.");
        return;
    }
    line.productId = *productId;
    // This has to come before the other checks: the rules for side costs and new sale prices read
    // line.itemType, which nothing else in this function sets.
    if (!describeLine(*call.business, line)) {
        errors.add(at + "product_id", "کالای این ردیف پیدا نشد.");
        return;
    }

    // A missing quantity becomes null, which is not a number, and is refused like a text.
    // Fractions are accepted; zero and anything above 1e9 are not.
    const Json quantity = value.value("quantity", Json());
    if (!quantity.is_number())
        errors.add(at + "quantity", "مقدار این ردیف باید عدد باشد.");
    else if (quantity.get<double>() <= 0 || quantity.get<double>() > 1e9)
        errors.add(at + "quantity", "مقدار باید بیشتر از صفر باشد.");
    else
        line.quantity = quantity.get<double>();

    const auto unitPrice = wholeNumber(value.value("unit_price", Json()));
    if (!unitPrice || *unitPrice < 0)
        errors.add(at + "unit_price", "قیمت واحد باید عددی صحیح و نامنفی باشد.");
    else
        line.unitPrice = *unitPrice;

    // Only the field that the type calls for is read: with "percent" a sent `discount` is ignored,
    // and with "amount" or no type a sent `discount_percent` is. Leaving that field out means a
    // discount of 0.
    const Json discountType = value.value("discount_type", Json());
    if (discountType == "percent") {
        line.percentDiscount = true;
        const Json percent = value.value("discount_percent", Json(0));
        if (!percent.is_number() || percent.get<double>() < 0 || percent.get<double>() > 100)
            errors.add(at + "discount_percent", "درصد تخفیف باید بین ۰ و ۱۰۰ باشد.");
        else
            line.discountPercent = percent.get<double>();
    } else if (discountType.is_null() || discountType == "amount") {
        const auto discount = wholeNumber(value.value("discount", Json(0)));
        if (!discount || *discount < 0)
            errors.add(at + "discount", "تخفیف ردیف باید عددی صحیح و نامنفی باشد.");
        else
            line.discountAsked = *discount;
    } else {
        errors.add(at + "discount_type", "نوع تخفیف باید «مبلغ» یا «درصد» باشد.");
    }

    bool wrongNote = false;
    // A note of blanks alone is kept as no note, and the limit of 500 is measured after trimming.
    if (auto note = textField(value, "note", &wrongNote); note && !trimmed(*note).empty())
        line.note = trimmed(*note);
    if (wrongNote || (line.note && characterCount(*line.note) > 500))
        errors.add(at + "note", "توضیح ردیف باید متنی تا ۵۰۰ نویسه باشد.");

    bool wrongSideCost = false;
    line.isSideCost = boolField(value, "is_side_cost", &wrongSideCost).value_or(false);
    // A side cost needs both a purchase invoice and a service on the line; false is accepted on
    // any line.
    if (wrongSideCost ||
        (line.isSideCost && (invoice.type != "purchase" || line.itemType != "service")))
        errors.add(
            at + "is_side_cost",
            "هزینه‌ی جانبی فقط با یک خدمت در فاکتور خرید "
            "ثبت "
            "می‌شود.");

    // The price is only stored on the line here. The product's own sale price changes when the
    // invoice is issued, or when an issued one is edited.
    if (value.contains("new_sale_price") && !value["new_sale_price"].is_null()) {
        const auto price = wholeNumber(value["new_sale_price"]);
        if (!price || *price < 0)
            errors.add(at + "new_sale_price", "قیمت فروش جدید باید عددی صحیح و نامنفی باشد.");
        else if (invoice.type != "purchase" || line.itemType != "goods")
            errors.add(at + "new_sale_price", "قیمت فروش جدید فقط برای کالا در فاکتور خرید ثبت "
                                              "می‌شود.");
        else
            line.newSalePrice = *price;
    }
    // A line with a bad field is still added. That does no harm, since the callers read into an
    // invoice of their own and drop it when there are errors.
    invoice.lines.push_back(std::move(line));
}

// A return of an original invoice: its products and no more than what is still returnable.
void checkReturnLines(const Business& business, const InvoiceRecord& original,
                      const InvoiceRecord& invoice, FieldErrors& errors)
{
    const auto figures = returnableOf(business, original, invoice.id);
    // Adds up what the lines ask for per product, so that a quantity split over several lines
    // cannot pass the limit piece by piece.
    std::map<std::int64_t, double> asked;
    for (std::size_t i = 0; i < invoice.lines.size(); ++i) {
        const InvoiceLineRecord& line = invoice.lines[i];
        const auto found = std::find_if(figures.begin(), figures.end(), [&](const auto& f) {
            return f.productId == line.productId;
        });
        const std::string at = "lines." + std::to_string(i);
        if (found == figures.end()) {
            errors.add(at + ".product_id", "این کالا در فاکتور اصلی نیست.");
            continue;
        }
        asked[line.productId] += line.quantity;
        const double remaining = found->quantity - found->returned;
        // With 10 sold and 4 returned, 6 remain: lines of 4 and 3 pass at 4 and fail at 7, and the
        // error goes to the second line. The small margin keeps rounding in fractional quantities
        // from refusing an exact return.
        if (asked[line.productId] > remaining + 1e-9)
            errors.add(at + ".quantity", "حداکثر مقدار قابل برگشت این کالا " +
                                             invoiceNumberText(std::max(remaining, 0.0)) + " است.");
    }
}

// A text that may be left empty: trimmed, empty or absent as none; `invalid` when it is no text
// or longer than `maxChars`.
void readOptionalText(const Json& body, const char* key, std::size_t maxChars,
                      std::optional<std::string>& target, FieldErrors& errors, const char* invalid)
{
    bool wrongType = false;
    const auto text = textField(body, key, &wrongType);
    // The old text is cleared before the new one is judged, so sending an empty text removes it. A
    // caller that wants to keep the old text must skip the call when the key is absent, as
    // readInvoiceBody does on an update.
    target.reset();
    if (text && !trimmed(*text).empty())
        target = trimmed(*text);
    if (wrongType || (target && characterCount(*target) > maxChars))
        errors.add(key, invalid);
}

// Fills `invoice` from a create (`creating`) or update body. An update keeps what it leaves
// out, except the invoice discount, whose keys are sent only when there is one.
void readInvoiceBody(Call& call, InvoiceRecord& invoice, bool creating, FieldErrors& errors)
{
    const Json& body = call.body;
    const Business& business = *call.business;

    if (creating || body.contains("party_id")) {
        const auto partyId = wholeNumber(body.value("party_id", Json()));
        // A party that has been made inactive is refused for new use, but an invoice that already
        // names it can still be saved with it.
        const PartyRecord* party = partyId ? findParty(business, *partyId) : nullptr;
        if (!partyId)
            errors.add("party_id", invoice.type == "sales" || invoice.type == "sales_return"
                                       ? "مشتری را انتخاب کنید."
                                       : "تأمین‌کننده را انتخاب کنید.");
        else if (!party)
            errors.add("party_id", "طرف‌حساب پیدا نشد.");
        else if (!party->active && party->id != invoice.partyId)
            errors.add("party_id", "این طرف‌حساب غیرفعال است.");
        else
            invoice.partyId = *partyId;
    }

    if (creating || body.contains("date")) {
        bool wrongDate = false;
        const auto text = textField(body, "date", &wrongDate);
        const auto date = text ? parseDay(*text) : std::nullopt;
        if (!date)
            errors.add("date", "تاریخ فاکتور معتبر نیست.");
        else
            invoice.date = *date;
    }

    if (creating || body.contains("due_date")) {
        // The due date is compared with invoice.date, so the date has to be read before this. The
        // same day is allowed. When the key is sent without a date, the due date is removed.
        invoice.dueDate.reset();
        bool wrongDue = false;
        if (const auto text = textField(body, "due_date", &wrongDue)) {
            const auto due = parseDay(*text);
            if (!due)
                errors.add("due_date", "تاریخ سررسید معتبر نیست.");
            else if (*due < invoice.date)
                errors.add("due_date",
                           "سررسید نمی‌تواند پیش از تاریخ فاکتور "
                           "باشد.");
            else
                invoice.dueDate = due;
        } else if (wrongDue) {
            errors.add("due_date", "تاریخ سررسید معتبر نیست.");
        }
    }

    // Lines are replaced as a whole, not merged: an update that sends one line leaves the invoice
    // with that one line, and one that leaves the key out keeps them all.
    if (creating || body.contains("lines")) {
        const Json lines = body.value("lines", Json());
        invoice.lines.clear();
        if (!lines.is_array() || lines.empty()) {
            errors.add("lines", "حداقل یک قلم کالا یا خدمت به فاکتور اضافه کنید.");
        } else {
            for (std::size_t i = 0; i < lines.size(); ++i)
                readInvoiceLine(call, lines[i], i, invoice, errors);
        }
    }

    const Json discountType = body.value("invoice_discount_type", Json());
    // All three fields are cleared together, so that changing from a percentage to an amount
    // leaves no old percentage behind.
    invoice.invoiceDiscountType.reset();
    invoice.invoiceDiscountPercent.reset();
    invoice.invoiceDiscountAmount = 0;
    if (discountType == "percent") {
        const Json percent = body.value("invoice_discount_percent", Json(0));
        if (!percent.is_number() || percent.get<double>() < 0 || percent.get<double>() > 100)
            errors.add("invoice_discount_percent", "درصد تخفیف فاکتور باید بین ۰ و ۱۰۰ باشد.");
        invoice.invoiceDiscountType = "percent";
        invoice.invoiceDiscountPercent = percent.is_number() ? percent.get<double>() : 0;
    } else if (discountType == "amount") {
        const auto amount = wholeNumber(body.value("invoice_discount_amount", Json(0)));
        if (!amount || *amount < 0)
            errors.add("invoice_discount_amount", "تخفیف فاکتور باید عددی صحیح و نامنفی باشد.");
        invoice.invoiceDiscountType = "amount";
        invoice.invoiceDiscountAmount = amount.value_or(0);
    } else if (!discountType.is_null()) {
        errors.add("invoice_discount_type", "نوع تخفیف فاکتور باید «مبلغ» یا «درصد» باشد.");
    }

    if (creating || body.contains("note"))
        readOptionalText(body, "note", 1000, invoice.note, errors,
                         "یادداشت فاکتور باید متنی تا ۱۰۰۰ نویسه باشد.");
    // Without the key the value stays: the stored one on an update, and on a create the business's
    // setting, which createInvoice puts in beforehand.
    bool wrongShowTax = false;
    if (const auto showTax = boolField(body, "show_tax", &wrongShowTax))
        invoice.showTax = *showTax;
    if (wrongShowTax)
        errors.add("show_tax", "مقدار «نمایش مالیات» باید درست یا نادرست باشد.");
    if (creating || body.contains("vendor_invoice_number"))
        readOptionalText(body, "vendor_invoice_number", 50, invoice.vendorInvoiceNumber, errors,
                         "شماره‌ی فاکتور فروشنده باید متنی تا ۵۰ "
                         "نویسه "
                         "باشد.");
    bool wrongVat = false;
    if (const auto applyVat = boolField(body, "apply_vat", &wrongVat))
        invoice.applyVat = *applyVat;
    if (wrongVat)
        errors.add("apply_vat", "مقدار «مالیات بر ارزش افزوده» باید درست یا نادرست باشد.");

    // This runs only when the rest was read without errors, since it compares the party and lines
    // just filled in. On an update it runs even if neither was sent, because the original may have
    // changed in the meantime.
    if (invoice.originalInvoiceId && errors.empty()) {
        const auto original = business.invoicing.invoices.find(*invoice.originalInvoiceId);
        if (original == business.invoicing.invoices.end()) {
            errors.add("original_invoice_id", "فاکتور اصلی این برگشتی دیگر وجود ندارد.");
            return;
        }
        if (original->second.partyId != invoice.partyId)
            errors.add(
                "party_id",
                "طرف‌حساب برگشتی باید همان طرف‌حساب فاکتور "
                "اصلی "
                "باشد.");
        checkReturnLines(business, original->second, invoice, errors);
    }
}

// ---- Settlement at issue ----

std::optional<std::int64_t> invoiceSettlementAccount(const Business& business, const Json& body,
                                                     const std::string& key, FieldErrors& errors)
{
    // A missing or null account falls back to the default one. An account that is named but
    // unknown or inactive is refused instead, so money never lands silently in a different place
    // from the one asked for.
    if (!body.contains(key) || body[key].is_null()) {
        if (const TreasuryAccount* fallback = invoiceDefaultTreasuryAccount(business))
            return fallback->id;
        errors.add(key, kNoTreasuryAccount);
        return std::nullopt;
    }
    const auto id = wholeNumber(body[key]);
    if (!id || !invoiceTreasuryAccount(business, *id)) {
        errors.add(key,
                   "صندوق یا حساب بانکی انتخاب‌شده پیدا نشد یا "
                   "غیرفعال "
                   "است.");
        return std::nullopt;
    }
    return id;
}

// Reads how an invoice is settled at issue, in one of three forms: a `payments` list, a
// `paid_amount`, or `paid_in_cash` for the whole total. The first that is present wins and the
// others are ignored; with none, the invoice stays unpaid. It needs the final invoice.total,
// stores nothing itself, and leaves the ids to issueDraft. The rows count only when `errors` is
// empty.
std::vector<InvoicePaymentRecord> readSettlement(Call& call, const InvoiceRecord& invoice,
                                                 FieldErrors& errors)
{
    const Json& body = call.body;
    const Business& business = *call.business;
    std::vector<InvoicePaymentRecord> rows;
    // The money is dated with the invoice's date, which may differ from the day of issue.
    const auto treasuryRow = [&](std::int64_t amount, std::int64_t account) {
        InvoicePaymentRecord row;
        row.kind = "payment";
        row.amount = amount;
        row.date = invoice.date;
        row.treasuryAccountId = account;
        row.description = "تسویه هنگام صدور";
        return row;
    };

    // An empty list counts as no list, so `paid_amount` or `paid_in_cash` can still apply beside
    // it.
    if (body.contains("payments") && !(body["payments"].is_array() && body["payments"].empty())) {
        const Json& payments = body["payments"];
        if (!payments.is_array()) {
            errors.add("payments", "ردیف‌های تسویه باید فهرست باشند.");
            return rows;
        }
        for (std::size_t i = 0; i < payments.size(); ++i) {
            const std::string at = "payments." + std::to_string(i);
            const Json& row = payments[i];
            if (!row.is_object()) {
                errors.add(at, "ردیف تسویه باید یک شیء باشد.");
                continue;
            }
            const auto amount = wholeNumber(row.value("amount", Json()));
            if (!amount || *amount <= 0) {
                errors.add(at + ".amount", "مبلغ هر ردیف تسویه باید بیشتر از صفر باشد.");
                // A bad row is passed over and the rest are still read, so one reply can name the
                // faults of several rows.
                continue;
            }
            const Json type = row.value("type", Json());
            if (type == "treasury") {
                if (const auto account =
                        invoiceSettlementAccount(business, row, "treasury_account_id", errors))
                    rows.push_back(treasuryRow(*amount, *account));
            } else if (type == "cheque") {
                ChequeRecord cheque;
                cheque.number = trimmed(textField(row, "cheque_number").value_or(""));
                cheque.bankName = trimmed(textField(row, "bank_name").value_or(""));
                const auto due = parseDay(textField(row, "due_date").value_or(""));
                const std::string sayad =
                    latinDigits(trimmed(textField(row, "sayad_id").value_or("")));
                if (cheque.number.empty())
                    errors.add(at + ".cheque_number",
                               "شماره‌ی چک را وارد کنید.");
                if (cheque.bankName.empty())
                    errors.add(at + ".bank_name", "نام بانک را وارد کنید.");
                if (!due)
                    errors.add(at + ".due_date", "سررسید چک معتبر نیست.");
                // The id is optional, but must be 16 digits when given. It went through
                // latinDigits above, because the pattern accepts only 0 to 9.
                if (!sayad.empty() && !std::regex_match(sayad, std::regex("^[0-9]{16}$")))
                    errors.add(at + ".sayad_id",
                               "شناسه‌ی صیادی باید ۱۶ رقم باشد.");
                // Only a missing number, bank or due date leaves the cheque out of the rows. A bad
                // sayad_id keeps it there, but its error stops the issue all the same.
                if (cheque.number.empty() || cheque.bankName.empty() || !due)
                    continue;
                cheque.dueDate = *due;
                if (!sayad.empty())
                    cheque.sayadId = sayad;
                InvoicePaymentRecord entry;
                entry.kind = "cheque";
                entry.amount = *amount;
                entry.date = invoice.date;
                entry.description = "چک هنگام صدور";
                entry.cheque = cheque;
                rows.push_back(entry);
            } else {
                errors.add(at + ".type", "نوع ردیف تسویه باید «صندوق/بانک» یا «چک» باشد.");
            }
        }
    } else if (body.contains("paid_amount") && !body["paid_amount"].is_null()) {
        // More than zero and no more than the total: for an invoice of 1000, 1000 pays it in full
        // and 1001 is refused.
        const auto amount = wholeNumber(body["paid_amount"]);
        if (!amount || *amount <= 0 || *amount > invoice.total) {
            errors.add("paid_amount",
                       "مبلغ پرداخت فوری باید بیشتر از صفر و حداکثر برابر مبلغ فاکتور باشد.");
        } else if (const auto account =
                       invoiceSettlementAccount(business, body, "treasury_account_id", errors)) {
            rows.push_back(treasuryRow(*amount, *account));
        }
    } else if (body.value("paid_in_cash", Json(false)) == true && invoice.total > 0) {
        // An invoice with a total of zero never gets here, so it needs no account and gets no row
        // of zero.
        if (const auto account =
                invoiceSettlementAccount(business, body, "treasury_account_id", errors))
            rows.push_back(treasuryRow(invoice.total, *account));
    }

    // Paying less than the total is fine and leaves the rest open. For a total of 1000, rows of
    // 600 and 300 leave 100 to pay, while 600 and 500 make 1100 and are refused.
    std::int64_t sum = 0;
    for (const InvoicePaymentRecord& row : rows)
        sum += row.amount;
    if (sum > invoice.total)
        errors.add(
            "payments",
            "جمع ردیف‌های تسویه از مبلغ فاکتور بیشتر است.");
    return rows;
}

// Finds the first account an invoice cannot do without: the two of its side of the trade, then the
// stock accounts if any line is goods, then the tax account if there is tax. Services without tax
// can therefore be issued while the last two groups are still unset.
std::optional<std::string> missingInvoiceAccounts(const Business& business,
                                                  const InvoiceRecord& invoice)
{
    const InvoicingSettingsRecord& settings = business.invoicing.settings;
    const bool selling = invoice.type == "sales" || invoice.type == "sales_return";
    if (selling && (!settings.salesReceivableAccountId || !settings.salesRevenueAccountId))
        return kMissingDefaultAccounts;
    if (!selling && (!settings.purchasePayableAccountId || !settings.purchaseExpenseAccountId))
        return kMissingPurchaseAccounts;
    const bool goods = std::any_of(invoice.lines.begin(), invoice.lines.end(),
                                   [](const auto& line) { return line.itemType == "goods"; });
    if (goods && (!settings.inventoryAccountId || !settings.cogsAccountId))
        return kMissingStockAccounts;
    // Sales and their returns need the account for tax payable, purchases and their returns the
    // one for input tax.
    if (invoice.taxTotal != 0 &&
        !(selling ? settings.vatPayableAccountId : settings.inputVatAccountId))
        return kMissingVatAccount;
    return std::nullopt;
}

// Removes the credits that pair this invoice with its counterparts, on both sides.
void dropInvoiceCredits(Business& business, InvoiceRecord& invoice)
{
    // The other invoices' ids are gathered before the credits are erased, as nothing else here
    // tells which invoices to visit. The set visits each one once, however many credits they
    // share.
    std::set<std::int64_t> counterparts;
    auto& payments = invoice.payments;
    for (const InvoicePaymentRecord& payment : payments)
        if (payment.kind == "credit" && payment.counterpartInvoiceId)
            counterparts.insert(*payment.counterpartInvoiceId);
    payments.erase(std::remove_if(payments.begin(), payments.end(),
                                  [](const auto& p) { return p.kind == "credit"; }),
                   payments.end());
    for (const std::int64_t id : counterparts) {
        const auto other = business.invoicing.invoices.find(id);
        if (other == business.invoicing.invoices.end())
            continue;
        auto& theirs = other->second.payments;
        theirs.erase(std::remove_if(theirs.begin(), theirs.end(),
                                    [&](const auto& p) {
                                        // Removes only the credits that point back to this
                                        // invoice; those the other one has from further returns
                                        // stay.
                                        return p.kind == "credit" &&
                                               p.counterpartInvoiceId == invoice.id;
                                    }),
                     theirs.end());
        // Without its credit the other invoice may be open again, so its status is worked out
        // anew. This invoice's own status is left alone, since the callers cancel or erase it.
        refreshPaymentStatus(other->second);
    }
}

// ---- Handlers ----

Reply listInvoices(Call& call)
{
    const httplib::Request& request = call.request;
    FieldErrors errors;
    std::optional<std::string> type, status;
    if (request.has_param("type")) {
        type = request.get_param_value("type");
        if (!invoiceOneOf(kInvoiceTypes, *type))
            errors.add("type", "نوع فاکتور معتبر نیست.");
    }
    if (request.has_param("status")) {
        status = request.get_param_value("status");
        if (!invoiceOneOf(kInvoiceStatuses, *status))
            errors.add("status", "وضعیت فاکتور معتبر نیست.");
    }
    bool overdueOnly = false;
    if (request.has_param("overdue")) {
        const std::string overdue = request.get_param_value("overdue");
        if (overdue != "0" && overdue != "1")
            errors.add("overdue", "مقدار «سررسید گذشته» باید ۰ یا ۱ باشد.");
        overdueOnly = overdue == "1";
    }
    std::optional<std::int64_t> partyId;
    if (request.has_param("party_id")) {
        partyId = parseId(request.get_param_value("party_id"));
        if (!partyId)
            errors.add("party_id", "طرف‌حساب معتبر نیست.");
    }
    std::optional<Day> from, to;
    // Reads both ends of the date range with the same code, each into its own variable through the
    // pointer.
    for (const auto& [key, target] : {std::pair{"from", &from}, std::pair{"to", &to}}) {
        if (!request.has_param(key))
            continue;
        *target = parseDay(request.get_param_value(key));
        if (!*target)
            errors.add(key, "تاریخ باید به شکل YYYY-MM-DD باشد.");
    }
    const auto page = pageParam(request);
    if (!page)
        errors.add("page", "شماره‌ی صفحه معتبر نیست.");
    // The filters are all read before replying, so one answer names every bad one, and no search
    // runs on half a filter.
    if (!errors.empty())
        return errors.reply();

    const std::string query = foldForSearch(trimmed(request.get_param_value("q")));
    const Day day = today(call.store);
    std::vector<const InvoiceRecord*> matches;
    for (const auto& [id, invoice] : call.business->invoicing.invoices) {
        // The filters narrow each other down, and both date limits include their own day.
        if ((type && invoice.type != *type) || (status && invoice.status != *status) ||
            (partyId && invoice.partyId != *partyId) || (from && invoice.date < *from) ||
            (to && invoice.date > *to) || (overdueOnly && !daysOverdue(invoice, day)))
            continue;
        if (!query.empty()) {
            const PartyRecord* party = findParty(*call.business, invoice.partyId);
            // The line breaks keep number, party and vendor number apart, so that the end of one
            // and the start of the next do not join into a false match.
            const std::string haystack =
                foldForSearch(invoice.number.value_or("") + '\n' + (party ? party->name : "") +
                              '\n' + invoice.vendorInvoiceNumber.value_or(""));
            if (haystack.find(query) == std::string::npos)
                continue;
        }
        matches.push_back(&invoice);
    }
    // Newest first.
    std::sort(matches.begin(), matches.end(), [](const auto* a, const auto* b) {
        // Invoices of the same date are ordered by id, highest first. Without this they could
        // change places between two requests and show up on two pages or on none.
        return a->date != b->date ? a->date > b->date : a->id > b->id;
    });
    // Only the page's invoices are written out: each carries its lines, payments and cheques.
    const bool mayCancel = hasPermission(call, "invoices.cancel");
    return pageReply(
        static_cast<std::int64_t>(matches.size()), *page, kInvoicePageSize, [&](std::size_t i) {
            return invoiceJson(*call.business, *matches[i], call.store.now(), mayCancel);
        });
}

Reply showInvoice(Call& call)
{
    const InvoiceRecord* invoice = invoiceOfCall(call);
    return invoice ? invoiceReply(call, *invoice) : notFound(kInvoiceNotFound);
}

Reply createInvoice(Call& call)
{
    InvoicingData& data = call.business->invoicing;
    InvoiceRecord invoice;
    FieldErrors errors;
    bool wrongType = false;
    // A body without a type makes a sales invoice.
    invoice.type = textField(call.body, "type", &wrongType).value_or("sales");
    if (wrongType || !invoiceOneOf(kInvoiceTypes, invoice.type)) {
        errors.add("type", "نوع فاکتور معتبر نیست.");
        return errors.reply();
    }
    // The right can be checked only now, because the type decides which permission is needed.
    if (!hasPermission(call, invoiceWritePermission(invoice.type)))
        return forbidden();
    // The business's setting goes in first, so that a `show_tax` in the body can still override
    // it.
    invoice.showTax = data.settings.showTaxOnInvoice;

    // The original is settled before the body is read, since readInvoiceBody compares party and
    // lines with it. It must be issued and of the matching type: a sales_return refers to a sales
    // invoice, a purchase_return to a purchase.
    if (call.body.contains("original_invoice_id") && !call.body["original_invoice_id"].is_null()) {
        const auto originalId = wholeNumber(call.body["original_invoice_id"]);
        const auto found = originalId ? data.invoices.find(*originalId) : data.invoices.end();
        const std::string returnedType = invoice.type == "sales_return" ? "sales" : "purchase";
        if (!isInvoiceReturnType(invoice.type))
            errors.add("original_invoice_id",
                       "فقط برگشتی به فاکتور اصلی اشاره می‌کند.");
        else if (found == data.invoices.end() || found->second.type != returnedType)
            errors.add("original_invoice_id", "فاکتور اصلی پیدا نشد.");
        else if (!isIssuedStatus(found->second.status))
            errors.add("original_invoice_id", "فاکتور اصلی باید صادر شده و باطل نشده باشد.");
        else
            invoice.originalInvoiceId = *originalId;
        // Returns at once, without reading the lines: which quantities may be returned cannot be
        // judged without a valid original.
        if (!errors.empty())
            return errors.reply();
    }

    readInvoiceBody(call, invoice, true, errors);
    // Totals are worked out only for a body without errors; a false result means that they go
    // beyond the largest amount that can be stored.
    if (errors.empty() && !computeTotals(*call.business, invoice))
        errors.add("lines", kInvoiceBeyondLargestAmount);
    if (!errors.empty())
        return errors.reply();
    // Ids are taken once nothing can be refused any more, so a failed create uses up none.
    invoice.id = data.nextInvoiceId++;
    for (InvoiceLineRecord& line : invoice.lines)
        line.id = data.nextLineId++;
    noteInvoiceProducts(*call.business, invoice);
    // std::move is only a cast, so invoice.id can still be read for the key; the contents go when
    // the assignment runs. From here on `stored` must be used, not `invoice`.
    const InvoiceRecord& stored = data.invoices[invoice.id] = std::move(invoice);
    return invoiceReply(call, stored, 201);
}

Reply updateInvoice(Call& call)
{
    InvoiceRecord* invoice = invoiceOfCall(call);
    if (!invoice)
        return notFound(kInvoiceNotFound);
    if (!hasPermission(call, invoiceWritePermission(invoice->type)))
        return forbidden();
    Business& business = *call.business;
    // One moment serves both the test whether editing is still allowed and the time written on the
    // revision.
    const Instant now = call.store.now();
    if (const auto blocked = editBlockedReason(business, *invoice, now))
        return message(422, *blocked);

    // The edit is made on a copy. The stored invoice stays as it was until the end, both for a
    // refusal and for comparing old with new.
    InvoiceRecord edited = *invoice;
    FieldErrors errors;
    readInvoiceBody(call, edited, false, errors);
    // Line ids are counted in a local variable and written back only after the last check, so a
    // refused edit uses up none. An accepted edit gives new ids to all lines, the unchanged ones
    // too.
    std::int64_t nextLineId = business.invoicing.nextLineId;
    for (InvoiceLineRecord& line : edited.lines)
        line.id = nextLineId++;
    if (!computeTotals(business, edited) && errors.empty())
        errors.add("lines", kInvoiceBeyondLargestAmount);
    const bool issued = isIssuedStatus(invoice->status);
    if (issued && errors.empty()) {
        // Once money has been recorded the invoice keeps its party, because that money came from
        // or went to them. Credits from returns do not count as such payments.
        const bool paid = std::any_of(invoice->payments.begin(), invoice->payments.end(),
                                      [](const auto& p) { return p.kind != "credit"; });
        if (edited.partyId != invoice->partyId && paid)
            errors.add("party_id",
                       "طرف‌حساب فاکتوری که پرداخت دارد عوض "
                       "نمی‌شود.");
        // The new total may not fall below what is settled: with 400 settled, a new total of 400
        // passes and 350 is refused.
        if (edited.total < settledAmount(*invoice))
            errors.add("lines",
                       "مبلغ فاکتور از پرداخت‌های ثبت‌شده‌ی آن "
                       "کمتر "
                       "می‌شود.");
    }
    if (!errors.empty())
        return errors.reply();
    if (issued) {
        // Both versions are handed over, because the stored one has already moved stock that the
        // edit will give back. Nothing has been changed yet, so a shortage can still be refused.
        if (const auto shortage = stockShortage(business, invoice, edited))
            return message(422, *shortage);
    }

    business.invoicing.nextLineId = nextLineId;
    // The old products are released and the new ones noted as a pair, drafts included; leaving out
    // either half would make the record of products in use wrong.
    forgetInvoiceProducts(business, *invoice);
    noteInvoiceProducts(business, edited);
    if (issued) {
        const Day day = today(call.store);
        // The old movement is undone in full and the new one made, both dated today. A sale of 5
        // changed to 3 brings back 5 and takes out 3, so stock ends 2 higher.
        moveInvoiceStock(business, *invoice, true, day);
        moveInvoiceStock(business, edited, false, day);
        // The invoice's earlier purchase records have to go before the new ones are written, or
        // its lines would be counted twice.
        forgetInvoicePurchases(business, edited.id);
        recordInvoicePurchases(business, edited);
        for (const InvoiceLineRecord& line : edited.lines)
            if (line.newSalePrice)
                if (CatalogProduct* product = business.catalog.product(line.productId))
                    product->salePrice = *line.newSalePrice;
        InvoiceRevisionRecord revision;
        revision.id = business.invoicing.nextRevisionId++;
        revision.createdAt = now;
        revision.userId = call.user->id;
        revision.kind = "edit";
        // `*invoice` still holds the old version here, as it is overwritten only after this block.
        // Moving that assignment up would make both snapshots the same.
        revision.before = invoiceSnapshot(business, *invoice);
        revision.after = invoiceSnapshot(business, edited);
        edited.revisions.push_back(std::move(revision));
        refreshPaymentStatus(edited);
    }
    *invoice = std::move(edited);
    return invoiceReply(call, *invoice);
}

Reply issueInvoice(Call& call)
{
    InvoiceRecord* invoice = invoiceOfCall(call);
    if (!invoice)
        return notFound(kInvoiceNotFound);
    if (!hasPermission(call, invoiceWritePermission(invoice->type)))
        return forbidden();
    Business& business = *call.business;
    if (invoice->status != "draft")
        return message(422, invoice->status == "cancelled"
                                ? "فاکتور باطل‌شده صادر نمی‌شود."
                                : "این فاکتور قبلاً صادر شده است.");
    // Settings may have changed since the draft was saved.
    InvoiceRecord refreshed = *invoice;
    for (InvoiceLineRecord& line : refreshed.lines)
        describeLine(business, line);
    // The totals are worked out on a copy, so one that comes out too large leaves the draft
    // untouched.
    if (!computeTotals(business, refreshed))
        return message(422, kInvoiceBeyondLargestAmount);
    *invoice = std::move(refreshed);
    if (invoice->lines.empty()) {
        FieldErrors errors;
        errors.add("lines", "حداقل یک قلم کالا یا خدمت به فاکتور اضافه کنید.");
        return errors.reply();
    }
    if (const auto missing = missingInvoiceAccounts(business, *invoice))
        return message(422, *missing);
    // The draft may have waited a while: its original may have been cancelled or erased since, or
    // other returns may have used up the quantity, so the checks made when it was saved are
    // repeated.
    if (invoice->originalInvoiceId) {
        const auto original = business.invoicing.invoices.find(*invoice->originalInvoiceId);
        if (original == business.invoicing.invoices.end() ||
            !isIssuedStatus(original->second.status))
            return message(422, "فاکتور اصلی این برگشتی دیگر معتبر نیست.");
        FieldErrors errors;
        checkReturnLines(business, original->second, *invoice, errors);
        if (!errors.empty())
            return errors.reply();
    }
    FieldErrors errors;
    // This has to follow computeTotals above, because the rows are measured against the invoice's
    // total.
    std::vector<InvoicePaymentRecord> settlement = readSettlement(call, *invoice, errors);
    if (!errors.empty())
        return errors.reply();
    // There is no earlier version to hand over, unlike in updateInvoice: a draft has moved no
    // stock yet.
    if (const auto shortage = stockShortage(business, nullptr, *invoice))
        return message(422, *shortage);

    issueDraft(business, *invoice, std::move(settlement), call.store.now());
    return invoiceReply(call, *invoice);
}

// The invoice a cancel or erase names, once the caller holds "invoices.cancel" and `blockedBy`
// finds nothing in the way; otherwise the refusal (404, 403 or 422 with the reason).
std::optional<Reply>
refuseInvoiceEnding(Call& call,
                    std::optional<std::string> (*blockedBy)(const Business&, const InvoiceRecord&),
                    InvoiceRecord*& invoice)
{
    invoice = invoiceOfCall(call);
    if (!invoice)
        return notFound(kInvoiceNotFound);
    if (!hasPermission(call, "invoices.cancel"))
        return forbidden();
    // The reason comes last, so a caller without the permission gets a 403 and does not learn what
    // stands in the way.
    if (const auto blocked = blockedBy(*call.business, *invoice))
        return message(422, *blocked);
    return std::nullopt;
}

Reply cancelInvoice(Call& call)
{
    InvoiceRecord* invoice = nullptr;
    if (auto refused = refuseInvoiceEnding(call, cancelBlockedReason, invoice))
        return *refused;
    bool wrongReason = false;
    auto reason = textField(call.body, "reason", &wrongReason);
    if (reason)
        reason = trimmed(*reason);
    if (wrongReason || (reason && characterCount(*reason) > 500)) {
        FieldErrors errors;
        errors.add("reason", "دلیل ابطال باید متنی تا ۵۰۰ نویسه باشد.");
        return errors.reply();
    }
    // A reason of blanks alone is stored as none.
    if (reason && reason->empty())
        reason.reset();
    cancelIssued(*call.business, *invoice, reason, call.store.now(), call.user->id);
    return invoiceReply(call, *invoice);
}

Reply eraseInvoice(Call& call)
{
    InvoiceRecord* invoice = nullptr;
    if (auto refused = refuseInvoiceEnding(call, eraseBlockedReason, invoice))
        return *refused;
    Business& business = *call.business;
    // The digits are turned to Latin ones first, so a number typed with a Persian keyboard matches
    // the stored text.
    const std::string typed =
        latinDigits(trimmed(textField(call.body, "confirm_number").value_or("")));
    if (typed != *invoice->number) {
        FieldErrors errors;
        errors.add(
            "confirm_number",
            "شماره‌ی واردشده با شماره‌ی فاکتور یکی نیست.");
        return errors.reply();
    }
    // Only an invoice that still counts as issued gives its stock back. For a cancelled one
    // cancelIssued has already done so, and a second time would count the goods twice.
    if (isIssuedStatus(invoice->status))
        moveInvoiceStock(business, *invoice, true, today(call.store));
    // The credits, purchases and products are cleared while the invoice still exists, since these
    // steps read it. Otherwise its counterparts would keep credits from an invoice that is gone.
    dropInvoiceCredits(business, *invoice);
    forgetInvoicePurchases(business, invoice->id);
    forgetInvoiceProducts(business, *invoice);
    // The last number is given again; an earlier one leaves a gap.
    auto& last = business.invoicing.lastNumbers[invoice->type];
    // With 1005 as the last number, erasing 1005 sets it to 1004 and the next invoice is 1005
    // again; erasing 1003 changes nothing. Each type has its own counter.
    if (std::to_string(last) == *invoice->number)
        --last;
    business.invoicing.invoices.erase(invoice->id);
    return {200, Json{{"message", "فاکتور برای همیشه حذف شد."}}};
}

Reply deleteInvoice(Call& call)
{
    InvoiceRecord* invoice = invoiceOfCall(call);
    if (!invoice)
        return notFound(kInvoiceNotFound);
    if (!hasPermission(call, invoiceWritePermission(invoice->type)))
        return forbidden();
    // A draft has no number, no stock movement and no purchase records yet, so removing it needs
    // none of the steps in eraseInvoice.
    if (invoice->status != "draft")
        return message(
            422,
            "فقط پیش‌نویس حذف می‌شود؛ فاکتور صادرشده را باطل یا "
            "حذف "
            "کامل "
            "کنید.");
    // The products are read from the invoice, so they must be released before it is erased.
    forgetInvoiceProducts(*call.business, *invoice);
    call.business->invoicing.invoices.erase(invoice->id);
    return {200, Json{{"message", "پیش‌نویس حذف شد."}}};
}

Reply returnableLines(Call& call)
{
    const InvoiceRecord* invoice = invoiceOfCall(call);
    if (!invoice)
        return notFound(kInvoiceNotFound);
    // Only an issued sale or purchase can be returned, so a return cannot itself be returned.
    if ((invoice->type != "sales" && invoice->type != "purchase") ||
        !isIssuedStatus(invoice->status))
        return message(422, "از این فاکتور برگشتی ثبت نمی‌شود.");
    Json data = Json::array();
    // The remaining quantity never goes below zero, even if more is recorded as returned than was
    // sold.
    for (const ReturnableFigures& figure : returnableOf(*call.business, *invoice))
        data.push_back(Json{
            {"product_id", figure.productId},
            {"name", figure.name},
            {"unit", figure.unit ? Json(*figure.unit) : Json(nullptr)},
            {"quantity", invoiceQuantityJson(figure.quantity)},
            {"returned", invoiceQuantityJson(figure.returned)},
            {"remaining", invoiceQuantityJson(std::max(figure.quantity - figure.returned, 0.0))},
            {"unit_price", figure.unitPrice}});
    return {200, Json{{"data", data}}};
}

Reply removeInvoicePayment(Call& call)
{
    InvoiceRecord* invoice = invoiceOfCall(call);
    if (!invoice)
        return notFound(kInvoiceNotFound);
    if (!hasPermission(call, "treasury.manage"))
        return forbidden();
    // Group 2 is the payment's id in the path, after the invoice's id in group 1. An id that
    // cannot be read matches no payment and ends in the 404 below.
    const auto paymentId = parseId(call.param(2));
    auto& payments = invoice->payments;
    const auto found = std::find_if(payments.begin(), payments.end(),
                                    [&](const auto& p) { return paymentId && p.id == *paymentId; });
    if (found == payments.end())
        return notFound("پرداخت پیدا نشد.");
    // A credit has a twin on the other invoice. Removing one side here would leave the two out of
    // step, so it goes only through dropInvoiceCredits, when one of them is cancelled or erased.
    if (found->kind == "credit")
        return message(
            422,
            "کسر از طریق برگشت حذف نمی‌شود؛ برگشتی را باطل "
            "کنید.");
    // A cheque can be taken off only while it is still "in_hand"; after that it has a history of
    // its own.
    if (found->cheque && found->cheque->status != "in_hand")
        return message(
            422,
            "چکی که به جریان افتاده از فاکتور جدا نمی‌شود.");
    // The id is read through `found`, which the erase on the next line makes invalid, so the order
    // matters.
    forgetInvoicePayment(*call.business, found->id);
    payments.erase(found);
    refreshPaymentStatus(*invoice);
    return invoiceReply(call, *invoice);
}

Reply listRevisions(Call& call)
{
    const InvoiceRecord* invoice = invoiceOfCall(call);
    if (!invoice)
        return notFound(kInvoiceNotFound);
    Json data = Json::array();
    // Revisions are added at the end, so reading backwards puts the newest first.
    for (auto revision = invoice->revisions.rbegin(); revision != invoice->revisions.rend();
         ++revision)
        data.push_back(Json{{"id", revision->id},
                            {"created_at", instantText(revision->createdAt)},
                            {"hub_user_id", revision->userId},
                            {"kind", revision->kind},
                            {"before", revision->before},
                            {"after", revision->after}});
    return {200, Json{{"data", data}}};
}

} // namespace

// Turns a draft into an issued invoice: it gives the number, adds the settlement rows, moves
// stock, applies prices and, for a return, pairs it with its original. It refuses nothing, so the
// caller must have checked accounts, stock, settlement and original first, as issueInvoice does.
// With `moveStock` false the stock movement is left out and all the rest is done.
void issueDraft(Business& business, InvoiceRecord& invoice,
                std::vector<InvoicePaymentRecord> settlement, Instant now, bool moveStock)
{
    InvoicingData& data = business.invoicing;
    auto& last = data.lastNumbers[invoice.type];
    if (last == 0 && invoice.type == "sales")
        last = 1000; // sales invoices are numbered from 1001
    invoice.number = std::to_string(++last);
    invoice.status = "issued";
    invoice.issuedAt = now;
    invoice.journalEntryId = invoiceEntryId(invoice.id);
    // Marks where the new rows will begin, so that recordIssueSettlement can tell them from
    // payments already on the invoice.
    const std::size_t earlierPayments = invoice.payments.size();
    for (InvoicePaymentRecord& row : settlement) {
        row.id = data.nextPaymentId++;
        if (row.cheque)
            row.cheque->id = data.nextChequeId++;
        invoice.payments.push_back(std::move(row));
    }
    recordIssueSettlement(business, invoice, earlierPayments);
    // Issuing moves the stock on the invoice's own date, while edits and cancellations move it on
    // the day they happen.
    if (moveStock)
        moveInvoiceStock(business, invoice, false, invoice.date);
    recordInvoicePurchases(business, invoice);
    // A new sale price reaches the catalog here and not when the draft is saved. If two lines name
    // the same product, the later one decides. timesSold grows by one for each line, not by its
    // quantity.
    for (const InvoiceLineRecord& line : invoice.lines) {
        CatalogProduct* product = business.catalog.product(line.productId);
        if (!product)
            continue;
        if (line.newSalePrice)
            product->salePrice = *line.newSalePrice;
        if (invoice.type == "sales")
            ++product->timesSold;
    }
    // The payments are all in place now. This has to come before the credit below, which is worked
    // out from what is still open.
    refreshPaymentStatus(invoice);

    // A return settles what is still open on its original first.
    if (invoice.originalInvoiceId) {
        // `at` throws if the original is gone, so the caller has to make sure that it is still
        // there.
        InvoiceRecord& original = data.invoices.at(*invoice.originalInvoiceId);
        // The credit is the smaller of the two open amounts, so neither invoice is settled beyond
        // its total. With 500 open on the return and 300 on the original it is 300: the original
        // is closed and the return keeps 200 to be paid out.
        const std::int64_t credit =
            std::min(outstandingAmount(invoice), outstandingAmount(original));
        if (credit > 0) {
            // Writes the credit twice, once on each invoice, each naming the other as its
            // counterpart. dropInvoiceCredits depends on this pair to undo both sides.
            for (auto [target, other] :
                 {std::pair{&invoice, &original}, std::pair{&original, &invoice}}) {
                InvoicePaymentRecord entry;
                entry.id = data.nextPaymentId++;
                entry.kind = "credit";
                entry.amount = credit;
                entry.date = invoice.date;
                entry.description = "کسر از طریق برگشت";
                entry.counterpartInvoiceId = other->id;
                target->payments.push_back(entry);
            }
            // Both have changed: the original for the first time here, and the return after its
            // status was worked out above.
            refreshPaymentStatus(original);
            refreshPaymentStatus(invoice);
        }
    }
}

// Cancels without removing: the invoice keeps its number, lines and recorded payments, while
// stock, credits and purchases are taken back. It makes no checks itself; cancelInvoice asks
// cancelBlockedReason first. With `moveStock` false the goods stay where they are.
void cancelIssued(Business& business, InvoiceRecord& invoice, std::optional<std::string> reason,
                  Instant now, std::int64_t userId, bool moveStock)
{
    InvoiceRevisionRecord revision;
    revision.id = business.invoicing.nextRevisionId++;
    revision.createdAt = now;
    revision.userId = userId;
    revision.kind = "cancel";
    // This snapshot must be taken before the credits go and the status changes, and the one for
    // `after` once all of that is done; otherwise the revision would not show what the
    // cancellation did.
    revision.before = invoiceSnapshot(business, invoice);
    if (moveStock)
        moveInvoiceStock(business, invoice, true, localDay(now));
    dropInvoiceCredits(business, invoice);
    forgetInvoicePurchases(business, invoice.id);
    invoice.status = "cancelled";
    invoice.cancelledAt = now;
    invoice.cancelReason = std::move(reason);
    revision.after = invoiceSnapshot(business, invoice);
    invoice.revisions.push_back(std::move(revision));
}

// Records one payment on an issued invoice. It returns nothing when that worked and the reason as
// a text when it did not; the checks all come first, so a refusal leaves the invoice unchanged and
// uses up no payment id.
std::optional<std::string> settleInvoice(Business& business, std::int64_t invoiceId,
                                         std::int64_t amount, std::int64_t treasuryAccountId,
                                         Day date, std::optional<std::string> instrument,
                                         std::optional<std::string> posRefNum)
{
    const auto found = business.invoicing.invoices.find(invoiceId);
    if (found == business.invoicing.invoices.end())
        return kInvoiceNotFound;
    InvoiceRecord& invoice = found->second;
    if (!isIssuedStatus(invoice.status))
        return "فقط فاکتور صادرشده تسویه می‌شود.";
    // Part payments are allowed up to what is still open: with 700 outstanding, 700 closes the
    // invoice and 701 is refused.
    if (amount <= 0 || amount > outstandingAmount(invoice))
        return "مبلغ باید بیشتر از صفر و حداکثر برابر مانده‌ی "
               "فاکتور "
               "باشد.";
    if (!invoiceTreasuryAccount(business, treasuryAccountId))
        return "صندوق یا حساب بانکی انتخاب‌شده پیدا نشد یا "
               "غیرفعال "
               "است.";
    InvoicePaymentRecord payment;
    payment.id = business.invoicing.nextPaymentId++;
    payment.amount = amount;
    payment.date = date;
    payment.treasuryAccountId = treasuryAccountId;
    // The wording follows the direction of the money: received for the types that isReceivableType
    // accepts, paid for the others.
    payment.description = isReceivableType(invoice.type) ? "دریافت" : "پرداخت";
    payment.instrument = std::move(instrument);
    payment.posRefNum = std::move(posRefNum);
    invoice.payments.push_back(std::move(payment));
    refreshPaymentStatus(invoice);
    return std::nullopt;
}

void addGeneralInvoicingRoutes(Routes& routes)
{
    // `one` is the path of a single invoice, whose id is group 1 for invoiceOfCall. The routes
    // below build on it, so a further group, as in the payments route, becomes number 2.
    const std::string one = addRecordRoutes(routes, "/api/invoices",
                                            {.list = listInvoices,
                                             .create = createInvoice,
                                             .show = showInvoice,
                                             .patch = updateInvoice,
                                             .remove = deleteInvoice});
    routes.post(one + "/issue", Access::business, idempotent(issueInvoice));
    routes.post(one + "/cancel", Access::business, idempotent(cancelInvoice));
    routes.post(one + "/erase", Access::business, idempotent(eraseInvoice));
    routes.get(one + "/returnable", Access::business, returnableLines);
    routes.get(one + "/revisions", Access::business, listRevisions);
    routes.del(one + R"(/payments/(\d+))", Access::business, idempotent(removeInvoicePayment));
    addInvoiceFileRoutes(routes);
    addInvoicingSettingsRoutes(routes);
}

} // namespace orvane::standin
