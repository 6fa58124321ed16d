/*
 * Runs the overview page against a fake server. A test queues an answer, shows the page, waits
 * until its read has ended and then checks the widgets, the roles of the list's model or the
 * requests the server recorded. The answer has to be queued before the page is shown, because the
 * page starts reading by itself. The tests cover the status counts, the attention tiles, the empty
 * state, failed reads with their retry, and the send-all button while its request is still open.
 */
#include "api/connection_status.h"
#include "features/mudian/mudian_attention_rows.h"
#include "features/mudian/mudian_overview_page.h"
#include "features/mudian/mudian_status_chip.h"
#include "mudian/mudian_settings_controller.h"
#include "mudian_card_fixture.h"
#include "widgets/empty_state_view.h"
#include "widgets/error_state_view.h"
#include "widgets/paged_list_view.h"
#include "widgets/theme_application.h"

#include <QPushButton>

namespace orvane::testing {
namespace {

class MudianOverviewPageTest : public MudianCardFixture
{
protected:
    // A test that shows several pages in a row calls grant({}) again before each one.
    MudianOverviewPageTest() { grant({}); }

    MudianOverviewPage* open(const Json& data)
    {
        // The payload is wrapped in "data", so open(Json::object()) answers with {"data":{}}.
        answerWith(TestResponse(200, Json{{"data", data}}.dump()));
        return openPage();
    }
    MudianOverviewPage* openPage()
    {
        auto* page = showPage(new MudianOverviewPage(*container));
        // Either outcome ends the wait: the list after a good read, the error view after a failed
        // one. Without the second half the failure cases would wait for a list that does not come.
        EXPECT_TRUE(driveUntil(
            [&] { return find(MudianOverviewPage::kListKey) || find<ErrorStateView>(QString()); }));
        processEvents(3);
        return page;
    }
    // Counts over everything the server has recorded, so a second send in the same test is
    // expected to give 2, not 1.
    int sendAllRequests() const
    {
        int count = 0;
        for (const TestRequest& request : server.requests())
            count += request.path == "/api/mudian/send-all";
        return count;
    }
};

TEST_F(MudianOverviewPageTest, AlwaysTheFiveStatusesInOrderWithZeroForMissingOnes)
{
    // Covers three odd inputs at once: "archived" is not one of the five statuses, "sent",
    // "rejected" and "blocked" are missing and must read 0, and 3.0 must be shown as 3.
    open(Json{{"counts", {{"archived", 9}, {"confirmed", 12}, {"pending", 3.0}}}});
    QWidget* counts = find(Counts::kKey);
    ASSERT_NE(counts, nullptr);
    const QList<MudianStatusChip*> chips = counts->findChildren<MudianStatusChip*>();
    const std::vector<std::pair<QString, QString>> expected{
        {QStringLiteral("pending"), QStringLiteral("در صف: 3")},
        {QStringLiteral("sent"), QStringLiteral("منتظر نتیجه: 0")},
        {QStringLiteral("confirmed"), QStringLiteral("ثبت‌شده: 12")},
        {QStringLiteral("rejected"), QStringLiteral("ردشده: 0")},
        {QStringLiteral("blocked"), QStringLiteral("نیازمند اصلاح: 0")},
    };
    // Has to stop the test on a mismatch, since the loop below indexes the chips by the expected
    // size.
    ASSERT_EQ(chips.size(), qsizetype(expected.size())) << "a sixth status is not shown";
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(chips[i]->status(), expected[i].first);
        EXPECT_EQ(chips[i]->label(), expected[i].second);
    }
}

TEST_F(MudianOverviewPageTest, AttentionTilesTellTheInvoiceTheProblemAndTheDaysLeft)
{
    // The number is 1000 plus the id, so a title (1002) can't be mistaken for a key or a route
    // (2). Fields in extra are added, and would overwrite the ones set here.
    const auto item = [](qint64 id, Json extra) {
        Json json{{"invoice_id", id},
                  {"number", 1000 + id},
                  {"date", "2025-04-01"},
                  {"status", "rejected"}};
        json.update(extra);
        return json;
    };
    open(Json{{"items", Json::array({item(1, {{"party_name", "کافه"},
                                              {"days_left", 3},
                                              {"message", "شناسه ندارد"},
                                              {"fix", ""}}),
                                     item(2, {{"days_left", 2}, {"fix", "شناسه را وارد کن"}}),
                                     item(3, {{"days_left", 0}})})}});
    // Puts the urgent limit between 3 and 2 days: 3 is not urgent, 2 and 0 are. Zero days has its
    // own last-day text instead of a number.
    const struct
    {
        qint64 id;
        QString title;
        std::optional<QString> days;
        bool urgent;
    } cases[] = {
        {1, QStringLiteral("فاکتور 1001 — کافه"), QStringLiteral("3 روز تا پایان مهلت"), false},
        {2, QStringLiteral("فاکتور 1002"), QStringLiteral("2 روز تا پایان مهلت"), true},
        {3, QStringLiteral("فاکتور 1003"), AttentionRowDelegate::kLastDayText, true},
    };
    auto* list = find<PagedListView>(MudianOverviewPage::kAttentionKey);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->model()->rowCount(), 3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Rows are looked up by the invoice's id, so this loop does not check their order.
        const QModelIndex row = list->indexOfKey(AttentionRowDelegate::key(c.id));
        ASSERT_TRUE(row.isValid());
        EXPECT_EQ(row.data(AttentionRowDelegate::kTitleRole).toString(), c.title);
        EXPECT_EQ(row.data(AttentionRowDelegate::kDaysRole).toString(), *c.days);
        EXPECT_TRUE(row.data(PagedListView::kPartKeysRole)
                        .toStringList()
                        .contains(AttentionRowDelegate::kDaysKey));
        EXPECT_EQ(row.data(AttentionRowDelegate::kUrgentRole).toBool(), c.urgent);
        EXPECT_EQ(row.data(AttentionRowDelegate::kMessageRole).toString(),
                  c.id == 1 ? QStringLiteral("شناسه ندارد") : QString());
        // Invoice 1 has an empty fix and invoice 3 has none; both must give an empty string,
        // without the leading question that invoice 2 gets.
        EXPECT_EQ(row.data(AttentionRowDelegate::kFixRole).toString(),
                  c.id == 2 ? QStringLiteral("چه کار کنم؟ شناسه را وارد کن") : QString())
            << "an empty fix is not shown";
    }
    // The cards are as tall as their lines, and the page scrolls them.
    const auto height = [&](qint64 id) {
        return list->visualRect(list->indexOfKey(AttentionRowDelegate::key(id))).height();
    };
    // Invoice 3 has only a title and its days, so it is the shortest card and the measure for the
    // other two.
    EXPECT_GT(height(1), height(3)) << "a message and the days under the title";
    EXPECT_GT(height(2), height(3)) << "a fix and the days under the title";
    const QModelIndex last = list->model()->index(2, 0);
    // QRect::bottom() is top + height - 1, hence the + 1: a last row from 200 to 299 needs a list
    // 300 high. Equality means the list is exactly as tall as its rows and has nothing left to
    // scroll itself.
    EXPECT_EQ(list->height(), list->visualRect(last).bottom() + 1);

