/*
 * Shows where each edition of the app can be had, whether the running one is current, and a way to
 * sign in on another device. Changes in the downloads or the package info lead to render(), which
 * picks the list, the spinner or the error face. For the list, renderList() throws the old cards
 * away and builds all of them again from the providers' present values. nativeRowContent() first
 * settles a platform's texts and button as plain data, and rowCard() then turns such data into
 * widgets. Presses start detached tasks that open a link, a dialog or the sign-in code.
 */
#include "features/version/app_versions_page.h"

#include "build_info/build_info.h"
#include "build_info/build_info_providers.h"
#include "features/version/apply_update.h"
#include "features/version/download_qr_card.h"
#include "formatting/isolated_code.h"
#include "formatting/jalali_format.h"
#include "handoff/handoff_providers.h"
#include "platform/async/guarded.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "platform/ui/modal.h"
#include "version/app_version.h"
#include "version/version_providers.h"
#include "widgets/empty_state_view.h"
#include "widgets/feature_entries.h"
#include "widgets/home_card_parts.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/kit/form_controls.h"
#include "widgets/layout_clearing.h"
#include "widgets/material_icons.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/progress_spinner.h"
#include "widgets/responsive_layout.h"
#include "widgets/router_entry.h"
#include "widgets/soft_card.h"
#include "widgets/theme_application.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvane {
namespace {

constexpr int kMaxWidth = 720;
const QString kThisDevice = QStringLiteral("دستگاه شما");

QString memberName(AppPlatform platform)
{
    // Anything but android comes out as "windows", ios included, so this suits only the two
    // platforms that renderList() makes a NativeRow for. The result becomes part of object names
    // such as "app-versions-windows-size".
    return platform == AppPlatform::android ? QStringLiteral("android") : QStringLiteral("windows");
}

// The value's leading number or version reads left to right inside the Persian line; a unit
// after it stays in the line's order.
QString isolated(const QString& text)
{
    // Cuts at the first space and leaves that space with the rest: "50.0 مگابایت" isolates "50.0"
    // and appends " مگابایت". Text without a space is isolated whole.
    const qsizetype space = text.indexOf(u' ');
    const QString lead = space < 0 ? text : text.left(space);
    const QString rest = space < 0 ? QString() : text.mid(space);
    return isolatedCode(lead) + rest;
}

QLabel* chipLabel(const RowChip& chip, QWidget* parent)
{
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    // The primary pair is the fallback for a tone that neither branch below names.
    QColor fill = scheme.primaryContainer, ink = scheme.onPrimaryContainer;
    if (chip.tone == ChipTone::secondary) {
        fill = scheme.secondaryContainer;
        ink = scheme.onSecondaryContainer;
    } else if (chip.tone == ChipTone::error) {
        fill = scheme.errorContainer;
        ink = scheme.onErrorContainer;
    }
    // The tick depends on the text being equal to kThisDevice, so a chip for the current device
    // has to be made from that constant to get it.
    const QString text = chip.text == kThisDevice ? QStringLiteral("✓ ") + chip.text : chip.text;
    auto* label = homeText(text, TextRole::labelSmall, ink, true, parent);
    label->setContentsMargins(8, 2, 8, 2);
    label->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 9px;")
                             .arg(ink.name(), fill.name()));
    return label;
}

// An outlined button with its icon under the lines of a card that rowCard() made.
QPushButton* addCardAction(QWidget* card, const QString& icon, const QString& text,
                           const QString& key)
{
    QPushButton* button = keyedButton(text, key, QStringLiteral("outlined"), card);
    button->setIcon(materialIcon(icon, currentOrvaneTheme().scheme.primary, 18));
    // The column is found by the object name that rowCard() gives it; findChild() searches nested
    // children, so it reaches the column inside the card's body. The two names must stay equal, or
    // the lookup returns null and is dereferenced here.
    card->findChild<QVBoxLayout*>(QStringLiteral("row-column"))
        ->addWidget(button, 0, Qt::AlignLeading);
    return button;
}

} // namespace

