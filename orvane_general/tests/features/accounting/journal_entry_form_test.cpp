// The journal form against a scripted server: one side per line and the totals as they are
// typed, the balance refusal, removing a line, and a save that fails in any way ending in a
// message with the form's one key kept for the next attempt; amounts typed, totalled and sent in
// the business's unit, also when it changes under an open form.

#include "api/connection_status.h"
#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "auth/auth_state.h"
#include "features/accounting/journal_entry_form_page.h"
#include "formatting/currency_unit.h"
#include "formatting/formatting_providers.h"
#include "formatting/money_format.h"
#include "platform/router/router.h"
#include "support/general_client_fixture.h"
#include "support/list_rows.h"
#include "support/typing.h"
#include "widgets/ledger_account_picker.h"
#include "widgets/router_entry.h"
#include "widgets/theme_application.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <mutex>

namespace orvane {
namespace {

using testing::driveUntil;
using testing::processEvents;
using testing::TestRequest;
using testing::TestResponse;

// One account as the chart endpoint lists it. Only the id and the type vary; the code and the name
// are built from the id, so account 11 has the code "11", and all are active and postable, which
// lets the pickers offer them.
Json accountJson(qint64 id, const char* type)
{
    return Json{{"id", id},
                {"parent_id", nullptr},
                {"level", "detail"},
                {"type", type},
                {"code", std::to_string(id)},
                {"name", "حساب " + std::to_string(id)},
                {"normal_balance", "debit"},
                {"is_postable", true},
                {"is_active", true},
                {"currency", "IRR"}};
}

// Holds the scripted server's state and the steps the tests share. A test queues answers, opens
// the form, acts on its widgets by key, then reads back the labels or the requests the server
// received.
class JournalFormTest : public testing::GeneralClientFixture
{
protected:
    JournalFormTest()
    {
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        // The two known GETs are answered from the fixture's state. Any other request, whatever
        // its method or path, takes the next queued answer, so a stray call would use up the one
        // meant for a save.
        server.setHandler([this](const TestRequest& request) {
            std::lock_guard lock(m_mutex);
            if (request.method == "GET" && request.path == "/api/accounts") {
                // Each refused chart request lowers the count: after refuseChart(1) the first load
                // gets a 500 and the next one the two accounts.
                if (m_chartRefusals > 0) {
                    --m_chartRefusals;
                    return TestResponse(
                        500, R"({"message":"درخت حساب‌ها خوانده نشد."})");
                }
                return TestResponse(200, Json{{"data", Json::array({accountJson(11, "expense"),
                                                                    accountJson(12, "asset")})}}
                                             .dump());
            }
            if (request.method == "GET" && request.path == "/api/settings/invoicing")
                return TestResponse(
                    200,
                    Json{{"data", {{"vat_rate_percent", 10}, {"currency_display_unit", m_unit}}}}
                        .dump());
            // With nothing queued, a save gets a bare 500 at once, so a test that forgot its
            // answer sees a failed save and not a form left waiting.
            if (m_posts.empty())
                return TestResponse(500, "{}");
            TestResponse next = m_posts.front();
            m_posts.erase(m_posts.begin());
            return next;
        });
        // The signed-in state is set directly, so the form can be opened without a login exchange
        // with the server.
        container->read(authControllerProvider.notifier()).setState(AuthAuthenticated{{}, 1});
        activeTenant = 1;
    }

    ~JournalFormTest() override
    {
        // The order matters. The page was built on the container, so its window goes first, and
        // the events let pending work finish. The server stops here because its handler uses this
        // fixture's members, which are destroyed right after this body.
        window.reset();
        processEvents(5);
        server.stop();
        container.reset();
    }

    // Queues one answer, used once and in order of arrival. Call it before the save it is meant
    // for, or that save gets the fallback 500.
    void answerPost(TestResponse response)
    {
        std::lock_guard lock(m_mutex);
        m_posts.push_back(std::move(response));
    }

