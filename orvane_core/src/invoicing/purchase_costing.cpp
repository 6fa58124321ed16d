/*
 * Works out what one unit of each goods line costs once the purchase's side costs are spread. One
 * pass sorts the lines into a side-cost sum and the goods lines' net amounts; a second divides
 * each net plus its share by the quantity.
 */
#include "invoicing/purchase_costing.h"

#include "invoicing/invoice_discount.h"

#include <algorithm>

namespace orvane {

SideCostPreview previewSideCosts(bool allocateSideCosts, const std::vector<InvoiceFormLine>& lines,
                                 const InvoiceTotals& totals)
{
    using Wide = wide_money::Int;

    // Lines without figures (totals of other lines) take no part.
    const std::size_t count = std::min(lines.size(), totals.lines.size());
    Wide sideCosts = 0;
    std::vector<int> goodsIndexes;
    std::vector<Wide> goodsWeights;
    for (std::size_t i = 0; i < count; ++i) {
        const InvoiceLineTotals& figures = totals.lines[i];
        // Gross is widened first, so both subtractions run in the wide type.
        const Wide net = Wide{figures.gross} - figures.lineDiscount - figures.invoiceDiscountShare;
        if (lines[i].isSideCost) {
            sideCosts += net;
        } else if (lines[i].product.type == ProductType::goods) {
            goodsIndexes.push_back(static_cast<int>(i));
            goodsWeights.push_back(net);
        }
    }
    if (sideCosts == 0)
        return SideCostPreview::empty();

    SideCostPreview preview;
    preview.sideCostTotal = wide_money::saturate(sideCosts);
    preview.allocated = allocateSideCosts && !goodsIndexes.empty();
    // Side costs of 300 shared by weight over nets of 1000 and 2000 give 100 and 200; with
    // quantities 10 and 4 the landed unit costs are 110 and 550.
    const std::vector<Wide> shares = preview.allocated
                                         ? wide_money::allocate(sideCosts, goodsWeights)
                                         : std::vector<Wide>(goodsWeights.size(), 0);
    for (std::size_t k = 0; k < goodsIndexes.size(); ++k) {
        const double quantity = lines[static_cast<std::size_t>(goodsIndexes[k])].quantity;
        // Written as a negation so that NaN is skipped along with 0 and negatives; such a line
        // gets no entry.
        if (!(quantity > 0))
            continue;
        preview.landedUnitCosts[goodsIndexes[k]] =
            roundHalfAwayFromZero(static_cast<double>(goodsWeights[k] + shares[k]) / quantity);
    }
    return preview;
}

} // namespace orvane
