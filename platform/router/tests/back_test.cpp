/*
 * Checks how a page is left: by maybePop, pop and goBack, and by Esc, Alt+Left and the mouse Back
 * button sent to a shown window. Each routing fixture builds its Router from its own config(); the
 * ones that send input put router.view() into an active window, because keys go to the widget with
 * the focus. A guard's answer comes through a Gate: a test starts a back action, looks at the
 * stack while the guard is undecided, then releases the gate with true or false. Flags read by the
 * redirect lambdas change where a location leads between navigations.
 */
#include "platform/router/error_screen.h"
#include "platform/router/tests/router_test_support.h"
#include "platform/testing/sync_await.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextLayout>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <utility>
#include <vector>

namespace orvane::router_test {
namespace {

// Starts each test with /form on top of /list, so exactly one pop can succeed before a single page
// is left.
class BackTest : public ::testing::Test
{
protected:
    // config() runs in the initializer list, so it may only use members declared before router.
    BackTest() : router(config())
    {
        router.go("/list");
        auto pushed = router.push("/form");
    }

    RouterConfig config()
    {
        RouterConfig config;
        config.routes = {builds.page("/list"), builds.page("/form"), builds.page("/other")};
        return config;
    }

    // A guard that lets the test decide, counting how often it is asked.
    std::shared_ptr<Gate> guardTop()
    {
        auto gate = std::make_shared<Gate>();
        // The lambda holds its own reference to the gate, so the gate lives as long as the guard
        // even where a test drops the returned pointer.
        setPopGuard(router.currentPage(), [this, gate]() -> QCoro::Task<bool> {
            // Counted when the guard is called, not when it decides, so a test can read it while
            // the gate is still closed.
            ++asked;
            return decide(gate);
        });
        return gate;
    }

    // Must stay above router: members are constructed in declaration order, and config() uses
    // builds while router is being constructed.
    Builds builds;
    int asked = 0;
    Router router;
};

TEST_F(BackTest, WithoutAGuardABackActionPops)
{
    EXPECT_TRUE(testing::syncAwait(router.maybePop()));
    EXPECT_EQ(router.stack(), QStringList{"/list"});
    // Only /list is left now. The refusal is reported as false and the last page stays, so the
    // stack never becomes empty here.
    EXPECT_FALSE(testing::syncAwait(router.maybePop()));
    EXPECT_EQ(router.stack(), QStringList{"/list"});
}

TEST_F(BackTest, AGuardHoldsOrReleasesThePage)
{
    // The order matters: false leaves /form in place for the second pass, while true pops it. With
    // true first, the next guard would sit on /list, which has nothing below it.
    for (const bool release : {false, true}) {
        SCOPED_TRACE(release);
        // In the second pass this sets a guard on a page that already has one. The total of 2
        // below shows that the new guard takes the old one's place: if both were asked, the count
        // would be 3.
        const auto gate = guardTop();
        auto back = router.maybePop();
        EXPECT_EQ(router.stack(), (QStringList{"/list", "/form"})); // still deciding
        gate->release(release);
        // The result of maybePop follows the guard's answer: false with two pages left, then true
        // with one.
        EXPECT_EQ(testing::syncAwait(std::move(back)), release);
        EXPECT_EQ(router.stack().size(), release ? 1 : 2);
    }
    EXPECT_EQ(asked, 2);
}

TEST_F(BackTest, ABackActionWhileTheGuardDecidesIsIgnored)
{
    const auto gate = guardTop();
    auto first = router.maybePop();
    auto second = router.maybePop();
    // Awaited before the gate is released, so the second action has to finish by itself. If it
    // queued behind the first one, this wait could not end with the answer it needs.
    EXPECT_FALSE(testing::syncAwait(std::move(second)));
    EXPECT_EQ(asked, 1);
    gate->release(true);
    EXPECT_TRUE(testing::syncAwait(std::move(first)));
    EXPECT_EQ(router.stack(), QStringList{"/list"});
}

TEST_F(BackTest, AGuardThatAllowsAfterThePageIsGonePopsNothing)
{
    const auto gate = guardTop();
    auto back = router.maybePop();
    // The push covers /form while its guard is still deciding, so the later "yes" is about a page
    // that is no longer on top.
    auto other = router.push("/other");
    gate->release(true);
    // Popping now would take /other, which the guard was never asked about. The late answer is
    // therefore dropped, and the caller gets false although the guard said true.
    EXPECT_FALSE(testing::syncAwait(std::move(back)));
    EXPECT_EQ(router.stack(), (QStringList{"/list", "/form", "/other"}));
}

TEST_F(BackTest, AGuardThatThrowsHoldsThePage)
{
    setPopGuard(router.currentPage(), []() -> QCoro::Task<bool> {
        throw std::runtime_error("dialog failed");
        // Never reached, but its co_return makes the lambda a coroutine. The exception then
        // travels inside the task to whoever awaits it, instead of leaving the call to the guard
        // directly.
        co_return true;
    });
    // A failing guard counts as a refusal: the exception does not reach the caller of maybePop,
    // and the page stays with whatever the user has entered.
    EXPECT_FALSE(testing::syncAwait(router.maybePop()));
    EXPECT_EQ(router.stack().size(), 2);
}

TEST_F(BackTest, PopIsNotGuardedAndAClearedGuardNoLongerHolds)
{
    const auto gate = guardTop();
    clearPopGuard(router.currentPage());
    // The gate is never released, so this wait can only finish if the cleared guard is not asked.
    EXPECT_TRUE(testing::syncAwait(router.maybePop()));
    auto pushed = router.push("/form");
    // The gate is dropped unreleased. pop has to succeed at once without consulting the guard,
    // which the count of 0 below confirms.
    guardTop();
    EXPECT_TRUE(router.pop(QVariant(1)));
    EXPECT_EQ(router.stack(), QStringList{"/list"});
    EXPECT_EQ(asked, 0);
}

// The desktop's back actions, in a shown and active window.
class SystemBackTest : public BackTest
{
protected:
    // The base constructor has already opened /form, so the field is added to that page before the
    // window is shown and becomes visible together with it. The focus is set last, once the window
    // is active, because an inactive window does not receive the keyboard.
    SystemBackTest()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(router.view());
        field = new QLineEdit(router.currentPage());
        window.resize(400, 300);
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        field->setFocus();
    }

