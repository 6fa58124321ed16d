#pragma once

// The four screens of a spreadsheet import: choosing the file, mapping its columns, the
// validation, and the job's result. Each draws the one import controller's state and opens the
// next screen when the state moves on while it is the screen on top; none holds import state of
// its own, so leaving and reopening a screen shows where the import stands.

#include "catalog/catalog_save.h"
#include "catalog/import_flow_controller.h"
#include "features/catalog/import_file_picker.h"
#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QVBoxLayout;

namespace orvane {

class MappingRow;
class OrvaneSubPageAppBar;

class ProductImportScreenBase : public QWidget
{
    Q_OBJECT

public:
    using Render =
        std::function<void(ProductImportScreenBase& screen, const ProductImportFlowState& state)>;

    // A screen keyed `key` that `render` draws, at once and on every change.
    ProductImportScreenBase(ProviderContainer& container, ProductImportScreen screen,
                            const QString& key, Render render, QWidget* parent = nullptr);

    QWidget* body() const { return m_body; }
    void setBody(QWidget* body);
    ProductImportController& controller();
    void goToStart();
    void backToProducts();

protected:
    // A screen that draws itself: it starts once it is made.
    ProductImportScreenBase(ProviderContainer& container, ProductImportScreen screen,
                            QWidget* parent);

    // Draws the state: at first and on every change.
    virtual void render(const ProductImportFlowState& state) { m_render(*this, state); }
    void start();

    ProviderContainer& m_container;

private:
    void stateChanged(const ProductImportFlowState& next);

    ProductImportScreen m_screen;
    Render m_render;
    Subscription m_state;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_body = nullptr;
};

class ProductImportPage : public ProductImportScreenBase
{
    Q_OBJECT

public:
    ProductImportPage(ProviderContainer& container, ImportFilePicker picker,
                      CatalogExportSaver saver, QWidget* parent = nullptr);

protected:
    void render(const ProductImportFlowState& state) override;

private:
    QCoro::Task<> pick();
    QCoro::Task<> downloadTemplate(ProductImportKind kind);

    ImportFilePicker m_picker;
    CatalogExportSaver m_saver;
    bool m_picking = false;
};

class ProductImportMappingPage : public ProductImportScreenBase
{
    Q_OBJECT

public:
    explicit ProductImportMappingPage(ProviderContainer& container, QWidget* parent = nullptr);

protected:
    void render(const ProductImportFlowState& state) override;

private:
    QWidget* mappingBody(const ProductImportMappingReady& ready);
    QCoro::Task<> validate();

    // The mapping body is kept while the same analysis is shown, so typing and scrolling
    // survive a change of one column.
    std::optional<qint64> m_shownImport;
    std::vector<MappingRow*> m_rows;
    QWidget* m_strategy = nullptr;
    bool m_savePreset = false;
    QString m_presetName;
    bool m_validating = false;
};

// The validation's screen, and the screen of the job's result.
ProductImportScreenBase* productImportValidationPage(ProviderContainer& container,
                                                     QWidget* parent = nullptr);
ProductImportScreenBase* productImportResultPage(ProviderContainer& container,
                                                 QWidget* parent = nullptr);

} // namespace orvane
