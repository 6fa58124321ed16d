#pragma once

// The downloads page: each platform's newest release and how to get it, which row is this
// device, whether this installation is up to date, and signing in a new device with a QR code.

#include "handoff/app_platform.h"
#include "handoff/host_system.h"
#include "platform/providers/providers.h"
#include "version/app_downloads.h"
#include "widgets/kit/detail_page.h"

#include <QWidget>

#include <optional>
#include <vector>

class QVBoxLayout;

namespace orvane {

class EmptyStateView;

// A row for a platform with an installer of its own.
struct NativeRow
{
    AppPlatform platform = AppPlatform::other;
    QString title;
    QString icon;
    std::optional<PlatformDownload> download;
    AppPlatform running = AppPlatform::other;
    std::optional<QString> installedVersion;
    std::optional<qint64> installedBuild;
    // The system the program actually runs on: the Windows row is this device's only on
    // Windows, though every desktop build runs as the Windows program.
    HostSystem host = HostSystem::windows;

    // Known only on this device's row, with both sides' version and build: another system's
    // installer is never this installation's update.
    std::optional<bool> upToDate() const;
    // Whether the row's installer is for this very device.
    bool isThisDevice() const;
};

enum class ChipTone { primary, secondary, error };

struct RowChip
{
    QString text;
    ChipTone tone = ChipTone::primary;

    friend bool operator==(const RowChip&, const RowChip&) = default;
};

struct RowButton
{
    QString key;
    QString text;
    QString icon;
    bool emphasised = false;
    std::optional<QString> link;

    friend bool operator==(const RowButton&, const RowButton&) = default;
};

// A body line, with its key where it has one.
struct VersionLine
{
    QString label;
    QString value;
    QString key;

    friend bool operator==(const VersionLine&, const VersionLine&) = default;
};

// What one row card shows.
struct RowCardContent
{
    QString key;
    QString icon;
    QString title;
    std::vector<RowChip> chips;
    std::vector<VersionLine> lines;
    std::optional<RowButton> button;
    // The install steps under the lines, for this platform.
    std::optional<AppPlatform> installGuide;
};

RowCardContent nativeRowContent(const NativeRow& row);

class AppVersionsPage : public DetailPage
{
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("دانلود و نسخه‌ها");
    static inline const QString kFallbackNoteKey = QStringLiteral("app-versions-fallback-note");
    static inline const QString kWebKey = QStringLiteral("app-versions-web");
    static inline const QString kWebOpenKey = QStringLiteral("app-versions-web-open");
    static inline const QString kIosKey = QStringLiteral("app-versions-ios");
    static inline const QString kIosGuideButtonKey =
        QStringLiteral("app-versions-ios-guide-button");
    static inline const QString kIosGuideKey = QStringLiteral("app-versions-ios-guide");
    static inline const QString kIosOpenWebKey = QStringLiteral("app-versions-ios-open-web");
    static inline const QString kQrLoginKey = QStringLiteral("app-versions-qr-login");
    static inline const QString kQrLoginButtonKey = QStringLiteral("app-versions-qr-login-button");

    explicit AppVersionsPage(ProviderContainer& container, QWidget* parent = nullptr);

private:
    void render() override;
    void renderList(const AppDownloads& downloads);
    QWidget* rowCard(const RowCardContent& content);
    QCoro::Task<> openIosGuide(std::optional<QString> webUrl);

    std::vector<Subscription> m_subscriptions;
    QWidget* m_progress = nullptr;
    EmptyStateView* m_error = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_rows = nullptr;
};

} // namespace orvane
