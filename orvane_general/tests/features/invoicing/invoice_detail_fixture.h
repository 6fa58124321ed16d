/*
 * Lets a test press a button on the page and see the request it causes and the page that results.
 * The constructor points the providers at the test server and sets up a signed-in user; open()
 * then makes the window and pushes the page through the router. A press leads to a request, which
 * answer() meets with a scripted one-off reply or from the stored invoice, and issuing or
 * cancelling changes that invoice so that the next read shows it. Tests set the same data while
 * the server may be answering on another thread, so one mutex guards it.
 */
#pragma once

// The invoice page inside a router of stand-in pages, in a window with its snack bars, against a
// local server that answers the invoice's routes from what the test sets and counts every
// request: the invoice read, its revisions, issue, delete, cancel and erase.

#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "features/invoicing/invoice_detail_page.h"
#include "invoicing/invoice_detail_controller.h"
#include "platform/router/router.h"
#include "platform/testing/sync_await.h"
#include "platform/ui/detached.h"
#include "platform/ui/snack_bar_host.h"
#include "support/general_client_fixture.h"
#include "support/typing.h"
#include "treasury/treasury_account_list_controller.h"
#include "treasury/treasury_providers.h"
#include "widgets/router_entry.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace orvane::testing {

// One id for the pushed route, the paths of the server and the invoice in its answers. They have
// to agree, or the page would ask for something that answer() does not know.
inline constexpr qint64 kDetailId = 7;

// An invoice the reader accepts, of that status and type, without lines.
inline Json detailInvoice(const std::string& status = "issued", const std::string& type = "sales")
{
    // A draft has no number, and answer() fills it in on issue. The can_ flags are left out, so a
    // test adds those it needs to its own copy.
    return Json{{"id", kDetailId},
                {"type", type},
                {"party_id", 3},
                {"number", status == "draft" ? Json(nullptr) : Json("1024")},
                {"date", "2025-03-21"},
                {"status", status},
                {"currency", "IRR"},
                {"subtotal", 1000},
                {"discount_total", 0},
                {"tax_total", 0},
                {"total", 1000},
                // Owed in full whatever the status, so only the page decides where the payments
                // card stands.
                {"outstanding_total", 1000},
                {"paid_total", 0},
                {"lines", Json::array()},
                {"party", {{"id", 3}, {"name", "بازرگانی نمونه"}, {"phone", "09120000000"}}}};
}

inline Json detailLine(qint64 id, const std::string& description, const std::string& itemType,
                       qint64 lineTotal = 1000)
{
    // The default adds up: one piece at 1000 with no discount or tax makes 1000. Another lineTotal
    // is taken as given and the other fields do not follow it.
    return Json{{"id", id},
                {"description", description},
                {"quantity", "1.000"},
                {"unit_price", 1000},
                {"discount", 0},
                {"tax", 0},
                {"line_total", lineTotal},
                {"item_type", itemType}};
}

inline Json detailRevision(qint64 id, bool cancellation = false)
{
    // The same side is used before and after, so a revision made here has no differences to show
    // unless the test changes one side.
    const Json side = {{"party_name", "بازرگانی نمونه"},
                       {"date", "2025-03-21"},
                       {"total", 1000},
                       {"lines", Json::array()}};
    return Json{{"id", id},
                {"created_at", "2025-03-22T10:00:00Z"},
                {"kind", cancellation ? "cancel" : "edit"},
                {"before", side},
                {"after", side}};
}

// The cash box the issue-terms dialog offers, without asking the server.
class DetailCashBox : public TreasuryAccountListController
{
public:
    static constexpr qint64 kId = 6;
    // Returns its account at once, so the dialog has something to pay from although answer() knows
    // no treasury route. Tests expect kId as the treasury account in the issue body.
    TreasuryAccountList build(Ref&) override
    {
        TreasuryAccount box;
        box.id = kId;
        box.type = TreasuryAccountType::cash;
        box.name = QStringLiteral("صندوق فروشگاه");
        box.accountId = 106;
        box.isActive = true;
        return {{box}, {}};
    }
};

// Owns the window and the scripted answers. `snackBars` and `page` are plain views of objects that
// live elsewhere, and both stay null until open() has run.
class InvoiceDetailFixture : public GeneralClientFixture
{
protected:
    InvoiceDetailFixture()
    {
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        // The handler captures this object and uses its members, so the server has to be stopped
        // before they are destroyed.
        server.setHandler([this](const TestRequest& request) { return answer(request); });
        std::vector<Override> overrides;
        overrides.push_back(generalApiBaseUrlProvider.overrideWithValue(server.baseUrl()));
        overrides.push_back(hubBaseUrlProvider.overrideWithValue(server.baseUrl()));
        overrides.push_back(clockProvider.overrideWithValue(&clock));
        overrides.push_back(
            secureStorageProvider.overrideWithValue(std::shared_ptr<SecureStorage>(secure)));
        overrides.push_back(activeTenantReaderProvider.overrideWithValue(
            ActiveTenantReader([] { return std::optional<qint64>(1); })));
        // Renewing a token fails at once and without a request, so nothing of the kind turns up in
        // the request log.
        overrides.push_back(tokenRefresherProvider.overrideWithValue(
            TokenRefresher([]() -> QCoro::Task<bool> { co_return false; })));
        // Built on the first read of the provider. The router is started before it is handed out,
        // so a caller can push onto it straight away.
        overrides.push_back(routerProvider.overrideWith([](Ref& ref) {
            auto router = std::make_shared<Router>(routes(ref.container()));
            router->start();
            return router;
        }));
        overrides.push_back(treasuryAccountListControllerProvider.overrideWith(
            [] { return std::make_shared<DetailCashBox>(); }));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        storeSession(QStringLiteral("token"));
        // The signed-in state is set directly, without a login request. It needs the container, so
        // it comes after that is made.
        container->read(authControllerProvider.notifier()).setState(AuthAuthenticated{{}, 1});
    }

