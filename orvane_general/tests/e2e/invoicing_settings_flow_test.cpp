// The invoicing settings from the program's root against the stand-in server, for the demo
// supermarket made to show toman: the display unit switched to rial reaches the home cards, the
// invoice list and the invoice form; a VAT rate of 9.5 is saved and read back; and a stock
// write that fails after the main write went through still brings the new unit everywhere.

#include "features/invoicing/invoicing_settings_page.h"
#include "features/invoicing/invoicing_settings_tabs.h"
#include "formatting/currency_unit.h"
#include "formatting/formatting_providers.h"
#include "invoicing/accounting_settings_page_state.h"
#include "invoicing/accounting_settings_repository.h"
#include "invoicing/invoicing_providers.h"
#include "invoicing/models/accounting_settings.h"
#include "support/program_fixture.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::driveUntil;

// These tests drive the invoicing settings page by clicks and keys, then check the result twice:
// by a fresh read through the repository and by the text that other pages show. Each test starts
// from the fixture's SetUp, which signs in and puts the display unit on toman. The helpers build
// on each other: openSettings yields a loaded page, chooseRial and saveAndWait act on it, and
// showsAmountsIn visits a location and reads its text until the unit is right. The two words below
// are what that text is searched for.
const QString kRial = QStringLiteral("ریال");
const QString kToman = QStringLiteral("تومان");

class InvoicingSettingsFlowTest : public testing::ProgramFixture
{
protected:
    // Signing in comes first, since the settings are read and written for the market the session
    // is in.
    void SetUp() override
    {
        signInTo(QString::fromUtf8(standin::kDemoMarket),
                 QString::fromUtf8(standin::kMarketOwnerMobile),
                 QString::fromUtf8(standin::kMarketOwnerPassword));
        // The market keeps rial; the runs start from toman, as a new business has it.
        const AccountingSettings now = serverSettings();
        // The update is filled with the values just read, so the write changes the display unit
        // and leaves the accounts, the VAT rate and the switches as the server had them.
        InvoicingSettingsUpdate toman;
        toman.salesReceivableAccountId = now.salesReceivableAccountId;
        toman.salesRevenueAccountId = now.salesRevenueAccountId;
        toman.vatPayableAccountId = now.vatPayableAccountId;
        toman.vatRatePercent = now.vatRatePercent;
        toman.vatEnabled = now.vatEnabled;
        toman.showTaxOnInvoice = now.showTaxOnInvoice;
        toman.currencyDisplayUnit = CurrencyUnit::toman;
        toman.chequeReceivableHoldingAccountId = now.chequeReceivableHoldingAccountId;
        toman.chequePayableHoldingAccountId = now.chequePayableHoldingAccountId;
        toman.chequeReceivableBouncedAccountId = now.chequeReceivableBouncedAccountId;
        toman.chequePayableBouncedAccountId = now.chequePayableBouncedAccountId;
        // Written straight through the repository and awaited, so toman is on the server before
        // any page of the test opens.
        testing::syncAwait(
            program().read(accountingSettingsRepositoryProvider)->updateSettings(toman));
        // The write went past the settings page, so values already held by these two providers
        // would be out of date. Invalidating them makes the next read fetch again.
        program().invalidate(currencyUnitProvider);
        program().invalidate(accountingSettingsProvider);
    }

    // Asks the repository on each call and keeps nothing, so an expectation on it speaks for the
    // server and not for the page's own state.
    AccountingSettings serverSettings()
    {
        return testing::syncAwait(
            program().read(accountingSettingsRepositoryProvider)->getSettings());
    }

    // The result is null when another kind of page is still current once the wait gives up, so
    // callers assert on it before use. The stock route also comes through here, as it ends on the
    // same page type.
    AccountingSettingsPage* openSettings(const QString& location)
    {
        router().go(location);
        AccountingSettingsPage* page = nullptr;
        driveUntil([&] {
            page = qobject_cast<AccountingSettingsPage*>(router().currentPage());
            return page && !page->state().loading();
        });
        // The state can be loaded a moment before the widgets have caught up, so a few rounds of
        // events run before the caller clicks.
        testing::processEvents(3);
        return page;
    }

