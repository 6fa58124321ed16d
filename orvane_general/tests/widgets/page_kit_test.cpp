/*
 * Drives a settings page and a record form through a real router in a shown window, sending key
 * presses and clicks and then reading widgets back by object name. The fixture starts on a blank
 * list page, and a test pushes the page it wants; the route's factory stores a pointer to the new
 * page so the test can also question it directly. A server object shared by fixture and settings
 * page carries wanted failures in and call counts out, so failures are set before the step that
 * meets them. Parameterised tests cover marking changes, saving by group, leaving and the save
 * keys. The last test needs no router and checks which of two competing field messages is shown.
 */
#include "platform/router/router.h"
#include "platform/testing/sync_await.h"
#include "widgets/error_state_view.h"
#include "widgets/form_parts.h"
#include "widgets/kit/record_form.h"
#include "widgets/kit/settings_groups.h"
#include "widgets/kit/settings_page.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/router_entry.h"
#include "widgets/unsaved_changes_guard.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

namespace orvane {
namespace {

using testing::driveUntil;
using testing::processEvents;

const QString kKitPageKey = QStringLiteral("kit-settings-page");
const QString kKitSaveBarKey = QStringLiteral("kit-save-bar");
const QString kKitSaveStatusKey = QStringLiteral("kit-save-status");
const QString kKitSubmitKey = QStringLiteral("kit-submit");
const QString kKitRecordSaveKey = QStringLiteral("kit-record-save");

// Group and index go into the object name, so group 1, field 0 is "kit-field-1-0". The record form
// has no groups and uses 9 as its group number, which lets the same lookup helpers serve both
// pages.
QString kitFieldKey(int group, int field)
{
    return QStringLiteral("kit-field-%1-%2").arg(group).arg(field);
}

QString kitDirtyKey(int group)
{
    return QStringLiteral("kit-group-%1-dirty").arg(group);
}

QString kitErrorKey(int group)
{
    return QStringLiteral("kit-group-%1-error").arg(group);
}

// What the fixture page's "server" does: each load and each group's save, and the groups whose
// save fails.
struct KitServer
{
    // Counts attempts, failed ones included, so one failure and one retry give 2.
    int loads = 0;
    // Read at the moment load() runs, so a change between two attempts affects the second.
    bool loadFails = false;
    // Attempts by group number, counted before the failure check: a save that throws still counts
    // as 1.
    std::map<int, int> saves;
    std::set<int> failing;
};

// A settings page that says only its fields: two groups of two line fields, saved apart.
class KitSettingsPage : public SettingsPage
{
public:
    // Each line field is registered with its group and also listed for its section, while the mark
    // goes last in that list so it sits in the same section as the fields it speaks for. Loading
    // is requested at the end, when fields, marks and save bar exist.
    KitSettingsPage(ProviderContainer& container, KitServer& server)
        : SettingsPage(
              container, QStringLiteral("تنظیمات"),
              {kKitPageKey, QStringLiteral("kit-loading"), QStringLiteral("kit-error"), QString()}),
          m_server(server)
    {
        for (int group = 0; group < 2; ++group) {
            std::vector<QWidget*> fields;
            for (int field = 0; field < 2; ++field) {
                auto* edit = new QLineEdit;
                edit->setObjectName(kitFieldKey(group, field));
                groups()->addField(group, edit);
                fields.push_back(edit);
            }
            auto* mark = new GroupMarkView(kitDirtyKey(group), kitErrorKey(group));
            addGroupMark(group, mark);
            fields.push_back(mark);
            addToColumn(section(QStringLiteral("kit-section-%1").arg(group),
                                sectionTitle(QStringLiteral("گروه")), QStringLiteral("شرح"),
                                fields));
        }
        groups([this](int group) { return saveGroup(group); });
        addSaveBar({kKitSaveBarKey, kKitSaveStatusKey, kKitSubmitKey}, {});
        // Passed as a lookup rather than a pointer, so the field is searched for when it is
        // needed.
        setFirstField([this] { return findChild<QWidget*>(kitFieldKey(0, 0)); });
        startLoading([this] { load(); });
    }

private:
    // Runs for the first load and again on retry. A failure returns before markSaved(), so the
    // saved state is set on success alone. No values are put into the fields, so the saved state
    // is empty text, and a test can undo its typing by emptying the field.
    void load()
    {
        ++m_server.loads;
        if (m_server.loadFails) {
            showLoad(false, QStringLiteral("خطا در خواندن"));
            return;
        }
        groups()->markSaved();
        showLoad(false, std::nullopt);
    }

