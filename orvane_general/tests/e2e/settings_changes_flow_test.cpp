// The customer-message and letterhead settings from the program's root against the stand-in
// server: a change marks its section, leaving with it asks (and "stay" keeps the page and the
// change), saving clears the mark, and a saved or untouched page is left at once.

#include "features/invoicing/invoice_letterhead_page.h"
#include "features/thank_you/thank_you_settings_page.h"
#include "nav/routes.h"
#include "support/program_fixture.h"
#include "widgets/catalog_chip.h"
#include "widgets/kit/settings_groups.h"
#include "widgets/unsaved_changes_guard.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace orvane {
namespace {

using testing::driveUntil;
using testing::processEvents;

class SettingsChangesFlowTest : public testing::ProgramFixture
{
protected:
    void SetUp() override
    {
        signInTo(QString::fromUtf8(standin::kDemoMarket),
                 QString::fromUtf8(standin::kMarketOwnerMobile),
                 QString::fromUtf8(standin::kMarketOwnerPassword));
    }

    // Opens the page over home, so that leaving it goes back there, and waits for its fields.
    void open(const QString& location, const QString& formKey)
    {
        router().go(routes::kHome);
        awaitLocation(routes::kHome);
        runDetached(router().push(location));
        awaitLocation(location);
        ASSERT_NE(visible(formKey), nullptr);
        awaitLoaded();
    }

    // Whether the page on screen shows the widget of that name now (not waited for).
    bool shows(const QString& key)
    {
        QWidget* page = router().currentPage();
        QWidget* widget = page ? page->findChild<QWidget*>(key) : nullptr;
        return widget && widget->isVisibleTo(page);
    }

    void pressEsc()
    {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : m_root.get(), Qt::Key_Escape);
        processEvents(3);
    }

    bool asked()
    {
        return driveUntil([] { return inModal(UnsavedChangesGuard::kDialogObjectName); }, 3000);
    }
};

// A settings page, the change made on it and the section it marks, a section it leaves alone.
struct ChangedSettings
{
    const char* name;
    QString location;
    QString formKey;
    QString saveKey;
    QString changedSection;
    QString untouchedSection;
    std::function<void()> change;
};

TEST_F(SettingsChangesFlowTest, AChangeIsMarkedAsksBeforeLeavingAndIsClearedBySaving)
{
    const ChangedSettings cases[] = {
        {"customer messages: a switch", routes::kSettingsThankYou, ThankYouSettingsPage::kFormKey,
         ThankYouSettingsPage::kSaveKey, ThankYouSettingsPage::kNoticesSectionKey,
         ThankYouSettingsPage::kPageSectionKey,
         [this] { click(ThankYouSettingsPage::kDebtRemindersKey); }},
        {"customer messages: a link", routes::kSettingsThankYou, ThankYouSettingsPage::kFormKey,
         ThankYouSettingsPage::kSaveKey, ThankYouSettingsPage::kPageSectionKey,
         ThankYouSettingsPage::kSwitchSectionKey,
         [this] {
             type(ThankYouSettingsPage::socialKey(QStringLiteral("telegram")),
                  QStringLiteral("shop"));
         }},
        {"letterhead: a field", routes::kSettingsInvoiceProfile, InvoiceLetterheadPage::kFormKey,
         InvoiceLetterheadPage::kSaveKey, InvoiceLetterheadPage::kSellerSectionKey,
         InvoiceLetterheadPage::kLayoutSectionKey,
         [this] { type(InvoiceLetterheadPage::kPhoneKey, QStringLiteral("021")); }},
        {"letterhead: the paper", routes::kSettingsInvoiceProfile, InvoiceLetterheadPage::kFormKey,
         InvoiceLetterheadPage::kSaveKey, InvoiceLetterheadPage::kLayoutSectionKey,
         InvoiceLetterheadPage::kSellerSectionKey,
         [this] {
             // Whichever size is not the saved one.
             for (const InvoicePaperSize size : {InvoicePaperSize::a4, InvoicePaperSize::a5})
                 if (auto* chip = visible<CatalogChip>(InvoiceLetterheadPage::paperKey(size));
                     chip && chip->accessibleDescription().isEmpty()) {
                     QTest::mouseClick(chip, Qt::LeftButton);
                     return;
                 }
             ADD_FAILURE() << "no paper size to change to";
         }},
    };
    for (const ChangedSettings& c : cases) {
        SCOPED_TRACE(c.name);
        const QString changedMark = SettingsPage::sectionDirtyKey(c.changedSection);

        // Untouched, the page goes at once.
        open(c.location, c.formKey);
        EXPECT_FALSE(shows(changedMark));
        pressEsc();
        EXPECT_FALSE(modalOpen());
        awaitLocation(routes::kHome);

        open(c.location, c.formKey);
        c.change();
        processEvents(3);
        EXPECT_TRUE(shows(changedMark));
        EXPECT_FALSE(shows(SettingsPage::sectionDirtyKey(c.untouchedSection)));
        pressEsc();
        ASSERT_TRUE(asked());
        QTest::mouseClick(inModal<QPushButton>(UnsavedChangesGuard::kStayObjectName),
                          Qt::LeftButton);
        ASSERT_TRUE(driveUntil([] { return !modalOpen(); }));
        // The window manager's part: the offscreen platform gives no window the focus back.
        m_root->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_root.get()));
        EXPECT_EQ(router().location(), c.location) << "stay keeps the page";
        EXPECT_TRUE(shows(changedMark)) << "and the change";

        click(c.saveKey);
        ASSERT_TRUE(driveUntil([&] { return !shows(changedMark); }, 10000));
        ASSERT_TRUE(driveUntil([&] { return visible<QPushButton>(c.saveKey)->isEnabled(); }));
        pressEsc();
        EXPECT_FALSE(modalOpen()) << "saved, nothing is lost";
        awaitLocation(routes::kHome);
    }
}

} // namespace
} // namespace orvane
