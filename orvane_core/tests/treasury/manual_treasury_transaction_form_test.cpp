// Receipts, payments and transfers recorded by hand: what the form asks for in each mode, what
// it refuses, and the exact request the server receives.

#include "support/scripted_general_api.h"
#include "treasury/manual_treasury_transaction_form.h"
#include "treasury/treasury_exception.h"
#include "treasury/treasury_providers.h"

#include <functional>
#include <mutex>

namespace orvane {
namespace {

using testing::syncAwait;
using testing::TestRequest;
using testing::TestResponse;

using Mode = ManualTransactionMode;
using Reason = TreasuryTransactionReason;

// The ledger id differs from the account's own id, 1103 for account 3, so a request path built
// from the wrong one would not match the expected "/3/".
TreasuryAccount treasuryAccount(qint64 id, const QString& name)
{
    TreasuryAccount account;
    account.id = id;
    account.type = TreasuryAccountType::cash;
    account.name = name;
    account.accountId = 1100 + id;
    account.isActive = true;
    return account;
}

Party party(qint64 id, const QString& name)
{
    Party p;
    p.id = id;
    p.type = PartyType::customer;
    p.name = name;
    return p;
}

Account ledger(qint64 id)
{
    Account account;
    account.id = id;
    account.code = QStringLiteral("6101");
    account.name = QStringLiteral("هزینه");
    account.isPostable = true;
    return account;
}

// The moment the form was opened, which becomes the date of a request unless a day is picked. It
// is sent with milliseconds and without an offset, as "2025-03-01T14:35:20.000".
const QDateTime kOpened(QDate(2025, 3, 1), QTime(14, 35, 20));

// A form on account 3 with no party or type fixed in advance, so mode, reason and party can all be
// chosen. Amounts are typed in toman: "1,500" means 15,000 rials.
ManualTreasuryTransactionForm unlocked()
{
    return ManualTreasuryTransactionForm(treasuryAccount(3, QStringLiteral("صندوق")),
                                         MoneyFormatter(CurrencyUnit::toman), kOpened);
}

// Plays the server for the saving tests: it accepts and remembers every write that reaches
// route(), so a test can compare path, body and key with what the form promised. Answers scripted
// with fail() are given before route() is asked and leave no trace in m_sent.
class ManualTreasuryTransactionTest : public testing::ScriptedGeneralApi
{
protected:
    TestResponse route(const TestRequest& request) override
    {
        if (request.method == "POST") {
            std::lock_guard lock(m_mutex);
            m_sent.push_back(request);
            return TestResponse(201, "{}");
        }
        // Reads get empty lists. The accounts come without paging data; the rest is page one of
        // one, so a client that follows pages has no second one to ask for.
        if (request.path == "/api/treasury-accounts")
            return TestResponse(200, R"({"data":[]})");
        return TestResponse(200, R"({"data":[],"meta":{"current_page":1,"last_page":1}})");
    }
    // The path and the body of the last write.
    std::pair<std::string, Json> lastSent()
    {
        // The members are read under the lock and returned by value, so the result stays valid
        // after the lock is gone. Before the first write it is an empty path with a default Json.
        std::lock_guard lock(m_mutex);
        if (m_sent.empty())
            return {};
        return {m_sent.back().path, testing::bodyOf(m_sent.back())};
    }
    // The Idempotency-Key header of the last accepted write, or an empty string when there was
    // none. Like lastSent() it takes the lock itself, and std::mutex is not recursive, so neither
    // may be called while the test holds m_mutex.
    std::string lastKey()
    {
        std::lock_guard lock(m_mutex);
        return m_sent.empty() ? std::string() : m_sent.back().header("Idempotency-Key");
    }

