// The spreadsheet import's parts and screens on their own: which body each screen shows for each
// state of the flow, the mapping row's choices and keys, presets replacing the mapping, saving a
// preset on the way to validation, the validation and result bodies, and a late job answer that
// must not take the result screen back. States are set on the real controller, and what the
// screens ask of the server is answered by a script. Also the insights page on answers it cannot
// read: the error view, and its retry.

#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "auth/auth_state.h"
#include "catalog/catalog_providers.h"
#include "catalog/categories_test_support.h"
#include "catalog/import_flow_controller.h"
#include "catalog/import_repository.h"
#include "catalog/models/product_import.h"
#include "catalog/models/product_import_state.h"
#include "dashboard/dashboard_providers.h"
#include "features/catalog/import_file_picker.h"
#include "features/catalog/product_import_pages.h"
#include "features/catalog/product_import_parts.h"
#include "features/catalog/product_insights_page.h"
#include "platform/http/interceptor.h"
#include "platform/http/json.h"
#include "platform/router/route.h"
#include "platform/router/router.h"
#include "platform/testing/sync_await.h"
#include "platform/ui/detached.h"
#include "platform/ui/snack_bar_host.h"
#include "router/router_provider.h"
#include "support/general_client_fixture.h"
#include "widgets/error_state_view.h"
#include "widgets/progress_spinner.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using testing::catalogDataAnswer;
using testing::driveUntil;
using testing::processEvents;
using testing::TestResponse;
using Target = ProductImportTargetField;
using Strategy = ProductImportDuplicateStrategy;
namespace keys = import_keys;

// The 7 in this path is the id that screensAnalysis() and jobAnswer() give. If they differed, the
// controller would ask for a path the script has no answer for.
const std::string kScreensJobPath = "/api/products/import/7";
const std::string kScreensPresetsPath = "/api/products/import/mapping-presets";
const std::string kScreensCategoriesPath = "/api/product-categories";

// Columns whose first sample cell is text, null, a number, and missing (the row is short).
ProductImportAnalysis screensAnalysis(const std::string& presets = "[]")
{
    // `presets` is pasted in as JSON text, so it must be a whole array. The third column is mapped
    // to "path", a target the drop-down does not offer, and the sample row has three cells for
    // four headers.
    return ProductImportAnalysis::fromJson(
        Json::parse(R"({"import_id":7,"kind":"products","is_orvane_export":false,)"
                    R"("headers":["کد","نام","قیمت","توضیح"],"sample_rows":[["A-1",null,1200]],)"
                    R"("suggested_mapping":[{"source_column":"کد","target_field":"code"},)"
                    R"({"source_column":"نام","target_field":"name"},)"
                    R"({"source_column":"قیمت","target_field":"path"},)"
                    R"({"source_column":"توضیح","target_field":null}],"mapping_presets":)" +
                    presets + "}"));
}

// Job 7 as the server sends it, with every count 0 unless `fields` says otherwise.
std::string jobAnswer(const std::string& fields)
{
    // `fields` is the inside of a JSON object without its braces. Its keys replace the defaults:
    // "created_count":2 gives 2 and leaves the other counts at 0, and "id":8 makes it another job.
    Json job = Json::parse(R"({"id":7,"created_count":0,"updated_count":0,"skipped_count":0})");
    job.update(Json::parse("{" + fields + "}"));
    return job.dump();
}

ProductImportJob screensJob(const std::string& fields)
{
    // Built through fromJson from the same text the script can send, so a state set by hand and
    // one read from the server hold the same job.
    return ProductImportJob::fromJson(Json::parse(jobAnswer(fields)));
}

// No row issues unless `fields` lists them.
ProductImportValidationResult screensResult(const std::string& fields)
{
    Json result = Json::parse(R"({"errors":[]})");
    result.update(Json::parse("{" + fields + "}"));
    return ProductImportValidationResult::fromJson(result);
}

// The texts of the shown labels named `name` under `root`, in order.
QStringList textsOf(QWidget* root, const QString& name)
{
    // A null root gives an empty list, so callers can pass the result of shown() straight in and
    // compare with an empty list when the part is absent.
    QStringList texts;
    if (root)
        for (QLabel* label : root->findChildren<QLabel*>(name))
            if (label->isVisible())
                texts << label->text();
    return texts;
}

// Counts the answers that have come back, so a test knows a late one is in.
class ScreensArrivals final : public Interceptor
{
public:
    // The response is handed on unchanged. The count rises when an answer reaches the client,
    // which is before the code that asked for it has acted on it.
    QCoro::Task<HttpResponse> onResponse(HttpResponse response) override
    {
        ++m_arrived;
        co_return response;
    }
    // An answer that ends in a failure counts as well, and is returned as it came, so the caller
    // still sees the failure.
    QCoro::Task<ErrorOutcome> onError(HttpFailure failure) override
    {
        ++m_arrived;
        co_return failure;
    }
    int arrived() const { return m_arrived; }

private:
    int m_arrived = 0;
};

// The router's pages are plain labels, so moving between locations does not build real screens.
// The tests place the real screen in a window of their own and use the router for its location and
// its stack.
RouterConfig importStubRoutes()
{
    RouterConfig config;
    config.initialLocation = QStringLiteral("/products");
    for (const char* location : {"/products", "/products/import", "/products/import/mapping",
                                 "/products/import/validation", "/products/import/result"})
        config.routes.push_back(Route::page(QString::fromLatin1(location), [](const RouteState& s) {
            auto* page = new QLabel(s.location);
            page->setObjectName(QStringLiteral("stub:") + s.location);
            return page;
        }));
    return config;
}

// Runs the real import controller against a scripted server. The screen under test lives in
// `window`, while the location lives in a router with stub pages. The two are not connected, so a
// test sets the location itself to make the screen count as the one on top or as lying below
// another.
class ImportScreensTest : public testing::GeneralClientFixture
{
protected:
    ImportScreensTest()
    {
        // The layout direction belongs to the whole application and not to one window, so it is
        // set before a widget is made.
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        script->answerOn(server);
        std::vector<Override> overrides;
        // Both base URLs point at the local test server, so requests to either one are answered by
        // the script.
        overrides.push_back(generalApiBaseUrlProvider.overrideWithValue(server.baseUrl()));
        overrides.push_back(hubBaseUrlProvider.overrideWithValue(server.baseUrl()));
        // Time is the test's own clock, so the next poll of a job comes when a test advances it
        // and not after a real wait.
        overrides.push_back(clockProvider.overrideWithValue(&clock));
        overrides.push_back(
            secureStorageProvider.overrideWithValue(std::shared_ptr<SecureStorage>(secure)));
        // This is the same business 1 that the signed-in state below carries.
        overrides.push_back(activeTenantReaderProvider.overrideWithValue(
            ActiveTenantReader([] { return std::optional<qint64>(1); })));
        // Refreshing the token fails at once and without a request, so no unexpected call reaches
        // the script.
        overrides.push_back(tokenRefresherProvider.overrideWithValue(
            TokenRefresher([]() -> QCoro::Task<bool> { co_return false; })));
        // The router is started inside the override, so whoever reads the provider first gets it
        // already at its initial location.
        overrides.push_back(routerProvider.overrideWith([](Ref&) {
            auto router = std::make_shared<Router>(importStubRoutes());
            router->start();
            return router;
        }));
        // The overrides are moved into the container, so each of them has to be in the list by
        // now. The session, the sign-in and the interceptor below need the container to exist.
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        storeSession(QStringLiteral("token"));
        // Signed in to business 1, which the category list belongs to.
        container->read(authControllerProvider.notifier()).setState(AuthAuthenticated{{}, 1});
        general().addInterceptor(arrivals);
    }

