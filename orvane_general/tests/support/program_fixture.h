#pragma once

// The whole program against the stand-in server, driven from its root as a user would: the
// window at a desk size, signing in from the login screen and choosing a business, and the
// small steps every end-to-end run repeats (find what is on screen, click, type, wait).

#include "app/app_root.h"
#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "features/auth/login_page.h"
#include "features/tenant/tenant_picker_page.h"
#include "foundation/foundation_providers.h"
#include "platform/providers/providers.h"
#include "platform/router/router.h"
#include "platform/testing/sync_await.h"
#include "platform/time/fast_forward_clock.h"
#include "platform/ui/after_next_frame.h"
#include "platform/ui/detached.h"
#include "platform/ui/snack_bar_host.h"
#include "router/router_provider.h"
#include "support/list_rows.h"
#include "support/local_scope.h"
#include "support/snack_bars.h"
#include "support/typing.h"
#include "widgets/paged_list_view.h"
#include "widgets/progress_spinner.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <chrono>
#include <memory>
#include <utility>
#include <vector>

namespace orvane::testing {

class ProgramFixture : public ::testing::Test
{
protected:
    explicit ProgramFixture(std::vector<Override> extra = {}, QSize size = QSize(1280, 800))
        : m_size(size)
    {
        start(localScopeOverrides(m_standIn.baseUrl(), std::move(extra)));
    }

    // The program ends and starts again on the same device: its keyring and preferences carry
    // over (the constructor's extra overrides do not; `extra` stands in for them), the server
    // keeps what it has.
    void restart(std::vector<Override> extra = {})
    {
        const auto secure = program().read(secureStorageProvider);
        const auto preferences = program().read(sharedPreferencesProvider);
        m_root.reset();
        std::vector<Override> overrides =
            localScopeOverrides(m_standIn.baseUrl(), std::move(extra));
        overrides.push_back(secureStorageProvider.overrideWithValue(secure));
        overrides.push_back(sharedPreferencesProvider.overrideWithValue(preferences));
        start(std::move(overrides));
    }

    ~ProgramFixture() override
    {
        m_root.reset();
        m_standIn.server().stop();
    }

    Router& router() { return *m_root->container().read(routerProvider); }
    ProviderContainer& program() { return m_root->container(); }

    void awaitLocation(const QString& expected, int timeoutMs = 10000)
    {
        ASSERT_TRUE(driveUntil([&] { return router().location() == expected; }, timeoutMs))
            << "at " << router().location().toStdString();
    }

    SnackBarHost* snackBars() const { return m_root ? SnackBarHost::of(m_root.get()) : nullptr; }

