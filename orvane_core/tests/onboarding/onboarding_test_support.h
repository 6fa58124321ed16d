#pragma once

#include "preferences/onboarding_exception.h"
#include "support/general_client_fixture.h"

#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace orvane::testing {

// What a task ended with, run to the end while the fake clock is moved on whenever the task
// waits on it (the general client's retries wait on that clock).
template<typename T> struct Outcome
{
    std::optional<T> value;
    std::exception_ptr error;

    // The message of the OnboardingException it failed with; fails the test otherwise.
    QString onboardingMessage() const
    {
        try {
            if (error)
                std::rethrow_exception(error);
        } catch (const OnboardingException& failure) {
            return failure.message();
        } catch (const std::exception& other) {
            ADD_FAILURE() << "failed with another error: " << other.what();
            return {};
        }
        ADD_FAILURE() << "did not fail";
        return {};
    }
};

template<typename T>
QCoro::Task<> collect(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> outcome,
                      std::shared_ptr<bool> done)
{
    try {
        T value = co_await std::move(task);
        outcome->value.emplace(std::move(value));
    } catch (...) {
        outcome->error = std::current_exception();
    }
    *done = true;
}

template<typename T> Outcome<T> settle(FakeClock& clock, QCoro::Task<T> task)
{
    auto outcome = std::make_shared<Outcome<T>>();
    auto done = std::make_shared<bool>(false);
    collect(std::move(task), outcome, done);
    for (int round = 0; round < 40 && !*done; ++round) {
        driveUntil([&] { return *done; }, 100);
        if (!*done)
            clock.advance(std::chrono::seconds(1));
    }
    EXPECT_TRUE(*done) << "the task never finished";
    return *outcome;
}

// A task without a value as one that answers true, so settle() can run it.
inline QCoro::Task<bool> finished(QCoro::Task<> task)
{
    co_await std::move(task);
    co_return true;
}

// A JSON answer in the `data` envelope.
inline TestResponse dataAnswer(const std::string& data, int code = 200)
{
    return TestResponse(code, R"({"data":)" + data + "}");
}

// The base URL of a port nothing listens on: requests to it get no answer at all.
inline QString deadBaseUrl()
{
    return QStringLiteral("http://127.0.0.1:1");
}

} // namespace orvane::testing