    ~ImportScreensTest() override
    {
        // The order matters: the screens hold a reference to the container, so the window goes
        // first and its pending events run while the container is still there. The script is shut
        // down next, and the container goes last.
        window.reset();
        processEvents(5);
        script->shutDown();
        container.reset();
    }

    ProductImportController& flow()
    {
        return container->read(productImportControllerProvider.notifier());
    }
    // This is a copy of the state. Tests that keep a pointer from std::get_if take it from
    // flow().state() instead, since a pointer into a temporary would not last.
    ProductImportFlowState state() { return container->read(productImportControllerProvider); }
    Router& router() { return *container->read(routerProvider); }

    // `page` alone in a window of that width.
    template<typename Page> Page* show(Page* page, int width = 640)
    {
        // The old window, with the page in it, is deleted here, after the caller has already built
        // the new page. A test that needs the old page gone before the new one exists has to reset
        // `window` itself.
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        page->setParent(window.get());
        layout->addWidget(page);
        // A new host for each window, so a snack bar from an earlier page is not read as one of
        // this page. It runs on the test clock.
        snackBars = new SnackBarHost(window.get(), clock);
        window->resize(width, 800);
        window->show();
        processEvents(3);
        return page;
    }
    // Shown on screen now, by name.
    template<typename W = QWidget> W* shown(const QString& key)
    {
        // There is no window before the first show() and after a reset, and then nothing is shown.
        if (!window)
            return nullptr;
        // Goes through all matches instead of taking the first one, because a hidden widget may
        // carry the same name. isVisible() is also false when a parent is hidden.
        for (W* widget : window->findChildren<W*>(key))
            if (widget->isVisible())
                return widget;
        return nullptr;
    }
    bool spinnerShown()
    {
        for (ProgressSpinner* spinner : window->findChildren<ProgressSpinner*>())
            if (spinner->isVisible())
                return true;
        return false;
    }
    // Sets the state and lets the screens redraw.
    void setFlow(ProductImportFlowState next)
    {
        // The state is set directly, without the request that would lead to it, so a screen can be
        // put into a state in one step.
        flow().setState(std::move(next));
        processEvents(3);
    }
    QString snackText()
    {
        QWidget* bar = snackBars ? snackBars->current() : nullptr;
        // The null name makes findChildren match labels whatever they are called, so the bar's
        // texts are read without knowing its parts.
        return bar ? textsOf(bar, QString()).join(u' ') : QString();
    }
    // One more full exchange with the server, so whatever an earlier answer queued has run and
    // whatever was sent before has arrived.
    void settle()
    {
        // The exchange uses the presets' path, so it does not disturb the counts that tests take
        // of job or category reads.
        script->add("GET", kScreensPresetsPath, catalogDataAnswer("[]"));
        testing::syncAwait(
            container->read(productImportMappingPresetRepositoryProvider)->listPresets());
        processEvents();
    }
    // The server's log covers the whole test. Callers that check a single case take the number
    // before it and subtract.
    int requestsTo(const std::string& method, const std::string& path) const
    {
        int count = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const auto& request : server.requests())
            count += request.method == method && request.path == path;
        return count;
    }

    std::shared_ptr<testing::AnswerScript> script = std::make_shared<testing::AnswerScript>();
    // Shared between the fixture and the HTTP client it is added to, so the test can read the
    // count while the client keeps using the interceptor.
    std::shared_ptr<ScreensArrivals> arrivals = std::make_shared<ScreensArrivals>();
    std::unique_ptr<QWidget> window;
    // Set by show() for the current window, and not to be used after window.reset() until show()
    // has run again.
    SnackBarHost* snackBars = nullptr;
};

// ---- Which body each screen draws for each state ----

