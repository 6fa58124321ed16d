/*
 * Runs the product import against a scripted test server, first through its repositories and then
 * through the controller that turns their answers into flow states. A test scripts the answer for
 * a method and path before making the call that needs it, then checks the result and the requests
 * the server logged. The flow tests also record the states in order and count answers as they
 * reach the client. Polling hangs on a fake clock, so a job is read again only when a test moves
 * time on. The last test checks which screen follows which state and needs no server.
 */
#include "api/json_read.h"
#include "catalog/catalog_exception.h"
#include "catalog/catalog_providers.h"
#include "catalog/categories_test_support.h"
#include "catalog/import_flow_controller.h"
#include "catalog/import_repository.h"
#include "catalog/models/product_import.h"
#include "platform/http/interceptor.h"
#include "support/general_client_fixture.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using testing::catalogDataAnswer;
using testing::driveUntil;
using testing::processEvents;
using testing::syncAwait;
using testing::TestRequest;
using testing::TestResponse;
using Target = ProductImportTargetField;
using Strategy = ProductImportDuplicateStrategy;

// Expected whenever an answer offers no usable message of its own, be it a refusal without one, an
// HTML page or, in the flow, data that cannot be read.
const QString kImportGenericText = QStringLiteral(
    "خطای غیرمنتظره‌ای رخ داد. لطفاً دوباره تلاش کنید.");
const std::string kAnalyzePath = "/api/products/import/analyze";
// The 41 in these paths is the import_id of the analysis answer and the id of the job answers
// below. The flow takes it from the analysis, so the numbers have to change together.
const std::string kValidatePath = "/api/products/import/41/validate";
const std::string kCommitPath = "/api/products/import/41/commit";
const std::string kJobPath = "/api/products/import/41";
const std::string kPresetsPath = "/api/products/import/mapping-presets";

// The two variants differ only in is_orvane_export, which decides whether the flow stops for
// mapping. The second column has a null target, so the suggestion includes a column that is known
// but not mapped.
std::string importAnalysisJson(bool ownExport)
{
    return std::string(R"({"import_id":41,"kind":"products","is_orvane_export":)") +
           (ownExport ? "true" : "false") +
           R"(,"headers":["کد","نام","قیمت"],"sample_rows":[["A1","چای",1200]],)"
           R"("suggested_mapping":[{"source_column":"کد","target_field":"code"},)"
           R"({"source_column":"نام","target_field":null},)"
           R"({"source_column":"قیمت","target_field":"sale_price"}],)"
           R"("mapping_presets":[]})";
}

// One row of the three is faulty, and the flow tests still commit after this result, so row errors
// alone do not block a commit.
constexpr const char* kImportValidationJson =
    R"({"total_rows":3,"valid_rows":2,"error_rows":1,"kind":"products",)"
    R"("errors":[{"row":3,"field":"name","message":"نام خالی است."}]})";

// The status is spliced in without escaping, so it has to be a plain word.
std::string importJobJson(const std::string& status, int created = 0)
{
    return R"({"id":41,"status":")" + status + R"(","created_count":)" + std::to_string(created) +
           R"(,"updated_count":0,"skipped_count":0})";
}

// Expected values are read from the same text the server is scripted to send, so a change to the
// sample reaches both sides.
ProductImportAnalysis analysisOf(bool ownExport)
{
    return ProductImportAnalysis::fromJson(Json::parse(importAnalysisJson(ownExport)));
}

ProductImportJob jobOf(const std::string& status, int created = 0)
{
    return ProductImportJob::fromJson(Json::parse(importJobJson(status, created)));
}

// What suggested_mapping in the sample analysis has to read as. The null target stays as an entry
// without a value, and the order follows the answer, since the mapping is compared and sent in
// that order.
const ProductImportColumnMapping
    kSuggested({{"کد", Target::code}, {"نام", std::nullopt}, {"قیمت", Target::salePrice}});

class ImportClientTest : public testing::GeneralClientFixture
{
public:
    // The script is attached to the server before a test body can send anything.
    ImportClientTest() { script->answerOn(server); }
    // A derived destructor runs before the base fixture is taken down, so the script is shut down
    // while the server still exists.
    ~ImportClientTest() override { script->shutDown(); }

    ProductImportRepository& imports() { return *container->read(productImportRepositoryProvider); }
    ProductImportMappingPresetRepository& presets()
    {
        return *container->read(productImportMappingPresetRepositoryProvider);
    }
    // Counts over the whole log of the test, so a test that loops over cases has to compare with
    // an earlier count. The path is matched without its query, which the log keeps separately.
    int requestsTo(const std::string& method, const std::string& path) const
    {
        int count = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const auto& r : server.requests())
            count += r.method == method && r.path == path;
        return count;
    }

    std::shared_ptr<testing::AnswerScript> script = std::make_shared<testing::AnswerScript>();
};

