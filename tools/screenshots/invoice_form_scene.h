#pragma once

// The invoice form of each type over the demo supermarket on a stand-in server of its own,
// signed in as its owner: a new sale and a new purchase filled through the form's controller
// with the demo's parties and products, a sales return made from an issued sale, and an issued
// purchase return opened for revision.

#include "catalog/catalog_providers.h"
#include "catalog/product_repository.h"
#include "features/invoicing/invoice_form_page.h"
#include "invoicing/invoice_form_controller.h"
#include "invoicing/invoice_repository.h"
#include "invoicing/invoicing_providers.h"
#include "parties/parties_providers.h"
#include "parties/party_repository.h"
#include "platform/ui/snack_bar_host.h"
#include "tools/screenshots/setup_scene.h"

#include <QAbstractScrollArea>
#include <QCoro/QCoroTask>
#include <QLineEdit>
#include <QScrollBar>

#include <optional>

namespace orvane::screenshots {

class InvoiceFormScene final : public StandInScene
{
public:
    static inline const QString kMarket = QStringLiteral("سوپرمارکت برادران رضایی");

    explicit InvoiceFormScene(InvoiceType type)
        : StandInScene(standin::kMarketOwnerMobile, standin::kMarketOwnerPassword, kMarket),
          m_type(type)
    {
        new SnackBarHost(this);
        // `id` is the invoice the page opens and `original` the sale a return is made from. Both
        // stay empty for a new sale or purchase, and also when no listed invoice passes the test.
        std::optional<qint64> id;
        std::optional<qint64> original;
        if (type == InvoiceType::salesReturn)
            original = firstInvoice(InvoiceType::sales, [](const Invoice& i) {
                return i.canReturn && i.status != InvoiceStatus::draft;
            });
        if (type == InvoiceType::purchaseReturn)
            id = firstInvoice(InvoiceType::purchaseReturn, [](const Invoice& i) {
                return i.canEdit && i.status != InvoiceStatus::draft;
            });
        // Made after the lookups, because the page takes both ids in its constructor.
        m_page = new InvoiceFormPage(container(), id, type, original, this);
        layout()->addWidget(m_page);
    }

    static InvoiceFormScene& of(QWidget* page) { return *static_cast<InvoiceFormScene*>(page); }
    InvoiceFormPage* page() const { return m_page; }

