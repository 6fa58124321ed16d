// Building the category tree of a business with 10,000 categories and the two walks every
// drawing of a category screen makes: the rows in tree order and the product totals. Three
// levels as the server allows them (100 top-level categories, 9 children each, 10 grandchildren
// under each child), listed children first so the tree cannot rely on the list's order. Prints
// the medians in milliseconds: "categories=10000 runs=<n> build_ms=<a> flatten_ms=<b>
// totals_ms=<c>". Usage: [runs (default 9)].

#include "catalog/category_tree.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kBenchRoots = 100;
constexpr int kBenchChildrenPerRoot = 9;
constexpr int kBenchGrandchildrenPerChild = 10;

std::vector<orvane::ProductCategory> benchCategories()
{
    std::vector<orvane::ProductCategory> list;
    qint64 next = 1;
    std::vector<qint64> roots, children;
    for (int r = 0; r < kBenchRoots; ++r)
        roots.push_back(next++);
    for (const qint64 root : roots) {
        for (int c = 0; c < kBenchChildrenPerRoot; ++c) {
            const qint64 child = next++;
            children.push_back(child);
            list.push_back({child, QStringLiteral("زیردسته %1").arg(child), root, child % 4});
        }
    }
    for (const qint64 child : children) {
        for (int g = 0; g < kBenchGrandchildrenPerChild; ++g) {
            const qint64 id = next++;
            list.push_back({id, QStringLiteral("دسته %1").arg(id), child, id % 7});
        }
    }
    for (const qint64 root : roots)
        list.push_back({root, QStringLiteral("گروه %1").arg(root), std::nullopt, 0});
    return list;
}

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const std::vector<orvane::ProductCategory> list = benchCategories();

    std::vector<double> build, flatten, totals;
    size_t checksum = 0;
    for (int run = 0; run < runs; ++run) {
        auto start = std::chrono::steady_clock::now();
        const orvane::ProductCategoryTree tree(list);
        build.push_back(millisecondsSince(start));

        start = std::chrono::steady_clock::now();
        checksum += tree.flatten().size();
        flatten.push_back(millisecondsSince(start));

        start = std::chrono::steady_clock::now();
        checksum += size_t(tree.totalProductCounts().size());
        totals.push_back(millisecondsSince(start));
    }
    // Every category is reached by both walks in every run.
    if (checksum != size_t(runs) * 2 * list.size()) {
        std::fprintf(stderr, "the walks missed categories\n");
        return 1;
    }
    std::printf("categories=%zu runs=%d build_ms=%.2f flatten_ms=%.2f totals_ms=%.2f\n",
                list.size(), runs, median(build), median(flatten), median(totals));
    return 0;
}
