// Cheques from the program's root against the stand-in server, signed in as the supermarket's
// owner: a received cheque registered with a photo and spread over two invoices in the order they
// were ticked, found in the due-soon list, deposited and cleared into a bank account; a received
// cheque spent against a ledger account; a cheque in hand corrected; the new cheque form opened
// from the command palette, with no page below it, left for the cheque list; the form's card at
// its width in the middle of the page.

#include "accounting/accounting_providers.h"
#include "features/treasury/cheque_action_dialog.h"
#include "features/treasury/cheque_detail_page.h"
#include "features/treasury/cheque_edit_page.h"
#include "features/treasury/cheque_form_page.h"
#include "features/treasury/cheque_invoice_picker.h"
#include "features/treasury/cheque_list_page.h"
#include "features/treasury/cheque_photo_view.h"
#include "formatting/formatting_providers.h"
#include "foundation/foundation_providers.h"
#include "invoicing/invoice_repository.h"
#include "invoicing/invoicing_providers.h"
#include "nav/routes.h"
#include "parties/parties_providers.h"
#include "parties/party_repository.h"
#include "platform/time/clock.h"
#include "support/list_rows.h"
#include "support/program_fixture.h"
#include "theme/orvane_theme.h"
#include "treasury/cheque_form_controller.h"
#include "treasury/cheque_reader.h"
#include "treasury/treasury_account_repository.h"
#include "treasury/treasury_providers.h"
#include "widgets/command_palette.h"
#include "widgets/party_picker_sheet.h"
#include "widgets/soft_card.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QScrollArea>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace orvane {
namespace {

using testing::driveUntil;
using testing::processEvents;
using testing::syncAwait;

QByteArray aPhoto()
{
    QImage image(800, 360, QImage::Format_RGB32);
    image.fill(QColor(0xE0, 0xD8, 0xC0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

std::vector<Override> photoPicker()
{
    std::vector<Override> overrides;
    overrides.push_back(chequePhotoPickerProvider.overrideWithValue(ChequePhotoPicker(
        [](QWidget*, ChequePhotoSource) -> QCoro::Task<std::optional<ChequePhoto>> {
            co_return ChequePhoto{QStringLiteral("cheque.png"), aPhoto()};
        })));
    return overrides;
}

class ChequeFlowTest : public testing::ProgramFixture
{
protected:
    ChequeFlowTest() : ProgramFixture(photoPicker()) {}

    void SetUp() override
    {
        signInTo(QString::fromUtf8(standin::kDemoMarket),
                 QString::fromUtf8(standin::kMarketOwnerMobile),
                 QString::fromUtf8(standin::kMarketOwnerPassword));
    }

    // A customer with at least two open sales, and those sales.
    std::optional<std::pair<qint64, std::vector<Invoice>>> customerWithOpenSales()
    {
        std::map<qint64, std::vector<Invoice>> byParty;
        for (const InvoiceStatus status : {InvoiceStatus::issued, InvoiceStatus::partiallyPaid}) {
            InvoiceListQuery query;
            query.type = InvoiceType::sales;
            query.status = status;
            const InvoicePage page =
                syncAwait(program().read(invoiceRepositoryProvider)->listInvoices(query));
            for (const Invoice& invoice : page.data)
                if (invoice.partyId != 0 && invoice.outstandingTotal.value_or(0) > 0)
                    byParty[invoice.partyId].push_back(invoice);
        }
        for (auto& [party, invoices] : byParty)
            if (invoices.size() >= 2)
                return std::pair(party, invoices);
        return std::nullopt;
    }

    Account postableAccount()
    {
        driveUntil([&] {
            return std::holds_alternative<ChartOfAccountsLoaded>(
                program().read(chartOfAccountsControllerProvider));
        });
        const ChartOfAccountsState chart = program().read(chartOfAccountsControllerProvider);
        for (const Account& account : std::get<ChartOfAccountsLoaded>(chart).accounts)
            if (account.isPostable)
                return account;
        ADD_FAILURE() << "no postable account";
        return {};
    }

    Party partyOf(qint64 id)
    {
        return syncAwait(program().read(partyRepositoryProvider)->getParty(id));
    }

    // Opens a ledger account field (its box is the button) and takes the account on its sheet.
    void chooseLedgerAccount(const QString& fieldKey, qint64 accountId)
    {
        auto* field = visible<QWidget>(fieldKey);
        ASSERT_NE(field, nullptr) << fieldKey.toStdString();
        auto* box = field->findChild<QAbstractButton*>(QStringLiteral("account-picker-box"));
        ASSERT_NE(box, nullptr);
        QTest::mouseClick(box, Qt::LeftButton);
        const QString option = QStringLiteral("cheque-form-account-option-%1").arg(accountId);
        ASSERT_TRUE(driveUntil([&] { return bool(testing::shownRow(option, modal())); }));
        ASSERT_TRUE(testing::clickShownRow(option, modal()));
        processEvents();
    }

    // Clicks the row `key` of a list of tick boxes, as the pointer would.
    void tick(const QString& key)
    {
        ASSERT_TRUE(driveUntil([&] { return bool(testing::shownRow(key)); })) << key.toStdString();
        ASSERT_TRUE(testing::clickShownRow(key));
        processEvents();
    }

    // Clicks the painted row `key` of the shown list view.
    void clickRow(const QString& key)
    {
        PagedListView* view = nullptr;
        QModelIndex index;
        ASSERT_TRUE(driveUntil([&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                for (PagedListView* candidate : top->findChildren<PagedListView*>())
                    if (candidate->isVisible())
                        if (const QModelIndex found = candidate->indexOfKey(key); found.isValid()) {
                            view = candidate;
                            index = found;
                            return true;
                        }
            return false;
        })) << key.toStdString();
        view->scrollTo(index);
        processEvents();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
        processEvents();
    }

    // A received cheque in hand due in ten days, made through the controller.
    Cheque registeredCheque(qint64 partyId)
    {
        NewCheque cheque;
        cheque.accountId = postableAccount().id;
        cheque.amount = 2'500'000;
        cheque.bankName = QStringLiteral("صادرات");
        cheque.chequeNumber = QStringLiteral("770011");
        cheque.direction = ChequeDirection::receivable;
        cheque.dueDate = QDate::currentDate().addDays(10);
        cheque.idempotencyKey = QStringLiteral("e2e-%1").arg(QDateTime::currentMSecsSinceEpoch());
        cheque.partyId = partyId;
        return syncAwait(
            program().read(chequeFormControllerProvider.notifier()).registerCheque(cheque));
    }

    // Ctrl+K, then the palette's new cheque task: the router goes there, so the form is the only
    // page.
    void openFormFromThePalette()
    {
        activate();
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : m_root.get(), Qt::Key_K, Qt::ControlModifier);
        ASSERT_TRUE(driveUntil([] { return modalOpen(); }, 5000)) << "Ctrl+K opens no palette";
        type(CommandPaletteDialog::kFieldKey, QStringLiteral("ثبت چک"));
        click(CommandPaletteDialog::itemKey(QStringLiteral("new-cheque")));
        awaitLocation(routes::kChequeNew);
        ASSERT_TRUE(driveUntil([] { return !modalOpen(); }, 5000));
        ASSERT_EQ(router().stack(), QStringList{routes::kChequeNew});
        activate();
        processEvents(5);
    }

    // The window manager's part: the offscreen platform gives no window the focus back after a
    // dialog.
    void activate()
    {
        m_root->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_root.get()));
    }

    ChequeDetailPage* openDetail(qint64 id)
    {
        runDetached(router().push(routes::withId(routes::kCheque, id)));
        awaitLocation(routes::withId(routes::kCheque, id));
        ChequeDetailPage* page = nullptr;
        driveUntil([&] {
            page = qobject_cast<ChequeDetailPage*>(router().currentPage());
            return page && page->cheque().has_value();
        });
        return page;
    }
};

TEST_F(ChequeFlowTest, AReceivedChequeWithAPhotoIsSpreadDepositedAndCleared)
{
    const auto customer = customerWithOpenSales();
    ASSERT_TRUE(customer) << "no customer with two open sales";
    const qint64 partyId = customer->first;
    const Invoice first = customer->second[0];
    const Invoice second = customer->second[1];
    const qint64 balanceBefore = partyOf(partyId).outstandingBalance.value_or(0);

    runDetached(router().push(routes::kCheques));
    awaitLocation(routes::kCheques);
    click(ChequeListPage::kAddKey);
    awaitLocation(routes::kChequeNew);
    auto* form = qobject_cast<ChequeFormPage*>(router().currentPage());
    ASSERT_NE(form, nullptr);

    // The party through the shared picker.
    click(ChequeFormPage::kPartySearchKey);
    clickRow(PartyPickerSheet::itemKey(partyId));
    ASSERT_TRUE(driveUntil([&] { return form->party().has_value(); }));
    EXPECT_EQ(form->party()->id, partyId);

    // Persian digits become Latin as they are typed.
    type(ChequeFormPage::kNumberKey, QStringLiteral("۴۴۲۱۹۰"));
    EXPECT_EQ(visible<QLineEdit>(ChequeFormPage::kNumberKey)->text(), QStringLiteral("442190"));
    type(ChequeFormPage::kSayadKey, QStringLiteral("۱۲۳۴۵۶۷۸۹۰۱۲۳۴۵۶۷"));
    EXPECT_EQ(visible<QLineEdit>(ChequeFormPage::kSayadKey)->text(),
              QStringLiteral("1234567890123456"));
    type(ChequeFormPage::kBankKey, QStringLiteral("ملت"));
    form->setDueDate(QDate::currentDate().addDays(2).startOfDay());

    // The second sale ticked first: it is paid in full, the first gets what is left.
    const qint64 amount = *second.outstandingTotal + *first.outstandingTotal / 2 + 10;
    const MoneyFormatter money = program().read(moneyFormatterProvider);
    const QString typed = QString::number(money.fromRial(amount));
    const qint64 rials = *money.parseInput(typed);
    type(ChequeFormPage::kAmountKey, typed);

    chooseLedgerAccount(ChequeFormPage::kAccountKey, postableAccount().id);
    ASSERT_TRUE(driveUntil([&] { return !modalOpen(); }));

    click(ChequeInvoicePicker::kTileKey);
    tick(ChequeInvoicePicker::invoiceKey(second.id));
    tick(ChequeInvoicePicker::invoiceKey(first.id));
    ASSERT_EQ(form->allocations().size(), 2u);
    EXPECT_EQ(form->allocations()[0].invoiceId, second.id);
    EXPECT_EQ(form->allocations()[0].amount, *second.outstandingTotal);
    EXPECT_EQ(form->allocations()[1].invoiceId, first.id);
    EXPECT_EQ(form->allocations()[1].amount, rials - *second.outstandingTotal);
    // Space on the keyboard's row unticks it, and ticks it again after the other.
    const testing::ShownRow firstRow = testing::shownRow(ChequeInvoicePicker::invoiceKey(first.id));
    ASSERT_TRUE(firstRow);
    firstRow.list->setFocus(Qt::TabFocusReason);
    firstRow.list->setCurrentIndex(firstRow.index);
    QTest::keyClick(firstRow.list, Qt::Key_Space);
    ASSERT_EQ(form->allocations().size(), 1u);
    QTest::keyClick(firstRow.list, Qt::Key_Space);
    ASSERT_EQ(form->allocations().size(), 2u);
    EXPECT_EQ(form->allocations()[1].invoiceId, first.id);

    click(ChequeFormPage::kGalleryKey);
    ASSERT_TRUE(driveUntil([&] { return form->hasPhoto(); }));
    click(ChequeFormPage::kSubmitKey);
    awaitLocation(routes::kCheques);

    // The new cheque is due in two days: it heads the due-soon list.
    ASSERT_TRUE(driveUntil([&] {
        const ChequeListState now = program().read(chequeListControllerProvider(ChequeListQuery()));
        const auto* loaded = std::get_if<ChequeListLoaded>(&now);
        return loaded &&
               std::any_of(loaded->cheques.begin(), loaded->cheques.end(), [](const Cheque& c) {
                   return c.chequeNumber == QStringLiteral("442190");
               });
    })) << "at "
        << router().location().toStdString();
    const ChequeListState listed = program().read(chequeListControllerProvider(ChequeListQuery()));
    const auto& loaded = std::get<ChequeListLoaded>(listed);
    const qint64 id =
        std::find_if(loaded.cheques.begin(), loaded.cheques.end(), [](const Cheque& c) {
            return c.chequeNumber == QStringLiteral("442190");
        })->id;
    clickRow(QStringLiteral("cheque-due-soon-tile-%1").arg(id));
    awaitLocation(routes::withId(routes::kCheque, id));
    auto* detail = qobject_cast<ChequeDetailPage*>(router().currentPage());
    ASSERT_NE(detail, nullptr);
    ASSERT_TRUE(driveUntil([&] { return detail->cheque().has_value(); }));
    EXPECT_EQ(detail->cheque()->sayadId, QStringLiteral("1234567890123456"));
    ASSERT_EQ(detail->cheque()->invoiceApplications.size(), 2u);
    EXPECT_EQ(detail->cheque()->invoiceApplications[0].invoiceId, second.id);
    EXPECT_NE(visible(ChequeDetailPage::invoiceKey(first.id)), nullptr);

    // The photo came back through the safe reader and decoded.
    ASSERT_TRUE(detail->cheque()->photoUrl.has_value());
    auto* thumbnail =
        visible<ChequePhotoThumbnail>(QStringLiteral("cheque-detail-photo-thumbnail"));
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_TRUE(driveUntil([&] { return thumbnail->isLoaded(); }));

    click(ChequeDetailPage::actionKey(ChequeAction::deposit));
    click(ChequeDetailPage::kConfirmButtonKey);
    ASSERT_TRUE(driveUntil(
        [&] { return detail->cheque()->status == ChequeStatus::deposited && !detail->isBusy(); }));

    click(ChequeDetailPage::actionKey(ChequeAction::clear));
    const std::vector<TreasuryAccount> accounts =
        syncAwait(program().read(treasuryAccountRepositoryProvider)->listTreasuryAccounts());
    const auto bank = std::find_if(accounts.begin(), accounts.end(), [](const TreasuryAccount& a) {
        return a.type == TreasuryAccountType::bank && a.isActive;
    });
    ASSERT_NE(bank, accounts.end());
    click(ChequeActionDialog::treasuryOptionKey(bank->id));
    click(ChequeActionDialog::kSubmitKey);
    ASSERT_TRUE(driveUntil(
        [&] { return detail->cheque()->status == ChequeStatus::cleared && !detail->isBusy(); }));
    EXPECT_NE(visible(ChequeDetailPage::kNoActionsKey), nullptr);

    // Opened again, the cleared cheque still says how far its due date is, in the muted ink.
    detail = openDetail(id);
    ASSERT_NE(detail, nullptr);
    auto* dueIn = visible<QLabel>(ChequeDetailPage::kRelativeDueKey);
    ASSERT_NE(dueIn, nullptr);
    EXPECT_EQ(dueIn->text(), QStringLiteral("2 روز دیگر")) << "due two days after it was made";
    dueIn->ensurePolished();
    EXPECT_EQ(dueIn->palette().color(QPalette::WindowText),
              currentOrvaneTheme().scheme.onSurfaceVariant);

    // The party owes what the cheque paid of its invoices less.
    EXPECT_EQ(partyOf(partyId).outstandingBalance.value_or(0), balanceBefore - rials);
}

// The counter account comes with the chart and the invoices with the party, both after the rest
// of the form was made: Tab still reaches them in the order the form is read.
TEST_F(ChequeFlowTest, TabRunsThroughTheFormInTheOrderItIsRead)
{
    const auto customer = customerWithOpenSales();
    ASSERT_TRUE(customer);
    runDetached(router().push(routes::kChequeNew));
    awaitLocation(routes::kChequeNew);
    click(ChequeFormPage::kPartySearchKey);
    clickRow(PartyPickerSheet::itemKey(customer->first));
    ASSERT_TRUE(driveUntil([&] {
        return !modalOpen() && std::holds_alternative<ChartOfAccountsLoaded>(
                                   program().read(chartOfAccountsControllerProvider));
    }));
    ASSERT_NE(visible<QWidget>(ChequeInvoicePicker::kTileKey), nullptr);
    processEvents(5);
    m_root->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_root.get()));

    struct Case
    {
        QString from;
        QString reaches;
    };
    for (const Case& c : {Case{ChequeFormPage::kAmountKey, ChequeFormPage::kAccountKey},
                          Case{ChequeFormPage::kAccountKey, ChequeInvoicePicker::kTileKey}}) {
        SCOPED_TRACE(c.from.toStdString());
        auto* from = visible<QWidget>(c.from);
        ASSERT_NE(from, nullptr);
        from->setFocus(Qt::TabFocusReason);
        processEvents();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        processEvents();
        auto* expected = visible<QWidget>(c.reaches);
        ASSERT_NE(expected, nullptr);
        QWidget* now = QApplication::focusWidget();
        EXPECT_TRUE(now && (now == expected || expected->isAncestorOf(now)))
            << "the focus is on " << (now ? now->objectName().toStdString() : "nothing");
    }
}

