// The journal page against a scripted server that keeps its entries on two pages: the button
// under the first page asks for the second, and the list then shows every row of both, as the
// server sent them.

#include "features/accounting/journal_entry_list_page.h"

#include "accounting/accounting_providers.h"
#include "accounting/journal_list_controller.h"
#include "platform/testing/sync_await.h"
#include "support/scripted_general_api.h"
#include "widgets/paged_list_view.h"
#include "widgets/row_columns.h"

#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::driveUntil;
using testing::processEvents;
using testing::TestRequest;
using testing::TestResponse;

constexpr int kPageSize = 20;

Json entryJson(qint64 id)
{
    return Json{{"id", id},
                {"number", "J-" + std::to_string(id)},
                {"date", "2025-04-02"},
                {"description", "سند " + std::to_string(id)},
                {"is_manual", true},
                {"source", nullptr},
                {"is_reversal", false},
                {"total", 5000 * id},
                {"lines", Json::array()}};
}

// The ids of page `page` (1 or 2). An entry posted after the first page was read pushed that
// page's last entry onto the second, so the second begins with it.
std::vector<qint64> idsOnPage(int page)
{
    std::vector<qint64> ids;
    const qint64 first = page == 1 ? 1 : kPageSize;
    for (qint64 id = first; id < first + kPageSize; ++id)
        ids.push_back(id);
    return ids;
}

class JournalEntryListPageTest : public testing::ScriptedGeneralApi
{
protected:
    JournalEntryListPageTest() { QGuiApplication::setLayoutDirection(Qt::RightToLeft); }

    ~JournalEntryListPageTest() override
    {
        window.reset();
        processEvents(5);
        stopAnswering();
    }

    TestResponse route(const TestRequest& request) override
    {
        const int page = pageOf(request);
        if (request.method != "GET" || request.path != "/api/journal-entries" || page < 1 ||
            page > 2)
            return TestResponse(404);
        Json entries = Json::array();
        for (qint64 id : idsOnPage(page))
            entries.push_back(entryJson(id));
        return TestResponse(
            200,
            Json{{"data", entries}, {"meta", {{"current_page", page}, {"last_page", 2}}}}.dump());
    }

    void open(int width = 900)
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        page = new JournalEntryListPage(*container, window.get());
        layout->addWidget(page);
        window->resize(width, 600);
        window->show();
        list = page->findChild<PagedListView*>(JournalEntryListPage::kListKey);
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(driveUntil([&] { return list->model()->rowCount() == kPageSize; }));
    }

    // The ids of the rows, top to bottom.
    std::vector<qint64> rowIds() const
    {
        const auto* rows = static_cast<const PagedRowsModel<JournalEntry>*>(list->model());
        std::vector<qint64> ids;
        for (int row = 0; row < rows->rowCount(); ++row)
            ids.push_back(rows->item(row).id);
        return ids;
    }

    QPushButton* visibleShowMore() const
    {
        for (auto* button : page->findChildren<QPushButton*>(JournalEntryListPage::kLoadMoreKey))
            if (button->isVisible())
                return button;
        return nullptr;
    }

    std::unique_ptr<QWidget> window;
    JournalEntryListPage* page = nullptr;
    PagedListView* list = nullptr;
};

TEST_F(JournalEntryListPageTest, TheSecondPageFollowsTheFirstRowForRow)
{
    open();
    // Scrolled to the end, the footer offers the next page.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    processEvents(5);
    QPushButton* more = nullptr;
    ASSERT_TRUE(driveUntil([&] { return (more = visibleShowMore()) != nullptr; }));
    QTest::mouseClick(more, Qt::LeftButton);

    awaitSeen("GET /api/journal-entries page=2", 1);
    std::vector<qint64> expected = idsOnPage(1);
    for (qint64 id : idsOnPage(2))
        expected.push_back(id);
    // The last page is in once the list says there is no more.
    ASSERT_TRUE(driveUntil([&] {
        const JournalListState state = container->read(journalListControllerProvider);
        const auto* loaded = std::get_if<JournalListLoaded>(&state);
        return loaded && !loaded->hasMore;
    }));
    processEvents(5);
    EXPECT_EQ(rowIds(), expected);
    const QModelIndex last = list->indexOfKey(JournalEntryListPage::entryKey(2 * kPageSize - 1));
    ASSERT_TRUE(last.isValid());
    EXPECT_EQ(last.row(), 2 * kPageSize - 1);
    processEvents(5);
    EXPECT_EQ(visibleShowMore(), nullptr) << "the last page offers no more";
    EXPECT_EQ(seen("GET /api/journal-entries page=3"), 0);
}

// Dense rows under a header from the expanded width up, cards below it.
TEST_F(JournalEntryListPageTest, ExpandedWindowsShowTableRowsUnderTheirTitles)
{
    const struct
    {
        int width;
        bool table;
    } cases[] = {{500, false}, {1280, true}, {1920, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        open(c.width);
        processEvents();
        EXPECT_EQ(list->showsTable(), c.table);
        EXPECT_EQ(list->header() && list->header()->isVisible(), c.table);
        const int height = list->visualRect(list->model()->index(0, 0)).height();
        if (c.table) {
            EXPECT_EQ(list->header()->titles(),
                      (QStringList{QStringLiteral("شرح سند"), QStringLiteral("تاریخ"),
                                   QStringLiteral("شماره"), QStringLiteral("نوع"),
                                   QStringLiteral("مبلغ")}));
            EXPECT_LE(height, 56) << "a dense row";
            // Wider than a card's column: the rows take the room the window gives.
            EXPECT_GT(list->width(), 1000);
        } else {
            EXPECT_GE(height, 64) << "a card";
        }
        window.reset();
        processEvents(5);
    }
}

} // namespace
} // namespace orvane
