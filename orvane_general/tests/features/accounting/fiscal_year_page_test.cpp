// The fiscal-year page against a scripted server keeping the years: the loaded page with and
// without closed years, the error with its retry, the edit sheet (the proposed end, the range
// check, a refusal with the server's reasons, an answer that does not read, a save) and the
// close dialog (the acknowledgement, a refusal, a close, turning back).

#include "features/accounting/fiscal_year_dialogs.h"
#include "features/accounting/fiscal_year_page.h"

#include "accounting/accounting_providers.h"
#include "accounting/fiscal_year_controller.h"
#include "api/connection_status.h"
#include "formatting/jalali_format.h"
#include "platform/testing/sync_await.h"
#include "platform/ui/snack_bar_host.h"
#include "support/scripted_general_api.h"
#include "widgets/error_state_view.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <mutex>

namespace orvane {
namespace {

using testing::driveUntil;
using testing::processEvents;
using testing::TestRequest;
using testing::TestResponse;

// Drives the fiscal-year page, its edit sheet and its close dialog against a server that keeps one
// current year and a list of closed ones. Saving and closing change that state, so a later load
// shows their effect, unless a test has set a scripted answer, which is sent instead and leaves
// the years alone. Requests are counted before either happens, so refused attempts show up too.
// Modals are found among the top-level windows by their barrier's name, while the page's own
// widgets are searched under the page. Tests wait for both the request count and the end of the
// busy state before they read a result.
Json year(qint64 id, const char* label, const char* start, const char* end, const char* status,
          Json closedAt = nullptr)
{
    return Json{{"id", id},        {"label", label},   {"start_date", start},
                {"end_date", end}, {"status", status}, {"closed_at", std::move(closedAt)}};
}

// Everything on screen in the modal now open, if any.
template<typename W = QWidget> W* inModal(const QString& key)
{
    // Modals live in top-level windows of their own, so a search under the page would not find
    // them. Hidden matches are passed over, and null means that no visible widget of that key and
    // type is in an open modal.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->objectName() == QStringLiteral("modal-barrier"))
            for (W* widget : top->findChildren<W*>(key))
                if (widget->isVisible())
                    return widget;
    return nullptr;
}

bool modalOpen()
{
    // Looks once and runs no events; to wait for a modal to close, call it inside driveUntil.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->objectName() == QStringLiteral("modal-barrier"))
            return true;
    return false;
}

QStringList panelLines(QWidget* panel)
{
    QStringList lines;
    // Reasons are the labels that start with a bullet and a space. Those two characters are cut
    // off, and labels without them, such as a heading, are left out.
    for (auto* label : panel->findChildren<QLabel*>())
        if (label->text().startsWith(QStringLiteral("• ")))
            lines << label->text().mid(2);
    return lines;
}

class FiscalYearPageTest : public testing::ScriptedGeneralApi
{
protected:
    // Set for the whole application before any widget is built, so page and modals start out right
    // to left.
    FiscalYearPageTest() { QGuiApplication::setLayoutDirection(Qt::RightToLeft); }

    ~FiscalYearPageTest() override
    {
        // Widgets go while the container still lives. Answering stops before this body ends,
        // because route() uses the mutex and the years, which are destroyed right after it.
        window.reset();
        processEvents(5);
        stopAnswering();
    }