std::optional<bool> NativeRow::upToDate() const
{
    // An empty result means "cannot tell", which is different from "out of date". It covers
    // another device's row, a platform with no download, and a version or build number absent on
    // either side, since the comparison needs all four values.
    if (!isThisDevice() || !download || !download->version || !download->buildNumber ||
        !installedVersion || !installedBuild)
        return std::nullopt;
    // The answer is the negation of "older", so an installation level with the release counts as
    // up to date.
    return !isOlderThanRelease(*installedBuild, *installedVersion, *download->buildNumber,
                               *download->version);
}

bool NativeRow::isThisDevice() const
{
    // For Windows the platform value alone is not enough, the host system must be Windows as well.
    // Android is matched on the platform only.
    return platform == running && (platform != AppPlatform::windows || host == HostSystem::windows);
}

RowCardContent nativeRowContent(const NativeRow& row)
{
    const QString key = QStringLiteral("app-versions-") + memberName(row.platform);
    RowCardContent content{key, row.icon, row.title, {}, {}, std::nullopt, std::nullopt};
    if (row.isThisDevice())
        content.chips.push_back({kThisDevice, ChipTone::primary});
    const std::optional<bool> upToDate = row.upToDate();
    // Comparing the optional with true and false keeps the three cases apart: an empty one matches
    // neither and adds no chip. A bare if (upToDate) would ask whether there is an answer, not
    // what it is.
    if (upToDate == true)
        content.chips.push_back({QStringLiteral("به‌روز است"), ChipTone::secondary});
    else if (upToDate == false)
        content.chips.push_back(
            {QStringLiteral("به‌روزرسانی دارد"), ChipTone::error});
    // Returning here leaves the card without an install guide and a button, and keeps the
    // dereference below from meeting an empty optional.
    if (!row.download) {
        content.lines.push_back(
            {QStringLiteral("هنوز نسخه‌ای منتشر نشده است."), {}, {}});
        return content;
    }
    const PlatformDownload& download = *row.download;
    // Each detail is optional by itself, so a download with no known version, date or size still
    // gets its button. This label ends without a space, unlike the next two; rowCard() evens that
    // out.
    if (download.version)
        content.lines.push_back({QStringLiteral("آخرین نسخه:"), *download.version, {}});
    if (download.releasedAt)
        content.lines.push_back(
            {QStringLiteral("تاریخ انتشار: "), formatJalaliDate(*download.releasedAt), {}});
    // Divides by 1024 * 1024 and keeps one decimal: 52428800 bytes read "50.0". The conversion to
    // double comes first, as an integer division would lose the fraction.
    if (download.sizeBytes)
        content.lines.push_back({QStringLiteral("حجم فایل: "),
                                 QString::number(double(*download.sizeBytes) / 1048576.0, 'f', 1) +
                                     QStringLiteral(" مگابایت"),
                                 key + QStringLiteral("-size")});
    content.installGuide = row.platform;
    // Starts out emphasised; only the up-to-date case below turns that off.
    RowButton button{key + QStringLiteral("-download"), QString(), QStringLiteral("download"), true,
                     download.downloadUrl};
    // Three outcomes: up to date gives an outlined "download again", out of date a filled
    // "update", and an unknown state a filled plain "download". The unknown state includes the
    // rows of other devices.
    if (upToDate == true) {
        button.text = QStringLiteral("دانلود دوباره");
        button.emphasised = false;
    } else {
        button.text = upToDate == false ? QStringLiteral("به‌روزرسانی")
                                        : QStringLiteral("دانلود");
    }
    content.button = button;
    return content;
}

AppVersionsPage::AppVersionsPage(ProviderContainer& container, QWidget* parent)
    : DetailPage(container, kTitle, parent)
{
    m_progress = keepFace(spinnerFace());
    ProviderContainer* scope = &container;
    // The retry only invalidates the provider; the page itself changes through the listener
    // registered below. The callback needs just the container, so it captures that and not the
    // page.
    m_error = keepFace(new EmptyStateView(
        QStringLiteral("cloud_off"),
        QStringLiteral("اطلاعات نسخه‌ها در دسترس نیست."),
        QStringLiteral("تلاش دوباره"), [scope] { scope->invalidate(appDownloadsProvider); }));

    // m_rows and m_list must both be set before the first render() at the end, which fills the one
    // and shows the other.
    QScrollArea* scroll = keepFace(columnFace({}, kMaxWidth, QMargins(16, 16, 16, 24), 12));
    m_rows = faceColumn(scroll);
    m_list = scroll;

    // The callbacks ignore the values handed to them, because render() reads the providers itself.
    // They capture this, so the subscriptions are held in a member of the page.
    m_subscriptions.push_back(m_container.listen(
        appDownloadsProvider, [this](const auto&, const AsyncValue<AppDownloads>&) { render(); }));
    m_subscriptions.push_back(m_container.listen(
        packageInfoProvider,
        [this](const auto&, const AsyncValue<std::optional<PackageInfo>>&) { render(); }));
    // Shows the present state at once, without waiting for either provider to change.
    render();
}

