/*
 * Checks how Invoice::fromJson reads an invoice, how Invoice::headingFromJson reads the same data
 * without the lists, and how invoices compare and hash. Many tests take the minimal or the full
 * JSON, change a copy of it and look at the result, so a failure points to the changed key.
 * Required keys that are absent and values of the wrong kind are expected to throw
 * MalformedAnswer, while absent optional keys take defaults and unknown enumeration texts fall
 * back. The full JSON serves the reading, heading and equality tests alike, so a change to it
 * touches the expectations of several.
 */
#include "api/json_read.h"
#include "invoicing/models/invoice.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <functional>
#include <stdexcept>

namespace orvane {
namespace {

// Only the keys an invoice cannot do without.
Json minimalInvoiceJson()
{
    // The status matters to the tests that build on this: with "issued" and no can_edit, the
    // invoice reads as not editable.
    return Json::parse(R"({
        "id": 7, "type": "sales", "party_id": 3, "date": "2024-03-20", "status": "issued",
        "currency": "IRR", "subtotal": 1000, "discount_total": 0, "tax_total": 90, "total": 1090
    })");
}

Json lineJson()
{
    // Holds what a line needs and no item_type, so an invoice with only this line counts as having
    // neither goods nor services. Tests add the optional keys they are about.
    return Json::parse(R"({
        "id": 1, "description": "چای", "quantity": 2, "unit_price": 500, "discount": 0,
        "tax": 90, "line_total": 1090
    })");
}

Json fullInvoiceJson()
{
    // Values are chosen to differ from the defaults, such as show_tax false, so a key that is
    // skipped shows up. Some come in their less usual form: decimals as texts and issued_at with
    // an offset. The sums agree: 2.5 × 8000 = 20000, less 1000 and the share of 500, plus 1665
    // tax, gives 20165.
    return Json::parse(R"({
        "id": 42, "type": "purchase_return", "party_id": 9, "number": "INV-42",
        "date": "2024-03-20T10:30:00Z", "due_date": "2024-04-20", "status": "partially_paid",
        "currency": "IRR", "subtotal": 20000, "discount_total": 1500, "tax_total": 1665,
        "total": 20165, "journal_entry_id": 77,
        "lines": [{
            "id": 5, "description": "خودکار", "quantity": "2.5", "unit_price": 8000,
            "discount": 1000, "tax": 1665, "line_total": 20165, "product_id": 12, "note": "آبی",
            "item_type": "goods", "unit": "عدد", "item_code": "P-12", "discount_type": "percent",
            "discount_percent": 5, "invoice_discount_share": 500, "is_side_cost": true,
            "new_sale_price": 9000, "landed_unit_cost": 8100
        }],
        "party": {"id": 9, "name": "شرکت نمونه", "phone": "021", "national_id": "10101",
                  "economic_code": "4111", "address": "تهران"},
        "invoice_discount_type": "amount", "invoice_discount_percent": "7.5",
        "invoice_discount_amount": 500, "note": "یادداشت", "show_tax": false,
        "mudian_uid": "UID", "mudian_qr_code": "QR", "mudian_status": "sent",
        "mudian": {"status": "sent", "label": "ارسال شد"},
        "issued_at": "2024-03-20T11:00:00+03:30", "can_edit": true,
        "edit_blocked_reason": "بسته است", "edit_deadline": "2024-03-27",
        "paid_total": 5000, "cancelled_at": "2024-05-01", "cancel_reason": "اشتباه",
        "can_cancel": true, "cancel_blocked_reason": "پرداخت دارد", "can_erase": true,
        "erase_blocked_reason": "سند دارد", "days_overdue": 12, "outstanding_total": 15165,
        "cheque_pending_total": 3000, "has_bounced_cheque": true, "vendor_invoice_number": "V-1",
        "apply_vat": false, "original_invoice_id": 40,
        "original": {"id": 40, "number": "INV-40", "type": "purchase", "date": "2024-03-01"},
        "returns": [{"id": 50, "number": "R-1", "status": "draft", "date": "2024-03-25",
                     "total": 1000}],
        "can_return": true,
        "payments": [{
            "id": 60, "kind": "cheque", "amount": 3000, "date": "2024-03-21",
            "treasury_account": "صندوق", "description": "چک", "counterpart_invoice_id": 61,
            "counterpart_number": "R-2", "can_remove": true, "instrument": "pos",
            "pos_ref_num": "123",
            "cheque": {"id": 70, "cheque_number": "555", "bank_name": "ملی",
                       "due_date": "2024-06-01", "status": "deposited"}
        }],
        "attachments": [{"id": 80, "name": "scan.png", "mime_type": "image/png", "size": 2048}]
    })");
}

Invoice readInvoice(const Json& json)
{
    // Lets whatever fromJson throws pass through, which the tests on malformed input depend on.
    return Invoice::fromJson(json);
}

