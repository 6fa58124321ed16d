// The categories page, its dialog and the category picker on the demo supermarket's tree: rows,
// filters, the details pane, the actions sheet, create / move / delete through the dialog and the
// server's refusals placed where they belong.

#include "features/catalog/catalog_forms_fixture.h"
#include "features/catalog/category_tree_picker.h"
#include "features/catalog/picker_row.h"
#include "features/catalog/product_categories_page.h"
#include "features/catalog/product_category_dialog.h"
#include "platform/async/guarded.h"
#include "platform/ui/detached.h"
#include "support/list_rows.h"

#include <QComboBox>
#include <QScrollBar>

namespace orvane::testing {
namespace {

// Runs the categories page on the demo tree at a chosen width and checks it through what it shows
// and through the controller's state. The category rows are not widgets: they are reached by key
// through shownRow, which gives the list and the index, while buttons, labels and fields are found
// as widgets. Each open() builds a new page inside the fixture's window, so resetting the window
// deletes the page and leaves the pointer stale until the next open().
class CategoriesPageTest : public CatalogFormsFixture
{
protected:
    void open(int width)
    {
        // The page hands a finished export to this callback, which keeps the file for the test and
        // answers true.
        page = new ProductCategoriesPage(*program,
                                         [this](CatalogExportFile file) -> QCoro::Task<bool> {
                                             exported.push_back(file);
                                             co_return true;
                                         });
        show(page, width);
        awaitCategories();
    }
    // Keeps the order of the page, since callers compare whole lists.
    std::vector<qint64> rowIds()
    {
        std::vector<qint64> ids;
        for (const CategoryListRow& row : page->rows())
            ids.push_back(row.category.id);
        return ids;
    }
    QString rowKey(qint64 id) { return QStringLiteral("product-category-row-%1").arg(id); }
    bool rowShown(qint64 id) { return bool(shownRow(rowKey(id))); }
    // A row that is not shown gives an invalid QVariant, which reads as false, so a true answer
    // also proves that the row is there.
    QVariant rowData(qint64 id, int role)
    {
        const ShownRow row = shownRow(rowKey(id));
        return row ? row.index.data(role) : QVariant();
    }
    void clickRow(qint64 id)
    {
        // On failure only this helper ends, so tests that depend on the click check its effect
        // themselves.
        ASSERT_TRUE(clickShownRow(rowKey(id))) << id;
        processEvents();
    }

