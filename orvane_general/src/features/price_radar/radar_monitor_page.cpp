/*
 * Builds the monitor page as a column of cards from four provider values: the controller's state,
 * the server overview, the paused sites and this device's id. The constructor subscribes to all
 * four, reads their present values and draws; a later change is stored in its member and asks for
 * a redraw, and render() builds the cards again from those members. Input goes the other way: the
 * switches and the run button call the monitor controller, whose new state comes back through its
 * listener.
 */
#include "features/price_radar/radar_monitor_page.h"
#include "features/price_radar/radar_parts.h"

#include "features/price_radar/radar_sheets.h"
#include "foundation/foundation_providers.h"
#include "handoff/handoff_providers.h"
#include "platform/async/guarded.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "price_radar/price_radar_exception.h"
#include "price_radar/price_radar_providers.h"
#include "price_radar/radar_labels.h"
#include "theme/orvane_theme.h"
#include "widgets/error_state_view.h"
#include "widgets/home_card_parts.h"
#include "widgets/kit/column_box.h"
#include "widgets/kit/event_hook.h"
#include "widgets/material_icons.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/progress_spinner.h"
#include "widgets/responsive_layout.h"
#include "widgets/router_entry.h"
#include "widgets/signal_colors.h"
#include "widgets/soft_card.h"
#include "widgets/switch_row.h"
#include "widgets/theme_application.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

namespace orvane {

namespace {

// Falls back to the secondary colour when the theme has no valid tertiary, so what is tinted with
// it still follows the scheme.
QColor accentColor()
{
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    return scheme.tertiary.isValid() ? scheme.tertiary : scheme.secondary;
}

// Keeps the URL left to right even on a right-to-left page, so that its scheme, slashes and path
// stay in reading order.
QLabel* addressLine(const QString& url)
{
    auto* label = new ElidedLabel(url);
    label->setLayoutDirection(Qt::LeftToRight);
    label->setFont(currentOrvaneTheme().font(TextRole::bodySmall));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, mutedColor());
    label->setPalette(palette);
    return label;
}

// A card titled in the small title style with 10 below.
SoftCard* titledCard(const QString& title, QWidget* body, const QString& name)
{
    // Adding heading and body to this layout makes holder their parent, so a caller hands body
    // over and afterwards places just the returned card.
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* heading =
        radarText(title, TextRole::titleSmall, currentOrvaneTheme().scheme.onSurface, true);
    heading->setContentsMargins(0, 0, 0, 10);
    column->addWidget(heading);
    column->addWidget(body);
    auto* card = new SoftCard(holder);
    card->setObjectName(name);
    card->setPadding(QMargins(16, 14, 16, 14));
    return card;
}

// An icon beside a title and a subtitle, densely.
QWidget* denseRow(const QString& icon, const QColor& color, QWidget* title, QWidget* subtitle)
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    line->setSpacing(10);
    line->addWidget(homeIcon(icon, color, 20), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(title);
    // A null subtitle is allowed and leaves the title alone beside the icon.
    if (subtitle)
        texts->addWidget(subtitle);
    // The stretch of 1 gives the texts the width the icon leaves over.
    line->addLayout(texts, 1);
    return row;
}

// Takes the first name that fits: the device's own, then one made from its platform, then a
// general word. A missing and an empty name count alike, and so do a missing and an unknown
// platform.
QString deviceName(const MonitorDevice& device, const QString& thisDeviceId, HostSystem host)
{
    if (device.name && !device.name->isEmpty())
        return *device.name;
    const QString platform = device.platform.value_or(QString());
    // Every desktop build reports windows; this one is named by the system it runs on.
    if (platform == QLatin1String("windows") && !thisDeviceId.isEmpty() &&
        device.deviceId == thisDeviceId) {
        // When the host system has no name, the word for computer stands alone instead of ending
        // in a space.
        const QString system = hostSystemName(host);
        return system.isEmpty() ? QStringLiteral("کامپیوتر") : QStringLiteral("کامپیوتر ") + system;
    }
    // Reached by the other windows devices, and also by this one as long as thisDeviceId is empty.
    if (platform == QLatin1String("windows"))
        return QStringLiteral("کامپیوتر ویندوز");
    if (platform == QLatin1String("android"))
        return QStringLiteral("گوشی اندروید");
    if (platform == QLatin1String("web"))
        return QStringLiteral("مرورگر");
    return QStringLiteral("دستگاه");
}

// Compares names exactly, case included: "macOS" gets the computer icon, while "macos" or a
// missing platform gets the general one.
QString deviceIcon(const std::optional<QString>& platform)
{
    const QString name = platform.value_or(QString());
    if (name == QLatin1String("windows") || name == QLatin1String("macOS") ||
        name == QLatin1String("linux"))
        return QStringLiteral("computer");
    if (name == QLatin1String("android") || name == QLatin1String("iOS"))
        return QStringLiteral("smartphone");
    return QStringLiteral("devices");
}

} // namespace

