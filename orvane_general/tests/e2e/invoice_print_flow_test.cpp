// The print page from the program's root against the stand-in server: an invoice's detail opens
// it, every paper size previews, the system print dialog and the save dialog (answered here)
// take the document, a network receipt printer receives exactly the raster job of the rendered
// pages once its address is confirmed, and the share sheet creates, copies and revokes a link.
// In a window 500 wide the preview shows its pages at every size.

#include "features/invoicing/invoice_detail_page.h"
#include "features/printing/invoice_print_actions.h"
#include "features/printing/invoice_print_file.h"
#include "features/printing/invoice_print_page.h"
#include "features/printing/invoice_share_sheet.h"
#include "features/printing/pdf_preview.h"
#include "features/printing/print_dialogs.h"
#include "features/printing/print_module.h"
#include "invoicing/invoice_print_controller.h"
#include "invoicing/invoice_repository.h"
#include "invoicing/invoice_share_repository.h"
#include "invoicing/invoicing_providers.h"
#include "links/links_providers.h"
#include "pos_terminal/pos_terminal_providers.h"
#include "support/fake_smart_pos_channel.h"
#include "support/program_fixture.h"
#include "support/test_thermal_printer.h"
#include "widgets/error_state_view.h"
#include "widgets/focus_ring.h"

#include "platform/ui/snack_bar_host.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPdfDocument>
#include <QPrinter>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace orvane {
namespace {

using PrintPage = InvoicePrintPage;

struct DesktopRecord
{
    // Receives printed.pdf and saved.pdf. QTemporaryDir deletes the folder with its files when the
    // record is destroyed, so a test has to read them before then.
    QTemporaryDir folder;
    // Counts calls of the recorded print question. It stays 0 when the system's own dialog is
    // asked for, as that callback is then replaced.
    int printDialogs = 0;
    QStringList copied;
    QStringList opened;
};

// Builds the provider overrides the program starts with. The desktop begins as the real one and
// has just its launcher and print question replaced, so the rest of it, such as the save dialog,
// stays what a user gets. One launcher serves both the provider and the print actions, so a copied
// text lands in the same record by either way.
std::vector<Override>
recordingDesktop(const std::shared_ptr<DesktopRecord>& record,
                 std::shared_ptr<testing::FakeSmartPosChannel> terminal = nullptr,
                 bool systemPrintDialog = false)
{
    // Notes the link and returns true without opening a browser.
    const LinkOpener opener([record](const QString& link, bool) {
        record->opened << link;
        return true;
    });
    PortalShareLauncher launcher(opener, [record](const QString& text) { record->copied << text; });
    InvoicePrintActions::Desktop desktop = InvoicePrintActions::systemDesktop();
    desktop.launcher = launcher;
    // The system dialog answered as a user who prints to a file.
    desktop.askPrinter = [record](QWidget*, QPrinter& printer) -> QCoro::Task<bool> {
        ++record->printDialogs;
        // Writing to a PDF needs no installed printer, and leaves a file whose pages pagesOf can
        // count.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(record->folder.filePath(QStringLiteral("printed.pdf")));
        // True is the answer of a user who accepted. The system dialog gives false when it is
        // rejected, as TheSystemPrintDialogReadsWholeAndFitsTheWindow checks.
        co_return true;
    };
    // Taken from a fresh system desktop, because the copy above has already had its own print
    // question overwritten.
    if (systemPrintDialog)
        desktop.askPrinter = InvoicePrintActions::systemDesktop().askPrinter;
    std::vector<Override> overrides{portalShareLauncherProvider.overrideWithValue(launcher)};
    // On a terminal two overrides go together: the actions get the channel to print through, and
    // the provider says that terminal mode is on. With one of them alone the page and its actions
    // would disagree about where the program runs.
    if (terminal) {
        overrides.push_back(invoicePrintActionsProvider.overrideWithValue(
            InvoicePrintActions(ThermalPrinterClient(), desktop, terminal)));
        overrides.push_back(posTerminalActiveProvider.overrideWithValue(true));
    } else {
        overrides.push_back(invoicePrintActionsProvider.overrideWithValue(
            InvoicePrintActions(ThermalPrinterClient(), desktop)));
    }
    return overrides;
}

// Gives -1 for a file that is absent or cannot be read as a PDF, so a check for at least one page
// fails on it just as it does on an empty document.
int pagesOf(const QString& path)
{
    QPdfDocument document;
    document.load(path);
    return document.status() == QPdfDocument::Status::Ready ? document.pageCount() : -1;
}

// Starts the program with the recording desktop and holds the steps the print tests share:
// reaching the page, waiting for a preview, answering the save dialog. The derived fixtures change
// the window's size, the print dialog or the terminal through the constructor's arguments and keep
// these steps.
class InvoicePrintFlowTest : public testing::ProgramFixture
{
protected:
    InvoicePrintFlowTest() : InvoicePrintFlowTest(std::make_shared<DesktopRecord>()) {}
    // The base class is built before the members, whatever the order written, so recordingDesktop
    // still sees a filled `record`, and the move into m_record comes after it. Moving it in the
    // argument to the base instead would leave m_record null.
    explicit InvoicePrintFlowTest(std::shared_ptr<DesktopRecord> record,
                                  std::shared_ptr<testing::FakeSmartPosChannel> terminal = nullptr,
                                  QSize window = QSize(1280, 800), bool systemPrintDialog = false)
        : ProgramFixture(recordingDesktop(record, terminal, systemPrintDialog), window),
          m_record(std::move(record))
    {
    }