    // Owned by the window once show() has made it the parent.
    ProductCategoriesPage* page = nullptr;
    std::vector<CatalogExportFile> exported;
};

TEST_F(CategoriesPageTest, ListsRootsFiltersAndCountsAtBothWidths)
{
    // The two widths lie on either side of the 760 at which the page turns wide: 520 is narrow,
    // 1100 is wide.
    for (const int width : {520, 1100}) {
        open(width);
        EXPECT_EQ(page->isWide(), width >= 760);
        EXPECT_EQ(shown(ProductCategoriesPage::kDetailsKey), page->isWide());
        const int total = int(categories().state().size());
        ASSERT_GT(total, 12) << "a large tree opens nothing by itself";
        EXPECT_TRUE(page->expandedIds().isEmpty());
        EXPECT_EQ(labelText(CategoryToolbar::kCountKey),
                  QStringLiteral("%1 دسته‌بندی").arg(total));
        const qint64 dairy = categoryNamed(QStringLiteral("لبنیات"));
        const ShownRow row = shownRow(rowKey(dairy));
        ASSERT_TRUE(row);
        // A row of the narrow page carries its menu button; a wide one does not.
        EXPECT_EQ(row.index.data(PagedListView::kPartKeysRole)
                      .toStringList()
                      .contains(CategoryRowDelegate::menuKey(dairy)),
                  !page->isWide());
        // The key names the button and the rectangle is where a click would land; the two must
        // agree on whether the button exists.
        EXPECT_EQ(!row.list->buttonRect(row.index, CategoryRowDelegate::kMenuButton).isEmpty(),
                  !page->isWide());
        EXPECT_EQ(row.list->visualRect(row.index).height(), CategoryRowDelegate::kHeight);

        // The toggle opens the row; a search shows matches with their ancestors and no toggles.
        ASSERT_TRUE(clickShownRowButton(rowKey(dairy), CategoryRowDelegate::kToggleButton));
        processEvents();
        EXPECT_EQ(page->expandedIds(), QSet<qint64>{dairy});
        type(CategoryToolbar::kSearchKey, QStringLiteral("برنج"));
        const qint64 rice = categoryNamed(QStringLiteral("برنج"));
        const qint64 grains = categoryNamed(QStringLiteral("برنج و حبوبات"));
        const qint64 grocery = categoryNamed(QStringLiteral("خواربار"));
        // Two names hold the search word, and the third row is there only as their ancestor. The
        // label below counts rows, ancestors included, hence 3.
        EXPECT_EQ(rowIds(), (std::vector<qint64>{grocery, grains, rice}));
        EXPECT_EQ(labelText(CategoryToolbar::kCountKey), QStringLiteral("3 نتیجه"));
        EXPECT_FALSE(shown(CategoryToolbar::kToggleAllKey));
        for (const qint64 id : {grocery, grains}) {
            const ShownRow match = shownRow(rowKey(id));
            ASSERT_TRUE(match);
            EXPECT_TRUE(
                match.list->buttonRect(match.index, CategoryRowDelegate::kToggleButton).isEmpty());
        }
        type(CategoryToolbar::kSearchKey, QStringLiteral("ززز"));
        EXPECT_TRUE(shown(ProductCategoriesPage::kNoMatchKey));
        // Lifts the search so that the next filter starts from the whole tree.
        find<QLineEdit>(CategoryToolbar::kSearchKey)->clear();
        processEvents();

        // Empty only: every row left has no products below it, ancestors aside.
        click(CategoryToolbar::kEmptyOnlyKey);
        const auto totals = categories().tree().totalProductCounts();
        // Without a row the loop below would check nothing and still pass.
        ASSERT_FALSE(page->rows().empty());
        EXPECT_TRUE(std::any_of(page->rows().begin(), page->rows().end(),
                                [&](const auto& r) { return totals.value(r.category.id) == 0; }));
        // Rows with children are let off, since a parent that has products can stay in the list to
        // hold an empty category below it.
        for (const CategoryListRow& r : page->rows())
            if (r.childCount == 0)
                EXPECT_EQ(totals.value(r.category.id), 0) << r.category.name.toStdString();
        // A second click turns the filter off; left on, it would keep rows out of the full count
        // below.
        click(CategoryToolbar::kEmptyOnlyKey);

        click(CategoryToolbar::kToggleAllKey);
        EXPECT_TRUE(allCategoriesExpanded(categories().tree(), page->expandedIds()));
        // With every category open there is one row for each, so the row count equals the size of
        // the list.
        EXPECT_EQ(int(page->rows().size()), total);
        click(CategoryToolbar::kToggleAllKey);
        EXPECT_TRUE(page->expandedIds().isEmpty());
        // Deletes this pass's page before the next width builds its own.
        window.reset();
        processEvents(3);
    }
}

TEST_F(CategoriesPageTest, WideSelectsIntoTheDetailsPaneAndNarrowOpensTheActionsSheet)
{
    open(1100);
    // With nothing selected the wide page shows the overview in its pane.
    const auto* overview = find<QLabel>(OverviewPane::kLineKey);
    ASSERT_NE(overview, nullptr);
    EXPECT_TRUE(overview->text().startsWith(
        QStringLiteral("%1 دسته‌بندی، ").arg(categories().state().size())));
    const qint64 grocery = categoryNamed(QStringLiteral("خواربار"));
    clickRow(grocery);
    EXPECT_EQ(page->selectedId(), grocery);
    EXPECT_TRUE(rowData(grocery, CategoryRowDelegate::kSelectedRole).toBool());
    EXPECT_EQ(labelText(CategorySummary::kTitleKey), QStringLiteral("خواربار"));
    EXPECT_FALSE(shown(CategorySummary::kPathKey)) << "a root has no path line";
    // The tree is kept in a local so that the own count and the totals come from the same state.
    // The own count is the category's alone; the total adds its subcategories.
    const ProductCategoryTree tree = categories().tree();
    const auto totals = tree.totalProductCounts();
    EXPECT_EQ(labelText(CategorySummary::kOwnCountKey),
              QStringLiteral("%1 محصول مستقیم").arg(tree.byId(grocery)->productsCount));
    EXPECT_EQ(
        labelText(CategorySummary::kTotalCountKey),
        QStringLiteral("%1 محصول با زیردسته‌ها").arg(totals.value(grocery)));
    EXPECT_TRUE(shown(rowActionKey(RowAction::addChild)));
    // find() searches all visible top-level windows, so the wide page has to go before the narrow
    // one is checked.
    window.reset();
    processEvents(3);

    // Narrow: a third-level category's sheet offers no subcategory.
    open(520);
    // Searching brings the third-level row on screen without opening its two ancestors first.
    type(CategoryToolbar::kSearchKey, QStringLiteral("برنج"));
    const qint64 rice = categoryNamed(QStringLiteral("برنج"));
    clickRow(rice);
    // The sheet opens in its own time, so it is waited for rather than expected right after the
    // click.
    ASSERT_TRUE(driveUntil([&] { return shown(ProductCategoriesPage::kActionsSheetKey); }));
    EXPECT_EQ(labelText(CategorySummary::kPathKey),
              QStringLiteral("خواربار › برنج و حبوبات › برنج"));
    EXPECT_FALSE(shown(rowActionKey(RowAction::addChild)));
    EXPECT_TRUE(shown(CategorySummary::kOwnCountKey));
    EXPECT_FALSE(shown(CategorySummary::kTotalCountKey)) << "no subcategories, no total";
    for (const RowAction action :
         {RowAction::rename, RowAction::move, RowAction::viewProducts, RowAction::delete_})
        EXPECT_TRUE(shown(rowActionKey(action))) << debugName(action).toStdString();
    QTest::keyClick(modal(), Qt::Key_Escape);
    // Waits for the sheet to be gone, so that it is not still open when the fixture is torn down.
    ASSERT_TRUE(driveUntil([&] { return !modal(); }));
}

TEST_F(CategoriesPageTest, CreatesAChildRevealsItAndDeletesIt)
{
    open(1100);
    const qint64 dairy = categoryNamed(QStringLiteral("لبنیات"));
    // Selecting the row puts its actions into the details pane, where the next click finds them.
    clickRow(dairy);
    click(rowActionKey(RowAction::addChild));
    ASSERT_TRUE(driveUntil([&] { return shown(ProductCategoryDialog::kNameKey); }));
    auto* parent = find<QComboBox>(ProductCategoryDialog::kParentKey);
    // The dialog starts with the category it was opened from as the parent; entry 0 stands for no
    // parent.
    EXPECT_EQ(parent->currentText(), QStringLiteral("لبنیات"));
    EXPECT_EQ(parent->itemText(0), ProductCategoryDialog::kNoParent);

    // Blanks send nothing; a sibling's name is refused by the server under the name field.
    type(ProductCategoryDialog::kNameKey, QStringLiteral("   "));
    click(ProductCategoryDialog::kSubmitKey);
    // Read without waiting, because the dialog finds a blank name by itself.
    EXPECT_EQ(labelText(ProductCategoryDialog::kNameErrorKey), kCategoryNameMissing);
    auto* name = find<QLineEdit>(ProductCategoryDialog::kNameKey);
    // Cleared first so that the new name does not end up behind the blanks.
    name->clear();
    type(ProductCategoryDialog::kNameKey, QStringLiteral("شیر"));
    EXPECT_TRUE(labelText(ProductCategoryDialog::kNameErrorKey).isEmpty()) << "typing clears it";
    click(ProductCategoryDialog::kSubmitKey);
    // This refusal needs a round trip to the server. The error was seen empty just before, so any
    // text here is the new one.
    ASSERT_TRUE(
        driveUntil([&] { return !labelText(ProductCategoryDialog::kNameErrorKey).isEmpty(); }));
    EXPECT_EQ(
        labelText(ProductCategoryDialog::kNameErrorKey),
        QStringLiteral(
            "دسته‌بندی‌ای با همین نام در این سطح وجود دارد."));
    // A refusal leaves the dialog open, so the same field takes the next name.
    name->clear();
    type(ProductCategoryDialog::kNameKey, QStringLiteral("کشک"));
    click(ProductCategoryDialog::kSubmitKey);
    ASSERT_TRUE(driveUntil([&] { return !modal(); }));
    processEvents(5);

    const qint64 created = categoryNamed(QStringLiteral("کشک"));
    // categoryNamed gives 0 when no category has the name.
    ASSERT_NE(created, 0);
    EXPECT_EQ(categories().tree().byId(created)->parentId, dairy);
    EXPECT_TRUE(page->expandedIds().contains(dairy)) << "its parent opens";
    // The new category is selected as well as highlighted; the selection lasts, while the
    // highlight runs out below.
    EXPECT_EQ(page->selectedId(), created);
    EXPECT_EQ(page->highlightedId(), created);
    ASSERT_TRUE(rowShown(created));
    EXPECT_TRUE(rowData(created, CategoryRowDelegate::kHighlightedRole).toBool());
    // The highlight lasts 2000 ms: still there at 1999 and gone one millisecond later. On the fake
    // clock the limit can be tested exactly.
    clock.advance(std::chrono::milliseconds(1999));
    EXPECT_EQ(page->highlightedId(), created);
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(page->highlightedId(), std::nullopt);

    // Deleting the selected category returns the pane to the overview.
    click(rowActionKey(RowAction::delete_));
    ASSERT_TRUE(driveUntil([&] { return shown(ProductCategoriesPage::kConfirmDeleteKey); }));
    click(ProductCategoriesPage::kConfirmDeleteKey);
    // 0 means that no category has the name any more, so the deletion has reached the list.
    ASSERT_TRUE(driveUntil([&] { return categoryNamed(QStringLiteral("کشک")) == 0; }));
    processEvents(5);
    EXPECT_EQ(page->selectedId(), std::nullopt);
    EXPECT_TRUE(shown(OverviewPane::kLineKey));

    // The server refuses to delete a category with subcategories: its message in a snack bar.
    clickRow(dairy);
    // The pane's actions work on the selected category, so the selection is made certain before
    // anything is deleted.
    ASSERT_EQ(page->selectedId(), dairy);
    ASSERT_TRUE(driveUntil([&] { return shown(rowActionKey(RowAction::delete_)); }));
    click(rowActionKey(RowAction::delete_));
    ASSERT_TRUE(driveUntil([&] { return shown(ProductCategoriesPage::kConfirmDeleteKey); }));
    click(ProductCategoriesPage::kConfirmDeleteKey);
    ASSERT_TRUE(driveUntil([&] { return !snackText().isEmpty(); }));
    EXPECT_TRUE(snackText().contains(QStringLiteral("زیردسته"))) << snackText().toStdString();
    // After the refusal the category must still be in the list.
    EXPECT_NE(categoryNamed(QStringLiteral("لبنیات")), 0);
}

TEST_F(CategoriesPageTest, MovingToNoParentSendsANullParent)
{
    open(1100);
    const qint64 milk = categoryNamed(QStringLiteral("شیر"));
    // The action is started directly, so the row need not be on screen. It runs detached because
    // it waits for the dialog, which this test has yet to fill in.
    runDetached(page->runAction(RowAction::move, *categories().tree().byId(milk)));
    ASSERT_TRUE(driveUntil([&] { return shown(ProductCategoryDialog::kParentKey); }));
    auto* parent = find<QComboBox>(ProductCategoryDialog::kParentKey);
    EXPECT_EQ(parent->currentText(), QStringLiteral("لبنیات"));
    // Only parents that keep the tree within three levels are offered; never itself.
    for (int i = 1; i < parent->count(); ++i)
        EXPECT_NE(parent->itemData(i).toLongLong(), milk);
    parent->setCurrentIndex(0);
    // Qt emits activated only when a user picks an entry, not on setCurrentIndex, so the signal is
    // sent by hand.
    emit parent->activated(0);
    click(ProductCategoryDialog::kSubmitKey);
    ASSERT_TRUE(driveUntil([&] { return !modal(); }));
    // Closing the dialog is not enough; the controller's record must have lost its parent too.
    ASSERT_TRUE(driveUntil([&] { return !categories().tree().byId(milk)->parentId; }));
}

TEST_F(CategoriesPageTest, ExportsOnceAtATimeUnderTheSafeName)
{
    open(1100);
    click(ProductCategoriesPage::kExportKey);
    // The second click comes while the first export may still be running and must not start
    // another, hence the single file below.
    click(ProductCategoriesPage::kExportKey);
    ASSERT_TRUE(driveUntil([&] { return !page->isExporting(); }));
    // Fatal on purpose, since front() on an empty vector is undefined.
    ASSERT_EQ(exported.size(), 1u);
    EXPECT_EQ(exported.front().fileName, QStringLiteral("product-categories-export.xlsx"));
    EXPECT_FALSE(exported.front().bytes.isEmpty());
}

// Opens the picker over a bare widget and lets the test act as the user while a detached coroutine
// waits for the answer. The result arrives in a shared Outcome, and a test waits for its flag
// before it reads the answer.
class CategoryPickerTest : public CatalogFormsFixture
{
protected:
    void pick(std::optional<qint64> chosen)
    {
        anchor = new QWidget;
        // Replaces the window of an earlier pick(), and its anchor with it, so one test can open
        // the picker twice.
        show(anchor, 900);
        awaitCategories();
        // Both picks of a test share one Outcome; without the reset the second wait would end at
        // once on the first answer.
        answered = false;
        // The answer lands in shared state: a picker still open when the test ends answers while
        // the fixture is being destroyed.
        runDetached([](QWidget* at, ProviderContainer& program, std::shared_ptr<Outcome> into,
                       std::optional<qint64> id) -> QCoro::Task<> {
            // The answer is stored before the flag is set, so whoever sees the flag reads a
            // complete answer. The coroutine takes everything as parameters because captures would
            // live in the temporary lambda, which is gone once this statement ends.
            into->answer = co_await showCategoryTreePicker(at, program, id);
            into->answered = true;
        }(anchor, *program, outcome, chosen));
        // Returns only when the picker is on screen and can be used.
        ASSERT_TRUE(driveUntil([&] { return shown(CategoryTreePicker::kSearchKey); }));
    }

