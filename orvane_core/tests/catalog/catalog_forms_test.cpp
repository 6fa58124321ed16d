// The rules behind the categories page, its dialog, the barcode list and the product form: which
// rows show, which parents are allowed, what a dialog or the form sends, and what it refuses.

#include "catalog/barcode.h"
#include "catalog/category_page_view.h"
#include "catalog/product_form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace orvane {
namespace catalog_forms {

// The last argument is the category's own product count, without its descendants. Names are UTF-8
// literals, hence fromUtf8.
ProductCategory category(qint64 id, const char* name, std::optional<qint64> parent,
                         qint64 count = 0)
{
    return {id, QString::fromUtf8(name), parent, count};
}

// 1 لبنیات (0) › 2 شیر (3) › 3 شیر کم‌چرب (1); 4 نوشیدنی (0) › 5 آب (0); 6 نان (2)
ProductCategoryTree sampleTree()
{
    // Three roots of different shape: a full three-level chain, a pair with no products at all,
    // and a single leaf. The expected ids and counts in the tests below depend on these numbers.
    return ProductCategoryTree({category(1, "لبنیات", std::nullopt, 0), category(2, "شیر", 1, 3),
                                category(3, "شیر کم‌چرب", 2, 1),
                                category(4, "نوشیدنی", std::nullopt, 0), category(5, "آب", 4, 0),
                                category(6, "نان", std::nullopt, 2)});
}

// Keeps the row order, so comparing ids also checks that children follow their parent.
std::vector<qint64> idsOf(const std::vector<CategoryListRow>& rows)
{
    std::vector<qint64> ids;
    for (const CategoryListRow& row : rows)
        ids.push_back(row.category.id);
    return ids;
}

// Without a filter, a row shows only if every ancestor is expanded. With a filter, expansion is
// ignored and each match brings its ancestors along. The search "کم چرب" with a space finds the
// name written with a zero-width non-joiner, so both spellings match.
TEST(CategoryListRowsTest, FollowExpansionAndFilters)
{
    const ProductCategoryTree tree = sampleTree();
    // Totals cover the whole subtree. Category 1 holds no product itself but totals 0 + 3 + 1 = 4,
    // so the empty-only filter leaves it out, while 4 and 5 total 0 and stay.
    const auto totals = tree.totalProductCounts();
    struct Case
    {
        const char* what;
        QSet<qint64> expanded;
        QString search;
        bool emptyOnly;
        std::vector<qint64> ids;
    };
    const std::vector<Case> cases = {
        {"roots only while collapsed", {}, {}, false, {1, 4, 6}},
        {"an open root shows its children", {1}, {}, false, {1, 2, 4, 6}},
        {"a child opened under a closed root stays hidden", {2}, {}, false, {1, 4, 6}},
        {"both levels open", {1, 2}, {}, false, {1, 2, 3, 4, 6}},
        {"a match comes with its ancestors, whatever is open",
         {},
         QStringLiteral("کم چرب"),
         false,
         {1, 2, 3}},
        {"blanks alone are no search", {}, QStringLiteral("   "), false, {1, 4, 6}},
        {"empty only keeps categories whose subtree has no product", {}, {}, true, {4, 5}},
        {"empty only and a search", {}, QStringLiteral("آب"), true, {4, 5}},
        {"a search that matches nothing", {1}, QStringLiteral("گوشت"), false, {}},
    };
    for (const Case& c : cases) {
        const auto rows = categoryListRows(tree, totals, c.expanded, c.search, c.emptyOnly);
        EXPECT_EQ(idsOf(rows), c.ids) << c.what;
        // Filtering already decides which rows show, so no row may offer to expand while a search
        // or the empty-only switch is active. A search of blanks does not count as active.
        const bool filtering = categoryFilterActive(c.search, c.emptyOnly);
        for (const CategoryListRow& row : rows) {
            EXPECT_EQ(row.depth, tree.depthOf(row.category.id)) << c.what;
            EXPECT_EQ(row.canExpand, row.childCount > 0 && !filtering) << c.what;
        }
    }
}

// With 1 and 2 open the rows are 1, 2, 3, 4, 6, so index 2 is the leaf 3 and index 4 is the root
// 6. Category 5 stays hidden because 4 is closed.
TEST(CategoryListRowsTest, RowsCarryChildrenAndTotals)
{
    const ProductCategoryTree tree = sampleTree();
    const auto rows = categoryListRows(tree, tree.totalProductCounts(), {1, 2}, {}, false);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].childCount, 1);
    EXPECT_EQ(rows[0].productsTotal, 4) << "its own 0 and the 3 + 1 below";
    EXPECT_TRUE(rows[0].expanded);
    EXPECT_EQ(rows[2].childCount, 0);
    EXPECT_FALSE(rows[2].canExpand);
    EXPECT_EQ(rows[4].productsTotal, 2);
}