TEST_F(ChequeFlowTest, TheFormOpenedFromThePaletteIsLeftForTheChequeList)
{
    const std::vector<std::pair<const char*, std::function<void()>>> ways = {
        {"Esc", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
        {"Alt+Left",
         [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::AltModifier); }},
        {"the mouse's back button",
         [this] {
             QWidget* page = router().currentPage();
             QTest::mouseClick(page, Qt::BackButton, {}, page->rect().center());
         }},
    };
    for (const auto& [name, leave] : ways) {
        SCOPED_TRACE(name);
        openFormFromThePalette();
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        leave();
        awaitLocation(routes::kCheques);
        EXPECT_EQ(router().stack(), QStringList{routes::kCheques});
    }
}

TEST_F(ChequeFlowTest, AChequeSavedOnTheFormOpenedFromThePaletteLandsOnTheList)
{
    const auto customer = customerWithOpenSales();
    ASSERT_TRUE(customer);
    openFormFromThePalette();
    auto* form = qobject_cast<ChequeFormPage*>(router().currentPage());
    ASSERT_NE(form, nullptr);
    click(ChequeFormPage::kPartySearchKey);
    clickRow(PartyPickerSheet::itemKey(customer->first));
    ASSERT_TRUE(driveUntil([&] { return form->party().has_value() && !modalOpen(); }));
    type(ChequeFormPage::kNumberKey, QStringLiteral("551203"));
    type(ChequeFormPage::kBankKey, QStringLiteral("ملت"));
    form->setDueDate(QDate::currentDate().addDays(20).startOfDay());
    type(ChequeFormPage::kAmountKey, QStringLiteral("1500000"));
    chooseLedgerAccount(ChequeFormPage::kAccountKey, postableAccount().id);
    ASSERT_TRUE(driveUntil([&] { return !modalOpen(); }));

    click(ChequeFormPage::kSubmitKey);
    awaitLocation(routes::kCheques);
    EXPECT_EQ(router().stack(), QStringList{routes::kCheques});
    // The list behind its permission gate, and no form left anywhere.
    EXPECT_NE(router().currentPage()->findChild<ChequeListPage*>(), nullptr);
    EXPECT_TRUE(driveUntil([&] { return m_root->findChildren<ChequeFormPage*>().isEmpty(); }));
}

