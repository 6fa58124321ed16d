/*
 * The import wizard's four screens all draw themselves from one shared flow state held by the
 * import controller. Each screen draws the current state when it is built, then again on every
 * change, while its buttons only call the controller or the router. After a redraw, the screen
 * that is on top may push the route of the next step, so a finished step carries the user forward
 * without the buttons knowing the order. The start and mapping screens are subclasses with members
 * of their own; validation and result are the base class with a render function passed in. In both
 * forms the fields that rendering uses must be set before start() runs, because start() draws at
 * once.
 */
#include "features/catalog/product_import_pages.h"

#include "catalog/catalog_exception.h"
#include "catalog/catalog_providers.h"
#include "catalog/category_controller.h"
#include "features/catalog/catalog_export_runner.h"
#include "features/catalog/product_import_parts.h"
#include "nav/routes.h"
#include "platform/async/guarded.h"
#include "platform/http/json.h"
#include "platform/router/location.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "platform/ui/snack_bar_host.h"
#include "widgets/error_state_view.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/kit/detail_page.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/progress_spinner.h"
#include "widgets/responsive_layout.h"
#include "widgets/router_entry.h"
#include "widgets/theme_application.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvane {

namespace {

QWidget* spinnerBody(QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->addStretch(1);
    layout->addWidget(new ProgressSpinner(36, box), 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return box;
}

QWidget* emptyBody(QWidget* parent)
{
    return new QWidget(parent);
}

// The text of the column's cell in the first sample row; empty when there is none.
QString sampleText(const ProductImportAnalysis& analysis, qsizetype column)
{
    // Every way of having no sample gives an empty string: no sample rows, a first row shorter
    // than the header list, or a null cell. With three headers and a first row of two cells,
    // column 2 shows nothing.
    if (analysis.sampleRows.empty())
        return {};
    const std::vector<Json>& first = analysis.sampleRows.front();
    if (column < 0 || static_cast<std::size_t>(column) >= first.size())
        return {};
    const Json& cell = first[static_cast<std::size_t>(column)];
    if (cell.is_null())
        return {};
    // Strings are taken out directly because dump() would keep the JSON quotes: the text A1 shows
    // as A1, not "A1". Other values use their JSON form, so the number 1200 shows as 1200.
    if (cell.is_string())
        return QString::fromStdString(cell.get<std::string>());
    return QString::fromStdString(cell.dump());
}

QLabel* smallTitle(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(currentOrvaneTheme().font(TextRole::titleSmall));
    return label;
}

QString screenTitle(ProductImportScreen screen)
{
    switch (screen) {
    case ProductImportScreen::start:
        return QStringLiteral("ورود از اکسل");
    case ProductImportScreen::mapping:
        return QStringLiteral("تطبیق ستون‌ها");
    case ProductImportScreen::validation:
        return QStringLiteral("بررسی اعتبار فایل");
    case ProductImportScreen::result:
        return QStringLiteral("نتیجه‌ی ورود اطلاعات");
    }
    return {};
}

} // namespace

// ---- Shared frame ----

ProductImportScreenBase::ProductImportScreenBase(ProviderContainer& container,
                                                 ProductImportScreen screen, QWidget* parent)
    : QWidget(parent), m_container(container), m_screen(screen)
{
    // Only the frame is built here. Drawing is left to start(), which a subclass calls from its
    // own constructor: while this one runs, a virtual call would not reach the subclass, and its
    // members do not exist yet.
    m_column = bareColumn(this, 0);
    m_column->addWidget(
        new OrvaneSubPageAppBar(screenTitle(screen), m_container.read(routerProvider).get(), this));
}

ProductImportScreenBase::ProductImportScreenBase(ProviderContainer& container,
                                                 ProductImportScreen screen, const QString& key,
                                                 Render render, QWidget* parent)
    : ProductImportScreenBase(container, screen, parent)
{
    // Set before start(), which draws immediately and needs the function to be in place.
    m_render = std::move(render);
    setObjectName(key);
    start();
}

void ProductImportScreenBase::start()
{
    // The subscription is kept in a member so that it lasts as long as the screen.
    m_state = m_container.listen(productImportControllerProvider,
                                 [this](const auto&, const auto& next) { stateChanged(next); });
    // The first draw goes straight to render() and not through stateChanged(), so this step does
    // not navigate; moving on waits for a later change of state.
    render(m_container.read(productImportControllerProvider));
}

void ProductImportScreenBase::stateChanged(const ProductImportFlowState& next)
{
    // Screens lower in the stack redraw too, so they match the current state when the user comes
    // back to them. Only the navigation below is limited to the top screen.
    render(next);
    const std::shared_ptr<Router> router = m_container.read(routerProvider);
    // Only the screen on top moves the import on; one left below stays where it is.
    if (!router || locationPath(router->location()) != productImportRoute(m_screen))
        return;
    // An empty result means this state opens nothing from this screen, and the user stays here.
    if (const auto open = productImportScreenToOpen(m_screen, next))
        runDetached(router->push(productImportRoute(*open)));
}

// Replaces everything below the app bar and takes ownership of the new body, so callers may build
// it without a parent. Pointers into the old body must be dropped by whoever holds them.
void ProductImportScreenBase::setBody(QWidget* body)
{
    if (m_body) {
        m_column->removeWidget(m_body);
        m_body->hide();
        // Deletion waits for the event loop because the change may have been started by a button
        // inside the old body, whose signal is still being handled. Until then the old body is out
        // of the layout and hidden, so it does not show over the new one.
        m_body->deleteLater();
    }
    m_body = body;
    body->setParent(this);
    m_column->addWidget(body, 1);
    // A widget added to a parent that is already visible stays hidden until it is shown.
    body->show();
}

ProductImportController& ProductImportScreenBase::controller()
{
    return m_container.read(productImportControllerProvider.notifier());
}

void ProductImportScreenBase::goToStart()
{
    m_container.read(routerProvider)->go(routes::kProductImport);
}

void ProductImportScreenBase::backToProducts()
{
    // The whole import stack goes: back from the list never returns through the import.
    m_container.read(routerProvider)->go(routes::kProducts);
}

// ---- Start ----

ProductImportPage::ProductImportPage(ProviderContainer& container, ImportFilePicker picker,
                                     CatalogExportSaver saver, QWidget* parent)
    : ProductImportScreenBase(container, ProductImportScreen::start, parent),
      m_picker(std::move(picker)), m_saver(std::move(saver))
{
    setObjectName(QStringLiteral("product-import-page"));
    // Called here and not in the base constructor, so that the picker and the saver are already
    // stored when the first draw happens.
    start();
}

void ProductImportPage::render(const ProductImportFlowState& state)
{
    if (const auto* error = std::get_if<ProductImportError>(&state)) {
        // Retrying opens the file picker again; the file that failed is not kept here.
        setBody(new ErrorStateView(error->message, [this] { runDetached(pick()); }));
        return;
    }
    if (std::holds_alternative<ProductImportAnalyzing>(state) ||
        std::holds_alternative<ProductImportValidating>(state)) {
        setBody(analyzingView());
        return;
    }
    // The fallback for all remaining states, including those of later steps, so a user who returns
    // here can choose another file.
    setBody(pickFileView([this] { runDetached(pick()); },
                         [this](ProductImportKind kind) { runDetached(downloadTemplate(kind)); }));
}

QCoro::Task<> ProductImportPage::pick()
{
    // Allows one picker at a time; a second press while it is open does nothing.
    if (m_picking)
        co_return;
    m_picking = true;
    std::optional<ImportPickedFile> file;
    try {
        file = co_await guarded(this, m_picker(this));
    } catch (...) {
        // A picker that failed chose nothing.
    }
    // Reached after a choice, a cancel and a failed picker alike, so the button works again in
    // each case. The flag covers the picker alone, not the analysis of the file.
    m_picking = false;
    if (!file)
        co_return;
    co_await guarded(this,
                     controller().pickFile(std::move(file->bytes), std::move(file->fileName)));
}

QCoro::Task<> ProductImportPage::downloadTemplate(ProductImportKind kind)
{
    // The controller is looked up once and captured by pointer, so the download callback does not
    // go through the page.
    ProductImportController* import = &controller();
    const QString what = kind == ProductImportKind::categories
                             ? QStringLiteral("دسته‌بندی‌ها")
                             : QStringLiteral("محصولات");
    try {
        co_await guarded(this, runCatalogExport(
                                   this, [import, kind] { return import->downloadTemplate(kind); },
                                   QStringLiteral("الگوی اکسل %1 ذخیره شد.").arg(what), m_saver));
    } catch (...) {
        // runCatalogExport reports every failure itself.
    }
}

// ---- Mapping ----

ProductImportMappingPage::ProductImportMappingPage(ProviderContainer& container, QWidget* parent)
    : ProductImportScreenBase(container, ProductImportScreen::mapping, parent)
{
    setObjectName(QStringLiteral("product-import-mapping-page"));
    start();
}

void ProductImportMappingPage::render(const ProductImportFlowState& state)
{
    if (const auto* ready = std::get_if<ProductImportMappingReady>(&state)) {
        // While the same import is shown, the existing widgets are updated in place. Rebuilding on
        // each change would throw away the scroll position and the focus, and would replace the
        // row the user is just editing.
        if (m_shownImport == ready->analysis.importId) {
            // Targets are looked up by header text, not by position, which is why each row carries
            // its header in the "column" property.
            for (MappingRow* row : m_rows)
                row->setTarget(ready->currentMapping.target(row->property("column").toString()));
            for (auto strategy : {ProductImportDuplicateStrategy::createOnly,
                                  ProductImportDuplicateStrategy::upsert})
                if (auto* segment =
                        m_strategy->findChild<QPushButton*>(import_keys::strategySegment(strategy)))
                    segment->setChecked(strategy == ready->strategy);
            return;
        }
        m_shownImport = ready->analysis.importId;
        setBody(mappingBody(*ready));
        return;
    }
    // The rows and the strategy widget belong to the body that is about to be replaced, so the
    // pointers are dropped first. Clearing the shown import makes the next mapping state build a
    // new body, even for the same import id.
    m_shownImport.reset();
    m_rows.clear();
    m_strategy = nullptr;
    if (std::holds_alternative<ProductImportValidating>(state))
        setBody(spinnerBody(this));
    else if (const auto* error = std::get_if<ProductImportError>(&state))
        setBody(new ErrorStateView(error->message, [this] { goToStart(); }));
    else
        setBody(emptyBody(this));
}

QWidget* ProductImportMappingPage::mappingBody(const ProductImportMappingReady& ready)
{
    // The rows of an earlier import go away with their body, so the list must start empty before
    // the new rows are added.
    m_rows.clear();
    QScrollArea* scroll =
        columnFace(import_keys::kMappingList, 720, QMargins(16, 16, 16, 16), 0, nullptr);
    QWidget* content = scroll->widget();
    QVBoxLayout* column = faceColumn(scroll);

    const ProductImportAnalysis& analysis = ready.analysis;
    if (!analysis.mappingPresets.empty()) {
        column->addWidget(new QLabel(
            QStringLiteral("استفاده از نگاشت ذخیره‌شده"), content));
        column->addSpacing(4);
        auto* presets = new QComboBox(content);
        presets->setObjectName(import_keys::kPresetDropdown);
        presets->setAccessibleName(
            QStringLiteral("استفاده از نگاشت ذخیره‌شده"));
        presets->setPlaceholderText(QStringLiteral("انتخاب نگاشت"));
        for (const ProductImportMappingPreset& preset : analysis.mappingPresets)
            presets->addItem(preset.name);
        // Adding items to an empty combo box selects the first one. Clearing the selection shows
        // the placeholder and avoids suggesting that a preset is already applied.
        presets->setCurrentIndex(-1);
        // The handler runs long after this function returns, so it keeps its own copy, in the same
        // order as the items, instead of pointing into the state.
        const std::vector<ProductImportMappingPreset> kept = analysis.mappingPresets;
        // The activated signal comes only from the user, and also when the current item is chosen
        // again, so a preset can be reapplied after rows were changed by hand.
        connect(presets, &QComboBox::activated, this, [this, kept](int index) {
            if (index >= 0 && static_cast<std::size_t>(index) < kept.size())
                controller().applyPreset(kept[static_cast<std::size_t>(index)]);
        });
        column->addWidget(presets);
        column->addSpacing(20);
    }

    for (qsizetype index = 0; index < analysis.headers.size(); ++index) {
        const QString header = analysis.headers.at(index);
        // The index pairs a header with its sample: for headers "code" and "name" and a first row
        // "A1", "Pen", the second row shows "Pen".
        auto* row = new MappingRow(
            header, sampleText(analysis, index), ready.currentMapping.target(header),
            [this, header](std::optional<ProductImportTargetField> target) {
                controller().updateMapping(header, target);
            },
            content);
        // render() reads this property to find the row's target when it updates in place.
        row->setProperty("column", header);
        m_rows.push_back(row);
        column->addWidget(row);
        column->addSpacing(8);
    }

    column->addSpacing(12);
    column->addWidget(smallTitle(QStringLiteral("در صورت وجود کد تکراری"), content));
    column->addSpacing(8);
    // Kept in a member so that render() can find and check the right segment later without
    // rebuilding the body.
    m_strategy = strategyChoice(
        ready.strategy,
        [this](ProductImportDuplicateStrategy strategy) {
            controller().setDuplicateStrategy(strategy);
        },
        content);
    column->addWidget(m_strategy);
    column->addSpacing(20);

    auto* save = new QCheckBox(
        QStringLiteral("ذخیره‌ی این نگاشت برای استفاده بعدی"),
        content);
    save->setObjectName(import_keys::kSavePreset);
    // The switch and the preset name live in the page, not only in the widgets, so a rebuilt body
    // comes back with what the user had entered.
    save->setChecked(m_savePreset);
    column->addWidget(save);
    auto* nameBox = new QWidget(content);
    auto* nameColumn = new QVBoxLayout(nameBox);
    nameColumn->setContentsMargins(0, 8, 0, 0);
    nameColumn->setSpacing(4);
    nameColumn->addWidget(new QLabel(QStringLiteral("نام نگاشت"), nameBox));
    auto* name = new QLineEdit(nameBox);
    name->setObjectName(import_keys::kPresetName);
    name->setAccessibleName(QStringLiteral("نام نگاشت"));
    name->setText(m_presetName);
    nameColumn->addWidget(name);
    nameBox->setVisible(m_savePreset);
    column->addWidget(nameBox);
    connect(save, &QCheckBox::toggled, this, [this, nameBox](bool on) {
        m_savePreset = on;
        nameBox->setVisible(on);
    });
    connect(name, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_presetName = text; });

