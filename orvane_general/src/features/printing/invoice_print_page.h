/*
 * Holds the widgets of the invoice print page, the names and texts they use, and the methods
 * behind its buttons. The document's state lives in the controller; beside it the page keeps only
 * the running-job flag and what the current preview was made from. The three render methods carry
 * that state into the widgets, and the methods ending in Steps are the coroutines that the plain
 * methods of similar name start.
 */
#pragma once

// One invoice previewed as a PDF on A4, A5 or an 80 mm roll, and printed through the system
// dialog, saved, shared by link or sent to a network receipt printer.

#include "invoicing/models/invoice_profile.h"
#include "platform/providers/providers.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace orvane {

class CatalogChip;
class ErrorStateView;
class InvoicePrintController;
class OrvaneSubPageAppBar;

class InvoicePrintPage : public QWidget
{
    Q_OBJECT

public:
    // These keys are the object names of the widgets. The print, save, link, thermal and settings
    // keys are used again for the tiles of the "more" sheet, so while it is open one key can match
    // two widgets.
    static inline const QString kKey = QStringLiteral("invoice-print-page");
    static inline const QString kLoadingKey = QStringLiteral("invoice-print-loading");
    static inline const QString kPreviewLoadingKey = QStringLiteral("invoice-print-building");
    static inline const QString kProfileWarningKey =
        QStringLiteral("invoice-print-profile-warning");
    static inline const QString kDraftNoteKey = QStringLiteral("invoice-print-draft-note");
    static inline const QString kCancelledNoteKey = QStringLiteral("invoice-print-cancelled-note");
    static inline const QString kTerminalKey = QStringLiteral("invoice-print-terminal-button");
    static inline const QString kPrintKey = QStringLiteral("invoice-print-print-button");
    static inline const QString kSaveKey = QStringLiteral("invoice-print-save-button");
    static inline const QString kLinkKey = QStringLiteral("invoice-print-link-button");
    static inline const QString kThermalKey = QStringLiteral("invoice-print-thermal-button");
    static inline const QString kSettingsKey = QStringLiteral("invoice-print-settings-link");
    static inline const QString kMoreKey = QStringLiteral("invoice-print-more-button");
    // Unlike the keys above, this names a stored preference. Changing it would lose the printer
    // address already remembered.
    static inline const QString kThermalAddressKey =
        QStringLiteral("invoice.thermal_printer_address");
    static inline const QString kFailedText = QStringLiteral("عملیات انجام نشد. دوباره تلاش کنید.");
    static inline const QString kThermalSentText = QStringLiteral("فیش برای پرینتر ارسال شد.");
    // Used only when the terminal refuses without a message of its own.
    static inline const QString kTerminalFailedText = QStringLiteral("چاپ انجام نشد.");

    static QString sizeKey(InvoicePaperSize size);

    InvoicePrintPage(ProviderContainer& container, qint64 invoiceId, QWidget* parent = nullptr);

    const InvoicePrintController& controller() const { return *m_controller; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildContent();
    QWidget* buildWideActions();
    QWidget* buildCompactActions();
    void render();
    void renderPreview();
    void renderActions();
    bool compact() const;
    bool enabled() const;

    // Every button action but the share sheet and the letterhead link: one at a time, and any
    // failure ends in a snack bar.
    void run(std::function<QCoro::Task<>()> action);
    // Sets m_acting but does not test it, so it must be started through run().
    QCoro::Task<> runAction(std::function<QCoro::Task<>()> action);
    bool terminalReceipt() const;
    void print();
    void printOnTerminal();
    void save();
    void printThermal();
    QCoro::Task<> thermalSteps();
    void openShareSheet();
    QCoro::Task<> shareSheetSteps();
    void openMoreSheet();
    QCoro::Task<> moreSheetSteps();
    void openLetterhead();
    void showMessage(const QString& text);

    // Held by reference and read again on later clicks, so the container must outlive the page.
    ProviderContainer& m_container;
    InvoicePrintController* m_controller;
    // True while a job started by run() is under way. Only runAction() changes it.
    bool m_acting = false;

    OrvaneSubPageAppBar* m_appBar = nullptr;
    QStackedWidget* m_body = nullptr;
    ErrorStateView* m_loadError = nullptr;
    QWidget* m_content = nullptr;
    // In the same order as kSizes in the source file.
    std::array<CatalogChip*, 3> m_chips{};
    QWidget* m_profileWarning = nullptr;
    QLabel* m_draftNote = nullptr;
    QLabel* m_cancelledNote = nullptr;
    QStackedWidget* m_preview = nullptr;
    ErrorStateView* m_buildError = nullptr;
    QWidget* m_building = nullptr;
    // Null until the first PDF arrives, then replaced whenever the bytes change.
    QWidget* m_previewWidget = nullptr;
    // The bytes m_previewWidget was built from. The two must change together, or renderPreview()
    // would keep an outdated preview.
    std::optional<QByteArray> m_previewBytes;

    // One strip for wide windows and one for compact ones; renderActions() shows exactly one of
    // the two.
    QWidget* m_wideActions = nullptr;
    QPushButton* m_terminal = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_link = nullptr;
    QPushButton* m_thermal = nullptr;
    QWidget* m_compactActions = nullptr;
    // Prints through the terminal or the ordinary way, depending on terminalReceipt().
    QPushButton* m_compactPrint = nullptr;
};

} // namespace orvane