RadarMonitorPage::RadarMonitorPage(ProviderContainer& container, QWidget* parent)
    : DetailPage(container, kTitle, parent)
{
    setObjectName(QStringLiteral("radar-monitor-page"));
    setReload([this] { refresh(); });

    // This and the next three listeners work alike: they store the new value and leave the drawing
    // to renderLater(), so no cards are rebuilt inside a provider's notification. They capture
    // this, and m_subscriptions holds them as long as the page lives.
    m_subscriptions.push_back(
        m_container.listen(radarMonitorControllerProvider, [this](const auto&, const auto& next) {
            m_state = next;
            renderLater();
        }));
    m_subscriptions.push_back(
        m_container.listen(priceRadarMonitorProvider, [this](const auto&, const auto& next) {
            m_overview = next;
            renderLater();
        }));
    m_subscriptions.push_back(
        m_container.listen(radarPausedSitesProvider, [this](const auto&, const auto& next) {
            m_paused = next;
            renderLater();
        }));
    m_subscriptions.push_back(
        m_container.listen(radarDeviceIdProvider, [this](const auto&, const auto& next) {
            m_deviceId = next;
            renderLater();
        }));
    // The first render() must not depend on a listener having fired, so the present values are
    // read here. Without this the page would draw from default-constructed members until something
    // changed.
    m_state = m_container.read(radarMonitorControllerProvider);
    m_overview = m_container.read(priceRadarMonitorProvider);
    m_paused = m_container.read(radarPausedSitesProvider);
    m_deviceId = m_container.read(radarDeviceIdProvider);
    render();
    // Colours are resolved while the cards are built and are fixed in their icons, labels and
    // palettes, so a new palette needs a full rebuild.
    onPaletteChange(this, [this] { render(); });
}

// The order of the checks is a ranking, since several fields can hold at once: with enabled and
// running both true the text is the one for reading, and with consentRequired also true it is the
// one about the terms. deviceCard() picks the icon and colour by the same ladder, so a change of
// order here has to be made there too.
QString RadarMonitorPage::statusText(const RadarMonitorState& state)
{
    if (state.consentRequired)
        return QStringLiteral("قبل از شروع باید قوانین را بپذیرید");
    if (!state.enabled)
        return QStringLiteral("پایش در این دستگاه خاموش است");
    if (state.running)
        return QStringLiteral("در حال خواندن قیمت‌ها…");
    if (state.waitingForWifi)
        return QStringLiteral("منتظر اتصال Wi‑Fi");
    if (state.error)
        return *state.error;
    if (state.started)
        return QStringLiteral("پایش فعال است");
    return QStringLiteral("در حال آماده‌شدن…");
}

// Leaves the controller's state and the device id alone; they reach the page through their own
// listeners. The reloaded values come back the same way, so nothing is drawn here.
void RadarMonitorPage::refresh()
{
    m_container.invalidate(priceRadarMonitorProvider);
    m_container.invalidate(radarPausedSitesProvider);
}

void RadarMonitorPage::render()
{
    QVBoxLayout* column = showCards({.key = QStringLiteral("radar-monitor-list"),
                                     .maxWidth = kMaxWidth,
                                     .padding = QMargins(16, 16, 16, 32)});
    // This card and howCard() stand outside the branches below, so the switches stay usable while
    // the overview loads or has failed.
    column->addWidget(deviceCard());
    // A value wins over an error: the error view needs valueOrNull() to give null and hasError()
    // to be true, and the spinner covers what is left. The cards take the overview by reference
    // and copy what they show into labels, so they do not keep the pointer.
    if (const RadarMonitor* overview = m_overview.valueOrNull()) {
        column->addWidget(sitesCard(*overview));
        column->addWidget(recentCard());
        // Without devices the whole card is left out, unlike the sites and recent cards, which
        // show a line of text when they are empty.
        if (!overview->devices.empty())
            column->addWidget(devicesCard(*overview));
    } else if (m_overview.hasError()) {
        // Retrying invalidates the overview alone, not the paused sites as refresh() does.
        auto* failed = new ErrorStateView(
            failureMessage<PriceRadarException>(m_overview.error(), kLoadFailedText),
            [this] { m_container.invalidate(priceRadarMonitorProvider); });
        failed->setObjectName(QStringLiteral("monitor-overview-error"));
        failed->setMinimumHeight(220);
        column->addWidget(failed);
    } else {
        column->addWidget(new ProgressSpinner(36), 0, Qt::AlignCenter);
    }
    column->addWidget(howCard());
}

