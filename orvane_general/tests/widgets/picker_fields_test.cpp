// The account picker field and the treasury and ledger pickers built on it: what the field
// shows, when it opens, validation, the sheets' rows, search, selection and keys.

#include "widgets/account_picker_field.h"
#include "widgets/ledger_account_picker.h"
#include "widgets/picker_option_row.h"
#include "widgets/picker_sheet_parts.h"
#include "widgets/theme_application.h"
#include "widgets/treasury_account_picker.h"

#include "platform/testing/sync_await.h"
#include "platform/ui/detached.h"
#include "support/list_rows.h"
#include "support/painted_text.h"
#include "support/typing.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace orvane {
namespace {

using testing::driveUntil;
using testing::processEvents;

// Where a detached picker task leaves its answer for the test. Two members are needed because an
// empty value has two readings: with done false the picker is still open, with done true it ended
// without a choice.
template<typename T> struct Outcome
{
    bool done = false;
    std::optional<T> value;
};

// Awaits the picker and copies its answer out, so a test can start it detached and keep driving
// events. The task and the shared pointer are taken by value and live in the coroutine's frame,
// which keeps the Outcome valid even if the test body ends while the picker is still open.
template<typename T>
QCoro::Task<> collect(QCoro::Task<std::optional<T>> task, std::shared_ptr<Outcome<T>> into)
{
    into->value = co_await std::move(task);
    // Set after the value, so a test that has waited for done can read the value at once.
    into->done = true;
}

// Gives each test a shown window of its own with a vertical layout. Fields go into the layout and
// sheets are opened over the window, so lookups by object name start from it.
class PickerFieldsTest : public ::testing::Test
{
protected:
    PickerFieldsTest()
    {
        // The direction is application-wide and comes before the window, so the window and what is
        // built in it start out right to left.
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        window = std::make_unique<QWidget>();
        column = new QVBoxLayout(window.get());
        window->resize(480, 800);
        // The window has to be shown: isVisible() is false for children of a hidden window, and
        // both visible() and shownText() depend on it.
        window->show();
        processEvents();
    }
    ~PickerFieldsTest() override
    {
        // Destroying the window takes the fields and any sheet still inside it along. The events
        // processed afterwards let work posted during that teardown run before the next test
        // starts.
        window.reset();
        processEvents(5);
    }

    // Finds a shown widget of the given type by object name at any depth. Hidden ones with the
    // same name are passed over, and null means none is on screen, so tests use it both as a wait
    // condition and as a check of absence.
    template<typename W = QWidget> W* visible(const QString& key) const
    {
        for (W* widget : window->findChildren<W*>(key))
            if (widget->isVisible())
                return widget;
        return nullptr;
    }
    // Reads what a label stands for rather than what fits on it: a fullText property, where the
    // label has one, wins over text(). Without a visible label of that name the result is an empty
    // string, which the case tables write as {}.
    static QString shownText(const QWidget* field, const QString& key)
    {
        for (auto* label : field->findChildren<QLabel*>(key))
            if (label->isVisible())
                return label->property("fullText").isValid()
                           ? label->property("fullText").toString()
                           : label->text();
        return {};
    }
    // Goes through the button's own click(), which does nothing on a disabled button, so the same
    // call serves to open a field and to show that a locked one stays shut.
    static void clickBox(QWidget* field)
    {
        field->findChild<QPushButton*>(AccountPickerFieldBase::kBoxObjectName)->click();
    }

    std::unique_ptr<QWidget> window;
    // Owned by the window, so it must not be used once the window is reset.
    QVBoxLayout* column = nullptr;
};

// A field over plain texts whose picker answers what the test scripts.
struct ScriptedField
{
    // Counts how often the picker was started, whether or not it gave an answer.
    int opened = 0;
    // What the next opening returns. Left empty, it plays a user who cancels.
    std::optional<QString> answer;
    // The values reported by the field's change callback, oldest first.
    std::vector<QString> changes;
    // Owned by the parent widget; a test may delete it earlier.
    AccountPickerField<QString>* field = nullptr;

