// The program as its user has it, timed: the application image started in a 1280x720 main
// window with its shell, over a session left in the keyring, talking HTTP to a stand-in server
// in a process of its own. Every dispatch of the GUI thread is timed, so a figure is the GUI
// work the user waits for, not a bare page's.
//
//   orvane_program_bench seed <base url> <drafts> <lines of the long draft> [statement rows]
//           [sales for the tax system] [watches] [ledger accounts]
//       as the supermarket's owner, adds that many sales drafts of 3 to 6 lines and one long
//       draft, issues a purchase of one line a statement row from a supplier (5,000), issues
//       that many of the drafts, left unsent to the tax system (300), watches that many
//       products' outside prices, each suggesting the market's price (50), and adds that many
//       postable accounts to the chart (3,000); prints "long_draft=<id>" and
//       "statement_party=<id>".
//   orvane_program_bench <scene> <base url> [long draft id | statement party id]
//       starts the program, waits for its home page, then plays the scene once and prints
//       "<figure>=<value>" lines. Scenes: home, signin, sales, detail, edit, radar, mudian,
//       journal, picker, statement (the supplier's id), update, forced. Every scene starts with
//       the stand-in's version check answering "ok", and the update scenes leave it so; signin
//       starts without the kept session and leaves the one its sign-in made.
//
// A scene's "open" is from the navigation to the end of the last busy dispatch before the
// program has been quiet for a while: what the user sees settle, however many answers it takes.
// Home's first showing (from a start over the kept session, and from pressing the sign-in
// button) ends with the first frame in which every card is painted with its figures. Every
// navigation is made from inside a dispatch, as a click makes it, so a page's build is one of
// the dispatches timed.

#include "accounting/accounting_providers.h"
#include "accounting/chart_of_accounts_repository.h"
#include "accounting/models/account.h"
#include "api/api_providers.h"
#include "app/app_entry.h"
#include "app/app_root.h"
#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "auth/token_storage.h"
#include "bench_tasks.h"
#include "catalog/catalog_providers.h"
#include "catalog/product_repository.h"
#include "features/auth/login_page.h"
#include "features/home/dashboard_cards.h"
#include "features/home/home_page.h"
#include "foundation/foundation_providers.h"
#include "invoicing/invoice_repository.h"
#include "invoicing/invoicing_providers.h"
#include "platform/router/router.h"
#include "platform/storage/preferences_store.h"
#include "platform/ui/detached.h"
#include "price_radar/price_radar_models.h"
#include "price_radar/price_radar_providers.h"
#include "price_radar/price_radar_repository.h"
#include "router/router_provider.h"
#include "version/version_check_controller.h"
#include "version/version_providers.h"
#include "widgets/home_card_parts.h"
#include "widgets/paged_list_footer.h"
#include "widgets/paged_list_view.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScrollBar>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

namespace {

using namespace orvane;

// The supermarket's owner, who may open every page a scene visits (its staff may not see the
// radar or the books).
constexpr const char* kOwnerMobile = "09120000002";
constexpr const char* kOwnerPassword = "orvane-owner";

// Dispatches shorter than this are the loop idling (a timer with nothing to do, a socket read).
constexpr double kBusyMs = 1.0;

// Times each dispatch of the event loop at the outermost level: what one turn of the GUI
// thread costs, whatever it handled.
class TimedApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        // Other threads (the network's) dispatch through here too; only the GUI thread counts.
        if (QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        if (event->type() == QEvent::Paint)
            m_painted = true;
        if (m_depth > 0) {
            ++m_depth;
            const bool handled = QApplication::notify(receiver, event);
            --m_depth;
            return handled;
        }
        ++m_depth;
        m_painted = false;
        const qint64 start = m_clock.nsecsElapsed();
        const bool handled = QApplication::notify(receiver, event);
        const qint64 end = m_clock.nsecsElapsed();
        --m_depth;
        m_dispatches.push_back({start, end});
        if (double(end - start) / 1e6 >= kBusyMs)
            m_lastBusyEndNs = end;
        // Looked at after the dispatch's end, so the looking is not counted in it.
        if (m_painted && m_frameState)
            m_frames.push_back({end, m_frameState()});
        return handled;
    }

    // From now on, what `state` says after each dispatch that painted something, with its end.
    struct Frame
    {
        qint64 endNs;
        unsigned state;
    };
    void watchFrames(std::function<unsigned()> state)
    {
        m_frameState = std::move(state);
        m_frames.clear();
    }
    const std::vector<Frame>& frames() const { return m_frames; }

    struct Dispatch
    {
        qint64 startNs;
        qint64 endNs;
        double ms() const { return double(endNs - startNs) / 1e6; }
    };

