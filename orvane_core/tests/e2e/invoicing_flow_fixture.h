#pragma once

// The shop's invoicing as its screens drive it, against the in-process stand-in server: a signed-in
// owner on a fake clock, the form controllers kept open as a form screen keeps them, and the
// clients the screens read beside them.

#include "catalog/catalog_providers.h"
#include "catalog/product_repository.h"
#include "foundation/foundation_providers.h"
#include "invoicing/accounting_settings_repository.h"
#include "invoicing/invoice_form_controller.h"
#include "invoicing/invoice_repository.h"
#include "invoicing/invoicing_providers.h"
#include "onboarding/business_setup_repository.h"
#include "onboarding/models/business_setup.h"
#include "onboarding/onboarding_providers.h"
#include "parties/parties_providers.h"
#include "parties/party_repository.h"
#include "platform/testing/kept_clock.h"
#include "platform/time/clock.h"
#include "support/stand_in_fixture.h"
#include "treasury/models/treasury_account.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace orvane::testing {

class InvoicingFlowFixture : public StandInFixture
{
protected:
    // The demo user in one of its businesses; the shop, where it is the owner, by default.
    explicit InvoicingFlowFixture(const QString& business = kDemoShop)
        : program(signedInTo(business, {clockProvider.overrideWithValue(&clock)}))
    {
    }

    // Today, so the form's date and the server's calendar agree.
    FakeClock& clock = testing::keptFakeClock(QDateTime::currentDateTime());
    std::unique_ptr<ProviderContainer> program;
    // After the program: the forms are let go before their scope.
    std::vector<Subscription> openForms;

    InvoiceRepository& invoices() { return *program->read(invoiceRepositoryProvider); }
    PartyRepository& parties() { return *program->read(partyRepositoryProvider); }
    ProductRepository& products() { return *program->read(productRepositoryProvider); }
    AccountingSettingsRepository& settings()
    {
        return *program->read(accountingSettingsRepositoryProvider);
    }

    // A form controller held open for the rest of the test, as the form screen holds it.
    template<typename Form>
    Form& openForm(const Family<std::optional<qint64>, NotifierProvider<Form>>& family,
                   std::optional<qint64> id = std::nullopt)
    {
        openForms.push_back(program->listen(family(id), [](auto&&...) {}));
        return program->read(family(id).notifier());
    }

    // The form of the invoice type, as the form screen picks it.
    InvoiceFormController& openFormFor(InvoiceType type, std::optional<qint64> id = std::nullopt)
    {
        switch (type) {
        case InvoiceType::purchase:
            return openForm(purchaseFormControllerProvider, id);
        case InvoiceType::purchaseReturn:
            return openForm(purchaseReturnFormControllerProvider, id);
        case InvoiceType::salesReturn:
            return openForm(salesReturnFormControllerProvider, id);
        default:
            return openForm(invoiceFormControllerProvider, id);
        }
    }

    // Leaves every open form, as closing the form screens does: a form opened afterwards is a
    // fresh controller with a key of its own.
    void closeForms()
    {
        openForms.clear();
        const std::optional<qint64> fresh;
        ASSERT_TRUE(driveUntil([&] {
            return !program->exists(invoiceFormControllerProvider(fresh)) &&
                   !program->exists(purchaseFormControllerProvider(fresh)) &&
                   !program->exists(salesReturnFormControllerProvider(fresh)) &&
                   !program->exists(purchaseReturnFormControllerProvider(fresh));
        })) << "a closed form stayed open";
    }

    // Waits until the form works with the business's VAT rate (the settings load after the form
    // opens); the rate is chosen so that it differs from the form's starting 9 percent.
    void awaitFormSettings(const InvoiceFormController& form, double expectedRate)
    {
        ASSERT_TRUE(driveUntil([&] { return form.chargedVatRate() == expectedRate; }))
            << "the form still charges " << form.chargedVatRate() << " percent";
    }

    // A fresh party of the business.
    Party newParty(const QString& name, PartyType type)
    {
        PartyDraft draft;
        draft.type = type;
        draft.name = name;
        return syncAwait(parties().saveParty(draft)).party;
    }

    // The catalog's product with that code.
    Product productCoded(const QString& code)
    {
        ProductListQuery query;
        query.q = code;
        for (const Product& product : syncAwait(products().listProducts(query)).data)
            if (product.code == code)
                return product;
        throw std::runtime_error("no product " + code.toStdString());
    }

    Product newProduct(ProductCreate values) { return syncAwait(products().createProduct(values)); }

    double stockOf(qint64 productId)
    {
        return syncAwait(products().getProduct(productId)).stockQuantity.value_or(0);
    }

    qint64 cashAccountId()
    {
        const BusinessSetupData setup =
            syncAwait(program->read(businessSetupRepositoryProvider)->getSetup());
        for (const TreasuryAccount& account : setup.treasuryAccounts)
            if (account.type == TreasuryAccountType::cash && account.isActive)
                return account.id;
        throw std::runtime_error("the business has no cash box");
    }

    Invoice invoiceNumbered(qint64 id) { return syncAwait(invoices().getInvoice(id)); }

