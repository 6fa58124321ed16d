#pragma once

// A root scope whose general client talks to a local server that answers the product list by
// its query, and a gate that can hold requests before they leave, so a test decides the order
// in which answers arrive.

#include "api/hub_api_client.h"
#include "catalog/catalog_providers.h"
#include "platform/http/interceptor.h"
#include "support/general_client_fixture.h"

#include <QUrlQuery>

#include <atomic>
#include <coroutine>
#include <memory>
#include <string>
#include <vector>

namespace orvane::testing {

inline std::string productJsonText(qint64 id, const std::string& name, bool active = true)
{
    Json product{{"id", id},
                 {"type", "goods"},
                 {"name", name},
                 {"unit", "عدد"},
                 {"sale_price", 1000},
                 {"is_tax_exempt", false},
                 {"is_active", active},
                 {"barcodes", Json::array()}};
    return product.dump();
}

inline std::string productAnswerText(qint64 id, const std::string& name)
{
    return R"({"data":)" + productJsonText(id, name) + "}";
}

// Holds every request while `holding` is set, until the test releases it.
class RequestGate final : public Interceptor
{
public:
    struct Held
    {
        HttpRequest request;
        bool released = false;
        std::coroutine_handle<> waiting;
    };

    bool holding = false;

    QCoro::Task<HttpRequest> onRequest(HttpRequest request) override
    {
        if (!holding)
            co_return request;
        auto held = std::make_shared<Held>();
        held->request = request;
        m_held.push_back(held);
        co_await Release{held};
        co_return request;
    }

    std::size_t heldCount() const { return m_held.size(); }
    // The query of a held request as the server will see it, undecoded values joined.
    QString heldQuery(std::size_t index) const
    {
        QStringList parts;
        for (const auto& [name, value] : m_held.at(index)->request.query)
            parts << name + u'=' + value;
        return parts.join(u'&');
    }
    void release(std::size_t index)
    {
        const auto held = m_held.at(index);
        held->released = true;
        if (held->waiting)
            std::exchange(held->waiting, {}).resume();
    }

private:
    struct Release
    {
        std::shared_ptr<Held> held;
        bool await_ready() const noexcept { return held->released; }
        void await_suspend(std::coroutine_handle<> handle) const noexcept
        {
            held->waiting = handle;
        }
        void await_resume() const noexcept {}
    };

    std::vector<std::shared_ptr<Held>> m_held;
};

class ProductClientFixture : public GeneralClientFixture
{
protected:
    std::shared_ptr<RequestGate> gate = std::make_shared<RequestGate>();
    // How many pages the product list has; read on the server thread.
    std::atomic<int> lastPage{3};

    ~ProductClientFixture() override { server.stop(); }

    void SetUp() override
    {
        container->read(generalApiClientProvider)->addInterceptor(gate);
        // Page p of any query: two products, ids p*100+1 and p*100+2, named after the query.
        server.setHandler([this](const TestRequest& request) {
            if (request.method != "GET" || request.path != "/api/products")
                return TestResponse(404, R"({"message":"no route"})");
            const QUrlQuery query(QString::fromStdString(request.rawQuery));
            const int page = query.queryItemValue(QStringLiteral("page")).toInt();
            const std::string name = request.rawQuery;
            Json data = Json::array();
            for (int i = 1; i <= 2; ++i)
                data.push_back(Json::parse(productJsonText(page * 100 + i, name)));
            Json body{{"data", data},
                      {"meta", {{"current_page", page}, {"last_page", lastPage.load()}}}};
            return TestResponse(200, body.dump());
        });
    }

    ProductRepository& repository() { return *container->read(productRepositoryProvider); }

    std::vector<std::string> requestLines() const
    {
        std::vector<std::string> lines;
        for (const auto& request : server.requests())
            lines.push_back(request.method + " " + request.path +
                            (request.rawQuery.empty() ? "" : "?" + request.rawQuery));
        return lines;
    }
};

// A task run in the background, so a test can look at its outcome later.
struct Running
{
    struct State
    {
        bool done = false;
        std::exception_ptr error;
    };
    std::shared_ptr<State> state = std::make_shared<State>();

    bool done() const { return state->done; }
};

inline QCoro::Task<> runInBackground(QCoro::Task<> task, std::shared_ptr<Running::State> state)
{
    try {
        co_await std::move(task);
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
}

inline Running startRunning(QCoro::Task<> task)
{
    Running running;
    runInBackground(std::move(task), running.state);
    return running;
}

} // namespace orvane::testing
