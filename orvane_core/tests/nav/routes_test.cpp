#include "nav/routes.h"

#include <gtest/gtest.h>

#include <QSet>

namespace orvane::routes_test {
namespace {

// The table is what every link is checked against: a duplicate or a malformed entry would let
// a wrong constant through.
TEST(RouteTable, EveryPatternIsAbsoluteWithoutTrailingSlashOrQueryAndListedOnce)
{
    QSet<QString> seen;
    for (const QString& pattern : routes::allRoutes()) {
        SCOPED_TRACE(pattern.toStdString());
        EXPECT_TRUE(pattern.startsWith(u'/'));
        EXPECT_FALSE(pattern.endsWith(u'/'));
        EXPECT_FALSE(pattern.contains(u'?') || pattern.contains(u'#') || pattern.contains(u' '));
        EXPECT_FALSE(pattern.contains(QStringLiteral("//")));
        EXPECT_FALSE(seen.contains(pattern));
        seen.insert(pattern);
    }
    EXPECT_TRUE(seen.contains(QStringLiteral("/home")));
    EXPECT_TRUE(seen.contains(QStringLiteral("/invoices/:id")));
}

TEST(RouteTable, IdsFillTheirSegmentOnly)
{
    EXPECT_EQ(routes::withId(routes::kCheque, 42), QStringLiteral("/cheques/42"));
    EXPECT_EQ(routes::withId(routes::kInvoiceEdit, -7), QStringLiteral("/invoices/-7/edit"));
    EXPECT_EQ(routes::withId(routes::kHome, 3), QStringLiteral("/home"));
}

struct PatternCase
{
    const char* path;
    const char* pattern; // empty: no route of the table
};

TEST(RouteTable, APathFallsUnderThePatternOfItsNumberedSegments)
{
    const PatternCase cases[] = {
        {"/invoices", "/invoices"},
        {"/invoices/new", "/invoices/new"},
        {"/invoices/12", "/invoices/:id"},
        {"/invoices/+12/edit", "/invoices/:id/edit"},
        {"/accounts/-3/ledger", "/accounts/:id/ledger"},
        {"/products/import/mapping", "/products/import/mapping"},
        // Not a number: no pattern, and nothing that does not fit 64 bits counts as one.
        {"/invoices/abc", ""},
        {"/invoices/99999999999999999999", ""},
        {"/invoices/1.5", ""},
        {"/nowhere", ""},
        {"/home/", ""},
    };
    for (const PatternCase& c : cases)
        EXPECT_EQ(routes::patternOf(QString::fromLatin1(c.path)), QString::fromLatin1(c.pattern))
            << c.path;
    for (const QString& pattern : routes::allRoutes())
        EXPECT_EQ(routes::patternOf(routes::withId(pattern, 1)), pattern) << pattern.toStdString();
}

} // namespace
} // namespace orvane::routes_test