    // The window manager's part: the offscreen platform gives no window the focus back after a
    // dialog.
    static void activate(QWidget* window)
    {
        // Qt reports a focus widget just for the active window, so a focus check needs this first.
        // A failed ASSERT here leaves this helper, not the test that called it.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        testing::processEvents(5);
    }

    // Runs before each test of the derived fixtures too, so all of them start signed in as the
    // owner of the demo market.
    void SetUp() override
    {
        signInTo(QString::fromUtf8(standin::kDemoMarket),
                 QString::fromUtf8(standin::kMarketOwnerMobile),
                 QString::fromUtf8(standin::kMarketOwnerPassword));
    }

    // An issued sales invoice of the demo business, opened from its detail.
    Invoice openFromDetail()
    {
        InvoiceListQuery query;
        // Asks for invoices of any type in a single call, so the one wanted must be in the page
        // that comes back. The loop below keeps the first that fits and leaves out drafts,
        // cancelled ones and those with no number.
        query.anyType = true;
        const std::vector<Invoice> listed =
            testing::syncAwait(program().read(invoiceRepositoryProvider)->listInvoices(query)).data;
        std::optional<Invoice> chosen;
        for (const Invoice& invoice : listed)
            if (!chosen && invoice.type == InvoiceType::sales && invoice.number &&
                invoice.status != InvoiceStatus::cancelled &&
                invoice.status != InvoiceStatus::draft)
                chosen = invoice;
        EXPECT_TRUE(chosen) << "the demo business has an issued sales invoice";
        const QString detail = QStringLiteral("/invoices/%1").arg(chosen->id);
        router().go(detail);
        awaitLocation(detail);
        // Goes through the detail page's own button instead of straight to the address, so the way
        // into the print page is tested as well.
        click(QStringLiteral("invoice-detail-pdf-button"));
        awaitLocation(detail + QStringLiteral("/print"));
        return *chosen;
    }

    // Looked up anew at each call, because navigation can put another page in place. It can be
    // null while no print page is visible, which previewReady allows for.
    PrintPage* page() { return visible<PrintPage>(PrintPage::kKey); }
    // Waits until the page shows the finished document of `size`.
    bool previewReady(InvoicePaperSize size)
    {
        // The size has to match as well as the state being ready: just after a chip is clicked the
        // former document may still be the ready one, and an A5 preview must not pass for A4. The
        // preview must also hold at least one page no wider than its limit.
        return testing::driveUntil([&] {
            PrintPage* shown = page();
            if (!shown)
                return false;
            const InvoicePrintPageState& state = shown->controller().state();
            auto* preview = shown->findChild<PdfPreview*>(PdfPreview::kKey);
            return state.paperSize == size && state.ready() && preview && preview->isVisible() &&
                   preview->pageCount() > 0 && preview->pageWidth() <= PdfPreview::kMaxPageWidth;
        });
    }

    // Answers the save dialog with a path in the test's folder.
    QString answerSaveDialog()
    {
        // Returns the path that was typed, or an empty string when no dialog came, which the
        // caller checks. The dialog opens some time after the click, so the top-level windows are
        // searched again on each pass until it is visible. m_fileBase must be set before this is
        // called.
        QFileDialog* dialog = nullptr;
        testing::driveUntil([&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* found = qobject_cast<QFileDialog*>(top))
                    if (found->isVisible() &&
                        found->objectName() == QStringLiteral("save-file-dialog"))
                        dialog = found;
            return dialog != nullptr;
        });
        if (!dialog)
            return {};
        const QString path = m_record->folder.filePath(QStringLiteral("saved.pdf"));
        // Compares the last part of the proposed path alone, as the folder depends on the machine:
        // "/home/u/abc.pdf" gives "abc.pdf", to match a base of "abc". With nothing selected,
        // value(0) is an empty string and the check fails without reading past the list.
        EXPECT_EQ(dialog->selectedFiles().value(0).section(QLatin1Char('/'), -1),
                  QStringLiteral("%1.pdf").arg(m_fileBase))
            << "the dialog proposes the invoice's file name";
        // Typed as a user would, a whole path into the name field.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // The name belongs to the text field inside Qt's own file dialog. A native dialog has no
        // such child, and then the answer is empty, as it is when no dialog came.
        if (!name)
            return {};
        name->setText(path);
        // Called by name because QFileDialog declares accept as protected.
        QMetaObject::invokeMethod(dialog, "accept");
        return path;
    }

    // The same record the callbacks write to, which is how a test sees what the program printed,
    // copied and opened.
    std::shared_ptr<DesktopRecord> m_record;
    // The file name, without its ending, that answerSaveDialog expects to be proposed. The test
    // sets it from the invoice before it saves.
    QString m_fileBase;
};

