// The invoice screens from the program's root against the stand-in server: signed in as the
// supermarket's owner, the supermarket chosen, "/invoices" paged to its end, narrowed by status, overdue, search and date,
// the returns tab shown, one invoice cancelled with a reason and another erased by typing its
// number in Persian digits. And the product picker filling a new sales form with three products,
// one of them defined in the picker.

#include "app/app_root.h"
#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "catalog/catalog_providers.h"
#include "catalog/category_controller.h"
#include "catalog/product_repository.h"
#include "features/auth/login_page.h"
#include "features/catalog/quick_product_form.h"
#include "features/invoicing/discount_field.h"
#include "features/invoicing/invoice_actions.h"
#include "features/invoicing/invoice_form_line_rows.h"
#include "features/invoicing/invoice_form_page.h"
#include "features/invoicing/invoice_list_page.h"
#include "features/invoicing/invoice_list_rows.h"
#include "features/invoicing/invoice_original_section.h"
#include "features/invoicing/invoice_save_bar.h"
#include "features/invoicing/invoice_settlement_panel.h"
#include "features/invoicing/invoice_settlement_terms.h"
#include "features/invoicing/invoice_totals_footer.h"
#include "features/invoicing/product_picker_sheet.h"
#include "features/invoicing/purchase_pickers.h"
#include "formatting/formatting_providers.h"
#include "formatting/jalali_format.h"
#include "formatting/latin_digits.h"
#include "formatting/quantity_format.h"
#include "foundation/foundation_providers.h"
#include "foundation/invoicing_exception.h"
#include "invoicing/accounting_settings_repository.h"
#include "invoicing/invoice_form_controller.h"
#include "invoicing/invoice_labels.h"
#include "invoicing/invoice_list_controller.h"
#include "invoicing/invoice_repository.h"
#include "invoicing/invoice_totals.h"
#include "invoicing/invoicing_providers.h"
#include "invoicing/models/accounting_settings.h"
#include "parties/parties_providers.h"
#include "parties/party_repository.h"
#include "platform/router/router.h"
#include "platform/testing/kept_clock.h"
#include "platform/testing/sync_await.h"
#include "platform/time/clock.h"
#include "platform/ui/detached.h"
#include "platform/ui/snack_bar_host.h"
#include "router/router_provider.h"
#include "support/list_rows.h"
#include "support/local_scope.h"
#include "support/program_fixture.h"
#include "support/typing.h"
#include "tools/stand_in_server/request_hold.h"
#include "treasury/cheque_repository.h"
#include "treasury/treasury_account_repository.h"
#include "treasury/treasury_providers.h"
#include "widgets/barcode_fields.h"
#include "widgets/catalog_chip.h"
#include "widgets/date_range_filter.h"
#include "widgets/focus_ring.h"
#include "widgets/list_search_bar.h"
#include "widgets/paged_list_view.h"
#include "widgets/party_picker_sheet.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <numeric>
#include <set>

namespace orvane {
namespace {

using testing::driveUntil;
using testing::processEvents;

const QString kSupermarket = QStringLiteral("سوپرمارکت برادران رضایی");

class InvoiceFlowTest : public testing::ProgramFixture
{
protected:
    InvoiceFlowTest() = default;
    explicit InvoiceFlowTest(std::vector<Override> extra) : ProgramFixture(std::move(extra)) {}

    InvoiceRepository& repository() { return *program().read(invoiceRepositoryProvider); }
    InvoiceListView* view()
    {
        auto* page = qobject_cast<InvoiceListPage*>(router().currentPage());
        return page ? page->currentView() : nullptr;
    }
    InvoiceListState state() { return invoiceListStateFor(program(), view()->type()); }
    InvoiceListController& list() { return invoiceListControllerFor(program(), view()->type()); }
    std::vector<Invoice> shown()
    {
        const InvoiceListState now = state();
        const auto* loaded = std::get_if<InvoiceListLoaded>(&now);
        return loaded ? loaded->invoices.toVector() : std::vector<Invoice>{};
    }
    // Until the list has its answer and the view's background refresh is over.
    void awaitLoaded()
    {
        ASSERT_TRUE(driveUntil(
            [&] {
                return view() && !view()->isOpening() && !view()->isRefreshing() &&
                       std::holds_alternative<InvoiceListLoaded>(state());
            },
            10000));
        processEvents(5);
    }
    void clickInModal(const QString& key)
    {
        auto* button = inModal<QAbstractButton>(key);
        ASSERT_NE(button, nullptr) << key.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        processEvents();
    }
    QString textOfModal(const QString& key)
    {
        auto* label = inModal<QLabel>(key);
        return label ? label->text() : QString();
    }
    // The row's menu opened by a click where its button is drawn, then the entry chosen.
    void chooseFromRow(qint64 id, const QString& action)
    {
        PagedListView* rows = view()->listView();
        const QModelIndex row = rows->indexOfKey(QStringLiteral("invoice-row-%1").arg(id));
        ASSERT_TRUE(row.isValid()) << "no row for invoice " << id;
        rows->scrollTo(row);
        processEvents();
        const QRect button = rows->buttonRect(row, InvoiceRowDelegate::kMenuButton);
        ASSERT_TRUE(rows->viewport()->rect().contains(button));
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, button.center());
        processEvents();
        auto* entry = m_root->findChild<QAction*>(InvoiceListView::actionKey(action, id));
        ASSERT_NE(entry, nullptr) << action.toStdString();
        auto* menu = qobject_cast<QMenu*>(entry->parent());
        entry->trigger();
        if (menu)
            menu->close();
        processEvents();
    }

    void signInToTheMarket()
    {
        signInTo(kSupermarket, QString::fromUtf8(standin::kMarketOwnerMobile),
                 QString::fromUtf8(standin::kMarketOwnerPassword));
    }

    // Every invoice of the type the server holds, all pages.
    std::vector<Invoice> onServer(InvoiceType type)
    {
        std::vector<Invoice> all;
        InvoiceListQuery query;
        query.type = type;
        for (query.page = 1;; ++query.page) {
            const InvoicePage page = testing::syncAwait(repository().listInvoices(query));
            all.insert(all.end(), page.data.begin(), page.data.end());
            if (!page.hasMore)
                return all;
        }
    }