// Takes the JSON by value, so the change falls on a copy and a fixture kept in a const variable
// can be used again for the next case.
Json withChange(Json json, const std::function<void(Json&)>& change)
{
    change(json);
    return json;
}

TEST(InvoiceJson, ReadsEveryKeyOfAFullInvoice)
{
    const Invoice invoice = readInvoice(fullInvoiceJson());

    EXPECT_EQ(invoice.id, 42);
    EXPECT_EQ(invoice.type, InvoiceType::purchaseReturn);
    EXPECT_EQ(invoice.partyId, 9);
    EXPECT_EQ(invoice.number, QStringLiteral("INV-42"));
    // The trailing Z makes this a moment in UTC. Keys that hold only a date are expected as
    // midnight in local time instead, which is what QDateTime gives when no zone is passed.
    EXPECT_EQ(invoice.date, QDateTime(QDate(2024, 3, 20), QTime(10, 30), QTimeZone::utc()));
    EXPECT_EQ(invoice.dueDate, QDateTime(QDate(2024, 4, 20), QTime(0, 0)));
    EXPECT_EQ(invoice.status, InvoiceStatus::partiallyPaid);
    EXPECT_EQ(invoice.currency, QStringLiteral("IRR"));
    EXPECT_EQ(invoice.subtotal, 20000);
    EXPECT_EQ(invoice.discountTotal, 1500);
    EXPECT_EQ(invoice.taxTotal, 1665);
    EXPECT_EQ(invoice.total, 20165);
    EXPECT_EQ(invoice.journalEntryId, 77);
    EXPECT_EQ(invoice.invoiceDiscountType, DiscountType::amount);
    // Sent as the text "7.5" and expected as a number.
    EXPECT_EQ(invoice.invoiceDiscountPercent, 7.5);
    EXPECT_EQ(invoice.invoiceDiscountAmount, 500);
    EXPECT_EQ(invoice.note, QStringLiteral("یادداشت"));
    // The default is true, so false here can only have come from the JSON.
    EXPECT_FALSE(invoice.showTax);
    EXPECT_EQ(invoice.mudianUid, QStringLiteral("UID"));
    EXPECT_EQ(invoice.mudianQrCode, QStringLiteral("QR"));
    EXPECT_EQ(invoice.mudianStatus, QStringLiteral("sent"));
    // An assertion that stops the test, because the next check reaches through the value.
    ASSERT_TRUE(invoice.mudian);
    EXPECT_EQ(invoice.mudian->label, QStringLiteral("ارسال شد"));
    // 11:00 at +03:30 is 07:30 UTC.
    EXPECT_EQ(invoice.issuedAt, QDateTime(QDate(2024, 3, 20), QTime(7, 30), QTimeZone::utc()));
    EXPECT_TRUE(invoice.canEdit);
    EXPECT_EQ(invoice.editBlockedReason, QStringLiteral("بسته است"));
    EXPECT_EQ(invoice.editDeadline, QDateTime(QDate(2024, 3, 27), QTime(0, 0)));
    EXPECT_EQ(invoice.paidTotal, 5000);
    EXPECT_EQ(invoice.cancelledAt, QDateTime(QDate(2024, 5, 1), QTime(0, 0)));
    EXPECT_EQ(invoice.cancelReason, QStringLiteral("اشتباه"));
    EXPECT_TRUE(invoice.canCancel);
    EXPECT_EQ(invoice.cancelBlockedReason, QStringLiteral("پرداخت دارد"));
    EXPECT_TRUE(invoice.canErase);
    EXPECT_EQ(invoice.eraseBlockedReason, QStringLiteral("سند دارد"));
    EXPECT_EQ(invoice.daysOverdue, 12);
    EXPECT_EQ(invoice.outstandingTotal, 15165);
    EXPECT_EQ(invoice.chequePendingTotal, 3000);
    EXPECT_TRUE(invoice.hasBouncedCheque);
    EXPECT_EQ(invoice.vendorInvoiceNumber, QStringLiteral("V-1"));
    // Compared with false on purpose. EXPECT_FALSE would also accept an absent value, and absent
    // and false are different answers for this field.
    EXPECT_EQ(invoice.applyVat, false);
    EXPECT_EQ(invoice.originalInvoiceId, 40);
    EXPECT_TRUE(invoice.canReturn);

    // Filled by position in the order of the fields. Swapping two neighbouring fields of the same
    // type in InvoiceLine would still compile, so this list has to be kept in step by hand.
    const InvoiceLine expectedLine{5,
                                   QStringLiteral("خودکار"),
                                   2.5,
                                   8000,
                                   1000,
                                   1665,
                                   20165,
                                   12,
                                   QStringLiteral("آبی"),
                                   ProductType::goods,
                                   QStringLiteral("عدد"),
                                   QStringLiteral("P-12"),
                                   DiscountType::percent,
                                   5.0,
                                   500,
                                   true,
                                   9000,
                                   8100};
    // Stops the test when the count is wrong, since lines[0] on an empty vector would be undefined
    // behaviour.
    ASSERT_EQ(invoice.lines.size(), 1u);
    EXPECT_EQ(invoice.lines[0], expectedLine);

    // An absent party does not equal a filled summary, so this one comparison covers both presence
    // and content.
    EXPECT_EQ(invoice.party,
              (InvoicePartySummary{9, QStringLiteral("شرکت نمونه"), QStringLiteral("021"),
                                   QStringLiteral("10101"), QStringLiteral("4111"),
                                   QStringLiteral("تهران")}));
    EXPECT_EQ(invoice.original,
              (InvoiceOriginalRef{40, QStringLiteral("INV-40"), InvoiceType::purchase,
                                  QDateTime(QDate(2024, 3, 1), QTime(0, 0))}));
    ASSERT_EQ(invoice.returns.size(), 1u);
    EXPECT_EQ(invoice.returns[0],
              (InvoiceReturnRef{50, QStringLiteral("R-1"), InvoiceStatus::draft,
                                QDateTime(QDate(2024, 3, 25), QTime(0, 0)), 1000}));

    ASSERT_EQ(invoice.payments.size(), 1u);
    // Checked field by field because equality of payments ignores instrument and posRefNum.
    // Comparing whole records would not notice if those two were lost.
    const InvoicePaymentEntry& payment = invoice.payments[0];
    EXPECT_EQ(payment.id, 60);
    EXPECT_EQ(payment.kind, InvoicePaymentKind::cheque);
    EXPECT_EQ(payment.amount, 3000);
    EXPECT_EQ(payment.date, QDateTime(QDate(2024, 3, 21), QTime(0, 0)));
    EXPECT_EQ(payment.treasuryAccount, QStringLiteral("صندوق"));
    EXPECT_EQ(payment.description, QStringLiteral("چک"));
    EXPECT_EQ(payment.counterpartInvoiceId, 61);
    EXPECT_EQ(payment.counterpartNumber, QStringLiteral("R-2"));
    EXPECT_TRUE(payment.canRemove);
    EXPECT_EQ(payment.instrument, QStringLiteral("pos"));
    EXPECT_EQ(payment.posRefNum, QStringLiteral("123"));
    // The cheque sits inside the payment as a record of its own, with its status kept as plain
    // text and not as an enumeration.
    EXPECT_EQ(payment.cheque, (InvoiceChequeRef{70, QStringLiteral("555"), QStringLiteral("ملی"),
                                                QDateTime(QDate(2024, 6, 1), QTime(0, 0)),
                                                QStringLiteral("deposited")}));

    ASSERT_EQ(invoice.attachments.size(), 1u);
    EXPECT_EQ(invoice.attachments[0], (InvoiceAttachment{80, QStringLiteral("scan.png"),
                                                         QStringLiteral("image/png"), 2048}));
}

