/*
 * Runs a short product form inside a dialog or sheet and ends by handing one result to the modal's
 * closer. Typed text stays in the input widgets, while the category, barcodes, type and switches
 * live in m_choices; both are joined only when saving. A save validates first, then searches for
 * products with similar names, and either shows those on a second page or creates the product
 * directly. m_saving spans the search and the creation, and render() turns it into disabled
 * buttons and a spinner. Dismissal, an existing pick and a successful creation are the three ways
 * the form closes itself.
 */
#include "features/catalog/quick_product_form.h"

#include "catalog/catalog_exception.h"
#include "catalog/catalog_providers.h"
#include "catalog/category_controller.h"
#include "catalog/product_list_controller.h"
#include "catalog/product_type_text.h"
#include "features/catalog/category_tree_picker.h"
#include "features/catalog/product_fields.h"
#include "formatting/formatting_providers.h"
#include "formatting/thousands_separator_input_formatter.h"
#include "platform/async/guarded.h"
#include "platform/ui/detached.h"
#include "widgets/barcode_fields.h"
#include "widgets/form_parts.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/material_icons.h"
#include "widgets/progress_spinner.h"
#include "widgets/responsive_layout.h"
#include "widgets/text_input_filter.h"
#include "widgets/theme_application.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

// The field read by its caption, with its error line under it when it has one.
QWidget* labelled(const QString& caption, QWidget* field, QLabel* error, QWidget* parent)
{
    // The accessible name goes on the widget passed in, so an input wrapped in another widget
    // needs its own name set by the caller.
    field->setAccessibleName(caption);
    return captionedField(caption, field,
                          error ? std::vector<QWidget*>{error} : std::vector<QWidget*>{}, parent);
}

QLineEdit* textField(const QString& key, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(key);
    return field;
}

QLabel* fieldError(const QString& key, QWidget* parent)
{
    QLabel* line = errorLine(parent, Qt::AlignLeading);
    line->setObjectName(key);
    return line;
}

} // namespace

// The choices are filled before buildForm() because the barcode field takes its starting list from
// them while it is built. The refresh calls come last, since they write to widgets that
// buildForm() creates.
QuickProductForm::QuickProductForm(ProviderContainer& container, QString initialName,
                                   std::optional<qint64> initialCategoryId,
                                   std::optional<QString> initialBarcode,
                                   ModalCloser<QuickProductResult> closer, QWidget* parent)
    : QWidget(parent), m_container(container), m_closer(std::move(closer)),
      m_money(container.read(moneyFormatterProvider))
{
    setObjectName(QStringLiteral("quick-product-form"));
    m_choices.categoryId = initialCategoryId;
    // A blank barcode is dropped and others are trimmed, so " 123 " starts the list with "123" and
    // "  " leaves it empty.
    if (initialBarcode && !initialBarcode->trimmed().isEmpty())
        m_choices.barcodes << initialBarcode->trimmed();

    auto* outer = bareColumn(this);
    m_pages = new QStackedWidget(this);
    outer->addWidget(m_pages);

    // The form page must be added first: showForm() returns to it by index 0. The scroll area
    // takes ownership of the parentless widget from buildForm().
    auto* scroll = new QScrollArea(m_pages);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The resizable form follows the viewport's width, so it scrolls only vertically.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(buildForm());
    m_pages->addWidget(scroll);

    // The second page stays empty until showSimilar() fills it.
    m_similar = new QWidget(m_pages);
    m_similar->setObjectName(kSimilarKey);
    m_pages->addWidget(m_similar);

    m_name.field->setText(initialName.trimmed());
    // With the suggested name selected, the first key typed replaces it, while Enter keeps it and
    // moves on to the unit.
    m_name.field->selectAll();
    m_name.field->setFocus();

    // Categories can change while the form is open; each change redraws the button's text, so a
    // category that appears later gets its name shown. The listener touches m_category, so it is
    // registered after the form is built.
    m_categories = m_container.listen(
        productCategoryControllerProvider,
        [this](const auto&, const std::vector<ProductCategory>&) { refreshCategory(); });
    refreshCategory();
    refreshType();
    render();
}

