#include "platform/router/error_screen.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

ErrorScreen::ErrorScreen(const RouteState& state, std::function<void()> onBack, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("router-error-screen"));
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    auto* message = new QLabel(messageFor(state.error), this);
    message->setObjectName(QStringLiteral("router-error-message"));
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    layout->addWidget(message);
    // Plain text: the location may come from outside.
    auto* location = new QLabel(this);
    location->setObjectName(QStringLiteral("router-error-location"));
    location->setTextFormat(Qt::PlainText);
    // A left-to-right isolate, and a left-to-right label: in a right-to-left window the leading
    // "/" would otherwise jump to the end of the address (Qt 6.4 lays isolates out as neutrals).
    location->setText(QChar(0x2066) + state.location + QChar(0x2069));
    location->setLayoutDirection(Qt::LeftToRight);
    location->setAlignment(Qt::AlignCenter);
    location->setWordWrap(true);
    location->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(location);
    auto* back = new QPushButton(kBackText, this);
    back->setObjectName(kBackKey);
    back->setAutoDefault(true);
    back->setCursor(Qt::PointingHandCursor);
    connect(back, &QPushButton::clicked, this, [onBack = std::move(onBack)] {
        if (onBack)
            onBack();
    });
    layout->addSpacing(16);
    layout->addWidget(back, 0, Qt::AlignCenter);
    setFocusProxy(back);
    layout->addStretch();
}

QString ErrorScreen::messageFor(RouteError error)
{
    if (error == RouteError::tooManyRedirects)
        return QStringLiteral("این نشانی بیش از حد به نشانی دیگری فرستاده شد.");
    return QStringLiteral("صفحه‌ای با این نشانی پیدا نشد.");
}

} // namespace orvane
