// The print page's loads and builds: which failures still print (with a warning) and which
// replace the page with a retry, the paper size a load settles on, and that only the newest
// build of rapid size changes survives.

#include "foundation/invoicing_exception.h"
#include "invoicing/invoice_print_controller.h"
#include "platform/async/resume_later.h"
#include "platform/testing/sync_await.h"
#include "platform/ui/detached.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace orvane {
namespace {

using testing::driveUntil;
using testing::syncAwait;

// Picks the exception a source throws: invoicing carries a message fit for the user, other is a
// plain std::runtime_error whose text must not reach the page.
enum class Failure { none, invoicing, other };

// The defaults describe a load in which everything succeeds, so a case names just the field it
// changes.
struct Script
{
    Failure invoice = Failure::none;
    Failure profile = Failure::none;
    Failure logo = Failure::none;
    bool hasLogo = true;
    // Differs from the A4 a load falls back to, so the resulting paper size shows whether the
    // profile was used.
    InvoicePaperSize profilePaper = InvoicePaperSize::a5;
    bool terminal = false;
};

// The co_return makes this a coroutine, so the throws are kept in the task and come out where it
// is awaited, not at the call itself.
QCoro::Task<> failAs(Failure failure)
{
    if (failure == Failure::invoicing)
        throw InvoicingException(QStringLiteral("فاکتور پیدا نشد."));
    if (failure == Failure::other)
        throw std::runtime_error("an answer that does not read");
    co_return;
}

// The script is captured by value, so the sources do not depend on the argument's lifetime. The
// captures live in the lambda objects and not in the coroutine frames, so the stored functions
// must stay alive until their tasks end.
InvoicePrintController::Sources sourcesOf(const Script& script, InvoicePdfBuild build)
{
    return {[script](qint64 id) -> QCoro::Task<Invoice> {
                co_await failAs(script.invoice);
                Invoice invoice;
                invoice.id = id;
                invoice.type = InvoiceType::sales;
                co_return invoice;
            },
            [script]() -> QCoro::Task<InvoiceProfile> {
                co_await failAs(script.profile);
                InvoiceProfile profile;
                profile.paperSize = script.profilePaper;
                profile.hasLogo = script.hasLogo;
                // A default profile has no display name, which is how LoadOutcomes tells the
                // server's profile from the fallback.
                profile.displayName = QStringLiteral("فروشگاه نمونه");
                co_return profile;
            },
            [script]() -> QCoro::Task<std::optional<QByteArray>> {
                co_await failAs(script.logo);
                co_return QByteArray("logo");
            },
            std::move(build),
            [script] { return script.terminal; },
            [] { return std::optional<QString>(QStringLiteral("کسب‌وکار")); }};
}

// The bytes spell out the arguments the build was given, such as "a5" or "thermal80-terminal", so
// comparing the document also checks the size and mode passed to it.
QCoro::Task<QByteArray> bytesOfSize(InvoicePrintData, InvoicePaperSize size, bool onTerminal)
{
    co_return toWire(size).toUtf8() + (onTerminal ? "-terminal" : "");
}

// A failed invoice leaves nothing to print and sets loadError. A failed profile or logo sets
// profileFailed, and the document is still built.
TEST(InvoicePrintControllerTest, LoadOutcomes)
{
    struct Case
    {
        const char* name;
        Script script;
        std::optional<QString> loadError;
        // Also true when the profile was read and just its logo failed; profileKept separates the
        // two.
        bool profileFailed;
        bool profileKept; // the server's profile rather than the default one
        bool logo;
        // Normally the profile's size, A4 if the profile failed, and thermal80 in terminal mode
        // even though the profile asks for A5.
        InvoicePaperSize paper;
    };
    const QString missing = QStringLiteral("فاکتور پیدا نشد.");
    const std::vector<Case> cases{
        {"all read", {}, std::nullopt, false, true, true, InvoicePaperSize::a5},
        {"no logo on the server",
         {.hasLogo = false},
         std::nullopt,
         false,
         true,
         false,
         InvoicePaperSize::a5},
        {"invoice refused",
         {.invoice = Failure::invoicing},
         missing,
         false,
         false,
         false,
         InvoicePaperSize::a4},
        // Not the server's message: still a message with a retry, never a spinner.
        {"invoice unreadable",
         {.invoice = Failure::other},
         InvoicePrintController::kUnexpectedText,
         false,
         false,
         false,
         InvoicePaperSize::a4},
        {"profile refused",
         {.profile = Failure::invoicing},
         std::nullopt,
         true,
         false,
         false,
         InvoicePaperSize::a4},
        {"profile unreadable",
         {.profile = Failure::other},
         std::nullopt,
         true,
         false,
         false,
         InvoicePaperSize::a4},
        {"logo refused",
         {.logo = Failure::invoicing},
         std::nullopt,
         true,
         true,
         false,
         InvoicePaperSize::a5},
        {"terminal mode",
         {.terminal = true},
         std::nullopt,
         false,
         true,
         true,
         InvoicePaperSize::thermal80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InvoicePrintController controller(sourcesOf(c.script, &bytesOfSize), 7, MoneyFormatter{});
        // The load includes the first build, so the document can be checked as soon as this
        // returns.
        syncAwait(controller.load());
        const InvoicePrintPageState& state = controller.state();
        EXPECT_FALSE(state.loading);
        EXPECT_EQ(state.loadError, c.loadError);
        // The remaining columns of such a row are placeholders and are not compared.
        if (c.loadError) {
            EXPECT_FALSE(state.invoice);
            EXPECT_FALSE(state.pdf);
            continue;
        }
        EXPECT_EQ(state.profileFailed, c.profileFailed);
        EXPECT_EQ(state.profile.displayName.has_value(), c.profileKept);
        EXPECT_EQ(state.logo.has_value(), c.logo);
        EXPECT_EQ(state.paperSize, c.paper);
        // Has to hold before the document is dereferenced on the next line.
        ASSERT_TRUE(state.ready());
        EXPECT_EQ(*state.pdf, toWire(c.paper).toUtf8() + (c.script.terminal ? "-terminal" : ""));
    }
}

// Runs one controller through a superseded build, a repeated choice and a failed build with its
// retry; each step starts from the state the previous one left.
TEST(InvoicePrintControllerTest, OnlyTheNewestBuildStoresItsDocument)
{
    // Holds the A4 build open until the test releases it. The gate and the counter are captured by
    // reference, so they are declared before the controller and outlive it.
    Latch a4Gate;
    int failures = 0;
    InvoicePdfBuild build = [&](InvoicePrintData, InvoicePaperSize size,
                                bool) -> QCoro::Task<QByteArray> {
        if (size == InvoicePaperSize::a4)
            co_await a4Gate.wait();
        // The counter moves only for thermal80: its first build sees 0 and throws, its second sees
        // 1 and returns bytes.
        if (size == InvoicePaperSize::thermal80 && failures++ == 0)
            throw std::runtime_error("the document does not build");
        co_return toWire(size).toUtf8();
    };
    Script script;
    // Makes the load's own build the one that waits at the gate.
    script.profilePaper = InvoicePaperSize::a4;
    InvoicePrintController controller(sourcesOf(script, build), 7, MoneyFormatter{});
    // Waiting for the load here would never end, as its A4 build needs the gate that is opened
    // further down.
    runDetached(controller.load());
    ASSERT_TRUE(driveUntil([&] { return controller.state().building; }));

    // A5 while the A4 build still runs: the late A4 answer changes nothing.
    controller.selectSize(InvoicePaperSize::a5);
    ASSERT_TRUE(driveUntil([&] { return controller.state().ready(); }));
    a4Gate.open();
    // Gives the released A4 build time to resume and deliver its answer; without this the checks
    // below could pass before it arrived.
    testing::processEvents(10);
    EXPECT_EQ(controller.state().pdf, QByteArray("a5"));
    EXPECT_EQ(controller.state().paperSize, InvoicePaperSize::a5);

    // Choosing the current size builds nothing new.
    controller.selectSize(InvoicePaperSize::a5);
    EXPECT_TRUE(controller.state().ready());

    // A failed build shows its error; its retry builds again.
    controller.selectSize(InvoicePaperSize::thermal80);
    // Waits for building to end and not for ready(), which a failed build does not reach.
    ASSERT_TRUE(driveUntil([&] { return !controller.state().building; }));
    EXPECT_EQ(controller.state().buildError, InvoicePrintController::kBuildFailedText);
    // The A5 document is dropped too, so it cannot be taken for the newly chosen size.
    EXPECT_FALSE(controller.state().pdf);
    // Takes no size: the retry uses the thermal80 already selected.
    syncAwait(controller.rebuild());
    EXPECT_FALSE(controller.state().buildError);
    EXPECT_EQ(controller.state().pdf, QByteArray("thermal80"));
}

} // namespace
} // namespace orvane
