// The radar's other screens over a scripted general API, outside shops answered from memory: the
// watch detail, the add-watch form with its link check, the monitor page and the radar's sheets,
// and the radar client's failures as each screen shows them.

#include "features/price_radar/add_watch_page.h"
#include "features/price_radar/radar_monitor_page.h"
#include "features/price_radar/radar_parts.h"
#include "features/price_radar/radar_sheets.h"
#include "features/price_radar/watch_detail_page.h"
#include "formatting/formatting_providers.h"
#include "handoff/handoff_providers.h"
#include "platform/router/router.h"
#include "platform/testing/sync_await.h"
#include "platform/testing/test_http_server.h"
#include "platform/ui/after_next_frame.h"
#include "platform/ui/detached.h"
#include "platform/ui/snack_bar_host.h"
#include "price_radar/price_radar_providers.h"
#include "price_radar/radar_device_store.h"
#include "price_radar/radar_labels.h"
#include "price_radar/radar_monitor_controller.h"
#include "support/fake_page_transport.h"
#include "support/list_rows.h"
#include "support/local_scope.h"
#include "support/painted_text.h"
#include "widgets/charts/orvane_area_chart.h"
#include "widgets/error_state_view.h"
#include "widgets/orvane_drop_down.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/router_entry.h"
#include "widgets/signal_colors.h"
#include "widgets/soft_card.h"
#include "widgets/switch_row.h"
#include "widgets/theme_application.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

#include <map>
#include <mutex>

namespace orvane::testing {
namespace {

// The handler removes this prefix only from paths that begin with it. A key such as "/watches/w1"
// belongs to the radar, while "/api/products" is written out in full.
const std::string kScreensBase = "/api/price-radar";

// Builds an active watch on a shop's page that suggests prices equal to the source. `extra`
// replaces top-level keys whole: a test that passes its own "product" also loses the default sale
// price of 90000 unless it repeats it.
Json screenWatchJson(Json extra = Json::object())
{
    Json json{
        {"id", "w1"},           {"product", {{"id", 7}, {"name", "قهوه"}, {"sale_price", 90000}}},
        {"source_kind", "url"}, {"source_key", "k"},
        {"label", "دیجی"},      {"rule_type", "equal"},
        {"mode", "suggest"},    {"status", "ok"},
        {"is_active", true},    {"last_price", 100000}};
    json.update(extra);
    return json;
}

// Builds a product as the general product endpoints send it, outside the radar's part of the API.
// The search test puts two of these in a list and the add form loads a single one by id.
Json productJson(qint64 id, const std::string& name)
{
    return Json{{"id", id},         {"type", "goods"},     {"name", name},
                {"unit", "عدد"},    {"sale_price", 50000}, {"is_tax_exempt", false},
                {"is_active", true}};
}

// Gives each screen a real provider container over a local server, a router with label pages and a
// fake transport for shop pages. The tests script answers, show a page or a sheet through the open
// functions, and read back widgets, requests and the router's location.
class RadarScreensTest : public ::testing::Test
{
protected:
    RadarScreensTest()
    {
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        // Together these answers let any of the screens load without an error, so a test overrides
        // just the ones it cares about. The terms count as accepted by default, which keeps their
        // sheet out of the way.
        answerData("/watches/w1", screenWatchJson());
        answerData("/catalog", Json{{"sites", {{{"slug", "digi"}, {"name", "دیجی"}}}},
                                    {"indexes", {{{"code", "usd"}, {"name", "دلار"}}}}});
        answerData("/consent", Json{{"required_version", "v2"}, {"accepted", true}});
        answerData("/monitor", Json{{"sites", Json::array()}, {"devices", Json::array()}});
        answerData("/summary", Json{{"watches", 1}});
        answerData("/watches", Json::array());
        answerData("/suggestions", Json::array());
        server.setHandler([this](const TestRequest& request) {
            std::lock_guard lock(m_mutex);
            std::string path = request.path;
            // The prefix is cut before the method is added, so a key reads "PATCH /watches/w1" and
            // not the method followed by the full path.
            if (path.starts_with(kScreensBase))
                path = path.substr(kScreensBase.size());
            // Requests other than GET carry their method in the key. A watch can thus have one
            // answer for the change and another for the reload, which the switch test relies on.
            if (request.method != "GET")
                path = request.method + " " + path;
            const auto found = m_answers.find(path);
            return found == m_answers.end() ? TestResponse(404, R"({"message":"-"})")
                                            : found->second;
        });
        RouterConfig config;
        // The router starts on the watch's own location so that leaving for "/price-radar" after a
        // delete or an added watch is a visible change.
        config.initialLocation = QStringLiteral("/price-radar/w1");
        for (const char* location : {"/price-radar", "/price-radar/w1"})
            config.routes.push_back(
                Route::page(QString::fromLatin1(location),
                            [](const RouteState& s) { return new QLabel(s.location); }));
        router = std::make_shared<Router>(std::move(config));
        router->start();
        // The lambda needs a local copy it can capture by value. It shares ownership of the router
        // with the member, so the container can hand the router out for as long as it lives.
        auto shared = router;
        // Shop pages come from the fake transport, so a link check never leaves the process and an
        // address without a scripted page behaves like a site that cannot be reached.
        container = std::make_unique<ProviderContainer>(localScopeOverrides(
            server.baseUrl(), {routerProvider.overrideWith([shared](Ref&) { return shared; }),
                               priceRadarPageTransportProvider.overrideWithValue(
                                   std::shared_ptr<PageTransport>(shops))}));
    }
    // The window goes before the container because its page holds a reference to it. The server is
    // stopped in the body, while the mutex and the map its handler uses still exist.
    ~RadarScreensTest() override
    {
        window.reset();
        processEvents(5);
        container.reset();
        server.stop();
    }

    void answer(const std::string& path, TestResponse response)
    {
        std::lock_guard lock(m_mutex);
        m_answers.insert_or_assign(path, std::move(response));
    }
    void answerData(const std::string& path, const Json& data)
    {
        answer(path, TestResponse(200, Json{{"data", data}}.dump()));
    }

    // Puts any page or plain widget into a new window, which takes ownership of it, and waits for
    // a drawn frame. The caller has already built the new page when the old window is destroyed
    // here, so for a moment both exist.
    template<typename Page> Page* open(Page* page)
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page);
        snackBars = new SnackBarHost(window.get());
        window->resize(900, 1400);
        window->show();
        settle();
        return page;
    }
    // Waits for either end of the load: the delete button of a loaded watch or the error view of a
    // failed one. The failure test can therefore use the same helper.
    WatchDetailPage* openDetail()
    {
        auto* page = open(new WatchDetailPage(*container, QStringLiteral("w1")));
        EXPECT_TRUE(driveUntil(
            [&] { return find(WatchDetailPage::kDeleteKey) || find<ErrorStateView>(QString()); }));
        settle();
        return page;
    }
    // Until the window has drawn a frame of what came in, and what that frame queued has run.
    void settle()
    {
        // The flag is shared with the callback and not a plain local, because after a failed wait
        // the callback could still run when this function has already returned.
        auto drawn = std::make_shared<bool>(false);
        afterNextFrame(window.get(), [drawn] { *drawn = true; });
        EXPECT_TRUE(driveUntil([&] { return *drawn; }));
        processEvents(5);
    }