    QWidget window;
    QLineEdit* field = nullptr;
};

TEST_F(SystemBackTest, EscAltLeftAndTheMouseBackButtonGoBack)
{
    const std::vector<std::pair<const char*, std::function<void()>>> actions = {
        {"Esc", [this] { QTest::keyClick(field, Qt::Key_Escape); }},
        {"Alt+Left", [this] { QTest::keyClick(field, Qt::Key_Left, Qt::AltModifier); }},
        {"mouse Back", [this] { QTest::mousePress(field, Qt::BackButton); }},
    };
    for (const auto& [name, act] : actions) {
        SCOPED_TRACE(name);
        // Each pass pushes a second /form over the one from the fixture, so the stack is /list,
        // /form, /form before the action and loses only its top entry.
        auto pushed = router.push("/form");
        // field must point into the page now on top: the page that held the previous pass's field
        // has been popped.
        field = new QLineEdit(router.currentPage());
        // A child created after its parent is already visible stays hidden until it is shown
        // itself, and a hidden widget cannot take the focus.
        field->show();
        field->setFocus();
        act();
        // Read straight after the action with no wait: without a guard the pop is done by the time
        // the input call returns.
        EXPECT_EQ(router.stack(), (QStringList{"/list", "/form"}));
    }
}

TEST_F(SystemBackTest, AGuardedPageAsksItsGuard)
{
    const auto gate = guardTop();
    QTest::keyClick(field, Qt::Key_Escape);
    // The key click returns while the guard is still waiting at the gate, so the question has been
    // asked but not yet answered.
    EXPECT_EQ(asked, 1);
    gate->release(false);
    EXPECT_EQ(router.stack().size(), 2);
}

TEST_F(SystemBackTest, EscWithAModalOpenLeavesThePages)
{
    QDialog dialog(&window);
    // Modality blocks input to the window behind, where the pages are.
    dialog.setModal(true);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // Aimed at the field under the modal: the back action must not reach the pages while the
    // dialog is open.
    QTest::mousePress(field, Qt::BackButton);
    EXPECT_EQ(router.stack().size(), 2);
    // Esc closes the modal only.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(router.stack().size(), 2);
}

TEST_F(SystemBackTest, OtherKeysDoNotGoBack)
{
    // Left without Alt, Backspace and the left mouse button are ordinary editing input in a text
    // field, so treating them as "back" would throw the user off a form while typing.
    QTest::keyClick(field, Qt::Key_Left);
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::mousePress(field, Qt::LeftButton);
    EXPECT_EQ(router.stack().size(), 2);
}

// The error screen's way back, in a shown and active window.
class ErrorBackTest : public ::testing::Test
{
protected:
    ErrorBackTest() : router(config())
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(router.view());
        window.resize(400, 300);
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    RouterConfig config()
    {
        RouterConfig config;
        config.routes = {builds.page("/home"), builds.page("/list"), builds.page("/form")};
        config.fallbackLocation = QStringLiteral("/home");
        // Read on each navigation, so setting listGone after /list was visited makes the way back
        // to it fail. /list-gone matches no route and therefore ends on an error screen.
        config.redirect = [this](const QString& location) -> std::optional<QString> {
            if (location == "/list" && listGone)
                return QStringLiteral("/list-gone");
            return std::nullopt;
        };
        return config;
    }