    // The business's display unit as the server answers it from now on.
    void showMoneyIn(const char* unit)
    {
        {
            std::lock_guard lock(m_mutex);
            m_unit = unit;
        }
        // By now the new unit is stored and the lock released: invalidating makes the unit be
        // asked for again, and the handler needs the same mutex to answer. The kept subscription
        // gives the provider a listener while that happens.
        unitHeld = container->listen(currencyUnitProvider, [](auto&&...) {});
        container->invalidate(currencyUnitProvider);
    }
    // Waits on the formatter, which is what amounts are written with, then runs the events once
    // more so that open widgets can follow the change. A failed assertion ends this helper, not
    // the test that called it.
    void awaitUnit(CurrencyUnit unit)
    {
        ASSERT_TRUE(
            driveUntil([&] { return container->read(moneyFormatterProvider).unit() == unit; }));
        processEvents();
    }

    void refuseChart(int times)
    {
        std::lock_guard lock(m_mutex);
        m_chartRefusals = times;
    }

    // Until the chart has loaded, unless told otherwise.
    void open(bool awaitChart = true)
    {
        // Opening again replaces the previous window and the page inside it, so widget pointers
        // taken before a second call no longer hold.
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        page = new JournalEntryFormPage(*container, window.get());
        layout->addWidget(page);
        window->resize(900, 900);
        window->show();
        if (!awaitChart)
            return;
        // An enabled first account field is the sign that the chart has come. The field may not
        // exist yet on the early rounds, hence the null check.
        ASSERT_TRUE(driveUntil([&] {
            auto* field =
                page->findChild<LedgerAccountPickerField*>(JournalEntryFormPage::accountKey(0));
            return field && field->isFieldEnabled();
        }));
    }

    // Looks among the page's descendants by object name and gives null when there is none. Tests
    // ask again after a step that may make the lines anew, since an older pointer could then be to
    // a deleted widget.
    template<typename W = QWidget> W* find(const QString& key) { return page->findChild<W*>(key); }
    void typeInto(const QString& key, const QString& text)
    {
        auto* field = find<QLineEdit>(key);
        ASSERT_NE(field, nullptr) << key.toStdString();
        field->setFocus();
        // The text is added to what the field already holds, it does not replace it: typing "0"
        // into a field showing 100 makes it 1,000. Tests below rely on this.
        testing::typeText(field, text);
        processEvents();
    }
    // Picks the account in the line's sheet, as a click would.
    void choose(int line, qint64 id)
    {
        auto* field = find<LedgerAccountPickerField>(JournalEntryFormPage::accountKey(line));
        ASSERT_NE(field, nullptr);
        auto* box = field->findChild<QAbstractButton*>(AccountPickerFieldBase::kBoxObjectName);
        ASSERT_NE(box, nullptr);
        QTest::mouseClick(box, Qt::LeftButton);
        const QString option = LedgerAccountPickerSheet::defaultOptionKey(id);
        // The sheet opens outside the page, so its row is looked for among the shown rows and not
        // with find(), and it may take a few rounds to appear.
        ASSERT_TRUE(driveUntil([&] { return bool(testing::shownRow(option)); }));
        ASSERT_TRUE(testing::clickShownRow(option));
        // Waits until no visible top-level barrier is left, so that the next click or key goes to
        // the form and not to a sheet still closing.
        ASSERT_TRUE(driveUntil([&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible() && top->objectName() == QStringLiteral("modal-barrier"))
                    return false;
            return true;
        }));
        processEvents();
    }
    // A copy of the POSTs received so far, oldest first. The server's list is not reset between
    // saves, so tests that save in a loop compare its size with a count taken before.
    std::vector<TestRequest> posts()
    {
        std::vector<TestRequest> found;
        for (const TestRequest& request : server.requests())
            if (request.method == "POST")
                found.push_back(request);
        return found;
    }
    // For labels known to be on the form: the result of the lookup is used without a null check.
    QString text(const QString& key) { return find<QLabel>(key)->text(); }