// Builds the first page and wires its inputs to m_choices. Initial check states are set before
// their toggled signals are connected, because refreshType() uses m_trackStock and m_minStockBox,
// which do not exist yet at that point. Those states therefore never reach m_choices, whose own
// defaults have to agree with them.
QWidget* QuickProductForm::buildForm()
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(12);

    auto* title = new QLabel(kTitle, form);
    title->setFont(theme.font(TextRole::titleLarge));
    column->addWidget(title);

    m_name.field = textField(kNameKey, form);
    m_name.error = fieldError(errorKey(kNameKey), form);
    column->addWidget(labelled(QStringLiteral("نام کالا"), m_name.field, m_name.error, form));

    m_category = new QPushButton(form);
    m_category->setObjectName(kCategoryKey);
    m_category->setProperty("orvaneVariant", QStringLiteral("outlined"));
    column->addWidget(labelled(QStringLiteral("دسته‌بندی"), m_category, nullptr, form));
    connect(m_category, &QPushButton::clicked, this, [this] { runDetached(pickCategory()); });

    m_unit = textField(kUnitKey, form);
    m_unit->setText(kQuickProductDefaultUnit);
    m_price.field = leftToRightField(kPriceKey, form);
    installInputFilters(m_price.field, {thousandsSeparatorInputFormatter});
    m_price.error = fieldError(errorKey(kPriceKey), form);
    auto* row = new ResponsiveFieldRow({}, 500, form);
    row->addWidget(labelled(QStringLiteral("واحد"), m_unit, nullptr, row));
    // The suffix shows the unit of m_money, the same formatter that later validates the price and
    // builds the request, so label and parsing agree.
    row->addWidget(labelled(QStringLiteral("قیمت فروش"),
                            fieldWithSuffix(m_price.field, currencyUnitLabel(m_money.unit())),
                            m_price.error, row));
    // labelled() named the widget returned by fieldWithSuffix(), so the line edit that takes the
    // focus gets the caption here as well.
    m_price.field->setAccessibleName(QStringLiteral("قیمت فروش"));
    column->addWidget(row);

    m_more = new QToolButton(form);
    m_more->setObjectName(kMoreKey);
    m_more->setText(QStringLiteral("مشخصات بیشتر"));
    m_more->setCheckable(true);
    m_more->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_more->setArrowType(Qt::LeftArrow);
    column->addWidget(m_more);

    m_moreBody = new QWidget(form);
    auto* more = bareColumn(m_moreBody, 12);
    m_purchase.field = leftToRightField(kPurchaseKey, m_moreBody);
    installInputFilters(m_purchase.field, {thousandsSeparatorInputFormatter});
    m_purchase.error = fieldError(errorKey(kPurchaseKey), m_moreBody);
    more->addWidget(
        labelled(QStringLiteral("قیمت خرید"), m_purchase.field, m_purchase.error, m_moreBody));
    m_code = leftToRightField(kCodeKey, m_moreBody);
    more->addWidget(labelled(QStringLiteral("کد کالا"), m_code, nullptr, m_moreBody));

    // The list starts from m_choices and the callback writes every reported change back, so saving
    // reads the barcodes from m_choices and not from this widget.
    m_barcodes = new BarcodeListField(
        m_choices.barcodes, [this](const QStringList& barcodes) { m_choices.barcodes = barcodes; },
        m_moreBody);
    m_barcodes->setObjectName(kBarcodesKey);
    more->addWidget(m_barcodes);

    auto* types = new QHBoxLayout;
    m_goods = new QRadioButton(productTypeText(ProductType::goods), m_moreBody);
    m_goods->setObjectName(kGoodsKey);
    m_service = new QRadioButton(productTypeText(ProductType::service), m_moreBody);
    m_service->setObjectName(kServiceKey);
    // The group makes the two buttons exclusive, so checking the service button unchecks the goods
    // button. Listening to m_goods alone therefore covers both directions: true means goods, false
    // means service.
    auto* typeGroup = new QButtonGroup(m_moreBody);
    typeGroup->addButton(m_goods);
    typeGroup->addButton(m_service);
    m_goods->setChecked(true);
    types->addWidget(m_goods);
    types->addWidget(m_service);
    types->addStretch(1);
    more->addLayout(types);
    connect(m_goods, &QRadioButton::toggled, this, [this](bool goods) {
        m_choices.type = goods ? ProductType::goods : ProductType::service;
        refreshType();
    });

    m_trackStock = new QCheckBox(QStringLiteral("پیگیری موجودی"), m_moreBody);
    m_trackStock->setObjectName(kTrackStockKey);
    m_trackStock->setChecked(true);
    more->addWidget(m_trackStock);
    connect(m_trackStock, &QCheckBox::toggled, this, [this](bool on) {
        m_choices.trackStock = on;
        refreshType();
    });
    m_minStock.field = leftToRightField(kMinStockKey, m_moreBody);
    m_minStock.error = fieldError(errorKey(kMinStockKey), m_moreBody);
    // Keeps the caption, input and error line as one box so that refreshType() can show or hide
    // them together.
    m_minStockBox =
        labelled(QStringLiteral("حداقل موجودی"), m_minStock.field, m_minStock.error, m_moreBody);
    more->addWidget(m_minStockBox);

    m_taxExempt = new QCheckBox(QStringLiteral("معاف از مالیات"), m_moreBody);
    m_taxExempt->setObjectName(kTaxExemptKey);
    more->addWidget(m_taxExempt);
    connect(m_taxExempt, &QCheckBox::toggled, this, [this](bool on) { m_choices.taxExempt = on; });

    m_description = new ProductDescriptionField(kDescriptionKey, true, m_moreBody);
    more->addWidget(labelled(ProductDescriptionField::kLabel, m_description, nullptr, m_moreBody));
    // Starts hidden to match the unchecked m_more button. From here on visibility follows that
    // button's toggled signal, so code that wants the section open checks the button, as
    // showErrors() does, and the arrow stays in step.
    m_moreBody->hide();
    column->addWidget(m_moreBody);
    connect(m_more, &QToolButton::toggled, this, [this](bool open) {
        m_moreBody->setVisible(open);
        m_more->setArrowType(open ? Qt::DownArrow : Qt::LeftArrow);
    });

    m_error = errorLine(form, Qt::AlignLeading);
    m_error->setObjectName(kErrorKey);
    column->addWidget(m_error);

    m_saveAdd = new QPushButton(QStringLiteral("ذخیره و افزودن به فاکتور"), form);
    m_saveAdd->setObjectName(kSaveAddKey);
    // The spinner sits in a layout inside the button itself. render() blanks the button's text
    // while saving, so the two are not drawn over each other.
    auto* spinnerLayout = bareRow(m_saveAdd);
    m_saveSpinner = new ProgressSpinner(20, m_saveAdd);
    m_saveSpinner->hide();
    spinnerLayout->addWidget(m_saveSpinner, 0, Qt::AlignCenter);
    m_saveOnly = new QPushButton(QStringLiteral("فقط تعریف کالا"), form);
    m_saveOnly->setObjectName(kSaveOnlyKey);
    m_saveOnly->setProperty("orvaneVariant", QStringLiteral("outlined"));
    m_cancel = new QPushButton(QStringLiteral("انصراف"), form);
    m_cancel->setObjectName(kCancelKey);
    m_cancel->setProperty("orvaneVariant", QStringLiteral("text"));
    column->addWidget(m_saveAdd);
    column->addWidget(m_saveOnly);
    column->addWidget(m_cancel);
    column->addStretch(1);

    connect(m_saveAdd, &QPushButton::clicked, this, [this] { requestSave(true); });
    connect(m_saveOnly, &QPushButton::clicked, this, [this] { requestSave(false); });
    // Enter in the price field acts as the main save button, with the product going to the
    // invoice. Enter in the name field only moves the focus to the unit.
    connect(m_price.field, &QLineEdit::returnPressed, this, [this] { requestSave(true); });
    // setFocus is overloaded in QWidget; qOverload<>() selects the slot without arguments.
    connect(m_name.field, &QLineEdit::returnPressed, m_unit, qOverload<>(&QWidget::setFocus));
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_closer.dismiss(); });
    return form;
}