// One long run whose parts lean on one another: the printer address sent to successfully in the
// receipt part is what the dialog must propose in the refusal part, and the count of jobs at the
// end covers both.
TEST_F(InvoicePrintFlowTest, EverySizePrintsSavesAndGoesToTheReceiptPrinter)
{
    const Invoice invoice = openFromDetail();
    ASSERT_NE(page(), nullptr);
    m_fileBase = invoicePrintFileBase(invoice);
    // The profile's size first, then each chip.
    for (InvoicePaperSize size :
         {InvoicePaperSize::a5, InvoicePaperSize::a4, InvoicePaperSize::thermal80}) {
        click(PrintPage::sizeKey(size));
        ASSERT_TRUE(previewReady(size)) << toWire(size).toStdString();
    }

    // A4 through the system dialog: one dialog for a double click, the document's pages printed.
    click(PrintPage::sizeKey(InvoicePaperSize::a4));
    // The loop above ended on the receipt, so A4 is chosen again, and printing waits for its
    // document.
    ASSERT_TRUE(previewReady(InvoicePaperSize::a4));
    auto* print = visible<QAbstractButton>(PrintPage::kPrintKey);
    ASSERT_NE(print, nullptr);
    // The two clicks follow each other with no events handled between them, like an impatient
    // user. QAbstractButton::click does nothing on a disabled button, so the second is lost if the
    // first has disabled it at once.
    print->click();
    print->click();
    // The file can appear before it is fully written. The button being enabled again marks the end
    // of the action, so both are awaited before the pages are counted.
    ASSERT_TRUE(testing::driveUntil([&] {
        return QFile::exists(m_record->folder.filePath(QStringLiteral("printed.pdf"))) &&
               print->isEnabled();
    }));
    EXPECT_EQ(m_record->printDialogs, 1);
    EXPECT_GE(pagesOf(m_record->folder.filePath(QStringLiteral("printed.pdf"))), 1);

    // Saved under the name the dialog was given, byte for byte.
    click(PrintPage::kSaveKey);
    const QString saved = answerSaveDialog();
    ASSERT_FALSE(saved.isEmpty());
    ASSERT_TRUE(testing::driveUntil([&] { return QFile::exists(saved); }));
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The page still shows A4, so its state holds the very document that was saved.
    EXPECT_EQ(file.readAll(), *page()->controller().state().pdf);

    // The receipt: the address is asked, remembered trimmed, and the job sent once.
    click(PrintPage::sizeKey(InvoicePaperSize::thermal80));
    ASSERT_TRUE(previewReady(InvoicePaperSize::thermal80));
    // Made before the dialog is answered, since its address is what gets typed in.
    testing::TestThermalPrinter printer;
    click(PrintPage::kThermalKey);
    ASSERT_NE(inModal(kPrinterAddressDialog.dialog), nullptr);
    auto* field = inModal<QLineEdit>(kPrinterAddressDialog.field);
    ASSERT_NE(field, nullptr);
    field->setText(QStringLiteral("bad address"));
    QTest::mouseClick(inModal<QAbstractButton>(kPrinterAddressDialog.send), Qt::LeftButton);
    // The dialog staying open is also why `field` can be used again on the next line.
    EXPECT_TRUE(modalOpen()) << "an invalid address keeps the dialog open";
    field->setText(QStringLiteral("  ") + printer.address() + QStringLiteral(" "));
    QTest::mouseClick(inModal<QAbstractButton>(kPrinterAddressDialog.send), Qt::LeftButton);
    ASSERT_TRUE(printer.waitForJobs(1));
    // The expected job is worked out here from the document the page holds, by the same two steps:
    // its pages turned into a raster at the thermal resolution, then wrapped as a job. The check
    // is thus that the printer got those bytes whole and unchanged, not how the receipt looks.
    const QByteArray expected =
        thermalPrintJob(rasterisePdf(*page()->controller().state().pdf, kThermalDpi));
    EXPECT_EQ(printer.jobs().front(), expected);
    EXPECT_EQ(program().read(sharedPreferencesProvider)->getText(PrintPage::kThermalAddressKey),
              printer.address());
    EXPECT_EQ(invoice.id, page()->controller().invoiceId());
    EXPECT_TRUE(snackShows(PrintPage::kThermalSentText));

    // A printer that refuses: its own message, and the new address is remembered all the same.
    const QString refusing = QStringLiteral("127.0.0.1:%1").arg(testing::refusingPrinterPort());
    click(PrintPage::kThermalKey);
    auto* again = inModal<QLineEdit>(kPrinterAddressDialog.field);
    ASSERT_NE(again, nullptr);
    // Filled in beforehand with the remembered address, which has lost the two spaces before it
    // and the one after it that were typed above.
    EXPECT_EQ(again->text(), printer.address());
    again->setText(refusing);
    QTest::mouseClick(inModal<QAbstractButton>(kPrinterAddressDialog.send), Qt::LeftButton);
    EXPECT_TRUE(snackShows(kThermalPrinterUnreachable));
    EXPECT_EQ(program().read(sharedPreferencesProvider)->getText(PrintPage::kThermalAddressKey),
              refusing);
    // Still the one job from before: neither the invalid address nor the refused attempt sent this
    // printer anything more.
    EXPECT_EQ(printer.jobs().size(), 1);
}

