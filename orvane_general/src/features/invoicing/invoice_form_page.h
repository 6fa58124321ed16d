#pragma once

// The invoice form at "/invoices/new" and "/invoices/:id/edit", for all four invoice types: a
// thin screen over the form controller of its type. It loads an existing invoice (or the
// original of a new return) into the controller, then shows the form: party, dates, the tools
// that add products (barcode, inline search, picker), the line rows, and the places where the
// totals footer, the extras, the payment terms and the save bar sit.

#include "catalog/models/product.h"
#include "formatting/money_format.h"
#include "invoicing/invoice_form_state.h"
#include "invoicing/models/invoice.h"
#include "invoicing/models/invoice_enums.h"
#include "invoicing/product_picker_controller.h"
#include "parties/models/party.h"
#include "platform/providers/providers.h"
#include "platform/time/clock.h"
#include "widgets/kit/read_faces.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTimer;
class QVBoxLayout;

namespace orvane {

struct BarcodeFeedback;
class BarcodeScanField;
class InvoiceFormController;
class InvoiceLineRows;
class OrvaneSubPageAppBar;

class InvoiceFormPage : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kPageKey = QStringLiteral("invoice-form-page");
    static inline const QString kListKey = QStringLiteral("invoice-form-list");
    static inline const QString kCardKey = QStringLiteral("invoice-form-card");
    static inline const QString kLoadingKey = QStringLiteral("invoice-form-loading");
    static inline const QString kHydrationErrorKey = QStringLiteral("invoice-form-hydration-error");
    static inline const QString kHydrationRetryKey = QStringLiteral("invoice-form-hydration-retry");
    static inline const QString kHydrationBackKey = QStringLiteral("invoice-form-hydration-back");
    static inline const QString kPartyFieldKey = QStringLiteral("invoice-form-party-field");
    static inline const QString kSelectedPartyKey = QStringLiteral("invoice-form-selected-party");
    static inline const QString kPartyLockedKey = QStringLiteral("invoice-form-party-locked");
    static inline const QString kChangePartyKey = QStringLiteral("invoice-form-change-party");
    static inline const QString kPartyBalanceCaption = QStringLiteral("مانده حساب: ");
    static inline const QString kCreditWarningKey = QStringLiteral("invoice-form-credit-warning");
    static inline const QString kCreditDialogKey = QStringLiteral("invoice-form-credit-dialog");
    static inline const QString kCreditCancelKey = QStringLiteral("invoice-form-credit-cancel");
    static inline const QString kCreditConfirmKey = QStringLiteral("invoice-form-credit-confirm");
    static inline const QString kDateKey = QStringLiteral("invoice-form-date-field");
    static inline const QString kDueDateKey = QStringLiteral("invoice-form-due-date-field");
    static inline const QString kAddProductKey = QStringLiteral("invoice-form-add-product-button");
    static inline const QString kProductSearchKey =
        QStringLiteral("invoice-form-product-search-field");
    static inline const QString kProductSearchClearKey =
        QStringLiteral("invoice-form-product-search-clear");
    static inline const QString kSearchResultsKey =
        QStringLiteral("invoice-form-product-search-results");
    static inline const QString kAddSideCostKey =
        QStringLiteral("invoice-form-add-side-cost-button");
    static inline const QString kSettingsErrorKey = QStringLiteral("invoice-form-settings-error");
    static inline const QString kSettingsRetryKey = QStringLiteral("invoice-form-settings-retry");
    static inline const QString kLinesHeading = QStringLiteral("اقلام فاکتور");
    static inline const QString kSearchLabel = QStringLiteral("جستجوی کالا/خدمت");
    static inline const QString kUnexpectedText =
        QStringLiteral("خطای غیرمنتظره، دوباره تلاش کنید.");
    static constexpr int kMaxWidth = 900;
    static constexpr std::chrono::milliseconds kSearchPause{400};

    // "/invoices/new?type=…&original=…": the type ("sales" when missing) and the original
    // (none when missing or not a whole number).
    static InvoiceType typeFromLocation(const QString& location);
    static std::optional<qint64> originalFromLocation(const QString& location);
    // "search-result-<id>" under the search field.
    static QString searchResultKey(qint64 productId);

    // A new form (of a return made from `original` when given), or the form of invoice `id`.
    InvoiceFormPage(ProviderContainer& container, std::optional<qint64> id, InvoiceType type,
                    std::optional<qint64> original = std::nullopt, QWidget* parent = nullptr);
    ~InvoiceFormPage() override;

    // The places the other parts of the form go. Sections of the card show only where the form
    // has room for them (the revision banner while revising, the original on returns, the
    // supplier number on purchases, the extras once there is a line); the totals footer and
    // then the save bar are fixed under the scrolling area.
    enum class Section {
        revisionBanner,
        original,
        vendorNumber,
        paymentTerms,
        extras,
        totalsFooter,
        actionBar
    };
    // Puts `part` in its place instead of what was there; the page owns it.
    void setSection(Section section, QWidget* part);

    ProviderContainer& container() const { return m_container; }
    InvoiceFormController& controller() const;
    const InvoiceFormState& draft() const;
    InvoiceType type() const { return m_type; }
    std::optional<qint64> invoiceId() const { return m_id; }
    MoneyFormatter money() const { return m_money; }

