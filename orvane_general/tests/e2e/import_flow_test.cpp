// A spreadsheet import from the program's root against the stand-in server: a CSV with one bad
// row goes through mapping (saving the mapping), validation, the job and its result, and its
// products reach the product list; the program's own export skips the mapping; jobs that end at
// their first read, or fail, end on the result or the error, never on an empty screen. And the
// product insights page, for each period.

#include "accessibility/accessibility_providers.h"
#include "app/app_root.h"
#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "catalog/catalog_providers.h"
#include "catalog/import_flow_controller.h"
#include "catalog/product_list_controller.h"
#include "catalog/product_repository.h"
#include "features/auth/login_page.h"
#include "features/catalog/import_file_picker.h"
#include "features/catalog/product_import_pages.h"
#include "features/catalog/product_import_parts.h"
#include "features/catalog/product_insight_cards.h"
#include "features/catalog/product_insights_page.h"
#include "features/tenant/tenant_picker_page.h"
#include "nav/routes.h"
#include "platform/router/router.h"
#include "platform/testing/sync_await.h"
#include "platform/ui/detached.h"
#include "router/router_provider.h"
#include "support/list_rows.h"
#include "support/local_scope.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <deque>

namespace orvane {
namespace {

using testing::driveUntil;
using testing::processEvents;
namespace keys = import_keys;

// Must match a business name in the session exactly; signInToTheMarket looks up the id by it.
const QString kImportMarket = QStringLiteral("سوپرمارکت برادران رضایی");

// A product sheet of `rows` rows named "<stem> <n>"; the row numbered `badRow` (1-based, 0 for
// none) has a sale price that is not a number.
QByteArray importSheet(const QString& stem, int rows, int badRow, const QString& firstLine = {})
{
    // A given first line stands above the header as a line of its own; with none, the sheet starts
    // at the header.
    QString csv = firstLine.isEmpty() ? QString() : firstLine + QStringLiteral("\r\n");
    // The fifth column is one the program does not know. Its cells stay empty, as each row below
    // ends in a comma.
    csv += QStringLiteral("کد کالا,نام کالا,واحد,قیمت فروش,ستون اضافه\r\n");
    // Codes take the stem's hash modulo 100000, so sheets with different stems normally get
    // different codes, and two sheets with the same stem get the same ones. Prices rise by 100:
    // row 1 costs 10100, row 20 costs 12000. With badRow 7 the seventh row has a word for its
    // price; with 0 no row matches, since n starts at 1.
    for (int n = 1; n <= rows; ++n)
        csv += QStringLiteral("IMP%1-%2,%3 %2,عدد,%4,\r\n")
                   .arg(qHash(stem) % 100000)
                   .arg(n)
                   .arg(stem)
                   .arg(n == badRow ? QStringLiteral("گران") : QString::number(10000 + n * 100));
    // UTF-8 without a byte order mark.
    return csv.toUtf8();
}

class ImportFlowTest : public ::testing::Test
{
protected:
    ImportFlowTest()
    {
        // The queue is read when the dialog would open, not when the program starts, so a test may
        // add files at any time before its click.
        auto picker =
            ImportFilePicker([this](QWidget*) -> QCoro::Task<std::optional<ImportPickedFile>> {
                std::optional<ImportPickedFile> next;
                if (!files.empty()) {
                    next = files.front();
                    files.pop_front();
                }
                co_return next;
            });
        // The container moves into the root below, so every override has to be in it by then.
        auto container = std::make_unique<ProviderContainer>(testing::localScopeOverrides(
            m_standIn.baseUrl(),
            {importFilePickerProvider.overrideWithValue(picker),
             catalogSaveLocationChooserProvider.overrideWithValue(CatalogSaveLocationChooser(
                 [this](CatalogSaveRequest request) -> QCoro::Task<std::optional<QString>> {
                     savedNames.push_back(request.proposedName);
                     co_return std::nullopt;
                 })),
             // Polls at once, so the job's states follow one another without waiting.
             productImportPollIntervalProvider.overrideWithValue(std::chrono::milliseconds(1)),
             // Figures show their value at once.
             reducedMotionProvider.overrideWithValue(true)}));
        m_root = std::make_unique<AppRoot>(std::move(container), *qApp);
        m_root->resize(1280, 800);
        m_root->show();
    }

