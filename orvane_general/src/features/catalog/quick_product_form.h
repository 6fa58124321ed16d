/*
 * Declares a two-page form widget and the coroutine that shows it in a modal and yields its
 * result. The coroutine builds the form with a ModalCloser, and the form reports back only through
 * that closer. Object names for the inputs and buttons are public constants, so outside code can
 * find the widgets without access to the private members.
 */
#pragma once

// Creates a product without leaving the invoice being written: a short form, and before
// creating, the active products with a similar name, so an existing one is picked instead of
// being defined twice.

#include "catalog/quick_product_form.h"
#include "platform/providers/providers.h"
#include "platform/ui/modal.h"
#include "widgets/kit/form_controls.h"

#include "widgets/kit/record_key.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace orvane {

class BarcodeListField;
class ProductDescriptionField;
class ProgressSpinner;

// Holds the form page and the page of similar products in one stack. The private coroutines form a
// chain: requestSave() validates and starts findSimilarThenSave(), which leads to create() or to
// the similar page, from where create() can still be started.
class QuickProductForm : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kDialogWidth = 520;
    static constexpr int kSheetWidth = 640;
    static inline const QString kTitle = QStringLiteral("تعریف کالای جدید");
    static inline const QString kNoCategory = QStringLiteral("بدون دسته");
    static inline const QString kUnexpected = QStringLiteral("خطای غیرمنتظره، دوباره تلاش کنید.");

    static inline const QString kNameKey = QStringLiteral("quick-product-name");
    static inline const QString kCategoryKey = QStringLiteral("quick-product-category");
    static inline const QString kUnitKey = QStringLiteral("quick-product-unit");
    static inline const QString kPriceKey = QStringLiteral("quick-product-price");
    static inline const QString kMoreKey = QStringLiteral("quick-product-more");
    static inline const QString kPurchaseKey = QStringLiteral("quick-product-purchase-price");
    static inline const QString kCodeKey = QStringLiteral("quick-product-code");
    static inline const QString kBarcodesKey = QStringLiteral("quick-product-barcodes");
    static inline const QString kGoodsKey = QStringLiteral("quick-product-type-goods");
    static inline const QString kServiceKey = QStringLiteral("quick-product-type-service");
    static inline const QString kTrackStockKey = QStringLiteral("quick-product-track-stock");
    static inline const QString kMinStockKey = QStringLiteral("quick-product-min-stock");
    static inline const QString kTaxExemptKey = QStringLiteral("quick-product-tax-exempt");
    static inline const QString kDescriptionKey = QStringLiteral("quick-product-description");
    static inline const QString kErrorKey = QStringLiteral("quick-product-error");
    static inline const QString kSaveAddKey = QStringLiteral("quick-product-save-add");
    static inline const QString kSaveOnlyKey = QStringLiteral("quick-product-save-only");
    static inline const QString kCancelKey = QStringLiteral("quick-product-cancel");
    static inline const QString kSimilarKey = QStringLiteral("quick-product-similar");
    static inline const QString kCreateAnywayKey = QStringLiteral("quick-product-create-anyway");
    static inline const QString kBackToFormKey = QStringLiteral("quick-product-back-to-form");
    // The message line under a field: its key and "-error".
    static QString errorKey(const QString& fieldKey) { return fieldKey + QStringLiteral("-error"); }
    // "quick-product-similar-<id>" and its pick button.
    static constexpr RecordKey similarKey{"quick-product-similar-%1"};
    // The product's id takes the place of %1: for id 7 the entry is "quick-product-similar-7" and
    // its button "quick-product-similar-pick-7".
    static constexpr RecordKey similarPickKey{"quick-product-similar-pick-%1"};

    // The name is trimmed and preselected, and a blank barcode counts as none. The container is
    // kept by reference and must outlive the form.
    QuickProductForm(ProviderContainer& container, QString initialName,
                     std::optional<qint64> initialCategoryId, std::optional<QString> initialBarcode,
                     ModalCloser<QuickProductResult> closer, QWidget* parent = nullptr);

    // Covers only what is not typed into a text field; names, prices and the other texts are read
    // from the widgets when saving.
    const QuickProductChoices& choices() const { return m_choices; }
    // True during the search for similar names and during creation, but false while the similar
    // page waits for the user.
    bool saving() const { return m_saving; }

private:
    // Called once, from the constructor, after m_money and the initial barcodes are set, as it
    // reads both.
    QWidget* buildForm();
    QuickProductTexts texts() const;
    void showErrors(const QuickProductErrors& errors);
    void refreshCategory();
    void refreshType();
    // Applies m_saving to the buttons and the spinner.
    void render();
    void showSimilar(std::vector<Product> similar);
    void showForm();
    void requestSave(bool addToInvoice);
    QCoro::Task<> pickCategory();
    QCoro::Task<> findSimilarThenSave();
    // Expects input that requestSave() has already validated. Failures are caught inside and shown
    // on the form page.
    QCoro::Task<> create();

    ProviderContainer& m_container;
    ModalCloser<QuickProductResult> m_closer;
    // Read once at construction, so the unit label, the validation and the request use the same
    // formatter.
    MoneyFormatter m_money;
    QuickProductChoices m_choices;
    bool m_saving = false;
    // Set by each save that passes validation and copied into the result, whether the product is
    // new or picked.
    bool m_addToInvoice = true;
    // Belongs to the category listener, whose callback calls refreshCategory() on this form.
    Subscription m_categories;

    // Index 0 is the form and must stay so; the similar page follows it.
    QStackedWidget* m_pages = nullptr;
    CheckedField<QLineEdit> m_name;
    QPushButton* m_category = nullptr;
    QLineEdit* m_unit = nullptr;
    CheckedField<QLineEdit> m_price;
    QToolButton* m_more = nullptr;
    QWidget* m_moreBody = nullptr;
    CheckedField<QLineEdit> m_purchase;
    QLineEdit* m_code = nullptr;
    BarcodeListField* m_barcodes = nullptr;
    QRadioButton* m_goods = nullptr;
    QRadioButton* m_service = nullptr;
    QCheckBox* m_trackStock = nullptr;
    // The captioned box around m_minStock, hidden as a whole when stock is not tracked.
    QWidget* m_minStockBox = nullptr;
    CheckedField<QLineEdit> m_minStock;
    QCheckBox* m_taxExempt = nullptr;
    ProductDescriptionField* m_description = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_saveAdd = nullptr;
    ProgressSpinner* m_saveSpinner = nullptr;
    QPushButton* m_saveOnly = nullptr;
    QPushButton* m_cancel = nullptr;
    QWidget* m_similar = nullptr;
    // This button and m_backToForm are null until the first search with matches, and are replaced
    // on each later one.
    QPushButton* m_createAnyway = nullptr;
    QPushButton* m_backToForm = nullptr;
};

// A dialog at most 520 wide on expanded windows, else a bottom sheet at most 640 wide. Nothing
// when the user closes it without a result.
QCoro::Task<std::optional<QuickProductResult>>
showQuickProductForm(QWidget* anchor, ProviderContainer& container, QString initialName = {},
                     std::optional<qint64> initialCategoryId = std::nullopt,
                     std::optional<QString> initialBarcode = std::nullopt);

} // namespace orvane
