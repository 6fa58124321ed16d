/*
 * Runs the Mudian settings page and its controller against a fake server. A test queues a settings
 * answer, opens the page, types or presses buttons, waits until the controller is idle and then
 * compares the request bodies with what the widgets show. Each answer has to be queued before the
 * action that asks for it. The tests follow the setup from the first details through key and
 * certificate to the check, the switch and the mode, and end with a first read that can't be
 * understood.
 */
#include "api/connection_status.h"
#include "features/mudian/mudian_settings_page.h"
#include "features/mudian/mudian_status_chip.h"
#include "mudian/mudian_certificate_text.h"
#include "mudian/mudian_settings_controller.h"
#include "mudian_card_fixture.h"
#include "platform/ui/detached.h"
#include "support/typing.h"
#include "theme/orvane_theme.h"
#include "widgets/catalog_chip.h"
#include "widgets/error_state_view.h"
#include "widgets/switch_row.h"

#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>

namespace orvane::testing {
namespace {

// Has the BEGIN and END lines that a pasted text needs to be taken as a certificate. It is
// compared character by character, line breaks included.
const char* const kPem = "-----BEGIN CERTIFICATE-----\nMIIBszCCAVmgAwIBAgIUe3Jv\n"
                         "-----END CERTIFICATE-----";

// Lists all five steps in a fixed order and marks those named in done. With {"fiscal_id",
// "economic_code"} the flags are true, true, false, false, false. A name outside the five is
// ignored.
Json steps(std::initializer_list<const char*> done)
{
    Json list = Json::array();
    for (const char* key : {"fiscal_id", "economic_code", "key", "certificate", "check"}) {
        // One side is made a std::string, because == on two const char* would compare addresses,
        // not text.
        const bool isDone = std::any_of(done.begin(), done.end(),
                                        [&](const char* d) { return std::string(d) == key; });
        list.push_back(Json{{"key", key}, {"done", isDone}});
    }
    return list;
}

TestResponse settingsAnswer(Json data)
{
    return TestResponse(200, Json{{"data", std::move(data)}}.dump());
}

class MudianSettingsPageTest : public MudianCardFixture
{
protected:
    MudianSettingsPageTest() { grant({}); }

    MudianSettingsPage* open(Json data)
    {
        answerWith(settingsAnswer(std::move(data)));
        page = showPage(new MudianSettingsPage(*container));
        // Waits for the end of loading instead of a certain widget, so the wait does not depend on
        // what the answer holds.
        EXPECT_TRUE(driveUntil([&] { return !page->controller()->state().loading; }));
        processEvents(3);
        return page;
    }
    QLineEdit* line(const QString& key) const { return find<QLineEdit>(key); }
    StepActionButton* action(const QString& key) const { return find<StepActionButton>(key); }
    // A failed ASSERT leaves only this helper, not the test that called it. click() on a disabled
    // button does nothing, so a press alone does not prove that a step started.
    void press(const QString& key)
    {
        auto* button = find<QAbstractButton>(key);
        ASSERT_NE(button, nullptr) << key.toStdString();
        button->click();
    }
    // Waits for the controller, then lets the widgets catch up. If no step has started yet it
    // returns at once, so where a step may start late the request has to be awaited first.
    void settle()
    {
        ASSERT_TRUE(driveUntil([&] { return !page->controller()->running(); }));
        processEvents(3);
    }
    // Leaves out the page's GET reads and keeps the order of arrival, so back() is the latest
    // write. The list may be empty, and back() needs at least one entry.
    std::vector<TestRequest> writes() const
    {
        std::vector<TestRequest> list;
        for (const TestRequest& request : server.requests())
            if (request.method != "GET")
                list.push_back(request);
        return list;
    }

    // A button of a dialog: dialogs open on a barrier window of their own.
    static QAbstractButton* dialogButton(const QString& key)
    {
        // Looks through every visible top-level window, since the dialog is not inside the page.
        // Returns null while no such button is visible, which lets callers poll it until the
        // dialog is up.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible())
                if (auto* button = top->findChild<QAbstractButton*>(key);
                    button && button->isVisible())
                    return button;
        return nullptr;
    }

