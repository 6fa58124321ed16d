/*
 * Checks how a category tree and a selection become sidebar rows, chip rows and the next filter
 * choice. The tests share one constant sample tree, whose loop, self-parent and missing parent
 * stand beside ordinary branches, and pass the rest of the state in as arguments, so no test
 * leaves anything behind for another. Rows and chips are flattened into short strings by the
 * describe overloads, which lets a table of cases state a whole view in one line. No server, event
 * loop or controller takes part.
 */
#include "catalog/category_browser.h"
#include "catalog/product_list_choices.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <optional>
#include <string>
#include <vector>

namespace orvane {
namespace {

// The arguments run id, parent, count, name, while the struct is filled as id, name, parent,
// count. Keeping the name last leaves the numbers of the sample list lined up.
ProductCategory browserCategory(qint64 id, std::optional<qint64> parent, qint64 count, QString name)
{
    return {id, std::move(name), parent, count};
}

// Dairy (1) holds milk (2, 3 products) with an empty skimmed-milk child (4), and an empty cheese
// (3); drinks (5) is empty; services (6) holds 2. 9 names itself, 10 a parent that is missing;
// 7 and 8 are each other's parent.
std::vector<ProductCategory> sampleCategories()
{
    // The expected strings and totals in the tests are worked out from these entries, so a change
    // here moves them too. Giving 4 a product, for instance, would raise the totals of 1, 2 and 4
    // and end the cases that rely on 4 being hidden as empty.
    return {
        browserCategory(1, std::nullopt, 0, QStringLiteral("لبنیات")),
        browserCategory(2, 1, 3, QStringLiteral("شیر")),
        browserCategory(3, 1, 0, QStringLiteral("پنیر")),
        browserCategory(4, 2, 0, QStringLiteral("شیر کم‌چرب")),
        browserCategory(5, std::nullopt, 0, QStringLiteral("نوشیدنی")),
        browserCategory(6, std::nullopt, 2, QStringLiteral("خدمات")),
        browserCategory(7, 8, 1, QStringLiteral("حلقه الف")),
        browserCategory(8, 7, 1, QStringLiteral("حلقه ب")),
        browserCategory(9, 9, 0, QStringLiteral("خودارجاع")),
        browserCategory(10, 77, 0, QStringLiteral("بی‌والد")),
    };
}

// Built on first use and then shared. It is const, so the order in which tests run cannot matter.
const ProductCategoryTree& sampleTree()
{
    static const ProductCategoryTree tree(sampleCategories());
    return tree;
}

// Each row as "id@depth" with its marks: * selected, > on the path, + open, - closed, ! toggles,
// and its count in brackets.
std::string describe(const std::vector<CategorySidebarRow>& rows)
{
    QStringList parts;
    for (const CategorySidebarRow& row : rows) {
        // The marks are appended in a fixed order after the depth, and the expected strings must
        // follow it: a selected row on the path at depth 2 with count 0 reads "4@2*>[0]".
        QString text = QStringLiteral("%1@%2").arg(row.category.id).arg(row.depth);
        if (row.selected)
            text += u'*';
        if (row.onPath)
            text += u'>';
        // An unset optional writes neither + nor -, which is how a row with no children to show
        // differs from a closed one.
        if (row.open)
            text += *row.open ? u'+' : u'-';
        if (row.canToggle)
            text += u'!';
        text += QStringLiteral("[%1]").arg(row.count);
        parts << text;
    }
    return parts.join(u' ').toStdString();
}

// Writes ids separated by blanks, with * after a selected one, so "1* 6" means two chips with the
// first selected.
std::string describe(const std::vector<CategoryChip>& chips)
{
    QStringList parts;
    for (const CategoryChip& chip : chips)
        parts << QString::number(chip.category.id) +
                     (chip.selected ? QStringLiteral("*") : QString());
    return parts.join(u' ').toStdString();
}

// From 4 the parents are 2 and then 1, giving 1, 2, 4 from the root down. From 7 the walk reaches
// 8, whose parent 7 is already on the path, so it ends with 8, 7; starting at 8 gives the reverse.
// A missing parent ends the path at the category itself, and an unknown id gives an empty path.
TEST(CategoryPathTest, RunsFromTheRootDownAndStopsAtMissingParentsAndLoops)
{
    struct Case
    {
        std::optional<qint64> id;
        std::vector<qint64> path;
    };
    const std::vector<Case> cases{
        {std::nullopt, {}}, {99, {}},   {4, {1, 2, 4}}, {1, {1}},
        {9, {9}},           {10, {10}}, {7, {8, 7}},    {8, {7, 8}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(categoryPathTo(sampleTree(), c.id), c.path)
            << "id " << (c.id ? std::to_string(*c.id) : "none");
}

TEST(CategoryPathTest, TotalProductsCountAddsEveryDescendantOnce)
{
    const ProductCategoryTree& tree = sampleTree();
    // The total covers the category and everything below it: 0 for 1 itself, 3 for 2, and 0 each
    // for 3 and 4.
    EXPECT_EQ(tree.totalProductsCount(1), 3);
    EXPECT_EQ(tree.totalProductsCount(2), 3);
    EXPECT_EQ(tree.totalProductsCount(4), 0);
    EXPECT_EQ(tree.totalProductsCount(6), 2);
    EXPECT_EQ(tree.totalProductsCount(7), 2); // the loop counts each member once
    EXPECT_EQ(tree.totalProductsCount(99), 0);
}

// A row's count is its branch total, so 1 shows 3 although it holds nothing itself. Categories 7
// and 8 hold products but are expected in no row, because their loop never leads up to a root.
TEST(CategorySidebarTest, ShowsWhatHoldsProductsOrLeadsToTheSelection)
{
    struct Case
    {
        const char* what;
        std::optional<qint64> selected;
        QSet<qint64> opened;
        std::string rows;
    };
    // With 1 opened by hand its row has + but no >, since nothing is selected. Row 2 then has no
    // open mark at all, because its single child 4 is empty and stays hidden; selecting 4 brings
    // that child and the marks back.
    const std::vector<Case> cases{
        {"nothing selected or opened", std::nullopt, {}, "1@0-![3] 6@0[2]"},
        {"a deep selection opens its path and hides empty siblings",
         4,
         {},
         "1@0>+[3] 2@1>+[3] 4@2*>[0] 6@0[2]"},
        {"an opened root shows its children; an empty grandchild is hidden",
         std::nullopt,
         {1},
         "1@0+![3] 2@1[3] 6@0[2]"},
        {"an empty category shows while selected", 5, {}, "1@0-![3] 5@0*>[0] 6@0[2]"},
        {"a selection that is not in the tree selects nothing", 99, {}, "1@0-![3] 6@0[2]"},
    };
    for (const Case& c : cases) {
        const CategorySidebarView view =
            categorySidebarView(sampleTree(), false, c.selected, c.opened, QString());
        EXPECT_EQ(describe(view.rows), c.rows) << c.what;
        // Follows whether an id was given, not whether it was found: for 99 no row is selected and
        // allSelected is still false.
        EXPECT_EQ(view.allSelected, !c.selected) << c.what;
        EXPECT_TRUE(view.sectionLabel) << c.what;
        EXPECT_FALSE(view.noMatch) << c.what;
    }
}

TEST(CategorySidebarTest, SearchListsMatchesWithAncestorsOpenAndLocked)
{
    // Only the name decides: the empty cheese category shows, every row is open and no
    // open/close button answers.
    CategorySidebarView view =
        categorySidebarView(sampleTree(), false, std::nullopt, {}, QStringLiteral(" پنیر "));
    // The blanks around the search text are ignored. Root 1 is listed only as the ancestor of 3,
    // keeps its full count of 3, and has + without ! because it cannot be closed during a search.
    EXPECT_EQ(describe(view.rows), "1@0+[3] 3@1[0]");
    EXPECT_FALSE(view.sectionLabel);
    EXPECT_TRUE(view.searchField);
    EXPECT_FALSE(view.noMatch);

    // A search without a hit sets noMatch, which tells it apart from a tree that simply has no
    // rows to show.
    view = categorySidebarView(sampleTree(), false, std::nullopt, {}, QStringLiteral("قهوه"));
    EXPECT_TRUE(view.rows.empty());
    EXPECT_TRUE(view.noMatch);
    EXPECT_FALSE(view.sectionLabel);

    // Blanks alone are no search.
    view = categorySidebarView(sampleTree(), false, std::nullopt, {}, QStringLiteral("   "));
    EXPECT_EQ(describe(view.rows), "1@0-![3] 6@0[2]");
    EXPECT_TRUE(view.sectionLabel);
    EXPECT_FALSE(view.noMatch);
}

TEST(CategorySidebarTest, HeaderEntriesAndSearchFieldFollowTheTree)
{
    // With no categories the "all" entry is still selected, but the section label and the search
    // field are gone.
    const CategorySidebarView empty =
        categorySidebarView(ProductCategoryTree(), false, std::nullopt, {}, QString());
    EXPECT_TRUE(empty.rows.empty());
    EXPECT_TRUE(empty.allSelected);
    EXPECT_FALSE(empty.sectionLabel);
    EXPECT_FALSE(empty.searchField);

    // The second argument selects the frequent entry, which takes the selection away from "all"
    // even though no category is selected.
    const CategorySidebarView frequent =
        categorySidebarView(sampleTree(), true, std::nullopt, {}, QString());
    EXPECT_TRUE(frequent.frequentSelected);
    EXPECT_FALSE(frequent.allSelected);

    // The field comes with the ninth category of the tree order.
    for (const int size : {8, 9}) {
        std::vector<ProductCategory> flat;
        for (int id = 1; id <= size; ++id)
            flat.push_back(browserCategory(id, std::nullopt, 1, QStringLiteral("c%1").arg(id)));
        const CategorySidebarView view =
            categorySidebarView(ProductCategoryTree(flat), false, std::nullopt, {}, QString());
        EXPECT_EQ(view.searchField, size == 9) << size << " categories";
    }
}

// Each row holds the visible children of one category on the selected path. Selecting 4 gives a
// row under 1 with "2*" and a row under 2 with "4*"; the empty 4 appears there only because it is
// selected.
TEST(CategoryChipsTest, DrillsDownOneRowPerLevelOfTheSelection)
{
    struct Case
    {
        std::optional<qint64> selected;
        std::string roots;
        std::vector<std::pair<qint64, std::string>> rows;
    };
    const std::vector<Case> cases{
        {std::nullopt, "1 6", {}},
        {1, "1* 6", {{1, "2"}}},
        {2, "1* 6", {{1, "2*"}}}, // the empty skimmed milk adds no row
        {4, "1* 6", {{1, "2*"}, {2, "4*"}}},
        {99, "1 6", {}},
    };
    for (const Case& c : cases) {
        const CategoryChipsView view = categoryChipsView(sampleTree(), false, false, c.selected);
        EXPECT_FALSE(view.hidden);
        EXPECT_EQ(view.allSelected, !c.selected);
        EXPECT_EQ(describe(view.roots), c.roots);
        // Must stop the test on a mismatch, since the loop below indexes view.rows by the expected
        // size.
        ASSERT_EQ(view.rows.size(), c.rows.size());
        for (size_t i = 0; i < c.rows.size(); ++i) {
            EXPECT_EQ(view.rows[i].parentId, c.rows[i].first);
            EXPECT_EQ(describe(view.rows[i].chips), c.rows[i].second);
        }
    }
}

TEST(CategoryChipsTest, AnEmptyTreeShowsNothingUnlessTheFrequentChipIsOffered)
{
    EXPECT_TRUE(categoryChipsView(ProductCategoryTree(), false, false, std::nullopt).hidden);
    const CategoryChipsView frequent =
        categoryChipsView(ProductCategoryTree(), true, true, std::nullopt);
    EXPECT_FALSE(frequent.hidden);
    EXPECT_FALSE(frequent.allSelected);
    // Categories without products are no reason to show the row either.
    const ProductCategoryTree emptyBranches(
        {browserCategory(1, std::nullopt, 0, QStringLiteral("a")),
         browserCategory(2, 1, 0, QStringLiteral("b"))});
    EXPECT_TRUE(categoryChipsView(emptyBranches, false, false, std::nullopt).hidden);
}

// Tapping another category selects it; tapping the selected one moves to its parent. A root has no
// parent to go to, and neither has 9, its own parent, or 10, whose parent is missing, so those
// three clear the selection.
TEST(ProductListChoicesTest, TappingTheSelectedCategoryGoesUpOneLevel)
{
    const ProductCategoryTree& tree = sampleTree();
    struct Case
    {
        std::optional<qint64> selected;
        qint64 tapped;
        std::optional<qint64> result;
    };
    const std::vector<Case> cases{
        {std::nullopt, 2, 2},
        {1, 2, 2},
        {2, 2, 1},
        {4, 4, 2},
        {1, 1, std::nullopt},
        {9, 9, std::nullopt},
        {10, 10, std::nullopt},
    };
    // The lookup is dereferenced unchecked, so a tapped id in the table must exist in the sample
    // tree.
    for (const Case& c : cases)
        EXPECT_EQ(categoryAfterTap(tree, c.selected, *tree.byId(c.tapped)), c.result)
            << "tapped " << c.tapped;

    // A selection survives only while its category is in the tree: 4 is kept, 99 is dropped.
    EXPECT_EQ(categoryStillIn(tree, 4), std::optional<qint64>(4));
    EXPECT_EQ(categoryStillIn(tree, 99), std::nullopt);
}

// Choosing the current filter again clears it, choosing the other replaces it, and choosing none
// clears whatever was set.
TEST(ProductListChoicesTest, StockChipsToggle)
{
    using F = ProductStockFilter;
    using Opt = std::optional<F>;
    struct Case
    {
        Opt current, chosen, result;
    };
    const std::vector<Case> cases{
        {std::nullopt, F::low, F::low},
        {F::low, F::low, std::nullopt},
        {F::low, F::out, F::out},
        {F::out, std::nullopt, std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stockFilterAfterChoice(c.current, c.chosen), c.result);
}

} // namespace
} // namespace orvane
