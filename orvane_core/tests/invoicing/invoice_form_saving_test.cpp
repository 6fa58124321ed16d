/*
 * Checks what an invoice form sends when it is saved, issued or revised, and the state it is left
 * in. A test opens a form through the inherited fixture, fills it, scripts the test server's
 * answers where the usual ones will not do, presses save or issue, and compares the recorded
 * requests with the expected ones. Requests and dashboard build counts pile up within a test, so
 * loops that count them remember where their own case began. The loops over cases also drop
 * m_subscriptions and process events before opening the next form, which would otherwise still
 * hold the last case's lines and invoice id.
 */
#include "invoice_form_test_support.h"

#include "foundation/foundation_providers.h"
#include "foundation/invoicing_exception.h"
#include "invoicing/invoice_list_controller.h"

#include <QRegularExpression>

#include <chrono>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>

namespace orvane {
namespace {

using testing::formFreight;
using testing::formInvoiceAnswer;
using testing::formParty;
using testing::formStart;
using testing::formSugar;
using testing::formTea;
using testing::syncAwait;
using testing::TestRequest;
using testing::TestResponse;

// Expected when a failure answer holds no message usable as text: an empty 500 body and a message
// that is an object both end in this wording.
const QString kSavingGenericText = QStringLiteral(
    "خطای غیرمنتظره‌ای رخ داد. لطفاً دوباره تلاش کنید.");

// What the dashboard refresher reaches, standing in for the dashboard's own entries.
std::map<std::string, int>& savingProbeBuilds()
{
    // A function-local static lives as long as the process, so counts would carry over from one
    // test to the next if the fixture's constructor did not clear them. A missing name starts at
    // 0, so a probe's first build makes it 1.
    static std::map<std::string, int> builds;
    return builds;
}

// A probe's value is its own build count, so a refresh that rebuilds it shows up as a difference
// of 1. The names have to match the strings the dashboard test looks up in the map.
const Provider<int> savingLowStockProbe{[](Ref&) { return ++savingProbeBuilds()["low stock"]; }};
const Provider<int> savingTreasuryProbe{
    [](Ref&) { return ++savingProbeBuilds()["treasury accounts"]; }};
const Provider<int> savingPartyListProbe{[](Ref&) { return ++savingProbeBuilds()["parties"]; }};

std::vector<Override> savingOverrides()
{
    std::vector<Override> overrides;
    // The targets hold addresses, not copies. That works because the probes are namespace-scope
    // objects and outlive any refresher built from them.
    overrides.push_back(dashboardRefresherProvider.overrideWith([](Ref& ref) {
        DashboardRefreshTargets targets;
        targets.lowStock = &savingLowStockProbe;
        targets.treasuryAccountList = &savingTreasuryProbe;
        targets.partyList = &savingPartyListProbe;
        return std::make_shared<DashboardRefresher>(ref, targets);
    }));
    return overrides;
}

class InvoiceFormSavingTest : public testing::InvoiceFormFixture
{
protected:
    // The base class is built first, with the overrides, and the counts are cleared after it, so a
    // test begins with an empty map whatever was built before.
    InvoiceFormSavingTest() : InvoiceFormFixture(savingOverrides()) { savingProbeBuilds().clear(); }

    // A sales form that passes every check: tea 2 × 1,000.
    InvoiceFormController& readySale()
    {
        // The form stays in place through the fixture's subscriptions. Once m_subscriptions is
        // cleared, a reference returned here must not be used again; the loops call this anew for
        // each case.
        InvoiceFormController& form = open(invoiceFormControllerProvider);
        form.setParty(formParty());
        form.addLine(formTea(), {.quantity = 2});
        return form;
    }

