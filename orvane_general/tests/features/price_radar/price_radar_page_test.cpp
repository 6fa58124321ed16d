// The radar page over a scripted general API: what each summary and list shows, the actions on a
// suggestion and a change, and the failures the radar client reports.

#include "features/price_radar/price_radar_page.h"
#include "features/price_radar/radar_parts.h"
#include "features/price_radar/radar_suggestion_rows.h"
#include "features/price_radar/radar_watch_rows.h"
#include "platform/router/router.h"
#include "platform/testing/sync_await.h"
#include "platform/testing/test_http_server.h"
#include "platform/ui/snack_bar_host.h"
#include "price_radar/price_radar_providers.h"
#include "support/list_rows.h"
#include "support/local_scope.h"
#include "widgets/error_state_view.h"
#include "widgets/money_text.h"
#include "widgets/paged_list_view.h"
#include "widgets/router_entry.h"
#include "widgets/row_columns.h"
#include "widgets/signal_colors.h"
#include "widgets/theme_application.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <map>
#include <mutex>

namespace orvane::testing {
namespace {

// Scripted answers are keyed by the path after this prefix, while reads() and posts() work with
// the full path. A key such as "/summary" therefore stands for a request to
// "/api/price-radar/summary".
const std::string kBase = "/api/price-radar";

// Builds a pending suggestion as the API would send it. Amounts are in rials and the page shows
// tomans, so the current price of 100000 is expected on screen as 10,000. `extra` is merged at the
// top level: a key given there replaces the default value whole, nested objects included.
Json suggestionJson(const QString& id, Json extra = Json::object())
{
    Json json{
        {"id", id.toStdString()},    {"status", "pending"},
        {"price_watch_id", "w1"},    {"product", {{"id", 1}, {"name", "چای " + id.toStdString()}}},
        {"watch_label", "دیجی"},     {"current_price", 100000},
        {"suggested_price", 120000}, {"source_price", 125000}};
    json.update(extra);
    return json;
}

// Builds an active watch without a gap, a pending suggestion or a pricing rule, so a test adds
// just the parts it looks for. As in suggestionJson, a key in `extra` replaces the whole default
// value under that key.
Json watchJson(const QString& id, Json extra = Json::object())
{
    Json json{{"id", id.toStdString()}, {"product", {{"id", 1}, {"name", "قهوه"}}},
              {"source_kind", "url"},   {"source_key", "k"},
              {"label", "دیجی"},        {"rule_type", "none"},
              {"status", "ok"},         {"is_active", true}};
    json.update(extra);
    return json;
}

// Runs the real page and its providers against a local HTTP server whose answers are kept in a
// map. A test scripts the answers, calls open(), and then compares what the widgets show with the
// requests the server recorded.
class PriceRadarPageTest : public ::testing::Test
{
protected:
    PriceRadarPageTest()
    {
        // The direction belongs to the whole application and has to be in place before the page is
        // built, because the page's texts are laid out right to left.
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        // These defaults let a test script just the list it is about. Two watches in the summary
        // put the page in its normal state, since a summary with zero watches shows the first-run
        // card instead.
        answer("/summary", TestResponse(200, R"({"data":{"watches":2,"products_compared":4}})"));
        answer("/suggestions", TestResponse(200, R"({"data":[]})"));
        answer("/watches", TestResponse(200, R"({"data":[]})"));
        answer("/changes", TestResponse(200, R"({"data":[]})"));
        // The handler looks the answer up at the moment of the request, so a later answer()
        // changes what the next reload receives. The lock keeps the map from changing in the
        // middle of a lookup.
        server.setHandler([this](const TestRequest& request) {
            std::lock_guard lock(m_mutex);
            std::string path = request.path.substr(kBase.size());
            // The method becomes part of the key for posts, as in "POST /suggestions/s1/apply", so
            // an action cannot pick up the answer scripted for a read of the same path.
            if (request.method == "POST")
                path = request.method + " " + path;
            const auto found = m_answers.find(path);
            // A path nobody scripted answers 404 instead of hanging, so a forgotten answer shows
            // up as a failed load and not as a timeout.
            return found == m_answers.end() ? TestResponse(404, R"({"message":"-"})")
                                            : found->second;
        });
        RouterConfig config;
        config.initialLocation = QStringLiteral("/price-radar");
        // The routes draw only a label, because these tests check where the page navigates and not
        // what stands there. The ":id" route also takes "/price-radar/monitor" and
        // "/price-radar/new".
        for (const char* location : {"/price-radar", "/price-radar/:id"})
            config.routes.push_back(
                Route::page(QString::fromLatin1(location),
                            [](const RouteState& s) { return new QLabel(s.location); }));
        // The override's lambda keeps a shared pointer to the router, so the router lives as long
        // as the container that hands it out.
        auto router = std::make_shared<Router>(std::move(config));
        router->start();
        container = std::make_unique<ProviderContainer>(localScopeOverrides(
            server.baseUrl(), {routerProvider.overrideWith([router](Ref&) { return router; })}));
    }
    // The order matters. The page was given a reference to the container, so the window goes first
    // and its pending events run while the container still exists. The server is stopped here in
    // the body because its handler uses m_mutex and m_answers, which are declared after the server
    // and so are destroyed before it.
    ~PriceRadarPageTest() override
    {
        window.reset();
        processEvents(5);
        container.reset();
        server.stop();
    }

