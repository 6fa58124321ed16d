#pragma once

// The strip at the top of the shell that says the general API cannot be reached, with a retry
// that probes it at once. It follows the connection status: it comes while the server is
// unreachable and goes as soon as any answer arrives.

#include "platform/providers/providers.h"
#include "widgets/banner_strip.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

class QLabel;
class QPushButton;
class QVariantAnimation;

namespace orvane {

class ProgressSpinner;

class ConnectionBanner : public BannerStrip
{
    Q_OBJECT

public:
    static inline const QString kObjectName = QStringLiteral("connection-banner");
    static inline const QString kRetryObjectName = QStringLiteral("connection-banner-retry");
    static inline const QString kTitle = QStringLiteral("اتصال به سرور برقرار نیست");
    static inline const QString kMessage = QStringLiteral(
        "اطلاعاتی که وارد کرده‌اید سر جایش می‌ماند. خودکار دوباره امتحان "
        "می‌کنیم.");
    static inline const QString kRetryLabel = QStringLiteral("تلاش دوباره");
    static inline const QString kCheckingLabel = QStringLiteral("در حال بررسی اتصال");
    static constexpr int kRetryMinSize = 44;
    static constexpr int kSpinnerSize = 18;

    // The container must outlive the banner.
    explicit ConnectionBanner(ProviderContainer& container, QWidget* parent = nullptr);

    // True from a retry until its probe has finished.
    bool isChecking() const { return m_checking; }
    // Probes the server now; returns at once when a probe is already running. Never throws.
    QCoro::Task<> retry();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void refreshStyle() override;

private:
    void setChecking(bool checking);

    ProviderContainer& m_container;
    bool m_checking = false;
    QLabel* m_message = nullptr;
    QPushButton* m_retry = nullptr;
    ProgressSpinner* m_spinner = nullptr;
};

// A column of the banner area over `content`. The area is empty while the general API is
// reachable and holds a ConnectionBanner while it is not; its height changes over 200 ms
// (ease-out, the banner anchored at the top), or at once when reduced motion is asked for.
class ConnectionBannerHost : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kAreaObjectName = QStringLiteral("connection-banner-area");
    static inline const QString kAnimationObjectName =
        QStringLiteral("connection-banner-animation");
    static constexpr int kAnimationMs = 200;

    // Takes `content` as its child; the container must outlive the host.
    ConnectionBannerHost(ProviderContainer& container, QWidget* content, QWidget* parent = nullptr);
    ~ConnectionBannerHost() override;

    QWidget* content() const { return m_content; }
    // The banner while the server is unreachable, else none.
    ConnectionBanner* banner() const { return m_banner; }
    // The height the banner area has now (0 while empty and settled).
    int areaHeight() const;

private:
    class Area;

    void setReachable(bool reachable);
    void animateTo(int height);

    ProviderContainer& m_container;
    QWidget* m_content = nullptr;
    Area* m_area = nullptr;
    QPointer<ConnectionBanner> m_banner;
    // A banner on its way out, kept on screen while the area closes over it.
    QPointer<ConnectionBanner> m_leaving;
    QVariantAnimation* m_animation = nullptr;
    bool m_reducedMotion = false;
    Subscription m_subscription;
};

} // namespace orvane
