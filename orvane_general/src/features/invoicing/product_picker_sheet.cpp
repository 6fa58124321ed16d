/*
 * Shows a searchable, pageable product list beside or below category browsers and lets the user
 * add products to an open invoice form or take them off. The picker controller owns search text,
 * category and loaded pages, and its changed signal leads to render. The quantities and the total
 * live in the invoice form: add and remove only change the form, and the subscription to it
 * refreshes the rows and the footer. Rows are painted by a delegate that reads roles computed on
 * demand from the form. showProductPickerSheet opens the sheet as a dialog or a bottom sheet and
 * returns the line added last.
 */
#include "features/invoicing/product_picker_sheet.h"

#include "accessibility/accessibility_providers.h"
#include "catalog/catalog_providers.h"
#include "catalog/category_browser.h"
#include "catalog/category_controller.h"
#include "catalog/quick_product_form.h"
#include "formatting/formatting_providers.h"
#include "formatting/quantity_format.h"
#include "foundation/foundation_providers.h"
#include "platform/async/guarded.h"
#include "platform/ui/detached.h"
#include "platform/ui/snack_bar_host.h"
#include "widgets/category_breadcrumb.h"
#include "widgets/category_chips_browser.h"
#include "widgets/category_sidebar.h"
#include "widgets/empty_state_view.h"
#include "widgets/error_state_view.h"
#include "widgets/feature_entries.h"
#include "widgets/kit/column_box.h"
#include "widgets/kit/picker_sheet.h"
#include "widgets/material_icons.h"
#include "widgets/paged_list_footer.h"
#include "widgets/picker_sheet_parts.h"
#include "widgets/progress_spinner.h"
#include "widgets/responsive_layout.h"
#include "widgets/row_painting.h"
#include "widgets/theme_application.h"
#include "widgets/theme_cached.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace orvane {

namespace {

constexpr int kPickerRowMinHeight = 64;
constexpr int kPickerIconSize = 20;
constexpr int kPickerQuantityWidth = 44;

// Where the parts of a product row go: the texts from the start edge, the buttons at the end.
struct PickerRowLayout
{
    QRect texts;
    QRect minus;    // empty while the product is not on the form
    QRect quantity; // empty likewise
    QRect plus;
};

// Places the parts from the end edge inwards: plus, then quantity and minus if the product is on
// the form, then a gap, and the texts take what is left. Both the painting and the button areas
// use this function, so a press lands on the button that is drawn.
PickerRowLayout pickerRowLayout(const QRect& row, Qt::LayoutDirection direction, bool onForm)
{
    const bool rtl = direction == Qt::RightToLeft;
    const QRect inner =
        row.adjusted(rowsize::kPadX, rowsize::kDensePadY, -rowsize::kPadX, -rowsize::kDensePadY);
    // Offsets are measured from the end edge, so one sum serves both directions.
    const auto fromEnd = [&](int offset, int width, int height) {
        // Left to right, the end is the right edge, so the width is taken off as well; right to
        // left, it is the left edge and the offset is simply added. The 1 added in y makes up for
        // QRect rounding its centre down: in an area 40 high from 0 the centre is 19, and a part
        // 40 high starts at 19 - 20 + 1 = 0.
        const int x = rtl ? inner.left() + offset : inner.right() + 1 - offset - width;
        return QRect(x, inner.center().y() - height / 2 + 1, width, height);
    };
    PickerRowLayout layout;
    int used = 0;
    layout.plus = fromEnd(used, rowsize::kButtonSize, rowsize::kButtonSize);
    used += rowsize::kButtonSize;
    if (onForm) {
        layout.quantity = fromEnd(used, kPickerQuantityWidth, rowsize::kButtonSize);
        used += kPickerQuantityWidth;
        layout.minus = fromEnd(used, rowsize::kButtonSize, rowsize::kButtonSize);
        used += rowsize::kButtonSize;
    }
    used += rowsize::kFiguresGap;
    // A very narrow row leaves the texts a width of zero rather than a negative one.
    const int width = std::max(0, inner.width() - used);
    layout.texts =
        QRect(rtl ? inner.right() + 1 - width : inner.left(), inner.top(), width, inner.height());
    return layout;
}

} // namespace