    // What the controller reads into the form, and how that went.
    bool isHydrating() const;
    std::optional<QString> loadError() const;
    bool canRetryLoad() const;
    const std::optional<Invoice>& loadedInvoice() const;
    bool isReturn() const;
    // An issued, partly paid or paid invoice is being edited.
    bool revising() const;
    bool hasNamedOriginal() const;
    QString title() const;
    // How far the sale takes the customer past the credit limit; none unless it does.
    std::optional<std::int64_t> creditOverrun() const;
    // The products listed under the search field.
    const std::vector<Product>& searchResults() const { return m_searchResults; }
    InvoiceLineRows* lineRows() const { return m_rows; }
    BarcodeScanField* barcodeField() const { return m_barcode; }
    QLineEdit* productSearchField() const { return m_search; }
    bool canCreateProducts() const;

    // The confirmation asked before issuing past the credit limit: yes only when the user
    // pressed "صدور فاکتور" and the page still exists.
    QCoro::Task<bool> confirmOverCreditLimit(Party party, std::int64_t overrun);
    // A message in a snack bar, with a way to the settings when it asks for them.
    void showError(const QString& message);
    // Pops the page, else goes to the invoices.
    void leave();
    // Gives the quantity field of the line the focus after the next frame.
    void focusQuantity(int index);

    // The operations behind the tools, for the keyboard and for tests.
    QCoro::Task<std::optional<BarcodeFeedback>> handleBarcode(QString code);
    // Opens the quick product form for a code no product carries.
    QCoro::Task<std::optional<BarcodeFeedback>> createProductForBarcode(QString code);
    void onProductSearchChanged(const QString& text);
    void addSearchResult(const Product& product);
    QCoro::Task<> openPartyPicker();
    // The product picker sheet; afterwards the last line it added takes the keyboard.
    QCoro::Task<> openProductPicker();
    QCoro::Task<> pickDate(bool dueDate);
    // Opens the side-cost sheet and adds the service it answers as a side-cost line.
    QCoro::Task<> addSideCostLine();
    void retryHydrate();

protected:
    // Down from the product search walks its results, Up walks back to the field.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildViews();
    // The payment terms and the save bar, in their places.
    void placeTermsAndSaveBar();
    QWidget* buildForm();
    void buildPartySection();
    void buildDateRow();
    void buildProductTools();
    void render();
    void renderParty(const InvoiceFormState& form);
    void renderCredit(const InvoiceFormState& form, std::int64_t total);
    void renderSettings(const InvoiceFormState& form);
    void renderSearchResults();
    void revealSearchResults();
    // Puts Tab back in reading order on the next turn of the event loop.
    void queueTabOrder();
    // The form scrolled to its top, the focus on its first field.
    void showFromTheTop();
    QWidget* slotOf(Section section) const;
    // Starts the controller's read of the invoice or of the return's original, if any.
    void startLoad();
    QCoro::Task<> search(QString text);

    ProviderContainer& m_container;
    std::optional<qint64> m_id;
    InvoiceType m_type;
    std::optional<qint64> m_original;
    MoneyFormatter m_money;
    Subscription m_keepAlive;
    Subscription m_preferences;
    Subscription m_unit;
    bool m_preferencesLoaded = false;
    bool m_mayManageCatalog = false;

    bool m_tabOrderQueued = false;
    std::vector<Product> m_searchResults;
    // Where the product picker was left, to open it there again.
    std::optional<ProductPickerSelection> m_lastPickerSelection;
    quint64 m_searchGeneration = 0;
    int m_renderedLines = -1;

    OrvaneSubPageAppBar* m_appBar = nullptr;
    ReadFaces m_views;
    QPushButton* m_retry = nullptr;
    QWidget* m_formView = nullptr;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_card = nullptr;

    QWidget* m_revisionSlot = nullptr;
    QWidget* m_partySlot = nullptr;
    QWidget* m_creditWarning = nullptr;
    QLabel* m_creditText = nullptr;
    QWidget* m_originalSlot = nullptr;
    QWidget* m_vendorSlot = nullptr;
    QPushButton* m_date = nullptr;
    QPushButton* m_dueDate = nullptr;
    QWidget* m_termsSlot = nullptr;
    QWidget* m_settingsError = nullptr;
    QLabel* m_settingsErrorText = nullptr;
    QWidget* m_tools = nullptr;
    QPushButton* m_addProduct = nullptr;
    BarcodeScanField* m_barcode = nullptr;
    QLineEdit* m_search = nullptr;
    TimerHandle m_searchTimer;
    QWidget* m_sideCostRow = nullptr;
    QWidget* m_results = nullptr;
    InvoiceLineRows* m_rows = nullptr;
    QWidget* m_extrasSlot = nullptr;
    QWidget* m_footerSlot = nullptr;
    QWidget* m_actionSlot = nullptr;

    // What the party section was built for, so it is not built again on every keystroke.
    std::optional<qint64> m_shownPartyId;
    std::optional<qint64> m_shownPartyBalance;
    int m_shownPartyLock = -1;
};

} // namespace orvane