TEST_F(ImportScreensTest, EachScreenDrawsTheBodyOfEachState)
{
    // `nothing` is an answer of its own: a screen has to stay empty in a state that belongs to
    // another step of the flow.
    enum class Body {
        pickFile,
        analyzing,
        spinner,
        error,
        mapping,
        validation,
        inProgress,
        completed,
        failed,
        nothing
    };
    const ProductImportMappingReady mapping{screensAnalysis(), screensAnalysis().suggestedMapping,
                                            Strategy::createOnly};
    const ProductImportValidationReady validation{
        screensResult(R"("total_rows":3,"valid_rows":2,"error_rows":1)"),
        7,
        {},
        Strategy::createOnly};
    const ProductImportJob running = screensJob(R"("status":"processing","total_rows":3)");
    const ProductImportJob done = screensJob(R"("status":"completed","created_count":2)");
    const ProductImportError error{QStringLiteral("فایل خوانده نشد.")};
    struct Case
    {
        const char* state;
        ProductImportFlowState value;
        // These columns are in the order of the `screens` list below, because the screen's index
        // picks the expected body.
        Body start, mapping, validation, result;
    };
    // A line reads across the four screens: while validating, the start screen shows the analyzing
    // body, the mapping and validation screens show a spinner, and the result screen shows
    // nothing.
    const Case cases[] = {
        {"idle", ProductImportIdle{}, Body::pickFile, Body::nothing, Body::nothing, Body::nothing},
        {"analyzing", ProductImportAnalyzing{}, Body::analyzing, Body::nothing, Body::nothing,
         Body::nothing},
        {"mapping ready", mapping, Body::pickFile, Body::mapping, Body::nothing, Body::nothing},
        {"validating", ProductImportValidating{}, Body::analyzing, Body::spinner, Body::spinner,
         Body::nothing},
        {"validation ready", validation, Body::pickFile, Body::nothing, Body::validation,
         Body::nothing},
        {"committing", ProductImportCommitting{}, Body::pickFile, Body::nothing, Body::spinner,
         Body::nothing},
        {"in progress", ProductImportJobInProgress{running}, Body::pickFile, Body::nothing,
         Body::nothing, Body::inProgress},
        {"completed", ProductImportCompleted{done}, Body::pickFile, Body::nothing, Body::nothing,
         Body::completed},
        {"error", error, Body::error, Body::error, Body::error, Body::failed},
    };
    // The bodies are told apart by their keys, and the first match wins. The bare spinner is
    // looked for last, so a body that has a spinner in it is still recognized by its own key.
    const auto bodyShown = [&]() {
        if (shown(keys::kPickFile))
            return Body::pickFile;
        if (shown(keys::kAnalyzing))
            return Body::analyzing;
        if (auto* message = shown<QLabel>(ErrorStateView::kMessageObjectName)) {
            EXPECT_EQ(message->text(), error.message);
            return Body::error;
        }
        if (shown(keys::kMappingList))
            return Body::mapping;
        // The counts alone are not enough, since the body of a completed job shows counts under
        // the same key. The commit button is what marks the validation body.
        if (shown(keys::kCounts) && shown(keys::kCommit))
            return Body::validation;
        if (shown(keys::kInProgress))
            return Body::inProgress;
        if (shown(keys::kCompleted))
            return Body::completed;
        // The result screen has its own failure body with its own message label, not the error
        // view of the other three screens.
        if (auto* message = shown<QLabel>(QStringLiteral("product-import-failed-message"))) {
            EXPECT_EQ(message->text(), error.message);
            return Body::failed;
        }
        if (spinnerShown())
            return Body::spinner;
        return Body::nothing;
    };
    // These are functions that make a screen, not screens, because each one is needed twice: once
    // for the run through the states and once made anew.
    const std::vector<std::pair<const char*, std::function<QWidget*()>>> screens{
        {"start",
         [&] {
             return new ProductImportPage(
                 *container,
                 [](QWidget*) -> QCoro::Task<std::optional<ImportPickedFile>> {
                     // An empty result stands for a dialog closed without a file. No file is
                     // needed here, as the states are set by hand.
                     co_return std::nullopt;
                 },
                 {});
         }},
        {"mapping", [&] { return new ProductImportMappingPage(*container); }},
        {"validation", [&] { return productImportValidationPage(*container); }},
        {"result", [&] { return productImportResultPage(*container); }}};
    for (std::size_t screen = 0; screen < screens.size(); ++screen) {
        SCOPED_TRACE(screens[screen].first);
        // Below another screen, so the screen only draws and never moves the flow on.
        router().go(QStringLiteral("/products"));
        // Brings the flow back from the error state in which the previous screen's run ended.
        flow().setState(ProductImportIdle{});
        show(screens[screen].second());
        for (const Case& c : cases) {
            // The screen stays the same from state to state, so it must take away the old body
            // when the state changes and not just draw the right one when built.
            setFlow(c.value);
            const Body expected[] = {c.start, c.mapping, c.validation, c.result};
            EXPECT_EQ(bodyShown(), expected[screen]) << c.state;
        }
        // Made anew, a screen draws the controller's state: it keeps nothing of its own.
        show(screens[screen].second());
        // The controller is still in the state of the last case, the error, so the new screen has
        // to come up with that body at once.
        const Case& last = cases[std::size(cases) - 1];
        const Body expected[] = {last.start, last.mapping, last.validation, last.result};
        EXPECT_EQ(bodyShown(), expected[screen]);
    }
}

// The error views' retries: the start screen picks again, the later screens go back to the start.
TEST_F(ImportScreensTest, ErrorRetriesPickAgainOrGoBackToTheStart)
{
    int picks = 0;
    // The start screen is the one on top here, the position in which a user would press its retry.
    router().go(QStringLiteral("/products/import"));
    show(new ProductImportPage(*container,
                               [&picks](QWidget*) -> QCoro::Task<std::optional<ImportPickedFile>> {
                                   ++picks;
                                   co_return std::nullopt; // a cancelled dialog changes nothing
                               },
                               {}));
    setFlow(ProductImportError{QStringLiteral("خطا")});
    QTest::mouseClick(shown<QAbstractButton>(ErrorStateView::kRetryObjectName), Qt::LeftButton);
    processEvents(3);
    // One click opens the picker exactly once.
    EXPECT_EQ(picks, 1);
    EXPECT_NE(shown(ErrorStateView::kMessageObjectName), nullptr) << "the same error stays";

    // The error set above is still the controller's state, so both later screens come up with the
    // error view without setting it again.
    for (const auto& [route, make] : std::vector<std::pair<QString, std::function<QWidget*()>>>{
             {QStringLiteral("/products/import/mapping"),
              [&] { return new ProductImportMappingPage(*container); }},
             {QStringLiteral("/products/import/validation"),
              [&] { return productImportValidationPage(*container); }}}) {
        SCOPED_TRACE(route.toStdString());
        router().go(route);
        show(make());
        QTest::mouseClick(shown<QAbstractButton>(ErrorStateView::kRetryObjectName), Qt::LeftButton);
        // The location is waited for, as the move need not be finished when the click returns.
        ASSERT_TRUE(driveUntil([&] { return router().location() == "/products/import"; }));
        // The stack holds the start screen alone, so going back from it cannot lead to the screen
        // that failed.
        EXPECT_EQ(router().stack(), QStringList{QStringLiteral("/products/import")});
    }
}

// ---- The mapping screen ----