    // Every invoice of a query, page after page.
    std::vector<Invoice> allInvoices(InvoiceListQuery query)
    {
        std::vector<Invoice> found;
        for (query.page = 1;; ++query.page) {
            InvoicePage page = syncAwait(invoices().listInvoices(query));
            found.insert(found.end(), page.data.begin(), page.data.end());
            if (!page.hasMore || query.page > 50)
                return found;
        }
    }

    // Writes the settings back with VAT switched as asked.
    void switchVat(bool enabled, double rate)
    {
        const AccountingSettings current = syncAwait(settings().getSettings());
        InvoicingSettingsUpdate update;
        update.salesReceivableAccountId = current.salesReceivableAccountId;
        update.salesRevenueAccountId = current.salesRevenueAccountId;
        update.vatPayableAccountId = current.vatPayableAccountId;
        update.vatRatePercent = rate;
        update.vatEnabled = enabled;
        update.showTaxOnInvoice = current.showTaxOnInvoice;
        update.currencyDisplayUnit = current.currencyDisplayUnit;
        update.chequeReceivableHoldingAccountId = current.chequeReceivableHoldingAccountId;
        update.chequePayableHoldingAccountId = current.chequePayableHoldingAccountId;
        update.chequeReceivableBouncedAccountId = current.chequeReceivableBouncedAccountId;
        update.chequePayableBouncedAccountId = current.chequePayableBouncedAccountId;
        const AccountingSettings saved = syncAwait(settings().updateSettings(update));
        ASSERT_EQ(saved.vatEnabled, enabled);
        ASSERT_EQ(saved.vatRatePercent, rate);
    }

    void switchSideCostAllocation(bool allocate)
    {
        const AccountingSettings current = syncAwait(settings().getSettings());
        PurchaseSettingsUpdate update;
        update.purchasePayableAccountId = current.purchasePayableAccountId;
        update.purchaseExpenseAccountId = current.purchaseExpenseAccountId;
        update.inputVatAccountId = current.inputVatAccountId;
        update.allocateSideCosts = allocate;
        ASSERT_EQ(syncAwait(settings().updatePurchaseSettings(update)).allocateSideCosts, allocate);
    }

    // Loads an invoice into a form the way the form screen does before the user edits it.
    void hydrate(InvoiceFormController& form, const Invoice& invoice)
    {
        form.setParty(syncAwait(parties().getParty(invoice.partyId)));
        form.setDate(invoice.date.date());
        form.setDueDate(invoice.dueDate ? std::optional(invoice.dueDate->date()) : std::nullopt);
        form.setInvoiceDiscount(invoice.invoiceDiscountAmount,
                                invoice.invoiceDiscountType.value_or(DiscountType::amount),
                                invoice.invoiceDiscountPercent.value_or(0));
        form.setNote(invoice.note.value_or(QString()));
        form.setShowTax(invoice.showTax);
        if (form.invoiceType() == InvoiceType::purchase)
            form.setVendorInvoiceNumber(invoice.vendorInvoiceNumber.value_or(QString()));
        if (form.invoiceType() != InvoiceType::sales && invoice.applyVat)
            form.setApplyVat(*invoice.applyVat);
        for (const InvoiceLine& line : invoice.lines) {
            const DiscountType discountType = line.discountType.value_or(DiscountType::amount);
            InvoiceFormController::LineOptions options;
            options.quantity = line.quantity;
            options.unitPrice = line.unitPrice;
            options.discount = discountType == DiscountType::percent ? 0 : line.discount;
            options.discountType = discountType;
            options.discountPercent = line.discountPercent.value_or(0);
            options.note = line.note.value_or(QString());
            options.isSideCost = line.isSideCost;
            options.newSalePrice = line.newSalePrice;
            form.addLine(syncAwait(products().getProduct(line.productId.value_or(0))), options);
        }
        form.markPristine();
    }
};

// The figures the form showed against the ones the server stored, field by field.
inline void expectSameFigures(const InvoiceTotals& shown, const Invoice& stored)
{
    EXPECT_EQ(shown.subtotal, stored.subtotal) << "subtotal";
    EXPECT_EQ(shown.discountTotal, stored.discountTotal) << "discount total";
    EXPECT_EQ(shown.taxTotal, stored.taxTotal) << "tax total";
    EXPECT_EQ(shown.total, stored.total) << "total";
    ASSERT_EQ(shown.lines.size(), stored.lines.size());
    for (std::size_t i = 0; i < shown.lines.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i));
        const InvoiceLineTotals& figures = shown.lines[i];
        const InvoiceLine& line = stored.lines[i];
        EXPECT_EQ(figures.lineDiscount, line.discount) << "line discount";
        EXPECT_EQ(figures.invoiceDiscountShare, line.invoiceDiscountShare) << "share";
        // What the line is taxed on, as the server's total minus its tax.
        EXPECT_EQ(figures.gross - figures.lineDiscount - figures.invoiceDiscountShare,
                  line.lineTotal - line.tax)
            << "VAT base";
    }
}

} // namespace orvane::testing