    TestResponse route(const TestRequest& request) override
    {
        // Held for the whole request; the accessors below take the same lock, so a test never
        // reads a list while a request is changing it.
        std::lock_guard lock(m_mutex);
        if (request.method == "GET" && request.path == "/api/fiscal-years/current")
            return TestResponse(200, Json{{"data", current}}.dump());
        if (request.method == "GET" && request.path == "/api/fiscal-years") {
            // The current year is listed after the closed ones, so the page has to keep it out of
            // the history by itself.
            Json all = closed;
            all.push_back(current);
            return TestResponse(200, Json{{"data", all}}.dump());
        }
        if (request.method == "PATCH" && request.path == "/api/fiscal-years/3") {
            // Recorded before the scripted answer is looked at, so a refused save counts as sent.
            patches.push_back(testing::bodyOf(request));
            if (answer)
                return *answer;
            // Just the two dates are taken over; label and status stay as they were, whatever the
            // request held.
            current["start_date"] = patches.back()["start_date"];
            current["end_date"] = patches.back()["end_date"];
            return TestResponse(200, Json{{"data", current}}.dump());
        }
        if (request.method == "POST" && request.path == "/api/fiscal-years/3/close") {
            // Counted first, as with the patches, so a refused close is included.
            ++closes;
            if (answer)
                return *answer;
            // The year is copied, marked closed and put in the history before the next one takes
            // its place. With the starting data, 1404 (id 3) moves to the history and 1405 (id 4)
            // becomes current; the answer holds the closed year, not the new one.
            Json done = current;
            done["status"] = "closed";
            done["closed_at"] = "2026-03-21T09:00:00Z";
            closed.push_back(done);
            current = year(4, "1405", "2026-03-21", "2027-03-20", "open");
            return TestResponse(200, Json{{"data", done}}.dump());
        }
        return TestResponse(404);
    }

    void answerWith(std::optional<TestResponse> response)
    {
        // The answer stays in force for later saves and closes until it is replaced; nullopt gives
        // the server back its normal behaviour.
        std::lock_guard lock(m_mutex);
        answer = std::move(response);
    }
    std::vector<Json> sentPatches()
    {
        std::lock_guard lock(m_mutex);
        // Returns a copy made under the lock, so the caller may read it while further requests
        // arrive.
        return patches;
    }
    int closeRequests()
    {
        std::lock_guard lock(m_mutex);
        return closes;
    }

    void open()
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        snackBars = new SnackBarHost(window.get());
        page = new FiscalYearPage(*container, window.get());
        layout->addWidget(page);
        window->resize(900, 800);
        window->show();
        // An error ends the wait as well as a loaded year, because one test makes the first load
        // fail on purpose.
        ASSERT_TRUE(driveUntil([&] {
            return std::holds_alternative<FiscalYearLoaded>(
                       container->read(fiscalYearControllerProvider)) ||
                   std::holds_alternative<FiscalYearError>(
                       container->read(fiscalYearControllerProvider));
        }));
        processEvents(3);
    }

    template<typename W = QWidget> W* onPage(const QString& key)
    {
        // Takes the first match and gives null if it is hidden, so one check covers both a missing
        // widget and one not shown.
        auto* widget = page->findChild<W*>(key);
        return widget && widget->isVisible() ? widget : nullptr;
    }
    QString labelsOf(const QString& key)
    {
        // Texts of the labels inside the widget, joined with a bar: a caption and its date come
        // out as "caption|date". A missing or hidden widget gives an empty string, and a label
        // that itself carries the key is not included.
        QStringList texts;
        if (QWidget* widget = onPage(key))
            for (auto* label : widget->findChildren<QLabel*>())
                if (!label->text().isEmpty())
                    texts << label->text();
        return texts.join(u'|');
    }
    void press(QAbstractButton* button)
    {
        // A null button fails here with a clear message. A disabled one is clicked without effect,
        // which the range test uses.
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        processEvents(3);
    }
    FiscalYearEditSheet* openSheet()
    {
        press(onPage<QPushButton>(FiscalYearPage::kEditKey));
        FiscalYearEditSheet* sheet = nullptr;
        // The wait's result is not checked here: on a timeout the pointer is still null, and the
        // tests assert on that.
        driveUntil([&] {
            return (sheet = inModal<FiscalYearEditSheet>(FiscalYearEditSheet::kSheetKey)) !=
                   nullptr;
        });
        return sheet;
    }
    FiscalYearCloseDialog* openCloseDialog()
    {
        press(onPage<QPushButton>(FiscalYearPage::kCloseKey));
        FiscalYearCloseDialog* dialog = nullptr;
        driveUntil([&] {
            return (dialog = inModal<FiscalYearCloseDialog>(FiscalYearCloseDialog::kDialogKey)) !=
                   nullptr;
        });
        return dialog;
    }
    QString snackText()
    {
        QString text;
        // Searches the page's window, not the modals. An empty result means no message showed in
        // time.
        driveUntil([&] {
            for (auto* label : window->findChildren<QLabel*>())
                if (label->isVisible() && label->objectName() == QStringLiteral("snack-bar-text"))
                    text = label->text();
            return !text.isEmpty();
        });
        return text;
    }