// Runs the task and drops its value. Nothing returned means it succeeded; an exception other than
// CatalogException passes through and fails the test, so it cannot be mistaken for success.
template<typename T> std::optional<QString> importFailureOf(QCoro::Task<T> task)
{
    try {
        syncAwait(std::move(task));
    } catch (const CatalogException& error) {
        return error.message();
    }
    return std::nullopt;
}

TEST_F(ImportClientTest, TheUploadIsOneFilePartUnderASafeName)
{
    script->add("POST", kAnalyzePath, catalogDataAnswer(importAnalysisJson(false)));
    // Quotes and line breaks in the content must arrive untouched, unlike those in the name.
    const QByteArray bytes("code,name\r\nA1,\"tea\"\r\n");
    // Copied as it is into the part's header, the quote would end the file name and the line break
    // would start a header of its own. The checks below want neither character in the sent name
    // and no X-Injected header, while the extension has to survive.
    const QString name = QStringLiteral("لیست \"قیمت\"\r\nX-Injected: 1.csv");
    EXPECT_EQ(syncAwait(imports().analyze(bytes, name)), analysisOf(false));

    const TestRequest sent = server.requests().back();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_TRUE(sent.hasHeader("Idempotency-Key"));
    EXPECT_FALSE(sent.hasHeader("X-Injected"));
    // Fatal on a mismatch, because the lines below index the first part.
    ASSERT_EQ(sent.parts.size(), 1u);
    EXPECT_EQ(sent.parts[0].name, "file");
    EXPECT_EQ(sent.parts[0].content, bytes.toStdString());
    EXPECT_EQ(sent.parts[0].fileName.find_first_of("\"\r\n"), std::string::npos)
        << sent.parts[0].fileName;
    EXPECT_NE(sent.parts[0].fileName.find(".csv"), std::string::npos);
}

TEST_F(ImportClientTest, AnUploadRefusedAsUnavailableIsNotSentAgain)
{
    // The server's own message has to come through, and a resend after the 503 would raise the
    // count to 2.
    script->add("POST", kAnalyzePath, TestResponse(503, R"({"message":"بعداً"})"));
    EXPECT_EQ(importFailureOf(imports().analyze("x", "a.csv")), QStringLiteral("بعداً"));
    EXPECT_EQ(requestsTo("POST", kAnalyzePath), 1);
}

TEST_F(ImportClientTest, ValidationCommitJobAndPresetsUseTheirExactRequests)
{
    script->add("POST", kValidatePath, catalogDataAnswer(kImportValidationJson));
    // A plain text body with status 202 must count as success, so commit cannot depend on reading
    // JSON from the answer.
    script->add("POST", kCommitPath, TestResponse(202, "accepted", "text/plain"));
    script->add("GET", kJobPath, catalogDataAnswer(importJobJson("queued")));
    script->add("GET", kPresetsPath, catalogDataAnswer(R"([{"id":3,"name":"الف","mapping":[]}])"));
    script->add("POST", kPresetsPath,
                catalogDataAnswer(R"({"id":4,"name":"ب","mapping":[{"source_column":"کد"}]})"));

    const ProductImportColumnMapping mapping({{"کد", Target::code}, {"نام", std::nullopt}});
    EXPECT_EQ(syncAwait(imports().validate(Strategy::upsert, 41, mapping)),
              ProductImportValidationResult::fromJson(Json::parse(kImportValidationJson)));
    syncAwait(imports().commit(41));
    EXPECT_EQ(syncAwait(imports().getJob(41)), jobOf("queued"));
    EXPECT_EQ(syncAwait(presets().listPresets()),
              (std::vector<ProductImportMappingPreset>{{3, "الف", {}}}));
    // The answer's entry has no target_field at all, which reads the same as an explicit null.
    EXPECT_EQ(syncAwait(presets().createPreset(mapping, "ب")),
              (ProductImportMappingPreset{
                  4, "ب",
                  ProductImportColumnMapping(
                      std::vector<ProductImportColumnMapping::Entry>{{"کد", std::nullopt}})}));

    const auto sent = server.requests();
    // The loop pairs the log with the table by position, so the calls above must keep the table's
    // order, and a longer log would run past its end.
    ASSERT_EQ(sent.size(), 5u);
    // An unmapped column is sent with an explicit null instead of being left out.
    const std::string wireMapping =
        R"([{"source_column":"کد","target_field":"code"},{"source_column":"نام","target_field":null}])";
    const struct
    {
        std::string method, path, body;
    } expected[] = {
        {"POST", kValidatePath,
         R"({"mapping":)" + wireMapping + R"(,"duplicate_strategy":"upsert"})"},
        {"POST", kCommitPath, ""},
        {"GET", kJobPath, ""},
        {"GET", kPresetsPath, ""},
        {"POST", kPresetsPath, R"({"name":"ب","mapping":)" + wireMapping + "}"},
    };
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].method, expected[i].method) << i;
        EXPECT_EQ(sent[i].path, expected[i].path) << i;
        EXPECT_EQ(sent[i].body, expected[i].body) << i;
        EXPECT_EQ(sent[i].rawQuery, "") << i;
        // Only the requests that change something on the server are checked for the key; the reads
        // carry no expectation either way.
        if (sent[i].method == "POST") {
            EXPECT_TRUE(sent[i].hasHeader("Idempotency-Key")) << i;
        }
    }
}

