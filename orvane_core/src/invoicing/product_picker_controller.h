#pragma once

// The product picker of the invoice forms: which view it opens on, the search, the frequent and
// category views, and the product pages behind them; with the texts the picker shows for a view
// and for the form it adds to.

#include "api/paged_items.h"
#include "catalog/category_tree.h"
#include "catalog/models/product.h"
#include "catalog/product_picker_providers.h"
#include "formatting/money_format.h"
#include "invoicing/invoice_form_state.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace orvane {

class Clock;
class TimerHandle;

// The picker's view, handed back when the form opens the picker again: the frequent products,
// or a category (none: all products). The two never hold together.
struct ProductPickerSelection
{
    bool frequent = false;
    std::optional<qint64> categoryId;

    friend bool operator==(const ProductPickerSelection&, const ProductPickerSelection&) = default;
};

struct ProductPickerState
{
    // The trimmed search in effect.
    QString query;
    bool frequent = false;
    std::optional<qint64> categoryId;
    // The business has frequent products: only then is that view offered.
    bool hasFrequent = false;
    // In the server's order.
    PagedItems<Product> items;
    int page = 1;
    bool hasMore = false;
    // The first page of the view is on its way.
    bool loading = true;
    bool loadingMore = false;
    // The last further page failed: the rows stay with "more to load", and only a retry asks
    // again, so the end of a page is never taken for the end of the catalog.
    bool loadMoreFailed = false;
    // The message of a failed first page.
    std::optional<QString> error;

    ProductPickerSelection selection() const { return {frequent, categoryId}; }

    friend bool operator==(const ProductPickerState&, const ProductPickerState&) = default;
};

// What the product picker shows and the loads behind it. An answer is applied only under the
// view (search, frequent, category) that asked for it; nothing resumes after the controller is
// gone.
class ProductPickerController : public QObject
{
    Q_OBJECT

public:
    static inline const QString kUnexpectedText =
        QStringLiteral("خطای غیرمنتظره، دوباره تلاش کنید.");

    ProductPickerController(ProductPageSource source, Clock& clock,
                            std::chrono::milliseconds searchPause, QObject* parent = nullptr);
    ~ProductPickerController() override;

    const ProductPickerState& state() const { return m_state; }
    const ProductCategoryTree& categories() const { return m_tree; }

    // Asks for the frequent products first: with some, and unless `initial` names another view,
    // that page is shown as it is; otherwise the remembered category when it still exists (or
    // the categories are not known yet), else all products.
    void open(std::optional<ProductPickerSelection> initial);
    // The business's categories, now and whenever they change. A browsed category that a known
    // list no longer holds falls back to all products.
    void setCategories(const std::vector<ProductCategory>& categories);
    // Every change restarts the pause; when it ends, a changed trimmed text searches, leaving
    // the frequent view when it is not empty.
    void setSearchText(const QString& text);
    // Another view loads its first page and is reported; the current one does nothing.
    void select(std::optional<qint64> categoryId, bool frequent = false);
    // The browsed category again goes up to its parent (all products from a top one); any other
    // category is browsed.
    void tapCategory(qint64 categoryId);
    // The first page of the current view again.
    void reload();
    // The next page, when there is more and nothing else loads. After a failed further page
    // only `retry` asks again.
    void loadMore(bool retry = false);
    // A product made from the picker: first in the list, once.
    void putFirst(Product product);

signals:
    void changed();
    // A new view chosen by the user or forced by the categories.
    void selectionChanged(const ProductPickerSelection& selection);

private:
    QCoro::Task<> start(std::optional<ProductPickerSelection> initial);
    QCoro::Task<> loadFirstPage();
    QCoro::Task<> loadNextPage();
    QCoro::Task<ProductPage> fetch(int page) const;
    void applyFirstPage(ProductPage page);

    ProductPageSource m_source;
    Clock& m_clock;
    std::chrono::milliseconds m_searchPause;
    ProductPickerState m_state;
    ProductCategoryTree m_tree;
    QString m_searchText;
    std::unique_ptr<TimerHandle> m_searchTimer;
    // Counts first-page loads and view changes: an answer is applied only under its own.
    quint64 m_generation = 0;
};

// The request behind a page of the view: the query when there is one, the category, active
// products, and the frequent filter only for the frequent view without a query.
ProductListQuery productPickerQuery(const ProductPickerState& view, int page);

// The line under a product's name: its code when it has one (in a left-to-right isolate), the unit price the form gives it
// with the unit, and for goods whose stock is tracked "موجودی: " and the stock, or "ناموجود"
// when there is none; joined by " · ".
QString productPickerSubtitle(const Product& product, qint64 unitPrice,
                              const MoneyFormatter& money);

// What the list area says when a view has no products: its icon, its text, and whether it
// offers to search all products instead.
struct ProductPickerEmpty
{
    QString icon;
    QString text;
    bool offersAllCategories = false;

    friend bool operator==(const ProductPickerEmpty&, const ProductPickerEmpty&) = default;
};
ProductPickerEmpty productPickerEmpty(const ProductPickerState& view,
                                      const ProductCategoryTree& categories);

// The quick-create row for the typed text, when it is offered: creation is allowed, the trimmed
// text is not empty, and nothing loads or failed.
std::optional<QString> productPickerQuickCreateText(const ProductPickerState& view, bool allowed,
                                                    const QString& searchText);

// The first footer line for the form's lines: nothing when there are none; the count of distinct
// products, and the sum of the quantities when it differs from that count.
std::optional<QString> productPickerAddedText(const std::vector<InvoiceFormLine>& lines);
inline const QString kProductPickerNothingAdded =
    QStringLiteral("هنوز کالایی به فاکتور اضافه نشده است.");

// What a product created from the picker reports: " تعریف و به فاکتور اضافه شد" after its name
// when it went onto the invoice, " تعریف شد" otherwise.
QString productPickerCreatedText(const QString& name, bool added);

} // namespace orvane
