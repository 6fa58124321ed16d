// The price monitor from the program's root against the stand-in server, with the outside shops
// answered from memory: signed in as an owner the monitor starts with the shell, is refused until
// the terms are accepted, and then reads every claimed page in claim order, spacing the requests
// to one shop, pausing a shop that keeps refusing, and reporting each reading.

#include "api/api_providers.h"
#include "api/api_request.h"
#include "features/price_radar/add_watch_page.h"
#include "features/price_radar/radar_monitor_page.h"
#include "features/price_radar/radar_parts.h"
#include "features/price_radar/radar_sheets.h"
#include "features/price_radar/radar_suggestion_rows.h"
#include "features/price_radar/watch_detail_page.h"
#include "platform/router/router.h"
#include "platform/testing/kept_clock.h"
#include "platform/time/clock.h"
#include "platform/ui/detached.h"
#include "price_radar/price_page_fetcher.h"
#include "price_radar/price_radar_providers.h"
#include "price_radar/price_radar_repository.h"
#include "price_radar/radar_device_store.h"
#include "price_radar/radar_monitor_controller.h"
#include "support/fake_page_transport.h"
#include "support/program_fixture.h"
#include "widgets/router_entry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>

namespace orvane::price_radar_flow_test {
namespace {

using namespace std::chrono_literals;
using testing::driveUntil;
using testing::pricedPage;
using testing::syncAwait;

// Holds what the program's overrides point to, apart from the fixture, so that it can be a base
// class built before the program is. The clock is a reference to an object kept elsewhere and
// starts at the real present time; from then on the tests move it themselves.
struct ProgramClock
{
    FakeClock& clock = testing::keptFakeClock(QDateTime::currentDateTime());
    std::shared_ptr<testing::FakePageTransport> shops =
        std::make_shared<testing::FakePageTransport>();
};

// The order of the bases matters. C++ builds them left to right, so `clock` and `shops` exist when
// ProgramFixture's constructor receives the overrides, and they are destroyed after it. With the
// bases swapped, the overrides would be made from members not yet constructed.
class PriceRadarFlowTest : protected ProgramClock, public testing::ProgramFixture
{
protected:
    PriceRadarFlowTest()
        : ProgramFixture({clockProvider.overrideWithValue(static_cast<Clock*>(&clock)),
                          priceRadarPageTransportProvider.overrideWithValue(
                              std::shared_ptr<PageTransport>(shops))})
    {
        // Requests are stamped with the program's clock, not the real one, so the gaps between
        // them can be compared in program time although the test runs much faster.
        shops->now = [this] { return clock.now(); };
    }

    // Returns the state as it is at the call. Polling code has to call this again at each look; a
    // kept copy would not change.
    RadarMonitorState monitor() { return program().read(radarMonitorControllerProvider); }
    PriceRadarRepository& radar() { return *program().read(priceRadarRepositoryProvider); }

    // Until `done` holds, moving the program's clock on a second at a time between looks.
    bool settle(const std::function<bool()>& done)
    {
        // `done` is asked before the clock moves, so a condition that already holds costs no
        // program time. Each miss adds one second: something due in 8 seconds of program time is
        // reached after about eight looks. Use plain driveUntil where time must stand still, as
        // with a snack bar that must not run out.
        return driveUntil(
            [&] {
                if (done())
                    return true;
                clock.advance(1s);
                return false;
            },
            20000);
    }

    // Takes the first product the server lists, so the tests depend on there being a product but
    // not on a certain id.
    qint64 someProductId()
    {
        const HttpResponse answer =
            syncAwait(sendApi(program().read(generalApiClientProvider),
                              apiRequest("GET", QStringLiteral("/api/products"))));
        return (*answer.data)["data"].at(0)["id"].get<qint64>();
    }

