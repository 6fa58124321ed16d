/*
 * Clicks the button that switches the app to the accounting view and follows the result through a
 * test server. The fixture signs in with one tenant and puts the button in a window with a snack
 * bar host. A click sends a PATCH of the preferences, and the outcome, good or bad, is read from
 * the snack bar. One further test deletes the button while its request is still open.
 */
#include "widgets/go_to_accounting_view_button.h"

#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "onboarding/onboarding_providers.h"
#include "platform/ui/snack_bar_host.h"
#include "support/general_client_fixture.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

namespace orvane {
namespace {

using testing::driveUntil;
using testing::TestRequest;
using testing::TestResponse;

// The answer to the PATCH and the snack bar text that must follow from it.
struct SwitchCase
{
    const char* name;
    int status;
    std::string body;
    QString snackText;
};

class GoToAccountingViewButtonTest : public testing::GeneralClientFixture,
                                     public ::testing::WithParamInterface<SwitchCase>
{
protected:
    GoToAccountingViewButtonTest()
    {
        // The same id as the tenant in the signed-in state below; the two have to agree.
        activeTenant = 1;
        container->read(authControllerProvider.notifier())
            .setState(AuthAuthenticated{
                {Tenant{1, QStringLiteral("فروشگاه"), TenantStatus::active, TenantRole::owner}},
                1});
        auto* layout = new QVBoxLayout(&window);
        button = new GoToAccountingViewButton(*container);
        // The layout makes the window the button's parent, so the window frees it. A test may
        // still delete it earlier, as a deleted child leaves its parent.
        layout->addWidget(button);
        window.resize(500, 400);
        window.show();
    }

    // Joins the texts of all labels in the bar, so an unexpected extra label makes the comparison
    // fail too.
    QString snackText() const
    {
        QWidget* bar = host.current();
        if (!bar)
            return {};
        QStringList texts;
        for (QLabel* label : bar->findChildren<QLabel*>())
            texts << label->text();
        return texts.join(u'|');
    }

    QWidget window;
    SnackBarHost host{&window, clock};
    GoToAccountingViewButton* button = nullptr;
};

TEST_P(GoToAccountingViewButtonTest, SwitchesTheViewAndTellsTheOutcome)
{
    const SwitchCase& c = GetParam();
    // Only the PATCH gets the case's answer. Other requests are told that the business view is
    // active, so the switch starts from the other view.
    server.setHandler([&c](const TestRequest& request) {
        if (request.method == "PATCH")
            return TestResponse(c.status, c.body);
        return TestResponse(200, R"({"data":{"app_view":"business"}})");
    });
    EXPECT_EQ(button->objectName(), QStringLiteral("go-to-accounting-view-button"));
    EXPECT_EQ(button->text(), QStringLiteral("رفتن به نمای حسابداری"));

    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(driveUntil([&] { return host.current() != nullptr; }));
    EXPECT_EQ(snackText(), c.snackText);

    const auto& requests = server.requests();
    // The PATCH is searched for because other requests may have reached the server as well. The
    // body must hold the one changed preference and nothing else.
    const auto patch = std::find_if(requests.begin(), requests.end(),
                                    [](const TestRequest& r) { return r.method == "PATCH"; });
    ASSERT_NE(patch, requests.end());
    EXPECT_EQ(patch->path, "/api/me/preferences");
    EXPECT_EQ(patch->body, R"({"app_view":"accounting"})");
}

INSTANTIATE_TEST_SUITE_P(
    Answers, GoToAccountingViewButtonTest,
    ::testing::Values(SwitchCase{"switched", 200, R"({"data":{"app_view":"accounting"}})",
                                 QStringLiteral("نمای حسابداری فعال شد. هر وقت خواستید از همین منو "
                                                "برمی‌گردید.")},
                      SwitchCase{"refused", 403, R"({"message":"اجازه تغییر نما را ندارید."})",
                                 QStringLiteral("اجازه تغییر نما را ندارید.")}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs once, outside the table of cases, so it must not call GetParam.
TEST_F(GoToAccountingViewButtonTest, AButtonGoneBeforeTheAnswerStillReports)
{
    server.setHandler([](const TestRequest& request) {
        if (request.method == "PATCH")
            return TestResponse(200, R"({"data":{"app_view":"accounting"}})");
        return TestResponse(200, R"({"data":{"app_view":"business"}})");
    });
    QTest::mouseClick(button, Qt::LeftButton);
    // The click has started the request, but the loop has not been driven for the answer yet. The
    // report must therefore not rely on the button being alive.
    delete button;
    ASSERT_TRUE(driveUntil([&] { return host.current() != nullptr; }));
    EXPECT_TRUE(snackText().startsWith(QStringLiteral("نمای حسابداری فعال شد.")));
}

} // namespace
} // namespace orvane
