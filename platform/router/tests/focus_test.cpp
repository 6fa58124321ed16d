/*
 * Checks which widget has the keyboard focus after a navigation, in an active window whose frame
 * has a focusable button of its own. makePage builds a page according to the route's pattern, the
 * tests navigate or move the focus, and focused() turns the outcome into a short string to
 * compare. A listener on QApplication::focusChanged also counts visits to the frame's button, so a
 * brief detour shows up even when the focus ends in the right place.
 */
#include "platform/router/tests/router_test_support.h"
#include "platform/testing/sync_await.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace orvane::router_test {
namespace {

// Puts the focus in its field each time its page is shown.
class FocusOnShow : public QObject
{
public:
    // The page is both the watched object and the parent, so the filter is deleted with the page
    // and nobody has to keep a pointer to it.
    FocusOnShow(QWidget* page, QWidget* field) : QObject(page), m_field(field)
    {
        page->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            m_field->setFocus(Qt::OtherFocusReason);
        // False lets the event carry on to the page, which still has to handle its own showing.
        return false;
    }

private:
    // Not owned. It has to be a widget that lives as long as the page, such as one of its
    // children.
    QWidget* m_field;
};

// Pages of a few kinds inside a frame whose own button follows the pages in the focus chain,
// as a navigation bar does.
class FocusTest : public ::testing::Test
{
protected:
    FocusTest() : router(config())
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(router.view());
        window.resize(400, 300);
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        // The window is the connection's context object, so the connection ends when the window is
        // destroyed. It is made after the window is active, so focus changes from the first
        // showing are not counted.
        QObject::connect(qApp, &QApplication::focusChanged, &window,
                         [this](QWidget*, QWidget* now) {
                             if (now && now->objectName() == "frame-button")
                                 ++frameFocused;
                         });
    }

    // "/form": a button, then the field; "/list" and "/list/:id": buttons only; "/action": a
    // button, then one marked as the main action; "/late": a field shown later; "/search": a page
    // that focuses its second field itself when shown.
    static QWidget* makePage(const RouteState& state)
    {
        auto* page = new QWidget;
        page->setObjectName(state.location);
        auto* layout = new QVBoxLayout(page);
        auto* button = new QPushButton(QStringLiteral("button"), page);
        button->setObjectName("page-button");
        layout->addWidget(button);
        if (state.pattern == "/form" || state.pattern == "/search") {
            auto* field = new QLineEdit(page);
            field->setObjectName("field");
            layout->addWidget(field);
        }
        if (state.pattern == "/action") {
            auto* main = new QPushButton(QStringLiteral("main"), page);
            main->setObjectName("main");
            main->setDefault(true);
            layout->addWidget(main);
        }
        if (state.pattern == "/late") {
            // Shown once the page's data has come.
            auto* late = new QLineEdit(page);
            late->setObjectName("late-field");
            // Hidden explicitly, so showing the page does not show the field; it stays out of
            // reach until a test calls show() on it.
            late->hide();
            layout->addWidget(late);
        }
        if (state.pattern == "/tall") {
            // A long form whose first field starts below its area's fold.
            auto* area = new QScrollArea(page);
            area->setObjectName("area");
            area->setWidgetResizable(true);
            auto* body = new QWidget;
            auto* column = new QVBoxLayout(body);
            auto* above = new QWidget(body);
            // Three times the height of the 300-pixel window, so the field underneath starts
            // outside the visible part of the scroll area.
            above->setFixedHeight(900);
            column->addWidget(above);
            auto* field = new QLineEdit(body);
            field->setObjectName("field");
            column->addWidget(field);
            area->setWidget(body);
            layout->addWidget(area, 1);
        }
        if (state.pattern == "/search") {
            // Comes after the ordinary field, so focus on it can only result from the page's own
            // choice and not from a rule that picks the first field.
            auto* own = new QLineEdit(page);
            own->setObjectName("own");
            layout->addWidget(own);
            new FocusOnShow(page, own);
        }
        return page;
    }

    RouterConfig config()
    {
        ShellRoute shell;
        shell.build = [](QWidget* navigator, const RouteState&) {
            auto* frame = new QWidget;
            auto* layout = new QVBoxLayout(frame);
            layout->addWidget(navigator);
            // Created after the navigator was added, and so placed behind the pages it must not
            // take the focus from.
            auto* button = new QPushButton(QStringLiteral("home"), frame);
            button->setObjectName("frame-button");
            layout->addWidget(button);
            return frame;
        };
        for (const char* pattern :
             {"/form", "/list", "/list/:id", "/action", "/late", "/search", "/tall"})
            shell.routes.push_back(Route::page(pattern, &FocusTest::makePage));
        RouterConfig config;
        config.routes = {Route::page("/login", &FocusTest::makePage), shell};
        return config;
    }