    // Replaces any earlier answer for the path. A provider that has already loaded keeps its value
    // until it is invalidated or let go, so changing an answer alone does not change the page.
    void answer(const std::string& path, TestResponse response)
    {
        std::lock_guard lock(m_mutex);
        m_answers.insert_or_assign(path, std::move(response));
    }
    // Puts the value in the "data" envelope that the radar client requires. A 200 answer without
    // that member is treated as a failure, which the failure tests use on purpose.
    void answerData(const std::string& path, const Json& data)
    {
        answer(path, TestResponse(200, Json{{"data", data}}.dump()));
    }

    // Shows a fresh page in a window of its own and returns once the lists have settled. Assigning
    // the new window destroys the previous one, so pointers to widgets of an earlier page must not
    // be used after this call.
    PriceRadarPage* open(int width = 900)
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        page = new PriceRadarPage(*container);
        layout->addWidget(page);
        snackBars = new SnackBarHost(window.get());
        window->resize(width, 900);
        window->show();
        // Either result ends the wait: the list once the summary has loaded, or an error view when
        // it failed. Looking up a null name matches any child of that type. The checks are EXPECT
        // because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(driveUntil(
            [&] { return find(PriceRadarPage::kListKey) || find<ErrorStateView>(QString()); }));
        EXPECT_TRUE(driveUntil([&] { return listsAnswered(); }));
        // The page draws what the lists said on a later turn.
        processEvents(5);
        return page;
    }
    // Every list of the page has its answer, or its failure.
    bool listsAnswered() const
    {
        // A failed provider is no longer loading either, so this also becomes true when a list
        // answered with an error. Waiting for values alone would never end in the failure tests.
        return !container->read(priceRadarSummaryProvider).isLoading() &&
               !container->read(priceRadarSuggestionsProvider).isLoading() &&
               !container->read(priceRadarWatchesProvider).isLoading() &&
               !container->read(priceRadarChangesProvider).isLoading();
    }
    // The condition never holds, so the event loop runs for the full limit. It is meant for checks
    // that something did not happen, or where there is no single state to wait for.
    void settle()
    {
        driveUntil([] { return false; }, 300);
        processEvents(5);
    }

    template<typename W = QWidget> W* find(const QString& key) const
    {
        return window ? window->findChild<W*>(key) : nullptr;
    }
    QStringList textsIn(const QWidget* widget) const
    {
        QStringList texts;
        if (widget)
            for (QLabel* label : widget->findChildren<QLabel*>())
                texts << label->text();
        return texts;
    }
    // Empty when no bar is showing, which lets the tests poll this text until a message appears.
    QString snackText() const
    {
        QWidget* bar = snackBars ? snackBars->current() : nullptr;
        return textsIn(bar).join(u' ');
    }
    // How often the list at `path` was read.
    int reads(const std::string& path) const
    {
        int count = 0;
        // The comparison yields 0 or 1, which is added to the count. The path must match exactly,
        // so a post to "/suggestions/s1/apply" is not counted as a read of "/suggestions".
        for (const TestRequest& request : server.requests())
            count += request.method == "GET" && request.path == kBase + path;
        return count;
    }
    // Gives the posts in the order the server recorded them, as path, space, body. A post without
    // a body therefore ends in a space, which the expectations for undo and dismiss spell out.
    std::vector<std::string> posts() const
    {
        std::vector<std::string> lines;
        for (const TestRequest& request : server.requests())
            if (request.method == "POST")
                lines.push_back(request.path + " " + request.body);
        return lines;
    }

    TestHttpServer server;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<QWidget> window;
    // The page and the snack bar host belong to the window, which deletes them. The two pointers
    // are valid from open() until the window is reset or replaced.
    PriceRadarPage* page = nullptr;
    SnackBarHost* snackBars = nullptr;

private:
    // Guards m_answers, which the tests write through answer() and the server's handler reads.
    std::mutex m_mutex;
    std::map<std::string, TestResponse> m_answers;
};