    std::unique_ptr<QWidget> window;
    // Owned by the window through Qt's parent link, and set anew by each open().
    JournalEntryFormPage* page = nullptr;
    Subscription unitHeld;

private:
    // Guards the three fields below, which both the request handler and the test body reach.
    std::mutex m_mutex;
    std::vector<TestResponse> m_posts;
    std::string m_unit = "toman";
    int m_chartRefusals = 0;
};

// The lines are made once the chart has come, after the rest of the form: Tab still runs from the
// description along each line, its account first, and on to the next line.
TEST_F(JournalFormTest, TabRunsFromTheDescriptionAlongEachLine)
{
    open();
    window->activateWindow();
    // The application reports a focus widget just for its active window, so the checks below need
    // the window to be active first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // The focus lands on the button inside the account field, not on the field that carries the
    // key, so the button is what has to be compared.
    const auto accountBox = [this](int line) -> QWidget* {
        auto* field = find<QWidget>(JournalEntryFormPage::accountKey(line));
        return field ? field->findChild<QPushButton*>(AccountPickerFieldBase::kBoxObjectName)
                     : nullptr;
    };
    struct Case
    {
        const char* name;
        QWidget* from;
        QWidget* reaches;
    };
    for (const Case& c :
         {Case{"description", find(JournalEntryFormPage::kDescriptionKey), accountBox(0)},
          Case{"first account", accountBox(0), find(JournalEntryFormPage::debitKey(0))},
          Case{"first credit", find(JournalEntryFormPage::creditKey(0)), accountBox(1)}}) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.from, nullptr);
        ASSERT_NE(c.reaches, nullptr);
        c.from->setFocus(Qt::TabFocusReason);
        processEvents();
        // The key goes to whatever really holds the focus, which can be a child if the widget
        // passes its focus on.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        processEvents();
        QWidget* now = QApplication::focusWidget();
        EXPECT_EQ(now, c.reaches) << "the focus is on "
                                  << (now ? now->objectName().toStdString() : "nothing");
    }
}

// Enter in the last amount adds a line and makes the lines again from what the form kept: the
// amounts typed come back grouped as they were shown, not as 500,0000.
TEST_F(JournalFormTest, TheAmountsTypedStayAsShownWhenEnterAddsALine)
{
    open();
    typeInto(JournalEntryFormPage::debitKey(0), QStringLiteral("5000000"));
    typeInto(JournalEntryFormPage::creditKey(1), QStringLiteral("5000000"));
    ASSERT_EQ(find<QLineEdit>(JournalEntryFormPage::creditKey(1))->text(),
              QStringLiteral("5,000,000"));
    QTest::keyClick(find<QLineEdit>(JournalEntryFormPage::creditKey(1)), Qt::Key_Return);
    // The third line's debit appearing shows that the lines were made again. The fields are then
    // looked up afresh for the checks.
    ASSERT_TRUE(driveUntil([&] { return find<QLineEdit>(JournalEntryFormPage::debitKey(2)); }));
    EXPECT_EQ(find<QLineEdit>(JournalEntryFormPage::debitKey(0))->text(),
              QStringLiteral("5,000,000"));
    EXPECT_EQ(find<QLineEdit>(JournalEntryFormPage::creditKey(1))->text(),
              QStringLiteral("5,000,000"));
}

