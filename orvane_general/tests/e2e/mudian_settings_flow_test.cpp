// The tax-system pages and the customer-message settings from the program's root against the
// stand-in server: the demo shop walks the five steps to trial mode, sees its counts, sends every
// queued invoice and finds one of them queued on its own page; and the thank-you message is
// switched on with a full note, saved and read again.

#include "features/mudian/mudian_attention_rows.h"
#include "features/mudian/mudian_overview_page.h"
#include "features/mudian/mudian_settings_page.h"
#include "features/mudian/mudian_status_card.h"
#include "features/mudian/mudian_status_chip.h"
#include "features/thank_you/thank_you_settings_page.h"
#include "mudian/mudian_settings_controller.h"
#include "platform/ui/snack_bar_host.h"
#include "preferences/preferences_providers.h"
#include "preferences/user_preferences_controller.h"
#include "preferences/user_preferences_repository.h"
#include "support/program_fixture.h"
#include "thank_you/thank_you_providers.h"
#include "thank_you/thank_you_repository.h"
#include "thank_you/thank_you_settings_controller.h"
#include "widgets/switch_row.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShortcut>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::driveUntil;

// The demo shop's tax-system wizard and thank-you settings are worked through like a user would,
// with each result checked on the page, in its controller or in the repository. SetUp must finish
// first: it signs in, switches to the shop, marks the welcome as completed and waits for home.
// After that openPage brings up a page of the expected type, fill replaces a field's text, and
// runStep presses a button and waits for the controller to stop running. The wizard's steps build
// on each other, so the first test runs them in order within one session.
class MudianSettingsFlowTest : public testing::ProgramFixture
{
protected:
    // The demo shop, which sends nothing to the tax system yet; its setup is taken as done.
    void SetUp() override
    {
        signIn(QString::fromUtf8(standin::kDemoMobile), QString::fromUtf8(standin::kDemoPassword));
        const qint64 shop = tenantIdOf(QString::fromUtf8(standin::kDemoShop));
        // Zero stands for a shop that was not found, so the run stops here and does not switch to
        // nothing.
        ASSERT_NE(shop, 0);
        // The switch runs detached, so the loop below watches the auth state until the shop is the
        // active one. The preferences must not be written before that.
        runDetached(program().read(authControllerProvider.notifier()).switchTenant(shop));
        ASSERT_TRUE(driveUntil(
            [&] { return activeTenantIdOf(program().read(authControllerProvider)) == shop; },
            10000));
        // Saved before going home, so that the wait for the home location is not left standing at
        // the welcome.
        PreferencesUpdate welcomed;
        welcomed.welcomeCompleted = true;
        testing::syncAwait(
            program().read(userPreferencesControllerProvider.notifier()).update(welcomed));
        router().go(QStringLiteral("/home"));
        awaitLocation(QStringLiteral("/home"));
    }

    // Waits for the page type only, not for its data. A failed wait is recorded without stopping
    // the test and gives null, so callers assert on the result and wait for the settings where
    // they need them.
    template<typename Page> Page* openPage(const QString& location)
    {
        router().go(location);
        Page* page = nullptr;
        EXPECT_TRUE(driveUntil([&] {
            page = qobject_cast<Page*>(router().currentPage());
            return page != nullptr;
        }));
        return page;
    }

    // Presses a step's button and waits until its answer is applied.
    void runStep(MudianSettingsPage* page, const QString& key)
    {
        // The last step's snack bar goes, so that this step's is the one shown.
        if (SnackBarHost* host = SnackBarHost::of(m_root.get()))
            host->hideCurrent();
        click(key);
        // Tells only that the step has ended, not that it succeeded; the callers look at the snack
        // bar or the settings for that.
        ASSERT_TRUE(driveUntil([&] { return !page->controller()->running(); }))
            << key.toStdString();
        testing::processEvents(3);
    }

    // The field is cleared first, so text that was already in it does not end up in front of the
    // new text. A failed assertion here leaves this helper, not the test that called it.
    void fill(const QString& key, const QString& text)
    {
        auto* field = visible<QLineEdit>(key);
        ASSERT_NE(field, nullptr) << key.toStdString();
        field->clear();
        type(key, text);
    }
};

