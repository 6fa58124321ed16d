/*
 * Checks that equality and qHash agree for the POS remote value types: equal values must hash
 * alike, and an edit to one part must give a value that is told apart. Small builders return
 * filled values, and the tests pass them to the shared hash checks, either in pairs or with a
 * table of named edits. The builders nest, so realtime() and terminal() also feed the list and
 * pairing values, and a changed default there reaches several tests.
 */
#include "pos_remote/pos_realtime_config.h"
#include "pos_remote/pos_remote_channel.h"
#include "pos_remote/pos_remote_models.h"
#include "support/value_hash_checks.h"

// Named apart: the area's tests share one unity translation unit.
namespace orvane::pos_remote_hash_test {
namespace {

namespace checks = hash_checks;

// Each call builds a new object, so comparing realtime() with realtime() compares content rather
// than identity.
PosRealtimeConfig realtime()
{
    return {QStringLiteral("app-key"), QStringLiteral("rt.example"), 6001, QStringLiteral("wss")};
}

// Both optional texts are filled and the flags have known values, so the edits further down can
// reset or flip them and be sure of a real change. Keep these values different from the edited
// ones: with invoice id 41 here, the edit that sets 41 would change nothing.
PosPaymentRequest request()
{
    return {QStringLiteral("req-1"), PosRequestStatus::delivered,  40,   2500000, true,
            QStringLiteral("ref-9"), QStringLiteral("کارت رد شد"), false};
}

// The id is also appended to the name, so "t1" and "t2" differ in both fields. Pass plain ASCII or
// Latin-1 ids, since the bytes are read as Latin-1.
PosTerminal terminal(const char* id, bool online)
{
    return {QString::fromLatin1(id), QStringLiteral("صندوق ") + QString::fromLatin1(id), online};
}

// The two terminals must stay different and the second must stay offline. Swapping identical
// entries, or setting an online one to online, would leave the list unchanged.
PosTerminalList terminalList()
{
    return {{terminal("t1", true), terminal("t2", false)}, realtime()};
}

PosPairing pairing()
{
    return {terminal("t1", true), QStringLiteral("secret"), 15, realtime()};
}

TEST(PosRemoteHashTest, EqualValuesHashAlike)
{
    checks::expectEqualAndHashAlike(realtime(), realtime());
    checks::expectEqualAndHashAlike(request(), request());
    checks::expectEqualAndHashAlike(terminal("t1", true), terminal("t1", true));
    checks::expectEqualAndHashAlike(terminalList(), terminalList());
    // The default value has no terminals, so this covers hashing an empty list as well as a filled
    // one.
    checks::expectEqualAndHashAlike(PosTerminalList{}, PosTerminalList{});
    checks::expectEqualAndHashAlike(pairing(), pairing());
    checks::expectEqualAndHashAlike(PosRemoteStatus{true, false, true},
                                    PosRemoteStatus{true, false, true});
    checks::expectEqualAndHashAlike(PosRunResult{QStringLiteral("error"), QStringLiteral("x")},
                                    PosRunResult{QStringLiteral("error"), QStringLiteral("x")});
}

// Each entry edits a single field, so a failure points at the field that equality or the hash
// leaves out. A field added to the request needs its own entry here, as nothing in the table finds
// it by itself. Resetting an optional compares a filled text with an absent one.
TEST(PosRemoteHashTest, EveryRequestFieldTellsRequestsApart)
{
    checks::expectEachChangeTellsApart<PosPaymentRequest>(
        request(),
        {
            {"id", [](PosPaymentRequest& r) { r.id = QStringLiteral("req-2"); }},
            {"status", [](PosPaymentRequest& r) { r.status = PosRequestStatus::inProgress; }},
            {"invoice id", [](PosPaymentRequest& r) { r.invoiceId = 41; }},
            {"amount", [](PosPaymentRequest& r) { r.amount = 2500001; }},
            {"can cancel", [](PosPaymentRequest& r) { r.canCancel = false; }},
            {"reference number", [](PosPaymentRequest& r) { r.refNum.reset(); }},
            {"failure message", [](PosPaymentRequest& r) { r.failureMessage.reset(); }},
            {"verification queued", [](PosPaymentRequest& r) { r.verifyQueued = true; }},
        });
}

TEST(PosRemoteHashTest, EveryTerminalAndRealtimeFieldTellsThemApart)
{
    checks::expectEachChangeTellsApart<PosTerminal>(
        terminal("t1", true), {
                                  {"id", [](PosTerminal& t) { t.id = QStringLiteral("t9"); }},
                                  {"name", [](PosTerminal& t) { t.name.clear(); }},
                                  {"online", [](PosTerminal& t) { t.online = false; }},
                              });
    checks::expectEachChangeTellsApart<PosRealtimeConfig>(
        realtime(),
        {
            {"key", [](PosRealtimeConfig& c) { c.key = QStringLiteral("other-key"); }},
            {"host", [](PosRealtimeConfig& c) { c.host = QStringLiteral("127.0.0.1"); }},
            {"port", [](PosRealtimeConfig& c) { c.port = 443; }},
            {"scheme", [](PosRealtimeConfig& c) { c.scheme = QStringLiteral("ws"); }},
        });
}

TEST(PosRemoteHashTest, EveryListAndPairingFieldTellsThemApart)
{
    // The edits reach inside the nested values as well as the container: an element's flag, the
    // element count, the order and the optional realtime part. Order matters, so t1, t2 and t2, t1
    // must count as different lists. The port edit dereferences the optional, which works only
    // because terminalList() fills it.
    checks::expectEachChangeTellsApart<PosTerminalList>(
        terminalList(),
        {
            {"one terminal's flag", [](PosTerminalList& l) { l.terminals[1].online = true; }},
            {"one terminal fewer", [](PosTerminalList& l) { l.terminals.pop_back(); }},
            {"terminals in another order",
             [](PosTerminalList& l) { std::swap(l.terminals[0], l.terminals[1]); }},
            {"no realtime", [](PosTerminalList& l) { l.realtime.reset(); }},
            {"realtime port", [](PosTerminalList& l) { l.realtime->port = 6002; }},
        });
    checks::expectEachChangeTellsApart<PosPairing>(
        pairing(),
        {
            {"terminal", [](PosPairing& p) { p.terminal.name = QStringLiteral("دیگر"); }},
            {"device secret", [](PosPairing& p) { p.deviceSecret = QStringLiteral("secret2"); }},
            {"safety poll", [](PosPairing& p) { p.safetyPollSeconds = 30; }},
            {"no realtime", [](PosPairing& p) { p.realtime.reset(); }},
            {"realtime host",
             [](PosPairing& p) { p.realtime->host = QStringLiteral("rt2.example"); }},
        });
}

TEST(PosRemoteHashTest, EveryChannelAnswerFieldTellsAnswersApart)
{
    // Each edit flips one flag of true, false, true; setting a flag to the value it already has
    // would test nothing.
    checks::expectEachChangeTellsApart<PosRemoteStatus>(
        {true, false, true},
        {
            {"overlay", [](PosRemoteStatus& s) { s.overlayGranted = false; }},
            {"battery", [](PosRemoteStatus& s) { s.batteryExempt = true; }},
            {"screen lock", [](PosRemoteStatus& s) { s.screenLockSet = false; }},
        });
    checks::expectEachChangeTellsApart<PosRunResult>(
        {QStringLiteral("error"), QStringLiteral("x")},
        {
            {"status", [](PosRunResult& r) { r.status = QStringLiteral("busy"); }},
            {"message", [](PosRunResult& r) { r.message.clear(); }},
        });
}

// Puts the same text into one of two adjacent optional fields and leaves the other absent. A hash
// that merely added or XORed the field hashes, without regard to position, could give both
// requests the same result, which the one-field edits above would not reveal.
TEST(PosRemoteHashTest, AValueInTheNeighbouringFieldHashesApart)
{
    const auto text = QStringLiteral("ref-9");
    PosPaymentRequest asReference = request();
    asReference.refNum = text;
    asReference.failureMessage.reset();
    PosPaymentRequest asFailure = request();
    asFailure.refNum.reset();
    asFailure.failureMessage = text;
    EXPECT_NE(asReference, asFailure);
    // Checked apart from equality, because two unequal values may still share a hash and the line
    // above would pass regardless.
    EXPECT_NE(qHash(asReference), qHash(asFailure));
}

} // namespace
} // namespace orvane::pos_remote_hash_test
