/*
 * Runs the exchange around asking for leave to show notifications. requestNotificationPermission
 * hands the push service a callback that opens the lead-in dialog, waits for the outcome, and
 * follows a blocked outcome with a snack bar that is shown at most once per stored preferences. A
 * coroutine may resume after its screen was closed, so the request and the hint hold the screen
 * through a QPointer and test it again after a wait before they show something on it.
 */
#include "features/notifications/notification_permission.h"

#include "foundation/foundation_providers.h"
#include "notifications/notifications_providers.h"
#include "notifications/push_notification_service.h"
#include "platform/async/guarded.h"
#include "platform/storage/preferences_store.h"
#include "platform/ui/modal.h"
#include "platform/ui/snack_bar_host.h"
#include "widgets/home_card_parts.h"
#include "widgets/material_icons.h"
#include "widgets/theme_application.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

QCoro::Task<bool> showNotificationLeadInDialog(QWidget* screen)
{
    ModalBuilder<bool> build = [](ModalCloser<bool> closer) -> QWidget* {
        const OrvaneTheme& theme = currentOrvaneTheme();
        auto* content = new QWidget;
        content->setObjectName(QStringLiteral("notification-lead-in"));
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(24, 24, 24, 16);
        column->setSpacing(12);
        column->addWidget(materialIconLabel(QStringLiteral("notifications_active"),
                                            theme.scheme.primary, 32, content),
                          0, Qt::AlignHCenter);
        auto* title = homeText(QStringLiteral("یادآوری سررسید چک‌ها"),
                               TextRole::titleLarge, theme.scheme.onSurface, true, content);
        title->setAlignment(Qt::AlignCenter);
        column->addWidget(title);
        auto* text = homeText(
            QStringLiteral(
                "چند روز پیش از سررسید هر چک، برایتان اعلان می‌فرستیم تا سررسیدی را "
                "از دست ندهید. در پنجره‌ی بعدی اجازه‌ی ارسال اعلان را تأیید کنید. "
                "هر زمان بخواهید می‌توانید آن را از تنظیمات دستگاه خاموش کنید."),
            TextRole::bodyMedium, theme.scheme.onSurfaceVariant, false, content);
        text->setWordWrap(true);
        column->addWidget(text);
        auto* actions = new QHBoxLayout;
        actions->addStretch(1);
        auto* later = new QPushButton(QStringLiteral("بعداً"), content);
        later->setObjectName(QStringLiteral("notification-lead-in-later"));
        later->setProperty("orvaneVariant", QStringLiteral("text"));
        // The closer is captured by value because this builder has long returned when a button is
        // clicked.
        QObject::connect(later, &QPushButton::clicked, content, [closer] { closer.close(false); });
        auto* go = new QPushButton(QStringLiteral("ادامه"), content);
        go->setObjectName(QStringLiteral("notification-lead-in-continue"));
        go->setDefault(true);
        QObject::connect(go, &QPushButton::clicked, content, [closer] { closer.close(true); });
        actions->addWidget(later);
        actions->addWidget(go);
        column->addLayout(actions);
        return content;
    };
    const std::optional<bool> answer =
        co_await showDialog<bool>(screen, std::move(build), DialogOptions{.maxWidth = 440});
    // A dialog closed without either button gives an empty optional, which counts as a refusal.
    co_return answer.value_or(false);
}

QCoro::Task<> maybeShowBlockedNotificationsHint(QWidget* screen,
                                                std::shared_ptr<PreferencesStore> preferences)
{
    // `screen` may be deleted while the write below is awaited; the QPointer then turns null,
    // where the raw pointer would dangle.
    const QPointer<QWidget> shown(screen);
    // A flag that was never stored reads as false, so the first call goes on.
    if (preferences->getBool(PushNotificationService::kBlockedHintShownKey).value_or(false))
        co_return;
    // Stored before the hint is shown, so two calls in a row don't both show it. The price is that
    // a screen closed during this write uses up the one hint without showing it.
    co_await preferences->setBool(PushNotificationService::kBlockedHintShownKey, true);
    if (!shown || !shown->isVisible())
        co_return;
    SnackBarHost* snackBars = SnackBarHost::of(shown);
    if (!snackBars)
        co_return;
    SnackBar hint;
    hint.text = QStringLiteral(
        "اعلان‌ها برای این سایت مسدود است. برای دریافت یادآور سررسید چک، "
        "از تنظیمات مرورگر (آیکن قفل کنار آدرس) آن را فعال کنید.");
    hint.action = SnackBarAction{QStringLiteral("متوجه شدم"), {}};
    snackBars->show(std::move(hint));
}

QCoro::Task<bool> requestNotificationPermission(QWidget* screen, ProviderContainer& container)
{
    // The try spans the providers, the request and the hint, so a failure in one of them ends as
    // "not granted" instead of reaching the caller.
    try {
        const QPointer<QWidget> shown(screen);
        const std::shared_ptr<PushNotificationService> service =
            container.read(pushNotificationServiceProvider);
        // The service decides if and when the callback runs, so the screen is tested inside it, at
        // that moment. A screen that is gone or hidden answers false, just like "later" in the
        // dialog.
        const bool granted =
            co_await service->requestPermissionIfNeeded([shown]() -> QCoro::Task<bool> {
                if (!shown || !shown->isVisible())
                    co_return false;
                co_return co_await showNotificationLeadInDialog(shown);
            });
        // Only a blocked outcome leads to the hint; another refusal ends quietly. The screen is
        // tested once more because the request may have taken a while.
        if (service->lastPermissionOutcome() == PushPermissionOutcome::blocked && shown &&
            shown->isVisible())
            co_await maybeShowBlockedNotificationsHint(shown,
                                                       container.read(sharedPreferencesProvider));
        co_return granted;
    } catch (...) {
        co_return false;
    }
}

} // namespace orvane