    struct Outcome
    {
        bool answered = false;
        // Has two levels of emptiness: no result means the picker was closed without a choice,
        // while a result without an id means that "no category" was chosen.
        std::optional<CategoryPickResult> answer;
    };
    QWidget* anchor = nullptr;
    std::shared_ptr<Outcome> outcome = std::make_shared<Outcome>();
    // A reference into the Outcome, so it has to be declared after it, and outcome must not be
    // pointed at another object.
    bool& answered = outcome->answered;
    std::optional<CategoryPickResult>& answer = outcome->answer;
};

TEST_F(CategoryPickerTest, OpensOnTheChosenRowAndAnswersAsChosen)
{
    // The id is needed before pick() has loaded anything, so the list is loaded here first.
    const qint64 rice = [&] {
        syncAwait(categories().reload());
        return categoryNamed(QStringLiteral("برنج"));
    }();
    pick(rice);
    const ShownRow row = shownRow(CategoryTreePicker::nodeKey(rice));
    ASSERT_TRUE(row) << "its ancestors are open";
    EXPECT_TRUE(row.index.data(CategoryPickerRows::kChosenRole).toBool());
    // The row for no category must not look selected while a real one is chosen.
    EXPECT_FALSE(find<PickerRow>(CategoryTreePicker::kNoneKey)->isSelected());

    type(CategoryTreePicker::kSearchKey, QStringLiteral("ززز"));
    // That row is hidden during a search, even one that finds nothing.
    EXPECT_FALSE(shown(CategoryTreePicker::kNoneKey));
    EXPECT_EQ(labelText(CategoryTreePicker::kEmptyKey),
              QStringLiteral("دسته‌بندی‌ای با این نام پیدا نشد."));
    find<QLineEdit>(CategoryTreePicker::kSearchKey)->clear();
    processEvents();
    EXPECT_TRUE(shown(CategoryTreePicker::kNoneKey));
    EXPECT_TRUE(shownRow(CategoryTreePicker::nodeKey(rice))) << "the expansion came back";

    click(CategoryTreePicker::kCloseKey);
    ASSERT_TRUE(driveUntil([&] { return answered; }));
    EXPECT_EQ(answer, std::nullopt) << "closing answers nothing";

    pick(std::nullopt);
    EXPECT_TRUE(find<PickerRow>(CategoryTreePicker::kNoneKey)->isSelected());
    click(CategoryTreePicker::kNoneKey);
    ASSERT_TRUE(driveUntil([&] { return answered; }));
    // Differs from the closing above: here a result is present and its id is empty.
    EXPECT_EQ(answer, CategoryPickResult{std::nullopt}) << "no category is an answer";
}

// The categories are painted rows: opening every one of them makes no widget. Their buttons and
// the arrows open and close them, and Enter picks the row the keyboard is on.
TEST_F(CategoryPickerTest, RowsOpenByTheirButtonOrTheArrowsAndEnterPicks)
{
    syncAwait(categories().reload());
    const ProductCategoryTree tree = categories().tree();
    const qint64 rice = categoryNamed(QStringLiteral("برنج"));
    const std::optional<qint64> parent = tree.byId(rice)->parentId;
    // Fatal, because the parent is dereferenced further down.
    ASSERT_TRUE(parent);
    pick(std::nullopt);
    auto* picker = find<CategoryTreePicker>(QStringLiteral("category-picker"));
    ASSERT_NE(picker, nullptr);
    // Counted while the tree is still closed, to be compared once the path to the row is open.
    const qsizetype widgets = picker->findChildren<QWidget*>().size();
    // With nothing chosen the picker opens no path, so the third-level row is not there yet.
    EXPECT_FALSE(shownRow(CategoryTreePicker::nodeKey(rice)));
    // Open the ancestors by their buttons, top down.
    std::vector<qint64> path = tree.ancestorIds(rice);
    // ancestorIds starts from the nearest one. The root must come first, since a row can be
    // clicked only once its parent is open.
    std::reverse(path.begin(), path.end());
    for (const qint64 id : path) {
        ASSERT_TRUE(clickShownRowButton(CategoryTreePicker::nodeKey(id),
                                        CategoryPickerRows::kToggleButton, picker))
            << id;
        processEvents();
    }
    ASSERT_TRUE(shownRow(CategoryTreePicker::nodeKey(rice)));
    EXPECT_EQ(picker->findChildren<QWidget*>().size(), widgets);

    PagedListView* rows = picker->rows();
    rows->setFocus(Qt::TabFocusReason);
    // Puts the keyboard on the parent, the row that the arrow keys below close and open.
    rows->setCurrentIndex(rows->indexOfKey(CategoryTreePicker::nodeKey(*parent)));
    // Right to left: Right closes, Left opens; the keyboard stays on its row.
    QTest::keyClick(rows, Qt::Key_Right);
    // Closing the parent takes its child off the list.
    EXPECT_FALSE(shownRow(CategoryTreePicker::nodeKey(rice)));
    EXPECT_EQ(rows->currentIndex().data(PagedListView::kKeyRole),
              CategoryTreePicker::nodeKey(*parent));
    QTest::keyClick(rows, Qt::Key_Left);
    ASSERT_TRUE(shownRow(CategoryTreePicker::nodeKey(rice)));
    // Looked up again by key, since closing and opening has changed the rows in between.
    rows->setCurrentIndex(rows->indexOfKey(CategoryTreePicker::nodeKey(rice)));
    QTest::keyClick(rows, Qt::Key_Return);
    ASSERT_TRUE(driveUntil([&] { return answered; }));
    EXPECT_EQ(answer, CategoryPickResult{rice});
}

TEST_F(CategoryPickerTest, QuickCreationAnswersTheNewCategory)
{
    pick(std::nullopt);
    click(CategoryTreePicker::kCreateKey);
    ASSERT_TRUE(driveUntil([&] { return shown(ProductCategoryDialog::kNameKey); }));
    click(ProductCategoryDialog::kCancelKey);
    processEvents(5);
    EXPECT_FALSE(answered) << "cancelling the dialog leaves the picker open";
    click(CategoryTreePicker::kCreateKey);
    ASSERT_TRUE(driveUntil([&] { return shown(ProductCategoryDialog::kNameKey); }));
    type(ProductCategoryDialog::kNameKey, QStringLiteral("لوازم تحریر"));
    click(ProductCategoryDialog::kSubmitKey);
    ASSERT_TRUE(driveUntil([&] { return answered; }));
    // Both levels must be filled: the picker gave a result, and the result names a category.
    ASSERT_TRUE(answer && answer->categoryId);
    EXPECT_EQ(categories().tree().byId(*answer->categoryId)->name, QStringLiteral("لوازم تحریر"));
    // Quick creation with the parent left untouched makes a root category.
    EXPECT_EQ(categories().tree().byId(*answer->categoryId)->parentId, std::nullopt);
}

} // namespace
} // namespace orvane::testing
