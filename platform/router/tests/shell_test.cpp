/*
 * Checks routes wrapped in a shell, whose Frame stays in place while the page inside it changes.
 * The fixture's shell holds "/home" and the two invoice routes, while "/login" and "/my-accounts"
 * lie outside. The router's view is a stack that shows either the frame or an unframed page, and
 * the navigator inside the frame shows the shell's pages. The framesBuilt counter and a frame's
 * told list reveal whether it was kept, rebuilt or told of a change, and framesErrors decides
 * whether the error screen gets a frame.
 */
#include "platform/router/tests/router_test_support.h"
#include "platform/testing/sync_await.h"

#include <QStackedWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace orvane::router_test {
namespace {

// A frame around the shell's pages that records the locations it is told.
class Frame : public QWidget
{
public:
    // Adding the navigator to the layout makes it a child of the frame, so it is destroyed with
    // it. The first location is recorded here because building a frame does not also call the
    // shell's update.
    Frame(QWidget* navigator, const RouteState& state) : navigator(navigator)
    {
        setObjectName("frame");
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(navigator);
        told << state.location;
    }
    QWidget* navigator;
    QStringList told;
};

class ShellTest : public ::testing::Test
{
protected:
    ShellTest() : router(config())
    {
        router.view()->resize(400, 300);
        router.view()->show();
    }

    RouterConfig config()
    {
        ShellRoute shell;
        shell.build = [this](QWidget* navigator, const RouteState& state) {
            ++framesBuilt;
            return new Frame(navigator, state);
        };
        shell.update = [](QWidget* frame, const RouteState& state) {
            // The cast relies on build returning a Frame and nothing else.
            static_cast<Frame*>(frame)->told << state.location;
        };
        shell.routes = {builds.page("/home"), builds.page("/invoices"),
                        builds.page("/invoices/:id")};
        // Reads framesErrors at each call, so a test can switch it after the router is built.
        shell.framesErrors = [this](const RouteState& state) {
            errorsAsked << state.location;
            return framesErrors;
        };
        RouterConfig config;
        config.routes = {builds.page("/login"), shell, builds.page("/my-accounts")};
        return config;
    }

    // Searches the whole widget tree by object name; null when the view holds no frame.
    Frame* frame() const { return router.view()->findChild<Frame*>("frame"); }
    // What the outer stack has in front: the frame for a page in the shell, otherwise the page
    // itself. Relies on view() being a QStackedWidget.
    QWidget* shown() const { return static_cast<QStackedWidget*>(router.view())->currentWidget(); }

    Builds builds;
    int framesBuilt = 0;
    bool framesErrors = false;
    QStringList errorsAsked;
    Router router;
};

TEST_F(ShellTest, PagesOutsideTheShellHaveNoFrame)
{
    router.go("/login");
    EXPECT_EQ(framesBuilt, 0);
    EXPECT_EQ(shown(), router.currentPage());
}

// A page is made inside the stack that shows it, the router's own or the shell's navigator, and is
// never moved there: under a style sheet each move restyles every widget of the page again.
TEST_F(ShellTest, PagesAreMadeInTheStackThatShowsThem)
{
    // An ASSERT inside a lambda leaves only the lambda, so the steps after a failed check still
    // run.
    const auto expectMadeIn = [&](QWidget* stack) {
        ProbePage* page = probe(router.currentPage());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->madeIn, stack) << qPrintable(page->built.location);
        EXPECT_EQ(page->parentWidget(), stack);
        // The parent alone would not reveal a page that was moved away and back; the count of
        // ParentChange events does.
        EXPECT_EQ(page->moves, 0);
    };
    router.go("/login");
    expectMadeIn(router.view());
    router.go("/home");
    ASSERT_NE(frame(), nullptr);
    expectMadeIn(frame()->navigator);
    auto invoice = router.push("/invoices/4");
    expectMadeIn(frame()->navigator);
    // The shell still lies beneath in the stack, yet an outside page is made in the router's own
    // view.
    auto accounts = router.push("/my-accounts");
    expectMadeIn(router.view());
}

TEST_F(ShellTest, TheFrameIsKeptWhileLocationsStayInTheShell)
{
    router.go("/home");
    QPointer<Frame> first = frame();
    ASSERT_TRUE(first);
    EXPECT_EQ(shown(), first.data());
    EXPECT_TRUE(first->navigator->isAncestorOf(router.currentPage()));
    EXPECT_TRUE(router.currentPage()->isVisible());

    router.go("/invoices?type=sales");
    auto pushed = router.push("/invoices/4");
    router.pop();
    router.replace("/invoices/5");

    EXPECT_EQ(framesBuilt, 1);
    EXPECT_EQ(frame(), first.data());
    // The pop tells the frame the location it returns to, hence "/invoices?type=sales" twice. The
    // first entry comes from the constructor, the other four from update.
    EXPECT_EQ(first->told, (QStringList{"/home", "/invoices?type=sales", "/invoices/4",
                                        "/invoices?type=sales", "/invoices/5"}));
    EXPECT_TRUE(first->navigator->isAncestorOf(router.currentPage()));
}

