// The card terminal's two home cards with a terminal present: the offer of terminal mode, which
// goes for good once put away, and the payments whose outcome is unknown, each forgotten only
// after the user confirms.

#include "features/treasury/pos_terminal_prompt_card.h"
#include "features/treasury/pos_unresolved_card.h"
#include "pos_terminal/pending_pos_payment.h"
#include "pos_terminal/pos_terminal_settings.h"
#include "providers/pos_terminal_providers.h"
#include "support/banner_fixture.h"
#include "support/fake_smart_pos_channel.h"
#include "widgets/money_formatter_scope.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace orvane::banners_test {
namespace {

using testing::FakeSmartPosChannel;
using testing::syncAwait;

RouterConfig posCardRoutes()
{
    RouterConfig config = stubRoutes();
    config.routes.push_back(Route::page(QStringLiteral("/invoices/:id"), [](const RouteState& s) {
        return new QLabel(s.location);
    }));
    return config;
}

class PosTerminalCardsTest : public BannerFixture
{
protected:
    // A fresh scope over the same device store: what a restart of the program sees.
    void start(bool available = true)
    {
        terminal = std::make_shared<FakeSmartPosChannel>(available);
        cards.clear();
        makeContainer({sepSmartPosChannelProvider.overrideWithValue(
                           std::shared_ptr<const SepSmartPosChannel>(terminal)),
                       routerProvider.overrideWith([](Ref&) {
                           auto router = std::make_shared<Router>(posCardRoutes());
                           router->start();
                           return router;
                       })});
    }
    template<typename Card> Card* placeCard()
    {
        auto* card = new Card(*container);
        cards.emplace_back(card);
        place(card);
        return card;
    }
    void storeEnabled(bool enabled)
    {
        syncAwait(preferences->setBool(PosTerminalSettingsController::kEnabledKey, enabled));
    }
    void storePending(std::vector<PendingPosPayment> payments)
    {
        syncAwait(PendingPosPaymentStore(preferences).write(std::move(payments)));
    }
    static PendingPosPayment payment(const char* resNum, QTime at, bool unresolved = true)
    {
        PendingPosPayment p;
        p.resNum = QString::fromLatin1(resNum);
        p.treasuryAccountId = 3;
        p.invoiceId = 41;
        p.amount = 1'250'000;
        p.createdAt = QDateTime(QDate(2024, 5, 1), at);
        p.unresolved = unresolved;
        return p;
    }
    static bool shown(QWidget* outer, const QString& key)
    {
        auto* inner = outer->findChild<QWidget*>(key);
        return outer->isVisible() && inner && inner->isVisible();
    }
    template<typename W> static W* visibleIn(QWidget* outer, const QString& key)
    {
        for (W* found : outer->findChildren<W*>(key))
            if (found->isVisibleTo(outer))
                return found;
        return nullptr;
    }
    static QStringList texts(QWidget* outer)
    {
        QStringList all;
        for (QLabel* label : outer->findChildren<QLabel*>())
            if (label->isVisibleTo(outer) && !label->text().isEmpty())
                all << label->text();
        return all;
    }
    void click(QWidget* outer, const QString& key)
    {
        QAbstractButton* button = visibleIn<QAbstractButton>(outer, key);
        ASSERT_NE(button, nullptr) << key.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }

    std::shared_ptr<FakeSmartPosChannel> terminal;
    // Before the container goes (the fixture's own order).
    std::vector<std::unique_ptr<QWidget>> cards;

