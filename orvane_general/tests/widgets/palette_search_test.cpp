/*
 * Checks the command palette as plain functions, with no widget built: text normalising, scoring,
 * filtering by permission and view, ordering, selection movement, scrolling and dialog placement.
 * Most tests walk a table in a loop of EXPECT checks, so one failing row does not stop the rest
 * and SCOPED_TRACE tells which row it was. The search tests build a context from a permission
 * predicate and a view flag, query the program's own entry list and compare ids in order. A change
 * to that list, its labels, keywords or permissions therefore has to be matched in the expected
 * ids here.
 */
#include "widgets/command_palette_model.h"

#include <QSet>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace orvane {
namespace {

// The predicate holds its own copy of the set, so the context stays usable after the argument is
// gone, as it must in case tables built from temporaries. An empty set refuses every permission it
// is asked about.
PaletteContext allowing(QSet<QString> permissions, bool accountingView)
{
    return PaletteContext{
        [permissions](const QString& permission) { return permissions.contains(permission); },
        accountingView};
}

// Grants whatever is asked, so the view flag alone decides what stays hidden.
PaletteContext everything(bool accountingView)
{
    return PaletteContext{[](const QString&) { return true; }, accountingView};
}

// Keeps the order and any duplicates of the results, so comparing with an expected list checks the
// ranking and the count as well as the membership.
QStringList idsOf(const std::vector<PaletteResult>& results)
{
    QStringList ids;
    for (const PaletteResult& result : results)
        ids << result.entry.id;
    return ids;
}

// The reference points into the list that paletteEntries() hands out, so that list has to outlive
// the call. An unknown id throws, which fails the test with the id in the message; returning a
// temporary fallback instead would leave a dangling reference.
const PaletteEntry& entry(const QString& id)
{
    for (const PaletteEntry& candidate : paletteEntries()) {
        if (candidate.id == id)
            return candidate;
    }
    throw std::runtime_error("no palette entry " + id.toStdString());
}

struct NormalizeCase
{
    const char* name;
    QString text;
    QString expected;
};

// The table also pins how the steps combine. In the whitespace case the text ends in a space and a
// non-joiner, and nothing of them is left, so the non-joiner has to become a space before the ends
// are trimmed. The non-joiner and the joiner are treated differently on purpose of the table: the
// first separates two words, the second vanishes inside one. The last letter case is a surrogate
// pair in a QString, which lowering one UTF-16 unit at a time would leave unchanged.
TEST(NormalizePaletteText, FoldsLettersDigitsAndMarks)
{
    const std::vector<NormalizeCase> cases = {
        {"arabic kaf", QStringLiteral("\u0643\u0627\u0644\u0627"), QStringLiteral("کالا")},
        {"arabic yeh", QStringLiteral("جد\u064Aد"), QStringLiteral("جدید")},
        {"alef maksura", QStringLiteral("موس\u0649"), QStringLiteral("موسی")},
        {"persian digits", QStringLiteral("۰۱۲۳۴۵۶۷۸۹"), QStringLiteral("0123456789")},
        {"arabic-indic digits", QStringLiteral("٠١٢٣٤٥٦٧٨٩"), QStringLiteral("0123456789")},
        {"non-joiner reads as a space", QStringLiteral("طرف\u200Cحساب"),
         QStringLiteral("طرف حساب")},
        {"joiner dropped", QStringLiteral("ه\u200Dا"), QStringLiteral("ها")},
        {"tatweel dropped", QStringLiteral("فـــروش"), QStringLiteral("فروش")},
        {"diacritics dropped, first and last of the range",
         QStringLiteral("ف\u064Bر\u064Eو\u0651ش\u065F"), QStringLiteral("فروش")},
        {"latin lowered", QStringLiteral("VAT Report"), QStringLiteral("vat report")},
        {"whitespace collapsed and trimmed", QStringLiteral("  خرید \t\n جدید \u200C"),
         QStringLiteral("خرید جدید")},
        {"a code point past the basic plane is lowered whole", QStringLiteral("\U00010400"),
         QStringLiteral("\U00010428")},
        {"empty", QString(), QString()},
    };
    for (const NormalizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(normalizePaletteText(c.text), c.expected);
    }
}

struct ScoreCase
{
    const char* name;
    QString query;
    QString label;
    QStringList keywords;
    // No value means the entry does not match and is left out; 0 means it matches without earning
    // points, as with an empty query.
    std::optional<int> expected;
};

// Each query word earns the best single score it can find: 100 when the label begins with it, 80
// for a later label word, 50 inside the label, 40 for the beginning of a keyword word, 30 in the
// label with its spaces removed, 20 inside a keyword. The word scores are then added, so "فاکتور
// فروش" gives 100 + 80 = 180. A word that matches both label and keyword still counts once: "فروش"
// stays at 80, not 120. One word without a match rejects the entry, whatever the others earned.
TEST(ScorePaletteEntry, AddsThePointsOfEveryWord)
{
    const QString returns = QStringLiteral("برگشت از فروش");
    const QStringList returnsKeywords = {QStringLiteral("مرجوعی"), QStringLiteral("فاکتور برگشتی")};
    const QString newSale = QStringLiteral("فاکتور فروش جدید");
    const QStringList newSaleKeywords = {QStringLiteral("ثبت فاکتور"), QStringLiteral("فروش")};
    const std::vector<ScoreCase> cases = {
        {"empty query matches with nothing", QString(), returns, {}, 0},
        {"blank query matches with nothing", QStringLiteral(" \u200C "), returns, {}, 0},
        {"label begins", QStringLiteral("برگ"), returns, {}, 100},
        {"a label word begins", QStringLiteral("فرو"), returns, {}, 80},
        {"label contains", QStringLiteral("رگشت"), returns, {}, 50},
        {"label without spaces contains", QStringLiteral("ازفروش"), returns, {}, 30},
        {"a keyword word begins", QStringLiteral("مرجو"), returns, returnsKeywords, 40},
        {"a later keyword word begins", QStringLiteral("برگشتی"), returns, returnsKeywords, 40},
        {"keyword contains", QStringLiteral("رجوع"), returns, returnsKeywords, 20},
        {"a keyword only raises the points", QStringLiteral("فروش"), newSale, newSaleKeywords, 80},
        {"two words add up", QStringLiteral("فاکتور فروش"), newSale, newSaleKeywords, 180},
        {"one word missing fails the entry", QStringLiteral("فاکتور خرید"), newSale,
         newSaleKeywords, std::nullopt},
        {"nothing matches", QStringLiteral("چک"), returns, returnsKeywords, std::nullopt},
        {"arabic kaf in the query",
         QStringLiteral("\u0643\u0627\u0644\u0627"),
         QStringLiteral("کالا"),
         {},
         100},
        {"arabic yeh in the query", QStringLiteral("جد\u064Aد"), newSale, {}, 80},
        {"diacritics and tatweel in the query", QStringLiteral("فَـروش"), newSale, {}, 80},
        {"persian digits find latin ones", QStringLiteral("۲"), QStringLiteral("نسخه 2"), {}, 80},
        {"arabic-indic digits find latin ones",
         QStringLiteral("٢"),
         QStringLiteral("نسخه 2"),
         {},
         80},
        {"latin digits find persian ones", QStringLiteral("2"), QStringLiteral("نسخه ۲"), {}, 80},
        {"the first part of a name with a non-joiner",
         QStringLiteral("طرف"),
         QStringLiteral("طرف\u200Cحساب\u200Cها"),
         {},
         100},
    };
    for (const ScoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scorePaletteEntry(c.query, c.label, c.keywords), c.expected);
    }
}