// The new cheque form's card stands at the record form's width in the middle of the page beside
// the sidebar, at a desk width as on a wide screen.
TEST_F(ChequeFlowTest, TheNewChequeFormsCardIsCentredAtTheFormsWidth)
{
    for (const int width : {1200, 1201, 1920, 1199}) {
        SCOPED_TRACE(width);
        runDetached(router().push(routes::kChequeNew));
        awaitLocation(routes::kChequeNew);
        m_root->resize(width, 800);
        processEvents(5);
        auto* scroll = visible<QScrollArea>(ChequeFormPage::kListKey);
        auto* card = visible<QWidget>(ChequeFormPage::kCardKey);
        ASSERT_NE(scroll, nullptr);
        ASSERT_NE(card, nullptr);
        const QWidget* viewport = scroll->viewport();
        const QRect shown(card->mapTo(viewport, QPoint(0, 0)), card->size());
        EXPECT_EQ(shown.width(), std::min(720, viewport->width() - 2 * 16));
        EXPECT_LE(std::abs(shown.left() - (viewport->width() - shown.right() - 1)), 1)
            << "the card stands at " << shown.left() << ".." << shown.right() << " of "
            << viewport->width();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        awaitLocation(routes::kHome);
    }
}

// The new cheque form's photo and invoice sections keep every text and button a card's padding
// off their card's rim, on a narrow, a desk and a wide window.
TEST_F(ChequeFlowTest, ThePhotoAndInvoiceSectionsKeepTheirTextOffTheCardsRim)
{
    const auto customer = customerWithOpenSales();
    ASSERT_TRUE(customer);
    runDetached(router().push(routes::kChequeNew));
    awaitLocation(routes::kChequeNew);
    click(ChequeFormPage::kPartySearchKey);
    clickRow(PartyPickerSheet::itemKey(customer->first));
    ASSERT_TRUE(driveUntil([&] { return !modalOpen(); }));
    click(ChequeInvoicePicker::kTileKey);
    ASSERT_TRUE(driveUntil([&] {
        return bool(testing::shownRow(ChequeInvoicePicker::invoiceKey(customer->second[0].id)));
    }));
    for (const int width : {500, 1280, 1920}) {
        SCOPED_TRACE(width);
        m_root->resize(width, 900);
        processEvents(5);
        for (const QString& inside : {ChequeFormPage::kGalleryKey, ChequeInvoicePicker::kTileKey}) {
            SCOPED_TRACE(inside.toStdString());
            QWidget* card = visible<QWidget>(inside);
            while (card && !qobject_cast<SoftCard*>(card))
                card = card->parentWidget();
            ASSERT_NE(card, nullptr);
            const QRect room =
                card->rect().adjusted(SoftCard::kDefaultPadding, SoftCard::kDefaultPadding,
                                      -SoftCard::kDefaultPadding, -SoftCard::kDefaultPadding);
            int seen = 0;
            for (QWidget* part : card->findChildren<QWidget*>()) {
                if (!part->isVisible() ||
                    !(qobject_cast<QLabel*>(part) || qobject_cast<QAbstractButton*>(part) ||
                      qobject_cast<PagedListView*>(part)))
                    continue;
                const QRect at(part->mapTo(card, QPoint(0, 0)), part->size());
                EXPECT_TRUE(room.contains(at))
                    << part->objectName().toStdString() << " at " << at.left() << "," << at.top()
                    << " " << at.width() << "x" << at.height() << " in a card of " << card->width()
                    << "x" << card->height();
                ++seen;
            }
            EXPECT_GT(seen, 1);
        }
    }
}