TEST_F(ImportClientTest, TemplatesAreDownloadsWithTheirOwnDefaultNames)
{
    // The scripted answers carry no file name, so the names expected here are the defaults for
    // each kind. Both downloads use the ordinary export path and differ from a real export by the
    // query template=1.
    const struct
    {
        ProductImportKind kind;
        std::string path;
        QString fileName;
    } cases[] = {
        {ProductImportKind::products, "/api/products/export",
         QStringLiteral("products-template.xlsx")},
        {ProductImportKind::categories, "/api/product-categories/export",
         QStringLiteral("product-categories-template.xlsx")},
    };
    for (const auto& c : cases) {
        script->add("GET", c.path, TestResponse(200, "PK", "application/octet-stream"));
        const CatalogExportFile file = syncAwait(imports().downloadTemplate(c.kind));
        EXPECT_EQ(file.fileName, c.fileName);
        EXPECT_EQ(file.bytes, QByteArray("PK"));
        EXPECT_EQ(server.requests().back().path, c.path);
        EXPECT_EQ(server.requests().back().rawQuery, "template=1");
    }
    // The products path answered with a file a moment ago; now it refuses, and the refusal has to
    // surface as a catalog error with the server's text.
    script->add("GET", "/api/products/export", TestResponse(403, R"({"message":"اجازه ندارید."})"));
    EXPECT_EQ(importFailureOf(imports().downloadTemplate(ProductImportKind::products)),
              QStringLiteral("اجازه ندارید."));
}

TEST_F(ImportClientTest, FailuresAndUnreadableAnswers)
{
    // A failed status becomes a CatalogException, with the server's message if there is one and
    // the generic text if not. A 200 whose body lacks data or has it in the wrong shape is a
    // MalformedAnswer instead, which importFailureOf would let through.
    const struct
    {
        const char* name;
        TestResponse answer;
        std::optional<QString> message; // none: not a catalog error
    } cases[] = {
        {"message", TestResponse(422, R"({"message":"فایل خالی است."})"),
         QStringLiteral("فایل خالی است.")},
        {"no message", TestResponse(422, R"({"errors":{"file":["x"]}})"), kImportGenericText},
        {"html", TestResponse(500, "<html/>", "text/html"), kImportGenericText},
        {"no data", TestResponse(200, R"({"ok":true})"), std::nullopt},
        {"data of the wrong shape", catalogDataAnswer(R"({"import_id":"x"})"), std::nullopt},
    };
    for (const auto& c : cases) {
        // The same answer is scripted for three calls, so they are held to the same rules even
        // though each reads a different type.
        script->add("POST", kAnalyzePath, c.answer);
        script->add("POST", kValidatePath, c.answer);
        script->add("GET", kJobPath, c.answer);
        if (c.message) {
            EXPECT_EQ(importFailureOf(imports().analyze("x", "a.csv")), c.message) << c.name;
            EXPECT_EQ(importFailureOf(imports().validate(Strategy::createOnly, 41, {})), c.message)
                << c.name;
            EXPECT_EQ(importFailureOf(imports().getJob(41)), c.message) << c.name;
        } else {
            EXPECT_THROW(syncAwait(imports().analyze("x", "a.csv")), MalformedAnswer) << c.name;
            EXPECT_THROW(syncAwait(imports().validate(Strategy::createOnly, 41, {})),
                         MalformedAnswer)
                << c.name;
            EXPECT_THROW(syncAwait(imports().getJob(41)), MalformedAnswer) << c.name;
        }
    }
    // Commit stands apart because it ignores the body of a success, so the unreadable 200 answers
    // above would not make it fail.
    script->add("POST", kCommitPath, TestResponse(422, R"({"message":"منقضی شد."})"));
    EXPECT_EQ(importFailureOf(imports().commit(41)), QStringLiteral("منقضی شد."));
}

// Counts the answers that have come back to the client, so a test knows a late one is in.
class ArrivalCounter final : public Interceptor
{
public:
    // Counts before handing the answer on, so the number can rise while the flow has yet to see
    // the answer. landHeld allows for that gap.
    QCoro::Task<HttpResponse> onResponse(HttpResponse response) override
    {
        ++m_arrived;
        co_return response;
    }
    // Failures count as arrivals too and are passed on as failures, so the counter does not change
    // how a call ends.
    QCoro::Task<ErrorOutcome> onError(HttpFailure failure) override
    {
        ++m_arrived;
        co_return failure;
    }
    int arrived() const { return m_arrived; }

private:
    int m_arrived = 0;
};