// Only categories with children can be expanded, here 1, 2 and 4. Toggling opens all of them
// unless all are open already; a partly open tree such as {1} is therefore opened fully, and a
// second toggle closes everything.
TEST(CategoryExpansionTest, ToggleAllAndTheFirstFill)
{
    const ProductCategoryTree tree = sampleTree();
    EXPECT_EQ(categoriesWithChildren(tree), (std::vector<qint64>{1, 2, 4}));
    EXPECT_FALSE(allCategoriesExpanded(tree, {1, 4}));
    EXPECT_EQ(toggledAllCategories(tree, {1}), (QSet<qint64>{1, 2, 4}));
    EXPECT_TRUE(allCategoriesExpanded(tree, {1, 2, 4}));
    EXPECT_EQ(toggledAllCategories(tree, {1, 2, 4}), QSet<qint64>{});
    EXPECT_TRUE(allCategoriesExpanded(ProductCategoryTree({category(1, "الف", std::nullopt)}), {}))
        << "nothing to open counts as all open";

    // A small tree starts fully open. The limit is 12 categories in total: one root with 11
    // children starts with the root expanded, and one more child makes 13, which starts closed.
    EXPECT_EQ(firstFillExpansion(tree), (QSet<qint64>{1, 2, 4}));
    for (const int size : {12, 13}) {
        std::vector<ProductCategory> list{category(1, "ریشه", std::nullopt)};
        for (int id = 2; id <= size; ++id)
            list.push_back(category(id, "زیر", 1));
        EXPECT_EQ(firstFillExpansion(ProductCategoryTree(list)).size(), size <= 12 ? 1 : 0)
            << size << " categories";
    }
}

// A parent is allowed when its level plus the height of the moved subtree is at most three.
// Category 2 carries 3 below it, a height of two, so only roots qualify: 1 + 2 = 3. Category 1 has
// a height of three and finds no parent. The category itself and its descendants are excluded as
// well, since they would form a loop.
TEST(CategoryParentsTest, TheThreeLevelRule)
{
    const ProductCategoryTree tree = sampleTree();
    const auto ids = [](const std::vector<ProductCategoryNode>& nodes) {
        std::vector<qint64> out;
        for (const auto& node : nodes)
            out.push_back(node.category.id);
        return out;
    };
    struct Case
    {
        // Empty means a new category, which counts as a subtree of one level.
        std::optional<qint64> editing;
        std::vector<qint64> allowed;
    };
    for (const Case& c : {
             Case{std::nullopt, {1, 2, 4, 5, 6}}, // a new one under the first or second level
             Case{3, {1, 2, 4, 5, 6}},            // a leaf may go anywhere a new one may
             Case{2, {1, 4, 6}},                  // a subtree of two levels only under a root
             Case{1, {}},                         // a subtree of three levels stays on top
             Case{4, {1, 6}},                     // not under itself or its child
         })
        EXPECT_EQ(ids(allowedCategoryParents(tree, c.editing)), c.allowed)
            << (c.editing ? *c.editing : -1);

    // A child of 1 or 2 lands on level two or three; under 3 it would be the fourth level.
    EXPECT_TRUE(canAddSubcategory(tree, 1));
    EXPECT_TRUE(canAddSubcategory(tree, 2));
    EXPECT_FALSE(canAddSubcategory(tree, 3));
}