    qint64 nowNs() const { return m_clock.nsecsElapsed(); }
    // The end of the latest dispatch that did some work.
    qint64 lastBusyEndNs() const { return m_lastBusyEndNs; }
    const std::vector<Dispatch>& dispatches() const { return m_dispatches; }
    void startClock() { m_clock.start(); }

private:
    QElapsedTimer m_clock;
    int m_depth = 0;
    std::vector<Dispatch> m_dispatches;
    qint64 m_lastBusyEndNs = 0;
    bool m_painted = false;
    std::function<unsigned()> m_frameState;
    std::vector<Frame> m_frames;
};

TimedApplication* timed()
{
    return static_cast<TimedApplication*>(QCoreApplication::instance());
}

// How long the program must stay idle for a scene to count as settled.
constexpr qint64 kQuietNs = 600'000'000;

void turn()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// What the GUI thread did from `sinceNs` on: its work, its dispatches over the idling ones, and
// the end of the last busy one.
struct Work
{
    double totalMs = 0;
    double worstMs = 0;
    double p95Ms = 0;
    int busy = 0;
    qint64 lastBusyEndNs = 0;
};

Work workSince(qint64 sinceNs, qint64 untilNs = std::numeric_limits<qint64>::max())
{
    Work work;
    std::vector<double> busy;
    // Outermost dispatches follow each other: the first one from `sinceNs` on is found by halving.
    const auto& all = timed()->dispatches();
    const auto first = std::lower_bound(all.begin(), all.end(), sinceNs,
                                        [](const TimedApplication::Dispatch& dispatch, qint64 at) {
                                            return dispatch.startNs < at;
                                        });
    for (auto it = first; it != all.end(); ++it) {
        const auto& dispatch = *it;
        if (dispatch.endNs > untilNs)
            continue;
        work.totalMs += dispatch.ms();
        if (dispatch.ms() >= kBusyMs) {
            busy.push_back(dispatch.ms());
            work.lastBusyEndNs = dispatch.endNs;
        }
    }
    work.busy = int(busy.size());
    if (!busy.empty()) {
        std::sort(busy.begin(), busy.end());
        work.worstMs = busy.back();
        work.p95Ms = busy[size_t(0.95 * double(busy.size() - 1))];
    }
    return work;
}

// Runs the loop until nothing busy has happened for `quietNs` (or a minute); the time from
// `sinceNs` to the end of the last busy dispatch.
double settledAfter(qint64 sinceNs, qint64 quietNs = kQuietNs)
{
    QElapsedTimer limit;
    limit.start();
    while (limit.elapsed() < 60'000) {
        turn();
        const qint64 last = std::max(timed()->lastBusyEndNs(), sinceNs);
        if (timed()->nowNs() - last > quietNs)
            break;
    }
    return double(std::max(timed()->lastBusyEndNs(), sinceNs) - sinceNs) / 1e6;
}

using bench::residentKb;

using bench::awaitTask;

void print(const char* name, double value)
{
    std::printf("%s=%.1f\n", name, value);
}

void printWork(const char* scene, const Work& work)
{
    std::printf("%s_gui_ms=%.1f %s_dispatch_p95_ms=%.1f %s_dispatch_worst_ms=%.1f\n", scene,
                work.totalMs, scene, work.p95Ms, scene, work.worstMs);
}

// Runs `count` of `one`'s tasks, a few at a time (the stand-in answers each at once, the loop
// keeps them going); how many failed.
int runMany(int count, const std::function<QCoro::Task<>(int)>& one)
{
    int started = 0;
    int finished = 0;
    int failed = 0;
    const auto startOne = [&](int index) {
        runDetached([](QCoro::Task<> task, int* done, int* failures) -> QCoro::Task<> {
            try {
                co_await std::move(task);
            } catch (const std::exception& error) {
                if (++*failures == 1)
                    std::fprintf(stderr, "seed: %s\n", error.what());
            } catch (...) {
                ++*failures;
            }
            ++*done;
        }(one(index), &finished, &failed));
    };
    while (finished < count) {
        while (started < count && started - finished < 16)
            startOne(started++);
        turn();
    }
    return failed;
}

// A client of the stand-in at `base`, with preferences of its own that nothing keeps.
std::vector<Override> clientAt(const QString& base)
{
    return {
        hubBaseUrlProvider.overrideWithValue(base),
        generalApiBaseUrlProvider.overrideWithValue(base),
        oauthClientIdProvider.overrideWithValue(QStringLiteral("bench")),
        appSlugProvider.overrideWithValue(QStringLiteral("general")),
        sharedPreferencesProvider.overrideWithValue(
            std::shared_ptr<PreferencesStore>(std::make_shared<MemoryPreferencesStore>())),
    };
}

