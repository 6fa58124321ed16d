#include "preferences/shared_preferences_last_choice_store.h"

namespace orvane {

SharedPreferencesLastChoiceStore::SharedPreferencesLastChoiceStore(
    std::shared_ptr<PreferencesStore> preferences)
    : m_preferences(std::move(preferences))
{
}

std::optional<QString> SharedPreferencesLastChoiceStore::read(const QString& key) const
{
    try {
        return m_preferences->getText(kKeyPrefix + key);
    } catch (const PreferencesTypeError&) {
        // Something else under our key: no preselection rather than a broken form.
        return std::nullopt;
    }
}

QCoro::Task<> SharedPreferencesLastChoiceStore::write(QString key, QString value)
{
    // Keep the store alive for the whole write, whatever happens to this object meanwhile.
    const std::shared_ptr<PreferencesStore> preferences = m_preferences;
    co_await preferences->setText(kKeyPrefix + key, std::move(value));
}

} // namespace orvane