    // The order matters: the window goes first because it shows the router's view, events are
    // pumped so that deferred deletions run while the container still exists, and then the
    // container goes. The server stops in this body, before the mutex and the maps its handler
    // uses are destroyed.
    ~InvoiceDetailFixture() override
    {
        window.reset();
        processEvents(5);
        container.reset();
        server.stop();
    }

    // The list under the page, the page, and stand-ins for where the page leads.
    static RouterConfig routes(ProviderContainer& container)
    {
        RouterConfig config;
        config.initialLocation = QStringLiteral("/invoices");
        config.routes.push_back(Route::page(
            QStringLiteral("/invoices/:id"), [&container](const RouteState& state) -> QWidget* {
                const QString id = state.pathParam("id");
                if (id == QStringLiteral("new"))
                    return stub(state);
                return new InvoiceDetailPage(container, id.toLongLong());
            }));
        for (const char* pattern :
             {"/invoices", "/invoices/:id/edit", "/invoices/:id/print", "/settings/invoicing"})
            config.routes.push_back(Route::page(QString::fromLatin1(pattern), &stub));
        return config;
    }
    static QWidget* stub(const RouteState& state)
    {
        auto* page = new QLabel(state.location);
        page->setObjectName(QStringLiteral("stub:") + state.path);
        return page;
    }

    // The reference is good as long as the container lives, as the provider holds the router.
    Router& router() { return *container->read(routerProvider); }

    // Pushes the page of the invoice onto the list, in a window `width` wide. The window, which
    // holds the router's view, is made once: a second window would take the view with it.
    InvoiceDetailPage* open(int width = 900)
    {
        if (!window) {
            window = std::make_unique<QWidget>();
            auto* layout = new QVBoxLayout(window.get());
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(router().view());
            snackBars = new SnackBarHost(window.get(), clock);
        }
        // Done on each call, so a test can open the page again at another width in the same
        // window.
        window->resize(width, 900);
        window->show();
        runDetached(router().push(QStringLiteral("/invoices/%1").arg(kDetailId)));
        processEvents(1);
        // The cast gives null when something else is on top, which openLoaded() reports.
        page = qobject_cast<InvoiceDetailPage*>(router().currentPage());
        return page;
    }
    // Opens the page and waits for its first read to settle.
    InvoiceDetailPage* openLoaded(int width = 900)
    {
        open(width);
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_NE(page, nullptr);
        if (page)
            EXPECT_TRUE(settled());
        return page;
    }
    // After loading ends, two more rounds of events let the widgets catch up with the state. The
    // comma makes that step yield true, and it is skipped when the wait fails. A page that is null
    // never counts as settled.
    bool settled()
    {
        return driveUntil([&] { return page && !page->state().loading; }) &&
               (processEvents(2), true);
    }

    // What the server answers; set before the request.
    void setInvoice(Json invoice)
    {
        std::lock_guard lock(m_mutex);
        m_invoice = std::move(invoice);
    }
    void setRevisions(Json revisions)
    {
        std::lock_guard lock(m_mutex);
        m_revisions = std::move(revisions);
    }
    // The next answer to `method path` is this one instead of the usual.
    void answerOnce(const std::string& method, const std::string& path, TestResponse response)
    {
        // Answers for the same method and path queue up and are used in order, one per request,
        // after which the usual answer returns.
        std::lock_guard lock(m_mutex);
        m_once[method + " " + path].push_back(std::move(response));
    }

    // Counts requests whatever the answer was, scripted refusals included. The log covers the
    // whole test, so a test compares with an earlier count or expects the running total.
    std::vector<TestRequest> requestsTo(const std::string& method, const std::string& path) const
    {
        std::vector<TestRequest> found;
        for (const TestRequest& request : server.requests())
            if (request.method == method && request.path == path)
                found.push_back(request);
        return found;
    }
    static std::string invoicePath(const std::string& suffix = {})
    {
        return "/api/invoices/" + std::to_string(kDetailId) + suffix;
    }