    // Gives null when there is no page or when the page is not an error screen, so the tests
    // assert on it before clicking.
    QPushButton* backButton() const
    {
        QWidget* page = router.currentPage();
        return page ? page->findChild<QPushButton*>(ErrorScreen::kBackKey) : nullptr;
    }

    Builds builds;
    bool listGone = false;
    QWidget window;
    Router router;
};

TEST_F(ErrorBackTest, EveryBackActionLeavesTheErrorScreenForTheLocationBeforeIt)
{
    // The key actions look up the focus widget when they run, not when the list is built, because
    // each pass shows a new error screen with a new button.
    const std::vector<std::pair<const char*, std::function<void()>>> actions = {
        {"the button", [this] { QTest::mouseClick(backButton(), Qt::LeftButton); }},
        {"Enter", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }},
        {"Esc", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
        {"Alt+Left",
         [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::AltModifier); }},
        {"mouse Back", [this] { QTest::mousePress(router.currentPage(), Qt::BackButton); }},
    };
    for (const auto& [name, act] : actions) {
        SCOPED_TRACE(name);
        // /purchases has no route, so it shows the error screen, with /list as the location to
        // return to. Starting each pass with /list makes the passes independent of each other.
        router.go("/list");
        router.go("/purchases");
        ASSERT_NE(backButton(), nullptr);
        EXPECT_EQ(backButton()->text(), ErrorScreen::kBackText);
        // Enter and Esc reach the page: its focus is on the way back.
        EXPECT_EQ(QApplication::focusWidget(), backButton());
        act();
        EXPECT_EQ(router.stack(), QStringList{"/list"});
    }
}

// In a right-to-left window the address still reads from its leading "/".
TEST_F(ErrorBackTest, TheAddressReadsLeftToRightInARightToLeftWindow)
{
    // In a right-to-left paragraph a leading "/" is a neutral character and would be drawn at the
    // right end of the address, after the letters it belongs before.
    window.setLayoutDirection(Qt::RightToLeft);
    router.go("/invoices/7");
    auto* label = router.currentPage()->findChild<QLabel*>(QStringLiteral("router-error-location"));
    ASSERT_NE(label, nullptr);
    // The text laid out as the label lays it out: in the label's direction and font.
    QTextLayout layout(label->text(), label->font());
    QTextOption option;
    // The base direction comes from the label, not from the text, so the layout meets the same
    // conditions as the label on screen.
    option.setTextDirection(label->layoutDirection());
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // Wide enough to keep the short text on one line: cursorToX compares positions within a single
    // line only.
    line.setLineWidth(1000);
    layout.endLayout();
    const int slash = label->text().indexOf(QLatin1Char('/'));
    const int letter = label->text().indexOf(QLatin1Char('i'));
    // Text indices follow logical order and x follows visual order. The slash lies left of the "i"
    // of "invoices" only if the address is drawn left to right.
    EXPECT_LT(line.cursorToX(slash), line.cursorToX(letter));
    window.setLayoutDirection(Qt::LeftToRight);
}

// One way to arrive at an error screen and what must be showing after its button is clicked. reach
// gets listGone by reference so that it can change the redirect halfway through its navigations.
struct ErrorBackCase
{
    const char* name;
    std::function<void(Router&, bool& listGone)> reach;
    QStringList stackAfterBack;
    // An invalid QVariant by default, so the cases that hand nothing over also check that no extra
    // turns up.
    QVariant extraAfterBack = {};
};

