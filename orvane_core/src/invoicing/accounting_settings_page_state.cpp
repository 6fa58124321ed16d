/*
 * Keeps an editable copy of the invoicing settings and works out what a save must send. load fills
 * m_values and takes their fingerprints as the baseline m_saved; edits change only m_values, so
 * comparing fingerprints shows which tabs differ. submit checks the VAT rate, lets planSave choose
 * the requests and sendSettingsSave send them, then moves the baseline forward for the tabs that
 * were written. load has to succeed before submit does anything.
 */
#include "invoicing/accounting_settings_page_state.h"

#include "formatting/formatting_providers.h"
#include "formatting/latin_digits.h"
#include "formatting/rate_format.h"
#include "foundation/invoicing_exception.h"
#include "invoicing/invoicing_providers.h"
#include "invoicing/models/accounting_settings.h"
#include "platform/async/guarded.h"

#include <QStringList>

namespace orvane {

namespace {

// No id becomes an empty text, which differs from every number, so choosing or clearing an account
// shows up as a change.
QString fingerprintPart(const std::optional<qint64>& id)
{
    return id ? QString::number(*id) : QString();
}

QString fingerprintPart(const std::optional<int>& days)
{
    return days ? QString::number(*days) : QString();
}

QString fingerprintPart(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

// Shared by the fingerprint, the check and the parsing, so all three see the same text. "9" and "9
// " are equal, but "9" and "9.0" still count as different because texts are compared, not numbers.
QString settingsRateText(const QString& text)
{
    return toLatinDigits(text).trimmed();
}

bool anySettingsTabDiffers(const TabFingerprints& now, const TabFingerprints& saved,
                           std::initializer_list<int> tabs)
{
    for (int tab : tabs)
        if (now[tab] != saved[tab])
            return true;
    return false;
}

// Tabs and failure can both be filled: if the main request succeeds and the stock request throws,
// savedTabs is 0, 1, 2 and failure holds the message.
struct SettingsSaveOutcome
{
    std::vector<int> savedTabs;
    std::optional<QString> failure;
    // The rate of the last answer, when one came.
    std::optional<double> serverRate;
};

// Owns nothing of the screen, so it runs to its end (and refreshes what depends on the
// settings) even when the screen is closed while it runs.
QCoro::Task<SettingsSaveOutcome>
sendSettingsSave(ProviderContainer& container,
                 std::shared_ptr<AccountingSettingsRepository> repository,
                 AccountingSettingsSavePlan plan)
{
    SettingsSaveOutcome outcome;
    try {
        // The requests run one after another, and a throw skips the rest. Tabs are added only
        // after their request has returned, so savedTabs never lists one that was not written. The
        // main request covers three tabs at once.
        if (plan.main) {
            const AccountingSettings answer = co_await repository->updateSettings(*plan.main);
            outcome.serverRate = answer.vatRatePercent;
            outcome.savedTabs.insert(outcome.savedTabs.end(), {0, 1, 2});
        }
        if (plan.stock) {
            const AccountingSettings answer = co_await repository->updateStockSettings(*plan.stock);
            outcome.serverRate = answer.vatRatePercent;
            outcome.savedTabs.push_back(3);
        }
        if (plan.purchase) {
            const AccountingSettings answer =
                co_await repository->updatePurchaseSettings(*plan.purchase);
            outcome.serverRate = answer.vatRatePercent;
            outcome.savedTabs.push_back(4);
        }
    } catch (const InvoicingException& failure) {
        outcome.failure = failure.message();
    } catch (...) {
        outcome.failure = AccountingSettingsPageState::kUnexpectedText;
    }
    // What a request wrote stands even when a later one failed: amounts everywhere follow the
    // new unit and open forms read the new settings.
    if (!outcome.failure || !outcome.savedTabs.empty()) {
        container.invalidate(currencyUnitProvider);
        container.invalidate(accountingSettingsProvider);
    }
    co_return outcome;
}

} // namespace

// The rate is turned into text here, and load fingerprints that same text, so a freshly loaded
// page is not dirty whatever form formatRate gives.
AccountingSettingsValues AccountingSettingsValues::of(const AccountingSettings& settings)
{
    AccountingSettingsValues values;
    values.displayUnit = settings.currencyDisplayUnit;
    values.salesReceivableAccountId = settings.salesReceivableAccountId;
    values.salesRevenueAccountId = settings.salesRevenueAccountId;
    values.vatPayableAccountId = settings.vatPayableAccountId;
    values.vatRateText = formatRate(settings.vatRatePercent);
    values.vatEnabled = settings.vatEnabled;
    values.showTaxOnInvoice = settings.showTaxOnInvoice;
    values.editWindowDays = settings.invoiceEditWindowDays;
    values.chequeReceivableHoldingAccountId = settings.chequeReceivableHoldingAccountId;
    values.chequePayableHoldingAccountId = settings.chequePayableHoldingAccountId;
    values.chequeReceivableBouncedAccountId = settings.chequeReceivableBouncedAccountId;
    values.chequePayableBouncedAccountId = settings.chequePayableBouncedAccountId;
    values.inventoryAccountId = settings.inventoryAccountId;
    values.cogsAccountId = settings.cogsAccountId;
    values.inventoryAdjustmentAccountId = settings.inventoryAdjustmentAccountId;
    values.allowNegativeStock = settings.allowNegativeStock;
    values.purchasePayableAccountId = settings.purchasePayableAccountId;
    values.purchaseExpenseAccountId = settings.purchaseExpenseAccountId;
    values.inputVatAccountId = settings.inputVatAccountId;
    values.allocateSideCosts = settings.allocateSideCosts;
    return values;
}

// The position in the array is the tab number that planSave, sendSettingsSave and markSaved rely
// on, so the order must stay. A new editable value must be joined in here too, or changing it
// would neither mark its tab nor cause its group to be sent. A stock tab with accounts 12 and 15,
// no adjustment account and negative stock allowed gives "12|15||true"; the empty place keeps the
// later values in position.
TabFingerprints fingerprints(const AccountingSettingsValues& v)
{
    const auto join = [](const QStringList& parts) { return parts.join(u'|'); };
    return {
        toWire(v.displayUnit),
        join({fingerprintPart(v.salesReceivableAccountId), fingerprintPart(v.salesRevenueAccountId),
              fingerprintPart(v.vatPayableAccountId), settingsRateText(v.vatRateText),
              fingerprintPart(v.vatEnabled), fingerprintPart(v.showTaxOnInvoice),
              fingerprintPart(v.editWindowDays)}),
        join({fingerprintPart(v.chequeReceivableHoldingAccountId),
              fingerprintPart(v.chequePayableHoldingAccountId),
              fingerprintPart(v.chequeReceivableBouncedAccountId),
              fingerprintPart(v.chequePayableBouncedAccountId)}),
        join({fingerprintPart(v.inventoryAccountId), fingerprintPart(v.cogsAccountId),
              fingerprintPart(v.inventoryAdjustmentAccountId),
              fingerprintPart(v.allowNegativeStock)}),
        join({fingerprintPart(v.purchasePayableAccountId),
              fingerprintPart(v.purchaseExpenseAccountId), fingerprintPart(v.inputVatAccountId),
              fingerprintPart(v.allocateSideCosts)}),
    };
}

// A returned text means the rate is refused, so callers read a filled result as an error. Both
// limits are allowed: 0 and 100 pass, 100.5 does not.
std::optional<QString> validateVatRate(const QString& text)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("این فیلد الزامی است.");
    const std::optional<double> rate = parseDecimal(settingsRateText(text));
    if (!rate)
        return QStringLiteral("نرخ مالیات باید عدد باشد.");
    if (*rate < 0 || *rate > 100)
        return QStringLiteral("نرخ مالیات باید بین ۰ تا ۱۰۰ باشد.");
    return std::nullopt;
}

AccountingSettingsSavePlan planSave(const AccountingSettingsValues& v, const TabFingerprints& saved,
                                    std::optional<int> savedEditWindow, double fallbackRate)
{
    AccountingSettingsSavePlan plan;
    // Kept in the plan so that submit can later mark as saved exactly what was sent.
    plan.fingerprints = fingerprints(v);
    const bool stockChanged = anySettingsTabDiffers(plan.fingerprints, saved, {3});
    const bool purchaseChanged = anySettingsTabDiffers(plan.fingerprints, saved, {4});
    // With only tab 3 changed, stock is sent alone; with tabs 1 and 3 changed, both main and stock
    // go.
    if (anySettingsTabDiffers(plan.fingerprints, saved, {0, 1, 2}) ||
        (!stockChanged && !purchaseChanged)) {
        InvoicingSettingsUpdate main;
        main.salesReceivableAccountId = v.salesReceivableAccountId;
        main.salesRevenueAccountId = v.salesRevenueAccountId;
        main.vatPayableAccountId = v.vatPayableAccountId;
        main.vatRatePercent =
            validateVatRate(v.vatRateText)
                ? fallbackRate
                : parseDecimal(settingsRateText(v.vatRateText)).value_or(fallbackRate);
        main.vatEnabled = v.vatEnabled;
        main.showTaxOnInvoice = v.showTaxOnInvoice;
        main.currencyDisplayUnit = v.displayUnit;
        main.chequeReceivableHoldingAccountId = v.chequeReceivableHoldingAccountId;
        main.chequePayableHoldingAccountId = v.chequePayableHoldingAccountId;
        main.chequeReceivableBouncedAccountId = v.chequeReceivableBouncedAccountId;
        main.chequePayableBouncedAccountId = v.chequePayableBouncedAccountId;
        // The flag tells removing the limit apart from leaving it alone. Going from 30 days to
        // none sends no number with the flag true; from none to 7 sends 7 with the flag false; an
        // unchanged window sets neither field.
        if (v.editWindowDays != savedEditWindow) {
            main.invoiceEditWindowDays = v.editWindowDays;
            main.clearInvoiceEditWindow = !v.editWindowDays;
        }
        plan.main = main;
    }
    // Filled by position: the three account ids have the same type, so a swapped order would still
    // compile and write the wrong accounts.
    if (stockChanged)
        plan.stock = StockSettingsUpdate{v.inventoryAccountId, v.cogsAccountId,
                                         v.inventoryAdjustmentAccountId, v.allowNegativeStock};
    if (purchaseChanged)
        plan.purchase =
            PurchaseSettingsUpdate{v.purchasePayableAccountId, v.purchaseExpenseAccountId,
                                   v.inputVatAccountId, v.allocateSideCosts};
    return plan;
}

AccountingSettingsPageState::AccountingSettingsPageState(
    ProviderContainer& container, std::shared_ptr<AccountingSettingsRepository> repository,
    QObject* parent)
    : QObject(parent), m_container(container), m_repository(std::move(repository))
{
}

void AccountingSettingsPageState::edit(const std::function<void(AccountingSettingsValues&)>& change)
{
    change(m_values);
    emit changed();
}

bool AccountingSettingsPageState::tabDirty(int tab) const
{
    // Indexing a std::array is unchecked, so a tab number outside 0 to 4 is answered here as not
    // dirty.
    if (tab < 0 || tab >= kAccountingSettingsTabCount)
        return false;
    return fingerprints(m_values)[tab] != m_saved[tab];
}

bool AccountingSettingsPageState::dirty() const
{
    return fingerprints(m_values) != m_saved;
}

bool AccountingSettingsPageState::salesTabHasError() const
{
    return m_showErrors && m_values.vatEnabled && validateVatRate(m_values.vatRateText);
}

QCoro::Task<> AccountingSettingsPageState::load()
{
    m_loading = true;
    m_loadError.reset();
    emit changed();
    try {
        const AccountingSettings settings = co_await guarded(this, m_repository->getSettings());
        m_values = AccountingSettingsValues::of(settings);
        m_savedEditWindow = settings.invoiceEditWindowDays;
        m_serverRate = settings.vatRatePercent;
        // Taken only after a successful read. A failed one leaves the values and the baseline as
        // they were, and m_loadError then blocks submit.
        m_saved = fingerprints(m_values);
    } catch (const InvoicingException& failure) {
        m_loadError = failure.message();
    } catch (...) {
        m_loadError = kUnexpectedText;
    }
    m_loading = false;
    emit changed();
}

QCoro::Task<> AccountingSettingsPageState::submit()
{
    // Before a successful load the values are only defaults, and since a save with no changes
    // still sends the main group, going on would overwrite the real settings with them.
    if (m_saving || m_loading || m_loadError)
        co_return;
    // With VAT off a bad rate text does not stop the save; planSave then replaces it with the last
    // server rate.
    if (m_values.vatEnabled && validateVatRate(m_values.vatRateText)) {
        m_showErrors = true;
        emit changed();
        // Checked again because slots connected to changed may already have run and edited the
        // values.
        if (salesTabHasError())
            emit salesTabWanted();
        co_return;
    }
    m_saving = true;
    emit changed();
    // A snapshot of this moment: edits made while the requests run are not sent, and they stay
    // dirty afterwards because the baseline takes the plan's fingerprints, not the current ones.
    const AccountingSettingsSavePlan plan =
        planSave(m_values, m_saved, m_savedEditWindow, m_serverRate);
    const std::optional<int> sentEditWindow = m_values.editWindowDays;
    SettingsSaveOutcome outcome;
    try {
        // The plan and the repository pointer are passed by value, so the sending does not depend
        // on this object, but the container is a reference and must outlive it.
        outcome = co_await guarded(this, sendSettingsSave(m_container, m_repository, plan));
    } catch (...) {
        outcome.failure = kUnexpectedText;
    }
    // The main request goes first: any saved tab means it went through, edit window included.
    if (plan.main && !outcome.savedTabs.empty())
        m_savedEditWindow = sentEditWindow;
    // Updated even after a partial failure, since an earlier request may have brought back a rate.
    // It becomes the fallback for the next save.
    if (outcome.serverRate)
        m_serverRate = *outcome.serverRate;
    // After a partial failure only the written tabs become clean; the others stay dirty and go out
    // with the next submit.
    markSaved(outcome.savedTabs, plan.fingerprints);
    m_saving = false;
    if (!outcome.failure)
        m_showErrors = false;
    emit changed();
    emit notice(outcome.failure.value_or(kSavedText));
}

void AccountingSettingsPageState::markSaved(const std::vector<int>& tabs,
                                            const TabFingerprints& taken)
{
    for (int tab : tabs)
        if (tab >= 0 && tab < kAccountingSettingsTabCount)
            m_saved[tab] = taken[tab];
}

// The new object starts in the loading state without reading anything, so the caller must run load
// before submit can work.
AccountingSettingsPageState* makeAccountingSettingsPageState(ProviderContainer& container,
                                                             QObject* parent)
{
    return new AccountingSettingsPageState(
        container, container.read(accountingSettingsRepositoryProvider), parent);
}

} // namespace orvane
