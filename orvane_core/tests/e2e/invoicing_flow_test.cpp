// Invoices made through the form controllers against the stand-in server: a sale from its draft
// to its cancellation, a purchase whose freight is spread over its goods, and a draft saved again
// after its first answer was lost.

#include "api/api_providers.h"
#include "api/connection_status.h"
#include "api/hub_api_client.h"
#include "auth/auth_controller.h"
#include "e2e/invoicing_flow_fixture.h"
#include "foundation/invoicing_exception.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace orvane {
namespace {

using testing::driveUntil;
using testing::expectSameFigures;
using testing::syncAwait;

// Follows invoices through the form controllers and checks after each step what the server holds:
// the invoice, the stock, the party's balance and the revision or purchase history. The first two
// tests walk a sale and a purchase through their stages, so each step builds on the state the one
// before it left. The other three put an interceptor into the API client that drops the answer to
// the first create, then save again through the same form and count the creates sent and the
// invoices made.
class InvoicingFlowTest : public testing::InvoicingFlowFixture
{
};

TEST_F(InvoicingFlowTest, ASaleGoesFromDraftThroughIssueAndRevisionToCancellation)
{
    const Party customer = newParty(QStringLiteral("فروشگاه آزمون مرکزی"), PartyType::customer);
    const Product cover = productCoded(QStringLiteral("D-1201"));
    const Product cable = productCoded(QStringLiteral("D-1302"));
    // Stock is shared by whatever the business sells, so the later checks are made against these
    // starting levels and not against fixed numbers.
    const double coverStock = stockOf(cover.id);
    const double cableStock = stockOf(cable.id);
    const qint64 cash = cashAccountId();
    const AccountingSettings business = syncAwait(settings().getSettings());
    // The wait below looks for the business's rate, and with VAT off the form would charge 0 and
    // never reach it.
    ASSERT_TRUE(business.vatEnabled);

    InvoiceFormController& form = openForm(invoiceFormControllerProvider);
    awaitFormSettings(form, business.vatRatePercent);
    form.setParty(customer);
    form.addLine(cover, {.quantity = 2});
    form.addLine(cable);
    ASSERT_EQ(form.addLine(cable), 1) << "a second pick of the same product joins its line";
    // Just the named options change: the line keeps the quantity of 2 that the two picks gave it,
    // as the stored draft shows.
    form.updateLine(1, {.discountType = DiscountType::percent, .discountPercent = 12.5});
    form.setInvoiceDiscount(150'000, DiscountType::amount, 0);

    // The first save creates the invoice and gives the form its id; the saves after it go to that
    // same invoice.
    const qint64 id = syncAwait(form.saveDraft());
    const Invoice draft = invoiceNumbered(id);
    EXPECT_EQ(draft.status, InvoiceStatus::draft);
    EXPECT_EQ(draft.type, InvoiceType::sales);
    EXPECT_EQ(draft.partyId, customer.id);
    ASSERT_EQ(draft.lines.size(), 2u);
    EXPECT_EQ(draft.lines[0].productId, cover.id);
    EXPECT_EQ(draft.lines[0].unitPrice, cover.salePrice);
    EXPECT_EQ(draft.lines[1].quantity, 2.0);
    EXPECT_EQ(draft.lines[1].discountType, DiscountType::percent);
    expectSameFigures(form.totals(), draft);
    EXPECT_FALSE(form.isDirty());

    form.updateLine(0, {.quantity = 3});
    EXPECT_EQ(syncAwait(form.saveDraft()), id) << "a saved form updates its invoice";
    const Invoice updated = invoiceNumbered(id);
    EXPECT_EQ(updated.lines[0].quantity, 3.0);
    expectSameFigures(form.totals(), updated);
    InvoiceListQuery ofCustomer;
    ofCustomer.anyType = true;
    ofCustomer.partyId = customer.id;
    // The customer was made in this test, so a second create would show up here as a second
    // invoice.
    EXPECT_EQ(allInvoices(ofCustomer).size(), 1u);

    // A third, rounded down, leaves the invoice partly paid: of a total of 1'000, 333 would be
    // paid and 667 stay outstanding.
    const qint64 paid = form.totals().total / 3;
    form.setPaidAmount(paid);
    form.setTreasuryAccountId(cash);
    syncAwait(form.issue());
    const Invoice issued = invoiceNumbered(id);
    EXPECT_EQ(issued.status, InvoiceStatus::partiallyPaid);
    EXPECT_TRUE(issued.number.has_value());
    EXPECT_EQ(issued.total, updated.total) << "issuing a clean draft changes no figure";
    EXPECT_EQ(issued.paidTotal, paid);
    EXPECT_EQ(issued.outstandingTotal, issued.total - paid);
    ASSERT_EQ(issued.payments.size(), 1u);
    EXPECT_EQ(issued.payments[0].amount, paid);
    EXPECT_EQ(stockOf(cover.id), coverStock - 3);
    EXPECT_EQ(stockOf(cable.id), cableStock - 2);
    // A new customer has no other debts, so the balance is exactly what this invoice leaves open.
    EXPECT_EQ(syncAwait(parties().getParty(customer.id)).outstandingBalance, issued.total - paid);

    // The revision is made in a form opened on the issued invoice, as the edit screen does.
    InvoiceFormController& revision = openForm(invoiceFormControllerProvider, id);
    // This controller is keyed by the invoice's id, so it is a different one from the draft's
    // form, which is still open, and has to load the settings for itself.
    awaitFormSettings(revision, business.vatRatePercent);
    hydrate(revision, issued);
    // Filling the form goes through the same setters a user's edits do; hydrate ends by marking it
    // pristine, and without that the form would count as changed.
    EXPECT_FALSE(revision.isDirty());
    {
        SCOPED_TRACE("the issued invoice read back into a form");
        // The cable's discount goes back in as 12.5 percent with an amount of 0, so equal figures
        // mean the form worked the amount out again and came to the stored one.
        expectSameFigures(revision.totals(), issued);
    }
    revision.updateLine(1, {.quantity = 1});
    EXPECT_EQ(syncAwait(revision.saveRevision()), id);
    const Invoice revised = invoiceNumbered(id);
    expectSameFigures(revision.totals(), revised);
    EXPECT_EQ(revised.status, InvoiceStatus::partiallyPaid);
    EXPECT_EQ(revised.outstandingTotal, revised.total - paid);
    // Stock follows the revised quantity: 2 cables had left, 1 comes back, so the level is 1 below
    // the start.
    EXPECT_EQ(stockOf(cable.id), cableStock - 1);
    const std::vector<InvoiceRevision> history = syncAwait(invoices().listRevisions(id));
    ASSERT_EQ(history.size(), 1u);
    EXPECT_FALSE(history[0].isCancellation);
    // The entry holds both states, the invoice as issued and as revised, so a later change does
    // not erase what was issued.
    EXPECT_EQ(history[0].before.total, issued.total);
    EXPECT_EQ(history[0].after.total, revised.total);
    EXPECT_EQ(history[0].after.partyName, customer.name);

    // A paid invoice is not cancelled: its payment goes first.
    EXPECT_FALSE(revised.canCancel);
    // The payment's id is taken from the revised invoice, the latest one read. Once it is gone the
    // server allows the cancellation.
    syncAwait(invoices().removePayment(id, revised.payments.at(0).id));
    EXPECT_TRUE(invoiceNumbered(id).canCancel);
    const Invoice cancelled =
        syncAwait(invoices().cancelInvoice(id, QStringLiteral("  ثبت اشتباه  ")));
    EXPECT_EQ(cancelled.status, InvoiceStatus::cancelled);
    // The reason was sent with spaces around it and is kept without them.
    EXPECT_EQ(cancelled.cancelReason, QStringLiteral("ثبت اشتباه"));
    // Cancelling returns what the revised invoice still held, 3 covers and 1 cable, so both levels
    // are back at the start.
    EXPECT_EQ(stockOf(cover.id), coverStock);
    EXPECT_EQ(stockOf(cable.id), cableStock);
    const std::vector<InvoiceRevision> after = syncAwait(invoices().listRevisions(id));
    ASSERT_EQ(after.size(), 2u);
    EXPECT_TRUE(after[0].isCancellation) << "the newest revision comes first";
    EXPECT_EQ(syncAwait(parties().getParty(customer.id)).outstandingBalance, 0);
}

// Freight spread over the goods (or not, as the settings say): the landed unit costs the
// purchase form previews are the ones the server stores, on the invoice and in the purchase
// history of each product.
TEST_F(InvoicingFlowTest, APurchasesLandedCostsAreTheOnesTheFormPreviewed)
{
    const Party supplier = newParty(QStringLiteral("پخش آزمون"), PartyType::supplier);
    const Product ssd = productCoded(QStringLiteral("D-2101"));
    const Product flash = productCoded(QStringLiteral("D-2103"));
    ProductCreate freightValues;
    freightValues.type = ProductType::service;
    freightValues.name = QStringLiteral("کرایه حمل");
    const Product freight = newProduct(freightValues);
    const AccountingSettings business = syncAwait(settings().getSettings());

    for (const bool allocate : {true, false}) {
        SCOPED_TRACE(allocate ? "spread over the goods" : "kept apart");
        // Switched before the form opens, so that the form loads the setting this round is about.
        switchSideCostAllocation(allocate);
        // Read in each round, because the purchase of the round before has already added 2.
        const double ssdStock = stockOf(ssd.id);

        PurchaseFormController& form =
            openForm(purchaseFormControllerProvider, std::optional<qint64>());
        awaitFormSettings(form, business.vatRatePercent);
        form.setParty(supplier);
        form.setVendorInvoiceNumber(QStringLiteral(" F-77 "));
        form.addLine(ssd, {.quantity = 2});
        // A different price in each round, so the second cannot pass on the sale price the first
        // one left on the product.
        const std::int64_t newSalePrice = allocate ? 71'000'000 : 72'500'000;
        form.setLineNewSalePrice(0, newSalePrice);
        form.addLine(flash, {.quantity = 3, .discount = 400'001});
        form.addLine(freight, {.unitPrice = 1'250'000, .isSideCost = true});
        form.setInvoiceDiscount(0, DiscountType::percent, 2.5);
        // The new sale price set on this line leaves its cost alone: the unit price is still the
        // product's purchase price.
        ASSERT_EQ(form.state().lines[0].unitPrice, ssd.purchasePrice.value_or(0));

        // Taken before the save, so that it is the form's own forecast and owes nothing to the
        // server's answer.
        const SideCostPreview preview = form.sideCostPreview();
        ASSERT_EQ(preview.allocated, allocate);
        // One cost for each goods line, at positions 0 and 1. The freight at position 2 has none,
        // whether or not it is spread.
        ASSERT_EQ(preview.landedUnitCosts.size(), 2u);

        const qint64 id = syncAwait(form.saveDraft());
        const Invoice draft = invoiceNumbered(id);
        expectSameFigures(form.totals(), draft);
        EXPECT_EQ(draft.vendorInvoiceNumber, QStringLiteral("F-77"));
        ASSERT_EQ(draft.lines.size(), 3u);
        EXPECT_TRUE(draft.lines[2].isSideCost);
        EXPECT_EQ(draft.lines[2].landedUnitCost, std::nullopt) << "freight has no unit cost";
        for (const auto& [index, cost] : preview.landedUnitCosts)
            EXPECT_EQ(draft.lines.at(static_cast<std::size_t>(index)).landedUnitCost, cost)
                << "line " << index;

        syncAwait(form.issue());
        const Invoice issued = invoiceNumbered(id);
        // No paid amount was entered, so the whole total stays outstanding and the status is
        // issued, not partly paid.
        EXPECT_EQ(issued.status, InvoiceStatus::issued) << "issued on account";
        EXPECT_TRUE(issued.payments.empty());
        EXPECT_EQ(issued.paidTotal, 0);
        EXPECT_EQ(issued.outstandingTotal, issued.total);
        EXPECT_EQ(stockOf(ssd.id), ssdStock + 2);
        EXPECT_EQ(issued.lines.at(0).newSalePrice, newSalePrice);
        EXPECT_EQ(syncAwait(products().getProduct(ssd.id)).salePrice, newSalePrice)
            << "the purchase set the product's new sale price";
        for (const auto& [index, product] : {std::pair{0, ssd.id}, std::pair{1, flash.id}}) {
            const ProductPurchasePage history = syncAwait(products().listPurchases(product, 1));
            ASSERT_FALSE(history.data.empty());
            // The newest purchase comes first. In the second round the history also holds the
            // first round's purchase, and the id tells them apart.
            EXPECT_EQ(history.data.front().invoiceId, id);
            EXPECT_EQ(history.data.front().landedUnitCost, preview.landedUnitCosts.at(index))
                << "purchase history of line " << index;
        }
        // The next round asks for the same empty id and would otherwise get this form back, with
        // its invoice and its settings.
        closeForms();
    }
}

// Loses the answer to the first create on its way back, after the server has handled it.
class InvoiceFlowLostCreateAnswer final : public Interceptor
{
public:
    QCoro::Task<HttpRequest> onRequest(HttpRequest request) override
    {
        if (isCreate(request)) {
            // Noted on the way out, so a create whose answer is lost is counted too. A request
            // without the header adds an empty entry.
            keys.push_back(request.headers.value(QStringLiteral("Idempotency-Key")));
            // A body that is not JSON adds nothing, so this list can be shorter than the keys; a
            // test that compares bodies checks its length first.
            if (const JsonBox* body = std::get_if<JsonBox>(&request.body))
                bodies.push_back((*body)->dump());
        }
        co_return request;
    }

    QCoro::Task<HttpResponse> onResponse(HttpResponse response) override
    {
        // Counts down from 1: the first create's answer is dropped and the second passes. Other
        // requests neither lose their answer nor use up the count.
        if (isCreate(response.request) && answersToLose > 0) {
            --answersToLose;
            // Thrown with no response attached, as when the connection breaks, so the form cannot
            // tell whether the invoice was made.
            throw HttpFailure(response.request, std::nullopt, HttpFailureKind::connectionError,
                              QStringLiteral("connection reset"));
        }
        co_return response;
    }

    int answersToLose = 1;
    std::vector<std::optional<QString>> keys;
    std::vector<std::string> bodies;

private:
    // The path must match exactly, so requests to paths below it, such as those for one invoice,
    // are not counted as creates.
    static bool isCreate(const HttpRequest& request)
    {
        return request.method == QStringLiteral("POST") &&
               request.path == QStringLiteral("/api/invoices");
    }
};

TEST_F(InvoicingFlowTest, ADraftSavedAgainAfterItsAnswerWasLostIsOneInvoice)
{
    // Shared with the client, so the test can still read what was recorded after the requests have
    // gone out.
    const auto lossy = std::make_shared<InvoiceFlowLostCreateAnswer>();
    program->read(generalApiClientProvider)->addInterceptor(lossy);
    const Party customer = newParty(QStringLiteral("مشتری اتصال ضعیف"), PartyType::customer);

    InvoiceFormController& form = openForm(invoiceFormControllerProvider);
    form.setParty(customer);
    form.addLine(productCoded(QStringLiteral("D-2103")), {.quantity = 4});
    try {
        syncAwait(form.saveDraft());
        ADD_FAILURE() << "the lost answer went unnoticed";
    } catch (const InvoicingException& error) {
        EXPECT_EQ(error.message(), connectionFallbackText());
    }
    EXPECT_EQ(form.state().errorMessage, connectionFallbackText());
    EXPECT_FALSE(form.state().submitting);
    // The server has made the invoice by now, but the form never learned its id, so the next save
    // has to be a create again.
    EXPECT_EQ(form.invoiceId(), std::nullopt);

    const qint64 id = syncAwait(form.saveDraft());
    ASSERT_EQ(lossy->keys.size(), 2u);
    // Two missing keys would also compare equal, so the first must be shown to exist.
    EXPECT_TRUE(lossy->keys[0].has_value());
    EXPECT_EQ(lossy->keys[0], lossy->keys[1]) << "the repeat carries the form's key";
    InvoiceListQuery ofCustomer;
    ofCustomer.anyType = true;
    ofCustomer.partyId = customer.id;
    const std::vector<Invoice> made = allInvoices(ofCustomer);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].id, id);

    // Saved once, the form now edits that invoice; its next save is no create.
    form.updateLine(0, {.quantity = 5});
    EXPECT_EQ(syncAwait(form.saveDraft()), id);
    // Still two creates: the save of the new quantity went out as an update.
    EXPECT_EQ(lossy->keys.size(), 2u);
    EXPECT_EQ(allInvoices(ofCustomer).size(), 1u);
    EXPECT_EQ(invoiceNumbered(id).lines.at(0).quantity, 5.0);
}

// The user changes the form between the lost answer and the repeat: the key still makes no second
// invoice, and whatever the server answers, the change is never taken for saved.
TEST_F(InvoicingFlowTest, AnEditBetweenALostAnswerAndTheRepeatMakesNoSecondInvoice)
{
    const auto lossy = std::make_shared<InvoiceFlowLostCreateAnswer>();
    program->read(generalApiClientProvider)->addInterceptor(lossy);
    const Party customer =
        newParty(QStringLiteral("مشتری بی‌قرار"), PartyType::customer);

    InvoiceFormController& form = openForm(invoiceFormControllerProvider);
    form.setParty(customer);
    form.addLine(productCoded(QStringLiteral("D-2103")), {.quantity = 4});
    EXPECT_THROW(syncAwait(form.saveDraft()), InvoicingException);
    form.updateLine(0, {.quantity = 6});

    // Stays empty when the second save fails. Either outcome is accepted, and the checks at the
    // end depend on which it was.
    std::optional<qint64> saved;
    try {
        saved = syncAwait(form.saveDraft());
    } catch (const InvoicingException& error) {
        EXPECT_EQ(form.state().errorMessage, error.message());
    }
    ASSERT_EQ(lossy->keys.size(), 2u);
    EXPECT_EQ(lossy->keys[0], lossy->keys[1]);
    InvoiceListQuery ofCustomer;
    ofCustomer.anyType = true;
    ofCustomer.partyId = customer.id;
    EXPECT_EQ(allInvoices(ofCustomer).size(), 1u);
    if (saved) {
        EXPECT_EQ(invoiceNumbered(*saved).lines.at(0).quantity, 6.0) << "the change was dropped";
        EXPECT_FALSE(form.isDirty());
    } else {
        // The server keeps the invoice with 4 while the form shows 6, so a form that called itself
        // clean here would lose the edit.
        EXPECT_TRUE(form.isDirty()) << "an unsaved change must stay to be saved";
        EXPECT_EQ(form.invoiceId(), std::nullopt);
    }
}

// The user changes the form between the lost answer and the next save: the server knows the key
// only with the first body, so that create is repeated as it was and the invoice it made takes
// the change; issuing then issues the changed invoice.
TEST_F(InvoicingFlowTest, AChangeAfterALostCreateIsSavedOntoTheInvoiceItMade)
{
    const auto lossy = std::make_shared<InvoiceFlowLostCreateAnswer>();
    program->read(generalApiClientProvider)->addInterceptor(lossy);
    const Party customer = newParty(QStringLiteral("مشتری پیگیر"), PartyType::customer);

    InvoiceFormController& form = openForm(invoiceFormControllerProvider);
    form.setParty(customer);
    form.addLine(productCoded(QStringLiteral("D-2103")), {.quantity = 4});
    EXPECT_THROW(syncAwait(form.saveDraft()), InvoicingException);
    form.updateLine(0, {.quantity = 6});

    // One call does two things: it repeats the create with the old quantity of 4 to learn the id,
    // then saves the 6 onto that invoice.
    const qint64 id = syncAwait(form.saveDraft());
    ASSERT_EQ(lossy->keys.size(), 2u);
    EXPECT_EQ(lossy->keys[0], lossy->keys[1]);
    ASSERT_EQ(lossy->bodies.size(), 2u);
    // Equal bodies prove that the edit was not in the repeated create, so the 6 read back below
    // must have come with a later request.
    EXPECT_EQ(lossy->bodies[0], lossy->bodies[1]) << "the repeat carries the body it was sent with";
    InvoiceListQuery ofCustomer;
    ofCustomer.anyType = true;
    ofCustomer.partyId = customer.id;
    ASSERT_EQ(allInvoices(ofCustomer).size(), 1u);
    EXPECT_EQ(invoiceNumbered(id).lines.at(0).quantity, 6.0);
    EXPECT_FALSE(form.isDirty());
    // The message left by the lost answer is cleared once a save succeeds.
    EXPECT_EQ(form.state().errorMessage, std::nullopt);

    // Issuing works from the id learned above, so it adds no create and the issued invoice has the
    // changed quantity.
    syncAwait(form.issue());
    const Invoice issued = invoiceNumbered(id);
    EXPECT_EQ(issued.status, InvoiceStatus::issued);
    EXPECT_EQ(issued.lines.at(0).quantity, 6.0);
    EXPECT_EQ(lossy->keys.size(), 2u) << "nothing was created again";
    EXPECT_EQ(allInvoices(ofCustomer).size(), 1u);
}

} // namespace
} // namespace orvane
