#pragma once

// Awaiting an answer that an interface hands to a callback (the network module's, for one). The
// coroutine resumes inside the callback, so the interface must never call it from inside the call
// that takes it:
//
//   const QStringList found = co_await answerOf<QStringList>(
//       [&](auto done) { module.lookUpHost(host, context, std::move(done)); });

#include <coroutine>
#include <functional>
#include <optional>
#include <utility>

namespace orvane {

template<typename Answer> class AnswerOf
{
public:
    using Ask = std::function<void(std::function<void(Answer)> done)>;

    explicit AnswerOf(Ask ask) : m_ask(std::move(ask)) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        m_ask([this, waiting](Answer answer) {
            m_answer = std::move(answer);
            waiting.resume();
        });
    }
    Answer await_resume() { return std::move(*m_answer); }

private:
    Ask m_ask;
    std::optional<Answer> m_answer;
};

template<typename Answer, typename Ask> AnswerOf<Answer> answerOf(Ask ask)
{
    return AnswerOf<Answer>(std::move(ask));
}

} // namespace orvane
