#pragma once

// The letterhead page of the demo supermarket: filled in with a logo, and bare without one.

#include "features/invoicing/invoice_letterhead_page.h"
#include "invoicing/invoice_profile_repository.h"
#include "invoicing/invoicing_providers.h"
#include "platform/ui/snack_bar_host.h"
#include "tools/screenshots/invoice_attachments_scene.h"
#include "tools/screenshots/stand_in_scene.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QScrollArea>

#include <functional>
#include <vector>

namespace orvane::screenshots {

class InvoiceLetterheadScene final : public StandInScene
{
public:
    explicit InvoiceLetterheadScene(bool withLogo)
        : StandInScene(standin::kMarketOwnerMobile, standin::kMarketOwnerPassword,
                       QStringLiteral("سوپرمارکت برادران رضایی"))
    {
        new SnackBarHost(this);
        InvoiceProfileRepository& letterhead = *container().read(invoiceProfileRepositoryProvider);
        // The supermarket starts with a logo of its own.
        if (!withLogo)
            settled(letterhead.deleteLogo());
        // Only the variant with a logo writes a profile; the bare one keeps whatever profile the
        // server has.
        if (withLogo) {
            InvoiceProfile profile;
            profile.displayName = QStringLiteral("سوپرمارکت برادران رضایی");
            profile.nationalId = QStringLiteral("10320894561");
            profile.economicCode = QStringLiteral("411345678912");
            profile.postalCode = QStringLiteral("1587654321");
            profile.phone = QStringLiteral("021-88776655");
            profile.address = QStringLiteral("تهران، خیابان ولیعصر، پلاک ۱۲");
            profile.footerNote = QStringLiteral(
                "کالای فروخته‌شده تا ۷ روز با فاکتور پس گرفته می‌شود.");
            profile.accentColor = InvoiceAccentColor::indigo;
            profile.paperSize = InvoicePaperSize::a5;
            // Each call is waited for before the next, so the profile is saved before the logo is
            // sent.
            settled(letterhead.updateProfile(profile));
            settled(letterhead.uploadLogo(logo(), QStringLiteral("logo.png")));
        }
        // The page asks this callback for a logo file. It answers at once with no file, so no file
        // dialog opens during the run.
        m_page = new InvoiceLetterheadPage(
            container(),
            [](QWidget*) -> QCoro::Task<std::optional<LogoPickedFile>> { co_return std::nullopt; });
        layout()->addWidget(m_page);
    }

    static InvoiceLetterheadScene& of(QWidget* scene)
    {
        return *static_cast<InvoiceLetterheadScene*>(scene);
    }

    // `options`: scrolled down to the paper size, colours and switches.
    void settle(bool options)
    {
        // Looked up again on each check, since the form may not exist yet when the wait begins.
        wait([this] {
            QWidget* form = m_page->findChild<QWidget*>(InvoiceLetterheadPage::kFormKey);
            return form && form->isVisible();
        });
        // Scrolls just far enough to show the save button with 16 pixels to spare above or below
        // it, which brings the options near it into view.
        if (options)
            if (auto* form = m_page->findChild<QScrollArea*>(InvoiceLetterheadPage::kFormKey))
                form->ensureWidgetVisible(
                    m_page->findChild<QWidget*>(InvoiceLetterheadPage::kSaveKey), 0, 16);
        wait([] { return false; }, 200);
    }

private:
    // Draws the logo in memory, so the scene needs no image file: a disc from 20 to 220 on both
    // axes with a rounded square from 80 to 160 on it, both centred on 120.
    static QByteArray logo()
    {
        QImage image(240, 240, QImage::Format_ARGB32);
        // A new QImage holds undefined pixels, so it is cleared first; what lies outside the disc
        // stays transparent.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(0x43, 0x38, 0xca));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRectF(20, 20, 200, 200));
        painter.setBrush(QColor(0xf5, 0x9e, 0x0b));
        painter.drawRoundedRect(QRectF(80, 80, 80, 80), 16, 16);
        // Painting has to end before the image is saved.
        painter.end();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // Written through the buffer straight into `bytes`, which is then returned.
        image.save(&buffer, "png");
        return bytes;
    }

    InvoiceLetterheadPage* m_page = nullptr;
};

// withLogo is the argument for the scene's constructor, and options the one for settle().
struct InvoiceLetterheadSceneEntry
{
    QString name;
    bool withLogo;
    bool options;
};

inline std::vector<InvoiceLetterheadSceneEntry> invoiceLetterheadScenes()
{
    return {{QStringLiteral("invoice-letterhead"), false, false},
            {QStringLiteral("invoice-letterhead-logo"), true, false},
            {QStringLiteral("invoice-letterhead-logo-options"), true, true}};
}

} // namespace orvane::screenshots