// A product's row: the name over the code, price and stock, and the form's quantity between its
// minus and plus buttons at the end; the row just added is tinted for a moment.
class ProductPickerRowDelegate final : public PagedRowDelegate
{
public:
    using PagedRowDelegate::PagedRowDelegate;

    // The width is left at 0 and only the height carries meaning: the two text lines with their
    // padding, but at least 64.
    QSize measureRow(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        const Fonts& f = fonts();
        return QSize(
            0, std::max(kPickerRowMinHeight, f.texts.textsHeight(true) + 2 * rowsize::kDensePadY));
    }

    // The parts a press can hit. An empty quantity text means the product is not on the form, so
    // minus is left out, just as in paint.
    std::vector<RowButton> buttons(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const override
    {
        const bool onForm = !index.data(ProductPickerSheet::kQuantityRole).toString().isEmpty();
        const PickerRowLayout layout = pickerRowLayout(option.rect, option.direction, onForm);
        std::vector<RowButton> drawn;
        if (onForm)
            drawn.push_back(
                {ProductPickerSheet::kMinusButton, layout.minus, QStringLiteral("کم کردن")});
        drawn.push_back({ProductPickerSheet::kPlusButton, layout.plus, QStringLiteral("افزودن")});
        return drawn;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const OrvaneColorScheme& s = currentOrvaneTheme().scheme;
        const Fonts& f = fonts();
        // Null when the painting widget is not a PagedListView; hoveredRow is then false, and that
        // keeps drawButton from using the pointer.
        const auto* view = qobject_cast<const PagedListView*>(option.widget);
        const QString quantity = index.data(ProductPickerSheet::kQuantityRole).toString();
        const PickerRowLayout layout =
            pickerRowLayout(option.rect, option.direction, !quantity.isEmpty());
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setLayoutDirection(option.direction);

        // Painted first so that hover, texts and buttons lie over the tint. The value runs from 0
        // to 1 as the highlight fades, and rows that are not highlighted report 0.
        const qreal tint = index.data(ProductPickerSheet::kHighlightedRole).toReal();
        if (tint > 0) {
            QPainterPath rounded;
            rounded.addRoundedRect(pickerRowShape(option.rect), 12, 12);
            painter->fillPath(
                rounded, PagedRowDelegate::faded(s.primaryContainer, std::clamp(tint, 0.0, 1.0)));
        }
        paintPickerRowHover(painter, option, 0.06);
        paintPickerRowTexts(painter, option.direction, layout.texts, f.texts,
                            index.data(kPickerTitleRole).toString(),
                            index.data(kPickerSubtitleRole).toString());

        const bool hoveredRow = view && view->hoveredButtonRow() == index;
        const auto drawButton = [&](const QRect& rect, const QString& name, const QString& icon,
                                    bool filled) {
            // The circle is drawn 2 pixels inside the button's area on each side, so an area 40
            // wide holds a circle 36 wide. The whole area still takes presses.
            const QRectF circle = QRectF(rect).adjusted(2, 2, -2, -2);
            if (filled) {
                painter->setPen(Qt::NoPen);
                painter->setBrush(s.primary);
            } else {
                painter->setPen(QPen(s.outline, 1));
                painter->setBrush(Qt::NoBrush);
            }
            painter->drawEllipse(circle);
            if (hoveredRow && view->hoveredButton() == name) {
                QColor layer = filled ? s.onPrimary : s.onSurface;
                layer.setAlphaF(0.12f);
                painter->setPen(Qt::NoPen);
                painter->setBrush(layer);
                painter->drawEllipse(circle);
            }
            const QColor ink = filled ? s.onPrimary : s.onSurfaceVariant;
            // Centres the icon: in an area 40 wide the inset is (40 - 20) / 2 = 10.
            const int inset = (rect.width() - kPickerIconSize) / 2;
            painter->drawPixmap(
                QRect(rect.left() + inset, rect.top() + inset, kPickerIconSize, kPickerIconSize),
                materialIcon(icon, ink, kPickerIconSize).pixmap(kPickerIconSize));
        };
        if (!quantity.isEmpty()) {
            drawButton(layout.minus, ProductPickerSheet::kMinusButton, QStringLiteral("remove"),
                       false);
            painter->setFont(f.quantity);
            painter->setPen(s.onSurface);
            // A quantity wider than its 44 pixels is cut with an ellipsis, so it cannot run into
            // the buttons beside it.
            painter->drawText(layout.quantity, Qt::AlignCenter | Qt::TextSingleLine,
                              QFontMetrics(f.quantity)
                                  .elidedText(quantity, Qt::ElideRight, layout.quantity.width()));
        }
        drawButton(layout.plus, ProductPickerSheet::kPlusButton, QStringLiteral("add"), true);

        paintPickerRowFocus(painter, option);
        painter->restore();
    }

private:
    struct Fonts
    {
        PickerRowFonts texts;
        QFont quantity;
    };

    // The one source of fonts for both measureRow and paint, so the measured height fits the texts
    // that are drawn.
    static const Fonts& fonts()
    {
        return themeCached<Fonts>(TextRole::bodyLarge, [](const OrvaneTheme& theme) {
            return Fonts{pickerRowFonts(theme, TextRole::bodySmall),
                         theme.font(TextRole::titleSmall)};
        });
    }
};

QString ProductPickerSheet::itemKey(qint64 id)
{
    return QStringLiteral("product-picker-item-") + QString::number(id);
}

// Builds the widgets first, then connects the controller, the form, the money formatter and the
// categories, and opens the initial selection last. That order matters, because render and
// renderFooter touch widgets from every part of the sheet and expect them all to exist.
ProductPickerSheet::ProductPickerSheet(ProviderContainer& container,
                                       const EntryOf<InvoiceFormState>& formState,
                                       std::function<InvoiceFormController&()> form,
                                       ProductPickerOptions options, bool wide,
                                       std::function<void()> close, QWidget* parent)
    : QWidget(parent), m_container(container), m_formState(formState), m_form(std::move(form)),
      m_options(std::move(options)), m_wide(wide), m_close(std::move(close)),
      m_money(container.read(moneyFormatterProvider))
{
    setObjectName(QStringLiteral("product-picker"));
    const OrvaneTheme& theme = currentOrvaneTheme();
    // Search text goes through this controller with the pause given here, so what is typed and
    // what is loaded can differ for a moment; the code that adds the first result has to allow for
    // that.
    m_controller =
        new ProductPickerController(container.read(productPageSourceProvider),
                                    *container.read(clockProvider), kPickerSearchPause, this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    QHBoxLayout* header = addPickerSheetTitle(column, kTitle, wide, 8, this);
    m_closeButton = new QToolButton(this);
    m_closeButton->setObjectName(kCloseKey);
    m_closeButton->setToolTip(QStringLiteral("بستن"));
    m_closeButton->setAccessibleName(QStringLiteral("بستن"));
    m_closeButton->setAutoRaise(true);
    m_closeButton->setIconSize(QSize(22, 22));
    m_closeButton->setIcon(
        materialIcon(QStringLiteral("close"), theme.scheme.onSurfaceVariant, 22));
    connect(m_closeButton, &QToolButton::clicked, this, [this] { m_close(); });
    header->addWidget(m_closeButton);

    // The sidebar (wide) beside everything between the header and the footer.
    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    m_sidebarPane = new QWidget(this);
    auto* sidebarRow = new QHBoxLayout(m_sidebarPane);
    sidebarRow->setContentsMargins(0, 0, 0, 0);
    sidebarRow->setSpacing(0);
    auto* divider = new QFrame(m_sidebarPane);
    divider->setFrameShape(QFrame::VLine);
    // The divider goes in alone for now. rebuildBrowser later inserts the sidebar at index 0,
    // which keeps the divider on the side of the list.
    sidebarRow->addWidget(divider);
    middle->addWidget(m_sidebarPane);
    // Hidden until renderBrowsers finds a frequent entry or a category to show.
    m_sidebarPane->setVisible(false);

    const auto [main, mainColumn] = columnBox(0, this);
    m_search = addPickerSearchField(mainColumn, kSearchKey, kSearchLabel, main);
    // Key presses in the search field and in the list both pass through eventFilter, which tells
    // the two apart by the watched object.
    m_search->installEventFilter(this);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_controller->setSearchText(text);
        // The quick-create row follows the text as it is typed.
        render();
    });
    buildBrowsers(mainColumn);