TEST_F(ImportScreensTest, MappingRowsShowTheFirstSampleAndTheCurrentTarget)
{
    router().go(QStringLiteral("/products/import/mapping"));
    setFlow(ProductImportMappingReady{screensAnalysis(), screensAnalysis().suggestedMapping,
                                      Strategy::createOnly});
    show(new ProductImportMappingPage(*container));
    EXPECT_EQ(shown(keys::kPresetDropdown), nullptr) << "no presets, no drop-down";
    const struct
    {
        QString column;
        QString sample; // empty: no sample line
        QString fieldKey;
        // Positions in the drop-down: 0 is the ignore entry, 1 the code and 2 the name, while -1
        // is an empty box.
        int shownItem; // -1: no item shown
    } cases[] = {
        {QStringLiteral("کد"), QStringLiteral("A-1"),
         keys::mappingField(QStringLiteral("کد"), Target::code), 1},
        {QStringLiteral("نام"), QString(), keys::mappingField(QStringLiteral("نام"), Target::name),
         2},
        // A number in the sheet; a target the list does not offer shows no item.
        {QStringLiteral("قیمت"), QStringLiteral("1200"),
         keys::mappingField(QStringLiteral("قیمت"), Target::categoryPath), -1},
        {QStringLiteral("توضیح"), QString(),
         keys::mappingField(QStringLiteral("توضیح"), std::nullopt), 0},
    };
    // The name column's sample is null and the description column's is missing because the row is
    // short. Both must show no sample line, while the number 1200 is written out as text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column.toStdString());
        QWidget* row = shown(keys::mappingRow(c.column));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(textsOf(row, QStringLiteral("product-import-mapping-sample")),
                  c.sample.isEmpty() ? QStringList() : QStringList{c.sample});
        // The key holds the column and its current target, so finding the box by it already proves
        // which target the row believes it has.
        auto* field = row->findChild<QComboBox*>(c.fieldKey);
        ASSERT_NE(field, nullptr) << c.fieldKey.toStdString();
        EXPECT_EQ(field->currentIndex(), c.shownItem);
    }
    EXPECT_EQ(keys::mappingField(QStringLiteral("قیمت"), Target::salePrice),
              QStringLiteral("product-import-mapping-field-قیمت-sale_price"));

    // The list offers the ignore entry and every field but the two paths and unknown.
    auto* price =
        shown<QComboBox>(keys::mappingField(QStringLiteral("قیمت"), Target::categoryPath));
    ASSERT_NE(price, nullptr);
    QStringList offered;
    for (int i = 0; i < price->count(); ++i)
        offered << price->itemText(i);
    // The ignore entry and 13 fields. A new target field that the list offers changes this number.
    EXPECT_EQ(offered.size(), 14);
    // mid(1) leaves out the ignore entry, which is not a target field.
    for (Target hidden : {Target::categoryPath, Target::categoryParentPath, Target::unknown})
        EXPECT_FALSE(offered.mid(1).contains(productImportTargetFieldLabel(hidden)));

    // Picking renames the field and reaches the controller; ignoring goes back to null.
    const int sale = price->findText(productImportTargetFieldLabel(Target::salePrice));
    // Setting the index does not emit activated(), the signal Qt sends for a user's choice, so the
    // test sends it itself. The same is done below for the ignore entry.
    price->setCurrentIndex(sale);
    emit price->activated(sale);
    processEvents();
    // The same widget gets a new name when its target changes, so a later lookup has to use the
    // key of the new target.
    EXPECT_EQ(price->objectName(), keys::mappingField(QStringLiteral("قیمت"), Target::salePrice));
    const auto* ready = std::get_if<ProductImportMappingReady>(&flow().state());
    ASSERT_NE(ready, nullptr);
    EXPECT_EQ(ready->currentMapping.target(QStringLiteral("قیمت")), Target::salePrice);
    price->setCurrentIndex(0);
    emit price->activated(0);
    processEvents();
    // Read again after the second choice: the controller may have put a new state in place of the
    // one the old pointer led to.
    ready = std::get_if<ProductImportMappingReady>(&flow().state());
    EXPECT_EQ(ready->currentMapping.target(QStringLiteral("قیمت")), std::nullopt);
    EXPECT_EQ(price->objectName(), keys::mappingField(QStringLiteral("قیمت"), std::nullopt));
}

TEST_F(ImportScreensTest, APresetReplacesEveryRowsTargetAndTheStrategyFollowsTheState)
{
    // The first preset leaves out the name column and sets the code to null. The two must end the
    // same, as ignored. The second preset has an empty mapping and is there to make a list of two.
    const std::string presets =
        R"([{"id":1,"name":"پخش‌کننده","mapping":[{"source_column":"کد","target_field":null},)"
        R"({"source_column":"قیمت","target_field":"sale_price"},)"
        R"({"source_column":"توضیح","target_field":"unit"}]},)"
        R"({"id":2,"name":"خالی","mapping":[]}])";
    router().go(QStringLiteral("/products/import/mapping"));
    const ProductImportAnalysis analysis = screensAnalysis(presets);
    setFlow(ProductImportMappingReady{analysis, analysis.suggestedMapping, Strategy::createOnly});
    show(new ProductImportMappingPage(*container));
    auto* dropdown = shown<QComboBox>(keys::kPresetDropdown);
    ASSERT_NE(dropdown, nullptr);
    // Index -1 is no current item. A combo box that preselected its first entry would claim a
    // preset that has not been applied.
    EXPECT_EQ(dropdown->currentIndex(), -1) << "no preset chosen at first";
    ASSERT_EQ(dropdown->count(), 2);
    EXPECT_EQ(dropdown->itemText(0), QStringLiteral("پخش‌کننده"));

    dropdown->setCurrentIndex(0);
    emit dropdown->activated(0);
    processEvents();
    const auto* ready = std::get_if<ProductImportMappingReady>(&flow().state());
    ASSERT_NE(ready, nullptr);
    // Equality with the preset's own mapping shows that it replaces the old one. Had the two been
    // merged, the name column would have kept its suggested target.
    EXPECT_EQ(ready->currentMapping, analysis.mappingPresets[0].mapping) << "the whole mapping";
    // Every row shows the preset's target, a column the preset leaves out as ignored.
    for (const auto& [column, target] : std::vector<std::pair<QString, std::optional<Target>>>{
             {QStringLiteral("کد"), std::nullopt},
             {QStringLiteral("نام"), std::nullopt},
             {QStringLiteral("قیمت"), Target::salePrice},
             {QStringLiteral("توضیح"), Target::unit}}) {
        // The box is looked up under the key of the target it should have now, so a row that was
        // not redrawn is not found and fails the check.
        auto* field = shown<QComboBox>(keys::mappingField(column, target));
        ASSERT_NE(field, nullptr) << column.toStdString();
        EXPECT_EQ(field->currentText(),
                  target ? productImportTargetFieldLabel(*target)
                         : QStringLiteral("چشم‌پوشی از این ستون"));
    }

    // The strategy segments show the state's choice, whoever changed it.
    flow().setDuplicateStrategy(Strategy::upsert);
    processEvents();
    EXPECT_TRUE(shown<QAbstractButton>(keys::strategySegment(Strategy::upsert))->isChecked());
    EXPECT_FALSE(shown<QAbstractButton>(keys::strategySegment(Strategy::createOnly))->isChecked());
    QTest::mouseClick(shown<QAbstractButton>(keys::strategySegment(Strategy::createOnly)),
                      Qt::LeftButton);
    processEvents();
    // The pointer taken before the two strategy changes is not used again; the state is read anew.
    ready = std::get_if<ProductImportMappingReady>(&flow().state());
    EXPECT_EQ(ready->strategy, Strategy::createOnly);
}