QWidget* RadarMonitorPage::deviceCard()
{
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    const RadarMonitorState& state = m_state;
    const auto [body, column] = columnBox(8);

    // The hourglass and muted colour are the defaults for a state that matches no branch: enabled,
    // but not yet started and with nothing to report. statusText() ends in its preparing text for
    // that same case.
    QString icon = QStringLiteral("hourglass_empty");
    QColor color = mutedColor();
    if (state.consentRequired) {
        icon = QStringLiteral("gavel");
        color = accentColor();
    } else if (!state.enabled) {
        // Sets the icon alone and keeps the muted colour, so a monitor the user switched off does
        // not look like a problem.
        icon = QStringLiteral("pause_circle");
    } else if (state.running) {
        icon = QStringLiteral("sync");
        color = scheme.primary;
    } else if (state.waitingForWifi) {
        icon = QStringLiteral("wifi_off");
        color = accentColor();
    } else if (state.error) {
        icon = QStringLiteral("error");
        color = scheme.error;
    } else if (state.started) {
        icon = QStringLiteral("check_circle");
        color = successColor();
    }
    auto* status = new QWidget;
    status->setObjectName(kStatusKey);
    auto* statusRow = new QHBoxLayout(status);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(8);
    statusRow->addWidget(homeIcon(icon, color, 22));
    auto* statusLabel = radarText(statusText(state), TextRole::bodyLarge, color, true);
    statusLabel->setObjectName(QStringLiteral("monitor-status-text"));
    statusRow->addWidget(statusLabel, 1);
    column->addWidget(status);
    // The address line exists just while the state names a current read, so the card grows and
    // shrinks by one line between renders.
    if (state.current) {
        auto* address = addressLine(state.current->url);
        address->setObjectName(QStringLiteral("monitor-current"));
        column->addWidget(address);
    }
    // Time comes from the clock provider rather than the system, so the label follows whatever
    // clock the container supplies. It is worked out once per render and does not advance by
    // itself.
    const QDateTime now = m_container.read(clockProvider)->now();
    auto* last = radarText(QStringLiteral("آخرین دور: ") + agoLabel(state.lastRunAt, now) +
                               QStringLiteral(" · امروز ") + QString::number(state.readsToday) +
                               QStringLiteral(" خواندن"),
                           TextRole::bodySmall, mutedColor());
    last->setObjectName(QStringLiteral("monitor-last-run"));
    column->addWidget(last);

    // The switch handlers below capture this pointer to the container and look the controller up
    // at each click, so they hold no reference to a controller from render time.
    ProviderContainer* scope = &m_container;
    auto* enabled = new SwitchRow(
        QStringLiteral("پایش در این دستگاه"),
        QStringLiteral(
            "وقتی برنامه باز است، قیمت‌ها از همین دستگاه خوانده می‌شود"));
    enabled->setObjectName(kEnabledKey);
    // The state is filled in before the handler is connected, so showing the stored value cannot
    // call setEnabled() back. The wifi switch below keeps the same order.
    enabled->setChecked(state.enabled);
    // The handler runs on a signal of the very switch it captures, so that pointer is valid
    // whenever it is called.
    connect(enabled, &SwitchRow::clicked, this, [scope, enabled] {
        scope->read(radarMonitorControllerProvider.notifier()).setEnabled(enabled->isChecked());
    });
    column->addWidget(enabled);
    auto* wifi = new SwitchRow(
        QStringLiteral("فقط با Wi‑Fi"),
        QStringLiteral("برای صرفه‌جویی در اینترنت همراه"));
    wifi->setObjectName(kWifiOnlyKey);
    wifi->setChecked(state.wifiOnly);
    connect(wifi, &SwitchRow::clicked, this, [scope, wifi] {
        scope->read(radarMonitorControllerProvider.notifier()).setWifiOnly(wifi->isChecked());
    });
    column->addWidget(wifi);

    auto* run = new QPushButton(materialIcon(QStringLiteral("refresh"), scheme.onPrimary, 18),
                                QStringLiteral("همین حالا بخوان"));
    run->setObjectName(kRunNowKey);
    // With enabled and running both true this gives false, which blocks a second press during a
    // round. Missing consent does not disable the button, because runNow() asks for the terms
    // itself.
    run->setEnabled(state.enabled && !state.running);
    // runNow() is a coroutine and a slot cannot await it, so the task is handed to runDetached().
    connect(run, &QPushButton::clicked, this, [this] { runDetached(runNow()); });
    column->addWidget(run, 0, Qt::AlignLeading);
    return titledCard(QStringLiteral("این دستگاه"), body, QStringLiteral("monitor-device-card"));
}

