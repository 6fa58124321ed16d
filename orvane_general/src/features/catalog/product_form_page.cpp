/*
 * Runs the page that creates or edits one product. buildFields() makes the widgets once; from then
 * on the text lives in the fields, the other picks in m_choices and the product as last known in
 * m_current, and render() works out from these what is visible. save() checks the input and starts
 * submit(), which sends it and then closes the page or shows the refusal. The listeners on
 * categories, settings and preferences also end in render(), so they are registered after the
 * fields exist.
 */
#include "features/catalog/product_form_page.h"

#include "api/connection_status.h"
#include "catalog/catalog_exception.h"
#include "catalog/catalog_providers.h"
#include "catalog/category_controller.h"
#include "catalog/product_list_controller.h"
#include "catalog/product_type_text.h"
#include "catalog/stock_text.h"
#include "features/catalog/category_tree_picker.h"
#include "features/catalog/product_fields.h"
#include "features/catalog/stock_adjust_dialog.h"
#include "features/catalog/stock_badge.h"
#include "features/catalog/stock_movements_sheet.h"
#include "formatting/formatting_providers.h"
#include "formatting/percent_input_formatter.h"
#include "formatting/quantity_format.h"
#include "formatting/thousands_separator_input_formatter.h"
#include "invoicing/invoicing_providers.h"
#include "invoicing/models/accounting_settings.h"
#include "nav/routes.h"
#include "platform/async/guarded.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "platform/ui/snack_bar_host.h"
#include "preferences/last_choice_store.h"
#include "preferences/preferences_providers.h"
#include "preferences/prefs_access.h"
#include "preferences/user_preferences_controller.h"
#include "widgets/action_row.h"
#include "widgets/barcode_fields.h"
#include "widgets/feature_entries.h"
#include "widgets/form_parts.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/kit/record_form.h"
#include "widgets/layout_clearing.h"
#include "widgets/material_icons.h"
#include "widgets/orvane_drop_down.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/responsive_layout.h"
#include "widgets/router_entry.h"
#include "widgets/text_input_filter.h"
#include "widgets/theme_application.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

// The address under the tax-system id field.
const QString kMudianSite = QStringLiteral("stuffid.tax.gov.ir");

// Makes a muted, wrapping hint whose height is capped at the given number of lines. Two lines at a
// spacing of 18 give 2 * 18 + 4 = 40 pixels; text beyond that is cut off, so a longer hint needs a
// larger count.
QLabel* productHint(const QString& text, QWidget* parent, int lines = 2)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setProperty("orvaneTone", QStringLiteral("variant"));
    label->setFont(currentOrvaneTheme().font(TextRole::bodySmall));
    label->setMaximumHeight(QFontMetrics(label->font()).lineSpacing() * lines + 4);
    return label;
}

// The server's field name to the key of the field that shows it.
QString fieldKeyOfServerField(const QString& field)
{
    // Several server names can share one field: opening_quantity and new_quantity both lead to the
    // opening stock, opening_unit_cost and unit_cost both to its cost. A server field that gets
    // its own input here needs an entry, or its message ends up under the form.
    static const QHash<QString, QString> keys = {
        {QStringLiteral("name"), ProductFormPage::kNameKey},
        {QStringLiteral("type"), ProductFormPage::kTypeKey},
        {QStringLiteral("sale_price"), ProductFormPage::kSalePriceKey},
        {QStringLiteral("track_stock"), ProductFormPage::kTrackStockKey},
        {QStringLiteral("opening_quantity"), ProductFormPage::kOpeningQuantityKey},
        {QStringLiteral("new_quantity"), ProductFormPage::kOpeningQuantityKey},
        {QStringLiteral("code"), ProductFormPage::kCodeKey},
        {QStringLiteral("category_id"), ProductFormPage::kCategoryKey},
        {QStringLiteral("purchase_price"), ProductFormPage::kPurchasePriceKey},
        {QStringLiteral("min_stock"), ProductFormPage::kMinStockKey},
        {QStringLiteral("opening_unit_cost"), ProductFormPage::kOpeningCostKey},
        {QStringLiteral("unit_cost"), ProductFormPage::kOpeningCostKey},
        {QStringLiteral("is_tax_exempt"), ProductFormPage::kTaxExemptKey},
        {QStringLiteral("is_active"), ProductFormPage::kActiveKey},
        {QStringLiteral("mudian_item_id"), ProductFormPage::kMudianKey},
        {QStringLiteral("description"), ProductFormPage::kDescriptionKey},
    };
    // A message about one entry, such as barcodes.2, goes to the list as a whole.
    if (field == QLatin1String("barcodes") || field.startsWith(QLatin1String("barcodes.")))
        return ProductFormPage::kBarcodesKey;
    // An unknown name yields an empty key, which showRefusal() takes as a message without a field.
    return keys.value(field);
}

} // namespace

