#pragma once

// The notification settings: one switch, the daily digest of overdue invoices, for users who may
// see reports. Switching it on first asks for leave to show notifications. Where the platform
// delivers no push messages (this desktop) the switch is not offered: a note says so instead.

#include "platform/providers/providers.h"
#include "widgets/kit/detail_page.h"

#include <QCoro/QCoroTask>
#include <QWidget>

namespace orvane {

class EmptyStateView;
class SwitchRow;

class NotificationSettingsPage : public DetailPage
{
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("اعلان‌ها");
    static inline const QString kSwitchKey = QStringLiteral("overdue-digest-switch");
    static inline const QString kNoteKey = QStringLiteral("overdue-digest-note");
    static inline const QString kLockedText = QStringLiteral(
        "خلاصه‌ی سررسیدگذشته‌ها فقط برای کاربرانی است که به گزارش‌ها دسترسی دارند.");
    static inline const QString kNoPermissionText = QStringLiteral(
        "اجازه‌ی اعلان داده نشد. برای دریافت خلاصه‌ی روزانه، اعلان را از تنظیمات دستگاه فعال "
        "کنید.");
    static inline const QString kOnText = QStringLiteral(
        "خلاصه‌ی روزانه فعال شد. هر وقت خواستید همین‌جا خاموشش کنید.");
    static inline const QString kUnavailableKey = QStringLiteral("overdue-digest-unavailable");
    static inline const QString kUnavailableText = QStringLiteral(
        "این دستگاه اعلان دریافت نمی‌کند؛ خلاصه‌ی روزانه‌ی سررسیدگذشته‌ها را از برنامه‌ی "
        "اندروید روشن کنید.");
    static inline const QString kOffText = QStringLiteral(
        "خلاصه‌ی روزانه خاموش شد و دیگر پیامی نمی‌فرستیم.");

    explicit NotificationSettingsPage(ProviderContainer& container, QWidget* parent = nullptr);

private:
    void render() override;
    QCoro::Task<> change(bool on);
    void showMessage(const QString& text);

    Subscription m_preferences;
    bool m_busy = false;
    QWidget* m_progress = nullptr;
    EmptyStateView* m_locked = nullptr;
    EmptyStateView* m_unavailable = nullptr;
    QWidget* m_settings = nullptr;
    SwitchRow* m_digest = nullptr;
};

} // namespace orvane
