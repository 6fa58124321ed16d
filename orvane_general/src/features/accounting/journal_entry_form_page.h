#pragma once

#include "accounting/chart_of_accounts_controller.h"
#include "accounting/journal_entry_draft.h"
#include "formatting/money_format.h"
#include "platform/providers/providers.h"
#include "widgets/kit/record_key.h"

#include <QDate>
#include <QWidget>

#include <optional>
#include <vector>

class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace orvane {

class LedgerAccountPickerField;
class RecordForm;

// A manual journal entry: a date, a description and two or more lines, each one account and an
// amount on one side. The lines are a grid filled from the keyboard: Tab goes along a line, Enter
// in an amount goes to the next line, making one after the last. Only a balanced entry is posted,
// always with the key made when the form opened.
class JournalEntryFormPage : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("سند دستی");
    static inline const QString kDateKey = QStringLiteral("journal-form-date");
    static inline const QString kDescriptionKey = QStringLiteral("journal-form-description");
    static inline const QString kDescriptionErrorKey =
        QStringLiteral("journal-form-description-error");
    static inline const QString kAddLineKey = QStringLiteral("journal-add-line");
    static inline const QString kTotalsKey = QStringLiteral("journal-totals");
    static inline const QString kStatusKey = QStringLiteral("journal-totals-status");
    static inline const QString kErrorKey = QStringLiteral("journal-form-error");
    static inline const QString kSaveKey = QStringLiteral("journal-save-button");
    static inline const QString kSaveText = QStringLiteral("ثبت سند");
    static inline const QString kLinesLoadingKey = QStringLiteral("journal-lines-loading");
    // A chart that failed to load: its message and a retry above the lines.
    static inline const QString kChartErrorKey = QStringLiteral("journal-chart-error");
    static inline const QString kChartRetryKey = QStringLiteral("journal-chart-retry");
    static inline const QString kUnbalancedText =
        QStringLiteral("جمع بدهکار و بستانکار باید برابر و بیشتر از صفر باشد.");
    static constexpr RecordKey accountKey{"journal-line-%1-account"};
    static constexpr RecordKey debitKey{"journal-line-%1-debit"};
    static constexpr RecordKey creditKey{"journal-line-%1-credit"};
    static constexpr RecordKey removeKey{"journal-line-%1-remove"};

    explicit JournalEntryFormPage(ProviderContainer& container, QWidget* parent = nullptr);
    ~JournalEntryFormPage() override;

    const QString& idempotencyKey() const { return m_idempotencyKey; }
    int lineCount() const { return int(m_lines.size()); }
    void save();
    // Whether anything was entered that leaving would lose.
    bool hasEntries() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct LineDraft
    {
        QString debit;
        QString credit;
        std::optional<Account> account;
    };
    struct LineWidgets
    {
        LedgerAccountPickerField* account = nullptr;
        QLineEdit* debit = nullptr;
        QLineEdit* credit = nullptr;
        QToolButton* remove = nullptr;
    };

    void chartChanged(const ChartOfAccountsState& state);
    void moneyChanged(MoneyFormatter money);
    void rebuildLines();
    void addLine(bool focusIt);
    void removeLine(int line);
    void amountEdited(int line, bool debit, const QString& text);
    void nextLineFrom(int line);
    void refreshTotals();
    bool validate();
    QCoro::Task<> post();
    QCoro::Task<> pickDate();
    void setSaving(bool saving);
    void showError(std::optional<QString> error);

    ProviderContainer& m_container;
    QString m_idempotencyKey;
    QDate m_date;
    QDate m_openedOn;
    // The business's display unit: amounts are typed, totalled and sent in it.
    MoneyFormatter m_money;
    std::vector<LineDraft> m_lines;
    std::vector<LineWidgets> m_lineWidgets;
    std::vector<Account> m_offered;
    std::vector<Account> m_chart;
    bool m_chartLoading = true;
    bool m_saving = false;
    bool m_checked = false;
    // Below 600 wide a line's amounts go under its account.
    bool m_compact = false;

    QPushButton* m_dateButton = nullptr;
    QLineEdit* m_description = nullptr;
    QLabel* m_descriptionError = nullptr;
    QWidget* m_linesHost = nullptr;
    QGridLayout* m_grid = nullptr;
    QWidget* m_linesLoading = nullptr;
    QWidget* m_chartFailure = nullptr;
    QLabel* m_chartMessage = nullptr;
    QFrame* m_totals = nullptr;
    QLabel* m_debitTotal = nullptr;
    QLabel* m_creditTotal = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_error = nullptr;
    RecordForm* m_form = nullptr;
    QPushButton* m_save = nullptr;
    Subscription m_chartSubscription;
    Subscription m_moneySubscription;
};

} // namespace orvane