// Gives the object name of a field's error line, built from the field's own key so that the two
// stay paired.
QString ProductFormPage::errorKey(const QString& fieldKey)
{
    return fieldKey + QStringLiteral("-error");
}

ProductFormPage::ProductFormPage(ProviderContainer& container, ProductFormMode mode,
                                 std::optional<Product> product, QWidget* parent)
    : QWidget(parent), m_container(container),
      m_form(mode, product, container.read(moneyFormatterProvider)), m_current(product)
{
    setObjectName(QStringLiteral("product-form-page"));
    setLayoutDirection(Qt::RightToLeft);
    std::optional<QString> rememberedType;
    std::optional<QString> rememberedCategory;
    // The remembered type and category are read for a new product alone; in edit mode both stay
    // empty and initialChoices() gets nothing to suggest.
    if (mode == ProductFormMode::create) {
        const std::shared_ptr<LastChoiceStore> store = m_container.read(lastChoiceStoreProvider);
        rememberedType = store->read(kProductTypeChoiceKey.toString());
        rememberedCategory = store->read(kProductCategoryChoiceKey.toString());
    }
    // Has to come before buildFields(), which reads m_choices for the type, the barcodes and the
    // check boxes.
    m_choices = m_form.initialChoices(rememberedType, rememberedCategory);

    auto* outer = bareColumn(this, 0);
    outer->addWidget(new OrvaneSubPageAppBar(mode == ProductFormMode::create
                                                 ? QStringLiteral("محصول جدید")
                                                 : QStringLiteral("ویرایش محصول"),
                                             m_container.read(routerProvider).get(), this));
    // Has to exist before buildFields() too: the fields register with it for change tracking, and
    // the save button is made by it. Its callback is the way into save().
    m_record = new RecordForm(this, [this] { save(); });
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(8);
    buildFields(column);
    outer->addWidget(
        RecordForm::framed(body, {kListKey, kCardKey, kMaxWidth, QMargins(0, 0, 0, 0)}, this), 1);
    m_record->guardLeaving(this);
    m_record->setFirstField(m_name);

    m_subscriptions.push_back(m_container.listen(productCategoryControllerProvider,
                                                 [this](const auto&, const auto&) { render(); }));
    m_subscriptions.push_back(m_container.listen(
        accountingSettingsProvider,
        [this](const auto&, const AsyncValue<AccountingSettings>& next) {
            const AccountingSettings* settings = next.valueOrNull();
            // As long as no settings are available the tax exemption box is shown; it goes away
            // once loaded settings say that VAT is off.
            m_vatShown = !settings || settings->vatEnabled;
            render();
        },
        FireImmediately::yes));
    m_subscriptions.push_back(m_container.listen(
        userPreferencesControllerProvider,
        [this](const auto&, const UserPreferencesState& next) {
            // The permissions are just stored here. render() combines them with m_current, since
            // the buttons they govern also need an existing product.
            m_canPurchases = canIn(next, QStringLiteral("purchases.manage"));
            m_canPricing = canIn(next, QStringLiteral("pricing.manage"));
            render();
        },
        FireImmediately::yes));
    render();
}

ProductFormPage::~ProductFormPage() = default;

// The page keeps no saving flag of its own: save() and submit() set it on m_record, and this reads
// it back from there.
bool ProductFormPage::isSaving() const
{
    return m_record->isSaving();
}

bool ProductFormPage::hasChanges() const
{
    return m_record->isDirty();
}