    // Drafts (or invoices issued on account) of today, so they lead the list.
    std::vector<Invoice> addInvoices(int count, bool issued = false)
    {
        std::vector<Invoice> made;
        const std::vector<Invoice> sales = onServer(InvoiceType::sales);
        const auto model = std::find_if(sales.begin(), sales.end(), [](const Invoice& i) {
            return i.party && !i.lines.empty() && i.lines.front().productId;
        });
        EXPECT_NE(model, sales.end());
        if (model == sales.end())
            return made;
        InvoiceLineInput line;
        line.productId = *model->lines.front().productId;
        line.quantity = 1;
        line.unitPrice = model->lines.front().unitPrice;
        for (int i = 0; i < count; ++i) {
            Invoice invoice = testing::syncAwait(
                repository().createInvoice(model->party->id, QDate::currentDate(), std::nullopt,
                                           {line}, InvoiceExtras{}, std::nullopt));
            if (issued)
                invoice = testing::syncAwait(repository().issueInvoice(invoice.id));
            made.push_back(invoice);
        }
        return made;
    }
};

TEST_F(InvoiceFlowTest, FilteringPagingCancellingAndErasingSalesInvoices)
{
    signInToTheMarket();
    addInvoices(30);
    const std::vector<Invoice> fresh = addInvoices(2, true);
    ASSERT_EQ(fresh.size(), 2u);
    const std::vector<Invoice> all = onServer(InvoiceType::sales);
    ASSERT_GT(all.size(), 30u);

    router().go(QStringLiteral("/invoices"));
    awaitLocation(QStringLiteral("/invoices"));
    awaitLoaded();
    ASSERT_TRUE(std::get<InvoiceListLoaded>(state()).hasMore) << shown().size();

    // Paged to the end by scrolling: every invoice once, in the server's order.
    PagedListView* rows = view()->listView();
    for (int turn = 0; turn < 10 && std::get<InvoiceListLoaded>(state()).hasMore; ++turn) {
        const size_t before = shown().size();
        rows->verticalScrollBar()->setValue(rows->verticalScrollBar()->maximum());
        ASSERT_TRUE(driveUntil([&] { return shown().size() > before; }));
        processEvents(3);
    }
    EXPECT_FALSE(std::get<InvoiceListLoaded>(state()).hasMore);
    std::vector<qint64> ids, expected;
    for (const Invoice& invoice : shown())
        ids.push_back(invoice.id);
    for (const Invoice& invoice : all)
        expected.push_back(invoice.id);
    EXPECT_EQ(ids, expected);

    // Each status chip shows only its status.
    for (const InvoiceStatus status :
         {InvoiceStatus::paid, InvoiceStatus::issued, InvoiceStatus::draft}) {
        click(InvoiceListView::statusChipKey(status));
        ASSERT_TRUE(driveUntil([&] { return list().status() == status; }));
        awaitLoaded();
        ASSERT_FALSE(shown().empty()) << int(status);
        for (const Invoice& invoice : shown())
            EXPECT_EQ(invoice.status, status);
    }
    click(InvoiceListView::kAllChipKey);
    awaitLoaded();

    // Overdue alone.
    click(InvoiceListView::kOverdueChipKey);
    ASSERT_TRUE(driveUntil([&] { return list().overdueOnly(); }));
    awaitLoaded();
    ASSERT_FALSE(shown().empty());
    for (const Invoice& invoice : shown())
        EXPECT_GT(invoice.daysOverdue.value_or(0), 0);
    click(InvoiceListView::kOverdueChipKey);
    awaitLoaded();

    // Search by a party's name, typed.
    const auto named =
        std::find_if(all.begin(), all.end(), [](const Invoice& i) { return i.party && i.number; });
    ASSERT_NE(named, all.end());
    auto* search = visible<QLineEdit>(ListSearchBar::kFieldObjectName);
    search->setFocus();
    testing::typeText(search, named->party->name);
    letPass(ListSearchBar::kDebounce);
    ASSERT_TRUE(driveUntil([&] { return list().query() == named->party->name; }));
    awaitLoaded();
    ASSERT_FALSE(shown().empty());
    for (const Invoice& invoice : shown())
        EXPECT_EQ(invoice.party->name, named->party->name);
    search->clear();
    letPass(ListSearchBar::kDebounce);
    ASSERT_TRUE(driveUntil([&] { return !list().query().has_value(); }));
    awaitLoaded();

    // A date range that holds only the oldest invoice's day.
    const QDate oldest = all.back().date.date();
    emit view()->searchBar()->dateFilter()->rangeChanged(oldest, oldest);
    ASSERT_TRUE(driveUntil([&] { return list().to() == oldest; }));
    awaitLoaded();
    ASSERT_FALSE(shown().empty());
    for (const Invoice& invoice : shown())
        EXPECT_EQ(invoice.date.date(), oldest);
    emit view()->searchBar()->dateFilter()->rangeChanged(std::nullopt, std::nullopt);
    ASSERT_TRUE(driveUntil([&] { return !list().from() && !list().to(); }));
    awaitLoaded();

    // The returns tab lists sales returns only, and its button starts one.
    click(InvoiceListPage::kReturnsTabKey);
    awaitLoaded();
    EXPECT_EQ(view()->type(), InvoiceType::salesReturn);
    for (const Invoice& invoice : shown())
        EXPECT_EQ(invoice.type, InvoiceType::salesReturn);
    EXPECT_EQ(visible<QAbstractButton>(InvoiceListPage::kAddKey)->text(),
              QStringLiteral("برگشت از فروش جدید"));
    click(InvoiceListPage::kInvoicesTabKey);
    awaitLoaded();

    // Cancel one with a reason.
    const auto cancellable = fresh.begin();
    ASSERT_TRUE(cancellable->canCancel);
    chooseFromRow(cancellable->id, QStringLiteral("cancel"));
    auto* reason = inModal<QPlainTextEdit>(CancelInvoiceDialog::kReasonKey);
    ASSERT_NE(reason, nullptr);
    testing::typeText(reason, QStringLiteral("ثبت تکراری"));
    QTest::mouseClick(inModal<QAbstractButton>(CancelInvoiceDialog::kConfirmKey), Qt::LeftButton);
    ASSERT_TRUE(driveUntil(
        [&] {
            for (const Invoice& invoice : shown())
                if (invoice.id == cancellable->id)
                    return invoice.status == InvoiceStatus::cancelled;
            return false;
        },
        10000));
    EXPECT_EQ(testing::syncAwait(repository().getInvoice(cancellable->id)).cancelReason,
              QStringLiteral("ثبت تکراری"));

    // Erase another by typing its number in Persian digits.
    const auto erasable = fresh.begin() + 1;
    ASSERT_TRUE(erasable->canErase && erasable->number);
    awaitLoaded();
    chooseFromRow(erasable->id, QStringLiteral("erase"));
    auto* number = inModal<QLineEdit>(EraseInvoiceDialog::kNumberKey);
    ASSERT_NE(number, nullptr);
    number->setFocus();
    testing::typeText(number, toPersianDigits(*erasable->number));
    EXPECT_EQ(number->text(), *erasable->number);
    auto* confirm = inModal<QAbstractButton>(EraseInvoiceDialog::kConfirmKey);
    ASSERT_TRUE(confirm->isEnabled());
    QTest::mouseClick(confirm, Qt::LeftButton);
    ASSERT_TRUE(driveUntil(
        [&] {
            const std::vector<Invoice> rowsNow = shown();
            return std::holds_alternative<InvoiceListLoaded>(state()) &&
                   std::none_of(rowsNow.begin(), rowsNow.end(),
                                [&](const Invoice& i) { return i.id == erasable->id; });
        },
        10000));
    EXPECT_THROW(testing::syncAwait(repository().getInvoice(erasable->id)), InvoicingException);
}

// Runs the picker for a form until it closes; nobody else awaits it.
QCoro::Task<> runPicker(QWidget* anchor, ProviderContainer* program,
                        const NotifierProvider<InvoiceFormController>* form,
                        ProductPickerOptions options, bool* closed)
{
    co_await showProductPickerSheet(anchor, *program, *form, std::move(options));
    *closed = true;
}

TEST_F(InvoiceFlowTest, ThePickerFillsASalesFormWithThreeProductsOneDefinedOnTheSpot)
{
    signInToTheMarket();
    const NotifierProvider<InvoiceFormController>& entry =
        invoiceFormControllerProvider(std::nullopt);
    // Watched, as the form page watches its form.
    const Subscription keep = program().listen(entry, [](const auto&, const auto&) {});
    InvoiceFormController& form = program().read(entry.notifier());
    ASSERT_EQ(form.invoiceType(), InvoiceType::sales);

    std::vector<ProductPickerSelection> views;
    ProductPickerOptions options;
    options.allowQuickCreate = true;
    options.onSelection = [&views](const ProductPickerSelection& view) { views.push_back(view); };
    bool closed = false;
    runDetached(runPicker(m_root.get(), &program(), &entry, options, &closed));
    ProductPickerSheet* picker = inModal<ProductPickerSheet>(QStringLiteral("product-picker"));
    ASSERT_NE(picker, nullptr);
    // The program's window is wide: a dialog with the category sidebar.
    EXPECT_TRUE(picker->isWide());
    const auto settled = [&] {
        return driveUntil(
            [&] {
                return !picker->controller().state().loading &&
                       !picker->controller().state().loadingMore;
            },
            10000);
    };
    ASSERT_TRUE(settled());
    const auto add = [&](qint64 id) {
        PagedListView* rows = picker->list();
        const QModelIndex row = rows->indexOfKey(ProductPickerSheet::itemKey(id));
        ASSERT_TRUE(row.isValid()) << id;
        rows->scrollTo(row);
        processEvents();
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                          rows->buttonRect(row, ProductPickerSheet::kPlusButton).center());
        processEvents();
    };

    // A frequent product first.
    ASSERT_TRUE(picker->controller().state().frequent);
    const qint64 first = picker->shownIds().at(0);
    add(first);

    // Then one of a category chosen in the sidebar.
    const ProductCategoryTree tree(program().read(productCategoryControllerProvider));
    const std::vector<ProductCategory> roots = tree.roots();
    const auto root = std::find_if(roots.begin(), roots.end(), [&](const ProductCategory& c) {
        return tree.totalProductsCount(c.id) > 0;
    });
    ASSERT_NE(root, roots.end());
    const qint64 category = root->id;
    clickInModal(QStringLiteral("product-picker-category-%1").arg(category));
    ASSERT_TRUE(driveUntil([&] { return picker->controller().state().categoryId == category; }));
    ASSERT_TRUE(settled());
    const std::vector<qint64> inCategory = picker->shownIds();
    const auto second =
        std::find_if(inCategory.begin(), inCategory.end(), [&](qint64 id) { return id != first; });
    ASSERT_NE(second, inCategory.end());
    add(*second);