// The detail page opens on its main action; Enter asks, and the answer leaves the focus where a
// keyboard goes on from: on the next main action once the page is remade for the new status, or
// back on the action when the question is left.
TEST_F(ChequeFlowTest, AnActionAnsweredFromTheKeyboardLeavesTheFocusOnWhatComesNext)
{
    const auto customer = customerWithOpenSales();
    ASSERT_TRUE(customer);
    struct Case
    {
        const char* name;
        Qt::Key answer;
        ChequeStatus status;
        ChequeAction focused;
    };
    for (const Case& c :
         {Case{"deposited", Qt::Key_Return, ChequeStatus::deposited, ChequeAction::clear},
          Case{"left", Qt::Key_Escape, ChequeStatus::inHand, ChequeAction::deposit}}) {
        SCOPED_TRACE(c.name);
        const Cheque cheque = registeredCheque(customer->first);
        ChequeDetailPage* detail = openDetail(cheque.id);
        ASSERT_NE(detail, nullptr);
        activate();
        const QString deposit = ChequeDetailPage::actionKey(ChequeAction::deposit);
        ASSERT_TRUE(driveUntil([&] {
            return QApplication::focusWidget() &&
                   QApplication::focusWidget()->objectName() == deposit;
        })) << "the page opens with no focus on its main action";

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_TRUE(driveUntil([] { return modalOpen(); }));
        // The question's own focus: the offscreen platform makes no window active by itself.
        QWidget* answer = modal()->focusWidget();
        ASSERT_NE(answer, nullptr);
        QTest::keyClick(answer, c.answer);
        ASSERT_TRUE(driveUntil([] { return !modalOpen(); }));
        activate();
        ASSERT_TRUE(driveUntil([&] {
            return detail->cheque() && detail->cheque()->status == c.status && !detail->isBusy();
        }));
        const QString expected = ChequeDetailPage::actionKey(c.focused);
        EXPECT_TRUE(driveUntil([&] {
            return QApplication::focusWidget() &&
                   QApplication::focusWidget()->objectName() == expected;
        })) << "the focus is on "
            << (QApplication::focusWidget()
                    ? QApplication::focusWidget()->objectName().toStdString()
                    : "nothing");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        awaitLocation(routes::kHome);
    }
}

