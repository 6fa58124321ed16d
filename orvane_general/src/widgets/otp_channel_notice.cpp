/*
 * Builds and paints a rounded, tinted box that says where a one-time code went. The constructor
 * turns the channel into a content record once, and the picture, texts, colour and optional SMS
 * button all follow from that record. Whatever depends on the theme's colours goes through
 * color(): applyColours() bakes it into the icon pixmap, while paintEvent() reads it afresh for
 * the background and outline. A palette change therefore only has to run applyColours() again.
 */
#include "widgets/otp_channel_notice.h"

#include "widgets/kit/event_hook.h"
#include "widgets/kit/pixmap_canvas.h"
#include "widgets/kit/plain_label.h"
#include "widgets/material_icons.h"
#include "widgets/theme_application.h"

#include <QAccessible>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {
namespace {

// Sizes are in logical pixels. The padding serves both as the box's margin and as the gap between
// the picture and the texts.
constexpr int kPictureSize = 36;
constexpr int kRadius = 12;
constexpr int kPadding = 12;

} // namespace

OtpChannelNotice::OtpChannelNotice(std::optional<OtpChannel> channel, std::optional<QString> detail,
                                   std::function<void()> onUseSms, bool busy,
                                   const QString& baleLogoPath, QWidget* parent)
    : QFrame(parent), m_content(otpChannelNoticeContent(channel)), m_onUseSms(std::move(onUseSms))
{
    setObjectName(m_content.key);
    setAccessibleName(m_content.title);
    setAccessibleDescription(m_content.text);

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    box->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->setSpacing(kPadding);
    box->addLayout(row);

    m_picture = new QLabel(this);
    m_picture->setFixedSize(kPictureSize, kPictureSize);
    m_picture->setAlignment(Qt::AlignCenter);
    // The logo has colours of its own, so it is set once here and applyColours() leaves it alone.
    // If the file can't be loaded, the label stays blank but keeps its 36 by 36 place and its
    // accessible name.
    if (m_content.picture == OtpNoticePicture::baleLogo) {
        const QPixmap logo(baleLogoPath);
        if (!logo.isNull())
            m_picture->setPixmap(logo.scaled(kPictureSize, kPictureSize, Qt::KeepAspectRatio,
                                             Qt::SmoothTransformation));
        m_picture->setAccessibleName(m_content.pictureLabel);
    }
    row->addWidget(m_picture, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    row->addLayout(column, 1);

    auto* title = plainLabel(m_content.title, this);
    title->setObjectName(QStringLiteral("otp-channel-title"));
    QFont titleFont = currentOrvaneTheme().font(TextRole::titleSmall);
    titleFont.setBold(true);
    title->setFont(titleFont);
    column->addWidget(title);

    auto* text = plainLabel(m_content.text, this);
    text->setObjectName(QStringLiteral("otp-channel-text"));
    text->setFont(currentOrvaneTheme().font(TextRole::bodyMedium));
    column->addWidget(text);

    // Without a value no label is made, so no empty line or spacing is left under the text.
    if (detail) {
        auto* detailLabel = plainLabel(*detail, this);
        detailLabel->setObjectName(QStringLiteral("otp-channel-detail"));
        // A number or an address reads left to right inside the Persian box.
        detailLabel->setLayoutDirection(Qt::LeftToRight);
        // ... at the box's start edge, under the text it belongs to.
        detailLabel->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
        QFont detailFont = currentOrvaneTheme().font(TextRole::bodyMedium);
        detailFont.setWeight(QFont::DemiBold);
        detailLabel->setFont(detailFont);
        column->addWidget(detailLabel);
    }

    if (m_content.offersSms) {
        m_useSms = new QPushButton(otpUseSmsText(), this);
        m_useSms->setObjectName(kOtpUseSmsKey);
        m_useSms->setProperty("orvaneVariant", QStringLiteral("text"));
        m_useSms->setCursor(Qt::PointingHandCursor);
        // Qt's button sets no gap between a right-to-left label and its icon: the icon brings
        // its own room on both sides.
        constexpr int kSmsIcon = 18;
        constexpr int kSmsIconGap = 6;
        // The pixmap is 18 + 2 * 6 = 30 wide and 18 high, with the glyph drawn from x = 6. The
        // icon size set below has to be the same 30 by 18, or the button would scale the gap along
        // with the glyph.
        QPixmap icon = clearPixmap(QSize(kSmsIcon + 2 * kSmsIconGap, kSmsIcon), devicePixelRatio());
        {
            // The inner block ends the painter before the pixmap is handed to QIcon; a pixmap
            // should not be copied while it is being painted on.
            QPainter painter(&icon);
            materialIcon(QStringLiteral("sms"), QColor::fromRgba(kSmsChannelColor), kSmsIcon)
                .paint(&painter, QRect(kSmsIconGap, 0, kSmsIcon, kSmsIcon));
        }
        m_useSms->setIcon(QIcon(icon));
        m_useSms->setIconSize(QSize(kSmsIcon + 2 * kSmsIconGap, kSmsIcon));
        // The SMS colour while it can be pressed; the theme's disabled look otherwise.
        m_useSms->setStyleSheet(QStringLiteral("QPushButton:enabled { color: %1; }")
                                    .arg(QColor::fromRgba(kSmsChannelColor).name()));
        connect(m_useSms, &QPushButton::clicked, this, [this] {
            // Calling an empty std::function throws, so a notice made without an action ignores
            // the press.
            if (m_onUseSms)
                m_onUseSms();
        });
        // Under the whole box, so its long label has the box's width to itself.
        box->addWidget(m_useSms, 0, Qt::AlignLeading);
    }

    // Both calls need the widgets above: setBusy() acts on the button, if one was made, and
    // applyColours() writes to the picture label.
    setBusy(busy);
    applyColours();
    onPaletteChange(this, [this] { applyColours(); });
}

void OtpChannelNotice::setBusy(bool busy)
{
    // Null when the content offers no SMS; the busy state then has nothing to act on.
    if (m_useSms)
        m_useSms->setEnabled(!busy);
}

QColor OtpChannelNotice::color() const
{
    // The theme's primary colour is looked up on each call, not stored, so a notice without a
    // colour of its own follows a theme change.
    return m_content.color.value_or(currentOrvaneTheme().scheme.primary);
}

void OtpChannelNotice::applyColours()
{
    // A pixmap keeps the colour it was drawn in, so the icons are made again here. With the logo
    // neither branch runs and only the box is repainted.
    if (m_content.picture == OtpNoticePicture::smsIcon)
        m_picture->setPixmap(materialIcon(QStringLiteral("sms"), color(), kPictureSize)
                                 .pixmap(kPictureSize, kPictureSize));
    else if (m_content.picture == OtpNoticePicture::chatReadIcon)
        m_picture->setPixmap(materialIcon(QStringLiteral("mark_chat_read"), color(), kPictureSize)
                                 .pixmap(kPictureSize, kPictureSize));
    update();
}

void OtpChannelNotice::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = color();
    fill.setAlphaF(0.12);
    QColor outline = color();
    outline.setAlphaF(0.6);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(fill);
    // A pen of width 1 is centred on its path, so the half-pixel inset keeps the whole line inside
    // the widget: at 200 wide the path runs from 0.5 to 199.5 and the stroke covers 0 to 200.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}

void OtpChannelNotice::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    // A live region: the title is read out when the notice appears.
    if (!m_announced) {
        // Set once and not cleared on hide, so showing the same notice again stays silent.
        m_announced = true;
        QAccessibleEvent announce(this, QAccessible::Alert);
        QAccessible::updateAccessibility(&announce);
    }
}

} // namespace orvane