// The system's print dialog as the print page opens it, translated into Persian: no shortcut
// letter is underlined in its right-to-left texts (an underline splits a Persian word into
// unjoined letters); the output file's long path shows whole; and with its settings shown it
// still stands inside the window.
TEST_F(InvoicePrintFlowTest, TheSystemPrintDialogReadsWholeAndFitsTheWindow)
{
    openFromDetail();
    ASSERT_NE(page(), nullptr);
    const PrintModule* module = printModule();
    ASSERT_NE(module, nullptr);
    const QPageLayout layout(QPageSize(QPageSize::A5), QPageLayout::Portrait, QMarginsF());
    // The printer goes back to the module that made it, through the deleter held in the pointer.
    // It is declared before `asking`, so it outlives the waiting question, which was given a
    // reference to it.
    const std::unique_ptr<QPrinter, void (*)(QPrinter*)> printer(
        module->makePrinter(QStringLiteral("فاکتور فروش شماره ۱۰۰۵ سوپرمارکت برادران رضایی"),
                            layout),
        module->deletePrinter);
    // A long name on purpose, to make the path wide enough to be cut in a field that does not grow
    // for it.
    printer->setOutputFileName(m_record->folder.filePath(
        QStringLiteral("فاکتور فروش شماره ۱۰۰۵ سوپرمارکت برادران رضایی.pdf")));
    // Right to left, as the program runs (its start sets the direction for the whole program).
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    // Used just for its deleter, which a shared pointer runs even when it holds null. The
    // direction is put back however the test ends, also when an ASSERT returns early, so that
    // later tests in the same process do not run right to left.
    const std::shared_ptr<void> leftToRightAgain(
        nullptr, [](void*) { QGuiApplication::setLayoutDirection(Qt::LeftToRight); });
    // The task is kept and not awaited yet, because it ends when the dialog closes and the dialog
    // has to be examined while open. It is awaited at the end, after the rejection.
    auto asking = InvoicePrintActions::systemDesktop().askPrinter(page(), *printer);
    QDialog* dialog = nullptr;
    ASSERT_TRUE(testing::driveUntil([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->objectName() == QStringLiteral("invoice-print-dialog"))
                dialog = qobject_cast<QDialog*>(top);
        return dialog != nullptr;
    }));
    processEvents(3);

    ASSERT_TRUE(dialog->isRightToLeft());
    // Counts right-to-left parts whose style asks for the underline; a left-to-right part, such as
    // one for a Latin path, is not held to this.
    int underlined = 0;
    for (QWidget* part : dialog->findChildren<QWidget*>())
        if (part->isRightToLeft() &&
            part->style()->styleHint(QStyle::SH_UnderlineShortcut, nullptr, part) != 0)
            ++underlined;
    EXPECT_EQ(underlined, 0) << "parts with their shortcut letters underlined";

    QLineEdit* path = nullptr;
    for (QLineEdit* field : dialog->findChildren<QLineEdit*>())
        if (field->isVisible() && field->text() == printer->outputFileName())
            path = field;
    ASSERT_NE(path, nullptr) << "no field shows the output file";
    // The text's width in the field's own font. A field narrower than this would scroll and show
    // just a piece of the path.
    EXPECT_GE(path->width(), path->fontMetrics().horizontalAdvance(path->text()))
        << "the path is cut";

    // Found by its role and not by its text, which is translated.
    QAbstractButton* options = nullptr;
    for (QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>())
        for (QAbstractButton* button : box->buttons())
            if (box->buttonRole(button) == QDialogButtonBox::ResetRole)
                options = button;
    ASSERT_NE(options, nullptr) << "no button shows the settings";
    // In screen coordinates, because the geometry of a top-level dialog is given in them too.
    const QRect window(m_root->mapToGlobal(QPoint(0, 0)), m_root->size());
    for (int shown = 0; shown < 2; ++shown) {
        SCOPED_TRACE(shown ? "with its settings" : "as it opens");
        if (shown) {
            options->click();
            processEvents(5);
        }
        // Touching the edge still counts as inside. In a window 800 high, a dialog that starts 100
        // below the top may be 700 high but not 701.
        EXPECT_TRUE(window.contains(dialog->geometry()))
            << dialog->geometry().y() << "+" << dialog->height() << " in " << window.y() << "+"
            << window.height();
        // A button below its minimum hint would cut its text. This is checked in both passes, as
        // showing the settings lays the dialog out again.
        for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
            if (button->isVisible())
                EXPECT_GE(button->width(), button->minimumSizeHint().width())
                    << button->text().toStdString();
    }
    // Rejecting lets the waiting question finish, and its answer must be false, so that nothing is
    // printed. Awaiting it here also ends it while the page and the printer still exist.
    dialog->reject();
    EXPECT_FALSE(testing::syncAwait(std::move(asking)));
}

