// The party form against the stand-in server: the server's field errors and duplicate warnings as
// the form shows them, what a save really stores (the credit limit in either display unit), and
// when leaving asks first.

#include "features/parties/party_form_page.h"
#include "formatting/formatting_providers.h"
#include "formatting/money_format.h"
#include "parties/parties_providers.h"
#include "parties/party_repository.h"
#include "platform/router/router.h"
#include "platform/testing/kept_clock.h"
#include "platform/time/clock.h"
#include "platform/ui/detached.h"
#include "platform/ui/snack_bar_host.h"
#include "preferences/preferences_providers.h"
#include "preferences/user_preferences_controller.h"
#include "preferences/user_preferences_state.h"
#include "support/snack_bars.h"
#include "support/stand_in_fixture.h"
#include "support/typing.h"
#include "widgets/catalog_chip.h"
#include "widgets/error_state_view.h"
#include "widgets/router_entry.h"
#include "widgets/unsaved_changes_guard.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

namespace orvane::testing {
namespace {

// Drives the party form through real widgets in a visible window and checks both what the form
// shows and what the server ends up holding. A test calls start() for a signed-in container, may
// create parties directly through the repository, and then calls open() to build the page on that
// container. Typing and clicking go through helpers that look fields up by object name and see
// visible ones only. Results are read back through the repository or from the router's location,
// mostly by polling, because saving, loading and navigation finish in later event loop turns. The
// window must go before the container, since the page works on a reference to it.
const QString kPath = QStringLiteral("/api/parties");

class PartyFormTest : public StandInFixture
{
protected:
    // The layout direction belongs to the whole application, so it is set before a test builds its
    // window.
    PartyFormTest() { QGuiApplication::setLayoutDirection(Qt::RightToLeft); }
    // The page refers to the container, so the window goes first. Events are then processed while
    // the container still exists, which lets work left by the closed page finish against live
    // objects.
    ~PartyFormTest() override
    {
        window.reset();
        processEvents(5);
        program.reset();
    }

    // Makes a new container. The unit changes only how amounts are displayed and typed; stored
    // limits stay in rials. A failed ASSERT in this or another helper ends that helper alone, not
    // the test that called it.
    void start(CurrencyUnit unit = CurrencyUnit::toman)
    {
        program =
            signedInTo(kDemoShop, {clockProvider.overrideWithValue(static_cast<Clock*>(&clock)),
                                   moneyFormatterProvider.overrideWithValue(MoneyFormatter(unit))});
        // The router's redirects wait for the preferences: the form's navigation lands once
        // they are in.
        ASSERT_TRUE(driveUntil([&] {
            return std::holds_alternative<UserPreferencesLoaded>(
                program->read(userPreferencesControllerProvider));
        }));
        program->read(userPreferencesControllerProvider.notifier()).completeWelcomeLocally();
    }

    // The form for a new party, or for party `id` once it has loaded.
    void open(std::optional<qint64> id = std::nullopt)
    {
        // Any earlier page is destroyed first, so consecutive cases in one test start with an
        // untouched form and an empty snack bar host.
        window.reset();
        processEvents(3);
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        page = new PartyFormPage(*program, id, window.get());
        layout->addWidget(page);
        snackBars = new SnackBarHost(window.get(), clock);
        window->resize(900, 900);
        window->show();
        // The form is made before it is shown: wait for its first field on screen.
        ASSERT_TRUE(driveUntil([&] {
            // The retry button ends the wait too, so open() also returns after a failed load.
            // form() must not be called then, because page->form() is still null.
            return (page->form() != nullptr && shown(PartyForm::kNameKey)) ||
                   shown(ErrorStateView::kRetryObjectName);
        }));
        processEvents(3);
        // Taken after things have settled, because left() compares against the place where this
        // form was opened, which may be a party page reached earlier in the same test.
        start_location = router().location();
    }
    PartyForm& form() { return *page->form(); }