// A summary without watches shows the first-run card, and a summary with watches shows the health
// card. Inside the health card, the broken-links line, the comparison text and the opportunity
// block depend on separate fields, so the cases vary them one after another.
TEST_F(PriceRadarPageTest, TheSummaryDecidesBetweenFirstRunAndHealth)
{
    struct Case
    {
        const char* name;
        Json summary;
        bool firstRun;
        // Empty means that the label must be missing altogether, which is different from a label
        // with an empty text.
        std::optional<QString> broken;
        // Compared only when the page has the label, so the first-run case leaves it empty.
        QString compared;
        bool opportunity;
        int opportunityRows;
    };
    // Five entries are more than the card shows, which makes the limit of three rows visible in
    // the last case.
    Json five = Json::array();
    for (const char* name : {"a", "b", "c", "d", "e"})
        five.push_back({{"product_id", 1},
                        {"name", name},
                        {"our_price", 10},
                        {"market_price", 12},
                        {"monthly_gain", 10}});
    // The last two cases both carry five opportunities. Without "opportunity_monthly" the block
    // stays away and no row appears; with 500000 it appears with three rows. A missing
    // "products_compared" reads the same as zero, since both cases expect the not-compared text.
    const std::vector<Case> cases{
        {"no watches", {{"watches", 0}, {"broken_watches", 0}}, true, std::nullopt, {}, false, 0},
        {"broken and compared",
         {{"watches", 5}, {"products_compared", 1200}, {"broken_watches", 3}},
         false,
         QStringLiteral(
             "3 لینک قیمت کار نمی‌کند. در فهرست پایش‌ها آن‌ها را بررسی کنید."),
         QStringLiteral(
             "مقایسه 1,200 کالا با ارزان‌ترین قیمت بازار"),
         false,
         0},
        {"nothing compared, no gain",
         {{"watches", 5}, {"products_compared", 0}, {"opportunities", five}},
         false,
         std::nullopt,
         PriceRadarPage::kNotComparedText,
         false,
         0},
        {"gain with five opportunities",
         {{"watches", 5}, {"opportunity_monthly", 500000}, {"opportunities", five}},
         false,
         std::nullopt,
         PriceRadarPage::kNotComparedText,
         true,
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A closed page lets its entries go: the next one reads the new answers.
        window.reset();
        processEvents(5);
        answerData("/summary", c.summary);
        // Watches arriving never turn the first run into the health card.
        answerData("/watches", Json::array({watchJson("w1")}));
        // The summary is invalidated explicitly so that the page opened next cannot start from the
        // previous case's value.
        container->invalidate(priceRadarSummaryProvider);
        open();
        EXPECT_EQ(find(PriceRadarPage::kFirstRunKey) != nullptr, c.firstRun);
        EXPECT_EQ(find(PriceRadarPage::kHealthKey) != nullptr, !c.firstRun);
        auto* broken = find<QLabel>(QStringLiteral("radar-broken-text"));
        // Turning a missing label into an empty optional lets one comparison cover both the
        // label's presence and its text.
        EXPECT_EQ(broken ? std::optional(broken->text()) : std::nullopt, c.broken);
        if (auto* compared = find<QLabel>(QStringLiteral("radar-compared"))) {
            EXPECT_EQ(compared->text(), c.compared);
            // The three counters stand beside the comparison text whenever that text is there,
            // also when nothing has been compared yet.
            for (const char* kind : {"dearer", "inline", "cheaper"})
                EXPECT_NE(find(QStringLiteral("radar-stat-") + QLatin1String(kind)), nullptr);
        }
        EXPECT_EQ(find(PriceRadarPage::kOpportunityKey) != nullptr, c.opportunity);
        EXPECT_EQ(window->findChildren<QLabel*>(QStringLiteral("radar-opportunity-row")).size(),
                  c.opportunityRows);
    }
}

// A list that answers again makes only its own section anew: what the other lists show stays on
// screen as it was, and the page is not made over for every answer. The suggestions' list is
// kept and takes the new answer, so a busy card stays busy.
TEST_F(PriceRadarPageTest, AListThatAnswersAgainRemakesOnlyItsOwnSection)
{
    // One suggestion and one watch are needed so that both sections have a widget whose identity
    // can be followed through the reloads.
    answerData("/suggestions", Json::array({suggestionJson(QStringLiteral("s1"))}));
    answerData("/watches", Json::array({watchJson(QStringLiteral("w1"))}));
    open();
    const QString health = PriceRadarPage::kHealthKey;
    const QString suggestion = SuggestionList::kListKey;
    const QString watches = PriceRadarPage::kWatchListKey;
    const struct
    {
        const char* name;
        const AnyEntry& entry;
        std::string path;
        // The key of the widget expected to be replaced. It is empty for the suggestions because
        // their list widget survives, and an empty key differs from all the keys checked below.
        QString remade;
    } cases[] = {
        {"the watches", priceRadarWatchesProvider, "/watches", watches},
        {"the suggestions", priceRadarSuggestionsProvider, "/suggestions", QString()},
        {"the summary", priceRadarSummaryProvider, "/summary", health},
    };
    // Until the list was read again and answered, and the page drew what it said.
    const auto answeredAgain = [&](const std::string& path, int readsBefore) {
        // The read count is part of the condition because right after an invalidate the old
        // answers may still stand, and listsAnswered() alone could then hold before the reload has
        // begun.
        EXPECT_TRUE(driveUntil([&] { return reads(path) > readsBefore && listsAnswered(); }));
        processEvents(5);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A QPointer turns null when its widget is deleted. A replacement that happened to be
        // allocated at the old address could therefore not pass for the old widget.
        std::map<QString, QPointer<QWidget>> before;
        for (const QString& key : {health, suggestion, watches, PriceRadarPage::kListKey}) {
            before[key] = find(key);
            ASSERT_NE(before[key], nullptr) << key.toStdString();
        }
        // Taken before the invalidate, so that the reload it causes is certain to be counted as a
        // new read.
        const int readsBefore = reads(c.path);
        container->invalidate(c.entry);
        answeredAgain(c.path, readsBefore);
        for (const auto& [key, widget] : before) {
            SCOPED_TRACE(key.toStdString());
            ASSERT_NE(find(key), nullptr);
            // The widget must be the same one unless its key is the one to be remade. When the
            // watches reload, the watch list must differ, while the health card, the suggestion
            // list and the outer list must be the same objects as before.
            EXPECT_EQ(find(key) == widget.data(), key != c.remade);
        }
    }
    // The answer now changes from one suggestion to two. The widget has to stay the same while the
    // new row appears and the section's title counts 2, which shows that the kept list really
    // takes new data.
    QPointer<QWidget> kept = find(suggestion);
    answerData("/suggestions", Json::array({suggestionJson(QStringLiteral("s1")),
                                            suggestionJson(QStringLiteral("s2"))}));
    const int readsBefore = reads("/suggestions");
    container->invalidate(priceRadarSuggestionsProvider);
    answeredAgain("/suggestions", readsBefore);
    EXPECT_EQ(find(suggestion), kept.data());
    EXPECT_TRUE(shownRow(SuggestionList::key(QStringLiteral("s2")), window.get()));
    EXPECT_TRUE(textsIn(find(QStringLiteral("radar-suggestions")))
                    .contains(QStringLiteral("پیشنهادهای قیمت (2)")));
}

TEST_F(PriceRadarPageTest, FailedListsLeaveNoTraceButTheWatchesAskForAPull)
{
    // Three kinds of failure are used: an unavailable service, a server error, and a 200 answer
    // without "data". The first two sections disappear, while the watches keep a line that tells
    // of the failure.
    answer("/suggestions", TestResponse(503, ""));
    answer("/changes", TestResponse(500, ""));
    answer("/watches", TestResponse(200, R"({"items":[]})"));
    open();
    EXPECT_EQ(find(QStringLiteral("radar-suggestions")), nullptr);
    EXPECT_EQ(find(PriceRadarPage::kChangesKey), nullptr);
    auto* failed = find<QLabel>(QStringLiteral("radar-watches-failed"));
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->text(), PriceRadarPage::kWatchesFailedText);
}