// The validate button saves the mapping first only when asked to and named; a refused save is
// told in a snack bar and the validation goes on.
TEST_F(ImportScreensTest, ValidatingSavesTheMappingOnlyWhenAskedAndNamed)
{
    const struct
    {
        const char* name;
        bool save;
        QString typed;
        // This also sets how many saves are expected: one where there is an answer, none where it
        // is absent.
        std::optional<TestResponse> saveAnswer; // none: no save is sent
        QString snack;
    } cases[] = {
        {"not asked", false, QStringLiteral("نام"), std::nullopt, {}},
        {"asked without a name", true, QStringLiteral("   "), std::nullopt, {}},
        {"asked and named",
         true,
         QStringLiteral("  فهرست چای  "),
         catalogDataAnswer(R"({"id":3,"name":"فهرست چای","mapping":[]})", 201),
         {}},
        {"refused", true, QStringLiteral("تکراری"),
         TestResponse(422, R"({"message":"نگاشتی با همین نام ذخیره شده است."})"),
         QStringLiteral("نگاشتی با همین نام ذخیره شده است.")},
    };
    // The name of three spaces counts as no name, so nothing is saved. "  فهرست چای  " is saved
    // without the spaces around it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The mapping screen has to be at the router's current location, because it is the screen
        // on top that moves on to the validation.
        router().go(QStringLiteral("/products/import/mapping"));
        setFlow(ProductImportMappingReady{screensAnalysis(), screensAnalysis().suggestedMapping,
                                          Strategy::createOnly});
        show(new ProductImportMappingPage(*container));
        auto* save = shown<QCheckBox>(keys::kSavePreset);
        ASSERT_NE(save, nullptr);
        EXPECT_FALSE(save->isChecked());
        // The name field is not shown until the box is ticked, and the box starts unticked on each
        // new page.
        EXPECT_EQ(shown(keys::kPresetName), nullptr) << "the name field comes with the box";
        // Unlike the combo box's activated(), a check box's toggled() is emitted for a change made
        // in code too, so no signal has to be sent by hand.
        save->setChecked(c.save);
        if (c.save) {
            auto* name = shown<QLineEdit>(keys::kPresetName);
            ASSERT_NE(name, nullptr);
            name->setText(c.typed);
        }
        const int savesBefore = requestsTo("POST", kScreensPresetsPath);
        if (c.saveAnswer) {
            // The scripted save answer is added just where a save is expected. The empty list is
            // there for a read of the presets that may follow it.
            script->add("POST", kScreensPresetsPath, *c.saveAnswer);
            script->add("GET", kScreensPresetsPath, catalogDataAnswer("[]"));
        }
        script->add(
            "POST", "/api/products/import/7/validate",
            catalogDataAnswer(R"({"total_rows":1,"valid_rows":1,"error_rows":0,"errors":[]})"));
        QTest::mouseClick(shown<QAbstractButton>(keys::kValidate), Qt::LeftButton);
        // The wait is the same in each case: after a refused save, too, the flow has to reach the
        // validation's result.
        ASSERT_TRUE(driveUntil(
            [&] { return std::holds_alternative<ProductImportValidationReady>(state()); }));
        // Both numbers come from the same growing log, so the difference is what this case sent.
        const int saves = requestsTo("POST", kScreensPresetsPath) - savesBefore;
        EXPECT_EQ(saves, c.saveAnswer ? 1 : 0);
        if (saves == 1) {
            const auto& sent = server.requests();
            // Searched from the end, because the log still holds the save of an earlier case and
            // the latest one is meant.
            for (auto it = sent.rbegin(); it != sent.rend(); ++it)
                if (it->method == "POST" && it->path == kScreensPresetsPath) {
                    EXPECT_EQ(Json::parse(it->body)["name"], c.typed.trimmed().toStdString());
                    break;
                }
        }
        // A refused save shows the server's own message. In the other cases the text is empty, so
        // a save that went well says nothing.
        EXPECT_EQ(snackText(), c.snack);
        EXPECT_EQ(router().location(), QStringLiteral("/products/import/validation"))
            << "the screen on top opens the validation";
    }
}

// ---- The validation screen ----

TEST_F(ImportScreensTest, TheValidationBodyFollowsTheResult)
{
    const struct
    {
        const char* name;
        std::string result;
        // Which parts of the body are shown, and last whether the commit button can be pressed.
        bool notice, strategy, preview, errorList, commitEnabled;
        QStringList previewLabels;
        QStringList previewNote;
    } cases[] = {
        {"a user file with issues",
         R"("total_rows":4,"valid_rows":2,"error_rows":2,"kind":"products",)"
         R"("preview":{"created_count":1,"updated_count":1,"skipped_count":0,)"
         R"("summary":{"categories_created":3}},)"
         R"("errors":[{"row":2,"field":"name","message":"نام خالی است.","type":"error"},)"
         R"({"row":4,"field":"code","message":"تکراری","type":"skip"}])",
         false,
         false,
         true,
         true,
         true,
         {QStringLiteral("محصول جدید"), QStringLiteral("به‌روزرسانی"),
          QStringLiteral("نادیده گرفته می‌شود")},
         {QStringLiteral("3 دسته‌بندی جدید هم ساخته می‌شود.")}},
        {"no valid row",
         R"("total_rows":2,"valid_rows":0,"error_rows":2,"kind":"products")",
         false,
         false,
         false,
         false,
         false,
         {},
         {}},
        {"an own product export",
         R"("total_rows":5,"valid_rows":5,"error_rows":0,"kind":"products","is_orvane_export":true,)"
         R"("preview":{"created_count":0,"updated_count":0,"skipped_count":5})",
         true,
         true,
         true,
         false,
         true,
         {QStringLiteral("محصول جدید"), QStringLiteral("به‌روزرسانی"),
          QStringLiteral("نادیده گرفته می‌شود")},
         {}},
        {"an own category export",
         R"("total_rows":3,"valid_rows":3,"error_rows":0,"kind":"categories","is_orvane_export":true,)"
         R"("preview":{"created_count":2,"skipped_count":0,"summary":{"categories_created":2,)"
         R"("categories_matched":1}})",
         true,
         false,
         true,
         false,
         true,
         {QStringLiteral("دسته‌بندی جدید"), QStringLiteral("از قبل موجود"),
          QStringLiteral("نادیده گرفته می‌شود")},
         {}},
    };
    // The validation screen is not the current location here, so it draws each state without
    // moving the flow on.
    router().go(QStringLiteral("/products"));
    show(productImportValidationPage(*container));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProductImportValidationResult result = screensResult(c.result);
        setFlow(ProductImportValidationReady{result, 7, {}, Strategy::createOnly});
        // The counts come in the order total, valid, errors. For the first case that is 4, 2, 2.
        EXPECT_EQ(textsOf(shown(keys::kCounts), QStringLiteral("import-count")),
                  (QStringList{QString::number(result.totalRows), QString::number(result.validRows),
                               QString::number(result.errorRows)}));
        // The notice follows is_orvane_export, and the strategy choice needs a product file as
        // well: the own category export has the notice but no strategy.
        EXPECT_EQ(shown(keys::kRecognizedNotice) != nullptr, c.notice);
        EXPECT_EQ(shown(keys::kStrategy) != nullptr, c.strategy);
        EXPECT_EQ(shown(keys::kPreview) != nullptr, c.preview);
        // Without a preview, shown() gives null and textsOf an empty list, which is what the case
        // with no valid row expects.
        EXPECT_EQ(textsOf(shown(keys::kPreview), QStringLiteral("import-count-label")),
                  c.previewLabels);
        // The note on new categories belongs to a product file. The category export also has
        // categories_created, 2, but there the categories are the main counts and no note is
        // shown.
        EXPECT_EQ(textsOf(shown(keys::kPreview), keys::kPreviewCategoriesNote), c.previewNote);
        // The list depends on the errors themselves and not on their count: the case with no valid
        // row has error_rows 2 but an empty errors array, and shows no list.
        QWidget* list = shown(keys::kErrorList);
        EXPECT_EQ(list != nullptr, c.errorList);
        QStringList titles;
        // Row 2 with the field "name" gives the title "ردیف 2 — name".
        for (const ProductImportRowError& issue : result.errors)
            titles << QStringLiteral("ردیف %1 — %2").arg(issue.row).arg(issue.field);
        EXPECT_EQ(textsOf(list, QStringLiteral("import-issue-title")), titles)
            << "one tile per issue, in the server's order";
        auto* commit = shown<QAbstractButton>(keys::kCommit);
        // The button has to be there in each case. With 0 valid rows it is disabled, not hidden.
        ASSERT_NE(commit, nullptr);
        EXPECT_EQ(commit->isEnabled(), c.commitEnabled);
    }
}