// The dialog works in two steps: it picks the parent to show, then builds the request from what is
// shown. A parent that is not allowed is shown as none, so what the user sees and what is sent
// agree.
TEST(CategoryDialogTest, ShowsAndSendsOnlyAnAllowedParent)
{
    // A stored tree already four levels deep: 10 › 11 › 12 › 13.
    const ProductCategoryTree deep({category(10, "الف", std::nullopt), category(11, "ب", 10),
                                    category(12, "پ", 11), category(13, "ت", 12)});
    struct Case
    {
        const char* what;
        const ProductCategoryTree* tree;
        std::optional<ProductCategory> editing;
        // The parent offered for a new category. It may name a category that is too deep or, like
        // 99, one that is not in the tree; both fall back to no parent.
        std::optional<qint64> initialParent;
        std::optional<qint64> shown;
        // What is sent if only the name is filled in. The last member says that an existing parent
        // is to be cleared: it is true for 13, which had parent 12, and false for the root 6 and
        // for new categories, which had none.
        CategorySubmit untouched;
    };
    const ProductCategoryTree tree = sampleTree();
    const std::vector<Case> cases = {
        {"an allowed parent is kept",
         &tree,
         category(3, "شیر کم‌چرب", 2),
         std::nullopt,
         2,
         {QStringLiteral("نام"), 2, false}},
        {"a parent the rule refuses shows and sends no parent",
         &deep,
         category(13, "ت", 12),
         std::nullopt,
         std::nullopt,
         {QStringLiteral("نام"), std::nullopt, true}},
        {"a root stays a root",
         &tree,
         category(6, "نان", std::nullopt),
         std::nullopt,
         std::nullopt,
         {QStringLiteral("نام"), std::nullopt, false}},
        {"a new one under an allowed parent",
         &tree,
         std::nullopt,
         2,
         2,
         {QStringLiteral("نام"), 2, false}},
        {"a new one under a third-level parent",
         &tree,
         std::nullopt,
         3,
         std::nullopt,
         {QStringLiteral("نام"), std::nullopt, false}},
        {"a new one under a parent of another business",
         &tree,
         std::nullopt,
         99,
         std::nullopt,
         {QStringLiteral("نام"), std::nullopt, false}},
    };
    // The name goes in with blanks around it and is expected back trimmed. Passing the shown
    // parent on, and not the stored one, is what makes category 13 leave its fourth level.
    for (const Case& c : cases) {
        const auto shown = initialCategoryParent(*c.tree, c.editing, c.initialParent);
        EXPECT_EQ(shown, c.shown) << c.what;
        EXPECT_EQ(categorySubmit(QStringLiteral("  نام "), c.editing, shown), c.untouched)
            << c.what;
    }
    // A name of blanks alone gives no request at all.
    EXPECT_EQ(categorySubmit(QStringLiteral("   "), std::nullopt, std::nullopt), std::nullopt);
    EXPECT_EQ(categorySubmit(QStringLiteral("شیر"), category(2, "شیر", 1), std::nullopt),
              (CategorySubmit{QStringLiteral("شیر"), std::nullopt, true}))
        << "choosing no parent for a category that had one clears it";
}