// Runs one round on demand: it first obtains consent if the state asks for it, then awaits the
// controller's tick, then invalidates the overview so the server's figures are fetched again.
// Declining the terms ends it before any reading. An exception from either await ends it in the
// catch below, and in that case the overview is not invalidated.
QCoro::Task<> RadarMonitorPage::runNow()
{
    try {
        // Reads the member at the time of the press, not a copy from when the button was built, so
        // consent given since then is taken into account.
        if (m_state.consentRequired) {
            const bool accepted = co_await guarded(this, ensureRadarTerms(this, m_container));
            if (!accepted)
                co_return;
        }
        // The controller is looked up after the terms have been awaited, so no reference to it is
        // held while the user decides.
        RadarMonitorController& monitor =
            m_container.read(radarMonitorControllerProvider.notifier());
        co_await guarded(this, monitor.tick());
        m_container.invalidate(priceRadarMonitorProvider);
    } catch (...) {
    }
}

QWidget* RadarMonitorPage::sitesCard(const RadarMonitor& overview)
{
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    const QDateTime now = m_container.read(clockProvider)->now();
    // Null while the paused sites have no value. The sites are then listed without their pause
    // lines, and the listener brings a new render once the map arrives.
    const std::map<QString, QDateTime>* paused = m_paused.valueOrNull();
    const auto [body, column] = columnBox(12);
    // With no sites the loop below adds nothing, so this line keeps the card from being blank.
    if (overview.sites.empty())
        column->addWidget(radarText(QStringLiteral("هنوز سایتی برای خواندن فعال نشده است."),
                                    TextRole::bodyMedium, mutedColor()));
    for (const MonitorSite& site : overview.sites) {
        auto* entry = new QWidget;
        entry->setObjectName(QStringLiteral("monitor-site-") + site.slug);
        auto* stack = new QVBoxLayout(entry);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(2);
        auto* top = new QHBoxLayout;
        top->addWidget(radarText(site.name, TextRole::bodyLarge, scheme.onSurface, true), 1);
        top->addWidget(radarText(QString::number(site.watches) + QStringLiteral(" لینک"),
                                 TextRole::bodySmall, mutedColor()));
        stack->addLayout(top);
        // Read times are shown just for a site with links. With watches at 3 the line gives the
        // next and the last read; at 0 it says that no link of the site is monitored, and both
        // times are ignored.
        stack->addWidget(radarText(
            site.watches != 0
                ? QStringLiteral("خواندن بعدی: ") + untilLabel(site.nextReadAt, now) +
                      QStringLiteral(" · آخرین: ") + agoLabel(site.lastReadAt, now)
                : QStringLiteral("لینکی از این سایت پایش نمی‌شود"),
            TextRole::bodySmall, mutedColor()));
        // The first arg() fills %1 and the second %2, so the interval has to come before the cap:
        // 30 and 12 read as about every 30 minutes, at most 12 requests an hour.
        stack->addWidget(radarText(QStringLiteral("حدود هر %1 دقیقه · حداکثر %2 درخواست در ساعت")
                                       .arg(site.limits.autoIntervalMinutes)
                                       .arg(site.limits.hourlyCap),
                                   TextRole::bodySmall, mutedColor()));
        if (paused) {
            // The map is keyed by slug, the same text used in the entry's object name. A slug that
            // is not in the map gets no pause line.
            if (const auto until = paused->find(site.slug); until != paused->end()) {
                auto* row = new QHBoxLayout;
                row->setSpacing(6);
                row->addWidget(homeIcon(QStringLiteral("pause_circle"), accentColor(), 16), 0,
                               Qt::AlignTop);
                auto* line = radarText(
                    QStringLiteral(
                        "روی این دستگاه به‌خاطر مسدودی موقتاً متوقف شده؛ ") +
                        untilLabel(until->second, now) +
                        QStringLiteral(" ادامه می‌یابد"),
                    TextRole::bodySmall, accentColor());
                line->setObjectName(QStringLiteral("monitor-site-paused"));
                row->addWidget(line, 1);
                stack->addLayout(row);
            }
        }
        column->addWidget(entry);
    }
    return titledCard(QStringLiteral("سایت‌ها"), body,
                      QStringLiteral("monitor-sites-card"));
}

