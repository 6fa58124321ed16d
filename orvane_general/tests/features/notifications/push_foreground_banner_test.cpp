/*
 * Turns push messages into snack bar descriptions and checks them at two levels. The parameterized
 * test inspects the description itself: whether there is one, its texts, and whether it offers an
 * action for the message's data. The host tests then hand such a description to a real
 * SnackBarHost driven by a fake clock, to see when the bar leaves. In both, a counter records how
 * often the open callback ran.
 */
#include "features/notifications/push_foreground_banner.h"

#include "platform/http/json.h"
#include "platform/testing/sync_await.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace orvane {
namespace {

using namespace std::chrono_literals;

// One message and what must come of it. A missing title or body is nullopt; banner and action say
// whether a banner and its button are expected.
struct BannerCase
{
    const char* name;
    std::optional<QString> title;
    std::optional<QString> body;
    Json data;
    bool banner;
    bool action;
};

class PushForegroundBannerTest : public ::testing::TestWithParam<BannerCase>
{
};

TEST_P(PushForegroundBannerTest, ShowsTitleAboveBodyAndOffersToOpenWhatItNames)
{
    const BannerCase& c = GetParam();
    int opened = 0;
    const auto bar =
        buildPushForegroundBanner(PushMessage{c.title, c.body, c.data}, [&] { ++opened; });
    // Messages without any text must give no banner, even when their data names something to open.
    // Nothing is left to check for them.
    ASSERT_EQ(bar.has_value(), c.banner);
    if (!bar)
        return;

    EXPECT_TRUE(bar->floating);
    // The duration is six seconds with or without an action; that a banner with an action outlasts
    // it is up to the host.
    EXPECT_EQ(bar->duration, 6s);
    ASSERT_EQ(bar->action.has_value(), c.action);
    if (c.action) {
        EXPECT_EQ(bar->action->label, QStringLiteral("مشاهده"));
        bar->action->onPressed();
        EXPECT_EQ(opened, 1);
    }

    ASSERT_TRUE(bar->content);
    // The content is a factory, and the widget it makes has no owner here, so the test takes it
    // over and frees it.
    std::unique_ptr<QWidget> content(bar->content());
    auto* title = content->findChild<QLabel*>(QStringLiteral("push-banner-title"));
    auto* body = content->findChild<QLabel*>(QStringLiteral("push-banner-body"));
    // A label exists exactly when its text does; a missing text leaves no empty label behind.
    ASSERT_EQ(title != nullptr, c.title.has_value());
    ASSERT_EQ(body != nullptr, c.body.has_value());
    if (title) {
        EXPECT_EQ(title->text(), *c.title);
        EXPECT_EQ(title->font().weight(), QFont::Bold);
        // Text from a message must be shown literally, never read as markup.
        EXPECT_EQ(title->textFormat(), Qt::PlainText);
    }
    if (body) {
        EXPECT_EQ(body->text(), *c.body);
        EXPECT_LT(body->font().weight(), QFont::Bold);
    }
    if (title && body) {
        EXPECT_LT(content->layout()->indexOf(title), content->layout()->indexOf(body));
    }
}

const QString kTitle = QStringLiteral("یادآوری سررسید چک");
const QString kBody = QStringLiteral("چک شماره ۱۲ فردا سررسید می‌شود.");

// A cheque id is accepted as the text "42" and as the number 42. An unusable id such as "x" gives
// no action by itself, but the type "announcement" still does.
INSTANTIATE_TEST_SUITE_P(
    Messages, PushForegroundBannerTest,
    ::testing::Values(
        BannerCase{"noTextNoBanner", std::nullopt, std::nullopt, Json{{"cheque_id", "42"}}, false,
                   false},
        BannerCase{"announcementWithoutTextNoBanner", std::nullopt, std::nullopt,
                   Json{{"type", "announcement"}}, false, false},
        BannerCase{"chequeIdAsText", kTitle, kBody, Json{{"cheque_id", "42"}}, true, true},
        BannerCase{"chequeIdAsNumberTitleOnly", kTitle, std::nullopt, Json{{"cheque_id", 42}}, true,
                   true},
        BannerCase{"announcementBodyOnly", std::nullopt, kBody, Json{{"type", "announcement"}},
                   true, true},
        BannerCase{"badChequeIdButAnnouncement", kTitle, kBody,
                   Json{{"cheque_id", "x"}, {"type", "announcement"}}, true, true},
        BannerCase{"digestHasNoAction", kTitle, kBody, Json{{"type", "overdue_digest"}}, true,
                   false},
        BannerCase{"badChequeIdHasNoAction", kTitle, kBody, Json{{"cheque_id", "x"}}, true, false},
        BannerCase{"noDataHasNoAction", kTitle, kBody, Json::object(), true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The banner as the host shows it: one that can open something waits for the user.
class PushBannerOnHostTest : public ::testing::Test
{
protected:
    PushBannerOnHostTest()
    {
        window.resize(800, 600);
        window.show();
    }

    // A failed ASSERT leaves just this helper and not the calling test, so the tests check the
    // host's current bar themselves before using it.
    void show(Json data)
    {
        auto bar = buildPushForegroundBanner(PushMessage{kTitle, kBody, std::move(data)},
                                             [this] { ++opened; });
        ASSERT_TRUE(bar);
        host->show(std::move(*bar));
    }

    FakeClock clock;
    QWidget window;
    // Declared after the clock and the window because it is built from both.
    SnackBarHost* host = new SnackBarHost(&window, clock);
    int opened = 0;
};

TEST_F(PushBannerOnHostTest, ADigestGoesAfterSixSeconds)
{
    show(Json{{"type", "overdue_digest"}});
    ASSERT_NE(host->current(), nullptr);
    EXPECT_NE(host->current()->findChild<QLabel*>(QStringLiteral("push-banner-title")), nullptr);
    // One millisecond before the end the bar is still there; the next one completes 6000 ms and
    // removes it.
    clock.advance(5999ms);
    EXPECT_NE(host->current(), nullptr);
    clock.advance(1ms);
    EXPECT_EQ(host->current(), nullptr);
}

TEST_F(PushBannerOnHostTest, AChequeStaysUntilOpened)
{
    show(Json{{"cheque_id", 7}});
    // An hour is far beyond the six seconds in the description, so the bar is waiting for the
    // user. Pressing its action both calls back and closes it.
    clock.advance(1h);
    ASSERT_NE(host->current(), nullptr);
    QTest::mouseClick(host->current()->findChild<QPushButton*>(QStringLiteral("snack-bar-action")),
                      Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(host->current(), nullptr);
}

} // namespace
} // namespace orvane