// With more than one account to clear into and none chosen, the clear dialog opens on the
// accounts rather than on «وصول», which could only say that one is missing: Enter there chooses
// the account, and the next Enter clears the cheque.
TEST_F(ChequeFlowTest, TheClearDialogOpensOnItsAccountsAndClearsOnceOneIsChosen)
{
    const auto customer = customerWithOpenSales();
    ASSERT_TRUE(customer);
    const Cheque cheque = registeredCheque(customer->first);
    ChequeDetailPage* detail = openDetail(cheque.id);
    ASSERT_NE(detail, nullptr);
    click(ChequeDetailPage::actionKey(ChequeAction::deposit));
    click(ChequeDetailPage::kConfirmButtonKey);
    ASSERT_TRUE(driveUntil([&] {
        return detail->cheque() && detail->cheque()->status == ChequeStatus::deposited &&
               !detail->isBusy();
    }));
    activate();
    auto* clear = visible<QAbstractButton>(ChequeDetailPage::actionKey(ChequeAction::clear));
    ASSERT_NE(clear, nullptr);
    clear->setFocus(Qt::TabFocusReason);
    QTest::keyClick(clear, Qt::Key_Return);
    auto* dialog = inModal<ChequeActionDialog>(ChequeActionDialog::kKey);
    ASSERT_NE(dialog, nullptr);
    ASSERT_FALSE(dialog->selectedTreasuryAccountId()) << "one account only is chosen for the user";
    QWidget* focus = modal()->focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(
        focus->objectName().startsWith(QStringLiteral("cheque-detail-treasury-account-option-")))
        << "opened with the focus on " << focus->objectName().toStdString();
    QTest::keyClick(focus, Qt::Key_Return);
    EXPECT_TRUE(dialog->selectedTreasuryAccountId()) << "Enter chose no account";
    QWidget* action = modal()->focusWidget();
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->objectName(), ChequeActionDialog::kSubmitKey);
    QTest::keyClick(action, Qt::Key_Return);
    EXPECT_TRUE(driveUntil([&] {
        return detail->cheque() && detail->cheque()->status == ChequeStatus::cleared &&
               !detail->isBusy();
    }));
}