    m_picker.emplace(
        main,
        PickerSheetList<Product>::Keys{kListKey, kLoadingKey, kFooterKey, kErrorKey, kEmptyKey},
        kTitle, kPickerLoadMoreDistance, [](const Product& product) { return itemKey(product.id); },
        [this](const Product& product, int role) -> QVariant {
            // Form values are asked for afresh on each call and not stored in the rows, so after a
            // change to the form or the money unit it is enough to refresh the rows.
            switch (role) {
            case Qt::DisplayRole:
            case kPickerTitleRole:
                return product.name;
            case kPickerSubtitleRole:
                return productPickerSubtitle(product, m_form().defaultUnitPrice(product), m_money);
            // The delegate takes an empty text to mean that the product is not on the form. A
            // quantity of 0 thus gives a row with plus alone, and 2 gives minus, the figure and
            // plus.
            case kQuantityRole: {
                const double quantity = m_form().quantityOfProduct(product.id);
                return quantity > 0 ? formatQuantity(quantity) : QString();
            }
            // Only the product added last carries the tint; with nothing highlighted the
            // comparison is false for every row.
            case kHighlightedRole:
                return m_highlighted == product.id ? m_tint : 0.0;
            // Names the parts the row really shows. The condition must stay the same as the one
            // behind the quantity role, or keys would point at parts that are not drawn.
            case PagedListView::kPartKeysRole:
                if (m_form().quantityOfProduct(product.id) > 0)
                    return QStringList{minusKey(product.id), quantityKey(product.id),
                                       plusKey(product.id)};
                return QStringList{plusKey(product.id)};
            // The row is painted, not made of labels, so its spoken text is put together here:
            // name, subtitle and, if the product is on the form, the quantity.
            case Qt::AccessibleTextRole: {
                QStringList said{
                    product.name,
                    productPickerSubtitle(product, m_form().defaultUnitPrice(product), m_money)};
                const double quantity = m_form().quantityOfProduct(product.id);
                if (quantity > 0)
                    said << formatQuantity(quantity);
                return said.join(QStringLiteral("، "));
            }
            default:
                return {};
            }
        },
        [this](bool retry) { m_controller->loadMore(retry); });
    PagedListView* list = m_picker->list();
    list->setItemDelegate(new ProductPickerRowDelegate(list));
    list->installEventFilter(this);
    // Choosing a row does the same as its plus button, so choosing it twice calls add twice.
    m_picker->onChosen(this, [this](const Product& product) { add(product); });
    connect(list, &PagedListView::buttonPressed, this,
            [this](const QModelIndex& index, const QString& button, const QRect&) {
                // The product is held by value, because adding or removing it sets off a refresh
                // of the list it came from.
                const Product product = m_picker->rows().item(index.row());
                if (button == kMinusButton)
                    remove(product);
                else if (button == kPlusButton)
                    add(product);
            });
    mainColumn->addWidget(m_picker->states(), 1);

