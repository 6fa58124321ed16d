/*
 * Drives the pickers for an original invoice and for a side-cost service against a scripted
 * server, and checks what they list, request and hand back. A test queues its answers with
 * script() before it builds a picker, then shows it and runs the event loop with driveUntil until
 * the load has ended. A further processEvents lets the widgets catch up before rows and labels are
 * read. Answers for the same method and path are used in the order they were scripted, which the
 * failure and retry tests depend on. The last test goes through the modal sheets instead, whose
 * coroutines return the pick or an empty optional.
 */
#include "features/invoicing/purchase_pickers.h"
#include "invoicing/invoice_form_test_support.h"
#include "platform/ui/detached.h"
#include "support/list_rows.h"
#include "widgets/empty_state_view.h"
#include "widgets/error_state_view.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <optional>
#include <vector>

namespace orvane::testing {
namespace {

// The number and the total follow from the id, so rows can be told apart: id 2 gives number "1002"
// and total 1092. The other amounts are the same in each row.
Json pickerInvoiceJson(qint64 id, const char* type, const char* status)
{
    return Json{{"id", id},          {"type", type},         {"number", std::to_string(1000 + id)},
                {"party_id", 7},     {"date", "2025-03-21"}, {"status", status},
                {"currency", "IRR"}, {"subtotal", 1000},     {"discount_total", 0},
                {"tax_total", 90},   {"total", 1090 + id}};
}

// With `more` set the answer claims three pages while holding the first, so a picker that followed
// the pages would send further requests and fail the request counts below.
std::string pageAnswer(const Json& rows, bool more)
{
    return Json{{"data", rows}, {"meta", {{"current_page", 1}, {"last_page", more ? 3 : 1}}}}
        .dump();
}

// Only the id and name vary. The zero price matches what the picker itself posts when it creates
// the freight service.
Json serviceJson(qint64 id, const std::string& name)
{
    return Json{{"id", id},          {"type", "service"},        {"name", name},
                {"unit", "عدد"},     {"sale_price", 0},          {"is_tax_exempt", false},
                {"is_active", true}, {"barcodes", Json::array()}};
}

class PurchasePickersTest : public InvoiceFormFixture
{
protected:
    // Those after the first `from` requests.
    std::vector<TestRequest> requestsTo(const std::string& method, const std::string& path,
                                        std::size_t from = 0) const
    {
        std::vector<TestRequest> found;
        const std::vector<TestRequest> all = server.requests();
        // `from` counts requests of every method and path, not just the matching ones, so callers
        // pass the size of the whole log taken earlier. A value past the end yields an empty list.
        for (std::size_t i = from; i < all.size(); ++i)
            if (all[i].method == method && all[i].path == path)
                found.push_back(all[i]);
        return found;
    }

