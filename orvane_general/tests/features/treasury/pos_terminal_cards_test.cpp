// The card terminal's two home cards with a terminal present: the offer of terminal mode, which
// goes for good once put away, and the payments whose outcome is unknown, each forgotten only
// after the user confirms.

#include "features/treasury/pos_recovery_host.h"
#include "features/treasury/pos_terminal_prompt_card.h"
#include "features/treasury/pos_unresolved_card.h"
#include "features/treasury/terminal_text_scale.h"
#include "pos_terminal/pending_pos_payment.h"
#include "pos_terminal/pos_terminal_providers.h"
#include "pos_terminal/pos_terminal_settings.h"
#include "support/banner_fixture.h"
#include "support/fake_smart_pos_channel.h"
#include "widgets/money_formatter_scope.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>

namespace orvane::banners_test {
namespace {

using testing::FakeSmartPosChannel;
using testing::syncAwait;

// Drives the terminal's home cards, the recovery host and the text scaling against a fake terminal
// channel, with the device's preferences as the memory between runs. The card tests write stored
// state first, then call start() to build a container over it, and place a widget last, so calling
// start() again acts as a restart of the program. The widgets hold a reference to the container
// and therefore have to go before it is replaced. What the widgets did is read back from the
// visible labels, the router's location, the stored preferences and the lists the fake terminal
// keeps of what it was asked and told.
RouterConfig posCardRoutes()
{
    RouterConfig config = stubRoutes();
    // The invoice page is a bare label: the tests look at the router's location, and the route is
    // there so that opening an invoice has somewhere to land.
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
        // Each start makes a new fake, so its scripted answers and its lists of asked and
        // acknowledged payments begin empty. Answers have to be set after start(), or they go to a
        // fake that is no longer in use.
        terminal = std::make_shared<FakeSmartPosChannel>(available);
        // These widgets were built with a reference to the old container, so they are deleted
        // before makeContainer puts another in its place.
        cards.clear();
        makeContainer({sepSmartPosChannelProvider.overrideWithValue(
                           std::shared_ptr<const SepSmartPosChannel>(terminal)),
                       routerProvider.overrideWith([](Ref&) {
                           // The router is built inside the container, so a restart gets a new one
                           // instead of staying at the location the earlier run had reached.
                           auto router = std::make_shared<Router>(posCardRoutes());
                           router->start();
                           return router;
                       })});
    }
    template<typename Card> Card* placeCard()
    {
        // The card goes into the owning list before it is placed. A QWidget that is deleted takes
        // itself out of its parent, so clearing the list later leaves no dangling child in the
        // window.
        auto* card = new Card(*container);
        cards.emplace_back(card);
        place(card);
        return card;
    }
    void storeEnabled(bool enabled)
    {
        // This writes the preference itself and not through the settings controller, so it belongs
        // before start(): a container that has already read the setting is not told.
        syncAwait(preferences->setBool(PosTerminalSettingsController::kEnabledKey, enabled));
    }
    void storePending(std::vector<PendingPosPayment> payments)
    {
        // Writing through the program's own store keeps the test free of the key names and the
        // format the payments are saved in.
        syncAwait(PendingPosPaymentStore(preferences).write(std::move(payments)));
    }
    // Invoice, amount and account are the same for all of them, so a test tells two payments apart
    // by their number and time. Passing false for unresolved makes a payment that the terminal may
    // still finish.
    static PendingPosPayment payment(const char* resNum, QTime at, bool unresolved = true)
    {
        PendingPosPayment p;
        p.resNum = QString::fromLatin1(resNum);
        // The scripted server of the recovery tests takes receipts for this account and answers
        // 404 for others.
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
        // Both have to be on screen: a key that is missing, or a card that hid itself around its
        // content, counts as not shown.
        return outer->isVisible() && inner && inner->isVisible();
    }
    template<typename W> static W* visibleIn(QWidget* outer, const QString& key)
    {
        // Several children can carry the same key, so the first one not hidden inside the outer
        // widget is taken. isVisibleTo asks about the widgets in between and does not need the
        // outer widget itself to be on screen.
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
        // A failed ASSERT leaves this helper and not the test that called it, so the test's next
        // wait or check fails as well.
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
    // The rounds share one store and run in this order. The row that shows the offer has to stay
    // last, because the text and the open button are checked afterwards on the last card placed.
    const Case cases[] = {
        {"no terminal", false, false, false},
        {"terminal mode on", true, true, false},
        {"a terminal without terminal mode", true, false, true},
    };
    for (const Case& c : cases) {
        storeEnabled(c.enabled);
        start(c.available);
        auto* card = placeCard<PosTerminalPromptCard>();
        // Two of the three rounds expect nothing to appear, and there is no condition to wait for
        // in that case, so the pending work is run out before looking.
        settle();
        EXPECT_EQ(shown(card, PosTerminalPromptCard::kKey), c.shows) << c.name;
        // The card itself has to be hidden and not just its content, because a layout still gives
        // room to a visible widget with nothing in it.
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
    // The choice has to be in the device's store by now, since the second half of the test has
    // nothing else to remember it by.
    EXPECT_EQ(preferences->getBool(PosTerminalSettingsController::kPromptDismissedKey), true);

    // The terminal is still present and terminal mode was never switched on, so without the stored
    // choice this run would show the offer again.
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
    // The change goes through the live container's controller, because the card already on screen
    // has to follow it without being built anew.
    auto& settings = container->read(posTerminalSettingsProvider.notifier());
    syncAwait(settings.setEnabled(true));
    ASSERT_TRUE(driveUntil([&] { return !card->isVisible(); }));
    syncAwait(settings.setEnabled(false));
    settle();
    // The device is now a terminal with terminal mode off, the very state in which the offer
    // showed at the start. That it stays away shows that more than the current mode is remembered.
    EXPECT_FALSE(card->isVisible());
}

TEST_F(PosTerminalCardsTest, EachUnknownPaymentIsARowWithItsAmountDateAndTime)
{
    storeEnabled(true);
    // The seconds of the last one check that the time is cut and not rounded: 17:45:59 has to read
    // 17:45. The middle one is not unresolved and has to be left out.
    storePending({payment("r-1", QTime(9, 5)), payment("open", QTime(10, 0), false),
                  payment("r-2", QTime(17, 45, 59))});
    // The run without a terminal comes first over the same stored payments, so the second run also
    // shows that hiding the card did not remove them.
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
        // The amount comes from the formatter the card itself uses, so this test fixes how a line
        // is put together and not how money is written.
        const QString amount = MoneyFormatterScope::of(card).formatWithUnit(1'250'000);
        // The word before the time appears in the payment lines, which picks them out from the
        // title and the other labels.
        const QStringList lines = shownTexts.filter(QStringLiteral(" ساعت "));
        // The date is shown in the Persian calendar: 1 May 2024 is the 12th day of the second
        // month of 1403. The lines keep the stored order.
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
    // The rounds build on each other. The two cancelled ones leave both payments in place, the
    // third then removes r-1 and the fourth removes r-2, so a cancel that deleted something would
    // break the rounds after it.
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
        // The dialog opens some time after the click, so the wait is needed before its content is
        // looked up.
        ASSERT_TRUE(driveUntil([&] { return openModal() != nullptr; })) << c.name;
        QWidget* dialog = inModal<QWidget>(PosUnresolvedCard::kForgetDialogKey);
        ASSERT_NE(dialog, nullptr) << c.name;
        EXPECT_TRUE(texts(dialog).contains(c.title)) << c.name;
        auto* confirm = inModal<QAbstractButton>(PosUnresolvedCard::kConfirmKey);
        ASSERT_NE(confirm, nullptr) << c.name;
        // The text of the confirm button tells the two reasons apart, since both go through the
        // same dialog and the same button key.
        EXPECT_EQ(confirm->text(), c.confirmText) << c.name;
        QTest::mouseClick(c.confirm ? confirm
                                    : inModal<QAbstractButton>(PosUnresolvedCard::kCancelKey),
                          Qt::LeftButton);
        ASSERT_TRUE(driveUntil([&] { return openModal() == nullptr; })) << c.name;
        // The payment numbers contain a dash themselves, so the last two parts of the key are
        // taken: a key that ends in -r-1 gives r-1, where the last part alone would give 1.
        if (c.confirm)
            forgotten << c.button.section(u'-', -2);
        // Forgetting a payment also acknowledges it to the terminal, in the order of the
        // confirmations. After a cancel the expected list is unchanged and this holds at once; the
        // settle that follows gives a wrong deletion time to reach the store.
        ASSERT_TRUE(driveUntil([&] { return terminal->acknowledged == forgotten; })) << c.name;
        settle();
        QStringList left;
        // A store made on the spot reads what is really saved, apart from the list the card holds
        // in memory.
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
    // Forgetting the last payment removes the stored entry itself and does not leave an empty list
    // behind.
    EXPECT_TRUE(preferences->keys(QStringLiteral("pos_terminal.pending")).isEmpty());
}

// The host around the shell with a scripted server that records receipts, or refuses them.
class PosRecoveryHostTest : public PosTerminalCardsTest
{
protected:
    PosRecoveryHostTest()
    {
        server.setHandler([this](const testing::TestRequest& request) {
            if (request.method == "POST" &&
                request.path == "/api/treasury-accounts/3/transactions") {
                // Counted before the refusal is looked at, so a refused receipt counts as one too.
                ++receipts;
                // The server's message is what the user later finds in brackets inside the notice
                // about the refused receipt.
                if (refuse)
                    return testing::TestResponse(422, R"({"message":"حساب بسته است"})");
                return testing::TestResponse(201, "{}");
            }
            return testing::TestResponse(404, "{}");
        });
    }
    PosRecoveryHost* placeHost()
    {
        // Only the host goes into the owning list; the card is handed to it as the content it
        // wraps.
        auto* host = new PosRecoveryHost(*container, new PosUnresolvedCard(*container));
        cards.emplace_back(host);
        place(host);
        return host;
    }
    // Every snack bar shown from now on, in order, with how long each was to stay.
    QStringList snackBarsUntil(int count)
    {
        QStringList seen;
        // The result of the wait is left aside on purpose: on a timeout the bars seen so far are
        // returned, and the caller's comparison shows which one is missing.
        driveUntil([&] {
            QWidget* bar = host.current();
            // A bar counts as new when its text differs from the last one noted, so two equal
            // texts in a row would be seen as one.
            if (bar && (seen.isEmpty() || seen.back() != snackText())) {
                // The newest delay waiting on the test's clock is taken as the bar's own, which is
                // why it is read while the bar is up.
                const auto delays = clock.pendingDelays();
                const qint64 stays = delays.empty() ? 0 : delays.back().count();
                seen << snackText() + QStringLiteral(" @") + QString::number(stays);
                // Moving the clock by exactly that time lets the bar run out, so the next one in
                // the queue appears without real waiting.
                clock.advance(std::chrono::milliseconds(stays));
            }
            return seen.size() >= count;
        });
        return seen;
    }

    // Read by the test and changed by the server's handler, so both are atomic and need no lock.
    std::atomic<int> receipts{0};
    std::atomic<bool> refuse{false};
};

TEST_F(PosRecoveryHostTest, RecoversOnceTerminalModeIsActiveAndTellsTheOutcome)
{
    storePending({payment("a", QTime(9, 0), false), payment("b", QTime(9, 1), false),
                  payment("lost", QTime(9, 2), false)});
    start();
    // Two of the three get an answer. The payment named lost gets none, which makes it the one the
    // terminal does not know.
    terminal->answers[QStringLiteral("a")] = FakeSmartPosChannel::charged(QStringLiteral("11"));
    terminal->answers[QStringLiteral("b")] = FakeSmartPosChannel::charged(QStringLiteral("22"));
    auto* outer = placeHost();
    settle();
    // The host is in place with three open payments, yet it may not ask the terminal before
    // terminal mode is on.
    EXPECT_TRUE(terminal->asked.isEmpty()) << "terminal mode is off";

    syncAwait(container->read(posTerminalSettingsProvider.notifier()).setEnabled(true));
    // The two recorded payments share one bar that counts them, and it stays for four seconds.
    EXPECT_EQ(snackBarsUntil(1),
              QStringList{QStringLiteral(
                  "2 پرداخت کارتی نیمه‌کاره روی فاکتور "
                  "ثبت شد. @4000")});
    // All three are asked about in the stored order, while a receipt is sent just for the two that
    // were charged.
    EXPECT_EQ(terminal->asked, (QStringList{"a", "b", "lost"}));
    EXPECT_EQ(receipts.load(), 2);
    // The one the terminal does not know was written in 2024: it is put aside, and the card
    // inside the host reads the list again.
    ASSERT_TRUE(driveUntil([&] { return shown(outer, PosUnresolvedCard::kKey); }));
    EXPECT_NE(visibleIn<QAbstractButton>(outer, PosUnresolvedCard::openKey("lost")), nullptr);

    auto& settings = container->read(posTerminalSettingsProvider.notifier());
    syncAwait(settings.setEnabled(false));
    syncAwait(settings.setEnabled(true));
    settle();
    // Switching the mode off and on again is not a new start: the list would be longer than three
    // if the host had asked about the lost payment again.
    EXPECT_EQ(terminal->asked.size(), 3) << "once per host";
}

TEST_F(PosRecoveryHostTest, ARefusedReceiptIsToldForTenSeconds)
{
    // Terminal mode is on before the host exists, so placing the host is enough to start the
    // recovery.
    storeEnabled(true);
    storePending({payment("a", QTime(9, 0), false), payment("b", QTime(9, 1), false)});
    start();
    terminal->answers[QStringLiteral("a")] = FakeSmartPosChannel::charged(QStringLiteral("11"));
    // A result with a message and no sign of a charge: the terminal answered nothing useful, and
    // its message is passed on to the user as it stands.
    SepPurchaseResult silent;
    silent.message = QStringLiteral("پاسخی از کارت‌خوان دریافت نشد.");
    terminal->answers[QStringLiteral("b")] = silent;
    placeHost();
    // The good news comes first and stays four seconds; the trouble follows and stays ten, so that
    // there is time to read it.
    EXPECT_EQ(
        snackBarsUntil(2),
        (QStringList{
            QStringLiteral(
                "1 پرداخت کارتی نیمه‌کاره روی فاکتور ثبت شد. "
                "@4000"),
            QStringLiteral("پاسخی از کارت‌خوان دریافت نشد. @10000")}));

    refuse = true;
    storePending({payment("c", QTime(9, 0), false)});
    terminal->answers[QStringLiteral("c")] = FakeSmartPosChannel::charged(QStringLiteral("33"));
    // Recovery runs once per host, so a second host in the same container is what makes it run
    // again for the new payment.
    placeHost();
    const QStringList refused = snackBarsUntil(1);
    ASSERT_EQ(refused.size(), 1);
    // Only the beginning and the stay are compared, because the notice goes on after the server's
    // message.
    EXPECT_TRUE(refused[0].startsWith(QStringLiteral("مبلغ از کارت کسر شد اما ثبت آن روی فاکتور "
                                                     "انجام نشد (حساب بسته است)")))
        << refused[0].toStdString();
    EXPECT_TRUE(refused[0].endsWith(QStringLiteral(" @10000")));
}

TEST(TerminalTextScaleTest, OnATerminalEveryTextIsNineTenthsOfItsSizeOnce)
{
    // A program run earlier in this process left its theme's style sheet on the application,
    // and a style sheet's font wins over the fonts this test sets; the test runs without it.
    const QString styleSheet = qApp->styleSheet();
    qApp->setStyleSheet(QString());
    // The guard puts the style sheet back however the test ends, so later tests in the process
    // find the application as it was.
    const auto restore = qScopeGuard([&] { qApp->setStyleSheet(styleSheet); });
    const auto pixels = [](QWidget* widget) { return widget->font().pixelSize(); };
    for (const bool available : {false, true}) {
        // The container is declared before the window, so the window and the widgets in it are
        // destroyed first.
        ProviderContainer container({smartPosAvailableProvider.overrideWithValue(available)});
        // A window around the root, as the program's window is around its screens.
        QWidget window;
        // Sizes are given in pixels and chosen so that nine tenths are whole numbers: 20 gives 18,
        // 30 gives 27 and 40 gives 36.
        QFont twenty = window.font();
        twenty.setPixelSize(20);
        window.setFont(twenty);
        auto* root = new QWidget(&window);
        auto* inherits = new QLabel(QStringLiteral("متن"), root);
        auto* own = new QLabel(QStringLiteral("عنوان"), root);
        QFont thirty = own->font();
        thirty.setPixelSize(30);
        own->setFont(thirty);
        auto* scale = new TerminalTextScale(container, root);
        // The window lies outside the root, so it is covered by a call of its own. The dialog
        // label below hangs on the window and not on the root, and so checks this part.
        scale->cover(&window);
        auto* dialog = new QLabel(QStringLiteral("پنجره"), &window);
        window.show();
        processEvents();
        auto* later = new QLabel(QStringLiteral("بعدی"), root);
        QFont forty = later->font();
        forty.setPixelSize(40);
        later->setFont(forty);
        // Qt keeps a child added to a visible parent hidden until it is shown, so the call is
        // needed for the label to take part at all.
        later->show();
        processEvents();

        const std::string name = available ? "terminal" : "desktop";
        EXPECT_EQ(scale->isActive(), available) << name;
        EXPECT_EQ(pixels(&window), available ? 18 : 20) << name;
        // The root takes its font from the window, which is already at 18. Scaling it once more
        // would give about 16.
        EXPECT_EQ(pixels(root), available ? 18 : 20)
            << name << ": inherited, not made smaller twice";
        EXPECT_EQ(pixels(inherits), available ? 18 : 20) << name;
        EXPECT_EQ(pixels(dialog), available ? 18 : 20) << name;
        EXPECT_EQ(pixels(own), available ? 27 : 30) << name;
        EXPECT_EQ(pixels(later), available ? 36 : 40) << name << ": made after it started";
        // Hiding and showing sends the label another show event. If that scaled it again, 27 would
        // become about 24.
        own->hide();
        own->show();
        processEvents();
        EXPECT_EQ(pixels(own), available ? 27 : 30) << name << ": once";
    }
}

} // namespace
} // namespace orvane::banners_test
