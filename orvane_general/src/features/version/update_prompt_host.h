#pragma once

// The outermost host of the shell: it shows the what's-new dialog after an update and offers an
// optional update once per release in a dialog, one dialog at a time. A required update opens
// nothing here: the route table sends every location to the forced-update page.

#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

namespace orvane {

struct VersionCheckUpdateAvailable;
struct WhatsNew;

class UpdatePromptHost : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kUpdateDialogKey = QStringLiteral("update-prompt-dialog");
    static inline const QString kLaterKey = QStringLiteral("update-prompt-later");
    static inline const QString kUpdateKey = QStringLiteral("update-prompt-update");
    static inline const QString kWhatsNewDialogKey = QStringLiteral("whats-new-dialog");
    static inline const QString kWhatsNewOkKey = QStringLiteral("whats-new-ok");

    static inline const QString kUpdateTitle = QStringLiteral("نسخه جدید آماده است");
    static inline const QString kUpdateSubtitlePrefix = QStringLiteral("نسخه ");
    static inline const QString kLaterLabel = QStringLiteral("بعداً");
    static inline const QString kUpdateLabel = QStringLiteral("به‌روزرسانی");
    static inline const QString kWhatsNewTitle = QStringLiteral("به نسخه جدید خوش آمدید");
    static inline const QString kWhatsNewSubtitlePrefix =
        QStringLiteral("تازه‌های نسخه ");
    static inline const QString kWhatsNewOkLabel = QStringLiteral("متوجه شدم");

    // Takes `child` as its own; the container must outlive the host.
    UpdatePromptHost(ProviderContainer& container, QWidget* child, QWidget* parent = nullptr);

    QWidget* child() const { return m_child; }
    bool isDialogOpen() const { return m_dialogOpen; }
    // "<version>+<build>" of the last release offered, none before the first.
    const std::optional<QString>& lastOfferedKey() const { return m_lastOffered; }

private:
    void pump();
    QCoro::Task<> showWhatsNew(WhatsNew value);
    QCoro::Task<> offerUpdate(VersionCheckUpdateAvailable update);
    void dialogClosed();

    ProviderContainer& m_container;
    QWidget* m_child = nullptr;
    bool m_firstFrameDrawn = false;
    bool m_dialogOpen = false;
    std::optional<QString> m_lastOffered;
    Subscription m_versionSubscription;
    Subscription m_whatsNewSubscription;
};

} // namespace orvane
