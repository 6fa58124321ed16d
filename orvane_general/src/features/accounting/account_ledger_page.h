/*
 * Declares a page that draws the ledger state a controller holds for one account id. The
 * constructor builds the widgets and subscribes, render() answers each new state, and pick() asks
 * the controller for another span. The page keeps the widgets and the money formatter but no copy
 * of the ledger, so a redraw starts from the controller's state.
 */
#pragma once

#include "accounting/account_ledger_controller.h"
#include "formatting/money_format.h"
#include "platform/providers/providers.h"

#include <QWidget>

class QLabel;
class QStackedWidget;
class QTableWidget;
class QVBoxLayout;

namespace orvane {

class CatalogChip;
class MoneyText;
class OrvaneSubPageAppBar;

// One account's ledger over an optional span of Jalali dates: the opening balance, every posting
// with the running balance after it, and the closing balance, as the server computes them.
class AccountLedgerPage : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("گردش حساب");
    static inline const QString kFromKey = QStringLiteral("ledger-from-chip");
    static inline const QString kToKey = QStringLiteral("ledger-to-chip");
    static inline const QString kClearKey = QStringLiteral("ledger-clear-chip");
    static inline const QString kOpeningKey = QStringLiteral("ledger-opening");
    static inline const QString kClosingKey = QStringLiteral("ledger-closing");
    static inline const QString kRowsKey = QStringLiteral("ledger-rows");
    static inline const QString kNoRowsKey = QStringLiteral("ledger-no-rows");
    static inline const QString kLoadingKey = QStringLiteral("ledger-loading");
    static inline const QString kErrorKey = QStringLiteral("ledger-error");
    static inline const QString kNoRowsText = QStringLiteral("در این بازه گردشی ثبت نشده است.");

    AccountLedgerPage(ProviderContainer& container, qint64 accountId, QWidget* parent = nullptr);
    ~AccountLedgerPage() override;

private:
    AccountLedgerController& ledger();
    void render(const AccountLedgerState& state);
    // Called by render() once loading and errors are ruled out; it fills the content but leaves
    // switching the stack to its caller.
    void showLedger(const AccountLedger& ledger);
    QCoro::Task<> pick(bool start);

    // Held by reference and read again on each ledger() call, so it must outlive the page.
    ProviderContainer& m_container;
    // Selects the controller, and is set only in the constructor: another account needs another
    // page.
    qint64 m_accountId;
    OrvaneSubPageAppBar* m_bar = nullptr;
    CatalogChip* m_from = nullptr;
    CatalogChip* m_to = nullptr;
    CatalogChip* m_clear = nullptr;
    QStackedWidget* m_body = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_errorHost = nullptr;
    // Lies inside m_contentScroll, which is the widget the stack actually holds.
    QWidget* m_content = nullptr;
    QWidget* m_contentScroll = nullptr;
    QLabel* m_heading = nullptr;
    MoneyText* m_opening = nullptr;
    MoneyText* m_closing = nullptr;
    QTableWidget* m_rows = nullptr;
    QLabel* m_noRows = nullptr;
    // The business's display unit, in which the postings' amounts are written.
    MoneyFormatter m_money;
    // Both callbacks capture the page. Members are destroyed in reverse order, so the
    // subscriptions stay declared after m_money, which the second callback writes.
    Subscription m_subscription;
    Subscription m_moneySubscription;
};

} // namespace orvane
