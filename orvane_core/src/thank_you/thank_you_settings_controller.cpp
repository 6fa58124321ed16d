/*
 * Drives the load and save of a settings page through one state object and a few signals. A save
 * goes from the busy flag through the awaited request to the new settings, then clears the flag
 * and reports one text, whether it succeeded or failed.
 */
#include "thank_you/thank_you_settings_controller.h"

#include "api/connection_status.h"
#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "auth/auth_state.h"
#include "foundation/invoicing_exception.h"
#include "foundation/settings_read.h"
#include "platform/async/guarded.h"
#include "thank_you/thank_you_providers.h"
#include "thank_you/thank_you_repository.h"

namespace orvane {

QString activeBusinessName(ProviderContainer& container)
{
    return activeTenantName(container.read(authControllerProvider)).value_or(QString());
}

ThankYouSettingsController::ThankYouSettingsController(
    ProviderContainer& container, std::shared_ptr<ThankYouRepository> repository, QObject* parent)
    : QObject(parent), m_container(container), m_repository(std::move(repository))
{
}

QString ThankYouSettingsController::shopName() const
{
    if (m_state.settings && m_state.settings->shopName && !m_state.settings->shopName->isEmpty())
        return *m_state.settings->shopName;
    return activeBusinessName(m_container);
}

QCoro::Task<> ThankYouSettingsController::load()
{
    return readSettings(this, m_state, m_repository);
}

QCoro::Task<> ThankYouSettingsController::save(ThankYouUpdate update)
{
    // Checked and set before the first suspension, so a second call during a save returns without
    // a signal or a message.
    if (m_state.saving)
        co_return;
    m_state.saving = true;
    emit stateChanged();
    update.shopName = shopName();
    const std::shared_ptr<ThankYouRepository> repository = m_repository;
    QString text;
    try {
        ThankYouSettings saved = co_await guarded(this, repository->updateSettings(update));
        m_container.invalidate(thankYouSettingsProvider);
        // Stored before the signal, so slots that call state() already see these settings; saving
        // is still true for them.
        m_state.settings = saved;
        emit settingsApplied(saved);
        text = saved.enabled ? kSavedOnText : kSavedText;
    } catch (const InvoicingException& error) {
        text = error.message();
    } catch (...) {
        text = genericFallbackText();
    }
    // A failure arrives here with settings unchanged. The flag is cleared before the message goes
    // out, so its slots find the page idle.
    m_state.saving = false;
    emit stateChanged();
    emit message(text);
}

ThankYouSettingsController* makeThankYouSettingsController(ProviderContainer& container,
                                                           QObject* parent)
{
    // The controller keeps this repository for life, even if the provider later builds another.
    // The parent owns the controller; with a null parent the caller does.
    return new ThankYouSettingsController(container, container.read(thankYouRepositoryProvider),
                                          parent);
}

} // namespace orvane
