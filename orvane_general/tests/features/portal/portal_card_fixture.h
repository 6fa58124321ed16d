/*
 * Runs a portal widget against a local HTTP server whose answers the test scripts beforehand. A
 * test sets its answers, calls makeScope(), builds its widget on `container` and passes it to
 * showInWindow(); then it presses buttons and reads texts by object name. Requests take their
 * answers from queues kept by method and path, and can be held back to make a passing state last.
 * Shares end up in `opened` and `copied` instead of leaving the test.
 */
#pragma once

// A portal card or bulk page over a scripted general API: answers by method and path, the rest
// of the scope local, the share launcher recording what it opened and copied.

#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "links/links_providers.h"
#include "links/portal_share_launcher.h"
#include "platform/testing/sync_await.h"
#include "platform/testing/test_http_server.h"
#include "platform/ui/snack_bar_host.h"
#include "support/granted_session.h"
#include "support/held_answers.h"
#include "support/local_scope.h"
#include "support/snack_bars.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <mutex>

namespace orvane::testing {

class PortalCardFixture : public ::testing::Test
{
protected:
    PortalCardFixture()
    {
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        server.setClaimingHandler([this](const TestRequest& request) {
            std::lock_guard lock(m_mutex);
            // An unscripted path gets an empty queue here and so the 404. With A and B queued, the
            // requests receive A, B, B and so on.
            auto& queue = m_answers[request.method + " " + request.path];
            TestResponse answer =
                queue.empty() ? TestResponse(404, R"({"message":"پیدا نشد."})") : queue.front();
            // The last answer stays for every later request.
            if (queue.size() > 1)
                queue.pop_front();
            return m_held.once(answer);
        });
    }
    // The order matters: held answers are released first so that no request is left waiting, and
    // the widgets go before the container they were built on.
    ~PortalCardFixture() override
    {
        letAnswersGo();
        window.reset();
        processEvents(5);
        container.reset();
        server.stop();
    }

    // Every request of `method` to `path` answers `answer` from now on (queued after those set
    // before).
    void answer(const std::string& method, const std::string& path, TestResponse answer,
                bool replace = true)
    {
        std::lock_guard lock(m_mutex);
        auto& queue = m_answers[method + " " + path];
        // By default the new answer discards those set before; only `replace` false lines it up
        // behind them.
        if (replace)
            queue.clear();
        queue.push_back(std::move(answer));
    }

    // Answers wait from now until letAnswersGo(), so what the card shows meanwhile is read at
    // leisure.
    void holdAnswers() { m_held.hold(); }
    void letAnswersGo() { m_held.release(); }

    void makeScope()
    {
        container = std::make_unique<ProviderContainer>(localScopeOverrides(
            server.baseUrl(),
            {authControllerProvider.overrideWith([] {
                 return std::make_shared<WorkingInOneBusiness>(QStringLiteral("کافه ترنج"));
             }),
             portalShareLauncherProvider.overrideWithValue(
                 PortalShareLauncher(LinkOpener([this](const QString& link, bool) {
                                         // The lambdas reach the fixture through `this`, so a test
                                         // can change `appsOpen` or clear the lists after the
                                         // scope is made.
                                         opened.push_back(link);
                                         return appsOpen;
                                     }),
                                     [this](const QString& text) { copied.push_back(text); }))}));
    }

    void showInWindow(QWidget* widget, int width = 560, int height = 720)
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        widget->setParent(window.get());
        layout->addWidget(widget);
        // The stretch takes up the spare height, so the widget keeps its own.
        layout->addStretch(1);
        // The window owns the host, so this pointer is good only until the window is reset.
        snackBars = new SnackBarHost(window.get());
        window->resize(width, height);
        window->show();
        processEvents(5);
    }

    template<typename W = QWidget> W* find(const QString& key) const
    {
        // The search covers the whole application, so dialogs in windows of their own are found
        // too, and it skips whatever is not visible.
        for (QWidget* widget : QApplication::allWidgets())
            if (widget->objectName() == key && widget->isVisible())
                if (auto* typed = qobject_cast<W*>(widget))
                    return typed;
        return nullptr;
    }
    bool shown(const QString& key) const { return find(key) != nullptr; }
    // The text of the label `key`, or of the first label inside it.
    QString textOf(const QString& key) const
    {
        QWidget* widget = find(key);
        if (!widget)
            return {};
        if (auto* label = qobject_cast<QLabel*>(widget))
            return label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            return button->text();
        // A container gives all its non-empty labels, joined by spaces.
        QStringList texts;
        for (QLabel* label : widget->findChildren<QLabel*>())
            if (!label->text().isEmpty())
                texts << label->text();
        return texts.join(u' ');
    }
    void click(const QString& key)
    {
        auto* button = find<QAbstractButton>(key);
        ASSERT_NE(button, nullptr) << key.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        processEvents(5);
    }
    QString snackText() const { return snackTextOf(snackBars); }
    // Waits until a snack bar says `expected`, closing those up before it.
    bool snackShows(const QString& expected)
    {
        return awaitSnackBar(snackBars, [&] { return snackText() == expected; });
    }
    int requestsTo(const std::string& method, const std::string& path) const
    {
        int count = 0;
        // Each comparison adds 0 or 1. The count runs from the start of the test, over every card
        // it has shown.
        for (const TestRequest& request : server.requests())
            count += request.method == method && request.path == path;
        return count;
    }

    TestHttpServer server;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<QWidget> window;
    SnackBarHost* snackBars = nullptr;
    std::vector<QString> opened;
    std::vector<QString> copied;
    bool appsOpen = true;

private:
    // Guards `m_answers`, which both answer() and the server's handler change.
    std::mutex m_mutex;
    testing::HeldAnswers m_held;
    std::map<std::string, std::deque<TestResponse>> m_answers;
};

} // namespace orvane::testing