void ProductFormPage::buildFields(QVBoxLayout* column)
{
    // The column was made on the form's body, so this is that body. Widgets created below without
    // a parent get one when a layout takes them in.
    QWidget* host = column->parentWidget();
    const OrvaneTheme& theme = currentOrvaneTheme();
    const ProductFormTexts initial = m_form.initialTexts();
    const QString unitLabel = currencyUnitLabel(m_form.money().unit());
    // An existing product brings its own unit for the quantity fields; a new one has none yet and
    // gets the general word for pieces.
    const QString stockUnit = m_current ? m_current->unit : QStringLiteral("عدد");
    // Wraps a field with its caption and an error line. The line is registered in m_errors under
    // the field's key, which is how setFieldError() finds it later.
    const auto labelled = [&](const QString& caption, QWidget* field, const QString& key,
                              QWidget* parent) {
        return captionedField(caption, field, {m_errors.add(key, errorKey(key))}, parent);
    };
    const auto watchText = [this](QLineEdit* field) { m_record->watch(field); };

    m_name = new QLineEdit;
    m_name->setObjectName(kNameKey);
    m_name->setAccessibleName(QStringLiteral("نام"));
    // The initial text goes in before the field is watched, here and in the prefilled fields
    // below, so that filling the form does not count as a change by the user.
    m_name->setText(initial.name);
    watchText(m_name);
    column->addWidget(labelled(QStringLiteral("نام"), m_name, kNameKey, host));

    m_type = new OrvaneDropDown;
    m_type->setObjectName(kTypeKey);
    m_type->setAccessibleName(QStringLiteral("نوع"));
    m_type->addItem(productTypeText(ProductType::goods), int(ProductType::goods));
    m_type->addItem(productTypeText(ProductType::service), int(ProductType::service));
    // The indexes follow the two addItem() calls above: goods is 0, service is 1, and -1 leaves
    // the box without a selection when no type is chosen. Reordering the items means changing this
    // line as well.
    m_type->setCurrentIndex(!m_choices.type ? -1 : *m_choices.type == ProductType::service ? 1 : 0);
    // The type decides whether the stock section applies, so a pick is rendered at once. It reads
    // the item's data, not its index.
    connect(m_type, &QComboBox::activated, this, [this](int index) {
        m_choices.type = ProductType(m_type->itemData(index).toInt());
        markChanged();
        render();
    });
    m_salePrice = productNumberField(kSalePriceKey, nullptr);
    m_salePrice->setAccessibleName(QStringLiteral("قیمت فروش"));
    m_salePrice->setText(initial.salePrice);
    installInputFilters(m_salePrice, {thousandsSeparatorInputFormatter});
    watchText(m_salePrice);
    auto* firstRow = new ResponsiveFieldRow({}, 500, host);
    firstRow->addWidget(labelled(QStringLiteral("نوع"), m_type, kTypeKey, firstRow));
    firstRow->addWidget(labelled(QStringLiteral("قیمت فروش"),
                                 fieldWithSuffix(m_salePrice, unitLabel, nullptr), kSalePriceKey,
                                 firstRow));
    column->addWidget(firstRow);

    // The stock section, for goods.
    m_stockSection = new QWidget(host);
    m_stockSection->setObjectName(kStockSectionKey);
    auto* stock = new QVBoxLayout(m_stockSection);
    stock->setContentsMargins(0, 4, 0, 4);
    stock->setSpacing(6);
    m_trackStock = new QCheckBox(QStringLiteral("پیگیری موجودی"), m_stockSection);
    m_trackStock->setObjectName(kTrackStockKey);
    // clicked rather than toggled, because render() calls setChecked() on this box and that would
    // emit toggled. The handler stores the user's wish; trackStockInEffect() then decides what the
    // box shows.
    connect(m_trackStock, &QCheckBox::clicked, this, [this](bool on) {
        m_choices.trackStockChoice = on;
        render();
    });
    stock->addWidget(m_trackStock);
    stock->addWidget(productHint(
        QStringLiteral("تعداد کالا با هر فاکتور فروش کم می‌شود."),
        m_stockSection));
    stock->addWidget(m_errors.add(kTrackStockKey, errorKey(kTrackStockKey), m_stockSection));
    // The row and its slot are permanent, while render() remakes what is inside them from
    // m_current.
    m_currentStockRow = new QWidget(m_stockSection);
    m_currentStockSlot = bareColumn(m_currentStockRow);
    stock->addWidget(m_currentStockRow);
    m_openingQuantity = productNumberField(kOpeningQuantityKey, nullptr);
    m_openingQuantity->setAccessibleName(QStringLiteral("موجودی اول دوره"));
    installInputFilters(m_openingQuantity, {quantityInputFormatter});
    watchText(m_openingQuantity);
    // The opening quantity decides whether the cost row below is needed, so the page is rendered
    // again as it is typed.
    connect(m_openingQuantity, &QLineEdit::textChanged, this, [this] { render(); });
    // Keeps the whole captioned row, so render() can hide caption, field, unit and error line
    // together.
    m_openingRow = labelled(QStringLiteral("موجودی اول دوره"),
                            fieldWithSuffix(m_openingQuantity, stockUnit, nullptr),
                            kOpeningQuantityKey, m_stockSection);
    stock->addWidget(m_openingRow);
    column->addWidget(m_stockSection);

    m_purchaseHistory = new QPushButton(QStringLiteral("سابقه خرید"), host);
    m_purchaseHistory->setObjectName(kPurchaseHistoryKey);
    m_purchaseHistory->setProperty("orvaneVariant", QStringLiteral("outlined"));
    m_purchaseHistory->setIcon(
        materialIcon(QStringLiteral("shopping_cart"), theme.scheme.primary, 18));
    // The handler reads m_current at the moment of the click, so after a stock adjustment it
    // passes on the updated product. The check guards the dereference, as a new product has none.
    connect(m_purchaseHistory, &QPushButton::clicked, this, [this] {
        if (m_current)
            runDetached(m_container.read(productPurchaseHistoryOpenerProvider)(this, m_container,
                                                                               *m_current));
    });
    column->addWidget(m_purchaseHistory, 0, Qt::AlignLeading);

    auto* radar = new QPushButton(QStringLiteral("پایش قیمت این کالا در بازار"), host);
    radar->setObjectName(kPriceRadarKey);
    radar->setProperty("orvaneVariant", QStringLiteral("tonal"));
    radar->setIcon(materialIcon(QStringLiteral("radar"), theme.scheme.primary, 20));
    // Opens the price radar's page for this product by passing its id in the location; product 42
    // adds ?productId=42.
    connect(radar, &QPushButton::clicked, this, [this] {
        if (m_current)
            runDetached(m_container.read(routerProvider)
                            ->push(routes::kPriceRadarNew + QStringLiteral("?productId=") +
                                   QString::number(m_current->id)));
    });
    m_priceRadar = radar;
    column->addWidget(m_priceRadar);

    // "بیشتر"
    m_moreToggle = new QToolButton(host);
    m_moreToggle->setObjectName(kMoreKey);
    m_moreToggle->setText(QStringLiteral("بیشتر"));
    m_moreToggle->setCheckable(true);
    // Set before toggled is connected. The other way round, an initially open section would call
    // render() while m_more and the fields inside it do not exist yet.
    m_moreToggle->setChecked(m_form.moreInitiallyOpen());
    m_moreToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_moreToggle->setAutoRaise(true);
    connect(m_moreToggle, &QToolButton::toggled, this, [this] { render(); });
    column->addWidget(m_moreToggle, 0, Qt::AlignLeading);
    // Collapsing hides this widget and destroys nothing, so values typed here survive and texts()
    // still reads them while the section is closed.
    m_more = new QWidget(host);
    auto* more = bareColumn(m_more, 8);

    m_code = new QLineEdit;
    m_code->setObjectName(kCodeKey);
    // Codes are written left to right, even though the page itself runs right to left.
    m_code->setLayoutDirection(Qt::LeftToRight);
    m_code->setAccessibleName(QStringLiteral("کد کالا (اختیاری)"));
    m_code->setText(initial.code);
    watchText(m_code);
    more->addWidget(labelled(QStringLiteral("کد کالا (اختیاری)"), m_code, kCodeKey, m_more));

    // The list reports its full content through the callback, and m_choices keeps that copy for
    // the request. It is not wrapped by labelled(), because it shows its own error message.
    m_barcodes = new BarcodeListField(
        m_choices.barcodes,
        [this](const QStringList& barcodes) {
            m_choices.barcodes = barcodes;
            markChanged();
        },
        m_more);
    m_barcodes->setObjectName(kBarcodesKey);
    more->addWidget(m_barcodes);

    // A button that stands in for a field: a click opens the category tree, and its text is set by
    // render() from m_choices, not here.
    m_category = new QPushButton;
    m_category->setObjectName(kCategoryKey);
    m_category->setAccessibleName(QStringLiteral("دسته‌بندی"));
    m_category->setIcon(
        materialIcon(QStringLiteral("arrow_drop_down"), theme.scheme.onSurfaceVariant, 22));
    // Looks like the text fields around it: their fill, their corners, the theme's ink.
    m_category->setStyleSheet(
        QStringLiteral(
            "QPushButton { text-align: left; padding: 12px 14px; background: %1; "
            "color: %2; border: 1px solid %3; border-radius: 12px; font-weight: normal; }")
            .arg(theme.inputFillColor.name(), theme.scheme.onSurface.name(),
                 theme.scheme.outlineVariant.name()));
    connect(m_category, &QPushButton::clicked, this, [this] { runDetached(pickCategory()); });
    m_purchasePrice = productNumberField(kPurchasePriceKey, nullptr);
    m_purchasePrice->setAccessibleName(QStringLiteral("قیمت خرید (اختیاری)"));
    m_purchasePrice->setText(initial.purchasePrice);
    installInputFilters(m_purchasePrice, {thousandsSeparatorInputFormatter});
    watchText(m_purchasePrice);
    // The note under the opening cost depends on whether a purchase price is given, so a change
    // here has to reach render().
    connect(m_purchasePrice, &QLineEdit::textChanged, this, [this] { render(); });
    auto* categoryRow = new ResponsiveFieldRow({}, 500, m_more);
    categoryRow->addWidget(
        labelled(QStringLiteral("دسته‌بندی"), m_category, kCategoryKey, categoryRow));
    categoryRow->addWidget(labelled(QStringLiteral("قیمت خرید (اختیاری)"),
                                    fieldWithSuffix(m_purchasePrice, unitLabel, nullptr),
                                    kPurchasePriceKey, categoryRow));
    more->addWidget(categoryRow);

    // Groups what makes sense just for tracked stock: the warning level, the opening cost and the
    // way to the stock settings. render() shows or hides them as one.
    m_stockExtras = new QWidget(m_more);
    m_stockExtras->setObjectName(kStockExtrasKey);
    auto* extras = bareColumn(m_stockExtras, 6);
    m_minStock = productNumberField(kMinStockKey, nullptr);
    m_minStock->setAccessibleName(QStringLiteral("حداقل موجودی برای هشدار (اختیاری)"));
    m_minStock->setText(initial.minStock);
    installInputFilters(m_minStock, {quantityInputFormatter});
    watchText(m_minStock);
    extras->addWidget(labelled(QStringLiteral("حداقل موجودی برای هشدار (اختیاری)"),
                               fieldWithSuffix(m_minStock, stockUnit, nullptr), kMinStockKey,
                               m_stockExtras));
    m_openingCost = productNumberField(kOpeningCostKey, nullptr);
    m_openingCost->setAccessibleName(QStringLiteral("بهای هر واحد موجودی اول دوره (اختیاری)"));
    installInputFilters(m_openingCost, {thousandsSeparatorInputFormatter});
    watchText(m_openingCost);
    // A row of its own inside the extras, so the cost and its note can disappear while the warning
    // level stays.
    m_openingCostRow = new QWidget(m_stockExtras);
    auto* costColumn = bareColumn(m_openingCostRow, 2);
    costColumn->addWidget(labelled(QStringLiteral("بهای هر واحد موجودی اول دوره (اختیاری)"),
                                   fieldWithSuffix(m_openingCost, unitLabel, nullptr),
                                   kOpeningCostKey, m_openingCostRow));
    m_openingCostNote = productHint(QString(), m_openingCostRow);
    m_openingCostNote->setObjectName(QStringLiteral("product-form-opening-cost-note"));
    costColumn->addWidget(m_openingCostNote);
    extras->addWidget(m_openingCostRow);
    auto* settings = new QPushButton(
        QStringLiteral("تنظیمات حساب‌های موجودی"), m_stockExtras);
    settings->setObjectName(kStockSettingsKey);
    settings->setProperty("orvaneVariant", QStringLiteral("text"));
    connect(settings, &QPushButton::clicked, this, [this] {
        runDetached(m_container.read(routerProvider)
                        ->push(routes::kSettingsInvoicing + QStringLiteral("?tab=stock")));
    });
    extras->addWidget(settings, 0, Qt::AlignLeading);
    more->addWidget(m_stockExtras);

    m_taxExempt = new QCheckBox(QStringLiteral("معاف از مالیات"), m_more);
    m_taxExempt->setObjectName(kTaxExemptKey);
    m_taxExempt->setChecked(m_choices.taxExempt);
    connect(m_taxExempt, &QCheckBox::clicked, this, [this](bool on) { m_choices.taxExempt = on; });
    more->addWidget(m_taxExempt);
    // A check box carries its own caption and does not go through labelled(), so its error line is
    // registered by hand under the same key.
    more->addWidget(m_errors.add(kTaxExemptKey, QString(), m_more));

    m_active = new QCheckBox(QStringLiteral("فعال"), m_more);
    m_active->setObjectName(kActiveKey);
    m_active->setChecked(m_choices.active);
    // The box is built in both modes and hidden for a new product, so the code that refers to
    // m_active needs no case for a missing widget.
    m_active->setVisible(m_form.mode() == ProductFormMode::edit);
    connect(m_active, &QCheckBox::clicked, this, [this](bool on) {
        m_choices.active = on;
        markChanged();
    });
    more->addWidget(m_active);
    if (m_form.mode() == ProductFormMode::edit)
        more->addWidget(productHint(
            QStringLiteral(
                "محصول غیرفعال در فاکتورهای جدید نمایش داده نمی‌شود."),
            m_more));
    more->addWidget(m_errors.add(kActiveKey, QString(), m_more));

    m_mudian = productNumberField(kMudianKey, nullptr);
    m_mudian->setAccessibleName(QStringLiteral("شناسه کالای مؤدیان (اختیاری)"));
    m_mudian->setText(initial.mudianItemId);
    watchText(m_mudian);
    more->addWidget(
        labelled(QStringLiteral("شناسه کالای مؤدیان (اختیاری)"), m_mudian, kMudianKey, m_more));
    more->addWidget(productHint(
        QStringLiteral("شناسه‌ی ۱۳ رقمی کالا یا خدمت از ") + kMudianSite +
            QStringLiteral("؛ بدون آن فاکتور به مؤدیان نمی‌رود."),
        m_more));

    m_description = new ProductDescriptionField(kDescriptionKey, false);
    m_description->setPlainText(initial.description);
    // textChanged also fires when code sets the text. Asking for focus limits the mark to typing
    // by the user, and the initial text above was set before this connection.
    connect(m_description, &QPlainTextEdit::textChanged, this, [this] {
        if (m_description->hasFocus())
            markChanged();
    });
    more->addWidget(
        labelled(ProductDescriptionField::kLabel, m_description, kDescriptionKey, m_more));
    column->addWidget(m_more);

    // Takes the messages that belong to no field of the form. It is not registered in m_errors, so
    // clearFieldErrors() empties it separately.
    m_formError = errorLine(host, Qt::AlignLeading);
    m_formError->setObjectName(kFormErrorKey);
    column->addWidget(m_formError);
    column->addSpacing(8);
    // At its natural width at the form's end on a wide window, as a desktop form's save.
    auto* actions = new ActionRow(host);
    actions->addButton(m_record->saveButton(kSubmitKey, 0, 44));
    column->addWidget(actions);
}