    // Set by open(), or by a test that shows the page itself. settle() goes through it, so a page
    // must be shown first.
    MudianSettingsPage* page = nullptr;
};

TEST_F(MudianSettingsPageTest, AFirstVisitShowsTheServersDefaultsAndEveryStepInOneList)
{
    // The fiscal id is a saved value; the other three exist only under "defaults" and must still
    // fill their fields.
    open(Json{{"steps", steps({"fiscal_id", "economic_code"})},
              {"fiscal_id", "A11216"},
              {"defaults",
               {{"economic_code", "41111111111"},
                {"organization_name", "فروشگاه آرین"},
                {"national_id", "10101010101"}}}});
    EXPECT_EQ(line(MudianSettingsPage::kFiscalIdKey)->text(), QStringLiteral("A11216"));
    EXPECT_EQ(line(MudianSettingsPage::kEconomicCodeKey)->text(), QStringLiteral("41111111111"));
    EXPECT_EQ(line(MudianSettingsPage::kOrganizationKey)->text(), QStringLiteral("فروشگاه آرین"));
    EXPECT_EQ(line(MudianSettingsPage::kNationalIdKey)->text(), QStringLiteral("10101010101"));
    // The signing request goes to whichever authority the business picks: no web site is named.
    const QString keyStep = find<StepCard>(MudianSettingsPage::stepCardKey(2))->description();
    // Matches Latin letters, digits or hyphens, a dot and at least two Latin letters, which is the
    // shape of a domain name.
    EXPECT_FALSE(
        keyStep.contains(QRegularExpression(QStringLiteral("[A-Za-z0-9-]+\\.[A-Za-z]{2,}"))))
        << keyStep.toStdString();
    // A placeholder that was not filled in has no dot and would slip past the pattern above.
    EXPECT_FALSE(keyStep.contains(QStringLiteral("{domain}")));

    // The intro, the five numbered cards with their done marks and their own actions, and the
    // overview's button, one under the other in one scrolling list.
    const struct
    {
        int number;
        bool done;
        std::vector<QString> actions;
    } cards[] = {
        {1, true, {MudianSettingsPage::kFiscalIdKey, MudianSettingsPage::kSaveDetailsKey}},
        {2, false, {MudianSettingsPage::kNationalIdKey, MudianSettingsPage::kCreateKeyKey}},
        {3, false, {MudianSettingsPage::kUploadKey, MudianSettingsPage::kSelfSignedKey}},
        {4, false, {MudianSettingsPage::kCheckKey}},
        {5, false, {MudianSettingsPage::kEnabledKey, MudianSettingsPage::kModeKey}},
    };
    // Maps to the page's coordinates, so widgets with different parents can be compared by height.
    const auto top = [&](const QWidget* widget) { return widget->mapTo(page, QPoint()).y(); };
    QWidget* intro = find(MudianSettingsPage::kRulesLinkKey);
    ASSERT_NE(intro, nullptr);
    // Carries the last position down the page: every card must start lower than the one before it,
    // from the rules link to the overview button.
    int above = top(intro);
    for (const auto& card : cards) {
        SCOPED_TRACE(card.number);
        auto* shownCard = find<StepCard>(MudianSettingsPage::stepCardKey(card.number));
        ASSERT_NE(shownCard, nullptr);
        EXPECT_TRUE(shownCard->isVisible());
        EXPECT_GT(top(shownCard), above);
        above = top(shownCard);
        EXPECT_EQ(shownCard->done(), card.done);
        for (const QString& key : card.actions) {
            // Searched within the card, not the page, so an action placed in the wrong card fails.
            auto* action = shownCard->findChild<QWidget*>(key);
            EXPECT_TRUE(action && action->isVisible()) << key.toStdString();
        }
    }
    QWidget* overview = find(MudianSettingsPage::kOverviewKey);
    ASSERT_NE(overview, nullptr);
    EXPECT_GT(top(overview), above);
    // The two texts mean "previous" and "continue", the buttons of a form that shows one step at a
    // time.
    for (QAbstractButton* button : page->findChildren<QAbstractButton*>())
        EXPECT_TRUE(button->text() != QStringLiteral("قبلی") &&
                    button->text() != QStringLiteral("ادامه"))
            << "no paging through the steps";

    // A wide window sets the cards in a centred column.
    window->resize(1280, 900);
    processEvents(5);
    auto* first = find<StepCard>(MudianSettingsPage::stepCardKey(1));
    const QRect at(first->mapTo(page, QPoint()), first->size());
    EXPECT_LE(at.width(), kPageColumnWidth);
    // Allows 16 pixels either way: on a page 1280 wide the card's centre may lie from 624 to 656.
    EXPECT_NEAR(at.center().x(), page->width() / 2, 16);
}

TEST_F(MudianSettingsPageTest, AnAnswerRefillsTheSavedFieldsAndKeepsTheTypedOnes)
{
    open(Json{{"steps", steps({})}});
    line(MudianSettingsPage::kFiscalIdKey)->clear();
    // Typed key by key so that the field's own input handling runs: the letters become capitals
    // and the seventh character, x, is dropped.
    QTest::keyClicks(line(MudianSettingsPage::kFiscalIdKey), QStringLiteral("a1b2c3x"));
    EXPECT_EQ(line(MudianSettingsPage::kFiscalIdKey)->text(), QStringLiteral("A1B2C3"))
        << "capitals, at most six";
    // Persian digits typed here must end up as Latin ones, both in the field and in the request
    // below.
    typeText(line(MudianSettingsPage::kEconomicCodeKey), QStringLiteral("۴۱۱۱"));
    EXPECT_EQ(line(MudianSettingsPage::kEconomicCodeKey)->text(), QStringLiteral("4111"));
    typeText(line(MudianSettingsPage::kOrganizationKey), QStringLiteral("آرین"));

    // Every value differs from the typed one, so each field shows below whether it took the answer
    // or kept its text.
    answerWith(settingsAnswer(Json{{"fiscal_id", "Q9Q9Q9"},
                                   {"economic_code", "41111111111"},
                                   {"defaults", {{"organization_name", "دیگر"}}}}));
    press(MudianSettingsPage::kSaveDetailsKey);
    settle();
    // Compared as raw text, so the order of the fields counts too. The organization is typed but
    // not sent, as saving the details covers only these two.
    EXPECT_EQ(writes().back().body, R"({"fiscal_id":"A1B2C3","economic_code":"4111"})");
    EXPECT_EQ(line(MudianSettingsPage::kFiscalIdKey)->text(), QStringLiteral("Q9Q9Q9"));
    EXPECT_EQ(line(MudianSettingsPage::kEconomicCodeKey)->text(), QStringLiteral("41111111111"));
    // The organization was not part of this save, so the typed name wins over the new default.
    EXPECT_EQ(line(MudianSettingsPage::kOrganizationKey)->text(), QStringLiteral("آرین"));
    EXPECT_EQ(snackText(), MudianSettingsController::kDetailsSavedText);
}

TEST_F(MudianSettingsPageTest, TheKeyAndCertificateButtonsFollowTheKeyAndTheCertificate)
{
    open(Json{{"steps", steps({})}});
    EXPECT_EQ(action(MudianSettingsPage::kCreateKeyKey)->label(),
              MudianSettingsPage::kCreateKeyText);
    // Without a key there is nothing a certificate could belong to, so both ways to get one are
    // disabled.
    EXPECT_FALSE(action(MudianSettingsPage::kUploadKey)->isEnabled());
    EXPECT_FALSE(action(MudianSettingsPage::kSelfSignedKey)->isEnabled());

    // A key and no certificate: a new key without asking, and without replace.
    answerWith(
        settingsAnswer(Json{{"has_key", true}, {"csr", "-----BEGIN CERTIFICATE REQUEST-----"}}));
    // Persian digits and outer spaces go in; the request below must carry "1010" and the trimmed
    // name.
    line(MudianSettingsPage::kNationalIdKey)->setText(QStringLiteral("۱۰۱۰"));
    line(MudianSettingsPage::kOrganizationKey)->setText(QStringLiteral(" آرین "));
    press(MudianSettingsPage::kCreateKeyKey);
    settle();
    EXPECT_EQ(writes().back().body, R"({"organization_name":"آرین","national_id":"1010"})");
    EXPECT_EQ(action(MudianSettingsPage::kCreateKeyKey)->label(), MudianSettingsPage::kNewKeyText);
    EXPECT_TRUE(action(MudianSettingsPage::kUploadKey)->isEnabled());
    EXPECT_TRUE(shown(MudianSettingsPage::kCsrKey));

    answerWith(settingsAnswer(Json{{"has_key", true}}));
    press(MudianSettingsPage::kCreateKeyKey);
    settle();
    // The key now exists, but without a certificate nothing is asked and no "replace" is sent.
    EXPECT_EQ(Json::parse(writes().back().body).contains("replace"), false);

    // With a certificate it asks first; cancelling sends nothing, yes replaces.
    answerWith(settingsAnswer(Json{{"has_key", true}, {"has_certificate", true}}));
    // Run only to bring in a state with a certificate, since any step's answer updates the page.
    // It is started detached, so settle() has to wait for its end.
    runDetached(page->controller()->checkConnection());
    settle();
    // Counted after the check, so that only requests caused by the dialog make a difference.
    const std::size_t before = writes().size();
    press(MudianSettingsPage::kCreateKeyKey);
    ASSERT_TRUE(driveUntil([&] { return dialogButton(MudianSettingsPage::kReplaceNoKey); }));
    auto* no = dialogButton(MudianSettingsPage::kReplaceNoKey);
    ASSERT_NE(no, nullptr);
    no->click();
    // Gives a request sent by mistake time to reach the server before the count is compared.
    processEvents(10);
    EXPECT_EQ(writes().size(), before) << "cancelled";
    answerWith(settingsAnswer(Json{{"has_key", true}}));
    press(MudianSettingsPage::kCreateKeyKey);
    ASSERT_TRUE(driveUntil([&] { return dialogButton(MudianSettingsPage::kReplaceYesKey); }));
    dialogButton(MudianSettingsPage::kReplaceYesKey)->click();
    // Awaits the request before settle(), which could return at once if the step starts only after
    // the dialog has closed.
    ASSERT_TRUE(driveUntil([&] { return writes().size() == before + 1; }));
    settle();
    EXPECT_EQ(Json::parse(writes().back().body).at("replace"), true);
}

TEST_F(MudianSettingsPageTest, LiveModeHidesTheTrialCertificateAndTheCheckShowsItsIcon)
{
    // A missing mode behaves like the trial mode. A check without an "ok" field counts as failed,
    // while no last_check at all shows no message, which nullopt stands for.
    const struct
    {
        const char* name;
        Json data;
        bool trialShown;
        std::optional<bool> checkOk;
    } cases[] = {
        {"trial, checked fine",
         Json{{"has_key", true}, {"last_check", {{"ok", true}, {"message", "برقرار است"}}}}, true,
         true},
        {"live, check failed",
         Json{{"mode", "live"},
              {"has_key", true},
              {"last_check", {{"ok", false}, {"message", "نشد"}}}},
         false, false},
        {"live, no result", Json{{"mode", "live"}, {"last_check", {{"message", "نامعلوم"}}}}, false,
         false},
        {"never checked", Json::object(), true, std::nullopt},
    };
    for (const auto& c : cases) {
        grant({});
        open(c.data);
        EXPECT_EQ(shown(MudianSettingsPage::kSelfSignedKey), c.trialShown) << c.name;
        EXPECT_EQ(shown(MudianSettingsPage::kCheckMessageKey), c.checkOk.has_value()) << c.name;
        if (c.checkOk) {
            // The first label inside the message is the icon, and its checkOk property tells which
            // of the two results it shows.
            QLabel* icon = find(MudianSettingsPage::kCheckMessageKey)->findChild<QLabel*>();
            EXPECT_EQ(icon->property("checkOk").toBool(), *c.checkOk) << c.name;
        }
    }
}

TEST_F(MudianSettingsPageTest, TheRequestIsCopiedAndAPastedNonCertificateGetsAMessage)
{
    open(Json{{"has_key", true}, {"csr", "-----BEGIN CERTIFICATE REQUEST-----\nMIIB\n"}});
    // The request sits in a rounded box of the highest surface colour: its corner shows what is
    // behind it.
    QWidget* box = find(QStringLiteral("mudian-csr-box"));
    ASSERT_TRUE(box && box->isVisible());
    const QImage drawn = box->grab().toImage();
    const QColor highest = currentOrvaneTheme().scheme.surfaceContainerHighest;
    // The point 4 pixels in at half height lies inside the box, past its left edge. The corner
    // pixel (0, 0) lies outside the rounding and must have another colour.
    EXPECT_EQ(drawn.pixelColor(4, drawn.height() / 2), highest);
    EXPECT_NE(drawn.pixelColor(0, 0), highest);
    press(MudianSettingsPage::kCopyCsrKey);
    processEvents(3);
    // The copy must keep the request exactly, with its last line break.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("-----BEGIN CERTIFICATE REQUEST-----\nMIIB\n"));
    EXPECT_EQ(snackText(), MudianSettingsPage::kCsrCopiedText);
    // Cleared so that the next message read is the one about the certificate.
    snackBars->hideCurrent();

    auto* certificate = find<QPlainTextEdit>(MudianSettingsPage::kCertificateKey);
    // Pasting goes through the same clipboard, so the copied request had to be checked before this
    // overwrites it.
    QGuiApplication::clipboard()->setText(QStringLiteral("MIIB this is not it"));
    certificate->setFocus();
    certificate->paste();
    press(MudianSettingsPage::kUploadKey);
    processEvents(5);
    EXPECT_EQ(snackText(), kCertificateNotPemText);
    // The text is turned down before anything is sent. The empty list also shows that copying the
    // request sent nothing.
    EXPECT_TRUE(writes().empty());

    QGuiApplication::clipboard()->setText(QString::fromLatin1(kPem));
    // Without this the certificate would be pasted next to the rejected text.
    certificate->clear();
    certificate->paste();
    answerWith(settingsAnswer(Json{{"has_key", true}, {"has_certificate", true}}));
    press(MudianSettingsPage::kUploadKey);
    settle();
    ASSERT_EQ(writes().size(), 1u);
    // The body is parsed first, because JSON writes the line breaks as escapes and the raw text
    // would not match.
    EXPECT_EQ(Json::parse(writes().back().body).at("certificate"), kPem);
    EXPECT_EQ(certificate->toPlainText(), QString::fromLatin1(kPem)) << "the field keeps its text";
}

TEST_F(MudianSettingsPageTest, TheSwitchShowsTheServersAnswerAndWaitsForARunningStep)
{
    // No "enabled" field is sent, so the switch starts off.
    open(Json{{"send_time", "22:00"}});
    auto* toggle = find<SwitchRow>(MudianSettingsPage::kEnabledKey);
    // Held after the page has loaded, to keep the switch's request open while the other controls
    // are checked.
    holdAnswers();
    answerWith(TestResponse(422, R"({"errors":{"enabled":["اول مراحل را کامل کن."]}})"));
    toggle->click();
    // The click must not flip the switch by itself; it follows the server's answer, which here is
    // a refusal.
    EXPECT_FALSE(toggle->isChecked()) << "not before the answer";
    ASSERT_TRUE(driveUntil([&] { return !writes().empty(); }));
    EXPECT_FALSE(toggle->isEnabled());
    EXPECT_FALSE(find(MudianSettingsPage::kModeKey)->isEnabled());
    // Pressed while the switch's request is still open. Only one step may run at a time, so this
    // one must be dropped, not queued for later.
    press(MudianSettingsPage::kCheckKey);
    letAnswersGo();
    settle();
    EXPECT_EQ(writes().size(), 1u) << "the check pressed meanwhile did nothing";
    EXPECT_FALSE(toggle->isChecked());
    // The answer has no general message, so the text comes from the error listed under "enabled".
    EXPECT_EQ(snackText(), QStringLiteral("اول مراحل را کامل کن."));

    answerWith(settingsAnswer(Json{{"enabled", true}, {"mode", "dry_run"}}));
    toggle->click();
    settle();
    EXPECT_TRUE(toggle->isChecked());
    // The chip joins both values: "on" from enabled and "trial mode" from dry_run.
    EXPECT_EQ(find<MudianStatusChip>(MudianSettingsPage::kIntroChipKey)->label(),
              QStringLiteral("روشن — حالت آزمایشی"));
    answerWith(settingsAnswer(Json{{"enabled", true}, {"mode", "live"}}));
    press(MudianSettingsPage::modeKey(QStringLiteral("live")));
    settle();
    // A change of mode sends only the mode, without the switch or any other setting.
    EXPECT_EQ(writes().back().body, R"({"mode":"live"})");
    EXPECT_EQ(find<QLabel>(MudianSettingsPage::kModeTextKey)->text(),
              MudianSettingsPage::kLiveModeText);
    EXPECT_TRUE(
        find<CatalogChip>(MudianSettingsPage::modeKey(QStringLiteral("live")))->isSelected());
}

TEST_F(MudianSettingsPageTest, AnUnreadableFirstAnswerEndsInTheErrorViewNotASpinner)
{
    // The status is 200 but steps is a string instead of a list, so the read fails on the shape of
    // the data.
    answerWith(TestResponse(200, R"({"data":{"steps":"all"}})"));
    page = showPage(new MudianSettingsPage(*container));
    // Waits for the error view itself: a page that kept on loading would fail here.
    ASSERT_TRUE(driveUntil([&] { return shown(MudianSettingsPage::kErrorKey); }));
    EXPECT_EQ(find(MudianSettingsPage::kErrorKey)
                  ->findChild<QLabel*>(ErrorStateView::kMessageObjectName)
                  ->text(),
              genericFallbackText());
    // Empty data is a valid answer, so the retry must lead to the normal page with its fields.
    answerWith(settingsAnswer(Json::object()));
    press(ErrorStateView::kRetryObjectName);
    EXPECT_TRUE(driveUntil([&] { return shown(MudianSettingsPage::kFiscalIdKey); }));
}

} // namespace
} // namespace orvane::testing
