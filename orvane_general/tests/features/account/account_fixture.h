#pragma once

// The account view in a window with its snack-bar host, against a scripted hub on a local
// server that keeps the profile and records what is sent; a fake clock for the countdowns.

#include "account/account_providers.h"
#include "features/account/account_view.h"
#include "foundation/foundation_providers.h"
#include "platform/storage/preferences_store.h"
#include "platform/storage/secure_storage.h"
#include "platform/testing/kept_clock.h"
#include "platform/testing/sync_await.h"
#include "platform/testing/test_http_server.h"
#include "platform/time/clock.h"
#include "platform/ui/snack_bar_host.h"
#include "widgets/asset_bundle.h"

#include "support/local_scope.h"
#include "support/typing.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace orvane::testing {

using namespace std::chrono_literals;

// The hub's account routes with one profile. A scripted answer for "METHOD path" replaces the
// route's own until it is taken back. Used on the server thread, set from the test.
class AccountHub
{
public:
    static inline const std::string kName = "مریم احمدی";
    static inline const std::string kMobile = "09120000000";

    void answer(const std::string& route, TestResponse response)
    {
        std::lock_guard lock(m_mutex);
        m_answers.insert_or_assign(route, std::move(response));
    }
    void takeBack(const std::string& route)
    {
        std::lock_guard lock(m_mutex);
        m_answers.erase(route);
    }

    TestResponse handle(const TestRequest& request)
    {
        std::lock_guard lock(m_mutex);
        if (const auto it = m_answers.find(request.method + " " + request.path);
            it != m_answers.end())
            return it->second;
        const std::string& path = request.path;
        if (path == "/api/account" && request.method == "GET")
            return account();
        if (path == "/api/account" && request.method == "PATCH") {
            m_name = bodyOf(request).value("name", "");
            return account();
        }
        if (path == "/api/account/mobile/old/request" || path == "/api/account/mobile/request" ||
            path == "/api/account/password/request") {
            const std::string channel = bodyOf(request).value("channel", "bale");
            return {200, Json{{"channel", channel}, {"resend_after", 60}}.dump()};
        }
        if (path == "/api/account/mobile/old/verify" || path == "/api/account/password")
            return {200, R"({"message":"ok"})"};
        if (path == "/api/account/mobile/confirm") {
            m_mobile = bodyOf(request).value("mobile", "");
            return account();
        }
        return {404, "{}"};
    }

private:
    TestResponse account() const
    {
        return {200, Json{{"data", {{"name", m_name}, {"mobile", m_mobile}}}}.dump()};
    }

    std::mutex m_mutex;
    std::map<std::string, TestResponse> m_answers;
    std::string m_name = kName;
    std::string m_mobile = kMobile;
};

class AccountFixture : public ::testing::Test
{
protected:
    AccountFixture()
    {
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        server->setHandler(
            [hub = hub](const TestRequest& request) { return hub->handle(request); });
        container = std::make_unique<ProviderContainer>(localScopeOverrides(
            server->baseUrl(), {clockProvider.overrideWithValue(static_cast<Clock*>(&clock))}));
    }

    // Widgets first: requests still in flight end with their client while the clock lives.
    ~AccountFixture() override
    {
        window.reset();
        container.reset();
        server.reset();
    }

    // The view in a window of `width`, once the account has been read.
    void open(int width = 480)
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        view = new AccountView(*container, window.get());
        layout->addWidget(view);
        snackBars = new SnackBarHost(window.get(), clock);
        window->resize(width, 800);
        window->show();
    }
    void openLoaded(int width = 480)
    {
        open(width);
        ASSERT_TRUE(driveUntil([&] { return shown(field(AccountView::kNameKey)); }))
            << "the account was not shown";
    }

    std::vector<TestRequest> requestsTo(const std::string& method, const std::string& path) const
    {
        std::vector<TestRequest> matching;
        for (const TestRequest& request : server->requests())
            if (request.method == method && request.path == path)
                matching.push_back(request);
        return matching;
    }
    void awaitRequests(const std::string& method, const std::string& path, size_t count)
    {
        ASSERT_TRUE(driveUntil([&] { return requestsTo(method, path).size() >= count; }))
            << "the server saw " << requestsTo(method, path).size() << " of " << count << " "
            << method << " " << path;
    }
    // A few turns of the event loop with real replies in flight, then no new request.
    void expectNoMoreRequests(const std::string& method, const std::string& path, size_t count)
    {
        driveUntil([] { return false; }, 150);
        EXPECT_EQ(requestsTo(method, path).size(), count) << "unexpected " << method << " " << path;
    }
    Json lastBody(const std::string& method, const std::string& path) const
    {
        const auto requests = requestsTo(method, path);
        return requests.empty() ? Json() : bodyOf(requests.back());
    }

    // The open sheet's barrier, if any.
    QDialog* sheet() const
    {
        if (!window)
            return nullptr;
        for (QDialog* overlay : window->findChildren<QDialog*>(QStringLiteral("modal-barrier")))
            if (overlay->isVisible())
                return overlay;
        return nullptr;
    }
    // A widget by key, in the open sheet when there is one, else in the window.
    template<typename W> W* find(const QString& key) const
    {
        QWidget* root = sheet() ? static_cast<QWidget*>(sheet()) : window.get();
        return root ? root->findChild<W*>(key) : nullptr;
    }
    QLineEdit* field(const QString& key) const { return find<QLineEdit>(key); }
    QAbstractButton* button(const QString& key) const { return find<QAbstractButton>(key); }
    QLabel* label(const QString& key) const { return find<QLabel>(key); }
    // The text of a shown line, empty when it is hidden or missing.
    QString shownText(const QString& key) const
    {
        QLabel* line = label(key);
        return shown(line) ? line->text() : QString();
    }
    QString snackBarText() const
    {
        QWidget* bar = snackBars ? snackBars->current() : nullptr;
        auto* text = bar ? bar->findChild<QLabel*>(QStringLiteral("snack-bar-text")) : nullptr;
        return text ? text->text() : QString();
    }

    static bool shown(QWidget* widget) { return widget && widget->isVisible(); }

    void type(const QString& key, const QString& text)
    {
        QLineEdit* target = field(key);
        ASSERT_NE(target, nullptr) << "no field " << key.toStdString();
        target->setFocus();
        typeText(target, text);
    }
    void pressEnter(const QString& key)
    {
        QLineEdit* target = field(key);
        ASSERT_NE(target, nullptr) << "no field " << key.toStdString();
        QTest::keyClick(target, Qt::Key_Return);
    }
    void click(const QString& key)
    {
        QAbstractButton* target = button(key);
        ASSERT_NE(target, nullptr) << "no button " << key.toStdString();
        ASSERT_TRUE(shown(target) && target->isEnabled()) << key.toStdString() << " is off";
        // A button shown this turn is laid out by a posted request: the click must land on it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QTest::mouseClick(target, Qt::LeftButton);
    }
    // Waits until the shown button with `key` can be pressed.
    void awaitButton(const QString& key)
    {
        ASSERT_TRUE(driveUntil([&] {
            QAbstractButton* target = button(key);
            return shown(target) && target->isEnabled();
        })) << "no usable button "
            << key.toStdString();
    }

    std::unique_ptr<TestHttpServer> server = std::make_unique<TestHttpServer>();
    std::shared_ptr<AccountHub> hub = std::make_shared<AccountHub>();
    FakeClock& clock = testing::keptFakeClock();
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<QWidget> window;
    AccountView* view = nullptr;
    SnackBarHost* snackBars = nullptr;
};

} // namespace orvane::testing