void AppVersionsPage::render()
{
    const AsyncValue<AppDownloads> downloads = m_container.read(appDownloadsProvider);
    // A value left over from before a reload does not count while loading is under way, so a retry
    // shows the spinner and not the old list. The error face remains for the case of no value and
    // no loading.
    if (const AppDownloads* value = downloads.valueOrNull(); value && !downloads.isLoading()) {
        renderList(*value);
        showKept(m_list);
    } else if (downloads.isLoading()) {
        showKept(m_progress);
    } else {
        showKept(m_error);
    }
}

void AppVersionsPage::renderList(const AppDownloads& downloads)
{
    // This runs again when the package info arrives after the downloads, so the old contents,
    // closing stretch included, must go first or the cards would appear twice.
    clearLayout(m_rows);
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* content = m_rows->parentWidget();
    auto* intro = homeText(
        QStringLiteral(
            "اوروان را هر جا که راحت‌ترید استفاده کنید؛ حساب و "
            "اطلاعاتتان در همه‌ی نسخه‌ها یکی است."),
        TextRole::bodyLarge, theme.scheme.onSurface, false, content);
    intro->setWordWrap(true);
    m_rows->addWidget(intro);
    if (downloads.isFallback) {
        auto* note = homeText(
            QStringLiteral(
                "شماره‌ی آخرین نسخه‌ها الان در دسترس نیست؛ "
                "دکمه‌های دانلود همچنان کار می‌کنند."),
            TextRole::bodySmall, mutedColor(), false, content);
        note->setObjectName(kFallbackNoteKey);
        note->setWordWrap(true);
        m_rows->addWidget(note);
    }
    // Without an address to encode the QR card is left out altogether.
    if (downloads.getUrl)
        m_rows->addWidget(new DownloadQrCard(m_container, *downloads.getUrl, content));

    const AppPlatform running = m_container.read(currentAppPlatformProvider);
    const HostSystem host = m_container.read(hostSystemProvider);
    std::optional<QString> installedVersion;
    std::optional<qint64> installedBuild;
    const AsyncValue<std::optional<PackageInfo>> package = m_container.read(packageInfoProvider);
    // Three things can be lacking: the provider may have no value, the value may itself be an
    // empty optional, or a reload may be running. In each case the installed fields stay empty and
    // upToDate() gives no answer.
    if (const auto* info = package.valueOrNull(); info && *info && !package.isLoading()) {
        installedVersion = (*info)->version;
        bool ok = false;
        // The build number arrives as text. "120" gives 120, while "" or "12a" clears ok and
        // leaves installedBuild empty; storing the 0 of a failed parse would compare as a real,
        // very old build.
        const qint64 build = (*info)->buildNumber.toLongLong(&ok);
        if (ok)
            installedBuild = build;
    }
    // Fields are filled by position, so the order must follow NativeRow's declaration. Both rows
    // receive the same installed version and build, which describe the running app; isThisDevice()
    // keeps them from being compared on the other platform's row.
    const NativeRow windows{AppPlatform::windows,
                            QStringLiteral("ویندوز"),
                            QStringLiteral("desktop_windows"),
                            downloads.windows,
                            running,
                            installedVersion,
                            installedBuild,
                            host};
    const NativeRow android{AppPlatform::android,
                            QStringLiteral("اندروید"),
                            QStringLiteral("android"),
                            downloads.android,
                            running,
                            installedVersion,
                            installedBuild,
                            host};
    for (const NativeRow& row : {windows, android})
        m_rows->addWidget(rowCard(nativeRowContent(row)));

    // Copied out of downloads because the iOS button's callback keeps it beyond this call. When it
    // is empty, the web card has no button and the iOS guide offers no link.
    const std::optional<QString> webUrl = downloads.webUrl;
    RowCardContent web{
        kWebKey,     QStringLiteral("language"), QStringLiteral("وب"), {}, {}, std::nullopt,
        std::nullopt};
    web.lines.push_back(
        {QStringLiteral(
             "بدون دانلود؛ با هر به‌روزرسانی، آخرین نسخه بارگذاری "
             "می‌شود. می‌توانید آن را روی دستگاه خود هم نصب کنید."),
         {},
         {}});
    if (webUrl)
        web.button = RowButton{kWebOpenKey, QStringLiteral("باز کردن"),
                               QStringLiteral("open_in_new"), false, webUrl};
    m_rows->addWidget(rowCard(web));

    RowCardContent ios{kIosKey,
                       QStringLiteral("phone_iphone"),
                       QStringLiteral("آیفون و آیپد"),
                       {},
                       {},
                       std::nullopt,
                       std::nullopt};
    // iOS has no download or build to compare, so this card is put together by hand and its chip
    // rests on the platform alone.
    if (running == AppPlatform::ios)
        ios.chips.push_back({kThisDevice, ChipTone::primary});
    ios.lines.push_back(
        {QStringLiteral(
             "از مرورگر Safari به صفحه‌ی اصلی اضافه می‌شود."),
         {},
         {}});
    // A RowButton can only open a link, so a card whose button does something else is built first
    // and gets its action through addCardAction().
    QWidget* iosCard = rowCard(ios);
    connect(addCardAction(iosCard, QStringLiteral("help_outline"), QStringLiteral("راهنمای نصب"),
                          kIosGuideButtonKey),
            &QPushButton::clicked, this, [this, webUrl] { runDetached(openIosGuide(webUrl)); });
    m_rows->addWidget(iosCard);

    RowCardContent qr{kQrLoginKey,
                      QStringLiteral("qr_code_2"),
                      QStringLiteral("ورود دستگاه جدید"),
                      {},
                      {},
                      std::nullopt,
                      std::nullopt};
    qr.lines.push_back({QStringLiteral("اپ را روی دستگاه دیگر نصب کردید؟ کد را اینجا نشان بدهید "
                                       "تا بدون تایپ شماره و کد تأیید وارد شود."),
                        {},
                        {}});
    QWidget* qrCard = rowCard(qr);
    ProviderContainer* scope = &m_container;
    // The opener is read from the container on the press and not while the card is built, so it is
    // the one in force at that moment.
    connect(addCardAction(qrCard, QStringLiteral("qr_code_scanner"),
                          QStringLiteral("نمایش کد ورود"), kQrLoginButtonKey),
            &QPushButton::clicked, this, [this, scope] {
                runDetached(scope->read(qrLoginApproveOpenerProvider)(this, *scope));
            });
    m_rows->addWidget(qrCard);
    // Takes up the spare height, so that a short list stays at the top and its cards are not
    // spread out.
    m_rows->addStretch(1);
}