    // The keys of the rows the picker lists, in order.
    static QStringList rowKeys(QWidget* picker, const QString& prefix)
    {
        QStringList keys;
        for (PagedListView* list : picker->findChildren<PagedListView*>()) {
            // Visibility is judged relative to the picker, so a list hidden behind an empty or
            // error view adds no keys even if its model still has rows.
            if (!list->isVisibleTo(picker) || !list->model())
                continue;
            for (int row = 0; row < list->model()->rowCount(); ++row)
                if (const QString key =
                        list->model()->index(row, 0).data(PagedListView::kKeyRole).toString();
                    key.startsWith(prefix))
                    keys << key;
        }
        return keys;
    }
    // A label that is missing, hidden or blank gives an empty string. An expected empty text
    // therefore means that the user sees no such message.
    static QString shownText(QWidget* picker, const QString& key)
    {
        auto* label = picker->findChild<QLabel*>(key);
        return label && label->isVisibleTo(picker) ? label->text() : QString();
    }
};

// The server's page holds every status, and the picker itself has to drop drafts and cancelled
// invoices. In the first case ids 1 to 5 are draft, issued, cancelled, partially paid and paid, so
// 2, 4 and 5 remain.
TEST_F(PurchasePickersTest, TheOriginalPickerOffersTheIssuedInvoicesOfTheFirstPageOnly)
{
    const struct
    {
        const char* name;
        InvoiceType type;
        const char* wire;
        std::vector<const char*> statuses; // ids 1.. in this order
        bool more;
        QStringList offered;
        QString title;
        QString empty;
    } cases[] = {
        {"a purchase supplier with more pages",
         InvoiceType::purchase,
         "purchase",
         {"draft", "issued", "cancelled", "partially_paid", "paid"},
         true,
         {"original-invoice-2", "original-invoice-4", "original-invoice-5"},
         QStringLiteral("انتخاب فاکتور خرید"),
         {}},
        {"a customer of drafts and cancelled sales",
         InvoiceType::sales,
         "sales",
         {"draft", "cancelled"},
         false,
         {},
         QStringLiteral("انتخاب فاکتور فروش"),
         QStringLiteral(
             "فاکتور فروش صادرشده‌ای برای این مشتری نیست.")},
        {"a supplier without invoices",
         InvoiceType::purchase,
         "purchase",
         {},
         false,
         {},
         QStringLiteral("انتخاب فاکتور خرید"),
         QStringLiteral(
             "فاکتور خرید صادرشده‌ای از این تأمین‌کننده "
             "نیست.")},
    };
    for (const auto& c : cases) {
        // All cases share one server and its request log, so the log's size is noted here and only
        // the requests after it are counted for this case.
        const std::size_t before = server.requests().size();
        Json rows = Json::array();
        for (std::size_t i = 0; i < c.statuses.size(); ++i)
            rows.push_back(pickerInvoiceJson(qint64(i + 1), c.wire, c.statuses[i]));
        script("GET /api/invoices", TestResponse(200, pageAnswer(rows, c.more)));
        // The picker's callback writes here by reference, so this is declared before the picker
        // and outlives it.
        std::optional<Invoice> picked;
        OriginalInvoicePicker picker(*container, c.type, 7,
                                     [&](Invoice invoice) { picked = std::move(invoice); });
        picker.show();
        // The answer can arrive only once the event loop runs, so right after show() there must be
        // no list yet.
        EXPECT_FALSE(picker.invoices().has_value()) << c.name << ": loading first";
        ASSERT_TRUE(driveUntil([&] { return picker.invoices().has_value(); })) << c.name;
        processEvents();
        EXPECT_EQ(shownText(&picker, QStringLiteral("picker-title")), c.title) << c.name;
        EXPECT_EQ(rowKeys(&picker, QStringLiteral("original-invoice-")), c.offered) << c.name;
        EXPECT_EQ(shownText(&picker, EmptyStateView::kMessageObjectName), c.empty) << c.name;

        const std::vector<TestRequest> asked = requestsTo("GET", "/api/invoices", before);
        // The first case claims three pages, and still a single request may have been sent.
        ASSERT_EQ(asked.size(), 1u) << c.name << ": the first page only";
        EXPECT_EQ(asked.front().rawQuery, std::string("type=") + c.wire + "&party_id=7&page=1")
            << c.name;

        // The cases that offer nothing have no row to click. In the remaining one the last row
        // offered is id 5, whose status is paid.
        if (!c.offered.isEmpty()) {
            ASSERT_TRUE(clickShownRow(c.offered.back(), &picker)) << c.name;
            ASSERT_TRUE(picked.has_value()) << c.name;
            EXPECT_EQ(QStringLiteral("original-invoice-%1").arg(picked->id), c.offered.back());
            EXPECT_EQ(picked->status, InvoiceStatus::paid);
        }
    }
}

// The rows are painted, however many invoices the page holds, and the keyboard picks from them
// at once: the picker opens with its first row current.
TEST_F(PurchasePickersTest, TheOriginalsArePaintedRowsPickedByTheKeyboard)
{
    // Builds a shown and loaded picker over the given number of issued invoices, with ids from 1.
    // The callback keeps a reference to `picked`, so the caller's variable must outlive the
    // returned picker.
    const auto pickerOf = [&](int invoices, std::optional<Invoice>& picked) {
        Json rows = Json::array();
        for (qint64 id = 1; id <= invoices; ++id)
            rows.push_back(pickerInvoiceJson(id, "sales", "issued"));
        script("GET /api/invoices", TestResponse(200, pageAnswer(rows, false)));
        auto picker = std::make_unique<OriginalInvoicePicker>(
            *container, InvoiceType::sales, 7,
            [&](Invoice invoice) { picked = std::move(invoice); });
        // Both pickers get the same size, so the row count is the one difference between the
        // widget trees compared below.
        picker->resize(480, 600);
        picker->show();
        driveUntil([&] { return picker->invoices().has_value(); });
        processEvents();
        return picker;
    };
    std::optional<Invoice> picked;
    // This picker is a temporary that is destroyed at the end of the statement, leaving only its
    // widget count as the baseline for one row.
    const qsizetype few = pickerOf(1, picked)->findChildren<QWidget*>().size();
    auto picker = pickerOf(20, picked);
    EXPECT_EQ(rowKeys(picker.get(), QStringLiteral("original-invoice-")).size(), 20);
    // Twenty rows need exactly as many widgets as one row. A widget made per row would raise this
    // number.
    EXPECT_EQ(picker->findChildren<QWidget*>().size(), few);

    PagedListView* rows = picker->rows();
    picker->activateWindow();
    rows->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(rows->currentIndex().data(PagedListView::kKeyRole), OriginalInvoicePicker::rowKey(1));
    // Down moves from invoice 1 to invoice 2 and Return picks the current row, hence id 2 below.
    QTest::keyClick(rows, Qt::Key_Down);
    QTest::keyClick(rows, Qt::Key_Return);
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(picked->id, 2);
}

TEST_F(PurchasePickersTest, AFailedLoadOffersARetry)
{
    // The first load takes the 500 and the retry takes the 200, so the order of these two calls
    // matters.
    script("GET /api/invoices", TestResponse(500, R"({"message":"سرور در دسترس نیست."})"));
    script("GET /api/invoices",
           TestResponse(200,
                        pageAnswer(Json::array({pickerInvoiceJson(9, "sales", "issued")}), false)));
    OriginalInvoicePicker picker(*container, InvoiceType::sales, 7, [](Invoice) {});
    picker.show();
    ASSERT_TRUE(driveUntil([&] { return picker.error().has_value(); }));
    processEvents();
    auto* view = picker.findChild<ErrorStateView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->message().isEmpty());
    EXPECT_TRUE(rowKeys(&picker, QStringLiteral("original-invoice-")).isEmpty());