// The flow as its screens drive it, one step at a time.
class ImportFlowTest : public ImportClientTest
{
public:
    // The listener fires at once, so states begins with the idle state before a test does
    // anything. The interceptor goes in first, so that no answer to the flow is missed.
    void SetUp() override
    {
        general().addInterceptor(arrivals);
        m_subscription = container->listen(
            productImportControllerProvider,
            [this](const auto&, const ProductImportFlowState& next) { states.push_back(next); },
            FireImmediately::yes);
    }

    // Looks the controller up on each call, so a test does not hold on to one that an invalidation
    // has replaced.
    ProductImportController& flow()
    {
        return container->read(productImportControllerProvider.notifier());
    }
    ProductImportFlowState state() { return container->read(productImportControllerProvider); }

    // Works from whatever state the flow is in, since picking a file starts over; the looping
    // tests rely on this. A failed ASSERT leaves only this helper, and the calling test carries
    // on.
    void toMappingReady()
    {
        script->add("POST", kAnalyzePath, catalogDataAnswer(importAnalysisJson(false)));
        syncAwait(flow().pickFile("bytes", "list.xlsx"));
        ASSERT_TRUE(std::holds_alternative<ProductImportMappingReady>(state()));
    }
    // Always passes through mapping first, so it costs one analysis and one validation request.
    // The mapping and strategy are the ones the flow starts with.
    void toValidationReady()
    {
        toMappingReady();
        script->add("POST", kValidatePath, catalogDataAnswer(kImportValidationJson));
        syncAwait(flow().validate());
        ASSERT_TRUE(std::holds_alternative<ProductImportValidationReady>(state()));
    }
    // Commits with the given first job read.
    void commitWithFirstRead(const std::string& status)
    {
        toValidationReady();
        script->add("POST", kCommitPath, TestResponse(200, "{}"));
        script->add("GET", kJobPath, catalogDataAnswer(importJobJson(status)));
        syncAwait(flow().commit());
    }
    // Moves the fake clock one poll on and waits for the tick's read to land.
    void pollOnceMore(const ProductImportFlowState& expected)
    {
        clock.advance(2s);
        ASSERT_TRUE(driveUntil([&] { return state() == expected; })) << states.size();
    }

    // Lets the one held read answer and makes sure the flow has had its answer.
    void landHeld(size_t held)
    {
        const int arrived = arrivals->arrived();
        script->release(held);
        ASSERT_TRUE(driveUntil([&] { return arrivals->arrived() == arrived + 1; }));
        // One more full exchange, so whatever the late answer queued has run.
        script->add("GET", kPresetsPath, catalogDataAnswer("[]"));
        syncAwait(presets().listPresets());
        processEvents();
    }

    // Holds each state the listener has seen, in order. Comparing its size shows whether anything
    // was emitted, even if the state looks the same as before.
    std::vector<ProductImportFlowState> states;
    std::shared_ptr<ArrivalCounter> arrivals = std::make_shared<ArrivalCounter>();

private:
    // Declared last and so destroyed first, which ends the listening before the vector its
    // callback writes to is gone.
    Subscription m_subscription;
};

TEST_F(ImportFlowTest, AFileGoesThroughMappingAndValidation)
{
    toMappingReady();
    const ProductImportValidationResult validated =
        ProductImportValidationResult::fromJson(Json::parse(kImportValidationJson));
    EXPECT_EQ(states,
              (std::vector<ProductImportFlowState>{
                  ProductImportIdle{}, ProductImportAnalyzing{},
                  ProductImportMappingReady{analysisOf(false), kSuggested, Strategy::createOnly}}));

    // A column already in the mapping changes in place, so the order stays. An unknown column is
    // added at the end, and a null target unmaps a column but keeps its entry.
    flow().updateMapping("نام", Target::name);
    flow().updateMapping("ستون تازه", Target::barcode);
    flow().updateMapping("کد", std::nullopt);
    flow().setDuplicateStrategy(Strategy::upsert);
    const ProductImportColumnMapping edited({{"کد", std::nullopt},
                                             {"نام", Target::name},
                                             {"قیمت", Target::salePrice},
                                             {"ستون تازه", Target::barcode}});
    EXPECT_EQ(state(), ProductImportFlowState(
                           ProductImportMappingReady{analysisOf(false), edited, Strategy::upsert}));

    script->add("POST", kValidatePath, catalogDataAnswer(kImportValidationJson));
    // Cleared so that the comparison covers only the validation step.
    states.clear();
    syncAwait(flow().validate());
    EXPECT_EQ(states, (std::vector<ProductImportFlowState>{
                          ProductImportValidating{},
                          ProductImportValidationReady{validated, 41, edited, Strategy::upsert}}));
    // The body lists the columns in the order of the edited mapping, including the one that was
    // unmapped.
    EXPECT_EQ(server.requests().back().body,
              R"({"mapping":[{"source_column":"کد","target_field":null},)"
              R"({"source_column":"نام","target_field":"name"},)"
              R"({"source_column":"قیمت","target_field":"sale_price"},)"
              R"({"source_column":"ستون تازه","target_field":"barcode"}],)"
              R"("duplicate_strategy":"upsert"})");

    // The strategy in force sends nothing; another one validates again with the same mapping.
    syncAwait(flow().changeStrategyAndRevalidate(Strategy::upsert));
    EXPECT_EQ(requestsTo("POST", kValidatePath), 1);
    script->add("POST", kValidatePath, catalogDataAnswer(kImportValidationJson));
    // The edited mapping has to survive the second validation, since the flow has left the mapping
    // state and cannot be given it again from outside.
    syncAwait(flow().changeStrategyAndRevalidate(Strategy::createOnly));
    EXPECT_EQ(requestsTo("POST", kValidatePath), 2);
    EXPECT_EQ(state(), ProductImportFlowState(ProductImportValidationReady{validated, 41, edited,
                                                                           Strategy::createOnly}));
}

