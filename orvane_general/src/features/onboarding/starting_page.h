#pragma once

// What a user sees while the stored session is restored and the active business's preferences
// load; the redirect chain moves on once they have loaded. A failed load offers a retry or going
// on with the fallback preferences.

#include "platform/providers/providers.h"
#include "preferences/user_preferences_state.h"
#include "widgets/kit/read_faces.h"

#include <QWidget>

class QLabel;
class QStackedWidget;

namespace orvane {

class StartingPage : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kLoadingKey = QStringLiteral("starting-page-loading");
    static inline const QString kErrorKey = QStringLiteral("starting-page-error");
    static inline const QString kRetryKey = QStringLiteral("starting-page-retry");
    static inline const QString kContinueKey = QStringLiteral("starting-page-continue");

    explicit StartingPage(ProviderContainer& container, QWidget* parent = nullptr);

private:
    void showState(const UserPreferencesState& state);
    void buildErrorFace();
    void applyColours();

    ProviderContainer& m_container;
    Subscription m_subscription;
    ReadFaces m_faces;
    QLabel* m_errorIcon = nullptr;
};

} // namespace orvane
