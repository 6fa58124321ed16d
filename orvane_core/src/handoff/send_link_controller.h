#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace orvane {

// Asks the hub to send the user the download link: the channel it used, or nothing.
using SendLink = std::function<QCoro::Task<std::optional<QString>>(bool sms)>;

struct SendLinkState
{
    bool busy = false;
    // Set once a send succeeded: "sms", "bale" or whatever the server named.
    std::optional<QString> channel;
    std::optional<QString> error;

    friend bool operator==(const SendLinkState&, const SendLinkState&) = default;
};

// Sends the download link by Bale, or by SMS on request; a failure keeps what was sent before
// and adds its message. Nothing resumes after the controller is gone.
class SendLinkController : public QObject
{
    Q_OBJECT

public:
    static inline const QString kSms = QStringLiteral("sms");
    static inline const QString kBale = QStringLiteral("bale");

    explicit SendLinkController(SendLink sendLink, QObject* parent = nullptr);

    const SendLinkState& state() const { return m_state; }
    // Ignored while a send runs.
    void send(bool sms = false);

signals:
    void changed();

private:
    QCoro::Task<> run(bool sms);

    SendLink m_sendLink;
    SendLinkState m_state;
};

} // namespace orvane