    ~ImportFlowTest() override
    {
        // The program goes first, while its server still answers. Left to the members' own
        // destruction, the root would outlive the stop below, since the destructor's body runs
        // before the members are destroyed.
        m_root.reset();
        m_standIn.server().stop();
    }

    Router& router() { return *m_root->container().read(routerProvider); }
    ProviderContainer& program() { return m_root->container(); }

    void awaitLocation(const QString& expected)
    {
        ASSERT_TRUE(driveUntil([&] { return router().location() == expected; }))
            << "at " << router().location().toStdString();
    }
    // Waits for a visible widget with this name anywhere in the window and returns the first one
    // found, or null once driveUntil gives up, so callers check for null. Hidden widgets of the
    // same name are passed over. The pointer lasts as long as the widget does; look it up again
    // after a step that may rebuild the screen.
    template<typename W = QWidget> W* visible(const QString& key)
    {
        W* found = nullptr;
        driveUntil([&] {
            for (W* widget : m_root->findChildren<W*>(key))
                if (widget->isVisible())
                    return (found = widget) != nullptr;
            return false;
        });
        return found;
    }
    // Looks once, without waiting or running events. It suits checks that something is absent,
    // where visible() would spend its whole wait before answering.
    bool shownNow(const QString& key)
    {
        for (QWidget* widget : m_root->findChildren<QWidget*>(key))
            if (widget->isVisible())
                return true;
        return false;
    }
    void click(const QString& key)
    {
        auto* button = visible<QAbstractButton>(key);
        ASSERT_NE(button, nullptr) << key.toStdString();
        // A mouse click on a disabled button does nothing, and the test would then fail much later
        // at some unrelated wait.
        ASSERT_TRUE(button->isEnabled()) << key.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        // Lets the work queued by the click begin before the caller looks at the result.
        processEvents();
    }
    // The counts of the visible count row, in order.
    std::vector<qint64> counts()
    {
        // Empty when no count row appears, so callers wait for a size of 3 before comparing. A
        // label that is not a plain number reads as 0, because toLongLong gives 0 on failure.
        std::vector<qint64> shown;
        QWidget* row = visible(keys::kCounts);
        if (!row)
            return shown;
        for (QLabel* label : row->findChildren<QLabel*>(QStringLiteral("import-count")))
            shown.push_back(label->text().toLongLong());
        return shown;
    }

    void signInToTheMarket()
    {
        // The program starts towards home and is sent to sign in; the query keeps the place to
        // return to.
        awaitLocation(QStringLiteral("/login?from=%2Fhome"));
        for (const auto& [key, text] :
             {std::pair{LoginPage::kMobileKey, QStringLiteral("09120000000")},
              std::pair{LoginPage::kPasswordKey, QStringLiteral("orvane-demo")}}) {
            auto* field = visible<QLineEdit>(key);
            ASSERT_NE(field, nullptr);
            field->setFocus();
            QTest::keyClicks(field, text);
        }
        click(LoginPage::kSubmitKey);
        // Two businesses and none chosen: the market is chosen on the picker, which closes.
        awaitLocation(QStringLiteral("/tenants"));
        // Held in a local because the loop below walks a list inside it. std::get throws if nobody
        // is signed in, so this has to follow the arrival at the picker.
        const AuthState state = program().read(authControllerProvider);
        // Stays 0 when no business has the name.
        qint64 market = 0;
        for (const Tenant& tenant : std::get<AuthAuthenticated>(state).tenants)
            if (tenant.name == kImportMarket)
                market = tenant.id;
        ASSERT_TRUE(testing::clickShownRow(TenantPickerPage::cardKey(market)));
        awaitLocation(QStringLiteral("/home"));
        // An active id that is missing compares unequal to any number, 0 included, so this also
        // fails when no business was chosen.
        ASSERT_EQ(activeTenantIdOf(program().read(authControllerProvider)), market);
    }

