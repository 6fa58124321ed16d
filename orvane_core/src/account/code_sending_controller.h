#pragma once

#include "auth/otp_sent.h"
#include "platform/time/clock.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace orvane {

class AccountRepository;

struct CodeSendingState
{
    // The last code sent; none before the first one or after a reset.
    std::optional<OtpSent> lastSent;
    // Seconds until another code may be asked for.
    int secondsLeft = 0;
    bool busy = false;
    std::optional<QString> error;
};

// What the password and mobile-change sheets share: asking for a one-time code, the resend
// countdown on the clock, the busy flag and the error. An AuthException becomes the error; any
// other failure only ends the busy state. Answers arrive only while the controller lives and
// `wanted` says yes, so a closed sheet changes nothing and its countdown stops at its next tick.
class CodeSendingController : public QObject
{
    Q_OBJECT

public:
    using CodeRequest = std::function<QCoro::Task<OtpSent>(AccountRepository&)>;
    using Action = std::function<QCoro::Task<>(AccountRepository&)>;

    CodeSendingController(
        std::shared_ptr<AccountRepository> account, Clock& clock,
        std::function<bool()> wanted = [] { return true; }, QObject* parent = nullptr);
    ~CodeSendingController() override;

    const CodeSendingState& state() const { return m_state; }

    // Asks for a code through `request`; nothing while busy. A code restarts the countdown.
    void requestCode(CodeRequest request);
    // Busy while `action` runs; `done` follows its success.
    void run(Action action, std::function<void()> done);
    // Forgets the code sent, its countdown and the error.
    void reset();
    void setError(std::optional<QString> error);

signals:
    void changed();
    // A code was sent; `first` when none was before (since the start or a reset).
    void codeSent(bool first);

private:
    QCoro::Task<> sendCode(CodeRequest request);
    QCoro::Task<> runAction(Action action, std::function<void()> done);
    bool begin();
    void tick();

    std::shared_ptr<AccountRepository> m_account;
    Clock& m_clock;
    std::function<bool()> m_wanted;
    CodeSendingState m_state;
    TimerHandle m_countdown;
};

// The account's code requests and the steps they unlock, named so the sheets choose one rather
// than calling the account client themselves.
namespace account_codes {
CodeSendingController::CodeRequest passwordCode(bool sms);
CodeSendingController::CodeRequest currentMobileCode(bool sms);
CodeSendingController::CodeRequest newMobileCode(QString mobile, bool sms);
CodeSendingController::Action verifyCurrentMobile(QString code);
// The account it answers with is read again by the view the sheet closes into.
CodeSendingController::Action confirmMobileChange(QString mobile, QString code);
CodeSendingController::Action changePassword(QString code, QString password, QString confirmation);
} // namespace account_codes

} // namespace orvane