    // And a product the catalog does not have yet, defined from the search text.
    const QString name = QStringLiteral("زعفران نیم‌مثقالی پیک");
    auto* search = inModal<QLineEdit>(ProductPickerSheet::kSearchKey);
    search->setFocus();
    testing::typeText(search, name);
    letPass(kPickerSearchPause);
    auto* quick = inModal<QAbstractButton>(ProductPickerSheet::kQuickCreateKey);
    ASSERT_TRUE(driveUntil(
        [&] {
            return quick->isVisible() && picker->controller().state().query == name &&
                   !picker->controller().state().loading;
        },
        10000));
    EXPECT_EQ(quick->text(), QStringLiteral("افزودن «") + name +
                                 QStringLiteral("» به‌عنوان کالای جدید"));
    QTest::mouseClick(quick, Qt::LeftButton);
    auto* nameField = inModal<QLineEdit>(QuickProductForm::kNameKey);
    ASSERT_NE(nameField, nullptr);
    EXPECT_EQ(nameField->text(), name);
    auto* price = inModal<QLineEdit>(QuickProductForm::kPriceKey);
    ASSERT_NE(price, nullptr);
    price->setFocus();
    testing::typeText(price, QStringLiteral("250000"));
    QTest::mouseClick(inModal<QAbstractButton>(QuickProductForm::kSaveAddKey), Qt::LeftButton);
    ASSERT_TRUE(driveUntil([&] { return form.state().lines.size() == 3; }));
    const Product made = form.state().lines.back().product;
    EXPECT_EQ(made.name, name);
    // Put first in the list, and said so.
    EXPECT_EQ(picker->shownIds().front(), made.id);
    SnackBarHost* snacks = SnackBarHost::of(m_root.get());
    ASSERT_NE(snacks, nullptr);
    ASSERT_TRUE(driveUntil([&] { return snacks->current() != nullptr; }));
    QStringList said;
    for (QLabel* label : snacks->current()->findChildren<QLabel*>())
        said << label->text();
    EXPECT_TRUE(said.join(u' ').contains(name + QStringLiteral(" تعریف و به فاکتور اضافه شد")))
        << said.join(u' ').toStdString();
    EXPECT_EQ(
        testing::syncAwait(program().read(productRepositoryProvider)->getProduct(made.id)).name,
        name);
    EXPECT_EQ(textOfModal(ProductPickerSheet::kAddedCountKey),
              QStringLiteral("3 قلم کالا در فاکتور"));

    clickInModal(ProductPickerSheet::kDoneKey);
    ASSERT_TRUE(driveUntil([&] { return closed; }));
    std::vector<qint64> onForm;
    for (const InvoiceFormLine& line : form.state().lines) {
        onForm.push_back(line.product.id);
        EXPECT_EQ(line.quantity, 1);
        EXPECT_EQ(line.unitPrice, line.product.salePrice);
    }
    EXPECT_EQ(onForm, (std::vector<qint64>{first, *second, made.id}));
    EXPECT_EQ(made.salePrice,
              program().read(moneyFormatterProvider).parseInput(QStringLiteral("250000")));
    // The views chosen, for the form to reopen the picker on the last one.
    EXPECT_EQ(views, (std::vector<ProductPickerSelection>{{false, category}}));
}

