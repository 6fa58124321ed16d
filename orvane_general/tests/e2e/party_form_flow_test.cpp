// A new party from the program's root, as the demo user in the market: typed with another party's
// phone in Persian digits and spaces and a national id the server refuses; the refusal shows under
// its field, the fixed form saves, the duplicate warning shows, and "ادامه" opens the new party
// with the form gone from the stack.

#include "features/parties/party_form_page.h"
#include "formatting/latin_digits.h"
#include "nav/routes.h"
#include "parties/parties_providers.h"
#include "parties/party_repository.h"
#include "support/program_fixture.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::driveUntil;
using testing::processEvents;

class PartyFormFlowTest : public testing::ProgramFixture
{
protected:
    std::shared_ptr<PartyRepository> parties() { return program().read(partyRepositoryProvider); }
    std::vector<Party> named(const QString& name)
    {
        PartyListRequest request;
        request.q = name;
        std::vector<Party> found;
        for (const Party& party : testing::syncAwait(parties()->listParties(request)).data)
            if (party.name == name)
                found.push_back(party);
        return found;
    }
};

TEST_F(PartyFormFlowTest, ADuplicatePhoneAndARefusedFieldThenTheSavedParty)
{
    signInTo(QString::fromUtf8(standin::kDemoMarket), QString::fromUtf8(standin::kDemoMobile),
             QString::fromUtf8(standin::kDemoPassword));
    std::optional<Party> known;
    for (const Party& party : testing::syncAwait(parties()->listParties()).data)
        if (party.phone && party.phone->size() == 11)
            known = party;
    ASSERT_TRUE(known.has_value()) << "the demo shop has a party with a mobile number";
    // "0912 123 4567" in Persian digits.
    QString spaced = toPersianDigits(*known->phone);
    spaced.insert(7, u' ');
    spaced.insert(4, u' ');

    const QString name = QStringLiteral("پخش نوین");
    runDetached(router().push(routes::kPartyNew));
    awaitLocation(routes::kPartyNew);
    ASSERT_NE(visible(PartyForm::kNameKey), nullptr);
    type(PartyForm::kNameKey, name);
    type(PartyForm::kPhoneKey, spaced);
    click(PartyForm::kMoreKey);
    type(PartyForm::kNationalIdKey, QStringLiteral("12345"));
    click(PartyForm::kSubmitKey);
    auto* refusal = visible<QLabel>(PartyForm::errorKey(PartyForm::kNationalIdKey));
    ASSERT_NE(refusal, nullptr);
    EXPECT_FALSE(refusal->text().isEmpty());
    EXPECT_TRUE(named(name).empty());
    EXPECT_EQ(router().location(), routes::kPartyNew);

    auto* nationalId = visible<QLineEdit>(PartyForm::kNationalIdKey);
    nationalId->selectAll();
    QTest::keyClick(nationalId, Qt::Key_Backspace);
    type(PartyForm::kNationalIdKey, QStringLiteral("0098765432"));
    QTest::keyClick(nationalId, Qt::Key_Return);

    auto* notice = visible(PartyForm::kWarningNoticeKey);
    ASSERT_NE(notice, nullptr);
    ASSERT_EQ(named(name).size(), 1u);
    const Party saved = named(name).front();
    EXPECT_EQ(saved.nationalId, QStringLiteral("0098765432"));
    EXPECT_EQ(toLatinDigits(saved.phone.value_or(QString())).remove(u' '), *known->phone);
    ASSERT_NE(visible(PartyForm::kWarningViewKey), nullptr);

    click(PartyForm::kWarningContinueKey);
    awaitLocation(QStringLiteral("/parties/%1").arg(saved.id));
    // The form was replaced: back goes to where the form was opened from.
    router().pop();
    awaitLocation(routes::kHome);
}

} // namespace
} // namespace orvane