    // Hidden widgets are skipped, so a field inside the collapsed optional part counts as absent
    // until that part is opened. Returns null when nothing visible has the name or when there is
    // no window.
    template<typename W = QWidget> W* find(const QString& key)
    {
        if (!window)
            return nullptr;
        for (W* widget : window->findChildren<W*>(key))
            if (widget->isVisible())
                return widget;
        return nullptr;
    }
    bool shown(const QString& key) { return find(key) != nullptr; }
    void click(const QString& key)
    {
        auto* button = find<QAbstractButton>(key);
        ASSERT_NE(button, nullptr) << "no visible " << key.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        processEvents(3);
    }
    // Nothing is cleared beforehand; use replaceText() for a field that already holds text.
    void type(const QString& key, const QString& text)
    {
        auto* field = find<QLineEdit>(key);
        ASSERT_NE(field, nullptr) << "no visible " << key.toStdString();
        field->setFocus();
        typeText(field, text);
        processEvents();
    }
    // Empties the field with a real Backspace over the selection, so the form sees an edit by the
    // user. With an empty text that key press is the whole edit, which is how the limit and the
    // phone are cleared.
    void replaceText(const QString& key, const QString& text)
    {
        auto* field = find<QLineEdit>(key);
        ASSERT_NE(field, nullptr) << "no visible " << key.toStdString();
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        typeText(field, text);
        processEvents();
    }
    // An empty result means that no message is visible, whether the label is hidden, missing or
    // blank. Cases expecting "" rely on this.
    QString errorUnder(const QString& fieldKey)
    {
        auto* label = find<QLabel>(PartyForm::errorKey(fieldKey));
        return label ? label->text() : QString();
    }
    QString snackText() { return testing::snackTextOf(snackBars); }
    // Two endings are possible: a refusal or a duplicate notice drops the submitting state, while
    // a plain success keeps it and navigates away. Waiting for the first alone would time out
    // after a successful save.
    void saveAndSettle()
    {
        form().submit();
        ASSERT_TRUE(driveUntil([&] { return !form().isSubmitting() || left(); }));
        processEvents(3);
    }
    // The form asked to be closed (it stays submitting so the guard lets it go).
    bool left() { return form().isSubmitting() && router().location() != start_location; }
    Router& router() { return *program->read(routerProvider); }

    std::shared_ptr<PartyRepository> repository() { return program->read(partyRepositoryProvider); }
    Party stored(qint64 id) { return syncAwait(repository()->getParty(id)); }
    // The search may match loosely, so the results are narrowed to exact names. That makes the
    // size of the list usable as a count of saved parties.
    std::vector<Party> named(const QString& name)
    {
        PartyListRequest request;
        request.q = name;
        std::vector<Party> found;
        for (const Party& party : syncAwait(repository()->listParties(request)).data)
            if (party.name == name)
                found.push_back(party);
        return found;
    }
    // Saves through the repository, bypassing the form. The limit is in rials whatever unit the
    // program displays, and the type is left at the draft's default, which the tests rely on being
    // customer.
    Party created(const QString& name, std::optional<qint64> creditLimit = std::nullopt,
                  std::optional<QString> phone = std::nullopt)
    {
        PartyDraft draft;
        draft.name = name;
        draft.creditLimit = creditLimit;
        draft.phone = phone;
        return syncAwait(repository()->saveParty(draft)).party;
    }