TEST_F(InvoiceFlowTest, APurchaseTypedAtTheTillAndARevisedReturnWithItsCaps)
{
    signInToTheMarket();
    // Two products to scan and a third to find by name, with their purchase prices.
    ProductListQuery active;
    active.isActive = true;
    active.type = ProductType::goods;
    std::vector<Product> scanned;
    std::optional<Product> searched;
    for (const Product& product :
         testing::syncAwait(program().read(productRepositoryProvider)->listProducts(active)).data) {
        if (!product.barcodes.empty() && scanned.size() < 2)
            scanned.push_back(product);
        else if (!searched && product.name.size() > 4)
            searched = product;
    }
    ASSERT_EQ(scanned.size(), 2u);
    ASSERT_TRUE(searched);

    router().go(newInvoiceRoute(InvoiceType::purchase));
    awaitLocation(newInvoiceRoute(InvoiceType::purchase));
    InvoiceFormPage* page = nullptr;
    ASSERT_TRUE(driveUntil(
        [&] {
            page = qobject_cast<InvoiceFormPage*>(router().currentPage());
            return page && !page->isHydrating();
        },
        10000));
    InvoiceFormController& form = page->controller();
    ASSERT_TRUE(driveUntil([&] { return form.state().settings == InvoiceSettingsLoad::loaded; }));

    // A scanner types each code and ends it with Enter; the field keeps the focus.
    QLineEdit* barcode = page->barcodeField()->field();
    ASSERT_TRUE(driveUntil([&] { return barcode->hasFocus(); })) << "a new form starts there";
    for (const Product& product : scanned) {
        QTest::keyClicks(barcode, product.barcodes.front());
        QTest::keyClick(barcode, Qt::Key_Return);
        ASSERT_TRUE(driveUntil(
            [&] {
                return !page->barcodeField()->isBusy() && page->barcodeField()->feedback() &&
                       page->barcodeField()->feedback()->message.startsWith(product.name);
            },
            10000));
    }
    // Then a search by name, taken with Enter.
    QLineEdit* search = page->productSearchField();
    search->setFocus();
    testing::typeText(search, searched->name);
    letPass(InvoiceFormPage::kSearchPause);
    ASSERT_TRUE(driveUntil(
        [&] {
            return std::any_of(page->searchResults().begin(), page->searchResults().end(),
                               [&](const Product& p) { return p.id == searched->id; });
        },
        10000));
    processEvents(3);
    if (page->searchResults().front().id == searched->id)
        QTest::keyClick(search, Qt::Key_Return);
    else
        click(InvoiceFormPage::searchResultKey(searched->id));
    processEvents(5);

    ASSERT_EQ(form.state().lines.size(), 3u);
    // Ten percent off the first line, typed into its discount field after its switch.
    DiscountField* discount = page->lineRows()->row(0)->discountField();
    QTest::mouseClick(discount->segment(DiscountType::percent), Qt::LeftButton);
    discount->textField()->setFocus();
    QTest::keyClicks(discount->textField(), QStringLiteral("10"));
    processEvents();
    const InvoiceFormState& state = form.state();
    EXPECT_EQ(state.lines[0].discountType, DiscountType::percent);
    EXPECT_EQ(state.lines[0].discountPercent, 10);
    // What the form holds must be what a purchase of these three at their purchase prices,
    // one of each, comes to at the business's VAT rate.
    const AccountingSettings settings =
        testing::syncAwait(program().read(accountingSettingsRepositoryProvider)->getSettings());
    std::vector<InvoiceTotalsLineInput> expected;
    for (const Product& product : {scanned[0], scanned[1], *searched})
        expected.push_back({product, 1, product.purchasePrice.value_or(0)});
    expected[0].discountType = DiscountType::percent;
    expected[0].discountPercent = 10;
    const InvoiceTotals engine =
        calculateInvoiceTotals(expected, settings.vatEnabled ? settings.vatRatePercent : 0.0);
    EXPECT_EQ(form.totals(), engine);
    EXPECT_GT(engine.total, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(page->lineRows()->row(i)->quantityField()->text(), QStringLiteral("1"));

    // An issued sales return of one unit, opened again for revision: its line may carry what
    // the original still has to return plus the unit it already returns.
    const std::vector<Invoice> sales = onServer(InvoiceType::sales);
    const auto original = std::find_if(sales.begin(), sales.end(), [](const Invoice& i) {
        return i.canReturn && i.status != InvoiceStatus::draft;
    });
    ASSERT_NE(original, sales.end());
    const std::vector<ReturnableLine> before =
        testing::syncAwait(repository().getReturnable(original->id));
    const auto line = std::find_if(before.begin(), before.end(),
                                   [](const ReturnableLine& r) { return r.remaining >= 1; });
    ASSERT_NE(line, before.end());
    InvoiceLineInput input;
    input.productId = line->productId;
    input.quantity = 1;
    input.unitPrice = line->unitPrice;
    InvoiceCreateOptions options;
    options.type = InvoiceType::salesReturn;
    options.originalInvoiceId = original->id;
    const Invoice made = testing::syncAwait(repository().createInvoice(
        original->partyId, QDate::currentDate(), std::nullopt, {input}, {}, std::nullopt, options));
    const Invoice issued = testing::syncAwait(repository().issueInvoice(made.id));
    ASSERT_TRUE(issued.canEdit);

    router().go(editInvoiceRoute(issued));
    ASSERT_TRUE(driveUntil(
        [&] {
            page = qobject_cast<InvoiceFormPage*>(router().currentPage());
            return page && page->invoiceId() == issued.id && !page->isHydrating();
        },
        10000));
    ASSERT_EQ(page->loadError(), std::nullopt);
    EXPECT_TRUE(page->revising());
    ASSERT_EQ(page->lineRows()->count(), 1);
    const double cap = line->remaining; // less the unit this return took, plus that unit
    EXPECT_EQ(page->controller().state().lines[0].maxQuantity, cap);
    // Shown once the router has put the page on screen.
    const QList<QLabel*> labels = page->lineRows()->row(0)->findChildren<QLabel*>();
    EXPECT_TRUE(driveUntil([&] {
        return std::any_of(labels.begin(), labels.end(), [&](QLabel* label) {
            return label->isVisible() &&
                   label->text() == QStringLiteral("حداکثر: ") + formatQuantity(cap);
        });
    }));
    EXPECT_FALSE(page->controller().isDirty());
    EXPECT_FALSE(page->findChild<QWidget*>(InvoiceFormPage::kAddProductKey)->isVisibleTo(page))
        << "a return tied to its original adds no products";
    EXPECT_FALSE(page->productSearchField()->isVisibleTo(page));
}

// ---------------------------------------------------------------------------------------------
// The road of an invoice from the list to its issue, with the program's clock in the test's
// hand: the client's repeats and the search pauses wait on it, so the runs move it on.

struct InvoiceRoadClock
{
    FakeClock& clock = testing::keptFakeClock(QDateTime::currentDateTime());
};

class InvoiceRoadTest : protected InvoiceRoadClock, public InvoiceFlowTest
{
protected:
    InvoiceRoadTest()
        : InvoiceFlowTest({clockProvider.overrideWithValue(static_cast<Clock*>(&clock))})
    {
    }

    // Until `done` holds, moving the program's clock on between looks.
    bool settle(const std::function<bool()>& done, int timeoutMs = 15000)
    {
        return driveUntil(
            [&] {
                if (done())
                    return true;
                clock.advance(std::chrono::milliseconds(100));
                return false;
            },
            timeoutMs);
    }

    PartyRepository& parties() { return *program().read(partyRepositoryProvider); }
    MoneyFormatter money() { return program().read(moneyFormatterProvider); }

    Party newParty(const QString& name, PartyType type, std::optional<qint64> creditLimit = {})
    {
        PartyDraft draft;
        draft.type = type;
        draft.name = name;
        draft.creditLimit = creditLimit;
        return testing::syncAwait(parties().saveParty(draft)).party;
    }

    // Goods with at least `need` in stock whose name is long enough to search for, if any.
    std::optional<Product> searchableGoodsInStock(double need)
    {
        for (const auto& [id, product] : goodsInStock(need))
            if (product.name.size() > 4)
                return product;
        return std::nullopt;
    }

    // Active goods of the catalog's first page with at least `need` in stock, by id.
    std::map<qint64, Product> goodsInStock(double need)
    {
        ProductListQuery query;
        query.isActive = true;
        query.type = ProductType::goods;
        std::map<qint64, Product> found;
        for (const Product& product :
             testing::syncAwait(program().read(productRepositoryProvider)->listProducts(query))
                 .data)
            if (product.stockQuantity.value_or(0) >= need)
                found.emplace(product.id, product);
        return found;
    }

    std::vector<Invoice> invoicesOf(const Party& party, InvoiceType type)
    {
        InvoiceListQuery query;
        query.type = type;
        query.partyId = party.id;
        return testing::syncAwait(repository().listInvoices(query)).data;
    }

    // The form the router shows now, once it stands ready with the business's settings.
    InvoiceFormPage* awaitForm()
    {
        InvoiceFormPage* page = nullptr;
        EXPECT_TRUE(settle([&] {
            page = qobject_cast<InvoiceFormPage*>(router().currentPage());
            return page && !page->isHydrating() &&
                   page->controller().state().settings == InvoiceSettingsLoad::loaded;
        })) << "no ready form at "
            << router().location().toStdString();
        processEvents(3);
        return page;
    }

    // Through the party picker: the name searched, its row clicked.
    void chooseParty(InvoiceFormPage* page, const Party& party)
    {
        click(InvoiceFormPage::kPartyFieldKey);
        auto* search = inModal<QLineEdit>(PartyPickerSheet::kSearchKey);
        ASSERT_NE(search, nullptr);
        search->setFocus();
        testing::typeText(search, party.name);
        auto* list = inModal<PagedListView>(PartyPickerSheet::kListKey);
        ASSERT_NE(list, nullptr);
        QModelIndex row;
        ASSERT_TRUE(settle([&] {
            row = list->indexOfKey(PartyPickerSheet::itemKey(party.id));
            return row.isValid();
        })) << "the picker never offered "
            << party.name.toStdString();
        list->scrollTo(row);
        processEvents();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(row).center());
        ASSERT_TRUE(settle([&] {
            return !modalOpen() && page->draft().party && page->draft().party->id == party.id;
        }));
    }

    // As a scanner types a code: the digits, then Enter.
    void scan(InvoiceFormPage* page, const Product& product)
    {
        QLineEdit* field = page->barcodeField()->field();
        field->setFocus();
        QTest::keyClicks(field, product.barcodes.front());
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_TRUE(settle([&] {
            return !page->barcodeField()->isBusy() && page->barcodeField()->feedback() &&
                   page->barcodeField()->feedback()->message.startsWith(product.name);
        }));
    }

    void searchAndAdd(InvoiceFormPage* page, const Product& product)
    {
        QLineEdit* search = page->productSearchField();
        search->setFocus();
        testing::typeText(search, product.name);
        ASSERT_TRUE(settle([&] {
            return std::any_of(page->searchResults().begin(), page->searchResults().end(),
                               [&](const Product& p) { return p.id == product.id; });
        }));
        processEvents(3);
        click(InvoiceFormPage::searchResultKey(product.id));
    }

    // The picker's plus on the first product it shows that `fits`; then "done".
    qint64 pickWithThePicker(const std::function<bool(qint64)>& fits)
    {
        click(InvoiceFormPage::kAddProductKey);
        auto* picker = inModal<ProductPickerSheet>(QStringLiteral("product-picker"));
        if (!picker) {
            ADD_FAILURE() << "no product picker";
            return 0;
        }
        EXPECT_TRUE(settle([&] {
            return !picker->controller().state().loading &&
                   !picker->controller().state().loadingMore;
        }));
        qint64 chosen = 0;
        for (const qint64 id : picker->shownIds())
            if (fits(id)) {
                chosen = id;
                break;
            }
        if (chosen) {
            PagedListView* rows = picker->list();
            const QModelIndex row = rows->indexOfKey(ProductPickerSheet::itemKey(chosen));
            rows->scrollTo(row);
            processEvents();
            QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                              rows->buttonRect(row, ProductPickerSheet::kPlusButton).center());
            processEvents();
        } else {
            ADD_FAILURE() << "the picker shows nothing that fits";
        }
        clickInModal(ProductPickerSheet::kDoneKey);
        EXPECT_TRUE(settle([] { return !modalOpen(); }));
        return chosen;
    }

    static void retype(QLineEdit* field, const QString& text)
    {
        ASSERT_NE(field, nullptr);
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        testing::typeText(field, text);
        processEvents();
    }

    // A click on `day` in the open date picker.
    static void pickDay(QDate day)
    {
        auto* calendar = inModal<QCalendarWidget>(QStringLiteral("orvane-date-picker"));
        ASSERT_NE(calendar, nullptr);
        calendar->setCurrentPage(day.year(jalaliCalendar()), day.month(jalaliCalendar()));
        calendar->setSelectedDate(day);
        processEvents();
        auto* cells = calendar->findChild<QTableView*>();
        const QRect cell = cells->visualRect(cells->currentIndex());
        QTest::mouseClick(cells->viewport(), Qt::LeftButton, {}, cell.center());
        processEvents();
    }

    // What the sale's form held when issue was pressed.
    struct SaleOnTheForm
    {
        InvoiceFormPage* page = nullptr;
        std::int64_t total = 0;
        std::int64_t cash = 0;
        std::int64_t cheque = 0;
    };

    // From "/invoices" up to the issue press: a new sale for `customer`, whose credit limit it
    // passes, of a product scanned, one searched and one picked, settled by a cash row and a
    // cheque whose number and Sayad id are typed in Persian digits, the rest on account.
    SaleOnTheForm fillSale(const Party& customer, const QString& chequeNumber,
                           const QString& sayadId)
    {
        SaleOnTheForm sale;
        const std::map<qint64, Product> stocked = goodsInStock(5);
        std::optional<Product> scanned, searched;
        for (const auto& [id, product] : stocked) {
            if (!scanned && !product.barcodes.empty())
                scanned = product;
            else if (!searched && product.name.size() > 4)
                searched = product;
        }
        if (!scanned || !searched) {
            ADD_FAILURE() << "the catalog has no goods to sell";
            return sale;
        }

        router().go(QStringLiteral("/invoices"));
        awaitLocation(QStringLiteral("/invoices"));
        click(InvoiceListPage::kAddKey);
        awaitLocation(newInvoiceRoute(InvoiceType::sales));
        InvoiceFormPage* page = sale.page = awaitForm();
        if (!page)
            return sale;
        chooseParty(page, customer);

        scan(page, *scanned);
        searchAndAdd(page, *searched);
        const qint64 picked = pickWithThePicker([&](qint64 id) {
            return stocked.count(id) && id != scanned->id && id != searched->id;
        });
        InvoiceFormController& form = page->controller();
        std::vector<qint64> onForm;
        for (const InvoiceFormLine& line : form.state().lines)
            onForm.push_back(line.product.id);
        EXPECT_EQ(onForm, (std::vector<qint64>{scanned->id, searched->id, picked}));
        sale.total = form.totals().total;

        // Past the limit: the form says so while it is filled.
        const std::int64_t overrun = sale.total - customer.creditLimit.value_or(0);
        EXPECT_GT(overrun, 0);
        EXPECT_EQ(page->creditOverrun(), overrun);
        EXPECT_NE(visible(InvoiceFormPage::kCreditWarningKey), nullptr);

        // A cash row of about two fifths, a cheque of about a third, the rest on account.
        click(InvoiceSettlementTerms::kMixedChipKey);
        EXPECT_TRUE(form.state().mixedSettlement);
        const MoneyFormatter shown = money();
        sale.cash = shown.parseInput(shown.inputText(sale.total * 2 / 5)).value_or(0);
        sale.cheque = shown.parseInput(shown.inputText(sale.total / 3)).value_or(0);
        click(InvoiceSettlementPanel::kAddTreasuryKey);
        retype(visible<QLineEdit>(InvoiceSettlementRow::key(InvoiceSettlementRow::Part::amount, 0)),
               toPersianDigits(shown.inputText(sale.cash)));
        click(InvoiceSettlementPanel::kAddChequeKey);
        retype(visible<QLineEdit>(InvoiceSettlementRow::key(InvoiceSettlementRow::Part::amount, 1)),
               shown.inputText(sale.cheque));
        retype(visible<QLineEdit>(
                   InvoiceSettlementRow::key(InvoiceSettlementRow::Part::chequeNumber, 1)),
               toPersianDigits(chequeNumber));
        retype(visible<QLineEdit>(
                   InvoiceSettlementRow::key(InvoiceSettlementRow::Part::chequeBank, 1)),
               QStringLiteral("بانک ملت"));
        retype(visible<QLineEdit>(
                   InvoiceSettlementRow::key(InvoiceSettlementRow::Part::chequeSayad, 1)),
               toPersianDigits(sayadId));
        click(InvoiceSettlementRow::key(InvoiceSettlementRow::Part::chequeDue, 1));
        const QDate due = clock.now().date().addDays(30);
        pickDay(due);
        EXPECT_TRUE(settle([] { return !modalOpen(); }));

        const std::vector<SettlementPayment>& rows = form.state().payments;
        EXPECT_EQ(rows.size(), 2u);
        if (rows.size() == 2) {
            EXPECT_EQ(rows[0].amount, sale.cash);
            EXPECT_EQ(rows[1].amount, sale.cheque);
            EXPECT_EQ(rows[1].chequeNumber, chequeNumber);
            EXPECT_EQ(rows[1].sayadId, sayadId);
            EXPECT_EQ(rows[1].dueDate, due);
        }
        EXPECT_EQ(form.validate(), std::nullopt);
        return sale;
    }

    // Presses issue and answers the credit question with yes once its text is checked.
    void pressIssue(const Party& customer, std::int64_t overrun)
    {
        click(InvoiceSaveBar::kIssueKey);
        EXPECT_EQ(textOfModal(InvoiceFormPage::kCreditDialogKey + QStringLiteral("-message")),
                  QStringLiteral("با این فاکتور، بدهی «") + customer.name + QStringLiteral("» ") +
                      money().formatWithUnit(overrun) + QStringLiteral(" از سقف اعتبارش (") +
                      money().formatWithUnit(*customer.creditLimit) +
                      QStringLiteral(") بیشتر می‌شود. فاکتور صادر شود؟"));
        clickInModal(InvoiceFormPage::kCreditConfirmKey);
    }

    // Back on the list once the form closed: the invoice issued, with the stand-in's figures and
    // its settlement, and the customer owing the rest.
    void expectIssuedOnTheList(const Party& customer, const SaleOnTheForm& sale,
                               const QString& chequeNumber, const QString& sayadId,
                               std::int64_t totalBefore)
    {
        awaitLocation(QStringLiteral("/invoices"));
        const std::vector<Invoice> made = invoicesOf(customer, InvoiceType::sales);
        ASSERT_EQ(made.size(), 1u) << "one invoice for the form";
        const Invoice stored = testing::syncAwait(repository().getInvoice(made[0].id));
        EXPECT_EQ(stored.total, sale.total);
        EXPECT_EQ(stored.status, InvoiceStatus::partiallyPaid);
        EXPECT_EQ(stored.paidTotal, sale.cash + sale.cheque);
        ASSERT_TRUE(driveUntil(
            [&] {
                const auto rows = shown();
                return std::any_of(rows.begin(), rows.end(), [&](const Invoice& i) {
                    return i.id == stored.id && i.status == stored.status &&
                           i.total == stored.total;
                });
            },
            10000))
            << "the list never showed the issued invoice";
        PagedListView* rows = view()->listView();
        const QModelIndex row = rows->indexOfKey(QStringLiteral("invoice-row-%1").arg(stored.id));
        ASSERT_TRUE(row.isValid());
        EXPECT_TRUE(row.data(InvoiceRowDelegate::kBadgeTextsRole)
                        .toStringList()
                        .contains(invoiceStatusLabel(stored.status)));

        std::vector<InvoicePaymentKind> kinds;
        for (const InvoicePaymentEntry& entry : stored.payments)
            kinds.push_back(entry.kind);
        std::sort(kinds.begin(), kinds.end());
        EXPECT_EQ(kinds, (std::vector<InvoicePaymentKind>{InvoicePaymentKind::payment,
                                                          InvoicePaymentKind::cheque}));
        ChequeListRequest byNumber;
        byNumber.q = chequeNumber;
        const std::vector<Cheque> cheques =
            testing::syncAwait(program().read(chequeRepositoryProvider)->listCheques(byNumber))
                .data;
        ASSERT_EQ(cheques.size(), 1u);
        EXPECT_EQ(cheques[0].amount, sale.cheque);
        EXPECT_EQ(cheques[0].sayadId, sayadId);
        EXPECT_EQ(testing::syncAwait(
                      program().read(treasuryAccountRepositoryProvider)->getBalanceSummary())
                      .total,
                  totalBefore + sale.cash);
        EXPECT_EQ(testing::syncAwait(parties().getParty(customer.id)).outstandingBalance,
                  sale.total - sale.cash - sale.cheque);
    }

    std::int64_t treasuryTotal()
    {
        return testing::syncAwait(
                   program().read(treasuryAccountRepositoryProvider)->getBalanceSummary())
            .total;
    }
};