    // Opens the start screen and picks `file` there.
    void pick(QByteArray bytes, QString name)
    {
        router().go(routes::kProductImport);
        awaitLocation(routes::kProductImport);
        // Queued before the click, since an empty queue would count as a cancelled dialog. Files
        // leave in order, so one left over from an earlier step would be picked first.
        files.push_back({std::move(bytes), std::move(name)});
        click(keys::kPickFile);
    }

    std::vector<Product> productsMatching(const QString& text)
    {
        // Asks through the repository and not the product list's widgets, so the answer does not
        // depend on what a screen has loaded.
        ProductListQuery query;
        query.q = text;
        return testing::syncAwait(program().read(productRepositoryProvider)->listProducts(query))
            .data;
    }

    // The result screen's in-progress title once it reads `text`.
    void awaitProgressTitle(const QString& text)
    {
        ASSERT_TRUE(driveUntil(
            [&] {
                // Looked up anew on each pass, so a label replaced between two polls does no harm.
                auto* title = visible<QLabel>(QStringLiteral("product-import-in-progress-title"));
                return title && title->text() == text;
            },
            10000))
            << text.toStdString();
    }
    // Moves the server's clock past the job's end.
    void endTheJob() { m_standIn.advanceClock(standin::kImportJobEndsAfter); }

    // What the next dialogs return, oldest first; an empty queue is a cancelled dialog.
    std::deque<ImportPickedFile> files;
    // The names the save dialog was offered; it is always cancelled.
    std::vector<QString> savedNames;
    // The job moves only when the test moves this clock.
    testing::RecordingStandIn m_standIn{testing::RecordingStandIn::Clock::held};
    // Declared last and so destroyed first: the picker and the chooser inside it point back at
    // this fixture.
    std::unique_ptr<AppRoot> m_root;
};

// One sheet of 20 rows, the seventh bad, gives the figures all the way: 20 read, 19 valid and 1
// bad at validation, then 19 created and 19 found by name. The second file at the end relies on
// the mapping saved by the first.
TEST_F(ImportFlowTest, ACsvWithOneBadRowGoesThroughEveryScreenToTheList)
{
    signInToTheMarket();
    router().go(routes::kProductImport);
    awaitLocation(routes::kProductImport);
    // Nothing is queued yet, so this click stands for a cancelled dialog.
    click(keys::kPickFile);
    // A few rounds of events give an unwanted change of screen time to show before the checks that
    // nothing moved.
    processEvents(5);
    EXPECT_EQ(router().location(), routes::kProductImport) << "a cancelled dialog changes nothing";
    EXPECT_TRUE(shownNow(keys::kPickFile));

    files.push_back(
        {importSheet(QStringLiteral("چای وارداتی"), 20, 7), QStringLiteral("list.csv")});
    click(keys::kPickFile);
    awaitLocation(routes::kProductImportMapping);
    EXPECT_FALSE(shownNow(keys::kPresetDropdown)) << "no saved mappings yet";
    // The name of a mapping box holds both the column and its present target, so finding the box
    // under this name is itself the check of the suggestion.
    auto* priceField = visible<QComboBox>(
        keys::mappingField(QStringLiteral("قیمت فروش"), ProductImportTargetField::salePrice));
    ASSERT_NE(priceField, nullptr) << "the suggested target is chosen";
    auto* extra =
        visible<QComboBox>(keys::mappingField(QStringLiteral("ستون اضافه"), std::nullopt));
    ASSERT_NE(extra, nullptr) << "an unknown column is ignored";
    QWidget* extraRow = visible(keys::mappingRow(QStringLiteral("ستون اضافه")));
    ASSERT_NE(extraRow, nullptr);
    EXPECT_EQ(extraRow->findChild<QLabel*>(QStringLiteral("product-import-mapping-sample")),
              nullptr)
        << "an empty first cell shows no sample";
    // The sample comes from the first data row, hence the stem followed by 1.
    QWidget* nameRow = visible(keys::mappingRow(QStringLiteral("نام کالا")));
    auto* sample = nameRow->findChild<QLabel*>(QStringLiteral("product-import-mapping-sample"));
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->text(), QStringLiteral("چای وارداتی 1"));
    // Only what a user may pick is offered: the ignore entry and thirteen fields.
    EXPECT_EQ(extra->count(), 14);

