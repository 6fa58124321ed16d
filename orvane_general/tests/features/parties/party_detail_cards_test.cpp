// The balance and contact cards of a party's page: which parts show for which party, the split
// of a party that is both, and which contact values count as present.

#include "features/parties/party_detail_cards.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

namespace orvane {
namespace {

// Sets only what identifies a party. Balances, overdue totals and contact values are left as they
// are by default, so each case adds just the ones it is about.
Party partyOf(PartyType type)
{
    Party party;
    party.id = 7;
    party.type = type;
    party.name = QStringLiteral("آفتاب");
    party.isActive = true;
    return party;
}

// Looks for existence, not visibility: the cards are never shown in these tests, so isVisible()
// would be false for everything. A part that does not apply must therefore not be created at all,
// since hiding it would not pass.
bool shows(const QWidget& card, const QString& key)
{
    return card.findChild<QWidget*>(key) != nullptr;
}

TEST(PartyDetailCardsTest, HeaderShowsOnlyThePartsThePartyHas)
{
    // An overdue total of 0 is set on purpose: it has to count as nothing overdue, so only the
    // payable side, 4000, gets its line. No balance is set, so no balance is expected either.
    Party inactive = partyOf(PartyType::customer);
    inactive.isActive = false;
    inactive.overdueTotal = 0;
    inactive.overduePayableTotal = 4000;

    // The breakdown fits the balance, 1000 - 2000 = -1000, yet no split may appear, because the
    // split depends on the type being both and not only on the numbers being there.
    Party customerWithSplit = partyOf(PartyType::customer);
    customerWithSplit.balanceBreakdown = PartyBalanceBreakdown{1000, 2000};
    customerWithSplit.outstandingBalance = -1000;
    customerWithSplit.overdueTotal = 500;

    // The opposite case: the type is right but there is no breakdown, so there is nothing to
    // split.
    Party bothWithoutSplit = partyOf(PartyType::both);

    const struct
    {
        const char* name;
        Party party;
        bool inactiveChip, balance, overdueReceivable, overduePayable, split;
    } cases[] = {
        {"inactive, payable overdue only", inactive, true, false, false, true, false},
        {"customer never splits", customerWithSplit, false, true, true, false, false},
        {"both without a breakdown", bothWithoutSplit, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PartyBalanceHeader header(c.party);
        EXPECT_EQ(header.findChild<QLabel*>(QStringLiteral("party-detail-name"))->text(),
                  c.party.name);
        EXPECT_EQ(shows(header, QStringLiteral("party-detail-inactive")), c.inactiveChip);
        EXPECT_EQ(shows(header, QStringLiteral("party-detail-balance")), c.balance);
        EXPECT_EQ(shows(header, QStringLiteral("party-overdue-receivable")), c.overdueReceivable);
        EXPECT_EQ(shows(header, QStringLiteral("party-overdue-payable")), c.overduePayable);
        EXPECT_EQ(shows(header, QStringLiteral("party-split-receivable")), c.split);
        EXPECT_EQ(shows(header, QStringLiteral("party-split-payable")), c.split);
    }
}

TEST(PartyDetailCardsTest, ABothPartyOwingNothingOnOneSideShowsABareNought)
{
    // The balance is set to 0 although the sides are 0 and 250000, so the settled text expected
    // below must come from outstandingBalance and not from a sum over the breakdown.
    Party party = partyOf(PartyType::both);
    party.balanceBreakdown = PartyBalanceBreakdown{0, 250000};
    party.outstandingBalance = 0;
    PartyBalanceHeader header(party);
    const auto* receivable =
        header.findChild<QLabel*>(QStringLiteral("party-split-receivable-amount"));
    const auto* payable = header.findChild<QLabel*>(QStringLiteral("party-split-payable-amount"));
    ASSERT_TRUE(receivable && payable);
    // An exact match: the side that owes nothing shows only the digit, with no currency, while the
    // other side carries its unit.
    EXPECT_EQ(receivable->text(), QStringLiteral("۰"));
    EXPECT_NE(payable->text(), QStringLiteral("۰"));
    EXPECT_TRUE(payable->text().contains(QStringLiteral("تومان")));
    // A settled balance still shows, as settled.
    EXPECT_EQ(header.findChild<QLabel*>(QStringLiteral("party-detail-balance"))->text(),
              QStringLiteral("تسویه"));
}

TEST(PartyDetailCardsTest, ContactRowsKeepOrderAndSkipBlanks)
{
    // The program reads right to left; codes and numbers must still read left to right.
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    // The fields are set in a different order from the one expected back: phone, national id,
    // economic code, address.
    Party full = partyOf(PartyType::supplier);
    full.address = QStringLiteral("تهران، خیابان آزادی");
    full.economicCode = QStringLiteral("4111");
    // The surrounding spaces must survive into the row. Trimming may decide whether a value is
    // blank, but it must not change what is displayed.
    full.nationalId = QStringLiteral(" 0012345678 ");
    full.phone = QStringLiteral("09121234567");
    // Present only to prove that it gets no row.
    full.postalCode = QStringLiteral("1234567890");

    Party addressOnly = partyOf(PartyType::customer);
    addressOnly.address = QStringLiteral("قم");
    // Spaces alone count as absent, just like the null national id below, so the address is the
    // only row left.
    addressOnly.phone = QStringLiteral("   ");
    addressOnly.nationalId = QString();

    const struct
    {
        const char* name;
        Party party;
        std::vector<PartyContactRow> rows;
    } cases[] = {
        {"every field, postal code left out",
         full,
         {{QStringLiteral("تلفن"), QStringLiteral("09121234567"), true},
          {QStringLiteral("کد ملی"), QStringLiteral(" 0012345678 "), true},
          {QStringLiteral("کد اقتصادی"), QStringLiteral("4111"), true},
          {QStringLiteral("آدرس"), QStringLiteral("تهران، خیابان آزادی"), false}}},
        {"blank phone counts as absent",
         addressOnly,
         {{QStringLiteral("آدرس"), QStringLiteral("قم"), false}}},
        {"nothing", partyOf(PartyType::unknown), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(partyContactRows(c.party), c.rows);
        PartyContactCard card(c.party);
        // The note about missing contact details appears only when there are no rows at all.
        EXPECT_EQ(shows(card, QStringLiteral("party-detail-no-contact")), c.rows.empty());
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            const auto* value =
                card.findChild<QLabel*>(QStringLiteral("party-contact-value-%1").arg(i));
            ASSERT_TRUE(value);
            EXPECT_EQ(value->text(), c.rows[i].value);
            // The application runs right to left here, so a label that reads left to right must
            // have had its direction set explicitly; the address is expected to keep the inherited
            // one.
            EXPECT_EQ(value->layoutDirection() == Qt::LeftToRight, c.rows[i].leftToRight);
        }
    }
}

} // namespace
} // namespace orvane