    // The key marks requests that mean the same action. A failed create and its repeat share one,
    // while an update, an issue request and another form's create each carry a different one.
    static std::string keyOf(const TestRequest& request)
    {
        return request.header("Idempotency-Key");
    }
};

// ---------------------------------------------------------------------------------------------
// The create request of each form.

struct CreateCase
{
    // Becomes the last part of the test's name, so it has to be unique in the suite and made of
    // letters, digits and underscores.
    const char* name;
    InvoiceType type;
    // The complete request text, compared byte for byte: the order of the keys and the way numbers
    // are written, such as 2.0 for a quantity, are part of the expectation.
    const char* body;
};

class InvoiceFormCreateTest : public InvoiceFormSavingTest,
                              public ::testing::WithParamInterface<CreateCase>
{
};

// Sets the same fields on all four types, including ones a type does not send, so the bodies
// differ through the type alone. A sale is given an original invoice and a supplier number too,
// and its body has neither.
TEST_P(InvoiceFormCreateTest, SendsTheFormAsTheServerReadsIt)
{
    const CreateCase& c = GetParam();
    InvoiceFormController& form = openKind(c.type);
    // The business's VAT settings decide whether apply_vat is sent, so they have to be in before
    // the save. The test never sets that choice, yet expects true on both returns and on the
    // purchase.
    awaitSettingsAnswers();
    InvoiceOriginalRef original;
    original.id = 90;
    original.type = InvoiceType::sales;

    form.setParty(formParty());
    form.setDueDate(QDate(2025, 4, 20));
    // No unit price is given, so the form picks one by its type: 1,000 on a sale or sales return,
    // 600 on a purchase or purchase return. The blanks around the note are trimmed away before
    // sending.
    form.addLine(formTea(), {.quantity = 2, .note = QStringLiteral("  بسته  ")});
    // The 77 must not reach the server: a percent discount sends its type and the 12.5, without an
    // amount. The quantity left out here is sent as 1.0.
    form.addLine(formSugar(), {.unitPrice = 400,
                               .discount = 77,
                               .discountType = DiscountType::percent,
                               .discountPercent = 12.5});
    // A line note of blanks counts as none, so this line's JSON has no note key at all.
    form.addLine(formFreight(),
                 {.unitPrice = 900, .note = QStringLiteral("   "), .isSideCost = true});
    form.setLineNewSalePrice(0, 1200);
    // The reverse of the sugar line: with an amount discount the 300 is sent and the percent of 4
    // is left out.
    form.setInvoiceDiscount(300, DiscountType::amount, 4);
    form.setNote(QStringLiteral("  تحویل فوری "));
    form.setShowTax(false);
    form.setVendorInvoiceNumber(QStringLiteral(" F-12 "));
    form.setOriginal(original);
    // Payment terms stay out of a draft.
    form.setPaidAmount(100);
    // Payment terms belong to the issue request. Neither the 100 nor the account 3 appears in any
    // of the four bodies.
    form.setTreasuryAccountId(3);

    EXPECT_EQ(syncAwait(form.saveDraft()), 501);
    const std::vector<TestRequest> sent = writeRequests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method + " " + sent[0].path, "POST /api/invoices");
    EXPECT_EQ(sent[0].body, c.body);
    // The key's value is made per form and cannot be known beforehand, so the test pins its shape:
    // sixteen lowercase hex digits.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{16}$"))
                    .match(QString::fromStdString(keyOf(sent[0])))
                    .hasMatch())
        << keyOf(sent[0]);
    // The id comes from the server's answer. Keeping it is what turns this form's later saves from
    // a create into an update.
    EXPECT_EQ(form.invoiceId(), 501);
    EXPECT_FALSE(form.isDirty());
    EXPECT_FALSE(form.state().submitting);
}

// Builds the "lines" part shared by the four bodies. The argument is turned into text with # and
// joined to the raw strings around it, so it must be a plain number such as 600; a constant's name
// would land in the JSON as its name. The part ends with a comma, so another key has to follow it.
#define FORM_LINES_AT(teaPrice)                                                                               \
    R"("lines":[{"product_id":11,"quantity":2.0,"unit_price":)" #teaPrice                                     \
    R"(,"discount":0,"note":"بسته","new_sale_price":1200},)"                                              \
    R"({"product_id":12,"quantity":1.0,"unit_price":400,"discount_type":"percent","discount_percent":12.5},)" \
    R"({"product_id":13,"quantity":1.0,"unit_price":900,"discount":0,"is_side_cost":true}],)"

// The bodies show what depends on the type. A sale sends no type, no original invoice and no
// apply_vat; the other three send all of them. The supplier number goes with a purchase alone,
// trimmed from " F-12 " to "F-12". The due date, the invoice discount, the note and show_tax go
// with all four.
INSTANTIATE_TEST_SUITE_P(
    FourTypes, InvoiceFormCreateTest,
    ::testing::Values(
        CreateCase{"sales", InvoiceType::sales,
                   R"({"party_id":7,"date":"2025-03-21","due_date":"2025-04-20",)" FORM_LINES_AT(
                       1000) R"("invoice_discount_type":"amount","invoice_discount_amount":300,)"
                             R"("note":"تحویل فوری","show_tax":false})"},
        CreateCase{"sales_return", InvoiceType::salesReturn,
                   R"({"type":"sales_return","original_invoice_id":90,"party_id":7,)"
                   R"("date":"2025-03-21","due_date":"2025-04-20",)" FORM_LINES_AT(
                       1000) R"("invoice_discount_type":"amount","invoice_discount_amount":300,)"
                             R"("note":"تحویل فوری","show_tax":false,"apply_vat":true})"},
        CreateCase{"purchase_return", InvoiceType::purchaseReturn,
                   R"({"type":"purchase_return","original_invoice_id":90,"party_id":7,)"
                   R"("date":"2025-03-21","due_date":"2025-04-20",)" FORM_LINES_AT(
                       600) R"("invoice_discount_type":"amount","invoice_discount_amount":300,)"
                            R"("note":"تحویل فوری","show_tax":false,"apply_vat":true})"},
        CreateCase{
            "purchase", InvoiceType::purchase,
            R"({"type":"purchase","original_invoice_id":90,"party_id":7,)"
            R"("date":"2025-03-21","due_date":"2025-04-20",)" FORM_LINES_AT(
                600) R"("invoice_discount_type":"amount","invoice_discount_amount":300,)"
                     R"("note":"تحویل فوری","show_tax":false,"vendor_invoice_number":"F-12",)"
                     R"("apply_vat":true})"}),
    [](const auto& info) { return std::string(info.param.name); });

#undef FORM_LINES_AT