// Neither the body nor the finished card has a parent at first: SoftCard receives the body, and
// the card returned belongs to nobody until the caller adds it to a layout.
QWidget* AppVersionsPage::rowCard(const RowCardContent& content)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* body = new QWidget;
    QVBoxLayout* column = bareColumn(body, 8);
    column->setObjectName(QStringLiteral("row-column"));
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(homeIcon(content.icon, theme.scheme.primary, 22, body));
    header->addWidget(
        homeText(content.title, TextRole::titleMedium, theme.scheme.onSurface, true, body));
    for (const RowChip& chip : content.chips)
        header->addWidget(chipLabel(chip, body));
    header->addStretch(1);
    column->addLayout(header);
    for (const VersionLine& line : content.lines) {
        // A line with no value is a sentence and is shown as it stands. Otherwise exactly one
        // space separates the two parts: it is added after a label ending in a colon, and not
        // after one that already ends in a space. Only the value passes through isolated().
        const QString text =
            line.value.isEmpty()
                ? line.label
                : line.label + (line.label.endsWith(u' ') ? QString() : QStringLiteral(" ")) +
                      isolated(line.value);
        auto* label =
            homeText(text, TextRole::bodyMedium, theme.scheme.onSurfaceVariant, false, body);
        label->setWordWrap(true);
        if (!line.key.isEmpty())
            label->setObjectName(line.key);
        column->addWidget(label);
    }
    if (content.installGuide)
        column->addWidget(new InstallGuide(*content.installGuide, body));
    if (content.button) {
        const RowButton& shown = *content.button;
        // The icon is painted in a fixed colour, so it has to be chosen to suit the button's look:
        // onPrimary on the filled one, primary on the outlined one set below.
        auto* button = new QPushButton(
            materialIcon(shown.icon,
                         shown.emphasised ? theme.scheme.onPrimary : theme.scheme.primary, 18),
            shown.text, body);
        button->setObjectName(shown.key);
        if (!shown.emphasised)
            button->setProperty("orvaneVariant", QStringLiteral("outlined"));
        ProviderContainer* scope = &m_container;
        // The link is copied for the callback, since content is often a temporary that is gone
        // once the card has been added.
        const std::optional<QString> link = shown.link;
        connect(button, &QPushButton::clicked, this,
                [this, scope, link] { runDetached(openLinkWithFeedback(this, *scope, link)); });
        column->addWidget(button, 0, Qt::AlignLeading);
    }
    auto* card = new SoftCard(body);
    card->setObjectName(content.key);
    card->setPadding(QMargins(16, 14, 16, 14));
    return card;
}