// The values are positional, so their order must match the fields of QuickProductTexts. Most are
// plain strings, and a swapped pair would compile without complaint.
QuickProductTexts QuickProductForm::texts() const
{
    return {m_name.field->text(),        m_unit->text(), m_price.field->text(),
            m_purchase.field->text(),    m_code->text(), m_minStock.field->text(),
            m_description->toPlainText()};
}

// Writes all four error lines on each call: a field without an error gets an empty string, which
// replaces the message of an earlier attempt.
void QuickProductForm::showErrors(const QuickProductErrors& errors)
{
    m_name.showError(errors.name.value_or(QString()));
    m_price.showError(errors.salePrice.value_or(QString()));
    m_purchase.showError(errors.purchasePrice.value_or(QString()));
    m_minStock.showError(errors.minStock.value_or(QString()));
    // A message inside the closed section would go unseen.
    if ((errors.purchasePrice || errors.minStock) && !m_more->isChecked())
        m_more->setChecked(true);
}

// An id that the tree does not hold is shown as kNoCategory, but m_choices keeps it. The name then
// appears by itself if a later category change brings that id in.
void QuickProductForm::refreshCategory()
{
    const ProductCategoryTree tree =
        m_container.read(productCategoryControllerProvider.notifier()).tree();
    const std::optional<ProductCategory> chosen =
        m_choices.categoryId ? tree.byId(*m_choices.categoryId) : std::nullopt;
    m_category->setText(chosen && tree.contains(chosen->id) ? chosen->name : kNoCategory);
}

