#pragma once

// The tax-system wizard's read and its step actions. One action runs at a time; each answers
// with the whole new settings, which the page then shows. Every way an action ends clears the
// running key and says why when it failed; nothing resumes after the controller is gone.

#include "mudian/models/mudian_settings.h"
#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace orvane {

class MudianRepository;

struct MudianSettingsPageState
{
    bool loading = true;
    std::optional<QString> loadError;
    std::optional<MudianSettings> settings;
    // "details", "key", "cert", "self", "check", "enabled" or "mode" while that action runs.
    std::optional<QString> runningKey;
};

class MudianSettingsController : public QObject
{
    Q_OBJECT

public:
    static inline const QString kDetailsSavedText = QStringLiteral("ذخیره شد.");
    static inline const QString kKeyMadeText =
        QStringLiteral("کلید ساخته شد. درخواست گواهی (CSR) را به مرکز صدور گواهی بده.");
    static inline const QString kCertificateSavedText = QStringLiteral("گواهی ذخیره شد.");
    static inline const QString kTrialCertificateText = QStringLiteral("گواهی آزمایشی ساخته شد.");

    MudianSettingsController(ProviderContainer& container,
                             std::shared_ptr<MudianRepository> repository,
                             QObject* parent = nullptr);

    const MudianSettingsPageState& state() const { return m_state; }
    bool running() const { return m_state.runningKey.has_value(); }

    // Also the retry after a failed load.
    QCoro::Task<> load();

    // The memory id trimmed in capitals and the economic code trimmed in Latin digits; both are
    // always sent.
    QCoro::Task<> saveDetails(QString fiscalId, QString economicCode);
    QCoro::Task<> createKey(QString nationalId, QString organizationName, bool replace);
    // A text that is not a PEM certificate is refused here, with a message and no request.
    QCoro::Task<> uploadCertificate(QString certificate);
    QCoro::Task<> makeTrialCertificate();
    QCoro::Task<> checkConnection();
    QCoro::Task<> setEnabled(bool enabled);
    QCoro::Task<> setMode(QString mode);

signals:
    void stateChanged();
    // New settings read or answered: the page fills its fields from them.
    void settingsApplied(const MudianSettings& settings);
    // A snack bar's text: an action done, or why it failed.
    void message(const QString& text);

private:
    using Request = std::function<QCoro::Task<MudianSettings>(MudianRepository&)>;
    QCoro::Task<> runStep(QString key, Request request, std::optional<QString> doneText);

    ProviderContainer& m_container;
    std::shared_ptr<MudianRepository> m_repository;
    MudianSettingsPageState m_state;
};

MudianSettingsController* makeMudianSettingsController(ProviderContainer& container,
                                                       QObject* parent);

// The overview page's send of every queued invoice: one at a time, and every way it ends clears
// the flag and comes back as a snack bar's text.
class MudianSendAllController : public QObject
{
    Q_OBJECT

public:
    MudianSendAllController(std::shared_ptr<MudianRepository> repository,
                            QObject* parent = nullptr);

    bool sendingAll() const { return m_sendingAll; }
    // Nothing while one runs. The overview is not read again.
    QCoro::Task<> sendAll();

signals:
    void sendingAllChanged(bool sending);
    void message(const QString& text);

private:
    void setSendingAll(bool sending);

    std::shared_ptr<MudianRepository> m_repository;
    bool m_sendingAll = false;
};

MudianSendAllController* makeMudianSendAllController(ProviderContainer& container, QObject* parent);

} // namespace orvane