    // Exactly the Jalali year 1404: 21 March 2025 is 1 Farvardin 1404 and 20 March 2026 is 29
    // Esfand 1404.
    Json current = year(3, "1404", "2025-03-21", "2026-03-20", "open");
    Json closed = Json::array();
    std::optional<TestResponse> answer;
    std::vector<Json> patches;
    int closes = 0;
    std::mutex m_mutex;

    std::unique_ptr<QWidget> window;
    SnackBarHost* snackBars = nullptr;
    FiscalYearPage* page = nullptr;
};

TEST_F(FiscalYearPageTest, TheCurrentYearAndTheClosedOnesAreShown)
{
    // A current year the server does not call open still shows the chip.
    current["status"] = "closing";
    // 1402 runs to 29 Esfand and 1403, a leap year, to 30 Esfand, so both year lengths are
    // formatted. Only 1402 has a closing time, at 09:00 UTC, which falls on 20 March in any zone
    // from UTC-9 to UTC+14.
    closed =
        Json::array({year(1, "1402", "2023-03-21", "2024-03-19", "closed", "2024-03-20T09:00:00Z"),
                     year(2, "1403", "2024-03-20", "2025-03-20", "closed")});
    open();
    ASSERT_NE(onPage(FiscalYearPage::kCurrentCardKey), nullptr);
    EXPECT_TRUE(labelsOf(FiscalYearPage::kCurrentCardKey).contains(FiscalYearPage::kOpenChipText));
    EXPECT_EQ(labelsOf(FiscalYearPage::kCurrentStartKey), QStringLiteral("شروع|1 فروردین 1404"));
    EXPECT_EQ(labelsOf(FiscalYearPage::kCurrentEndKey), QStringLiteral("پایان|29 اسفند 1404"));
    EXPECT_EQ(onPage(FiscalYearPage::kHistoryEmptyKey), nullptr);
    EXPECT_EQ(
        labelsOf(QStringLiteral("fiscal-year-history-1")),
        QStringLiteral(
            "1402|1 فروردین 1402 تا 29 اسفند 1402|بسته‌شده در 1 فروردین "
            "1403"));
    // Without a closing time the line is left out.
    EXPECT_EQ(labelsOf(QStringLiteral("fiscal-year-history-2")),
              QStringLiteral("1403|1 فروردین 1403 تا 30 اسفند 1403"));
}

TEST_F(FiscalYearPageTest, WithoutClosedYearsTheHistorySaysSo)
{
    // The server still lists the open year, so an empty history also shows that the open year is
    // not counted as a closed one.
    open();
    EXPECT_NE(onPage(FiscalYearPage::kHistoryEmptyKey), nullptr);
    EXPECT_EQ(onPage(FiscalYearPage::kHistoryKey), nullptr);
}

TEST_F(FiscalYearPageTest, AFailedLoadShowsItsMessageAndTheRetryLoadsAgain)
{
    // Set before the page opens, so its very first load is the one that fails.
    fail("GET /api/fiscal-years/current",
         TestResponse(500, R"({"message":"سال مالی خوانده نشد."})"));
    open();
    auto* view = page->findChild<ErrorStateView*>();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->isVisible());
    QStringList texts;
    for (auto* label : view->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("سال مالی خوانده نشد.")))
        << texts.join(u'|').toStdString();
    // The server recovers before the click; otherwise the retry would meet the same error.
    succeed("GET /api/fiscal-years/current");
    auto* retry = view->findChild<QPushButton*>();
    press(retry);
    ASSERT_TRUE(driveUntil([&] { return onPage(FiscalYearPage::kCurrentCardKey) != nullptr; }));
}

