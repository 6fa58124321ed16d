#pragma once

// The customer-message page's read and save. Every way a load or a save can end leaves its busy
// flag off and says why, and nothing resumes after the controller is gone: no state, no message,
// no invalidation.

#include "platform/providers/providers.h"
#include "thank_you/models/thank_you_settings.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace orvane {

class ThankYouRepository;

struct ThankYouPageState
{
    bool loading = true;
    std::optional<QString> loadError;
    bool saving = false;
    // The last settings read or saved.
    std::optional<ThankYouSettings> settings;
};

// The name of the signed-in user's active business; empty when none matches.
QString activeBusinessName(ProviderContainer& container);

class ThankYouSettingsController : public QObject
{
    Q_OBJECT

public:
    static inline const QString kSavedOnText = QStringLiteral(
        "ذخیره شد. از این به بعد بعد از هر خرید پیام تشکر می‌رود.");
    static inline const QString kSavedText = QStringLiteral("ذخیره شد.");

    ThankYouSettingsController(ProviderContainer& container,
                               std::shared_ptr<ThankYouRepository> repository,
                               QObject* parent = nullptr);

    const ThankYouPageState& state() const { return m_state; }

    // The shop name the preview and the save use: the server's when it has one, else the
    // active business's name.
    QString shopName() const;

    // Also the retry after a failed load.
    QCoro::Task<> load();
    // Nothing while a save runs. The shop name is filled in here; the page has no field for it,
    // so the server's own name is kept rather than replaced by the business's.
    QCoro::Task<> save(ThankYouUpdate update);

signals:
    void stateChanged();
    // Settings read or saved: the page fills its fields from them.
    void settingsApplied(const ThankYouSettings& settings);
    // A snack bar's text: a save done, or why it failed.
    void message(const QString& text);

private:
    ProviderContainer& m_container;
    std::shared_ptr<ThankYouRepository> m_repository;
    ThankYouPageState m_state;
};

ThankYouSettingsController* makeThankYouSettingsController(ProviderContainer& container,
                                                           QObject* parent);

} // namespace orvane