    // Being a coroutine, it keeps the exception in the task, and the error surfaces where the task
    // is awaited instead of at the call. The exception's text is what the save test later expects
    // as the tooltip of the group's error mark.
    QCoro::Task<> saveGroup(int group)
    {
        ++m_server.saves[group];
        if (m_server.failing.count(group))
            throw std::runtime_error("گروه ذخیره نشد");
        // This statement is what makes the function a coroutine; without it there would be no task
        // to return on success.
        co_return;
    }

    // Borrowed from the fixture, so the test body sees the counts written here.
    KitServer& m_server;
};

// A record form that says only its fields: two line fields and a save that counts its calls and
// can be held running.
class KitRecordForm : public QWidget
{
public:
    // The RecordForm comes first because the fields are handed to it to watch and the save button
    // is taken from it. The app bar on top supplies the back button that pressBack() clicks.
    explicit KitRecordForm(Router* router)
    {
        auto* outer = new QVBoxLayout(this);
        outer->addWidget(new OrvaneSubPageAppBar(QStringLiteral("فرم"), router));
        m_form = new RecordForm(this, [this] { save(); });
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        for (int i = 0; i < 2; ++i) {
            auto* field = new QLineEdit;
            field->setObjectName(kitFieldKey(9, i));
            m_form->watch(field);
            column->addWidget(captionedField(QStringLiteral("نام"), field));
        }
        column->addWidget(m_form->saveButton(kKitRecordSaveKey, 120, 44));
        outer->addWidget(
            RecordForm::framed(body, {QStringLiteral("kit-scroll"), QStringLiteral("kit-card")}));
        m_form->guardLeaving(this);
        // findChild() searches this widget's descendants, so this has to come after the framed
        // body has been added to the outer layout.
        m_form->setFirstField(findChild<QWidget*>(kitFieldKey(9, 0)));
    }

    RecordForm* form() const { return m_form; }
    // Counts saves that got past the isSaving() check, not requests to save.
    int saves = 0;
    // A save leaves the form saving until told otherwise.
    bool holdSaving = true;

private:
    // With holdSaving left true, the first call leaves the form saving and nothing here ends it,
    // so a second call returns early and the count stays at 1.
    void save()
    {
        if (m_form->isSaving())
            return;
        ++saves;
        m_form->setSaving(holdSaving);
    }

    RecordForm* m_form = nullptr;
};

class PageKitTest : public ::testing::Test
{
protected:
    // The router is built before the container, whose override returns it. config() runs while the
    // container does not exist yet, which works because the route factories merely capture this
    // and touch the container when a page is built. The window is shown because isVisible() is
    // false for widgets in a hidden window, and "/list" is opened first so that a pushed page has
    // somewhere to go back to.
    PageKitTest()
        : router(std::make_shared<Router>(config())),
          container({routerProvider.overrideWith([this](Ref&) { return router; })})
    {
        window.setLayoutDirection(Qt::RightToLeft);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(router->view());
        window.resize(800, 600);
        window.show();
        router->go(QStringLiteral("/list"));
        processEvents();
    }

    RouterConfig config()
    {
        RouterConfig config;
        config.routes = {
            Route::page(QStringLiteral("/list"), [](const RouteState&) { return new QWidget; }),
            Route::page(QStringLiteral("/settings"),
                        [this](const RouteState&) {
                            // The assignment both records the page for the test and yields the
                            // pointer the router receives.
                            return settings = new KitSettingsPage(container, server);
                        }),
            Route::page(QStringLiteral("/record"), [this](const RouteState&) {
                return record = new KitRecordForm(router.get());
            })};
        return config;
    }