    m_quickCreate = new QPushButton(main);
    m_quickCreate->setObjectName(kQuickCreateKey);
    m_quickCreate->setProperty("orvaneVariant", QStringLiteral("text"));
    m_quickCreate->setIcon(materialIcon(QStringLiteral("add_box"), theme.scheme.primary, 20));
    connect(m_quickCreate, &QPushButton::clicked, this, [this] { runDetached(quickCreate()); });
    auto* quickRow = new QHBoxLayout;
    quickRow->setContentsMargins(12, 4, 12, 4);
    quickRow->addWidget(m_quickCreate, 0,
                        QStyle::visualAlignment(layoutDirection(), Qt::AlignLeading));
    quickRow->addStretch(1);
    mainColumn->addLayout(quickRow);
    middle->addWidget(main, 1);
    column->addLayout(middle, 1);

    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    column->addWidget(rule);
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(16, 10, 16, wide ? 14 : 10);
    footer->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_nothingAdded = new QLabel(kProductPickerNothingAdded, this);
    m_nothingAdded->setProperty("orvaneTone", QStringLiteral("variant"));
    m_nothingAdded->setWordWrap(true);
    texts->addWidget(m_nothingAdded);
    m_addedCount = new QLabel(this);
    m_addedCount->setObjectName(kAddedCountKey);
    m_addedCount->setFont(theme.font(TextRole::bodyMedium));
    texts->addWidget(m_addedCount);
    m_total = new QLabel(this);
    m_total->setObjectName(kTotalKey);
    QFont totalFont = theme.font(TextRole::titleSmall);
    m_total->setFont(totalFont);
    texts->addWidget(m_total);
    footer->addLayout(texts, 1);
    m_done = new QPushButton(kDoneLabel, this);
    m_done->setObjectName(kDoneKey);
    m_done->setDefault(false);
    // Without this, a dialog could treat the button as its default, and Enter typed in the search
    // field would close the picker instead of adding a product.
    m_done->setAutoDefault(false);
    connect(m_done, &QPushButton::clicked, this, [this] { m_close(); });
    footer->addWidget(m_done, 0, Qt::AlignVCenter);
    column->addLayout(footer);