// The whole road of a sale, as it goes and with the first create's answer lost on its way back:
// the client's repeat carries the same key, so the stand-in keeps one invoice.
TEST_F(InvoiceRoadTest, ASaleFromTheListPastTheCreditLimitSettledInCashAndByCheque)
{
    signInToTheMarket();
    const struct
    {
        const char* name;
        bool loseFirstCreate;
    } cases[] = {{"as it goes", false}, {"the first create's answer lost", true}};
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++round;
        const Party customer = newParty(QStringLiteral("بازرگانی راه ابریشم %1").arg(round),
                                        PartyType::customer, 100'000);
        const QString chequeNumber = QStringLiteral("7720%1").arg(round);
        const QString sayadId = QStringLiteral("12345678901234%1").arg(round, 2, 10, QChar(u'0'));
        const std::int64_t treasuryBefore = treasuryTotal();
        const SaleOnTheForm sale = fillSale(customer, chequeNumber, sayadId);
        ASSERT_NE(sale.page, nullptr);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        if (c.loseFirstCreate)
            m_standIn.server().dropAnswerOnce("POST", "/api/invoices");
        pressIssue(customer, sale.total - *customer.creditLimit);
        ASSERT_TRUE(settle([&] { return router().location() == QStringLiteral("/invoices"); }))
            << "the form stayed: " << snackText().toStdString();
        expectIssuedOnTheList(customer, sale, chequeNumber, sayadId, treasuryBefore);
    }
}

