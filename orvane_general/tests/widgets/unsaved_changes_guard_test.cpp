/*
 * Drives a real router with a list page and a form page to check when leaving the form is held up
 * by a question. The form's page factory makes a new guard on each visit, and the fixture points
 * at the latest one. A test sets the guard's flags, clicks the header's back button and then looks
 * for a visible dialog and at the router's location. Navigation and closing happen over later
 * event loop turns, so the tests pump events or wait for a condition before judging the result.
 */
#include "widgets/unsaved_changes_guard.h"

#include "platform/router/router.h"
#include "platform/testing/sync_await.h"
#include "widgets/orvane_sub_page_app_bar.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::driveUntil;
using testing::processEvents;

// A list and a form over it; the form carries the guard and the sub-page header.
class UnsavedChangesGuardTest : public ::testing::Test
{
protected:
    // config() runs while the router is still being constructed. That works because the page
    // factories merely capture this and use the router's address later, when a page is opened.
    UnsavedChangesGuardTest() : router(config())
    {
        window.setLayoutDirection(Qt::RightToLeft);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(router.view());
        window.resize(800, 600);
        window.show();
        // Going to the list and then pushing the form leaves the list underneath, which is where a
        // successful back must land.
        router.go(QStringLiteral("/list"));
        auto pushed = router.push(QStringLiteral("/form"));
        processEvents();
    }

    RouterConfig config()
    {
        RouterConfig config;
        config.routes = {
            Route::page(QStringLiteral("/list"), [](const RouteState&) { return new QWidget; }),
            Route::page(QStringLiteral("/form"), [this](const RouteState&) {
                auto* page = new QWidget;
                auto* layout = new QVBoxLayout(page);
                layout->addWidget(new OrvaneSubPageAppBar(QStringLiteral("فاکتور"), &router));
                layout->addStretch(1);
                // Runs anew for each visit to the form, so a test must set its flags after the
                // push. The QPointer turns null when the guard it points at is deleted.
                guard = new UnsavedChangesGuard(page);
                return page;
            })};
        return config;
    }

    // Finds the question's content inside a visible overlay, or returns null. Hidden dialogs are
    // skipped because a closed overlay may still be a child of the window until it is deleted.
    QWidget* dialog() const
    {
        for (QDialog* overlay : window.findChildren<QDialog*>())
            if (overlay->isVisible())
                if (auto* content =
                        overlay->findChild<QWidget*>(UnsavedChangesGuard::kDialogObjectName))
                    return content;
        return nullptr;
    }
    // The assertions need a void function and leave only this helper when they fail; the calling
    // test carries on.
    void pressBack()
    {
        auto* back =
            router.currentPage()->findChild<QToolButton*>(OrvaneSubPageAppBar::kBackObjectName);
        ASSERT_NE(back, nullptr);
        ASSERT_TRUE(back->isVisible());
        QTest::mouseClick(back, Qt::LeftButton);
        processEvents();
    }

    QWidget window;
    QPointer<UnsavedChangesGuard> guard;
    Router router;
};

TEST_F(UnsavedChangesGuardTest, LetsTheFormGoAtOnceWhenCleanOrSaving)
{
    struct Case
    {
        bool dirty;
        bool saving;
    };
    // Saving outranks dirty: the pair true, true leaves without a question although there are
    // changes. The remaining pair, dirty and not saving, is the one that asks and is covered by
    // the answer tests.
    for (const Case c : {Case{false, false}, Case{true, true}, Case{false, true}}) {
        SCOPED_TRACE(::testing::Message() << "dirty " << c.dirty << " saving " << c.saving);
        // The first round uses the form opened by the fixture; later rounds start on the list and
        // need a fresh form.
        if (router.location() != QStringLiteral("/form")) {
            auto pushed = router.push(QStringLiteral("/form"));
            processEvents();
        }
        guard->setDirty(c.dirty);
        guard->setSaving(c.saving);
        pressBack();
        EXPECT_EQ(dialog(), nullptr);
        // Fatal on failure, because the next round pushes a new form only if this one has really
        // left.
        ASSERT_TRUE(driveUntil([&] { return router.location() == QStringLiteral("/list"); }));
    }
}

enum class Answer { stay, leave, escape, barrier };

// One way of answering the question, with whether the form is gone afterwards.
struct AnswerCase
{
    const char* name;
    Answer answer;
    bool leaves;
};

class UnsavedChangesAnswerTest : public UnsavedChangesGuardTest,
                                 public ::testing::WithParamInterface<AnswerCase>
{
};

TEST_P(UnsavedChangesAnswerTest, ADirtyFormAsksAndLeavesOnlyWhenTold)
{
    guard->setDirty(true);
    pressBack();
    QWidget* question = dialog();
    ASSERT_NE(question, nullptr);
    // The form must still be the current page while the question is open.
    EXPECT_EQ(router.location(), QStringLiteral("/form"));
    auto labels = question->findChildren<QLabel*>();
    // Guards the two index reads below, which expect the title ahead of the text.
    ASSERT_GE(labels.size(), 2);
    EXPECT_EQ(labels[0]->text(), QStringLiteral("تغییرات ذخیره نشده"));
    EXPECT_EQ(labels[1]->text(), QStringLiteral("تغییراتی دارید که هنوز ذخیره نشده است. بدون ذخیره "
                                                "خارج می‌شوید؟"));

    switch (GetParam().answer) {
    // Staying and leaving share one block, as they differ only in the button's name and label.
    case Answer::stay:
    case Answer::leave: {
        const QString name = GetParam().answer == Answer::stay
                                 ? UnsavedChangesGuard::kStayObjectName
                                 : UnsavedChangesGuard::kLeaveObjectName;
        auto* button = question->findChild<QPushButton*>(name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), GetParam().answer == Answer::stay
                                      ? QStringLiteral("ماندن")
                                      : QStringLiteral("خروج بدون ذخیره"));
        QTest::mouseClick(button, Qt::LeftButton);
        break;
    }
    case Answer::escape:
        // The key goes to the window holding the question, that is the overlay dialog, not to the
        // content widget.
        QTest::keyClick(question->window(), Qt::Key_Escape);
        break;
    case Answer::barrier: {
        QWidget* barrier = question->window();
        // The point lies by the overlay's top left corner, where the barrier rather than the
        // question is expected.
        QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(3, 3));
        break;
    }
    }
    ASSERT_TRUE(driveUntil([&] { return dialog() == nullptr; }));
    // Closing the dialog and leaving the page are separate steps. The extra turns let a late
    // navigation happen, so a wrong departure after staying, Escape or a barrier click is not
    // missed.
    processEvents();
    processEvents();
    EXPECT_EQ(router.location(),
              GetParam().leaves ? QStringLiteral("/list") : QStringLiteral("/form"));
}

INSTANTIATE_TEST_SUITE_P(Answers, UnsavedChangesAnswerTest,
                         ::testing::Values(AnswerCase{"stay", Answer::stay, false},
                                           AnswerCase{"leave", Answer::leave, true},
                                           AnswerCase{"escape", Answer::escape, false},
                                           AnswerCase{"barrierTap", Answer::barrier, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace orvane