// Covers the invoice-level keys that may be missing from a create. Most are left out when empty,
// but a purchase sends its supplier number even when blank, as an empty string. apply_vat also
// depends on the settings: with vat_enabled false it is left out although the case has just set it
// to true.
TEST_F(InvoiceFormSavingTest, InvoiceLevelFieldsAreSentOnlyWhenTheyCarrySomething)
{
    const struct
    {
        const char* name;
        InvoiceType type;
        std::string settings;
        std::function<void(InvoiceFormController&)> change;
        const char* extras; // the body after "lines"
    } cases[] = {
        {"nothing on a sale", InvoiceType::sales, R"({"vat_rate_percent": 9})", [](auto&) {},
         R"({})"},
        {"a percent discount goes without its amount", InvoiceType::sales,
         R"({"vat_rate_percent": 9})",
         [](auto& f) { f.setInvoiceDiscount(500, DiscountType::percent, 7.5); },
         R"({"invoice_discount_type":"percent","invoice_discount_percent":7.5})"},
        {"an amount of 0 is not sent", InvoiceType::sales, R"({"vat_rate_percent": 9})",
         [](auto& f) { f.setInvoiceDiscount(0, DiscountType::amount, 5); }, R"({})"},
        {"a negative amount is not sent", InvoiceType::sales, R"({"vat_rate_percent": 9})",
         [](auto& f) { f.setInvoiceDiscount(-20, DiscountType::amount, 0); }, R"({})"},
        {"a note of blanks is not sent", InvoiceType::sales, R"({"vat_rate_percent": 9})",
         [](auto& f) { f.setNote(QStringLiteral("  \n ")); }, R"({})"},
        {"a blank supplier number is sent empty", InvoiceType::purchase,
         R"({"vat_rate_percent": 9})",
         [](auto& f) { f.setVendorInvoiceNumber(QStringLiteral("   ")); },
         R"({"vendor_invoice_number":"","apply_vat":true})"},
        {"no VAT chosen on a return", InvoiceType::purchaseReturn, R"({"vat_rate_percent": 9})",
         [](auto& f) { f.setApplyVat(false); }, R"({"apply_vat":false})"},
        {"no apply_vat while the business charges no VAT", InvoiceType::purchase,
         R"({"vat_rate_percent": 9, "vat_enabled": false})", [](auto& f) { f.setApplyVat(true); },
         R"({"vendor_invoice_number":""})"},
        {"a sale never sends apply_vat", InvoiceType::sales, R"({"vat_rate_percent": 9})",
         [](auto& f) { f.setApplyVat(false); }, R"({})"},
    };
    // Settings are asked for again in each case, so the wait has to be for one more answer each
    // time. Waiting for a fixed count would be met at once by the answers of earlier cases, and
    // the form could be saved before its own settings arrived.
    int answered = 0;
    for (const auto& c : cases) {
        // The settings have to be in place before the form opens, since opening it is what asks
        // for them.
        setSettings(c.settings);
        m_subscriptions.clear();
        testing::processEvents();
        InvoiceFormController& form = openKind(c.type);
        awaitSettingsAnswers(++answered);
        form.setParty(formParty());
        form.addLine(formTea());
        c.change(form);
        syncAwait(form.saveDraft());

        // The keys that go with the form's basics are taken out, so the comparison is about the
        // optional ones. Erasing a key that is absent does nothing, which matters for a sale, as
        // it has no type. Keys keep the order they were sent in, so that order is checked as well.
        Json body = bodyOf(writeRequests().back());
        for (const char* key :
             {"type", "original_invoice_id", "party_id", "date", "due_date", "lines"})
            body.erase(key);
        EXPECT_EQ(body.dump(), c.extras) << c.name;
    }
}

// ---------------------------------------------------------------------------------------------
// One key per form.

TEST_F(InvoiceFormSavingTest, ARepeatedCreateCarriesTheFormsKeyAndLaterSavesUpdate)
{
    InvoiceFormController& form = readySale();
    // A scripted answer serves one request. The first create gets this 500 and the repeat gets the
    // server's usual answer with id 501.
    script("POST /api/invoices", TestResponse(500, R"({"message":"سرور مشغول است."})"));

    try {
        syncAwait(form.saveDraft());
        FAIL() << "the first save should fail";
    } catch (const InvoicingException& failure) {
        EXPECT_EQ(failure.message(), QStringLiteral("سرور مشغول است."));
    }
    // The failure is reported twice, thrown to the caller and kept in the state for display. The
    // next successful save has to clear the kept one.
    EXPECT_EQ(form.state().errorMessage, QStringLiteral("سرور مشغول است."));
    EXPECT_FALSE(form.state().submitting) << "the form takes input again";
    EXPECT_EQ(form.invoiceId(), std::nullopt);
    EXPECT_TRUE(form.isDirty());

    EXPECT_EQ(syncAwait(form.saveDraft()), 501);
    EXPECT_EQ(form.state().errorMessage, std::nullopt);
    form.setNote(QStringLiteral("ویرایش"));
    EXPECT_EQ(syncAwait(form.saveDraft()), 501);

    const std::vector<TestRequest> sent = writeRequests();
    // Two creates and one update: the failed create left no id, so the repeat is a POST again, and
    // the 501 from its answer makes the third save a PATCH.
    ASSERT_EQ(writes(), (std::vector<std::string>{"POST /api/invoices", "POST /api/invoices",
                                                  "PATCH /api/invoices/501"}));
    // An equal key lets the server recognise the repeat as the same create, so a first attempt
    // that did get through would not have to become a second invoice.
    EXPECT_EQ(keyOf(sent[0]), keyOf(sent[1]));
    EXPECT_FALSE(keyOf(sent[2]).empty()) << "the client gives an update a key of its own";
    EXPECT_NE(keyOf(sent[2]), keyOf(sent[0]));
    EXPECT_EQ(bodyOf(sent[2])["note"], "ویرایش");

    // Another form, another key.
    InvoiceFormController& other = open(purchaseFormControllerProvider);
    other.setParty(formParty());
    other.addLine(formTea());
    syncAwait(other.saveDraft());
    EXPECT_NE(keyOf(writeRequests().back()), keyOf(sent[0]));
}