// Collects the raw text of the fields, hidden ones included. Parsing, and deciding which values
// apply, is left to m_form, so callers pass the result on as it is.
ProductFormTexts ProductFormPage::texts() const
{
    ProductFormTexts texts;
    texts.name = m_name->text();
    texts.code = m_code->text();
    texts.description = m_description->toPlainText();
    texts.salePrice = m_salePrice->text();
    texts.purchasePrice = m_purchasePrice->text();
    texts.mudianItemId = m_mudian->text();
    texts.minStock = m_minStock->text();
    texts.openingQuantity = m_openingQuantity->text();
    texts.openingCost = m_openingCost->text();
    return texts;
}

// For changes that RecordForm cannot see by watching a line edit: the type, the barcodes, the
// category, the active box and the description.
void ProductFormPage::markChanged()
{
    m_record->markDirty();
}

// Brings the widgets in line with m_choices, m_current, the permissions and the typed text. It can
// run at any time after buildFields() and as often as needed: apart from the current stock row, it
// adjusts existing widgets instead of making new ones.
void ProductFormPage::render()
{
    // With no type chosen the comparison is false, so the stock section stays hidden until goods
    // is picked.
    const bool goods = m_choices.type == ProductType::goods;
    const bool tracking = m_form.trackStockInEffect(m_choices, m_current);
    const bool opening = m_form.openingStockAllowed(m_choices, m_current);
    m_stockSection->setVisible(goods);
    m_trackStock->setChecked(tracking);
    // Needs both the choice on this form and a product already tracked when last loaded. Ticking
    // the box on an untracked product therefore shows no current stock.
    const bool showCurrent = tracking && m_current && m_current->trackStock;
    m_currentStockRow->setVisible(showCurrent);
    if (showCurrent) {
        // The content is remade on each render, so a pointer to one of these widgets must not be
        // kept across a call. adjustStock() finds its button again by object name for that reason.
        clearLayout(m_currentStockSlot);
        auto* line = new QWidget(m_currentStockRow);
        auto* row = bareRow(line);
        // A tracked product without a quantity is shown as 0.
        auto* current =
            new QLabel(QStringLiteral("موجودی فعلی: ") +
                           stockText(m_current->unit, m_current->stockQuantity.value_or(0)),
                       line);
        current->setObjectName(kCurrentStockKey);
        row->addWidget(current);
        row->addWidget(new StockBadge(*m_current, line));
        row->addStretch(1);
        m_currentStockSlot->addWidget(line);
        auto* buttons = new QWidget(m_currentStockRow);
        auto* buttonRow = bareRow(buttons);
        auto* adjust = new QPushButton(QStringLiteral("تعدیل موجودی"), buttons);
        adjust->setObjectName(kAdjustKey);
        adjust->setProperty("orvaneVariant", QStringLiteral("outlined"));
        connect(adjust, &QPushButton::clicked, this, [this] { runDetached(adjustStock()); });
        auto* history = new QPushButton(QStringLiteral("گردش موجودی"), buttons);
        history->setObjectName(kHistoryKey);
        history->setProperty("orvaneVariant", QStringLiteral("outlined"));
        connect(history, &QPushButton::clicked, this, [this] {
            if (m_current)
                runDetached(showStockMovementsSheet(this, m_container, *m_current));
        });
        buttonRow->addWidget(adjust);
        buttonRow->addWidget(history);
        buttonRow->addStretch(1);
        m_currentStockSlot->addWidget(buttons);
        // Qt does not show a child at once when it is added to a parent that is already visible.
        // Showing both here lets adjustStock() test isVisible() and set the focus directly after
        // render().
        line->show();
        buttons->show();
    }
    m_openingRow->setVisible(opening);
    // Both buttons need a saved product, and each its own permission, so a new product shows
    // neither.
    m_purchaseHistory->setVisible(m_current.has_value() && m_canPurchases);
    m_priceRadar->setVisible(m_current.has_value() && m_canPricing);

    // Says what a click does: an open section offers to close.
    m_moreToggle->setText(m_moreToggle->isChecked() ? QStringLiteral("کمتر")
                                                    : QStringLiteral("بیشتر"));
    m_moreToggle->setIcon(materialIcon(m_moreToggle->isChecked() ? QStringLiteral("expand_less")
                                                                 : QStringLiteral("expand_more"),
                                       currentOrvaneTheme().scheme.primary, 20));
    m_more->setVisible(m_moreToggle->isChecked());
    const ProductCategoryTree tree =
        m_container.read(productCategoryControllerProvider.notifier()).tree();
    // An id that is not in the tree is shown as no category, but m_choices keeps it. Once a reload
    // brings that category in, the listener renders again and its path appears.
    const std::optional<qint64> shownCategory = tree.knownIdOrNone(m_choices.categoryId);
    m_category->setText(shownCategory ? tree.pathLabel(*shownCategory)
                                      : CategoryTreePicker::kNoCategory);
    m_stockExtras->setVisible(tracking);
    // Unreadable or empty text gives no quantity. So the cost row is hidden for an empty field or
    // 0 and shown for 5, provided opening stock is allowed at all.
    const std::optional<double> quantity = parseQuantity(m_openingQuantity->text());
    m_openingCostRow->setVisible(opening && quantity && *quantity > 0);
    m_openingCostNote->setText(
        m_purchasePrice->text().trimmed().isEmpty()
            ? QStringLiteral("خالی بماند صفر می‌شود.")
            : QStringLiteral(
                  "خالی بماند، قیمت خرید به‌کار می‌رود."));
    // Hiding the box leaves m_choices.taxExempt as it was, so the stored choice is still there if
    // VAT is shown again.
    m_taxExempt->setVisible(m_vatShown);
}