    // Creates a watch without a reading, so it starts out unread and is left for the monitor to
    // read. The draft takes the resolved key of the link as its source, not the address itself.
    PriceWatch watchOn(qint64 productId, const QString& url)
    {
        PriceWatchDraft draft;
        draft.productId = productId;
        draft.sourceKind = QStringLiteral("url");
        draft.source = syncAwait(radar().resolveLink(url)).key;
        return syncAwait(radar().createWatch(draft));
    }
};

TEST_F(PriceRadarFlowTest, AMonitorTickReadsEveryClaimedPageAndReportsIt)
{
    // The market's owner may manage prices (its staff may not, and their monitor stays off).
    signInTo(QString::fromUtf8(standin::kDemoMarket),
             QString::fromUtf8(standin::kMarketOwnerMobile),
             QString::fromUtf8(standin::kMarketOwnerPassword));
    // The shell started the monitor; the server refuses until the terms are accepted.
    ASSERT_TRUE(settle([&] { return monitor().consentRequired; }));
    // Being refused for the terms is a state of its own: the monitor counts as started, reports no
    // error and has asked no shop for a page.
    EXPECT_TRUE(monitor().started);
    EXPECT_FALSE(monitor().error);
    EXPECT_TRUE(shops->requests.empty());

    const qint64 product = someProductId();
    // The order is the test's plan, and the indexes are used below. The first shop refuses at 0, 2
    // and 3, which pauses it, so the good price at 4 is never fetched. The second shop gives a
    // price at 1, a redirect to plain http at 5 and a price in Persian digits at 6. Mixing the
    // shops shows that one shop's refusals don't stop the other's pages.
    const std::vector<std::pair<QString, PageAnswer>> pages{
        {QStringLiteral("https://kalashop.ir/p/1"), {403, {}, {}}},
        {QStringLiteral("https://bazarnet.ir/p/1"), pricedPage(1250000)},
        {QStringLiteral("https://kalashop.ir/p/2"), {429, {}, {}}},
        {QStringLiteral("https://kalashop.ir/p/3"), {403, {}, {}}},
        {QStringLiteral("https://kalashop.ir/p/4"), pricedPage(99)},
        {QStringLiteral("https://bazarnet.ir/p/2"),
         {302, {QStringLiteral("http://bazarnet.ir/x")}, {}}},
        {QStringLiteral("https://bazarnet.ir/p/3"),
         {200,
          {},
          R"(<meta property="og:price:amount" content="۵۰۰"><meta property="og:price:currency" content="IRT">)"}},
    };
    std::vector<QString> ids;
    // The answer is in place before its watch exists. Watches are created in table order, so
    // ids[i] belongs to pages[i] and the claim order follows the table.
    for (const auto& [url, answer] : pages) {
        shops->pages[url] = {answer};
        ids.push_back(watchOn(product, url).id);
    }
    const RadarConsentState consent = syncAwait(radar().consent());
    ASSERT_FALSE(consent.accepted);
    // The accepted version is the one the server has just asked for, not a constant in the test.
    ASSERT_TRUE(syncAwait(radar().acceptConsent(consent.requiredVersion)).accepted);

    // The terms were accepted through the repository, behind the monitor's back, so the controller
    // has to be told before it tries again.
    program().read(radarMonitorControllerProvider.notifier()).consentAccepted();
    // The summary is still empty after the refused start, so its arrival marks the end of the
    // first real run.
    ASSERT_TRUE(settle([&] { return monitor().lastSummary.has_value(); }));

    // One request per page in claim order, except the paused shop's last page.
    std::vector<QString> asked;
    for (const auto& request : shops->requests)
        asked.push_back(request.url);
    EXPECT_EQ(asked, (std::vector<QString>{pages[0].first, pages[1].first, pages[2].first,
                                           pages[3].first, pages[5].first, pages[6].first}));
    // Each shop's requests are spaced (the program's clock also moves while reports travel, so
    // only the least gaps are certain here).
    const auto at = [&](int i) { return shops->requests[i].at; };
    // These indexes count the requests made, not the table's rows. Requests 0, 2 and 3 went to the
    // first shop and 1, 4 and 5 to the second; the gaps are compared within one shop, in
    // milliseconds.
    EXPECT_GE(at(0).msecsTo(at(2)), 8000);
    EXPECT_GE(at(2).msecsTo(at(3)), 8000);
    EXPECT_GE(at(1).msecsTo(at(4)), 8000);
    EXPECT_GE(at(4).msecsTo(at(5)), 8000);

    const RadarMonitorState state = monitor();
    // The seven pages split into four failures (0, 2, 3 and 5), two prices read (1 and 6) and one
    // deferral (4). The deferred page counts neither as failed nor as read.
    EXPECT_EQ(state.lastSummary->failed, 4);
    EXPECT_EQ(state.readsToday, 2);
    EXPECT_FALSE(state.running);
    EXPECT_FALSE(state.consentRequired);
    // The newest activity comes first, so this list runs backwards through the table: [0] is page
    // 6, [1] the redirect at 5, [2] the deferred page 4 and [3] the refusal at 3 that led to the
    // pause.
    ASSERT_EQ(state.recent.size(), 7u);
    EXPECT_EQ(state.recent[0].kind, RadarActivityKind::ok);
    EXPECT_EQ(state.recent[1].reason, QStringLiteral("unsupported_site"));
    EXPECT_EQ(state.recent[2].kind, RadarActivityKind::deferred);
    EXPECT_EQ(state.recent[2].reason, QStringLiteral("site_paused"));
    EXPECT_EQ(state.recent[3].reason, QStringLiteral("blocked"));

    // What the server holds now: every reading arrived, the deferred page is still to read.
    std::map<QString, PriceWatch> byId;
    for (const PriceWatch& watch : syncAwait(radar().listWatches()))
        byId[watch.id] = watch;
    // The first price comes back as it was given. The other page states its price in toman (IRT),
    // and one toman is ten rials, so its 500 is held as 5000.
    EXPECT_EQ(byId[ids[1]].lastPrice, 1250000);
    EXPECT_EQ(byId[ids[6]].lastPrice, 5000); // 500 toman
    for (const int failed : {0, 2, 3, 5})
        EXPECT_EQ(byId[ids[failed]].status, PriceWatchStatus::error) << failed;
    // Deferring leaves the watch untouched on the server: no error, no read time, still waiting
    // for a later run.
    EXPECT_EQ(byId[ids[4]].status, PriceWatchStatus::pending);
    EXPECT_FALSE(byId[ids[4]].lastReadAt);

    // The pause outlives the run: the next tick defers the shop again without asking it.
    const auto paused = syncAwait(program().read(radarDeviceStoreProvider)->pausedUntil());
    // The pause is stored under the shop's key, not under its host name or a page's address.
    EXPECT_EQ(paused.count(QStringLiteral("kalashop")), 1u);
}

// Follows one suggestion from a reading to a changed price and back. The server's sale price is
// asked after each step, so the test checks the effect and not just the messages.
TEST_F(PriceRadarFlowTest, ASuggestionFromANewWatchIsAppliedAndUndoneOnTheRadarPage)
{
    signInTo(QString::fromUtf8(standin::kDemoMarket),
             QString::fromUtf8(standin::kMarketOwnerMobile),
             QString::fromUtf8(standin::kMarketOwnerPassword));
    const qint64 product = someProductId();
    // Asks the server at each call, so the value shows what was really saved and not what a page
    // still displays.
    const auto salePrice = [&] {
        const HttpResponse answer =
            syncAwait(sendApi(program().read(generalApiClientProvider),
                              apiRequest("GET", QStringLiteral("/api/products/%1").arg(product))));
        return (*answer.data)["data"]["sale_price"].get<qint64>();
    };
    const qint64 before = salePrice();

    // The link is checked on this device, and its reading goes with the new watch.
    const QString url = QStringLiteral("https://bazarnet.ir/p/77");
    // The shop's price is set apart from the current sale price, so that the equal rule has
    // something to suggest.
    shops->pages[url] = {pricedPage(before + 170000)};
    const ResolvedLink link = syncAwait(radar().resolveLink(url));
    const PageReading read =
        syncAwait(program().read(priceRadarFetcherProvider)->fetch(url, link.site));
    ASSERT_TRUE(read.price);
    // The one request is the fetch just made; resolving the link asked the shop for nothing.
    EXPECT_EQ(shops->requests.size(), 1u);
    PriceWatchDraft draft;
    draft.productId = product;
    draft.sourceKind = QStringLiteral("url");
    draft.source = link.key;
    draft.ruleType = PriceRuleType::equal;
    draft.mode = PriceWatchMode::suggest;
    // The reading travels inside the draft, so the suggestion can be listed right after the watch
    // is created, without waiting for a monitor run.
    draft.reading = LinkPreview{url, link.site.name, read.title, std::nullopt, *read.price, {}};
    syncAwait(radar().createWatch(draft));
    const std::vector<RadarSuggestion> suggestions = syncAwait(radar().listSuggestions());
    ASSERT_EQ(suggestions.size(), 1u);
    const RadarSuggestion suggestion = suggestions.front();

    runDetached(program().read(routerProvider)->push(QStringLiteral("/price-radar")));
    awaitLocation(QStringLiteral("/price-radar"));
    ASSERT_TRUE(shownRow(SuggestionList::key(suggestion.id)));
    pressRowButton(SuggestionList::key(suggestion.id), SuggestionRowDelegate::kApplyButton);
    auto* undo = visible<QAbstractButton>(QStringLiteral("snack-bar-action"));
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(visible<QLabel>(QStringLiteral("snack-bar-text"))->text(),
              QStringLiteral("قیمت ") + suggestion.productName + QStringLiteral(" تغییر کرد."));
    // Compared with the price the suggestion itself named, so the test doesn't work out the rule's
    // result a second time.
    EXPECT_EQ(salePrice(), suggestion.suggestedPrice);
    // The reloaded list no longer holds the applied suggestion.
    const auto shownAnywhere = [](const QString& key) -> QWidget* {
        // Looks once through all visible windows and returns null at once when nothing is shown,
        // which suits a poll that does its own waiting.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible())
                for (QWidget* widget : top->findChildren<QWidget*>(key))
                    if (widget->isVisible())
                        return widget;
        return nullptr;
    };
    // The row goes when the list has been loaded again, which may be after the snack bar appears,
    // so its absence is polled.
    ASSERT_TRUE(driveUntil([&] { return !testing::shownRow(SuggestionList::key(suggestion.id)); }));

    // Within its 8 seconds the snack bar undoes the change.
    clock.advance(7s);
    // Seven seconds have passed, one short of the bar's limit, so its action must still be there
    // to press.
    click(QStringLiteral("snack-bar-action"));
    ASSERT_TRUE(driveUntil([&] {
        // The label is looked up at each try, as the new message may come in a new bar.
        // qobject_cast passes a null through, so a moment without any bar is just another try.
        auto* text = qobject_cast<QLabel*>(shownAnywhere(QStringLiteral("snack-bar-text")));
        return text && text->text() == SuggestionList::kUndoneText;
    }));
    EXPECT_EQ(salePrice(), before);
}

// Goes through the pages as a user would: the watch is created by the form and the terms are
// accepted in its sheet, where the tests before this one call the repository. The watch made here
// is used again at the end, where its fresh reading must hold back a second one.
TEST_F(PriceRadarFlowTest, AWatchAddedOnItsPageIsCheckedSuggestsAndIsUndoneThenReadAgain)
{
    signInTo(QString::fromUtf8(standin::kDemoMarket),
             QString::fromUtf8(standin::kMarketOwnerMobile),
             QString::fromUtf8(standin::kMarketOwnerPassword));
    // Waits for the monitor's first refusal, so that the cleared flag checked after the sheet is a
    // real change and not just the state before the monitor started.
    ASSERT_TRUE(settle([&] { return monitor().consentRequired; }));
    const qint64 product = someProductId();
    const QString url = QStringLiteral("https://bazarnet.ir/p/88");
    shops->pages[url] = {pricedPage(9900000)};

    // The form, opened for the product: the link check asks for the terms first.
    runDetached(program()
                    .read(routerProvider)
                    ->push(QStringLiteral("/price-radar/new?productId=%1").arg(product)));
    ASSERT_NE(visible(QStringLiteral("add-watch-product-name")), nullptr);
    type(AddWatchPage::kUrlKey, url);
    click(AddWatchPage::kCheckKey);
    auto* agree = inModal<QAbstractButton>(RadarTermsSheet::kAgreeKey);
    ASSERT_NE(agree, nullptr);
    agree->click();
    // The agreement has to be ticked before the accept button is pressed; both belong to the sheet
    // that the link check opened.
    inModal<QAbstractButton>(RadarTermsSheet::kAcceptKey)->click();
    ASSERT_NE(visible(AddWatchPage::kPreviewKey), nullptr);
    // Accepting in the sheet reaches the monitor too; this test never calls consentAccepted()
    // itself, unlike the first one.
    EXPECT_FALSE(monitor().consentRequired);
    EXPECT_EQ(shops->requests.size(), 1u) << "the page is read on this device";
    visible<QAbstractButton>(AddWatchPage::kModeKey + QStringLiteral("-1"))->click();
    click(AddWatchPage::kSubmitKey);
    awaitLocation(QStringLiteral("/price-radar"));
    auto* started = visible<QLabel>(QStringLiteral("snack-bar-text"));
    ASSERT_NE(started, nullptr);
    EXPECT_TRUE(started->text().endsWith(QStringLiteral(" شروع شد.")));
    // Answers for this moment only, without waiting, since the next step needs to see the bar
    // gone.
    const auto shownNow = [](const QString& key) {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible())
                for (QWidget* widget : top->findChildren<QWidget*>(key))
                    if (widget->isVisible())
                        return true;
        return false;
    };
    // settle() moves the clock on, which lets the "started" bar run out. The lookups that follow
    // search by the same keys, so the old bar must be gone before the next one comes.
    ASSERT_TRUE(settle([&] { return !shownNow(QStringLiteral("snack-bar-text")); }));