TEST_F(InvoiceFormSavingTest, AnOpenedInvoiceIsUpdatedFromTheFirstSave)
{
    InvoiceFormController& form = open(invoiceFormControllerProvider, 42);
    form.setParty(formParty());
    form.setDate(QDate(2025, 2, 1));
    form.addLine(formTea());
    // Makes the form count as unchanged, so that the PATCH below proves a revision is sent without
    // any edit to save.
    form.markPristine();

    // Saved whether or not it changed: a revision of an issued invoice.
    EXPECT_EQ(syncAwait(form.saveRevision()), 42);
    const std::vector<TestRequest> sent = writeRequests();
    ASSERT_EQ(writes(), std::vector<std::string>{"PATCH /api/invoices/42"});
    // An update writes emptied fields out as null, here due_date and note, so that old values on
    // the server are overwritten. A create leaves an empty note out instead.
    EXPECT_EQ(sent[0].body,
              R"({"party_id":7,"date":"2025-02-01","due_date":null,"lines":[{"product_id":11,)"
              R"("quantity":1.0,"unit_price":1000,"discount":0}],"note":null})");
}

TEST_F(InvoiceFormSavingTest, ABrokenRuleSendsNothingAndLeavesTheStateAlone)
{
    InvoiceFormController& form = open(purchaseFormControllerProvider);
    form.addLine(formTea());
    // The settings' arrival changes the state on its own; it comes first.
    awaitSettingsAnswers();
    // The state holds the error message and the submitting flag among other things, so comparing
    // the whole of it proves that a broken rule touches neither. The message reaches the caller
    // through the exception alone.
    const InvoiceFormState before = form.state();

    // The first round saves and the second issues, since both must check the form before they send
    // anything.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            if (attempt == 0)
                syncAwait(form.saveDraft());
            else
                syncAwait(form.issue());
            FAIL() << "a form without a supplier was sent";
        } catch (const InvoicingException& failure) {
            EXPECT_EQ(
                failure.message(),
                QStringLiteral("لطفاً تأمین‌کننده را انتخاب کنید."));
        }
        EXPECT_EQ(form.state(), before);
    }
    EXPECT_TRUE(writes().empty());
}

TEST_F(InvoiceFormSavingTest, FailedSavesReachTheFormAsItsAreaMessage)
{
    // An answer with a failure status becomes an InvoicingException, with the server's message or
    // the general text. A 201 without the expected data is a different kind of error: it is thrown
    // as some other exception and leaves no message in the state.
    const struct
    {
        const char* name;
        TestResponse answer;
        std::optional<QString> message; // none: not the area's failure
    } cases[] = {
        {"the server's message", TestResponse(422, R"({"message":"شماره تکراری است.","errors":7})"),
         QStringLiteral("شماره تکراری است.")},
        {"no message", TestResponse(500, ""), kSavingGenericText},
        {"a message that is no text", TestResponse(400, R"({"message":{"fa":"x"}})"),
         kSavingGenericText},
        {"a success without data", TestResponse(201, R"({"ok":true})"), std::nullopt},
    };
    for (const auto& c : cases) {
        m_subscriptions.clear();
        testing::processEvents();
        InvoiceFormController& form = readySale();
        script("POST /api/invoices", c.answer);

        std::optional<QString> caught;
        bool otherFailure = false;
        try {
            syncAwait(form.saveDraft());
        } catch (const InvoicingException& failure) {
            caught = failure.message();
        } catch (const std::exception&) {
            otherFailure = true;
        }
        // Exactly one of the two handlers must have run. For the 201 case caught stays empty and
        // otherFailure is true; for the others it is the other way round. In all of them the form
        // keeps its edits, gets no id and accepts input again.
        EXPECT_EQ(caught, c.message) << c.name;
        EXPECT_EQ(otherFailure, !c.message) << c.name;
        EXPECT_EQ(form.state().errorMessage, c.message) << c.name;
        EXPECT_FALSE(form.state().submitting) << c.name;
        EXPECT_EQ(form.invoiceId(), std::nullopt) << c.name;
        EXPECT_TRUE(form.isDirty()) << c.name;
    }
}

// ---------------------------------------------------------------------------------------------
// Issuing.

struct TermsCase
{
    const char* name;
    // Runs on a ready sale just before it is issued. The order of the calls inside matters where
    // one choice replaces another.
    std::function<void(InvoiceFormController&)> choose;
    const char* body; // empty: no body at all
};

class InvoiceFormIssueTest : public InvoiceFormSavingTest,
                             public ::testing::WithParamInterface<TermsCase>
{
};