// Adds the drafts, the supplier's statement, the sales the tax system waits for and the
// watches through the API, as the supermarket's owner.
int seed(const QString& base, int drafts, int longLines, int statementRows, int attention,
         int watches, int ledgerAccounts)
{
    ProviderContainer container(clientAt(base));
    AuthController& session = container.read(authControllerProvider.notifier());
    runDetached(
        session.login(QString::fromLatin1(kOwnerMobile), QString::fromLatin1(kOwnerPassword)));
    if (!bench::settle([&] {
            return std::holds_alternative<AuthAuthenticated>(
                container.read(authControllerProvider));
        })) {
        std::fprintf(stderr, "seed: sign-in failed\n");
        return 1;
    }
    const AuthState signedIn = container.read(authControllerProvider);
    for (const Tenant& tenant : std::get<AuthAuthenticated>(signedIn).tenants)
        if (tenant.name == QStringLiteral("سوپرمارکت برادران رضایی"))
            runDetached(session.switchTenant(tenant.id));
    bench::settle([&] {
        const AuthState now = container.read(authControllerProvider);
        const auto* in = std::get_if<AuthAuthenticated>(&now);
        return in && in->activeTenantId && *in->activeTenantId != 0;
    });

    ProductListQuery goods;
    goods.isActive = true;
    goods.type = ProductType::goods;
    const auto products = awaitTask(container.read(productRepositoryProvider)->listProducts(goods));
    InvoiceListQuery sales;
    sales.type = InvoiceType::sales;
    const auto existing = awaitTask(container.read(invoiceRepositoryProvider)->listInvoices(sales));
    if (!products || products->data.empty() || !existing || existing->data.empty()) {
        std::fprintf(stderr, "seed: the stand-in has no products or sales\n");
        return 1;
    }
    const qint64 party = existing->data.front().partyId;
    const auto linesOf = [&](int count, int salt) {
        std::vector<InvoiceLineInput> lines;
        for (int i = 0; i < count; ++i) {
            InvoiceLineInput line;
            line.productId = products->data[size_t(i + salt) % products->data.size()].id;
            line.quantity = 1 + (i + salt) % 7;
            line.unitPrice = 100'000 + ((i + salt) % 50) * 1'000;
            lines.push_back(line);
        }
        return lines;
    };
    auto repository = container.read(invoiceRepositoryProvider);
    std::vector<qint64> draftIds;
    const int manyFailed = runMany(drafts, [&](int index) -> QCoro::Task<> {
        const Invoice draft =
            co_await repository->createInvoice(party, QDate::currentDate(), std::nullopt,
                                               linesOf(3 + index % 4, index), {}, std::nullopt);
        draftIds.push_back(draft.id);
    });
    const auto longDraft = awaitTask(repository->createInvoice(
        party, QDate::currentDate(), std::nullopt, linesOf(longLines, 0), {}, std::nullopt));
    if (manyFailed > 0 || !longDraft) {
        std::fprintf(stderr, "seed: %d drafts failed\n", manyFailed);
        return 1;
    }

    // A supplier's statement, one issued purchase of one line a row; each purchase is also an
    // entry of the journal, and its goods the stock the sales below are issued from.
    InvoiceListQuery purchases;
    purchases.type = InvoiceType::purchase;
    const auto bought = awaitTask(repository->listInvoices(purchases));
    if (!bought || bought->data.empty()) {
        std::fprintf(stderr, "seed: the stand-in has no purchases\n");
        return 1;
    }
    const qint64 supplier = bought->data.front().partyId;
    InvoiceCreateOptions purchase;
    purchase.type = InvoiceType::purchase;
    const int purchasesFailed = runMany(statementRows, [&](int index) -> QCoro::Task<> {
        std::vector<InvoiceLineInput> lines = linesOf(1, index);
        lines.front().quantity = 40;
        const Invoice draft =
            co_await repository->createInvoice(supplier, QDate::currentDate(), std::nullopt,
                                               std::move(lines), {}, std::nullopt, purchase);
        co_await repository->issueInvoice(draft.id);
    });

    // Issued sales the tax system has not had yet: each one needs the user's attention.
    const int salesFailed =
        runMany(std::min(attention, int(draftIds.size())), [&](int index) -> QCoro::Task<> {
            co_await repository->issueInvoice(draftIds[size_t(index)]);
        });

    // Watches of outside prices, each with its first reading; following the source's price,
    // each reading away from the product's own price is a suggestion to apply or dismiss. A
    // product may be watched at several shops: each watch suggests on its own.
    auto radar = container.read(priceRadarRepositoryProvider);
    const int watchesFailed = runMany(watches, [&](int index) -> QCoro::Task<> {
        PriceWatchDraft watch;
        watch.productId = products->data[size_t(index) % products->data.size()].id;
        watch.sourceKind = QStringLiteral("url");
        watch.ruleType = PriceRuleType::equal;
        watch.mode = PriceWatchMode::suggest;
        watch.source = QStringLiteral("https://www.digikala.com/product/dkp-%1/").arg(7000 + index);
        LinkPreview reading;
        reading.url = watch.source;
        reading.siteName = QStringLiteral("دیجی‌کالا");
        reading.title = QStringLiteral("کالای %1").arg(index + 1);
        reading.price = 1'000'000 + index * 25'000;
        reading.inStock = index % 5 != 0;
        watch.reading = reading;
        co_await radar->createWatch(std::move(watch));
    });

    // A large chart for the journal's account picker: postable accounts under the chart's
    // subsidiary accounts, named as a shop names its customers, banks and suppliers.
    auto chart = container.read(chartOfAccountsRepositoryProvider);
    const auto accounts = awaitTask(chart->listAccounts());
    std::vector<Account> parents;
    if (accounts)
        for (const Account& account : *accounts)
            if (account.level == AccountLevel::sub)
                parents.push_back(account);
    if (parents.empty()) {
        std::fprintf(stderr, "seed: the chart has no subsidiary accounts\n");
        return 1;
    }
    static const char* const kNames[] = {"مشتری", "بانک", "صندوق", "فروشنده", "پیمانکار", "انبار"};
    const int accountsFailed = runMany(ledgerAccounts, [&](int index) -> QCoro::Task<> {
        const Account& parent = parents[size_t(index) % parents.size()];
        co_await chart->createAccount(
            parent.code + QStringLiteral("-%1").arg(index + 1, 5, 10, QLatin1Char('0')),
            QString::fromUtf8(kNames[index % 6]) + QStringLiteral(" %1").arg(index + 1),
            std::nullopt, parent.id, std::nullopt);
    });
    if (purchasesFailed + salesFailed + watchesFailed + accountsFailed > 0) {
        std::fprintf(stderr, "seed: %d purchases, %d sales, %d watches and %d accounts failed\n",
                     purchasesFailed, salesFailed, watchesFailed, accountsFailed);
        return 1;
    }
    const auto suggestions = awaitTask(radar->listSuggestions());
    std::printf("suggestions=%zu\n", suggestions ? suggestions->size() : size_t(0));
    std::printf("long_draft=%lld\n", static_cast<long long>(longDraft->id));
    std::printf("statement_party=%lld\n", static_cast<long long>(supplier));
    return 0;
}