// Draws from the controller's state alone, in the order of m_state.recent, though render() adds
// the card just when there is an overview.
QWidget* RadarMonitorPage::recentCard()
{
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    const auto [body, column] = columnBox(4);
    if (m_state.recent.empty())
        column->addWidget(radarText(QStringLiteral("هنوز چیزی در این نشست خوانده نشده است."),
                                    TextRole::bodyMedium, mutedColor()));
    for (const RadarActivity& activity : m_state.recent) {
        // These defaults serve the reading kind. The deferred kind replaces the icon and keeps the
        // accent colour, while ok and failed replace both.
        QString icon = QStringLiteral("sync");
        QColor color = accentColor();
        switch (activity.kind) {
        case RadarActivityKind::reading:
            break;
        case RadarActivityKind::ok:
            icon = QStringLiteral("check_circle");
            color = successColor();
            break;
        case RadarActivityKind::failed:
            icon = QStringLiteral("error");
            color = scheme.error;
            break;
        case RadarActivityKind::deferred:
            icon = QStringLiteral("pause_circle");
            break;
        }
        // An ok entry gets a fixed title and its reason is not looked at. The other kinds show the
        // label of their reason; without one the title is empty and the icon and address describe
        // the row.
        const QString title =
            activity.kind == RadarActivityKind::ok
                ? QStringLiteral("قیمت خوانده شد")
                : (activity.reason ? radarFailureLabel(*activity.reason) : QString());
        QWidget* row =
            denseRow(icon, color, radarText(title, TextRole::bodyMedium, scheme.onSurface),
                     addressLine(activity.url));
        row->setObjectName(QStringLiteral("monitor-activity"));
        column->addWidget(row);
    }
    return titledCard(QStringLiteral("فعالیت اخیر این دستگاه"), body,
                      QStringLiteral("monitor-recent-card"));
}

QWidget* RadarMonitorPage::devicesCard(const RadarMonitor& overview)
{
    const QDateTime now = m_container.read(clockProvider)->now();
    // Empty until the id has loaded, and deviceName() takes empty as no match. This computer may
    // therefore first appear under the general windows name and change to its own system's name
    // when the id's listener triggers another render.
    const QString thisDeviceId = m_deviceId.valueOrNull() ? *m_deviceId.valueOrNull() : QString();
    const HostSystem host = m_container.read(hostSystemProvider);
    const auto [body, column] = columnBox(4);
    for (const MonitorDevice& device : overview.devices) {
        QWidget* row =
            denseRow(deviceIcon(device.platform), mutedColor(),
                     radarText(deviceName(device, thisDeviceId, host), TextRole::bodyMedium,
                               currentOrvaneTheme().scheme.onSurface),
                     radarText(QStringLiteral("آخرین فعالیت: ") + agoLabel(device.lastSeenAt, now) +
                                   QStringLiteral(" · ") + QString::number(device.readsTotal) +
                                   QStringLiteral(" خواندن"),
                               TextRole::bodySmall, mutedColor()));
        row->setObjectName(QStringLiteral("monitor-device"));
        column->addWidget(row);
    }
    return titledCard(QStringLiteral("دستگاه‌های پایش‌کننده"), body,
                      QStringLiteral("monitor-devices-card"));
}

// Needs no provider value, so it reads the same in each state of the page. It uses radarCard()
// directly because it has no heading.
QWidget* RadarMonitorPage::howCard()
{
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(homeIcon(QStringLiteral("info"), scheme.primary, 22), 0, Qt::AlignTop);
    row->addWidget(
        radarText(
            QStringLiteral(
                "قیمت‌ها از دستگاه‌های خود شما و فقط وقتی برنامه باز است خوانده "
                "می‌شود، با فاصله‌ی مناسب تا سایت‌ها آدرس اینترنت شما را مسدود "
                "نکنند. بهترین حالت: برنامه را روی کامپیوتر مغازه باز بگذارید."),
            TextRole::bodyMedium, scheme.onSurfaceVariant),
        1);
    auto* card = radarCard(body, QStringLiteral("monitor-how-card"));
    return card;
}

} // namespace orvane