    // Every text the current page shows, labels and buttons.
    QString pageText()
    {
        // Hidden widgets are skipped throughout: a label on a tab that is not showing could still
        // carry the old unit and would spoil the check for its absence.
        QStringList texts;
        if (QWidget* page = router().currentPage()) {
            for (QLabel* label : page->findChildren<QLabel*>())
                if (label->isVisible())
                    texts << label->text();
            for (QAbstractButton* button : page->findChildren<QAbstractButton*>())
                if (button->isVisible())
                    texts << button->text();
            // List rows are painted: what they read out.
            for (QAbstractItemView* list : page->findChildren<QAbstractItemView*>()) {
                // A hidden list is given a null model, which ends the row loop at once, just as
                // for a list that has no model.
                const QAbstractItemModel* model = list->isVisible() ? list->model() : nullptr;
                for (int row = 0; model && row < model->rowCount(); ++row) {
                    // A row may give its accessible text as one string or as a list of strings. A
                    // list is joined with spaces, so both kinds end up as one line.
                    const QVariant said = model->index(row, 0).data(Qt::AccessibleTextRole);
                    texts << (said.canConvert<QStringList>() ? said.toStringList().join(u' ')
                                                             : said.toString());
                }
            }
        }
        return texts.join(u'\n');
    }

    // Waits on `location` until its amounts are written in `unit` and none in the other.
    bool showsAmountsIn(const QString& location, const QString& unit, const QString& other)
    {
        router().go(location);
        const bool shown = driveUntil(
            [&] {
                // Both conditions are judged on one reading of the page. An empty page fails the
                // first, and a page with one card in rial and another still in toman fails the
                // second, so the wait goes on until the last amount has changed.
                const QString text = pageText();
                return text.contains(unit) && !text.contains(other);
            },
            10000);
        // The page's text goes into the failure, so the log shows which amount kept the wrong
        // unit.
        if (!shown)
            ADD_FAILURE() << location.toStdString() << " shows:\n" << pageText().toStdString();
        return shown;
    }

    // The first tab is opened before the segment is clicked, because the page may be standing on
    // another one, as it is after the stock route.
    void chooseRial()
    {
        click(AccountingSettingsPage::tabKey(0));
        click(AccountingSettingsTabs::segmentKey(AccountingSettingsTabs::kCurrencyUnitKey,
                                                 toWire(CurrencyUnit::rial)));
    }

    // Waits only for saving to end, not for success, so it also serves the run whose stock write
    // fails. Callers check the outcome themselves.
    void saveAndWait(AccountingSettingsPage* page)
    {
        click(AccountingSettingsPage::kSubmitKey);
        ASSERT_TRUE(driveUntil([&] { return !page->state().saving(); }));
        testing::processEvents(3);
    }
};

TEST_F(InvoicingSettingsFlowTest, RialReachesTheHomeCardsTheInvoiceListAndTheInvoiceForm)
{
    const QStringList places{QStringLiteral("/home"), QStringLiteral("/invoices"),
                             QStringLiteral("/invoices/new")};
    // Toman is confirmed on each page first. This visit also gives the pages a chance to load with
    // the old unit, so the later check shows that the change reaches them.
    for (const QString& place : places)
        ASSERT_TRUE(showsAmountsIn(place, kToman, kRial)) << place.toStdString();

    AccountingSettingsPage* page = openSettings(QStringLiteral("/settings/invoicing"));
    ASSERT_NE(page, nullptr);
    chooseRial();
    saveAndWait(page);
    EXPECT_EQ(serverSettings().currencyDisplayUnit, CurrencyUnit::rial);

    // The same pages are visited again in the same session, with no new sign-in and no
    // invalidation by the test.
    for (const QString& place : places)
        EXPECT_TRUE(showsAmountsIn(place, kRial, kToman)) << place.toStdString();
}

