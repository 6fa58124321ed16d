#pragma once

// Holds the general client's answers until a test lets them through, one by one, so a test can
// decide in which order answers arrive.

#include "platform/http/interceptor.h"

#include <QString>

#include <coroutine>
#include <functional>
#include <utility>
#include <vector>

namespace orvane::testing {

class AnswerGate final : public Interceptor
{
public:
    // Which answers are held: by default every one.
    std::function<bool(const HttpRequest&)> holds = [](const HttpRequest&) { return true; };

    QCoro::Task<HttpResponse> onResponse(HttpResponse response) override
    {
        if (holds(response.request)) {
            const QString label = labelOf(response.request);
            co_await Wait{this, &label};
        }
        co_return response;
    }

    QCoro::Task<ErrorOutcome> onError(HttpFailure failure) override
    {
        if (holds(failure.request())) {
            const QString label = labelOf(failure.request());
            co_await Wait{this, &label};
        }
        co_return failure;
    }

    int count() const { return int(m_waiting.size()); }

    // "GET /api/cheques page=2": the method, the path and the page asked for (when one is).
    static QString labelOf(const HttpRequest& request)
    {
        QString label = request.method + u' ' + request.path;
        for (const auto& [name, value] : request.query) {
            if (name == u"page")
                label += QStringLiteral(" page=") + value;
        }
        return label;
    }

    std::vector<QString> labels() const
    {
        std::vector<QString> labels;
        for (const auto& [label, waiter] : m_waiting)
            labels.push_back(label);
        return labels;
    }

    // Lets the first held answer with that label through; false when none is held.
    bool open(const QString& label)
    {
        for (auto it = m_waiting.begin(); it != m_waiting.end(); ++it) {
            if (it->first == label) {
                const std::coroutine_handle<> waiter = it->second;
                m_waiting.erase(it);
                waiter.resume();
                return true;
            }
        }
        return false;
    }

    // Lets the held answer at that position through (0: the oldest).
    void openAt(std::size_t index)
    {
        const std::coroutine_handle<> waiter = m_waiting.at(index).second;
        m_waiting.erase(m_waiting.begin() + std::ptrdiff_t(index));
        waiter.resume();
    }

    void openAll()
    {
        while (!m_waiting.empty())
            openAt(0);
    }

private:
    // Holds pointers only: some compilers mishandle awaiter temporaries that own memory.
    struct Wait
    {
        AnswerGate* gate;
        const QString* label;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiter)
        {
            gate->m_waiting.emplace_back(*label, waiter);
        }
        void await_resume() const noexcept {}
    };

    std::vector<std::pair<QString, std::coroutine_handle<>>> m_waiting;
};

} // namespace orvane::testing