// The page below on the stack comes first: /form under a pushed /form/nowhere. Next is the last
// location that was not an error screen: /list after /purchases and /parties. If that location now
// ends on an error screen itself, the way back is the fallback, /home.
TEST_F(ErrorBackTest, TheWayBackGoesBelowThenBeforeThenToTheFallback)
{
    const std::vector<ErrorBackCase> cases = {
        {"pushed over a page",
         [](Router& r, bool&) {
             r.go("/list");
             r.go("/form");
             auto pushed = r.push("/form/nowhere");
         },
         {"/form"}},
        {"the first location", [](Router& r, bool&) { r.go("/nowhere"); }, {"/home"}},
        {"over another error screen",
         [](Router& r, bool&) {
             r.go("/list");
             r.go("/purchases");
             r.go("/parties");
         },
         {"/list"}},
        {"the location before now ends on an error screen",
         [](Router& r, bool& gone) {
             r.go("/list");
             r.go("/purchases");
             gone = true;
         },
         {"/home"}},
        {"with what was handed over to the location before",
         [](Router& r, bool&) {
             r.go("/form", QVariant(7));
             r.replace("/purchases");
         },
         {"/form"},
         QVariant(7)},
    };
    for (const ErrorBackCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this reset, the case that sets the flag would keep /list redirected for the
        // cases after it.
        listGone = false;
        router.go("/home");
        c.reach(router, listGone);
        ASSERT_NE(backButton(), nullptr);
        QTest::mouseClick(backButton(), Qt::LeftButton);
        EXPECT_EQ(router.stack(), c.stackAfterBack);
        // Going back restores the extra along with the location: 7 was given to /form, and it is
        // there again after /purchases replaced that page.
        EXPECT_EQ(router.state().extra, c.extraAfterBack);
    }
}

// A page outside every shell, alone on the stack, has nothing around it to leave by: the back
// actions take it to the fallback location, unless that leads back to the very same page.
class LonePageBackTest : public ::testing::Test
{
protected:
    LonePageBackTest() : lone(config())
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(lone.view());
        window.resize(400, 300);
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    RouterConfig config()
    {
        ShellRoute shell;
        // The shell wraps its pages: the navigator widget holding them is placed in the frame's
        // layout, which also makes the frame its parent.
        shell.build = [](QWidget* navigator, const RouteState&) {
            auto* frame = new QWidget;
            (new QVBoxLayout(frame))->addWidget(navigator);
            return frame;
        };
        shell.routes = {builds.page("/home"), builds.page("/picker")};
        RouterConfig config;
        config.routes = {builds.page("/login"), builds.page("/accounts"), shell};
        config.fallbackLocation = QStringLiteral("/home");
        config.redirect = [this](const QString& location) -> std::optional<QString> {
            // /login itself is exempt, otherwise a signed-out user would be redirected from /login
            // to /login without end.
            if (signedOut && location != "/login")
                return QStringLiteral("/login");
            if (accountsOnly && location == "/home")
                return QStringLiteral("/accounts");
            if (pickerFirst && location == "/home")
                return QStringLiteral("/picker");
            return std::nullopt;
        };
        return config;
    }

    Builds builds;
    bool signedOut = false;
    bool accountsOnly = false;
    bool pickerFirst = false;
    QWidget window;
    Router lone;
};

TEST_F(LonePageBackTest, GoesToTheFallbackWhenThatShowsAnotherPage)
{
    const std::vector<std::pair<const char*, std::function<void()>>> actions = {
        {"goBack", [this] { lone.goBack(); }},
        {"Esc", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
        {"Alt+Left",
         [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::AltModifier); }},
        {"mouse Back", [this] { QTest::mousePress(lone.currentPage(), Qt::BackButton); }},
    };
    for (const auto& [name, act] : actions) {
        SCOPED_TRACE(name);
        // go leaves /accounts alone on the stack. With the flags off, the fallback /home is not
        // redirected, so there is another page to go to.
        lone.go("/accounts");
        lone.currentPage()->setFocus();
        EXPECT_TRUE(lone.canGoBack());
        act();
        EXPECT_EQ(lone.stack(), QStringList{"/home"});
        // Inside the shell, the way on is the shell's own navigation.
        EXPECT_FALSE(lone.canGoBack());
        // The focus is put on the page so that Esc is sent from inside it; the unchanged stack
        // then means the key was refused, not that it missed the page.
        lone.currentPage()->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_EQ(lone.stack(), QStringList{"/home"});
    }
}

