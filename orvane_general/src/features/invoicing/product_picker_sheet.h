#pragma once

// The product picker of the invoice forms: the catalog searched, browsed by category or by the
// frequent products and paged as the user scrolls, each product added to the open form with a
// tap (or taken off again), a product defined on the spot from the search text, and the form's
// count and total underneath. Every count and quantity is read from the form's controller, so the
// sheet always shows the form as it is. A dialog on expanded windows, a bottom sheet otherwise.

#include "invoicing/invoice_form_controller.h"
#include "invoicing/product_picker_controller.h"
#include "platform/providers/providers.h"
#include "platform/time/clock.h"
#include "platform/ui/modal.h"
#include "widgets/kit/picker_sheet.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVariantAnimation;
class QVBoxLayout;

namespace orvane {

class CategoryBreadcrumb;
class CategoryChipsBrowser;
class CategorySidebar;

struct ProductPickerOptions
{
    // Whether a product may be defined from the search text (purchase forms of users who may
    // manage the catalog).
    bool allowQuickCreate = false;
    // The view the form last left the picker on; none opens on the frequent products.
    std::optional<ProductPickerSelection> initialSelection;
    // Hears every new view, so the form can reopen the picker on it.
    std::function<void(const ProductPickerSelection&)> onSelection;
    // Adds a product to the form and answers the index of its line; none adds it with the form
    // controller's addLine.
    std::function<int(const Product&)> onAdd;
};

class ProductPickerSheet : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("افزودن کالا");
    static inline const QString kCloseKey = QStringLiteral("product-picker-close");
    static inline const QString kSearchKey = QStringLiteral("product-picker-search-field");
    static inline const QString kSearchLabel = QStringLiteral("جستجوی کالا/خدمت");
    static inline const QString kListKey = QStringLiteral("product-picker-list");
    static inline const QString kQuickCreateKey = QStringLiteral("product-picker-quick-create");
    static inline const QString kAddedCountKey = QStringLiteral("product-picker-added-count");
    static inline const QString kTotalKey = QStringLiteral("product-picker-total");
    static inline const QString kDoneKey = QStringLiteral("product-picker-done");
    static inline const QString kDoneLabel = QStringLiteral("بازگشت به فاکتور");
    static inline const QString kLoadingKey = QStringLiteral("product-picker-loading");
    static inline const QString kEmptyKey = QStringLiteral("product-picker-empty");
    static inline const QString kErrorKey = QStringLiteral("product-picker-error");
    static inline const QString kFooterKey = QStringLiteral("product-picker-list-footer");
    // The prefix of the category browsers' and the breadcrumb's keys.
    static inline const QString kKeyPrefix = QStringLiteral("product-picker");
    static constexpr std::chrono::milliseconds kHighlightTime{700};
    static constexpr std::chrono::milliseconds kTintTime{200};
    static constexpr int kDialogWidth = 920;
    static constexpr int kSheetWidth = 640;
    static constexpr int kSidebarWidth = 240;
    static constexpr int kDialogMaxHeight = 720;

    // The names of the buttons drawn on a row, as PagedListView reports them.
    static inline const QString kMinusButton = QStringLiteral("minus");
    static inline const QString kPlusButton = QStringLiteral("plus");

    // "product-picker-item-<id>", and its parts with "-minus", "-qty" and "-plus".
    static QString itemKey(qint64 id);
    static QString minusKey(qint64 id) { return itemKey(id) + QStringLiteral("-minus"); }
    static QString quantityKey(qint64 id) { return itemKey(id) + QStringLiteral("-qty"); }
    static QString plusKey(qint64 id) { return itemKey(id) + QStringLiteral("-plus"); }

    // Beside a row's title and subtitle (the picker's roles): the product's quantity on the form
    // as shown, empty when it is not on the form, and whether it is highlighted.
    static constexpr int kQuantityRole = kPickerFirstFreeRole;
    static constexpr int kHighlightedRole = kPickerFirstFreeRole + 1;