struct Program
{
    QMainWindow window;
    AppRoot* root = nullptr;
    Router& router() { return *root->container().read(routerProvider); }
};

// The host's steps: a 1280x720 main window handed to the image, then shown.
std::unique_ptr<Program> start(const QString& base)
{
    auto program = std::make_unique<Program>();
    program->window.move(10, 10);
    program->window.resize(1280, 720);
    program->window.winId();
    StartOptions options;
    options.settings = {QStringLiteral("bench"), base, base};
    options.preferencesPath = defaultPreferencesPath();
    options.fontsDir = QStringLiteral(ORVANE_SOURCE_DIR "/assets/fonts");
    program->root = startApplication(program->window, options);
    program->window.show();
    return program;
}

PagedListView* listOf(QWidget* page, const QString& key)
{
    for (auto* list : page->findChildren<PagedListView*>(key))
        if (list->isVisible())
            return list;
    return nullptr;
}

QLineEdit* shownLineEdit(const QString& key)
{
    for (QWidget* top : QApplication::topLevelWidgets())
        for (auto* field : top->findChildren<QLineEdit*>(key))
            if (field->isVisible())
                return field;
    return nullptr;
}

const QString kHomeCards[] = {kTreasuryBalanceSummaryKey,    ChequeDueSoonBanner::kKey,
                              SalesTrendCard::kKey,          SalesVsPurchasesCard::kKey,
                              ReceivablesPayablesCard::kKey, LowStockCard::kKey,
                              AtRiskCustomersCard::kKey,     kRecentInvoicesKey};
constexpr unsigned kHomeShown = 1u << 30;
constexpr unsigned kHomeLoading = 1u << 31;

