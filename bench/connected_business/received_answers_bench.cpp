// Reading the largest answers of the customer's accounts and the buyer's inbox: a 2,000-row
// portal account, a 500-line received invoice and a pending list of 200 invoices of 20 lines,
// from the answer's text to the values the screens hold (the JSON parse included, as the client
// does it per answer). Prints "<answer> median_ms=<n> p90_ms=<n>" for each.

#include "api/answer_data.h"
#include "connected_business/connected_business_models.h"
#include "portal/portal_models.h"
#include "read_timing.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace orvane;

// Builds the account answer as text. Rows vary by index so the reader meets each shape a field can
// take: row 0 has number "R-0", a null description and a credit of 990000, while row 1 has the
// number 1001, a text description and a debit of 1250001.0.
std::string accountAnswer(int rows)
{
    Json list = Json::array();
    // The day runs from 10 to 27, so the date keeps two digits and stays valid for any row count.
    for (int i = 0; i < rows; ++i)
        list.push_back(
            Json{{"date", "2025-03-" + std::to_string(10 + i % 18)},
                 {"number", i % 2 ? Json(1000 + i) : Json("R-" + std::to_string(i))},
                 {"description", i % 3 ? Json("فاکتور فروش " + std::to_string(i)) : Json(nullptr)},
                 {"debit", i % 2 ? 1250000.0 + i : 0},
                 {"credit", i % 2 ? 0 : 990000 + i},
                 {"balance", 5000000 + i * 13}});
    // The open invoices stay at 50 whatever rows is, so only the statement grows with the
    // argument.
    Json open = Json::array();
    for (int i = 0; i < 50; ++i)
        open.push_back(Json{{"number", 2000 + i},
                            {"type", "sales"},
                            {"date", "2025-02-01"},
                            {"due_date", "2025-03-01"},
                            {"outstanding", 750000 + i},
                            {"days_overdue", i}});
    return Json{{"data",
                 {{"id", "pa-1"},
                  {"shop", {{"name", "کافه نارنج"}, {"phone", "02188776655"}}},
                  {"party", {{"name", "مریم"}}},
                  {"unit", "toman"},
                  {"balance", {{"net", 4650000}, {"direction", "party_owes"}}},
                  {"period", {{"days", 0}}},
                  {"statement", {{"rows", list}, {"truncated", false}}},
                  {"open_invoices", open},
                  {"confirmation", nullptr}}}}
        .dump();
}

// Returns the bare invoice object without a "data" wrapper, because it serves both as a single
// answer and as an element of the list. The index tells invoices apart by id, seller number and
// total; their lines are the same.
Json receivedInvoice(int index, int lines)
{
    Json items = Json::array();
    // Quantities alternate between the number 12 and the text "2.5", and every third line, from
    // the first, has a null suggested product, so both forms of each are read.
    for (int i = 0; i < lines; ++i)
        items.push_back(Json{{"index", i + 1},
                             {"description", "کالای شماره " + std::to_string(i)},
                             {"quantity", i % 2 ? Json("2.5") : Json(12)},
                             {"unit", "عدد"},
                             {"unit_price", 380000 + i},
                             {"discount", 0},
                             {"line_total", 4560000 + i},
                             {"suggested_product_id", i % 3 ? Json(100 + i) : Json(nullptr)}});
    return Json{{"id", "rinv-" + std::to_string(index)},
                {"status", "pending"},
                {"seller_name", "پخش سراسری البرز"},
                {"seller_number", "S-" + std::to_string(index)},
                {"date", "2025-05-04"},
                {"due_date", "2025-06-04"},
                {"total", 125000000 + index},
                {"line_count", lines},
                {"imported_invoice_id", nullptr},
                {"lines", items}};
}

// The pending count in meta equals the length of the data array.
std::string listAnswer(int invoices, int lines)
{
    Json list = Json::array();
    for (int i = 0; i < invoices; ++i)
        list.push_back(receivedInvoice(i, lines));
    return Json{{"data", list}, {"meta", {{"pending_count", invoices}}}}.dump();
}

} // namespace

int main(int argc, char** argv)
{
    // An argument that is zero, negative or not a number gives one round, so there is at least one
    // to take a median from.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    // The three texts are made once, before any measuring, which keeps building and dumping them
    // out of the times.
    const std::string account = accountAnswer(2000);
    const std::string invoice = Json{{"data", receivedInvoice(1, 500)}}.dump();
    const std::string list = listAnswer(200, 20);
    std::size_t sink = 0;

    const auto [accountMedian, accountP90] = bench::measure(
        rounds,
        [&] {
            // The parsed JSON and the detail are temporaries destroyed before the lambda returns,
            // so each call also covers freeing them.
            return PortalAccountDetail::fromJson(
                       json_read::answerData(Json::parse(account), "portal account answer"))
                .statementRows.size();
        },
        sink);
    const auto [invoiceMedian, invoiceP90] = bench::measure(
        rounds,
        [&] {
            return ReceivedInvoice::fromJson(
                       json_read::answerData(Json::parse(invoice), "received invoice answer"))
                .lines.size();
        },
        sink);
    // The whole answer goes to fromAnswer, without answerData, as meta lies beside data.
    const auto [listMedian, listP90] = bench::measure(
        rounds, [&] { return ReceivedInvoiceList::fromAnswer(Json::parse(list)).invoices.size(); },
        sink);

    // Sizes are UTF-8 bytes, so Persian letters count as two each.
    std::printf("portal_account_2000_rows median_ms=%.2f p90_ms=%.2f bytes=%zu\n", accountMedian,
                accountP90, account.size());
    std::printf("received_invoice_500_lines median_ms=%.2f p90_ms=%.2f bytes=%zu\n", invoiceMedian,
                invoiceP90, invoice.size());
    std::printf("received_list_200x20 median_ms=%.2f p90_ms=%.2f bytes=%zu\n", listMedian, listP90,
                list.size());
    // The exit code looks at medians alone and compares strictly: medians of 12, 20 and 30 give 1,
    // because 20 is not under 20. The figures are printed first, so they appear in either case.
    std::printf("rounds=%d (check %zu)\n", rounds, sink % 1000);
    // The starting target of all three.
    return accountMedian < 20 && invoiceMedian < 20 && listMedian < 40 ? 0 : 1;
}