TEST_F(JournalFormTest, OneSidePerLineTheTotalsAndTheBalanceRefusal)
{
    open();
    typeInto(JournalEntryFormPage::debitKey(0), QStringLiteral("1000"));
    typeInto(JournalEntryFormPage::creditKey(0), QStringLiteral("400"));
    EXPECT_EQ(find<QLineEdit>(JournalEntryFormPage::debitKey(0))->text(), QString())
        << "a credit clears the debit of its line";
    typeInto(JournalEntryFormPage::creditKey(1), QStringLiteral("۲۵۰"));
    EXPECT_EQ(text(QStringLiteral("journal-totals-credit")),
              QStringLiteral("جمع بستانکار: 650 تومان"));
    EXPECT_EQ(text(JournalEntryFormPage::kStatusKey), QStringLiteral("اختلاف: 650 تومان"));

    // Clearing a side touches nothing else.
    auto* credit = find<QLineEdit>(JournalEntryFormPage::creditKey(1));
    credit->selectAll();
    QTest::keyClick(credit, Qt::Key_Backspace);
    EXPECT_EQ(find<QLineEdit>(JournalEntryFormPage::creditKey(0))->text(), QStringLiteral("400"));

    typeInto(JournalEntryFormPage::kDescriptionKey, QStringLiteral("اجاره"));
    choose(0, 11);
    choose(1, 12);
    find<QPushButton>(JournalEntryFormPage::kSaveKey)->click();
    processEvents();
    EXPECT_EQ(text(JournalEntryFormPage::kErrorKey), JournalEntryFormPage::kUnbalancedText);
    // The form refuses by itself: no request leaves for an entry that does not balance.
    EXPECT_TRUE(posts().empty());

    // Enter in an amount goes to the next line's account, and after the last line makes one.
    QTest::keyClick(find<QLineEdit>(JournalEntryFormPage::creditKey(0)), Qt::Key_Return);
    // The account field hands its focus to an inner widget, so the comparison is with its focus
    // proxy. Asking the window, not the application, works without the window being active.
    EXPECT_EQ(window->focusWidget(),
              find<QWidget>(JournalEntryFormPage::accountKey(1))->focusProxy());
    QTest::keyClick(find<QLineEdit>(JournalEntryFormPage::creditKey(1)), Qt::Key_Return);
    processEvents();
    ASSERT_EQ(page->lineCount(), 3);
    EXPECT_EQ(window->focusWidget(),
              find<QWidget>(JournalEntryFormPage::accountKey(2))->focusProxy());
    find<QToolButton>(JournalEntryFormPage::removeKey(2))->click();
    processEvents();

    // Three lines carry a remove button each; removing the middle one keeps the others' texts.
    EXPECT_EQ(find<QToolButton>(JournalEntryFormPage::removeKey(0)), nullptr);
    find<QPushButton>(JournalEntryFormPage::kAddLineKey)->click();
    processEvents();
    typeInto(JournalEntryFormPage::debitKey(2), QStringLiteral("77"));
    ASSERT_NE(find<QToolButton>(JournalEntryFormPage::removeKey(1)), nullptr);
    find<QToolButton>(JournalEntryFormPage::removeKey(1))->click();
    processEvents();
    EXPECT_EQ(page->lineCount(), 2);
    EXPECT_EQ(find<QLineEdit>(JournalEntryFormPage::creditKey(0))->text(), QStringLiteral("400"));
    EXPECT_EQ(find<QLineEdit>(JournalEntryFormPage::debitKey(1))->text(), QStringLiteral("77"));
}

// The refusal to save unbalanced totals goes once they balance; a server's refusal stays until
// the next save, whatever the totals do.
TEST_F(JournalFormTest, TheBalanceRefusalGoesOnceTheTotalsBalance)
{
    open();
    typeInto(JournalEntryFormPage::kDescriptionKey, QStringLiteral("اجاره"));
    choose(0, 11);
    choose(1, 12);
    typeInto(JournalEntryFormPage::debitKey(0), QStringLiteral("1000"));
    typeInto(JournalEntryFormPage::creditKey(1), QStringLiteral("100"));
    auto* save = find<QPushButton>(JournalEntryFormPage::kSaveKey);
    auto* error = find<QLabel>(JournalEntryFormPage::kErrorKey);
    save->click();
    processEvents();
    ASSERT_FALSE(error->isHidden());
    EXPECT_EQ(error->text(), JournalEntryFormPage::kUnbalancedText);

    // Added to the 100 already there, this makes 1,000, which matches the debit.
    typeInto(JournalEntryFormPage::creditKey(1), QStringLiteral("0"));
    EXPECT_EQ(text(JournalEntryFormPage::kStatusKey), QStringLiteral("سند تراز است"));
    EXPECT_TRUE(error->isHidden());

    answerPost(TestResponse(422, R"({"message":"سال مالی بسته است."})"));
    save->click();
    // The button is disabled while a save is under way. The request count alone would be met
    // before the answer has been handled.
    ASSERT_TRUE(driveUntil([&] { return posts().size() == 1 && save->isEnabled(); }));
    processEvents();
    // Each 1,000 becomes 10,000, so the totals part after the first line and balance again after
    // the second. The server's message has to outlast both changes.
    typeInto(JournalEntryFormPage::debitKey(0), QStringLiteral("0"));
    typeInto(JournalEntryFormPage::creditKey(1), QStringLiteral("0"));
    EXPECT_EQ(text(JournalEntryFormPage::kStatusKey), QStringLiteral("سند تراز است"));
    EXPECT_FALSE(error->isHidden());
    EXPECT_EQ(error->text(), QStringLiteral("سال مالی بسته است."));
}