// An issue whose answer is lost on every try leaves its outcome unknown; the next press must
// neither issue again (refused as already issued) nor save the issued invoice as a draft (taken
// as a revision): it finds the invoice issued and closes the form.
TEST_F(InvoiceRoadTest, AnIssueHeardOfNeverIsFoundIssuedByTheNextPress)
{
    signInToTheMarket();
    const struct
    {
        const char* name;
        bool saveNext;
    } cases[] = {{"issue pressed again", false}, {"draft save pressed", true}};
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++round;
        const Party customer =
            newParty(QStringLiteral("پخش مروارید %1").arg(round), PartyType::customer, 100'000);
        const QString chequeNumber = QStringLiteral("88100%1").arg(round);
        const QString sayadId = QStringLiteral("65432109876543%1").arg(round, 2, 10, QChar(u'0'));
        const std::int64_t treasuryBefore = treasuryTotal();
        const SaleOnTheForm sale = fillSale(customer, chequeNumber, sayadId);
        ASSERT_NE(sale.page, nullptr);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());

        // The create goes through; while its answer waits, the issue to come is made to lose
        // its answer on the first try and on both of the client's repeats. The network layer
        // sends a request again, at most twice, when its connection closes before any answer:
        // each of the three tries may reach the stand-in three times.
        standin::StandInServer& server = m_standIn.server();
        server.answers().hold("/api/invoices");
        pressIssue(customer, sale.total - *customer.creditLimit);
        ASSERT_TRUE(settle([&] { return server.answers().waiting("/api/invoices") >= 1; }));
        server.answers().stopHolding("/api/invoices");
        const std::vector<Invoice> made = invoicesOf(customer, InvoiceType::sales);
        ASSERT_EQ(made.size(), 1u);
        const std::string issuePath = "/api/invoices/" + std::to_string(made[0].id) + "/issue";
        for (int i = 0; i < 9; ++i)
            server.dropAnswerOnce("POST", issuePath);
        while (server.answers().releaseOldest("/api/invoices")) {
        }
        // The bar takes presses again once the issue has ended.
        auto* issueButton = visible<QAbstractButton>(InvoiceSaveBar::kIssueKey);
        ASSERT_NE(issueButton, nullptr);
        ASSERT_TRUE(settle([&] { return issueButton->isEnabled() && !snackText().isEmpty(); }))
            << "the lost issue said nothing";
        EXPECT_EQ(router().location(), newInvoiceRoute(InvoiceType::sales)) << "the form stays";
        EXPECT_EQ(testing::syncAwait(repository().getInvoice(made[0].id)).status,
                  InvoiceStatus::partiallyPaid)
            << "the stand-in did issue it";

        if (c.saveNext)
            click(InvoiceSaveBar::kSaveDraftKey);
        else
            pressIssue(customer, sale.total - *customer.creditLimit);
        ASSERT_TRUE(settle([&] { return router().location() == QStringLiteral("/invoices"); }))
            << "the second press ended in: " << snackText().toStdString();
        expectIssuedOnTheList(customer, sale, chequeNumber, sayadId, treasuryBefore);
        EXPECT_TRUE(testing::syncAwait(repository().listRevisions(made[0].id)).empty())
            << "the issued invoice was revised";
    }
}

