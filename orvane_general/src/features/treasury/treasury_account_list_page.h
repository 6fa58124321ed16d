#pragma once

// The business's cash boxes and bank accounts: one card per account with its type, its bank
// details, and the ways to edit it or record a transaction on it.

#include "platform/providers/providers.h"
#include "treasury/models/treasury_account.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>

class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace orvane {

class SoftCard;
struct TreasuryAccountList;

// One account's card.
class TreasuryAccountRow : public QWidget
{
    Q_OBJECT

public:
    static QString rowKey(qint64 id);
    static QString editKey(qint64 id);
    static QString transactionKey(qint64 id);
    static QString bankLineKey(qint64 id);
    static QString ibanKey(qint64 id);
    // The bank name and account number that are present and not empty, joined by " · ".
    static QString bankLine(const TreasuryAccount& account);

    TreasuryAccountRow(const TreasuryAccount& account, std::function<void()> onEdit,
                       std::function<void()> onTransaction, QWidget* parent = nullptr);
};

class ErrorStateView;

class TreasuryAccountListPage : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMaxWidth = 720;
    static inline const QString kAddKey = QStringLiteral("treasury-account-list-add-button");
    static inline const QString kTitle = QStringLiteral("صندوق و بانک");
    static inline const QString kRouteTitle =
        QStringLiteral("حساب‌های صندوق و بانک");
    static inline const QString kEmptyText = QStringLiteral(
        "هنوز صندوق یا حساب بانکی‌ای ثبت نشده است.");
    static inline const QString kAddText = QStringLiteral("افزودن حساب");

    // `rootTab`: shown as a tab of the accounting area rather than on its own route.
    TreasuryAccountListPage(ProviderContainer& container, bool rootTab = false,
                            QWidget* parent = nullptr);

    bool isLoading() const { return m_loading; }

private:
    QCoro::Task<> reload();
    void render(const TreasuryAccountList& list);
    void openNew();
    void openEdit(const TreasuryAccount& account);
    QCoro::Task<> openTransaction(TreasuryAccount account);

    ProviderContainer& m_container;
    bool m_loading = true;
    Subscription m_list;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_spinnerPage = nullptr;
    QWidget* m_emptyPage = nullptr;
    ErrorStateView* m_errorPage = nullptr;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_rows = nullptr;
};

} // namespace orvane