    template<typename W = QWidget> W* shown(const QString& key) const
    {
        if (!page)
            return nullptr;
        // Several widgets may share a key, and hidden ones are passed over. Visibility is judged
        // relative to the page, so a widget hidden by the page itself counts as not shown.
        for (W* widget : page->findChildren<W*>(key))
            if (widget->isVisibleTo(page))
                return widget;
        return nullptr;
    }
    QString shownText(const QString& key) const
    {
        auto* label = shown<QLabel>(key);
        return label ? label->text() : QString();
    }
    void click(const QString& key)
    {
        // A hidden button fails here as a missing one does. The assertion ends just this helper,
        // and the test goes on with the failure recorded.
        auto* button = shown<QAbstractButton>(key);
        ASSERT_NE(button, nullptr) << key.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        processEvents();
    }

    // The modal is a top-level widget beside the page, so it is looked for by name among those.
    // With several open, the first one found is returned.
    static QWidget* modal()
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->objectName() == QStringLiteral("modal-barrier"))
                return top;
        return nullptr;
    }
    // Null means either no modal or a modal without such a widget, which is why awaitModal() can
    // poll this alone.
    template<typename W = QWidget> static W* inModal(const QString& key)
    {
        QWidget* open = modal();
        return open ? open->findChild<W*>(key) : nullptr;
    }
    bool awaitModal(const QString& key)
    {
        return driveUntil([&] { return inModal(key) != nullptr; });
    }
    void clickInModal(const QString& key)
    {
        auto* button = inModal<QAbstractButton>(key);
        ASSERT_NE(button, nullptr) << key.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        processEvents();
    }
    // Looks through all visible barriers where modal() stops at the first, so a second copy of a
    // dialog opened by a double press is found.
    int modalsWith(const QString& key) const
    {
        int count = 0;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->objectName() == QStringLiteral("modal-barrier") &&
                top->findChild<QWidget*>(key))
                ++count;
        return count;
    }

    QString snackText() const
    {
        // Safe to ask before open() has made the host: the text is then empty, as it is when no
        // bar is up.
        QWidget* bar = snackBars ? snackBars->current() : nullptr;
        if (!bar)
            return {};
        QStringList texts;
        for (QLabel* label : bar->findChildren<QLabel*>())
            texts << label->text();
        // Button captions come after the labels, joined by blanks, so a bar with an action is best
        // checked with contains() and not by equality.
        for (QAbstractButton* button : bar->findChildren<QAbstractButton*>())
            texts << button->text();
        return texts.join(u' ');
    }

    std::unique_ptr<QWidget> window;
    SnackBarHost* snackBars = nullptr;
    // Turns null by itself when the page is deleted, so the helpers that look at it can tell that
    // the page has closed.
    QPointer<InvoiceDetailPage> page;

private:
    TestResponse answer(const TestRequest& request)
    {
        std::lock_guard lock(m_mutex);
        const std::string key = request.method + " " + request.path;
        // Scripted answers come first and return before the stored invoice is touched, so a
        // refused issue leaves a draft a draft. A queue that has run empty falls through to the
        // usual answers.
        if (auto once = m_once.find(key); once != m_once.end() && !once->second.empty()) {
            TestResponse scripted = once->second.front();
            once->second.pop_front();
            return scripted;
        }
        // The routes that return content wrap it in a "data" member, so that is done in one place.
        const auto data = [](const Json& value) {
            return TestResponse{200, Json{{"data", value}}.dump()};
        };
        if (request.method == "GET" && request.path == invoicePath())
            return data(m_invoice);
        if (request.method == "GET" && request.path == invoicePath("/revisions"))
            return data(m_revisions);
        if (request.method == "POST" && request.path == invoicePath("/issue")) {
            // The change is stored and not just answered, so a read that follows sees an issued
            // invoice with number 1024, the same number detailInvoice() gives.
            m_invoice["status"] = "issued";
            m_invoice["number"] = "1024";
            return data(m_invoice);
        }
        if (request.method == "POST" && request.path == invoicePath("/cancel")) {
            m_invoice["status"] = "cancelled";
            // With these flags off, the page read again after a cancel offers no second cancel, no
            // erase and no edit.
            m_invoice["can_cancel"] = false;
            m_invoice["can_erase"] = false;
            m_invoice["can_edit"] = false;
            return data(m_invoice);
        }
        // Erasing and deleting a draft answer alike, without a body. The stored invoice is left as
        // it was, so a test that read it again would still get it.
        if ((request.method == "POST" && request.path == invoicePath("/erase")) ||
            (request.method == "DELETE" && request.path == invoicePath()))
            return TestResponse{204};
        // The lists and the dashboard the page reloads after a change are not on screen.
        return TestResponse{404, R"({"message":"not here"})"};
    }

    // Guards the three members below, which a test sets and answer() reads and changes.
    std::mutex m_mutex;
    Json m_invoice = detailInvoice();
    Json m_revisions = Json::array();
    // Keyed by method and path with a blank between, for example "POST /api/invoices/7/issue".
    // answer() and answerOnce() have to build the key the same way.
    std::map<std::string, std::deque<TestResponse>> m_once;
};

} // namespace orvane::testing