// ---- The result screen ----

TEST_F(ImportScreensTest, TheResultBodiesFollowTheJob)
{
    const struct
    {
        const char* name;
        std::string job;
        QString title;
        // A job without a total shows no line about its rows, while a total of 0 shows a line with
        // 0, so absent and zero must stay apart.
        QStringList rowsLine;
        // For products the middle count is updated_count. For a category file it is the number of
        // categories matched: 6 in the last case, where updated_count is 0.
        QStringList counts, labels, note;
        int reportTiles; // -1: no list
    } cases[] = {
        {"queued with its rows",
         R"("status":"queued","total_rows":20)",
         QStringLiteral("در صف پردازش قرار دارد..."),
         {QStringLiteral("20 ردیف در حال پردازش است.")},
         {},
         {},
         {},
         -1},
        {"processing without a total",
         R"("status":"processing")",
         QStringLiteral("در حال ورود اطلاعات..."),
         {},
         {},
         {},
         {},
         -1},
        {"processing a total of 0",
         R"("status":"processing","total_rows":0)",
         QStringLiteral("در حال ورود اطلاعات..."),
         {QStringLiteral("0 ردیف در حال پردازش است.")},
         {},
         {},
         {},
         -1},
        {"products that made categories",
         R"("status":"completed","created_count":5,"updated_count":2,"skipped_count":0,)"
         R"("summary":{"categories_created":2},)"
         R"("error_report":[{"row":3,"field":"sale_price","message":"نامعتبر","type":"error"}])",
         QStringLiteral("ورود اطلاعات با موفقیت انجام شد."),
         {},
         {QStringLiteral("5"), QStringLiteral("2"), QStringLiteral("0")},
         {QStringLiteral("ایجادشده"), QStringLiteral("به‌روزرسانی‌شده"),
          QStringLiteral("نادیده‌گرفته‌شده")},
         {QStringLiteral("2 دسته‌بندی جدید هم ساخته شد.")},
         1},
        {"products alone",
         R"("status":"completed","created_count":1)",
         QStringLiteral("ورود اطلاعات با موفقیت انجام شد."),
         {},
         {QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0")},
         {QStringLiteral("ایجادشده"), QStringLiteral("به‌روزرسانی‌شده"),
          QStringLiteral("نادیده‌گرفته‌شده")},
         {},
         -1},
        {"categories",
         R"("status":"completed","kind":"categories","created_count":4,)"
         R"("summary":{"categories_created":4,"categories_matched":6})",
         QStringLiteral("ورود دسته‌بندی‌ها با موفقیت انجام شد."),
         {},
         {QStringLiteral("4"), QStringLiteral("6"), QStringLiteral("0")},
         {QStringLiteral("ایجادشده"), QStringLiteral("از قبل موجود"),
          QStringLiteral("نادیده‌گرفته‌شده")},
         {},
         -1},
    };
    router().go(QStringLiteral("/products"));
    show(productImportResultPage(*container));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProductImportJob job = screensJob(c.job);
        // The flow state is chosen from the parsed status, so a case cannot pair a completed job
        // with the in-progress state.
        const bool done = job.status == ProductImportJobStatus::completed;
        if (done)
            setFlow(ProductImportCompleted{job});
        else
            setFlow(ProductImportJobInProgress{job});
        const QString titleKey = done ? QStringLiteral("product-import-completed-title")
                                      : QStringLiteral("product-import-in-progress-title");
        EXPECT_EQ(textsOf(window.get(), titleKey), QStringList{c.title});
        // The line is looked up in the whole window, so the check also shows that it is gone once
        // the body of a completed job is drawn.
        EXPECT_EQ(textsOf(window.get(), QStringLiteral("product-import-in-progress-rows")),
                  c.rowsLine);
        EXPECT_EQ(textsOf(shown(keys::kCounts), QStringLiteral("import-count")), c.counts);
        EXPECT_EQ(textsOf(shown(keys::kCounts), QStringLiteral("import-count-label")), c.labels);
        EXPECT_EQ(textsOf(window.get(), keys::kResultCategoriesNote), c.note);
        QWidget* report = shown(keys::kResultErrorList);
        // -1 means that no list is shown, which is not the same as a list with 0 tiles.
        EXPECT_EQ(
            report ? static_cast<int>(
                         report->findChildren<QLabel*>(QStringLiteral("import-issue-title")).size())
                   : -1,
            c.reportTiles);
        // The way back to the list is offered on completion. A job still running has no such
        // button.
        EXPECT_EQ(shown(keys::kBackToList) != nullptr, done);
    }

    // Both ends lead back to the list, not through the import screens.
    for (const ProductImportFlowState& end :
         {ProductImportFlowState(ProductImportCompleted{screensJob(R"("status":"completed")")}),
          ProductImportFlowState(ProductImportError{QStringLiteral("ناموفق")})}) {
        // go() and then push() put the result above the start screen, as in a real import, so
        // there is something on the stack that the button has to clear.
        router().go(QStringLiteral("/products/import"));
        // The push is run detached, so the test goes on without waiting for it to end.
        runDetached(router().push(QStringLiteral("/products/import/result")));
        processEvents(3);
        setFlow(end);
        // The result page from the loop above is still in the window, so the click is on the real
        // button while the router moves between its stub pages.
        QTest::mouseClick(shown<QAbstractButton>(keys::kBackToList), Qt::LeftButton);
        ASSERT_TRUE(driveUntil([&] { return router().location() == "/products"; }));
        // The stack is the product list alone: the start and the result screens are both gone from
        // it.
        EXPECT_EQ(router().stack(), QStringList{QStringLiteral("/products")});
    }
}