// A purchase with freight as a side cost: the freight service made in the side-cost picker, its
// amount typed on its line, the landed unit cost shown under the form as the stand-in books it.
// The keyboard alone on a new sale: Tab runs the page as it is read, whatever was remade on the
// way (the chosen customer, the line), and the form's keys work from a line's field.
TEST_F(InvoiceRoadTest, TheKeyboardRunsTheSaleFormAsItIsReadAndSavesFromALine)
{
    signInToTheMarket();
    const Party customer =
        newParty(QStringLiteral("مشتری صفحه‌کلید"), PartyType::customer);
    const std::optional<Product> goods = searchableGoodsInStock(2);
    ASSERT_TRUE(goods);
    router().go(newInvoiceRoute(InvoiceType::sales));
    awaitLocation(newInvoiceRoute(InvoiceType::sales));
    InvoiceFormPage* page = awaitForm();
    ASSERT_NE(page, nullptr);
    chooseParty(page, customer);
    searchAndAdd(page, *goods);
    ASSERT_TRUE(settle([&] { return page->controller().state().lines.size() == 1; }));
    processEvents(5);

    // Each part of the page, top to bottom as it stands; a stop belongs to the part it is in.
    const std::vector<std::pair<const char*, QPointer<QWidget>>> parts = {
        {"customer", page->findChild<QWidget*>(InvoiceFormPage::kSelectedPartyKey)},
        {"date", page->findChild<QWidget*>(InvoiceFormPage::kDateKey)},
        {"due date", page->findChild<QWidget*>(InvoiceFormPage::kDueDateKey)},
        {"terms", page->findChild<QWidget*>(InvoiceSettlementTerms::kSectionKey)},
        {"add product", page->findChild<QWidget*>(InvoiceFormPage::kAddProductKey)},
        {"barcode", page->barcodeField()},
        {"search", page->productSearchField()},
        {"lines", page->lineRows()},
        {"save bar", page->findChild<QWidget*>(InvoiceSaveBar::kBarKey)}};
    std::vector<int> tops;
    for (const auto& [name, part] : parts) {
        ASSERT_NE(part, nullptr) << name;
        ASSERT_TRUE(part->isVisible()) << name;
        tops.push_back(part->mapTo(page, QPoint(0, 0)).y());
    }
    EXPECT_TRUE(std::is_sorted(tops.begin(), tops.end())) << "the parts are listed as shown";
    const auto partOf = [&](QWidget* widget) {
        for (std::size_t i = 0; i < parts.size(); ++i)
            if (const QWidget* part = parts[i].second;
                part && (widget == part || part->isAncestorOf(widget)))
                return int(i);
        return -1;
    };

    // From the customer's change button to the save bar: every part reached in turn, none
    // visited again once left.
    auto* change = page->findChild<QWidget*>(InvoiceFormPage::kChangePartyKey);
    ASSERT_NE(change, nullptr);
    m_root->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_root.get()));
    change->setFocus(Qt::TabFocusReason);
    std::vector<int> visited{partOf(change)};
    std::vector<std::string> trail;
    for (int step = 0; step < 80 && visited.back() != int(parts.size()) - 1; ++step) {
        QWidget* now = QApplication::focusWidget();
        ASSERT_NE(now, nullptr);
        QTest::keyClick(now, Qt::Key_Tab);
        processEvents();
        QWidget* next = QApplication::focusWidget();
        trail.push_back(next ? next->objectName().toStdString() + "/" +
                                   next->metaObject()->className()
                             : "none");
        const int part = next ? partOf(next) : -1;
        if (part >= 0 && part != visited.back())
            visited.push_back(part);
        // Every stop shows the focus: the ring, or a field's own border. A scroller shows none.
        if (next && page->isAncestorOf(next)) {
            EXPECT_FALSE(qobject_cast<QScrollArea*>(next)) << trail.back();
            if (FocusRing::wantsRing(next))
                EXPECT_TRUE(FocusRing::shown() && FocusRing::shown()->target() == next)
                    << "no ring on " << trail.back();
        }
    }
    std::vector<int> expected(parts.size());
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(visited, expected) << ::testing::PrintToString(trail);

    // Ctrl+S from a line's field saves the draft.
    QLineEdit* quantity = page->lineRows()->row(0)->quantityField();
    quantity->setFocus(Qt::TabFocusReason);
    QTest::keyClick(quantity, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(settle([&] { return invoicesOf(customer, InvoiceType::sales).size() == 1; }))
        << "Ctrl+S in a line saved nothing";
    const Invoice draft = invoicesOf(customer, InvoiceType::sales).front();
    EXPECT_EQ(draft.status, InvoiceStatus::draft);
    // The saved draft shows once the form has its answer.
    awaitLocation(QStringLiteral("/invoices/%1").arg(draft.id));

    // Ctrl+Enter from a line's field of the draft, opened again, issues it.
    const QString edit = QStringLiteral("/invoices/%1/edit").arg(draft.id);
    router().go(edit);
    awaitLocation(edit);
    page = awaitForm();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(settle([&] { return page->controller().state().lines.size() == 1; }));
    processEvents(3);
    quantity = page->lineRows()->row(0)->quantityField();
    quantity->setFocus(Qt::TabFocusReason);
    QTest::keyClick(quantity, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(settle([&] {
        const std::vector<Invoice> made = invoicesOf(customer, InvoiceType::sales);
        return made.size() == 1 && made.front().status != InvoiceStatus::draft;
    })) << "Ctrl+Enter in a line issued nothing";
}

// The product search's clear button is the lists' own: beside the field while it holds a query,
// reached by Tab, and gone with the query however it was emptied; Qt's own never shows in it.
TEST_F(InvoiceRoadTest, TheProductSearchsClearButtonStandsOnlyWhileItHoldsAQuery)
{
    signInToTheMarket();
    const std::optional<Product> goods = searchableGoodsInStock(1);
    ASSERT_TRUE(goods);
    router().go(newInvoiceRoute(InvoiceType::sales));
    awaitLocation(newInvoiceRoute(InvoiceType::sales));
    InvoiceFormPage* page = awaitForm();
    ASSERT_NE(page, nullptr);
    QLineEdit* search = page->productSearchField();
    ASSERT_NE(search, nullptr);
    m_root->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_root.get()));
    const auto clear = [&] {
        return page->findChild<QAbstractButton*>(InvoiceFormPage::kProductSearchClearKey);
    };
    // Qt's own clear button, which the pointer alone reaches and which outlived the query.
    const auto qtsOwnShown = [&] { return search->isClearButtonEnabled(); };
    const auto query = [&] {
        search->setFocus(Qt::TabFocusReason);
        testing::typeText(search, goods->name);
        ASSERT_TRUE(settle([&] {
            return std::any_of(page->searchResults().begin(), page->searchResults().end(),
                               [&](const Product& p) { return p.id == goods->id; });
        }));
        processEvents(3);
    };

    const struct
    {
        const char* name;
        std::function<void()> empty;
    } ways[] = {
        {"its button clicked", [&] { QTest::mouseClick(clear(), Qt::LeftButton); }},
        {"its button pressed after Tab",
         [&] {
             QTest::keyClick(search, Qt::Key_Tab);
             processEvents();
             ASSERT_EQ(QApplication::focusWidget(), clear()) << "Tab goes from the field to it";
             QTest::keyClick(clear(), Qt::Key_Space);
         }},
        {"Esc", [&] { QTest::keyClick(search, Qt::Key_Escape); }},
        {"typed away",
         [&] {
             search->selectAll();
             QTest::keyClick(search, Qt::Key_Backspace);
         }},
        {"a result added", [&] { click(InvoiceFormPage::searchResultKey(goods->id)); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        EXPECT_FALSE(clear() && clear()->isVisible()) << "no query, no button";
        query();
        ASSERT_NE(clear(), nullptr);
        EXPECT_TRUE(clear()->isVisible());
        EXPECT_FALSE(qtsOwnShown());
        way.empty();
        processEvents(3);
        EXPECT_TRUE(search->text().isEmpty());
        EXPECT_FALSE(clear()->isVisible());
        EXPECT_FALSE(qtsOwnShown());
        EXPECT_TRUE(page->searchResults().empty());
        EXPECT_EQ(router().location(), newInvoiceRoute(InvoiceType::sales)) << "still on the form";
    }
}

TEST_F(InvoiceRoadTest, APurchaseCarriesFreightMadeInTheSideCostPicker)
{
    signInToTheMarket();
    const Party supplier = newParty(QStringLiteral("پخش سپیدار"), PartyType::supplier);
    std::optional<Product> goods;
    for (const auto& [id, product] : goodsInStock(0))
        if (!product.barcodes.empty() && product.purchasePrice.value_or(0) > 0) {
            goods = product;
            break;
        }
    ASSERT_TRUE(goods);

    router().go(newInvoiceRoute(InvoiceType::purchase));
    awaitLocation(newInvoiceRoute(InvoiceType::purchase));
    InvoiceFormPage* page = awaitForm();
    ASSERT_NE(page, nullptr);
    InvoiceFormController& form = page->controller();
    chooseParty(page, supplier);
    scan(page, *goods);
    retype(page->lineRows()->row(0)->quantityField(), QStringLiteral("۲"));
    ASSERT_EQ(form.state().lines.size(), 1u);
    EXPECT_EQ(form.state().lines[0].quantity, 2);

    click(InvoiceFormPage::kAddSideCostKey);
    auto* create = inModal<QAbstractButton>(SideCostPicker::kCreateFreightKey);
    ASSERT_NE(create, nullptr);
    ASSERT_TRUE(settle([&] { return create->isEnabled(); }));
    QTest::mouseClick(create, Qt::LeftButton);
    ASSERT_TRUE(settle([&] { return !modalOpen() && form.state().lines.size() == 2; }));
    const InvoiceFormLine freight = form.state().lines[1];
    EXPECT_EQ(freight.product.name, QStringLiteral("کرایه حمل"));
    EXPECT_EQ(freight.product.type, ProductType::service);
    EXPECT_TRUE(freight.isSideCost);
    EXPECT_EQ(freight.unitPrice, 0);

    // The freight's amount typed on its line: the preview spreads it over the goods.
    const MoneyFormatter shown = money();
    const std::int64_t carriage = shown.parseInput(QStringLiteral("30000")).value_or(0);
    processEvents();
    retype(page->lineRows()->row(1)->unitPriceField(), QStringLiteral("۳۰۰۰۰"));
    ASSERT_EQ(form.state().lines[1].unitPrice, carriage);
    auto* landed = visible<QLabel>(InvoiceTotalsFooter::costPreviewLineKey(0));
    ASSERT_NE(landed, nullptr) << "no landed unit cost under the form";
    const std::int64_t unitPrice = form.state().lines[0].unitPrice;
    const std::int64_t perUnit = (unitPrice * 2 + carriage) / 2;
    EXPECT_EQ(landed->text(), goods->name + QStringLiteral(": ") + shown.formatWithUnit(perUnit) +
                                  QStringLiteral(" برای هر واحد"));

    const std::int64_t total = form.totals().total;
    click(InvoiceSaveBar::kIssueKey);
    // Opened alone, the form goes up to the purchases, not the sales.
    ASSERT_TRUE(settle([&] { return router().location() == routes::kPurchases; }))
        << "the purchase left for " << router().location().toStdString() << ": "
        << snackText().toStdString();
    const std::vector<Invoice> made = invoicesOf(supplier, InvoiceType::purchase);
    ASSERT_EQ(made.size(), 1u);
    const Invoice stored = testing::syncAwait(repository().getInvoice(made[0].id));
    EXPECT_EQ(stored.status, InvoiceStatus::issued);
    EXPECT_EQ(stored.total, total);
    ASSERT_EQ(stored.lines.size(), 2u);
    EXPECT_FALSE(stored.lines[0].isSideCost);
    EXPECT_EQ(stored.lines[0].landedUnitCost, perUnit) << "the stand-in books what was shown";
    EXPECT_TRUE(stored.lines[1].isSideCost);
    EXPECT_EQ(stored.lines[1].productId, freight.product.id);
    EXPECT_EQ(stored.lines[1].unitPrice, carriage);
}

// A sales return from the list: the original asked for before the customer, then picked from the
// customer's issued sales, then changed for another; each time the lines are what the original
// still has to return, and no line may carry more.
TEST_F(InvoiceRoadTest, AReturnPicksItsOriginalChangesItAndKeepsToItsCaps)
{
    signInToTheMarket();
    const Party customer = newParty(QStringLiteral("کافه بازگشت"), PartyType::customer);
    const std::map<qint64, Product> stocked = goodsInStock(10);
    ASSERT_GE(stocked.size(), 3u);
    auto goods = stocked.begin();
    const Product first = (goods++)->second;
    const Product second = (goods++)->second;
    const Product third = goods->second;
    const auto issueSale = [&](std::vector<std::pair<Product, double>> lines,
                               InvoiceType type = InvoiceType::sales,
                               std::optional<qint64> original = std::nullopt) {
        std::vector<InvoiceLineInput> inputs;
        for (const auto& [product, quantity] : lines)
            inputs.push_back(InvoiceLineInput{
                .productId = product.id, .quantity = quantity, .unitPrice = product.salePrice});
        InvoiceCreateOptions options;
        options.type = type;
        options.originalInvoiceId = original;
        const Invoice made = testing::syncAwait(repository().createInvoice(
            customer.id, QDate::currentDate(), std::nullopt, inputs, {}, std::nullopt, options));
        return testing::syncAwait(repository().issueInvoice(made.id));
    };
    // Three of the first product and two of the second, one of the first already returned.
    const Invoice older = issueSale({{first, 3}, {second, 2}});
    issueSale({{first, 1}}, InvoiceType::salesReturn, older.id);
    const Invoice newer = issueSale({{third, 4}});

    router().go(QStringLiteral("/invoices"));
    click(InvoiceListPage::kReturnsTabKey);
    click(InvoiceListPage::kAddKey);
    InvoiceFormPage* page = awaitForm();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->type(), InvoiceType::salesReturn);
    InvoiceFormController& form = page->controller();

    // No customer yet: the form only asks for one.
    click(InvoiceOriginalSection::kPickKey);
    ASSERT_TRUE(settle([&] { return !snackText().isEmpty(); }));
    EXPECT_EQ(snackText(), QStringLiteral("ابتدا مشتری را انتخاب کنید."));
    EXPECT_FALSE(modalOpen());

    chooseParty(page, customer);
    const auto pickOriginal = [&](const Invoice& original) {
        click(InvoiceOriginalSection::kPickKey);
        const QString row = OriginalInvoicePicker::rowKey(original.id);
        ASSERT_TRUE(driveUntil([&] { return bool(testing::shownRow(row)); })) << row.toStdString();
        ASSERT_TRUE(testing::clickShownRow(row));
        processEvents();
        ASSERT_TRUE(settle([&] {
            return !modalOpen() && form.state().original &&
                   form.state().original->id == original.id;
        })) << "the return never took "
            << original.id;
        processEvents(3);
    };
    // What the rows show of each line: product, quantity and the cap under it.
    const auto shownLines = [&] {
        std::vector<std::tuple<qint64, QString, QString>> shown;
        for (int i = 0; i < page->lineRows()->count(); ++i) {
            InvoiceLineRow* row = page->lineRows()->row(i);
            QString cap;
            for (QLabel* label : row->findChildren<QLabel*>())
                if (label->isVisible() && label->text().startsWith(QStringLiteral("حداکثر: ")))
                    cap = label->text();
            shown.emplace_back(form.state().lines[std::size_t(i)].product.id,
                               row->quantityField()->text(), cap);
        }
        return shown;
    };
    using Shown = std::vector<std::tuple<qint64, QString, QString>>;

    pickOriginal(older);
    EXPECT_EQ(shownLines(), (Shown{{first.id, "2", QStringLiteral("حداکثر: 2")},
                                   {second.id, "2", QStringLiteral("حداکثر: 2")}}));
    EXPECT_EQ(visible<QLabel>(InvoiceOriginalSection::kTitleKey)->text(),
              InvoiceOriginalSection::titleOf(InvoiceType::salesReturn, form.state().original));
    EXPECT_TRUE(visible<QLabel>(InvoiceOriginalSection::kTitleKey)
                    ->text()
                    .startsWith(QStringLiteral("فاکتور فروش شماره ") + older.number.value_or("-")));
    EXPECT_EQ(visible<QAbstractButton>(InvoiceOriginalSection::kPickKey)->text(),
              QStringLiteral("تغییر"));
    EXPECT_NE(visible(InvoiceFormPage::kPartyLockedKey), nullptr) << "tied to its original";
    EXPECT_FALSE(page->findChild<QWidget*>(InvoiceFormPage::kAddProductKey)->isVisible());
    // One more than is left is refused on the row.
    retype(page->lineRows()->row(0)->quantityField(), QStringLiteral("۳"));
    const QList<QLabel*> labels = page->lineRows()->row(0)->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](QLabel* label) {
        return label->isVisible() && label->text() == InvoiceLineRow::kOverReturnableText;
    }));
    EXPECT_EQ(form.state().lines[0].quantity, 3);
    EXPECT_TRUE(form.validate().has_value()) << "a quantity past its cap is not saved";

    // Another original: every line is its, capped at what it has left.
    pickOriginal(newer);
    EXPECT_EQ(shownLines(), (Shown{{third.id, "4", QStringLiteral("حداکثر: 4")}}));
    EXPECT_EQ(form.state().lines[0].maxQuantity, 4);
    EXPECT_EQ(form.validate(), std::nullopt);
    EXPECT_TRUE(visible<QLabel>(InvoiceOriginalSection::kTitleKey)
                    ->text()
                    .startsWith(QStringLiteral("فاکتور فروش شماره ") + newer.number.value_or("-")));
}

