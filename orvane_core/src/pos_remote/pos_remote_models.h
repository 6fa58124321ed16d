#pragma once

#include "api/message_exception.h"
#include "api/wire_enum.h"
#include "platform/http/json.h"
#include "pos_remote/pos_realtime_config.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

namespace orvane {

// The server's state of a remote card payment request.
enum class PosRequestStatus {
    pending,
    delivered,
    inProgress,
    paid,
    failed,
    cancelled,
    expired,
    unresolved,
    dismissed,
};

// The wire table, read by toWire, fromWire, findWire, debugName and the stream operator; a
// missing, null or unlisted text reads as `pending`.
template<> struct WireNames<PosRequestStatus>
{
    static constexpr auto wire =
        wireEnum<PosRequestStatus>("PosRequestStatus", PosRequestStatus::pending,
                                   {{PosRequestStatus::pending, "pending"},
                                    {PosRequestStatus::delivered, "delivered"},
                                    {PosRequestStatus::inProgress, "in_progress", "inProgress"},
                                    {PosRequestStatus::paid, "paid"},
                                    {PosRequestStatus::failed, "failed"},
                                    {PosRequestStatus::cancelled, "cancelled"},
                                    {PosRequestStatus::expired, "expired"},
                                    {PosRequestStatus::unresolved, "unresolved"},
                                    {PosRequestStatus::dismissed, "dismissed"}});
};

// One remote payment request. Ids of requests and terminals are texts.
struct PosPaymentRequest
{
    QString id;
    PosRequestStatus status = PosRequestStatus::pending;
    qint64 invoiceId = 0;
    qint64 amount = 0;
    bool canCancel = false;
    std::optional<QString> refNum;
    // Shown to the user unchanged.
    std::optional<QString> failureMessage;
    bool verifyQueued = false;

    // "id" is required; the rest fall back as listed above. A value of another JSON type (also
    // in "terminal_id", "charged" and "resolution", which are not kept) throws MalformedAnswer.
    static PosPaymentRequest fromJson(const Json& json);

    friend bool operator==(const PosPaymentRequest&, const PosPaymentRequest&) = default;
};

// A paired card terminal.
struct PosTerminal
{
    QString id;
    QString name;
    bool online = false;

    // "id" required, "name" "" and "online" false when missing; "treasury_account_id" must be an
    // integer when present and is not kept.
    static PosTerminal fromJson(const Json& json);

    friend bool operator==(const PosTerminal&, const PosTerminal&) = default;
};

// The paired terminals and the realtime server they are reached through.
struct PosTerminalList
{
    std::vector<PosTerminal> terminals;
    std::optional<PosRealtimeConfig> realtime;

    // The online terminals, in list order.
    std::vector<PosTerminal> online() const;

    friend bool operator==(const PosTerminalList&, const PosTerminalList&) = default;
};

// The answer to pairing this device as a terminal.
struct PosPairing
{
    PosTerminal terminal;
    QString deviceSecret;
    int safetyPollSeconds = 15;
    std::optional<PosRealtimeConfig> realtime;

    friend bool operator==(const PosPairing&, const PosPairing&) = default;
};

// The error of the remote card payment client: one user-facing message.
class PosRemoteException : public MessageException
{
public:
    explicit PosRemoteException(QString message);
};

std::size_t qHash(const PosPaymentRequest& value, std::size_t seed = 0) noexcept;
std::size_t qHash(const PosTerminal& value, std::size_t seed = 0) noexcept;
std::size_t qHash(const PosTerminalList& value, std::size_t seed = 0) noexcept;
std::size_t qHash(const PosPairing& value, std::size_t seed = 0) noexcept;

} // namespace orvane
