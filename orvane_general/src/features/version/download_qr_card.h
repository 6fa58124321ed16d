#pragma once

// Getting the program onto another device: the download link as a QR code with sending and
// copying it, the send-link button, and the install steps of a platform whose installer warns.

#include "handoff/app_platform.h"
#include "platform/providers/providers.h"

#include <QIcon>
#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace orvane {

class ProgressSpinner;
class QrCodeView;
class SendLinkController;

class SendLinkButton : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kButtonKey = QStringLiteral("send-link-button");
    static inline const QString kSentKey = QStringLiteral("send-link-sent");
    static inline const QString kSmsKey = QStringLiteral("send-link-sms");
    static inline const QString kErrorKey = QStringLiteral("send-link-error");

    explicit SendLinkButton(ProviderContainer& container, QWidget* parent = nullptr);

private:
    void render();

    SendLinkController* m_controller = nullptr;
    QPushButton* m_send = nullptr;
    QIcon m_sendIcon;
    ProgressSpinner* m_sendSpinner = nullptr;
    QWidget* m_sent = nullptr;
    QLabel* m_sentText = nullptr;
    QPushButton* m_sms = nullptr;
    QLabel* m_error = nullptr;
};

class DownloadQrCard : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kKey = QStringLiteral("download-qr-card");
    static inline const QString kQrKey = QStringLiteral("download-qr");
    static inline const QString kCopyKey = QStringLiteral("copy-link-button");
    static inline const QString kHintKey = QStringLiteral("download-qr-hint");
    // From this width on, the QR code shows beside the texts.
    static constexpr int kWideFrom = 520;

    DownloadQrCard(ProviderContainer& container, QString link, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOut(int width);

    QString m_link;
    QrCodeView* m_qr = nullptr;
    QLabel* m_hint = nullptr;
};

// The steps for android and windows; any other platform gets an empty, hidden widget.
class InstallGuide : public QWidget
{
    Q_OBJECT

public:
    static QString keyFor(AppPlatform platform);

    explicit InstallGuide(AppPlatform platform, QWidget* parent = nullptr);

    bool hasSteps() const { return m_steps != nullptr; }

private:
    QWidget* m_steps = nullptr;
};

} // namespace orvane
