#pragma once

// The accounts that other businesses keep for the signed-in user's mobile number. A user without
// a business of their own lands here, may start one, or sign out.

#include "features/portal/portal_account_rows.h"
#include "platform/providers/providers.h"
#include "portal/portal_models.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace orvane {

class ColumnStates;
class PagedListView;
class OrvaneSubPageAppBar;
class BusyButton;

// A business of the user's own, started by its name.
class StartBusinessCard : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kKey = QStringLiteral("start-business-card");
    static inline const QString kNameKey = QStringLiteral("start-business-name");
    static inline const QString kSubmitKey = QStringLiteral("start-business-submit");
    static inline const QString kErrorKey = QStringLiteral("start-business-error");
    static inline const QString kNameMissingText =
        QStringLiteral("نام کسب‌وکار را وارد کنید.");
    static inline const QString kFailedText = QStringLiteral(
        "ورود به کسب‌وکار انجام نشد. دوباره «شروع رایگان» را بزنید.");

    explicit StartBusinessCard(ProviderContainer& container, QWidget* parent = nullptr);

    bool busy() const { return m_busy; }

private:
    QCoro::Task<> start();
    void setBusy(bool busy);
    void showError(const std::optional<QString>& text);

    ProviderContainer& m_container;
    bool m_busy = false;
    QLineEdit* m_name = nullptr;
    QLabel* m_error = nullptr;
    BusyButton* m_submit = nullptr;
};

class MyAccountsPage : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("حساب‌های من");
    static inline const QString kSignOutKey = QStringLiteral("my-accounts-sign-out");
    static inline const QString kSignOutTooltip = QStringLiteral("خروج از حساب");
    static inline const QString kEmptyText = QStringLiteral(
        "هنوز هیچ فروشنده‌ای حسابی برای این شماره باز نکرده است.");
    static inline const QString kFailedText =
        QStringLiteral("بارگذاری حساب‌ها انجام نشد.");
    static inline const QString kListKey = QStringLiteral("my-accounts-list");
    // An account's row: "my-account-<id>".
    static QString tileKey(const QString& id) { return PortalAccountRowDelegate::key(id); }

    explicit MyAccountsPage(ProviderContainer& container, QWidget* parent = nullptr);

    // The desktop's pull to refresh: the list is read again, the shown one stays meanwhile.
    void refresh();

private:
    void render();
    void renderList(const std::vector<PortalAccountSummary>& accounts);
    bool hasBusiness() const;

    ProviderContainer& m_container;
    Subscription m_accounts;
    Subscription m_session;
    OrvaneSubPageAppBar* m_appBar = nullptr;
    QToolButton* m_signOut = nullptr;
    ColumnStates* m_states = nullptr;
    PagedListView* m_list = nullptr;
    PortalAccountRowDelegate::Model* m_rows = nullptr;
    QWidget* m_empty = nullptr;
    StartBusinessCard* m_start = nullptr;
    std::optional<std::vector<PortalAccountSummary>> m_shown;
};

} // namespace orvane