// Only visibility changes here. Switching to service hides the stock box without unchecking it, so
// switching back to goods brings back the earlier choice.
void QuickProductForm::refreshType()
{
    const bool goods = m_choices.type == ProductType::goods;
    m_trackStock->setVisible(goods);
    m_minStockBox->setVisible(quickProductTracksStock(m_choices));
}

// Derives the state of the buttons and the spinner from m_saving alone, so it has to be called
// after each change of that flag.
void QuickProductForm::render()
{
    for (QPushButton* button : {m_saveAdd, m_saveOnly, m_cancel})
        button->setEnabled(!m_saving);
    m_saveSpinner->setVisible(m_saving);
    m_saveAdd->setText(m_saving ? QString() : QStringLiteral("ذخیره و افزودن به فاکتور"));
    // The two buttons of the similar page are null until showSimilar() has run once, and the
    // constructor already calls render() before that.
    if (m_createAnyway)
        m_createAnyway->setEnabled(!m_saving);
    if (m_backToForm)
        m_backToForm->setEnabled(!m_saving);
}

QCoro::Task<> QuickProductForm::pickCategory()
{
    const ProductCategoryTree tree =
        m_container.read(productCategoryControllerProvider.notifier()).tree();
    // The picker is given a preselected category only if the tree still holds it; otherwise it
    // opens with none.
    const std::optional<qint64> chosen =
        m_choices.categoryId && tree.contains(*m_choices.categoryId) ? m_choices.categoryId
                                                                     : std::nullopt;
    const auto picked = co_await guarded(this, showCategoryTreePicker(this, m_container, chosen));
    // An empty result leaves the earlier category in place.
    if (!picked)
        co_return;
    m_choices.categoryId = picked->categoryId;
    refreshCategory();
}

// Both save buttons and Enter in the price field come here. The flag is checked first because
// Enter does not go through the disabled buttons, and a second save would otherwise start beside
// the running one. Invalid input ends here with its messages shown and m_saving untouched.
void QuickProductForm::requestSave(bool addToInvoice)
{
    if (m_saving)
        return;
    const QuickProductErrors errors = validateQuickProduct(texts(), m_choices, m_money);
    showErrors(errors);
    if (!errors.ok())
        return;
    // Remembered in a member because the result may be produced much later, from a button on the
    // similar page.
    m_addToInvoice = addToInvoice;
    m_saving = true;
    setErrorText(m_error, QString());
    render();
    runDetached(findSimilarThenSave());
}

// Entered with m_saving already true. With matches the flag is released, since the user now has to
// choose; without matches it stays set through create().
QCoro::Task<> QuickProductForm::findSimilarThenSave()
{
    // A search that fails finds nothing: the product is then created directly.
    std::vector<Product> similar =
        co_await guarded(this, findSimilarProducts(m_container, m_name.field->text()));
    if (!similar.empty()) {
        m_saving = false;
        showSimilar(std::move(similar));
        // Runs after showSimilar() because that call makes the new page buttons, whose enabled
        // state render() sets.
        render();
        co_return;
    }
    co_await guarded(this, create());
}

