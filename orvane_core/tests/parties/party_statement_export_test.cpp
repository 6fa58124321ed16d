/*
 * Checks how a party statement is prepared for saving or printing: its file name, Jalali dates and
 * range caption, the route a row opens, and the whole statement joined from its pages. The first
 * three are plain functions compared against expected values. The paged read takes its page source
 * as a coroutine, so the tests pass in local lambdas that record what was asked and block on the
 * result with syncAwait.
 */
#include "parties/party_statement_export.h"

#include "foundation/invoicing_exception.h"
#include "platform/testing/sync_await.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

// Blanks, control and direction marks, separators and reserved characters become dashes, a run of
// them collapses to one, and dashes and dots at the ends are dropped. A name with nothing left
// gives the bare prefix.
TEST(PartyStatementExportTest, FileBaseIsASafeNameThatKeepsPersianLetters)
{
    struct Case
    {
        const char16_t* name;
        const char16_t* base;
    };
    const Case cases[] = {
        {u"  علی   رضایی  ", u"statement-علی-رضایی"},
        {u"", u"statement-"},
        {u"\t\n", u"statement-"},
        {u"Ali\tReza\nCo", u"statement-Ali-Reza-Co"},
        {u"../../etc/passwd", u"statement-etc-passwd"},
        {u"a/b\\c", u"statement-a-b-c"},
        {u"a<b>c:d\"e|f?g*h", u"statement-a-b-c-d-e-f-g-h"},
        {u"...hidden", u"statement-hidden"},
        {u"name.", u"statement-name"},
        {u"x\u0001y\u007Fz", u"statement-x-y-z"},
        {u"\u202Eevil", u"statement-evil"},
        {u"\u061Cعلی\u2067x", u"statement-علی-x"},
        {u"Ali-Reza", u"statement-Ali-Reza"},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf16(c.name);
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(partyStatementFileBase(name), QString::fromUtf16(c.base));
    }
}

TEST(PartyStatementExportTest, FileBaseIsCutToALengthFileSystemsTake)
{
    // The 80-character limit leaves out the prefix. Each of these letters takes two bytes in
    // UTF-8, so the name is 10 + 160 = 170 bytes, within the 255 checked below.
    const QString base = partyStatementFileBase(QString(300, QChar(u'ب')));
    EXPECT_EQ(base, QStringLiteral("statement-") + QString(80, QChar(u'ب')));
    // A cut that lands on a blank leaves no dangling dash.
    const QString words = partyStatementFileBase(QString(79, QChar(u'a')) + QStringLiteral(" b"));
    // The input has 81 characters and the cut at 80 falls right after the blank, so tidying the
    // ends before the cut alone would not be enough.
    EXPECT_EQ(words, QStringLiteral("statement-") + QString(79, QChar(u'a')));
    EXPECT_LE(base.toUtf8().size(), 255);
}

TEST(PartyStatementExportTest, RangeCaptionAndDates)
{
    const QDate start(2024, 3, 20); // 1403/01/01
    const QDate end(2024, 10, 1);   // 1403/07/10
    EXPECT_EQ(formatPartyDate(start), QStringLiteral("1403/01/01"));
    // The day is taken as stored in UTC. Converting first to a zone such as +03:30 would move
    // 23:30 into the next day and give 1403/07/11.
    EXPECT_EQ(formatPartyDate(QDateTime(end, QTime(23, 30), Qt::UTC)),
              QStringLiteral("1403/07/10"));
    EXPECT_EQ(formatPartyDate(QDate()), QString());
    EXPECT_EQ(partyStatementRangeLabel(std::nullopt, std::nullopt),
              QStringLiteral("همه‌ی گردش‌ها"));
    EXPECT_EQ(partyStatementRangeLabel(std::nullopt, end),
              QStringLiteral("از ابتدا تا 1403/07/10"));
    EXPECT_EQ(partyStatementRangeLabel(start, std::nullopt),
              QStringLiteral("از 1403/01/01 تا امروز"));
    EXPECT_EQ(partyStatementRangeLabel(start, end), QStringLiteral("از 1403/01/01 تا 1403/07/10"));
}

