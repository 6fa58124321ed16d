// The program's questions, opened with the mouse as a new user opens them: each comes up with
// its focus ring already on its default button, and Enter presses that button. The answer is
// the default for what can be undone or repeated, «انصراف» (or "stay") for what destroys.

#include "platform/testing/sync_await.h"
#include "widgets/catalog_question.h"
#include "widgets/focus_ring.h"
#include "widgets/theme_application.h"
#include "widgets/unsaved_changes_guard.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>

namespace orvane {
namespace {

using testing::driveUntil;
using testing::processEvents;

// These names are handed to the question as its button keys and later used to find the same
// buttons in the open dialog.
const QString kYes = QStringLiteral("question-yes");
const QString kNo = QStringLiteral("question-no");

// Builds a question in which `destructive` is what moves the expected default from yes to no.
// `danger` is separate: ending a connection is destructive without it and still expects no. An
// empty `yesText` describes a question that can only be closed.
CatalogQuestion question(std::optional<QString> yesText, bool destructive, bool danger = false)
{
    CatalogQuestion asked;
    asked.objectName = QStringLiteral("question");
    asked.title = QStringLiteral("پرسش");
    asked.message = QStringLiteral("ادامه می‌دهید؟");
    asked.noText = QStringLiteral("انصراف");
    asked.noKey = kNo;
    asked.yesText = std::move(yesText);
    asked.yesKey = kYes;
    asked.yesFilled = true;
    asked.yesDanger = danger;
    asked.destructive = destructive;
    return asked;
}

// One question and what Enter should do to it. `ask` is a callable, not a ready task, so that the
// dialog opens inside the click handler with the real button as its anchor.
struct QuestionCase
{
    const char* name;
    // Asks over `anchor`; answers true for the confirming action.
    std::function<QCoro::Task<bool>(QWidget* anchor)> ask;
    QString defaultKey;
    bool enterAnswers;
};

// GoogleTest finds this by argument lookup when it prints a parameter; without it the struct would
// be shown as raw bytes.
void PrintTo(const QuestionCase& c, std::ostream* os)
{
    *os << c.name;
}

// Turns a question's optional answer into the plain bool that `ask` promises. Closing without an
// answer counts as false, the same as answering no.
QCoro::Task<bool> yesOf(QCoro::Task<std::optional<bool>> asked)
{
    co_return (co_await std::move(asked)).value_or(false);
}

class QuestionDialogTest : public ::testing::TestWithParam<QuestionCase>
{
protected:
    QuestionDialogTest()
    {
        applyOrvaneTheme(*qApp, buildOrvaneTheme());
        window.setLayoutDirection(Qt::RightToLeft);
        window.setGeometry(100, 100, 800, 600);
        opener = new QPushButton(QStringLiteral("پرسیدن"), &window);
        opener->setGeometry(40, 40, 160, 40);
        window.show();
        QApplication::setActiveWindow(&window);
        // An expectation and not an assertion, because a fatal assertion returns from its function
        // and cannot be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // The theme is set on the application, which outlives the fixture, so style sheet, palette and
    // font are put back for the tests that follow.
    ~QuestionDialogTest() override
    {
        qApp->setStyleSheet(QString());
        QApplication::setPalette(QPalette());
        QApplication::setFont(font);
    }

    // Searches the top-level widgets, so it needs no pointer to the dialog's parent. The static
    // cast relies on that object name being given to dialogs only.
    static QDialog* openModal()
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->objectName() == QStringLiteral("modal-barrier"))
                return static_cast<QDialog*>(top);
        return nullptr;
    }

    // Members are initialised before the constructor's body runs, so this is the font from before
    // the theme was applied.
    const QFont font = QApplication::font();
    QWidget window;
    QPushButton* opener = nullptr;
};

TEST_P(QuestionDialogTest, OpensWithTheRingOnItsDefaultButtonWhichEnterPresses)
{
    const QuestionCase& c = GetParam();
    // The task is created in the click handler but awaited at the end of the test, so it is kept
    // here, outside the handler.
    std::optional<QCoro::Task<bool>> asking;
    QObject::connect(opener, &QPushButton::clicked, &window,
                     [&] { asking.emplace(c.ask(opener)); });
    QTest::mouseClick(opener, Qt::LeftButton);
    ASSERT_TRUE(driveUntil([] { return openModal() != nullptr; }));
    QDialog* modal = openModal();
    // The focus widget belongs to the active window, so the dialog must be active before its focus
    // is examined.
    ASSERT_TRUE(QTest::qWaitForWindowActive(modal));
    processEvents();

    auto* expected = modal->findChild<QPushButton*>(c.defaultKey);
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), expected);
    EXPECT_TRUE(expected->isDefault());
    // Checking the other buttons as well proves that the default is unique, not just that the
    // expected button has the flag.
    for (QPushButton* other : modal->findChildren<QPushButton*>())
        if (other != expected)
            EXPECT_FALSE(other->isDefault()) << other->text().toStdString();
    // Seen at once, though the pointer opened it.
    FocusRing* ring = FocusRing::shown();
    ASSERT_NE(ring, nullptr) << "no focus ring at open";
    EXPECT_EQ(ring->target(), expected);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Shows that the click reached the handler, without which there would be no task to move from
    // below.
    ASSERT_TRUE(asking.has_value());
    // Waits for the answer that Enter gave: true for saving changes, false for leaving unsaved
    // ones, where the default is to stay.
    EXPECT_EQ(testing::syncAwait(std::move(*asking)), c.enterAnswers);
}

// The last lambda makes each case's name part of its test name, so names must be unique and hold
// no spaces or punctuation. `confirmDiscard` already gives a plain bool, so its case goes without
// `yesOf`.
INSTANTIATE_TEST_SUITE_P(
    Questions, QuestionDialogTest,
    ::testing::Values(
        QuestionCase{"savingChanges",
                     [](QWidget* anchor) {
                         return yesOf(askCatalogQuestion(
                             anchor, question(QStringLiteral("ذخیره تغییرات"), false)));
                     },
                     kYes, true},
        QuestionCase{"sendingAMessage",
                     [](QWidget* anchor) {
                         return yesOf(askCatalogQuestion(
                             anchor, question(QStringLiteral("ارسال پیام"), false)));
                     },
                     kYes, true},
        QuestionCase{"deletingInRed",
                     [](QWidget* anchor) {
                         return yesOf(askCatalogQuestion(
                             anchor, question(QStringLiteral("حذف"), true, true)));
                     },
                     kNo, false},
        QuestionCase{"endingAConnection",
                     [](QWidget* anchor) {
                         return yesOf(askCatalogQuestion(
                             anchor, question(QStringLiteral("قطع اتصال"), true)));
                     },
                     kNo, false},
        QuestionCase{"onlyClosing",
                     [](QWidget* anchor) {
                         // With no confirming action the closing button is the default, even
                         // though nothing is destroyed, and the answer can only be false.
                         return yesOf(askCatalogQuestion(anchor, question(std::nullopt, false)));
                     },
                     kNo, false},
        QuestionCase{"leavingUnsavedChanges",
                     [](QWidget* anchor) { return UnsavedChangesGuard::confirmDiscard(anchor); },
                     UnsavedChangesGuard::kStayObjectName, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace orvane