TEST_F(ShellTest, AnOutsidePagePushedFromTheShellCoversIt)
{
    router.go("/home");
    QPointer<Frame> shell = frame();
    QPointer<QWidget> home = router.currentPage();
    auto pushed = router.push("/my-accounts");

    EXPECT_EQ(shown(), router.currentPage());
    EXPECT_FALSE(shell->isAncestorOf(router.currentPage()));
    EXPECT_TRUE(shell->isHidden());
    // The shell is covered, not left: frame and page survive the flush, so the pop shows them
    // again with framesBuilt still at 1.
    flushDeletes();
    ASSERT_TRUE(shell && home);

    router.pop();
    EXPECT_EQ(shown(), shell.data());
    EXPECT_EQ(router.currentPage(), home.data());
    EXPECT_TRUE(home->isVisible());
    EXPECT_EQ(framesBuilt, 1);
}

TEST_F(ShellTest, LeavingTheShellDestroysTheFrameAndComingBackMakesANewOne)
{
    router.go("/home");
    QPointer<Frame> first = frame();
    auto pushed = router.push("/invoices/1");
    QPointer<QWidget> invoice = router.currentPage();

    router.go("/login");
    flushDeletes();
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(invoice.isNull());
    EXPECT_EQ(testing::syncAwait(std::move(pushed)), std::nullopt);

    router.go("/invoices");
    EXPECT_EQ(framesBuilt, 2);
    ASSERT_NE(frame(), nullptr);
    // Only its own first location: nothing carries over from the destroyed frame.
    EXPECT_EQ(frame()->told, QStringList{"/invoices"});
}

TEST_F(ShellTest, ReplacingTheLastShellPageByAnOutsidePageEndsTheShell)
{
    router.go("/login");
    auto pushed = router.push("/home");
    QPointer<Frame> shell = frame();
    ASSERT_TRUE(shell);
    // The shell has one page, on top of the outside "/login". Replacing it leaves no entry that
    // needs the frame, so the frame goes although the stack keeps its depth.
    router.replace("/my-accounts");
    flushDeletes();
    EXPECT_TRUE(shell.isNull());
    EXPECT_EQ(router.stack(), (QStringList{"/login", "/my-accounts"}));
}

TEST_F(ShellTest, AnUnknownLocationShowsTheErrorScreenOutsideTheShell)
{
    router.go("/home");
    QPointer<Frame> shell = frame();
    // The address begins like an invoice, but no pattern takes its three segments. With
    // framesErrors false, the error screen covers the frame as an outside page would.
    auto pushed = router.push("/invoices/1/nowhere");
    EXPECT_EQ(router.currentPage()->objectName(), "router-error-screen");
    EXPECT_EQ(shown(), router.currentPage());
    router.pop();
    EXPECT_EQ(shown(), shell.data());
}

TEST_F(ShellTest, AShellThatFramesErrorsKeepsItsNavigationAroundTheErrorScreen)
{
    framesErrors = true;
    router.go("/home");
    QPointer<Frame> shell = frame();
    ASSERT_TRUE(shell);

    router.go("/purchases");
    EXPECT_EQ(router.currentPage()->objectName(), "router-error-screen");
    EXPECT_EQ(shown(), shell.data());
    EXPECT_TRUE(shell->navigator->isAncestorOf(router.currentPage()));
    EXPECT_TRUE(router.currentPage()->isVisible());
    auto pushed = router.push("/invoices/1/nowhere");
    EXPECT_TRUE(shell->navigator->isAncestorOf(router.currentPage()));
    router.pop();
    router.go("/invoices");

    EXPECT_EQ(framesBuilt, 1);
    EXPECT_EQ(shell->told, (QStringList{"/home", "/purchases", "/invoices/1/nowhere", "/purchases",
                                        "/invoices"}));
    // Two questions for three showings: popping back to "/purchases" tells the frame its location
    // again but does not ask the shell again.
    EXPECT_EQ(errorsAsked, (QStringList{"/purchases", "/invoices/1/nowhere"}));
}

TEST_F(ShellTest, TheErrorScreenGetsAFrameOfItsOwnOnlyWhenTheShellTakesIt)
{
    for (const bool frames : {false, true}) {
        SCOPED_TRACE(frames);
        framesErrors = frames;
        // Leaves the shell first, so each pass reaches the error screen with no framed page on the
        // stack, and the router has to make a frame or do without.
        router.go("/login");
        router.go("/nowhere");
        EXPECT_EQ(router.currentPage()->objectName(), "router-error-screen");
        EXPECT_EQ(frame() != nullptr && frame()->isVisible(), frames);
        EXPECT_EQ(shown() == router.currentPage(), !frames);
    }
    // Only the pass with framesErrors true builds a frame.
    EXPECT_EQ(framesBuilt, 1);
}

} // namespace
} // namespace orvane::router_test