TEST_F(FiscalYearPageTest, TheSheetProposesTheEndAndHoldsAnEndNotAfterTheStart)
{
    open();
    FiscalYearEditSheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(inModal<QPushButton>(FiscalYearEditSheet::kStartKey)->accessibleDescription(),
              QStringLiteral("1 فروردین 1404"));

    // The start field opens the picker on the current start; the picked day proposes its end.
    press(inModal<QPushButton>(FiscalYearEditSheet::kStartKey));
    QCalendarWidget* calendar = nullptr;
    ASSERT_TRUE(driveUntil([&] {
        return (calendar = inModal<QCalendarWidget>(QStringLiteral("orvane-date-picker"))) !=
               nullptr;
    }));
    EXPECT_EQ(calendar->selectedDate(), QDate(2025, 3, 21));
    // 15 Mehr 1403 is 6 October 2024. The proposed end is the day before the same date a year
    // later, 14 Mehr 1404.
    const QDate mehr15 = fromJalali(1403, 7, 15);
    // Year and month are numbers of the calendar the widget shows, hence 1403 and 7 and not 2024
    // and 10.
    calendar->setCurrentPage(1403, 7);
    calendar->setSelectedDate(mehr15);
    processEvents();
    auto* view = calendar->findChild<QTableView*>();
    // Setting the date moves the selection but does not emit QCalendarWidget's clicked signal, so
    // the day's cell in the inner table is clicked as a user would.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->currentIndex()).center());
    ASSERT_TRUE(driveUntil([&] { return sheet->startDate() == mehr15; }));
    EXPECT_EQ(toJalali(sheet->endDate()), (JalaliDate{1404, 7, 14}));
    EXPECT_EQ(inModal<QPushButton>(FiscalYearEditSheet::kEndKey)->accessibleDescription(),
              QStringLiteral("14 مهر 1404"));
    auto* save = inModal<QPushButton>(FiscalYearEditSheet::kSaveKey);
    EXPECT_TRUE(save->isEnabled());

    // An end on the start day itself is the boundary case: it is refused, and the day after it is
    // accepted below.
    sheet->endPicked(mehr15);
    processEvents();
    EXPECT_FALSE(save->isEnabled());
    QStringList texts;
    for (auto* label : sheet->findChildren<QLabel*>())
        if (label->isVisible())
            texts << label->text();
    EXPECT_TRUE(texts.contains(FiscalYearEditSheet::kEndBeforeStartText));
    // A click on the disabled button must send nothing, which the empty list of patches confirms.
    press(save);
    EXPECT_TRUE(sentPatches().empty());
    sheet->endPicked(mehr15.addDays(1));
    processEvents();
    EXPECT_TRUE(save->isEnabled());
}