// Rebuilds the page from nothing for each search, as going back to the form and saving again can
// bring other matches.
void QuickProductForm::showSimilar(std::vector<Product> similar)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    // A widget holds one layout, so the old one must go before a new one is installed. Deleting a
    // layout leaves its widgets alive, which is why the children are removed separately.
    delete m_similar->layout();
    // These deletions wait for the event loop. m_createAnyway and m_backToForm are pointed at new
    // buttons before this function returns, so neither is left on a deleted one.
    for (QWidget* child : m_similar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->deleteLater();
    auto* column = new QVBoxLayout(m_similar);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(8);
    auto* title =
        new QLabel(QStringLiteral("منظورتان یکی از این‌هاست؟"), m_similar);
    title->setFont(theme.font(TextRole::titleLarge));
    column->addWidget(title);
    for (const Product& product : similar) {
        auto* entry = new QWidget(m_similar);
        entry->setObjectName(similarKey(product.id));
        auto* row = new QHBoxLayout(entry);
        row->setContentsMargins(0, 4, 0, 4);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* name = new QLabel(product.name, entry);
        name->setFont(theme.font(TextRole::bodyLarge));
        auto* line = new QLabel(quickProductSimilarLine(product, m_money), entry);
        line->setFont(theme.font(TextRole::bodySmall));
        line->setProperty("orvaneTone", QStringLiteral("variant"));
        texts->addWidget(name);
        texts->addWidget(line);
        row->addLayout(texts, 1);
        auto* pick = new QPushButton(QStringLiteral("همین را بردار"), entry);
        pick->setObjectName(similarPickKey(product.id));
        pick->setProperty("orvaneVariant", QStringLiteral("text"));
        row->addWidget(pick);
        // The product is captured by value because the vector ends with this call, long before a
        // click. The final false marks a product that already existed; create() passes true.
        connect(pick, &QPushButton::clicked, this, [this, product] {
            m_closer.close(QuickProductResult{product, m_addToInvoice, false});
        });
        column->addWidget(entry);
    }
    column->addSpacing(8);
    m_createAnyway = new QPushButton(QStringLiteral("نه، کالای جدید بساز"), m_similar);
    m_createAnyway->setObjectName(kCreateAnywayKey);
    connect(m_createAnyway, &QPushButton::clicked, this, [this] {
        if (m_saving)
            return;
        runDetached(create());
    });
    m_backToForm = new QPushButton(QStringLiteral("بازگشت به فرم"), m_similar);
    m_backToForm->setObjectName(kBackToFormKey);
    m_backToForm->setProperty("orvaneVariant", QStringLiteral("text"));
    connect(m_backToForm, &QPushButton::clicked, this, [this] { showForm(); });
    column->addWidget(m_createAnyway);
    column->addWidget(m_backToForm);
    column->addStretch(1);
    m_pages->setCurrentWidget(m_similar);
}

void QuickProductForm::showForm()
{
    m_pages->setCurrentIndex(0);
    m_name.field->setFocus();
}

// Reached either straight from the search or from the button that creates despite the matches. In
// the second case m_saving was released, so it is set again here.
QCoro::Task<> QuickProductForm::create()
{
    m_saving = true;
    setErrorText(m_error, QString());
    render();
    try {
        const ProductCategoryTree tree =
            m_container.read(productCategoryControllerProvider.notifier()).tree();
        ProductCreate request = quickProductRequest(texts(), m_choices, m_money, tree);
        ProductListController& products =
            m_container.read(productListControllerProvider.notifier());
        Product created = co_await guarded(this, products.createProduct(std::move(request)));
        // m_saving stays true after success, so the buttons remain disabled while the modal
        // closes.
        m_closer.close(QuickProductResult{std::move(created), m_addToInvoice, true});
    } catch (const CatalogException& refused) {
        m_saving = false;
        // The error line is on the form page, so a failure that began on the similar page has to
        // switch back first, or its message would not be seen.
        showForm();
        setErrorText(m_error, refused.message());
        render();
    } catch (...) {
        m_saving = false;
        showForm();
        setErrorText(m_error, kUnexpected);
        render();
    }
}

QCoro::Task<std::optional<QuickProductResult>>
showQuickProductForm(QWidget* anchor, ProviderContainer& container, QString initialName,
                     std::optional<qint64> initialCategoryId, std::optional<QString> initialBarcode)
{
    // The builder and the form keep only a pointer and a reference to the container, so it must
    // outlive the modal. The texts and ids are captured by value.
    ProviderContainer* scope = &container;
    ModalBuilder<QuickProductResult> build =
        [scope, initialName, initialCategoryId,
         initialBarcode](ModalCloser<QuickProductResult> closer) -> QWidget* {
        return new QuickProductForm(*scope, initialName, initialCategoryId, initialBarcode,
                                    std::move(closer));
    };
    if (windowSizeClassOf(anchor ? anchor->window() : nullptr) == WindowSizeClass::expanded) {
        DialogOptions options;
        options.maxWidth = QuickProductForm::kDialogWidth;
        co_return co_await showDialog<QuickProductResult>(anchor, std::move(build), options);
    }
    SheetOptions options;
    options.maxWidth = QuickProductForm::kSheetWidth;
    co_return co_await showSheet<QuickProductResult>(anchor, std::move(build), options);
}

} // namespace orvane