TEST_F(ImportFlowTest, APresetReplacesTheWholeMapping)
{
    toMappingReady();
    // The preset has a column the file lacks and omits two that it has. The result must equal the
    // preset exactly, so nothing is merged with the suggestion or filtered against the headers.
    const ProductImportMappingPreset preset{
        3, "الف",
        ProductImportColumnMapping({{"کد", Target::barcode}, {"ستونی که نیست", Target::name}})};
    flow().applyPreset(preset);
    const ProductImportFlowState now = state();
    const auto* ready = std::get_if<ProductImportMappingReady>(&now);
    ASSERT_NE(ready, nullptr);
    EXPECT_EQ(ready->currentMapping.entries(), preset.mapping.entries());
    EXPECT_EQ(ready->analysis, analysisOf(false));
}

TEST_F(ImportFlowTest, AnOwnExportSkipsTheMapping)
{
    // Both answers are needed before pickFile, because that one call analyzes and then validates
    // without stopping. The suggested mapping and the create-only strategy are used as they come,
    // and no mapping state appears between the two steps.
    script->add("POST", kAnalyzePath, catalogDataAnswer(importAnalysisJson(true)));
    script->add("POST", kValidatePath, catalogDataAnswer(kImportValidationJson));
    syncAwait(flow().pickFile("bytes", "products.xlsx"));
    EXPECT_EQ(states, (std::vector<ProductImportFlowState>{
                          ProductImportIdle{}, ProductImportAnalyzing{}, ProductImportValidating{},
                          ProductImportValidationReady{ProductImportValidationResult::fromJson(
                                                           Json::parse(kImportValidationJson)),
                                                       41, kSuggested, Strategy::createOnly}}));
    EXPECT_NE(server.requests().back().body.find(R"("duplicate_strategy":"create_only")"),
              std::string::npos);
}

TEST_F(ImportFlowTest, OperationsOutsideTheirStateDoNothing)
{
    // The cases run on the same flow, each start reached from where the last one ended. In each,
    // only the operations that do not belong to that state are called: all of them when idle,
    // commit and revalidation while mapping, and the mapping edits once validated.
    const struct
    {
        const char* name;
        std::function<void(ImportFlowTest&)> reach;
    } starts[] = {
        {"idle", [](ImportFlowTest&) {}},
        {"mapping ready", [](ImportFlowTest& t) { t.toMappingReady(); }},
        {"validation ready", [](ImportFlowTest& t) { t.toValidationReady(); }},
    };
    for (const auto& start : starts) {
        start.reach(*this);
        const ProductImportFlowState before = state();
        // Taken after the start state is reached, so its own requests do not count. The calls
        // below have no answers scripted, as they should send nothing.
        const int requestsBefore = server.requestCount();
        const bool mapping = std::holds_alternative<ProductImportMappingReady>(before);
        const bool validation = std::holds_alternative<ProductImportValidationReady>(before);
        if (!mapping) {
            flow().updateMapping("کد", Target::unit);
            flow().applyPreset({1, "x", ProductImportColumnMapping()});
            flow().setDuplicateStrategy(Strategy::upsert);
            syncAwait(flow().validate());
            syncAwait(flow().saveCurrentMappingAsPreset("x"));
        }
        if (!validation) {
            syncAwait(flow().commit());
            syncAwait(flow().changeStrategyAndRevalidate(Strategy::upsert));
        }
        EXPECT_EQ(state(), before) << start.name;
        EXPECT_EQ(server.requestCount(), requestsBefore) << start.name;
    }
}