TEST_F(FiscalYearPageTest, ARefusedOrUnreadableSaveKeepsTheSheetOpenWithItsReasons)
{
    open();
    FiscalYearEditSheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    // Moves the start off its loaded value, so the check after each refusal can tell kept dates
    // from reloaded ones.
    sheet->startPicked(QDate(2025, 4, 1));
    // With field messages the panel lists those and not the general "M"; without them it lists the
    // message. A 200 whose body is not JSON is treated as a failure and gets the generic text.
    const struct
    {
        const char* name;
        TestResponse response;
        QStringList lines;
    } cases[] = {
        {"refused with field messages",
         TestResponse(
             422, R"({"message":"M","errors":{"start_date":["سندی در این سال ثبت شده است."],)"
                  R"("end_date":["بازه با سال بعد هم‌پوشانی دارد."]}})"),
         {QStringLiteral("سندی در این سال ثبت شده است."),
          QStringLiteral("بازه با سال بعد هم‌پوشانی دارد.")}},
        {"refused with a message",
         TestResponse(422, R"({"message":"سال بسته است."})"),
         {QStringLiteral("سال بسته است.")}},
        {"an answer that does not read", TestResponse(200, "<html>"), {genericFallbackText()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answerWith(c.response);
        // Patches pile up over the cases, so each one waits for one more than it started with.
        const size_t sent = sentPatches().size();
        press(inModal<QPushButton>(FiscalYearEditSheet::kSaveKey));
        // The count alone would be reached before the answer is handled, and not being busy alone
        // could hold before the request goes out.
        ASSERT_TRUE(
            driveUntil([&] { return sentPatches().size() == sent + 1 && !sheet->isBusy(); }));
        processEvents(3);
        QWidget* panel = inModal(FiscalYearEditSheet::kErrorKey);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panelLines(panel), c.lines);
        EXPECT_EQ(sheet->startDate(), QDate(2025, 4, 1)) << "the user's dates stay";
        EXPECT_TRUE(inModal<QPushButton>(FiscalYearEditSheet::kSaveKey)->isEnabled());
    }
    // A new date clears the panel.
    sheet->endPicked(QDate(2026, 3, 31));
    processEvents();
    EXPECT_EQ(inModal(FiscalYearEditSheet::kErrorKey), nullptr);
}

TEST_F(FiscalYearPageTest, ASavedRangeClosesTheSheetAndThePageShowsIt)
{
    open();
    FiscalYearEditSheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    sheet->startPicked(QDate(2025, 4, 1));
    press(inModal<QPushButton>(FiscalYearEditSheet::kSaveKey));
    ASSERT_TRUE(driveUntil([&] { return !modalOpen(); }));
    ASSERT_EQ(sentPatches().size(), 1u);
    // Only the start was picked; the end is the proposed one. 1 April 2025 is 12 Farvardin 1404,
    // so the range ends on 11 Farvardin 1405, which is 31 March 2026.
    EXPECT_EQ(sentPatches()[0], (Json{{"start_date", "2025-04-01"}, {"end_date", "2026-03-31"}}));
    EXPECT_EQ(snackText(),
              QStringLiteral("بازه سال مالی به‌روزرسانی شد."));
    // The sheet can be gone before the page has redrawn its dates, so the new start is awaited and
    // not read at once.
    ASSERT_TRUE(driveUntil([&] {
        return labelsOf(FiscalYearPage::kCurrentStartKey) == QStringLiteral("شروع|12 فروردین 1404");
    }));
    EXPECT_EQ(labelsOf(FiscalYearPage::kCurrentEndKey), QStringLiteral("پایان|11 فروردین 1405"));
}

TEST_F(FiscalYearPageTest, TheYearClosesOnlyOnceAcknowledgedAndARefusalLetsTheUserTryAgain)
{
    open();
    FiscalYearCloseDialog* dialog = openCloseDialog();
    ASSERT_NE(dialog, nullptr);
    auto* confirm = inModal<QPushButton>(FiscalYearCloseDialog::kConfirmKey);
    auto* acknowledge = inModal<QCheckBox>(FiscalYearCloseDialog::kAcknowledgeKey);
    ASSERT_NE(confirm, nullptr);
    ASSERT_NE(acknowledge, nullptr);
    EXPECT_EQ(
        acknowledge->accessibleName(),
        QStringLiteral(
            "متوجه هستم و می‌خواهم سال مالی 1404 را ببندم."));
    EXPECT_FALSE(confirm->isEnabled());
    // Its text ticks it as well as the box does.
    auto* text = inModal<QLabel>(FiscalYearCloseDialog::kAcknowledgeTextKey);
    ASSERT_NE(text, nullptr);
    QTest::mouseClick(text, Qt::LeftButton, {}, text->rect().center());
    EXPECT_TRUE(acknowledge->isChecked());
    EXPECT_TRUE(confirm->isEnabled());

    // Two messages under one field must come out as two separate lines, in the order the server
    // gave them.
    answerWith(TestResponse(
        422,
        R"({"message":"M","errors":{"year":["سند پیش‌نویس باز است.","مغایرت بانکی حل نشده است."]}})"));
    press(confirm);
    ASSERT_TRUE(driveUntil([&] { return closeRequests() == 1 && !dialog->isBusy(); }));
    processEvents(3);
    QWidget* panel = inModal(FiscalYearCloseDialog::kErrorKey);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panelLines(panel),
              (QStringList{QStringLiteral("سند پیش‌نویس باز است."),
                           QStringLiteral("مغایرت بانکی حل نشده است.")}));
    // The tick survives a refusal, so the user can confirm again without acknowledging a second
    // time.
    EXPECT_TRUE(acknowledge->isChecked());
    EXPECT_TRUE(confirm->isEnabled());

    // With the scripted answer removed, the same button now reaches the branch that really closes
    // the year.
    answerWith(std::nullopt);
    press(confirm);
    ASSERT_TRUE(driveUntil([&] { return !modalOpen(); }));
    // One refused attempt and one that went through.
    EXPECT_EQ(closeRequests(), 2);
    EXPECT_EQ(snackText(), QStringLiteral("سال مالی 1404 بسته شد و سال مالی بعد باز شد."));
    // Year 3 turning up in the history shows that the page loaded again after the close; the new
    // current year then starts on 1 Farvardin 1405.
    ASSERT_TRUE(
        driveUntil([&] { return onPage(QStringLiteral("fiscal-year-history-3")) != nullptr; }));
    EXPECT_EQ(labelsOf(FiscalYearPage::kCurrentStartKey), QStringLiteral("شروع|1 فروردین 1405"));
}