TEST_F(MudianSettingsFlowTest, FiveStepsToTrialThenTheCountsAndASendOfEveryQueuedInvoice)
{
    auto* page = openPage<MudianSettingsPage>(QStringLiteral("/settings/mudian"));
    ASSERT_NE(page, nullptr);
    // openPage returns as soon as the page is current, so the settings are awaited before the chip
    // and the cards are read.
    ASSERT_TRUE(driveUntil([&] { return page->controller()->state().settings.has_value(); }));
    EXPECT_EQ(visible<MudianStatusChip>(MudianSettingsPage::kIntroChipKey)->label(),
              QStringLiteral("خاموش"));
    // The five steps at once, one under the other, none done yet.
    std::vector<StepCard*> cards;
    // Positions are mapped to the page, so the cards can be compared even if their direct parents
    // differ. Each card must start lower than the one before it.
    for (int step = 1; step <= 5; ++step) {
        auto* card = visible<StepCard>(MudianSettingsPage::stepCardKey(step));
        ASSERT_NE(card, nullptr) << step;
        EXPECT_FALSE(card->done()) << step;
        if (!cards.empty())
            EXPECT_GT(card->mapTo(page, QPoint()).y(), cards.back()->mapTo(page, QPoint()).y());
        cards.push_back(card);
    }

    // 1: the memory id and the economic code.
    fill(MudianSettingsPage::kFiscalIdKey, QStringLiteral("a11216"));
    fill(MudianSettingsPage::kEconomicCodeKey, QStringLiteral("۴۱۱۱۱۱۱۱۱۱۱"));
    runStep(page, MudianSettingsPage::kSaveDetailsKey);
    EXPECT_EQ(snackText(), MudianSettingsController::kDetailsSavedText);
    // The id was typed with a small letter; the settings hold it as a capital, so a11216 becomes
    // A11216.
    EXPECT_EQ(page->controller()->state().settings->fiscalId, QStringLiteral("A11216"));

    // 2: the key and its signing request, copied to the clipboard.
    fill(MudianSettingsPage::kOrganizationKey, QStringLiteral("فروشگاه دیجیتال آرین"));
    fill(MudianSettingsPage::kNationalIdKey, QStringLiteral("10101010101"));
    runStep(page, MudianSettingsPage::kCreateKeyKey);
    EXPECT_EQ(snackText(), MudianSettingsController::kKeyMadeText);
    auto* csr = visible<QPlainTextEdit>(MudianSettingsPage::kCsrKey);
    ASSERT_NE(csr, nullptr);
    click(MudianSettingsPage::kCopyCsrKey);
    // The start of the text shows that a signing request was copied; the comparison after it shows
    // that it is the very one on the page, whole.
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(
        QStringLiteral("-----BEGIN CERTIFICATE REQUEST-----")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), csr->toPlainText());

    // 3: a trial certificate of the server's own.
    runStep(page, MudianSettingsPage::kSelfSignedKey);
    EXPECT_TRUE(page->controller()->state().settings->hasCertificate);

    // 4: the check.
    runStep(page, MudianSettingsPage::kCheckKey);
    ASSERT_NE(visible(MudianSettingsPage::kCheckMessageKey), nullptr);
    EXPECT_EQ(page->controller()->state().settings->lastCheckOk, true);

    // 5: on, in trial mode.
    auto* toggle = visible<SwitchRow>(MudianSettingsPage::kEnabledKey);
    ASSERT_NE(toggle, nullptr);
    // The switch is clicked directly and not through runStep, so the wait for it to turn on
    // follows here.
    QTest::mouseClick(toggle, Qt::LeftButton);
    ASSERT_TRUE(driveUntil([&] { return toggle->isChecked(); }));
    EXPECT_EQ(visible<MudianStatusChip>(MudianSettingsPage::kIntroChipKey)->label(),
              QStringLiteral("روشن — حالت آزمایشی"));
    // The cards collected at the start are used again, so the same widgets must have changed from
    // not done to done. Step 1 is at index 0.
    for (int step = 1; step <= 4; ++step)
        EXPECT_TRUE(cards[step - 1]->done()) << step;
    EXPECT_FALSE(cards[4]->done()) << "on, but in trial mode";

    // The overview, over the wizard.
    click(MudianSettingsPage::kOverviewKey);
    awaitLocation(QStringLiteral("/mudian"));
    // The wizard stays underneath, so the user can go back to it from the overview.
    EXPECT_TRUE(router().canPop());
    auto* overview = qobject_cast<MudianOverviewPage*>(router().currentPage());
    ASSERT_NE(overview, nullptr);
    QWidget* counts = visible(Counts::kKey);
    ASSERT_NE(counts, nullptr);
    // Looks the counts up again on every call, so labels are read from what is shown now and not
    // from a widget a refresh may have replaced. It gives an empty list while no counts are
    // visible.
    const auto chipLabels = [&] {
        QStringList labels;
        if (QWidget* shown = visible(Counts::kKey))
            for (MudianStatusChip* chip : shown->findChildren<MudianStatusChip*>())
                labels << chip->label();
        return labels;
    };
    EXPECT_EQ(chipLabels().first(), Counts::chipLabel(QStringLiteral("در صف"), 0));
    auto* attention = visible<PagedListView>(MudianOverviewPage::kAttentionKey);
    ASSERT_NE(attention, nullptr) << "the shop's issued sales wait to be sent";
    ASSERT_GT(attention->model()->rowCount(), 0);
    const QModelIndex first = attention->model()->index(0, 0);
    // The id is taken before the send, as the rows may change once the invoices are queued. It is
    // used at the end to open that invoice's page.
    const qint64 invoiceId = first.data(AttentionRowDelegate::kInvoiceIdRole).toLongLong();
    EXPECT_EQ(first.data(AttentionRowDelegate::kStatusRole).toString(), QStringLiteral("none"));

    click(MudianOverviewPage::kSendAllKey);
    ASSERT_TRUE(awaitSnack([&] {
        return snackText().contains(QStringLiteral("فاکتور در صف ارسال قرار گرفت."));
    })) << snackText().toStdString();
    // The message begins with the number of queued invoices, so its first word is the count: "7
    // ..." gives "7". It stays text, to be compared with the chip in the digits shown.
    const QString queued = snackText().section(u' ', 0, 0);

    // The desktop's pull to refresh reads the counts again.
    QTest::keyClick(visible(MudianOverviewPage::kListKey), Qt::Key_F5);
    // value(0) gives an empty string when there are no labels for a moment, so the loop tries
    // again; first() may not be called on an empty list.
    ASSERT_TRUE(driveUntil([&] {
        return chipLabels().value(0) == QStringLiteral("در صف: ") + queued;
    })) << chipLabels().join(u'|').toStdString();

    // The invoice's own page shows it queued.
    router().go(QStringLiteral("/invoices/%1").arg(invoiceId));
    auto* chip = visible<MudianStatusChip>(MudianStatusCard::kStatusChipKey);
    ASSERT_NE(chip, nullptr);
    // The invoice that had the status none in the overview is now pending, so the send reached
    // this one and not just the total.
    EXPECT_EQ(chip->status(), QStringLiteral("pending"));
}

