#pragma once

#include "catalog/models/product_import.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <variant>

namespace orvane {

// The steps of one spreadsheet import, as the import screens follow them. States compare by
// value; the constant states are all equal to themselves.

struct ProductImportIdle
{
    friend bool operator==(const ProductImportIdle&, const ProductImportIdle&) = default;
};

// The upload and its analysis are running.
struct ProductImportAnalyzing
{
    friend bool operator==(const ProductImportAnalyzing&, const ProductImportAnalyzing&) = default;
};

struct ProductImportMappingReady
{
    ProductImportAnalysis analysis;
    ProductImportColumnMapping currentMapping;
    ProductImportDuplicateStrategy strategy = ProductImportDuplicateStrategy::createOnly;

    // What is not given comes from this state; the analysis always does.
    ProductImportMappingReady
    copyWith(std::optional<ProductImportColumnMapping> currentMapping = std::nullopt,
             std::optional<ProductImportDuplicateStrategy> strategy = std::nullopt) const
    {
        return {analysis, currentMapping ? std::move(*currentMapping) : this->currentMapping,
                strategy.value_or(this->strategy)};
    }

    friend bool operator==(const ProductImportMappingReady&,
                           const ProductImportMappingReady&) = default;
};

struct ProductImportValidating
{
    friend bool operator==(const ProductImportValidating&,
                           const ProductImportValidating&) = default;
};

struct ProductImportValidationReady
{
    ProductImportValidationResult result;
    qint64 importId = 0;
    ProductImportColumnMapping currentMapping;
    ProductImportDuplicateStrategy strategy = ProductImportDuplicateStrategy::createOnly;

    friend bool operator==(const ProductImportValidationReady&,
                           const ProductImportValidationReady&) = default;
};

struct ProductImportCommitting
{
    friend bool operator==(const ProductImportCommitting&,
                           const ProductImportCommitting&) = default;
};

// The job as last read, while it is queued or processing.
struct ProductImportJobInProgress
{
    ProductImportJob job;

    friend bool operator==(const ProductImportJobInProgress&,
                           const ProductImportJobInProgress&) = default;
};

struct ProductImportCompleted
{
    ProductImportJob job;

    friend bool operator==(const ProductImportCompleted&, const ProductImportCompleted&) = default;
};

// A ready Persian text.
struct ProductImportError
{
    QString message;

    friend bool operator==(const ProductImportError&, const ProductImportError&) = default;
};

using ProductImportFlowState =
    std::variant<ProductImportIdle, ProductImportAnalyzing, ProductImportMappingReady,
                 ProductImportValidating, ProductImportValidationReady, ProductImportCommitting,
                 ProductImportJobInProgress, ProductImportCompleted, ProductImportError>;

// Over the fields equality compares; a job state hashes as its job.
size_t qHash(const ProductImportMappingReady& state, size_t seed = 0) noexcept;
size_t qHash(const ProductImportValidationReady& state, size_t seed = 0) noexcept;
size_t qHash(const ProductImportJobInProgress& state, size_t seed = 0) noexcept;
size_t qHash(const ProductImportCompleted& state, size_t seed = 0) noexcept;
size_t qHash(const ProductImportError& state, size_t seed = 0) noexcept;
// The case's own hash mixed with which case it is.
size_t qHash(const ProductImportFlowState& state, size_t seed = 0) noexcept;

} // namespace orvane