TEST_F(FiscalYearPageTest, ACloseAnsweredUnreadablyEndsInTheGeneralMessageAndMayBeTriedAgain)
{
    open();
    FiscalYearCloseDialog* dialog = openCloseDialog();
    ASSERT_NE(dialog, nullptr);
    auto* acknowledge = inModal<QCheckBox>(FiscalYearCloseDialog::kAcknowledgeKey);
    ASSERT_NE(acknowledge, nullptr);
    acknowledge->setChecked(true);
    // The first body is valid JSON with a number where the year should be, the second is no JSON
    // at all. Both arrive with status 200, so the failure comes from reading them.
    const struct
    {
        const char* name;
        TestResponse response;
    } cases[] = {
        {"a year that is a number", TestResponse(200, R"({"data":5})")},
        {"a body that is not JSON", TestResponse(200, "<html>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answerWith(c.response);
        // The counter is not reset between cases, so the expected value is taken relative to it.
        const int sent = closeRequests();
        press(inModal<QPushButton>(FiscalYearCloseDialog::kConfirmKey));
        ASSERT_TRUE(driveUntil([&] { return closeRequests() == sent + 1 && !dialog->isBusy(); }));
        processEvents(3);
        QWidget* panel = inModal(FiscalYearCloseDialog::kErrorKey);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panelLines(panel), QStringList{genericFallbackText()});
        EXPECT_TRUE(acknowledge->isChecked());
        EXPECT_TRUE(inModal<QPushButton>(FiscalYearCloseDialog::kConfirmKey)->isEnabled());
    }
    answerWith(std::nullopt);
    press(inModal<QPushButton>(FiscalYearCloseDialog::kConfirmKey));
    ASSERT_TRUE(driveUntil([&] { return !modalOpen(); }));
    // Two unreadable answers and the final close. The scripted answers left the server's year
    // open, which is why the third attempt can still close it.
    EXPECT_EQ(closeRequests(), 3);
}

TEST_F(FiscalYearPageTest, TheCloseDialogStaysOnAClickOutsideAndTurnsBackWithCancel)
{
    open();
    FiscalYearCloseDialog* dialog = openCloseDialog();
    ASSERT_NE(dialog, nullptr);
    // The dialog's top-level window is the barrier around it, and a point 5 pixels from its corner
    // lies outside the dialog's card.
    QWidget* barrier = dialog->window();
    QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(5, 5));
    processEvents(3);
    EXPECT_TRUE(modalOpen());
    press(inModal<QPushButton>(FiscalYearCloseDialog::kCancelKey));
    ASSERT_TRUE(driveUntil([&] { return !modalOpen(); }));
    // Neither the click outside nor Cancel may send a close.
    EXPECT_EQ(closeRequests(), 0);
}

} // namespace
} // namespace orvane
