// The portal card of a party over a scripted general API: each state it shows and its lines, the
// failed load with its retry, the actions with their messages and busy flag, the shares and their
// fallback to the clipboard, the revoke behind its dialog, and the connection block below.

#include "features/portal/party_connection_block.h"
#include "features/portal/party_portal_card.h"
#include "features/portal/portal_card_fixture.h"
#include "formatting/jalali_format.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <chrono>

namespace orvane::testing {
namespace {

using Card = PartyPortalCard;
using Block = PartyConnectionBlock;

// The 12 in these paths is the id showCard() gives its party. The fixture looks an answer up by
// method and exact path, so a path with another id would get its 404.
const std::string kPortal = "/api/parties/12/portal";
const std::string kInvite = "/api/parties/12/portal/invite";
const std::string kConnection = "/api/parties/12/connection";

// The `data` envelope of an open portal, with `fields` laid over the defaults key by key. So
// `{{"enabled", false}}` closes the portal yet leaves the link and phone in the answer, and a test
// that needs the link gone must set it to null itself.
TestResponse portalAnswer(const Json& fields)
{
    Json portal{
        {"enabled", true}, {"link", "https://portal.example/p/k9"}, {"phone", "09121234567"}};
    if (fields.is_object()) // `{}` arrives as null: nothing to change
        portal.update(fields);
    return TestResponse(200, Json{{"data", portal}}.dump());
}

// An empty object stands for a party that has no connection yet. It has to be written
// Json::object(), because `{}` would become null and send `"data": null`.
TestResponse connectionAnswer(const Json& connection)
{
    return TestResponse(200, Json{{"data", connection}}.dump());
}

class PartyPortalCardTest : public PortalCardFixture
{
protected:
    // Builds a fresh card on a fresh scope, so one test can show several cards in a row and each
    // loads anew. The scripted answers, the server's record of requests, `opened` and `copied` are
    // not reset and carry over from card to card. A `phone` of nullopt makes a party without any
    // phone.
    Card* showCard(const std::optional<QString>& phone = QStringLiteral("0912 123 4567"))
    {
        // The old card goes with its window before makeScope() replaces the container it was built
        // on.
        window.reset();
        processEvents(3);
        makeScope();
        Party party;
        party.id = 12;
        party.name = QStringLiteral("حمید کریمی");
        party.phone = phone;
        auto* card = new Card(*container, party);
        showInWindow(card);
        return card;
    }
    // The first answer is on the card: one of its states is shown.
    bool settled()
    {
        // The loading line being gone is not enough, since a card that has drawn nothing yet would
        // pass too. The wait covers the portal's answer only; the connection block has its own
        // request and must be waited for separately.
        return driveUntil([&] {
            return !shown(Card::kLoadingKey) &&
                   (shown(Card::kEnableKey) || shown(Card::kNeedsMobileKey) ||
                    shown(Card::kInviteKey) || shown(Card::kErrorKey));
        });
    }
};

TEST_F(PartyPortalCardTest, AClosedLinkOffersToEnableOnlyForAMobile)
{
    // With the answers held from before the card is built, the loading state cannot pass before it
    // is read.
    answer("GET", kPortal, portalAnswer({{"enabled", false}, {"link", nullptr}}));
    answer("GET", kConnection, connectionAnswer(Json::object()));
    holdAnswers();
    showCard();
    EXPECT_TRUE(shown(Card::kLoadingKey));
    letAnswersGo();
    ASSERT_TRUE(settled());
    EXPECT_TRUE(shown(Card::kEnableKey));
    EXPECT_FALSE(shown(Card::kNeedsMobileKey));
    // The connection block belongs to an open link only.
    EXPECT_EQ(find(Block::kBlockKey), nullptr);
    // Not just hidden: for a closed link the connection is not even asked for.
    EXPECT_EQ(requestsTo("GET", kConnection), 0);

    // No phone and a landline are treated alike. The portal's answer still carries the mobile
    // 09121234567, so the request for a mobile can only come from the party's own phone. The
    // closed answer set above serves these cards too, as the last one in a queue stays.
    for (const std::optional<QString>& phone :
         {std::optional<QString>(), std::optional<QString>(QStringLiteral("021-88776655"))}) {
        showCard(phone);
        ASSERT_TRUE(settled());
        EXPECT_FALSE(shown(Card::kEnableKey));
        EXPECT_EQ(
            textOf(Card::kNeedsMobileKey),
            QStringLiteral(
                "برای فعال‌سازی، شماره‌ی موبایل این طرف‌حساب را "
                "ثبت کنید."));
        EXPECT_TRUE(shown(Card::kEditPartyKey));
    }
}

// Each case lays its fields over an open portal and names the lines expected. A nullopt line must
// be absent from the card, not merely empty.
TEST_F(PartyPortalCardTest, AnOpenLinkShowsItsLinesAsTheServerReportsThem)
{
    // The expected date goes through formatJalali() as well, so the test checks where the date
    // stands and not how it is written.
    const QDateTime viewed(QDate(2025, 3, 21), QTime(10, 0));
    const QString viewedDate = formatJalali(viewed.date());
    struct Case
    {
        const char* name;
        Json fields;
        QString seen;
        std::optional<QString> lastInvite;
        std::optional<QString> confirmation;
        bool optedOut;
    };
    // A local QDateTime is written without an offset, here 2025-03-21T10:00:00.
    const std::string at = viewed.toString(Qt::ISODate).toStdString();
    // The lines wrap numbers and dates in U+2068 and U+2069, the Unicode isolates that keep them
    // from being reordered within the right-to-left sentence; the comparison is exact, so these
    // invisible characters count. A view count of 0 outweighs a view time, an unknown status such
    // as "bounced" reads as a failed send, and a dispute without a note still ends in its colon
    // and space. The confirmation's balance of 5 appears in no line.
    const std::vector<Case> cases{
        {"never opened, a view time notwithstanding",
         {{"view_count", 0}, {"last_viewed_at", at}},
         QStringLiteral("هنوز باز نشده است."),
         std::nullopt,
         std::nullopt,
         false},
        {"opened, sent by Bale, confirmed",
         {{"view_count", 3},
          {"last_viewed_at", at},
          {"last_invite_status", "sent"},
          {"last_invite_channel", "bale"},
          {"last_invited_at", at},
          {"confirmation", {{"status", "confirmed"}, {"at", at}, {"balance", 5}}}},
         QStringLiteral("دیده شد (\u2068") + QStringLiteral("3\u2069 بار) · آخرین بازدید \u2068") +
             viewedDate + QChar(0x2069),
         QStringLiteral("آخرین ارسال: بله · \u2068") + viewedDate + QChar(0x2069),
         QStringLiteral("مانده را تأیید کرد · \u2068") + viewedDate + QChar(0x2069),
         false},
        {"a send of an unknown status, a dispute without a note, opted out",
         {{"last_invite_status", "bounced"},
          {"confirmation", {{"status", "disputed"}, {"at", at}, {"balance", 5}}},
          {"thank_you_opted_out", true}},
         QStringLiteral("هنوز باز نشده است."),
         QStringLiteral("ارسال انجام نشد."),
         QStringLiteral("مغایرت (\u2068") + viewedDate + QStringLiteral("\u2069): "),
         true},
        {"the day's allowance used up",
         {{"last_invite_status", "daily_limit"}},
         QStringLiteral("هنوز باز نشده است."),
         QStringLiteral("سقف پیام امروز تمام شد."),
         std::nullopt,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answer("GET", kPortal, portalAnswer(c.fields));
        answer("GET", kConnection, connectionAnswer(Json::object()));
        showCard();
        ASSERT_TRUE(settled());
        EXPECT_EQ(textOf(Card::kLinkKey), QStringLiteral("https://portal.example/p/k9"));
        EXPECT_EQ(textOf(Card::kSeenKey), c.seen);
        // Presence is checked in both directions first, because textOf() gives an empty string for
        // a missing line and could not tell it from a blank one.
        EXPECT_EQ(shown(Card::kLastInviteKey), c.lastInvite.has_value());
        if (c.lastInvite)
            EXPECT_EQ(textOf(Card::kLastInviteKey), *c.lastInvite);
        EXPECT_EQ(shown(Card::kConfirmationKey), c.confirmation.has_value());
        if (c.confirmation)
            EXPECT_EQ(textOf(Card::kConfirmationKey), *c.confirmation);
        EXPECT_EQ(shown(Card::kOptedOutKey), c.optedOut);
        // The actions do not depend on the lines above them: even a used up allowance or an opted
        // out customer leaves the invite button in place.
        for (const QString& key : {Card::kCopyKey, Card::kWhatsappKey, Card::kTelegramKey,
                                   Card::kSmsKey, Card::kInviteKey, Card::kMenuKey})
            EXPECT_TRUE(shown(key)) << key.toStdString();
    }
}

// The card's one main action, to enable the link or to send it, is a button of its text's width at
// the card's start, not a pill across the card.
TEST_F(PartyPortalCardTest, ItsMainActionKeepsItsNaturalWidth)
{
    // Only `enabled` differs between the two rounds. The link is in the answer both times, so the
    // flag alone decides which button is shown.
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open ? "open" : "closed");
        answer("GET", kPortal, portalAnswer({{"enabled", open}}));
        answer("GET", kConnection, connectionAnswer(Json::object()));
        Card* card = showCard();
        ASSERT_TRUE(settled());
        auto* button = qobject_cast<QPushButton*>(find(open ? Card::kInviteKey : Card::kEnableKey));
        ASSERT_NE(button, nullptr);
        // Width equal to the size hint shows that the layout did not stretch the button. The bound
        // below adds that the hint itself is modest: in a card of 560 pixels, under 280.
        EXPECT_EQ(button->width(), button->sizeHint().width());
        EXPECT_LT(button->width(), card->width() / 2);
        // Right to left, the start is the right.
        const QPoint end = button->mapTo(card, QPoint(button->width(), 0));
        // The button's right edge is measured in the card's coordinates. In a card of 560 pixels
        // it must lie beyond 500, which leaves room for padding but not for a centred or
        // left-aligned button.
        EXPECT_GT(end.x(), card->width() - 60);
    }
}

// Enabled from the keyboard, the link's card keeps the focus and hands it to sending the link,
// instead of the focus falling to what follows the card (the party's statement).
TEST_F(PartyPortalCardTest, EnabledFromTheKeyboardTheFocusGoesOnToSendingTheLink)
{
    answer("GET", kPortal, portalAnswer({{"enabled", false}}));
    answer("GET", kConnection, connectionAnswer(Json::object()));
    showCard();
    ASSERT_TRUE(settled());
    // A field behind the card gives the focus somewhere else to go. Without it, focus lost by the
    // vanishing enable button would have no rival place to land in.
    auto* after = new QLineEdit(window.get());
    window->layout()->addWidget(after);
    // Qt reports a focus widget only for the active window, so the window must be active before
    // any focus is set or read.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // The POST's answer and every later GET both describe an open link, so a reload after enabling
    // cannot bring the closed state back.
    answer("POST", kPortal, portalAnswer({}));
    answer("GET", kPortal, portalAnswer({}));
    auto* enable = find<QPushButton>(Card::kEnableKey);
    ASSERT_NE(enable, nullptr);
    enable->setFocus(Qt::TabFocusReason);
    // Space presses a focused button, so this takes the keyboard's path with no mouse press that
    // could move the focus.
    QTest::keyClick(enable, Qt::Key_Space);
    ASSERT_TRUE(driveUntil([&] { return shown(Card::kInviteKey); }));
    // The invite button may be visible before the focus has moved to it; these rounds let queued
    // events finish first.
    processEvents(5);
    QWidget* focus = QApplication::focusWidget();
    EXPECT_EQ(focus, find(Card::kInviteKey))
        << "the focus is on " << (focus ? focus->metaObject()->className() : "nothing");
}

TEST_F(PartyPortalCardTest, AFailedLoadOffersARetryAndStaysUntilTheNewAnswer)
{
    // When the failed answer has a message of its own, that message is what the card shows.
    answer("GET", kPortal, TestResponse(503, R"({"message":"سرویس پورتال در دسترس نیست."})"));
    showCard();
    ASSERT_TRUE(driveUntil([&] { return shown(Card::kErrorKey); }));
    EXPECT_EQ(textOf(Card::kErrorKey), QStringLiteral("سرویس پورتال در دسترس نیست."));

    // An answer of another shape has the card's own sentence.
    answer("GET", kPortal, TestResponse(200, R"({"data":{"link":"x"}})"));
    showCard();
    ASSERT_TRUE(driveUntil([&] { return shown(Card::kErrorKey); }));
    EXPECT_EQ(textOf(Card::kErrorKey), Card::kLoadFailedText);

    // `enabled` alone makes a valid answer for a closed portal; link and phone may be left out.
    answer("GET", kPortal, TestResponse(200, Json{{"data", {{"enabled", false}}}}.dump()));
    // Held only now, with the failure already on the card, so that nothing but the retry waits.
    holdAnswers();
    click(Card::kRetryKey);
    // The failure stays in place while the retry runs.
    processEvents(5);
    EXPECT_TRUE(shown(Card::kErrorKey));
    EXPECT_FALSE(shown(Card::kLoadingKey));
    letAnswersGo();
    ASSERT_TRUE(driveUntil([&] { return shown(Card::kEnableKey); }));
}

TEST_F(PartyPortalCardTest, EnableAndInviteSayWhatHappenedAndSendOnceForTwoQuickPresses)
{
    answer("GET", kPortal, portalAnswer({{"enabled", false}}));
    answer("GET", kConnection, connectionAnswer(Json::object()));
    showCard();
    ASSERT_TRUE(settled());
    // From here the portal is open for the POST and for any GET that follows. Changing only one of
    // them would let the two answers contradict each other.
    answer("POST", kPortal, portalAnswer({}));
    answer("GET", kPortal, portalAnswer({}));
    click(Card::kEnableKey);
    ASSERT_TRUE(snackShows(QStringLiteral("پورتال فعال شد. لینک را برای مشتری بفرستید.")))
        << snackText().toStdString();
    ASSERT_TRUE(driveUntil([&] { return shown(Card::kInviteKey); }));
    // The name sent is that of the business the fixture's session works in. The whole body is
    // compared, so an extra field would fail as well.
    for (const TestRequest& request : server.requests())
        if (request.method == "POST" && request.path == kPortal)
            EXPECT_EQ(bodyOf(request), (Json{{"shop_name", "کافه ترنج"}}));
    EXPECT_EQ(requestsTo("POST", kPortal), 1);

    // The server tried and the day's allowance was used up: that is what the user hears.
    answer("POST", kInvite,
           TestResponse(200, Json{{"data",
                                   {{"enabled", true},
                                    {"link", "https://portal.example/p/k9"},
                                    {"last_invite_status", "daily_limit"},
                                    {"last_invite_channel", "sms"}}}}
                                 .dump()));
    // The GET tells of the used up allowance too, so the line on the card is the same whether it
    // comes from the POST or from a reload.
    answer("GET", kPortal, portalAnswer({{"last_invite_status", "daily_limit"}}));
    auto* invite = find<QAbstractButton>(Card::kInviteKey);
    // The held answer keeps the send running, so both presses fall within it and the busy state
    // can be read.
    holdAnswers();
    QTest::mouseClick(invite, Qt::LeftButton);
    processEvents(2);
    EXPECT_FALSE(invite->isEnabled());
    // The menu with the revoke entry is busy as well, so a link cannot be revoked while it is
    // being sent.
    EXPECT_FALSE(find<QToolButton>(Card::kMenuKey)->isEnabled());
    // The second press meets a disabled button. The count of one POST further down shows that it
    // had no effect.
    QTest::mouseClick(invite, Qt::LeftButton);
    processEvents(2);
    letAnswersGo();
    ASSERT_TRUE(snackShows(QStringLiteral("سقف پیام امروز تمام شد."))) << snackText().toStdString();
    EXPECT_EQ(requestsTo("POST", kInvite), 1);
    ASSERT_TRUE(driveUntil(
        [&] { return textOf(Card::kLastInviteKey) == QStringLiteral("سقف پیام امروز تمام شد."); }));
    EXPECT_TRUE(find<QAbstractButton>(Card::kInviteKey)->isEnabled());

    // A refused send passes on the server's message and must also end the busy state, or the user
    // could not try again.
    answer("POST", kInvite, TestResponse(429, R"({"message":"کمی بعد دوباره امتحان کنید."})"));
    click(Card::kInviteKey);
    ASSERT_TRUE(snackShows(QStringLiteral("کمی بعد دوباره امتحان کنید.")))
        << snackText().toStdString();
    EXPECT_TRUE(find<QAbstractButton>(Card::kInviteKey)->isEnabled());
}

TEST_F(PartyPortalCardTest, SharesOpenTheAppsAndFallBackToCopyingTheLinkAlone)
{
    // The phone comes with spaces, while the SMS address must hold it as +989121234567.
    answer("GET", kPortal, portalAnswer({{"phone", "+98 912 123 4567"}}));
    answer("GET", kConnection, connectionAnswer(Json::object()));
    showCard();
    ASSERT_TRUE(settled());
    const QString link = QStringLiteral("https://portal.example/p/k9");
    // The expected text and addresses come from the launcher's own functions, so what is tested is
    // which one each button uses and with which arguments, not their wording.
    const QString message = PortalShareLauncher::message(link, QStringLiteral("کافه ترنج"));

    click(Card::kWhatsappKey);
    click(Card::kTelegramKey);
    click(Card::kSmsKey);
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0], PortalShareLauncher::whatsappUrl(message));
    EXPECT_EQ(opened[1], PortalShareLauncher::telegramUrl(link, message));
    EXPECT_EQ(opened[2], PortalShareLauncher::smsUrl(message, QStringLiteral("+989121234567")));
    // As long as the apps open, the clipboard is left alone.
    EXPECT_TRUE(copied.empty());

    // Copying takes the bare link, without the message that the shares carry.
    click(Card::kCopyKey);
    EXPECT_EQ(copied, std::vector<QString>{link});
    EXPECT_EQ(snackText(), QStringLiteral("لینک کپی شد."));

    // The launcher in the scope reads this flag at each call, so the card already shown now meets
    // apps that do not open.
    appsOpen = false;
    // The earlier copy and its snack bar are cleared away, so what is read next can only come from
    // the failed share.
    copied.clear();
    snackBars->hideCurrent();
    processEvents(3);
    click(Card::kWhatsappKey);
    EXPECT_EQ(copied, std::vector<QString>{link});
    EXPECT_EQ(snackText(),
              QStringLiteral("برنامه باز نشد؛ لینک کپی شد، آن را برای مشتری بفرستید."));
}

