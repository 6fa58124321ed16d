/*
 * Hashes the states of an import flow to match their equality, so states that compare equal hash
 * alike. The overload for the whole flow folds the active case into the seed, then hands that seed
 * to the case's own overload.
 */
#include "catalog/models/product_import_state.h"

#include <QHashFunctions>

#include <type_traits>

namespace orvane {

size_t qHash(const ProductImportMappingReady& state, size_t seed) noexcept
{
    return qHashMulti(seed, qHash(state.analysis), qHash(state.currentMapping),
                      int(state.strategy));
}

size_t qHash(const ProductImportValidationReady& state, size_t seed) noexcept
{
    return qHashMulti(seed, qHash(state.result), state.importId, qHash(state.currentMapping),
                      int(state.strategy));
}

size_t qHash(const ProductImportJobInProgress& state, size_t seed) noexcept
{
    return qHash(state.job, seed);
}

size_t qHash(const ProductImportCompleted& state, size_t seed) noexcept
{
    return qHash(state.job, seed);
}

size_t qHash(const ProductImportError& state, size_t seed) noexcept
{
    return qHashMulti(seed, state.message);
}

size_t qHash(const ProductImportFlowState& state, size_t seed) noexcept
{
    // The index separates cases that carry the same data: an in-progress state and a completed one
    // with an equal job both hash as that job, but here they start from seeds mixed with 6 and 7.
    const size_t caseSeed = qHashMulti(seed, state.index());
    return std::visit(
        [caseSeed](const auto& value) -> size_t {
            // The constant states carry nothing beyond their case.
            if constexpr (std::is_empty_v<std::decay_t<decltype(value)>>)
                return caseSeed;
            else
                return qHash(value, caseSeed);
        },
        state);
}

} // namespace orvane