    // The program and the snack bar host are given this same clock.
    FakeClock& clock = testing::keptFakeClock();
    // Declared before the window, so the default order of destruction also removes the window
    // first.
    std::unique_ptr<ProviderContainer> program;
    std::unique_ptr<QWidget> window;
    PartyFormPage* page = nullptr;
    SnackBarHost* snackBars = nullptr;
    QString start_location;
};

TEST_F(PartyFormTest, TheServersFieldErrorsGoUnderTheirFieldsAndTheRestToASnackBar)
{
    start();
    // An empty message in `under` asserts that the field shows no error; an empty list leaves only
    // the snack bar and the optional part to be checked.
    struct Case
    {
        const char* what;
        const char* errors;
        // Field key of the form, and the message expected under it.
        std::vector<std::pair<QString, QString>> under;
        bool snack;
        bool opensMore;
    };
    // The cases pin one rule: the general message reaches the snack bar only when no field message
    // could be placed. A name error beside an unknown field therefore stays silent, while an
    // unknown field alone does not. The postal code has a field on the form, yet its error alone
    // goes to the snack bar and leaves the optional part closed. Errors on the credit limit or
    // economic code open that part, since they would otherwise be hidden. The last case must stay
    // last, because the checks after the loop use its form.
    const std::vector<Case> cases = {
        {"the first of two messages",
         R"({"name": ["اول", "دوم"]})",
         {{PartyForm::kNameKey, "اول"}},
         false,
         false},
        {"a field that is not a list is skipped",
         R"({"name": "متن", "phone": ["تلفن بد"]})",
         {{PartyForm::kNameKey, ""}, {PartyForm::kPhoneKey, "تلفن بد"}},
         false,
         false},
        {"only fields the form does not know",
         R"({"nickname": ["ناشناخته"]})",
         {{PartyForm::kNameKey, ""}},
         true,
         false},
        {"only a field that is not a list",
         R"({"name": "متن"})",
         {{PartyForm::kNameKey, ""}},
         true,
         false},
        {"no field errors at all", R"({})", {}, true, false},
        {"the postal code alone", R"({"postal_code": ["کد پستی بد"]})", {}, true, false},
        {"a name beside an unknown field",
         R"({"name": ["نام بد"], "person_kind": ["نوع بد"]})",
         {{PartyForm::kNameKey, "نام بد"}},
         false,
         false},
        {"the credit limit",
         R"({"credit_limit": ["سقف بد"]})",
         {{PartyForm::kCreditLimitKey, "سقف بد"}},
         false,
         true},
        {"the economic code",
         R"({"economic_code": ["کد بد"], "type": ["نوع نادرست"]})",
         {{PartyForm::kEconomicCodeKey, "کد بد"}, {PartyForm::kTypeKey, "نوع نادرست"}},
         false,
         true},
    };
    const QString name = QStringLiteral("طرف رد شده");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        type(PartyForm::kNameKey, name);
        // The name is valid, so the form's own check passes and the request is really sent. The
        // refusal serves one request, so each case sets up its own.
        server->refuseOnce("POST", kPath.toStdString(), 422,
                           std::string(R"({"message": "اطلاعات نامعتبر است.", "errors": )") +
                               c.errors + "}");
        saveAndSettle();
        EXPECT_FALSE(form().isSubmitting());
        for (const auto& [key, message] : c.under)
            EXPECT_EQ(errorUnder(key), message) << key.toStdString();
        EXPECT_EQ(snackText().contains(QStringLiteral("اطلاعات نامعتبر است.")), c.snack);
        EXPECT_EQ(form().isMoreExpanded(), c.opensMore);
        EXPECT_EQ(find<QLineEdit>(PartyForm::kNameKey)->text(), name) << "what was typed stays";
    }
    EXPECT_TRUE(named(name).empty()) << "nothing was saved";

