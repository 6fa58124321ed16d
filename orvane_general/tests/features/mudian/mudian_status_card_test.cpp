// The tax-system card of an invoice: which parts it shows for the block's fields and the user's
// right to send, and the send by hand: a success reloads, every failure ends in a message with
// the button usable again, and a double click sends once.

#include "features/mudian/mudian_card_fixture.h"
#include "features/mudian/mudian_status_chip.h"
#include "mudian/mudian_send_controller.h"
#include "widgets/progress_spinner.h"

#include <QPushButton>

#include <optional>
#include <set>

namespace orvane::testing {
namespace {

using MudianCard = MudianStatusCard;
using MudianStatusCardTest = MudianCardFixture;

// The right that the send button needs besides the block's own canSend. Granting an empty set
// instead stands for a user without it.
const QSet<QString> kMudianManage{permissions::kInvoicesManage};

// Fills in just the status and the label and leaves the other fields at their defaults, so each
// test sets by hand what it is about. A test that needs the send button must therefore set canSend
// itself.
MudianInvoiceInfo mudianBlock(const QString& status, const QString& label = {})
{
    MudianInvoiceInfo info;
    info.status = status;
    info.label = label;
    return info;
}

// The tax id is built from the subject, so submissions with different subjects also get different
// tax ids.
MudianHistoryItem mudianSubmission(const QString& subject, const QString& status)
{
    MudianHistoryItem item;
    item.subjectLabel = subject;
    item.status = status;
    item.taxId = QStringLiteral("A") + subject;
    return item;
}

// The answer that counts as a successful send. What matters is the mudian block inside data: a 200
// answer without it is treated as a failure further down.
const QString kMudianSentAnswer =
    QStringLiteral(R"({"data":{"mudian":{"status":"sent","label":"ارسال شده"}}})");

// The parts of the card that can come and go.
const std::vector<QString> kMudianCardParts{MudianCard::kSubjectKey,  MudianCard::kTaxIdRowKey,
                                            MudianCard::kLinkedKey,   MudianCard::kDueKey,
                                            MudianCard::kDaysLeftKey, MudianCard::kIssueKey,
                                            MudianCard::kWarningsKey, MudianCard::kSendKey,
                                            MudianCard::kRulesKey,    MudianCard::kHistoryKey};

// The widget returned by showCard still exists without a block, but it is hidden and has no
// height, so it takes no room on the screen. Its inner card is absent from the widget tree, not
// merely invisible.
TEST_F(MudianStatusCardTest, WithoutABlockThereIsNoCard)
{
    grant(kMudianManage);
    MudianCard* card = showCard(invoiceWith(std::nullopt));
    EXPECT_FALSE(card->isVisible());
    EXPECT_EQ(card->height(), 0);
    EXPECT_EQ(find(MudianCard::kCardKey), nullptr);
}

// Each case lists the exact set of optional parts it expects. A part of kMudianCardParts that is
// not listed must be hidden, so a new optional part has to be added both to that list and to the
// cases that show it.
TEST_F(MudianStatusCardTest, PartsFollowTheBlocksFieldsAndTheRightToSend)
{
    // Shared by the queued and the sent case. The same due time gives a line for "pending" and
    // none for "sent", which shows that the status decides and not just the presence of the field.
    const QDateTime dueAt =
        QDateTime::fromString(QStringLiteral("2025-03-24T20:00:00Z"), Qt::ISODate);
    struct Case
    {
        const char* name;
        MudianInvoiceInfo info;
        bool mayManage;
        // Parts from kMudianCardParts that must be visible; the rest of that list must not be.
        std::set<QString> shown;
        QString sendText{};
        // Left empty when the case expects no days line; the text and the highlight are then not
        // checked.
        QString daysText{};
        bool daysHighlighted = false;
    };
    std::vector<Case> cases;
    {
        MudianInvoiceInfo info = mudianBlock(QStringLiteral("none"), QStringLiteral("ارسال نشده"));
        // A subject is set here on purpose: with status "none" the card must still leave out the
        // line about the latest document.
        info.subjectLabel = QStringLiteral("اصلی");
        info.canSend = true;
        cases.push_back({"nothing sent: no latest document",
                         info,
                         true,
                         {MudianCard::kSendKey, MudianCard::kRulesKey},
                         MudianCard::kSendText});
    }
    {
        MudianInvoiceInfo info =
            mudianBlock(QStringLiteral("pending"), QStringLiteral("در صف ارسال"));
        info.subjectLabel = QStringLiteral("اصلی");
        info.dueAt = dueAt;
        // Two days is the highest count in these cases that is highlighted; the sent case with
        // three days is not. Together they pin the boundary between 2 and 3.
        info.daysLeft = 2;
        info.canSend = true;
        cases.push_back({"queued: the automatic send and two days, highlighted",
                         info,
                         true,
                         {MudianCard::kSubjectKey, MudianCard::kDueKey, MudianCard::kDaysLeftKey,
                          MudianCard::kSendKey, MudianCard::kRulesKey},
                         MudianCard::kSendText,
                         QStringLiteral("2 روز تا پایان مهلت ارسال مانده."),
                         true});
    }
    {
        MudianInvoiceInfo info = mudianBlock(QStringLiteral("sent"), QStringLiteral("ارسال شده"));
        info.subjectLabel = QStringLiteral("اصلی");
        info.taxId = QStringLiteral("A1B2C3D4E5");
        info.dueAt = dueAt;
        info.daysLeft = 3;
        // One past submission is enough for the history part to appear.
        info.history = {mudianSubmission(QStringLiteral("اصلی"), QStringLiteral("sent"))};
        cases.push_back({"sent: no automatic send, three days not highlighted",
                         info,
                         true,
                         {MudianCard::kSubjectKey, MudianCard::kTaxIdRowKey,
                          MudianCard::kDaysLeftKey, MudianCard::kRulesKey, MudianCard::kHistoryKey},
                         {},
                         QStringLiteral("3 روز تا پایان مهلت ارسال مانده."),
                         false});
    }
    {
        MudianInvoiceInfo info = mudianBlock(QStringLiteral("rejected"), QStringLiteral("رد شده"));
        // Zero is a real value, not a missing one: the days line stays, is highlighted, and shows
        // the last-day text in place of a count. No subject is set in this case, so the subject
        // line is absent as well.
        info.daysLeft = 0;
        // Two issues, the second without a hint on how to solve it, must give two tiles.
        info.issues = {
            {QStringLiteral("a"), QStringLiteral("شناسه ندارد"), QStringLiteral("وارد کنید"), true},
            {QStringLiteral("b"), QStringLiteral("نام یکی نیست"), {}, false}};
        info.canSend = true;
        cases.push_back({"rejected on its last day",
                         info,
                         true,
                         {MudianCard::kDaysLeftKey, MudianCard::kIssueKey, MudianCard::kSendKey,
                          MudianCard::kRulesKey},
                         MudianCard::kResendText,
                         MudianCard::kLastDayText,
                         true});
    }
    {
        // Blocked gets the resend wording like rejected, while none and pending get the first-send
        // wording. The wording follows the status, and canSend only decides whether there is a
        // button.
        MudianInvoiceInfo info = mudianBlock(QStringLiteral("blocked"), QStringLiteral("مسدود"));
        info.canSend = true;
        cases.push_back({"blocked and sendable",
                         info,
                         true,
                         {MudianCard::kSendKey, MudianCard::kRulesKey},
                         MudianCard::kResendText});
    }
    {
        MudianInvoiceInfo info =
            mudianBlock(QStringLiteral("confirmed"), QStringLiteral("تأیید شده"));
        info.subjectLabel = QStringLiteral("اصلاحی");
        // An empty string is set, not a missing value, and the tax id row must be hidden all the
        // same.
        info.taxId = QString();
        // Days are given, yet a confirmed invoice shows no days line, so the status outweighs the
        // field here too.
        info.daysLeft = 5;
        info.warnings = {{QStringLiteral("w"), QStringLiteral("هشدار"), {}, false}};
        info.linkedInvoiceId = 7;
        cases.push_back({"confirmed return: no days, an empty tax id, warnings, its original",
                         info,
                         true,
                         {MudianCard::kSubjectKey, MudianCard::kLinkedKey, MudianCard::kWarningsKey,
                          MudianCard::kRulesKey}});
    }
    {
        // The block allows the send and only the user's right is missing, so the absent button can
        // be put down to the permission alone. The label is left out as well, and the chip is
        // expected to carry an empty one.
        MudianInvoiceInfo info = mudianBlock(QStringLiteral("pending"));
        info.canSend = true;
        cases.push_back({"sendable, but the user may not manage invoices",
                         info,
                         false,
                         {MudianCard::kRulesKey}});
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The right is set before the card is shown, and set anew for each case, so the grant of
        // one case does not leak into the next.
        grant(c.mayManage ? kMudianManage : QSet<QString>{});
        showCard(invoiceWith(c.info));
        ASSERT_TRUE(shown(MudianCard::kCardKey));
        // Checks both directions at once: count is 1 for a listed key and 0 for another, so a
        // missing part and a surplus part both fail, with the key in the message.
        for (const QString& key : kMudianCardParts)
            EXPECT_EQ(shown(key), c.shown.count(key) == 1) << key.toStdString();
        const auto* chip = find<MudianStatusChip>(MudianCard::kStatusChipKey);
        ASSERT_NE(chip, nullptr);
        EXPECT_EQ(chip->status(), c.info.status);
        EXPECT_EQ(chip->label(), c.info.label);
        if (c.shown.count(MudianCard::kSendKey)) {
            EXPECT_EQ(find<QPushButton>(MudianCard::kSendKey)->text(), c.sendText);
            EXPECT_TRUE(find<QPushButton>(MudianCard::kSendKey)->isEnabled());
        }
        if (!c.daysText.isEmpty()) {
            const auto* days = find<MudianInfoLine>(MudianCard::kDaysLeftKey);
            EXPECT_EQ(days->text(), c.daysText);
            EXPECT_EQ(days->highlighted(), c.daysHighlighted);
        }
        // All issue tiles share one object name, so finding a single one would not notice a lost
        // issue; the tiles are counted instead. The rejected case must give 2.
        if (c.shown.count(MudianCard::kIssueKey))
            EXPECT_EQ(int(window->findChildren<IssueTile*>(MudianCard::kIssueKey).size()),
                      int(c.info.issues.size()));
        if (c.shown.count(MudianCard::kSubjectKey))
            EXPECT_EQ(find<QLabel>(MudianCard::kSubjectKey)->text(),
                      QStringLiteral("آخرین سند: ") + *c.info.subjectLabel);
        if (c.shown.count(MudianCard::kTaxIdRowKey))
            EXPECT_EQ(find<QLabel>(TaxId::kTaxIdKey)->text(), *c.info.taxId);
        // The title carries the number of warnings, here 1, and the part starts closed so that
        // warnings do not push the rest of the card down.
        if (c.shown.count(MudianCard::kWarningsKey)) {
            auto* warnings = find<MudianExpandable>(MudianCard::kWarningsKey);
            EXPECT_EQ(warnings->title(), QStringLiteral("1 هشدار از سازمان"));
            EXPECT_FALSE(warnings->isExpanded());
        }
    }
}

TEST_F(MudianStatusCardTest, HistoryIsCollapsedAndListsTheLastSubmissionFirst)
{
    grant(kMudianManage);
    MudianInvoiceInfo info = mudianBlock(QStringLiteral("confirmed"), QStringLiteral("تأیید شده"));
    // Given oldest first. The card must list them the other way round, so the "sent" one, last
    // here, comes out on top.
    info.history = {mudianSubmission(QStringLiteral("اصلی"), QStringLiteral("rejected")),
                    mudianSubmission(QStringLiteral("اصلاحی"), QStringLiteral("confirmed")),
                    mudianSubmission(QStringLiteral("ابطالی"), QStringLiteral("sent"))};
    // The error belongs to the oldest submission. Its line serves as a probe for the content:
    // hidden while the part is closed, visible once it is open.
    info.history[0].errors = {{QStringLiteral("x"), QStringLiteral("شناسه ندارد"), {}, true}};
    showCard(invoiceWith(info));

    auto* history = find<MudianExpandable>(MudianCard::kHistoryKey);
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->title(), QStringLiteral("سوابق ارسال (3)"));
    EXPECT_FALSE(history->isExpanded());
    EXPECT_FALSE(shown(QStringLiteral("mudian-history-error")));
    // The header is a button with its own name, derived from the key of the expandable part, and
    // it is the header that takes the click.
    QTest::mouseClick(find<QAbstractButton>(MudianExpandable::headerKey(MudianCard::kHistoryKey)),
                      Qt::LeftButton);
    processEvents();
    EXPECT_TRUE(history->isExpanded());
    QStringList order;
    // findChildren walks the widget tree, so this compares the order in which the tiles stand
    // there and not their positions on the screen.
    for (const HistoryTile* tile : history->findChildren<HistoryTile*>()) {
        EXPECT_TRUE(tile->isVisible());
        order << tile->item().subjectLabel;
    }
    EXPECT_EQ(order, (QStringList{QStringLiteral("ابطالی"), QStringLiteral("اصلاحی"),
                                  QStringLiteral("اصلی")}));
    EXPECT_TRUE(shown(QStringLiteral("mudian-history-error")));
}

TEST_F(MudianStatusCardTest, ASendGoesOnceHoweverOftenItIsPressedThenReloads)
{
    grant(kMudianManage);
    MudianInvoiceInfo info = mudianBlock(QStringLiteral("pending"), QStringLiteral("در صف ارسال"));
    info.canSend = true;
    showCard(invoiceWith(info));
    answerWith(TestResponse(200, kMudianSentAnswer.toStdString()));
    // Keeps the queued answer back, so the request stays under way while the test looks at the
    // card in its busy state.
    holdAnswers();

    auto* send = find<QPushButton>(MudianCard::kSendKey);
    // A double click holds two presses and the next line adds a third, all before the event loop
    // is driven for the answer. Only the first may start a send.
    QTest::mouseDClick(send, Qt::LeftButton);
    QTest::mouseClick(send, Qt::LeftButton);
    ASSERT_TRUE(driveUntil([&] { return sendRequests() == 1; }));
    // Some more turns of the loop with the answer still held: the button must stay disabled, the
    // spinner visible and the reload uncalled.
    processEvents(10);
    EXPECT_FALSE(send->isEnabled());
    EXPECT_TRUE(shown(MudianCard::kSendSpinnerKey));
    EXPECT_EQ(reloads, 0);

    letAnswersGo();
    ASSERT_TRUE(driveUntil([&] { return reloads == 1; }));
    // Leaves time after the first reload for a second request or a second reload to turn up;
    // without it the two counts below could pass too early.
    processEvents(5);
    EXPECT_EQ(sendRequests(), 1);
    EXPECT_EQ(reloads, 1);
    EXPECT_TRUE(send->isEnabled());
    EXPECT_FALSE(shown(MudianCard::kSendSpinnerKey));
    // A success is silent: the reload is the only feedback.
    EXPECT_TRUE(snackText().isEmpty());
}

TEST_F(MudianStatusCardTest, EveryFailedSendEndsInAMessageAndTheButtonWorksAgain)
{
    struct Case
    {
        const char* name;
        TestResponse answer;
        QString message;
    };
    // The first answer carries both a general message and a field error, and the field error must
    // win. The two answers with status 200 lack a usable block, so they end in the general
    // unexpected-error text.
    const std::vector<Case> cases{
        {"the server's field error",
         TestResponse(
             422, R"({"message":"کلی","errors":{"invoice":["این فاکتور قبلاً ارسال شده است."]}})"),
         QStringLiteral("این فاکتور قبلاً ارسال شده است.")},
        {"the server's message", TestResponse(500, R"({"message":"خطای داخلی سرور."})"),
         QStringLiteral("خطای داخلی سرور.")},
        {"an answer without the block", TestResponse(200, R"({"data":{}})"),
         QStringLiteral(
             "خطای غیرمنتظره‌ای رخ داد. لطفاً دوباره تلاش کنید.")},
        {"an answer that is not JSON", TestResponse(200, "<html>", "text/html"),
         QStringLiteral(
             "خطای غیرمنتظره‌ای رخ داد. لطفاً دوباره تلاش کنید.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grant(kMudianManage);
        MudianInvoiceInfo info = mudianBlock(QStringLiteral("rejected"), QStringLiteral("رد شده"));
        info.canSend = true;
        showCard(invoiceWith(info));
        // The request count runs on through all cases, so each one measures from its own start.
        // The reload count is set back by hand at the end of the loop.
        const int before = sendRequests();
        // Two answers are queued in the order of the presses: the failure for the first, a success
        // for the second.
        answerWith(c.answer);
        answerWith(TestResponse(200, kMudianSentAnswer.toStdString()));

        auto* send = find<QPushButton>(MudianCard::kSendKey);
        QTest::mouseClick(send, Qt::LeftButton);
        ASSERT_TRUE(driveUntil([&] { return !snackText().isEmpty(); }));
        EXPECT_EQ(snackText(), c.message);
        EXPECT_TRUE(send->isEnabled());
        EXPECT_FALSE(shown(MudianCard::kSendSpinnerKey));
        EXPECT_EQ(send->text(), MudianCard::kResendText) << "the card stays as it was";
        EXPECT_EQ(reloads, 0);

        // The button is usable again: the next press goes through.
        QTest::mouseClick(send, Qt::LeftButton);
        ASSERT_TRUE(driveUntil([&] { return reloads == 1; }));
        // Exactly two more than at the start: the failed send was not retried by itself, and the
        // second press sent once.
        EXPECT_EQ(sendRequests(), before + 2);
        reloads = 0;
    }
}

TEST_F(MudianStatusCardTest, ASendWithNoServerEndsInTheConnectionMessage)
{
    // Its address refuses connections, so the send fails without any HTTP answer. That must give
    // the connection message, not the unexpected-error one.
    RefusingPort nobody;
    // The container is replaced before the card is shown, so that the card works with this
    // address. The permission comes from the overridden preferences here, not from grant.
    container = std::make_unique<ProviderContainer>(localScopeOverrides(
        nobody.baseUrl(), {userPreferencesControllerProvider.overrideWith(
                               [] { return std::make_shared<GrantedPreferences>(kMudianManage); }),
                           authControllerProvider.overrideWith(
                               [] { return std::make_shared<WorkingInOneBusiness>(); })}));
    MudianInvoiceInfo info = mudianBlock(QStringLiteral("pending"));
    info.canSend = true;
    showCard(invoiceWith(info));
    QTest::mouseClick(find<QPushButton>(MudianCard::kSendKey), Qt::LeftButton);
    ASSERT_TRUE(driveUntil([&] { return !snackText().isEmpty(); }));
    EXPECT_EQ(
        snackText(),
        QStringLiteral("اتصال به سرور برقرار نشد. اینترنت را بررسی کنید و دوباره تلاش کنید."));
    EXPECT_TRUE(find<QPushButton>(MudianCard::kSendKey)->isEnabled());
    EXPECT_EQ(reloads, 0);
}

TEST_F(MudianStatusCardTest, AReturnLeadsToItsOriginal)
{
    grant(kMudianManage);
    MudianInvoiceInfo info = mudianBlock(QStringLiteral("pending"));
    info.linkedInvoiceId = 7;
    showCard(invoiceWith(info));
    EXPECT_EQ(find<QPushButton>(MudianCard::kOpenOriginalKey)->text(),
              MudianCard::kOpenOriginalText);
    // Taken before the click, so that the same router can be watched while the page changes.
    Router& router = *container->read(routerProvider);
    QTest::mouseClick(find<QPushButton>(MudianCard::kOpenOriginalKey), Qt::LeftButton);
    ASSERT_TRUE(driveUntil([&] { return router.location() == QStringLiteral("/invoices/7"); }));
    EXPECT_TRUE(router.canPop()) << "opened on top of the current screen";
}

TEST_F(MudianStatusCardTest, TheTaxIdIsCopied)
{
    grant(kMudianManage);
    MudianInvoiceInfo info = mudianBlock(QStringLiteral("confirmed"), QStringLiteral("تأیید شده"));
    info.taxId = QStringLiteral("A11GHR04D7C0000012345");
    showCard(invoiceWith(info));
    // Emptied first, so that text left over from before cannot make the comparison pass.
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(find<QAbstractButton>(TaxId::kCopyKey), Qt::LeftButton);
    processEvents();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), *info.taxId);
    EXPECT_EQ(snackText(), MudianCard::kCopiedText);
}

} // namespace
} // namespace orvane::testing