    // The new watch's reading brought a suggestion; applied, it is undone within 8 seconds.
    const std::vector<RadarSuggestion> suggestions = syncAwait(radar().listSuggestions());
    ASSERT_EQ(suggestions.size(), 1u);
    const RadarSuggestion suggestion = suggestions.front();
    pressRowButton(SuggestionList::key(suggestion.id), SuggestionRowDelegate::kApplyButton);
    ASSERT_NE(visible<QAbstractButton>(QStringLiteral("snack-bar-action")), nullptr);
    clock.advance(7s);
    click(QStringLiteral("snack-bar-action"));
    // The clock stands still here: driveUntil, unlike settle, doesn't advance it, so the "undone"
    // bar can't run out while it is being looked for.
    ASSERT_TRUE(driveUntil([&] {
        auto* text = visible<QLabel>(QStringLiteral("snack-bar-text"));
        return text && text->text() == SuggestionList::kUndoneText;
    }));

    // Just read with its creation, the watch is not read again at once; a watch never read is,
    // and only then does the page say the price was updated.
    QString lastSaid;
    // Opens the watch's page, waits until no run is going, presses "read now" and returns the
    // message that follows. `lastSaid` lives outside the lambda so that the second call can tell a
    // new message from the one the first call left on screen.
    const auto readNowSays = [&](const QString& watchId) {
        runDetached(
            program().read(routerProvider)->push(QStringLiteral("/price-radar/") + watchId));
        // A round still reading (a slow machine's) would only be answered "try again".
        EXPECT_TRUE(settle([&] { return !monitor().running; }));
        click(WatchDetailPage::kReadNowKey);
        QString said;
        // The program's clock moves on, so that the snack bars before it make way.
        settle([&] {
            QString now;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible())
                    for (auto* text : top->findChildren<QLabel*>(QStringLiteral("snack-bar-text")))
                        if (text->isVisible())
                            now = text->text();
            said = now;
            return !said.isEmpty() && said != SuggestionList::kUndoneText && said != lastSaid &&
                   !said.endsWith(QStringLiteral(" شروع شد."));
        });
        lastSaid = said;
        return said;
    };
    // The suggestion leads to the watch the form created, whose reading was sent along with it.
    // Only the beginning of the message is compared, as the rest may vary.
    const QString justRead = readNowSays(suggestion.priceWatchId);
    EXPECT_TRUE(justRead.startsWith(QStringLiteral("به‌تازگی خوانده شده؛")))
        << justRead.toStdString();
    const QString unread = QStringLiteral("https://bazarnet.ir/p/89");
    shops->pages[unread] = {pricedPage(5000000)};
    // watchOn() sends no reading, so this watch has never been read and the button must really
    // fetch its page, which was given its answer just before.
    const PriceWatch fresh = watchOn(product, unread);
    EXPECT_EQ(readNowSays(fresh.id), QStringLiteral("قیمت به‌روز شد."));
    // The message alone would not prove that the reading was reported, so the price is asked from
    // the server as well.
    EXPECT_EQ(syncAwait(radar().getWatch(fresh.id)).lastPrice, 5000000);
}