    // The form of the last case is still open here, with errors under both the type and the
    // economic code.
    EXPECT_EQ(form().fieldErrors().count(QStringLiteral("type")), 1u);
    click(PartyForm::kTypeKey + QStringLiteral("-supplier"));
    EXPECT_EQ(errorUnder(PartyForm::kTypeKey), QString()) << "choosing a type clears its error";
    // Typing in a field takes its server message away.
    type(PartyForm::kEconomicCodeKey, QStringLiteral("1"));
    EXPECT_EQ(errorUnder(PartyForm::kEconomicCodeKey), QString());
}

// One form is carried through all the stages, so each step depends on the text and expansion left
// by the one before.
TEST_F(PartyFormTest, ANewPartyIsCheckedRefusedFixedAndSaved)
{
    start();
    open();
    // A name of spaces is refused before anything is sent.
    type(PartyForm::kNameKey, QStringLiteral("   "));
    // The form's own check answers at once, so the result is read without driving the event loop.
    form().submit();
    EXPECT_FALSE(form().isSubmitting());
    EXPECT_EQ(errorUnder(PartyForm::kNameKey),
              QStringLiteral("نام طرف‌حساب الزامی است."));

    replaceText(PartyForm::kNameKey, QStringLiteral("کارگاه تازه"));
    click(PartyForm::kMoreKey);
    // Too short on purpose: the form lets it through, and it stays in place until the server
    // refuses it below.
    type(PartyForm::kNationalIdKey, QStringLiteral("12345"));
    // Twelve Persian digits go in; the field turns them into Latin ones and keeps the first ten,
    // giving 1234567890.
    type(PartyForm::kPostalCodeKey, QStringLiteral("۱۲۳۴۵۶۷۸۹۰۱۲"));
    EXPECT_EQ(find<QLineEdit>(PartyForm::kPostalCodeKey)->text(), QStringLiteral("1234567890"));
    click(PartyForm::personKindKey(QStringLiteral("legal")));
    // Letters never get in; an amount whose rials pass the 64-bit limit is the one unreadable text.
    type(PartyForm::kCreditLimitKey, QStringLiteral("abc9223372036854775807"));
    // The message appears while typing, before any submit.
    EXPECT_EQ(errorUnder(PartyForm::kCreditLimitKey),
              QStringLiteral("سقف اعتبار را به صورت عدد وارد کنید."));
    form().submit();
    EXPECT_FALSE(form().isSubmitting()) << "an unreadable limit sends nothing";
    replaceText(PartyForm::kCreditLimitKey, QStringLiteral("5000"));
    EXPECT_EQ(find<QLineEdit>(PartyForm::kCreditLimitKey)->text(), QStringLiteral("5,000"));

    // The server refuses the national id; collapsing first shows the refusal opens the fields.
    click(PartyForm::kMoreKey);
    saveAndSettle();
    EXPECT_TRUE(form().isMoreExpanded());
    EXPECT_FALSE(errorUnder(PartyForm::kNationalIdKey).isEmpty());
    EXPECT_TRUE(named(QStringLiteral("کارگاه تازه")).empty());

    replaceText(PartyForm::kNationalIdKey, QStringLiteral("1234567890"));
    EXPECT_EQ(errorUnder(PartyForm::kNationalIdKey), QString());
    // Enter in a field saves.
    QTest::keyClick(find<QLineEdit>(PartyForm::kNationalIdKey), Qt::Key_Return);
    // Enter starts the save without saveAndSettle(), so the test polls the server until the party
    // turns up.
    ASSERT_TRUE(driveUntil([&] { return !named(QStringLiteral("کارگاه تازه")).empty(); }));
    const Party saved = named(QStringLiteral("کارگاه تازه")).front();
    // No type was chosen, so this is the form's default.
    EXPECT_EQ(saved.type, PartyType::customer);
    EXPECT_EQ(saved.nationalId, QStringLiteral("1234567890"));
    EXPECT_EQ(saved.postalCode, QStringLiteral("1234567890"));
    EXPECT_EQ(saved.personKind, QStringLiteral("legal"));
    // 5,000 was typed in toman, and 5,000 × 10 = 50,000 rials are stored.
    EXPECT_EQ(saved.creditLimit, 50'000);
    EXPECT_EQ(saved.phone, std::nullopt);
    // The party exists on the server before the form has moved on, so the navigation needs a wait
    // of its own.
    ASSERT_TRUE(driveUntil([&] {
        return router().location() == QStringLiteral("/parties/%1").arg(saved.id);
    })) << router().location().toStdString();
}

// 1,000,005 rials is 100,000.5 toman, which the field shows rounded as 100,001. Converting that
// text back would store 1,000,010, so an untouched field must keep the stored amount. An edited
// field is converted: 250 becomes 2,500 rials in toman and stays 250 in rials.
TEST_F(PartyFormTest, AnEditKeepsTheStoredCreditLimitUnlessItsFieldIsEdited)
{
    struct Case
    {
        const char* what;
        CurrencyUnit unit;
        QString shown;
        // No value means the field is left alone, while an empty string means it is emptied, which
        // removes the stored limit.
        std::optional<QString> typed;
        std::optional<qint64> stored;
    };
    const std::vector<Case> cases = {
        {"toman, untouched", CurrencyUnit::toman, "100,001", {}, 1'000'005},
        {"rial, untouched", CurrencyUnit::rial, "1,000,005", {}, 1'000'005},
        {"toman, edited", CurrencyUnit::toman, "100,001", "250", 2'500},
        {"rial, edited", CurrencyUnit::rial, "1,000,005", "250", 250},
        {"emptied", CurrencyUnit::rial, "1,000,005", "", std::nullopt},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // start() replaces the container, so the page that refers to the old one has to be gone by
        // then.
        window.reset();
        processEvents(3);
        program.reset();
        start(c.unit);
        const Party party = created(QStringLiteral("مشتری با سقف %1").arg(++n), 1'000'005);
        open(party.id);
        ASSERT_NE(page->form(), nullptr);
        EXPECT_TRUE(form().isMoreExpanded()) << "a stored limit opens the optional fields";
        EXPECT_EQ(find<QLineEdit>(PartyForm::kCreditLimitKey)->text(), c.shown);
        // The party was created without a phone, so this edit gives the save a visible mark: once
        // the phone is stored, the limit can be read from the same save.
        type(PartyForm::kPhoneKey, QStringLiteral("02155556666"));
        if (c.typed)
            replaceText(PartyForm::kCreditLimitKey, *c.typed);
        form().submit();
        ASSERT_TRUE(driveUntil([&] { return stored(party.id).phone.has_value(); }));
        EXPECT_EQ(stored(party.id).creditLimit, c.stored);
    }

    // A customer made a supplier loses the limit, and an emptied phone is cleared.
    const Party party = created(QStringLiteral("تأمین‌کننده‌ی بعدی"), 9'000,
                                QStringLiteral("02155556667"));
    // The container is still the one from the last case, which displays rials.
    open(party.id);
    click(PartyForm::kTypeKey + QStringLiteral("-supplier"));
    // A supplier has no limit field, so the stored 9,000 has to be dropped by the save itself.
    EXPECT_FALSE(shown(PartyForm::kCreditLimitKey));
    replaceText(PartyForm::kPhoneKey, QString());
    saveAndSettle();
    ASSERT_TRUE(driveUntil([&] { return stored(party.id).type == PartyType::supplier; }));
    EXPECT_EQ(stored(party.id).creditLimit, std::nullopt);
    EXPECT_EQ(stored(party.id).phone, std::nullopt);
}

// The same stored customer is opened again for each case and never saved, so changes are always
// measured against the same values. Choosing the type it already has, or just expanding the
// optional part, is not a change.
TEST_F(PartyFormTest, LeavingAsksAfterAnyChangeIncludingTheTypeAlone)
{
    start();
    const Party party = created(QStringLiteral("مشتری ثابت"));
    struct Case
    {
        const char* what;
        std::function<void()> change;
        bool asks;
    };
    const std::vector<Case> cases = {
        {"nothing", [] {}, false},
        {"the type alone", [this] { click(PartyForm::kTypeKey + QStringLiteral("-both")); }, true},
        {"the same type again",
         [this] { click(PartyForm::kTypeKey + QStringLiteral("-customer")); }, false},
        {"the person kind",
         [this] {
             click(PartyForm::kMoreKey);
             click(PartyForm::personKindKey(QStringLiteral("foreign")));
         },
         true},
        {"opening the optional fields", [this] { click(PartyForm::kMoreKey); }, false},
        {"the name", [this] { type(PartyForm::kNameKey, QStringLiteral("ی")); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open(party.id);
        c.change();
        auto* guard = page->findChild<UnsavedChangesGuard*>();
        ASSERT_NE(guard, nullptr);
        std::optional<bool> mayLeave;
        // The question waits for a click that this test must make itself, so the coroutine runs
        // detached. Its pointers are passed as parameters, which are copied into the coroutine
        // frame; captures would vanish with the temporary lambda. It writes to a local variable,
        // so the answer has to arrive before the loop body ends.
        runDetached([](UnsavedChangesGuard* g, std::optional<bool>* out) -> QCoro::Task<> {
            *out = co_await g->mayLeave();
        }(guard, &mayLeave));
        processEvents(5);
        // The question is looked for among the top-level windows, not inside the page, and is
        // recognised by its visible window holding a stay button.
        const auto question = [] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible() &&
                    top->findChild<QWidget*>(UnsavedChangesGuard::kStayObjectName))
                    return true;
            return false;
        };
        // A guard that lets the form go without asking has answered: no question comes after.
        driveUntil([&] { return question() || mayLeave.has_value(); }, 3000);
        const bool asked = question();
        EXPECT_EQ(asked, c.asks);
        if (asked) {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* stay =
                        top->findChild<QAbstractButton*>(UnsavedChangesGuard::kStayObjectName))
                    if (stay->isVisible())
                        stay->click();
        }
        ASSERT_TRUE(driveUntil([&] { return mayLeave.has_value(); }));
        EXPECT_EQ(*mayLeave, !c.asks);
    }
}

// A save with duplicate warnings has already succeeded, so the form stays open only to show them
// and must not offer saving again.
TEST_F(PartyFormTest, ASaveWithPossibleDuplicatesShowsThemBeforeLeaving)
{
    start();
    const Party twin =
        created(QStringLiteral("همنام"), std::nullopt, QStringLiteral("09351119988"));
    open();
    type(PartyForm::kNameKey, QStringLiteral("همنام"));
    // The twin's number in Persian digits with spaces; it must still be recognised as the same
    // phone.
    type(PartyForm::kPhoneKey, QStringLiteral("۰۹۳۵ ۱۱۱ ۹۹۸۸"));
    saveAndSettle();
    ASSERT_TRUE(form().hasSaveResult());
    ASSERT_TRUE(shown(PartyForm::kWarningNoticeKey));
    EXPECT_FALSE(shown(PartyForm::kSubmitKey));
    const QString messages =
        find<QLabel>(PartyForm::kWarningNoticeKey + QStringLiteral("-messages"))->text();
    // One line per message: the new party matches the twin in both name and phone.
    EXPECT_EQ(messages.split(u'\n').size(), 2) << messages.toStdString();
    EXPECT_TRUE(shown(PartyForm::kWarningViewKey));
    // The twin and the new party.
    ASSERT_EQ(named(QStringLiteral("همنام")).size(), 2u) << "saved already";

    // "مشاهده" opens the first party named, on top.
    click(PartyForm::kWarningViewKey);
    // The location is the twin's page, not that of the party just saved.
    ASSERT_TRUE(driveUntil(
        [&] { return router().location() == QStringLiteral("/parties/%1").arg(twin.id); }));

    // Warnings without ids offer only "ادامه", which leaves for the saved party.
    open();
    type(PartyForm::kNameKey, QStringLiteral("بی‌شناسه"));
    // Despite its name, the call here supplies a successful 201 answer. Id 991 comes from this
    // body alone, and the empty party_ids leaves the notice with nobody to open.
    server->refuseOnce(
        "POST", kPath.toStdString(), 201,
        QStringLiteral(R"({"data": {"id": 991, "type": "customer", "name": "بی‌شناسه",
            "is_active": true}, "meta": {"warnings": [{"field": "name", "message": "شبیه دیگری",
            "party_ids": []}]}})")
            .toStdString());
    saveAndSettle();
    ASSERT_TRUE(shown(PartyForm::kWarningNoticeKey));
    EXPECT_FALSE(shown(PartyForm::kWarningViewKey));
    click(PartyForm::kWarningContinueKey);
    ASSERT_TRUE(driveUntil([&] { return router().location() == QStringLiteral("/parties/991"); }));
}

// The failure is set up before open(), because opening the page is what starts the load. It covers
// a single GET, so the retry gets the real party.
TEST_F(PartyFormTest, AFailedLoadShowsItsErrorAndRetries)
{
    start();
    const Party party = created(QStringLiteral("بارگذاری دوباره"));
    server->failOnce("GET", (kPath + QStringLiteral("/%1").arg(party.id)).toStdString());
    open(party.id);
    // open() returned because the retry button appeared, so there is no form yet and form() may
    // not be used.
    EXPECT_EQ(page->form(), nullptr);
    auto* message = find<QLabel>(ErrorStateView::kMessageObjectName);
    ASSERT_NE(message, nullptr);
    EXPECT_FALSE(message->text().isEmpty());
    click(ErrorStateView::kRetryObjectName);
    // The form is made before it is shown.
    ASSERT_TRUE(driveUntil([&] {
        return page->form() != nullptr && find<QLineEdit>(PartyForm::kNameKey) != nullptr;
    }));
    EXPECT_EQ(find<QLineEdit>(PartyForm::kNameKey)->text(), party.name);
    // This party has no stored limit, so nothing opens the optional fields.
    EXPECT_FALSE(form().isMoreExpanded());
}

} // namespace
} // namespace orvane::testing