    // Gives "nothing", "page" for the page widget itself, the object name of a widget inside the
    // page, or a text starting with "outside the page". The page is compared first because
    // isAncestorOf is false for a widget and itself.
    QString focused() const
    {
        const QWidget* focus = QApplication::focusWidget();
        if (!focus)
            return "nothing";
        if (focus == router.currentPage())
            return "page";
        if (!router.currentPage() || !router.currentPage()->isAncestorOf(focus))
            return "outside the page: " + focus->objectName();
        return focus->objectName();
    }

    // Searches at any depth, so it also finds the field inside the scroll area. It needs a current
    // page, and gives null when no widget has that name.
    QWidget* inPage(const QString& key) const
    {
        return router.currentPage()->findChild<QWidget*>(key);
    }

    QWidget window;
    Router router;
    int frameFocused = 0;
};

TEST_F(FocusTest, ANavigationPutsTheFocusInTheNewPageNeverOnTheFrame)
{
    struct Step
    {
        const char* name;
        std::function<void()> act;
        QString focus;
    };
    // The steps form one sequence, each starting from the stack and focus the previous one left.
    // For example, /list is opened, /form is pushed and replaced by /list/2, and the pop returns
    // to /list. Moving or removing a step changes what the later ones start from.
    const std::vector<Step> steps = {
        {"go to a form", [this] { router.go("/form"); }, "field"},
        {"go to a page without a field", [this] { router.go("/list"); }, "page"},
        {"push a form", [this] { auto pushed = router.push("/form"); }, "field"},
        {"replace it by a page without a field", [this] { router.replace("/list/2"); }, "page"},
        {"pop back", [this] { router.pop(); }, "page"},
        {"push over a page whose button has the focus",
         [this] {
             inPage("page-button")->setFocus(Qt::TabFocusReason);
             auto pushed = router.push("/list/3");
         },
         "page"},
        {"pop back to that button", [this] { router.pop(); }, "page-button"},
        {"push a form over its button clicked with the mouse",
         [this] {
             router.go("/form");
             QTest::mouseClick(inPage("page-button"), Qt::LeftButton);
             auto pushed = router.push("/list/4");
         },
         "page"},
        {"pop back to the form's field, not to the clicked button", [this] { router.pop(); },
         "field"},
        {"a page that chooses its own field", [this] { router.go("/search"); }, "own"},
        {"leave the frame", [this] { router.go("/login"); }, "page"},
        {"come back into it", [this] { router.go("/form"); }, "field"},
        {"go to a page with a main action", [this] { router.go("/action"); }, "main"},
        {"go to a page whose field comes later", [this] { router.go("/late"); }, "page"},
        {"its field comes",
         [this] {
             inPage("late-field")->show();
             testing::processEvents();
         },
         "late-field"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(focused(), step.focus);
        // Never reset, so a detour over the frame's button fails at the step that caused it and at
        // the ones after it.
        EXPECT_EQ(frameFocused, 0);
    }
}

// The first field of a long form below its area's fold is brought into view with the focus, so
// the ring and the caret show where typing goes.
TEST_F(FocusTest, AFirstFieldBelowTheFoldIsScrolledIntoView)
{
    router.go("/tall");
    // Scrolling depends on the layout having its final sizes, so pending events are run before
    // positions are read.
    testing::processEvents(3);
    ASSERT_EQ(focused(), "field");
    auto* area = static_cast<QScrollArea*>(inPage("area"));
    QWidget* field = inPage("field");
    // The field's rectangle in the viewport's coordinates, where scrolling is already included.
    // Unscrolled, its top would lie beyond 900, far outside a viewport in a 300-pixel window;
    // contains also rejects a field that is only partly visible.
    const QRect shown(field->mapTo(area->viewport(), QPoint(0, 0)), field->size());
    EXPECT_TRUE(area->viewport()->rect().contains(shown))
        << shown.y() << " in " << area->viewport()->height();
}

TEST_F(FocusTest, ThePageKeptByANavigationKeepsTheFocusWhereItIs)
{
    router.go("/form");
    inPage("page-button")->setFocus(Qt::TabFocusReason);
    // Only the query changes, so the page is kept. Treating this as a new page would move the
    // focus from the button to the field.
    router.go("/form?q=milk");
    EXPECT_EQ(focused(), "page-button");
}

// A field that comes after the user moved the focus on does not take it from them.
TEST_F(FocusTest, AFieldThatComesLaterLeavesAFocusTheUserMoved)
{
    router.go("/late");
    ASSERT_EQ(focused(), "page");
    // Stands for the user pressing Tab before the page's data has come. From here on the focus
    // belongs to them, so the late field must not claim it.
    inPage("page-button")->setFocus(Qt::TabFocusReason);
    inPage("late-field")->show();
    testing::processEvents();
    EXPECT_EQ(focused(), "page-button");
}

} // namespace
} // namespace orvane::router_test
