#pragma once

// The parts the spreadsheet import screens are built from. None holds state or calls the server:
// each is made from the values it is given and acts through the operations it is handed.

#include "catalog/models/product_import.h"

#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;

namespace orvane {

namespace import_keys {
inline const QString kPickFile = QStringLiteral("product-import-pick-file-button");
inline const QString kOrderHint = QStringLiteral("product-import-order-hint");
inline const QString kTemplateCategories = QStringLiteral("product-import-template-categories");
inline const QString kTemplateProducts = QStringLiteral("product-import-template-products");
inline const QString kAnalyzing = QStringLiteral("product-import-analyzing");
inline const QString kMappingList = QStringLiteral("product-import-mapping-list");
inline const QString kPresetDropdown = QStringLiteral("product-import-preset-dropdown");
inline const QString kStrategy = QStringLiteral("product-import-duplicate-strategy-segmented");
inline const QString kSavePreset = QStringLiteral("product-import-save-preset-checkbox");
inline const QString kPresetName = QStringLiteral("product-import-preset-name-field");
inline const QString kValidate = QStringLiteral("product-import-validate-button");
inline const QString kRecognizedNotice = QStringLiteral("product-import-recognized-notice");
inline const QString kCounts = QStringLiteral("product-import-counts");
inline const QString kPreview = QStringLiteral("product-import-preview");
inline const QString kPreviewCategoriesNote =
    QStringLiteral("product-import-preview-categories-note");
inline const QString kErrorList = QStringLiteral("product-import-error-list");
inline const QString kCommit = QStringLiteral("product-import-commit-button");
inline const QString kInProgress = QStringLiteral("product-import-in-progress");
inline const QString kCompleted = QStringLiteral("product-import-completed");
inline const QString kFailed = QStringLiteral("product-import-failed");
inline const QString kResultCategoriesNote =
    QStringLiteral("product-import-result-categories-note");
inline const QString kResultErrorList = QStringLiteral("product-import-result-error-list");
inline const QString kBackToList = QStringLiteral("product-import-back-to-list-button");
// "product-import-mapping-row-<column>".
QString mappingRow(const QString& column);
// "product-import-mapping-field-<column>-<wire value or null>".
QString mappingField(const QString& column, std::optional<ProductImportTargetField> target);
// A segment of the strategy choice: kStrategy, "-" and the wire value.
QString strategySegment(ProductImportDuplicateStrategy strategy);
// "product-import-issue-<row>-<field>".
QString issueTile(const ProductImportRowError& issue);
} // namespace import_keys

// A label and a count over it, in a colour (Latin digits, no grouping).
QWidget* importCountTile(const QString& label, qint64 count, const QColor& color,
                         QWidget* parent = nullptr);
// One issue of one row: an icon by type, "ردیف {row} — {field}" over the message.
QWidget* importIssueTile(const ProductImportRowError& issue, QWidget* parent = nullptr);
// The issues, a tile each, in a column that scrolls, at most 720 wide.
QWidget* importIssueList(const std::vector<ProductImportRowError>& issues, const QString& key,
                         int bottomPadding, QWidget* parent);
// Choosing a file, or downloading a blank template of a kind.
QWidget* pickFileView(std::function<void()> pick,
                      std::function<void(ProductImportKind)> downloadTemplate,
                      QWidget* parent = nullptr);
QWidget* analyzingView(QWidget* parent = nullptr);
// Only for one of this system's own exports.
QWidget* recognizedExportNotice(ProductImportKind kind, QWidget* parent = nullptr);
QWidget* validationCountsRow(const ProductImportValidationResult& result,
                             QWidget* parent = nullptr);
QWidget* previewRow(ProductImportKind kind, const ProductImportPreview& preview,
                    QWidget* parent = nullptr);
QWidget* resultCountsRow(const ProductImportJob& job, QWidget* parent = nullptr);
QWidget* inProgressBody(const ProductImportJob& job, QWidget* parent = nullptr);
// `back` leaves the import for the product list.
QWidget* completedBody(const ProductImportJob& job, std::function<void()> back,
                       QWidget* parent = nullptr);
QWidget* failedBody(const QString& message, std::function<void()> back, QWidget* parent = nullptr);
// The two-segment duplicate strategy choice.
QWidget* strategyChoice(ProductImportDuplicateStrategy current,
                        std::function<void(ProductImportDuplicateStrategy)> change,
                        QWidget* parent = nullptr);

// One column of the file: its title, a sample value, and the field it fills.
class MappingRow : public QWidget
{
    Q_OBJECT

public:
    using Change = std::function<void(std::optional<ProductImportTargetField>)>;

    MappingRow(const QString& column, const QString& sample,
               std::optional<ProductImportTargetField> target, Change change,
               QWidget* parent = nullptr);

    // Shows `target` as chosen (a mapping replaced from outside the row).
    void setTarget(std::optional<ProductImportTargetField> target);
    QComboBox* field() const { return m_field; }

private:
    QString m_column;
    Change m_change;
    QComboBox* m_field = nullptr;
};

} // namespace orvane