// The delete question mentions products only when the category holds some itself. It uses the
// category's own count, 3 for category 2, and not the subtree's 4.
TEST(CategoryTextsTest, QuestionOverviewAndCounts)
{
    EXPECT_EQ(categoryDeleteQuestion(category(1, "لبنیات", std::nullopt, 0)),
              QStringLiteral("آیا از حذف «لبنیات» مطمئن هستید؟"));
    EXPECT_EQ(
        categoryDeleteQuestion(category(2, "شیر", 1, 3)),
        QStringLiteral(
            "آیا از حذف «شیر» مطمئن هستید؟ 3 محصول این دسته‌بندی بدون "
            "دسته‌بندی می‌شود."));
    // Empty is judged by subtree totals: 4 and 5 make two, while 1 is not counted although its own
    // count is 0. When no category is empty, as in the next tree, that part of the line is
    // dropped.
    const ProductCategoryTree tree = sampleTree();
    EXPECT_EQ(categoryOverviewLine(tree, tree.totalProductCounts()),
              QStringLiteral("6 دسته‌بندی، 3 دسته اصلی، 2 دسته خالی"));
    const ProductCategoryTree full({category(1, "الف", std::nullopt, 1), category(2, "ب", 1, 2)});
    EXPECT_EQ(categoryOverviewLine(full, full.totalProductCounts()),
              QStringLiteral("2 دسته‌بندی، 1 دسته اصلی"));
    // While filtering, the line reports the number of rows passed in; otherwise it ignores that
    // number and counts the tree, so 3 rows still read as 6 categories.
    EXPECT_EQ(categoryCountLine(tree, true, 3), QStringLiteral("3 نتیجه"));
    EXPECT_EQ(categoryCountLine(tree, false, 3), QStringLiteral("6 دسته‌بندی"));
    // Two categories parented to each other hang under no root: the count leaves them out, as
    // the list does.
    const ProductCategoryTree looped(
        {category(1, "الف", std::nullopt), category(2, "ب", 3), category(3, "پ", 2)});
    EXPECT_EQ(categoryCountLine(looped, false, 1), QStringLiteral("1 دسته‌بندی"));
    // Row 30 of 52 in a 600 high view: a third of the view above it; clamped at both ends.
    EXPECT_EQ(categoryRevealOffset(30, 52, 600, 5000), 30 * 52 - 200);
    // 1 * 52 - 200 is below zero and becomes 0, the top of the list. In the next check 300 * 52 -
    // 200 is 15,400, beyond the largest offset of 5,000, and stops there.
    EXPECT_EQ(categoryRevealOffset(1, 52, 600, 5000), 0);
    EXPECT_EQ(categoryRevealOffset(300, 52, 600, 5000), 5000);
}

// The typed text is normalised first, then compared with the stored codes, and only then measured
// against the limit of ten. The order shows in the last case: a full list offered a code it holds
// reports the duplicate, not the limit.
TEST(BarcodeListTest, AddingNormalisesAndRefuses)
{
    // The codes run from 620 to 629, so "620" in the last case is the first entry and "999" is new
    // to the list.
    QStringList ten;
    for (int i = 0; i < 10; ++i)
        ten << QStringLiteral("62%1").arg(i);
    struct Case
    {
        const char* what;
        QStringList before;
        QString typed;
        QStringList after;
        // Text that normalises to nothing is not an error: the list stays as it was and no message
        // appears.
        std::optional<QString> error;
    };
    const QString duplicate = QStringLiteral("این بارکد قبلاً اضافه شده است.");
    const QString full = QStringLiteral(
        "هر کالا حداکثر 10 بارکد می‌تواند داشته باشد.");
    const std::vector<Case> cases = {
        {"Persian digits with a joiner and spaces",
         {},
         QStringLiteral("۶۲۶ ۰\u200c۱۲\t"),
         {QStringLiteral("626012")},
         std::nullopt},
        {"Arabic-Indic digits and a byte-order mark",
         {},
         QStringLiteral("\uFEFF٤٥٦\u200B"),
         {QStringLiteral("456")},
         std::nullopt},
        {"letters and punctuation stay",
         {},
         QStringLiteral("Ab-12"),
         {QStringLiteral("Ab-12")},
         std::nullopt},
        {"only fillers add nothing",
         {QStringLiteral("1")},
         QStringLiteral(" \u200c "),
         {QStringLiteral("1")},
         std::nullopt},
        {"a Persian-digit copy of a stored code",
         {QStringLiteral("123")},
         QStringLiteral("۱۲۳"),
         {QStringLiteral("123")},
         duplicate},
        {"the tenth is taken", QStringList(ten.mid(0, 9)), QStringLiteral("999"),
         QStringList(ten.mid(0, 9)) << QStringLiteral("999"), std::nullopt},
        {"the eleventh is refused", ten, QStringLiteral("999"), ten, full},
        {"a duplicate offered to a full list is a duplicate", ten, QStringLiteral("620"), ten,
         duplicate},
    };
    for (const Case& c : cases) {
        const BarcodeListAdd outcome = addBarcodeTo(c.before, c.typed);
        EXPECT_EQ(outcome.barcodes, c.after) << c.what;
        EXPECT_EQ(outcome.error, c.error) << c.what;
        // The changed flag has to agree with the list: it is set exactly when a code was appended,
        // and neither a refusal nor blank input sets it.
        EXPECT_EQ(outcome.changed, c.after.size() > c.before.size()) << c.what;
    }
}