// The typed name is a single word, while normalising splits the label at its non-joiners. Only the
// comparison without spaces can match, which is why even the complete name earns 30 and not 100.
// No keywords are passed, so the points can only come from the label.
TEST(ScorePaletteEntry, FindsANameWithNonJoinersTypedWithoutSeparators)
{
    const QString label = entry(QStringLiteral("parties")).label;
    // Without a non-joiner in the label the typed text would equal it, and the test would no
    // longer reach the comparison it is about.
    ASSERT_TRUE(label.contains(QChar(0x200C)));
    // remove() changes the string in place, so it works on a copy and leaves the label as it was.
    const QString typed = QString(label).remove(QChar(0x200C));
    EXPECT_EQ(scorePaletteEntry(typed, label, {}), 30);
}

struct SearchCase
{
    const char* name;
    PaletteContext context;
    QString query;
    QStringList expected;
};

TEST(SearchPalette, FiltersAndOrdersTheEntries)
{
    // Collected from the entries instead of written out, so a permission added to the list later
    // is granted here too and purchases.manage stays the only one withheld. Entries without a
    // permission add nothing to the set.
    QSet<QString> allButPurchases;
    for (const PaletteEntry& e : paletteEntries()) {
        if (e.permission && *e.permission != QStringLiteral("purchases.manage"))
            allButPurchases << *e.permission;
    }
    const QStringList businessEmpty = {// The actions first, then the pages, each in list order.
                                       "new-sales-invoice",
                                       "new-purchase-invoice",
                                       "new-product",
                                       "import-products",
                                       "new-party",
                                       "new-cheque",
                                       "new-treasury-account",
                                       "new-price-watch",
                                       "home",
                                       "sales",
                                       "sales-returns",
                                       "purchases",
                                       "products",
                                       "parties",
                                       "accounts",
                                       "treasury-accounts",
                                       "cheques",
                                       "price-radar",
                                       "account",
                                       "team",
                                       "notifications",
                                       "whats-new",
                                       "app-versions",
                                       "settings",
                                       "invoice-profile",
                                       "tenants"};
    // All 32 entries: the 26 of the business view plus new-journal-entry, new-account, chart,
    // journal, reports and fiscal-year. With every permission granted, the accounting view hides
    // nothing.
    const QStringList accountingEmpty = {"new-sales-invoice",
                                         "new-purchase-invoice",
                                         "new-product",
                                         "import-products",
                                         "new-party",
                                         "new-cheque",
                                         "new-treasury-account",
                                         "new-journal-entry",
                                         "new-account",
                                         "new-price-watch",
                                         "home",
                                         "sales",
                                         "sales-returns",
                                         "purchases",
                                         "products",
                                         "parties",
                                         "accounts",
                                         "treasury-accounts",
                                         "cheques",
                                         "chart",
                                         "journal",
                                         "reports",
                                         "fiscal-year",
                                         "price-radar",
                                         "account",
                                         "team",
                                         "notifications",
                                         "whats-new",
                                         "app-versions",
                                         "settings",
                                         "invoice-profile",
                                         "tenants"};
    const std::vector<SearchCase> cases = {
        {"empty query, business view", everything(false), QString(), businessEmpty},
        {"empty query, accounting view", everything(true), QString(), accountingEmpty},
        {"without the purchases permission",
         allowing(allButPurchases, false),
         QString(),
         {"new-sales-invoice",
          "new-product",
          "import-products",
          "new-party",
          "new-cheque",
          "new-treasury-account",
          "new-price-watch",
          "home",
          "sales",
          "sales-returns",
          "products",
          "parties",
          "accounts",
          "treasury-accounts",
          "cheques",
          "price-radar",
          "account",
          "team",
          "notifications",
          "whats-new",
          "app-versions",
          "settings",
          "invoice-profile",
          "tenants"}},
        {"purchases stay hidden from a search",
         allowing(allButPurchases, false),
         QStringLiteral("خرید"),
         {}},
        {"no permissions at all",
         allowing({}, true),
         QString(),
         {"home", "sales", "sales-returns", "products", "parties", "accounts", "account",
          "notifications", "whats-new", "app-versions", "tenants"}},
        // 100 for the label that begins with it, then 80 and 80 in list order.
        {"a higher score beats an action; ties keep list order",
         everything(false),
         QStringLiteral("فروش"),
         {"sales", "sales-returns", "new-sales-invoice"}},
        {"score, not kind, once there is a query",
         everything(false),
         QStringLiteral("فاکتور"),
         {"new-sales-invoice", "new-purchase-invoice", "invoice-profile", "sales", "sales-returns",
          "purchases", "settings"}},
        {"both words must match",
         everything(false),
         QStringLiteral("فاکتور خرید"),
         {"new-purchase-invoice", "purchases"}},
        // 180, 180, 160, 160; "sales" only through two of its keywords (40 + 20).
        {"the accounting label finds the entry",
         everything(true),
         QStringLiteral("حساب‌ها"),
         {"accounts", "treasury-accounts", "parties", "chart", "sales"}},
        {"the business label does not",
         everything(false),
         QStringLiteral("حساب‌ها"),
         {"treasury-accounts", "parties", "sales"}},
        {"nothing found", everything(true), QStringLiteral("zzz"), {}},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(idsOf(searchPalette(c.query, c.context)), c.expected);
    }
}

