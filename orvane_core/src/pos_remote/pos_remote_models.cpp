/*
 * Reads payment requests and terminals out of decoded JSON and supplies the hashes of the four
 * model types. Each fromJson insists on an object first, then checks the fields one after another,
 * so nothing is returned from a record with a field of the wrong type. The terminal list and the
 * pairing have no reader here: the repository assembles them from several parts of the answer.
 */
#include "pos_remote/pos_remote_models.h"

#include "api/json_read.h"
#include "api/value_hash.h"

namespace orvane {

namespace {

constexpr const char* kRequestRecord = "payment request";
constexpr const char* kTerminalRecord = "terminal";

} // namespace

PosPaymentRequest PosPaymentRequest::fromJson(const Json& json)
{
    using namespace json_read;
    requireObject(json, kRequestRecord);
    PosPaymentRequest request;
    request.id = requiredText(json, kRequestRecord, "id");
    request.status = fromWire<PosRequestStatus>(optionalText(json, kRequestRecord, "status"));
    // An absent invoice id or amount becomes 0, so later code cannot tell it from a 0 the server
    // sent.
    request.invoiceId = optionalInteger(json, kRequestRecord, "invoice_id").value_or(0);
    request.amount = optionalAmount(json, kRequestRecord, "amount").value_or(0);
    request.canCancel = optionalBool(json, kRequestRecord, "can_cancel").value_or(false);
    request.refNum = optionalText(json, kRequestRecord, "ref_num");
    request.failureMessage = optionalText(json, kRequestRecord, "failure_message");
    request.verifyQueued = optionalBool(json, kRequestRecord, "verify_queued").value_or(false);
    // Checked for their type, not kept.
    optionalText(json, kRequestRecord, "terminal_id");
    optionalBool(json, kRequestRecord, "charged");
    optionalText(json, kRequestRecord, "resolution");
    return request;
}

PosTerminal PosTerminal::fromJson(const Json& json)
{
    using namespace json_read;
    requireObject(json, kTerminalRecord);
    PosTerminal terminal;
    terminal.id = requiredText(json, kTerminalRecord, "id");
    terminal.name = optionalText(json, kTerminalRecord, "name").value_or(QString());
    terminal.online = optionalBool(json, kTerminalRecord, "online").value_or(false);
    optionalInteger(json, kTerminalRecord, "treasury_account_id");
    return terminal;
}

std::vector<PosTerminal> PosTerminalList::online() const
{
    std::vector<PosTerminal> online;
    for (const PosTerminal& terminal : terminals) {
        // Matches are copied: with A online, B offline and C online the result is A, C, and it
        // stays valid after the list is gone.
        if (terminal.online)
            online.push_back(terminal);
    }
    return online;
}

PosRemoteException::PosRemoteException(QString message) : MessageException(message) {}

std::size_t qHash(const PosPaymentRequest& value, std::size_t seed) noexcept
{
    // The returned seed feeds the next step, so the result depends on every member. These are the
    // members the defaulted operator== compares; hashing anything it ignores would let equal
    // requests get different hashes.
    seed = qHashMulti(seed, value.id, value.invoiceId, value.amount, value.canCancel,
                      value.verifyQueued);
    seed = value_hash::hashEnum(value.status, seed);
    seed = value_hash::hashOptional(value.refNum, seed);
    return value_hash::hashOptional(value.failureMessage, seed);
}

std::size_t qHash(const PosTerminal& value, std::size_t seed) noexcept
{
    return qHashMulti(seed, value.id, value.name, value.online);
}

std::size_t qHash(const PosTerminalList& value, std::size_t seed) noexcept
{
    seed = value_hash::hashList(value.terminals, seed);
    return value_hash::hashOptional(value.realtime, seed);
}

std::size_t qHash(const PosPairing& value, std::size_t seed) noexcept
{
    seed = qHashMulti(seed, value.terminal, value.deviceSecret, value.safetyPollSeconds);
    return value_hash::hashOptional(value.realtime, seed);
}

} // namespace orvane
