// Reading one product list page of 5,000 products, as the list and the pickers receive it: the
// answer's bytes parsed as JSON and read into a ProductPage. Prints the median of several runs
// for the whole read and for the record reading alone, in milliseconds:
// "products=5000 runs=<n> parse_and_read_ms=<x> read_ms=<y>". Usage: [runs (default 9)].

#include "catalog/models/product.h"
#include "platform/http/json_parse.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kBenchProductCount = 5000;

// Every field present, in the shapes the server uses: quantities as numbers or numeric texts,
// optional values sometimes null, a few barcodes each.
std::string productPageText()
{
    orvane::Json data = orvane::Json::array();
    for (int i = 1; i <= kBenchProductCount; ++i) {
        orvane::Json product{
            {"id", i},
            {"type", i % 7 == 0 ? "service" : "goods"},
            {"code", "P-" + std::to_string(i)},
            {"name", "محصول شماره " + std::to_string(i)},
            {"category_id", i % 5 == 0 ? orvane::Json(nullptr) : orvane::Json(i % 300)},
            {"unit", "عدد"},
            {"sale_price", 1'000'000 + i * 10},
            {"purchase_price", i % 3 == 0 ? orvane::Json(nullptr) : orvane::Json(900'000 + i)},
            {"is_tax_exempt", i % 2 == 0},
            {"mudian_item_id", nullptr},
            {"is_active", i % 11 != 0},
            {"description", i % 4 == 0 ? orvane::Json("توضیح کالا") : orvane::Json(nullptr)},
            {"track_stock", i % 7 != 0},
            {"stock_quantity",
             i % 2 == 0 ? orvane::Json(std::to_string(i % 90) + ".5") : orvane::Json(i % 90)},
            {"min_stock", "5.000"},
            {"avg_cost", 950'000},
            {"stock_value", 950'000LL * (i % 90)},
            {"is_low_stock", i % 13 == 0},
            {"barcodes", {"626" + std::to_string(1'000'000 + i), "A" + std::to_string(i)}},
        };
        data.push_back(std::move(product));
    }
    orvane::Json page{{"data", std::move(data)},
                      {"meta", {{"current_page", 1}, {"last_page", 4}, {"per_page", 5000}}}};
    return page.dump();
}

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const std::string text = productPageText();
    const orvane::Json parsed = orvane::parseJsonOrDiscarded(text);

    std::vector<double> whole;
    std::vector<double> readOnly;
    for (int run = 0; run < runs; ++run) {
        auto start = std::chrono::steady_clock::now();
        const orvane::ProductPage page =
            orvane::ProductPage::fromJson(orvane::parseJsonOrDiscarded(text));
        whole.push_back(millisecondsSince(start));
        if (page.data.size() != std::size_t(kBenchProductCount) || !page.hasMore)
            return 1;

        start = std::chrono::steady_clock::now();
        const orvane::ProductPage again = orvane::ProductPage::fromJson(parsed);
        readOnly.push_back(millisecondsSince(start));
        if (!(again == page))
            return 1;
    }
    std::printf("products=%d runs=%d parse_and_read_ms=%.2f read_ms=%.2f\n", kBenchProductCount,
                runs, median(whole), median(readOnly));
    return 0;
}