// Prices are whole rials and are chosen so that toman, ten rials each, can't show them exactly:
// 12,345 rials are 1,234.5 toman. Category 2 exists in the sample tree, and the optional fields
// are filled so that clearing them can be seen.
Product storedProduct()
{
    Product product;
    product.id = 41;
    product.type = ProductType::goods;
    product.name = QStringLiteral("پنیر");
    product.code = QStringLiteral("P-1");
    product.categoryId = 2;
    product.unit = QStringLiteral("عدد");
    product.salePrice = 12'345;
    product.purchasePrice = 9'999;
    product.description = QStringLiteral("تازه");
    product.trackStock = true;
    product.stockQuantity = 4;
    product.minStock = 2;
    product.barcodes = {QStringLiteral("111")};
    return product;
}

// The toman text is rounded, so reading it back would change a price nobody touched: 12,345 shows
// as 1,235, which reads as 12,350. An amount left alone must therefore go out as the stored rials,
// whichever unit is displayed.
TEST(ProductFormTest, AnUntouchedAmountIsSentAsTheStoredRials)
{
    const Product product = storedProduct();
    for (const MoneyFormatter money :
         {MoneyFormatter(CurrencyUnit::toman), MoneyFormatter(CurrencyUnit::rial)}) {
        const ProductForm form(ProductFormMode::edit, product, money);
        // The form holds no edited state of its own. It hands out starting texts and choices, the
        // test changes them, and the request is built by passing them back together with the tree
        // and the stored product.
        ProductFormTexts texts = form.initialTexts();
        ProductFormChoices choices = form.initialChoices(std::nullopt, std::nullopt);
        texts.name = QStringLiteral("پنیر لیقوان");
        const ProductUpdate update = form.updateRequest(texts, choices, sampleTree(), product);
        EXPECT_EQ(update.salePrice, 12'345) << "not 12,350 read back from the toman text";
        EXPECT_EQ(update.purchasePrice, 9'999);
        EXPECT_FALSE(update.clearPurchasePrice);
        EXPECT_EQ(update.categoryId, 2);
        EXPECT_FALSE(update.clearCategory);
        EXPECT_EQ(update.name, QStringLiteral("پنیر لیقوان"));
        EXPECT_EQ(update.barcodes, QStringList{QStringLiteral("111")});
    }
    const ProductForm form(ProductFormMode::edit, product, MoneyFormatter(CurrencyUnit::toman));
    ProductFormTexts texts = form.initialTexts();
    EXPECT_EQ(texts.salePrice, QStringLiteral("1,235"));
    // Now both amounts are really edited. 1,300 toman become 13,000 rials, and the purchase price
    // shows that Persian digits with the Persian thousands separator are read too.
    texts.salePrice = QStringLiteral("1,300");
    texts.purchasePrice = QStringLiteral("۱٬۰۰۰");
    const ProductUpdate update = form.updateRequest(
        texts, form.initialChoices(std::nullopt, std::nullopt), sampleTree(), product);
    EXPECT_EQ(update.salePrice, 13'000) << "a typed amount is read in the display unit";
    EXPECT_EQ(update.purchasePrice, 10'000);
}

// Leaving a field out of an update keeps the server's value, so emptying one needs a separate
// clear flag. The flag is set only if the stored product had a value to remove.
TEST(ProductFormTest, NoCategoryAndAnEmptiedPurchasePriceClear)
{
    const Product product = storedProduct();
    const ProductForm form(ProductFormMode::edit, product, MoneyFormatter(CurrencyUnit::toman));
    ProductFormTexts texts = form.initialTexts();
    ProductFormChoices choices = form.initialChoices(std::nullopt, std::nullopt);
    choices.categoryId.reset();
    // Blanks alone count as an emptied amount, not as an invalid number.
    texts.purchasePrice = QStringLiteral("  ");
    texts.code.clear();
    texts.description.clear();
    const ProductUpdate update = form.updateRequest(texts, choices, sampleTree(), product);
    EXPECT_TRUE(update.clearCategory);
    EXPECT_EQ(update.categoryId, std::nullopt);
    EXPECT_TRUE(update.clearPurchasePrice);
    EXPECT_TRUE(update.clearCode);
    EXPECT_TRUE(update.clearDescription);
    // A cleared field has to appear in the body as an explicit null; the last check of this test
    // shows that an untouched one has no key at all.
    const Json body = update.toJson(true);
    EXPECT_TRUE(body.at("category_id").is_null());
    EXPECT_TRUE(body.at("purchase_price").is_null());

    // The same form with nothing stored in these two fields: empty at the start and empty at the
    // end is no change, so no clear flag may be set.
    Product without = product;
    without.categoryId.reset();
    without.purchasePrice.reset();
    const ProductForm bare(ProductFormMode::edit, without, MoneyFormatter(CurrencyUnit::toman));
    const ProductUpdate nothing =
        bare.updateRequest(bare.initialTexts(), bare.initialChoices(std::nullopt, std::nullopt),
                           sampleTree(), without);
    EXPECT_FALSE(nothing.clearCategory) << "nothing to clear";
    EXPECT_FALSE(nothing.clearPurchasePrice);
    EXPECT_FALSE(nothing.toJson(true).contains("category_id"));
}

// An id the tree doesn't know is never sent. In edit mode it must not be cleared either, because
// the user saw no category and did not choose to remove one.
TEST(ProductFormTest, ACategoryOutsideTheTreeIsNeitherShownNorSent)
{
    Product product = storedProduct();
    product.categoryId = 99; // another business's, or deleted
    const ProductForm edit(ProductFormMode::edit, product, MoneyFormatter(CurrencyUnit::toman));
    const ProductUpdate update =
        edit.updateRequest(edit.initialTexts(), edit.initialChoices(std::nullopt, std::nullopt),
                           sampleTree(), product);
    EXPECT_EQ(update.categoryId, std::nullopt);
    EXPECT_FALSE(update.clearCategory) << "untouched: the server keeps what it has";

    const ProductForm create(ProductFormMode::create, std::nullopt,
                             MoneyFormatter(CurrencyUnit::toman));
    // The remembered category is stored as text. "5" is in the sample tree and is sent, "99" is a
    // number without a category, and "abc" is no number; the last two create the product without a
    // category and raise no error.
    for (const auto& [remembered, sent] : std::vector<std::pair<QString, std::optional<qint64>>>{
             {QStringLiteral("5"), 5},
             {QStringLiteral("99"), std::nullopt},
             {QStringLiteral("abc"), std::nullopt}}) {
        // The starting choices are made without a tree, so whether the category exists can only be
        // checked when the request is built with one.
        ProductFormChoices choices = create.initialChoices(QStringLiteral("service"), remembered);
        EXPECT_EQ(choices.type, ProductType::service);
        ProductFormTexts texts;
        texts.name = QStringLiteral("نصب");
        texts.salePrice = QStringLiteral("100");
        EXPECT_EQ(create.createRequest(texts, choices, sampleTree(), std::nullopt).categoryId, sent)
            << remembered.toStdString();
    }
}

// A new product starts with the remembered type, by its member's exact name, or with none.
TEST(ProductFormTest, ANewProductStartsWithTheRememberedTypeOrNone)
{
    const ProductForm create(ProductFormMode::create, std::nullopt,
                             MoneyFormatter(CurrencyUnit::toman));
    // The match is exact and case-sensitive: "Goods" or an empty string selects nothing, and the
    // user has to pick a type.
    for (const auto& [remembered, type] :
         std::vector<std::pair<std::optional<QString>, std::optional<ProductType>>>{
             {QStringLiteral("goods"), ProductType::goods},
             {QStringLiteral("service"), ProductType::service},
             {std::nullopt, std::nullopt},
             {QStringLiteral("Goods"), std::nullopt},
             {QStringLiteral("unknown"), std::nullopt},
             {QString(), std::nullopt}}) {
        const ProductFormChoices choices = create.initialChoices(remembered, std::nullopt);
        EXPECT_EQ(choices.type, type)
            << remembered.value_or(QStringLiteral("(none)")).toStdString();
        // With no explicit choice made, new goods track stock by default. A service, or a product
        // whose type is still open, does not.
        EXPECT_EQ(create.trackStockInEffect(choices, std::nullopt), type == ProductType::goods)
            << "the stock section is for goods only";
    }
}

// Each case compares the whole set of errors, so it also proves that no other field complains. An
// empty purchase price is accepted, as the first case shows.
TEST(ProductFormTest, Validation)
{
    const ProductForm form(ProductFormMode::create, std::nullopt,
                           MoneyFormatter(CurrencyUnit::toman));
    ProductFormChoices goods;
    goods.type = ProductType::goods;
    struct Case
    {
        const char* what;
        ProductFormTexts texts;
        std::optional<ProductType> type;
        // Positional: name, type and sale price come first, then the two quantities. An empty
        // member means that the field is fine.
        ProductFormErrors errors;
    };
    const QString required = ProductForm::kRequired;
    const QString invalid = ProductForm::kQuantityInvalid;
    // Fills only the fields under test; an omitted quantity stays empty, which is valid.
    const auto texts = [](QString name, QString sale, QString opening = {}, QString minimum = {}) {
        ProductFormTexts t;
        t.name = std::move(name);
        t.salePrice = std::move(sale);
        t.openingQuantity = std::move(opening);
        t.minStock = std::move(minimum);
        return t;
    };
    const std::vector<Case> cases = {
        {"all good",
         texts(QStringLiteral("شیر"), QStringLiteral("12,500")),
         ProductType::goods,
         {}},
        {"blank name and price",
         texts(QStringLiteral("  "), QStringLiteral(" ")),
         ProductType::goods,
         {required, std::nullopt, required, std::nullopt, std::nullopt}},
        {"no type",
         texts(QStringLiteral("شیر"), QStringLiteral("1")),
         std::nullopt,
         {std::nullopt, required, std::nullopt, std::nullopt, std::nullopt}},
        {"a fraction",
         texts(QStringLiteral("شیر"), QStringLiteral("12.5")),
         ProductType::goods,
         {std::nullopt, std::nullopt, ProductForm::kSalePriceNotNumber, std::nullopt,
          std::nullopt}},
        {"negative quantities",
         texts(QStringLiteral("شیر"), QStringLiteral("1"), QStringLiteral("-1"),
               QStringLiteral("-1")),
         ProductType::goods,
         {std::nullopt, std::nullopt, std::nullopt, invalid, invalid}},
        {"a service checks no quantity",
         texts(QStringLiteral("نصب"), QStringLiteral("1"), QStringLiteral("x"),
               QStringLiteral("x")),
         ProductType::service,
         {}},
    };
    for (const Case& c : cases) {
        ProductFormChoices choices;
        choices.type = c.type;
        // Whether an opening stock may be entered depends on the type and on stock tracking, so it
        // is worked out first and handed to the validation. This is how "x" in the quantities of a
        // service passes while "-1" for goods fails.
        const bool opening = form.openingStockAllowed(choices, std::nullopt);
        EXPECT_EQ(form.validate(c.texts, choices, opening), c.errors) << c.what;
    }
}

// Opening stock belongs to goods that begin to be tracked: a new product, or a stored one whose
// tracking is being switched on. A type of service overrides the tracking choice.
TEST(ProductFormTest, StockTrackingAndOpeningStock)
{
    const MoneyFormatter toman(CurrencyUnit::toman);
    const ProductForm create(ProductFormMode::create, std::nullopt, toman);
    ProductFormChoices choices;
    choices.type = ProductType::goods;
    choices.barcodes = {QStringLiteral("1"), QStringLiteral("2")};
    ProductFormTexts texts;
    texts.name = QStringLiteral("شیر");
    texts.salePrice = QStringLiteral("10");
    // An opening of zero is treated as none, and the unit cost typed next to it is dropped too,
    // since it would belong to no quantity.
    texts.openingQuantity = QStringLiteral("0");
    texts.openingCost = QStringLiteral("5");
    ProductCreate values = create.createRequest(texts, choices, sampleTree(), std::nullopt);
    EXPECT_EQ(values.trackStock, true);
    EXPECT_EQ(values.openingQuantity, std::nullopt) << "an opening of 0 sends nothing";
    EXPECT_EQ(values.openingUnitCost, std::nullopt);
    // Persian digits are read here as well. With a real quantity the cost is sent, turned from 5
    // toman into 50 rials.
    texts.openingQuantity = QStringLiteral("۱۲");
    values = create.createRequest(texts, choices, sampleTree(), std::nullopt);
    EXPECT_EQ(values.openingQuantity, 12.0);
    EXPECT_EQ(values.openingUnitCost, 50);
    EXPECT_EQ(values.barcodes, choices.barcodes);

    // Starts from a stored product without tracking. With no choice made the stored setting
    // applies, so the opening stock stays closed until the choice below turns tracking on.
    Product untracked = storedProduct();
    untracked.trackStock = false;
    const ProductForm edit(ProductFormMode::edit, untracked, toman);
    ProductFormChoices editing = edit.initialChoices(std::nullopt, std::nullopt);
    EXPECT_FALSE(edit.trackStockInEffect(editing, untracked));
    EXPECT_FALSE(edit.openingStockAllowed(editing, untracked));
    editing.trackStockChoice = true;
    EXPECT_TRUE(edit.openingStockAllowed(editing, untracked));
    EXPECT_FALSE(edit.openingStockAllowed(editing, storedProduct()))
        << "a product that tracks stock already is adjusted, not opened";

    // This copy still carries the tracking choice set to true, so the false expected below shows
    // that the type wins over it. The stored minimum of 2 has to be cleared explicitly, because
    // leaving it out would keep it.
    ProductFormChoices service = editing;
    service.type = ProductType::service;
    ProductFormTexts serviceTexts = edit.initialTexts();
    const ProductUpdate update = edit.updateRequest(serviceTexts, service, sampleTree(), untracked);
    EXPECT_EQ(update.trackStock, false);
    EXPECT_TRUE(update.clearMinStock) << "a service keeps no minimum";
}

} // namespace catalog_forms
} // namespace orvane