    // Mapping the extra column to the unit and back to ignored goes through the controller.
    extra->setCurrentIndex(extra->findText(QStringLiteral("واحد")));
    // Qt emits activated for a user's choice and not for setCurrentIndex, so the test emits it by
    // hand; without it the box would change and the controller would not hear of it.
    emit extra->activated(extra->currentIndex());
    processEvents();
    // The box is now found under the name with its new target, which shows that the choice reached
    // the mapping and came back to the screen.
    EXPECT_NE(
        visible(keys::mappingField(QStringLiteral("ستون اضافه"), ProductImportTargetField::unit)),
        nullptr);
    // Entry 0 is the ignore entry. The same box is used again here, so it has to survive the
    // change of its mapping.
    extra->setCurrentIndex(0);
    emit extra->activated(0);
    processEvents();

    auto* save = visible<QCheckBox>(keys::kSavePreset);
    ASSERT_NE(save, nullptr);
    // The name field appears once saving is ticked.
    EXPECT_FALSE(shownNow(keys::kPresetName));
    save->setChecked(true);
    auto* presetName = visible<QLineEdit>(keys::kPresetName);
    ASSERT_NE(presetName, nullptr);
    // The spaces around the name are deliberate: the preset read back at the end has to come
    // without them.
    presetName->setText(QStringLiteral("  فهرست چای  "));
    click(keys::kValidate);

    awaitLocation(routes::kProductImportValidation);
    ASSERT_TRUE(driveUntil([&] { return counts().size() == 3; }));
    // Rows in the file, valid rows, rows with errors.
    EXPECT_EQ(counts(), (std::vector<qint64>{20, 19, 1}));
    EXPECT_FALSE(shownNow(keys::kRecognizedNotice));
    QWidget* issues = visible(keys::kErrorList);
    ASSERT_NE(issues, nullptr);
    const auto tiles = issues->findChildren<QLabel*>(QStringLiteral("import-issue-title"));
    ASSERT_EQ(tiles.size(), 1);
    // The seventh data row is row 8 of the sheet. Only the start of the text is compared, so the
    // wording of the reason may change.
    EXPECT_TRUE(tiles.front()->text().startsWith(QStringLiteral("ردیف 8 — "))) << "header is row 1";
    click(keys::kCommit);

    // The job is polled as the server's clock moves: queued, processing, then done.
    awaitLocation(routes::kProductImportResult);
    // With the clock held the job stays queued for as long as the test needs, so this state cannot
    // be missed between two polls.
    awaitProgressTitle(QStringLiteral("در صف پردازش قرار دارد..."));
    auto* rowsLine = visible<QLabel>(QStringLiteral("product-import-in-progress-rows"));
    ASSERT_NE(rowsLine, nullptr);
    // Counts the whole file, the bad row included.
    EXPECT_EQ(rowsLine->text(), QStringLiteral("20 ردیف در حال پردازش است."));
    m_standIn.advanceClock(standin::kImportJobQueuedFor);
    awaitProgressTitle(QStringLiteral("در حال ورود اطلاعات..."));
    EXPECT_TRUE(productsMatching(QStringLiteral("چای وارداتی")).empty()) << "nothing written yet";
    // Added to the time already passed, so the clock ends beyond the job's end.
    endTheJob();
    // The validation screen uses the same name for its count row, so the finished result is
    // awaited before the counts are read.
    ASSERT_TRUE(driveUntil([&] { return shownNow(keys::kCompleted); }));
    // The bad row is not among the skipped; it appears in the error list instead.
    EXPECT_EQ(counts(), (std::vector<qint64>{19, 0, 0})) << "created, updated, skipped";
    QWidget* report = visible(keys::kResultErrorList);
    ASSERT_NE(report, nullptr) << "the job reports the bad row";
    EXPECT_EQ(report->findChildren<QLabel*>(QStringLiteral("import-issue-title")).size(), 1);
    click(keys::kBackToList);
    awaitLocation(routes::kProducts);
    EXPECT_FALSE(router().canPop()) << "the import screens are gone";
    EXPECT_EQ(productsMatching(QStringLiteral("چای وارداتی")).size(), 19u);

