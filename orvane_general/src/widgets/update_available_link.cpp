/*
 * A settings button that opens the app versions page and changes its text and icon while an update
 * is available. A listener on updateAvailableProvider drives render(), which remembers the state
 * so that a palette change can draw it again.
 */
#include "widgets/update_available_link.h"

#include "nav/routes.h"
#include "platform/router/router.h"
#include "version/version_providers.h"
#include "widgets/kit/event_hook.h"
#include "widgets/material_icons.h"
#include "widgets/router_entry.h"
#include "widgets/theme_application.h"

#include <QEvent>
#include <QPainter>

namespace orvane {
namespace {

constexpr int kIconSize = 20;
constexpr int kDotSize = 7;

// The symbol with the dot on its upper corner, towards the reading end.
QIcon badgedIcon(const QString& name, const QColor& color, const QColor& dot)
{
    QPixmap pixmap = materialIcon(name, color, kIconSize).pixmap(kIconSize, kIconSize);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(dot);
    // With a 20 pixel icon and a 7 pixel dot this covers x from 13 to 20 and y from 0 to 7, flush
    // with the top and right edges.
    painter.drawEllipse(QRectF(kIconSize - kDotSize, 0, kDotSize, kDotSize));
    return QIcon(pixmap);
}

} // namespace

UpdateAvailableLink::UpdateAvailableLink(ProviderContainer& container, QWidget* parent)
    : QPushButton(parent), m_container(container)
{
    setObjectName(kObjectName);
    setProperty("orvaneVariant", QStringLiteral("text"));
    setCursor(Qt::PointingHandCursor);
    connect(this, &QPushButton::clicked, this,
            [this] { m_container.read(routerProvider)->push(routes::kSettingsAppVersions); });
    // Firing at once makes the first render() happen here, so the button has its text and icon
    // before it is shown.
    m_subscription = container.listen(
        updateAvailableProvider, [this](const auto&, bool next) { render(next); },
        FireImmediately::yes);
    // The icons are painted in fixed theme colours and do not follow the palette by themselves, so
    // they are made anew from the remembered state.
    onPaletteChange(this, [this] { render(m_updateAvailable); });
}

void UpdateAvailableLink::render(bool updateAvailable)
{
    m_updateAvailable = updateAvailable;
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    setText(updateAvailable ? kUpdateText : kPlainText);
    setIcon(updateAvailable
                ? badgedIcon(QStringLiteral("system_update"), scheme.primary, scheme.error)
                : materialIcon(QStringLiteral("devices"), scheme.primary, kIconSize));
    setIconSize(QSize(kIconSize, kIconSize));
}

} // namespace orvane
