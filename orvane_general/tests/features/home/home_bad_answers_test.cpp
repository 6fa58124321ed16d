// Dashboard answers with blanks, numbers written as text, missing lists and wrong shapes, read by
// the real controllers and shown by the home page: each card ends hidden, at zero, or as its error
// card, as its rules say, and nothing else on the page is disturbed.

#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "dashboard/dashboard_controllers.h"
#include "dashboard/dashboard_providers.h"
#include "features/home/dashboard_cards.h"
#include "features/home/dashboard_sections.h"
#include "features/home/home_page.h"
#include "platform/testing/sync_await.h"
#include "platform/testing/test_http_server.h"
#include "preferences/models/user_preferences.h"
#include "preferences/preferences_providers.h"
#include "preferences/user_preferences_controller.h"
#include "support/local_scope.h"
#include "widgets/home_card_parts.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <mutex>

namespace orvane::home_test {
namespace {

using testing::driveUntil;
using testing::TestRequest;
using testing::TestResponse;

// Starts out loaded with the right to see reports. The home page asks for the at-risk customers
// only with that permission, so without it their cases would have no answer to show.
class ReportingPreferences : public UserPreferencesController
{
public:
    UserPreferencesState build(Ref&) override
    {
        UserPreferences preferences;
        preferences.permissions = {QStringLiteral("reports.view")};
        return UserPreferencesLoaded{preferences};
    }
};

// Signed in, working in one business.
class WorkingSession : public AuthController
{
public:
    AuthState build(Ref&) override
    {
        // The trailing 1 is the id of the active business and must match the id of a tenant in the
        // list.
        return AuthAuthenticated{
            {Tenant{1, QStringLiteral("فروشگاه"), TenantStatus::active, TenantRole::owner}}, 1};
    }
};

// Each path serves twice: as the key under which the handler looks up an answer, and as the key by
// which a case picks the answer it spoils. All of them must equal the request path exactly.
const std::string kTrends = "/api/dashboard/trends";
const std::string kDebts = "/api/dashboard/receivables-payables";
const std::string kLowStock = "/api/dashboard/low-stock";
const std::string kAtRisk = "/api/dashboard/at-risk-customers";

// Well-formed figures of every card.
std::map<std::string, Json> goodAnswers()
{
    // A new map is built on each call, so a change made by one case does not reach the next. Some
    // numbers are text even here, such as the stock quantity "2" and the party id "8", and still
    // count as well formed. The debts have nothing overdue and no aging, so the aging case has to
    // add both.
    return {
        {kTrends, Json::parse(R"({"period":"month","from":"2025-03-21","to":"2025-04-20",
             "sales":{"total":1000,"previous_total":800,"change_percent":25.5,
                      "series":[{"label":"هفته ۱","from":"2025-03-21","to":"2025-03-27","total":1000}]},
             "sales_vs_purchases":[{"label":"فروردین","from":"2025-03-21","to":"2025-04-20",
                                    "sales":1000,"purchases":600}]})")},
        {kDebts, Json::parse(R"({"receivable_total":900,"payable_total":300,"overdue_total":0,
             "top_debtors":[{"party_id":42,"name":"رستوران","balance":500}]})")},
        {kLowStock, Json::parse(R"({"count":1,"items":[{"id":1,"name":"شیر","unit":"عدد",
             "stock_quantity":"2"}]})")},
        {kAtRisk, Json::parse(R"({"count":1,"items":[{"party_id":"8","name":"نانوایی",
             "days_since_last":45,"typical_gap_days":20,"last_date":"2025-02-01"}]})")},
    };
}

// Serves the answers of the current case from a local server. The map is shared by the request
// handler and the test body, so both touch it only under the mutex.
class HomeBadAnswersTest : public ::testing::Test
{
protected:
    HomeBadAnswersTest()
    {
        server.setHandler([this](const TestRequest& request) {
            std::lock_guard lock(m_mutex);
            const auto found = m_answers.find(request.path);
            // Any path outside the map fails with status 500. With the four dashboard answers in
            // place, the page's other requests, such as the invoice list, get this error.
            if (found == m_answers.end())
                return TestResponse(500, R"({"message":"x"})");
            // The figures are wrapped in a "data" object here, so a case alters only what is
            // inside it and the envelope stays well formed.
            return TestResponse(200, Json{{"data", found->second}}.dump());
        });
    }
    // The server is stopped before any member goes away. The mutex and the map are declared after
    // it and so are destroyed first; a handler still running then would use them after their end.
    ~HomeBadAnswersTest() override { server.stop(); }

    void answer(std::map<std::string, Json> answers)
    {
        std::lock_guard lock(m_mutex);
        // The whole map is replaced, so nothing of an earlier case remains.
        m_answers = std::move(answers);
    }

    testing::TestHttpServer server;

private:
    std::mutex m_mutex;
    std::map<std::string, Json> m_answers;
};