// A new sale started from a searched, narrowed list: its credit question answered "no" leaves the
// issue button ready at once; back on the list after the issue, which starts every list afresh,
// the search box, the chips and the dates show the filters of what the list shows.
TEST_F(InvoiceRoadTest, BackFromANewSaleTheListsFiltersShowWhatItLists)
{
    signInToTheMarket();
    const Party customer = newParty(QStringLiteral("بازرگانی کریمی"), PartyType::customer, 100'000);
    router().go(QStringLiteral("/invoices"));
    awaitLocation(QStringLiteral("/invoices"));
    awaitLoaded();
    auto* search = visible<QLineEdit>(ListSearchBar::kFieldObjectName);
    ASSERT_NE(search, nullptr);
    search->setFocus();
    testing::typeText(search, QStringLiteral("کریمی"));
    ASSERT_TRUE(settle([&] { return list().query() == QStringLiteral("کریمی"); }));
    awaitLoaded();
    click(InvoiceListView::statusChipKey(InvoiceStatus::issued));
    ASSERT_TRUE(settle([&] { return list().status() == InvoiceStatus::issued; }));
    awaitLoaded();
    // As a pick leaves it: the filter shows the range, then says so.
    const QDate today = clock.now().date();
    DateRangeFilter* dates = view()->searchBar()->dateFilter();
    dates->setRange(today.addDays(-30), today);
    emit dates->rangeChanged(today.addDays(-30), today);
    ASSERT_TRUE(settle([&] { return list().to() == today; }));
    awaitLoaded();

    const SaleOnTheForm sale =
        fillSale(customer, QStringLiteral("77301"), QStringLiteral("1234567890123499"));
    ASSERT_NE(sale.page, nullptr);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    auto* issue = visible<QAbstractButton>(InvoiceSaveBar::kIssueKey);
    ASSERT_NE(issue, nullptr);
    QTest::mouseClick(issue, Qt::LeftButton);
    ASSERT_TRUE(settle([&] { return inModal<QWidget>(InvoiceFormPage::kCreditDialogKey); }));
    clickInModal(InvoiceFormPage::kCreditCancelKey);
    EXPECT_TRUE(settle([&] { return !modalOpen() && issue->isEnabled(); }, 3000))
        << "the issue button stayed off after the question was answered no";
    EXPECT_EQ(router().location(), newInvoiceRoute(InvoiceType::sales));

    pressIssue(customer, sale.total - *customer.creditLimit);
    ASSERT_TRUE(settle([&] { return router().location() == QStringLiteral("/invoices"); }))
        << "the form stayed: " << snackText().toStdString();
    awaitLoaded();
    ASSERT_TRUE(settle([&] { return !shown().empty(); }));

    // What the list holds now, as its widgets show it.
    InvoiceListView* now = view();
    EXPECT_EQ(now->searchBar()->text(), list().query().value_or(QString()));
    auto* all = visible<CatalogChip>(InvoiceListView::kAllChipKey);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->isSelected(), !list().status().has_value());
    for (const InvoiceStatus status : {InvoiceStatus::draft, InvoiceStatus::issued}) {
        auto* chip = visible<CatalogChip>(InvoiceListView::statusChipKey(status));
        ASSERT_NE(chip, nullptr);
        EXPECT_EQ(chip->isSelected(), list().status() == status) << int(status);
    }
    EXPECT_EQ(now->searchBar()->dateFilter()->from(), list().from());
    EXPECT_EQ(now->searchBar()->dateFilter()->to(), list().to());
    EXPECT_EQ(now->searchBar()->isDateRowShown(), list().from() || list().to());
    const std::vector<Invoice> rows = shown();
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const Invoice& invoice) {
        return invoice.party && invoice.party->id == customer.id;
    })) << "the new sale is on the list";
}

} // namespace
} // namespace orvane