// Which of home's cards are on screen (a visible widget whose painting is not held back), whether
// home is, and whether a loading card is left.
unsigned homeCards(QWidget* root)
{
    HomePage* home = nullptr;
    for (auto* page : root->findChildren<HomePage*>())
        if (page->isVisible())
            home = page;
    if (!home)
        return 0;
    unsigned state = kHomeShown;
    for (size_t i = 0; i < std::size(kHomeCards); ++i)
        for (QWidget* card : home->findChildren<QWidget*>(kHomeCards[i]))
            if (card->isVisible() && card->updatesEnabled())
                state |= 1u << i;
    for (QWidget* skeleton : home->findChildren<QWidget*>(HomeCardSkeleton::kKey))
        if (skeleton->isVisible() && skeleton->updatesEnabled())
            state |= kHomeLoading;
    return state;
}

// Home with every card it has once settled: the end of the first frame from `sinceNs` on that
// painted all of them and no loading card; negative when there was none. Which cards home has
// depends on the data (a customer gone quiet, a cheque due soon).
qint64 homeCompleteAfter(Program& program, qint64 sinceNs)
{
    // A slow answer can leave the program idle with a card still loading.
    bench::settle([&] {
        const unsigned state = homeCards(program.root);
        return (state & kHomeShown) && !(state & kHomeLoading);
    });
    settledAfter(timed()->nowNs());
    const unsigned settled = homeCards(program.root);
    if (!(settled & kHomeShown) || (settled & kHomeLoading)) {
        std::fprintf(stderr, "home did not settle with its cards (at %s, cards %x)\n",
                     qPrintable(program.router().location()), settled);
        return -1;
    }
    for (const auto& frame : timed()->frames())
        if (frame.endNs >= sinceNs && (frame.state & settled) == settled &&
            !(frame.state & kHomeLoading))
            return frame.endNs;
    std::fprintf(stderr, "no frame showed home's cards together\n");
    return -1;
}

// The end of the first frame from `sinceNs` on that painted home at all, with or without its
// cards: what went before is the way there (a restore, a sign-in), what comes after the cards.
qint64 homePageShownNs(qint64 sinceNs)
{
    for (const auto& frame : timed()->frames())
        if (frame.endNs >= sinceNs && (frame.state & kHomeShown))
            return frame.endNs;
    return sinceNs;
}

// Calls the router's go from inside a dispatch, as a click does: the page's build is then one of
// the dispatches timed.
void goFromDispatch(Program& program, const QString& location)
{
    QMetaObject::invokeMethod(
        program.root, [&program, location] { program.router().go(location); },
        Qt::QueuedConnection);
}

// Deletes the session the keyring keeps, as signing out does: the next start shows the sign-in
// page.
bool forgetSession(const QString& base)
{
    ProviderContainer container(clientAt(base));
    return awaitTask(container.read(tokenStorageProvider)->tryClear()).value_or(false);
}

// Starts without a kept session, types the owner's mobile and password on the sign-in page and
// presses its button: the time from the press to home with every card painted, and the GUI's
// work meanwhile. The program keeps the new session, as it does for a user.
int signInScene(const QString& base)
{
    if (!forgetSession(base)) {
        std::fprintf(stderr, "signin: the kept session could not be deleted\n");
        return 1;
    }
    std::unique_ptr<Program> program;
    timed()->watchFrames([&program] { return program ? homeCards(program->root) : 0u; });
    program = start(base);
    QLineEdit* mobile = nullptr;
    QLineEdit* password = nullptr;
    QAbstractButton* submit = nullptr;
    bench::settle([&] {
        mobile = shownLineEdit(LoginPage::kMobileKey);
        password = shownLineEdit(LoginPage::kPasswordKey);
        for (auto* button : program->root->findChildren<QAbstractButton*>(LoginPage::kSubmitKey))
            if (button->isVisible())
                submit = button;
        return mobile && password && submit;
    });
    if (!mobile || !password || !submit) {
        std::fprintf(stderr, "signin: no sign-in page (at %s)\n",
                     qPrintable(program->router().location()));
        return 1;
    }
    settledAfter(timed()->nowNs());
    mobile->setText(QString::fromLatin1(kOwnerMobile));
    password->setText(QString::fromLatin1(kOwnerPassword));
    const qint64 since = timed()->nowNs();
    QMetaObject::invokeMethod(submit, &QAbstractButton::click, Qt::QueuedConnection);
    const qint64 home = homeCompleteAfter(*program, since);
    if (home < 0)
        return 1;
    print("signin_home_ms", double(home - since) / 1e6);
    print("signin_home_page_ms", double(homePageShownNs(since) - since) / 1e6);
    printWork("signin_home", workSince(since, home));
    return 0;
}