    connect(m_controller, &ProductPickerController::changed, this, [this] { render(); });
    connect(m_controller, &ProductPickerController::selectionChanged, this,
            [this](const ProductPickerSelection& selection) {
                if (m_options.onSelection)
                    m_options.onSelection(selection);
            });
    // This is where add and remove become visible: neither updates the footer itself. Form changes
    // made elsewhere while the sheet is open arrive the same way.
    m_formSubscription = m_container.listen(m_formState, [this](const auto&, const auto&) {
        refreshRows();
        renderFooter();
    });
    // The business's unit may come after the sheet opened.
    m_moneySubscription =
        m_container.listen(moneyFormatterProvider, [this](const auto&, const MoneyFormatter& next) {
            // Row subtitles and the footer total are both formatted with m_money, so both have to
            // be redrawn after it is replaced.
            m_money = next;
            refreshRows();
            renderFooter();
        });
    m_categorySubscription =
        m_container.listen(productCategoryControllerProvider,
                           [this](const auto&, const std::vector<ProductCategory>& next) {
                               m_controller->setCategories(next);
                           });
    // The subscription above is for later changes; this read hands over the categories that are
    // already there.
    m_controller->setCategories(m_container.read(productCategoryControllerProvider));
    render();
    renderFooter();
    // Comes last so that the categories are set and each change the controller reports already
    // reaches render.
    m_controller->open(m_options.initialSelection);
}

ProductPickerSheet::~ProductPickerSheet() = default;

// Sized from the window the sheet sits in: a window 900 high gives 765 for the dialog, unless
// kDialogMaxHeight is lower, and 720 for the bottom sheet. While the sheet has no parent window,
// window() returns the sheet itself, so 800 is used instead of its own height.
QSize ProductPickerSheet::sizeHint() const
{
    const QWidget* top = window();
    const int windowHeight = top && top != this ? top->height() : 800;
    if (m_wide)
        return QSize(kDialogWidth,
                     std::min(kDialogMaxHeight, int(std::lround(windowHeight * 0.85))));
    return QSize(kSheetWidth, int(std::lround(windowHeight * 0.8)));
}

// The wide layout gets a breadcrumb here and a sidebar in its own pane; the narrow one gets a slot
// for chips. m_breadcrumb and m_sidebar are therefore made only in the wide layout, m_chips and
// m_chipsSlot only in the narrow one, and later code must test m_wide before using them.
void ProductPickerSheet::buildBrowsers(QVBoxLayout* mainColumn)
{
    if (m_wide) {
        const auto onAll = [this] { m_controller->select(std::nullopt); };
        // The category id 0 only fills the argument: the breadcrumb stays hidden until
        // renderBrowsers gives it the chosen category.
        m_breadcrumb = new CategoryBreadcrumb(
            m_controller->categories(), 0, onAll, [this](qint64 id) { m_controller->select(id); },
            kKeyPrefix);
        auto* crumbRow = new QVBoxLayout;
        crumbRow->setContentsMargins(16, 0, 16, 4);
        crumbRow->addWidget(m_breadcrumb);
        mainColumn->addLayout(crumbRow);
        m_breadcrumb->setVisible(false);
    } else {
        m_chipsSlot = new QVBoxLayout;
        m_chipsSlot->setContentsMargins(0, 0, 0, 0);
        mainColumn->addLayout(m_chipsSlot);
    }
    rebuildBrowser();
}