TEST(InvoiceJson, APartialInvoiceTakesTheDefaults)
{
    // Three ways of not having a value must lead to the same invoice: the key is absent, the key
    // is null, or a nested block is not an object at all.
    const struct
    {
        const char* name;
        std::function<void(Json&)> change;
    } cases[] = {
        {"keys missing", [](Json&) {}},
        {"keys null",
         [](Json& json) {
             // Names only optional keys. A null in a required one, such as id, makes the whole
             // invoice fail.
             for (const char* key : {"number",
                                     "due_date",
                                     "journal_entry_id",
                                     "lines",
                                     "party",
                                     "invoice_discount_type",
                                     "invoice_discount_percent",
                                     "invoice_discount_amount",
                                     "note",
                                     "show_tax",
                                     "mudian",
                                     "issued_at",
                                     "can_edit",
                                     "paid_total",
                                     "can_cancel",
                                     "can_erase",
                                     "days_overdue",
                                     "has_bounced_cheque",
                                     "apply_vat",
                                     "original",
                                     "returns",
                                     "can_return",
                                     "payments",
                                     "attachments"})
                 json[key] = nullptr;
         }},
        {"blocks that are not objects",
         [](Json& json) {
             // For these three blocks a value that is not an object counts as absent. This
             // leniency does not extend to lines, where an object in place of the array fails, nor
             // to a party object that lacks its name.
             json["party"] = "شرکت";
             json["mudian"] = Json::array();
             json["original"] = 40;
         }},
    };
    for (const auto& c : cases) {
        const Invoice invoice = readInvoice(withChange(minimalInvoiceJson(), c.change));
        EXPECT_TRUE(invoice.lines.empty() && invoice.returns.empty() && invoice.payments.empty() &&
                    invoice.attachments.empty())
            << c.name;
        // Truth here means presence, so for applyVat the check is that there is no value, not that
        // the value is false.
        EXPECT_FALSE(invoice.number || invoice.dueDate || invoice.party || invoice.mudian ||
                     invoice.original || invoice.invoiceDiscountType ||
                     invoice.invoiceDiscountPercent || invoice.paidTotal || invoice.applyVat)
            << c.name;
        // The amount falls back to a plain 0, while the discount type and percent beside it stay
        // absent.
        EXPECT_EQ(invoice.invoiceDiscountAmount, 0) << c.name;
        // The one flag here whose default is true; an invoice that does not mention it shows its
        // tax.
        EXPECT_TRUE(invoice.showTax) << c.name;
        // canEdit is false here because the minimal invoice is issued. With status draft and no
        // can_edit it would be true.
        EXPECT_FALSE(invoice.canEdit || invoice.canCancel || invoice.canErase ||
                     invoice.canReturn || invoice.hasBouncedCheque)
            << c.name;
        EXPECT_FALSE(invoice.hasGoods() || invoice.hasServices()) << c.name;
    }
}

