// The pages of a list shared between its states: read like a vector, a further page or an edit
// of one record makes a new list that shares every page it did not touch, and the list it was
// made from stays as it was.

#include "api/paged_items.h"
#include "api/paged_list_controller.h"

#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <set>
#include <vector>

namespace orvane {
namespace {

// The record the pages hold in these tests. Edits find it by id, while equality covers the text as
// well, so an update that keeps the id still makes a difference.
struct Rec
{
    qint64 id = 0;
    QString text;
    friend bool operator==(const Rec&, const Rec&) = default;
};

std::vector<Rec> recs(std::initializer_list<qint64> ids, const QString& text = QStringLiteral("a"))
{
    std::vector<Rec> list;
    for (const qint64 id : ids)
        list.push_back({id, text});
    return list;
}

std::vector<qint64> idsOf(const PagedItems<Rec>& items)
{
    std::vector<qint64> ids;
    for (const Rec& rec : items)
        ids.push_back(rec.id);
    return ids;
}

// Three pages: {1, 2}, {3, 4}, {5, 6}.
PagedItems<Rec> threePages()
{
    return PagedItems<Rec>(recs({1, 2})).appended(recs({3, 4})).appended(recs({5, 6}));
}

// Applies each edit to a fresh three-page list, then checks the resulting records and which of
// them are still the same objects in memory. A page is the unit of sharing: changing one record
// gives up the sharing for its whole page, so updating 3 also leaves 4 out of sharedIds, though 4
// keeps its value.
TEST(PagedItemsTest, EditsShareEveryPageTheyDoNotTouch)
{
    struct Case
    {
        const char* what;
        // Takes the list by const reference. The lambdas with a plain auto parameter work on a
        // copy, since appendUnseen changes the list it is given.
        std::function<PagedItems<Rec>(const PagedItems<Rec>&)> edit;
        std::vector<Rec> expected;
        // The records the new list holds in the very objects of the old one.
        std::set<qint64> sharedIds;
    };
    std::vector<Rec> changed = recs({1, 2, 3, 4, 5, 6});
    changed[2].text = QStringLiteral("b");
    const Case cases[] = {
        {"a further page",
         [](const auto& l) {
             return l.appended(recs({7, 8}));
         },
         recs({1, 2, 3, 4, 5, 6, 7, 8}),
         {1, 2, 3, 4, 5, 6}},
        {"a further page with records already shown",
         [](auto l) {
             // 6 and 2 are in the list already and the second 7 repeats one from the same page, so
             // just 7 and 8 are added, in their order.
             appendUnseen(l, recs({6, 7, 2, 7, 8}));
             return l;
         },
         recs({1, 2, 3, 4, 5, 6, 7, 8}),
         {1, 2, 3, 4, 5, 6}},
        {"a further page of records all shown",
         [](auto l) {
             appendUnseen(l, recs({5, 6}));
             return l;
         },
         recs({1, 2, 3, 4, 5, 6}),
         {1, 2, 3, 4, 5, 6}},
        {"an empty page",
         [](const auto& l) { return l.appended({}); },
         recs({1, 2, 3, 4, 5, 6}),
         {1, 2, 3, 4, 5, 6}},
        {"a record updated in the middle",
         [](const auto& l) {
             return l.updated(Rec{3, QStringLiteral("b")});
         },
         changed,
         {1, 2, 5, 6}},
        {"a record removed in the middle",
         [](const auto& l) { return l.removed(qint64(4)); },
         recs({1, 2, 3, 5, 6}),
         {1, 2, 5, 6}},
        {"the first record removed",
         [](const auto& l) { return l.removed(qint64(1)); },
         recs({2, 3, 4, 5, 6}),
         {3, 4, 5, 6}},
        {"the last record removed",
         [](const auto& l) { return l.removed(qint64(6)); },
         recs({1, 2, 3, 4, 5}),
         {1, 2, 3, 4}},
        {"a whole page removed",
         [](const auto& l) { return l.removed(qint64(3)).removed(qint64(4)); },
         recs({1, 2, 5, 6}),
         {1, 2, 5, 6}},
        {"an unknown id updated",
         [](const auto& l) {
             // No record has id 9, so nothing is replaced or added and the pages stay shared.
             return l.updated(Rec{9, {}});
         },
         recs({1, 2, 3, 4, 5, 6}),
         {1, 2, 3, 4, 5, 6}},
        {"an unknown id removed",
         [](const auto& l) { return l.removed(qint64(9)); },
         recs({1, 2, 3, 4, 5, 6}),
         {1, 2, 3, 4, 5, 6}},
        {"a record put first",
         [](const auto& l) { return l.prepended(recs({0})); },
         recs({0, 1, 2, 3, 4, 5, 6}),
         {1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PagedItems<Rec> before = threePages();
        const PagedItems<Rec> after = c.edit(before);
        EXPECT_EQ(after, c.expected);
        EXPECT_EQ(after.size(), c.expected.size());
        std::set<qint64> shared;
        for (const Rec& rec : after) {
            // Finds the record's old counterpart by id, then compares addresses, not values. The
            // old list is still alive here, so an equal address cannot be a reused one.
            const auto old = std::find_if(before.begin(), before.end(),
                                          [&](const Rec& r) { return r.id == rec.id; });
            if (old != before.end() && &*old == &rec)
                shared.insert(rec.id);
        }
        EXPECT_EQ(shared, c.sharedIds);
        EXPECT_EQ(before, recs({1, 2, 3, 4, 5, 6})) << "the list edited changed";
    }
}

// Indexing and iterators must hide the page boundaries. With pages of two, begin() + 3 is the
// second record of the second page and begin()[4] the first of the third.
TEST(PagedItemsTest, ReadsLikeTheVectorItStandsFor)
{
    const std::vector<Rec> flat = recs({1, 2, 3, 4, 5, 6});
    const PagedItems<Rec> items = threePages();
    ASSERT_EQ(items.size(), flat.size());
    EXPECT_FALSE(items.empty());
    for (size_t i = 0; i < flat.size(); ++i)
        EXPECT_EQ(items[i], flat[i]) << i;
    EXPECT_EQ(items.front().id, 1);
    EXPECT_EQ(items.back().id, 6);
    EXPECT_EQ(items.toVector(), flat);
    EXPECT_EQ(std::distance(items.begin(), items.end()), 6);
    EXPECT_EQ((items.begin() + 3)->id, 4);
    EXPECT_EQ((items.end() - 1)->id, 6);
    EXPECT_EQ(items.begin()[4].id, 5);
    std::vector<qint64> backwards;
    // end() refers to no record, so the iterator steps back before it is read; on its way it
    // crosses from page to page.
    for (auto it = items.end(); it != items.begin();)
        backwards.push_back((--it)->id);
    EXPECT_EQ(backwards, (std::vector<qint64>{6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(std::find_if(items.begin(), items.end(), [](const Rec& r) { return r.id == 5; }) -
                  items.begin(),
              4);

    // A copy is the same pages.
    const PagedItems<Rec> copy = items;
    EXPECT_EQ(&copy[3], &items[3]);

    // Three ways to an empty list: built without records, built from an empty vector, and left
    // over after its single record was removed. They must compare equal to a new list and still
    // accept a further page.
    for (const PagedItems<Rec>& empty : {PagedItems<Rec>(), PagedItems<Rec>(std::vector<Rec>{}),
                                         PagedItems<Rec>(recs({1})).removed(qint64(1))}) {
        EXPECT_TRUE(empty.empty());
        EXPECT_EQ(empty.size(), 0u);
        EXPECT_EQ(empty.begin(), empty.end());
        EXPECT_EQ(empty, PagedItems<Rec>());
        EXPECT_EQ(idsOf(empty.appended(recs({1}))), (std::vector<qint64>{1}));
    }
}

// Equality depends on the records and their order, not on how they are split or whether the pages
// are the same objects. The comparisons run in both directions, so the result cannot depend on
// which list is on the left.
TEST(PagedItemsTest, ComparesByTheRecordsWhateverThePages)
{
    const PagedItems<Rec> three = threePages();
    // Lists grown from this one share its first page, so some cases below differ or agree after a
    // part that is the same object.
    const PagedItems<Rec> base = PagedItems<Rec>(recs({1, 2}));
    struct Case
    {
        const char* what;
        PagedItems<Rec> a, b;
        bool equal;
        // Where the records differ, as far as the shorter list goes.
        std::vector<size_t> differing;
    };
    const Case cases[] = {
        {"the same list", three, three, true, {}},
        {"the same records in other pages",
         three,
         PagedItems<Rec>(recs({1, 2, 3, 4, 5, 6})),
         true,
         {}},
        {"the same records in pages split elsewhere",
         three,
         PagedItems<Rec>(recs({1, 2, 3})).appended(recs({4, 5, 6})),
         true,
         {}},
        {"one record differs", three, three.updated(Rec{5, QStringLiteral("b")}), false, {4}},
        {"records differ in pages split elsewhere",
         three,
         PagedItems<Rec>(recs({1, 2, 3}, QStringLiteral("b"))).appended(recs({4, 5, 6})),
         false,
         {0, 1, 2}},
        {"shared pages, then a record differs",
         base.appended(recs({3})),
         base.appended(recs({3}, QStringLiteral("b"))),
         false,
         {2}},
        {"shared pages, then the same records",
         base.appended(recs({3})),
         base.appended(recs({3})),
         true,
         {}},
        {"one record fewer", three, three.removed(qint64(6)), false, {}},
        {"one record fewer in the middle", three, three.removed(qint64(3)), false, {2, 3, 4}},
        {"one empty", three, {}, false, {}},
        {"both empty", {}, {}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.a == c.b, c.equal);
        EXPECT_EQ(c.b == c.a, c.equal);
        EXPECT_EQ(c.a == c.b.toVector(), c.equal);
        // Rows are compared by position. With 3 removed, 1, 2, 4, 5, 6 stand against 1 to 6, so
        // rows 2, 3 and 4 differ; row 5 exists in one list alone and is not reported. Hence an
        // empty result does not mean equal lists, as when the last record was removed.
        EXPECT_EQ(c.a.differingRows(c.b, c.a.size()), c.differing);
        EXPECT_EQ(c.b.differingRows(c.a, c.b.size()), c.differing);
    }
}

} // namespace
} // namespace orvane