TEST_F(ImportFlowTest, ACommittedJobIsPolledEveryTwoSecondsUntilItEnds)
{
    commitWithFirstRead("queued");
    EXPECT_EQ(state(), ProductImportFlowState(ProductImportJobInProgress{jobOf("queued")}));
    EXPECT_TRUE(flow().isPolling());
    // Exactly one timer may be waiting; a second would double the reads.
    EXPECT_EQ(clock.pendingDelays(), std::vector<std::chrono::milliseconds>{2s});

    // Each tick takes an answer of its own, scripted before the clock moves.
    script->add("GET", kJobPath, catalogDataAnswer(importJobJson("processing", 1)));
    pollOnceMore(ProductImportJobInProgress{jobOf("processing", 1)});
    script->add("GET", kJobPath, catalogDataAnswer(importJobJson("completed", 3)));
    pollOnceMore(ProductImportCompleted{jobOf("completed", 3)});
    EXPECT_FALSE(flow().isPolling());
    EXPECT_EQ(clock.pendingTimers(), 0);

    // Ten seconds would be enough for five more polls, so an unchanged count shows that polling
    // has really ended.
    const int reads = requestsTo("GET", kJobPath);
    clock.advance(10s);
    processEvents();
    EXPECT_EQ(requestsTo("GET", kJobPath), reads);
}

TEST_F(ImportFlowTest, TheFirstJobReadAloneCanEndTheFlow)
{
    // Only "processing" keeps the flow following the job. A status that is neither running,
    // completed nor failed is an error at once, so the flow does not poll on in the hope of a
    // better one.
    const struct
    {
        std::string status;
        ProductImportFlowState expected;
        bool polling;
    } cases[] = {
        {"completed", ProductImportCompleted{jobOf("completed")}, false},
        {"failed", ProductImportError{productImportFailedText()}, false},
        {"validated", ProductImportError{productImportInvalidStatusText()}, false},
        {"analyzing", ProductImportError{productImportInvalidStatusText()}, false},
        {"paused", ProductImportError{productImportInvalidStatusText()}, false},
        {"processing", ProductImportJobInProgress{jobOf("processing")}, true},
    };
    for (const auto& c : cases) {
        // Each round starts again from a new file, whatever end the round before it reached.
        commitWithFirstRead(c.status);
        EXPECT_EQ(state(), c.expected) << c.status;
        EXPECT_EQ(flow().isPolling(), c.polling) << c.status;
        EXPECT_EQ(clock.pendingTimers(), c.polling ? 1 : 0) << c.status;
        // Completion straight from committing still leads to the result screen.
        const bool toResult = std::holds_alternative<ProductImportCompleted>(c.expected) ||
                              std::holds_alternative<ProductImportJobInProgress>(c.expected);
        EXPECT_EQ(productImportScreenToOpen(ProductImportScreen::validation, state()),
                  toResult ? std::optional(ProductImportScreen::result) : std::nullopt)
            << c.status;
    }
}

TEST_F(ImportFlowTest, FailuresOfEachStepEndInTheErrorState)
{
    const TestResponse refused(422, R"({"message":"ستون نام لازم است."})");
    const QString refusedText = QStringLiteral("ستون نام لازم است.");
    // Text sent by the server is shown as it is, while data that cannot be read ends in the
    // generic text. A failed tick ends the flow just as a failed first step does; it is not tried
    // again on the next tick.
    const struct
    {
        const char* name;
        // The fixture comes in as a parameter. A test body can reach only public members through
        // such a reference, which is why the helpers and the script are public.
        std::function<void(ImportFlowTest&)> run;
        QString message;
    } cases[] = {
        {"analysis refused",
         [&](ImportFlowTest& t) {
             t.script->add("POST", kAnalyzePath, refused);
             syncAwait(t.flow().pickFile("x", "a.csv"));
         },
         refusedText},
        {"analysis unreadable",
         [](ImportFlowTest& t) {
             t.script->add("POST", kAnalyzePath, catalogDataAnswer("[]"));
             syncAwait(t.flow().pickFile("x", "a.csv"));
         },
         kImportGenericText},
        {"validation refused",
         [&](ImportFlowTest& t) {
             t.toMappingReady();
             t.script->add("POST", kValidatePath, refused);
             syncAwait(t.flow().validate());
         },
         refusedText},
        {"commit refused",
         [&](ImportFlowTest& t) {
             t.toValidationReady();
             t.script->add("POST", kCommitPath, refused);
             syncAwait(t.flow().commit());
         },
         refusedText},
        {"first job read refused",
         [&](ImportFlowTest& t) {
             t.toValidationReady();
             t.script->add("POST", kCommitPath, TestResponse(200, "{}"));
             t.script->add("GET", kJobPath, refused);
             syncAwait(t.flow().commit());
         },
         refusedText},
        {"a tick refused",
         [&](ImportFlowTest& t) {
             t.commitWithFirstRead("queued");
             t.script->add("GET", kJobPath, refused);
             t.pollOnceMore(ProductImportError{refusedText});
         },
         refusedText},
        {"a tick unreadable",
         [](ImportFlowTest& t) {
             t.commitWithFirstRead("queued");
             t.script->add("GET", kJobPath, catalogDataAnswer(R"({"id":41})"));
             t.pollOnceMore(ProductImportError{kImportGenericText});
         },
         kImportGenericText},
    };
    for (const auto& c : cases) {
        c.run(*this);
        EXPECT_EQ(state(), ProductImportFlowState(ProductImportError{c.message})) << c.name;
        EXPECT_FALSE(flow().isPolling()) << c.name;
        EXPECT_EQ(clock.pendingTimers(), 0) << c.name;
    }
}