// Replaces the sidebar or the chips with a new one built from the controller's present state. The
// callbacks only call the controller; the new selection comes back through render.
void ProductPickerSheet::rebuildBrowser()
{
    const ProductPickerState& state = m_controller->state();
    const ProductCategoryTree& tree = m_controller->categories();
    // Remembers what this browser was made with, so that renderBrowsers can tell when it no longer
    // fits.
    m_browserOffersFrequent = state.hasFrequent;
    const auto onAll = [this] { m_controller->select(std::nullopt); };
    const auto onFrequent = [this] { m_controller->select(std::nullopt, true); };
    const auto onCategory = [this](const ProductCategory& category) {
        m_controller->tapCategory(category.id);
    };
    // The browsers take the frequent entry when they are made: one comes anew once known.
    if (m_wide) {
        delete m_sidebar;
        m_sidebar =
            new CategorySidebar(tree, state.hasFrequent, state.frequent, state.categoryId,
                                CategorySidebar::Callbacks{onFrequent, {}, onAll, onCategory},
                                kKeyPrefix, m_sidebarPane);
        m_sidebar->setFixedWidth(kSidebarWidth);
        // Index 0 puts the new sidebar ahead of the divider again, however often it is rebuilt.
        static_cast<QHBoxLayout*>(m_sidebarPane->layout())->insertWidget(0, m_sidebar);
        return;
    }
    delete m_chips;
    CategoryChipsBrowser::Callbacks callbacks;
    callbacks.onFrequent = onFrequent;
    callbacks.onAll = onAll;
    callbacks.onCategory = onCategory;
    m_chips = new CategoryChipsBrowser(tree, state.hasFrequent, state.frequent, state.categoryId,
                                       std::move(callbacks), kKeyPrefix);
    m_chipsSlot->addWidget(m_chips);
}

// Brings the browsers in line with the controller's state. If the browser was made without the
// frequent entry and the state now has one, or the other way round, it is rebuilt first; otherwise
// new content is set on the existing widget.
void ProductPickerSheet::renderBrowsers()
{
    const ProductPickerState& state = m_controller->state();
    const ProductCategoryTree& tree = m_controller->categories();
    if (state.hasFrequent != m_browserOffersFrequent)
        rebuildBrowser();
    if (m_wide) {
        m_sidebar->setContent(tree, state.frequent, state.categoryId);
        m_sidebarPane->setVisible(state.hasFrequent || !tree.roots().empty());
        // The breadcrumb's content is set only when a category is chosen; without one it is hidden
        // and keeps its old content.
        if (state.categoryId)
            m_breadcrumb->setContent(tree, *state.categoryId);
        m_breadcrumb->setVisible(state.categoryId.has_value());
        return;
    }
    m_chips->setContent(tree, state.frequent, state.categoryId);
    m_chips->setVisible(
        !categoryChipsView(tree, state.hasFrequent, state.frequent, state.categoryId).hidden);
}

// Redraws what follows from the controller's state and the search text: browsers, list body and
// the quick-create button. The footer is not part of it, since it depends on the form and the
// money unit.
void ProductPickerSheet::render()
{
    const ProductPickerState& state = m_controller->state();
    renderBrowsers();
    renderBody();
    const std::optional<QString> quick =
        productPickerQuickCreateText(state, m_options.allowQuickCreate, m_search->text());
    m_quickCreate->setVisible(quick.has_value());
    if (quick)
        m_quickCreate->setText(*quick);
    // Stays disabled while a quick-create form is open, so a second one cannot be started from the
    // button.
    m_quickCreate->setEnabled(!m_creating);
}

void ProductPickerSheet::renderBody()
{
    const ProductPickerState& state = m_controller->state();
    const ProductPickerEmpty empty = productPickerEmpty(state, m_controller->categories());
    // The icon and the text are joined into one string, so a different empty message gives a
    // different key. The builder holds its own copy of empty, since it may run after this method
    // has returned.
    m_picker->show(
        state, [this] { m_controller->reload(); }, empty.icon + u'|' + empty.text,
        [this, empty] {
            std::optional<QString> action;
            std::function<void()> onAction;
            // The button clears the category, which widens a search that found nothing in one
            // category to the whole catalogue.
            if (empty.offersAllCategories) {
                action = QStringLiteral("جستجو در همه دسته‌ها");
                onAction = [this] { m_controller->select(std::nullopt); };
            }
            return new EmptyStateView(empty.icon, empty.text, action, onAction);
        });
}

