#pragma once

// The strip at the top of the shell that offers a newer release until the user installs it or
// puts it off.

#include "platform/providers/providers.h"
#include "version/version_check_state.h"
#include "widgets/banner_strip.h"
#include "widgets/kit/text_block.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

class QFont;
class QLabel;
class QPushButton;

namespace orvane {

// `text` wrapped to `width` and cut to at most `maxLines` lines; when text is left over, the
// last line ends with an ellipsis. Line breaks in the text start new lines.
QStringList elidedLines(const QString& text, const QFont& font, int width, int maxLines);

// Plain text drawn on at most two lines, the second cut with an ellipsis.
class TwoLineText : public TextBlock
{
    Q_OBJECT

public:
    static constexpr int kMaxLines = 2;

    explicit TwoLineText(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }
    void setColor(const QColor& color);
    // The lines as drawn at the current width.
    QStringList lines() const;

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString m_text;
    QColor m_color;
};

// The offer of one release: its title and a preview of the changelog (or, after an update
// tried in a web browser, the cache advice), "بعداً" and "به‌روزرسانی". "بعداً" collapses it
// at once; a tap on the texts opens the whole changelog.
class DismissibleUpdateBanner : public BannerStrip
{
    Q_OBJECT

public:
    static inline const QString kObjectName = QStringLiteral("update-banner");
    static inline const QString kUpdateObjectName = QStringLiteral("update-banner-update-button");
    static inline const QString kLaterObjectName = QStringLiteral("update-banner-later-button");
    static inline const QString kDetailsObjectName = QStringLiteral("update-banner-details");
    static inline const QString kPreviewObjectName = QStringLiteral("update-banner-preview");
    static inline const QString kDialogObjectName = QStringLiteral("update-banner-changelog");
    static inline const QString kDialogCloseObjectName =
        QStringLiteral("update-banner-changelog-close");
    static inline const QString kTitle = QStringLiteral("نسخه جدیدی در دسترس است");
    static inline const QString kWebAttemptText = QStringLiteral(
        "اگر بعد از به‌روزرسانی دوباره همین پیام را دیدید، کلیدهای Ctrl+Shift+R "
        "(در مک "
        "Cmd+Shift+R) را بزنید؛ اگر درست نشد، حافظه‌ی نهان مرورگر را برای همین "
        "سایت پاک کنید.");
    static inline const QString kLaterLabel = QStringLiteral("بعداً");
    static inline const QString kUpdateLabel = QStringLiteral("به‌روزرسانی");
    static inline const QString kDialogTitle = QStringLiteral("تغییرات این نسخه");
    static inline const QString kCloseLabel = QStringLiteral("بستن");

    // The container must outlive the banner.
    DismissibleUpdateBanner(ProviderContainer& container, VersionCheckUpdateAvailable update,
                            QWidget* parent = nullptr);

    // "<version>+<build>": the banner shown for one release.
    static QString releaseKey(const VersionCheckUpdateAvailable& update);

    const VersionCheckUpdateAvailable& update() const { return m_update; }
    // Another state of the same release (its changelog may differ); the local flag stays.
    void setUpdate(VersionCheckUpdateAvailable update);
    // Set by "بعداً": the banner takes no space from then on.
    bool isDismissedHere() const { return m_dismissedHere; }

    void later();
    void applyUpdate();
    // The whole changelog as formatted text in a dialog with one close button.
    void showChangelog();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void refreshStyle() override;

private:
    void refreshTexts();

    ProviderContainer& m_container;
    VersionCheckUpdateAvailable m_update;
    bool m_dismissedHere = false;
    QWidget* m_details = nullptr;
    TwoLineText* m_preview = nullptr;
    QPushButton* m_later = nullptr;
    QPushButton* m_updateButton = nullptr;
};

// A column of the update banner over `content` while the version check offers a release that
// was not put off; the content alone otherwise. Another release gets a fresh banner.
class UpdateBannerHost : public QWidget
{
    Q_OBJECT

public:
    // Takes `content` as its child; the container must outlive the host.
    UpdateBannerHost(ProviderContainer& container, QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }
    // The banner placed now, or none.
    DismissibleUpdateBanner* banner() const { return m_banner; }

private:
    void place(const VersionCheckState& state);

    ProviderContainer& m_container;
    QWidget* m_content = nullptr;
    QPointer<DismissibleUpdateBanner> m_banner;
    Subscription m_subscription;
};

} // namespace orvane