void ProductFormPage::setFieldError(const QString& fieldKey, const QString& message)
{
    // The barcode list has no line in m_errors and is handed its message directly.
    if (fieldKey == kBarcodesKey) {
        m_barcodes->showError(message);
        return;
    }
    m_errors.show(fieldKey, message);
}

void ProductFormPage::clearFieldErrors()
{
    m_errors.hideAll();
    setErrorText(m_formError, QString());
}

// Covers the fields that m_form.validate() can object to. A field without an error is passed an
// empty text, so that a single pass sets the state of all five.
void ProductFormPage::showErrors(const ProductFormErrors& errors)
{
    setFieldError(kNameKey, errors.name.value_or(QString()));
    setFieldError(kTypeKey, errors.type.value_or(QString()));
    setFieldError(kSalePriceKey, errors.salePrice.value_or(QString()));
    setFieldError(kOpeningQuantityKey, errors.openingQuantity.value_or(QString()));
    setFieldError(kMinStockKey, errors.minStock.value_or(QString()));
}

// Spreads a server refusal over the form by field name. For example, messages for code and for an
// unknown name open the lower section, put the first under the code field and the second under the
// form.
void ProductFormPage::showRefusal(const CatalogException& refused)
{
    QStringList unplaced;
    for (const auto& [field, message] : refused.fieldErrors()) {
        const QString key = fieldKeyOfServerField(field);
        if (key.isEmpty()) {
            unplaced << message;
            continue;
        }
        // These fields sit in the collapsible section. Checking the toggle emits toggled if it was
        // closed, and that renders the section open. A field moved into or out of the section has
        // to be moved in this list too.
        if (key == kMinStockKey || key == kOpeningCostKey || key == kCodeKey ||
            key == kCategoryKey || key == kPurchasePriceKey || key == kMudianKey ||
            key == kDescriptionKey || key == kBarcodesKey || key == kTaxExemptKey ||
            key == kActiveKey)
            m_moreToggle->setChecked(true); // the field must be in view
        setFieldError(key, message);
    }
    // A field this form does not have still reaches the user, under the form.
    setErrorText(m_formError, unplaced.join(u'\n'));
}