// Both settings are changed through the page's own switches and then read back from the
// controller, so the test covers the way from the widget to the state and, for the run button,
// back again.
TEST_F(PriceRadarFlowTest, TheMonitorPageSwitchesThisDevicesReading)
{
    signInTo(QString::fromUtf8(standin::kDemoMarket),
             QString::fromUtf8(standin::kMarketOwnerMobile),
             QString::fromUtf8(standin::kMarketOwnerPassword));
    ASSERT_TRUE(settle([&] { return monitor().started; }));
    runDetached(program().read(routerProvider)->push(QStringLiteral("/price-radar/monitor")));
    auto* status = visible<QLabel>(QStringLiteral("monitor-status-text"));
    ASSERT_NE(status, nullptr);
    // The starting value is remembered and the test asks only for a change, so it holds whichever
    // way the setting is at first.
    const bool wifiOnly = monitor().wifiOnly;
    visible<QAbstractButton>(RadarMonitorPage::kWifiOnlyKey)->click();
    ASSERT_TRUE(driveUntil([&] { return monitor().wifiOnly != wifiOnly; }));

    visible<QAbstractButton>(RadarMonitorPage::kEnabledKey)->click();
    // The state, the run button and the status line must all agree in the same look. The widgets
    // are found again each time, since the page may rebuild them when the state changes, and a
    // missing one just means another try.
    ASSERT_TRUE(driveUntil([&] {
        auto* run = visible<QAbstractButton>(RadarMonitorPage::kRunNowKey);
        auto* line = visible<QLabel>(QStringLiteral("monitor-status-text"));
        return !monitor().enabled && run && !run->isEnabled() && line &&
               line->text() == QStringLiteral("پایش در این دستگاه خاموش است");
    }));
    // The same switch turns the reading on again. The run button must follow it back, which shows
    // that switching off didn't leave the page stuck.
    visible<QAbstractButton>(RadarMonitorPage::kEnabledKey)->click();
    ASSERT_TRUE(driveUntil([&] {
        auto* run = visible<QAbstractButton>(RadarMonitorPage::kRunNowKey);
        return monitor().enabled && run && run->isEnabled();
    }));
}

} // namespace
} // namespace orvane::price_radar_flow_test
