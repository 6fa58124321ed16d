#pragma once

// An invoice form against the local test server: invoicing settings, invoice writes and lists
// answered by route, with scripted answers per route, and a count of the answers that reached
// the end of the client's chain.

#include "catalog/models/product.h"
#include "foundation/dashboard_refresher.h"
#include "invoicing/invoice_form_controller.h"
#include "invoicing/invoicing_providers.h"
#include "invoicing/models/invoice_enums.h"
#include "parties/models/party.h"
#include "platform/http/interceptor.h"
#include "support/general_client_fixture.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace orvane::testing {

// Counts the answers, failures included, that come back through the chain, by path. The settings
// load is awaited by nobody: this tells a test when it has its answer.
class FormAnswerCounter final : public Interceptor
{
public:
    QCoro::Task<HttpResponse> onResponse(HttpResponse response) override
    {
        ++m_answers[response.request.path];
        co_return response;
    }

    QCoro::Task<ErrorOutcome> onError(HttpFailure failure) override
    {
        ++m_answers[failure.request().path];
        co_return failure;
    }

    int answersTo(const QString& path) const
    {
        const auto found = m_answers.find(path);
        return found == m_answers.end() ? 0 : found->second;
    }

private:
    std::map<QString, int> m_answers;
};

inline const QString kFormSettingsPath = QStringLiteral("/api/settings/invoicing");

inline Product formGoods(qint64 id, const QString& name, qint64 salePrice,
                         std::optional<qint64> purchasePrice)
{
    Product product;
    product.id = id;
    product.type = ProductType::goods;
    product.name = name;
    product.unit = QStringLiteral("عدد");
    product.salePrice = salePrice;
    product.purchasePrice = purchasePrice;
    return product;
}

inline Product formTea()
{
    return formGoods(11, QStringLiteral("چای"), 1000, 600);
}

inline Product formSugar()
{
    return formGoods(12, QStringLiteral("قند"), 500, std::nullopt);
}

inline Product formFreight()
{
    Product product = formGoods(13, QStringLiteral("کرایه حمل"), 0, std::nullopt);
    product.type = ProductType::service;
    return product;
}

inline Party formParty()
{
    Party party;
    party.id = 7;
    party.type = PartyType::both;
    party.name = QStringLiteral("بازرگانی نمونه");
    party.isActive = true;
    return party;
}

// An invoice answer that the reader accepts.
inline std::string formInvoiceAnswer(qint64 id, const char* status = "draft")
{
    return R"({"data":{"id":)" + std::to_string(id) +
           R"(,"type":"sales","party_id":7,"date":"2025-03-21","status":")" + status +
           R"(","currency":"IRR","subtotal":1000,"discount_total":0,"tax_total":90,"total":1090}})";
}

// An answer the server holds back until the test lets it go, so a test orders answers by what
// it does rather than by how long each takes.
class HeldAnswer
{
public:
    void release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_changed.notify_all();
    }

    // On the server's thread.
    void wait()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_released; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_released = false;
};

// The result of a task that the test does not await at once.
template<typename T> struct FormOutcome
{
    bool done = false;
    std::optional<T> value;
    std::exception_ptr error;
};