    // Loaded, and a new form filled with a party and lines as a cashier would.
    void fill()
    {
        // The controller is left alone until the page has finished hydrating, or until 8000 ms
        // have passed.
        settleUntil([this] { return !m_page->isHydrating(); }, 8000);
        InvoiceFormController& form = m_page->controller();
        if (m_type == InvoiceType::sales || m_type == InvoiceType::purchase) {
            const bool purchase = m_type == InvoiceType::purchase;
            // Two levels of optional: the outer is empty when the call failed or timed out, the
            // inner when no party matched. Either way the form is left without a party.
            const std::optional<std::optional<Party>> party =
                await(firstParty(container(), purchase));
            if (party && *party)
                form.setParty(**party);
            ProductListQuery query;
            query.isActive = true;
            const std::optional<ProductPage> products = await(listProducts(container(), query));
            int added = 0;
            // Takes the first three goods with quantities 1, 2 and 3: `added` is 0 at the first,
            // giving 0 + 1. Services are passed over, and once `added` is 3 the rest are skipped.
            // A failed listing gives an empty vector and so no lines.
            for (const Product& product : products ? products->data : std::vector<Product>{}) {
                if (product.type != ProductType::goods || added == 3)
                    continue;
                form.addLine(product, {.quantity = double(added + 1)});
                ++added;
            }
            if (purchase && products) {
                // Only the first service found becomes a side cost, with its price set here and
                // not taken from the product.
                for (const Product& product : products->data)
                    if (product.type == ProductType::service) {
                        form.addLine(product, {.unitPrice = 1'200'000, .isSideCost = true});
                        break;
                    }
                form.setLineNewSalePrice(0, form.state().lines.front().product.salePrice + 50'000);
            }
            if (!form.state().lines.empty())
                form.updateLine(0, {.note = QStringLiteral("بسته‌بندی جدا")});
        }
        // Never true, so it runs the full 400 ms and lets the page catch up with the edits.
        settleUntil([] { return false; }, 400);
    }

    // The search field scrolled down to the totals, and the first line's name typed into it:
    // the results open under the field.
    void searchFromTheBottom()
    {
        const std::vector<InvoiceFormLine>& lines = m_page->controller().state().lines;
        QLineEdit* field = m_page->productSearchField();
        auto* scroll = m_page->findChild<QAbstractScrollArea*>(InvoiceFormPage::kListKey);
        if (lines.empty() || !field || !scroll)
            return;
        QScrollBar* bar = scroll->verticalScrollBar();
        // The field's bottom edge relative to the viewport, which moves as the list scrolls. With
        // the bar at 100, the edge at 900 and a viewport 600 high, the bar goes to 100 + 900 - 600
        // = 400 and the field ends flush with the viewport's bottom. The scroll bar clamps values
        // outside its range.
        const int fieldBottom = field->mapTo(scroll->viewport(), QPoint(0, field->height())).y();
        bar->setValue(bar->value() + fieldBottom - scroll->viewport()->height());
        field->setFocus();
        // The first three characters are enough to search by; a shorter name is used whole.
        field->setText(lines.front().product.name.left(3));
        settleUntil([this] { return !m_page->searchResults().empty(); }, 4000);
        settleUntil([] { return false; }, 300);
    }

private:
    // Result and flag are shared with the coroutine because it may outlive this call: after 8000
    // ms an empty optional is returned, and a task finishing later still writes to live memory.
    template<typename T> std::optional<T> await(QCoro::Task<T> task)
    {
        auto result = std::make_shared<std::optional<T>>();
        auto done = std::make_shared<bool>(false);
        runDetached(into(std::move(task), result, done));
        settleUntil([done] { return *done; }, 8000);
        return *result;
    }
    // The flag is set after the result, and also after an exception, so a failed call ends the
    // wait at once instead of using up the timeout.
    template<typename T>
    static QCoro::Task<> into(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> result,
                              std::shared_ptr<bool> done)
    {
        try {
            result->emplace(co_await std::move(task));
        } catch (...) {
        }
        *done = true;
    }
    // The query is taken by value and lives in the coroutine's frame; the container is only
    // referenced and must outlive the call.
    static QCoro::Task<ProductPage> listProducts(ProviderContainer& c, ProductListQuery query)
    {
        co_return co_await c.read(productRepositoryProvider)->listProducts(std::move(query));
    }
    // A customer with a credit limit for a sale, a supplier for a purchase.
    static QCoro::Task<std::optional<Party>> firstParty(ProviderContainer& c, bool supplier)
    {
        const PartyPage page = co_await c.read(partyRepositoryProvider)->listParties({});
        // A party of type `both` counts as a supplier, and it also qualifies for a sale if it has
        // a credit limit. A pure supplier never does.
        for (const Party& party : page.data) {
            const bool supplies =
                party.type == PartyType::supplier || party.type == PartyType::both;
            if (supplier ? supplies
                         : (party.type != PartyType::supplier && party.creditLimit.has_value()))
                co_return party;
        }
        co_return std::nullopt;
    }
    // The query narrows by type only; status and permissions are left to `test`. A single listing
    // call is made, so a match beyond what it returns is not found.
    template<typename Test> std::optional<qint64> firstInvoice(InvoiceType type, Test test)
    {
        InvoiceListQuery query;
        query.type = type;
        const auto repository = container().read(invoiceRepositoryProvider);
        const std::optional<InvoicePage> page = await(repository->listInvoices(query));
        if (page)
            for (const Invoice& invoice : page->data)
                if (test(invoice))
                    return invoice.id;
        return std::nullopt;
    }

    InvoiceType m_type;
    InvoiceFormPage* m_page = nullptr;
};

} // namespace orvane::screenshots