TEST_F(MudianSettingsFlowTest, TheThankYouIsSwitchedOnWithAFullNoteSavedAndReadAgain)
{
    auto* page = openPage<ThankYouSettingsPage>(QStringLiteral("/settings/thank-you"));
    ASSERT_NE(page, nullptr);
    auto* toggle = visible<SwitchRow>(ThankYouSettingsPage::kEnabledKey);
    ASSERT_NE(toggle, nullptr);
    // The switch must start off, or the click below would turn the message off.
    EXPECT_FALSE(toggle->isChecked());
    QTest::mouseClick(toggle, Qt::LeftButton);
    auto* note = visible<QPlainTextEdit>(ThankYouSettingsPage::kNoteKey);
    ASSERT_NE(note, nullptr);
    // 290 letters and the 9 characters of the discount text make 299, one short of the 300 at
    // which the field stops.
    const QString full = QString(290, u'ت') + QStringLiteral("۱۰٪ تخفیف");
    ASSERT_EQ(full.size(), 299);
    note->setFocus();
    note->insertPlainText(full);
    // The exclamation mark is character 300 and is kept; the question mark would be 301 and is
    // refused. The stored note therefore ends in the first of the two.
    QTest::keyClicks(note, QStringLiteral("!?"));
    ASSERT_EQ(note->toPlainText().size(), 300);
    type(ThankYouSettingsPage::socialKey(QStringLiteral("whatsapp")),
         QStringLiteral("۰۹۱۲۱۲۳۴۵۶۷"));
    click(ThankYouSettingsPage::kSaveKey);
    ASSERT_TRUE(driveUntil([&] { return snackText() == ThankYouSettingsController::kSavedOnText; }))
        << snackText().toStdString();

    // Read through the repository, so the checks speak for what was saved and not for what the
    // page still shows.
    const ThankYouSettings stored =
        testing::syncAwait(program().read(thankYouRepositoryProvider)->getSettings());
    EXPECT_TRUE(stored.enabled);
    EXPECT_EQ(stored.note, full + QStringLiteral("!"));
    // The test never types a shop name, yet the saved settings must carry the shop's own.
    EXPECT_EQ(stored.shopName, QString::fromUtf8(standin::kDemoShop));
    // The number was typed in Persian digits and is stored in Latin ones.
    EXPECT_EQ(stored.socials.whatsapp, QStringLiteral("09121234567"));

    // Read again on a fresh visit.
    router().go(QStringLiteral("/home"));
    awaitLocation(QStringLiteral("/home"));
    page = openPage<ThankYouSettingsPage>(QStringLiteral("/settings/thank-you"));
    ASSERT_NE(page, nullptr);
    // The new visit has to load the settings itself; the fields are read only after that, with a
    // few rounds of events so the widgets can take the values.
    ASSERT_TRUE(driveUntil([&] { return page->controller()->state().settings.has_value(); }));
    testing::processEvents(3);
    EXPECT_TRUE(visible<SwitchRow>(ThankYouSettingsPage::kEnabledKey)->isChecked());
    EXPECT_EQ(visible<QPlainTextEdit>(ThankYouSettingsPage::kNoteKey)->toPlainText(),
              full + QStringLiteral("!"));
    EXPECT_EQ(
        visible<QLineEdit>(ThankYouSettingsPage::socialKey(QStringLiteral("whatsapp")))->text(),
        QStringLiteral("09121234567"));
}

} // namespace
} // namespace orvane