// Only the accounts entry has a label that depends on the view; the others must show their own
// label in both. That accounts is among the results is pinned by the empty-query lists of the
// previous test, not by this loop.
TEST(SearchPalette, ShowsTheLabelOfTheView)
{
    struct Case
    {
        bool accountingView;
        QString label;
    };
    for (const Case& c : {Case{false, QStringLiteral("صندوق و بانک")},
                          Case{true, QStringLiteral("حساب‌ها")}}) {
        SCOPED_TRACE(c.accountingView);
        for (const PaletteResult& result : searchPalette(QString(), everything(c.accountingView))) {
            if (result.entry.id == QStringLiteral("accounts"))
                EXPECT_EQ(result.label, c.label);
            else
                EXPECT_EQ(result.label, result.entry.label);
        }
    }
}

// Compares whole results, not just ids, so the points and labels have to agree as well. The
// accounting view with every permission is used because it hides no entry that a query might need.
TEST(SearchPalette, ArabicLettersAndOtherDigitsFindWhatPersianOnesFind)
{
    struct Case
    {
        QString persian;
        QString variant;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("چک"), QStringLiteral("چ\u0643")},
        {QStringLiteral("کالای جدید"), QStringLiteral("\u0643الا\u064A جد\u064Aد")},
        {QStringLiteral("سال مالی"), QStringLiteral("سال مال\u0649")},
        {QStringLiteral("تنظیمات"), QStringLiteral("تَنظـیمات")},
        {QStringLiteral("طرف حساب"), QStringLiteral("طرف\u200Cحساب")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.persian.toStdString());
        const auto expected = searchPalette(c.persian, everything(true));
        // Two empty results would compare equal, so a query that stopped finding anything would
        // otherwise pass unnoticed.
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(searchPalette(c.variant, everything(true)), expected);
    }
}

