// The home card of unsettled remote card payments over a scripted server: hidden without any,
// one entry per request with its amount and reference, and both ways of putting one to rest
// reading the list again, also when the server refuses.

#include "features/treasury/pos_remote_unresolved_card.h"
#include "platform/testing/sync_await.h"
#include "platform/testing/test_http_server.h"
#include "pos_remote/pos_remote_models.h"
#include "pos_remote/pos_remote_providers.h"
#include "support/local_scope.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <mutex>

namespace orvane::treasury_test {
namespace {

using testing::driveUntil;
using testing::TestRequest;
using testing::TestResponse;

// A request without a reference carries ref_num as an explicit null instead of leaving the key
// out.
Json request(const char* id, qint64 amount, std::optional<std::string> ref)
{
    Json item{{"id", id}, {"status", "unknown"}, {"invoice_id", 41}, {"amount", amount}};
    item["ref_num"] = ref ? Json(*ref) : Json(nullptr);
    return item;
}

// Serves a list of open requests that the test sets with open(), and records each dismissal and
// each reading of the list. The server never drops an entry on its own: the test decides what the
// next reading returns.
class PosRemoteUnresolvedCardTest : public ::testing::Test
{
protected:
    PosRemoteUnresolvedCardTest()
    {
        server.setHandler([this](const TestRequest& r) {
            std::lock_guard lock(m_mutex);
            if (r.method == "GET" && r.path == "/api/pos-payment-requests/unresolved") {
                // Counted on arrival, so a new reading can be noticed even when the list comes
                // back unchanged.
                ++lists;
                return TestResponse(200, Json{{"data", m_open}}.dump());
            }
            if (r.method == "POST") {
                // Kept as the path, a space and the resolution, and before the refusal is decided,
                // so a refused dismissal is recorded too.
                dismissed.push_back(r.path + " " + testing::bodyOf(r).value("resolution", ""));
                return m_refuse ? TestResponse(500, R"({"message":"x"})") : TestResponse(200, "{}");
            }
            return TestResponse(404, R"({"message":"x"})");
        });
        container =
            std::make_unique<ProviderContainer>(testing::localScopeOverrides(server.baseUrl()));
    }
    // The card was built on the container, so it goes first, and the container goes before the
    // server it talks to. The server must be stopped by hand: it is declared before the mutex its
    // handler locks, so it would otherwise outlive it.
    ~PosRemoteUnresolvedCardTest() override
    {
        card.reset();
        container.reset();
        server.stop();
    }
    // Replaces both the list and the refusal; without the second argument dismissals are accepted
    // again. A refusal touches dismissals alone, and the list can still be read.
    void open(std::vector<Json> items, bool refuse = false)
    {
        std::lock_guard lock(m_mutex);
        m_open = Json::array();
        for (Json& item : items)
            m_open.push_back(std::move(item));
        m_refuse = refuse;
    }
    std::string lastDismissed()
    {
        std::lock_guard lock(m_mutex);
        return dismissed.empty() ? std::string() : dismissed.back();
    }
    int listCount()
    {
        std::lock_guard lock(m_mutex);
        return lists;
    }
    QStringList shownTexts() const
    {
        QStringList texts;
        for (auto* label : card->findChildren<QLabel*>())
            if (label->isVisibleTo(card.get()) && !label->text().isEmpty())
                texts << label->text();
        return texts;
    }
    // The inner widget does not exist while there is nothing to settle, hence the null check.
    bool shows() const
    {
        auto* inner = card->findChild<QWidget*>(PosRemoteUnresolvedCard::kKey);
        return card->isVisible() && inner && inner->isVisible();
    }

    testing::TestHttpServer server;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<PosRemoteUnresolvedCard> card;
    // This and the list count are written by the handler under the lock, so the tests read them
    // through lastDismissed() and listCount().
    std::vector<std::string> dismissed;
    int lists = 0;

private:
    std::mutex m_mutex;
    Json m_open = Json::array();
    bool m_refuse = false;
};

TEST_F(PosRemoteUnresolvedCardTest, nothingToSettleShowsNothing)
{
    card = std::make_unique<PosRemoteUnresolvedCard>(*container);
    card->show();
    // Waits for the answer to reach the provider, not just for the request. Otherwise a card that
    // is hidden because nothing has loaded yet would pass too.
    ASSERT_TRUE(driveUntil([&] {
        return listCount() == 1 && container->read(posRemoteUnresolvedProvider).hasValue();
    }));
    testing::processEvents(5);
    // show() was called above, so it is the card that keeps itself hidden.
    EXPECT_FALSE(card->isVisible());
    EXPECT_EQ(card->findChild<QWidget*>(PosRemoteUnresolvedCard::kKey), nullptr);
}

TEST_F(PosRemoteUnresolvedCardTest, eachRequestIsAnEntryAndEitherAnswerReadsTheListAgain)
{
    open({request("a1", 2'500'000, "778812"), request("b2", 90'000, std::nullopt)});
    card = std::make_unique<PosRemoteUnresolvedCard>(*container);
    card->show();
    ASSERT_TRUE(driveUntil([&] { return shows(); }));
    const QStringList texts = shownTexts();
    EXPECT_TRUE(texts.contains(
        QStringLiteral("نتیجه‌ی یک پرداخت کارتی معلوم نیست")));
    EXPECT_EQ(texts.filter(QStringLiteral(" · پیگیری 778812")).size(), 1)
        << texts.join(u'|').toStdString();
    // Two entries but one text with the word: a1 has a reference and b2 has none.
    EXPECT_EQ(texts.filter(QStringLiteral("پیگیری")).size(), 1)
        << "no reference, no reference text";

    struct Case
    {
        QString key;
        bool refuse;
        std::string expected;
    };
    // The first dismissal is accepted and the second refused, and the list must be read again
    // after both.
    const Case cases[] = {
        {PosRemoteUnresolvedCard::recordedKey("a1"), false,
         "/api/pos-payment-requests/a1/dismiss recorded_manually"},
        {PosRemoteUnresolvedCard::notChargedKey("b2"), true,
         "/api/pos-payment-requests/b2/dismiss not_charged"},
    };
    for (const Case& c : cases) {
        const int before = listCount();
        // The list is changed before the click, so the reading that follows returns it. After a1
        // is accepted just b2 is left; after b2 is refused it is still listed and must stay on the
        // card.
        open({request("b2", 90'000, std::nullopt)}, c.refuse);
        auto* button = card->findChild<QAbstractButton*>(c.key);
        ASSERT_NE(button, nullptr) << c.key.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(driveUntil([&] { return listCount() == before + 1; }))
            << "read again after " << c.expected;
        EXPECT_EQ(lastDismissed(), c.expected);
        // An entry that was removed and one that is hidden both count as not visible.
        const auto visible = [&](const QString& key) {
            auto* found = card->findChild<QAbstractButton*>(key);
            return found && found->isVisibleTo(card.get());
        };
        // The count rises when the server gets the request, before the card has the answer, so the
        // entries are waited for as well.
        ASSERT_TRUE(driveUntil([&] {
            return shows() && !visible(PosRemoteUnresolvedCard::recordedKey("a1")) &&
                   visible(PosRemoteUnresolvedCard::notChargedKey("b2"));
        })) << "only the entry left is shown";
    }
    open({});
    // No button is pressed here, so the provider is told to read again, and the empty list must
    // hide a card that was showing.
    container->invalidate(posRemoteUnresolvedProvider);
    ASSERT_TRUE(driveUntil([&] { return !card->isVisible(); }));
}

} // namespace
} // namespace orvane::treasury_test