// The address is taken by value so that it lives in the coroutine's frame; a reference could
// dangle once the dialog is awaited and the caller has returned.
QCoro::Task<> AppVersionsPage::openIosGuide(std::optional<QString> webUrl)
{
    try {
        // The builder holds its own copy of webUrl. It is moved into showDialog(), while the
        // original is still needed after the wait.
        ModalBuilder<bool> build = [webUrl](ModalCloser<bool> closer) -> QWidget* {
            const OrvaneTheme& theme = currentOrvaneTheme();
            auto* content = new QWidget;
            content->setObjectName(kIosGuideKey);
            auto* column = new QVBoxLayout(content);
            column->setContentsMargins(24, 24, 24, 16);
            column->setSpacing(12);
            column->addWidget(homeText(QStringLiteral("نصب روی آیفون و آیپد"), TextRole::titleLarge,
                                       theme.scheme.onSurface, true, content));
            auto* text = new QLabel(content);
            // Rich text is needed for the line height and the <br> joins. The empty string in the
            // list puts two <br> in a row, which shows as a blank line before the closing
            // sentence.
            text->setTextFormat(Qt::RichText);
            text->setWordWrap(true);
            text->setText(
                QStringLiteral("<div style='line-height: 180%;'>") +
                QStringList{
                    QStringLiteral("۱. آدرس برنامه را در مرورگر Safari باز کنید."),
                    QStringLiteral(
                        "۲. دکمه‌ی اشتراک‌گذاری (Share) را بزنید."),
                    QStringLiteral(
                        "۳. گزینه‌ی «Add to Home Screen» را انتخاب کنید."),
                    QString(),
                    QStringLiteral(
                        "بعد از آن اوروان مثل یک برنامه روی صفحه‌ی "
                        "اصلی‌تان است.")}
                    .join(QStringLiteral("<br>")) +
                QStringLiteral("</div>"));
            column->addWidget(text);
            auto* actions = new QHBoxLayout;
            actions->addStretch(1);
            auto* close = new QPushButton(QStringLiteral("بستن"), content);
            close->setProperty("orvaneVariant", QStringLiteral("text"));
            QObject::connect(close, &QPushButton::clicked, content,
                             [closer] { closer.close(false); });
            actions->addWidget(close);
            // This button is the only one that answers true, and it exists only with an address,
            // so a true answer implies that webUrl is set.
            if (webUrl) {
                auto* open = new QPushButton(QStringLiteral("باز کردن در مرورگر"), content);
                open->setObjectName(kIosOpenWebKey);
                QObject::connect(open, &QPushButton::clicked, content,
                                 [closer] { closer.close(true); });
                actions->addWidget(open);
            }
            column->addLayout(actions);
            return content;
        };
        // The result may be empty as well as false, hence the comparison with true below instead
        // of a test for presence.
        const std::optional<bool> open =
            co_await guarded(this, showDialog<bool>(this, std::move(build)));
        if (open == true)
            co_await guarded(this, openLinkWithFeedback(this, m_container, webUrl));
    } catch (...) {
        // Closing the dialog any other way opens nothing.
    }
}

} // namespace orvane
