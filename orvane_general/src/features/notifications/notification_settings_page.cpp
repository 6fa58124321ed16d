/*
 * Shows one of four faces, made once in the constructor: a spinner, a locked note, a note that
 * push is unavailable, or the settings with the digest switch. render() picks the face from the
 * user's preferences and the push client, and runs again whenever the preferences change. A flip
 * of the switch starts change(), which asks for leave if needed, saves, and lets render() put the
 * stored value back on the switch. So the switch shows what is saved, not what was last clicked.
 */
#include "features/notifications/notification_settings_page.h"

#include "features/notifications/notification_permission.h"
#include "notifications/notifications_providers.h"
#include "notifications/push_messaging_client.h"
#include "notifications/push_notification_service.h"
#include "platform/async/guarded.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "platform/ui/snack_bar_host.h"
#include "preferences/models/user_preferences.h"
#include "preferences/onboarding_exception.h"
#include "preferences/preferences_providers.h"
#include "preferences/prefs_access.h"
#include "preferences/user_preferences_controller.h"
#include "widgets/empty_state_view.h"
#include "widgets/home_card_parts.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/progress_spinner.h"
#include "widgets/responsive_layout.h"
#include "widgets/router_entry.h"
#include "widgets/soft_card.h"
#include "widgets/switch_row.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace orvane {

NotificationSettingsPage::NotificationSettingsPage(ProviderContainer& container, QWidget* parent)
    : DetailPage(container, kTitle, parent)
{
    m_progress = keepFace(spinnerFace());
    m_locked =
        keepFace(new EmptyStateView(QStringLiteral("lock_outline"), kLockedText, std::nullopt, {}));
    m_unavailable = keepFace(new EmptyStateView(QStringLiteral("notifications_off"),
                                                kUnavailableText, std::nullopt, {}));
    m_unavailable->setObjectName(kUnavailableKey);

    QScrollArea* scroll = keepFace(columnFace({}, kPageColumnWidth, QMargins(16, 16, 16, 16), 8));
    QVBoxLayout* column = faceColumn(scroll);
    QWidget* content = scroll->widget();
    m_digest = new SwitchRow(
        QStringLiteral("خلاصه‌ی روزانه‌ی سررسیدگذشته‌ها"),
        QStringLiteral(
            "هر روز صبح (به‌جز جمعه‌ها) و فقط وقتی فاکتور سررسیدگذشته دارید، تعداد "
            "و مجموع مبلغ آن‌ها را برایتان می‌فرستیم."),
        content);
    m_digest->setObjectName(kSwitchKey);
    // change() is a coroutine and a signal handler can't await it, so it runs detached.
    connect(m_digest, &SwitchRow::toggled, this, [this](bool on) { runDetached(change(on)); });
    auto* card = new SoftCard(m_digest, content);
    column->addWidget(card);
    auto* note = homeText(
        QStringLiteral(
            "این گزینه فقط برای شما و به‌صورت پیش‌فرض خاموش است. هر "
            "زمان بخواهید همین‌جا خاموشش کنید."),
        TextRole::bodySmall, mutedColor(), false, content);
    note->setObjectName(kNoteKey);
    note->setWordWrap(true);
    column->addWidget(note);
    column->addStretch(1);
    m_settings = scroll;

    // Subscribed last: FireImmediately calls render() within this line, and render() needs the
    // faces and the switch to exist.
    m_preferences = m_container.listen(
        userPreferencesControllerProvider,
        [this](const auto&, const UserPreferencesState&) { render(); }, FireImmediately::yes);
}

// The checks go from the most general to the most specific and the first that fails picks the
// face. A user without the reports permission on a device without push therefore sees the locked
// note, not the push one.
void NotificationSettingsPage::render()
{
    const std::optional<UserPreferences> preferences =
        preferencesIn(m_container.read(userPreferencesControllerProvider));
    if (!preferences) {
        showKept(m_progress);
        return;
    }
    if (!preferences->can(permissions::kReportsView)) {
        showKept(m_locked);
        return;
    }
    // The digest arrives as a push message: without push here the switch would only ask for a
    // leave this device cannot give.
    if (!m_container.read(pushMessagingClientProvider)->isAvailable()) {
        showKept(m_unavailable);
        return;
    }
    // The switch follows the saved preferences, set without running a change.
    const QSignalBlocker quiet(m_digest);
    // `toggled` is wired to change(), so without the blocker this write would start another save.
    m_digest->setChecked(preferences->overdueDigest);
    m_digest->setEnabled(!m_busy);
    showKept(m_settings);
}

// Switching on needs leave and a started push service before the save; switching off goes straight
// to the save.
QCoro::Task<> NotificationSettingsPage::change(bool on)
{
    try {
        // With m_busy set, render() disables the switch and returns it to the stored value. Turned
        // on from off, it jumps back to off, greyed, until the save has changed the preferences,
        // so no second change can start meanwhile.
        m_busy = true;
        render();
        bool save = true;
        if (on) {
            const bool granted =
                co_await guarded(this, requestNotificationPermission(this, m_container));
            if (granted) {
                // Awaited before the save: if starting push throws, the outer catch is reached and
                // the digest stays as it was.
                co_await guarded(this, m_container.read(pushNotificationServiceProvider)->start());
            } else {
                showMessage(kNoPermissionText);
                save = false;
            }
        }
        if (save) {
            PreferencesUpdate update;
            update.overdueDigest = on;
            // A refusal that carries a message for the user is caught here and shown; other
            // failures go to the outer catch and show no message.
            try {
                co_await guarded(
                    this,
                    m_container.read(userPreferencesControllerProvider.notifier()).update(update));
                showMessage(on ? kOnText : kOffText);
            } catch (const OnboardingException& refused) {
                showMessage(refused.message());
            }
        }
    } catch (...) {
        // The switch shows the stored value again below.
    }
    // After a refusal or a failure the preferences haven't changed and their listener doesn't
    // fire, so the switch is enabled again by this explicit render.
    m_busy = false;
    render();
}

void NotificationSettingsPage::showMessage(const QString& text)
{
    // Without a snack bar host above the page the message is dropped.
    if (SnackBarHost* snackBars = SnackBarHost::of(this))
        snackBars->show(SnackBar{.text = text});
}

} // namespace orvane
