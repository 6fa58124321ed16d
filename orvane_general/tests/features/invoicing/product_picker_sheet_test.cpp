// The product picker against the stand-in server, signed in to the supermarket: the frequent
// view, rows that add to and take from a sales form, the footer, the keyboard, category browsing
// with its empty states, the compact and the wide layouts, and a failed further page.

#include "catalog/catalog_providers.h"
#include "catalog/category_controller.h"
#include "catalog/category_tree.h"
#include "catalog/product_repository.h"
#include "features/invoicing/product_picker_sheet.h"
#include "formatting/formatting_providers.h"
#include "formatting/money_format.h"
#include "invoicing/invoice_form_controller.h"
#include "platform/ui/detached.h"
#include "widgets/catalog_chip.h"
#include "widgets/category_sidebar.h"
#include "widgets/empty_state_view.h"
#include "widgets/paged_list_footer.h"

#include "features/invoicing/invoicing_fixture.h"

#include <memory>

#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>

namespace orvane::testing {
namespace {

// Opens the picker over the fixture's window, acts on it as a user would, and compares three
// things: the invoice form, what the rows and footer show, and the selections the picker reports.
// open() starts the sheet as a detached task that writes into a shared Outcome, then waits until
// the list has loaded. Clicks are aimed at rows found by product id, and the result is read back
// from the same form provider the sheet was given. Actions that load products must be followed by
// awaitSettled(), or the checks would read the previous list.
class ProductPickerSheetTest : public InvoicingFixture
{
protected:
    ProductPickerSheetTest()
    {
        // The sheet adds to the form of a new sales invoice, kept alive as its page would.
        m_keepForm = program->listen(form(), [](const auto&, const auto&) {});
    }

    // The key nullopt stands for a new invoice. The subscription, the sheet and the checks all go
    // through this one provider, so they see the same form.
    static const NotifierProvider<InvoiceFormController>& form()
    {
        return invoiceFormControllerProvider(std::nullopt);
    }
    InvoiceFormController& controller() { return program->read(form().notifier()); }
    // Refers into the form's current state, so it is called again after each action instead of
    // being kept.
    const std::vector<InvoiceFormLine>& lines() { return controller().state().lines; }

    // What the sheet answered. Shared with the sheet's task, which may end while the fixture
    // is being taken down (its window closes the sheet): it must not write into the fixture.
    struct Outcome
    {
        std::vector<ProductPickerSelection> selections;
        // Needed besides closedWith, which is empty both while the picker is open and when it
        // closed without a line.
        bool closed = false;
        std::optional<int> closedWith;
    };

