// The update action on its own: the link handed to the opener, the snack bar when it cannot be
// opened, and nothing at all once the asking screen is gone.

#include "features/version/apply_update.h"
#include "links/links_providers.h"
#include "support/banner_fixture.h"

#include <QElapsedTimer>
#include <QLabel>

#include <chrono>
#include <stdexcept>

namespace orvane::banners_test {
namespace {

using namespace std::chrono_literals;

// Runs the update action without the page or dialog that normally starts it. The first test passes
// addresses to openLinkWithFeedback() and reads two results: what reached the link opener,
// recorded in `opened`, and the text of the snack bar. finish() drives the event loop until such a
// task ends, so both can be read right after it. The second test goes through applyUpdate(), which
// first asks the hub for the address, and deletes the asking widget while that request is under
// way.
class ApplyUpdateActionTest : public BannerFixture
{
protected:
    // Runs `task` to its end.
    static void finish(QCoro::Task<> task)
    {
        bool done = false;
        // The wrapper sets the flag only after the inner task returns normally. A task that throws
        // leaves it unset and the wait fails, so the "opener fails" case also proves that the
        // exception does not escape openLinkWithFeedback().
        auto run = [](QCoro::Task<> inner, bool* flag) -> QCoro::Task<> {
            co_await std::move(inner);
            *flag = true;
        };
        auto outer = run(std::move(task), &done);
        ASSERT_TRUE(driveUntil([&] { return done; }));
    }
};

TEST_F(ApplyUpdateActionTest, OpensTheLinkOrSaysItCouldNot)
{
    const QString link = QStringLiteral("https://dl.orvane.example/general/setup-1.4.0.exe");
    enum class Opener { opens, refuses, throws };
    const struct
    {
        const char* name;
        std::optional<QString> address;
        Opener opener;
        bool inWindow; // the asking widget sits under the window's snack-bar host
        // Counts calls to the opener, whatever came of them: a refusal or an exception is still 1,
        // while a missing or non-https address is 0 because the opener must not be reached.
        int opens;
        bool snackBar;
    } cases[] = {
        {"opened", link, Opener::opens, true, 1, false},
        {"refused by the opener", link, Opener::refuses, true, 1, true},
        {"the opener fails", link, Opener::throws, true, 1, true},
        {"no address", std::nullopt, Opener::opens, true, 0, true},
        {"no snack-bar host to tell", link, Opener::refuses, false, 1, false},
        {"a download link that is not https",
         QStringLiteral("http://dl.orvane.example/general/setup-1.4.0.exe"), Opener::opens, true, 0,
         true},
        {"a download link of another scheme", QStringLiteral("file:///C:/setup.exe"), Opener::opens,
         true, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        opened.clear();
        openerAnswers = c.opener == Opener::opens;
        std::vector<Override> extra;
        if (c.opener == Opener::throws)
            extra.push_back(linkOpenerProvider.overrideWithValue(
                LinkOpener([this](const QString& address, bool same) -> bool {
                    // The call is recorded before the throw, so this case counts one opening like
                    // the others.
                    opened.emplace_back(address, same);
                    throw std::runtime_error("no browser");
                })));
        makeContainer(std::move(extra));
        auto* asking = new QLabel;
        // Owns the label only when it is not placed in the window; a placed one is deleted by hand
        // at the end of the round.
        std::unique_ptr<QLabel> loose(c.inWindow ? nullptr : asking);
        if (c.inWindow)
            place(asking);

        finish(openLinkWithFeedback(asking, *container, c.address));
        // Stops on a wrong count, since front() below needs an entry.
        ASSERT_EQ(int(opened.size()), c.opens);
        if (c.opens)
            EXPECT_EQ(opened.front(), std::make_pair(link, true));
        EXPECT_EQ(snackText(), c.snackBar ? downloadLinkFailedText() : QString());

        // Takes the snack bar down so that the next case does not read this one's text.
        host.hideCurrent();
        if (c.inWindow)
            delete asking;
        settle();
    }
}

TEST_F(ApplyUpdateActionTest, NothingOpensOnceTheAskingScreenIsGone)
{
    // The hub's list answers only after the screen that asked was closed.
    server.enqueue(testing::TestResponse(
        200, R"({"platforms":{"windows":{"download_url":"https://x.example/a.exe"}}})",
        "application/json", {}, 300ms));
    makeContainer();
    auto* asking = new QLabel;
    place(asking);
    auto update = applyUpdate(asking, *container);
    // Deleting the label only after the request has reached the server puts the closing in the
    // middle of the wait for the answer.
    ASSERT_TRUE(driveUntil([&] { return server.requestCount() >= 1; }));
    delete asking;

    // There is no event to wait for when nothing should happen, so time has to pass: 800 ms leaves
    // 500 ms after the reply, which is delayed by 300 ms.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 800)
        processEvents();
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(snackText(), QString());
}

} // namespace
} // namespace orvane::banners_test
