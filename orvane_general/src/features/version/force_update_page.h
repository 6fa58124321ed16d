#pragma once

// The page of "/force-update": while the installed build is below the hub's minimum it stands in
// for every location, signed in or not, with the changelog and the one way on, updating. It has
// no way back; the route table leaves it once a check no longer requires the update.

#include "platform/providers/providers.h"
#include "version/version_check_state.h"

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace orvane {

class OrvaneMarkdown;

class ForceUpdatePage : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kButtonKey = QStringLiteral("force-update-button");
    static inline const QString kChangelogKey = QStringLiteral("force-update-changelog");
    static inline const QString kTitle = QStringLiteral("به‌روزرسانی لازم است");
    static inline const QString kSubtitle = QStringLiteral(
        "برای ادامه، اپلیکیشن را به‌روزرسانی کنید");
    static inline const QString kChangesTitle = QStringLiteral("تغییرات این نسخه");
    static inline const QString kNotRequiredText =
        QStringLiteral("برای استفاده از این اپلیکیشن، به نسخه جدیدتری نیاز دارید.");
    static inline const QString kButtonLabel = QStringLiteral("به‌روزرسانی");
    static constexpr int kMaxWidth = 560;

    // The container must outlive the page.
    explicit ForceUpdatePage(ProviderContainer& container, QWidget* parent = nullptr);

    // The changelog the card shows: the required update's, else the standing sentence.
    static QString cardText(const VersionCheckState& state);

private:
    void render(const VersionCheckState& state);
    void refreshStyle();

    ProviderContainer& m_container;
    QLabel* m_badge = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QLabel* m_changesTitle = nullptr;
    OrvaneMarkdown* m_changelog = nullptr;
    QWidget* m_card = nullptr;
    QPushButton* m_button = nullptr;
    QLabel* m_buttonIcon = nullptr;
    QLabel* m_buttonLabel = nullptr;
    Subscription m_subscription;
};

} // namespace orvane
