#pragma once

// The paging cases every picker controller must pass, run once per picker over its own fixture.
// A fixture serves five records two to a page and provides:
//   `picker`, `ids()`, `settle()`, `listQueries()` and the scripted answers of its base;
//   `kListRequest`, the list's request as the gate labels it without its query ("GET /api/…");
//   `servePages()`, the five records and nothing else to ask for;
//   `serveFive()`, what its other cases serve;
//   `openPicker()`, making and opening the picker and waiting for its first page;
//   `startHeld()`, making and opening it without waiting; `dropPicker()`, freeing it.

#include "support/scripted_general_api.h"

#include <QString>

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace orvane {

template<typename Fixture> class PickerPaging : public Fixture
{
protected:
    static std::string page(int number)
    {
        return std::string(Fixture::kListRequest) + " page=" + std::to_string(number);
    }
};

TYPED_TEST_SUITE_P(PickerPaging);

TYPED_TEST_P(PickerPaging, AFailedFurtherPageKeepsTheRowsAndWaitsForARetry)
{
    this->servePages();
    this->openPicker();
    EXPECT_TRUE(this->picker->state().hasMore);
    this->fail(this->page(2), testing::TestResponse(500, R"({"message":"سرور در دسترس نیست."})"));
    this->picker->loadMore();
    this->settle();
    // The failure is not the end of the list: the rows stay and more is still to load.
    EXPECT_EQ(this->ids(), (std::vector<qint64>{1, 2}));
    EXPECT_TRUE(this->picker->state().hasMore);
    EXPECT_TRUE(this->picker->state().loadMoreFailed);
    EXPECT_FALSE(this->picker->state().error);

    // Scrolling on does not ask again; the retry does.
    this->picker->loadMore();
    this->settle();
    EXPECT_EQ(this->seen(this->page(2)), 1);
    this->succeed(this->page(2));
    this->picker->loadMore(true);
    this->settle();
    EXPECT_EQ(this->ids(), (std::vector<qint64>{1, 2, 3, 4}));
    EXPECT_FALSE(this->picker->state().loadMoreFailed);
    EXPECT_TRUE(this->picker->state().hasMore);

    // The last page ends the paging: neither scrolling nor a retry asks past it.
    this->picker->loadMore();
    this->settle();
    EXPECT_EQ(this->ids(), (std::vector<qint64>{1, 2, 3, 4, 5}));
    EXPECT_FALSE(this->picker->state().hasMore);
    const size_t asked = this->listQueries().size();
    this->picker->loadMore();
    this->picker->loadMore(true);
    this->settle();
    EXPECT_EQ(this->listQueries().size(), asked);
    EXPECT_EQ(this->picker->state().page, 3);
}

TYPED_TEST_P(PickerPaging, AFailedFirstPageShowsItsMessageUntilARetry)
{
    using Controller = std::remove_reference_t<decltype(*this->picker)>;
    this->servePages();
    this->fail(this->page(1),
               testing::TestResponse(500, R"({"message":"سرویس موقتاً در دسترس نیست."})"));
    this->openPicker();
    ASSERT_TRUE(this->picker->state().error);
    EXPECT_EQ(*this->picker->state().error, QStringLiteral("سرویس موقتاً در دسترس نیست."));
    EXPECT_TRUE(this->picker->state().items.empty());

    struct Case
    {
        const char* name;
        testing::TestResponse answer;
        QString message;
    };
    const Case cases[] = {
        {"list error", testing::TestResponse(500, R"({"message":"سرویس موقتاً در دسترس نیست."})"),
         QStringLiteral("سرویس موقتاً در دسترس نیست.")},
        {"malformed answer", testing::TestResponse(200, R"({"data":"none"})"),
         Controller::kUnexpectedText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        this->fail(this->page(1), c.answer);
        this->picker->reload();
        this->settle();
        ASSERT_TRUE(this->picker->state().error);
        EXPECT_EQ(*this->picker->state().error, c.message);
        this->succeed(this->page(1));
        this->picker->reload();
        this->settle();
        EXPECT_FALSE(this->picker->state().error);
        EXPECT_EQ(this->ids(), (std::vector<qint64>{1, 2}));
    }
}

TYPED_TEST_P(PickerPaging, AnswersAfterTheControllerIsGoneAreDropped)
{
    this->serveFive();
    this->gate->holds = [](const HttpRequest&) { return true; };
    this->startHeld();
    this->awaitHeld(1);
    this->dropPicker();
    this->gate->openAll();
    this->gate->holds = [](const HttpRequest&) { return false; };
    // Nothing resumes into the freed controller (a sanitizer run would catch it), and no
    // first page is asked for on its behalf.
    EXPECT_FALSE(testing::driveUntil([] { return false; }, 50));
    EXPECT_EQ(this->listQueries().size(), 1u);
}

REGISTER_TYPED_TEST_SUITE_P(PickerPaging, AFailedFurtherPageKeepsTheRowsAndWaitsForARetry,
                            AFailedFirstPageShowsItsMessageUntilARetry,
                            AnswersAfterTheControllerIsGoneAreDropped);

} // namespace orvane
