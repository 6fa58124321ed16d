/*
 * Keeps the view a product picker shows and loads the product pages behind it. The user's choices
 * change m_state, report the new view and start a first-page load; typed text does so only after a
 * pause. The shared page loaders get m_state and m_generation, and start() compares the same
 * counter to notice that its opening view has been overtaken. The free functions at the end only
 * derive the request and the texts from the state or the form's lines they are given.
 */
#include "invoicing/product_picker_controller.h"

#include "api/paged_list_controller.h"
#include "api/picker_pages.h"
#include "catalog/catalog_exception.h"
#include "catalog/stock_text.h"
#include "formatting/quantity_format.h"
#include "platform/async/guarded.h"
#include "platform/time/clock.h"
#include "platform/ui/detached.h"

#include <QPointer>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace orvane {

ProductPickerController::ProductPickerController(ProductPageSource source, Clock& clock,
                                                 std::chrono::milliseconds searchPause,
                                                 QObject* parent)
    : QObject(parent), m_source(std::move(source)), m_clock(clock), m_searchPause(searchPause),
      m_searchTimer(std::make_unique<TimerHandle>())
{
}

// Defined here because the header only forward-declares TimerHandle, and destroying the unique_ptr
// needs the complete type.
ProductPickerController::~ProductPickerController() = default;

void ProductPickerController::open(std::optional<ProductPickerSelection> initial)
{
    runDetached(start(initial));
}

void ProductPickerController::setCategories(const std::vector<ProductCategory>& categories)
{
    // The new tree goes in first, since the check below reads it. select() reports and reloads by
    // itself, so changed() is emitted here only when the view stays.
    m_tree = ProductCategoryTree(categories);
    // An empty list is one not loaded yet (or failed): it proves nothing gone.
    if (m_state.categoryId && !m_tree.isEmpty() && !m_tree.contains(*m_state.categoryId))
        select(std::nullopt, false);
    else
        emit changed();
}

void ProductPickerController::setSearchText(const QString& text)
{
    // Holds the text as typed, while m_state.query holds the search in effect. The callback reads
    // it when the pause ends, so it searches for the latest text and not the one that started the
    // timer.
    m_searchText = text;
    *m_searchTimer = m_clock.singleShot(m_searchPause, [this, alive = QPointer(this)] {
        // The QPointer turns null when the controller is destroyed, so a late timer stops before
        // it touches a member.
        if (!alive)
            return;
        const QString trimmed = m_searchText.trimmed();
        // A space typed after "tea" trims to the same query and loads nothing.
        if (trimmed == m_state.query)
            return;
        m_state.query = trimmed;
        // The frequent flag is cleared directly, not through select(), which would start a load of
        // its own before the reload below. No category needs clearing, as the frequent view never
        // has one.
        if (m_state.frequent && !trimmed.isEmpty()) {
            m_state.frequent = false;
            emit selectionChanged(m_state.selection());
        }
        reload();
    });
}

void ProductPickerController::select(std::optional<qint64> categoryId, bool frequent)
{
    // Frequent and a category never hold together.
    if (frequent)
        categoryId.reset();
    // Compared after the reset above, so asking for the frequent view with a category id while it
    // is already shown counts as no change.
    if (frequent == m_state.frequent && categoryId == m_state.categoryId)
        return;
    m_state.frequent = frequent;
    m_state.categoryId = categoryId;
    // The state is already changed here, so a listener that reads state() sees the new view.
    emit selectionChanged(m_state.selection());
    reload();
}

void ProductPickerController::tapCategory(qint64 categoryId)
{
    // An empty optional never equals an id, so a tap from all products or from the frequent view
    // browses the category.
    if (m_state.categoryId != categoryId) {
        select(categoryId);
        return;
    }
    // Going up relies on ancestorIds giving the nearest ancestor first; a top category has none
    // and leads to all products.
    const std::vector<qint64> ancestors = m_tree.ancestorIds(categoryId);
    select(ancestors.empty() ? std::nullopt : std::optional(ancestors.front()));
}

void ProductPickerController::reload()
{
    runDetached(loadFirstPage());
}

void ProductPickerController::loadMore(bool retry)
{
    if (pickerMayLoadMore(m_state, retry))
        runDetached(loadNextPage());
}

void ProductPickerController::putFirst(Product product)
{
    // The id is read before the product is moved from. Removing a row with that id first keeps the
    // product from standing in the list twice.
    const qint64 id = product.id;
    m_state.items = m_state.items.removed(id).prepended({std::move(product)});
    emit changed();
}

QCoro::Task<ProductPage> ProductPickerController::fetch(int page) const
{
    // The controller may go while the request runs; the task keeps its own source.
    const ProductPageSource source = m_source;
    // The query is built before the request suspends, so it describes the view at the time of
    // asking, whatever changes later.
    co_return co_await source(productPickerQuery(m_state, page));
}

void ProductPickerController::applyFirstPage(ProductPage page)
{
    applyPickerFirstPage(m_state, std::move(page.data), page.hasMore);
}