template<typename T>
QCoro::Task<> formRunInto(QCoro::Task<T> task, std::shared_ptr<FormOutcome<T>> outcome)
{
    try {
        outcome->value.emplace(co_await std::move(task));
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
}

inline QCoro::Task<> formRunInto(QCoro::Task<> task, std::shared_ptr<FormOutcome<bool>> outcome)
{
    try {
        co_await std::move(task);
        outcome->value.emplace(true);
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
}

template<typename T> std::shared_ptr<FormOutcome<T>> formStart(QCoro::Task<T> task)
{
    auto outcome = std::make_shared<FormOutcome<T>>();
    formRunInto(std::move(task), outcome);
    return outcome;
}

inline std::shared_ptr<FormOutcome<bool>> formStart(QCoro::Task<> task)
{
    auto outcome = std::make_shared<FormOutcome<bool>>();
    formRunInto(std::move(task), outcome);
    return outcome;
}

class InvoiceFormFixture : public GeneralClientFixture
{
protected:
    // Extra overrides go in before the container is made again with them.
    explicit InvoiceFormFixture(std::vector<Override> extra = {})
    {
        std::vector<Override> overrides;
        overrides.push_back(generalApiBaseUrlProvider.overrideWithValue(server.baseUrl()));
        overrides.push_back(hubBaseUrlProvider.overrideWithValue(server.baseUrl()));
        overrides.push_back(clockProvider.overrideWithValue(&clock));
        overrides.push_back(
            secureStorageProvider.overrideWithValue(std::shared_ptr<SecureStorage>(secure)));
        overrides.push_back(tokenRefresherProvider.overrideWithValue(
            TokenRefresher([]() -> QCoro::Task<bool> { co_return false; })));
        overrides.push_back(activeTenantReaderProvider.overrideWithValue(
            ActiveTenantReader([]() -> std::optional<qint64> { return 3; })));
        for (Override& override : extra)
            overrides.push_back(std::move(override));
        container = std::make_unique<ProviderContainer>(std::move(overrides));

        clock.setNow(QDateTime(QDate(2025, 3, 21), QTime(23, 30)));
        setSettings(R"({"vat_rate_percent": 10})");
        // Claimed as the server records each request, so the first request counted is the one
        // that gets the first scripted answer.
        server.setClaimingHandler([this](const TestRequest& request) { return claim(request); });
        general().addInterceptor(answers);
    }

    ~InvoiceFormFixture() override
    {
        // The server thread answers from this fixture's members.
        for (const auto& held : m_held)
            held->release();
        server.stop();
        m_subscriptions.clear();
    }

    // The `data` of the settings answer, or a whole scripted answer.
    void setSettings(const std::string& data)
    {
        std::lock_guard lock(m_mutex);
        m_settings = TestResponse(200, R"({"data":)" + data + "}");
    }
    void setSettingsAnswer(TestResponse response)
    {
        std::lock_guard lock(m_mutex);
        m_settings = std::move(response);
    }

    // The next answer to "METHOD path"; without one the route answers as a server would. A
    // held answer is sent once the test releases it.
    void script(const std::string& route, TestResponse response,
                std::shared_ptr<HeldAnswer> held = nullptr)
    {
        std::lock_guard lock(m_mutex);
        if (held)
            m_held.push_back(held);
        m_scripted[route].push_back({std::move(response), std::move(held)});
    }

    std::function<TestResponse()> claim(const TestRequest& request)
    {
        std::lock_guard lock(m_mutex);
        const std::string route = request.method + " " + request.path;
        if (auto scripted = m_scripted.find(route);
            scripted != m_scripted.end() && !scripted->second.empty()) {
            Scripted next = std::move(scripted->second.front());
            scripted->second.pop_front();
            return [next] {
                if (next.held)
                    next.held->wait();
                return next.response;
            };
        }
        return [response = answer(request)] { return response; };
    }

    // Called with m_mutex held.
    TestResponse answer(const TestRequest& request)
    {
        if (request.method == "GET" && request.path == kFormSettingsPath.toStdString())
            return m_settings;
        if (request.method == "GET" && request.path == "/api/invoices")
            return TestResponse(200, R"({"data":[],"meta":{"current_page":1,"last_page":1}})");
        if (request.method == "POST" && request.path == "/api/invoices")
            return TestResponse(201, formInvoiceAnswer(501));
        const std::string prefix = "/api/invoices/";
        if (request.path.rfind(prefix, 0) == 0) {
            const std::string rest = request.path.substr(prefix.size());
            const std::string id = rest.substr(0, rest.find('/'));
            if (request.method == "PATCH" && rest == id)
                return TestResponse(200, formInvoiceAnswer(std::stoll(id)));
            if (request.method == "POST" && rest == id + "/issue")
                return TestResponse(200, formInvoiceAnswer(std::stoll(id), "issued"));
        }
        return TestResponse(404, R"({"message":"not here"})");
    }

    // Opens a form of the entry's family and keeps it open for the test.
    template<typename C>
    C& open(const Family<std::optional<qint64>, NotifierProvider<C>>& family,
            std::optional<qint64> id = std::nullopt)
    {
        m_subscriptions.push_back(container->listen(family(id), [](auto&&...) {}));
        return container->read(family(id).notifier());
    }

public:
    // The form of the given type, new; public for the case tables.
    InvoiceFormController& openKind(InvoiceType type)
    {
        switch (type) {
        case InvoiceType::salesReturn:
            return open(salesReturnFormControllerProvider);
        case InvoiceType::purchaseReturn:
            return open(purchaseReturnFormControllerProvider);
        case InvoiceType::purchase:
            return open(purchaseFormControllerProvider);
        default:
            return open(invoiceFormControllerProvider);
        }
    }

protected:
    void awaitSettingsAnswers(int count = 1)
    {
        ASSERT_TRUE(driveUntil([&] { return answers->answersTo(kFormSettingsPath) >= count; }))
            << "the settings were not answered";
        processEvents();
    }

    // Every request but the settings reads and list pages, as "METHOD path".
    std::vector<std::string> writes() const
    {
        std::vector<std::string> routes;
        for (const TestRequest& request : server.requests())
            if (request.method != "GET")
                routes.push_back(request.method + " " + request.path);
        return routes;
    }

    std::vector<TestRequest> writeRequests() const
    {
        std::vector<TestRequest> found;
        for (const TestRequest& request : server.requests())
            if (request.method != "GET")
                found.push_back(request);
        return found;
    }

    template<typename T> void awaitDone(const std::shared_ptr<FormOutcome<T>>& outcome)
    {
        ASSERT_TRUE(driveUntil([&] { return outcome->done; })) << "the task never finished";
    }

    std::shared_ptr<FormAnswerCounter> answers = std::make_shared<FormAnswerCounter>();
    std::vector<Subscription> m_subscriptions;

private:
    struct Scripted
    {
        TestResponse response;
        std::shared_ptr<HeldAnswer> held;
    };

    std::mutex m_mutex;
    TestResponse m_settings;
    std::map<std::string, std::deque<Scripted>> m_scripted;
    std::vector<std::shared_ptr<HeldAnswer>> m_held;
};

} // namespace orvane::testing