// The radar client's errors through the page: each shows its own message where it lands.
TEST_F(PriceRadarPageTest, EachFailureOfTheSummaryShowsItsMessage)
{
    // Pairs an answer of the summary with the text the error view must show for it.
    struct Case
    {
        const char* name;
        TestResponse answer;
        QString message;
    };
    // For the refused consent the server's own message is "x", yet the page must show its own
    // wording, chosen by the error code. The last case is a successful status whose body lacks
    // "data", and it must read as an invalid answer.
    const std::vector<Case> cases{
        {"consent", TestResponse(403, R"({"error":"consent_required","message":"x"})"),
         QStringLiteral("قبل از شروع پایش باید قوانین استفاده از رادار قیمت را بپذیرید.")},
        {"unavailable", TestResponse(503, ""),
         QStringLiteral("سرویس موقتاً در دسترس نیست. چند لحظه دیگر دوباره تلاش کنید.")},
        {"2xx without data", TestResponse(200, R"({"items":[]})"),
         QStringLiteral("پاسخ نامعتبر از سرور دریافت شد.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old page is closed and its events run before the answer changes, so the error view
        // found below can only belong to the page opened for this case.
        window.reset();
        processEvents(5);
        answer("/summary", c.answer);
        container->invalidate(priceRadarSummaryProvider);
        open();
        auto* error = find<ErrorStateView>(QString());
        ASSERT_NE(error, nullptr);
        EXPECT_TRUE(textsIn(error).contains(c.message)) << textsIn(error).join(u'|').toStdString();
        // The error view stands in place of the list, so no section of the page may remain beside
        // it.
        EXPECT_EQ(find(PriceRadarPage::kListKey), nullptr);
    }
}

TEST_F(PriceRadarPageTest, ASuggestionShowsItsPricesMarginAndKnownAdjustments)
{
    // The first suggestion has a margin and three adjustments, one of them a code the page does
    // not know. The second has neither, and its suggested price equals the current price.
    answerData("/suggestions",
               Json::array({suggestionJson("s1", {{"margin_percent", 12.5},
                                                  {"adjustments", {"step", "teapot", "floor"}}}),
                            suggestionJson("s2", {{"suggested_price", 100000}})}));
    open();
    const ShownRow first = shownRow(SuggestionList::key(QStringLiteral("s1")), window.get());
    ASSERT_TRUE(first);
    // The rial amounts are divided by ten for display: the source price 125000 becomes 12,500
    // tomans, 100000 becomes 10,000 and 120000 becomes 12,000.
    EXPECT_EQ(first.index.data(SuggestionList::kPricesRole).toStringList(),
              (QStringList{QStringLiteral("قیمت دیجی: 12,500 تومان"),
                           QStringLiteral("قیمت فعلی شما: 10,000 تومان"),
                           QStringLiteral("پیشنهاد: 12,000 تومان")}));
    EXPECT_EQ(first.index.data(SuggestionList::kMarginRole).toString(),
              QStringLiteral("حاشیه سود با این قیمت: 12.5٪"));
    // The unknown code "teapot" is left out without leaving an empty line, and the known ones keep
    // the order in which they were sent.
    EXPECT_EQ(first.index.data(SuggestionList::kAdjustmentsRole).toStringList(),
              (QStringList{QStringLiteral("• تغییر روزانه محدود شد"),
                           QStringLiteral(
                               "• پایین‌تر از کف قیمت (هزینه + حاشیه "
                               "سود) نمی‌رود")}));
    const ShownRow second = shownRow(SuggestionList::key(QStringLiteral("s2")), window.get());
    ASSERT_TRUE(second);
    EXPECT_TRUE(second.index.data(SuggestionList::kMarginRole).toString().isEmpty());
    // The colour depends on comparing the two prices. A rise from 100000 to 120000 takes the
    // success colour, while 100000 against 100000 falls back to the theme's primary colour.
    EXPECT_EQ(first.index.data(SuggestionList::kSuggestedColorRole).value<QColor>(),
              successColor());
    EXPECT_EQ(second.index.data(SuggestionList::kSuggestedColorRole).value<QColor>(),
              currentOrvaneTheme().scheme.primary)
        << "an equal price is not a rise";
    // The card with more lines is the taller, and its buttons sit below them.
    const QRect tall = first.list->visualRect(first.index);
    const QRect plain = second.list->visualRect(second.index);
    EXPECT_GT(tall.height(), plain.height());
    const QRect apply = first.list->buttonRect(first.index, SuggestionRowDelegate::kApplyButton);
    EXPECT_TRUE(tall.contains(apply)) << "the buttons are inside their card";
    // The plain card's height is the measure here: the first card's buttons must start lower than
    // half of it, because the margin and adjustment lines push them down.
    EXPECT_GT(apply.top() - tall.top(), plain.height() / 2);
}

// However many suggestions there are, the page makes the same widgets: one list paints them all.
TEST_F(PriceRadarPageTest, FiftySuggestionsBuildNoWidgetPerCard)
{
    // Opens a page with `count` suggestions and returns the number of widgets in the whole window.
    // It closes the old page and invalidates the list first, so that the count comes from the new
    // answer.
    const auto widgetsFor = [&](int count) {
        window.reset();
        processEvents(5);
        Json list = Json::array();
        for (int i = 1; i <= count; ++i)
            list.push_back(suggestionJson(QStringLiteral("s%1").arg(i)));
        answerData("/suggestions", list);
        container->invalidate(priceRadarSuggestionsProvider);
        open();
        auto* cards = find<PagedListView>(SuggestionList::kListKey);
        EXPECT_NE(cards, nullptr);
        // The row count proves that the suggestions really arrived. Without it, equal widget
        // counts could also come from a list that stayed empty.
        EXPECT_EQ(cards ? cards->model()->rowCount() : 0, count);
        return window->findChildren<QWidget*>().size();
    };
    const qsizetype one = widgetsFor(1);
    // The run with fifty comes second on purpose: its window stays open, so the last row, s50, can
    // be looked up in it afterwards.
    EXPECT_EQ(widgetsFor(50), one);
    EXPECT_TRUE(shownRow(SuggestionList::key(QStringLiteral("s50")), window.get()));
}

TEST_F(PriceRadarPageTest, ApplySendsNoForceThenOffersAnUndo)
{
    answerData("/suggestions", Json::array({suggestionJson("s1")}));
    // The apply answers with the id of the change it made. The undo has to use this id, c7, and
    // not the id of the suggestion.
    answerData("POST /suggestions/s1/apply",
               Json{{"id", "c7"}, {"old_price", 1}, {"new_price", 2}});
    answerData("POST /changes/c7/undo", Json{{"id", "c8"}, {"old_price", 2}, {"new_price", 1}});
    open();
    // The list no longer holds the suggestion once it is applied.
    answerData("/suggestions", Json::array());
    ASSERT_TRUE(clickShownRowButton(SuggestionList::key(QStringLiteral("s1")),
                                    SuggestionRowDelegate::kApplyButton, window.get()));
    // The wait looks for the end of the message only, and the full text is compared afterwards. A
    // wrong product name then fails with both texts printed instead of as a timeout.
    ASSERT_TRUE(driveUntil([&] { return snackText().contains(QStringLiteral("تغییر کرد.")); }));
    EXPECT_EQ(snackText(), QStringLiteral("قیمت چای s1 تغییر کرد."));
    // The body is an empty object: a suggestion without a review reason is applied directly and
    // without a "force" member.
    EXPECT_EQ(posts(), (std::vector<std::string>{kBase + "/suggestions/s1/apply {}"}));
    // The row leaves once the reload has brought the empty list scripted above.
    ASSERT_TRUE(driveUntil(
        [&] { return !shownRow(SuggestionList::key(QStringLiteral("s1")), window.get()); }));

    // The button sits on the snack bar that is showing now, so it must be clicked while that bar
    // is still the current one.
    auto* undo = snackBars->current()->findChild<QAbstractButton*>();
    ASSERT_NE(undo, nullptr);
    QTest::mouseClick(undo, Qt::LeftButton);
    ASSERT_TRUE(driveUntil([&] { return snackText() == SuggestionList::kUndoneText; }));
    // The undo goes to the change from the apply's answer and has no body, which is why the line
    // ends in a space. The c8 in the undo's own answer is a new change and is not used here.
    EXPECT_EQ(posts().back(), kBase + "/changes/c7/undo ");
}

TEST_F(PriceRadarPageTest, AnOutlierAsksFirstAndACancelSendsNothing)
{
    // The review reason makes this suggestion an outlier, so its apply button opens a question
    // instead of sending the post at once.
    answerData("/suggestions", Json::array({suggestionJson("s1", {{"review_reason", "jump"}})}));
    // The confirmed apply is refused, which lets the end of the test check that the card becomes
    // usable again after a failure.
    answer("POST /suggestions/s1/apply",
           TestResponse(403, R"({"error":"consent_required","message":"x"})"));
    open();
    const QString card = SuggestionList::key(QStringLiteral("s1"));
    // Looks the row up anew on each call, because an index taken earlier need not survive a change
    // of the list.
    const auto locked = [&] {
        return shownRow(card, window.get()).index.data(SuggestionList::kBusyRole).toBool();
    };
    // Presses apply, waits for the dialog's button with the given key, clicks it and waits until
    // it is gone. Waiting for it to disappear keeps the next call from finding the dialog of the
    // previous one.
    const auto answerDialog = [&](const QString& key) {
        EXPECT_TRUE(clickShownRowButton(card, SuggestionRowDelegate::kApplyButton, window.get()));
        // The dialog may be a window of its own, so the search goes through the application's
        // top-level widgets. Hidden ones are skipped, since a closed dialog can exist for a while
        // before it is deleted.
        const auto shownButton = [&]() -> QAbstractButton* {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible())
                    for (QAbstractButton* button : top->findChildren<QAbstractButton*>(key))
                        if (button->isVisible())
                            return button;
            return nullptr;
        };
        EXPECT_TRUE(driveUntil([&] { return shownButton() != nullptr; }));
        if (QAbstractButton* button = shownButton())
            QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(driveUntil([&] { return shownButton() == nullptr; }));
        // What the answer sends goes out on these turns; the confirmed apply's posts below, one
        // alone, show that the cancel sent nothing even later.
        processEvents(5);
    };
    // A cancel must send nothing and must leave the card free, otherwise the second attempt below
    // could not start.
    answerDialog(QStringLiteral("radar-cancel-outlier"));
    EXPECT_TRUE(posts().empty());
    EXPECT_FALSE(locked());

    answerDialog(SuggestionList::kConfirmOutlierKey);
    ASSERT_TRUE(driveUntil([&] { return !snackText().isEmpty(); }));
    // Confirming adds "force":true to the body. That this is the only post also proves that the
    // cancelled attempt did not send one late.
    EXPECT_EQ(posts(),
              (std::vector<std::string>{kBase + R"(/suggestions/s1/apply {"force":true})"}));
    EXPECT_EQ(snackText(),
              QStringLiteral("قبل از شروع پایش باید قوانین استفاده از رادار قیمت را بپذیرید."));
    EXPECT_FALSE(locked()) << "a refusal clears busy";
}

// The keyboard reaches both actions: Enter applies the card it is on, the card's menu (the menu
// key) dismisses; a busy card takes neither again.
TEST_F(PriceRadarPageTest, TheKeyboardAppliesAndDismissesACard)
{
    // Two cards are used because the first stays busy after its action, so the dismissal needs a
    // card that is still free.
    answerData("/suggestions", Json::array({suggestionJson("s1"), suggestionJson("s2")}));
    answerData("POST /suggestions/s1/apply",
               Json{{"id", "c7"}, {"old_price", 1}, {"new_price", 2}});
    answerData("POST /suggestions/s2/dismiss", Json::object());
    open();
    // The reload after each action is held back: the cards stay on screen as they are.
    answer("/suggestions",
           TestResponse(200, R"({"data":[]})", "application/json", {}, std::chrono::minutes(1)));
    auto* cards = find<PagedListView>(SuggestionList::kListKey);
    ASSERT_NE(cards, nullptr);
    // Key events go to the list itself, because the cards are painted rows and have no widgets
    // that could take the focus.
    cards->setFocus(Qt::TabFocusReason);
    // Makes the card the current row and then sends the key to the list. The index is looked up by
    // key each time, so it is right even if the rows have moved.
    const auto keyOn = [&](const QString& id, Qt::Key key) {
        cards->setCurrentIndex(cards->indexOfKey(SuggestionList::key(id)));
        QTest::keyClick(cards, key);
    };
    const auto busy = [&](const QString& id) {
        return cards->indexOfKey(SuggestionList::key(id)).data(SuggestionList::kBusyRole).toBool();
    };

    keyOn(QStringLiteral("s1"), Qt::Key_Return);
    ASSERT_TRUE(driveUntil([&] { return posts().size() == 1; }));
    EXPECT_EQ(posts().back(), kBase + "/suggestions/s1/apply {}");
    EXPECT_TRUE(busy(QStringLiteral("s1")));
    // The second Enter lands on a card that is already busy. Nothing is checked at this point; the
    // count of two posts at the end shows that it sent nothing.
    keyOn(QStringLiteral("s1"), Qt::Key_Return);

    keyOn(QStringLiteral("s2"), Qt::Key_Menu);
    QMenu* menu = nullptr;
    // The menu is a top-level popup and not a child of the page's window, so it is searched for by
    // object name among the application's visible top-level widgets.
    ASSERT_TRUE(driveUntil([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->objectName() == SuggestionList::kMenuKey)
                menu = qobject_cast<QMenu*>(top);
        return menu != nullptr;
    }));
    QStringList entries;
    for (QAction* action : menu->actions())
        entries << action->text();
    EXPECT_EQ(entries, (QStringList{SuggestionList::kApplyText, SuggestionList::kDismissText}));
    // The dismissal is the last entry, as the comparison above has just confirmed. Triggering the
    // action does not close the popup, so the test closes it itself.
    menu->actions().back()->trigger();
    menu->close();
    ASSERT_TRUE(driveUntil([&] { return posts().size() == 2; }));
    EXPECT_EQ(posts().back(), kBase + "/suggestions/s2/dismiss ");
    EXPECT_TRUE(busy(QStringLiteral("s2")));
    // Gives a wrongly repeated post the time to reach the server before the posts are counted for
    // the last time.
    settle();
    EXPECT_EQ(posts().size(), 2u) << "a busy card sends nothing again";
}