QCoro::Task<> ProductPickerController::start(std::optional<ProductPickerSelection> initial)
{
    // Remembered, not advanced: if a view is chosen while the request below runs, the counter no
    // longer matches and this answer may not set the view.
    const quint64 generation = m_generation;
    std::optional<ProductPage> frequent;
    try {
        // Asked through a separate state, so m_state is left alone until the answer is in.
        ProductPickerState asked;
        asked.frequent = true;
        frequent = co_await guarded(this, m_source(productPickerQuery(asked, 1)));
    } catch (...) {
        // Without an answer the frequent view is simply not offered.
        frequent.reset();
    }
    // Set before the generation check, because whether frequent products exist holds true for
    // whichever view the user chose meanwhile.
    m_state.hasFrequent = frequent && !frequent->data.empty();
    // The user chose a view meanwhile: that view's load is the one that counts.
    if (generation != m_generation) {
        emit changed();
        co_return;
    }
    // With frequent products and no initial view, the frequent view opens. An initial category 7
    // opens that category if the tree holds it or is still empty. An initial frequent view without
    // any frequent products ends at all products.
    m_state.frequent = m_state.hasFrequent && (!initial || initial->frequent);
    m_state.categoryId.reset();
    if (!m_state.frequent && initial && initial->categoryId &&
        (m_tree.isEmpty() || m_tree.contains(*initial->categoryId)))
        m_state.categoryId = initial->categoryId;
    if (m_state.frequent) {
        // The answer in hand is already this view's first page, so no second request is made. The
        // frequent flag is only set when hasFrequent is, so the optional holds a page here.
        applyFirstPage(std::move(*frequent));
        emit changed();
        co_return;
    }
    co_await guarded(this, loadFirstPage());
}

QCoro::Task<> ProductPickerController::loadFirstPage()
{
    return loadPickerFirstPage<CatalogException>(
        this, m_generation, m_state, [this](int page) { return fetch(page); },
        [this](auto page) { applyFirstPage(std::move(page)); }, [this] { emit changed(); },
        kUnexpectedText);
}

QCoro::Task<> ProductPickerController::loadNextPage()
{
    return loadPickerNextPage(
        this, m_generation, m_state, [this](int page) { return fetch(page); },
        [](auto items) { return items; }, [this] { emit changed(); });
}

ProductListQuery productPickerQuery(const ProductPickerState& view, int page)
{
    ProductListQuery query;
    // Without a search q stays unset; it is not sent as an empty text.
    if (!view.query.isEmpty())
        query.q = view.query;
    query.categoryId = view.categoryId;
    query.isActive = true;
    query.frequent = view.frequent && view.query.isEmpty();
    query.page = page;
    return query;
}

QString productPickerSubtitle(const Product& product, qint64 unitPrice, const MoneyFormatter& money)
{
    QStringList parts;
    // A Latin code beside a number would run into it: it reads in an isolate of its own.
    if (product.code && !product.code->trimmed().isEmpty())
        parts << QStringLiteral("\u2066") + product.code->trimmed() + QStringLiteral("\u2069");
    parts << money.formatWithUnit(unitPrice);
    if (product.trackStock) {
        // An unknown quantity counts as 0, so a tracked product without one reads as out of stock,
        // as does a negative stock.
        const double stock = product.stockQuantity.value_or(0);
        parts << (stock > 0 ? QStringLiteral("موجودی: ") + stockText(product.unit, stock)
                            : QStringLiteral("ناموجود"));
    }
    return parts.join(QStringLiteral(" · "));
}

ProductPickerEmpty productPickerEmpty(const ProductPickerState& view,
                                      const ProductCategoryTree& categories)
{
    // Tested before the plain search below, because only a search within a category can be widened
    // to all products. The category may be missing from the tree, for instance before the list is
    // loaded, and general words then take the place of its name.
    if (!view.query.isEmpty() && view.categoryId) {
        const std::optional<ProductCategory> category = categories.byId(*view.categoryId);
        return {QStringLiteral("search_off"),
                QStringLiteral("در «") + (category ? category->name : QStringLiteral("این دسته")) +
                    QStringLiteral("» کالایی با این مشخصات پیدا نشد."),
                true};
    }
    if (!view.query.isEmpty())
        return {QStringLiteral("inventory_2"), QStringLiteral("کالایی با این مشخصات پیدا نشد."),
                false};
    if (!view.categoryId)
        return {QStringLiteral("inventory_2"), QStringLiteral("هنوز کالایی ثبت نشده است."), false};
    return {QStringLiteral("inventory_2"), QStringLiteral("در این دسته هنوز کالایی ثبت نشده است."),
            false};
}

std::optional<QString> productPickerQuickCreateText(const ProductPickerState& view, bool allowed,
                                                    const QString& searchText)
{
    const QString name = searchText.trimmed();
    // While the first page loads or after it failed, the list cannot show whether the product
    // already exists, so nothing is offered.
    if (!allowed || name.isEmpty() || view.loading || view.error)
        return std::nullopt;
    return QStringLiteral("افزودن «") + name +
           QStringLiteral("» به‌عنوان کالای جدید");
}

std::optional<QString> productPickerAddedText(const std::vector<InvoiceFormLine>& lines)
{
    if (lines.empty())
        return std::nullopt;
    // Lines of one product count once, but their quantities all add up: two lines with 2 and 3 of
    // the same product give a count of 1 and a sum of 5, so both figures are shown.
    QSet<qint64> products;
    double quantity = 0;
    for (const InvoiceFormLine& line : lines) {
        products.insert(line.product.id);
        quantity += line.quantity;
    }
    const QString count = QString::number(products.size());
    // Compared as the texts show them, so 2.99999 units read as the 3 items they look like.
    const QString units = formatQuantity(quantity);
    if (units == count)
        return count + QStringLiteral(" قلم کالا در فاکتور");
    return count + QStringLiteral(" قلم · ") + units + QStringLiteral(" عدد");
}

QString productPickerCreatedText(const QString& name, bool added)
{
    return name +
           (added ? QStringLiteral(" تعریف و به فاکتور اضافه شد") : QStringLiteral(" تعریف شد"));
}

} // namespace orvane