// Permission and view are separate conditions, and both must hold. The chart rows show it: the
// permission in the business view is not enough, nor is the accounting view without the
// permission. Permissions are matched one by one, so accounting.view does not open
// new-journal-entry, which needs accounting.manage.
TEST(PaletteEntry, IsVisibleByPermissionAndView)
{
    struct Case
    {
        const char* id;
        QSet<QString> permissions;
        bool accountingView;
        bool visible;
    };
    const std::vector<Case> cases = {
        {"home", {}, false, true},
        {"home", {}, true, true},
        {"purchases", {}, false, false},
        {"purchases", {QStringLiteral("purchases.manage")}, false, true},
        {"chart", {QStringLiteral("accounting.view")}, false, false},
        {"chart", {}, true, false},
        {"chart", {QStringLiteral("accounting.view")}, true, true},
        {"new-journal-entry", {QStringLiteral("accounting.view")}, true, false},
        {"new-journal-entry", {QStringLiteral("accounting.manage")}, true, true},
        {"new-sales-invoice", {QStringLiteral("invoices.manage")}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.id << " accounting " << c.accountingView);
        EXPECT_EQ(
            entry(QString::fromLatin1(c.id)).isVisibleTo(allowing(c.permissions, c.accountingView)),
            c.visible);
    }
}