    // Static, with the outcome and the options taken by value, so the coroutine's frame owns them.
    // The anchor and the scope are only referred to and have to outlive the sheet.
    static QCoro::Task<> run(QWidget* anchor, ProviderContainer& scope,
                             std::shared_ptr<Outcome> outcome, ProductPickerOptions options)
    {
        std::optional<int> line =
            co_await showProductPickerSheet(anchor, scope, form(), std::move(options));
        outcome->closedWith = line;
        // Set after the result, so a test that waits for `closed` can read closedWith at once.
        outcome->closed = true;
    }
    void open(ProductPickerOptions options = {})
    {
        // Replaces any callback already in the options. It captures the shared outcome and not the
        // fixture, for the same reason as the task.
        options.onSelection = [outcome = m_outcome](const ProductPickerSelection& selection) {
            outcome->selections.push_back(selection);
        };
        window->show();
        // Only this flag is reset; selections gathered by an earlier opening stay in the list.
        m_outcome->closed = false;
        runDetached(run(window.get(), *program, m_outcome, std::move(options)));
        ASSERT_TRUE(awaitModal(ProductPickerSheet::kListKey));
        awaitSettled();
    }
    // Looked up on each call, so it never returns a sheet that is gone; with no modal open it is
    // null.
    ProductPickerSheet* sheet()
    {
        QWidget* open = modal();
        return open ? open->findChild<ProductPickerSheet*>() : nullptr;
    }
    // The picker must be open, since each poll reads the sheet's state. Both the first load and a
    // further page have to be over, and the extra event turns let the widgets catch up with the
    // state.
    void awaitSettled()
    {
        ASSERT_TRUE(driveUntil([&] {
            const ProductPickerState& state = sheet()->controller().state();
            return !state.loading && !state.loadingMore;
        }));
        processEvents(3);
    }
    PagedListView* rows() { return sheet()->list(); }
    // Finds a row by the product's key, not its position, so it works after the list changes. A
    // product that is not listed gives an invalid index.
    QModelIndex rowOf(qint64 id) { return rows()->indexOfKey(ProductPickerSheet::itemKey(id)); }
    // The buttons are areas inside a row and not widgets, so the click goes to the viewport at the
    // place the list reports for them.
    void clickButton(qint64 id, const QString& button)
    {
        const QModelIndex row = rowOf(id);
        ASSERT_TRUE(row.isValid()) << id;
        // The row has to be in view before its button's place is read, or the click could land
        // outside the viewport.
        rows()->scrollTo(row);
        processEvents();
        const QRect at = rows()->buttonRect(row, button);
        // An empty rectangle means the row has no such button now, as with minus while the product
        // is not on the form.
        ASSERT_FALSE(at.isEmpty()) << button.toStdString();
        QTest::mouseClick(rows()->viewport(), Qt::LeftButton, {}, at.center());
        processEvents();
    }
    void clickRow(qint64 id)
    {
        const QModelIndex row = rowOf(id);
        ASSERT_TRUE(row.isValid()) << id;
        // The middle of the row holds its texts, away from the buttons at its end.
        QTest::mouseClick(rows()->viewport(), Qt::LeftButton, {}, rows()->visualRect(row).center());
        processEvents();
    }
    // The keys of the parts the row offers at this moment, in order, which shows whether it has
    // only a plus or the full stepper.
    QStringList partsOf(qint64 id)
    {
        return rowOf(id).data(PagedListView::kPartKeysRole).toStringList();
    }
    // A missing or hidden label gives an empty string, so tests that care about the difference
    // check the widget as well.
    QString textOf(const QString& key)
    {
        auto* label = inModal<QLabel>(key);
        return label && label->isVisible() ? label->text() : QString();
    }
    void typeSearch(const QString& text)
    {
        auto* field = inModal<QLineEdit>(ProductPickerSheet::kSearchKey);
        ASSERT_NE(field, nullptr);
        field->setFocus();
        field->selectAll();
        // Typing an empty text would send no key, so the selected text is deleted with Backspace
        // instead.
        if (text.isEmpty())
            QTest::keyClick(field, Qt::Key_Backspace);
        else
            typeText(field, text);
        // The search waits for a pause in typing. Moving the test clock by that pause starts it
        // without any real waiting.
        clock.advance(kPickerSearchPause);
        awaitSettled();
    }
    // Asks for active products directly through the repository, which gives the tests an expected
    // list that does not come from the picker.
    ProductPage productsOnServer(ProductListQuery query)
    {
        query.isActive = true;
        return syncAwait(program->read(productRepositoryProvider)->listProducts(query));
    }
    ProductCategoryTree categories()
    {
        return ProductCategoryTree(program->read(productCategoryControllerProvider));
    }
    // A top-level category with a subcategory, both holding products.
    std::pair<ProductCategory, ProductCategory> rootWithChild()
    {
        // The categories load asynchronously, and an empty tree would look like a demo without
        // subcategories.
        driveUntil([&] { return !categories().isEmpty(); });
        const ProductCategoryTree tree = categories();
        for (const ProductCategory& root : tree.roots())
            for (const ProductCategory& child : tree.childrenOf(root.id))
                if (child.productsCount > 0)
                    return {root, child};
        // ASSERT cannot be used in a function that returns a value, so the failure is recorded and
        // two default categories are returned.
        ADD_FAILURE() << "the demo has no category with a filled subcategory";
        return {};
    }

