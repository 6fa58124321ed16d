#pragma once

// The party picker over a plain page, signed in to the demo supermarket on a stand-in server of
// its own, for the screenshot scenes of the pickers.

#include "auth/auth_controller.h"
#include "platform/ui/detached.h"
#include "providers/auth_providers.h"
#include "support/local_scope.h"
#include "support/typing.h"
#include "widgets/party_picker_sheet.h"

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

namespace orvane::screenshots {

class PartyPickerScene final : public QWidget
{
public:
    static inline const QString kMarket = QStringLiteral("سوپرمارکت برادران رضایی");

    PartyPickerScene()
    {
        m_container =
            std::make_unique<ProviderContainer>(testing::localScopeOverrides(m_standIn.baseUrl()));
        AuthController& session = m_container->read(authControllerProvider.notifier());
        runDetached(session.login(QStringLiteral("09120000000"), QStringLiteral("orvane-demo")));
        wait([this] {
            return std::holds_alternative<AuthAuthenticated>(
                m_container->read(authControllerProvider));
        });
        const AuthState state = m_container->read(authControllerProvider);
        if (const auto* signedIn = std::get_if<AuthAuthenticated>(&state))
            for (const Tenant& tenant : signedIn->tenants)
                if (tenant.name == kMarket)
                    runDetached(session.switchTenant(tenant.id));
        wait([this] {
            const AuthState now = m_container->read(authControllerProvider);
            const auto* signedIn = std::get_if<AuthAuthenticated>(&now);
            return signedIn && signedIn->activeTenantId &&
                   std::any_of(signedIn->tenants.begin(), signedIn->tenants.end(),
                               [&](const Tenant& t) {
                                   return t.id == *signedIn->activeTenantId && t.name == kMarket;
                               });
        });
    }

    ~PartyPickerScene() override
    {
        qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
        m_container.reset();
        m_standIn.server().stop();
    }

    static PartyPickerScene& of(QWidget* page) { return *static_cast<PartyPickerScene*>(page); }

    // Opens the picker over the page and waits for its first list.
    void open(bool suppliers = false)
    {
        runDetached(showPartyPickerSheet(this, *m_container, suppliers));
        wait([this] {
            PartyPickerSheet* sheet = picker();
            return sheet && !sheet->controller().state().loading;
        });
    }

    PartyPickerSheet* picker() const
    {
        auto* barrier = findChild<QDialog*>(QStringLiteral("modal-barrier"));
        return barrier ? barrier->findChild<PartyPickerSheet*>() : nullptr;
    }

    // Types into the search field and waits for the answer after the pause.
    void search(const QString& text)
    {
        PartyPickerSheet* sheet = picker();
        if (!sheet)
            return;
        auto* field = sheet->findChild<QLineEdit*>(PartyPickerSheet::kSearchKey);
        field->setFocus();
        testing::typeText(field, text);
        QElapsedTimer timer;
        timer.start();
        wait([&] { return timer.elapsed() > PartyPickerSheet::kSearchPause.count() + 50; });
        wait([&] { return !sheet->controller().state().loading; });
    }

    // The keyboard in the list, two rows down.
    void walkTheList()
    {
        PartyPickerSheet* sheet = picker();
        if (!sheet)
            return;
        sheet->list()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(sheet->list(), Qt::Key_Down);
        QTest::keyClick(sheet->list(), Qt::Key_Down);
    }

    static bool wait(const std::function<bool()>& done, int limitMs = 4000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < limitMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    }

private:
    testing::RecordingStandIn m_standIn;
    std::unique_ptr<ProviderContainer> m_container;
};

} // namespace orvane::screenshots