    template<typename W = QWidget> W* find(const QString& key) const
    {
        return window ? window->findChild<W*>(key) : nullptr;
    }
    // Leaves out just the labels that are both hidden and empty. Hidden labels with a text are
    // included, and a visible label without one gives an empty string, which callers that look for
    // a title have to skip.
    QStringList textsIn(const QWidget* widget) const
    {
        QStringList texts;
        if (widget)
            for (QLabel* label : widget->findChildren<QLabel*>())
                if (label->isVisibleTo(window.get()) || !label->text().isEmpty())
                    texts << label->text();
        return texts;
    }
    QString snackText() const
    {
        QWidget* bar = snackBars ? snackBars->current() : nullptr;
        return textsIn(bar).join(u' ');
    }
    // The ASSERT leaves only this helper, so the test itself goes on after a missing button. A
    // click on a disabled button does nothing, so a test that depends on the click should check
    // the enabled state as well.
    void click(const QString& key)
    {
        auto* button = find<QAbstractButton>(key);
        ASSERT_NE(button, nullptr) << key.toStdString();
        button->click();
        processEvents(5);
    }
    // The cards are not buttons, so they get a real mouse click. The point lies near the card's
    // top left corner and not at its centre.
    void tap(const QString& key)
    {
        auto* card = find<SoftCard>(key);
        ASSERT_NE(card, nullptr) << key.toStdString();
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(20, 10));
        processEvents(5);
    }
    // Replaces the field's content the way a user would: select everything, delete it, then type.
    // With an empty text the field simply stays cleared. Going through key events lets the field
    // react to each key, such as by grouping digits.
    void type(const QString& key, const QString& text)
    {
        auto* field = find<QLineEdit>(key);
        ASSERT_NE(field, nullptr) << key.toStdString();
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        // The test library types only Latin keys; anything else goes in as one edit.
        bool latin = true;
        for (const QChar c : text)
            latin = latin && c.unicode() < 128;
        if (latin)
            QTest::keyClicks(field, text);
        else
            field->insert(text);
        processEvents(5);
    }
    // Opens the settings sheet over an empty window and returns a holder that stays empty until
    // the sheet is closed. Waiting for has_value() on the inner optional is therefore the way to
    // wait for the sheet's end.
    std::shared_ptr<std::optional<RadarSettings>> openSettings(RadarSettings given)
    {
        open(new QWidget);
        auto result = std::make_shared<std::optional<RadarSettings>>();
        // The lambda is a coroutine that outlives this statement, so it captures nothing and
        // receives everything as parameters. Parameters are copied into the coroutine's frame,
        // while captures would vanish with the temporary lambda.
        runDetached([](QWidget* anchor, ProviderContainer* c, RadarSettings given,
                       std::shared_ptr<std::optional<RadarSettings>> into) -> QCoro::Task<> {
            *into = co_await showRadarSheet<RadarSettings>(
                anchor, [c, given](ModalCloser<RadarSettings> closer) -> QWidget* {
                    return new RadarSettingsSheet(*c, given, std::move(closer));
                });
        }(window.get(), container.get(), given, result));
        EXPECT_TRUE(driveUntil([&] { return find(RadarSettingsSheet::kSaveKey) != nullptr; }));
        return result;
    }
    // Lists the requests that are not GETs, in order, as method, path and body. A request without
    // a body, like the delete, leaves a space at the end of its line.
    std::vector<std::string> writes() const
    {
        std::vector<std::string> lines;
        for (const TestRequest& request : server.requests())
            if (request.method != "GET")
                lines.push_back(request.method + " " + request.path + " " + request.body);
        return lines;
    }
    // A hidden error label counts as no error, even if it still has a text. The check is relative
    // to the window, so it does not depend on the window itself being on screen.
    QString errorText(const QString& key) const
    {
        auto* label = find<QLabel>(key);
        return label && label->isVisibleTo(window.get()) ? label->text() : QString();
    }

    TestHttpServer server;
    // Created by its initializer, before the constructor's body passes it on to the container.
    // Tests add pages to it afterwards, and the page checks see them because both sides share the
    // object.
    std::shared_ptr<FakePageTransport> shops = std::make_shared<FakePageTransport>();
    std::shared_ptr<Router> router;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<QWidget> window;
    SnackBarHost* snackBars = nullptr;

private:
    // Guards m_answers between the tests that write it and the handler that reads it.
    std::mutex m_mutex;
    std::map<std::string, TestResponse> m_answers;
};

// -- watch detail -------------------------------------------------------------------------------

TEST_F(RadarScreensTest, TheDetailShowsWhatTheWatchAllows)
{
    // Describes which parts of the detail a watch must show. The last field is the number of
    // points expected in the price chart.
    struct Case
    {
        const char* name;
        Json watch;
        QString title;
        QString origin;
        bool readNow;
        bool outOfStock;
        bool suggestEnabled;
        int points;
    };
    const Json history = Json::array({{{"price", 1000}, {"observed_at", "2026-07-15T09:00:00Z"}},
                                      {{"price", 1200}, {"observed_at", "2026-07-16T09:00:00Z"}}});
    // The stock line depends on "last_in_stock" being false: the index watch does not send it and
    // the third case sends true, and neither shows the line. Reading now is offered for a shop's
    // page but not for an index, and suggestions are disabled when the rule is "none".
    const std::vector<Case> cases{
        {"a shop's page", screenWatchJson({{"last_in_stock", false}, {"history", history}}),
         QStringLiteral("قهوه"), QStringLiteral("منبع: دیجی"), true, true, true, 2},
        {"an index, stock unknown",
         screenWatchJson({{"source_kind", "index"}, {"rule_type", "index_follow"}}),
         QStringLiteral("قهوه"), QStringLiteral("نرخ بازار"), false, false, true, 0},
        {"only watched, no name",
         screenWatchJson({{"rule_type", "none"},
                          {"product", {{"id", 7}, {"name", ""}}},
                          {"last_in_stock", true}}),
         QString(), QStringLiteral("منبع: دیجی"), true, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.reset();
        processEvents(5);
        answerData("/watches/w1", c.watch);
        // The provider is kept per watch id, so exactly this id has to be invalidated for the new
        // answer to be read.
        container->invalidate(priceRadarWatchProvider(QStringLiteral("w1")));
        openDetail();
        auto* bar = window->findChild<OrvaneSubPageAppBar*>();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->title(), c.title);
        EXPECT_EQ(find<QLabel>(QStringLiteral("watch-origin"))->text(), c.origin);
        EXPECT_EQ(find(WatchDetailPage::kReadNowKey) != nullptr, c.readNow);
        EXPECT_EQ(find(QStringLiteral("watch-out-of-stock")) != nullptr, c.outOfStock);
        auto* suggest = find<SwitchRow>(WatchDetailPage::kSuggestKey);
        EXPECT_EQ(suggest->isEnabled(), c.suggestEnabled);
        // The mode stays "suggest" in all three cases, so the switch must look checked even where
        // the rule "none" disables it. Being enabled and being on are separate states.
        EXPECT_TRUE(suggest->isChecked());
        auto* chart = find<OrvaneAreaChart>(WatchDetailPage::kChartKey);
        // The chart exists without a history too and then simply has no points, so its absence
        // would be an error in any of the cases.
        ASSERT_NE(chart, nullptr);
        EXPECT_EQ(int(chart->points().size()), c.points);
    }
}