    ~PosTerminalCardsTest() override { cards.clear(); }
};

TEST_F(PosTerminalCardsTest, TheOfferShowsOnlyOnATerminalWithoutTerminalMode)
{
    struct Case
    {
        const char* name;
        bool available;
        bool enabled;
        bool shows;
    };
    const Case cases[] = {
        {"no terminal", false, false, false},
        {"terminal mode on", true, true, false},
        {"a terminal without terminal mode", true, false, true},
    };
    for (const Case& c : cases) {
        storeEnabled(c.enabled);
        start(c.available);
        auto* card = placeCard<PosTerminalPromptCard>();
        settle();
        EXPECT_EQ(shown(card, PosTerminalPromptCard::kKey), c.shows) << c.name;
        EXPECT_EQ(card->isVisible(), c.shows) << c.name << ": an empty box otherwise";
    }
    auto* card = cards.back().get();
    EXPECT_TRUE(
        texts(card).contains(QStringLiteral("این دستگاه کارت‌خوان است")));
    click(card, PosTerminalPromptCard::kOpenKey);
    ASSERT_TRUE(driveUntil(
        [&] { return router().location() == QStringLiteral("/settings/pos-terminal"); }));
}

TEST_F(PosTerminalCardsTest, NotNowHidesTheOfferForGood)
{
    start();
    auto* card = placeCard<PosTerminalPromptCard>();
    ASSERT_TRUE(driveUntil([&] { return shown(card, PosTerminalPromptCard::kKey); }));
    click(card, PosTerminalPromptCard::kDismissKey);
    ASSERT_TRUE(driveUntil([&] { return !card->isVisible(); }));
    EXPECT_EQ(preferences->getBool(PosTerminalSettingsController::kPromptDismissedKey), true);

    start();
    card = placeCard<PosTerminalPromptCard>();
    settle();
    EXPECT_FALSE(card->isVisible()) << "not after a restart either";
}

TEST_F(PosTerminalCardsTest, SwitchingTerminalModeOnHidesTheOfferAndOffKeepsItHidden)
{
    start();
    auto* card = placeCard<PosTerminalPromptCard>();
    ASSERT_TRUE(driveUntil([&] { return shown(card, PosTerminalPromptCard::kKey); }));
    auto& settings = container->read(posTerminalSettingsProvider.notifier());
    syncAwait(settings.setEnabled(true));
    ASSERT_TRUE(driveUntil([&] { return !card->isVisible(); }));
    syncAwait(settings.setEnabled(false));
    settle();
    EXPECT_FALSE(card->isVisible());
}

TEST_F(PosTerminalCardsTest, EachUnknownPaymentIsARowWithItsAmountDateAndTime)
{
    storeEnabled(true);
    storePending({payment("r-1", QTime(9, 5)), payment("open", QTime(10, 0), false),
                  payment("r-2", QTime(17, 45, 59))});
    for (const bool available : {false, true}) {
        start(available);
        auto* card = placeCard<PosUnresolvedCard>();
        settle();
        if (!available) {
            EXPECT_FALSE(card->isVisible()) << "no terminal, nothing to show";
            continue;
        }
        ASSERT_TRUE(shown(card, PosUnresolvedCard::kKey));
        const QStringList shownTexts = texts(card);
        EXPECT_TRUE(shownTexts.contains(
            QStringLiteral("نتیجه‌ی یک پرداخت کارتی معلوم نیست")));
        const QString amount = MoneyFormatterScope::of(card).formatWithUnit(1'250'000);
        const QStringList lines = shownTexts.filter(QStringLiteral(" ساعت "));
        EXPECT_EQ(lines, (QStringList{amount + QStringLiteral(" · 1403/02/12 ساعت 09:05"),
                                      amount + QStringLiteral(" · 1403/02/12 ساعت 17:45")}))
            << shownTexts.join(u'|').toStdString();
        EXPECT_EQ(visibleIn<QAbstractButton>(card, PosUnresolvedCard::openKey("open")), nullptr)
            << "a payment the terminal may still finish is not listed";
        click(card, PosUnresolvedCard::openKey("r-2"));
        ASSERT_TRUE(
            driveUntil([&] { return router().location() == QStringLiteral("/invoices/41"); }));
    }
}

TEST_F(PosTerminalCardsTest, APaymentIsForgottenOnlyWhenTheUserConfirms)
{
    struct Case
    {
        const char* name;
        QString button;
        QString title;
        QString confirmText;
        bool confirm;
    };
    const Case cases[] = {
        {"not charged, cancelled", PosUnresolvedCard::discardKey("r-1"),
         QStringLiteral("از کارت کم نشده؟"), QStringLiteral("کم نشده، حذف کن"), false},
        {"recorded by hand, cancelled", PosUnresolvedCard::recordedKey("r-1"),
         QStringLiteral("دریافت ثبت شد؟"), QStringLiteral("ثبت کردم، حذف کن"), false},
        {"not charged, confirmed", PosUnresolvedCard::discardKey("r-1"),
         QStringLiteral("از کارت کم نشده؟"), QStringLiteral("کم نشده، حذف کن"), true},
        {"recorded by hand, confirmed", PosUnresolvedCard::recordedKey("r-2"),
         QStringLiteral("دریافت ثبت شد؟"), QStringLiteral("ثبت کردم، حذف کن"), true},
    };
    storeEnabled(true);
    storePending({payment("r-1", QTime(9, 5)), payment("r-2", QTime(9, 6))});
    start();
    auto* card = placeCard<PosUnresolvedCard>();
    ASSERT_TRUE(driveUntil([&] { return shown(card, PosUnresolvedCard::kKey); }));
    QStringList forgotten;
    for (const Case& c : cases) {
        click(card, c.button);
        ASSERT_TRUE(driveUntil([&] { return openModal() != nullptr; })) << c.name;
        QWidget* dialog = inModal<QWidget>(PosUnresolvedCard::kForgetDialogKey);
        ASSERT_NE(dialog, nullptr) << c.name;
        EXPECT_TRUE(texts(dialog).contains(c.title)) << c.name;
        auto* confirm = inModal<QAbstractButton>(PosUnresolvedCard::kConfirmKey);
        ASSERT_NE(confirm, nullptr) << c.name;
        EXPECT_EQ(confirm->text(), c.confirmText) << c.name;
        QTest::mouseClick(c.confirm ? confirm
                                    : inModal<QAbstractButton>(PosUnresolvedCard::kCancelKey),
                          Qt::LeftButton);
        ASSERT_TRUE(driveUntil([&] { return openModal() == nullptr; })) << c.name;
        if (c.confirm)
            forgotten << c.button.section(u'-', -2);
        ASSERT_TRUE(driveUntil([&] { return terminal->acknowledged == forgotten; })) << c.name;
        settle();
        QStringList left;
        for (const PendingPosPayment& p : PendingPosPaymentStore(preferences).all())
            left << p.resNum;
        for (const QString& resNum : {QStringLiteral("r-1"), QStringLiteral("r-2")}) {
            const bool kept = !forgotten.contains(resNum);
            EXPECT_EQ(left.contains(resNum), kept) << c.name << " " << resNum.toStdString();
            EXPECT_EQ(visibleIn<QAbstractButton>(card, PosUnresolvedCard::openKey(resNum)) !=
                          nullptr,
                      kept && !left.isEmpty())
                << c.name << " " << resNum.toStdString();
        }
    }
    EXPECT_FALSE(card->isVisible()) << "nothing left to show";
    EXPECT_TRUE(preferences->keys(QStringLiteral("pos_terminal.pending")).isEmpty());
}

} // namespace
} // namespace orvane::banners_test
