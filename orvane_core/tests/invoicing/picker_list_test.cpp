/*
 * Checks how a PickerList shows rows and failures when its reads finish late, fail or overtake
 * each other. HeldRead stands in for the data source and keeps a read pending until the test
 * releases it, which lets a test fix the order of the answers. The event loop then has to run
 * before the list shows the outcome.
 */
#include "api/connection_status.h"
#include "catalog/catalog_exception.h"
#include "foundation/invoicing_exception.h"
#include "invoicing/picker_list.h"
#include "platform/async/resume_later.h"
#include "platform/testing/sync_await.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace orvane {
namespace {

// A read that answers when the test lets it: its answer, or what it throws.
struct HeldRead
{
    Latch release;
    std::vector<int> answer;
    std::exception_ptr failure;

    // The members are read after the wait, so a test can still set the answer or the failure until
    // it releases the read. The object must outlive the pending coroutine, which uses it through
    // this.
    QCoro::Task<std::vector<int>> operator()()
    {
        co_await release.wait();
        if (failure)
            std::rethrow_exception(failure);
        co_return answer;
    }
    void answerNow() { release.open(); }
};

TEST(PickerListTest, EachFailureBecomesItsMessageAndARetryKeepsTheRowsShown)
{
    const struct
    {
        const char* name;
        std::exception_ptr failure;
        QString message;
    } cases[] = {
        {"invoicing refusal", std::make_exception_ptr(InvoicingException(QStringLiteral("نه"))),
         QStringLiteral("نه")},
        {"catalog refusal", std::make_exception_ptr(CatalogException(QStringLiteral("نشد"))),
         QStringLiteral("نشد")},
        {"anything else", std::make_exception_ptr(std::runtime_error("x")), genericFallbackText()},
    };
    for (const auto& c : cases) {
        // Shared with the list's callback, so the read lives as long as either holder.
        auto read = std::make_shared<HeldRead>();
        read->answer = {1, 2};
        PickerList<int> list([read] { return (*read)(); });
        list.load();
        read->answerNow();
        // The first load must have finished, or there would be no rows for the failing load to
        // keep.
        ASSERT_TRUE(testing::driveUntil([&] { return list.items().has_value(); })) << c.name;

        read->failure = c.failure;
        list.load();
        read->answerNow();
        ASSERT_TRUE(testing::driveUntil([&] { return list.error().has_value(); })) << c.name;
        EXPECT_EQ(*list.error(), c.message) << c.name;
        EXPECT_EQ(list.items(), (std::vector<int>{1, 2})) << "the rows stay: " << c.name;
    }
}

TEST(PickerListTest, OnlyTheLatestReadOrFailureShows)
{
    auto first = std::make_shared<HeldRead>();
    auto second = std::make_shared<HeldRead>();
    first->answer = {1};
    second->answer = {2};
    int reads = 0;
    // The first call gets the first read and later calls the second, so the two loads can be
    // answered in reverse order.
    PickerList<int> list([&]() { return ++reads == 1 ? (*first)() : (*second)(); });

    list.load();
    list.load();
    second->answerNow();
    ASSERT_TRUE(testing::driveUntil([&] { return list.items().has_value(); }));
    first->answerNow();
    // Lets the late answer arrive. Without this pause the check below would pass before the old
    // read had its chance to do harm.
    testing::processEvents(10);
    EXPECT_EQ(list.items(), std::vector<int>{2}) << "the replaced read's answer is dropped";

    // A write's failure shown while a read is under way outlives the read's answer.
    auto third = std::make_shared<HeldRead>();
    third->answer = {3};
    PickerList<int> writing([third] { return (*third)(); });
    writing.load();
    writing.showFailure(QStringLiteral("ساخته نشد"));
    third->answerNow();
    testing::processEvents(10);
    EXPECT_EQ(writing.error(), QStringLiteral("ساخته نشد"));
    // The read's rows are dropped too, not merely hidden behind the message.
    EXPECT_FALSE(writing.items().has_value());
}

} // namespace
} // namespace orvane