    Subscription m_keepForm;
    std::shared_ptr<Outcome> m_outcome = std::make_shared<Outcome>();
    // These three refer into the shared Outcome, so m_outcome must keep pointing at the same
    // object for the fixture's whole life.
    std::vector<ProductPickerSelection>& selections = m_outcome->selections;
    bool& closed = m_outcome->closed;
    std::optional<int>& closedWith = m_outcome->closedWith;
};

// One product is taken through quantities 1, 2, 1 and 0 with the row, form and footer compared
// after each step, then a second one is added and the picker is closed with done.
TEST_F(ProductPickerSheetTest, RowsAddToTheFormAndTakeOffAndTheFooterFollows)
{
    open();
    ProductPickerSheet* picker = sheet();
    ASSERT_NE(picker, nullptr);
    EXPECT_FALSE(picker->isWide());
    // The supermarket has frequent products: the picker opens on them, with their chip chosen.
    ProductListQuery frequent;
    frequent.frequent = true;
    std::vector<qint64> expected;
    for (const Product& product : productsOnServer(frequent).data)
        expected.push_back(product.id);
    ASSERT_FALSE(expected.empty());
    // Compares the order too, not just which products are shown.
    EXPECT_EQ(picker->shownIds(), expected);
    auto* chip = inModal<CatalogChip>(QStringLiteral("product-picker-category-frequent"));
    ASSERT_NE(chip, nullptr);
    EXPECT_TRUE(chip->isSelected());
    EXPECT_EQ(textOf(ProductPickerSheet::kAddedCountKey), QString());
    // textOf() would also be empty for a label that does not exist, so this checks that it is
    // there and hidden.
    EXPECT_TRUE(inModal<QLabel>(ProductPickerSheet::kAddedCountKey)->isHidden());

    const qint64 id = expected.front();
    const MoneyFormatter money = program->read(moneyFormatterProvider);
    EXPECT_EQ(partsOf(id), QStringList{ProductPickerSheet::plusKey(id)});
    struct Step
    {
        const char* name;
        std::function<void()> act;
        double quantity; // of the product on the form; 0: no line
        QString count;
    };
    // The steps build on each other and cannot be reordered. The footer names only the number of
    // lines while the quantity is 1 and adds the units at 2.
    const Step steps[] = {
        {"plus", [&] { clickButton(id, ProductPickerSheet::kPlusButton); }, 1,
         QStringLiteral("1 قلم کالا در فاکتور")},
        {"row", [&] { clickRow(id); }, 2, QStringLiteral("1 قلم · 2 عدد")},
        {"minus", [&] { clickButton(id, ProductPickerSheet::kMinusButton); }, 1,
         QStringLiteral("1 قلم کالا در فاکتور")},
        {"minus to none", [&] { clickButton(id, ProductPickerSheet::kMinusButton); }, 0, QString()},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(controller().quantityOfProduct(id), step.quantity);
        // Taking the last unit off removes the line itself; a line with quantity 0 does not stay
        // on the form.
        EXPECT_EQ(lines().size(), step.quantity > 0 ? 1u : 0u);
        // At zero the row's quantity is an empty text, not "0".
        EXPECT_EQ(rowOf(id).data(ProductPickerSheet::kQuantityRole).toString(),
                  step.quantity > 0 ? QString::number(step.quantity) : QString());
        EXPECT_EQ(partsOf(id), step.quantity > 0 ? QStringList({ProductPickerSheet::minusKey(id),
                                                                ProductPickerSheet::quantityKey(id),
                                                                ProductPickerSheet::plusKey(id)})
                                                 : QStringList{ProductPickerSheet::plusKey(id)});
        EXPECT_EQ(textOf(ProductPickerSheet::kAddedCountKey), step.count);
        // The expected total comes from the form's own totals, so this checks that the footer
        // follows the form, not the arithmetic.
        EXPECT_EQ(textOf(ProductPickerSheet::kTotalKey),
                  step.quantity > 0 ? QStringLiteral("جمع فاکتور: ") +
                                          money.formatWithUnit(controller().totals().total)
                                    : QString());
    }
    // The row added to is tinted, then not.
    EXPECT_EQ(picker->highlighted(), id);
    // The tint is timed by the test clock, which has to be moved past its duration before it can
    // go.
    clock.advance(ProductPickerSheet::kHighlightTime);
    ASSERT_TRUE(driveUntil([&] { return !picker->highlighted(); }));

    // Another product's plus, then done: the form keeps it and learns its line.
    const qint64 other = expected.size() > 1 ? expected[1] : id;
    clickButton(other, ProductPickerSheet::kPlusButton);
    clickInModal(ProductPickerSheet::kDoneKey);
    ASSERT_TRUE(driveUntil([&] { return closed; }));
    // The answer is the index of the line. The first product's line was removed, so the new one
    // stands at 0.
    EXPECT_EQ(closedWith, 0);
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_EQ(lines().front().product.id, other);
    // Adding, removing and closing are not changes of view, so none of them reports a selection.
    EXPECT_TRUE(selections.empty());
}

TEST_F(ProductPickerSheetTest, TheKeyboardAddsTheFirstMatchAndStepsItsQuantity)
{
    open();
    ProductListQuery all;
    // The third product of the whole catalog, not of the frequent view, so finding it needs the
    // search to leave that view.
    const Product named = productsOnServer(all).data.at(2);
    typeSearch(named.name);
    // A search leaves the frequent view, once, and says so.
    EXPECT_EQ(selections, (std::vector<ProductPickerSelection>{{false, std::nullopt}}));
    const std::vector<qint64> found = sheet()->shownIds();
    ASSERT_FALSE(found.empty());
    EXPECT_NE(std::find(found.begin(), found.end(), named.id), found.end());
    // The first match may be a different product whose name also fits, and Return acts on the
    // first row, so the following checks use its id and not the searched product's.
    Product wanted;
    wanted.id = found.front();

    auto* field = inModal<QLineEdit>(ProductPickerSheet::kSearchKey);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(controller().quantityOfProduct(wanted.id), 1);
    // Down moves from the search into the list, on the first row.
    QTest::keyClick(field, Qt::Key_Down);
    processEvents();
    // The keys below act on the current row, so a wrong row here would make each quantity check
    // meaningless.
    ASSERT_EQ(rows()->currentIndex(), rowOf(wanted.id));
    // Starts from the 1 that Return added in the search field: plus gives 2, Return 3, minus 2 and
    // space 3.
    const struct
    {
        Qt::Key key;
        const char* text;
        double quantity;
    } keys[] = {{Qt::Key_Plus, "+", 2},
                {Qt::Key_Return, "\r", 3},
                {Qt::Key_Minus, "-", 2},
                {Qt::Key_Space, " ", 3}};
    for (const auto& k : keys) {
        // Sent as the keyboard sends it: QTest has no ASCII for some of these keys.
        QKeyEvent press(QEvent::KeyPress, k.key, Qt::NoModifier, QString::fromLatin1(k.text));
        QApplication::sendEvent(rows(), &press);
        processEvents();
        EXPECT_EQ(controller().quantityOfProduct(wanted.id), k.quantity) << k.text;
    }
    // Esc closes the picker; the form keeps what was added.
    QTest::keyClick(field, Qt::Key_Escape);
    ASSERT_TRUE(driveUntil([&] { return closed; }));
    // Esc answers the line as done does: the keys changed the quantity of one line, at index 0,
    // and added no others.
    EXPECT_EQ(closedWith, 0);
    EXPECT_EQ(controller().quantityOfProduct(wanted.id), 3);
}

TEST_F(ProductPickerSheetTest, CategoriesNarrowTheListAndAnEmptySearchOffersAllOfThem)
{
    const auto [root, child] = rootWithChild();
    // Reopened on a remembered category (not the frequent view), as the form hands it back.
    ProductPickerOptions options;
    // The first value turns the frequent view off, the second names the category to start in.
    options.initialSelection = ProductPickerSelection{false, root.id};
    open(options);
    const ProductCategoryTree tree = categories();
    QSet<qint64> inRoot = tree.descendantIds(root.id);
    // The descendants are joined with the root itself, since products may hang directly on it as
    // well as on its subcategories.
    inRoot.insert(root.id);
    ASSERT_FALSE(sheet()->controller().state().items.empty());
    for (const Product& product : sheet()->controller().state().items)
        EXPECT_TRUE(product.categoryId && inRoot.contains(*product.categoryId)) << product.id;

    // The child's chip, then the same chip again: back up to the root.
    clickInModal(QStringLiteral("product-picker-category-%1").arg(child.id));
    awaitSettled();
    EXPECT_EQ(sheet()->controller().state().categoryId, child.id);
    clickInModal(QStringLiteral("product-picker-category-%1").arg(child.id));
    awaitSettled();
    EXPECT_EQ(sheet()->controller().state().categoryId, root.id);
    // The selection the picker was opened with is not reported back; only the two changes made by
    // clicking are.
    EXPECT_EQ(selections,
              (std::vector<ProductPickerSelection>{{false, child.id}, {false, root.id}}));

    // Nothing matches inside the category: the empty view names it and offers all products.
    typeSearch(QStringLiteral("هیچ‌کالایی‌چنین‌نامی‌ندارد"));
    auto* message = inModal<QLabel>(EmptyStateView::kMessageObjectName);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), QStringLiteral("در «") + root.name +
                                   QStringLiteral("» کالایی با این مشخصات پیدا نشد."));
    auto* everywhere = inModal<QAbstractButton>(EmptyStateView::kActionObjectName);
    ASSERT_NE(everywhere, nullptr);
    EXPECT_EQ(everywhere->text(), QStringLiteral("جستجو در همه دسته‌ها"));
    // Quick creation is not offered on this form.
    EXPECT_FALSE(inModal<QAbstractButton>(ProductPickerSheet::kQuickCreateKey)->isVisible());
    // This drops the category but keeps the search text, so the list stays empty and its message
    // no longer names a category.
    QTest::mouseClick(everywhere, Qt::LeftButton);
    awaitSettled();
    EXPECT_EQ(sheet()->controller().state().categoryId, std::nullopt);
    // Looked up again instead of reusing the old pointer, as the empty view may have been built
    // anew for the new state.
    message = inModal<QLabel>(EmptyStateView::kMessageObjectName);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), QStringLiteral("کالایی با این مشخصات پیدا نشد."));
    EXPECT_EQ(selections.back(), (ProductPickerSelection{false, std::nullopt}));
}