// Goes to `location` and prints how long it took to settle and what the GUI did meanwhile.
void openScene(Program& program, const char* scene, const QString& location)
{
    const qint64 rssBefore = residentKb();
    const qint64 since = timed()->nowNs();
    goFromDispatch(program, location);
    const double open = settledAfter(since);
    std::printf("%s_open_ms=%.1f\n", scene, open);
    printWork(scene, workSince(since));
    std::printf("%s_rss_delta_mb=%.1f\n", scene, double(residentKb() - rssBefore) / 1024.0);
}

// Tells the stand-in what its next version checks answer: "ok", "optional" or "required".
bool setVersionAnswer(const QString& base, const char* answer)
{
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(base + QStringLiteral("/_stand-in/version-check")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply* reply =
        network.post(request, QByteArray("{\"answer\": \"") + answer + QByteArray("\"}"));
    bench::settle([reply] { return reply->isFinished(); });
    const bool ok = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
    delete reply;
    return ok;
}

// A version check that finds a release: the update dialog over home, or the forced-update page.
int updateScene(Program& program, const QString& base, const char* scene, const char* answer)
{
    if (!setVersionAnswer(base, answer)) {
        std::fprintf(stderr, "%s: the stand-in took no version answer\n", scene);
        return 1;
    }
    const qint64 since = timed()->nowNs();
    runDetached(program.root->container().read(versionCheckControllerProvider.notifier()).check());
    const double open = settledAfter(since);
    const bool forced = std::string_view(answer) == "required";
    bool shown = false;
    if (forced) {
        shown = program.router().location() == QStringLiteral("/force-update");
    } else {
        for (QWidget* top : QApplication::topLevelWidgets())
            shown = shown || (top->isVisible() && qobject_cast<QDialog*>(top));
    }
    if (!shown) {
        std::fprintf(stderr, "%s: no update was offered (at %s)\n", scene,
                     qPrintable(program.router().location()));
        return 1;
    }
    std::printf("%s_open_ms=%.1f\n", scene, open);
    printWork(scene, workSince(since));
    // Undone, so that the next program started meets no release.
    return setVersionAnswer(base, "ok") ? 0 : 1;
}

// Scrolls the sales list to its end until every invoice is shown: each further page's GUI work
// from the scroll to its rows settled.
int salesScene(Program& program)
{
    goFromDispatch(program, QStringLiteral("/invoices"));
    PagedListView* list = nullptr;
    bench::settle([&] {
        list = listOf(program.root, QStringLiteral("invoice-list"));
        return list && list->model() && list->model()->rowCount() > 0;
    });
    if (!list) {
        std::fprintf(stderr, "sales: no list\n");
        return 1;
    }
    settledAfter(timed()->nowNs());
    const qint64 rssStart = residentKb();
    const qint64 scrollStart = timed()->nowNs();
    std::vector<double> pages;
    std::vector<double> rowsShown;
    // The footer says when the last page is in: waiting for rows after it only burns time.
    const auto atEnd = [&] {
        const auto* footer = qobject_cast<const PagedListFooter*>(list->footer());
        return footer && footer->mode() == PagedListFooter::Mode::none;
    };
    int stuck = 0;
    while (stuck < 3 && !atEnd()) {
        const int before = list->model()->rowCount();
        const qint64 since = timed()->nowNs();
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        if (!bench::settle([&] { return list->model()->rowCount() > before || atEnd(); }, 5'000)) {
            ++stuck;
            continue;
        }
        if (list->model()->rowCount() == before)
            break;
        stuck = 0;
        // The page's rows on screen: one more frame after they arrived.
        list->viewport()->repaint();
        rowsShown.push_back(double(timed()->nowNs() - since) / 1e6);
        pages.push_back(workSince(since).totalMs);
    }
    const Work all = workSince(scrollStart);
    std::sort(pages.begin(), pages.end());
    std::sort(rowsShown.begin(), rowsShown.end());
    std::printf("sales_rows=%d sales_pages=%zu\n", list->model()->rowCount(), pages.size());
    if (!pages.empty()) {
        std::printf("sales_page_gui_ms_median=%.1f sales_page_gui_ms_worst=%.1f\n",
                    pages[pages.size() / 2], pages.back());
        // Wall time from the scroll to the further page's rows painted, the server's answer in.
        std::printf("sales_page_rows_ms_median=%.1f sales_page_rows_ms_worst=%.1f\n",
                    rowsShown[rowsShown.size() / 2], rowsShown.back());
    }
    std::printf("sales_dispatch_p95_ms=%.1f sales_dispatch_worst_ms=%.1f\n", all.p95Ms,
                all.worstMs);
    std::printf("sales_rss_delta_mb=%.1f\n", double(residentKb() - rssStart) / 1024.0);
    return pages.empty() ? 1 : 0;
}

// Pages the supplier's statement to its end with its "more" button: each further page's GUI work
// from the press to its rows settled.
int statementScene(Program& program, const QString& party)
{
    goFromDispatch(program, QStringLiteral("/parties/") + party);
    const QString rowsKey = QStringLiteral("party-statement-rows");
    PagedListView* rows = nullptr;
    bench::settle([&] {
        rows = listOf(program.root, rowsKey);
        return rows && rows->model() && rows->model()->rowCount() > 0;
    });
    if (!rows) {
        std::fprintf(stderr, "statement: no rows\n");
        return 1;
    }
    settledAfter(timed()->nowNs());
    std::vector<double> pages;
    while (true) {
        QAbstractButton* more = nullptr;
        for (auto* button : program.root->findChildren<QAbstractButton*>(
                 QStringLiteral("party-statement-load-more")))
            if (button->isVisible())
                more = button;
        if (!more)
            break;
        // The list may be made again around a page: the one on screen is counted.
        const int before = listOf(program.root, rowsKey)->model()->rowCount();
        const qint64 since = timed()->nowNs();
        more->click();
        if (!bench::settle(
                [&] {
                    rows = listOf(program.root, rowsKey);
                    return rows && rows->model()->rowCount() > before;
                },
                5'000)) {
            std::fprintf(stderr, "statement: a page did not come\n");
            return 1;
        }
        rows->viewport()->repaint();
        pages.push_back(workSince(since).totalMs);
        settledAfter(timed()->nowNs());
    }
    std::sort(pages.begin(), pages.end());
    std::printf("statement_rows=%d statement_pages=%zu\n", rows->model()->rowCount(), pages.size());
    if (pages.empty())
        return 1;
    std::printf("statement_page_gui_ms_median=%.1f statement_page_gui_ms_worst=%.1f\n",
                pages[pages.size() / 2], pages.back());
    return 0;
}

// Sends one key to `field` as the keyboard would: a press and a release, each its own dispatch.
void postKey(QWidget* field, int key, const QString& text)
{
    QCoreApplication::postEvent(field, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
    QCoreApplication::postEvent(field,
                                new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
}

// The journal form's first line opens the ledger account picker over the whole chart; the search
// is typed one key at a time and erased again, each keystroke's GUI work timed from the key to
// the list settled.
int pickerScene(Program& program)
{
    goFromDispatch(program, QStringLiteral("/accounting/journal/new"));
    QAbstractButton* box = nullptr;
    bench::settle([&] {
        for (auto* field :
             program.root->findChildren<QWidget*>(QStringLiteral("journal-line-0-account")))
            if (field->isVisible())
                for (auto* button :
                     field->findChildren<QAbstractButton*>(QStringLiteral("account-picker-box")))
                    if (button->isEnabled())
                        box = button;
        return box != nullptr;
    });
    if (!box) {
        std::fprintf(stderr, "picker: the journal form shows no account field (at %s)\n",
                     qPrintable(program.router().location()));
        return 1;
    }
    settledAfter(timed()->nowNs());
    const qint64 opening = timed()->nowNs();
    box->click();
    const QString searchKey = QStringLiteral("ledger-account-search-field");
    QLineEdit* search = nullptr;
    bench::settle([&] { return (search = shownLineEdit(searchKey)) != nullptr; });
    if (!search) {
        std::fprintf(stderr, "picker: the picker did not open\n");
        return 1;
    }
    std::printf("picker_open_ms=%.1f\n", settledAfter(opening));
    PagedListView* options = listOf(search->window(), QStringLiteral("ledger-account-options"));
    std::printf("picker_accounts=%d\n", options ? options->model()->rowCount() : 0);

    const QString query = QStringLiteral("مشتری 12");
    std::vector<double> keys;
    const auto timeKey = [&](int key, const QString& text) {
        const qint64 since = timed()->nowNs();
        postKey(search, key, text);
        // The search answers within the keystroke's own dispatches: no answer to wait for.
        settledAfter(since, 200'000'000);
        keys.push_back(workSince(since).totalMs);
    };
    for (const QChar c : query)
        timeKey(c.isDigit() ? Qt::Key_0 + c.digitValue()
                : c == u' ' ? Qt::Key_Space
                            : Qt::Key_unknown,
                QString(c));
    const int matched = options ? options->model()->rowCount() : 0;
    for (int i = 0; i < int(query.size()); ++i)
        timeKey(Qt::Key_Backspace, QString());
    if (search->text() != QString()) {
        std::fprintf(stderr, "picker: the search kept \"%s\"\n", qPrintable(search->text()));
        return 1;
    }
    std::sort(keys.begin(), keys.end());
    std::printf("picker_matched=%d picker_keys=%zu\n", matched, keys.size());
    // Every keystroke of every run is one sample: the runs' lines are pooled by the run script.
    for (const double key : keys)
        std::printf("picker_key_ms=%.1f\n", key);
    std::printf("picker_key_ms_p95=%.1f picker_key_ms_worst=%.1f\n",
                keys[size_t(0.95 * double(keys.size() - 1))], keys.back());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    TimedApplication app(argc, argv);
    // The keyring entry belongs to the program's name.
    QCoreApplication::setApplicationName(QStringLiteral("orvane_general"));
    app.startClock();
    if (argc < 3) {
        std::fprintf(stderr, "usage: orvane_program_bench seed|<scene> <base url> ...\n");
        return 2;
    }
    const QString scene = QString::fromLocal8Bit(argv[1]);
    const QString base = QString::fromLocal8Bit(argv[2]);
    if (scene == QStringLiteral("seed")) {
        const auto count = [&](int at, int otherwise) {
            return argc > at ? std::atoi(argv[at]) : otherwise;
        };
        return seed(base, count(3, 10'000), count(4, 500), count(5, 5'000), count(6, 300),
                    count(7, 50), count(8, 3'000));
    }
    const QString seeded = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();

    // A scene starts from a version check that lets the program in, whatever the last one left.
    if (!setVersionAnswer(base, "ok")) {
        std::fprintf(stderr, "the stand-in took no version answer\n");
        return 1;
    }
    if (scene == QStringLiteral("signin"))
        return signInScene(base);
    std::unique_ptr<Program> program;
    if (scene == QStringLiteral("home"))
        timed()->watchFrames([&program] { return program ? homeCards(program->root) : 0u; });
    const qint64 started = timed()->nowNs();
    program = start(base);
    if (!bench::settle([&] { return program->router().location() == QStringLiteral("/home"); })) {
        std::fprintf(stderr, "the program did not reach its home page (at %s)\n",
                     qPrintable(program->router().location()));
        return 1;
    }
    settledAfter(started);
    if (scene == QStringLiteral("home")) {
        // From the start of the image over a kept session to home with every card painted; then
        // home again from another page.
        const qint64 first = homeCompleteAfter(*program, started);
        if (first < 0)
            return 1;
        print("home_first_ms", double(first - started) / 1e6);
        print("home_first_page_ms", double(homePageShownNs(started) - started) / 1e6);
        printWork("home_first", workSince(started, first));
        goFromDispatch(*program, QStringLiteral("/products"));
        settledAfter(timed()->nowNs());
        openScene(*program, "home", QStringLiteral("/home"));
        return 0;
    }
    if (scene == QStringLiteral("sales"))
        return salesScene(*program);
    if (scene == QStringLiteral("detail") || scene == QStringLiteral("edit")) {
        if (seeded.isEmpty()) {
            std::fprintf(stderr, "%s: give the long draft's id\n", qPrintable(scene));
            return 2;
        }
        const QString location =
            QStringLiteral("/invoices/") + seeded +
            (scene == QStringLiteral("edit") ? QStringLiteral("/edit") : QString());
        openScene(*program, qPrintable(scene), location);
        return 0;
    }
    if (scene == QStringLiteral("radar")) {
        openScene(*program, "radar", QStringLiteral("/price-radar"));
        // What the figure stands for: the suggestion cards on the page.
        PagedListView* cards = listOf(program->root, QStringLiteral("radar-suggestion-list"));
        std::printf("radar_cards=%d\n", cards && cards->model() ? cards->model()->rowCount() : 0);
        return 0;
    }
    if (scene == QStringLiteral("mudian")) {
        openScene(*program, "mudian", QStringLiteral("/mudian"));
        PagedListView* items = listOf(program->root, QStringLiteral("mudian-attention-list"));
        std::printf("mudian_items=%d\n", items && items->model() ? items->model()->rowCount() : 0);
        return 0;
    }
    if (scene == QStringLiteral("picker"))
        return pickerScene(*program);
    if (scene == QStringLiteral("journal")) {
        openScene(*program, "journal", QStringLiteral("/accounting/journal"));
        return 0;
    }
    if (scene == QStringLiteral("statement")) {
        if (seeded.isEmpty()) {
            std::fprintf(stderr, "statement: give the supplier's id\n");
            return 2;
        }
        return statementScene(*program, seeded);
    }
    if (scene == QStringLiteral("update"))
        return updateScene(*program, base, "update", "optional");
    if (scene == QStringLiteral("forced"))
        return updateScene(*program, base, "forced", "required");
    std::fprintf(stderr, "no scene %s\n", qPrintable(scene));
    return 2;
}