TEST_P(InvoiceFormIssueTest, SavesThenIssuesWithTheChosenTerms)
{
    const TermsCase& c = GetParam();
    InvoiceFormController& form = readySale();
    c.choose(form);

    syncAwait(form.issue());
    const std::vector<TestRequest> sent = writeRequests();
    ASSERT_EQ(writes(),
              (std::vector<std::string>{"POST /api/invoices", "POST /api/invoices/501/issue"}));
    EXPECT_EQ(sent[1].body, c.body);
    // The terms were chosen before the draft was saved, so this proves they are held back from the
    // create and travel with the issue request.
    const Json draft = bodyOf(sent[0]);
    for (const char* key : {"payments", "paid_in_cash", "paid_amount", "treasury_account_id"})
        EXPECT_FALSE(draft.contains(key)) << key << " went with the draft";
    EXPECT_NE(keyOf(sent[1]), keyOf(sent[0])) << "the issue request has a key of its own";
    EXPECT_FALSE(form.state().submitting);
    EXPECT_FALSE(form.isDirty());
}

// Terms that come down to "on account" send no body. That includes mixed settlement without rows
// and a due date set after payment in full: in both, the earlier paid-in-cash choice is not sent.
// With mixed rows the form's own account 3 is left out as well, as the rows name their accounts,
// and the cheque number " 778 " is sent trimmed.
INSTANTIATE_TEST_SUITE_P(
    PaymentTerms, InvoiceFormIssueTest,
    ::testing::Values(
        TermsCase{"on_account", [](auto&) {}, ""},
        TermsCase{"in_full_without_an_account", [](auto& f) { f.setPaidInCash(true); },
                  R"({"paid_in_cash":true})"},
        TermsCase{"in_full_into_an_account",
                  [](auto& f) {
                      f.setTreasuryAccountId(3);
                      f.setPaidInCash(true);
                  },
                  R"({"paid_in_cash":true,"treasury_account_id":3})"},
        TermsCase{"part_into_an_account",
                  [](auto& f) {
                      f.setPaidAmount(1500);
                      f.setTreasuryAccountId(3);
                  },
                  R"({"paid_amount":1500,"treasury_account_id":3})"},
        TermsCase{"part_without_an_account", [](auto& f) { f.setPaidAmount(700); },
                  R"({"paid_amount":700})"},
        TermsCase{"mixed_rows_with_a_cheque",
                  [](auto& f) {
                      f.setTreasuryAccountId(3);
                      f.setMixedSettlement(true);
                      f.addSettlementPayment(SettlementPayment::treasury(1000, 3));
                      f.addSettlementPayment(SettlementPayment::cheque(
                          1180, QStringLiteral(" 778 "), QStringLiteral("ملت"), QDate(2025, 6, 1),
                          QStringLiteral("1234567890123456")));
                  },
                  R"({"payments":[{"type":"treasury","amount":1000,"treasury_account_id":3},)"
                  R"({"type":"cheque","amount":1180,"cheque_number":"778","bank_name":"ملت",)"
                  R"("due_date":"2025-06-01","sayad_id":"1234567890123456"}]})"},
        TermsCase{"mixed_without_rows_is_on_account",
                  [](auto& f) {
                      f.setPaidInCash(true);
                      f.setMixedSettlement(true);
                  },
                  ""},
        TermsCase{"a_due_date_after_payment_in_full",
                  [](auto& f) {
                      f.setPaidInCash(true);
                      f.setDueDate(QDate(2025, 5, 1));
                  },
                  ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InvoiceFormSavingTest, AFailedIssueKeepsTheDraftSoTheRepeatOnlyIssues)
{
    InvoiceFormController& form = readySale();
    // Leaves a saved, unchanged draft with id 501, so the issue that follows has nothing to save
    // and goes straight to its own request.
    syncAwait(form.saveDraft());
    script(
        "POST /api/invoices/501/issue",
        TestResponse(
            422, R"({"message":"لطفاً ابتدا حساب‌ها را مشخص کنید."})"));

    EXPECT_THROW(syncAwait(form.issue()), InvoicingException);
    EXPECT_EQ(form.state().errorMessage,
              QStringLiteral("لطفاً ابتدا حساب‌ها را مشخص کنید."));
    EXPECT_FALSE(form.state().submitting);
    EXPECT_EQ(form.invoiceId(), 501);
    EXPECT_FALSE(form.isDirty());

    syncAwait(form.issue());
    // One create and two issue requests: the refusal cost neither the id nor the clean state, so
    // the repeat sends no PATCH.
    EXPECT_EQ(writes(),
              (std::vector<std::string>{"POST /api/invoices", "POST /api/invoices/501/issue",
                                        "POST /api/invoices/501/issue"}));
    EXPECT_EQ(form.state().errorMessage, std::nullopt);
}

// An issue that got no usable answer may have been carried out, and its repeat carries a key of
// its own, which the server would refuse for an issued invoice, while a draft save's PATCH would
// revise it unasked. So the next press, an issue or a save, reads the invoice first: issued, the
// press ends as a successful issue and sends nothing more; a draft, it goes on as usual; unread,
// the press fails and the one after it reads again. After a refused issue nothing is read.
TEST_F(InvoiceFormSavingTest, AfterAnIssueOfUnknownOutcomeTheNextPressReadsTheInvoiceFirst)
{
    const std::string issue = "POST /api/invoices/501/issue";
    const std::string patch = "PATCH /api/invoices/501";
    const std::string read = "GET /api/invoices/501";
    // A 500 stands for an issue of unknown outcome, because the server may have failed after doing
    // the work. The 422 further down is a clear refusal, which is why nothing is read after it.
    const TestResponse lost(500, R"({"message":"خطای سرور"})");
    const TestResponse issued(200, formInvoiceAnswer(501, "issued"));
    // A partly paid invoice has been issued too, so it must end the press just as "issued" does. A
    // cancelled one does not count as issued, and the press goes on to send its request.
    const TestResponse partlyPaid(200, formInvoiceAnswer(501, "partially_paid"));
    const TestResponse draft(200, formInvoiceAnswer(501, "draft"));
    const TestResponse cancelled(200, formInvoiceAnswer(501, "cancelled"));
    const TestResponse refused(422, R"({"message":"موجودی کافی نیست."})");
    // What is pressed next and how it should end. The two "Fails" values are for presses whose
    // read of the invoice is itself lost.
    enum class Press { issue, save, saveFails, issueFails };
    const struct
    {
        const char* name;
        TestResponse firstIssue;
        std::vector<TestResponse> reads; // in the order the presses ask for them
        std::vector<Press> presses;      // after the first issue
        int issueRequests;               // in all
        int patches;
        // The counts cover the whole case, including the first issue. In "save: lost, then found a
        // draft, then issued", the save reads once and sends its PATCH, which settles the doubt;
        // the issue then reads nothing and sends the second issue request. That gives 2 issues, 1
        // patch and 1 read.
        bool foundIssued;
    } cases[] = {
        {"issue: lost, then found issued", lost, {issued}, {Press::issue}, 1, 0, true},
        {"issue: lost, then found a draft", lost, {draft}, {Press::issue}, 2, 0, false},
        {"issue: lost, then found cancelled", lost, {cancelled}, {Press::issue}, 2, 0, false},
        {"issue: lost, the read lost too, then found issued",
         lost,
         {lost, issued},
         {Press::issueFails, Press::issue},
         1,
         0,
         true},
        {"issue: refused", refused, {}, {Press::issue}, 2, 0, false},
        {"save: lost, then found issued, and saved again",
         lost,
         {issued},
         {Press::save, Press::save},
         1,
         0,
         true},
        {"save: lost, then found paid in part", lost, {partlyPaid}, {Press::save}, 1, 0, true},
        {"save: lost, then found a draft, then issued",
         lost,
         {draft},
         {Press::save, Press::issue},
         2,
         1,
         false},
        {"save: lost, the read lost too, then found issued",
         lost,
         {lost, issued},
         {Press::saveFails, Press::save},
         1,
         0,
         true},
        {"save: lost, the read lost, then the issue finds it issued",
         lost,
         {lost, issued},
         {Press::saveFails, Press::issue, Press::save},
         1,
         0,
         true},
        {"save: refused", refused, {}, {Press::save}, 1, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_subscriptions.clear();
        testing::processEvents();
        // Taken before the form opens, so this case's requests are those from here on. Reads count
        // as well, hence the full list and not the list of writes.
        const std::size_t before = server.requests().size();
        InvoiceFormController& form = readySale();
        // Answers are queued per route, so the reads are served in the order listed, whichever
        // kind of press asks for them.
        script(issue, c.firstIssue);
        for (const TestResponse& answer : c.reads)
            script(read, answer);
        EXPECT_THROW(syncAwait(form.issue()), InvoicingException);

        for (const Press press : c.presses) {
            switch (press) {
            case Press::issueFails:
                EXPECT_THROW(syncAwait(form.issue()), InvoicingException);
                EXPECT_NE(form.state().errorMessage, std::nullopt);
                break;
            case Press::saveFails:
                EXPECT_THROW(syncAwait(form.saveDraft()), InvoicingException);
                EXPECT_NE(form.state().errorMessage, std::nullopt);
                break;
            case Press::issue:
                EXPECT_NO_THROW(syncAwait(form.issue()));
                EXPECT_EQ(form.state().errorMessage, std::nullopt);
                break;
            case Press::save:
                // A save that finds the invoice issued still returns its id, although no PATCH was
                // sent. The patch count below tells that apart from a real update.
                EXPECT_EQ(syncAwait(form.saveDraft()), 501);
                EXPECT_EQ(form.state().errorMessage, std::nullopt);
                break;
            }
            EXPECT_FALSE(form.state().submitting);
        }
        std::vector<std::string> keys;
        int reads = 0;
        int patches = 0;
        const std::vector<TestRequest> all = server.requests();
        for (std::size_t i = before; i < all.size(); ++i) {
            const std::string route = all[i].method + " " + all[i].path;
            if (route == issue)
                keys.push_back(keyOf(all[i]));
            reads += route == read;
            patches += route == patch;
        }
        EXPECT_EQ(static_cast<int>(keys.size()), c.issueRequests);
        EXPECT_EQ(patches, c.patches);
        // Equality matters in both directions: a missing read would also leave its queued answer
        // behind for the next case.
        EXPECT_EQ(reads, static_cast<int>(c.reads.size())) << "every read answers a lost issue";
        EXPECT_EQ(form.foundIssued(), c.foundIssued);
        if (keys.size() == 2)
            EXPECT_NE(keys[0], keys[1]) << "a press of its own, a key of its own";
    }
}

// Issuing a new form is two requests, and the first one's failure must stop the second, since
// there is no invoice id to issue. The create's message becomes the form's error.
TEST_F(InvoiceFormSavingTest, AFailedSaveEndsTheIssueBeforeItsRequest)
{
    InvoiceFormController& form = readySale();
    script("POST /api/invoices", TestResponse(422, R"({"message":"مشتری غیرفعال است."})"));
    EXPECT_THROW(syncAwait(form.issue()), InvoicingException);
    EXPECT_EQ(writes(), std::vector<std::string>{"POST /api/invoices"});
    EXPECT_EQ(form.state().errorMessage, QStringLiteral("مشتری غیرفعال است."));
    EXPECT_FALSE(form.state().submitting);
}

TEST_F(InvoiceFormSavingTest, SubmittingLastsExactlyAsLongAsEachRequest)
{
    InvoiceFormController& form = readySale();
    // The settings' arrival is a change of its own that the listener would hear too.
    awaitSettingsAnswers();
    std::vector<bool> submitting;
    // The subscription has to be kept in a variable, as letting go of it ends the listening. The
    // callback runs for any change of the state, so a change of another field on its own would add
    // a value to the list.
    const Subscription watching = container->listen(
        invoiceFormControllerProvider(std::nullopt),
        [&](const auto&, const InvoiceFormState& next) { submitting.push_back(next.submitting); });
    syncAwait(form.issue());
    // The draft save, then the issue request.
    EXPECT_EQ(submitting, (std::vector<bool>{true, false, true, false}));
}

// ---------------------------------------------------------------------------------------------
// The lists and the dashboard afterwards.

struct AfterCase
{
    const char* name;
    // These lambdas capture nothing on purpose of lifetime: a coroutine does not keep its lambda's
    // captures alive, it has just the reference to the form, which must last until the task is
    // done.
    std::function<QCoro::Task<>(InvoiceFormController&)> run;
    bool dashboard;
};

TEST_F(InvoiceFormSavingTest, ListsReloadAfterEverySaveAndTheDashboardAfterIssuing)
{
    const AfterCase cases[] = {
        {"draft", [](InvoiceFormController& f) -> QCoro::Task<> { co_await f.saveDraft(); }, false},
        {"issue", [](InvoiceFormController& f) -> QCoro::Task<> { co_await f.issue(); }, true},
        {"revision", [](InvoiceFormController& f) -> QCoro::Task<> { co_await f.saveRevision(); },
         true},
    };
    // Held in local variables and not in m_subscriptions, so the list and the probes stay open
    // when a case drops its form. They must be in use for a refresh to rebuild them.
    const Subscription salesList =
        container->listen(invoiceListControllerProvider, [](auto&&...) {});
    std::vector<Subscription> probes;
    for (const Provider<int>* probe :
         {&savingLowStockProbe, &savingTreasuryProbe, &savingPartyListProbe})
        probes.push_back(container->listen(*probe, [](auto&&...) {}));

    for (const AfterCase& c : cases) {
        m_subscriptions.clear();
        testing::processEvents();
        // A filter on the open sales list shows whether it was replaced by a fresh one.
        syncAwait(container->read(invoiceListControllerProvider.notifier()).filterOverdue(true));
        // Taken after the filter call and before the save, so the difference belongs to the save
        // alone.
        const std::map<std::string, int> before = savingProbeBuilds();

        InvoiceFormController& form = readySale();
        syncAwait(c.run(form));
        // Gives rebuilds that are still queued a chance to run before the filter and the counts
        // are looked at.
        testing::processEvents();

        EXPECT_FALSE(container->read(invoiceListControllerProvider.notifier()).overdueOnly())
            << c.name;
        EXPECT_FALSE(container->exists(purchaseListControllerProvider))
            << c.name << ": a list nobody opened stays closed";
        // A draft leaves the dashboard alone, so no probe may move; issuing and revising rebuild
        // each of the three exactly once. A probe that had never been built would make at() throw.
        const int moved = c.dashboard ? 1 : 0;
        for (const char* probe : {"low stock", "treasury accounts", "parties"})
            EXPECT_EQ(savingProbeBuilds()[probe] - before.at(probe), moved) << c.name << probe;
    }
}

// ---------------------------------------------------------------------------------------------
// Pressing twice.

TEST_F(InvoiceFormSavingTest, ASecondPressWhileSavingSendsNoSecondRequest)
{
    const struct
    {
        const char* name;
        std::function<QCoro::Task<>(InvoiceFormController&)> first;
        std::function<QCoro::Task<>(InvoiceFormController&)> second;
        std::vector<std::string> sent;
    } cases[] = {
        {"save twice",
         [](InvoiceFormController& f) -> QCoro::Task<> { co_await f.saveDraft(); },
         [](InvoiceFormController& f) -> QCoro::Task<> { co_await f.saveDraft(); },
         {"POST /api/invoices"}},
        {"issue twice",
         [](InvoiceFormController& f) -> QCoro::Task<> { co_await f.issue(); },
         [](InvoiceFormController& f) -> QCoro::Task<> { co_await f.issue(); },
         {"POST /api/invoices", "POST /api/invoices/501/issue"}},
        {"issue while saving",
         [](InvoiceFormController& f) -> QCoro::Task<> { co_await f.saveDraft(); },
         [](InvoiceFormController& f) -> QCoro::Task<> { co_await f.issue(); },
         {"POST /api/invoices", "POST /api/invoices/501/issue"}},
    };
    // The number of writes made by earlier cases. After "save twice" it is 1, so "issue twice"
    // drops that one entry and compares the two that follow.
    std::size_t earlier = 0;
    for (const auto& c : cases) {
        m_subscriptions.clear();
        testing::processEvents();
        InvoiceFormController& form = readySale();
        // Both are started before either is awaited, which is what makes the presses overlap.
        const auto first = formStart(c.first(form));
        const auto second = formStart(c.second(form));
        awaitDone(first);
        awaitDone(second);
        // Both callers must see success, including the one whose press sent nothing.
        EXPECT_TRUE(first->value && second->value) << c.name;

        std::vector<std::string> sent = writes();
        sent.erase(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(earlier));
        earlier += sent.size();
        EXPECT_EQ(sent, c.sent) << c.name;
    }
}

TEST_F(InvoiceFormSavingTest, AnEditWhileSavingIsSentByTheNextSaveOrIssue)
{
    const QString edited = QStringLiteral("ویرایش در حین ذخیره");
    const struct
    {
        const char* name;
        // Pressed after the edit, while the first save still runs; none: nothing is pressed.
        std::function<QCoro::Task<>(InvoiceFormController&)> then;
        std::vector<std::string> sent;
        bool dirtyAfter;
    } cases[] = {
        {"save",
         [](InvoiceFormController& f) -> QCoro::Task<> { co_await f.saveDraft(); },
         {"POST /api/invoices", "PATCH /api/invoices/501"},
         false},
        {"issue",
         [](InvoiceFormController& f) -> QCoro::Task<> { co_await f.issue(); },
         {"POST /api/invoices", "PATCH /api/invoices/501", "POST /api/invoices/501/issue"},
         false},
        {"nothing", nullptr, {"POST /api/invoices"}, true},
    };
    std::size_t earlier = 0;
    for (const auto& c : cases) {
        m_subscriptions.clear();
        testing::processEvents();
        InvoiceFormController& form = readySale();
        TestResponse slow(201, testing::formInvoiceAnswer(501));
        // The delay leaves time to edit and press again while the create is still unanswered.
        slow.delay = std::chrono::milliseconds(200);
        script("POST /api/invoices", slow);

        const auto first = formStart(form.saveDraft());
        // The edit has to wait until the create has been sent, or its note would travel in that
        // first body and leave nothing for the next save. If two writes came before, this waits
        // for the third.
        ASSERT_TRUE(testing::driveUntil([&] { return writes().size() == earlier + 1; }));
        form.setNote(edited);
        std::shared_ptr<testing::FormOutcome<bool>> second;
        if (c.then)
            second = formStart(c.then(form));
        awaitDone(first);
        // The first save succeeds with the contents it started with; the edit made meanwhile does
        // not disturb its result.
        EXPECT_EQ(first->value, 501) << c.name;
        if (second) {
            awaitDone(second);
            EXPECT_TRUE(second->value) << c.name;
        }

        const std::vector<TestRequest> all = writeRequests();
        std::vector<std::string> sent = writes();
        sent.erase(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(earlier));
        EXPECT_EQ(sent, c.sent) << c.name;
        // The update must carry the new note. A PATCH built from the contents of the first save
        // would pass the route check above and still lose the edit.
        for (std::size_t i = earlier; i < all.size(); ++i)
            if (all[i].method == "PATCH")
                EXPECT_EQ(bodyOf(all[i])["note"], edited.toStdString()) << c.name;
        earlier = all.size();
        // A successful save must not mark the form clean when it has changed since the request was
        // sent. With nothing pressed afterwards the form stays dirty, and the edit can still be
        // saved.
        EXPECT_EQ(form.isDirty(), c.dirtyAfter)
            << c.name << ": the edit is unsaved exactly when nothing sent it";
        EXPECT_FALSE(form.state().submitting) << c.name;
    }
}

TEST_F(InvoiceFormSavingTest, BothPressesHearOfTheSameFailure)
{
    InvoiceFormController& form = readySale();
    script("POST /api/invoices", TestResponse(422, R"({"message":"تاریخ در سال مالی بسته است."})"));
    const auto first = formStart(form.saveDraft());
    const auto second = formStart(form.saveDraft());
    awaitDone(first);
    awaitDone(second);
    for (const auto& outcome : {first, second}) {
        // Checked with ASSERT, since rethrowing an empty exception pointer is undefined behaviour.
        ASSERT_TRUE(outcome->error);
        try {
            std::rethrow_exception(outcome->error);
        } catch (const InvoicingException& failure) {
            EXPECT_EQ(failure.message(), QStringLiteral("تاریخ در سال مالی بسته است."));
        }
    }
    // A single request, though both callers got its failure: the second press shared the outcome
    // and did not try again by itself.
    EXPECT_EQ(writes(), std::vector<std::string>{"POST /api/invoices"});
}

} // namespace
} // namespace orvane
