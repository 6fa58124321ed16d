#pragma once

// Tells where a one-time code went and, for Bale, offers to send it by SMS instead. Shown by the
// sign-in screen's code form and the account sheets.

#include "account/otp_channel_notice.h"

#include <QFrame>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace orvane {

class OtpChannelNotice : public QFrame
{
    Q_OBJECT

public:
    // `baleLogoPath`: the Bale picture of the asset bundle. `onUseSms` runs when the SMS button
    // (Bale only) is pressed.
    OtpChannelNotice(std::optional<OtpChannel> channel, std::optional<QString> detail,
                     std::function<void()> onUseSms, bool busy, const QString& baleLogoPath,
                     QWidget* parent = nullptr);

    const OtpChannelNoticeContent& content() const { return m_content; }
    // The SMS button is disabled while busy.
    void setBusy(bool busy);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QColor color() const;
    void applyColours();

    OtpChannelNoticeContent m_content;
    std::function<void()> m_onUseSms;
    QLabel* m_picture = nullptr;
    QPushButton* m_useSms = nullptr;
    bool m_announced = false;
};

} // namespace orvane
