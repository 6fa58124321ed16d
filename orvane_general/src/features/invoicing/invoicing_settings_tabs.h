#pragma once

// The content of the invoicing settings tabs. All five stay alive and only the chosen one shows,
// so the VAT rate is checked whatever tab is in front. Account fields show only in the
// accounting view and offer the chart's postable accounts of their type; they are made again
// when the chart or the view changes, the values staying in the page's state.

#include "accounting/models/account.h"
#include "invoicing/accounting_settings_page_state.h"
#include "platform/providers/providers.h"
#include "preferences/models/app_view.h"
#include "preferences/models/user_preferences.h"

#include <QCoro/QCoroTask>
#include <QStackedWidget>

#include <functional>

#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace orvane {

class OrvaneDropDown;
class SwitchRow;

class AccountingSettingsTabs : public QStackedWidget
{
    Q_OBJECT

public:
    static inline const QString kCurrencyUnitKey =
        QStringLiteral("accounting-settings-currency-unit-field");
    static inline const QString kViewFieldKey = QStringLiteral("accounting-settings-view-field");
    static inline const QString kVatEnabledKey =
        QStringLiteral("accounting-settings-vat-enabled-switch");
    static inline const QString kVatRateKey = QStringLiteral("accounting-settings-vat-rate-field");
    static inline const QString kVatRateErrorKey =
        QStringLiteral("accounting-settings-vat-rate-error");
    static inline const QString kShowTaxKey = QStringLiteral("accounting-settings-show-tax-switch");
    static inline const QString kEditWindowKey =
        QStringLiteral("accounting-settings-edit-window-field");
    static inline const QString kAllowNegativeKey =
        QStringLiteral("accounting-settings-stock-allow-negative-switch");
    static inline const QString kAllocateKey =
        QStringLiteral("accounting-settings-purchase-allocate-switch");
    static inline const QString kChequeNoticeKey =
        QStringLiteral("accounting-settings-cheque-notice");
    static inline const QString kNoneLabel = QStringLiteral("انتخاب نشده");
    static inline const QString kUntilYearEnd = QStringLiteral("تا بسته شدن سال مالی (پیشنهادی)");

    // The segment of a two-segment switch: `field` followed by "-" and the value's wire name.
    static QString segmentKey(const QString& field, const QString& value);
    // The edit window's choices: none, then 7, 30, 90, 365 and `current`, ascending, once each.
    static std::vector<std::optional<int>> editWindowChoices(std::optional<int> current);

    AccountingSettingsTabs(ProviderContainer& container, AccountingSettingsPageState& state,
                           QWidget* parent = nullptr);

    // Shows the state's values in the controls.
    void refresh();

signals:
    // The rate field's "done" key.
    void submitRequested();

private:
    void rebuild();
    QWidget* generalTab();
    QWidget* salesTab();
    QWidget* chequeTab();
    QWidget* stockTab();
    QWidget* purchaseTab();
    void refreshRateError();
    QCoro::Task<> changeView(AppView view);
    QWidget* accountField(const QString& key, const QString& label, std::vector<Account> offered,
                          std::optional<qint64> AccountingSettingsValues::*slot,
                          std::optional<QString> helper, QWidget* parent);
    SwitchRow* switchRow(const QString& key, const QString& title, const QString& subtitle,
                         bool AccountingSettingsValues::*slot, QWidget* parent);

    ProviderContainer& m_container;
    AccountingSettingsPageState& m_state;
    std::vector<Account> m_chart;
    bool m_chartLoaded = false;
    std::optional<UserPreferences> m_preferences;
    bool m_accountingView = true;
    // Once the user typed in the rate field its check shows as they go.
    bool m_rateTouched = false;
    QLineEdit* m_rate = nullptr;
    QLabel* m_rateError = nullptr;
    std::vector<QWidget*> m_vatOnly;
    OrvaneDropDown* m_editWindow = nullptr;
    std::vector<std::function<void()>> m_refreshers;
    Subscription m_chartSubscription;
    Subscription m_preferencesSubscription;
};

} // namespace orvane