// Each price stands under its caption at the start edge, also the dash of a market price not yet
// read, which has no letter to set its direction by.
TEST_F(RadarScreensTest, ThePricesStandUnderTheirCaptions)
{
    // The first price is a number and the second is null. The null stands for a price that has not
    // been read yet, and the page draws a dash for it.
    for (const Json& lastPrice : {Json(100000), Json(nullptr)}) {
        SCOPED_TRACE(lastPrice.dump());
        window.reset();
        processEvents(5);
        answerData("/watches/w1", screenWatchJson({{"last_price", lastPrice}}));
        container->invalidate(priceRadarWatchProvider(QStringLiteral("w1")));
        openDetail();
        for (const char* key : {"watch-market-price", "watch-own-price"}) {
            SCOPED_TRACE(key);
            QWidget* value = find(QString::fromLatin1(key));
            ASSERT_NE(value, nullptr);
            // Where the caption's text and the value's text end on the right, as painted.
            QWidget* cell = value->parentWidget();
            // Recording the painted text gives the place where the letters end, which a label's
            // geometry cannot show: a label may fill the cell while its text is aligned to the
            // wrong side.
            testing::TextRecordingDevice device(cell->size());
            cell->render(&device);
            std::optional<qreal> captionEnd, valueEnd;
            // A run that touches the value's rectangle belongs to the value and any other to the
            // caption. For both, the rightmost end is kept, since a text may be painted in several
            // runs.
            for (const testing::PaintedRun& run : device.runs()) {
                const bool isValue = value->geometry().intersects(run.box.toAlignedRect());
                std::optional<qreal>& end = isValue ? valueEnd : captionEnd;
                end = std::max(end.value_or(run.box.right()), run.box.right());
            }
            ASSERT_TRUE(captionEnd && valueEnd);
            // Two pixels are allowed because glyphs of different fonts and sizes do not end at
            // exactly the same place.
            EXPECT_NEAR(*valueEnd, *captionEnd, 2);
        }
    }
}

// Grows one watch step by step. Without limits the text points to the radar's defaults, and as
// soon as one limit is set just the set ones are listed. The margin is set first here, yet it must
// still come last, after the floor and the ceiling.
TEST_F(RadarScreensTest, TheLimitsReadAsOneLine)
{
    const MoneyFormatter toman(CurrencyUnit::toman);
    PriceWatch watch;
    EXPECT_EQ(WatchDetailPage::limitsText(watch, toman),
              QStringLiteral("پیش‌فرض تنظیمات رادار"));
    watch.minMarginPercent = 12.5;
    EXPECT_EQ(WatchDetailPage::limitsText(watch, toman), QStringLiteral("حاشیه سود 12.5٪"));
    watch.floorPrice = 100000;
    watch.ceilingPrice = 250000;
    EXPECT_EQ(WatchDetailPage::limitsText(watch, toman),
              QStringLiteral("کف ") + toman.formatWithUnit(100000) + QStringLiteral(" · سقف ") +
                  toman.formatWithUnit(250000) + QStringLiteral(" · حاشیه سود 12.5٪"));
}

TEST_F(RadarScreensTest, ASwitchSendsItsChangeAndWaitsForTheServersCopy)
{
    // The answer to the change already says inactive, but the answer to the plain read still says
    // active at this point. The switch must follow the read.
    answerData("PATCH /watches/w1", screenWatchJson({{"is_active", false}}));
    openDetail();
    auto* active = find<SwitchRow>(WatchDetailPage::kActiveKey);
    ASSERT_NE(active, nullptr);
    QTest::mouseClick(active, Qt::LeftButton);
    EXPECT_TRUE(active->isChecked()) << "the old position stays until the reload";
    // Only now does the reload find the new state. From here on the switch may turn, and the loop
    // below looks it up again each time because the reload can rebuild the row.
    answerData("/watches/w1", screenWatchJson({{"is_active", false}}));
    ASSERT_TRUE(driveUntil([&] {
        auto* shown = find<SwitchRow>(WatchDetailPage::kActiveKey);
        return shown && !shown->isChecked();
    }));
    // Exactly one change goes out, and it contains just the field that was switched, so other
    // settings of the watch cannot be overwritten by it.
    EXPECT_EQ(writes(), (std::vector<std::string>{"PATCH " + kScreensBase +
                                                  "/watches/w1 {\"is_active\":false}"}));
}

TEST_F(RadarScreensTest, SavingEmptyLimitsClearsAllThree)
{
    answerData("PATCH /watches/w1", screenWatchJson());
    // The stored floor makes the sheet open with a filled field. Clearing that field is then a
    // real change and not just a save of an untouched form.
    answerData("/watches/w1", screenWatchJson({{"floor_price", 50000}}));
    openDetail();
    tap(WatchDetailPage::kLimitsKey);
    ASSERT_TRUE(driveUntil([&] { return find(WatchLimitsSheet::kSaveKey) != nullptr; }));
    EXPECT_FALSE(find<QLineEdit>(WatchLimitsSheet::kFloorKey)->text().isEmpty())
        << "the watch's floor fills the empty field";
    type(WatchLimitsSheet::kFloorKey, QString());
    click(WatchLimitsSheet::kSaveKey);
    ASSERT_TRUE(driveUntil([&] { return !writes().empty(); }));
    // Empty fields are sent as explicit nulls. Leaving the members out would not tell the server
    // that the limits are to be removed.
    EXPECT_EQ(writes().front(),
              "PATCH " + kScreensBase +
                  "/watches/w1 "
                  "{\"floor_price\":null,\"ceiling_price\":null,\"min_margin_percent\":null}");
}

TEST_F(RadarScreensTest, ADeleteAsksFirstThenLeavesForTheRadar)
{
    // The delete answers with 204 and no body, which must count as success although there is no
    // "data" in it.
    answer("DELETE /watches/w1", TestResponse(204, ""));
    openDetail();
    // Looks for the button inside the window and takes a visible one, because a dialog that was
    // closed earlier may not have been deleted yet.
    const auto shownButton = [&](const QString& key) -> QAbstractButton* {
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>(key))
            if (button->isVisible())
                return button;
        return nullptr;
    };
    // Opens the question, checks its wording, presses the given button and waits for the dialog to
    // go. An ASSERT that fails in here ends just this lambda, and the checks after the call still
    // run.
    const auto answerDialog = [&](const QString& key) {
        click(WatchDetailPage::kDeleteKey);
        ASSERT_TRUE(driveUntil([&] { return shownButton(key) != nullptr; }));
        auto* message = find<QLabel>(QStringLiteral("watch-delete-dialog-message"));
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(
            message->text(),
            QStringLiteral(
                "پایش «قهوه» از دیجی حذف شود؟ قیمت کالا تغییری نمی‌کند."));
        shownButton(key)->click();
        ASSERT_TRUE(driveUntil([&] { return shownButton(key) == nullptr; }));
        settle();
    };
    answerDialog(QStringLiteral("watch-delete-cancel"));
    // After the cancel, both the server and the location must be untouched. Only then is the same
    // question confirmed, so the single delete below is sure to come from the second round.
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(router->location(), QStringLiteral("/price-radar/w1"));

    answerDialog(WatchDetailPage::kDeleteConfirmKey);
    ASSERT_TRUE(driveUntil([&] { return router->location() == QStringLiteral("/price-radar"); }));
    EXPECT_EQ(writes(), (std::vector<std::string>{"DELETE " + kScreensBase + "/watches/w1 "}));
}