    // Until what the page on screen loads has come in: after a drawn frame (a load that starts
    // on the turn after the page opens shows its spinner by then), no spinner turns in sight in
    // a shown window; a list's next-page spinner scrolled out of sight asks for nothing. Gives up
    // after `limitMs`, leaving the test to meet what did not come.
    void awaitLoaded(int limitMs = 10000)
    {
        const auto spinning = [] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible())
                    for (ProgressSpinner* spinner : top->findChildren<ProgressSpinner*>())
                        if (spinner->isVisible() && !spinner->visibleRegion().isEmpty())
                            return true;
            return false;
        };
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < limitMs) {
            auto drawn = std::make_shared<bool>(false);
            afterNextFrame(m_root.get(), [drawn] { *drawn = true; });
            driveUntil([&] { return *drawn; }, limitMs);
            processEvents(5);
            if (!spinning())
                return;
            driveUntil([&] { return !spinning(); }, limitMs);
        }
    }

    // Lets a pause the program waits out on its clock (a search field's typing pause) pass at
    // once, as if the user had stopped typing that long ago.
    void letPass(std::chrono::milliseconds pause)
    {
        Clock* clock = program().read(clockProvider);
        if (auto* fastForward = dynamic_cast<FastForwardClock*>(clock))
            fastForward->skip(pause);
        else if (auto* fake = dynamic_cast<FakeClock*>(clock))
            fake->advance(pause);
        else
            ADD_FAILURE() << "the program's clock cannot let time pass";
    }

    // The words of the snack bar up in the program's window now; empty when none is.
    QString snackText() const { return snackTextOf(snackBars()); }
    // Waits until a snack bar says `expected`, closing those up before it (see awaitSnackBar).
    bool snackShows(const QString& expected)
    {
        return awaitSnack([&] { return snackText() == expected; });
    }
    bool awaitSnack(const std::function<bool()>& shown,
                    int limitMs = static_cast<int>(kPatience.count()))
    {
        return awaitSnackBar(snackBars(), shown, limitMs);
    }

    // The first shown widget of that name in any shown window (the program's, a dialog's, a
    // menu's), waited for.
    template<typename W = QWidget> W* visible(const QString& key)
    {
        W* found = nullptr;
        driveUntil([&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (!top->isVisible())
                    continue;
                for (W* widget : top->findChildren<W*>(key))
                    if (widget->isVisible())
                        return (found = widget) != nullptr;
            }
            return false;
        });
        return found;
    }

    // The painted row `key` of a shown list view, waited for: the view and the row.
    ShownRow shownRow(const QString& key)
    {
        ShownRow found;
        driveUntil([&] { return bool(found = testing::shownRow(key)); });
        return found;
    }

    // Clicks the named button the delegate draws on the painted row `key`.
    void pressRowButton(const QString& key, const QString& button)
    {
        const auto [view, row] = shownRow(key);
        ASSERT_NE(view, nullptr) << key.toStdString();
        view->scrollTo(row);
        processEvents();
        const QRect at = view->buttonRect(row, button);
        ASSERT_FALSE(at.isEmpty()) << key.toStdString() << " " << button.toStdString();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at.center());
        processEvents();
    }

    void click(const QString& key)
    {
        auto* button = visible<QAbstractButton>(key);
        ASSERT_NE(button, nullptr) << key.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        processEvents();
    }

    void type(const QString& key, const QString& text)
    {
        auto* field = visible<QLineEdit>(key);
        ASSERT_NE(field, nullptr) << key.toStdString();
        field->setFocus();
        typeText(field, text);
        processEvents();
    }

    // The modal barrier that dialogs and sheets open on, when one is shown.
    static QWidget* modal()
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->objectName() == QStringLiteral("modal-barrier"))
                return top;
        return nullptr;
    }
    static bool modalOpen() { return modal() != nullptr; }
    // In any open modal: a dialog may open over another (a quick form over a picker).
    template<typename W = QWidget> static W* inModal(const QString& key)
    {
        const auto find = [&]() -> W* {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible() && top->objectName() == QStringLiteral("modal-barrier"))
                    if (W* found = top->findChild<W*>(key))
                        return found;
            return nullptr;
        };
        W* found = nullptr;
        driveUntil([&] { return (found = find()) != nullptr; });
        return found;
    }

    // Signs in on the login screen the program opens on and chooses no business: ends on
    // "/tenants" for a user with several businesses and none active, else on "/home".
    void signIn(const QString& mobile, const QString& password)
    {
        awaitLocation(QStringLiteral("/login?from=%2Fhome"));
        type(LoginPage::kMobileKey, mobile);
        type(LoginPage::kPasswordKey, password);
        click(LoginPage::kSubmitKey);
        ASSERT_TRUE(driveUntil(
            [&] {
                return router().location() == QStringLiteral("/home") ||
                       router().location() == QStringLiteral("/tenants");
            },
            10000))
            << "at " << router().location().toStdString();
    }

    // The id of one of the signed-in user's businesses, 0 when there is none of that name.
    qint64 tenantIdOf(const QString& business)
    {
        const AuthState state = program().read(authControllerProvider);
        if (const auto* signedIn = std::get_if<AuthAuthenticated>(&state))
            for (const Tenant& tenant : signedIn->tenants)
                if (tenant.name == business)
                    return tenant.id;
        return 0;
    }

    // Taps `business` on the open picker, which closes onto "/home" once it is active.
    void chooseOnThePicker(const QString& business)
    {
        awaitLocation(QStringLiteral("/tenants"));
        const qint64 id = tenantIdOf(business);
        ASSERT_NE(id, 0) << business.toStdString() << " is not among the user's businesses";
        ASSERT_TRUE(shownRow(TenantPickerPage::cardKey(id)));
        ASSERT_TRUE(clickShownRow(TenantPickerPage::cardKey(id)));
        awaitLocation(QStringLiteral("/home"));
        ASSERT_EQ(activeTenantIdOf(program().read(authControllerProvider)), id);
    }

    // Signs in as above, then makes `business` the active one: on the picker when the chain
    // sends the user there, otherwise as a switch of the session.
    void signInTo(const QString& business, const QString& mobile, const QString& password)
    {
        signIn(mobile, password);
        if (router().location() == QStringLiteral("/tenants")) {
            chooseOnThePicker(business);
            return;
        }
        const qint64 chosen = tenantIdOf(business);
        ASSERT_NE(chosen, 0) << business.toStdString() << " is not among the user's businesses";
        runDetached(program().read(authControllerProvider.notifier()).switchTenant(chosen));
        ASSERT_TRUE(driveUntil(
            [&] { return activeTenantIdOf(program().read(authControllerProvider)) == chosen; },
            10000));
    }

    RecordingStandIn m_standIn;
    std::unique_ptr<AppRoot> m_root;

private:
    void start(std::vector<Override> overrides)
    {
        auto container = std::make_unique<ProviderContainer>(std::move(overrides));
        m_root = std::make_unique<AppRoot>(std::move(container), *qApp);
        m_root->resize(m_size);
        m_root->show();
    }

    QSize m_size;
};

} // namespace orvane::testing