void ProductFormPage::save()
{
    // A second request must not start while one is running, whichever way save() was reached.
    if (m_record->isSaving())
        return;
    // Old messages go first, so that what remains on view belongs to this attempt.
    clearFieldErrors();
    // One copy of the texts is both checked and sent, so the request carries exactly what passed
    // validation.
    const ProductFormTexts current = texts();
    const ProductFormErrors errors =
        m_form.validate(current, m_choices, m_form.openingStockAllowed(m_choices, m_current));
    showErrors(errors);
    if (!errors.ok())
        return;
    // Set after validation, so a rejected input leaves the form usable. submit() turns it off
    // again when it fails.
    m_record->setSaving(true);
    render();
    runDetached(submit(current, m_choices));
}

// Sends the form and ends the page. The texts and choices come by value: they live in the
// coroutine while it is suspended, and later edits on the page do not reach the request.
QCoro::Task<> ProductFormPage::submit(ProductFormTexts texts, ProductFormChoices choices)
{
    ProductListController& list = m_container.read(productListControllerProvider.notifier());
    // Taken once before the first wait, so the request and the remembered category are judged by
    // the same tree.
    const ProductCategoryTree tree =
        m_container.read(productCategoryControllerProvider.notifier()).tree();
    try {
        if (m_form.mode() == ProductFormMode::edit && m_form.product()) {
            const qint64 id = m_form.product()->id;
            // Worked out before the update is sent, from the product as it was known then.
            const bool allowed = m_form.openingStockAllowed(choices, m_current);
            const std::optional<double> opening = m_form.openingQuantity(texts, allowed);
            // Saving an edit can take two requests, first the product and then its opening stock.
            // A refusal of the second arrives in the same catch below, at which point the update
            // has already been accepted.
            co_await guarded(
                this, list.updateProduct(id, choices.active,
                                         m_form.updateRequest(texts, choices, tree, m_current)));
            // An opening quantity of 12 is sent as an adjustment to 12; none or 0 sends no
            // adjustment.
            if (opening && *opening > 0)
                co_await guarded(
                    this, list.adjustStock(id, *opening, m_form.openingCost(texts.openingCost)));
        } else {
            co_await guarded(
                this, list.createProduct(m_form.createRequest(texts, choices, tree, m_current)));
            // Reached after the product was created, so a refused form does not change what the
            // next new product starts with. The writes are detached, and the page does not wait
            // for them.
            const std::shared_ptr<LastChoiceStore> store =
                m_container.read(lastChoiceStoreProvider);
            if (choices.type)
                runDetached(store->write(kProductTypeChoiceKey.toString(), toWire(*choices.type)));
            // A category missing from the tree is not remembered, and the earlier stored one
            // stays.
            if (const std::optional<qint64> category = tree.knownIdOrNone(choices.categoryId))
                runDetached(
                    store->write(kProductCategoryChoiceKey.toString(), QString::number(*category)));
        }
        close();
    } catch (const CatalogException& refused) {
        // Unlocks the form before the messages are placed. The snack bar gives the refusal as a
        // whole, while showRefusal() puts the details at their fields.
        m_record->setSaving(false);
        showRefusal(refused);
        if (SnackBarHost* host = SnackBarHost::of(this))
            host->show(SnackBar{refused.message()});
        render();
    } catch (...) {
        // Nobody awaits this task: any other failure is told and the form kept.
        m_record->setSaving(false);
        // The page may have no snack bar host around it, hence the check.
        if (SnackBarHost* host = SnackBarHost::of(this))
            host->show(SnackBar{genericFallbackText()});
        render();
    }
}