TEST_F(PriceRadarPageTest, ChangesShowFiveAndUndoOnlyWhereAllowed)
{
    // Six changes are one more than the section shows, and the second one forbids its undo. Both
    // rules can then be checked in one pass over the rows.
    Json changes = Json::array();
    for (int i = 1; i <= 6; ++i)
        changes.push_back({{"id", "c" + std::to_string(i)},
                           {"product", {{"id", 1}, {"name", "کالا"}}},
                           {"old_price", 10000},
                           {"new_price", 12000},
                           {"can_undo", i != 2}});
    answerData("/changes", changes);
    open();
    // The section starts collapsed, and its rows do not exist until the toggle is clicked, so an
    // undo button cannot be found before that either.
    auto* toggle = find<QToolButton>(PriceRadarPage::kChangesKey);
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(find(QStringLiteral("radar-change-c1")), nullptr) << "collapsed at first";
    toggle->click();
    settle();
    for (int i = 1; i <= 6; ++i) {
        const QString id = QStringLiteral("c%1").arg(i);
        SCOPED_TRACE(id.toStdString());
        QWidget* row = find(QStringLiteral("radar-change-") + id);
        // For c2 a row is expected but no undo button, for c6 neither, and for the other four
        // both.
        EXPECT_EQ(row != nullptr, i <= 5);
        EXPECT_EQ(find(QStringLiteral("radar-undo-") + id) != nullptr, i <= 5 && i != 2);
    }
    // The stored prices 10000 and 12000 are rials, so the row reads 1,000 and 1,200 tomans.
    EXPECT_TRUE(textsIn(find(QStringLiteral("radar-change-c1")))
                    .contains(QStringLiteral("1,000 تومان ← 1,200 تومان")));
}