TEST_F(InvoicePrintFlowTest, AShareLinkIsCreatedCopiedAndRevoked)
{
    const Invoice invoice = openFromDetail();
    ASSERT_TRUE(
        testing::driveUntil([&] { return page() && page()->controller().state().ready(); }));
    click(PrintPage::kLinkKey);
    ASSERT_NE(inModal(InvoiceShareSheet::kEmptyKey), nullptr);
    // The empty state is in the sheet from the start but may be hidden at first, so being found is
    // not enough and its showing is awaited.
    ASSERT_TRUE(testing::driveUntil([] {
        auto* empty = inModal(InvoiceShareSheet::kEmptyKey);
        return empty && empty->isVisible();
    }));
    // Its one action keeps its text's width at the sheet's start, not a pill across the sheet.
    auto* create = inModal<QAbstractButton>(InvoiceShareSheet::kCreateKey);
    ASSERT_NE(create, nullptr);
    auto* sheet = inModal(InvoiceShareSheet::kKey);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(create->width(), create->sizeHint().width());
    EXPECT_LT(create->width(), sheet->width() / 2);

    QTest::mouseClick(inModal<QAbstractButton>(InvoiceShareSheet::kCreateKey), Qt::LeftButton);
    // Asks the repository anew at each call, so the checks rest on the links it lists and not on
    // what the sheet happens to show.
    const auto shares = [&] {
        return testing::syncAwait(
            program().read(invoiceShareRepositoryProvider)->listShares(invoice.id));
    };
    ASSERT_TRUE(testing::driveUntil([&] { return shares().size() == 1; }));
    const InvoiceShare share = shares().front();
    ASSERT_NE(inModal(QStringLiteral("invoice-share-tile-") + share.id), nullptr);

    QTest::mouseClick(inModal<QAbstractButton>(QStringLiteral("invoice-share-copy-") + share.id),
                      Qt::LeftButton);
    // Compares the whole list, so a second copy or another text would fail as well as a wrong
    // address.
    EXPECT_EQ(m_record->copied, QStringList{share.url});

    // Revoking cannot be undone: Enter in its question presses «انصراف» and the link stays.
    const QString revokeKey = QStringLiteral("invoice-share-revoke-") + share.id;
    QTest::mouseClick(inModal<QAbstractButton>(revokeKey), Qt::LeftButton);
    QWidget* question = inModal(revoke_share_dialog::kKey);
    ASSERT_NE(question, nullptr);
    // Searched from the question's window, since the buttons may lie outside the widget that
    // carries the key.
    QPushButton* enterPresses = nullptr;
    for (QPushButton* button : question->window()->findChildren<QPushButton*>())
        if (button->isDefault())
            enterPresses = button;
    ASSERT_NE(enterPresses, nullptr);
    EXPECT_EQ(enterPresses->text(), QStringLiteral("انصراف"));
    QTest::keyClick(enterPresses, Qt::Key_Return);
    ASSERT_TRUE(testing::driveUntil([&] { return !question->isVisible(); }));
    EXPECT_EQ(shares().size(), 1u);

    QTest::mouseClick(inModal<QAbstractButton>(revokeKey), Qt::LeftButton);
    QTest::mouseClick(inModal<QAbstractButton>(revoke_share_dialog::kConfirmKey), Qt::LeftButton);
    // The sheet must return to its empty state by itself; the repository is asked after that, so
    // both have to agree that the link is gone.
    ASSERT_TRUE(testing::driveUntil([&] {
        auto* empty = inModal(InvoiceShareSheet::kEmptyKey);
        return empty && empty->isVisible();
    }));
    EXPECT_TRUE(shares().empty());
}

// The system's own print dialog, as the program opens it.
class InvoicePrintSystemDialogTest : public InvoicePrintFlowTest
{
protected:
    // The last argument keeps the system's own print dialog in place of the recorded answer. The
    // null terminal and the window size are written out because the arguments before it cannot be
    // skipped.
    InvoicePrintSystemDialogTest()
        : InvoicePrintFlowTest(std::make_shared<DesktopRecord>(), nullptr, QSize(1280, 720), true)
    {
    }
};

// Names the focused widget for a failure message, such as "QPushButton 'abc'", or "nothing" when
// there is none. The inner brackets make a std::string first; without them two plain C strings
// would be added, which does not compile.
std::string focusName()
{
    QWidget* focus = QApplication::focusWidget();
    return focus
               ? focus->metaObject()->className() + (" '" + focus->objectName().toStdString()) + "'"
               : "nothing";
}