// A finished import that made categories reads the category list again, once per job; one that
// made none leaves it.
TEST_F(ImportScreensTest, OnlyAnImportThatMadeCategoriesReloadsThem)
{
    router().go(QStringLiteral("/products"));
    show(productImportResultPage(*container));
    const struct
    {
        const char* name;
        // The ids differ because the reload happens once per job: with one id for all, a later
        // case could be taken for a job already dealt with.
        std::string job;
        bool reloads;
    } cases[] = {
        {"products alone", R"("id":7,"status":"completed","created_count":3)", false},
        {"products with new categories",
         R"("id":8,"status":"completed","summary":{"categories_created":1})", true},
        {"a category file", R"("id":9,"status":"completed","kind":"categories")", true},
    };
    // The category file has no summary, so its kind alone must be enough for a reload. The
    // products alone have a created_count of 3, which must not be taken for categories.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = requestsTo("GET", kScreensCategoriesPath);
        // Two answers, for the two reads a case may make: a first load of the list and the reload.
        script->add("GET", kScreensCategoriesPath, catalogDataAnswer("[]"));
        script->add("GET", kScreensCategoriesPath, catalogDataAnswer("[]"));
        const ProductImportJob job = screensJob(c.job);
        setFlow(ProductImportCompleted{job});
        // The same job drawn again does not read the list again.
        setFlow(ProductImportIdle{});
        // Leaving the completed state and coming back makes the screen draw the same job a second
        // time.
        setFlow(ProductImportCompleted{job});
        if (c.reloads)
            ASSERT_TRUE(
                driveUntil([&] { return requestsTo("GET", kScreensCategoriesPath) > before; }));
        // A read that must not happen cannot be waited for. After this full exchange, an unwanted
        // one sent earlier would be in the log and would be counted.
        settle();
        const int reads = requestsTo("GET", kScreensCategoriesPath) - before;
        if (c.reloads)
            EXPECT_GE(reads, 1);
        else
            EXPECT_EQ(reads, 0);
        EXPECT_LE(reads, 2) << "a first load at most, and one reload";
    }
}

// A read sent while the job ran answers "processing" after a newer one saw it completed: the
// result screen stays on the completed body.
TEST_F(ImportScreensTest, ALateProcessingDoesNotTakeTheResultBack)
{
    // The validation screen is on top, so once the commit is accepted it is the one that opens the
    // result.
    router().go(QStringLiteral("/products/import/validation"));
    setFlow(ProductImportValidationReady{
        screensResult(R"("total_rows":2,"valid_rows":2,"error_rows":0)"),
        7,
        {},
        Strategy::createOnly});
    show(productImportValidationPage(*container));
    // Committing takes two answers: the 202, whose body is not a job, and then the first read of
    // the job, which finds it queued.
    script->add("POST", "/api/products/import/7/commit", TestResponse(202, "{}"));
    script->add("GET", kScreensJobPath,
                catalogDataAnswer(jobAnswer(R"("status":"queued","total_rows":2)")));
    QTest::mouseClick(shown<QAbstractButton>(keys::kCommit), Qt::LeftButton);
    // The first read of the job is the one that said queued, so the screen placed next comes up
    // with the body of a waiting job.
    ASSERT_TRUE(driveUntil([&] { return router().location() == "/products/import/result"; }));
    // The router's page is a stand-in; the result screen is placed as the one on top.
    show(productImportResultPage(*container));
    EXPECT_EQ(textsOf(window.get(), QStringLiteral("product-import-in-progress-title")),
              QStringList{QStringLiteral("در صف پردازش قرار دارد...")});

    // The last argument holds this answer back until release() is called with the index that add()
    // returned.
    const size_t late =
        script->add("GET", kScreensJobPath,
                    catalogDataAnswer(jobAnswer(R"("status":"processing","total_rows":2)")), true);
    // Two seconds on the test clock bring the next poll. Its request is the second read of the
    // job, and it stays without an answer.
    clock.advance(2s);
    // Waits until the held read has reached the server. Otherwise it could take the completed
    // answer that is added next, and the two would change places.
    ASSERT_TRUE(driveUntil([&] { return requestsTo("GET", kScreensJobPath) == 2; }));
    // The answer for the third read, which is sent while the second is still open, so the newer
    // read is answered first.
    script->add("GET", kScreensJobPath,
                catalogDataAnswer(jobAnswer(R"("status":"completed","created_count":2)")));
    clock.advance(2s);
    ASSERT_TRUE(driveUntil([&] { return shown(keys::kCompleted) != nullptr; }));

    // Taken before the release, so a rise by one is the late answer coming in.
    const int arrived = arrivals->arrived();
    script->release(late);
    ASSERT_TRUE(driveUntil([&] { return arrivals->arrived() == arrived + 1; }));
    // The arrival is counted before the controller has dealt with the answer. This exchange gives
    // it time to do so, since checking at once could pass too early.
    settle();
    EXPECT_NE(shown(keys::kCompleted), nullptr);
    EXPECT_EQ(shown(keys::kInProgress), nullptr);
    EXPECT_TRUE(std::holds_alternative<ProductImportCompleted>(state()));
    // The late "processing" must not start the polling again either, or the finished job would be
    // asked for over and over.
    EXPECT_FALSE(flow().isPolling());
}

// ---- The insights page on answers it cannot read ----

// A month without a sale.
const std::string kQuietMonth =
    R"({"period":"month","totals":{"revenue":0,"profit":0,"sold_products_count":0},)"
    R"("best_by_amount":[],"best_by_quantity":[],"most_profitable":[],)"
    R"("below_cost":{"count":0,"items":[]},"concentration":{"products_count":0,)"
    R"("classes":{"a":{},"b":{},"c":{}}},"idle_stock":{"days":30,"count":0,"value":0,)"
    R"("items":[]},"by_category":[],"without_cost_count":0})";