TEST_F(RadarScreensTest, ReadingNowWithoutAMonitorSaysWhy)
{
    openDetail();
    // The number of requests before the click is kept, so that the reload afterwards shows as an
    // increase.
    const int before = int(server.requests().size());
    click(WatchDetailPage::kReadNowKey);
    ASSERT_TRUE(driveUntil([&] { return !snackText().isEmpty(); }));
    // The expected text comes from the same function with an empty result and the controller's
    // present state. The test therefore does not fix which reason applies, and the next check
    // makes sure it is not the success message.
    EXPECT_EQ(snackText(),
              readNowMessage(std::nullopt, container->read(radarMonitorControllerProvider)));
    EXPECT_NE(snackText(), QStringLiteral("قیمت به‌روز شد."));
    // The page reloads the watch whatever the outcome.
    EXPECT_TRUE(driveUntil([&] { return int(server.requests().size()) > before; }));
}

// -- add watch ----------------------------------------------------------------------------------

// The product search paints its answers as rows: Enter in the search field takes the first, Down
// moves into the rows and Enter takes the row the keyboard is on.
TEST_F(RadarScreensTest, TheProductSearchListsItsAnswersAsRowsTheKeyboardChoosesFrom)
{
    // Products are served outside the radar's base path, so this key has to be the full path. The
    // meta block describes a single page, so no further page is expected.
    answer("/api/products",
           TestResponse(200,
                        Json{{"data", Json::array({productJson(7, "چای"), productJson(8, "قهوه")})},
                             {"meta", {{"current_page", 1}, {"last_page", 1}}}}
                            .dump()));
    open(new AddWatchPage(*container, std::nullopt));
    struct Case
    {
        const char* name;
        // Sent one after another to whichever widget has the focus at that moment.
        std::vector<Qt::Key> keys;
        QString chosen;
    };
    // Down first moves from the field to the first row and then to the second, so two presses
    // followed by Enter choose product 8. Enter without any Down takes the first row, product 7.
    const Case cases[] = {
        {"Enter in the field", {Qt::Key_Return}, QStringLiteral("چای")},
        {"Down twice, then Enter",
         {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return},
         QStringLiteral("قهوه")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tap(AddWatchPage::kProductKey);
        // The rows are looked up again inside the wait, because the sheet opens and loads its
        // answers over several turns.
        ShownRow tea, coffee;
        ASSERT_TRUE(driveUntil([&] {
            tea = shownRow(ProductSearchSheet::rowKey(7));
            coffee = shownRow(ProductSearchSheet::rowKey(8));
            return tea && coffee;
        }));
        EXPECT_EQ(tea.list->model()->rowCount(), 2);
        EXPECT_EQ(coffee.index.data(Qt::DisplayRole).toString(), QStringLiteral("قهوه"));
        EXPECT_FALSE(coffee.index.data(RadarProductRowDelegate::kPriceRole).toString().isEmpty());
        QLineEdit* field = nullptr;
        // The sheet of the previous pass may still exist, so a visible field wins over any hidden
        // one that is found.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* found = top->findChild<QLineEdit*>(ProductSearchSheet::kSearchKey))
                field = found->isVisible() ? found : field;
        ASSERT_NE(field, nullptr);
        field->setFocus();
        // The focus widget is asked for before each key. After the first Down the focus has moved
        // from the field to the list, and a key sent to the field would no longer follow the
        // user's path.
        for (const Qt::Key key : c.keys)
            QTest::keyClick(QApplication::focusWidget(), key);
        ASSERT_TRUE(driveUntil([&] {
            auto* name = find<QLabel>(QStringLiteral("add-watch-product-name"));
            return name && name->text() == c.chosen;
        }));
        processEvents(5);
    }
}

TEST_F(RadarScreensTest, AddingAWatchChecksTheLinkOnThisDeviceAndCreatesIt)
{
    // The form is opened with a product id, so it loads this product by itself and the search
    // sheet is not needed.
    answerData("/api/products/7", productJson(7, "چای"));
    // The server turns the typed address into a key of its own. From then on the key counts: it is
    // the address read from the shop and later the source of the new watch.
    answerData("POST /watches/resolve", Json{{"key", "https://digi.ir/p/1"},
                                             {"site",
                                              {{"slug", "digi"},
                                               {"name", "دیجی"},
                                               {"domains", {"digi.ir"}},
                                               {"price_unit", "toman"}}}});
    answerData("POST /watches", screenWatchJson({{"product", {{"id", 7}, {"name", "چای"}}}}));
    // The fake shop answers under the resolved key and not under the typed address, so the preview
    // can appear only if the form follows the server's answer.
    shops->pages[QStringLiteral("https://digi.ir/p/1")] = {pricedPage(1500)};
    open(new AddWatchPage(*container, 7));
    ASSERT_TRUE(driveUntil([&] { return find(QStringLiteral("add-watch-product-name")); }));

    // The spaces around the address must not matter. Further down the address is typed again
    // without them, and the finished check must still be recognised as belonging to it.
    type(AddWatchPage::kUrlKey, QStringLiteral(" https://digi.ir/x "));
    click(AddWatchPage::kCheckKey);
    ASSERT_TRUE(driveUntil([&] { return find(AddWatchPage::kPreviewKey) != nullptr; }));
    EXPECT_TRUE(textsIn(find(AddWatchPage::kPreviewKey)).contains(QStringLiteral("کالا")));

    // Edited, the address asks for a new check; put back, the preview counts again.
    type(AddWatchPage::kUrlKey, QStringLiteral("https://digi.ir/y"));
    EXPECT_EQ(find(AddWatchPage::kPreviewKey), nullptr);
    click(AddWatchPage::kSubmitKey);
    EXPECT_EQ(errorText(AddWatchPage::kErrorKey),
              QStringLiteral("ابتدا لینک را بررسی کنید تا مطمئن شویم همان کالاست."));
    type(AddWatchPage::kUrlKey, QStringLiteral("https://digi.ir/x"));
    ASSERT_NE(find(AddWatchPage::kPreviewKey), nullptr);

    // Setting the index changes what is shown, and the test sends the activated signal itself, as
    // a choice made by the user would.
    auto* rule = find<OrvaneDropDown>(AddWatchPage::kRuleKey);
    rule->setCurrentIndex(1); // a percent
    emit rule->activated(1);
    processEvents(5);
    type(AddWatchPage::kRuleValueKey, QStringLiteral("2.5"));
    click(AddWatchPage::kModeKey + QStringLiteral("-1"));
    click(AddWatchPage::kSubmitKey);
    ASSERT_TRUE(driveUntil([&] { return router->location() == QStringLiteral("/price-radar"); }));
    // The path is compared exactly, so the earlier post to "/watches/resolve" is not taken for the
    // creation.
    std::optional<Json> body;
    for (const TestRequest& request : server.requests())
        if (request.method == "POST" && request.path == kScreensBase + "/watches")
            body = bodyOf(request);
    ASSERT_TRUE(body);
    EXPECT_EQ((*body)["product_id"], 7);
    EXPECT_EQ((*body)["source_kind"], "url");
    // The source is the key the server resolved, although the field holds the address ending in
    // "/x".
    EXPECT_EQ((*body)["source"], "https://digi.ir/p/1");
    EXPECT_EQ((*body)["rule_type"], "offset_percent");
    // The typed 2.5 percent is sent in hundredths and as a negative number, because this rule
    // places the price below the source: 2.5 times 100 gives 250, hence -250.
    EXPECT_EQ((*body)["rule_value"], -250);
    EXPECT_EQ((*body)["mode"], "suggest");
    // The site quotes its prices in tomans, so the 1500 read from the page is multiplied by ten.
    // The reading goes along with the new watch, so it starts with a price.
    EXPECT_EQ((*body)["reading"]["price"], 15000) << "a toman page is kept in rials";
    EXPECT_EQ(snackText(), QStringLiteral("پایش چای شروع شد."));
}

// Submitting an incomplete form shows one complaint at a time: first the missing address at its
// own field, then the missing product in the general error line. No request may go out on the way.
TEST_F(RadarScreensTest, TheSubmitStopsAtTheFirstMissingPiece)
{
    open(new AddWatchPage(*container, std::nullopt));
    click(AddWatchPage::kSubmitKey);
    EXPECT_EQ(errorText(AddWatchPage::kUrlErrorKey), QStringLiteral("لینک را وارد کنید"));
    EXPECT_TRUE(errorText(AddWatchPage::kErrorKey).isEmpty());

    type(AddWatchPage::kUrlKey, QStringLiteral("https://digi.ir/x"));
    click(AddWatchPage::kSubmitKey);
    EXPECT_EQ(errorText(AddWatchPage::kErrorKey), QStringLiteral("ابتدا کالا را انتخاب کنید."));

    // An index needs its rate; switching kinds resets the rule and the mode.
    click(AddWatchPage::kKindKey + QStringLiteral("-1"));
    // Each kind of source has rules of its own, and switching selects the first of them. Going
    // back to the shop kind therefore gives its first rule again.
    EXPECT_EQ(find<OrvaneDropDown>(AddWatchPage::kRuleKey)->currentText(),
              QStringLiteral("قیمت من همراه با تغییر نرخ"));
    EXPECT_TRUE(errorText(AddWatchPage::kErrorKey).isEmpty());
    EXPECT_TRUE(find<QAbstractButton>(AddWatchPage::kModeKey + QStringLiteral("-0"))->isChecked());
    click(AddWatchPage::kKindKey + QStringLiteral("-0"));
    EXPECT_EQ(find<OrvaneDropDown>(AddWatchPage::kRuleKey)->currentText(),
              QStringLiteral("برابر با قیمت منبع"));
    EXPECT_TRUE(writes().empty());
}

// The add form's submit and a watch's delete are buttons of their text's width at the start of
// their column, not pills across the page.
TEST_F(RadarScreensTest, TheMainButtonsKeepTheirTextsWidthAtTheStart)
{
    struct Case
    {
        const char* name;
        // The two pages are opened in different ways, so each case brings its own function for it.
        std::function<void()> open;
        QString button;
    };
    answerData("/watches/w1", screenWatchJson());
    const std::vector<Case> cases{
        {"add a watch", [&] { open(new AddWatchPage(*container, std::nullopt)); },
         AddWatchPage::kSubmitKey},
        {"a watch", [&] { openDetail(); }, WatchDetailPage::kDeleteKey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.open();
        auto* button = find<QPushButton>(c.button);
        ASSERT_NE(button, nullptr);
        // The column is the content area of the layout that holds the button, without margins, so
        // the right edge can be compared exactly.
        const QRect column = button->parentWidget()->layout()->contentsRect();
        EXPECT_EQ(button->width(), button->sizeHint().width());
        // Guards against a size hint that is itself as wide as the page, which the comparison
        // above would accept.
        EXPECT_LT(button->width(), column.width() / 2);
        // Right to left, the start is the right.
        EXPECT_EQ(button->geometry().right(), column.right());
    }
}

// The radar's sheets end in a button of its text's width at the sheet's start, not a pill
// across the sheet: the terms' acceptance, the settings' save and a site request's submit.
TEST_F(RadarScreensTest, TheSheetsButtonsKeepTheirTextsWidthAtTheStart)
{
    struct Case
    {
        const char* name;
        // Builds the sheet once the modal has made its closer. Both sheets listed here close with
        // a bool, so they fit one table; the settings sheet closes with its settings and is
        // checked separately at the end.
        std::function<QWidget*(ModalCloser<bool>)> sheet;
        QString button;
    };
    const std::vector<Case> cases{
        {"terms",
         [&](ModalCloser<bool> closer) -> QWidget* {
             return new RadarTermsSheet(*container, QStringLiteral("1"), std::move(closer));
         },
         RadarTermsSheet::kAcceptKey},
        {"site request",
         [&](ModalCloser<bool> closer) -> QWidget* {
             return new SiteRequestSheet(*container, std::move(closer));
         },
         SiteRequestSheet::kSubmitKey},
    };
    const auto expectNaturalWidth = [&](const QString& key) {
        QPushButton* button = nullptr;
        // The assignment inside the condition keeps the button that ended the wait, so it need not
        // be looked up a second time.
        ASSERT_TRUE(driveUntil([&] { return (button = find<QPushButton>(key)) != nullptr; }));
        processEvents(5);
        const QRect column = button->parentWidget()->layout()->contentsRect();
        EXPECT_EQ(button->width(), button->sizeHint().width());
        EXPECT_LT(button->width(), column.width() / 2);
        // Right to left, the start is the right.
        EXPECT_EQ(button->geometry().right(), column.right());
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(new QWidget);
        // The sheet's result is not needed, so the task runs detached and the test just looks at
        // the open sheet.
        runDetached(showRadarSheet<bool>(window.get(), c.sheet));
        expectNaturalWidth(c.button);
    }
    SCOPED_TRACE("settings");
    openSettings(RadarSettings{});
    expectNaturalWidth(RadarSettingsSheet::kSaveKey);
}

TEST_F(RadarScreensTest, OnlyTheChosenSourceAndModeLookChosen)
{
    open(new AddWatchPage(*container, std::nullopt));
    // The keys of a choice's segments that are drawn filled, as the theme colours them.
    const auto filled = [&](const QString& key) {
        // The "tonal" variant is the property by which the theme fills a button. Reading it checks
        // the look of the segments, which could differ from their checked state.
        QStringList shown;
        for (const QString& segment : {key + QStringLiteral("-0"), key + QStringLiteral("-1")})
            if (find<QAbstractButton>(segment)->property("orvaneVariant").toString() ==
                QStringLiteral("tonal"))
                shown << segment;
        return shown;
    };
    const QString kind = AddWatchPage::kKindKey, mode = AddWatchPage::kModeKey;
    EXPECT_EQ(filled(kind), QStringList{kind + QStringLiteral("-0")});
    EXPECT_EQ(filled(mode), QStringList{mode + QStringLiteral("-0")});
    // Switching the source must move the fill and not add a second one, so the whole list of
    // filled segments is compared, not just the new one.
    click(kind + QStringLiteral("-1"));
    EXPECT_EQ(filled(kind), QStringList{kind + QStringLiteral("-1")});
    click(mode + QStringLiteral("-1"));
    EXPECT_EQ(filled(mode), QStringList{mode + QStringLiteral("-1")});
    click(kind + QStringLiteral("-0"));
    EXPECT_EQ(filled(kind), QStringList{kind + QStringLiteral("-0")});
    // A new kind starts again from "only tell me".
    EXPECT_EQ(filled(mode), QStringList{mode + QStringLiteral("-0")});
}

TEST_F(RadarScreensTest, ARuleValueTheRuleCannotReadIsRefusedAtItsField)
{
    open(new AddWatchPage(*container, std::nullopt));
    auto* rule = find<OrvaneDropDown>(AddWatchPage::kRuleKey);
    // Selects a rule as a user would, including the activated signal, and lets the form rebuild
    // the value field before the test goes on.
    const auto choose = [&](int index) {
        rule->setCurrentIndex(index);
        emit rule->activated(index);
        processEvents(5);
    };
    // With an address in place, the missing address is not what the submit complains about. No
    // product is chosen either, and the rule's value is still refused at its own field.
    type(AddWatchPage::kUrlKey, QStringLiteral("https://digi.ir/x"));
    choose(2); // an amount
    click(AddWatchPage::kSubmitKey);
    EXPECT_EQ(errorText(AddWatchPage::kRuleValueErrorKey), AddWatchPage::kValueMissingText);
    type(AddWatchPage::kRuleValueKey, QStringLiteral("1500"));
    // The field groups the digits while they are typed. The comma matters for the next step,
    // because the same text is then read as a percent.
    EXPECT_EQ(find<QLineEdit>(AddWatchPage::kRuleValueKey)->text(), QStringLiteral("1,500"));
    choose(1); // a percent: the grouped amount stays as typed and does not read
    click(AddWatchPage::kSubmitKey);
    // The text "1,500" is a valid amount but not a valid percent. It must be reported as
    // unreadable and not as missing, and must not be quietly turned into some number.
    EXPECT_EQ(errorText(AddWatchPage::kRuleValueErrorKey), AddWatchPage::kValueUnreadableText);
    EXPECT_TRUE(writes().empty());
}

TEST_F(RadarScreensTest, AFailedLinkCheckSaysWhyInWords)
{
    struct Case
    {
        const char* name;
        TestResponse resolve;
        QString message;
    };
    // In the first case the server's own message is shown as it came. In the second the server
    // accepts the link, but the fake transport has no page for the resolved address, so the text
    // speaks of the connection.
    const std::vector<Case> cases{
        {"refused by the server",
         TestResponse(
             422,
             R"({"error":"unsupported_site","message":"این سایت پشتیبانی نمی‌شود"})"),
         QStringLiteral("این سایت پشتیبانی نمی‌شود")},
        {"the page does not read",
         TestResponse(200, R"({"data":{"key":"https://digi.ir/none","site":{"slug":"digi",)"
                           R"("name":"دیجی","domains":["digi.ir"]}}})"),
         QStringLiteral("اتصال برقرار نشد یا سایت پاسخ نداد")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answer("POST /watches/resolve", c.resolve);
        open(new AddWatchPage(*container, std::nullopt));
        type(AddWatchPage::kUrlKey, QStringLiteral("https://digi.ir/x"));
        click(AddWatchPage::kCheckKey);
        ASSERT_TRUE(
            driveUntil([&] { return !errorText(AddWatchPage::kPreviewErrorKey).isEmpty(); }));
        EXPECT_EQ(errorText(AddWatchPage::kPreviewErrorKey), c.message);
        EXPECT_EQ(find(AddWatchPage::kPreviewKey), nullptr);
    }
}

// -- sheets -------------------------------------------------------------------------------------

TEST_F(RadarScreensTest, TheTermsAreAskedOnlyWhenNotAccepted)
{
    open(new QWidget);
    // Holds the answer of the latest question. It is shared because the detached coroutine writes
    // it after the lambda that started it has returned.
    auto result = std::make_shared<std::optional<bool>>();
    // Clears the previous answer before asking again; otherwise the next wait would end at once on
    // the old value.
    const auto ask = [&] {
        result->reset();
        runDetached([](QWidget* anchor, ProviderContainer* c,
                       std::shared_ptr<std::optional<bool>> into) -> QCoro::Task<> {
            *into = co_await ensureRadarTerms(anchor, *c);
        }(window.get(), container.get(), result));
    };
    ask();
    ASSERT_TRUE(driveUntil([&] { return result->has_value(); }));
    // The default consent is already accepted, so the answer is yes without a sheet ever opening.
    EXPECT_TRUE(**result);
    EXPECT_EQ(find(RadarTermsSheet::kAcceptKey), nullptr);

    // No provider is invalidated here, yet the sheet must appear: the consent is asked for again
    // on each call and is not remembered from the first answer.
    answerData("/consent", Json{{"required_version", "v2"}, {"accepted", false}});
    answer("POST /consent", TestResponse(422, R"({"message":"نسخه قدیمی است"})"));
    ask();
    ASSERT_TRUE(driveUntil([&] { return find(RadarTermsSheet::kAcceptKey) != nullptr; }));
    auto* accept = find<QPushButton>(RadarTermsSheet::kAcceptKey);
    // Accepting is possible only after the box is ticked, so a single click cannot agree to the
    // terms.
    EXPECT_FALSE(accept->isEnabled());
    click(RadarTermsSheet::kAgreeKey);
    EXPECT_TRUE(accept->isEnabled());
    click(RadarTermsSheet::kAcceptKey);
    // A refused acceptance leaves the sheet open with the server's message and the tick in place,
    // so that the user can simply press the button again.
    ASSERT_TRUE(driveUntil([&] { return !errorText(RadarTermsSheet::kErrorKey).isEmpty(); }));
    EXPECT_EQ(errorText(RadarTermsSheet::kErrorKey), QStringLiteral("نسخه قدیمی است"));
    EXPECT_TRUE(find<QCheckBox>(RadarTermsSheet::kAgreeKey)->isChecked());

    answerData("POST /consent", Json{{"required_version", "v2"}, {"accepted", true}});
    click(RadarTermsSheet::kAcceptKey);
    ASSERT_TRUE(driveUntil([&] { return result->has_value(); }));
    EXPECT_TRUE(**result);
    // The version sent is the one the server asked for in "required_version", so the acceptance
    // refers to the terms that were shown.
    EXPECT_EQ(writes().back(), "POST " + kScreensBase + "/consent {\"version\":\"v2\"}");

    // Closed without accepting, the answer is no.
    answer("POST /consent", TestResponse(500, ""));
    ask();
    ASSERT_TRUE(driveUntil([&] { return find(RadarTermsSheet::kAcceptKey) != nullptr; }));
    // The scripted read still says not accepted, which is why the sheet opened again. Escape
    // closes it without a choice, and that must come back as false and not as no answer at all.
    QTest::keyClick(find(RadarTermsSheet::kAcceptKey), Qt::Key_Escape);
    ASSERT_TRUE(driveUntil([&] { return result->has_value(); }));
    EXPECT_FALSE(**result);
}

TEST_F(RadarScreensTest, TheSettingsOpenOnAKnownRoundingAndKeepUnreadableFields)
{
    answerData("PATCH /settings",
               Json{{"min_margin_percent", 7}, {"max_step_percent", 10}, {"rounding", 10000}});
    // The three numbers are the minimum margin, the largest step and the rounding. A rounding of
    // 5000 is not among the choices, so the sheet falls back to 10000 and sends that on saving.
    const auto result = openSettings(RadarSettings{7, 10, 5000});
    EXPECT_TRUE(find<QRadioButton>(RadarSettingsSheet::kRoundingKey + QStringLiteral("-10000"))
                    ->isChecked());
    // An emptied margin cannot be read as a number, so the save keeps the 7 the sheet was opened
    // with instead of sending null or zero.
    type(RadarSettingsSheet::kMarginKey, QString());
    click(RadarSettingsSheet::kSaveKey);
    ASSERT_TRUE(driveUntil([&] { return result->has_value(); }));
    EXPECT_EQ(writes().back(),
              "PATCH " + kScreensBase +
                  "/settings {\"min_margin_percent\":7.0,\"max_step_percent\":10.0,"
                  "\"rounding\":10000}");
}

// Enter in either number field saves, as the save button does.
TEST_F(RadarScreensTest, EnterInASettingsFieldSaves)
{
    for (const QString& key : {RadarSettingsSheet::kMarginKey, RadarSettingsSheet::kStepKey}) {
        SCOPED_TRACE(key.toStdString());
        answerData("PATCH /settings",
                   Json{{"min_margin_percent", 9}, {"max_step_percent", 10}, {"rounding", 10000}});
        const auto result = openSettings(RadarSettings{7, 10, 10000});
        // The margin is edited in both passes, while Enter is pressed once in the margin field and
        // once in the step field. The sent 9.0 shows that saving from one field also takes what
        // was typed in the other.
        type(RadarSettingsSheet::kMarginKey, QStringLiteral("9"));
        QTest::keyClick(find(key), Qt::Key_Return);
        ASSERT_TRUE(driveUntil([&] { return result->has_value(); }));
        EXPECT_EQ(writes().back(),
                  "PATCH " + kScreensBase +
                      "/settings {\"min_margin_percent\":9.0,\"max_step_percent\":10.0,"
                      "\"rounding\":10000}");
    }
}

TEST_F(RadarScreensTest, ASiteRequestNeedsANameAndSendsOnlyWhatWasGiven)
{
    answer("POST /site-requests", TestResponse(201, R"({"data":{}})"));
    open(new QWidget);
    runDetached(requestRadarSite(window.get(), *container));
    ASSERT_TRUE(driveUntil([&] { return find(SiteRequestSheet::kSubmitKey) != nullptr; }));
    // Three spaces count as an empty name, so the sheet complains at the field and sends nothing.
    type(SiteRequestSheet::kNameKey, QStringLiteral("   "));
    click(SiteRequestSheet::kSubmitKey);
    EXPECT_EQ(errorText(SiteRequestSheet::kNameErrorKey), QStringLiteral("نام سایت را وارد کنید"));
    EXPECT_TRUE(writes().empty());
    type(SiteRequestSheet::kNameKey, QStringLiteral(" باسلام "));
    type(SiteRequestSheet::kUrlKey, QStringLiteral("  "));
    click(SiteRequestSheet::kSubmitKey);
    ASSERT_TRUE(driveUntil([&] { return !snackText().isEmpty(); }));
    // The name is trimmed, and the address, which holds only spaces, is left out of the body
    // altogether instead of being sent as an empty string.
    EXPECT_EQ(writes(), (std::vector<std::string>{"POST " + kScreensBase +
                                                  "/site-requests {\"site_name\":\"باسلام\"}"}));
    EXPECT_EQ(
        snackText(),
        QStringLiteral(
            "درخواست شما ثبت شد. پس از بررسی به شما اطلاع می‌دهیم."));
}

// -- monitor ------------------------------------------------------------------------------------

TEST_F(RadarScreensTest, TheStatusLineTakesTheFirstStateThatHolds)
{
    struct Case
    {
        const char* name;
        // Changes a default state, in which the monitor is enabled and nothing else is set.
        std::function<void(RadarMonitorState&)> set;
        QString text;
    };
    // Most cases also set a flag that would give a different line further down, which proves the
    // order: running beats waiting for the network, waiting beats an error, and an error beats
    // having started. The untouched state reads as preparing.
    const std::vector<Case> cases{
        {"terms", [](RadarMonitorState& s) { s.consentRequired = true, s.running = true; },
         QStringLiteral("قبل از شروع باید قوانین را بپذیرید")},
        {"off", [](RadarMonitorState& s) { s.enabled = false, s.running = true; },
         QStringLiteral("پایش در این دستگاه خاموش است")},
        {"running", [](RadarMonitorState& s) { s.running = true, s.waitingForWifi = true; },
         QStringLiteral("در حال خواندن قیمت‌ها…")},
        {"wifi",
         [](RadarMonitorState& s) { s.waitingForWifi = true, s.error = QStringLiteral("x"); },
         QStringLiteral("منتظر اتصال Wi‑Fi")},
        {"error", [](RadarMonitorState& s) { s.error = QStringLiteral("x"), s.started = true; },
         QStringLiteral("x")},
        {"started", [](RadarMonitorState& s) { s.started = true; },
         QStringLiteral("پایش فعال است")},
        {"preparing", [](RadarMonitorState&) {},
         QStringLiteral("در حال آماده‌شدن…")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RadarMonitorState state;
        c.set(state);
        EXPECT_EQ(RadarMonitorPage::statusText(state), c.text);
    }
}

TEST_F(RadarScreensTest, TheMonitorShowsSitesDevicesAndItsSwitches)
{
    // The site has no watches, so its row must say so, and its limits appear as an interval in
    // minutes and a cap per hour. With no devices in the answer, the devices card must be missing.
    answerData("/monitor",
               Json{{"sites",
                     {{{"slug", "digi"},
                       {"name", "دیجی"},
                       {"watches", 0},
                       {"limits", {{"auto_interval_minutes", 30}, {"hourly_cap", 60}}}}}},
                    {"devices", Json::array()}});
    open(new RadarMonitorPage(*container));
    ASSERT_TRUE(driveUntil([&] { return find(QStringLiteral("monitor-site-digi")) != nullptr; }));
    const QStringList site = textsIn(find(QStringLiteral("monitor-site-digi")));
    EXPECT_TRUE(
        site.contains(QStringLiteral("لینکی از این سایت پایش نمی‌شود")));
    EXPECT_TRUE(site.contains(QStringLiteral("حدود هر 30 دقیقه · حداکثر 60 درخواست در ساعت")));
    EXPECT_EQ(find(QStringLiteral("monitor-devices-card")), nullptr);
    EXPECT_NE(find(QStringLiteral("monitor-how-card")), nullptr);

    // The switch goes to the controller; off, the run button waits.
    EXPECT_TRUE(find<QAbstractButton>(RadarMonitorPage::kRunNowKey)->isEnabled());
    click(RadarMonitorPage::kEnabledKey);
    // The button is looked up on every turn, because the page may rebuild it when the controller's
    // state changes.
    ASSERT_TRUE(driveUntil([&] {
        auto* run = find<QAbstractButton>(RadarMonitorPage::kRunNowKey);
        return run && !run->isEnabled();
    }));
    // Reading the controller shows that the switch changed the monitor's real state and not just
    // the look of the page.
    EXPECT_FALSE(container->read(radarMonitorControllerProvider).enabled);
    EXPECT_EQ(find<QLabel>(QStringLiteral("monitor-status-text"))->text(),
              QStringLiteral("پایش در این دستگاه خاموش است"));
}

TEST_F(RadarScreensTest, TheMonitorNamesThisDeviceByTheSystemItRunsOn)
{
    // The page compares the listed ids with the one in the device store, so the test takes the id
    // from the same container to make the first device this one.
    const QString ours = syncAwait(container->read(radarDeviceStoreProvider)->deviceId());
    // Four devices cover the ways a title is found: this device, another desktop, a phone, and one
    // with a name of its own. The name wins over the platform in the last.
    answerData(
        "/monitor",
        Json{{"sites", Json::array()},
             {"devices",
              {{{"device_id", ours.toStdString()}, {"platform", "windows"}},
               {{"device_id", "dev-0a1b2c3d"}, {"platform", "windows"}},
               {{"device_id", "dev-4e5f6a7b"}, {"platform", "android"}},
               {{"device_id", "dev-8c9d0e1f"}, {"platform", "windows"}, {"name", "صندوق"}}}}});
    open(new RadarMonitorPage(*container));
    // Each row's title: its first text (the icon before it has none).
    const auto titles = [&] {
        QStringList shown;
        for (const QWidget* row : window->findChildren<QWidget*>(QStringLiteral("monitor-device")))
            for (const QString& text : textsIn(row))
                if (!text.isEmpty()) {
                    // The first text that is not empty is the title, and the rest of the row is
                    // not needed. Empty strings are skipped because textsIn() also returns visible
                    // labels without a text.
                    shown << text;
                    break;
                }
        return shown;
    };
    // This device's id arrives after the first showing; the page shows it on its next render.
    ASSERT_TRUE(driveUntil(
        [&] { return titles().size() == 4 && container->read(radarDeviceIdProvider).hasValue(); }));
    // The id is known now, but the rows are redrawn on a later turn, so events run once more
    // before the titles are compared.
    processEvents(5);
    // The expected name comes from the same provider the page uses, so the comparison below holds
    // on whichever system the tests run.
    const QString system = hostSystemName(container->read(hostSystemProvider));
#ifdef Q_OS_LINUX
    EXPECT_EQ(system, QStringLiteral("لینوکس"));
#endif
    // Another desktop reports windows whatever it runs on: it keeps the name it reports.
    EXPECT_EQ(titles(),
              (QStringList{QStringLiteral("کامپیوتر ") + system, QStringLiteral("کامپیوتر ویندوز"),
                           QStringLiteral("گوشی اندروید"), QStringLiteral("صندوق")}));
}

// -- the radar client's failures ----------------------------------------------------------------

TEST_F(RadarScreensTest, EachFailureShowsItsMessageOnEveryScreen)
{
    struct Failure
    {
        const char* name;
        TestResponse answer;
        QString message;
    };
    // The same three answers are used for loading a page and for saving a sheet, so the wording
    // has to come from the client's errors and not from a single screen.
    const std::vector<Failure> failures{
        {"consent", TestResponse(403, R"({"error":"consent_required","message":"x"})"),
         QStringLiteral("قبل از شروع پایش باید قوانین استفاده از رادار قیمت را بپذیرید.")},
        {"unavailable", TestResponse(503, ""),
         QStringLiteral("سرویس موقتاً در دسترس نیست. چند لحظه دیگر دوباره تلاش کنید.")},
        {"2xx without data", TestResponse(200, R"({"items":[]})"),
         QStringLiteral("پاسخ نامعتبر از سرور دریافت شد.")},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.name);
        // The detail and the monitor show it in place of what failed to load.
        answer("/watches/w1", f.answer);
        container->invalidate(priceRadarWatchProvider(QStringLiteral("w1")));
        // Opening the page anew after the invalidate makes it start from the failed read. The
        // helper's wait ends on the error view, since a failed watch has no delete button.
        openDetail();
        EXPECT_EQ(find<ErrorStateView>(QString())->message(), f.message);
        answer("/monitor", f.answer);
        container->invalidate(priceRadarMonitorProvider);
        // The new window replaces the one with the detail page, so the error view found next can
        // only be the monitor's.
        open(new RadarMonitorPage(*container));
        ASSERT_TRUE(driveUntil([&] { return find<ErrorStateView>(QString()) != nullptr; }));
        EXPECT_EQ(find<ErrorStateView>(QString())->message(), f.message);
        EXPECT_NE(find(RadarMonitorPage::kRunNowKey), nullptr) << "the device card stays";

        // A sheet shows it inside itself and stays open.
        answer("PATCH /settings", f.answer);
        // The sheet itself opens without a request that could fail; the scripted failure meets the
        // save.
        openSettings(RadarSettings{});
        click(RadarSettingsSheet::kSaveKey);
        ASSERT_TRUE(
            driveUntil([&] { return !errorText(RadarSettingsSheet::kErrorKey).isEmpty(); }));
        EXPECT_EQ(errorText(RadarSettingsSheet::kErrorKey), f.message);
        // The button must be usable again after the failure, otherwise the open sheet would offer
        // no second try.
        EXPECT_TRUE(find<QPushButton>(RadarSettingsSheet::kSaveKey)->isEnabled());
    }
}

// Needs neither server nor page, so it uses no fixture. The gap is the distance of the own price
// from the market in percent, and being dearer takes the error colour while being cheaper takes
// the success colour.
TEST(RadarGapColourTest, ThePillSaysWhichSideOfTheMarketThePriceStandsOn)
{
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    struct Case
    {
        double gap;
        QColor color;
    };
    // More than a point either way counts; a point or less is in line.
    for (const Case& c : {Case{12.5, scheme.error}, Case{1.5, scheme.error},
                          Case{1.0, scheme.onSurfaceVariant}, Case{-0.5, scheme.onSurfaceVariant},
                          Case{-1.5, successColor()}, Case{-30, successColor()}}) {
        SCOPED_TRACE(c.gap);
        // The static function and a built pill are both compared, so the pill cannot drift away
        // from the rule. A gap of 1.0 is still neutral, while 1.5 is already dearer and -1.5
        // already cheaper.
        EXPECT_EQ(MarketGapPill::gapColor(c.gap), c.color);
        EXPECT_EQ(MarketGapPill(c.gap).color(), c.color);
    }
}

} // namespace
} // namespace orvane::testing