    QTest::mouseClick(view->findChild<QAbstractButton*>(ErrorStateView::kRetryObjectName),
                      Qt::LeftButton);
    // Pressing retry clears the error at once, before the second answer has arrived.
    EXPECT_FALSE(picker.error().has_value());
    ASSERT_TRUE(driveUntil([&] { return picker.invoices().has_value(); }));
    processEvents();
    EXPECT_EQ(rowKeys(&picker, QStringLiteral("original-invoice-")),
              QStringList{QStringLiteral("original-invoice-9")});
    // One request failed and one came from the button. A third would mean that the picker also
    // retries by itself.
    EXPECT_EQ(requestsTo("GET", "/api/invoices").size(), 2u);
}

TEST_F(PurchasePickersTest, TheSideCostPickerListsActiveServicesOfTheFirstPage)
{
    // The answer claims more pages, so the single request asserted below shows that the picker
    // stops at the first.
    script("GET /api/products",
           TestResponse(200, pageAnswer(Json::array({serviceJson(31, "باربری"),
                                                     serviceJson(32, "بیمه حمل")}),
                                        true)));
    std::optional<Product> picked;
    SideCostPicker picker(*container, [&](Product service) { picked = std::move(service); });
    picker.show();
    ASSERT_TRUE(driveUntil([&] { return picker.services().has_value(); }));
    processEvents();
    EXPECT_EQ(rowKeys(&picker, QStringLiteral("side-cost-service-")),
              (QStringList{QStringLiteral("side-cost-service-31"),
                           QStringLiteral("side-cost-service-32")}));
    const std::vector<TestRequest> asked = requestsTo("GET", "/api/products");
    ASSERT_EQ(asked.size(), 1u);
    // The restriction to active services is part of the query, so it is the server that filters
    // and not the picker.
    EXPECT_EQ(asked.front().rawQuery, "type=service&is_active=true&page=1");

    ASSERT_TRUE(clickShownRow(SideCostPicker::rowKey(32), &picker));
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(picked->id, 32);
    EXPECT_EQ(picked->name, QStringLiteral("بیمه حمل"));
    // Picking a service that already exists must not create another one.
    EXPECT_TRUE(requestsTo("POST", "/api/products").empty());
}

TEST_F(PurchasePickersTest, WithoutServicesTheFreightServiceIsMadeAndPickedInOnePress)
{
    script("GET /api/products", TestResponse(200, pageAnswer(Json::array(), false)));
    // The first press fails; after the retry the second makes the service.
    script("POST /api/products",
           TestResponse(422, R"({"message":"نام خدمت تکراری است.","errors":{}})"));
    script("GET /api/products", TestResponse(200, pageAnswer(Json::array(), false)));
    script("POST /api/products",
           TestResponse(201, Json{{"data", serviceJson(40, "کرایه حمل")}}.dump()));
    // A vector rather than an optional, so that a callback run twice for one creation would show
    // up in the size check.
    std::vector<Product> picked;
    SideCostPicker picker(*container, [&](Product service) { picked.push_back(service); });
    picker.show();
    ASSERT_TRUE(driveUntil([&] { return picker.services().has_value(); }));
    processEvents();
    EXPECT_EQ(shownText(&picker, QStringLiteral("side-cost-empty")), SideCostPicker::kEmptyText);
    auto* freight = picker.findChild<QPushButton*>(SideCostPicker::kCreateFreightKey);
    ASSERT_NE(freight, nullptr);
    EXPECT_EQ(freight->text(), QStringLiteral("افزودن «کرایه حمل»"));

    QTest::mouseClick(freight, Qt::LeftButton);
    // The creating state is set within the click itself, before any answer, which is what closes
    // the gap for a second press.
    EXPECT_TRUE(picker.isCreating());
    EXPECT_FALSE(freight->isEnabled()) << "one service per press";
    // The button is disabled now, so this press does nothing. The count of POST requests at the
    // end confirms it.
    QTest::mouseClick(freight, Qt::LeftButton);
    ASSERT_TRUE(driveUntil([&] { return !picker.isCreating(); }));
    processEvents();
    // A refused creation picks nothing, keeps the server's message as the error and enables the
    // button again.
    EXPECT_TRUE(picked.empty());
    EXPECT_EQ(picker.error(), QStringLiteral("نام خدمت تکراری است."));
    auto* view = picker.findChild<ErrorStateView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(freight->isEnabled());
    // Retry loads the list of services again and does not repeat the POST: it uses the second
    // scripted GET, and the service is made only by the next press.
    QTest::mouseClick(view->findChild<QAbstractButton*>(ErrorStateView::kRetryObjectName),
                      Qt::LeftButton);
    ASSERT_TRUE(driveUntil([&] { return picker.services().has_value() && !picker.error(); }));

    QTest::mouseClick(freight, Qt::LeftButton);
    ASSERT_TRUE(driveUntil([&] { return !picked.empty(); }));
    EXPECT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked.front().id, 40);
    EXPECT_EQ(picked.front().type, ProductType::service);