// By keyboard alone: the print page opened with Enter opens on «چاپ» with its ring, which opens
// the system's print dialog; closing that gives the focus, ring and all, back to «چاپ», so a
// second Enter prints again rather than opening the share sheet; the share sheet's e-mail sent
// gives it back to «ایمیل», which the sheet remakes meanwhile.
TEST_F(InvoicePrintSystemDialogTest, ClosingADialogGivesTheFocusBackToWhatOpenedIt)
{
    // This first visit goes by mouse and serves to find an invoice. The test then returns to its
    // detail and opens the page again with Enter, since how it was opened matters to the focus and
    // its ring.
    const Invoice invoice = openFromDetail();
    // Again, by keyboard from the invoice.
    const QString detail = QStringLiteral("/invoices/%1").arg(invoice.id);
    router().go(detail);
    awaitLocation(detail);
    activate(m_root.get());
    auto* pdf = visible<QAbstractButton>(QStringLiteral("invoice-detail-pdf-button"));
    ASSERT_NE(pdf, nullptr);
    // The reason a Tab press would give, so the widget is focused as by keyboard.
    pdf->setFocus(Qt::TabFocusReason);
    QTest::keyClick(pdf, Qt::Key_Return);
    awaitLocation(detail + QStringLiteral("/print"));
    auto* print = visible<QPushButton>(PrintPage::kPrintKey);
    ASSERT_NE(print, nullptr);
    EXPECT_TRUE(testing::driveUntil([&] { return QApplication::focusWidget() == print; }))
        << "the page opens with the focus on " << focusName();
    testing::processEvents(3);
    const FocusRing* opening = FocusRing::shown();
    EXPECT_TRUE(opening && opening->target() == print) << "«چاپ» opens with no ring";
    print->setFocus(Qt::TabFocusReason);
    QTest::keyClick(print, Qt::Key_Return);
    QDialog* dialog = nullptr;
    ASSERT_TRUE(testing::driveUntil([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->objectName() == QStringLiteral("invoice-print-dialog"))
                dialog = qobject_cast<QDialog*>(top);
        return dialog != nullptr;
    })) << "no print dialog";
    dialog->reject();
    // The button is enabled again once the print action has ended, and a disabled button cannot
    // hold the focus, so the focus is looked at after this.
    ASSERT_TRUE(testing::driveUntil([&] { return print->isEnabled(); }));
    activate(m_root.get());
    EXPECT_EQ(QApplication::focusWidget(), print) << "the focus is on " << focusName();
    const FocusRing* ring = FocusRing::shown();
    EXPECT_TRUE(ring && ring->target() == print) << "«چاپ» shows no ring";

    auto* link = visible<QPushButton>(PrintPage::kLinkKey);
    ASSERT_NE(link, nullptr);
    link->setFocus(Qt::TabFocusReason);
    QTest::keyClick(link, Qt::Key_Return);
    auto* create = inModal<QPushButton>(InvoiceShareSheet::kCreateKey);
    ASSERT_NE(create, nullptr);
    ASSERT_TRUE(testing::driveUntil([&] { return create->isVisible(); }));
    QTest::keyClick(create, Qt::Key_Return);
    const auto shares = [&] {
        return testing::syncAwait(
            program().read(invoiceShareRepositoryProvider)->listShares(invoice.id));
    };
    ASSERT_TRUE(testing::driveUntil([&] { return shares().size() == 1; }));
    // The key holds the link's id, so it can be built only once the link exists.
    const QString emailKey = QStringLiteral("invoice-share-email-") + shares().front().id;
    QPushButton* email = nullptr;
    // Looked up again on each pass, as the sheet may replace its buttons while it updates and an
    // earlier pointer would then point at the old one.
    ASSERT_TRUE(testing::driveUntil([&] {
        email = inModal<QPushButton>(emailKey);
        return email && email->isVisible() && email->isEnabled();
    }));
    // Taken now, while the sheet is the modal on top, because it is needed after the e-mail dialog
    // has opened over it and closed.
    QWidget* sheet = modal();
    ASSERT_NE(sheet, nullptr);
    email->setFocus(Qt::TabFocusReason);
    QTest::keyClick(email, Qt::Key_Return);
    auto* address = inModal<QLineEdit>(kEmailDialog.field);
    ASSERT_NE(address, nullptr);
    address->setText(QStringLiteral("customer@example.com"));
    auto* send = inModal<QPushButton>(kEmailDialog.send);
    ASSERT_NE(send, nullptr);
    QTest::keyClick(send, Qt::Key_Return);
    // Counts the visible barriers, adding 1 for each: two while the e-mail dialog lies over the
    // sheet, one when it has closed. The sheet is checked too, so that the one left is the sheet's
    // own.
    ASSERT_TRUE(testing::driveUntil([&] {
        int open = 0;
        for (QWidget* top : QApplication::topLevelWidgets())
            open += top->isVisible() && top->objectName() == QStringLiteral("modal-barrier");
        return open == 1 && sheet->isVisible();
    })) << "the e-mail dialog stays open";
    activate(sheet);
    // Compared by name, not with the `email` pointer, because the button that gets the focus back
    // may be a new one with the same key.
    EXPECT_TRUE(testing::driveUntil([&] {
        QWidget* focus = QApplication::focusWidget();
        return focus && focus->objectName() == emailKey && focus->isEnabled();
    })) << "the focus is on "
        << focusName();
}

