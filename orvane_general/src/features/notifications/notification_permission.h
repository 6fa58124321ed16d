#pragma once

// Asking for leave to show notifications: a lead-in that says why, then the system's prompt,
// each at most as often as the push service allows. On this desktop push stays inactive, so the
// answer is no.

#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>

class QWidget;

namespace orvane {

class PreferencesStore;

// The lead-in before the system's prompt: true for "ادامه", false for "بعداً" or any other close.
QCoro::Task<bool> showNotificationLeadInDialog(QWidget* screen);

// Once per device: tells how to unblock notifications, on `screen` while it is shown.
QCoro::Task<> maybeShowBlockedNotificationsHint(QWidget* screen,
                                                std::shared_ptr<PreferencesStore> preferences);

// The lead-in and the prompt through the push service; whether leave was granted. Nothing shows
// once `screen` is gone. Never throws.
QCoro::Task<bool> requestNotificationPermission(QWidget* screen, ProviderContainer& container);

} // namespace orvane