    // Enter on the keyboard's card opens its invoice.
    list->setFocus(Qt::TabFocusReason);
    // Return acts on the current row, so it is set before the key is sent. The route then carries
    // the id 2, not the number 1002.
    list->setCurrentIndex(list->indexOfKey(AttentionRowDelegate::key(2)));
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(driveUntil([&] {
        return container->read(routerProvider)->location() == QStringLiteral("/invoices/2");
    }));
}

TEST_F(MudianOverviewPageTest, NoItemsSayAllIsInOrder)
{
    // Data without an items field counts as an empty list, not as a malformed answer.
    open(Json::object());
    auto* empty = find<EmptyStateView>(QString());
    ASSERT_NE(empty, nullptr);
    auto* message = empty->findChild<QLabel*>(EmptyStateView::kMessageObjectName);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), MudianOverviewPage::kAllClearText);
}

TEST_F(MudianOverviewPageTest, AFailedReadEndsInItsMessageWithARetry)
{
    // A refusal shows the server's own message. A 200 answer of the wrong shape shows the page's
    // fixed text, even if just one item lacks a field or one count is a string.
    const struct
    {
        const char* name;
        TestResponse answer;
        QString message;
    } cases[] = {
        {"refused", TestResponse(403, R"({"message":"دسترسی ندارید."})"),
         QStringLiteral("دسترسی ندارید.")},
        {"an item without its date", TestResponse(200, R"({"data":{"items":[{"invoice_id":1}]}})"),
         MudianOverviewPage::kUnexpectedText},
        {"counts that are no numbers", TestResponse(200, R"({"data":{"counts":{"sent":"2"}}})"),
         MudianOverviewPage::kUnexpectedText},
    };
    for (const auto& c : cases) {
        grant({});
        answerWith(c.answer);
        openPage();
        auto* error = find<ErrorStateView>(QString());
        ASSERT_NE(error, nullptr) << c.name;
        EXPECT_EQ(error->findChild<QLabel*>(ErrorStateView::kMessageObjectName)->text(), c.message)
            << c.name;
    }
    // The retry runs on the page left open by the last case, and its good answer must be queued
    // before the click.
    answerWith(TestResponse(200, R"({"data":{}})"));
    find<QAbstractButton>(ErrorStateView::kRetryObjectName)->click();
    EXPECT_TRUE(driveUntil([&] { return find(Counts::kKey) != nullptr; }))
        << "the retry reads again";
}

TEST_F(MudianOverviewPageTest, SendAllSendsOnceAndTellsHowItWent)
{
    open(Json::object());
    // Held only after open() has returned, or the page's first read would be held back too. While
    // the answer waits, the disabled button can be observed.
    holdAnswers();
    answerWith(TestResponse(202, R"({"message":"۴ فاکتور در صف ارسال قرار گرفت."})"));
    auto* button = find<QPushButton>(MudianOverviewPage::kSendAllKey);
    ASSERT_NE(button, nullptr);
    button->click();
    button->click();
    ASSERT_TRUE(driveUntil([&] { return sendAllRequests() == 1; }));
    EXPECT_FALSE(button->isEnabled());
    letAnswersGo();
    ASSERT_TRUE(driveUntil([&] { return button->isEnabled(); }));
    EXPECT_EQ(snackText(), QStringLiteral("۴ فاکتور در صف ارسال قرار گرفت."));
    // Checked again after the answer, when a request from the second click would have had time to
    // arrive.
    EXPECT_EQ(sendAllRequests(), 1);

    // Hides the first message so that the check below can't read it again.
    snackBars->hideCurrent();
    answerWith(TestResponse(200, "not json"));
    button->click();
    // Both conditions are needed: the count alone is met while the answer is still under way, and
    // the button alone could be enabled from before the send.
    ASSERT_TRUE(driveUntil([&] { return sendAllRequests() == 2 && button->isEnabled(); }));
    processEvents(3);
    EXPECT_EQ(snackText(), genericFallbackText()) << "an unreadable answer still says so";
}

} // namespace
} // namespace orvane::testing
