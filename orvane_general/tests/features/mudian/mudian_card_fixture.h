/*
 * Runs a card or a page against a local HTTP server that plays back queued answers. A test calls
 * grant() first, as it builds the container the card is made with, then queues answers and shows
 * the widget. Each request takes the front answer whatever its path, so answers must be queued in
 * the order the requests will arrive; with an empty queue the request gets a 404. Answers can be
 * held to look at the state in between. The effects are read from the snack bar, the `reloads`
 * counter and the requests the server saw.
 */
#pragma once

// The tax-system card over a scripted general API: a signed-in session in one business, the
// user's permissions as the test sets them, a window with snack bars, and answers to the send
// that the test may hold back until it lets them go.

#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "features/mudian/mudian_status_card.h"
#include "platform/router/router.h"
#include "platform/testing/sync_await.h"
#include "platform/testing/test_http_server.h"
#include "platform/ui/snack_bar_host.h"
#include "preferences/models/user_preferences.h"
#include "preferences/preferences_providers.h"
#include "preferences/user_preferences_controller.h"
#include "support/granted_session.h"
#include "support/held_answers.h"
#include "support/local_scope.h"
#include "support/snack_bars.h"
#include "widgets/router_entry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <mutex>

namespace orvane::testing {

// A page at "/home" and any invoice's page, which shows its location.
inline std::shared_ptr<Router> mudianTestRouter()
{
    RouterConfig config;
    config.initialLocation = QStringLiteral("/home");
    // Both routes show their location as the label's text, so a test can see where a navigation
    // led: invoice 41 reads "/invoices/41".
    for (const char* location : {"/home", "/invoices/:id"})
        config.routes.push_back(Route::page(QString::fromLatin1(location), [](const RouteState& s) {
            return new QLabel(s.location);
        }));
    auto router = std::make_shared<Router>(std::move(config));
    router->start();
    return router;
}

class MudianCardFixture : public ::testing::Test
{
protected:
    MudianCardFixture()
    {
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        // The answer is claimed when the request arrives, which keeps the queue's order even if
        // answers are held. The lock ends with this handler, before the returned function runs, so
        // a waiting answer doesn't block answerWith().
        server.setClaimingHandler([this](const TestRequest&) -> std::function<TestResponse()> {
            std::lock_guard lock(m_mutex);
            // Copied before pop_front(), which destroys the queued element.
            TestResponse answer =
                m_answers.empty() ? TestResponse(404, R"({"message":"-"})") : m_answers.front();
            if (!m_answers.empty())
                m_answers.pop_front();
            return m_held.once(answer);
        });
    }
    ~MudianCardFixture() override
    {
        // The order matters. Held answers are released first so that no request is left waiting,
        // the window goes before the container its card refers to, and the server stops last.
        // Stopping it here also keeps its handler from touching the private members, which are
        // destroyed before `server`.
        letAnswersGo();
        window.reset();
        processEvents(5);
        container.reset();
        server.stop();
    }

    // A fresh scope in which the user holds `permissions`.
    void grant(QSet<QString> permissions)
    {
        // The old window's widgets refer to the old container, so they go before it is replaced.
        // Queued answers and recorded requests stay.
        window.reset();
        processEvents(3);
        container = std::make_unique<ProviderContainer>(localScopeOverrides(
            server.baseUrl(),
            {userPreferencesControllerProvider.overrideWith(
                 [permissions] { return std::make_shared<GrantedPreferences>(permissions); }),
             authControllerProvider.overrideWith(
                 [] { return std::make_shared<WorkingInOneBusiness>(); }),
             routerProvider.overrideWith([](Ref&) { return mudianTestRouter(); })}));
    }

    void answerWith(TestResponse answer)
    {
        std::lock_guard lock(m_mutex);
        m_answers.push_back(std::move(answer));
    }
    void holdAnswers() { m_held.hold(); }
    void letAnswersGo() { m_held.release(); }

    // The id 41 is the one sendRequests() looks for; nullopt gives an invoice without the block.
    static Invoice invoiceWith(std::optional<MudianInvoiceInfo> block)
    {
        Invoice invoice;
        invoice.id = 41;
        invoice.type = InvoiceType::sales;
        invoice.mudian = std::move(block);
        return invoice;
    }

    // The card of `invoice` in a window of its own.
    MudianStatusCard* showCard(Invoice invoice, int width = 560)
    {
        // Replacing the window deletes the previous one with its card, so an earlier returned
        // pointer is no longer valid.
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        auto* card = new MudianStatusCard(
            *container, std::move(invoice), [this] { ++reloads; }, nullptr);
        // The card is created without a parent, and the layout hands it to the window, which then
        // owns it.
        layout->addWidget(card);
        layout->addStretch(1);
        snackBars = new SnackBarHost(window.get());
        window->resize(width, 900);
        window->show();
        processEvents(5);
        return card;
    }

    // A page in a window of its own, its first answers read.
    template<typename Page> Page* showPage(Page* page, int width = 900)
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // The window takes ownership of the caller's page here.
        layout->addWidget(page);
        snackBars = new SnackBarHost(window.get());
        window->resize(width, 900);
        window->show();
        processEvents(5);
        return page;
    }

    template<typename W = QWidget> W* find(const QString& key) const
    {
        return window ? window->findChild<W*>(key) : nullptr;
    }
    bool shown(const QString& key) const
    {
        const QWidget* widget = find(key);
        return widget && widget->isVisible();
    }
    QString snackText() const { return testing::snackTextOf(snackBars); }
    int sendRequests() const
    {
        int count = 0;
        // Adds 1 for each match, as a bool counts as 0 or 1. Sends for other invoices are not
        // counted.
        for (const TestRequest& request : server.requests())
            count += request.method == "POST" && request.path == "/api/invoices/41/mudian/send";
        return count;
    }

    TestHttpServer server;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<QWidget> window;
    SnackBarHost* snackBars = nullptr;
    // Grows each time the card calls its reload callback; showing another card does not reset it.
    int reloads = 0;

private:
    // Guards `m_answers`, which the tests fill and the server's handler empties.
    std::mutex m_mutex;
    testing::HeldAnswers m_held;
    std::deque<TestResponse> m_answers;
};

} // namespace orvane::testing