    // The opening and change callbacks hold this object's address, so it must stay where it is for
    // as long as the field can be clicked.
    explicit ScriptedField(QWidget* parent)
    {
        field = new AccountPickerField<QString>(
            QStringLiteral("حساب"),
            [](const QString& value) {
                // The subtitle is made from the value with a fixed prefix, so a test can tell that
                // the field ran this function: the value "صندوق" must show "زیرعنوان صندوق".
                return AccountPickerFieldValue{value, QStringLiteral("زیرعنوان ") + value, {}};
            },
            [this]() -> QCoro::Task<std::optional<QString>> {
                // The count goes up before the answer is read, and the answer is read on each
                // opening, so a test can change it between two clicks.
                ++opened;
                co_return answer;
            },
            [this](const QString& value) { changes.push_back(value); }, parent);
        // The parent must already have a layout; the fixture's window gets one in its constructor.
        parent->layout()->addWidget(field);
    }
};

TEST_F(PickerFieldsTest, TheFieldShowsItsValuePlaceholderOrLabelAsTheCaseIs)
{
    struct Case
    {
        const char* name;
        std::optional<QString> value;
        std::optional<QString> placeholder;
        bool labelInside;
        QString title;
        QString placeholderText;
    };
    // The first case sets both a value and a placeholder to show that the value wins. In the last
    // one neither is set, so the field's own label "حساب" takes the placeholder's place inside the
    // box and the separate label above is hidden.
    const Case cases[] = {
        {"value",
         QStringLiteral("صندوق"),
         QStringLiteral("انتخاب کنید"),
         false,
         QStringLiteral("صندوق"),
         {}},
        {"placeholder",
         {},
         QStringLiteral("انتخاب کنید"),
         false,
         {},
         QStringLiteral("انتخاب کنید")},
        {"neither", {}, {}, true, {}, QStringLiteral("حساب")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedField scripted(window.get());
        scripted.field->setPlaceholder(c.placeholder);
        scripted.field->setValue(c.value);
        processEvents();
        EXPECT_EQ(scripted.field->labelRestsInside(), c.labelInside);
        EXPECT_EQ(scripted.field->findChild<QLabel*>(AccountPickerFieldBase::kLabelObjectName)
                      ->isVisible(),
                  !c.labelInside);
        EXPECT_EQ(shownText(scripted.field, AccountPickerFieldBase::kTitleObjectName), c.title);
        EXPECT_EQ(shownText(scripted.field, AccountPickerFieldBase::kPlaceholderObjectName),
                  c.placeholderText);
        // Removed before the ScriptedField its callbacks point to goes out of scope, which also
        // leaves the layout empty for the next case.
        delete scripted.field;
    }
}

// Under the program's theme, whose button rule sets every button's height when it is polished, a
// chosen account's two lines keep clear of the box's border.
TEST_F(PickerFieldsTest, AChosenValuesTwoLinesHaveRoomInsideTheBox)
{
    // Applied before the field exists, so its button is polished with the theme's rules in force.
    applyOrvaneTheme(*qApp, buildOrvaneTheme());
    ScriptedField scripted(window.get());
    scripted.field->setValue(QStringLiteral("بانک ملت — جاری"));
    processEvents(3);
    auto* box = scripted.field->findChild<QPushButton*>(AccountPickerFieldBase::kBoxObjectName);
    // Maps a label's rectangle into the box's coordinates, since a label's own position is
    // relative to its direct parent, which need not be the box.
    const auto inBox = [box](const QString& key) {
        auto* label = box->findChild<QLabel*>(key);
        return QRect(label->mapTo(box, QPoint(0, 0)), label->size());
    };
    const QRect title = inBox(AccountPickerFieldBase::kTitleObjectName);
    const QRect subtitle = inBox(AccountPickerFieldBase::kSubtitleObjectName);
    EXPECT_GE(box->height(), 56);
    EXPECT_GE(title.top(), 4);
    // QRect::bottom() is the last row inside the rectangle, hence the extra 1. In a box 56 high
    // the subtitle may end at row 51 at the lowest, which leaves rows 52 to 55 free, the same four
    // as above the title.
    EXPECT_LE(subtitle.bottom(), box->height() - 1 - 4);
    auto* titleLabel = box->findChild<QLabel*>(AccountPickerFieldBase::kTitleObjectName);
    // A label lower than its font's line height would crop the letters even if its position were
    // right.
    EXPECT_GE(title.height(), titleLabel->fontMetrics().height());
    EXPECT_GE(subtitle.top(), title.bottom());
    // The style sheet belongs to the application and would otherwise style the widgets of later
    // tests too.
    qApp->setStyleSheet(QString());
}

TEST_F(PickerFieldsTest, ALockedFieldKeepsItsValueAndDoesNotOpen)
{
    ScriptedField scripted(window.get());
    scripted.field->setValue(QStringLiteral("بانک"));
    scripted.field->setFieldEnabled(false);
    // Differs from the value already shown, so an opening that went through would also be seen in
    // the title.
    scripted.answer = QStringLiteral("صندوق");
    clickBox(scripted.field);
    processEvents();
    EXPECT_EQ(scripted.opened, 0);
    EXPECT_EQ(shownText(scripted.field, AccountPickerFieldBase::kTitleObjectName),
              QStringLiteral("بانک"));
}

TEST_F(PickerFieldsTest, ValidationShowsItsErrorUntilAChoiceAndTheNextValidation)
{
    ScriptedField scripted(window.get());
    // A validator returns the error text to show, or nothing when the value is acceptable. Here a
    // missing value is the error.
    scripted.field->setValidator([](const std::optional<QString>& value) {
        return value ? std::nullopt : std::optional(QStringLiteral("حساب را انتخاب کنید."));
    });
    processEvents();
    // Nothing is validated before the form asks.
    EXPECT_FALSE(scripted.field->errorText());
    EXPECT_FALSE(visible<QLabel>(AccountPickerFieldBase::kErrorObjectName));
    EXPECT_FALSE(scripted.field->validate());
    EXPECT_EQ(scripted.field->errorText(), QStringLiteral("حساب را انتخاب کنید."));
    EXPECT_TRUE(visible<QLabel>(AccountPickerFieldBase::kErrorObjectName));

    // Cancelling the picker leaves the value and the error as they were.
    clickBox(scripted.field);
    // The click only starts the picker's coroutine, so the test drives events until it has run.
    // The scripted answer is still empty, which makes this opening a cancel.
    ASSERT_TRUE(driveUntil([&] { return scripted.opened == 1; }));
    // Gives the empty answer time to reach the field; without it the checks that nothing changed
    // could pass too early.
    processEvents();
    EXPECT_FALSE(scripted.field->value());
    EXPECT_TRUE(scripted.changes.empty());
    EXPECT_EQ(scripted.field->errorText(), QStringLiteral("حساب را انتخاب کنید."));

    // A choice reaches the caller and shows; the error stays until the form validates again.
    scripted.answer = QStringLiteral("صندوق");
    clickBox(scripted.field);
    // Waits for the value and not for the opening, because the answer arrives after the picker has
    // been started.
    ASSERT_TRUE(driveUntil([&] { return scripted.field->value().has_value(); }));
    // One entry in all: the cancelled opening before it reported nothing.
    EXPECT_EQ(scripted.changes, std::vector<QString>{QStringLiteral("صندوق")});
    EXPECT_EQ(shownText(scripted.field, AccountPickerFieldBase::kSubtitleObjectName),
              QStringLiteral("زیرعنوان صندوق"));
    EXPECT_TRUE(scripted.field->errorText());
    EXPECT_TRUE(scripted.field->validate());
    EXPECT_FALSE(scripted.field->errorText());
}

// Builds an active account from the parts the tests look at; what is not set here keeps the
// struct's defaults.
TreasuryAccount treasury(qint64 id, TreasuryAccountType type, const QString& name,
                         std::optional<QString> bank = {}, std::optional<QString> number = {})
{
    TreasuryAccount account;
    account.id = id;
    account.type = type;
    account.name = name;
    account.bankName = std::move(bank);
    account.accountNumber = std::move(number);
    account.isActive = true;
    return account;
}

// One account of each kind of subtitle: a cash box, a bank account with a bank name and a number
// longer than four digits, and one of unknown type. Tests refer to them by position as well as by
// id.
const std::vector<TreasuryAccount> kTreasury = {
    treasury(1, TreasuryAccountType::cash, QStringLiteral("صندوق اصلی")),
    treasury(2, TreasuryAccountType::bank, QStringLiteral("جاری"), QStringLiteral("ملت"),
             QStringLiteral("001234567")),
    treasury(3, TreasuryAccountType::unknown, QStringLiteral("دیگر")),
};

// The cash sheet with the bank account chosen, as both of its tests open it.
TreasuryAccountPickerOptions cashSheetChoosingTheBank()
{
    TreasuryAccountPickerOptions options;
    options.sheetKey = QStringLiteral("cash-sheet");
    // The caller's own row keys, so a test can find a row by account id: id 3 becomes
    // "cash-option-3".
    options.optionKey = [](const TreasuryAccount& a) {
        return QStringLiteral("cash-option-") + QString::number(a.id);
    };
    options.selectedId = 2;
    return options;
}

TEST_F(PickerFieldsTest, TheTreasurySheetListsTheAccountsAndAnswersTheOneTapped)
{
    auto outcome = std::make_shared<Outcome<TreasuryAccount>>();
    // The picker's task finishes only once the sheet is answered, so it runs detached while the
    // test plays the user and waits for the sheet to appear.
    runDetached(collect(
        showTreasuryAccountPicker(window.get(), kTreasury, cashSheetChoosingTheBank()), outcome));
    ASSERT_TRUE(driveUntil([&] { return visible(QStringLiteral("cash-sheet")) != nullptr; }));
    EXPECT_EQ(visible<QLabel>(TreasuryAccountPickerSheet::kTitleObjectName)->text(),
              TreasuryAccountPickerOptions::kDefaultTitle);
    struct Row
    {
        qint64 id;
        QString subtitle;
        bool selected;
    };
    // Cash and unknown accounts show the name of their type. The bank account shows its bank and a
    // masked number: of 001234567 four bullets and the last four digits, 4567, remain. U+2066 and
    // U+2069 isolate that part as left to right, so it keeps its order inside the right-to-left
    // line.
    const Row rows[] = {
        {1, QStringLiteral("صندوق"), false},
        {2, QStringLiteral("ملت · \u2066\u2022\u2022\u2022\u20224567\u2069"), true},
        {3, QStringLiteral("نامشخص"), false},
    };
    auto* list = visible<PagedListView>(TreasuryAccountPickerSheet::kListObjectName);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->model()->rowCount(), 3);
    for (const Row& row : rows) {
        const QModelIndex index =
            list->indexOfKey(QStringLiteral("cash-option-") + QString::number(row.id));
        ASSERT_TRUE(index.isValid()) << row.id;
        EXPECT_EQ(index.data(TreasuryAccountPickerSheet::kSubtitleRole).toString(), row.subtitle);
        EXPECT_EQ(index.data(TreasuryAccountPickerSheet::kSelectedRole).toBool(), row.selected);
    }
    // The keyboard starts on the selected row.
    EXPECT_EQ(list->currentIndex(), list->indexOfKey(QStringLiteral("cash-option-2")));
    // visualRect() is in viewport coordinates, so the click goes to the viewport and not to the
    // list. The row clicked is not the selected one, so the answer can only be 3 if the tap
    // decided it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->indexOfKey(QStringLiteral("cash-option-3"))).center());
    ASSERT_TRUE(driveUntil([&] { return outcome->done; }));
    ASSERT_TRUE(outcome->value);
    EXPECT_EQ(outcome->value->id, 3);
}

// A business with many accounts: the rows are painted, none is a widget of its own, and the
// keyboard still reaches and chooses any of them.
TEST_F(PickerFieldsTest, ALongTreasuryListBuildsNoWidgetPerAccount)
{
    constexpr int kAccounts = 200;
    std::vector<TreasuryAccount> accounts;
    // Ids follow the list order, so moving down one row adds one to the id.
    for (int id = 1; id <= kAccounts; ++id)
        accounts.push_back(treasury(id, TreasuryAccountType::cash,
                                    QStringLiteral("صندوق ") + QString::number(id)));
    auto outcome = std::make_shared<Outcome<TreasuryAccount>>();
    TreasuryAccountPickerOptions options;
    options.sheetKey = QStringLiteral("long-sheet");
    options.selectedId = 150;
    runDetached(collect(showTreasuryAccountPicker(window.get(), accounts, options), outcome));
    ASSERT_TRUE(driveUntil([&] { return visible(QStringLiteral("long-sheet")) != nullptr; }));
    processEvents(3);
    QWidget* sheet = visible(QStringLiteral("long-sheet"));
    // The bound leaves room for the sheet's fixed parts, yet is far below the 200 that one widget
    // per row would need.
    EXPECT_LT(sheet->findChildren<QWidget*>().size(), 30) << "a widget per account";
    auto* list = visible<PagedListView>(TreasuryAccountPickerSheet::kListObjectName);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->model()->rowCount(), kAccounts);
    // From the selected row, two down and Enter.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(driveUntil([&] { return outcome->done; }));
    ASSERT_TRUE(outcome->value);
    // Starting at 150, two steps down pass 151 and stop at 152. Had the keyboard started on the
    // first row, the answer would be 3.
    EXPECT_EQ(outcome->value->id, 152);
}