    // `form` answers the form's controller each time it is needed: a form may be rebuilt with a
    // fresh controller while the sheet is open. `formState` is its entry, watched for changes.
    ProductPickerSheet(ProviderContainer& container, const EntryOf<InvoiceFormState>& formState,
                       std::function<InvoiceFormController&()> form, ProductPickerOptions options,
                       bool wide, std::function<void()> close, QWidget* parent = nullptr);
    ~ProductPickerSheet() override;

    ProductPickerController& controller() { return *m_controller; }
    PagedListView* list() const { return m_picker->list(); }
    bool isWide() const { return m_wide; }
    // The products listed, in order.
    std::vector<qint64> shownIds() const;
    std::optional<qint64> highlighted() const { return m_highlighted; }
    // The index of the last line a product went to, none before the first add.
    std::optional<int> lastAddedLine() const { return m_lastAddedLine; }

    void add(const Product& product);
    void remove(const Product& product);

    // The compact sheet takes 80 % of the window's height, the dialog 85 % and at most 720.
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return false; }

protected:
    // Down in the search field moves into the list and Enter there adds the first product
    // shown; on a row, Enter and "+" add, "-" takes one off.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildBrowsers(QVBoxLayout* mainColumn);
    void rebuildBrowser();
    void render();
    void renderBrowsers();
    void renderBody();
    void renderFooter();
    void refreshRows();
    void highlight(qint64 productId);
    // Tints the highlighted row towards `to` (0 clears the highlight), at once when the user
    // asked for less motion.
    void fadeTint(qreal to);
    QCoro::Task<> quickCreate();

    ProviderContainer& m_container;
    const EntryOf<InvoiceFormState>& m_formState;
    std::function<InvoiceFormController&()> m_form;
    ProductPickerOptions m_options;
    bool m_wide;
    std::function<void()> m_close;
    MoneyFormatter m_money;
    ProductPickerController* m_controller = nullptr;
    Subscription m_formSubscription;
    Subscription m_categorySubscription;
    Subscription m_moneySubscription;
    std::optional<qint64> m_highlighted;
    qreal m_tint = 0;
    QPointer<QVariantAnimation> m_fade;
    bool m_browserOffersFrequent = false;
    TimerHandle m_highlightTimer;
    std::optional<int> m_lastAddedLine;
    bool m_creating = false;

    QLineEdit* m_search = nullptr;
    QToolButton* m_closeButton = nullptr;
    QVBoxLayout* m_chipsSlot = nullptr;
    CategoryChipsBrowser* m_chips = nullptr;
    CategorySidebar* m_sidebar = nullptr;
    QWidget* m_sidebarPane = nullptr;
    CategoryBreadcrumb* m_breadcrumb = nullptr;
    // Made after the search field and the browsers, which come before it in the keyboard's order.
    std::optional<PickerSheetList<Product>> m_picker;
    QPushButton* m_quickCreate = nullptr;
    QLabel* m_nothingAdded = nullptr;
    QLabel* m_addedCount = nullptr;
    QLabel* m_total = nullptr;
    QPushButton* m_done = nullptr;
};

// Opens the picker over `anchor`'s window for the form of `formState` (a member of one of the
// four form controller families) and completes when it closes, with the index of the last line
// a product went to, or nothing when none was added.
QCoro::Task<std::optional<int>> showProductPickerSheet(QWidget* anchor,
                                                       ProviderContainer& container,
                                                       const EntryOf<InvoiceFormState>& formState,
                                                       std::function<InvoiceFormController&()> form,
                                                       ProductPickerOptions options = {});

// The same for a form controller family's member, e.g.
// `showProductPickerSheet(this, container, invoiceFormControllerProvider(id), options)`.
template<typename Controller>
QCoro::Task<std::optional<int>>
showProductPickerSheet(QWidget* anchor, ProviderContainer& container,
                       const NotifierProvider<Controller>& form, ProductPickerOptions options = {})
{
    ProviderContainer* scope = &container;
    const NotifierProvider<Controller>* entry = &form;
    return showProductPickerSheet(
        anchor, container, form,
        [scope, entry]() -> InvoiceFormController& { return scope->read(entry->notifier()); },
        std::move(options));
}

} // namespace orvane
