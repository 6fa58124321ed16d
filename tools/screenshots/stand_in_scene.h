#pragma once

// A scene over a stand-in server of its own: the program's scope signed in as one of the demo
// users, with a business chosen, and the few steps scenes take on it.

#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "auth/auth_state.h"
#include "platform/ui/detached.h"
#include "preferences/preferences_providers.h"
#include "preferences/user_preferences_state.h"
#include "support/local_scope.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvane::screenshots {

// Lets the event loop run until `done` holds or a few seconds pass.
inline bool settleUntil(const std::function<bool()>& done, int limitMs = 4000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// A scene over a stand-in server of its own, signed in as `mobile`.
class StandInScene : public QWidget
{
public:
    StandInScene(const char* mobile, const char* password, const QString& business = {},
                 std::vector<Override> extra = {})
    {
        m_container = std::make_unique<ProviderContainer>(
            testing::localScopeOverrides(m_standIn.baseUrl(), std::move(extra)));
        AuthController& session = m_container->read(authControllerProvider.notifier());
        runDetached(session.login(QString::fromUtf8(mobile), QString::fromUtf8(password)));
        settleUntil([this] {
            return std::holds_alternative<AuthAuthenticated>(
                m_container->read(authControllerProvider));
        });
        if (!business.isEmpty()) {
            std::optional<qint64> chosen;
            const AuthState state = m_container->read(authControllerProvider);
            if (const auto* signedIn = std::get_if<AuthAuthenticated>(&state))
                for (const Tenant& tenant : signedIn->tenants)
                    if (tenant.name == business)
                        chosen = tenant.id;
            if (chosen)
                runDetached(session.switchTenant(*chosen));
            settleUntil([&] {
                return chosen &&
                       activeTenantIdOf(m_container->read(authControllerProvider)) == chosen;
            });
        }
        settleUntil([this] {
            return std::holds_alternative<UserPreferencesLoaded>(
                m_container->read(userPreferencesControllerProvider));
        });
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }

    ~StandInScene() override
    {
        // The page and its sheets read the scope: they go first.
        qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
        m_container.reset();
        m_standIn.server().stop();
    }

    ProviderContainer& container() { return *m_container; }
    static bool wait(const std::function<bool()>& done, int limitMs = 4000)
    {
        return settleUntil(done, limitMs);
    }
    standin::StandInServer& server() { return m_standIn.server(); }

    template<typename T = QWidget> T* shown(const QString& key)
    {
        T* found = nullptr;
        settleUntil([&] {
            for (T* widget : findChildren<T*>(key))
                if (widget->isVisible())
                    return (found = widget) != nullptr;
            return false;
        });
        return found;
    }
    void click(const QString& key)
    {
        if (auto* button = shown<QAbstractButton>(key))
            QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
    void type(const QString& key, const QString& text)
    {
        if (auto* field = shown<QLineEdit>(key)) {
            field->setFocus();
            field->selectAll();
            field->insert(text);
            emit field->textEdited(field->text());
        }
    }

    // A sheet is a window of its own: its picture goes over the scene for the grab.
    void coverWithSheet()
    {
        settleUntil([] { return false; }, 300);
        if (auto* overlay = findChild<QDialog*>(QStringLiteral("modal-barrier"))) {
            auto* shot = new QLabel(this);
            shot->setPixmap(overlay->grab());
            shot->setGeometry(rect());
            shot->show();
        }
    }

private:
    testing::RecordingStandIn m_standIn;
    std::unique_ptr<ProviderContainer> m_container;
};

} // namespace orvane::screenshots