TEST_F(JournalFormTest, AnyFailedSaveEndsInAMessageAndTheNextAttemptSendsTheSameKey)
{
    open();
    typeInto(JournalEntryFormPage::kDescriptionKey, QStringLiteral("  اجاره  "));
    choose(0, 11);
    choose(1, 12);
    typeInto(JournalEntryFormPage::debitKey(0), QStringLiteral("1,000"));
    typeInto(JournalEntryFormPage::creditKey(1), QStringLiteral("1000"));
    EXPECT_EQ(text(JournalEntryFormPage::kStatusKey), QStringLiteral("سند تراز است"));

    // A success whose body is not an entry: not a refusal, yet the form must not hang.
    answerPost(TestResponse(201, R"({"data":{"id":"not a number"}})"));
    auto* save = find<QPushButton>(JournalEntryFormPage::kSaveKey);
    save->click();
    // The button is enabled before the save as well as after it, so the wait also needs the error
    // to show, which is hidden until this first failure.
    ASSERT_TRUE(driveUntil([&] {
        return save->isEnabled() && !find<QLabel>(JournalEntryFormPage::kErrorKey)->isHidden();
    }));
    EXPECT_EQ(text(JournalEntryFormPage::kErrorKey), genericFallbackText());

    answerPost(TestResponse(422, R"({"message":"سال مالی بسته است."})"));
    save->click();
    // The error is already visible from the first attempt and proves nothing here, so the wait
    // counts the second request instead.
    ASSERT_TRUE(driveUntil([&] { return posts().size() == 2 && save->isEnabled(); }));
    processEvents();
    EXPECT_EQ(text(JournalEntryFormPage::kErrorKey), QStringLiteral("سال مالی بسته است."));

    const auto sent = posts();
    ASSERT_EQ(sent.size(), 2u);
    // Both attempts carry the page's one key. A first answer that could not be read may still mean
    // the entry was recorded, and the same key lets a server recognise the repeat.
    EXPECT_EQ(sent[0].header("Idempotency-Key"), page->idempotencyKey().toStdString());
    EXPECT_EQ(sent[1].header("Idempotency-Key"), page->idempotencyKey().toStdString());
    const Json body = Json::parse(sent[0].body);
    // The spaces typed around the description are gone from what is sent.
    EXPECT_EQ(body["description"], "اجاره");
    // Amounts travel in rials: 1,000 toman is sent as 10,000. Each line carries just the side that
    // was filled, with no zero for the other.
    EXPECT_EQ(body["lines"],
              Json::parse(R"([{"account_id":11,"debit":10000},{"account_id":12,"credit":10000}])"));
}

// Ctrl+S saves from any field, as on every record form, and Ctrl+Enter still does.
TEST_F(JournalFormTest, TheSaveKeysPostTheEntryFromAnyField)
{
    const std::vector<std::pair<const char*, QKeySequence>> keys{
        {"Ctrl+S", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"Ctrl+Enter", QKeySequence(Qt::CTRL | Qt::Key_Return)},
    };
    for (const auto& [name, sequence] : keys) {
        SCOPED_TRACE(name);
        // The requests of the first pass are still in the server's list during the second, so each
        // pass expects one more than it started with.
        const std::size_t before = posts().size();
        open();
        typeInto(JournalEntryFormPage::kDescriptionKey, QStringLiteral("اجاره"));
        choose(0, 11);
        choose(1, 12);
        typeInto(JournalEntryFormPage::debitKey(0), QStringLiteral("1000"));
        typeInto(JournalEntryFormPage::creditKey(1), QStringLiteral("1000"));
        auto* description = find<QLineEdit>(JournalEntryFormPage::kDescriptionKey);
        // The picker's sheet has closed: the window manager's part, which offscreen leaves out.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        description->setFocus();
        processEvents();
        answerPost(TestResponse(201, R"({"data":{"id":"not a number"}})"));
        QTest::keySequence(description, sequence);
        EXPECT_TRUE(driveUntil([&] { return posts().size() == before + 1; }, 5000))
            << posts().size();
    }
}

