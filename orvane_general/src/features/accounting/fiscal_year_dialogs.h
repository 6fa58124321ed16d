#pragma once

// Moving the current fiscal year's boundaries and closing the year. Both ask the server through
// the fiscal-year controller, which reloads before they answer; a refusal keeps them open with
// the server's reasons in an error panel.

#include "accounting/fiscal_year_exception.h"
#include "accounting/models/fiscal_year.h"
#include "widgets/kit/dialog_parts.h"
#include "widgets/kit/form_controls.h"

#include <QDate>
#include <QFrame>

class QCheckBox;
class QVBoxLayout;

namespace orvane {

// The server's reasons: each field message on its own bullet line, else its message alone.
class FiscalYearErrorPanel : public QFrame
{
    Q_OBJECT

public:
    FiscalYearErrorPanel(const QString& title, const FiscalYearException& error,
                         QWidget* parent = nullptr);

    static QStringList linesOf(const FiscalYearException& error);
};

// What both ask with: the year, one request through the controller, and the server's refusal
// in a panel.
class FiscalYearRequest : public ResultDialog<bool>
{
protected:
    FiscalYearRequest(ProviderContainer& container, FiscalYear year, ModalCloser<bool> closer,
                      QWidget* parent);

    // Sends `request()`, busy meanwhile: closes with true once it went through, else shows why.
    void sendRequest(std::function<QCoro::Task<>()> request);
    // The refusal in its panel under `title`, keyed `key`; none without one.
    void showRefusal(const QString& title, const QString& key);

    FiscalYear m_year;
    std::optional<FiscalYearException> m_refusal;
    QVBoxLayout* m_errorSlot = nullptr;

private:
    QCoro::Task<> run(std::function<QCoro::Task<>()> request);
};

class FiscalYearEditSheet : public FiscalYearRequest
{
    Q_OBJECT

public:
    static constexpr int kWidth = 480;
    static inline const QString kSheetKey = QStringLiteral("fiscal-year-edit-sheet");
    static inline const QString kStartKey = QStringLiteral("fiscal-year-edit-start");
    static inline const QString kEndKey = QStringLiteral("fiscal-year-edit-end");
    static inline const QString kErrorKey = QStringLiteral("fiscal-year-edit-error");
    static inline const QString kSaveKey = QStringLiteral("fiscal-year-edit-save");
    static inline const QString kEndBeforeStartText =
        QStringLiteral("تاریخ پایان باید بعد از تاریخ شروع باشد.");

    FiscalYearEditSheet(ProviderContainer& container, FiscalYear year, ModalCloser<bool> closer,
                        QWidget* parent = nullptr);

    QDate startDate() const { return m_start; }
    QDate endDate() const { return m_end; }
    bool rangeValid() const { return m_end > m_start; }

    // What a picked day does to the sheet: a new start also proposes its end.
    void startPicked(QDate start);
    void endPicked(QDate end);

private:
    QCoro::Task<> pickStart();
    QCoro::Task<> pickEnd();
    void render() override;

    QDate m_start;
    QDate m_end;
    QPushButton* m_startField = nullptr;
    CheckedField<QPushButton> m_endField;
};

class FiscalYearCloseDialog : public FiscalYearRequest
{
    Q_OBJECT

public:
    static constexpr int kWidth = 480;
    static constexpr bool kBarrierDismissible = false;
    static inline const QString kDialogKey = QStringLiteral("fiscal-year-close-dialog");
    static inline const QString kAcknowledgeKey = QStringLiteral("fiscal-year-close-acknowledge");
    static inline const QString kAcknowledgeTextKey =
        QStringLiteral("fiscal-year-close-acknowledge-text");
    static inline const QString kErrorKey = QStringLiteral("fiscal-year-close-error");
    static inline const QString kConfirmKey = QStringLiteral("fiscal-year-close-confirm");
    static inline const QString kCancelKey = QStringLiteral("fiscal-year-close-cancel");

    FiscalYearCloseDialog(ProviderContainer& container, FiscalYear year, ModalCloser<bool> closer,
                          QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render() override;

    QCheckBox* m_acknowledge = nullptr;
    QLabel* m_acknowledgeText = nullptr;
};

// True once the boundaries were changed; nothing when the sheet was dismissed.
QCoro::Task<std::optional<bool>>
showFiscalYearEditSheet(QWidget* anchor, ProviderContainer& container, FiscalYear year);

} // namespace orvane
