// The breadcrumb trail: the pattern table with its edge cases, and the bar that shows it.

#include "platform/testing/sync_await.h"
#include "widgets/material_icons.h"
#include "widgets/orvane_breadcrumbs.h"
#include "widgets/theme_application.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using Trail = std::vector<BreadcrumbItem>;

// One row of the pattern table: a location and an optional document type go in, and the whole
// expected trail comes out. An empty `expected` states that the location yields no items at all,
// as for "/home", "/" and a path with no known prefix.
struct TrailCase
{
    // Becomes the test's name suffix through the generator at the end of the table, so each row
    // needs its own name, made of letters, digits or underscores, as gtest demands.
    const char* name;
    QString location;
    // Only matters below "/invoices": with "purchase" the trail for "/invoices/7/edit" starts at
    // "/purchases", and with nullopt it starts at "/invoices".
    std::optional<QString> type;
    Trail expected;
};

class BreadcrumbTrailTest : public ::testing::TestWithParam<TrailCase>
{
};

// Each row runs as its own test, so one wrong pattern does not hide the results of the others.
TEST_P(BreadcrumbTrailTest, followsThePatternTable)
{
    // Compares the vectors as a whole: labels, paths, their order and their number must all match,
    // so an extra ancestor fails as surely as a missing one.
    EXPECT_EQ(breadcrumbTrailFor(GetParam().location, GetParam().type), GetParam().expected);
}