TEST_F(ChequeFlowTest, AReceivedChequeIsSpentAgainstALedgerAccount)
{
    const auto customer = customerWithOpenSales();
    ASSERT_TRUE(customer);
    const Cheque cheque = registeredCheque(customer->first);
    ChequeDetailPage* detail = openDetail(cheque.id);
    ASSERT_NE(detail, nullptr);

    click(ChequeDetailPage::actionKey(ChequeAction::transfer));
    // Submitting without the account says so and stays open.
    click(ChequeActionDialog::kSubmitKey);
    auto* error = inModal<QLabel>(ChequeActionDialog::kErrorKey);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->text(), ChequeActionDialog::kContraRequired);
    chooseLedgerAccount(ChequeActionDialog::kContraKey, postableAccount().id);
    click(ChequeActionDialog::kSubmitKey);
    ASSERT_TRUE(driveUntil([&] {
        return detail->cheque()->status == ChequeStatus::transferred && !detail->isBusy();
    }));
    EXPECT_EQ(syncAwait(readCheque(program(), cheque.id)).status, ChequeStatus::transferred);
}

// The message of a moved cheque comes up while the page draws its actions again for the new
// status: it stands above them for its four seconds, whatever they became.
TEST_F(ChequeFlowTest, TheMessageOfAnActionStandsAboveTheActionsDrawnAfterIt)
{
    const auto customer = customerWithOpenSales();
    ASSERT_TRUE(customer);
    const Cheque cheque = registeredCheque(customer->first);
    ChequeDetailPage* detail = openDetail(cheque.id);
    ASSERT_NE(detail, nullptr);
    click(ChequeDetailPage::actionKey(ChequeAction::deposit));
    click(ChequeDetailPage::kConfirmButtonKey);
    ASSERT_TRUE(driveUntil(
        [&] { return detail->cheque()->status == ChequeStatus::deposited && !detail->isBusy(); }));
    ASSERT_TRUE(awaitSnack([&] { return snackText().contains(QStringLiteral("تغییر کرد")); }));
    processEvents(5);
    std::vector<QWidget*> actions;
    for (QPushButton* button : detail->findChildren<QPushButton*>())
        if (button->isVisible() &&
            button->objectName().startsWith(QStringLiteral("cheque-detail-action-")))
            actions.push_back(button);
    ASSERT_FALSE(actions.empty());
    for (QWidget* covered : testing::underTheSnackBar(snackBars(), actions))
        ADD_FAILURE() << qobject_cast<QPushButton*>(covered)->text().toStdString()
                      << " is under the message";
}