// Visible labels' texts under `root`, full texts for cut ones.
QStringList shownTexts(const QWidget* root)
{
    QStringList texts;
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        // Visibility is judged relative to `root`, so a label hidden by itself or by a parent
        // below `root` is skipped, while the state of the windows above it does not matter.
        if (!label->isVisibleTo(root))
            continue;
        if (const auto* cut = qobject_cast<const ElidedLabel*>(label))
            texts << cut->fullText();
        else
            texts << label->text();
    }
    return texts;
}

// Each case spoils one answer, opens a new page over it and checks one section. The trends and
// debts sections turn a wrong shape into an error card, while the low-stock and at-risk sections
// hide or fall back to zero.
TEST_F(HomeBadAnswersTest, eachCardEndsHiddenAtZeroOrAsItsErrorCard)
{
    using Change = std::function<void(Json&)>;
    struct Case
    {
        const char* name;
        std::string path;
        // Gets the figures inside "data" by reference and edits them in place, or replaces them
        // altogether.
        Change change;
        const char* section;  // the section's class
        QString shows;        // the key of what it shows; empty: hidden
        QString visibleKey{}; // shown inside it
        QString absentKey{};  // not shown inside it
        QStringList texts{};  // shown inside it
    };
    const QString error = HomeCardError::kKey;
    // How strict the reading is differs by field. A sales total of "1000" as text is an error and
    // a low-stock count of "1" as text hides its section, yet days of " 45 " with spaces are read
    // as 45. An at-risk count of "n/a" becomes zero, and the card still shows because it has a
    // row. A stock quantity that can't be read counts as out of stock.
    const Case cases[] = {
        {"trends without sales",
         kTrends,
         [](Json& j) { j.erase("sales"); },
         "orvane::SalesTrendSection",
         error,
         {},
         {},
         {"روند فروش در دسترس نیست"}},
        {"trends without sales: no comparison card",
         kTrends,
         [](Json& j) { j.erase("sales"); },
         "orvane::SalesVsPurchasesSection",
         {}},
        {"a missing series", kTrends, [](Json& j) { j["sales"].erase("series"); },
         "orvane::SalesTrendSection", error},
        {"a null series", kTrends, [](Json& j) { j["sales"]["series"] = nullptr; },
         "orvane::SalesTrendSection", error},
        {"a total written as text", kTrends, [](Json& j) { j["sales"]["total"] = "1000"; },
         "orvane::SalesTrendSection", error},
        {"a blank change", kTrends, [](Json& j) { j["sales"]["change_percent"] = ""; },
         "orvane::SalesTrendSection", error},
        {"trends data that is a list", kTrends, [](Json& j) { j = Json::array(); },
         "orvane::SalesTrendSection", error},
        {"an all-zero trend with no points", kTrends,
         [](Json& j) {
             // Zeros with an empty list are a valid shape, unlike a null or absent series, so the
             // card shows its empty view and no error. There is no change percent in it, so the
             // badge is absent as well.
             j["sales"] = Json{{"total", 0}, {"previous_total", 0}, {"series", Json::array()}};
         },
         "orvane::SalesTrendSection", SalesTrendCard::kKey, SalesTrendCard::kEmptyKey,
         SalesTrendCard::kChangeKey},
        {"no months", kTrends, [](Json& j) { j["sales_vs_purchases"] = Json::array(); },
         "orvane::SalesVsPurchasesSection", SalesVsPurchasesCard::kKey,
         SalesVsPurchasesCard::kEmptyKey, SalesVsPurchasesCard::kLegendKey},
        {"a receivable total written as text",
         kDebts,
         [](Json& j) { j["receivable_total"] = "900"; },
         "orvane::ReceivablesPayablesSection",
         error,
         {},
         {},
         {"مطالبات و بدهی‌ها در دسترس نیست"}},
        {"no debtors list", kDebts, [](Json& j) { j.erase("top_debtors"); },
         "orvane::ReceivablesPayablesSection", error},
        {"blank aging buckets", kDebts,
         [](Json& j) {
             // The overdue total is raised from 0 to 100 so that the overdue row shows. The aging
             // part stays away because its null buckets hold no amount, not because nothing is
             // overdue.
             j["overdue_total"] = 100;
             j["aging"] = Json{{"1_30", nullptr}, {"31_60", nullptr}};
         },
         "orvane::ReceivablesPayablesSection", ReceivablesPayablesCard::kKey,
         ReceivablesPayablesCard::kOverdueKey, ReceivablesPayablesCard::kAgingKey},
        {"nothing owed either way", kDebts,
         [](Json& j) {
             // The whole object is replaced, which also removes the debtor of the good answer; one
             // debtor would be enough to keep the card from being empty.
             j = Json{{"receivable_total", 0},
                      {"payable_total", 0},
                      {"overdue_total", 0},
                      {"top_debtors", Json::array()}};
         },
         "orvane::ReceivablesPayablesSection", ReceivablesPayablesCard::kKey,
         ReceivablesPayablesCard::kEmptyKey, ReceivablesPayablesCard::kProportionKey},
        {"a blank stock quantity",
         kLowStock,
         [](Json& j) { j["items"][0]["stock_quantity"] = ""; },
         "orvane::LowStockSection",
         LowStockCard::kKey,
         {},
         {},
         {"ناموجود"}},
        {"a stock quantity in words",
         kLowStock,
         [](Json& j) { j["items"][0]["stock_quantity"] = "دو"; },
         "orvane::LowStockSection",
         LowStockCard::kKey,
         {},
         {},
         {"ناموجود"}},
        {"a low-stock count written as text",
         kLowStock,
         [](Json& j) { j["count"] = "1"; },
         "orvane::LowStockSection",
         {}},
        {"a low-stock count of zero",
         kLowStock,
         [](Json& j) { j["count"] = 0; },
         "orvane::LowStockSection",
         {}},
        {"no low-stock items list",
         kLowStock,
         [](Json& j) { j.erase("items"); },
         "orvane::LowStockSection",
         {}},
        {"days written as padded text",
         kAtRisk,
         [](Json& j) { j["items"][0]["days_since_last"] = " 45 "; },
         "orvane::AtRiskCustomersSection",
         AtRiskCustomersCard::kKey,
         {},
         {},
         {"۴۵ روز پیش"}},
        {"a count that is no number",
         kAtRisk,
         [](Json& j) { j["count"] = "n/a"; },
         "orvane::AtRiskCustomersSection",
         AtRiskCustomersCard::kKey,
         {},
         {},
         {"۰ نفر"}},
        {"no at-risk items",
         kAtRisk,
         [](Json& j) { j["items"] = nullptr; },
         "orvane::AtRiskCustomersSection",
         {}},
        {"a customer without a last date",
         kAtRisk,
         [](Json& j) { j["items"][0].erase("last_date"); },
         "orvane::AtRiskCustomersSection",
         {}},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, Json> answers = goodAnswers();
        // Only the answer at this case's path is changed. The other three stay good, so what the
        // section shows comes from the one change.
        c.change(answers[c.path]);
        // The answers are in place before the container and the page exist, so the first request
        // already gets the spoiled one.
        answer(answers);
        // A new container for each case, so no controller keeps figures from the case before.
        ProviderContainer container(testing::localScopeOverrides(
            server.baseUrl(), {userPreferencesControllerProvider.overrideWith(
                                   [] { return std::make_shared<ReportingPreferences>(); }),
                               authControllerProvider.overrideWith([] {
                                   return std::unique_ptr<AuthController>(
                                       std::make_unique<WorkingSession>());
                               })}));
        {
            // The page uses the container by reference. This inner block ends the page first, also
            // when a hidden case leaves early with `continue`.
            HomePage page(container);
            page.resize(1280, 900);
            page.show();
            // Settled: no card loading, and the two lists that show nothing until they answer
            // have answered.
            const auto settled = [&] {
                // The wait matters most for the hidden cases: a section that has not had its
                // answer yet also shows nothing, and would pass the check for the wrong reason.
                return !std::holds_alternative<DashboardTrendsLoading>(
                           container.read(dashboardTrendsControllerProvider)) &&
                       !std::holds_alternative<ReceivablesPayablesLoading>(
                           container.read(receivablesPayablesControllerProvider)) &&
                       !container.read(lowStockProvider).isLoading() &&
                       !container.read(atRiskCustomersProvider).isLoading();
            };
            ASSERT_TRUE(driveUntil(settled));
            // The states have settled in the container at this point; a few more rounds of events
            // let the widgets catch up with them before they are inspected.
            testing::processEvents(5);

            HomeSection* section = nullptr;
            for (auto* candidate : page.findChildren<HomeSection*>())
                if (candidate->metaObject()->className() == QByteArray(c.section))
                    section = candidate;
            ASSERT_NE(section, nullptr);
            QWidget* content = section->content();
            if (c.shows.isEmpty()) {
                // A section may hide in either of two ways: by having no content, or by not being
                // visible on the page.
                EXPECT_TRUE(!content || !section->isVisibleTo(&page)) << "hidden";
                continue;
            }
            ASSERT_NE(content, nullptr);
            EXPECT_TRUE(section->isVisibleTo(&page));
            // The key may belong to the content widget itself or to something inside it, and
            // findChild looks only at descendants, so both are tried.
            EXPECT_TRUE(content->objectName() == c.shows || content->findChild<QWidget*>(c.shows))
                << "shows " << c.shows.toStdString() << ", not "
                << content->objectName().toStdString();
            if (!c.visibleKey.isEmpty()) {
                auto* inside = content->findChild<QWidget*>(c.visibleKey);
                EXPECT_TRUE(inside && inside->isVisibleTo(&page)) << c.visibleKey.toStdString();
            }
            if (!c.absentKey.isEmpty()) {
                auto* inside = content->findChild<QWidget*>(c.absentKey);
                // Passes when the widget was not made and also when it exists but is hidden, since
                // the user sees the same thing in both.
                EXPECT_FALSE(inside && inside->isVisibleTo(&page)) << c.absentKey.toStdString();
            }
            // Texts are collected from the whole section, not only from its content, and hidden
            // labels are left out.
            const QStringList texts = shownTexts(section);
            for (const QString& text : c.texts)
                EXPECT_TRUE(texts.contains(text))
                    << text.toStdString() << " in " << texts.join(u'|').toStdString();
        }
    }
}

} // namespace
} // namespace orvane::home_test