TEST_F(InvoicePrintFlowTest, NotesAndTheLinkActionFollowTheInvoice)
{
    InvoiceListQuery query;
    query.anyType = true;
    const std::vector<Invoice> listed =
        testing::syncAwait(program().read(invoiceRepositoryProvider)->listInvoices(query)).data;
    // One kind of invoice and what the page must show for it: `matches` picks the invoice from the
    // list, and the three flags are the expected draft note, cancelled note and enabled link
    // action.
    struct Case
    {
        const char* name;
        std::function<bool(const Invoice&)> matches;
        bool draftNote;
        bool cancelledNote;
        bool link;
    };
    // The link action is on for sales that are not cancelled, drafts among them, and off for a
    // cancelled sale and for a purchase. A draft sale therefore expects its note and the link:
    // true, false, true.
    const std::vector<Case> cases{
        {"issued sale",
         [](const Invoice& i) {
             return i.type == InvoiceType::sales && i.status != InvoiceStatus::draft &&
                    i.status != InvoiceStatus::cancelled;
         },
         false, false, true},
        {"draft sale",
         [](const Invoice& i) {
             return i.type == InvoiceType::sales && i.status == InvoiceStatus::draft;
         },
         true, false, true},
        {"cancelled sale",
         [](const Invoice& i) {
             return i.type == InvoiceType::sales && i.status == InvoiceStatus::cancelled;
         },
         false, true, false},
        {"purchase",
         [](const Invoice& i) {
             return i.type == InvoiceType::purchase && i.status != InvoiceStatus::cancelled &&
                    i.status != InvoiceStatus::draft;
         },
         false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto found = std::find_if(listed.begin(), listed.end(), c.matches);
        ASSERT_NE(found, listed.end()) << "the demo business has one";
        const QString location = QStringLiteral("/invoices/%1/print").arg(found->id);
        router().go(location);
        awaitLocation(location);
        ASSERT_TRUE(
            testing::driveUntil([&] { return page() && page()->controller().state().ready(); }));
        // A note that is absent and one that is there but hidden both count as not shown.
        const auto shown = [&](const QString& key) {
            auto* widget = page()->findChild<QWidget*>(key);
            return widget && widget->isVisible();
        };
        EXPECT_EQ(shown(PrintPage::kDraftNoteKey), c.draftNote);
        EXPECT_EQ(shown(PrintPage::kCancelledNoteKey), c.cancelledNote);
        EXPECT_FALSE(shown(PrintPage::kProfileWarningKey));
        auto* link = page()->findChild<QAbstractButton*>(PrintPage::kLinkKey);
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->isEnabled(), c.link);
        // Printing stays possible in all four cases, also where the link action is off.
        EXPECT_TRUE(page()->findChild<QAbstractButton*>(PrintPage::kPrintKey)->isEnabled());
    }

    // An invoice the server does not know: its message in place of the page, with a retry.
    router().go(QStringLiteral("/invoices/99999999/print"));
    awaitLocation(QStringLiteral("/invoices/99999999/print"));
    ASSERT_TRUE(testing::driveUntil(
        [&] { return page() && page()->controller().state().loadError.has_value(); }));
    // Looks through all the retry buttons and returns the visible one, as a hidden error view may
    // hold one of the same name; null when none is showing.
    const auto shownRetry = [&]() -> QAbstractButton* {
        for (auto* retry : page()->findChildren<QAbstractButton*>(ErrorStateView::kRetryObjectName))
            if (retry->isVisible())
                return retry;
        return nullptr;
    };
    ASSERT_TRUE(testing::driveUntil([&] { return shownRetry() != nullptr; }));
    // The retry asks again and ends in the message again, never in a spinner that stays.
    shownRetry()->click();
    // Waits for the loading to be over and the button to be back. The error is checked afterwards,
    // to tell a second failure from a page that loaded.
    ASSERT_TRUE(testing::driveUntil(
        [&] { return !page()->controller().state().loading && shownRetry() != nullptr; }));
    EXPECT_TRUE(page()->controller().state().loadError.has_value());
}

// A window 500 wide: the compact layout of the page.
class InvoicePrintCompactFlowTest : public InvoicePrintFlowTest
{
protected:
    InvoicePrintCompactFlowTest()
        : InvoicePrintFlowTest(std::make_shared<DesktopRecord>(), nullptr, QSize(500, 800))
    {
    }

    // The preview's rendered pages, each with its size on screen.
    std::vector<QSize> shownPages()
    {
        // Returns an empty list until the preview can really be seen, so a caller can wait on it.
        // The height of the viewport is checked because labels can count as visible inside a
        // preview that the layout has squeezed to nothing.
        std::vector<QSize> sizes;
        auto* preview = page() ? page()->findChild<PdfPreview*>(PdfPreview::kKey) : nullptr;
        if (!preview || !preview->isVisible() || preview->viewport()->height() <= 0)
            return sizes;
        for (auto* label :
             preview->findChildren<QLabel*>(QStringLiteral("invoice-print-preview-page")))
            if (label->isVisible())
                sizes.push_back(label->size());
        return sizes;
    }
};