void ProductFormPage::close()
{
    // Saving is still on, so the guard lets the page go. A form reached straight by its location
    // has no page below it to return to: it ends on the product list.
    m_done = true;
    // The local pointer holds the router through the navigation, so nothing has to be read from
    // the page while it is being left.
    const std::shared_ptr<Router> router = m_container.read(routerProvider);
    if (router->canPop())
        router->pop();
    else
        router->go(routes::kProducts);
}

QCoro::Task<> ProductFormPage::pickCategory()
{
    try {
        const ProductCategoryTree tree =
            m_container.read(productCategoryControllerProvider.notifier()).tree();
        const std::optional<CategoryPickResult> picked = co_await guarded(
            this,
            showCategoryTreePicker(this, m_container, tree.knownIdOrNone(m_choices.categoryId)));
        // No result leaves the choice alone and the form unmarked. Any result replaces the choice
        // and counts as a change.
        if (!picked)
            co_return;
        m_choices.categoryId = picked->categoryId;
        markChanged();
        render();
    } catch (...) {
        // The picker only offers choices.
    }
}

// Opens the stock dialog for the current product and takes over the product it answers. Just
// m_current is replaced, so text typed elsewhere in the form is kept.
QCoro::Task<> ProductFormPage::adjustStock()
{
    if (!m_current)
        co_return;
    try {
        const std::optional<Product> updated =
            co_await guarded(this, showDialogOf<StockAdjustDialog>(this, m_container, *m_current));
        if (updated) {
            m_current = updated;
            // The window keeps the button that opened the dialog as its focus, to have back as
            // the dialog goes; the new stock remakes that button, so the new one takes its place
            // instead of whatever Qt finds next (the shell's first stop).
            const QPointer<QWidget> focused = window()->focusWidget();
            // Asked before render(), which removes the old button; afterwards its name could no
            // longer be relied on.
            const bool onAdjust = focused && focused->objectName() == kAdjustKey;
            render();
            // The old button can still be among the children right after render(), so the search
            // skips it by address and also passes over hidden ones.
            if (onAdjust)
                for (auto* adjust : findChildren<QPushButton*>(kAdjustKey))
                    if (adjust != focused.data() && adjust->isVisible())
                        adjust->setFocus(Qt::OtherFocusReason);
        }
    } catch (...) {
        // The dialog reports its own failures.
    }
}

} // namespace orvane