// The sheet is as tall as its rows: a few accounts leave no empty band under the last, and many
// are capped by the window and scroll.
TEST_F(PickerFieldsTest, TheTreasurySheetIsAsTallAsItsRows)
{
    std::vector<TreasuryAccount> many;
    for (int id = 1; id <= 60; ++id)
        many.push_back(treasury(id, TreasuryAccountType::cash,
                                QStringLiteral("صندوق ") + QString::number(id)));
    // Two accounts must fit whole; sixty must not, in a window 800 high.
    const struct
    {
        const char* name;
        std::vector<TreasuryAccount> accounts;
        bool scrolls;
    } cases[] = {{"two accounts", {kTreasury[0], kTreasury[1]}, false},
                 {"sixty accounts", many, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto outcome = std::make_shared<Outcome<TreasuryAccount>>();
        TreasuryAccountPickerOptions options;
        options.sheetKey = QStringLiteral("sized-sheet");
        runDetached(collect(showTreasuryAccountPicker(window.get(), c.accounts, options), outcome));
        ASSERT_TRUE(driveUntil([&] { return visible(QStringLiteral("sized-sheet")) != nullptr; }));
        processEvents(3);
        auto* list = visible<PagedListView>(TreasuryAccountPickerSheet::kListObjectName);
        ASSERT_NE(list, nullptr);
        const QModelIndex last = list->model()->index(list->model()->rowCount() - 1, 0);
        // The height of all rows together. The last row's bottom is inclusive, so 1 is added, and
        // it is relative to the viewport, so the scrolled distance is added back. With two rows of
        // 60, for example, the last bottom is 119 and the sum 120.
        const int rows = list->visualRect(last).bottom() + 1 + list->verticalScrollBar()->value();
        if (c.scrolls) {
            EXPECT_GT(list->verticalScrollBar()->maximum(), 0);
            EXPECT_LE(visible(QStringLiteral("sized-sheet"))->height(), window->height());
        } else {
            EXPECT_EQ(list->viewport()->height(), rows) << "every row in view, nothing more";
        }
        // Both cases use the same sheet key, so the first sheet has to be closed and its task
        // finished before the next lookup, which might otherwise find the old one.
        QTest::keyClick(visible(QStringLiteral("sized-sheet")), Qt::Key_Escape);
        ASSERT_TRUE(driveUntil([&] { return outcome->done; }));
    }
}

TEST_F(PickerFieldsTest, TheTreasuryFieldSaysWhenItsListFailedAndOffersARetry)
{
    std::vector<TreasuryAccount> chosen;
    // Made without a parent; adding it to the column below hands it to the window.
    auto* field = new TreasuryAccountPickerField(
        QStringLiteral("صندوق دریافت"), [&](const TreasuryAccount& a) { chosen.push_back(a); });
    field->setEmptyHint(QStringLiteral("ابتدا یک صندوق یا حساب بانکی بسازید."));
    int retries = 0;
    field->setOnRetry([&] { ++retries; });
    column->addWidget(field);

    struct Case
    {
        const char* name;
        TreasuryAccountList list;
        bool openable;
        bool failureShown;
        bool emptyHintShown;
    };
    // The first two lists are both empty, and only the error text tells them apart: with it the
    // field shows the failure and a retry, without it the hint to create an account. The order
    // matters, since the last case leaves the sheet open for the choice after the loop.
    const Case cases[] = {
        {"failed load", {{}, QStringLiteral("اتصال برقرار نشد.")}, false, true, false},
        {"empty list", {{}, std::nullopt}, false, false, true},
        {"accounts", {kTreasury, std::nullopt}, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same field goes through all the lists, so each case also shows that the previous
        // one's message has gone.
        field->setAccounts(c.list);
        processEvents();
        EXPECT_EQ(field->isFieldEnabled(), c.openable);
        EXPECT_EQ(visible(TreasuryAccountPickerField::kRetryObjectName) != nullptr, c.failureShown);
        EXPECT_EQ(visible(TreasuryAccountPickerField::kEmptyHintObjectName) != nullptr,
                  c.emptyHintShown);
        if (c.failureShown) {
            EXPECT_EQ(visible<QLabel>(TreasuryAccountPickerField::kLoadErrorObjectName)->text(),
                      *c.list.loadError);
            visible<QPushButton>(TreasuryAccountPickerField::kRetryObjectName)->click();
            // Exactly one, as a single case shows the retry button.
            EXPECT_EQ(retries, 1);
        }
        // Clicked in every case: a field with nothing to list must stay shut even when its box is
        // pressed.
        clickBox(field);
        processEvents();
        const bool opened = visible(QStringLiteral("treasury-account-picker-title")) != nullptr;
        EXPECT_EQ(opened, c.openable);
    }
    auto* list = visible<PagedListView>(TreasuryAccountPickerSheet::kListObjectName);
    ASSERT_NE(list, nullptr);
    // Uses the sheet opened by the last case. Its first row is the first account of kTreasury,
    // which has id 1.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(0, 0)).center());
    ASSERT_TRUE(driveUntil([&] { return !chosen.empty(); }));
    EXPECT_EQ(chosen.front().id, 1);
    EXPECT_EQ(field->value()->id, 1);
}

// Every account made here is an asset, which is why "دارایی" stands in the middle of the expected
// subtitles. The texts are converted to QString here, so the pointers need to be valid only during
// the call.
Account ledger(qint64 id, std::optional<qint64> parent, const char* code, const char* name)
{
    Account account;
    account.id = id;
    account.parentId = parent;
    account.code = QString::fromUtf8(code);
    account.name = QString::fromUtf8(name);
    account.type = AccountType::asset;
    return account;
}

// A root and its three children. Two of them share the word "بانک" and the codes differ, so a
// search can pick out one child, two, or through the root's name all three.
const std::vector<Account> kChart = {
    ledger(1, {}, "1", "دارایی‌ها"),
    ledger(2, 1, "1101", "صندوق"),
    ledger(3, 1, "1102", "بانک ملت"),
    ledger(4, 1, "1103", "بانک ملی"),
};

TEST_F(PickerFieldsTest, TheLedgerSheetSearchesAsTheUserTypes)
{
    auto outcome = std::make_shared<Outcome<LedgerAccountChoice>>();
    LedgerAccountPickerOptions options;
    // Only the children are offered. The root appears in allAccounts alone, where the sheet finds
    // the parent's name for the subtitle and the search.
    options.accounts = {kChart[1], kChart[2], kChart[3]};
    options.allAccounts = kChart;
    options.noneLabel = QStringLiteral("بدون حساب");
    options.searchFieldKey = QStringLiteral("ledger-search");
    options.selectedId = 3;
    options.title = QStringLiteral("حساب بانک");
    runDetached(collect(showLedgerAccountPicker(window.get(), options), outcome));
    ASSERT_TRUE(driveUntil([&] { return visible(QStringLiteral("ledger-search")) != nullptr; }));
    auto* sheet = window->findChild<LedgerAccountPickerSheet*>();
    auto* search = visible<QLineEdit>(QStringLiteral("ledger-search"));
    // Asks the window which child holds its focus, which does not depend on the platform having
    // made the window active, as hasFocus() would.
    EXPECT_EQ(search->window()->focusWidget(), search);
    const auto row = [](const QString& key) { return testing::shownRow(key).index; };
    EXPECT_EQ(row(QStringLiteral("ledger-account-option-3"))
                  .data(LedgerAccountPickerSheet::kSubtitleRole)
                  .toString(),
              QStringLiteral("\u20661102\u2069 · دارایی · دارایی‌ها"));
    EXPECT_TRUE(row(QStringLiteral("ledger-account-option-3"))
                    .data(LedgerAccountPickerSheet::kSelectedRole)
                    .toBool());
    EXPECT_FALSE(row(LedgerAccountPickerSheet::kNoneKey)
                     .data(LedgerAccountPickerSheet::kSelectedRole)
                     .toBool());
    // Each row draws its texts inside itself, the first row its none option.
    {
        PagedListView* list = sheet->list();
        testing::TextRecordingDevice device(list->viewport()->size());
        QPainter painter(&device);
        QStyleOptionViewItem option = list->rowOption(list->model()->index(0, 0));
        // Paints each row through the list's delegate onto a device that records texts. One option
        // is reused and only its rectangle moves, so each row is drawn at the place it has on
        // screen.
        for (int at = 0; at < list->model()->rowCount(); ++at) {
            const QModelIndex index = list->model()->index(at, 0);
            option.rect = list->visualRect(index);
            list->itemDelegate()->paint(&painter, option, index);
        }
        // Painting is finished before the recorded runs are read below.
        painter.end();
        const QString names[] = {QStringLiteral("بدون حساب"), QStringLiteral("صندوق"),
                                 QStringLiteral("بانک ملت"), QStringLiteral("بانک ملی")};
        // The runs painted inside a row, in the order they hold their letters.
        const auto inRow = [&](int at) {
            QStringList texts;
            const QRectF box(list->visualRect(list->model()->index(at, 0)));
            // A run belongs to the row that holds its centre, so letters that reach slightly over
            // an edge are still counted for the right row.
            for (const testing::PaintedRun& run : device.runs())
                if (box.contains(run.box.center()))
                    texts << run.text;
            // The bar between runs keeps the letters of two neighbours from reading as one name.
            return texts.join(u'|');
        };
        // Compares every row with every name: each row must hold its own and none of the other
        // three, so a text drawn in the wrong row fails twice.
        for (int at = 0; at < 4; ++at)
            for (int other = 0; other < 4; ++other)
                EXPECT_EQ(inRow(at).contains(names[other]), at == other)
                    << "row " << at << " holds " << inRow(at).toStdString();
    }

    struct Step
    {
        const char* typed;
        std::vector<qint64> ids;
        bool noneShown;
        bool noMatch;
    };
    // Blank input, also when made of spaces only, lists everything with the none option. Any real
    // search hides that option, even the root's name, which still finds all three accounts. The
    // no-match message appears only when no row is left.
    const Step steps[] = {
        {"", {2, 3, 4}, true, false},
        {"بانک", {3, 4}, false, false},
        {"   ", {2, 3, 4}, true, false},
        {"1101", {2}, false, false},
        // Ancestors count: the root's name finds every child.
        {"دارایی‌ها", {2, 3, 4}, false, false},
        {"تست", {}, false, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.typed);
        // Emptied first so the steps do not add up to one long search text.
        search->clear();
        testing::typeText(search, QString::fromUtf8(step.typed));
        processEvents();
        // The ids cover accounts only: the none option is a row as well but is not among them, so
        // it is checked separately.
        EXPECT_EQ(sheet->shownIds(), step.ids);
        EXPECT_EQ(bool(testing::shownRow(LedgerAccountPickerSheet::kNoneKey)), step.noneShown);
        EXPECT_EQ(visible(LedgerAccountPickerSheet::kNoMatchObjectName) != nullptr, step.noMatch);
        // Looks for each offered account's row by key, so the list on screen is checked and not
        // just what the sheet reports.
        for (const Account& account : options.accounts) {
            const bool shown =
                std::find(step.ids.begin(), step.ids.end(), account.id) != step.ids.end();
            EXPECT_EQ(
                bool(testing::shownRow(LedgerAccountPickerSheet::defaultOptionKey(account.id))),
                shown);
        }
    }
    // The last step left the list empty and the none option hidden; clearing the search brings it
    // back to be clicked.
    search->clear();
    processEvents();
    ASSERT_TRUE(testing::clickShownRow(LedgerAccountPickerSheet::kNoneKey));
    ASSERT_TRUE(driveUntil([&] { return outcome->done; }));
    ASSERT_TRUE(outcome->value);
    // Choosing none is an answer without an account, which differs from a cancel, where there is
    // no answer at all.
    EXPECT_FALSE(outcome->value->account);
}

// A chart of thousands: the sheet paints the rows in view instead of making one per account, so
// neither its opening nor a keystroke grows with the chart.
TEST_F(PickerFieldsTest, TheLedgerSheetMakesNoWidgetPerAccount)
{
    LedgerAccountPickerOptions options;
    options.allAccounts = kChart;
    // Two thousand accounts with ids 100 to 2099 and codes 5000 higher, 5100 to 7099. The names
    // are all the same, so only a code can single one out.
    for (qint64 id = 100; id < 2100; ++id)
        options.accounts.push_back(
            ledger(id, 1, QByteArray::number(5000 + id).constData(), "حساب"));
    options.noneLabel = QStringLiteral("بدون حساب");
    options.title = QStringLiteral("حساب");
    auto outcome = std::make_shared<Outcome<LedgerAccountChoice>>();
    runDetached(collect(showLedgerAccountPicker(window.get(), options), outcome));
    ASSERT_TRUE(driveUntil([&] { return window->findChild<LedgerAccountPickerSheet*>(); }));
    auto* sheet = window->findChild<LedgerAccountPickerSheet*>();
    processEvents();
    // The 2000 accounts and the none option.
    EXPECT_EQ(sheet->list()->model()->rowCount(), 2001);
    EXPECT_LT(sheet->findChildren<QWidget*>().size(), 60);
    testing::typeText(visible<QLineEdit>(LedgerAccountPickerSheet::kDefaultSearchObjectName),
                      QStringLiteral("6099"));
    processEvents();
    // Code 6099 belongs to id 6099 - 5000 = 1099, and no other code, name or parent contains it.
    EXPECT_EQ(sheet->shownIds(), std::vector<qint64>{1099});
    // Counted again because filtering rebuilds the shown rows, which must not create widgets
    // either.
    EXPECT_LT(sheet->findChildren<QWidget*>().size(), 60);
    ASSERT_TRUE(testing::clickShownRow(LedgerAccountPickerSheet::defaultOptionKey(1099)));
    ASSERT_TRUE(driveUntil([&] { return outcome->done; }));
    // Both levels are checked before the account is read: that there was an answer, and that it
    // was not the none option.
    ASSERT_TRUE(outcome->value && outcome->value->account);
    EXPECT_EQ(outcome->value->account->id, 1099);
}

// The chosen option of either sheet is tinted with the primary colour, as the option row widget
// tints it; the others leave what is under them.
TEST_F(PickerFieldsTest, TheChosenOptionOfEachSheetIsTinted)
{
    // Compares the colour of a chosen row with that of an unchosen one in the same list. It
    // returns nothing because ASSERT_TRUE leaves the function with a plain return.
    const auto expectTinted = [](const QString& chosenKey, const QString& otherKey) {
        const testing::ShownRow chosen = testing::shownRow(chosenKey);
        const testing::ShownRow other = testing::shownRow(otherKey);
        ASSERT_TRUE(chosen && other) << chosenKey.toStdString();
        // The rows paint over the sheet, not a background of the list's own: put them on white.
        const QImage rows = chosen.list->viewport()->grab().toImage();
        QImage shown(rows.size(), QImage::Format_RGB32);
        shown.fill(Qt::white);
        // The temporary painter ends with this statement, so the image is complete when its pixels
        // are read.
        QPainter(&shown).drawImage(0, 0, rows);
        // Between the row's rounded layer edge and the check mark at its end.
        const auto sample = [&](const QModelIndex& index) {
            const QRect row = chosen.list->visualRect(index);
            // Ten pixels in from the row's end edge, which is the left one when the layout runs
            // right to left.
            const int x = chosen.list->layoutDirection() == Qt::RightToLeft ? row.left() + 10
                                                                            : row.right() - 10;
            return shown.pixelColor(x, row.center().y());
        };
        // The unchosen row adds no colour at this point, so its pixel is what lies under the
        // chosen row's tint as well.
        const QColor background = sample(other.index);
        const QColor primary = currentOrvaneTheme().scheme.primary;
        // One colour channel with 12 percent of the primary colour laid over the background. For a
        // background of 255 and a primary of 0 that is 224.4, rounded to 224. The checks below
        // allow 2 either way for rounding while painting.
        const auto tinted = [&](int under, int over) {
            return int(std::lround(under * 0.88 + over * 0.12));
        };
        const QColor painted = sample(chosen.index);
        EXPECT_NEAR(painted.red(), tinted(background.red(), primary.red()), 2);
        EXPECT_NEAR(painted.green(), tinted(background.green(), primary.green()), 2);
        EXPECT_NEAR(painted.blue(), tinted(background.blue(), primary.blue()), 2);
    };

    auto treasuryOutcome = std::make_shared<Outcome<TreasuryAccount>>();
    runDetached(
        collect(showTreasuryAccountPicker(window.get(), kTreasury, cashSheetChoosingTheBank()),
                treasuryOutcome));
    ASSERT_TRUE(driveUntil([&] { return visible(QStringLiteral("cash-sheet")) != nullptr; }));
    processEvents(3);
    {
        SCOPED_TRACE("treasury");
        expectTinted(QStringLiteral("cash-option-2"), QStringLiteral("cash-option-3"));
    }
    // Closes the treasury sheet and waits for its task, so that the ledger sheet opens over a
    // window without another sheet.
    QTest::keyClick(visible(QStringLiteral("cash-sheet")), Qt::Key_Escape);
    ASSERT_TRUE(driveUntil([&] { return treasuryOutcome->done; }));

    auto ledgerOutcome = std::make_shared<Outcome<LedgerAccountChoice>>();
    LedgerAccountPickerOptions ledgerOptions;
    ledgerOptions.accounts = {kChart[1], kChart[2], kChart[3]};
    ledgerOptions.allAccounts = kChart;
    ledgerOptions.noneLabel = QStringLiteral("بدون حساب");
    ledgerOptions.searchFieldKey = QStringLiteral("ledger-search");
    ledgerOptions.selectedId = 3;
    runDetached(collect(showLedgerAccountPicker(window.get(), ledgerOptions), ledgerOutcome));
    ASSERT_TRUE(driveUntil([&] { return visible(QStringLiteral("ledger-search")) != nullptr; }));
    processEvents(3);
    {
        SCOPED_TRACE("ledger");
        // The none option serves as the unchosen row here, as an account is selected. The sheet is
        // then left open and goes away with the window.
        expectTinted(QStringLiteral("ledger-account-option-3"), LedgerAccountPickerSheet::kNoneKey);
    }
}

TEST_F(PickerFieldsTest, TheLedgerFieldOpensOnlyWithSomethingToOffer)
{
    struct Case
    {
        const char* name;
        std::vector<Account> accounts;
        std::optional<QString> noneLabel;
        bool openable;
    };
    // Either an account or a none label is enough to make the field worth opening.
    const Case cases[] = {
        {"nothing", {}, {}, false},
        {"only the none option", {}, QStringLiteral("هیچ"), true},
        {"accounts", {kChart[1]}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LedgerAccountPickerField::Setup setup;
        setup.label = QStringLiteral("حساب");
        setup.accounts = c.accounts;
        setup.noneLabel = c.noneLabel;
        auto* field = new LedgerAccountPickerField(setup);
        column->addWidget(field);
        // Checked without processing events first: the setup alone must decide it.
        EXPECT_EQ(field->isFieldEnabled(), c.openable);
        delete field;
    }
}

TEST_F(PickerFieldsTest, TheLedgerFieldShowsAnAccountOutsideItsOfferAndClearsWithNone)
{
    std::vector<std::optional<Account>> changes;
    LedgerAccountPickerField::Setup setup;
    setup.label = QStringLiteral("حساب هزینه");
    setup.accounts = {kChart[1], kChart[2]};
    setup.allAccounts = kChart;
    setup.noneLabel = QStringLiteral("بدون حساب");
    setup.onChanged = [&](const std::optional<Account>& account) { changes.push_back(account); };
    auto* field = new LedgerAccountPickerField(setup);
    column->addWidget(field);
    // Account 4 is in the full chart but not among the two offered. The field must still name it,
    // with its parent found through allAccounts.
    field->setAccount(kChart[3]);
    processEvents();
    EXPECT_EQ(shownText(field, AccountPickerFieldBase::kTitleObjectName),
              QStringLiteral("بانک ملی"));
    EXPECT_EQ(shownText(field, AccountPickerFieldBase::kSubtitleObjectName),
              QStringLiteral("\u20661103\u2069 · دارایی · دارایی‌ها"));

    clickBox(field);
    ASSERT_TRUE(
        driveUntil([&] { return bool(testing::shownRow(LedgerAccountPickerSheet::kNoneKey)); }));
    // The account is not offered: no row and not the none option is marked.
    const PagedListView* list = testing::shownRow(LedgerAccountPickerSheet::kNoneKey).list;
    // Goes over all rows, so a mark on a wrong account would be caught as well as one on the none
    // option.
    for (int row = 0; row < list->model()->rowCount(); ++row)
        EXPECT_FALSE(
            list->model()->index(row, 0).data(LedgerAccountPickerSheet::kSelectedRole).toBool())
            << row;
    // The setup names no title for the sheet, and its first label is expected to carry the field's
    // own label instead.
    EXPECT_EQ(window->findChild<LedgerAccountPickerSheet*>()->findChild<QLabel*>()->text(),
              QStringLiteral("حساب هزینه"));
    ASSERT_TRUE(testing::clickShownRow(LedgerAccountPickerSheet::kNoneKey));
    ASSERT_TRUE(driveUntil([&] { return !changes.empty(); }));
    // The first reported change is the none choice, which also shows that setAccount() above did
    // not report its account as a change.
    EXPECT_FALSE(changes.front());
    processEvents();
    // Without an account the field falls back to its placeholder, for which the none label is
    // used.
    EXPECT_EQ(shownText(field, AccountPickerFieldBase::kPlaceholderObjectName),
              QStringLiteral("بدون حساب"));
}

// A row's texts start where the row starts in either direction, also a date or a number, which
// would otherwise take a direction of its own and stand at the row's far side.
TEST(PickerOptionRowTest, ItsTextsStartAtTheRowsStartWhateverTheirScript)
{
    // Finds the leftmost and rightmost columns with something drawn on them, taking the top left
    // pixel as the empty ground.
    const auto inkExtent = [](QLabel* label) {
        const QImage image = label->grab().toImage();
        const QColor ground = image.pixelColor(0, 0);
        // These starting values are out of order on purpose: if nothing is drawn they stay so, and
        // the caller's check that first is not after last fails.
        int first = image.width(), last = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Lightness and alpha are both compared, as text on a transparent ground may
                // differ from it in alpha alone. The threshold of 40 out of 255 leaves out the
                // faintest edge pixels.
                if (std::abs(c.lightness() - ground.lightness()) > 40 ||
                    std::abs(c.alpha() - ground.alpha()) > 40) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
            }
        return std::pair{first, last};
    };
    for (const Qt::LayoutDirection direction : {Qt::RightToLeft, Qt::LeftToRight}) {
        // A date made of digits and a Persian word, so in each direction there is a text whose own
        // direction differs from the row's or is weak.
        for (const QString& subtitle : {QStringLiteral("1405/09/24"), QStringLiteral("مانده")}) {
            SCOPED_TRACE(subtitle.toStdString() +
                         (direction == Qt::RightToLeft ? " right to left" : " left to right"));
            PickerOptionRow row(QStringLiteral("receipt_long"), QStringLiteral("12345"), subtitle);
            row.setLayoutDirection(direction);
            row.resize(600, row.sizeHint().height());
            // The row is never shown, so its layout is run by hand to give the labels their final
            // sizes.
            row.layout()->activate();
            for (QLabel* label : row.findChildren<QLabel*>()) {
                // Only the title and the subtitle are measured; other labels in the row are passed
                // over.
                if (label->text() != subtitle && label->text() != QStringLiteral("12345"))
                    continue;
                const auto [first, last] = inkExtent(label);
                ASSERT_LE(first, last) << "nothing drawn";
                // At 600 wide the labels have far more room than these short texts need, so the
                // text must lie wholly in the half where the row starts: the right half for right
                // to left, the left half otherwise.
                if (direction == Qt::RightToLeft)
                    EXPECT_GT(first, label->width() / 2) << label->text().toStdString();
                else
                    EXPECT_LT(last, label->width() / 2) << label->text().toStdString();
            }
        }
    }
}

TEST(PickerOptionPaintingTest, TheTextsStandBetweenTheAvatarAndWhatTheRowShowsAtItsEnd)
{
    // A title long enough to run into the end part unless it is cut short before it.
    const QString title = QStringLiteral("صندوق فروشگاه مرکزی شعبه ") + QString(u'ب').repeated(80);
    const QString subtitle = QStringLiteral("مانده");
    const PickerRowFonts fonts = pickerRowFonts(currentOrvaneTheme(), TextRole::bodyMedium);
    const QRect rowBox(0, 0, 400, pickerOptionHeight(fonts.textsHeight(true)));
    // The avatar and its gap take 72 from the start edge, the 16 of padding is kept at the end.
    constexpr int kTextsStart = 16 + PickerOptionRow::kAvatarSize + 16;
    struct Case
    {
        Qt::LayoutDirection direction;
        int endWidth;
    };
    // Each direction is tried without an end part and with one 90 wide.
    for (const Case& c : {Case{Qt::RightToLeft, 0}, Case{Qt::RightToLeft, 90},
                          Case{Qt::LeftToRight, 0}, Case{Qt::LeftToRight, 90}}) {
        SCOPED_TRACE(
            std::string(c.direction == Qt::RightToLeft ? "right to left" : "left to right") +
            " with an end of " + std::to_string(c.endWidth));
        const bool rtl = c.direction == Qt::RightToLeft;
        testing::TextRecordingDevice device(rowBox.size());
        QPainter painter(&device);
        QStyleOptionViewItem option;
        option.rect = rowBox;
        option.direction = c.direction;
        // Filled only if the painting calls back for the end part, so it records both whether that
        // happened and which rectangle was given.
        std::optional<QRect> endGiven;
        // The callback draws a text of its own, which is recorded with the rest and has to be told
        // apart by its wording below.
        PickerOption row{QStringLiteral("person"), title, subtitle, c.endWidth,
                         [&](const QRect& end) {
                             endGiven = end;
                             painter.drawText(end, Qt::AlignCenter, QStringLiteral("END"));
                         }};
        paintPickerOption(&painter, option, fonts, row);
        painter.end();

        // The callback must run when the end has a width and must not run when it has none.
        ASSERT_EQ(endGiven.has_value(), c.endWidth > 0);
        // Mirrored into the row's start-edge measure, so one check serves both directions.
        const auto fromStart = [&](const QRectF& box) {
            // Turns a right-to-left box around. In the row of 400, a box from 300 to 328 becomes
            // one from 72 to 100, so its distance from the start edge reads as left().
            return rtl ? QRectF(rowBox.width() - box.right(), box.top(), box.width(), box.height())
                       : box;
        };
        std::optional<QRectF> titleRun, subtitleRun;
        // The title may be recorded in several runs and is shortened, so it cannot be matched by
        // its text. Whatever is neither the subtitle nor the end part is joined into the title's
        // box.
        for (const testing::PaintedRun& run : device.runs()) {
            if (run.text == subtitle)
                subtitleRun = fromStart(run.box);
            else if (run.text != QStringLiteral("END"))
                titleRun = titleRun ? titleRun->united(fromStart(run.box)) : fromStart(run.box);
        }
        ASSERT_TRUE(titleRun && subtitleRun);
        EXPECT_GE(titleRun->left(), kTextsStart - 1);
        // The end part keeps its room at the end edge and the title is cut short a gap before
        // it; without one the title takes that room too.
        const int endRoom = 16 + 90 + 16;
        if (endGiven) {
            // Going from QRect to QRectF makes right() the true edge, left plus width, and not the
            // last pixel. With an end of 90 the part runs from 294 to 384, and the title has to
            // stop before 294.
            const QRectF end = fromStart(*endGiven);
            EXPECT_EQ(end.right(), rowBox.width() - 16);
            EXPECT_EQ(end.width(), c.endWidth);
            EXPECT_LT(titleRun->right(), end.left());
        } else {
            // With no end part the title must pass 400 - 122 = 278, a point it could not reach if
            // the room for an end were still kept free.
            EXPECT_GT(titleRun->right(), rowBox.width() - endRoom);
        }
        EXPECT_GE(subtitleRun->left(), kTextsStart - 1);
        EXPECT_GT(subtitleRun->top(), titleRun->top());
    }
}

} // namespace
} // namespace orvane