    // Pushes instead of replacing, so the back button returns to "/list". It does not wait for a
    // page's load; tests follow it with driveUntil().
    void open(const QString& location)
    {
        auto pushed = router->push(location);
        processEvents(5);
    }
    // Searches the current page alone and gives null when nothing there has that name and type.
    template<typename W = QWidget> W* part(const QString& key) const
    {
        return router->currentPage()->findChild<W*>(key);
    }
    QLineEdit* field(int group, int index) const
    {
        return part<QLineEdit>(kitFieldKey(group, index));
    }
    // Asks whether the part would be visible if the page were, so the answer depends on the part
    // and its parents below the page. A missing part counts as not shown.
    bool shown(const QString& key) const
    {
        QWidget* widget = part(key);
        return widget && widget->isVisibleTo(router->currentPage());
    }
    // Selecting everything first makes the new text replace the old. Empty text has no keys to
    // click, so Backspace deletes the selection instead: "new" becomes "".
    void type(QLineEdit* into, const QString& text)
    {
        into->setFocus();
        into->selectAll();
        if (text.isEmpty())
            QTest::keyClick(into, Qt::Key_Backspace);
        else
            QTest::keyClicks(into, text);
        processEvents();
    }
    // Finds the leave question's content inside a visible dialog under the window, or null. Hidden
    // dialogs are skipped, so one that was closed but not yet deleted does not count.
    QWidget* question() const
    {
        for (QDialog* overlay : window.findChildren<QDialog*>())
            if (overlay->isVisible())
                if (auto* content =
                        overlay->findChild<QWidget*>(UnsavedChangesGuard::kDialogObjectName))
                    return content;
        return nullptr;
    }
    void pressBack()
    {
        auto* back =
            router->currentPage()->findChild<QToolButton*>(OrvaneSubPageAppBar::kBackObjectName);
        // A failed ASSERT leaves this helper but not the calling test, which carries on with the
        // failure recorded.
        ASSERT_NE(back, nullptr);
        QTest::mouseClick(back, Qt::LeftButton);
        processEvents();
    }

    // Members are built in the order declared here, whatever the initialiser list says, so router
    // must stay above container.
    QWidget window;
    KitServer server;
    std::shared_ptr<Router> router;
    ProviderContainer container;
    // Null until the matching route is built, and null again once that page is deleted, so tests
    // use these after open().
    QPointer<KitSettingsPage> settings;
    QPointer<KitRecordForm> record;
};

TEST_F(PageKitTest, ASettingsPageLoadsAfterItsFirstFrameRetriesAFailureAndFocusesItsFirstField)
{
    server.loadFails = true;
    open(QStringLiteral("/settings"));
    // The load does not run inside the constructor, so the test waits for the count before looking
    // at the error view.
    ASSERT_TRUE(driveUntil([&] { return server.loads == 1; }));
    processEvents();
    auto* error = part<ErrorStateView>(QStringLiteral("kit-error"));
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->isVisible());
    EXPECT_FALSE(field(0, 0)->isVisible());

