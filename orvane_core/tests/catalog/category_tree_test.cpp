/*
 * Checks how product categories are read from JSON and how a flat list of them behaves once it
 * becomes a tree. Small helpers build categories from a few numbers and boil results down to
 * strings or id lists, so expectations stay short literals. Most tests are tables run in a loop,
 * with the case printed when it fails. The walk tests share one constant tree holding a missing
 * parent, a self-parent and a loop, while the others build their own lists.
 */
#include "api/json_read.h"
#include "catalog/category_tree.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace orvane {
namespace {

// The argument order differs from the aggregate's, which takes id, name, parent, count. An empty
// name, given or defaulted, becomes "c" plus the id, so category(5) is called "c5".
ProductCategory category(qint64 id, std::optional<qint64> parent = std::nullopt, qint64 count = 0,
                         QString name = {})
{
    return {id, name.isEmpty() ? QStringLiteral("c%1").arg(id) : name, parent, count};
}

// "id@depth" for every row, in order.
std::string rowsOf(const std::vector<ProductCategoryNode>& rows)
{
    QStringList parts;
    for (const auto& row : rows)
        parts << QStringLiteral("%1@%2").arg(row.category.id).arg(row.depth);
    return parts.join(u' ').toStdString();
}

// QSet iterates in no fixed order, so the ids are sorted before they are compared with a literal
// list.
std::vector<qint64> sorted(const QSet<qint64>& ids)
{
    std::vector<qint64> list(ids.begin(), ids.end());
    std::sort(list.begin(), list.end());
    return list;
}

std::vector<qint64> idsOf(const std::vector<ProductCategory>& categories)
{
    std::vector<qint64> ids;
    for (const auto& c : categories)
        ids.push_back(c.id);
    return ids;
}

ProductCategory readCategory(const char* json)
{
    return ProductCategory::fromJson(Json::parse(json));
}

TEST(ProductCategoryJson, ReadsTheFieldsAndTheirDefaults)
{
    // Counts are read leniently: null or absent gives 0, fractions are cut toward zero (-7.9 gives
    // -7), and numeric strings may carry spaces. The id 9007199254740993 is 2^53 + 1, which a
    // double cannot hold; reading it through one would yield 9007199254740992, the very parent id
    // in that case.
    const struct
    {
        const char* json;
        ProductCategory expected;
    } cases[] = {
        {R"({"id":4,"name":"لبنیات","parent_id":2,"products_count":7})",
         {4, QStringLiteral("لبنیات"), 2, 7}},
        {R"({"id":4,"name":"a","parent_id":null,"products_count":null})", {4, "a", {}, 0}},
        {R"({"id":4,"name":"a"})", {4, "a", {}, 0}},
        {R"({"id":4,"name":"a","products_count":7.9})", {4, "a", {}, 7}},
        {R"({"id":4,"name":"a","products_count":-7.9})", {4, "a", {}, -7}},
        {R"({"id":4,"name":"a","products_count":"12"})", {4, "a", {}, 12}},
        {R"({"id":4,"name":"a","products_count":" 7.5 "})", {4, "a", {}, 7}},
        {R"({"id":9007199254740993,"name":"a","parent_id":9007199254740992})",
         {9007199254740993, "a", 9007199254740992, 0}},
        {R"({"id":1,"name":"","extra":[1,2]})", {1, "", {}, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readCategory(c.json), c.expected) << c.json;
}

TEST(ProductCategoryJson, UnreadableCategoriesFail)
{
    // Ids get none of the leniency that counts get: "4" as a string and 4.5 both fail.
    // 18446744073709551615 is 2^64 - 1 and does not fit a qint64, and neither does a count of
    // 1e300.
    for (const char* json : {
             R"([])",
             R"({"name":"a"})",
             R"({"id":"4","name":"a"})",
             R"({"id":4.5,"name":"a"})",
             R"({"id":18446744073709551615,"name":"a"})",
             R"({"id":4})",
             R"({"id":4,"name":null})",
             R"({"id":4,"name":5})",
             R"({"id":4,"name":"a","parent_id":"2"})",
             R"({"id":4,"name":"a","products_count":"many"})",
             R"({"id":4,"name":"a","products_count":true})",
             R"({"id":4,"name":"a","products_count":1e300})",
         })
        EXPECT_THROW(readCategory(json), MalformedAnswer) << json;
}

TEST(ProductCategoryJson, EqualityCoversEveryField)
{
    const ProductCategory base{1, "a", 2, 3};
    EXPECT_EQ(base, (ProductCategory{1, "a", 2, 3}));
    EXPECT_EQ(qHash(base), qHash(ProductCategory{1, "a", 2, 3}));
    // Each value differs from base in one field, so leaving a field out of the comparison fails
    // here. The parent is tried both absent and as 0.
    for (const ProductCategory& other :
         {ProductCategory{9, "a", 2, 3}, ProductCategory{1, "b", 2, 3},
          ProductCategory{1, "a", {}, 3}, ProductCategory{1, "a", 0, 3},
          ProductCategory{1, "a", 2, 4}})
        EXPECT_NE(base, other);
}

// Structure of whole trees: rows in tree order, roots, totals.
TEST(ProductCategoryTreeShape, RowsRootsAndTotals)
{
    // A total is the category's own count plus those of its descendants: in the second case 2 has
    // 2 + 4 = 6 and 1 has 3 + 6 + 1 = 10. In the loop case 2 and 3 are each other's parent and 4
    // hangs below them, so none of the three gets a row or a total. In the last case the later
    // entry moves 2 from under 1 to under 3, leaving 1 with its own count.
    const struct
    {
        const char* name;
        std::vector<ProductCategory> list;
        std::string rows;
        std::vector<qint64> roots;
        std::vector<std::pair<qint64, qint64>> totals; // every total there is
    } cases[] = {
        {"empty", {}, "", {}, {}},
        {"three levels with a sibling",
         {category(1, {}, 3), category(2, 1, 2), category(3, 2, 4), category(4, 1, 1)},
         "1@0 2@1 3@2 4@1",
         {1},
         {{1, 10}, {2, 6}, {3, 4}, {4, 1}}},
        {"children keep list order, even listed before their parent",
         {category(5, 9), category(9), category(6, 9), category(7)},
         "9@0 5@1 6@1 7@0",
         {9, 7},
         {{9, 0}, {5, 0}, {6, 0}, {7, 0}}},
        {"a missing parent makes a root",
         {category(1, {}, 1), category(2, 99, 5), category(3, 2, 1)},
         "1@0 2@0 3@1",
         {1, 2},
         {{1, 1}, {2, 6}, {3, 1}}},
        {"a self-parent is a root and not its own child",
         {category(1, 1, 2), category(2, 1, 3)},
         "1@0 2@1",
         {1},
         {{1, 5}, {2, 3}}},
        {"a loop hangs under no root",
         {category(1, {}, 1), category(2, 3, 5), category(3, 2, 7), category(4, 3, 1)},
         "1@0",
         {1},
         {{1, 1}}},
        {"a repeated id keeps the later entry",
         {category(1, {}, 1), category(2, 1, 5), category(3), category(2, 3, 4)},
         "1@0 3@0 2@1",
         {1, 3},
         {{1, 1}, {3, 4}, {2, 4}}},
    };
    for (const auto& c : cases) {
        const ProductCategoryTree tree(c.list);
        EXPECT_EQ(rowsOf(tree.flatten()), c.rows) << c.name;
        EXPECT_EQ(idsOf(tree.roots()), c.roots) << c.name;
        // Comparing the sizes catches totals for ids that should have none, and the fallback of -1
        // keeps a missing id from passing as a total of 0.
        const QHash<qint64, qint64> totals = tree.totalProductCounts();
        EXPECT_EQ(totals.size(), qsizetype(c.totals.size())) << c.name;
        for (const auto& [id, total] : c.totals)
            EXPECT_EQ(totals.value(id, -1), total) << c.name << " id " << id;
    }
}

// One list holding every awkward shape: a three-level chain, a missing parent, a self-parent
// and a loop of two.
class ProductCategoryTreeWalks : public ::testing::Test
{
protected:
    // The chain is 1, 2, 3 with 4 beside 2. Parent 77 is not in the list, 6 names itself, 7 and 8
    // name each other, and 9 hangs below 7.
    const ProductCategoryTree tree{std::vector<ProductCategory>{
        category(1, {}, 3, "A"), category(2, 1, 2, "B"), category(3, 2, 4, "C"),
        category(4, 1, 0, "D"), category(5, 77, 1, "Orphan"), category(6, 6, 0, "Self"),
        category(7, 8, 0, "X"), category(8, 7, 0, "Y"), category(9, 7, 0, "UnderLoop")}};
};

TEST_F(ProductCategoryTreeWalks, UpwardWalksStopAtMissingParentsAndLoops)
{
    const QString sep = QStringLiteral(" \u203A ");
    // Ancestors come nearest first, while the path reads from the farthest down. For 9 the walk
    // takes 7, then 8, and stops because 8 leads back to 7: depth 2, path Y, X, UnderLoop. An
    // unknown id gives empty results and depth 0 instead of failing.
    const struct
    {
        qint64 id;
        std::vector<qint64> ancestors;
        int depth;
        QString path;
    } cases[] = {
        {1, {}, 0, "A"},
        {3, {2, 1}, 2, "A" + sep + "B" + sep + "C"},
        {4, {1}, 1, "A" + sep + "D"},
        {5, {}, 0, "Orphan"},
        {6, {}, 0, "Self"},
        {7, {8}, 1, "Y" + sep + "X"},
        {8, {7}, 1, "X" + sep + "Y"},
        {9, {7, 8}, 2, "Y" + sep + "X" + sep + "UnderLoop"},
        {404, {}, 0, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tree.ancestorIds(c.id), c.ancestors) << c.id;
        EXPECT_EQ(tree.depthOf(c.id), c.depth) << c.id;
        EXPECT_EQ(tree.pathLabel(c.id), c.path) << c.id;
    }
}

TEST_F(ProductCategoryTreeWalks, LookupsChildrenAndDescendants)
{
    // Descendants leave out the starting id even inside a loop: 8 reaches 7 and then 9, but is not
    // listed under itself. Children keep the list order, and 6 is not its own child.
    const struct
    {
        qint64 id;
        std::vector<qint64> children;
        std::vector<qint64> descendants;
    } cases[] = {
        {1, {2, 4}, {2, 3, 4}}, {3, {}, {}},      {6, {}, {}},
        {7, {8, 9}, {8, 9}},    {8, {7}, {7, 9}}, {404, {}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(idsOf(tree.childrenOf(c.id)), c.children) << c.id;
        EXPECT_EQ(sorted(tree.descendantIds(c.id)), c.descendants) << c.id;
    }
    // Loop members are found by id although no listing reaches them.
    EXPECT_EQ(tree.byId(7), category(7, 8, 0, "X"));
    EXPECT_EQ(tree.byId(404), std::nullopt);
    // Rows start from the roots, so 7, 8 and 9 are absent, while 5 and 6 count as roots at depth
    // 0.
    EXPECT_EQ(rowsOf(tree.flatten()), "1@0 2@1 3@2 4@1 5@0 6@0");
}

TEST_F(ProductCategoryTreeWalks, VisibleRowsAndTheirAncestors)
{
    // Adding ancestors keeps the ids passed in, even the unknown 404. For 9 the set grows to 7, 8
    // and 9, yet no row appears, since no root leads to them.
    const struct
    {
        QSet<qint64> ids;
        std::vector<qint64> withAncestors;
        std::string visibleRows;
    } cases[] = {
        {{}, {}, ""},
        {{3}, {1, 2, 3}, "1@0 2@1 3@2"},
        {{3, 4}, {1, 2, 3, 4}, "1@0 2@1 3@2 4@1"},
        {{9}, {7, 8, 9}, ""},
        {{5, 404}, {5, 404}, "5@0"},
    };
    for (const auto& c : cases) {
        const QSet<qint64> shown = tree.withAncestors(c.ids);
        EXPECT_EQ(sorted(shown), c.withAncestors);
        EXPECT_EQ(rowsOf(tree.flattenVisible(shown)), c.visibleRows);
    }
}

TEST(ProductCategoryTreeSearch, NormalisesQueryAndNamesAlike)
{
    // Built from its code point because a zero-width character cannot be seen in a literal.
    const QString zwnj = QString(QChar(0x200C));
    // Persian and Arabic digits become ASCII, Arabic yeh and kaf become their Persian forms,
    // letters are lowered, and spaces and zero-width non-joiners go. A tab stays.
    const struct
    {
        QString text;
        QString normal;
    } normals[] = {
        {QStringLiteral("۱۲٣ abc"), QStringLiteral("123abc")},
        {QStringLiteral("علي كتاب"), QStringLiteral("علیکتاب")},
        {QStringLiteral("نوشت") + zwnj + QStringLiteral("افزار"), QStringLiteral("نوشتافزار")},
        {QStringLiteral("Tab\tKeeps"), QStringLiteral("tab\tkeeps")},
        {QStringLiteral("  ") + zwnj, QString()},
    };
    for (const auto& c : normals)
        EXPECT_EQ(ProductCategoryTree::normalizeForSearch(c.text), c.normal)
            << c.text.toStdString();

    const ProductCategoryTree tree(std::vector<ProductCategory>{
        category(1, {}, 0, QStringLiteral("لوازم ") + QStringLiteral("التحریر")),
        category(2, {}, 0, QStringLiteral("کیف") + zwnj + QStringLiteral("ها")),
        category(3, {}, 0, QStringLiteral("Size 42")), category(4, 3, 0, QStringLiteral("SHOES"))});
    // Matching is by substring after both sides are normalised, so the first query runs across the
    // space removed from the name. A query with nothing left after normalising finds nothing,
    // although an empty string is a substring of every name. A match does not bring in its parent:
    // "shoe" finds 4 without 3.
    const struct
    {
        QString query;
        std::vector<qint64> ids;
    } searches[] = {
        {QStringLiteral("لوازمال"), {1}},
        {QStringLiteral("كيف ها"), {2}},
        {QStringLiteral("size ۴۲"), {3}},
        {QStringLiteral("shoe"), {4}},
        {QStringLiteral("s"), {3, 4}},
        {QStringLiteral("   "), {}},
        {zwnj + zwnj, {}},
        {QString(), {}},
        {QStringLiteral("nothing"), {}},
    };
    for (const auto& c : searches)
        EXPECT_EQ(sorted(tree.searchIds(c.query)), c.ids) << c.query.toStdString();
    EXPECT_TRUE(ProductCategoryTree().searchIds(QStringLiteral("a")).isEmpty());
}

TEST(ProductCategoryTreeChoice, OnlyIdsOfTheCurrentTreeAreKept)
{
    const ProductCategoryTree tree(std::vector<ProductCategory>{category(12), category(13, 12)});
    // The text must be a whole number and also name a category in the tree: "14" parses but is
    // unknown, and "12.0" is refused for its form.
    const struct
    {
        std::optional<QString> remembered;
        std::optional<qint64> kept;
    } cases[] = {
        {QStringLiteral("12"), 12}, {QStringLiteral("13"), 13},   {QStringLiteral("14"), {}},
        {QStringLiteral("x"), {}},  {QStringLiteral("12.0"), {}}, {QString(), {}},
        {std::nullopt, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rememberedCategoryIn(tree, c.remembered), c.kept)
            << c.remembered.value_or(QStringLiteral("<none>")).toStdString();
    EXPECT_EQ(tree.knownIdOrNone(13), 13);
    EXPECT_EQ(tree.knownIdOrNone(99), std::nullopt);
    EXPECT_EQ(ProductCategoryTree().knownIdOrNone(12), std::nullopt);
    EXPECT_EQ(kProductCategoryChoiceKey, QStringLiteral("product_category_id"));
}

TEST(ProductCategoryTreeScale, AChainTenThousandDeepIsWalkedWithoutRecursion)
{
    // Each id has the one before it as parent, so a recursive walk would need a stack frame per
    // level.
    constexpr int kChainLength = 10000;
    std::vector<ProductCategory> chain;
    chain.reserve(kChainLength);
    chain.push_back(category(1, {}, 1));
    for (qint64 id = 2; id <= kChainLength; ++id)
        chain.push_back(category(id, id - 1, 1));
    const ProductCategoryTree tree(chain);
    const auto rows = tree.flatten();
    // Fatal on a mismatch, because back() on an empty vector is undefined.
    ASSERT_EQ(rows.size(), size_t(kChainLength));
    EXPECT_EQ(rows.back().depth, kChainLength - 1);
    const auto totals = tree.totalProductCounts();
    // Each link counts 1, so the top adds up to 10000 and the last one keeps only its own 1.
    EXPECT_EQ(totals.value(1), kChainLength);
    EXPECT_EQ(totals.value(kChainLength), 1);
    EXPECT_EQ(tree.descendantIds(1).size(), kChainLength - 1);
    EXPECT_EQ(tree.depthOf(kChainLength), kChainLength - 1);
}

} // namespace
} // namespace orvane
