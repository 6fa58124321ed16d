// The totals of a 500-line purchase form with an invoice discount and freight lines, worked out
// from scratch the way the form does on every keystroke: the lines are turned into totals inputs,
// the totals computed, then the side-cost preview. Each round first edits one line's quantity, as
// typing does. Prints "median_us=<n> p90_us=<n> rounds=<n>" for the recomputation alone.

#include "invoicing/invoice_form_state.h"
#include "invoicing/invoice_totals.h"
#include "invoicing/purchase_costing.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using namespace orvane;

constexpr int kLineCount = 500;
constexpr int kSideCostEvery = 25;

InvoiceFormState benchForm()
{
    InvoiceFormState state;
    state.invoiceDiscountType = DiscountType::percent;
    state.invoiceDiscountPercent = 3.5;
    for (int i = 0; i < kLineCount; ++i) {
        InvoiceFormLine line;
        line.product.id = i + 1;
        line.product.name = QStringLiteral("کالای آزمایشی شماره %1").arg(i + 1);
        line.product.unit = QStringLiteral("عدد");
        line.product.barcodes = {QStringLiteral("626%1").arg(1000000000 + i)};
        line.product.isTaxExempt = i % 7 == 0;
        line.isSideCost = i % kSideCostEvery == kSideCostEvery - 1;
        line.product.type = line.isSideCost ? ProductType::service : ProductType::goods;
        line.quantity = 1 + (i % 9) * 0.25;
        line.unitPrice = 10'000 + 1'379 * i;
        if (i % 3 == 0) {
            line.discountType = DiscountType::percent;
            line.discountPercent = 2.5 + i % 10;
        } else {
            line.discount = (i % 5) * 700;
        }
        state.lines.push_back(line);
    }
    return state;
}

// What the form does when its figures are read.
SideCostPreview recompute(const InvoiceFormState& state, double vatRate)
{
    std::vector<InvoiceTotalsLineInput> inputs;
    inputs.reserve(state.lines.size());
    for (const InvoiceFormLine& line : state.lines)
        inputs.push_back({line.product, line.quantity, line.unitPrice, line.discount,
                          line.discountType, line.discountPercent});
    const InvoiceTotals totals = calculateInvoiceTotals(inputs, vatRate, state.invoiceDiscount());
    return previewSideCosts(true, state.lines, totals);
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    InvoiceFormState state = benchForm();
    std::vector<double> micros;
    micros.reserve(static_cast<std::size_t>(rounds));
    std::int64_t sink = 0;
    for (int round = 0; round < rounds; ++round) {
        std::vector<InvoiceFormLine> lines = state.lines;
        InvoiceFormLine& edited = lines[static_cast<std::size_t>(round % kLineCount)];
        edited = edited.copyWith({.quantity = edited.quantity + 1});
        state = state.copyWith({.lines = std::move(lines)});

        const auto start = std::chrono::steady_clock::now();
        const SideCostPreview preview = recompute(state, 9);
        const auto end = std::chrono::steady_clock::now();
        micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        sink += preview.sideCostTotal + static_cast<std::int64_t>(preview.landedUnitCosts.size());
    }
    std::sort(micros.begin(), micros.end());
    const auto at = [&](double fraction) {
        return micros[static_cast<std::size_t>(fraction * static_cast<double>(micros.size() - 1))];
    };
    std::printf("median_us=%.1f p90_us=%.1f rounds=%d lines=%d (check %lld)\n", at(0.5), at(0.9),
                rounds, kLineCount, static_cast<long long>(sink % 1000));
    return 0;
}