    // Must be cleared before the click, since the retry calls load(), which reads it afresh.
    server.loadFails = false;
    QTest::mouseClick(part<QPushButton>(ErrorStateView::kRetryObjectName), Qt::LeftButton);
    processEvents();
    EXPECT_EQ(server.loads, 2);
    EXPECT_TRUE(field(0, 0)->isVisible());
    EXPECT_TRUE(field(0, 0)->hasFocus());
    EXPECT_FALSE(part<QPushButton>(kKitSubmitKey)->isEnabled()) << "nothing to save yet";
}

// Which fields are typed into, and what the marks and the save bar then show.
struct DirtyCase
{
    // Becomes the suffix of the test's name, so it has to be made of letters, digits or
    // underscores.
    const char* name;
    // Pairs of group and field index; {1, 0} is the first field of the second group.
    std::vector<std::pair<int, int>> typed;
    // Fields emptied again after all the typing is done, which returns them to their saved text.
    std::vector<std::pair<int, int>> undone;
    bool group0;
    bool group1;
};

class PageKitDirtyTest : public PageKitTest, public ::testing::WithParamInterface<DirtyCase>
{
};

// In "oneOfTwoUndone", fields 1/0 and 1/1 get "new" and 1/1 is then emptied. Field 1/0 alone stays
// dirty, which is enough to keep group 1 marked and the save button enabled, while group 0 stays
// unmarked.
TEST_P(PageKitDirtyTest, EachChangedFieldMarksItselfItsGroupAndTheSaveBar)
{
    const DirtyCase& c = GetParam();
    open(QStringLiteral("/settings"));
    // A visible field means the load is over. Typing earlier would be followed by load()'s
    // markSaved(), which sets the saved state the marks are compared with.
    ASSERT_TRUE(driveUntil([&] { return field(0, 0)->isVisible(); }));
    for (const auto& [group, index] : c.typed)
        type(field(group, index), QStringLiteral("new"));
    for (const auto& [group, index] : c.undone)
        type(field(group, index), QString());

    for (int group = 0; group < 2; ++group)
        for (int index = 0; index < 2; ++index) {
            // The count is 0 or 1 here and turns into false or true.
            const bool typed = std::count(c.typed.begin(), c.typed.end(), std::pair(group, index));
            const bool undone =
                std::count(c.undone.begin(), c.undone.end(), std::pair(group, index));
            EXPECT_EQ(field(group, index)->property(SettingsGroups::kDirtyProperty).toBool(),
                      typed && !undone)
                << group << "/" << index;
        }
    EXPECT_EQ(shown(kitDirtyKey(0)), c.group0);
    EXPECT_EQ(shown(kitDirtyKey(1)), c.group1);
    const bool any = c.group0 || c.group1;
    EXPECT_EQ(part<QLabel>(kKitSaveStatusKey)->text(),
              any ? SettingsSaveBar::kDirtyText : SettingsSaveBar::kCleanText);
    EXPECT_EQ(part<QPushButton>(kKitSubmitKey)->isEnabled(), any);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PageKitDirtyTest,
    ::testing::Values(DirtyCase{"nothing", {}, {}, false, false},
                      DirtyCase{"oneField", {{0, 1}}, {}, true, false},
                      DirtyCase{"bothGroups", {{0, 0}, {1, 1}}, {}, true, true},
                      DirtyCase{"typedBackToSaved", {{1, 0}}, {{1, 0}}, false, false},
                      DirtyCase{"oneOfTwoUndone", {{1, 0}, {1, 1}}, {{1, 1}}, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Which groups are changed and which of their saves fail.
struct SaveCase
{
    const char* name;
    std::set<int> changed;
    // May name a group that is not changed; its save is then never tried and its failure must not
    // show.
    std::set<int> failing;
};

class PageKitSaveTest : public PageKitTest, public ::testing::WithParamInterface<SaveCase>
{
};

// In "secondFails" both groups are saved once. Group 0 ends clean, while group 1 shows its error,
// stays dirty and keeps the bar on its dirty text. In "failingGroupUnchanged" group 1 has no save
// and no error, and the bar ends clean.
TEST_P(PageKitSaveTest, OnlyChangedGroupsAreSavedOnceEachAndAFailureStaysOnItsGroup)
{
    const SaveCase& c = GetParam();
    server.failing = c.failing;
    open(QStringLiteral("/settings"));
    ASSERT_TRUE(driveUntil([&] { return field(0, 0)->isVisible(); }));
    for (const int group : c.changed)
        type(field(group, 0), QStringLiteral("new"));
    QTest::mouseClick(part<QPushButton>(kKitSubmitKey), Qt::LeftButton);
    // Saving goes on after the click returns, so counts and marks are read once it has ended.
    ASSERT_TRUE(driveUntil([&] { return !settings->groups()->saving(); }));
    processEvents();

    for (int group = 0; group < 2; ++group) {
        SCOPED_TRACE(group);
        const bool changed = c.changed.count(group) > 0;
        const bool failed = changed && c.failing.count(group) > 0;
        // Indexing the map adds a 0 for a group that was never saved, which is the value expected
        // for it.
        EXPECT_EQ(server.saves[group], changed ? 1 : 0);
        EXPECT_EQ(shown(kitErrorKey(group)), failed);
        EXPECT_FALSE(shown(kitDirtyKey(group))) << "a failure shows in place of the dot";
        EXPECT_EQ(settings->groups()->groupDirty(group), failed) << "what saved is clean";
        if (failed)
            EXPECT_EQ(part(kitErrorKey(group))->toolTip(), QStringLiteral("گروه ذخیره نشد"));
    }
    // Looks through the changed groups, so a failing group that was not touched does not count.
    const bool anyFailed = std::any_of(c.changed.begin(), c.changed.end(),
                                       [&c](int group) { return c.failing.count(group) > 0; });
    EXPECT_EQ(part<QLabel>(kKitSaveStatusKey)->text(),
              anyFailed ? SettingsSaveBar::kDirtyText : SettingsSaveBar::kCleanText);
}

INSTANTIATE_TEST_SUITE_P(Cases, PageKitSaveTest,
                         ::testing::Values(SaveCase{"oneGroup", {1}, {}},
                                           SaveCase{"bothGroups", {0, 1}, {}},
                                           SaveCase{"secondFails", {0, 1}, {1}},
                                           SaveCase{"firstFails", {0, 1}, {0}},
                                           SaveCase{"failingGroupUnchanged", {0}, {1}}),
                         [](const auto& info) { return std::string(info.param.name); });

// What was done on the page before the back button, and whether the question comes.
struct LeaveCase
{
    const char* name;
    const char* location;
    bool type;
    // Uses the record pointer, so it may be true only for cases at "/record".
    bool saving;
    bool asks;
};

class PageKitLeaveTest : public PageKitTest, public ::testing::WithParamInterface<LeaveCase>
{
};

// A clean page goes straight back to the list. A changed one stays where it is until the leave
// button in the question is clicked. "recordSaving" has typed text too, yet leaves without a
// question because its save is running.
TEST_P(PageKitLeaveTest, LeavingWithUnsavedChangesAsksFirst)
{
    const LeaveCase& c = GetParam();
    const QString location = QString::fromLatin1(c.location);
    open(location);
    const int group = location == QStringLiteral("/record") ? 9 : 0;
    ASSERT_TRUE(driveUntil([&] { return field(group, 0) && field(group, 0)->isVisible(); }));
    if (c.type)
        type(field(group, 0), QStringLiteral("new"));
    // Sets the state directly without calling save(), so no save is counted.
    if (c.saving)
        record->form()->setSaving(true);
    pressBack();
    if (!c.asks) {
        EXPECT_EQ(question(), nullptr);
        EXPECT_TRUE(driveUntil([&] { return router->location() == QStringLiteral("/list"); }));
        return;
    }
    QWidget* asked = question();
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(router->location(), location);
    QTest::mouseClick(asked->findChild<QPushButton*>(UnsavedChangesGuard::kLeaveObjectName),
                      Qt::LeftButton);
    EXPECT_TRUE(driveUntil([&] { return router->location() == QStringLiteral("/list"); }));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PageKitLeaveTest,
    ::testing::Values(LeaveCase{"settingsClean", "/settings", false, false, false},
                      LeaveCase{"settingsChanged", "/settings", true, false, true},
                      LeaveCase{"recordClean", "/record", false, false, false},
                      LeaveCase{"recordChanged", "/record", true, false, true},
                      LeaveCase{"recordSaving", "/record", true, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A key pressed in the record form, and whether it saves.
struct SaveKeyCase
{
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    // Puts the form into its saving state before the key is pressed.
    bool whileSaving;
    bool buttonHidden;
    bool saves;
};

class PageKitSaveKeyTest : public PageKitTest, public ::testing::WithParamInterface<SaveKeyCase>
{
};

// Focus moves to the second field before the key, so saving is shown to work away from the field
// focused at open. "plainS" presses the same key as "ctrlS" without the modifier and must leave
// the count at 0.
TEST_P(PageKitSaveKeyTest, EnterInAFieldAndCtrlSSaveOnlyWhileTheButtonCouldBePressed)
{
    const SaveKeyCase& c = GetParam();
    open(QStringLiteral("/record"));
    ASSERT_TRUE(driveUntil([&] { return field(9, 1) && field(9, 1)->isVisible(); }));
    EXPECT_TRUE(field(9, 0)->hasFocus()) << "the first field takes the focus at open";
    if (c.whileSaving)
        record->form()->setSaving(true);
    if (c.buttonHidden)
        part(kKitRecordSaveKey)->hide();
    field(9, 1)->setFocus();
    QTest::keyClick(field(9, 1), Qt::Key(c.key), c.modifiers);
    processEvents();
    EXPECT_EQ(record->saves, c.saves ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PageKitSaveKeyTest,
    ::testing::Values(
        SaveKeyCase{"enter", Qt::Key_Return, Qt::NoModifier, false, false, true},
        SaveKeyCase{"ctrlS", Qt::Key_S, Qt::ControlModifier, false, false, true},
        SaveKeyCase{"ctrlSWhileSaving", Qt::Key_S, Qt::ControlModifier, true, false, false},
        SaveKeyCase{"ctrlSWithTheButtonGone", Qt::Key_S, Qt::ControlModifier, false, true, false},
        SaveKeyCase{"plainS", Qt::Key_S, Qt::NoModifier, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A second refusal of the same field replaces the first one's message; the form's own check
// shows again once the server's is cleared.
TEST(FieldErrorsTest, TheServersLatestMessageForAFieldIsTheOneShown)
{
    QWidget host;
    FieldErrors errors;
    QLabel* line = errors.add(QStringLiteral("name"), QStringLiteral("name-error"), &host);
    errors.setServerError(QStringLiteral("name"), QStringLiteral("نام تکراری است."));
    errors.setServerError(QStringLiteral("name"), QStringLiteral("نام خیلی کوتاه است."));
    // The form's own message is offered while a server message stands, and the line must keep the
    // server's.
    errors.show(QStringLiteral("name"), QStringLiteral("نام را بنویسید."));
    EXPECT_EQ(line->text(), QStringLiteral("نام خیلی کوتاه است."));
    // Returns true here because a server message was standing. The same show() call that had no
    // effect before now sets the text.
    EXPECT_TRUE(errors.clearServerError(QStringLiteral("name")));
    errors.show(QStringLiteral("name"), QStringLiteral("نام را بنویسید."));
    EXPECT_EQ(line->text(), QStringLiteral("نام را بنویسید."));
}

} // namespace
} // namespace orvane