TEST_F(InvoicePrintCompactFlowTest, ThePreviewShowsItsPagesAtEverySize)
{
    openFromDetail();
    // The page opens at A5, so A5 comes last here: each click then changes the size and makes the
    // preview show a new document.
    for (InvoicePaperSize size :
         {InvoicePaperSize::a4, InvoicePaperSize::thermal80, InvoicePaperSize::a5}) {
        SCOPED_TRACE(toWire(size).toStdString());
        click(PrintPage::sizeKey(size));
        ASSERT_TRUE(previewReady(size));
        std::vector<QSize> pages;
        // The assignment inside the condition keeps the sizes of the pass that succeeded for the
        // checks below.
        EXPECT_TRUE(testing::driveUntil([&] { return !(pages = shownPages()).empty(); }));
        for (const QSize& shown : pages) {
            EXPECT_GT(shown.width(), 100);
            EXPECT_GT(shown.height(), 100);
            // No page may be wider than the window, which would force scrolling sideways.
            EXPECT_LE(shown.width(), 500);
        }
    }
    // The narrow layout has a print button of its own, told apart by the ending of its key.
    EXPECT_TRUE(visible<QAbstractButton>(PrintPage::kPrintKey + QStringLiteral("-compact")));
}

// On a narrow window "بیشتر" opens a sheet of tiles, each whole at its own height under the one
// before it.
TEST_F(InvoicePrintCompactFlowTest, TheMoreSheetShowsEachTileWholeOneUnderAnother)
{
    openFromDetail();
    ASSERT_TRUE(previewReady(InvoicePaperSize::a5));
    click(PrintPage::kMoreKey);
    ASSERT_TRUE(testing::driveUntil([&] { return inModal(PrintPage::kSettingsKey) != nullptr; }));
    processEvents();
    QWidget* sheet = modal();
    ASSERT_NE(sheet, nullptr);
    // The first free row under the tiles checked so far, in the sheet's coordinates. The keys
    // below are listed from top to bottom, so a changed order in the sheet fails here too.
    int below = 0;
    for (const QString& key : {PrintPage::kSaveKey, PrintPage::kLinkKey, PrintPage::kSettingsKey}) {
        SCOPED_TRACE(key.toStdString());
        auto* tile = inModal<QAbstractButton>(key);
        ASSERT_NE(tile, nullptr);
        EXPECT_GE(tile->height(), 56);
        const QRect at(tile->mapTo(sheet, QPoint(0, 0)), tile->size());
        EXPECT_GE(at.top(), below) << "over the tile before it";
        EXPECT_TRUE(sheet->rect().contains(at)) << "cut by the window";
        // QRect::bottom is the last row inside the rectangle, hence the 1: a tile at 10 and 56
        // high ends at row 65, and the next may start at 66.
        below = at.bottom() + 1;
    }
}

// The program running on a card terminal in terminal mode.
class InvoicePrintTerminalFlowTest : public InvoicePrintFlowTest
{
protected:
    InvoicePrintTerminalFlowTest()
        : InvoicePrintTerminalFlowTest(std::make_shared<testing::FakeSmartPosChannel>())
    {
    }
    // The base takes its copy of the pointer before the member is moved into, so the program and
    // the test share one fake terminal.
    explicit InvoicePrintTerminalFlowTest(std::shared_ptr<testing::FakeSmartPosChannel> terminal)
        : InvoicePrintFlowTest(std::make_shared<DesktopRecord>(), terminal),
          m_terminal(std::move(terminal))
    {
    }

    // Where a test reads what was sent to print and sets the answers the terminal will give.
    std::shared_ptr<testing::FakeSmartPosChannel> m_terminal;
};

TEST_F(InvoicePrintTerminalFlowTest, TheReceiptGoesToTheTerminalsOwnPrinter)
{
    openFromDetail();
    // No chip is clicked: on a terminal the page opens at the receipt size by itself, where
    // elsewhere in these tests it opens at A5.
    ASSERT_TRUE(previewReady(InvoicePaperSize::thermal80));
    auto* chip =
        page()->findChild<QAbstractButton*>(PrintPage::sizeKey(InvoicePaperSize::thermal80));
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->text(), QStringLiteral("فیش دستگاه"));
    EXPECT_EQ(page()->controller().state().paperSize, InvoicePaperSize::thermal80);
    // No network receipt printer on a terminal.
    EXPECT_FALSE(page()->findChild<QWidget*>(PrintPage::kThermalKey)->isVisible());

    click(PrintPage::kTerminalKey);
    EXPECT_TRUE(snackShows(InvoicePrintActions::kTerminalPrintedText));
    EXPECT_FALSE(m_terminal->printed.empty());

    // The terminal's refusal is its answer, shown as it came.
    m_terminal->printed.clear();
    m_terminal->printAnswers = {{0, SepPrintResult{false, QStringLiteral("کاغذ تمام شده است.")}}};
    click(PrintPage::kTerminalKey);
    EXPECT_TRUE(snackShows(QStringLiteral("کاغذ تمام شده است.")));
    // The refusal came from the terminal after it had been handed the receipt, and the page did
    // not try a second time.
    EXPECT_EQ(m_terminal->printed.size(), 1u);
}

} // namespace
} // namespace orvane