    const std::vector<TestRequest> made = requestsTo("POST", "/api/products");
    // Three presses on the freight button give two requests: the refused one and the successful
    // one. The press on the disabled button sent none.
    ASSERT_EQ(made.size(), 2u);
    for (const TestRequest& request : made) {
        const Json body = bodyOf(request);
        EXPECT_EQ(body.value("type", ""), "service");
        EXPECT_EQ(body.value("name", ""), "کرایه حمل");
        // The fallbacks here differ from the expected values, so a field left out of the body
        // fails the check instead of passing by default.
        EXPECT_EQ(body.value("sale_price", -1), 0);
        EXPECT_EQ(body.value("is_tax_exempt", true), false);
    }
}

// The outer optional tells whether the sheet has answered, the inner one whether something was
// picked. A dismissed sheet thus gives a set outer value holding an empty inner one. The task and
// the shared pointer are taken by value so that they live in the coroutine frame while it is
// suspended.
QCoro::Task<> awaitInto(QCoro::Task<std::optional<Product>> task,
                        std::shared_ptr<std::optional<std::optional<Product>>> answer)
{
    answer->emplace(co_await std::move(task));
}

QCoro::Task<> awaitInto(QCoro::Task<std::optional<Invoice>> task,
                        std::shared_ptr<std::optional<std::optional<Invoice>>> answer)
{
    answer->emplace(co_await std::move(task));
}