TEST_F(ProductPickerSheetTest, OnAWideWindowTheDialogBrowsesWithTheSidebarAndBreadcrumb)
{
    // Widened before opening, so the sheet is laid out for the wide window from the start; the
    // first test shows it is not wide at the fixture's own size.
    window->resize(1280, 800);
    const auto [root, child] = rootWithChild();
    open();
    ASSERT_TRUE(sheet()->isWide());
    EXPECT_LE(sheet()->width(), ProductPickerSheet::kDialogWidth);
    EXPECT_LE(sheet()->height(), ProductPickerSheet::kDialogMaxHeight);
    auto* sidebar = inModal<CategorySidebar>(QString());
    ASSERT_NE(sidebar, nullptr);
    EXPECT_TRUE(sidebar->isVisible());
    EXPECT_EQ(sidebar->width(), ProductPickerSheet::kSidebarWidth);
    // Here the frequent view is not a chip. The same key is clicked further down, where it belongs
    // to another kind of widget.
    EXPECT_EQ(inModal<CatalogChip>(QStringLiteral("product-picker-category-frequent")), nullptr);
    auto* breadcrumb = inModal<QWidget>(QStringLiteral("product-picker-breadcrumb"));
    ASSERT_NE(breadcrumb, nullptr);
    // The breadcrumb exists from the start but is shown only while a category is chosen: it
    // appears with the root and goes with the crumb for all products.
    EXPECT_FALSE(breadcrumb->isVisible());

    clickInModal(sidebar->entryKey(root.id));
    awaitSettled();
    EXPECT_EQ(sheet()->controller().state().categoryId, root.id);
    EXPECT_TRUE(breadcrumb->isVisible());
    clickInModal(QStringLiteral("product-picker-crumb-all"));
    awaitSettled();
    EXPECT_EQ(sheet()->controller().state().categoryId, std::nullopt);
    EXPECT_FALSE(breadcrumb->isVisible());
    clickInModal(QStringLiteral("product-picker-category-frequent"));
    awaitSettled();
    EXPECT_TRUE(sheet()->controller().state().frequent);
    clickInModal(ProductPickerSheet::kCloseKey);
    ASSERT_TRUE(driveUntil([&] { return closed; }));
    // Nothing was added, so there is no line to answer.
    EXPECT_EQ(closedWith, std::nullopt);
}