TEST_F(PartyPortalCardTest, RevokeAsksFirstAndTheCardClosesAfterIt)
{
    answer("GET", kPortal, portalAnswer({}));
    answer("GET", kConnection, connectionAnswer(Json::object()));
    showCard();
    ASSERT_TRUE(settled());

    // Opens the dialog the way a user reaches it. It is run twice, since a cancelled dialog must
    // be able to open again.
    const auto openRevoke = [&] {
        auto* menuButton = find<QToolButton>(Card::kMenuKey);
        ASSERT_NE(menuButton, nullptr);
        QMenu* menu = menuButton->menu();
        ASSERT_NE(menu, nullptr);
        // Revoking is the menu's only entry, so front() is sure to be it; a new entry needs a
        // change here.
        ASSERT_EQ(menu->actions().size(), 1);
        EXPECT_EQ(menu->actions().front()->text(), Card::kRevokeEntryText);
        // Triggering the action directly spares the test from popping up the menu, which is a
        // window of its own.
        menu->actions().front()->trigger();
        ASSERT_TRUE(driveUntil([&] { return shown(Card::kRevokeDialogKey); }));
    };
    // Cancelling sends nothing.
    openRevoke();
    QWidget* dialog = find(Card::kRevokeDialogKey);
    // The cancel button is picked out by its text, among all the buttons within the dialog.
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
        if (button->text() == QStringLiteral("انصراف"))
            QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(driveUntil([&] { return !shown(Card::kRevokeDialogKey); }));
    EXPECT_EQ(requestsTo("DELETE", kPortal), 0);

    // The answer to the DELETE holds no portal, so the GET is switched to a closed one for the
    // card to load.
    answer("DELETE", kPortal, TestResponse(200, R"({"message":"ok"})"));
    answer("GET", kPortal, portalAnswer({{"enabled", false}}));
    openRevoke();
    click(Card::kRevokeConfirmKey);
    ASSERT_TRUE(driveUntil([&] { return shown(Card::kEnableKey); }));
    EXPECT_EQ(requestsTo("DELETE", kPortal), 1);
    // Success has no snack bar here: the card turning back to its enable button is the sign.
    EXPECT_EQ(snackText(), QString());
}