    // The mapping saved on the way is offered for the next file.
    pick(importSheet(QStringLiteral("قهوه"), 3, 0), QStringLiteral("more.csv"));
    awaitLocation(routes::kProductImportMapping);
    auto* presets = visible<QComboBox>(keys::kPresetDropdown);
    ASSERT_NE(presets, nullptr);
    // No entry is current: the saved mapping is offered and not applied by itself.
    EXPECT_EQ(presets->currentIndex(), -1);
    ASSERT_EQ(presets->count(), 1);
    EXPECT_EQ(presets->itemText(0), QStringLiteral("فهرست چای"));
}

TEST_F(ImportFlowTest, TheProgramsOwnExportSkipsTheMapping)
{
    signInToTheMarket();
    // The bytes come straight from the repository and go back in through the picker, name and all,
    // as if the user had saved the file and opened it again.
    const CatalogExportFile exported =
        testing::syncAwait(program().read(productRepositoryProvider)->exportProducts());
    pick(exported.bytes, exported.fileName);
    awaitLocation(routes::kProductImportValidation);
    // The location alone would not show a mapping screen left underneath; the stack does.
    EXPECT_EQ(router().stack(),
              (QStringList{routes::kProductImport, routes::kProductImportValidation}));
    EXPECT_NE(visible(keys::kRecognizedNotice), nullptr);
    ASSERT_NE(visible(keys::kStrategy), nullptr);
    ASSERT_TRUE(driveUntil([&] { return counts().size() == 3; }));
    // Kept to show later that another strategy changes the preview and not the validation.
    const std::vector<qint64> before = counts();
    EXPECT_GT(before[0], 0);

    // The rows exist already: creating only updates none of them, updating does.
    auto updatedInPreview = [&] {
        // The preview has three counts and the middle one is the updated rows. If they are not all
        // there it gives -1, so a missing preview passes neither the check for 0 nor the one for
        // more than 0.
        QWidget* tiles = visible(keys::kPreview);
        const auto shown =
            tiles ? tiles->findChildren<QLabel*>(QStringLiteral("import-count")) : QList<QLabel*>{};
        return shown.size() == 3 ? shown[1]->text().toLongLong() : -1;
    };
    EXPECT_EQ(updatedInPreview(), 0);
    click(keys::strategySegment(ProductImportDuplicateStrategy::upsert));
    // The earlier preview may still be on screen after the click, so its visibility alone proves
    // nothing. The controller's state has to carry the new strategy as well before the figures are
    // read.
    ASSERT_TRUE(driveUntil([&] {
        const ProductImportFlowState state = program().read(productImportControllerProvider);
        const auto* ready = std::get_if<ProductImportValidationReady>(&state);
        return ready && ready->strategy == ProductImportDuplicateStrategy::upsert &&
               shownNow(keys::kPreview);
    }));
    auto* upsert =
        visible<QAbstractButton>(keys::strategySegment(ProductImportDuplicateStrategy::upsert));
    ASSERT_NE(upsert, nullptr);
    EXPECT_TRUE(upsert->isChecked());
    EXPECT_GT(updatedInPreview(), 0);
    EXPECT_EQ(counts(), before) << "the same rows, validated again";
}

// A job already complete at its first read opens the result; one that fails shows its message.
TEST_F(ImportFlowTest, JobsThatEndAtOnceOrFailNeverLeaveAnEmptyScreen)
{
    struct Case
    {
        const char* what;
        QString marker;
        QString body;
    };
    signInToTheMarket();
    for (const Case& c : {Case{"complete at the first read",
                               QStringLiteral("#stand-in:instant-job"), keys::kCompleted},
                          Case{"failed", QStringLiteral("#stand-in:fail-job"), keys::kFailed}}) {
        SCOPED_TRACE(c.what);
        // The case's text is part of the stem, so the two sheets bring products with different
        // names.
        pick(importSheet(QStringLiteral("آزمون %1").arg(c.what), 2, 0, c.marker),
             QStringLiteral("quick.csv"));
        awaitLocation(routes::kProductImportMapping);
        click(keys::kValidate);
        awaitLocation(routes::kProductImportValidation);
        click(keys::kCommit);
        awaitLocation(routes::kProductImportResult);
        // The clock is held, so a job not finished at its first read waits for this.
        endTheJob();
        ASSERT_TRUE(driveUntil([&] { return shownNow(c.body); }));
        if (c.body == keys::kFailed) {
            auto* message = visible<QLabel>(QStringLiteral("product-import-failed-message"));
            ASSERT_NE(message, nullptr);
            // Compared with the program's own text for a failed import.
            EXPECT_EQ(message->text(), productImportFailedText());
        }
        // Both endings offer the way back, and the next case starts from the list.
        click(keys::kBackToList);
        awaitLocation(routes::kProducts);
    }
}

// Files the server cannot read stop on the start screen with its message; the retry picks again.
TEST_F(ImportFlowTest, AnUnreadableOrEmptyFileShowsTheErrorWithARetryThatPicksAgain)
{
    struct Case
    {
        const char* what;
        QByteArray bytes;
        QString name;
    };
    signInToTheMarket();
    // The length is given because the data contains zero bytes; without it the array would end at
    // the first one and hold 4 bytes instead of 6.
    for (const Case& c : {Case{"binary that is no workbook", QByteArray("\xD0\xCF\x11\xE0\0\0", 6),
                               QStringLiteral("old.xlsx")},
                          Case{"a header and no rows", QByteArray("نام کالا,قیمت فروش\r\n"),
                               QStringLiteral("empty.csv")},
                          Case{"no bytes at all", QByteArray(), QStringLiteral("nothing.csv")}}) {
        SCOPED_TRACE(c.what);
        pick(c.bytes, c.name);
        auto* retry = visible<QAbstractButton>(QStringLiteral("error-state-retry"));
        ASSERT_NE(retry, nullptr);
        // The error shows on the start screen itself, and no later step is opened.
        EXPECT_EQ(router().location(), routes::kProductImport);
        auto* message = visible<QLabel>(QStringLiteral("error-state-message"));
        ASSERT_NE(message, nullptr);
        EXPECT_FALSE(message->text().isEmpty());
        // Queued before the retry, which opens the dialog again. Reaching the mapping then proves
        // that a new file was taken, as sending the unreadable one again would fail the same way.
        files.push_back({importSheet(QStringLiteral("نان"), 2, 0), QStringLiteral("bread.csv")});
        QTest::mouseClick(retry, Qt::LeftButton);
        awaitLocation(routes::kProductImportMapping);
    }
}

// A workbook reaches the mapping with the columns and samples its analysis gives.
TEST_F(ImportFlowTest, AWorkbookIsMappedLikeAnyFile)
{
    signInToTheMarket();
    pick(QByteArray("PK\x03\x04\x14\0\0\0", 8) + "xl/workbook.xml", QStringLiteral("دفتر.xlsx"));
    awaitLocation(routes::kProductImportMapping);
    QWidget* nameRow = visible(keys::mappingRow(QStringLiteral("نام کالا")));
    ASSERT_NE(nameRow, nullptr);
    auto* sample = nameRow->findChild<QLabel*>(QStringLiteral("product-import-mapping-sample"));
    ASSERT_NE(sample, nullptr);
    EXPECT_FALSE(sample->text().isEmpty());
    EXPECT_NE(visible(keys::mappingField(QStringLiteral("قیمت فروش"),
                                         ProductImportTargetField::salePrice)),
              nullptr);
    click(keys::kValidate);
    awaitLocation(routes::kProductImportValidation);
    ASSERT_TRUE(driveUntil([&] { return counts().size() == 3; }));
    EXPECT_EQ(counts(), (std::vector<qint64>{6, 4, 2}));
}

using InsightsFlowTest = ImportFlowTest;

// Every period shows its figures and the cards its data calls for; today has no sales.
TEST_F(InsightsFlowTest, TheInsightsPageForEachPeriod)
{
    // sales tells whether the period has any, and so which cards are expected.
    struct Case
    {
        DashboardPeriod period;
        bool sales;
    };
    signInToTheMarket();
    router().go(routes::kProductInsights);
    awaitLocation(routes::kProductInsights);
    // Used for all the periods and for the refresh, so a change of period has to keep this page
    // and not open another.
    auto* page = qobject_cast<ProductInsightsPage*>(router().currentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->period(), DashboardPeriod::month) << "the route starts on this month";
    ASSERT_NE(visible(QStringLiteral("product-insights-hero")), nullptr);
    auto* capital = visible<QLabel>(QStringLiteral("product-insights-capital"));
    ASSERT_NE(capital, nullptr) << "the demo market holds stock";
    // The character searched for is the Arabic zero, U+0660; the Persian one, U+06F0, looks much
    // the same but is a different character.
    EXPECT_FALSE(capital->text().contains(QStringLiteral("٠"))) << "Persian, not Arabic, digits";

    const QStringList salesCards{QStringLiteral("product-insights-best-sellers"),
                                 QStringLiteral("product-insights-most-profitable"),
                                 QStringLiteral("product-insights-below-cost"),
                                 QStringLiteral("product-insights-concentration")};
    // The page starts on the month, so beginning with today makes each click a real change of
    // period.
    for (const Case c :
         {Case{DashboardPeriod::today, false}, Case{DashboardPeriod::sevenDays, true},
          Case{DashboardPeriod::month, true}, Case{DashboardPeriod::fiscalYear, true}}) {
        SCOPED_TRACE(toWire(c.period).toStdString());
        click(periodChipKey(c.period));
        // The period may change before its figures arrive, so both are awaited.
        ASSERT_TRUE(driveUntil(
            [&] {
                return page->period() == c.period &&
                       shownNow(QStringLiteral("product-insights-summary"));
            },
            10000));
        // The checks below look once without waiting, so the cards get a few rounds of events to
        // settle first.
        processEvents(3);
        for (const QString& key : salesCards)
            EXPECT_EQ(shownNow(key), c.sales) << key.toStdString();
        // The no-sales notice and the period note exclude each other: today shows the first, the
        // other periods the second.
        EXPECT_EQ(shownNow(QStringLiteral("product-insights-no-sales")), !c.sales);
        EXPECT_EQ(shownNow(QStringLiteral("product-insights-period-note")), c.sales);
        // Idle stock and categories do not depend on sales, so they show for today too.
        EXPECT_TRUE(shownNow(QStringLiteral("product-insights-idle")));
        EXPECT_TRUE(shownNow(QStringLiteral("product-insights-categories")));
    }

    // A failed read replaces the body with the error; its retry brings the page back.
    m_standIn.server().failOnce("GET", "/api/products/insights");
    // This read uses up the one failure set above, so the retry's read can succeed.
    page->refresh();
    auto* retry = visible<QAbstractButton>(QStringLiteral("error-state-retry"));
    ASSERT_NE(retry, nullptr);
    QTest::mouseClick(retry, Qt::LeftButton);
    ASSERT_TRUE(driveUntil([&] { return shownNow(QStringLiteral("product-insights-summary")); }));
}

} // namespace
} // namespace orvane
