// The bulk invitation page over a scripted general API: the list with its boxes and limits, the
// filter, further pages, and the priced preview that alone lets the send go.

#include "features/portal/bulk_invite_page.h"
#include "features/portal/bulk_invite_rows.h"
#include "features/portal/portal_card_fixture.h"

#include "support/list_rows.h"
#include "widgets/error_state_view.h"
#include "widgets/focus_ring.h"

#include <QCheckBox>

#include <optional>
#include <set>

namespace orvane::testing {
namespace {

using InvitePage = BulkInvitePage;

const std::string kParties = "/api/parties";
const std::string kInvitations = "/api/party-portal/invitations";

// Parties `from`..`to`; those in `landlines` have no mobile.
TestResponse partiesAnswer(qint64 from, qint64 to, int page, int lastPage,
                           std::set<qint64> landlines = {})
{
    // A `from` above `to` skips the loop and gives an empty list, as in `partiesAnswer(1, 0, 1,
    // 1)`.
    Json data = Json::array();
    for (qint64 id = from; id <= to; ++id)
        data.push_back({{"id", id},
                        {"type", "customer"},
                        {"name", "مشتری " + std::to_string(id)},
                        {"is_active", true},
                        {"phone", landlines.contains(id) ? "021-88776655" : "09121234567"},
                        {"outstanding_balance", 10000 * id}});
    return TestResponse(
        200,
        Json{{"data", data}, {"meta", {{"current_page", page}, {"last_page", lastPage}}}}.dump());
}

// Serves for both the preview and the send, which differ in `queued`. The cost is 1,250 for each
// eligible party, so 2 eligible and 1 without a mobile give 3 requested and a cost of 2,500.
TestResponse summaryAnswer(int eligible, int noMobile, int queued = 0)
{
    return TestResponse(200, Json{{"data",
                                   {{"requested", eligible + noMobile},
                                    {"eligible", eligible},
                                    {"skipped", {{"no_mobile", noMobile}}},
                                    {"estimated_cost_toman", eligible * 1250},
                                    {"queued", queued}}}}
                                 .dump());
}

// Reads the boxes through the model roles of the shown rows, since the rows are painted and have
// no check box widgets to ask.
class BulkInvitePageTest : public PortalCardFixture
{
protected:
    // The first list answer must be scripted before this is called. The tests read rows straight
    // afterwards, so the filter's appearance serves as the sign that the first page is in.
    void showPage()
    {
        makeScope();
        showInWindow(new InvitePage(*container), 720, 900);
        ASSERT_TRUE(driveUntil([&] { return shown(InvitePage::kFilterKey); }));
    }
    // The row's box as it is painted: ticked, and whether it can change.
    struct Box
    {
        bool ticked = false;
        bool open = false;
    };
    // Empty when the row is not shown, which keeps a missing row apart from an unticked one.
    std::optional<Box> box(qint64 id) const
    {
        const ShownRow row = shownRow(InvitePage::partyKey(id));
        if (!row)
            return std::nullopt;
        return Box{row.index.data(BulkInviteRows::kTickedRole).toBool(),
                   row.index.data(BulkInviteRows::kTickableRole).toBool()};
    }
    // False for a missing row too, so a negative check needs other proof that the row is there,
    // such as `box(id)`.
    bool ticked(qint64 id) const { return box(id) && box(id)->ticked; }
    bool open(qint64 id) const { return box(id) && box(id)->open; }
    bool rowShown(qint64 id) const { return bool(shownRow(InvitePage::partyKey(id))); }
    QString subtitleOf(qint64 id) const
    {
        const ShownRow row = shownRow(InvitePage::partyKey(id));
        return row ? row.index.data(BulkInviteRows::kSubtitleRole).toString() : QString();
    }
    // The widgets under `root`, but for the focus ring, which comes and goes with the focus.
    static qsizetype widgetsOf(QWidget* root)
    {
        qsizetype count = 0;
        for (QWidget* widget : root->findChildren<QWidget*>())
            count += qobject_cast<FocusRing*>(widget) == nullptr;
        return count;
    }
    // Toggles: a second call on the same party takes the tick off again.
    void tick(qint64 id)
    {
        ASSERT_TRUE(clickShownRow(InvitePage::partyKey(id))) << id;
        processEvents(1);
    }
};

// Of 150 parties only number 3 lacks a mobile, leaving 149 reachable. Select all stops at 100 of
// them: 1, 2 and 4 to 101.
TEST_F(BulkInvitePageTest, BoxesOpenOnlyForMobilesAndSelectAllTakesTheFirstHundred)
{
    answer("GET", kParties, partiesAnswer(1, 150, 1, 1, {3}));
    showPage();
    EXPECT_TRUE(rowShown(150));
    EXPECT_EQ(subtitleOf(3), QStringLiteral("بدون شماره‌ی موبایل معتبر"));
    ASSERT_TRUE(box(3));
    EXPECT_FALSE(open(3));
    // A click on a closed box ticks nothing.
    tick(3);
    EXPECT_FALSE(ticked(3));
    EXPECT_EQ(textOf(InvitePage::kSelectAllKey),
              QStringLiteral("انتخاب همه‌ی دارای موبایل (149 نفر)"));
    // Without a pick there is no send button at all.
    EXPECT_FALSE(shown(InvitePage::kSendKey));

    find<QCheckBox>(InvitePage::kSelectAllKey)->click();
    processEvents(2);
    // Shows as checked although 49 reachable parties stay unticked: the hundred is as much as it
    // can take.
    EXPECT_TRUE(find<QCheckBox>(InvitePage::kSelectAllKey)->isChecked());
    EXPECT_TRUE(ticked(101)); // 3 is skipped: the hundredth reachable is 101
    EXPECT_FALSE(ticked(102));
    EXPECT_EQ(textOf(InvitePage::kSendKey), QStringLiteral("ارسال لینک به 100 نفر"));
    // Party 5 was ticked by select all, so this unticks it and leaves 99, which also clears the
    // select-all box.
    tick(5);
    EXPECT_FALSE(find<QCheckBox>(InvitePage::kSelectAllKey)->isChecked());
    EXPECT_EQ(textOf(InvitePage::kSendKey), QStringLiteral("ارسال لینک به 99 نفر"));
}

// On a wide window the send button keeps its natural width at the bar's end; on a narrow one it
// spans the bar.
TEST_F(BulkInvitePageTest, TheSendButtonKeepsItsNaturalWidthOnAWideWindow)
{
    answer("GET", kParties, partiesAnswer(1, 3, 1, 1));
    // Done by hand rather than through `showPage`, which fixes the window at 720 by 900.
    makeScope();
    showInWindow(new InvitePage(*container), 1280, 720);
    ASSERT_TRUE(driveUntil([&] { return shown(InvitePage::kFilterKey); }));
    tick(1);
    auto* send = find<QAbstractButton>(InvitePage::kSendKey);
    ASSERT_NE(send, nullptr);
    ASSERT_TRUE(send->isVisible());
    EXPECT_EQ(send->width(), send->sizeHint().width());
    // Right to left: at the left end of the list's centred column, not at the window's edge.
    const int left = send->mapTo(window.get(), QPoint(0, 0)).x();
    EXPECT_LT(left, 1280 / 2);
    // With the check above, this puts the button's left edge from 280 up to but not including 640.
    EXPECT_GE(left, (1280 - 720) / 2);

    window->resize(500, 720);
    processEvents(3);
    // The button must be wider than 464 of the window's 500 pixels.
    EXPECT_GT(send->width(), 500 - 2 * 16 - 4);
}

// The limit counts picks over all loaded pages: 120 from the first and 80 from the second make
// 200.
TEST_F(BulkInvitePageTest, AfterTwoHundredPicksOnlyPickedBoxesStayOpen)
{
    answer("GET", kParties, partiesAnswer(1, 120, 1, 2));
    answer("GET", kParties, partiesAnswer(121, 240, 2, 2), false);
    showPage();
    for (qint64 id = 1; id <= 120; ++id)
        tick(id);
    click(InvitePage::kLoadMoreKey);
    ASSERT_TRUE(driveUntil([&] { return rowShown(240); }));
    // The picks of the first page stay.
    EXPECT_TRUE(ticked(1));
    for (qint64 id = 121; id <= 200; ++id)
        tick(id);
    EXPECT_EQ(textOf(InvitePage::kSendKey), QStringLiteral("ارسال لینک به 200 نفر"));
    // At the limit an unpicked box closes, while a picked one stays open so that it can be given
    // up.
    EXPECT_FALSE(open(201));
    EXPECT_FALSE(open(240));
    EXPECT_TRUE(open(200));
    // Drops to 199 picks, which opens the remaining boxes again.
    tick(200);
    EXPECT_TRUE(open(201));
}

// Pressing send first posts a dry run for the preview; the invitations themselves go out with a
// second post after the confirmation.
TEST_F(BulkInvitePageTest, ThePreviewShowsTheServersCountsAndOnlyItsYesSends)
{
    answer("GET", kParties, partiesAnswer(1, 4, 1, 1));
    showPage();
    tick(1);
    tick(2);

    // Nobody eligible: the send action cannot be pressed, and dismissing sends nothing.
    answer("POST", kInvitations, summaryAnswer(0, 0));
    click(InvitePage::kSendKey);
    ASSERT_TRUE(driveUntil([&] { return shown(InvitePage::kPreviewKey); }));
    EXPECT_FALSE(find<QAbstractButton>(InvitePage::kConfirmKey)->isEnabled());
    QStringList lines;
    for (QLabel* label : find(InvitePage::kPreviewKey)->findChildren<QLabel*>())
        lines << label->text();
    // With nobody skipped, the line about skipped parties is left out rather than shown with a
    // zero.
    EXPECT_FALSE(lines.join(u'|').contains(QStringLiteral("رد می‌شوند")));
    QTest::keyClick(find(InvitePage::kPreviewKey), Qt::Key_Escape);
    ASSERT_TRUE(driveUntil([&] { return !shown(InvitePage::kPreviewKey); }));
    // The button is usable again only once the dismissed preview has been dealt with, so the test
    // waits for that before pressing it anew.
    ASSERT_TRUE(
        driveUntil([&] { return find<QAbstractButton>(InvitePage::kSendKey)->isEnabled(); }));
    // This is the dry run; the dismissal added no request and, as the next check shows, kept both
    // picks.
    EXPECT_EQ(requestsTo("POST", kInvitations), 1);
    EXPECT_EQ(textOf(InvitePage::kSendKey), QStringLiteral("ارسال لینک به 2 نفر"));

    // Two answers in order: the preview's, then the send's with 2 queued.
    answer("POST", kInvitations, summaryAnswer(2, 1));
    answer("POST", kInvitations, summaryAnswer(2, 1, 2), false);
    click(InvitePage::kSendKey);
    ASSERT_TRUE(driveUntil([&] { return shown(InvitePage::kPreviewKey); }));
    // Checks the wording on the static function with the same figures as the scripted summary, not
    // on the open dialog's labels.
    EXPECT_EQ(
        InvitePage::previewLines(
            BulkInviteSummary{.eligible = 2, .noMobile = 1, .estimatedCostToman = 2500}),
        (QStringList{
            QStringLiteral("پیام به 2 نفر فرستاده می‌شود."),
            QStringLiteral("1 نفر رد می‌شوند (بدون موبایل معتبر یا "
                           "غیرفعال)."),
            QStringLiteral(
                "هزینه‌ی تقریبی: 2,500 تومان از سهمیه‌ی پیام "
                "شما.")}));
    click(InvitePage::kConfirmKey);
    ASSERT_TRUE(driveUntil([&] {
        return snackText() == QStringLiteral("2 پیام در صف ارسال قرار گرفت.");
    })) << snackText().toStdString();
    // The dismissed preview, the second preview and the send.
    EXPECT_EQ(requestsTo("POST", kInvitations), 3);
    // The last request must be the send itself, with the dry run off and the same two parties as
    // were ticked.
    EXPECT_EQ(bodyOf(server.requests().back())["dry_run"], false);
    EXPECT_EQ(bodyOf(server.requests().back())["party_ids"], Json({1, 2}));
}

// Changing the filter drops the picks made under the previous one and loads the list again, each
// time with the answer scripted just before the click.
TEST_F(BulkInvitePageTest, TheFilterStartsAfreshAndAFailedPageOffersARetry)
{
    answer("GET", kParties, partiesAnswer(1, 3, 1, 1));
    showPage();
    tick(2);
    answer("GET", kParties, partiesAnswer(1, 0, 1, 1));
    click(InvitePage::kEveryoneKey);
    ASSERT_TRUE(driveUntil([&] { return shown(InvitePage::kEmptyKey); }));
    // Party 2 was ticked before the change, so a hidden send button shows that the pick is gone.
    EXPECT_FALSE(shown(InvitePage::kSendKey));
    EXPECT_FALSE(shown(InvitePage::kSelectAllKey));

    answer("GET", kParties,
           TestResponse(500, R"({"message":"فهرست طرف‌حساب‌ها نیامد."})"));
    click(InvitePage::kDebtorsKey);
    ASSERT_TRUE(driveUntil([&] { return shown(ErrorStateView::kRetryObjectName); }));
    answer("GET", kParties, partiesAnswer(1, 2, 1, 1));
    click(ErrorStateView::kRetryObjectName);
    ASSERT_TRUE(driveUntil([&] { return rowShown(2); }));
}

// The rows are painted, not built: paging through more parties makes no widget, and the keyboard
// ticks and unticks a box from the rows.
TEST_F(BulkInvitePageTest, FurtherPagesBuildNoWidgetsAndTheKeyboardTicksBoxes)
{
    answer("GET", kParties, partiesAnswer(1, 20, 1, 3, {2}));
    answer("GET", kParties, partiesAnswer(21, 40, 2, 3), false);
    answer("GET", kParties, partiesAnswer(41, 60, 3, 3), false);
    showPage();
    // Counted with the first page already in place, so the comparison covers just what the two
    // further pages add.
    const qsizetype widgets = widgetsOf(window.get());
    click(InvitePage::kLoadMoreKey);
    ASSERT_TRUE(driveUntil([&] { return rowShown(40); }));
    click(InvitePage::kLoadMoreKey);
    ASSERT_TRUE(driveUntil([&] { return rowShown(60); }));
    EXPECT_FALSE(shown(InvitePage::kLoadMoreKey));
    // Hidden children are counted as well, so the vanished load-more button does not alter the
    // number.
    EXPECT_EQ(widgetsOf(window.get()), widgets);

    auto* list = find<PagedListView>(InvitePage::kListKey);
    ASSERT_NE(list, nullptr);
    list->setFocus(Qt::TabFocusReason);
    processEvents(1);
    // Down past the closed box of the second party, Space and Enter on the third.
    QTest::keyClick(list, Qt::Key_Down);
    // One press reaches the second row, so the focus started on the first. A closed box does not
    // keep its row from being current.
    EXPECT_EQ(list->currentIndex().data(PagedListView::kKeyRole), InvitePage::partyKey(2));
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_FALSE(ticked(2));
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Space);
    processEvents(1);
    EXPECT_TRUE(ticked(3));
    EXPECT_EQ(textOf(InvitePage::kSendKey), QStringLiteral("ارسال لینک به 1 نفر"));
    // Enter toggles like Space: it takes off the tick that Space has just set, and with no pick
    // left the send button goes.
    QTest::keyClick(list, Qt::Key_Return);
    processEvents(1);
    EXPECT_FALSE(ticked(3));
    EXPECT_FALSE(shown(InvitePage::kSendKey));
}

} // namespace
} // namespace orvane::testing
