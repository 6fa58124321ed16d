#pragma once

// One of the customer's accounts at another business: its balance, the customer's answer on it
// (confirm, or dispute with a note), the business's phone, the open invoices and the statement
// under a chosen window.

#include "platform/providers/providers.h"
#include "portal/portal_account_key.h"
#include "portal/portal_models.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace orvane {

class ColumnStates;
class OrvaneSubPageAppBar;

class MyAccountDetailPage : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("حساب من");
    static inline const QString kFailedText = QStringLiteral("بارگذاری حساب انجام نشد.");
    static inline const QString kQuestionKey = QStringLiteral("my-account-question");
    static inline const QString kAnsweredKey = QStringLiteral("my-account-answered");
    static inline const QString kConfirmKey = QStringLiteral("my-account-confirm");
    static inline const QString kDisputeKey = QStringLiteral("my-account-dispute");
    static inline const QString kCallKey = QStringLiteral("my-account-call");
    static inline const QString kNoRowsKey = QStringLiteral("my-account-no-rows");
    static inline const QString kDisputeDialogKey = QStringLiteral("my-account-dispute-dialog");
    static inline const QString kDisputeNoteKey = QStringLiteral("my-account-dispute-note");
    static inline const QString kDisputeSubmitKey = QStringLiteral("my-account-dispute-submit");
    static inline const QString kDisputeNoteMissing =
        QStringLiteral("برای ثبت مغایرت، توضیح کوتاهی بنویسید.");
    static inline const QString kConfirmedText = QStringLiteral("تأیید شما برای فروشنده ثبت شد.");
    static inline const QString kDisputedText = QStringLiteral("مغایرت شما برای فروشنده ثبت شد.");
    static QString periodKey(int days) { return QStringLiteral("my-account-period-%1").arg(days); }

    MyAccountDetailPage(ProviderContainer& container, QString accountId, QWidget* parent = nullptr);

    const PortalAccountKey& key() const { return m_key; }
    bool busy() const { return m_busy; }
    // The desktop's pull to refresh: the account under the current window is read again.
    void refresh();

    // The dispute dialog: the note typed, or nothing when it is closed without one.
    static QCoro::Task<std::optional<QString>> askDisputeNote(QWidget* anchor);

private:
    void watchKey();
    void render();
    void renderAccount(const PortalAccountDetail& account);
    void chooseWindow(int days);
    QCoro::Task<> answer(QString status, std::optional<QString> note);
    QCoro::Task<> dispute();
    void setBusy(bool busy);

    ProviderContainer& m_container;
    PortalAccountKey m_key;
    bool m_busy = false;
    Subscription m_account;
    OrvaneSubPageAppBar* m_appBar = nullptr;
    ColumnStates* m_states = nullptr;
    QVBoxLayout* m_rows = nullptr;
    std::optional<PortalAccountDetail> m_shown;
};

} // namespace orvane