// Each status decides the block's title, its text and which of two buttons it has: offer when
// nothing is pending or active, end otherwise.
TEST_F(PartyPortalCardTest, TheConnectionBlockFollowsTheConnectionsStatus)
{
    struct Case
    {
        Json connection;
        QString title;
        QString body;
        QString buttonKey;
        QString buttonText;
    };
    const QString general = QStringLiteral("کسب‌وکار متصل");
    // An empty connection, a declined one and an ended one share the general title and the offer
    // button and differ only in the text. For an ended one, only `ended_by` "buyer" says that the
    // customer did it; "seller" and a missing value read the same.
    const std::vector<Case> cases{
        {Json::object(), general,
         QStringLiteral(
             "اگر این مشتری هم در اوروان کسب‌وکار دارد، فاکتورهای فروش شما "
             "مستقیم برای او می‌رسد و دوباره تایپ نمی‌شود."),
         Block::kOfferKey, QStringLiteral("پیشنهاد اتصال")},
        {{{"status", "pending"}},
         QStringLiteral("منتظر تأیید مشتری"),
         QStringLiteral(
             "لینک پورتال را برایش بفرستید. اگر کسب‌وکارش در اوروان است، از "
             "همان‌جا تأیید می‌کند."),
         Block::kEndKey,
         QStringLiteral("لغو پیشنهاد")},
        {{{"status", "active"}},
         QStringLiteral("متصل است"),
         QStringLiteral(
             "فاکتورهای فروش این مشتری مستقیم به «فاکتورهای دریافتی» اوروانی خودش "
             "می‌رود و او بعد از بررسی، فاکتور خریدش را ثبت می‌کند."),
         Block::kEndKey,
         QStringLiteral("قطع اتصال")},
        {{{"status", "declined"}},
         general,
         QStringLiteral(
             "مشتری پیشنهاد قبلی را نپذیرفت. اگر خواستید می‌توانید دوباره "
             "پیشنهاد بدهید."),
         Block::kOfferKey,
         QStringLiteral("پیشنهاد اتصال")},
        {{{"status", "ended"}, {"ended_by", "buyer"}},
         general,
         QStringLiteral("مشتری اتصال را قطع کرد."),
         Block::kOfferKey,
         QStringLiteral("پیشنهاد اتصال")},
        {{{"status", "ended"}, {"ended_by", "seller"}},
         general,
         QStringLiteral("اتصال قطع شده است."),
         Block::kOfferKey,
         QStringLiteral("پیشنهاد اتصال")},
        {{{"status", "ended"}},
         general,
         QStringLiteral("اتصال قطع شده است."),
         Block::kOfferKey,
         QStringLiteral("پیشنهاد اتصال")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.connection.dump());
        answer("GET", kPortal, portalAnswer({}));
        answer("GET", kConnection, connectionAnswer(c.connection));
        showCard();
        // The block is waited for by itself, because its connection is loaded by a request apart
        // from the portal's.
        ASSERT_TRUE(driveUntil([&] { return shown(Block::kBlockKey); }));
        EXPECT_EQ(textOf(Block::kTitleKey), c.title);
        EXPECT_EQ(textOf(Block::kBodyKey), c.body);
        EXPECT_EQ(textOf(c.buttonKey), c.buttonText);
    }

    // A failed load keeps the block hidden.
    answer("GET", kConnection, TestResponse(500, R"({"message":"خطا"})"));
    showCard();
    ASSERT_TRUE(settled());
    // settled() is satisfied by the portal alone, so these rounds let the failed connection answer
    // arrive before the block is declared hidden.
    processEvents(10);
    EXPECT_FALSE(shown(Block::kBlockKey));
    // findChild() also finds widgets that are not visible, unlike find(). So this tells a block
    // that exists in its hidden state from one that was never built.
    EXPECT_NE(window->findChild<QWidget*>(Block::kHiddenKey), nullptr);
}