// Shows either the hint that nothing was added or the count with the total, never both. The
// figures come from all lines of the form, not just those added through this sheet.
void ProductPickerSheet::renderFooter()
{
    const InvoiceFormController& form = m_form();
    const std::vector<InvoiceFormLine>& lines = form.state().lines;
    const std::optional<QString> added = productPickerAddedText(lines);
    m_nothingAdded->setVisible(!added);
    m_addedCount->setVisible(added.has_value());
    m_total->setVisible(added.has_value());
    if (!added)
        return;
    m_addedCount->setText(*added);
    m_total->setText(QStringLiteral("جمع فاکتور: ") + m_money.formatWithUnit(form.totals().total));
}

void ProductPickerSheet::refreshRows()
{
    m_picker->refresh();
}

std::vector<qint64> ProductPickerSheet::shownIds() const
{
    return m_picker->shownIds();
}

// A caller's onAdd takes the place of addLine, so it has to put the product on the form itself and
// return the line it used. The row is then highlighted whichever way was taken.
void ProductPickerSheet::add(const Product& product)
{
    m_lastAddedLine = m_options.onAdd ? m_options.onAdd(product) : m_form().addLine(product);
    highlight(product.id);
}

void ProductPickerSheet::remove(const Product& product)
{
    m_form().decrementProduct(product.id);
}

// Tints the row of the product just added and asks the clock to fade it out after kHighlightTime.
// There is one highlighted product at a time, so adding another moves the tint to its row.
void ProductPickerSheet::highlight(qint64 productId)
{
    m_highlighted = productId;
    fadeTint(1.0);
    m_highlightTimer =
        m_container.read(clockProvider)->singleShot(kHighlightTime, [this, alive = QPointer(this)] {
            // The sheet may be closed before the time is up; the QPointer is then null and nothing
            // of the sheet is touched.
            if (alive)
                fadeTint(0.0);
        });
}

// Moves the tint from its present value to the target, either step by step or, with reduced
// motion, in one go. Both ways end in settle.
void ProductPickerSheet::fadeTint(qreal to)
{
    // Stopping an animation before its end does not emit finished, so the settle step of the old
    // fade is skipped. If it ran, a fade-out cut short by a new add would clear the product just
    // highlighted.
    if (m_fade)
        m_fade->stop();
    const auto settle = [this, to] {
        m_tint = to;
        // Once the tint is gone no product counts as highlighted.
        if (to <= 0)
            m_highlighted.reset();
        refreshRows();
    };
    if (m_container.read(reducedMotionProvider)) {
        settle();
        return;
    }
    m_fade = new QVariantAnimation(this);
    m_fade->setDuration(kTintTime.count());
    // Starting from the current tint avoids a jump: a row added again while it has faded to 0.4
    // goes from 0.4 back to 1.
    m_fade->setStartValue(m_tint);
    m_fade->setEndValue(to);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_tint = value.toReal();
        // During the fade only the colour changes, so a repaint is enough for each step; the full
        // refresh waits for settle.
        m_picker->list()->viewport()->update();
    });
    connect(m_fade, &QVariantAnimation::finished, this, settle);
    m_fade->start(QAbstractAnimation::DeleteWhenStopped);
}