TEST_F(PurchasePickersTest, TheSheetsAnswerWhatIsPickedAndNothingWhenDismissed)
{
    QWidget window;
    window.resize(800, 700);
    window.show();
    // Looks among the application's top-level widgets for the visible barrier of a modal sheet,
    // and gives null while none is open. It is called afresh each time because every sheet brings
    // its own barrier.
    const auto openSheet = [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->objectName() == QStringLiteral("modal-barrier"))
                return top;
        return static_cast<QWidget*>(nullptr);
    };
    // The side-cost sheet is opened twice and loads its list each time, so two equal answers are
    // queued.
    script("GET /api/products",
           TestResponse(200, pageAnswer(Json::array({serviceJson(31, "باربری")}), false)));
    script("GET /api/products",
           TestResponse(200, pageAnswer(Json::array({serviceJson(31, "باربری")}), false)));
    script("GET /api/invoices", TestResponse(200, pageAnswer(Json::array(), false)));

    auto dismissed = std::make_shared<std::optional<std::optional<Product>>>();
    // The coroutine runs on its own while the test keeps turning the event loop. Awaiting the
    // sheet here would leave nobody to press the key.
    runDetached(awaitInto(showSideCostPicker(&window, *container), dismissed));
    ASSERT_TRUE(driveUntil([&] { return openSheet() != nullptr; }));
    QTest::keyClick(openSheet(), Qt::Key_Escape);
    ASSERT_TRUE(driveUntil([&] { return dismissed->has_value(); }));
    EXPECT_FALSE(dismissed->value().has_value());

    auto chosen = std::make_shared<std::optional<std::optional<Product>>>();
    runDetached(awaitInto(showSideCostPicker(&window, *container), chosen));
    // The sheet can be up before its services have loaded, so the wait is for the row and not just
    // for the barrier.
    ASSERT_TRUE(driveUntil([&] {
        QWidget* sheet = openSheet();
        return sheet && shownRow(SideCostPicker::rowKey(31), sheet);
    }));
    ASSERT_TRUE(clickShownRow(SideCostPicker::rowKey(31), openSheet()));
    ASSERT_TRUE(driveUntil([&] { return chosen->has_value(); }));
    // The outer value says only that the sheet closed. This checks that it closed with a service.
    ASSERT_TRUE(chosen->value().has_value());
    EXPECT_EQ(chosen->value()->id, 31);

    auto original = std::make_shared<std::optional<std::optional<Invoice>>>();
    runDetached(
        awaitInto(showOriginalInvoicePicker(&window, *container, InvoiceType::sales, 7), original));
    ASSERT_TRUE(driveUntil([&] { return openSheet() != nullptr; }));
    QTest::keyClick(openSheet(), Qt::Key_Escape);
    ASSERT_TRUE(driveUntil([&] { return original->has_value(); }));
    EXPECT_FALSE(original->value().has_value());
}

} // namespace
} // namespace orvane::testing