// Signed out, the fallback /home redirects to /login; with accountsOnly it redirects to /accounts.
// In both cases that is the page already showing, so canGoBack says no and goBack changes nothing.
TEST_F(LonePageBackTest, StaysWhereTheFallbackLeadsBackToTheSamePage)
{
    const std::vector<std::tuple<const char*, QString, std::function<void()>>> cases = {
        {"signed out on the sign-in page", "/login", [this] { signedOut = true; }},
        {"the only place of a user", "/accounts", [this] { accountsOnly = true; }},
    };
    for (const auto& [name, at, arrange] : cases) {
        SCOPED_TRACE(name);
        // The flags are cleared before each case: with signedOut left on, the second case would be
        // sent from /accounts to /login.
        signedOut = false;
        accountsOnly = false;
        arrange();
        lone.go(at);
        ASSERT_EQ(lone.location(), at);
        EXPECT_FALSE(lone.canGoBack());
        lone.goBack();
        EXPECT_EQ(lone.stack(), QStringList{at});
    }
}

// A page that nothing else leads away from takes its own way out on every back action; where the
// fallback leads elsewhere, the way out is not taken.
TEST_F(LonePageBackTest, APageWithNowhereToGoTakesItsOwnWayOut)
{
    const std::vector<std::pair<const char*, std::function<void()>>> actions = {
        {"goBack", [this] { lone.goBack(); }},
        {"Esc", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
        {"Alt+Left",
         [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::AltModifier); }},
        {"mouse Back", [this] { QTest::mousePress(lone.currentPage(), Qt::BackButton); }},
    };
    for (const bool nowhereElse : {true, false}) {
        for (const auto& [name, act] : actions) {
            SCOPED_TRACE(std::string(name) + (nowhereElse ? " with nowhere else" : " to home"));
            // With the flag on, the fallback /home redirects to /picker, the page already showing,
            // so only its own way out remains. With it off, /home is a different page and wins.
            pickerFirst = nowhereElse;
            lone.go("/picker");
            ASSERT_EQ(lone.location(), QStringLiteral("/picker"));
            int out = 0;
            // Set again in each pass, because the lambda refers to this pass's own counter.
            setWayOut(lone.currentPage(), [&out] { ++out; });
            lone.currentPage()->setFocus();
            EXPECT_TRUE(lone.canGoBack());
            act();
            EXPECT_EQ(out, nowhereElse ? 1 : 0);
            EXPECT_EQ(lone.stack(), QStringList{nowhereElse ? QStringLiteral("/picker")
                                                            : QStringLiteral("/home")});
        }
    }
}

// A page inside a shell opened with go (a command palette, say) has nothing below it: leaving it
// goes up to its parent location, except at one of the shell's places.
class ParentBackTest : public ::testing::Test
{
protected:
    ParentBackTest() : router(config())
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(router.view());
        window.resize(400, 300);
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    RouterConfig config()
    {
        ShellRoute shell;
        shell.build = [](QWidget* navigator, const RouteState&) {
            auto* frame = new QWidget;
            (new QVBoxLayout(frame))->addWidget(navigator);
            return frame;
        };
        shell.routes = {
            builds.page("/home"),
            builds.page("/cheques"),
            builds.page("/cheques/new"),
            builds.page("/cheques/:id"),
            [this] {
                // Its own parent when it says so: home for one opened from there, a location
                // that is no page for another; otherwise the path's.
                Route edit = builds.page("/cheques/:id/edit");
                // An empty result means the route names no parent, so the one from the path
                // applies: /cheques/7/edit goes up to /cheques/7.
                edit.parent = [](const RouteState& state) {
                    const QString from = state.query("from").value_or(QString());
                    return from == "home"   ? QString("/home")
                           : from == "lost" ? QString("/nowhere")
                                            : QString();
                };
                return edit;
            }(),
            Route::redirectOnly("/treasury", [](const RouteState&) { return QString("/cheques"); }),
            builds.page("/treasury/transfer"),
            builds.page("/reports/sales/monthly"),
            builds.page("/settings/team")};
        // The locations that count as top level in this shell. /settings/team is one of them
        // although its path has two parts, so being a place does not depend on depth.
        shell.places = {"/home", "/cheques", "/settings/team"};
        RouterConfig config;
        config.routes = {builds.page("/login"), shell};
        config.fallbackLocation = QStringLiteral("/home");
        return config;
    }