// The id is read as a number and printed again, so "0042" leads to /invoices/42. It must be
// positive, made of ASCII digits alone and small enough for 64 bits, which the 20-digit id is not.
// The type must match the full class name.
TEST(PartyStatementExportTest, RowsOpenTheirSourceOnlyForADecimalId)
{
    struct Case
    {
        const char* type;  // nullptr: absent
        const char* id;    // nullptr: absent
        const char* route; // nullptr: opens nothing
    };
    const Case cases[] = {
        {"App\\Models\\Invoice", "42", "/invoices/42"},
        {"App\\Models\\Cheque", "42", "/cheques/42"},
        {"App\\Models\\Invoice", "0042", "/invoices/42"},
        {"App\\Models\\TreasuryTransaction", "42", nullptr},
        {"Invoice", "42", nullptr},
        {nullptr, "42", nullptr},
        {"App\\Models\\Invoice", nullptr, nullptr},
        {"App\\Models\\Invoice", "", nullptr},
        {"App\\Models\\Invoice", "0", nullptr},
        {"App\\Models\\Invoice", "-3", nullptr},
        {"App\\Models\\Invoice", " 42", nullptr},
        {"App\\Models\\Invoice", "4.2", nullptr},
        {"App\\Models\\Invoice", "42/edit", nullptr},
        {"App\\Models\\Cheque", "../settings", nullptr},
        {"App\\Models\\Cheque", "42?x=1", nullptr},
        {"App\\Models\\Cheque", "\u06F4\u06F2", nullptr},
        {"App\\Models\\Cheque", "99999999999999999999", nullptr},
    };
    for (const Case& c : cases) {
        PartyStatementRow row;
        if (c.type)
            row.sourceType = QString::fromUtf8(c.type);
        if (c.id)
            row.sourceId = QString::fromUtf8(c.id);
        SCOPED_TRACE(std::string(c.type ? c.type : "-") + " " + (c.id ? c.id : "-"));
        const std::optional<QString> route = partyStatementRowRoute(row);
        if (c.route)
            EXPECT_EQ(route, QString::fromUtf8(c.route));
        else
            EXPECT_EQ(route, std::nullopt);
    }
}

// The day sets the date, number and debit together (day 3 gives 3 April, "3" and 3000), so a lost,
// repeated or misplaced row shows up in a comparison.
PartyStatementRow rowOn(int day)
{
    PartyStatementRow row;
    row.date = QDateTime(QDate(2024, 4, day), QTime(10, 0), Qt::UTC);
    row.entryNumber = QString::number(day);
    row.debit = day * 1000;
    return row;
}

TEST(PartyStatementExportTest, WholeReadJoinsEveryPageAndClosesOnTheFirstPagesBalance)
{
    // The balances of later pages differ (a movement landed between two reads); the print keeps
    // page 1's, as the screen does.
    std::vector<int> asked;
    const auto fetch = [&](int page) -> QCoro::Task<PartyStatementPage> {
        asked.push_back(page);
        PartyStatementPage read;
        read.openingBalance = 100 * page;
        read.closingBalance = 900 * page;
        // Page p holds days 2p-1 and 2p, so three pages give days 1 to 6 in order.
        read.rows = {rowOn(page * 2 - 1), rowOn(page * 2)};
        read.hasMore = page < 3;
        co_return read;
    };
    const WholePartyStatement whole = testing::syncAwait(readWholePartyStatement(fetch));
    EXPECT_EQ(asked, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(whole.openingBalance, 100);
    EXPECT_EQ(whole.closingBalance, 900);
    ASSERT_EQ(whole.rows.size(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(whole.rows[i], rowOn(i + 1));
}

TEST(PartyStatementExportTest, WholeReadFailsWithoutAPartialAnswer)
{
    const struct
    {
        const char* name;
        int failingPage; // 0: never fails, the server always has more
    } cases[] = {{"second page refused", 2}, {"endless pages", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int asked = 0;
        const auto fetch = [&](int page) -> QCoro::Task<PartyStatementPage> {
            ++asked;
            // Pages are asked from 1 up, so a failingPage of 0 matches none of them.
            if (page == c.failingPage)
                throw InvoicingException(QStringLiteral("refused"));
            PartyStatementPage read;
            read.rows = {rowOn(1)};
            read.hasMore = true;
            co_return read;
        };
        EXPECT_THROW(testing::syncAwait(readWholePartyStatement(fetch)), InvoicingException);
        // A refusal ends the read at once, with no retry and no later page. When hasMore stays
        // true, the cap ends it, and that too is an exception, not a shortened statement.
        EXPECT_EQ(asked, c.failingPage ? c.failingPage : kPartyStatementPageCap);
    }
}

} // namespace
} // namespace orvane