TEST_F(PriceRadarPageTest, AWatchTileShowsStatusRuleAndGap)
{
    // The first watch is paused and carries a rule, a gap and a pending suggestion; the second
    // runs with a gap of just one percent. The rule's value is in hundredths of a percent, so -250
    // has to read as 2.5 percent below the source.
    answerData("/watches",
               Json::array({watchJson("w1", {{"is_active", false},
                                             {"status", "paused"},
                                             {"rule_type", "offset_percent"},
                                             {"rule_value", -250},
                                             {"gap_percent", 12.5},
                                             {"pending_suggestion", suggestionJson("s1")}}),
                            watchJson("w2", {{"gap_percent", -1}})}));
    // Cards on a narrow window, a table of rows on a wide one: the same content either way.
    for (const int width : {500, 1400}) {
        SCOPED_TRACE(width);
        window.reset();
        processEvents(5);
        // The previous pass ended on the first watch's location. Without going back, the waits
        // below would start from a location that the page did not open in this pass.
        container->read(routerProvider)->go(QStringLiteral("/price-radar"));
        open(width);
        // The 1000 only tells the two tested widths apart: 500 must give cards and 1400 the table.
        EXPECT_EQ(find(PriceRadarPage::kWatchTableKey) != nullptr, width > 1000);
        auto* list = find<PagedListView>(PriceRadarPage::kWatchListKey);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->showsTable(), width > 1000);
        EXPECT_EQ(list->model()->rowCount(), 2);
        const QModelIndex paused = list->indexOfKey(WatchRowDelegate::key(QStringLiteral("w1")));
        ASSERT_TRUE(paused.isValid());
        EXPECT_EQ(paused.data(WatchRowDelegate::kDetailsRole).toString(),
                  QStringLiteral("دیجی · 2.5٪ کمتر از منبع · متوقف"));
        EXPECT_EQ(paused.data(Qt::DisplayRole).toString(), QStringLiteral("قهوه"));
        EXPECT_EQ(paused.data(WatchRowDelegate::kStatusRole).toString(),
                  QStringLiteral("متوقف‌شده"));
        // A gap of 12.5 means dearer than the market, while the second watch's -1 counts as level
        // with it.
        EXPECT_EQ(paused.data(WatchRowDelegate::kGapRole).toString(),
                  QStringLiteral("12.5٪ گران‌تر از بازار"));
        // The suggestion's mark is one of the parts the row paints, so it shows up as a key in the
        // row's data and not as a child widget. The second watch must not have it.
        EXPECT_TRUE(paused.data(PagedListView::kPartKeysRole)
                        .toStringList()
                        .contains(WatchRowDelegate::kSuggestionKey));
        const QModelIndex running = list->indexOfKey(WatchRowDelegate::key(QStringLiteral("w2")));
        ASSERT_TRUE(running.isValid());
        EXPECT_EQ(running.data(WatchRowDelegate::kGapRole).toString(),
                  QStringLiteral("هم‌سطح بازار"));
        EXPECT_FALSE(running.data(PagedListView::kPartKeysRole)
                         .toStringList()
                         .contains(WatchRowDelegate::kSuggestionKey));
        // The rows are laid out whole, in the page's scrolling.
        EXPECT_EQ(list->height(), list->visualRect(running).bottom() + 1 +
                                      (list->showsTable() ? kRowHeaderHeight : 0));

        // A click on the second opens it; Enter on the first opens it.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(running).center());
        // Opening a watch appends its id to the page's location, so the last segment shows which
        // of the two rows took the click.
        ASSERT_TRUE(driveUntil([&] {
            return container->read(routerProvider)->location() == QStringLiteral("/price-radar/w2");
        }));
        container->read(routerProvider)->go(QStringLiteral("/price-radar"));
        open(width);
        // The call to open() has replaced the window, so the list found before it is gone and must
        // be looked up again.
        list = find<PagedListView>(PriceRadarPage::kWatchListKey);
        ASSERT_NE(list, nullptr);
        list->setFocus(Qt::TabFocusReason);
        list->setCurrentIndex(list->indexOfKey(WatchRowDelegate::key(QStringLiteral("w1"))));
        QTest::keyClick(list, Qt::Key_Return);
        ASSERT_TRUE(driveUntil([&] {
            return container->read(routerProvider)->location() == QStringLiteral("/price-radar/w1");
        }));
    }
}