    // Guards m_sent, which route() fills while serving requests and the tests read.
    std::mutex m_mutex;
    // The accepted writes in order of arrival.
    std::vector<TestRequest> m_sent;
};

TEST(ManualTreasuryTransactionFormTest, TheChipsReadAsTheModeSays)
{
    QStringList receipt, payment;
    // One pass over the offered reasons fills both lists, so they show the same reasons in the
    // same order and differ only by the mode's wording. The last label is the same in both.
    for (const Reason reason : ManualTreasuryTransactionForm::offeredReasons()) {
        receipt << ManualTreasuryTransactionForm::reasonLabel(reason, Mode::receipt);
        payment << ManualTreasuryTransactionForm::reasonLabel(reason, Mode::payment);
    }
    EXPECT_EQ(receipt, (QStringList{QStringLiteral("دریافت از مشتری"), QStringLiteral("آورده مالک"),
                                    QStringLiteral("درآمد متفرقه"), QStringLiteral("سایر...")}));
    EXPECT_EQ(payment,
              (QStringList{QStringLiteral("پرداخت به طرف حساب"), QStringLiteral("برداشت مالک"),
                           QStringLiteral("هزینه متفرقه"), QStringLiteral("سایر...")}));
}

// Every amount the field may hold: digits of any script, separators, nothing, zero.
TEST(ManualTreasuryTransactionFormTest, AnAmountMustComeToAtLeastOneRial)
{
    // The formatter works in toman, so each accepted number comes out times ten: "1" is 10 rials
    // and "1,500" is 15,000. Persian and Arabic digits and separators give the same value as Latin
    // ones. "-5" is refused, not read as 5.
    const struct
    {
        QString typed;
        std::optional<qint64> rials; // nothing: refused
    } cases[] = {
        {QString(), std::nullopt},
        {QStringLiteral("0"), std::nullopt},
        {QStringLiteral("۰"), std::nullopt},
        {QStringLiteral("0,000"), std::nullopt},
        {QStringLiteral("abc"), std::nullopt},
        {QStringLiteral("-5"), std::nullopt},
        {QStringLiteral("1"), 10},
        {QStringLiteral("1,500"), 15'000},
        {QStringLiteral("۱٬۵۰۰"), 15'000},
        {QStringLiteral("١٥٠٠"), 15'000},
        {QStringLiteral("2,500,000"), 25'000'000},
    };
    ManualTreasuryTransactionForm form = unlocked();
    // The owner reason needs neither a party nor a ledger account, so the amount is the only thing
    // that can be wrong.
    form.selectReason(Reason::owner);
    for (const auto& c : cases) {
        const ManualTreasuryTransactionForm::Errors errors = form.validate(c.typed);
        EXPECT_EQ(errors.amount.has_value(), !c.rials) << c.typed.toStdString();
        if (!c.rials) {
            EXPECT_EQ(errors.amount, ManualTreasuryTransactionForm::kAmountNotPositive);
            continue;
        }
        // request() returns a variant. Outside transfer mode it holds a transaction draft;
        // std::get would throw on the other kind and fail the test.
        const auto draft = std::get<TreasuryTransactionDraft>(form.request(c.typed, {}));
        EXPECT_EQ(draft.amount, *c.rials) << c.typed.toStdString();
    }
}

TEST(ManualTreasuryTransactionFormTest, OnlyTheShownFieldsAreAskedFor)
{
    ManualTreasuryTransactionForm form = unlocked();
    // The amount is fine, so the error comes from the missing reason alone.
    EXPECT_EQ(form.validate(QStringLiteral("10")).reason, ManualTreasuryTransactionForm::kRequired);
    EXPECT_TRUE(form.submitEnabled()) << "pressing it shows what is missing";

    form.selectReason(Reason::partySettlement);
    EXPECT_FALSE(form.submitEnabled()) << "a settlement waits for its party";
    EXPECT_EQ(form.validate(QStringLiteral("10")).party, ManualTreasuryTransactionForm::kRequired);
    form.setParty(party(9, QStringLiteral("رضا")));
    EXPECT_TRUE(form.submitEnabled());
    EXPECT_FALSE(form.validate(QStringLiteral("10")).any());

    // Another mode asks for the reason again and forgets the party.
    form.selectMode(Mode::payment);
    // Were they kept, a reason or party chosen for a receipt could end up in the payment.
    EXPECT_EQ(form.reason(), std::nullopt);
    EXPECT_EQ(form.party(), std::nullopt);

    form.selectReason(Reason::other);
    EXPECT_EQ(form.validate(QStringLiteral("10")).ledgerAccount,
              ManualTreasuryTransactionForm::kRequired);
    form.setLedgerAccount(ledger(61));
    // Going back to a reason without a ledger account field must also forget its value, or account
    // 61 would stay behind unseen.
    form.selectReason(Reason::owner);
    EXPECT_EQ(form.ledgerAccount(), std::nullopt) << "owner drops the ledger account";

    form.selectMode(Mode::transfer);
    const ManualTreasuryTransactionForm::Errors transfer = form.validate(QStringLiteral("10"));
    EXPECT_FALSE(transfer.reason) << "a transfer has no reason";
    EXPECT_EQ(transfer.transferTarget, ManualTreasuryTransactionForm::kRequired);
    // The form's own account, 3, is left out, since money cannot be moved from a box to itself;
    // the others keep their order.
    const std::vector<TreasuryAccount> targets = form.transferTargets(
        {treasuryAccount(1, QStringLiteral("بانک")), treasuryAccount(3, QStringLiteral("صندوق")),
         treasuryAccount(5, QStringLiteral("دخل"))});
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0].id, 1);
    EXPECT_EQ(targets[1].id, 5);
}

TEST(ManualTreasuryTransactionFormTest, ALockedFormIsASettlementWithItsParty)
{
    // Giving the constructor a party and a type is what locks the form: the mode follows the type
    // and the reason is settled as partySettlement.
    ManualTreasuryTransactionForm form(
        treasuryAccount(3, QStringLiteral("صندوق")), MoneyFormatter(CurrencyUnit::rial), kOpened,
        party(9, QStringLiteral("رضا")), TreasuryTransactionType::payment);
    EXPECT_TRUE(form.partyLocked());
    EXPECT_EQ(form.title(), QStringLiteral("پرداخت به رضا — صندوق"));
    EXPECT_FALSE(form.showsModeSelector());
    EXPECT_FALSE(form.showsReason());
    EXPECT_TRUE(form.showsParty());
    // The setters of a locked form do nothing and raise no error, so the values checked below are
    // still the ones from the constructor.
    form.selectMode(Mode::receipt);
    form.selectReason(Reason::owner);
    form.setParty(party(4, QStringLiteral("دیگری")));
    EXPECT_EQ(form.mode(), Mode::payment);
    EXPECT_EQ(form.reason(), Reason::partySettlement);
    EXPECT_EQ(form.party()->id, 9);

    const ManualTreasuryTransactionForm open = unlocked();
    EXPECT_EQ(open.title(), QStringLiteral("تراکنش جدید — صندوق"));
}

TEST_F(ManualTreasuryTransactionTest, EachModeAndReasonSendsItsOwnRequest)
{
    struct Case
    {
        const char* name;
        // Brings a fresh form into the state of the case, through the same setters the screen
        // would have to use.
        std::function<void(ManualTreasuryTransactionForm&)> arrange;
        QString description;
        std::string path;
        // The complete expected body. A field that does not belong to the case must be absent: no
        // party_id for the owner, no description when it is blank.
        const char* body;
    };
    // Builds the arrange step for a mode and reason. The order matters: changing the mode clears
    // the reason and the party, and changing the reason can drop the ledger account, so each
    // choice has to follow the one it depends on.
    const auto reason = [](Mode mode, Reason r) {
        return [mode, r](ManualTreasuryTransactionForm& form) {
            form.selectMode(mode);
            form.selectReason(r);
            if (r == Reason::partySettlement)
                form.setParty(party(9, QStringLiteral("رضا")));
            if (r == Reason::other)
                form.setLedgerAccount(ledger(61));
        };
    };
    const std::string transactions = "/api/treasury-accounts/3/transactions";
    const Case cases[] = {
        {"receipt from a party", reason(Mode::receipt, Reason::partySettlement),
         QStringLiteral("  قسط اول "), transactions,
         R"({"type":"receipt","reason":"party_settlement","party_id":9,"amount":15000,)"
         R"("date":"2025-03-01T14:35:20.000","description":"قسط اول"})"},
        {"owner's money in", reason(Mode::receipt, Reason::owner), QStringLiteral("   "),
         transactions,
         R"({"type":"receipt","reason":"owner","amount":15000,"date":"2025-03-01T14:35:20.000"})"},
        {"misc expense",
         reason(Mode::payment, Reason::misc),
         {},
         transactions,
         R"({"type":"payment","reason":"misc","amount":15000,"date":"2025-03-01T14:35:20.000"})"},
        {"payment to a ledger account",
         reason(Mode::payment, Reason::other),
         {},
         transactions,
         R"({"type":"payment","reason":"other","account_id":61,"amount":15000,)"
         R"("date":"2025-03-01T14:35:20.000"})"},
        {"payment to a party on a picked day",
         [&](ManualTreasuryTransactionForm& form) {
             reason(Mode::payment, Reason::partySettlement)(form);
             // A picked day replaces the time as well: the request carries midnight of 4 March,
             // not 14:35:20.
             form.pickDay(QDate(2025, 3, 4));
         },
         {},
         transactions,
         R"({"type":"payment","reason":"party_settlement","party_id":9,"amount":15000,)"
         R"("date":"2025-03-04T00:00:00.000"})"},
        {"transfer",
         [](ManualTreasuryTransactionForm& form) {
             // A transfer needs no reason and goes to a path of its own, with the target account
             // in the body.
             form.selectMode(Mode::transfer);
             form.setTransferTarget(treasuryAccount(5, QStringLiteral("بانک")));
         },
         QStringLiteral("به بانک"), "/api/treasury-accounts/3/transfers",
         R"({"target_treasury_account_id":5,"amount":15000,"date":"2025-03-01T14:35:20.000",)"
         R"("description":"به بانک"})"},
    };
    for (const Case& c : cases) {
        // A new form for each case, so no choice and no idempotency key carries over from the one
        // before.
        ManualTreasuryTransactionForm form = unlocked();
        c.arrange(form);
        ASSERT_FALSE(form.validate(QStringLiteral("1,500")).any()) << c.name;
        // syncAwait returns once the save has finished, so the write is already recorded when
        // lastSent() looks for it.
        syncAwait(saveManualTreasuryTransaction(*container, form, QStringLiteral("1,500"),
                                                c.description));
        const auto [path, body] = lastSent();
        EXPECT_EQ(path, c.path) << c.name;
        // Both sides pass through Json before they are compared, so the spacing of the literal
        // does not count, but an extra or missing field does.
        EXPECT_EQ(body.dump(), Json::parse(c.body).dump()) << c.name;
        EXPECT_EQ(QString::fromStdString(lastKey()), form.idempotencyKey()) << c.name;
    }
}

TEST_F(ManualTreasuryTransactionTest, ARefusedSaveRepeatsWithTheSameKey)
{
    ManualTreasuryTransactionForm form = unlocked();
    form.selectReason(Reason::owner);
    // From here on this write is answered with the scripted 422, whose message must arrive
    // unchanged in the exception.
    fail("POST /api/treasury-accounts/3/transactions",
         TestResponse(422, R"({"message":"موجودی کافی نیست"})"));
    try {
        syncAwait(saveManualTreasuryTransaction(*container, form, QStringLiteral("10"), {}));
        ADD_FAILURE() << "the refusal reaches the caller";
    } catch (const TreasuryException& refused) {
        EXPECT_EQ(refused.message(), QStringLiteral("موجودی کافی نیست"));
    }
    // Lifts the scripted failure, so the next write reaches route() and is accepted.
    succeed("POST /api/treasury-accounts/3/transactions");
    // The same form object is saved again. A new form would bring a new key, and the server could
    // not tell the repeat from a second transaction.
    syncAwait(saveManualTreasuryTransaction(*container, form, QStringLiteral("10"), {}));
    // m_sent is read directly below because lastKey() would try to take this same lock again.
    std::lock_guard lock(m_mutex);
    ASSERT_EQ(m_sent.size(), 1u) << "the refused one never reached route()";
    EXPECT_EQ(QString::fromStdString(m_sent[0].header("Idempotency-Key")), form.idempotencyKey());
    // Counts both attempts, the refused one included, while m_sent holds only the accepted one.
    EXPECT_EQ(seen("POST /api/treasury-accounts/3/transactions"), 2);
}

} // namespace
} // namespace orvane
