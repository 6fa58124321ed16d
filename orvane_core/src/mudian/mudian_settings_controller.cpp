/*
 * Carries the wizard's read and its step actions, and the separate send of the whole queue. Each
 * step method prepares its input, binds it into a request and hands it to runStep, which keeps to
 * one step at a time, stores the answered settings in m_state and reports by signals. The running
 * key is shared, so a step of one kind also holds back the others. MudianSendAllController has a
 * flag of its own, so neither controller blocks the other.
 */
#include "mudian/mudian_settings_controller.h"

#include "api/connection_status.h"
#include "formatting/latin_digits.h"
#include "foundation/invoicing_exception.h"
#include "foundation/settings_read.h"
#include "mudian/mudian_certificate_text.h"
#include "mudian/mudian_providers.h"
#include "mudian/mudian_repository.h"
#include "platform/async/guarded.h"

namespace orvane {

MudianSettingsController::MudianSettingsController(ProviderContainer& container,
                                                   std::shared_ptr<MudianRepository> repository,
                                                   QObject* parent)
    : QObject(parent), m_container(container), m_repository(std::move(repository))
{
}

QCoro::Task<> MudianSettingsController::load()
{
    return readSettings(this, m_state, m_repository);
}

QCoro::Task<> MudianSettingsController::runStep(QString key, Request request,
                                                std::optional<QString> doneText)
{
    if (m_state.runningKey)
        co_return;
    m_state.runningKey = key;
    emit stateChanged();
    // The request gets only a reference, so this copy in the coroutine's frame keeps the
    // repository alive while the frame lives, even if the controller and its member go first.
    const std::shared_ptr<MudianRepository> repository = m_repository;
    std::optional<QString> text;
    try {
        MudianSettings settings = co_await guarded(this, request(*repository));
        // Reached only once an answer has come, so a failed step leaves both the provider's value
        // and m_state.settings as they were.
        m_container.invalidate(mudianSettingsProvider);
        m_state.settings = settings;
        emit settingsApplied(settings);
        // Steps that pass nullopt stay silent on success; the catches below fill the text
        // whichever step failed.
        text = std::move(doneText);
    } catch (const InvoicingException& error) {
        text = error.message();
    } catch (...) {
        text = genericFallbackText();
    }
    // The key is cleared before the message goes out, so a slot that reacts to the message can
    // start another step.
    m_state.runningKey.reset();
    emit stateChanged();
    if (text)
        emit message(*text);
}

QCoro::Task<> MudianSettingsController::saveDetails(QString fiscalId, QString economicCode)
{
    // For example, " a1b2 " becomes "A1B2".
    QString memoryId = fiscalId.trimmed().toUpper();
    QString code = toLatinDigits(economicCode.trimmed());
    return runStep(
        QStringLiteral("details"),
        [memoryId, code](MudianRepository& repository) {
            // A blank field still travels as a present, empty string; nullopt would leave it out
            // of the request.
            return repository.updateSettings(std::nullopt, std::nullopt, memoryId, code);
        },
        kDetailsSavedText);
}

QCoro::Task<> MudianSettingsController::createKey(QString nationalId, QString organizationName,
                                                  bool replace)
{
    QString id = toLatinDigits(nationalId.trimmed());
    QString name = organizationName.trimmed();
    return runStep(
        QStringLiteral("key"),
        [id, name, replace](MudianRepository& repository) {
            return repository.createKey(id, name, replace);
        },
        kKeyMadeText);
}

QCoro::Task<> MudianSettingsController::uploadCertificate(QString certificate)
{
    // runStep checks this too, but without the early return a bad text given during another step
    // would raise its message in the middle of that step.
    if (m_state.runningKey)
        co_return;
    const QString text = certificate.trimmed();
    if (const std::optional<QString> problem = certificateTextProblem(text)) {
        emit message(*problem);
        co_return;
    }
    co_await runStep(
        QStringLiteral("cert"),
        [text](MudianRepository& repository) { return repository.uploadCertificate(text); },
        kCertificateSavedText);
}

QCoro::Task<> MudianSettingsController::makeTrialCertificate()
{
    return runStep(
        QStringLiteral("self"),
        [](MudianRepository& repository) {
            // No certificate text goes along; the second argument alone asks for the self-signed
            // one.
            return repository.uploadCertificate(std::nullopt, true);
        },
        kTrialCertificateText);
}

QCoro::Task<> MudianSettingsController::checkConnection()
{
    return runStep(
        QStringLiteral("check"),
        [](MudianRepository& repository) { return repository.checkConnection(); }, std::nullopt);
}

QCoro::Task<> MudianSettingsController::setEnabled(bool enabled)
{
    return runStep(
        QStringLiteral("enabled"),
        [enabled](MudianRepository& repository) {
            // The other three values stay nullopt, so switching the flag sends neither the mode
            // nor the two details.
            return repository.updateSettings(enabled, std::nullopt, std::nullopt, std::nullopt);
        },
        std::nullopt);
}

QCoro::Task<> MudianSettingsController::setMode(QString mode)
{
    return runStep(
        QStringLiteral("mode"),
        [mode](MudianRepository& repository) {
            return repository.updateSettings(std::nullopt, mode, std::nullopt, std::nullopt);
        },
        std::nullopt);
}

MudianSettingsController* makeMudianSettingsController(ProviderContainer& container,
                                                       QObject* parent)
{
    return new MudianSettingsController(container, container.read(mudianRepositoryProvider),
                                        parent);
}

MudianSendAllController::MudianSendAllController(std::shared_ptr<MudianRepository> repository,
                                                 QObject* parent)
    : QObject(parent), m_repository(std::move(repository))
{
}

void MudianSendAllController::setSendingAll(bool sending)
{
    if (m_sendingAll == sending)
        return;
    m_sendingAll = sending;
    emit sendingAllChanged(sending);
}

QCoro::Task<> MudianSendAllController::sendAll()
{
    if (m_sendingAll)
        co_return;
    setSendingAll(true);
    const std::shared_ptr<MudianRepository> repository = m_repository;
    QString text;
    try {
        text = co_await guarded(this, repository->sendAll());
    } catch (const InvoicingException& error) {
        text = error.message();
    } catch (...) {
        text = genericFallbackText();
    }
    // Both endings meet here, with the flag dropped before the text goes out; unlike runStep, a
    // success always has a message, since the answer is itself the text to show.
    setSendingAll(false);
    emit message(text);
}

MudianSendAllController* makeMudianSendAllController(ProviderContainer& container, QObject* parent)
{
    return new MudianSendAllController(container.read(mudianRepositoryProvider), parent);
}

} // namespace orvane
