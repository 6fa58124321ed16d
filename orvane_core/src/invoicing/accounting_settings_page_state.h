#pragma once

// The invoicing settings screen's editable copy of the business's settings: what each of its five
// tabs holds, which tabs differ from what was last loaded or saved, the VAT rate check, and the
// save that writes back only the groups that changed, one request per group.

#include "formatting/currency_unit.h"
#include "invoicing/accounting_settings_repository.h"
#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace orvane {

struct AccountingSettings;

// The values the five tabs edit: 0 general, 1 sales and VAT, 2 cheques, 3 stock, 4 purchases.
struct AccountingSettingsValues
{
    CurrencyUnit displayUnit = CurrencyUnit::toman;
    std::optional<qint64> salesReceivableAccountId;
    std::optional<qint64> salesRevenueAccountId;
    std::optional<qint64> vatPayableAccountId;
    QString vatRateText;
    bool vatEnabled = true;
    bool showTaxOnInvoice = true;
    // None: issued invoices stay editable until the fiscal year closes.
    std::optional<int> editWindowDays;
    std::optional<qint64> chequeReceivableHoldingAccountId;
    std::optional<qint64> chequePayableHoldingAccountId;
    std::optional<qint64> chequeReceivableBouncedAccountId;
    std::optional<qint64> chequePayableBouncedAccountId;
    std::optional<qint64> inventoryAccountId;
    std::optional<qint64> cogsAccountId;
    std::optional<qint64> inventoryAdjustmentAccountId;
    bool allowNegativeStock = true;
    std::optional<qint64> purchasePayableAccountId;
    std::optional<qint64> purchaseExpenseAccountId;
    std::optional<qint64> inputVatAccountId;
    bool allocateSideCosts = true;

    static AccountingSettingsValues of(const AccountingSettings& settings);
};

inline constexpr int kAccountingSettingsTabCount = 5;
using TabFingerprints = std::array<QString, kAccountingSettingsTabCount>;

// One text per tab joining its values with "|", so a value edited and edited back is unchanged.
TabFingerprints fingerprints(const AccountingSettingsValues& values);

// The VAT rate field's message, none when the text is a rate from 0 to 100.
std::optional<QString> validateVatRate(const QString& text);

// The requests one save sends, in order; an absent one is not sent.
struct AccountingSettingsSavePlan
{
    std::optional<InvoicingSettingsUpdate> main;
    std::optional<StockSettingsUpdate> stock;
    std::optional<PurchaseSettingsUpdate> purchase;
    TabFingerprints fingerprints;
};

// What to send for `values` against what was saved. The main request goes whenever tabs 0-2
// changed or neither the stock nor the purchase tab did, so a save with nothing changed still
// writes. The edit window is sent only when it differs from `savedEditWindow`. A rate text that
// is no valid rate can only be there with VAT off (the field is checked while it shows): then
// `fallbackRate`, the rate last read from the server, is sent in its place.
AccountingSettingsSavePlan planSave(const AccountingSettingsValues& values,
                                    const TabFingerprints& saved,
                                    std::optional<int> savedEditWindow, double fallbackRate);

class AccountingSettingsPageState : public QObject
{
    Q_OBJECT

public:
    static inline const QString kSavedText = QStringLiteral("تنظیمات ذخیره شد.");
    static inline const QString kUnexpectedText =
        QStringLiteral("خطای غیرمنتظره، دوباره تلاش کنید.");

    AccountingSettingsPageState(ProviderContainer& container,
                                std::shared_ptr<AccountingSettingsRepository> repository,
                                QObject* parent = nullptr);

    const AccountingSettingsValues& values() const { return m_values; }
    // Changes the copy; the save bar and the tab marks follow.
    void edit(const std::function<void(AccountingSettingsValues&)>& change);

    bool loading() const { return m_loading; }
    bool saving() const { return m_saving; }
    const std::optional<QString>& loadError() const { return m_loadError; }
    bool showErrors() const { return m_showErrors; }
    const TabFingerprints& savedFingerprints() const { return m_saved; }

    bool tabDirty(int tab) const;
    bool dirty() const;
    // Only after a save was tried, with VAT on and a rate the check refuses.
    bool salesTabHasError() const;

    // Reads the settings; also the error view's retry. Never throws.
    QCoro::Task<> load();
    // The save button and the rate field's "done": validates, then sends what changed. Never
    // throws; the outcome is told through `notice`.
    QCoro::Task<> submit();
    // The given tabs' saved fingerprints become `taken`; the others keep theirs.
    void markSaved(const std::vector<int>& tabs, const TabFingerprints& taken);

signals:
    void changed();
    // A save ended: its success text or the failure's message.
    void notice(const QString& text);
    // A save was refused by the rate check: the sales tab should come forward.
    void salesTabWanted();

private:
    ProviderContainer& m_container;
    std::shared_ptr<AccountingSettingsRepository> m_repository;
    AccountingSettingsValues m_values;
    std::optional<int> m_savedEditWindow;
    // The rate as the server last gave it.
    double m_serverRate = 0;
    bool m_loading = true;
    bool m_saving = false;
    std::optional<QString> m_loadError;
    bool m_showErrors = false;
    TabFingerprints m_saved;
};

// The screen's state on the scope's settings client, owned by `parent`.
AccountingSettingsPageState* makeAccountingSettingsPageState(ProviderContainer& container,
                                                             QObject* parent);

} // namespace orvane