TEST_F(ProductPickerSheetTest, AFailedFurtherPageOffersARetryAtTheEndOfTheList)
{
    ProductPickerOptions options;
    // Opened on all products, without the frequent view or a category, so that there is more than
    // one page to load.
    options.initialSelection = ProductPickerSelection{false, std::nullopt};
    open(options);
    const ProductPickerState& state = sheet()->controller().state();
    ASSERT_TRUE(state.hasMore);
    // Kept as a number, because `items` grows once the retry succeeds.
    const size_t firstPage = state.items.size();

    // Set only after the first page has loaded, so the failure hits the further page; being for
    // one request, it lets the retry through.
    server->failOnce("GET", "/api/products");
    QScrollBar* bar = rows()->verticalScrollBar();
    // Reaching the end of the scroll range is what asks for the next page.
    bar->setValue(bar->maximum());
    ASSERT_TRUE(driveUntil([&] { return sheet()->controller().state().loadMoreFailed; }));
    processEvents();
    // Not the end of the catalog: the rows stay, more is still to come, and the end offers a
    // retry rather than nothing.
    EXPECT_EQ(sheet()->controller().state().items.size(), firstPage);
    EXPECT_TRUE(sheet()->controller().state().hasMore);
    auto* footer = inModal<PagedListFooter>(ProductPickerSheet::kFooterKey);
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(footer->mode(), PagedListFooter::Mode::failed);
    clickInModal(PagedListFooter::kRetryObjectName);
    // More rows than the first page shows that the retried page was appended to the list.
    ASSERT_TRUE(driveUntil([&] { return sheet()->controller().state().items.size() > firstPage; }));
    EXPECT_FALSE(sheet()->controller().state().loadMoreFailed);
}

} // namespace
} // namespace orvane::testing