TEST_F(ChequeFlowTest, AChequeInHandIsCorrected)
{
    const auto customer = customerWithOpenSales();
    ASSERT_TRUE(customer);
    const Cheque cheque = registeredCheque(customer->first);
    ChequeDetailPage* detail = openDetail(cheque.id);
    ASSERT_NE(detail, nullptr);

    click(ChequeDetailPage::kEditKey);
    awaitLocation(routes::withId(routes::kChequeEdit, cheque.id));
    auto* bank = visible<QLineEdit>(ChequeEditPage::kBankKey);
    ASSERT_NE(bank, nullptr);
    bank->selectAll();
    type(ChequeEditPage::kBankKey, QStringLiteral("پاسارگاد"));
    type(ChequeEditPage::kSayadKey, QStringLiteral("۹۸۷۶۵۴۳۲۱۰۹۸۷۶۵۴"));
    click(ChequeEditPage::kSubmitKey);

    // Saved, back on the detail page, which reads the cheque again.
    awaitLocation(routes::withId(routes::kCheque, cheque.id));
    ASSERT_TRUE(driveUntil([&] {
        return detail->cheque() && detail->cheque()->bankName == QStringLiteral("پاسارگاد");
    }));
    EXPECT_EQ(detail->cheque()->sayadId, QStringLiteral("9876543210987654"));
    EXPECT_EQ(detail->cheque()->amount, cheque.amount);
}

} // namespace
} // namespace orvane