// Handles the keyboard for the search field and the list. Returning true consumes the key, while
// false or the base call lets the watched widget handle it as usual.
bool ProductPickerSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* press = static_cast<QKeyEvent*>(event);
    const int key = press->key();
    if (watched == m_search)
        return m_picker->searchKey(key, [this](const Product& first) {
            // Only a list that answers the text typed: a search still pausing has not loaded.
            if (m_search->text().trimmed() == m_controller->state().query)
                add(first);
        });
    if (watched == m_picker->list()) {
        const QModelIndex current = m_picker->list()->currentIndex();
        // With no current row there is no product to act on, so the key goes on to the list.
        if (!current.isValid())
            return false;
        // Equal counts as plus because many keyboards have both signs on one key, and this saves
        // pressing Shift.
        if (key == Qt::Key_Plus || key == Qt::Key_Equal) {
            add(m_picker->rows().item(current.row()));
            return true;
        }
        if (key == Qt::Key_Minus) {
            remove(m_picker->rows().item(current.row()));
            return true;
        }
        // Up on the first row has nowhere to go within the list, so it leads back to the search
        // field.
        if (key == Qt::Key_Up && current.row() == 0) {
            m_search->setFocus(Qt::BacktabFocusReason);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The two icons are made with a theme colour baked in, so they do not follow a theme change by
// themselves and are made anew here.
void ProductPickerSheet::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) {
        const OrvaneTheme& theme = currentOrvaneTheme();
        m_closeButton->setIcon(
            materialIcon(QStringLiteral("close"), theme.scheme.onSurfaceVariant, 22));
        m_quickCreate->setIcon(materialIcon(QStringLiteral("add_box"), theme.scheme.primary, 20));
    }
}

// Opens the quick product form with the typed text and the chosen category, then puts the result
// in the list and, if asked, on the invoice. m_creating is set before the wait and cleared after
// the catch, so the button works again after a result, a cancel or a failure.
QCoro::Task<> ProductPickerSheet::quickCreate()
{
    if (m_creating)
        co_return;
    m_creating = true;
    render();
    std::optional<QuickProductResult> result;
    try {
        const QuickProductFormOpener open = m_container.read(quickProductFormOpenerProvider);
        result = co_await guarded(this, open(this, m_container, m_search->text().trimmed(),
                                             m_controller->state().categoryId, std::nullopt));
    } catch (...) {
        // The form reports its own failures; the picker stays as it was.
    }
    m_creating = false;
    render();
    // Empty when the form was closed without a product or failed; the list and the invoice then
    // stay unchanged.
    if (!result)
        co_return;
    // The product goes into the list before it is added, so there is a row for the highlight to
    // tint.
    m_controller->putFirst(result->product);
    if (result->addToInvoice)
        add(result->product);
    // The message appears only for a product that was really created, and its text also depends on
    // whether it was put on the invoice.
    if (result->created)
        if (SnackBarHost* host = SnackBarHost::of(this))
            host->show(
                SnackBar{productPickerCreatedText(result->product.name, result->addToInvoice)});
}

// Opens the picker and waits until it closes, then returns the line of the last add, or nothing if
// no product was added. The container and the form state are held by address in the builder, so
// both must outlive the modal.
QCoro::Task<std::optional<int>> showProductPickerSheet(QWidget* anchor,
                                                       ProviderContainer& container,
                                                       const EntryOf<InvoiceFormState>& formState,
                                                       std::function<InvoiceFormController&()> form,
                                                       ProductPickerOptions options)
{
    // Without an anchor the narrow bottom sheet is used.
    const bool wide = anchor && windowSizeClassOf(anchor) == WindowSizeClass::expanded;
    ProviderContainer* scope = &container;
    const EntryOf<InvoiceFormState>* entry = &formState;
    // Kept here: the modal destroys the sheet when it closes.
    auto lastLine = std::make_shared<std::optional<int>>();
    options.onAdd = [lastLine, add = std::move(options.onAdd), form](const Product& product) {
        const int line = add ? add(product) : form().addLine(product);
        *lastLine = line;
        return line;
    };
    // The modal's own bool answer carries nothing: the sheet only ever dismisses, and the real
    // result travels through lastLine.
    ModalBuilder<bool> build = [scope, entry, form, options,
                                wide](ModalCloser<bool> closer) -> QWidget* {
        return new ProductPickerSheet(*scope, *entry, form, options, wide,
                                      [closer] { closer.dismiss(); });
    };
    if (wide) {
        DialogOptions dialog;
        dialog.maxWidth = ProductPickerSheet::kDialogWidth;
        co_await showDialog<bool>(anchor, std::move(build), dialog);
    } else {
        SheetOptions sheet;
        sheet.maxWidth = ProductPickerSheet::kSheetWidth;
        // The same share of the window height that sizeHint uses for the narrow sheet; change both
        // together.
        sheet.heightFactor = 0.8;
        co_await showSheet<bool>(anchor, std::move(build), sheet);
    }
    co_return *lastLine;
}

} // namespace orvane
