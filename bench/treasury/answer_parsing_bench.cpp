// Reading the two largest answers of the parties and treasury areas: a 2,000-row party statement
// page and a 1,000-cheque page, from the answer's text to the page the controllers hold (the JSON
// parse included, as the client does it per answer). Prints "<page> median_ms=<n> p90_ms=<n>"
// for each.

#include "parties/models/party_statement.h"
#include "read_timing.h"
#include "treasury/cheque_repository.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace orvane;

// Row i depends on i alone, so each run parses the same text. Even rows are invoices with a debit;
// odd rows are treasury transactions with a credit, their own transaction id and can_erase true.
// Row 3, for instance, has debit 0, credit 990003 and balance 5000039, and its source_id is the
// string "3", because every third row gives that id as text instead of a number.
std::string statementAnswer(int rows)
{
    Json list = Json::array();
    for (int i = 0; i < rows; ++i) {
        // The day runs from 10 to 27, so it always has two digits and exists in the month.
        Json row = {{"date", "2025-03-" + std::to_string(10 + i % 18) + "T10:15:00"},
                    {"entry_number", 1000 + i},
                    {"description", "فاکتور فروش شماره " + std::to_string(1000 + i)},
                    {"debit", i % 2 == 0 ? 1250000.0 + i : 0},
                    {"credit", i % 2 == 1 ? 990000 + i : 0},
                    {"running_balance", 5000000 + i * 13},
                    {"source_type", i % 2 == 0 ? "invoice" : "treasury_transaction"},
                    {"source_id", i % 3 == 0 ? Json(std::to_string(i)) : Json(i)},
                    {"treasury_transaction_id", i % 2 == 1 ? Json(i) : Json(nullptr)},
                    {"can_erase", i % 2 == 1},
                    {"erase_blocked_reason", nullptr}};
        list.push_back(std::move(row));
    }
    return Json{
        {"data", {{"opening_balance", 125000}, {"closing_balance", 990000}, {"rows", list}}},
        {"meta", {{"current_page", 1}, {"last_page", 3}}}}
        .dump();
}

// The amounts agree within each cheque: the 2000000 applied to its invoice and the unapplied
// 3000000 + i add up to the amount 5000000 + i. Parties repeat every 40 cheques, so cheques at
// index 0 and 40 carry the same party 100, written out in full both times.
std::string chequeAnswer(int cheques)
{
    Json list = Json::array();
    for (int i = 0; i < cheques; ++i) {
        Json cheque = {{"id", i + 1},
                       {"direction", i % 3 == 0 ? "payable" : "receivable"},
                       {"cheque_number", std::to_string(778800 + i)},
                       {"bank_name", "ملت"},
                       {"sayad_id", std::to_string(1234567890120000LL + i)},
                       {"due_date", "2025-04-" + std::to_string(10 + i % 18)},
                       {"status", i % 5 == 0 ? "deposited" : "in_hand"},
                       {"amount", 5000000 + i},
                       {"party_id", 100 + i % 40},
                       {"party",
                        {{"id", 100 + i % 40},
                         {"type", "customer"},
                         {"name", "مشتری شماره " + std::to_string(i % 40)},
                         {"phone", "09120000000"},
                         {"is_active", true},
                         {"outstanding_balance", 250000}}},
                       {"photo_url", nullptr},
                       {"invoice_applications",
                        {{{"payment_id", i * 2},
                          {"invoice_id", 500 + i},
                          {"invoice_number", "1001"},
                          {"amount", 2000000}}}},
                       {"unapplied_amount", 3000000 + i}};
        list.push_back(std::move(cheque));
    }
    return Json{{"data", list}, {"meta", {{"current_page", 1}, {"last_page", 4}}}}.dump();
}

} // namespace

int main(int argc, char** argv)
{
    // Text that is not a number reads as 0 and is raised to 1, since measure picks its figures
    // from the sorted times and needs at least one.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    // Both texts are built before the first measurement, so making them is in none of the times.
    const std::string statement = statementAnswer(2000);
    const std::string cheques = chequeAnswer(1000);
    std::size_t sink = 0;

    // Each round parses the text anew, and the parsed tree and the page are freed before the
    // lambda returns, so freeing them is timed too. With 50 rounds the median is the 25th smallest
    // time and the 90th percentile the 45th.
    const auto [statementMedian, statementP90] = bench::measure(
        rounds, [&] { return PartyStatementPage::fromAnswer(Json::parse(statement)).rows.size(); },
        sink);
    const auto [chequeMedian, chequeP90] = bench::measure(
        rounds, [&] { return ChequePage::fromAnswer(Json::parse(cheques)).data.size(); }, sink);

    // How much of it is the JSON text itself.
    const auto [statementParse, statementParseP90] = bench::measure(
        rounds, [&] { return Json::parse(statement).size(); }, sink);
    const auto [chequeParse, chequeParseP90] = bench::measure(
        rounds, [&] { return Json::parse(cheques).size(); }, sink);

    // json_only_ms is a median as well; the gap between it and median_ms is roughly what building
    // the page from the parsed tree costs.
    std::printf("statement_2000_rows median_ms=%.2f p90_ms=%.2f json_only_ms=%.2f bytes=%zu\n",
                statementMedian, statementP90, statementParse, statement.size());
    std::printf("cheques_1000 median_ms=%.2f p90_ms=%.2f json_only_ms=%.2f bytes=%zu\n",
                chequeMedian, chequeP90, chequeParse, cheques.size());
    std::printf("rounds=%d (check %zu)\n", rounds, sink % 1000);
    // The starting target of both.
    return statementMedian < 20 && chequeMedian < 20 ? 0 : 1;
}
