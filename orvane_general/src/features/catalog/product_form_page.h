#pragma once

// Creates a product or service, or edits one, in one scrolling form: name, type and sale price;
// for goods the stock section; the purchase history and the price watch of an existing product;
// and under "بیشتر" the code, barcodes, category, purchase price, stock extras, tax settings, the
// active flag, the tax-system id and the description. Saving goes through the product list, so
// the list reloads; leaving with unsaved changes asks first.

#include "catalog/models/product.h"
#include "catalog/product_form.h"
#include "platform/providers/providers.h"
#include "widgets/form_parts.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QWidget>

#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace orvane {

class BarcodeListField;
class CatalogException;
class RecordForm;

class ProductFormPage : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kCardKey = QStringLiteral("product-form-card");
    static inline const QString kListKey = QStringLiteral("product-form-list");
    static inline const QString kNameKey = QStringLiteral("product-form-name-field");
    static inline const QString kTypeKey = QStringLiteral("product-form-type-field");
    static inline const QString kSalePriceKey = QStringLiteral("product-form-sale-price-field");
    static inline const QString kStockSectionKey = QStringLiteral("product-form-stock-section");
    static inline const QString kTrackStockKey = QStringLiteral("product-form-track-stock-switch");
    static inline const QString kCurrentStockKey = QStringLiteral("product-form-current-stock");
    static inline const QString kAdjustKey = QStringLiteral("product-form-adjust-stock-button");
    static inline const QString kHistoryKey = QStringLiteral("product-form-stock-history-button");
    static inline const QString kOpeningQuantityKey =
        QStringLiteral("product-form-opening-quantity-field");
    static inline const QString kPurchaseHistoryKey =
        QStringLiteral("product-form-purchase-history-button");
    static inline const QString kPriceRadarKey = QStringLiteral("product-form-price-radar");
    static inline const QString kMoreKey = QStringLiteral("product-form-more-section");
    static inline const QString kCodeKey = QStringLiteral("product-form-code-field");
    static inline const QString kBarcodesKey = QStringLiteral("product-form-barcodes");
    static inline const QString kCategoryKey = QStringLiteral("product-form-category-field");
    static inline const QString kPurchasePriceKey =
        QStringLiteral("product-form-purchase-price-field");
    static inline const QString kStockExtrasKey = QStringLiteral("product-form-stock-extras");
    static inline const QString kMinStockKey = QStringLiteral("product-form-min-stock-field");
    static inline const QString kOpeningCostKey = QStringLiteral("product-form-opening-cost-field");
    static inline const QString kStockSettingsKey =
        QStringLiteral("product-form-stock-settings-link");
    static inline const QString kTaxExemptKey = QStringLiteral("product-form-tax-exempt-switch");
    static inline const QString kActiveKey = QStringLiteral("product-form-active-switch");
    static inline const QString kMudianKey = QStringLiteral("product-form-mudian-item-id-field");
    static inline const QString kDescriptionKey = QStringLiteral("product-form-description-field");
    static inline const QString kSubmitKey = QStringLiteral("product-form-submit-button");
    static inline const QString kFormErrorKey = QStringLiteral("product-form-error");
    static inline const QString kNotFoundText = QStringLiteral("محصول یافت نشد.");
    static constexpr int kMaxWidth = 720;
    static constexpr int kDescriptionMaxLength = 2000;
    // "<field key>-error": the line under a field.
    static QString errorKey(const QString& fieldKey);

    ProductFormPage(ProviderContainer& container, ProductFormMode mode,
                    std::optional<Product> product = std::nullopt, QWidget* parent = nullptr);
    ~ProductFormPage() override;

    bool isSaving() const;
    bool hasChanges() const;
    // Saved: the page asked to be closed.
    bool isDone() const { return m_done; }
    const ProductFormChoices& choices() const { return m_choices; }
    ProductFormTexts texts() const;

    // What the save button does.
    void save();
    // Places a refusal's field errors on their fields (opening "بیشتر" when one is there) and the
    // errors of fields the form does not have under the form.
    void showRefusal(const CatalogException& refused);

private:
    void buildFields(QVBoxLayout* column);
    void render();
    void markChanged();
    void showErrors(const ProductFormErrors& errors);
    void setFieldError(const QString& fieldKey, const QString& message);
    void clearFieldErrors();
    QCoro::Task<> submit(ProductFormTexts texts, ProductFormChoices choices);
    QCoro::Task<> pickCategory();
    QCoro::Task<> adjustStock();
    void close();

    ProviderContainer& m_container;
    ProductForm m_form;
    ProductFormChoices m_choices;
    std::optional<Product> m_current;
    bool m_done = false;
    bool m_vatShown = true;
    bool m_canPurchases = false;
    bool m_canPricing = false;
    RecordForm* m_record = nullptr;
    std::vector<Subscription> m_subscriptions;
    FieldErrors m_errors;

    QLineEdit* m_name = nullptr;
    QComboBox* m_type = nullptr;
    QLineEdit* m_salePrice = nullptr;
    QWidget* m_stockSection = nullptr;
    QCheckBox* m_trackStock = nullptr;
    QWidget* m_currentStockRow = nullptr;
    QVBoxLayout* m_currentStockSlot = nullptr;
    QWidget* m_openingRow = nullptr;
    QLineEdit* m_openingQuantity = nullptr;
    QPushButton* m_purchaseHistory = nullptr;
    QWidget* m_priceRadar = nullptr;
    QToolButton* m_moreToggle = nullptr;
    QWidget* m_more = nullptr;
    QLineEdit* m_code = nullptr;
    BarcodeListField* m_barcodes = nullptr;
    QPushButton* m_category = nullptr;
    QLineEdit* m_purchasePrice = nullptr;
    QWidget* m_stockExtras = nullptr;
    QLineEdit* m_minStock = nullptr;
    QWidget* m_openingCostRow = nullptr;
    QLineEdit* m_openingCost = nullptr;
    QLabel* m_openingCostNote = nullptr;
    QCheckBox* m_taxExempt = nullptr;
    QCheckBox* m_active = nullptr;
    QLineEdit* m_mudian = nullptr;
    QPlainTextEdit* m_description = nullptr;
    QLabel* m_formError = nullptr;
};

} // namespace orvane