TEST_F(PriceRadarPageTest, TheHeaderAndFirstRunLeadToTheOtherRadarPages)
{
    // Zero watches bring up the first-run card, which has an add button of its own. That card and
    // the page's header are therefore tested together.
    answerData("/summary", Json{{"watches", 0}});
    open();
    struct Case
    {
        QString key;
        QString location;
    };
    // The header's button and the first-run card's button for adding a watch have different keys
    // but must lead to the same place.
    const std::vector<Case> cases{
        {PriceRadarPage::kMonitorKey, QStringLiteral("/price-radar/monitor")},
        {PriceRadarPage::kAddWatchKey, QStringLiteral("/price-radar/new")},
        {PriceRadarPage::kFirstRunAddKey, QStringLiteral("/price-radar/new")},
    };
    Router& router = *container->read(routerProvider);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        auto* button = find<QAbstractButton>(c.key);
        ASSERT_NE(button, nullptr);
        button->click();
        ASSERT_TRUE(driveUntil([&] { return router.location() == c.location; }));
        // Takes the router back to the radar page, so that the next button starts from the same
        // location. Two of the cases share a target, and without this step the last could pass
        // without navigating.
        router.pop();
        processEvents(5);
    }
    // The button that asks for a new site opens no route, so just its presence is checked here.
    EXPECT_NE(find(PriceRadarPage::kRequestSiteKey), nullptr);
}

} // namespace
} // namespace orvane::testing
