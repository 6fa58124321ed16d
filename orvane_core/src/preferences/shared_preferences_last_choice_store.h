#pragma once

#include "platform/storage/preferences_store.h"
#include "preferences/last_choice_store.h"

#include <memory>

namespace orvane {

// Last choices in the device's preferences store, under "last_choice." + the purpose key.
class SharedPreferencesLastChoiceStore final : public LastChoiceStore
{
public:
    static inline const QString kKeyPrefix = QStringLiteral("last_choice.");

    explicit SharedPreferencesLastChoiceStore(std::shared_ptr<PreferencesStore> preferences);

    std::optional<QString> read(const QString& key) const override;
    QCoro::Task<> write(QString key, QString value) override;

private:
    std::shared_ptr<PreferencesStore> m_preferences;
};

} // namespace orvane