    column->addSpacing(24);
    auto* validateButton = new QPushButton(QStringLiteral("بررسی فایل"), content);
    validateButton->setObjectName(import_keys::kValidate);
    connect(validateButton, &QPushButton::clicked, this, [this] { runDetached(validate()); });
    column->addWidget(validateButton);
    column->addStretch(1);

    return scroll;
}

QCoro::Task<> ProductImportMappingPage::validate()
{
    // Ignores further presses while the preset is still being saved.
    if (m_validating)
        co_return;
    m_validating = true;
    const QString name = m_presetName.trimmed();
    // A name of spaces alone counts as empty: no preset is saved, and the validation still runs.
    if (m_savePreset && !name.isEmpty()) {
        // Looked up before the wait and held weakly, because the host may be gone when the save
        // returns.
        const QPointer<SnackBarHost> snacks = SnackBarHost::of(this);
        try {
            co_await guarded(this, controller().saveCurrentMappingAsPreset(name));
        } catch (const CatalogException& refused) {
            if (snacks)
                snacks->show(SnackBar{refused.message()});
        } catch (...) {
            // Only the server's refusal is worth a message; the validation goes on either way.
        }
    }
    m_validating = false;
    co_await guarded(this, controller().validate());
}

// ---- Validation ----

namespace {

// Draws the validation screen. It is a plain function handed to the base class, so it keeps
// nothing between calls and builds a whole new body for each state.
void renderValidation(ProductImportScreenBase& screen, const ProductImportFlowState& state)
{
    if (const auto* error = std::get_if<ProductImportError>(&state)) {
        ProductImportScreenBase* self = &screen;
        screen.setBody(new ErrorStateView(error->message, [self] { self->goToStart(); }));
        return;
    }
    // Committing shows the spinner as well, which removes the commit button while the import is
    // being started.
    if (std::holds_alternative<ProductImportValidating>(state) ||
        std::holds_alternative<ProductImportCommitting>(state)) {
        screen.setBody(spinnerBody(&screen));
        return;
    }
    const auto* ready = std::get_if<ProductImportValidationReady>(&state);
    if (!ready) {
        screen.setBody(emptyBody(&screen));
        return;
    }
    const ProductImportValidationResult& result = ready->result;
    auto* body = new QWidget;
    auto* column = bareColumn(body, 0);

    auto* top = new QWidget;
    auto* topColumn = new QVBoxLayout(top);
    topColumn->setContentsMargins(16, 16, 16, 0);
    topColumn->setSpacing(0);
    if (result.isOwnExport) {
        topColumn->addWidget(recognizedExportNotice(result.kind, top));
        // The duplicate strategy is offered here only for a recognized export of products.
        // Changing it goes through a controller call that validates again, so the result on screen
        // is not left over from the previous strategy.
        if (result.kind == ProductImportKind::products) {
            topColumn->addSpacing(12);
            topColumn->addWidget(smallTitle(QStringLiteral("در صورت وجود کد تکراری"), top));
            topColumn->addSpacing(8);
            topColumn->addWidget(strategyChoice(
                ready->strategy,
                [self = &screen](ProductImportDuplicateStrategy strategy) {
                    runDetached(self->controller().changeStrategyAndRevalidate(strategy));
                },
                top));
        }
    }
    topColumn->addSpacing(12);
    topColumn->addWidget(validationCountsRow(result, top));
    if (result.preview) {
        topColumn->addSpacing(8);
        topColumn->addWidget(previewRow(result.kind, *result.preview, top));
    }
    topColumn->addSpacing(12);
    column->addWidget(new ResponsiveCenter(top, 720, body));

    // Either the issue list or an empty stretch takes the spare height, which keeps the commit
    // button at the bottom in both cases.
    if (result.errors.empty()) {
        column->addStretch(1);
    } else {
        column->addWidget(importIssueList(result.errors, import_keys::kErrorList, 0, body), 1);
    }

    auto* commit = new QPushButton(QStringLiteral("تأیید و شروع ورود اطلاعات"));
    commit->setObjectName(import_keys::kCommit);
    // Errors alone do not block the import. With 38 valid rows and 2 errors the button works and
    // the errors stay listed; with 0 valid rows it is disabled.
    commit->setEnabled(result.validRows != 0);
    // The screen is the connection's context and is captured by pointer, since the reference
    // parameter ends with this call.
    QObject::connect(commit, &QPushButton::clicked, &screen,
                     [self = &screen] { runDetached(self->controller().commit()); });
    auto* bottom = new ResponsiveCenter(commit, 720, body);
    bottom->setContentsMargins(16, 16, 16, 16);
    column->addWidget(bottom);
    screen.setBody(body);
}

// ---- Result ----

// Category screens and pickers show what the import made: once per job.
void renderResult(ProductImportScreenBase& screen, const ProductImportFlowState& state,
                  ProviderContainer& container, std::optional<qint64>& reloadedFor)
{
    if (const auto* running = std::get_if<ProductImportJobInProgress>(&state)) {
        screen.setBody(inProgressBody(running->job));
        return;
    }
    if (const auto* done = std::get_if<ProductImportCompleted>(&state)) {
        screen.setBody(completedBody(done->job, [self = &screen] { self->backToProducts(); }));
        // An empty reloadedFor differs from any id, so the first completed state of job 12 reloads
        // the categories; a second one for job 12 finds the id already stored and skips it. The id
        // is stored before the reload starts, so a redraw during the reload does not start
        // another.
        if (importChangesCategories(done->job) && reloadedFor != done->job.id) {
            reloadedFor = done->job.id;
            runDetached(container.read(productCategoryControllerProvider.notifier()).reload());
        }
        return;
    }
    if (const auto* error = std::get_if<ProductImportError>(&state)) {
        // A failure at this stage leads back to the product list, not to the start of the import
        // as on the earlier screens.
        screen.setBody(failedBody(error->message, [self = &screen] { self->backToProducts(); }));
        return;
    }
    screen.setBody(emptyBody(&screen));
}

} // namespace

ProductImportScreenBase* productImportValidationPage(ProviderContainer& container, QWidget* parent)
{
    return new ProductImportScreenBase(container, ProductImportScreen::validation,
                                       QStringLiteral("product-import-validation-page"),
                                       renderValidation, parent);
}

ProductImportScreenBase* productImportResultPage(ProviderContainer& container, QWidget* parent)
{
    // The render function outlives this call, so it holds the container by pointer; the container
    // must outlive the screen.
    ProviderContainer* scope = &container;
    return new ProductImportScreenBase(
        container, ProductImportScreen::result, QStringLiteral("product-import-result-page"),
        [scope, reloadedFor = std::optional<qint64>()](
            ProductImportScreenBase& screen, const ProductImportFlowState& state) mutable {
            renderResult(screen, state, *scope, reloadedFor);
        },
        parent);
}

} // namespace orvane