TEST_F(ImportScreensTest, UnreadableInsightsShowTheErrorAndItsRetryReadsAgain)
{
    // A readable snapshot, used in the cases where the insights answer is the bad one and again
    // for the retry.
    const std::string snapshot =
        R"({"goods_count":2,"service_count":1,"untracked_goods_count":0,"low_stock_count":0,)"
        R"("out_of_stock_count":0,"capital":{"cost_value":1000,"sale_value":1500,)"
        R"("potential_profit":500,"uncosted_count":0}})";
    const struct
    {
        const char* name;
        TestResponse snapshot, insights;
        // Answers that cannot be read show the page's own general message. A refusal that carries
        // a message shows that message as it is.
        QString message;
    } cases[] = {
        {"figures of the wrong type", catalogDataAnswer(snapshot),
         catalogDataAnswer(R"({"totals":"none","best_by_amount":{}})"),
         ProductInsightsPage::kUnexpected},
        {"no JSON at all", catalogDataAnswer(snapshot), TestResponse(200, "<html>down</html>"),
         ProductInsightsPage::kUnexpected},
        {"an unreadable snapshot", catalogDataAnswer(R"({"capital":[]})"),
         catalogDataAnswer(kQuietMonth), ProductInsightsPage::kUnexpected},
        {"a refusal with its message", catalogDataAnswer(snapshot),
         TestResponse(403, R"({"message":"گزارش در دسترس نیست."})"),
         QStringLiteral("گزارش در دسترس نیست.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The page makes two reads, and one bad answer is enough for the error view: in the third
        // case the insights are fine and the snapshot is not.
        script->add("GET", "/api/products/insights/summary", c.snapshot);
        script->add("GET", "/api/products/insights", c.insights);
        show(new ProductInsightsPage(*container, DashboardPeriod::month), 1000);
        ASSERT_TRUE(
            driveUntil([&] { return shown(ErrorStateView::kMessageObjectName) != nullptr; }));
        EXPECT_EQ(shown<QLabel>(ErrorStateView::kMessageObjectName)->text(), c.message);
        // The figures that could be read are not shown beside the error.
        EXPECT_EQ(shown(QStringLiteral("product-insights-summary")), nullptr);

        // Answers for both reads, as the retry sends both again and not just the one that failed.
        script->add("GET", "/api/products/insights/summary", catalogDataAnswer(snapshot));
        script->add("GET", "/api/products/insights", catalogDataAnswer(kQuietMonth));
        QTest::mouseClick(shown<QAbstractButton>(ErrorStateView::kRetryObjectName), Qt::LeftButton);
        ASSERT_TRUE(driveUntil(
            [&] { return shown(QStringLiteral("product-insights-summary")) != nullptr; }));
        EXPECT_EQ(shown(ErrorStateView::kMessageObjectName), nullptr);
        // Both reads of the retry have reached the server and been answered: one still on its
        // way when the page goes would take the next case's answer, and leave that case's own
        // read without one.
        ASSERT_TRUE(driveUntil(
            [&] { return script->unused() == 0 && script->answered() == script->taken(); }));
        // The next case starts from nothing read, and from no answer left over.
        window.reset();
        processEvents(5);
        ASSERT_TRUE(driveUntil([&] { return script->answered() == script->taken(); }));
        // Answers left in the script would be given to the next case's reads in place of its own.
        script->dropUnused();
    }
}

// The business's unit can answer after the figures: until then they read in toman, the unit
// a business has before its settings say otherwise, and then in the business's own.
TEST_F(ImportScreensTest, TheInsightsAreWrittenAgainInTheUnitThatAnswersAfterThem)
{
    const std::string snapshot =
        R"({"goods_count":1,"service_count":0,"untracked_goods_count":0,"low_stock_count":0,)"
        R"("out_of_stock_count":0,"capital":{"cost_value":250000,"sale_value":300000,)"
        R"("potential_profit":50000,"uncosted_count":0}})";
    // The settings' answer is held back while the figures are answered at once, which fixes the
    // order the test is about. The business's unit in it is the rial.
    const size_t unit = script->add(
        "GET", "/api/settings/invoicing",
        TestResponse(200, R"({"data":{"vat_rate_percent":10,"currency_display_unit":"rial"}})"),
        true);
    script->add("GET", "/api/products/insights/summary", catalogDataAnswer(snapshot));
    script->add("GET", "/api/products/insights", catalogDataAnswer(kQuietMonth));
    show(new ProductInsightsPage(*container, DashboardPeriod::month), 1000);
    ASSERT_TRUE(
        driveUntil([&] { return shown(QStringLiteral("product-insights-summary")) != nullptr; }));
    // Looks for the unit's word in whatever label is shown, so the test does not depend on which
    // figures carry it or how their numbers are written.
    const auto saysMoneyIn = [&](const QString& unitName) {
        for (QLabel* label : window->findChildren<QLabel*>())
            if (label->isVisible() && label->text().contains(unitName))
                return true;
        return false;
    };
    EXPECT_TRUE(saysMoneyIn(QStringLiteral("تومان")));
    EXPECT_FALSE(saysMoneyIn(QStringLiteral("ریال")));

    // From here nothing but the settings' answer is new, so a change of the unit has to come from
    // the page writing its figures again.
    script->release(unit);
    EXPECT_TRUE(driveUntil([&] { return saysMoneyIn(QStringLiteral("ریال")); }))
        << "the figures stayed in the unit they were first written in";
    // Not one shown label may keep the old unit, or the page would mix amounts in toman with
    // amounts in rials.
    EXPECT_FALSE(saysMoneyIn(QStringLiteral("تومان")));
}

// A page closed while its retry still reads lets go of that read: the next page reads anew
// instead of showing the late answer meant for the one before it.
TEST_F(ImportScreensTest, AClosedInsightsPageLetsGoOfItsRetryRead)
{
    const std::string snapshot =
        R"({"goods_count":1,"service_count":0,"untracked_goods_count":0,"low_stock_count":0,)"
        R"("out_of_stock_count":0,"capital":{"cost_value":0,"sale_value":0,)"
        R"("potential_profit":0,"uncosted_count":0}})";
    script->add("GET", "/api/products/insights/summary", catalogDataAnswer(snapshot));
    // The first read fails, so that there is a retry to press.
    script->add("GET", "/api/products/insights", TestResponse(200, "<html>down</html>"));
    show(new ProductInsightsPage(*container, DashboardPeriod::month), 1000);
    ASSERT_TRUE(driveUntil([&] { return shown(ErrorStateView::kRetryObjectName) != nullptr; }));

    script->add("GET", "/api/products/insights/summary", catalogDataAnswer(snapshot));
    // The retry's insights read is held open. It would fail again, so a later page that picked it
    // up would show an error not its own.
    const size_t late =
        script->add("GET", "/api/products/insights", TestResponse(200, "<html>late</html>"), true);
    QTest::mouseClick(shown<QAbstractButton>(ErrorStateView::kRetryObjectName), Qt::LeftButton);
    // Two requests are the first read and the retry, so the retry is known to be on its way when
    // the page is closed.
    ASSERT_TRUE(driveUntil([&] { return requestsTo("GET", "/api/products/insights") == 2; }));
    window.reset();
    processEvents(5);
    // With the page gone, both providers must have left the container although one read is still
    // open. A later page then makes them anew and sends its own requests.
    EXPECT_FALSE(container->exists(productInsightsProvider(DashboardPeriod::month)));
    EXPECT_FALSE(container->exists(productSnapshotProvider));
    // Released after the checks, so the answer comes in when its provider no longer exists and the
    // read does not stay open into the teardown.
    script->release(late);
}

// ---- The start view ----

TEST_F(ImportScreensTest, TheStartViewPicksAndDownloadsEachTemplate)
{
    int picks = 0;
    std::vector<ProductImportKind> templates;
    // The start view takes plain callbacks, so it is tested without the fixture's window or the
    // controller. The unique_ptr owns it, as it has no parent.
    std::unique_ptr<QWidget> view(
        pickFileView([&] { ++picks; }, [&](ProductImportKind kind) { templates.push_back(kind); }));
    view->resize(400, 600);
    view->show();
    processEvents();
    QTest::mouseClick(view->findChild<QAbstractButton*>(keys::kPickFile), Qt::LeftButton);
    QTest::mouseClick(view->findChild<QAbstractButton*>(keys::kTemplateProducts), Qt::LeftButton);
    QTest::mouseClick(view->findChild<QAbstractButton*>(keys::kTemplateCategories), Qt::LeftButton);
    EXPECT_EQ(picks, 1);
    // The order is checked as well: the products button asks for the products template and the
    // categories button for the categories one, once each.
    EXPECT_EQ(templates, (std::vector<ProductImportKind>{ProductImportKind::products,
                                                         ProductImportKind::categories}));
    EXPECT_NE(view->findChild<QLabel*>(keys::kOrderHint), nullptr);
}

} // namespace
} // namespace orvane