TEST_F(PartyPortalCardTest, OfferingAndWithdrawingRunThroughTheBlock)
{
    answer("GET", kPortal, portalAnswer({}));
    answer("GET", kConnection, connectionAnswer(Json::object()));
    showCard();
    ASSERT_TRUE(driveUntil([&] { return shown(Block::kOfferKey); }));

    // The offer's answer and the next GET agree on "pending", so a reload keeps the new state.
    answer("POST", kConnection, TestResponse(200, R"({"data":{"status":"pending"}})"));
    answer("GET", kConnection, connectionAnswer({{"status", "pending"}}));
    // The press goes to the button directly and not through click(), so that the same button can
    // be examined while its request is held.
    auto* offer = find<QAbstractButton>(Block::kOfferKey);
    holdAnswers();
    QTest::mouseClick(offer, Qt::LeftButton);
    processEvents(2);
    EXPECT_FALSE(offer->isEnabled());
    letAnswersGo();
    ASSERT_TRUE(driveUntil([&] {
        return snackText() == QStringLiteral("پیشنهاد ثبت شد. لینک پورتال را برای مشتری "
                                             "بفرستید تا تأیید کند.");
    })) << snackText().toStdString();
    ASSERT_TRUE(driveUntil([&] { return shown(Block::kEndKey); }));
    EXPECT_EQ(requestsTo("POST", kConnection), 1);

    // The withdrawal's answer is an empty object, and the GET now reports no connection, which
    // brings the offer button back.
    answer("DELETE", kConnection, TestResponse(200, "{}"));
    answer("GET", kConnection, connectionAnswer(Json::object()));
    click(Block::kEndKey);
    ASSERT_TRUE(driveUntil([&] { return shown(Block::kEndDialogKey); }));
    // The dialog speaks of withdrawing an offer.
    QStringList texts;
    for (QLabel* label : find(Block::kEndDialogKey)->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("لغو پیشنهاد"))) << texts.join(u'|').toStdString();
    click(Block::kEndConfirmKey);
    ASSERT_TRUE(driveUntil([&] { return shown(Block::kOfferKey); }));
    EXPECT_EQ(requestsTo("DELETE", kConnection), 1);
}

} // namespace
} // namespace orvane::testing