// The rows follow a location prefix by prefix. "/products/12/edit" has the prefixes "/products",
// "/products/12" and the full path; the middle one has no item of its own, so two items are
// expected. "/invoices/7/edit" does have a detail item in the middle and gives three. Expected
// paths are in tidy form, so "//products//12//edit/" must yield "/products/12/edit", and a query
// leaves no trace in them.
INSTANTIATE_TEST_SUITE_P(
    Patterns, BreadcrumbTrailTest,
    ::testing::Values(
        TrailCase{"home", "/home", std::nullopt, {}}, TrailCase{"root", "/", std::nullopt, {}},
        TrailCase{"topLevelSettings",
                  "/settings/invoicing",
                  std::nullopt,
                  {{"تنظیمات", "/settings/invoicing"}}},
        TrailCase{"topLevelProducts", "/products", std::nullopt, {{"محصولات", "/products"}}},
        TrailCase{"productEdit",
                  "/products/12/edit",
                  std::nullopt,
                  {{"محصولات", "/products"}, {"ویرایش محصول", "/products/12/edit"}}},
        TrailCase{"purchaseEdit",
                  "/invoices/7/edit",
                  "purchase",
                  {{"خرید", "/purchases"},
                   {"جزئیات فاکتور", "/invoices/7"},
                   {"ویرایش فاکتور", "/invoices/7/edit"}}},
        TrailCase{"purchaseReturnDetail",
                  "/invoices/7",
                  "purchase_return",
                  {{"خرید", "/purchases"}, {"جزئیات فاکتور", "/invoices/7"}}},
        TrailCase{"salesEdit",
                  "/invoices/7/edit",
                  std::nullopt,
                  {{"فروش", "/invoices"},
                   {"جزئیات فاکتور", "/invoices/7"},
                   {"ویرایش فاکتور", "/invoices/7/edit"}}},
        TrailCase{"newInvoiceIsNotAnId",
                  "/invoices/new",
                  std::nullopt,
                  {{"فروش", "/invoices"}, {"فاکتور جدید", "/invoices/new"}}},
        // A new document of another type is named as its form names it.
        TrailCase{"newSalesReturn",
                  "/invoices/new",
                  "sales_return",
                  {{"فروش", "/invoices"}, {"برگشت از فروش جدید", "/invoices/new"}}},
        TrailCase{"newPurchase",
                  "/invoices/new",
                  "purchase",
                  {{"خرید", "/purchases"}, {"فاکتور خرید جدید", "/invoices/new"}}},
        TrailCase{"newPurchaseReturn",
                  "/invoices/new",
                  "purchase_return",
                  {{"خرید", "/purchases"}, {"برگشت از خرید جدید", "/invoices/new"}}},
        TrailCase{"newSaleNamedByItsType",
                  "/invoices/new",
                  "sales",
                  {{"فروش", "/invoices"}, {"فاکتور جدید", "/invoices/new"}}},
        // The list itself is no purchase document.
        TrailCase{"invoiceListWithPurchaseType", "/invoices", "purchase", {{"فروش", "/invoices"}}},
        TrailCase{"newChild",
                  "/accounts/5/new-child",
                  std::nullopt,
                  {{"حساب‌ها", "/accounts"}, {"حساب زیرمجموعه", "/accounts/5/new-child"}}},
        TrailCase{"ledger",
                  "/accounts/5/ledger",
                  std::nullopt,
                  {{"حساب‌ها", "/accounts"}, {"گردش حساب", "/accounts/5/ledger"}}},
        TrailCase{"radarWatch", "/price-radar/9", std::nullopt, {{"رادار قیمت", "/price-radar"}}},
        TrailCase{"importSteps",
                  "/products/import/mapping",
                  std::nullopt,
                  {{"محصولات", "/products"},
                   {"ورود از اکسل", "/products/import"},
                   {"تطبیق ستون‌ها", "/products/import/mapping"}}},
        TrailCase{"treasuryNew",
                  "/treasury-accounts/new",
                  std::nullopt,
                  {{"حساب‌های صندوق و بانک", "/treasury-accounts"},
                   {"حساب جدید", "/treasury-accounts/new"}}},
        TrailCase{"settingsPrefixAlone",
                  "/settings/app-versions",
                  std::nullopt,
                  {{"دانلود و نسخه‌ها", "/settings/app-versions"}}},
        TrailCase{"partyDetail",
                  "/parties/3",
                  std::nullopt,
                  {{"طرف‌حساب‌ها", "/parties"},
                   {"جزئیات طرف‌حساب", "/parties/3"}}},
        // A non-numeric id is a plain segment: no pattern, no item.
        TrailCase{
            "textId", "/parties/abc", std::nullopt, {{"طرف‌حساب‌ها", "/parties"}}},
        TrailCase{"signedId",
                  "/cheques/-4",
                  std::nullopt,
                  {{"چک‌ها", "/cheques"}, {"جزئیات چک", "/cheques/-4"}}},
        TrailCase{"doubleSlashes",
                  "//products//12//edit/",
                  std::nullopt,
                  {{"محصولات", "/products"}, {"ویرایش محصول", "/products/12/edit"}}},
        TrailCase{"queryIgnored",
                  "/products/12/edit?tab=2",
                  std::nullopt,
                  {{"محصولات", "/products"}, {"ویرایش محصول", "/products/12/edit"}}},
        TrailCase{"unknown", "/nowhere/at/all", std::nullopt, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Holds one shown bar whose callback records the paths it is asked to open, so a test can check
// both what is displayed and what a click reports.
class BreadcrumbBarTest : public ::testing::Test
{
protected:
    BreadcrumbBarTest()
    {
        // The height of 100 is only a starting size; the tests expect the bar to set its own
        // height, either `kHeight` or 0, once it has a location.
        bar.resize(600, 100);
        bar.show();
    }
    // Looks an item up by its path and by its widget class together. A path shown as text is
    // therefore not found as a QPushButton and gives nullptr, which is how the tests tell a link
    // from the current page.
    template<typename T> T* item(const QString& path)
    {
        return bar.findChild<T*>(OrvaneBreadcrumbs::itemKey(path));
    }

    // Declared before `bar` because the bar's callback appends to it; members are destroyed in
    // reverse order, so the list outlives the bar.
    QStringList navigated;
    OrvaneBreadcrumbs bar{[this](const QString& path) { navigated << path; }};
};

// Uses a three-item trail so that there are two links, one of them pointing to "/purchases"
// although the location itself starts with "/invoices".
TEST_F(BreadcrumbBarTest, ancestorsAreLinksAndTheCurrentPageIsText)
{
    bar.setLocation("/invoices/7/edit", "purchase");
    // Lets pending layout and resize events run before the height and the items are read.
    testing::processEvents();
    EXPECT_EQ(bar.height(), OrvaneBreadcrumbs::kHeight);

    auto* purchases = item<QPushButton>("/purchases");
    auto* detail = item<QPushButton>("/invoices/7");
    // Stops here if either link is missing, since both pointers are dereferenced and clicked
    // below.
    ASSERT_TRUE(purchases && detail);
    EXPECT_EQ(purchases->text(), "خرید");
    // The last item must not exist as a button; the lookup as a label that follows shows that it
    // is there in the other form.
    EXPECT_EQ(item<QPushButton>("/invoices/7/edit"), nullptr);
    auto* current = item<QLabel>("/invoices/7/edit");
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->text(), "ویرایش فاکتور");
    // The accessible name adds the words for "current page" to the label, so that a screen reader
    // tells it apart from the links.
    EXPECT_EQ(current->accessibleName(), "ویرایش فاکتور، صفحه فعلی");

    // The clicks go from the nearer ancestor to the farther one, against the order on screen, so
    // the recorded list proves which button sent which path. The callback only records and the
    // location stays put, so both buttons remain usable for the two clicks.
    QTest::mouseClick(detail, Qt::LeftButton);
    QTest::mouseClick(purchases, Qt::LeftButton);
    EXPECT_EQ(navigated, (QStringList{"/invoices/7", "/purchases"}));
}

// One bar goes through the locations in turn, alternating hidden and shown, so each step also
// checks that the state left by the previous one is gone. "/home" gives no items and
// "/price-radar/9" gives one, and both leave the bar empty; the other two locations give two items
// each.
TEST_F(BreadcrumbBarTest, showsNothingBelowTwoItemsAndComesBack)
{
    for (const auto& [location, empty] :
         std::vector<std::pair<QString, bool>>{{"/home", true},
                                               {"/products/5/edit", false},
                                               {"/price-radar/9", true},
                                               {"/accounts/5/new-child", false}}) {
        SCOPED_TRACE(location.toStdString());
        bar.setLocation(location, std::nullopt);
        testing::processEvents();
        // Plain event processing at this level does not run deferred deletes. Without this call,
        // buttons discarded with deleteLater() would still be children and would be counted below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(bar.isEmpty(), empty);
        EXPECT_EQ(bar.height(), empty ? 0 : OrvaneBreadcrumbs::kHeight);
        // A two-item trail has one ancestor and so one button; the current page is a label and
        // does not count.
        EXPECT_EQ(bar.findChildren<QPushButton*>().size(), empty ? 0 : 1);
    }
}

// The parameter is the application's layout direction, which the test sets before it builds its
// own bar.
class BreadcrumbChevronTest : public ::testing::TestWithParam<Qt::LayoutDirection>
{
};

TEST_P(BreadcrumbChevronTest, pointsAlongTheReadingDirection)
{
    // Set before the bar is made, so that the bar is built under this direction.
    QGuiApplication::setLayoutDirection(GetParam());
    OrvaneBreadcrumbs bar([](const QString&) {});
    bar.setLocation("/products/5/edit", std::nullopt);
    bar.resize(600, 44);
    bar.show();
    testing::processEvents();
    // Text items have no pixmap, so a label with one must be a separator. The loop keeps the last
    // one it finds.
    QLabel* separator = nullptr;
    for (auto* label : bar.findChildren<QLabel*>())
        if (!label->pixmap().isNull())
            separator = label;
    ASSERT_NE(separator, nullptr);
    // The trail runs from the ancestor to the current page, so in right-to-left reading the arrow
    // has to point left.
    const QString expected = GetParam() == Qt::RightToLeft ? "chevron_left" : "chevron_right";
    // Draws the expected icon with the same theme colour and size, 18, so the two images can be
    // compared pixel for pixel.
    const QImage want = materialIcon(expected, currentOrvaneTheme().scheme.onSurfaceVariant, 18)
                            .pixmap(18)
                            .toImage();
    EXPECT_EQ(separator->pixmap().toImage(), want);
    // The direction belongs to the whole application, so it is set back to left-to-right for the
    // tests that run after this one.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

INSTANTIATE_TEST_SUITE_P(Directions, BreadcrumbChevronTest,
                         ::testing::Values(Qt::RightToLeft, Qt::LeftToRight), [](const auto& info) {
                             return info.param == Qt::RightToLeft ? "rightToLeft" : "leftToRight";
                         });

} // namespace
} // namespace orvane