TEST_F(ImportFlowTest, ANewFileStopsFollowingTheEarlierJob)
{
    commitWithFirstRead("queued");
    ASSERT_TRUE(flow().isPolling());
    toMappingReady();
    EXPECT_FALSE(flow().isPolling());
    // Counted after the new file is in place. Six seconds would bring three more reads if the old
    // timer were still alive.
    const int reads = requestsTo("GET", kJobPath);
    clock.advance(6s);
    processEvents();
    EXPECT_EQ(requestsTo("GET", kJobPath), reads);
}

TEST_F(ImportFlowTest, ReadsThatLandLateAreDropped)
{
    // The first tick's read is slow and the second tick's answers first.
    commitWithFirstRead("queued");
    // The last argument holds the answer back until it is released through the returned handle.
    const size_t slow =
        script->add("GET", kJobPath, catalogDataAnswer(importJobJson("processing", 1)), true);
    clock.advance(2s);
    // One read came from the commit and one from this tick. Waiting for the request to reach the
    // server ties the held answer to this tick before the next answer is scripted.
    ASSERT_TRUE(driveUntil([&] { return requestsTo("GET", kJobPath) == 2; }));
    script->add("GET", kJobPath, catalogDataAnswer(importJobJson("processing", 2)));
    // The second tick fires although the first has no answer yet, so a slow read does not delay
    // polling. Its count of 2 must then stand when the older read arrives with 1.
    pollOnceMore(ProductImportJobInProgress{jobOf("processing", 2)});
    landHeld(slow);
    EXPECT_EQ(state(), ProductImportFlowState(ProductImportJobInProgress{jobOf("processing", 2)}));

    // A read still on its way when a new file is picked.
    const size_t stale =
        script->add("GET", kJobPath, catalogDataAnswer(importJobJson("completed", 3)), true);
    clock.advance(2s);
    // The fourth read: one from the commit, the slow one, the one that overtook it, and this one.
    ASSERT_TRUE(driveUntil([&] { return requestsTo("GET", kJobPath) == 4; }));
    toMappingReady();
    const size_t statesBefore = states.size();
    // The late answer says the job is completed, which would take the user out of the new file's
    // mapping if it were applied. The state must stay and nothing may be emitted.
    landHeld(stale);
    EXPECT_TRUE(std::holds_alternative<ProductImportMappingReady>(state()));
    EXPECT_EQ(states.size(), statesBefore);
}

// A read sent while the job still ran answers "processing" after a newer read saw the end: the
// flow stays at the end and follows the job no further.
TEST_F(ImportFlowTest, ALateProcessingAfterTheEndIsDropped)
{
    const struct
    {
        const char* end;
        ProductImportFlowState expected;
    } cases[] = {
        {"completed", ProductImportCompleted{jobOf("completed", 3)}},
        {"failed", ProductImportError{productImportFailedText()}},
    };
    for (const auto& c : cases) {
        commitWithFirstRead("queued");
        // The log keeps growing across the cases, so the wait below is relative to this count.
        const int reads = requestsTo("GET", kJobPath);
        // Sent first and held, so it reports "processing" only after the next tick has seen the
        // end.
        const size_t late =
            script->add("GET", kJobPath, catalogDataAnswer(importJobJson("processing", 1)), true);
        clock.advance(2s);
        ASSERT_TRUE(driveUntil([&] { return requestsTo("GET", kJobPath) == reads + 1; }));
        script->add("GET", kJobPath, catalogDataAnswer(importJobJson(c.end, 3)));
        pollOnceMore(c.expected);
        const size_t statesBefore = states.size();
        landHeld(late);
        EXPECT_EQ(state(), c.expected) << c.end;
        EXPECT_EQ(states.size(), statesBefore) << c.end << ": no state came after the end";
        EXPECT_FALSE(flow().isPolling()) << c.end;
        EXPECT_EQ(clock.pendingTimers(), 0) << c.end;
    }
}