    Builds builds;
    QWidget window;
    Router router;
};

// The way up drops the query and then path segments until something matches: /cheques/new?party=3
// gives /cheques. For /reports/sales/monthly neither /reports/sales nor /reports is a route, so
// the fallback /home is used.
TEST_F(ParentBackTest, PopOfALonePageGoesToTheNearestLocationUp)
{
    const std::vector<std::pair<QString, QString>> cases = {
        {"/cheques/new", "/cheques"},
        {"/cheques/new?party=3", "/cheques"},
        {"/cheques/7/edit", "/cheques/7"},
        {"/cheques/7", "/cheques"},
        {"/cheques/7/edit?from=home", "/home"},      // the route names its own parent
        {"/cheques/7/edit?from=lost", "/cheques/7"}, // a parent that is no page: the path's
        {"/treasury/transfer", "/cheques"},          // the parent's route only redirects
        {"/reports/sales/monthly", "/home"},         // nothing up there: the fallback
    };
    for (const auto& [at, parent] : cases) {
        SCOPED_TRACE(at.toStdString());
        router.go(at);
        ASSERT_EQ(router.stack(), QStringList{at});
        // canPop looks only at the stack, which holds a single page. canGoBack also counts the way
        // up, and pop takes that way and reports true.
        EXPECT_FALSE(router.canPop());
        EXPECT_TRUE(router.canGoBack());
        EXPECT_TRUE(router.pop(QVariant(true)));
        EXPECT_EQ(router.stack(), QStringList{parent});
    }
}

TEST_F(ParentBackTest, APlaceOfTheShellOrAPageBelowIsLeftAlone)
{
    for (const QString at : {"/home", "/cheques", "/settings/team"}) {
        SCOPED_TRACE(at.toStdString());
        router.go(at);
        // No way up is offered from a place, even where a fallback exists: pop reports false and
        // goBack leaves the stack as it was.
        EXPECT_FALSE(router.canGoBack());
        EXPECT_FALSE(router.pop());
        router.goBack();
        EXPECT_EQ(router.stack(), QStringList{at});
    }
    // With a page below, a pop still goes to it rather than up.
    router.go("/cheques/7");
    auto pushed = router.push("/cheques/new");
    EXPECT_TRUE(router.pop());
    EXPECT_EQ(router.stack(), QStringList{"/cheques/7"});
}

TEST_F(ParentBackTest, EveryBackActionGoesUpThroughThePagesGuard)
{
    const std::vector<std::pair<const char*, std::function<void()>>> actions = {
        {"goBack", [this] { router.goBack(); }},
        {"Esc", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
        {"Alt+Left",
         [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::AltModifier); }},
        {"mouse Back", [this] { QTest::mousePress(router.currentPage(), Qt::BackButton); }},
    };
    for (const auto& [name, act] : actions) {
        SCOPED_TRACE(name);
        router.go("/cheques/new");
        router.currentPage()->setFocus();
        auto gate = std::make_shared<Gate>();
        int asked = 0;
        // Captured by reference so that the fresh gate assigned below is the one the same guard
        // waits on the second time.
        setPopGuard(router.currentPage(), [&asked, &gate]() -> QCoro::Task<bool> {
            ++asked;
            return decide(gate);
        });
        act();
        EXPECT_EQ(asked, 1);
        gate->release(false);
        EXPECT_EQ(router.stack(), QStringList{"/cheques/new"});
        // The first gate has been used up by the refusal, so the second action needs a new one to
        // be undecided again.
        gate = std::make_shared<Gate>();
        act();
        EXPECT_EQ(asked, 2);
        EXPECT_EQ(router.stack(), QStringList{"/cheques/new"}); // still deciding
        gate->release(true);
        // The allowed action leaves by the way up, since nothing lies below /cheques/new on the
        // stack. It also removes the guarded page, so the next pass starts with a new page and a
        // new guard.
        EXPECT_EQ(router.stack(), QStringList{"/cheques"});
    }
}

} // namespace
} // namespace orvane::router_test