// Adding or removing an entry means changing both counts here and the lists in the search test.
// The ids go into a set, which drops repeats: 32 entries with one id used twice would leave 31.
// Unique ids matter to entry() above, which stops at the first match.
TEST(PaletteEntries, AreTheThirtyTwoWithUniqueIdsAndAnIconEach)
{
    const auto& entries = paletteEntries();
    EXPECT_EQ(entries.size(), 32u);
    QSet<QString> ids;
    for (const PaletteEntry& e : entries) {
        SCOPED_TRACE(e.id.toStdString());
        ids << e.id;
        EXPECT_FALSE(e.icon.isEmpty());
        EXPECT_TRUE(e.route.startsWith(QLatin1Char('/')));
    }
    EXPECT_EQ(ids.size(), 32);
}

// The step wraps at both ends, so -1 from row 0 of 5 gives 4; a bare C++ remainder would give -1
// there. A count of 0 has to be handled before any division and gives 0. A stale highlight wraps
// after the step: 7 + 1 = 8, and 8 modulo 3 is 2, whereas clamping 7 to the last row first would
// end at 0.
TEST(PaletteSelection, MovesAndWrapsAround)
{
    struct Case
    {
        int selected;
        int step;
        int count;
        int expected;
    };
    const std::vector<Case> cases = {
        {0, 1, 5, 1},  {3, 1, 5, 4}, {4, 1, 5, 0},  {0, -1, 5, 4},
        {2, -1, 5, 1}, {0, 1, 1, 0}, {0, -1, 1, 0}, {0, 1, 0, 0}, // nothing to move through
        {7, 1, 3, 2}, // a highlight left over from a longer list
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.selected << " + " << c.step << " of " << c.count);
        EXPECT_EQ(movedPaletteSelection(c.selected, c.step, c.count), c.expected);
    }
}

// Rows are 52 high, so row i covers i * 52 up to (i + 1) * 52. Row 4 ends at 260, and with 208
// visible the offset becomes 260 - 208 = 52. Row 1 starts at 52, above an offset of 100, so the
// offset becomes 52. No value means the scroll position is left alone.
TEST(PaletteSelection, ScrollsOnlyWhenTheRowIsNotFullyVisible)
{
    struct Case
    {
        int index;
        int offset;
        int visible;
        std::optional<int> expected;
    };
    const std::vector<Case> cases = {
        {0, 0, 200, std::nullopt},
        {3, 0, 208, std::nullopt}, // its bottom touches the viewport's
        {4, 0, 208, 52},           // below: its bottom comes to the viewport's bottom
        {25, 0, 300, 26 * 52 - 300},
        {1, 100, 200, 52}, // partly above: its top comes to the viewport's top
        {0, 1000, 200, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "row " << c.index << " at offset " << c.offset);
        EXPECT_EQ(paletteScrollToShow(c.index, c.offset, c.visible), c.expected);
    }
}

// The dialog keeps 16 from the window's edges and is at most 560 by 460. A quarter of the free
// height goes above it: with content of 300 in a window of 800, 768 - 300 = 468 is free, so the
// top is 16 + 117 = 133. In the low window the height shrinks to 300 - 32 = 268, nothing is free
// and the top is the bare margin. The width follows the same margins: 400 - 32 = 368.
TEST(PaletteDialogGeometry, SitsHighInTheWindowWithinItsLimits)
{
    struct Case
    {
        const char* name;
        QSize area;
        int contentHeight;
        QRect expected;
    };
    const std::vector<Case> cases = {
        // Free height 768 - 460 = 308: 77 above, 231 below.
        {"wide and tall", QSize(1280, 800), 900, QRect(360, 93, 560, 460)},
        {"short content", QSize(1280, 800), 300, QRect(360, 133, 560, 300)},
        {"narrow", QSize(400, 800), 300, QRect(16, 133, 368, 300)},
        {"low window", QSize(800, 300), 900, QRect(120, 16, 560, 268)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(paletteDialogGeometry(c.area, c.contentHeight), c.expected);
    }
}

} // namespace
} // namespace orvane