TEST_F(ImportFlowTest, InvalidatingTheControllerStopsPolling)
{
    commitWithFirstRead("queued");
    ASSERT_TRUE(flow().isPolling());
    // The controller is dropped while its timer waits. Reading the state afterwards gives a fresh
    // flow that starts idle, and the old timer must be gone with the old one.
    container->invalidate(productImportControllerProvider);
    processEvents();
    EXPECT_EQ(state(), ProductImportFlowState(ProductImportIdle{}));
    EXPECT_FALSE(flow().isPolling());
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(ImportFlowTest, SavingAPresetReloadsTheListAndKeepsTheMapping)
{
    std::vector<std::vector<ProductImportMappingPreset>> lists;
    script->add("GET", kPresetsPath, catalogDataAnswer("[]"));
    // Listening is what makes the preset list load, hence the single read awaited below before the
    // flow starts.
    const Subscription presetsWatched =
        container->listen(productImportMappingPresetListControllerProvider,
                          [&](const auto&, const std::vector<ProductImportMappingPreset>& next) {
                              lists.push_back(next);
                          });
    ASSERT_TRUE(driveUntil([&] { return requestsTo("GET", kPresetsPath) == 1; }));
    processEvents();
    toMappingReady();
    const ProductImportFlowState mapping = state();

    script->add("POST", kPresetsPath, TestResponse(422, R"({"message":"نام تکراری است."})"));
    // A refused save is thrown to the caller instead of becoming an error state, so the user keeps
    // the mapping and can try another name. The list is not read again, and the count stays at 1.
    EXPECT_THROW(syncAwait(flow().saveCurrentMappingAsPreset("انبار")), CatalogException);
    EXPECT_EQ(state(), mapping);
    EXPECT_EQ(requestsTo("GET", kPresetsPath), 1);

    const std::string saved = R"({"id":9,"name":"انبار","mapping":[{"source_column":"کد",)"
                              R"("target_field":"code"}]})";
    script->add("POST", kPresetsPath, catalogDataAnswer(saved));
    script->add("GET", kPresetsPath, catalogDataAnswer("[" + saved + "]"));
    syncAwait(flow().saveCurrentMappingAsPreset("انبار"));
    EXPECT_EQ(state(), mapping);
    // A successful save is followed by a reload of the list, so the last request is the GET and
    // the POST is the one before it.
    EXPECT_EQ(server.requests()[server.requests().size() - 2].body,
              R"({"name":"انبار","mapping":)" + kSuggested.toWireList().dump() + "}");
    const auto list = container->read(productImportMappingPresetListControllerProvider);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].id, 9);

    // A failed read empties the list again.
    script->add("GET", kPresetsPath, TestResponse(500));
    syncAwait(
        container->read(productImportMappingPresetListControllerProvider.notifier()).reload());
    EXPECT_TRUE(container->read(productImportMappingPresetListControllerProvider).empty());
}

TEST_F(ImportFlowTest, TemplatesLeaveTheStateAlone)
{
    toMappingReady();
    // Downloading a template is possible in the middle of a flow and must not disturb the mapping
    // under way.
    const ProductImportFlowState before = state();
    script->add("GET", "/api/product-categories/export", TestResponse(200, "PK"));
    EXPECT_EQ(syncAwait(flow().downloadTemplate(ProductImportKind::categories)).fileName,
              QStringLiteral("product-categories-template.xlsx"));
    EXPECT_EQ(state(), before);
}

TEST(ProductImportScreens, EachScreenOpensTheNextOnItsStates)
{
    // The states carry default contents because only their kind decides which screen opens.
    const ProductImportJob job;
    const ProductImportFlowState everyState[] = {
        ProductImportIdle{},
        ProductImportAnalyzing{},
        ProductImportMappingReady{},
        ProductImportValidating{},
        ProductImportValidationReady{},
        ProductImportCommitting{},
        ProductImportJobInProgress{job},
        ProductImportCompleted{job},
        ProductImportError{"x"},
    };
    using S = ProductImportScreen;
    // Each row lists its answers in the order of everyState, with {} for staying put, so a new
    // state needs a new entry in both places. The start screen opens validation directly for an
    // own export, which has no mapping step. The validation screen opens the result for a running
    // job and also for one that completed on its first read.
    const struct
    {
        S showing;
        std::vector<std::optional<S>> opens; // per state above
    } cases[] = {
        {S::start, {{}, {}, S::mapping, {}, S::validation, {}, {}, {}, {}}},
        {S::mapping, {{}, {}, {}, {}, S::validation, {}, {}, {}, {}}},
        {S::validation, {{}, {}, {}, {}, {}, {}, S::result, S::result, {}}},
        {S::result, {{}, {}, {}, {}, {}, {}, {}, {}, {}}},
    };
    for (const auto& c : cases) {
        // The index runs over everyState, so each row of opens must be at least as long.
        for (size_t i = 0; i < std::size(everyState); ++i)
            EXPECT_EQ(productImportScreenToOpen(c.showing, everyState[i]), c.opens[i])
                << int(c.showing) << " in state " << i;
    }
    // The routes are spelled out, so changing a path has to be done here as well.
    EXPECT_EQ(productImportRoute(S::start), "/products/import");
    EXPECT_EQ(productImportRoute(S::mapping), "/products/import/mapping");
    EXPECT_EQ(productImportRoute(S::validation), "/products/import/validation");
    EXPECT_EQ(productImportRoute(S::result), "/products/import/result");
}

} // namespace
} // namespace orvane