TEST_F(JournalFormTest, AmountsAreTypedTotalledAndSentInTheBusinesssUnit)
{
    const struct
    {
        const char* wire;
        CurrencyUnit unit;
        // What 1,000 typed in that unit must be on the wire: ten rials to a toman gives 10,000,
        // while rials go out as they are.
        qint64 rials;
    } cases[] = {{"toman", CurrencyUnit::toman, 10'000}, {"rial", CurrencyUnit::rial, 1'000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wire);
        const QString unit = currencyUnitLabel(c.unit);
        showMoneyIn(c.wire);
        awaitUnit(c.unit);
        // The form of the previous pass is dropped once the new unit has arrived, so each pass
        // tests a form that had its unit from the start. The change under an open form is tested
        // after the loop.
        window.reset();
        processEvents(3);
        open();
        EXPECT_EQ(find<QLineEdit>(JournalEntryFormPage::debitKey(0))->placeholderText(),
                  QStringLiteral("بدهکار (") + unit + u')');
        EXPECT_EQ(find<QLineEdit>(JournalEntryFormPage::creditKey(1))->placeholderText(),
                  QStringLiteral("بستانکار (") + unit + u')');
        typeInto(JournalEntryFormPage::kDescriptionKey, QStringLiteral("اجاره"));
        choose(0, 11);
        choose(1, 12);
        typeInto(JournalEntryFormPage::debitKey(0), QStringLiteral("1,000"));
        EXPECT_EQ(text(JournalEntryFormPage::kStatusKey), QStringLiteral("اختلاف: 1,000 ") + unit);
        typeInto(JournalEntryFormPage::creditKey(1), QStringLiteral("۱۰۰۰"));
        EXPECT_EQ(text(QStringLiteral("journal-totals-debit")),
                  QStringLiteral("جمع بدهکار: 1,000 ") + unit);
        EXPECT_EQ(text(QStringLiteral("journal-totals-credit")),
                  QStringLiteral("جمع بستانکار: 1,000 ") + unit);

        const std::size_t before = posts().size();
        // A refusal leaves the form open with its amounts, and the last pass's form is used again
        // after the loop.
        answerPost(TestResponse(422, R"({"message":"بسته است."})"));
        auto* save = find<QPushButton>(JournalEntryFormPage::kSaveKey);
        save->click();
        ASSERT_TRUE(driveUntil([&] { return posts().size() == before + 1 && save->isEnabled(); }));
        const Json body = Json::parse(posts().back().body);
        EXPECT_EQ(body["lines"], (Json::array({{{"account_id", 11}, {"debit", c.rials}},
                                               {{"account_id", 12}, {"credit", c.rials}}})));
    }

    // The unit changes under the open form: what was typed keeps its rials, shown in the new unit.
    showMoneyIn("toman");
    awaitUnit(CurrencyUnit::toman);
    auto* debit = find<QLineEdit>(JournalEntryFormPage::debitKey(0));
    // The form left from the rial pass holds 1,000 rials, which is 100 toman.
    EXPECT_EQ(debit->text(), QStringLiteral("100"));
    EXPECT_EQ(debit->placeholderText(), QStringLiteral("بدهکار (تومان)"));
    EXPECT_EQ(text(QStringLiteral("journal-totals-debit")),
              QStringLiteral("جمع بدهکار: 100 تومان"));
    const std::size_t before = posts().size();
    answerPost(TestResponse(422, R"({"message":"بسته است."})"));
    find<QPushButton>(JournalEntryFormPage::kSaveKey)->click();
    ASSERT_TRUE(driveUntil([&] { return posts().size() == before + 1; }));
    // Still 1,000 rials. Reading the old text of 1,000 in the new unit would have sent 10,000.
    EXPECT_EQ(Json::parse(posts().back().body)["lines"][0]["debit"], 1'000);
}

// The lines stay, offering nothing, while the chart's failure shows above them with a retry.
// On a wide window the lines have room: an amount of hundreds of billions stands whole in its
// field, not scrolled under its edge as in a column kept at a narrow form's width.
TEST_F(JournalFormTest, AWideWindowShowsALargeAmountWhole)
{
    // The fields' padding and font are the theme's.
    applyOrvaneTheme(*qApp, buildOrvaneTheme());
    // The theme is set on the whole application, so it is taken off when the test ends, also after
    // a failed assertion, or later tests in this process would run with it.
    const auto plain = qScopeGuard([] {
        qApp->setStyleSheet(QString());
        QApplication::setPalette(QPalette());
    });
    open();
    window->resize(1700, 900);
    processEvents(5);
    const QString amount = QStringLiteral("125,000,000,000");
    for (const QString& key :
         {JournalEntryFormPage::debitKey(0), JournalEntryFormPage::creditKey(1)}) {
        SCOPED_TRACE(key.toStdString());
        auto* field = find<QLineEdit>(key);
        ASSERT_NE(field, nullptr);
        field->setText(amount);
        // The field scrolls its text to keep the cursor in sight: from the first character to the
        // last the cursor moves by the whole text only when none of it is scrolled away, and the
        // text ends inside the padding it starts after.
        field->setCursorPosition(0);
        // With the cursor before the first character, this is the padding on the left, and the
        // same room is asked for on the right below. If it were 12 in a field 200 wide, the text
        // could reach 188 at most.
        const int start = field->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        field->setCursorPosition(int(amount.size()));
        const int end = field->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        EXPECT_EQ(end - start, field->fontMetrics().horizontalAdvance(amount));
        EXPECT_LE(end, field->width() - start) << "the field is " << field->width() << " wide";
    }
}

// One refused chart request, then a retry that succeeds: the server's message shows, the pickers
// go from disabled to enabled, and an amount typed in between survives.
TEST_F(JournalFormTest, AChartThatFailedToLoadSaysSoWithARetryThatOffersItsAccounts)
{
    refuseChart(1);
    // The usual wait is skipped because the account field stays disabled until the retry.
    ASSERT_NO_FATAL_FAILURE(open(false));
    auto* failure = find(JournalEntryFormPage::kChartErrorKey);
    ASSERT_NE(failure, nullptr);
    ASSERT_TRUE(driveUntil([&] { return failure->isVisible(); }));
    // The message is looked for among all the labels inside the failure box, so the test does not
    // depend on which one carries it.
    QStringList texts;
    for (auto* label : failure->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("درخت حساب‌ها خوانده نشد.")))
        << texts.join(u'|').toStdString();
    LedgerAccountPickerField* field = nullptr;
    ASSERT_TRUE(driveUntil([&] {
        field = find<LedgerAccountPickerField>(JournalEntryFormPage::accountKey(0));
        return field && field->isVisible();
    }));
    EXPECT_FALSE(field->isFieldEnabled());

    typeInto(JournalEntryFormPage::debitKey(0), QStringLiteral("1000"));
    QTest::mouseClick(find<QAbstractButton>(JournalEntryFormPage::kChartRetryKey), Qt::LeftButton);
    // The field is looked up on each round, since the chart's arrival may make the lines again.
    ASSERT_TRUE(driveUntil([&] {
        auto* reloaded = find<LedgerAccountPickerField>(JournalEntryFormPage::accountKey(0));
        return reloaded && reloaded->isFieldEnabled();
    }));
    EXPECT_FALSE(failure->isVisible());
    // The separators are taken out because the check is that the digits were kept, not how they
    // are grouped.
    EXPECT_EQ(find<QLineEdit>(JournalEntryFormPage::debitKey(0))->text().remove(u','),
              QStringLiteral("1000"))
        << "what was typed is kept";
}

} // namespace
} // namespace orvane
