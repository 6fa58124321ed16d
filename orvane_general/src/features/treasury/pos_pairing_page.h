#pragma once

// "/settings/pos-terminal": pairs this device, when it is a card terminal, as a terminal of the
// business, names the account card money settles into, and shows the two system permissions
// that let the card screen open by itself. Every other device shows the empty state.

#include "platform/providers/providers.h"
#include "treasury/models/treasury_account.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace orvane {

class ProgressSpinner;
class TreasuryAccountPickerField;

// A system permission: granted, or the hint and the button that opens its settings.
class PermissionRow : public QWidget
{
    Q_OBJECT

public:
    static QString key(const QString& identifier);
    static QString fixKey(const QString& identifier);

    PermissionRow(const QString& identifier, bool granted, const QString& title,
                  const QString& hint, std::function<void()> fix, QWidget* parent = nullptr);
};

class PosPairingPage : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMaxWidth = 720;
    static inline const QString kTitle = QStringLiteral("کارت‌خوان");
    static inline const QString kNameKey = QStringLiteral("pos-pair-name");
    static inline const QString kAccountKey = QStringLiteral("pos-terminal-account");
    static inline const QString kNoBankKey = QStringLiteral("pos-terminal-no-bank");
    static inline const QString kErrorKey = QStringLiteral("pos-pair-error");
    static inline const QString kSubmitKey = QStringLiteral("pos-pair-submit");
    static inline const QString kPairedTitleKey = QStringLiteral("pos-paired-title");
    static inline const QString kLockWarningKey = QStringLiteral("pos-lock-warning");
    static inline const QString kUnpairKey = QStringLiteral("pos-unpair");
    static inline const QString kUnpairConfirmKey = QStringLiteral("pos-unpair-confirm");
    static inline const QString kEmptyText = QStringLiteral(
        "برنامه‌ی SmartPos سپ روی این دستگاه پیدا نشد. این بخش فقط روی "
        "کارت‌خوان اندرویدی سپ کار می‌کند.");
    static inline const QString kMissingText =
        QStringLiteral("نام و حساب بانکی واریز را مشخص کنید.");
    static inline const QString kOfflineText =
        QStringLiteral("اتصال برقرار نشد؛ اینترنت را بررسی کنید.");

    explicit PosPairingPage(ProviderContainer& container, QWidget* parent = nullptr);
    ~PosPairingPage() override;

    bool isBusy() const { return m_busy; }

private:
    enum class Body { none, spinner, empty, pairForm, paired };

    void render();
    QWidget* buildPairForm();
    QWidget* buildPaired();
    void refreshPairForm();
    void pair();
    QCoro::Task<> runPair(QString name, qint64 accountId);
    QCoro::Task<> unpair();
    // Runs a step against the remote, which answers false when it did not start; a failure is
    // told on the page, which leaves its busy state after a step that started, however it ended.
    QCoro::Task<> remoteStep(std::function<QCoro::Task<bool>()> step);

    ProviderContainer& m_container;
    std::optional<TreasuryAccount> m_account;
    QString m_name;
    bool m_busy = false;
    std::optional<QString> m_error;
    Body m_shown = Body::none;
    std::vector<Subscription> m_subscriptions;

    QVBoxLayout* m_layout = nullptr;
    QWidget* m_body = nullptr;
    QLineEdit* m_nameField = nullptr;
    TreasuryAccountPickerField* m_accountField = nullptr;
    QLabel* m_noBank = nullptr;
    QLabel* m_errorLine = nullptr;
    QPushButton* m_submit = nullptr;
    QPushButton* m_unpair = nullptr;
    ProgressSpinner* m_spinner = nullptr;
};

} // namespace orvane
