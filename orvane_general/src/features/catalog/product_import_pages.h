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
    ProductImportScreenBase(ProviderContainer& container, ProductImportScreen screen,
                            QWidget* parent);

    QWidget* body() const { return m_body; }

protected:
    // Draws the state: at first and on every change.
    virtual void render(const ProductImportFlowState& state) = 0;
    void start();
    void setBody(QWidget* body);
    ProductImportController& controller();
    void goToStart();
    void backToProducts();

    ProviderContainer& m_container;

private:
    void stateChanged(const ProductImportFlowState& next);

    ProductImportScreen m_screen;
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

class ProductImportValidationPage : public ProductImportScreenBase
{
    Q_OBJECT

public:
    explicit ProductImportValidationPage(ProviderContainer& container, QWidget* parent = nullptr);

protected:
    void render(const ProductImportFlowState& state) override;
};

class ProductImportResultPage : public ProductImportScreenBase
{
    Q_OBJECT

public:
    explicit ProductImportResultPage(ProviderContainer& container, QWidget* parent = nullptr);

protected:
    void render(const ProductImportFlowState& state) override;

private:
    std::optional<qint64> m_reloadedFor;
};

} // namespace orvane