TEST_F(InvoicingSettingsFlowTest, ARateOfNineAndAHalfIsSavedAndReadBack)
{
    AccountingSettingsPage* page = openSettings(QStringLiteral("/settings/invoicing"));
    ASSERT_NE(page, nullptr);
    click(AccountingSettingsPage::tabKey(1));
    auto* rate = visible<QLineEdit>(AccountingSettingsTabs::kVatRateKey);
    ASSERT_NE(rate, nullptr);
    // The old rate is selected and deleted with a key press, as a user would do it, so the typed
    // digits replace it instead of joining it.
    rate->selectAll();
    QTest::keyClick(rate, Qt::Key_Backspace);
    // Typed in Persian digits with the Persian decimal mark; the server must end up with the
    // number 9.5.
    type(AccountingSettingsTabs::kVatRateKey, QStringLiteral("۹٫۵"));
    // The rate field's "done" key saves.
    QTest::keyClick(rate, Qt::Key_Return);
    // Saving alone is also false before the save has begun, so the wait asks for the edit to be no
    // longer dirty as well.
    ASSERT_TRUE(driveUntil([&] { return !page->state().saving() && !page->state().dirty(); }));
    // 9.5 has an exact binary form, so comparing for equality is sound here.
    EXPECT_EQ(serverSettings().vatRatePercent, 9.5);

    // Going home in between makes the second opening a new visit. The field found earlier belongs
    // to the first visit, so it is looked up again below.
    router().go(QStringLiteral("/home"));
    awaitLocation(QStringLiteral("/home"));
    page = openSettings(QStringLiteral("/settings/invoicing"));
    ASSERT_NE(page, nullptr);
    click(AccountingSettingsPage::tabKey(1));
    rate = visible<QLineEdit>(AccountingSettingsTabs::kVatRateKey);
    ASSERT_NE(rate, nullptr);
    // The rate was typed in Persian digits but is read back in Latin ones with a plain point.
    EXPECT_EQ(rate->text(), QStringLiteral("9.5"));
}

TEST_F(InvoicingSettingsFlowTest, AFailedStockWriteAfterTheMainWriteStillBringsTheNewUnit)
{
    // Home is shown in toman before the change, so the rial seen at the end has to come from this
    // save.
    ASSERT_TRUE(showsAmountsIn(QStringLiteral("/home"), kToman, kRial));
    // Through the stock route, which lands on the stock tab.
    AccountingSettingsPage* page = openSettings(QStringLiteral("/settings/stock"));
    ASSERT_NE(page, nullptr);
    awaitLocation(QStringLiteral("/settings/invoicing?tab=stock"));
    EXPECT_EQ(page->currentTab(), 3);
    // The stock switch is clicked while its tab is still open; chooseRial then moves to the first
    // tab. One save therefore has changes from two tabs to write.
    click(AccountingSettingsTabs::kAllowNegativeKey);
    chooseRial();
    // Armed just before the save and matched on the method, the path and the field name in the
    // request, so the stock write is the one that fails and the main write passes.
    m_standIn.server().failOnceCarrying("PATCH", "/api/settings/invoicing", "allow_negative_stock");
    saveAndWait(page);

    const QWidget* stockMark = visible(AccountingSettingsPage::tabDirtyKey(3));
    EXPECT_NE(stockMark, nullptr) << "the stock tab still holds its change";
    // This mark is expected to be hidden, so it is fetched with findChild and not with the lookup
    // for visible widgets.
    EXPECT_TRUE(page->findChild<QWidget*>(AccountingSettingsPage::tabDirtyKey(0))->isHidden());
    EXPECT_EQ(serverSettings().currencyDisplayUnit, CurrencyUnit::rial);
    // The failed half of the save must not hold back the new unit: home turns to rial although the
    // stock tab is still unsaved.
    EXPECT_TRUE(showsAmountsIn(QStringLiteral("/home"), kRial, kToman));
}

TEST_F(InvoicingSettingsFlowTest, RelatedTilesOpenTheirPlacesOnTopOfTheSettings)
{
    const struct
    {
        const char* key;
        const char* location;
    } tiles[] = {
        {"accounting-settings-thank-you-tile", "/settings/thank-you"},
        {"accounting-settings-mudian-tile", "/settings/mudian"},
        {"accounting-settings-treasury-accounts-tile", "/treasury-accounts"},
    };
    for (const auto& tile : tiles) {
        // Each round opens the settings again, because the tile before it left the program on
        // another page.
        AccountingSettingsPage* page = openSettings(QStringLiteral("/settings/invoicing"));
        ASSERT_NE(page, nullptr);
        QWidget* shown = visible(QString::fromLatin1(tile.key));
        ASSERT_NE(shown, nullptr) << tile.key;
        QTest::mouseClick(shown, Qt::LeftButton, {}, shown->rect().center());
        awaitLocation(QString::fromLatin1(tile.location));
        // Being able to pop shows that the place was put on top of the settings and did not
        // replace them, so going back leads there.
        EXPECT_TRUE(router().canPop()) << tile.key;
    }
}

} // namespace
} // namespace orvane
