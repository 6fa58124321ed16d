/*
 * Runs one account request at a time and reports its outcome as state and signals. requestCode()
 * and run() both take the busy flag through begin(), then start a detached coroutine that awaits
 * the repository, stores the result and emits changed() before codeSent() or `done`. A sent code
 * also starts a one-second timer whose tick() counts down the wait. The account_codes functions at
 * the end build the callables that these two entry points take.
 */
#include "account/code_sending_controller.h"

#include "account/account_repository.h"
#include "auth/auth_exception.h"
#include "platform/async/guarded.h"
#include "platform/ui/detached.h"

#include <algorithm>
#include <utility>

namespace orvane {

CodeSendingController::CodeSendingController(std::shared_ptr<AccountRepository> account,
                                             Clock& clock, std::function<bool()> wanted,
                                             QObject* parent)
    : QObject(parent), m_account(std::move(account)), m_clock(clock), m_wanted(std::move(wanted))
{
}

CodeSendingController::~CodeSendingController() = default;

void CodeSendingController::requestCode(CodeRequest request)
{
    if (begin())
        runDetached(sendCode(std::move(request)));
}

void CodeSendingController::run(Action action, std::function<void()> done)
{
    if (begin())
        runDetached(runAction(std::move(action), std::move(done)));
}

// A call made while busy is dropped, not queued. Clearing the old error here makes it vanish as
// soon as a new attempt starts.
bool CodeSendingController::begin()
{
    if (m_state.busy)
        return false;
    m_state.busy = true;
    m_state.error.reset();
    emit changed();
    return true;
}

QCoro::Task<> CodeSendingController::sendCode(CodeRequest request)
{
    std::optional<OtpSent> sent;
    std::optional<QString> refused;
    try {
        // Called inside the try, so an exception from the callable itself ends the busy state like
        // a failed request.
        auto asked = request(*m_account);
        sent = co_await guarded(this, std::move(asked));
    } catch (const AuthException& failure) {
        refused = failure.message();
    } catch (...) {
    }
    if (!m_wanted())
        co_return;
    // Must be worked out before lastSent is overwritten below, or it would always be false.
    const bool first = sent && !m_state.lastSent;
    if (sent) {
        m_state.lastSent = sent;
        // The old countdown stops first; two running timers would take off two seconds each
        // second.
        m_countdown.cancel();
        m_state.secondsLeft = sent->resendAfterSeconds;
        m_countdown = m_clock.periodic(std::chrono::seconds(1), [this] { tick(); });
    }
    m_state.error = refused;
    m_state.busy = false;
    // The busy flag is already down when the signals go out, so a slot of codeSent() can start the
    // next request at once.
    emit changed();
    if (sent)
        emit codeSent(first);
}

QCoro::Task<> CodeSendingController::runAction(Action action, std::function<void()> done)
{
    bool succeeded = false;
    std::optional<QString> refused;
    try {
        auto task = action(*m_account);
        co_await guarded(this, std::move(task));
        succeeded = true;
    } catch (const AuthException& failure) {
        refused = failure.message();
    } catch (...) {
    }
    if (!m_wanted())
        co_return;
    m_state.error = refused;
    m_state.busy = false;
    emit changed();
    // Runs last, with the state settled, so `done` may start another action; an empty `done` is
    // allowed.
    if (succeeded && done)
        done();
}

// From 2 seconds, the first tick leaves 1; the second sees 1, cancels the timer and leaves 0. A
// wait of 0 ends at the first tick, where max() keeps it from going below zero.
void CodeSendingController::tick()
{
    const bool wanted = m_wanted();
    if (!wanted || m_state.secondsLeft <= 1)
        m_countdown.cancel();
    if (!wanted)
        return;
    m_state.secondsLeft = std::max(0, m_state.secondsLeft - 1);
    emit changed();
}

// Emits no changed(), unlike setError(), so the caller refreshes its own view. The busy flag is
// left to the request that holds it.
void CodeSendingController::reset()
{
    m_countdown.cancel();
    m_state.secondsLeft = 0;
    m_state.lastSent.reset();
    m_state.error.reset();
}

void CodeSendingController::setError(std::optional<QString> error)
{
    m_state.error = std::move(error);
    emit changed();
}

namespace account_codes {

CodeSendingController::CodeRequest passwordCode(bool sms)
{
    return [sms](AccountRepository& account) { return account.requestPasswordCode(sms); };
}

CodeSendingController::CodeRequest currentMobileCode(bool sms)
{
    return [sms](AccountRepository& account) { return account.requestCurrentMobileCode(sms); };
}

CodeSendingController::CodeRequest newMobileCode(QString mobile, bool sms)
{
    // The captured number is copied on each call, so the same callable can be used again.
    return [mobile = std::move(mobile), sms](AccountRepository& account) {
        return account.requestMobileChange(mobile, sms);
    };
}

CodeSendingController::Action verifyCurrentMobile(QString code)
{
    return [code = std::move(code)](AccountRepository& account) {
        return account.verifyCurrentMobile(code);
    };
}

namespace {

// Drops the returned profile so that the task fits Action, which yields nothing. The texts come by
// value because the coroutine outlasts the call that starts it; `account` is a reference and must
// live until it ends.
QCoro::Task<> confirmChange(const AccountRepository& account, QString mobile, QString code)
{
    co_await account.confirmMobileChange(std::move(mobile), std::move(code));
}

} // namespace

CodeSendingController::Action confirmMobileChange(QString mobile, QString code)
{
    return [mobile = std::move(mobile), code = std::move(code)](AccountRepository& account) {
        return confirmChange(account, mobile, code);
    };
}

CodeSendingController::Action changePassword(QString code, QString password, QString confirmation)
{
    return [code = std::move(code), password = std::move(password),
            confirmation = std::move(confirmation)](AccountRepository& account) {
        return account.changePassword(code, password, confirmation);
    };
}

} // namespace account_codes

} // namespace orvane
