#pragma once

// The business's cash boxes and bank accounts: one row per account with its type, its bank
// details, and the ways to edit it or record a transaction on it (also in the row's menu). A row
// opens the account's form.

#include "platform/providers/providers.h"
#include "treasury/models/treasury_account.h"
#include "widgets/kit/paged_records.h"

#include <QCoro/QCoroTask>
#include <QWidget>

namespace orvane {

struct TreasuryAccountList;

class TreasuryAccountListPage : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMaxWidth = 720;
    static inline const QString kAddKey = QStringLiteral("treasury-account-list-add-button");
    static inline const PagedListKeys kKeys{QStringLiteral("treasury-account-list")};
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
    PagedListView* listView() const;

private:
    QCoro::Task<> reload();
    void render(const TreasuryAccountList& list);
    void openRowMenu(const TreasuryAccount& account, const QRect& anchor);
    void openNew();
    void openEdit(const TreasuryAccount& account);
    QCoro::Task<> openTransaction(TreasuryAccount account);

    ProviderContainer& m_container;
    bool m_loading = true;
    Subscription m_subscription;
    PagedRecords<TreasuryAccount>* m_records = nullptr;
};

} // namespace orvane