TEST(InvoiceJson, EditingFollowsTheStatusUnlessTheServerSays)
{
    // An explicit can_edit wins in both directions: false closes a draft and true opens an issued
    // invoice. Without it only the exact text "draft" allows editing, so "Draft" does not.
    const struct
    {
        const char* status;
        Json canEdit;
        bool expected;
    } cases[] = {
        {"draft", nullptr, true},    {"issued", nullptr, false}, {"paid", nullptr, false},
        {"draft", false, false},     {"issued", true, true},     {"Draft", nullptr, false},
        {"mystery", nullptr, false},
    };
    for (const auto& c : cases) {
        Json json = minimalInvoiceJson();
        json["status"] = c.status;
        // Null in the table stands for leaving the key out, so the status alone decides.
        if (!c.canEdit.is_null())
            json["can_edit"] = c.canEdit;
        EXPECT_EQ(readInvoice(json).canEdit, c.expected) << c.status << " " << c.canEdit.dump();
    }
}

TEST(InvoiceJson, UnknownEnumerationTextsFallBack)
{
    // An enumeration text that is not known must not cost the user the whole invoice. Type and
    // status become unknown, a discount type becomes absent, and a payment kind becomes payment.
    const struct
    {
        const char* name;
        std::function<void(Json&)> change;
        std::function<bool(const Invoice&)> check;
    } cases[] = {
        {"type outside the table", [](Json& j) { j["type"] = "proforma"; },
         [](const Invoice& i) { return i.type == InvoiceType::unknown; }},
        {"status outside the table", [](Json& j) { j["status"] = "archived"; },
         [](const Invoice& i) { return i.status == InvoiceStatus::unknown; }},
        {"discount type outside the table", [](Json& j) { j["invoice_discount_type"] = "fixed"; },
         [](const Invoice& i) { return !i.invoiceDiscountType; }},
        {"payment kind outside the table",
         [](Json& j) {
             // An unknown kind ends up the same as an absent one, as the next case shows.
             j["payments"] = Json::parse(R"([{"id": 1, "kind": "barter", "amount": 5}])");
         },
         [](const Invoice& i) { return i.payments.at(0).kind == InvoicePaymentKind::payment; }},
        {"payment kind missing",
         [](Json& j) { j["payments"] = Json::parse(R"([{"id": 1, "amount": 5}])"); },
         [](const Invoice& i) { return i.payments.at(0).kind == InvoicePaymentKind::payment; }},
        {"return without status",
         [](Json& j) {
             // Status may be absent from a return, but its date may not: the same entry without
             // the date is malformed.
             j["returns"] = Json::parse(R"([{"id": 1, "date": "2024-01-01", "total": 5}])");
         },
         [](const Invoice& i) { return i.returns.at(0).status == InvoiceStatus::unknown; }},
        {"original without type",
         [](Json& j) { j["original"] = Json::parse(R"({"id": 1, "date": "2024-01-01"})"); },
         [](const Invoice& i) { return i.original && i.original->type == InvoiceType::unknown; }},
        {"line type outside the table",
         [](Json& j) {
             Json line = lineJson();
             line["item_type"] = "bundle";
             // Matching is by exact case, so "PERCENT" is as unknown as a made-up word and leaves
             // the line without a discount type.
             line["discount_type"] = "PERCENT";
             j["lines"] = Json::array({line});
         },
         [](const Invoice& i) {
             return i.lines.at(0).itemType == ProductType::unknown && !i.lines.at(0).discountType;
         }},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(c.check(readInvoice(withChange(minimalInvoiceJson(), c.change)))) << c.name;
}

TEST(InvoiceJson, DecimalsReadFromNumbersAndTexts)
{
    // Numbers and texts must give the same double, with blanks around a text ignored and exponents
    // accepted. The last value, 9007199254740993, is 2^53 + 1 and lies halfway between two
    // doubles; it is expected to round to the even neighbour, 9007199254740992, and not to fail.
    const struct
    {
        Json value;
        double expected;
    } cases[] = {
        {3, 3.0},       {2.5, 2.5},     {"2.5", 2.5},
        {" 2.5 ", 2.5}, {"3", 3.0},     {"-1.25", -1.25},
        {"0", 0.0},     {"1e2", 100.0}, {9007199254740993LL, 9007199254740992.0},
    };
    for (const auto& c : cases) {
        // The parser is tried alone first and then through the three keys that use it below, so a
        // failure tells whether the parser or the reading of a key is at fault.
        EXPECT_EQ(invoice::parseDecimal(c.value), c.expected) << c.value.dump();

        Json line = lineJson();
        line["quantity"] = c.value;
        line["discount_percent"] = c.value;
        Json json = minimalInvoiceJson();
        json["lines"] = Json::array({line});
        json["invoice_discount_percent"] = c.value;
        const Invoice invoice = readInvoice(json);
        EXPECT_EQ(invoice.lines.at(0).quantity, c.expected) << c.value.dump();
        EXPECT_EQ(invoice.lines.at(0).discountPercent, c.expected) << c.value.dump();
        EXPECT_EQ(invoice.invoiceDiscountPercent, c.expected) << c.value.dump();
    }
    // The same value as a number and as a text gives the same invoice.
    EXPECT_EQ(readInvoice(withChange(minimalInvoiceJson(),
                                     [](Json& j) { j["invoice_discount_percent"] = 12.5; })),
              readInvoice(withChange(minimalInvoiceJson(),
                                     [](Json& j) { j["invoice_discount_percent"] = "12.5"; })));
}

TEST(InvoiceJson, DecimalsThatAreNoNumbersFail)
{
    // The list includes texts that look nearly right. "1,5" and "1,000" are refused, so a comma is
    // never guessed to be a decimal point or a thousands mark, and "nan" and "inf" are refused
    // although many parsers take them as doubles.
    for (const Json& value :
         {Json("abc"), Json(""), Json("  "), Json("."), Json("1,5"), Json("1,000"), Json("2.5kg"),
          Json("nan"), Json("inf"), Json(true), Json::array({1}), Json::object(), Json()}) {
        // Null is refused too when parseDecimal is called directly; it is the reader of an
        // optional key that has to handle null beforehand.
        EXPECT_THROW(invoice::parseDecimal(value), MalformedAnswer) << value.dump();
        if (value.is_null())
            continue; // a missing optional decimal is nothing, not a failure
        Json json = minimalInvoiceJson();
        // The key is optional, but once it holds something unreadable the invoice fails; the value
        // is not quietly dropped.
        json["invoice_discount_percent"] = value;
        EXPECT_THROW(readInvoice(json), MalformedAnswer) << value.dump();
        Json line = lineJson();
        line["quantity"] = value;
        // Starts again from the minimal invoice. Otherwise the bad invoice_discount_percent set
        // above would still be there and could cause the throw in place of the quantity.
        json = minimalInvoiceJson();
        json["lines"] = Json::array({line});
        EXPECT_THROW(readInvoice(json), MalformedAnswer) << value.dump();
    }
}

TEST(InvoiceJson, MalformedInvoicesFailAsAWhole)
{
    // Puts a good line before the faulty one, so the cases show that one bad line fails the
    // invoice and is not just skipped.
    const auto lineWith = [](const std::function<void(Json&)>& change) {
        // Captures change by copy, because the returned function is kept in the table and runs
        // after the argument it was given is gone.
        return [change](Json& j) {
            j["lines"] = Json::array({lineJson(), withChange(lineJson(), change)});
        };
    };
    // Each row breaks one thing. Types are strict: "7" and 7.5 are no ids, 1 is no boolean and
    // "1090" is no total. The id 18446744073709551615 fits an unsigned 64-bit integer but not a
    // signed one, and must fail instead of wrapping to −1.
    const struct
    {
        const char* name;
        std::function<void(Json&)> change;
    } cases[] = {
        {"id missing", [](Json& j) { j.erase("id"); }},
        {"id null", [](Json& j) { j["id"] = nullptr; }},
        {"id as text", [](Json& j) { j["id"] = "7"; }},
        {"id as decimal", [](Json& j) { j["id"] = 7.5; }},
        {"id beyond 64 bits", [](Json& j) { j["id"] = 18446744073709551615ULL; }},
        {"type missing", [](Json& j) { j.erase("type"); }},
        {"type as number", [](Json& j) { j["type"] = 1; }},
        {"status missing", [](Json& j) { j.erase("status"); }},
        {"party id missing", [](Json& j) { j.erase("party_id"); }},
        {"currency missing", [](Json& j) { j.erase("currency"); }},
        {"date missing", [](Json& j) { j.erase("date"); }},
        {"date unparsable", [](Json& j) { j["date"] = "20 March"; }},
        {"date of a day that does not exist", [](Json& j) { j["date"] = "2024-02-30"; }},
        {"total as text", [](Json& j) { j["total"] = "1090"; }},
        {"tax total missing", [](Json& j) { j.erase("tax_total"); }},
        {"due date unparsable", [](Json& j) { j["due_date"] = "soon"; }},
        {"note as number", [](Json& j) { j["note"] = 5; }},
        {"show tax as text", [](Json& j) { j["show_tax"] = "true"; }},
        {"can edit as number", [](Json& j) { j["can_edit"] = 1; }},
        {"paid total as decimal", [](Json& j) { j["paid_total"] = 10.5; }},
        {"lines as object", [](Json& j) { j["lines"] = Json::object(); }},
        {"line that is not an object",
         [](Json& j) {
             // A plain number among the lines fails the invoice even though the line before it is
             // complete.
             j["lines"] = Json::array({lineJson(), 5});
         }},
        {"line without quantity", lineWith([](Json& l) { l.erase("quantity"); })},
        {"line without description", lineWith([](Json& l) { l.erase("description"); })},
        {"line with null unit price", lineWith([](Json& l) { l["unit_price"] = nullptr; })},
        {"line without line total", lineWith([](Json& l) { l.erase("line_total"); })},
        {"line with text discount", lineWith([](Json& l) { l["discount"] = "0"; })},
        {"payment without amount", [](Json& j) { j["payments"] = Json::parse(R"([{"id": 1}])"); }},
        {"cheque without due date",
         [](Json& j) {
             // The due date is the gap that counts here; number, bank and status of a cheque may
             // be absent, as the cheque test further down shows.
             j["payments"] = Json::parse(R"([{"id": 1, "amount": 5, "cheque": {"id": 2}}])");
         }},
        {"attachment without name",
         [](Json& j) { j["attachments"] = Json::parse(R"([{"id": 1}])"); }},
        {"return without date",
         [](Json& j) { j["returns"] = Json::parse(R"([{"id": 1, "total": 5}])"); }},
        {"party without name", [](Json& j) { j["party"] = Json::parse(R"({"id": 3})"); }},
        {"original without id",
         [](Json& j) { j["original"] = Json::parse(R"({"date": "2024-01-01"})"); }},
        {"tax-system block with a mistyped key",
         [](Json& j) { j["mudian"] = Json::parse(R"({"status": 3})"); }},
    };
    // Names the exception type, so an error of the JSON library that escapes without being turned
    // into MalformedAnswer fails the test as well.
    for (const auto& c : cases)
        EXPECT_THROW(readInvoice(withChange(minimalInvoiceJson(), c.change)), MalformedAnswer)
            << c.name;
    // The outermost value has to be an object; an array, a text, null and a number are all
    // refused.
    for (const Json& notAnObject : {Json::array(), Json("invoice"), Json(), Json(7)})
        EXPECT_THROW(readInvoice(notAnObject), MalformedAnswer) << notAnObject.dump();
}

// A list's heading reads every field the whole invoice reads but its lines, payments, files and
// returns, which it leaves empty and does not look at; what is wrong in the heading still fails.
TEST(InvoiceJson, AHeadingIsTheInvoiceWithoutItsListsWhichItDoesNotRead)
{
    for (const Json& json : {fullInvoiceJson(), minimalInvoiceJson()}) {
        // The full read, emptied of its four lists, serves as the expected heading. A field that
        // only one of the two readers fills then shows up as a difference.
        Invoice whole = readInvoice(json);
        whole.lines.clear();
        whole.payments.clear();
        whole.attachments.clear();
        whole.returns.clear();
        EXPECT_EQ(Invoice::headingFromJson(json), whole);
    }
    const Json full = fullInvoiceJson();
    // Guards the point of the test: if the fixture had no lines or payments, leaving them out
    // would prove nothing.
    ASSERT_FALSE(full["lines"].empty());
    ASSERT_FALSE(full["payments"].empty());
    // Faults placed only inside the lists. The whole read must refuse each of them and the heading
    // must not notice.
    const struct
    {
        const char* name;
        std::function<void(Json&)> change;
    } lists[] = {
        {"lines as object", [](Json& j) { j["lines"] = Json::object(); }},
        {"line without quantity",
         [](Json& j) {
             j["lines"] =
                 Json::array({withChange(lineJson(), [](Json& l) { l.erase("quantity"); })});
         }},
        {"payment without amount", [](Json& j) { j["payments"] = Json::parse(R"([{"id": 1}])"); }},
        {"attachment without name",
         [](Json& j) { j["attachments"] = Json::parse(R"([{"id": 1}])"); }},
        {"return without date",
         [](Json& j) { j["returns"] = Json::parse(R"([{"id": 1, "total": 5}])"); }},
    };
    for (const auto& c : lists) {
        const Json json = withChange(full, c.change);
        // Shows that the fault is a real one before the next check expects the heading to read
        // past it.
        EXPECT_THROW(readInvoice(json), MalformedAnswer) << c.name;
        EXPECT_EQ(Invoice::headingFromJson(json).id, 42) << c.name;
    }
    // These faults lie outside the lists: an absent id, an unreadable date and a party without a
    // name. The heading must refuse them just as the whole read does.
    for (const auto& change : std::vector<std::function<void(Json&)>>{
             [](Json& j) { j.erase("id"); }, [](Json& j) { j["date"] = "20 March"; },
             [](Json& j) { j["party"] = Json::parse(R"({"id": 3})"); }})
        EXPECT_THROW(Invoice::headingFromJson(withChange(full, change)), MalformedAnswer);
}

TEST(InvoiceJson, ChequesArePendingUntilClearedOrBounced)
{
    // An absent status counts as "in_hand" and so as pending. The comparison is by exact case, so
    // "IN_HAND" is not pending.
    const struct
    {
        Json status;
        bool pending;
    } cases[] = {
        {nullptr, true},    {"in_hand", true},  {"deposited", true},
        {"bounced", false}, {"cleared", false}, {"IN_HAND", false},
    };
    for (const auto& c : cases) {
        // The least a cheque is given here; number and bank are left out so their defaults can be
        // checked below.
        Json cheque = Json::parse(R"({"id": 2, "due_date": "2024-06-01"})");
        if (!c.status.is_null())
            cheque["status"] = c.status;
        const InvoiceChequeRef ref = InvoiceChequeRef::fromJson(cheque);
        EXPECT_EQ(ref.isPending(), c.pending) << c.status.dump();
        if (c.status.is_null()) {
            EXPECT_EQ(ref.status, QStringLiteral("in_hand"));
            // QString() equals any empty string, so this does not tell a null string from an empty
            // one.
            EXPECT_EQ(ref.chequeNumber, QString());
            EXPECT_EQ(ref.bankName, QString());
        }
    }
}

TEST(InvoiceJson, AttachmentsAreImagesByTheirMimeType)
{
    // What decides is the beginning "image/" in lower case. "text/image/png" holds the same words
    // further in and is no image, and neither is an attachment with no type.
    const struct
    {
        Json mime;
        bool image;
    } cases[] = {
        {"image/png", true},        {"image/webp", true}, {"IMAGE/PNG", false},
        {"application/pdf", false}, {"", false},          {nullptr, false},
        {"text/image/png", false},
    };
    for (const auto& c : cases) {
        Json json = Json::parse(R"({"id": 1, "name": "a"})");
        if (!c.mime.is_null())
            json["mime_type"] = c.mime;
        const InvoiceAttachment attachment = InvoiceAttachment::fromJson(json);
        EXPECT_EQ(attachment.isImage(), c.image) << c.mime.dump();
        // The JSON in this test never gives a size, so each case also checks the default of 0.
        EXPECT_EQ(attachment.size, 0);
    }
}

TEST(InvoiceJson, GoodsAndServicesFollowTheLineTypes)
{
    // The two answers are independent: both can be true, and both are false for an empty list, for
    // lines without a type, and for texts that are not known, such as "Goods" with a capital.
    const struct
    {
        std::vector<Json> itemTypes; // null: the key is left out
        bool goods, services;
    } cases[] = {
        {{}, false, false},
        {{nullptr}, false, false},
        {{"goods"}, true, false},
        {{"service"}, false, true},
        {{"service", "goods"}, true, true},
        {{"Goods", "bundle"}, false, false},
    };
    for (const auto& c : cases) {
        Json json = minimalInvoiceJson();
        // Set even when the case has no types, so the first case reads an empty array and not an
        // absent key.
        json["lines"] = Json::array();
        for (const Json& itemType : c.itemTypes) {
            Json line = lineJson();
            if (!itemType.is_null())
                line["item_type"] = itemType;
            json["lines"].push_back(line);
        }
        const Invoice invoice = readInvoice(json);
        EXPECT_EQ(invoice.hasGoods(), c.goods) << json["lines"].dump();
        EXPECT_EQ(invoice.hasServices(), c.services) << json["lines"].dump();
    }
}

TEST(InvoiceEquality, EveryKeyOfTheInvoiceTakesPart)
{
    const Json full = fullInvoiceJson();
    const Invoice base = readInvoice(full);
    // Read twice from the same JSON, so the comparison is between two separate objects and not an
    // object with itself.
    EXPECT_EQ(base, readInvoice(full));
    // Equal invoices must hash alike, or a QHash or QSet could hold the same invoice twice or fail
    // to find it.
    EXPECT_EQ(qHash(base), qHash(readInvoice(full)));

    // One changed value per key: the invoice must differ, so no key is dropped on reading or
    // comparing.
    const std::vector<std::pair<const char*, Json>> changes = {
        {"id", 43},
        {"type", "sales"},
        {"party_id", 10},
        {"number", "INV-43"},
        {"date", "2024-03-21"},
        {"due_date", nullptr},
        {"status", "paid"},
        {"currency", "USD"},
        {"subtotal", 1},
        {"discount_total", 1},
        {"tax_total", 1},
        {"total", 1},
        {"journal_entry_id", 78},
        {"lines", Json::array()},
        {"party", nullptr},
        {"invoice_discount_type", "percent"},
        {"invoice_discount_percent", 7.25},
        {"invoice_discount_amount", 501},
        {"note", nullptr},
        {"show_tax", true},
        {"mudian_uid", "UID2"},
        {"mudian_qr_code", "QR2"},
        {"mudian_status", "confirmed"},
        {"mudian", Json::parse(R"({"status": "confirmed"})")},
        {"issued_at", nullptr},
        {"can_edit", false},
        {"edit_blocked_reason", nullptr},
        {"edit_deadline", "2024-03-28"},
        {"paid_total", 5001},
        {"cancelled_at", nullptr},
        {"cancel_reason", "دیگر"},
        {"can_cancel", false},
        {"cancel_blocked_reason", nullptr},
        {"can_erase", false},
        {"erase_blocked_reason", nullptr},
        {"days_overdue", 13},
        {"outstanding_total", 0},
        {"cheque_pending_total", 0},
        {"has_bounced_cheque", false},
        {"vendor_invoice_number", "V-2"},
        {"apply_vat", nullptr},
        {"original_invoice_id", 41},
        {"original", nullptr},
        {"returns", Json::array()},
        {"can_return", false},
        {"payments", Json::array()},
        {"attachments", Json::array()},
    };
    // A reminder for whoever extends the table: the fixture has 47 keys at its top level, one row
    // for each. A key added to the fixture needs its row here and a higher count.
    EXPECT_EQ(changes.size(), 47u);
    for (const auto& [key, value] : changes) {
        // Catches a misspelt key in the table. Assigning through json[key] would otherwise add an
        // unrelated key and leave the real one as it was.
        ASSERT_TRUE(full.contains(key)) << key;
        Json json = full;
        json[key] = value;
        // Only equality is checked and not the hash, since different invoices are allowed to share
        // a hash.
        EXPECT_NE(readInvoice(json), base) << key;
    }
}

TEST(InvoiceEquality, NestedRecordsCompareTheirOwnFields)
{
    const Json full = fullInvoiceJson();
    const Invoice base = readInvoice(full);
    // The equal rows mark what must not count as a difference: the card-terminal fields, a number
    // in place of a text, and an offset. 14:00 at +03:30 is 10:30 UTC, the same moment as in the
    // fixture.
    const struct
    {
        const char* name;
        std::function<void(Json&)> change;
        bool equal;
    } cases[] = {
        {"payment differs only in its card-terminal marks",
         [](Json& j) {
             // Both fields are changed at once, one removed and one replaced, and the payment must
             // still compare equal.
             j["payments"][0]["instrument"] = nullptr;
             j["payments"][0]["pos_ref_num"] = "999";
         },
         true},
        {"a quantity written as text", [](Json& j) { j["lines"][0]["quantity"] = 2.5; }, true},
        {"a date-time given at another offset",
         [](Json& j) { j["date"] = "2024-03-20T14:00:00+03:30"; }, true},
        {"payment differs in its account",
         [](Json& j) { j["payments"][0]["treasury_account"] = "بانک"; }, false},
        {"payment's cheque differs in status",
         [](Json& j) { j["payments"][0]["cheque"]["status"] = "bounced"; }, false},
        {"line differs in its landed cost", [](Json& j) { j["lines"][0]["landed_unit_cost"] = 1; },
         false},
        {"line differs in its item code", [](Json& j) { j["lines"][0]["item_code"] = nullptr; },
         false},
        {"party differs in its address", [](Json& j) { j["party"]["address"] = "قم"; }, false},
        {"attachment differs in size", [](Json& j) { j["attachments"][0]["size"] = 1; }, false},
        {"return differs in status", [](Json& j) { j["returns"][0]["status"] = "issued"; }, false},
        {"original differs in number", [](Json& j) { j["original"]["number"] = nullptr; }, false},
    };
    for (const auto& c : cases) {
        const Invoice changed = readInvoice(withChange(full, c.change));
        EXPECT_EQ(changed == base, c.equal) << c.name;
        // The hash is compared only for equal invoices. If qHash took in a field that equality
        // ignores, such as the payment's instrument, this is where it would show.
        if (c.equal) {
            EXPECT_EQ(qHash(changed), qHash(base)) << c.name;
        }
    }
}

TEST(InvoiceEquality, LineOrderMatters)
{
    Json first = lineJson();
    // Gives the second line its own id and description; with two identical lines, swapping them
    // would change nothing.
    Json second = withChange(lineJson(), [](Json& l) {
        l["id"] = 2;
        l["description"] = "قند";
    });
    Json json = minimalInvoiceJson();
    json["lines"] = Json::array({first, second});
    const Invoice inOrder = readInvoice(json);
    // The same two lines in reverse. The invoices have to differ, so comparing lines as an
    // unordered set would fail here.
    json["lines"] = Json::array({second, first});
    EXPECT_NE(readInvoice(json), inOrder);
}

} // namespace
} // namespace orvane
