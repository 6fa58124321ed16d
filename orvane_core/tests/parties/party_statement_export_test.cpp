#include "parties/party_statement_export.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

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
    const QString base = partyStatementFileBase(QString(300, QChar(u'ب')));
    EXPECT_EQ(base, QStringLiteral("statement-") + QString(80, QChar(u'ب')));
    // A cut that lands on a blank leaves no dangling dash.
    const QString words = partyStatementFileBase(QString(79, QChar(u'a')) + QStringLiteral(" b"));
    EXPECT_EQ(words, QStringLiteral("statement-") + QString(79, QChar(u'a')));
    EXPECT_LE(base.toUtf8().size(), 255);
}

TEST(PartyStatementExportTest, RangeCaptionAndDates)
{
    const QDate start(2024, 3, 20); // 1403/01/01
    const QDate end(2024, 10, 1);   // 1403/07/10
    EXPECT_EQ(formatPartyDate(start), QStringLiteral("1403/01/01"));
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

} // namespace
} // namespace orvane
