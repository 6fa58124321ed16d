/*
 * Sets up one radar screen per variant in two stages. The constructor signs in, replaces the page
 * transport with an in-memory one, finds a product and builds the page; loaded() then types,
 * clicks or opens the sheet that the variant needs, and is to be called once the scene is up. The
 * variant is kept between the two because several of them start from the same page. Each entry of
 * radarPagesScenes() therefore needs only a name and a variant.
 */
#pragma once

// The radar's other screens in the demo supermarket: adding a watch with its link checked, its
// product search, one watch with its market history, the device's monitoring, and the terms and
// settings sheets.

#include "api/api_providers.h"
#include "api/api_request.h"
#include "features/price_radar/add_watch_page.h"
#include "features/price_radar/radar_monitor_page.h"
#include "features/price_radar/radar_sheets.h"
#include "features/price_radar/watch_detail_page.h"
#include "platform/ui/detached.h"
#include "platform/ui/snack_bar_host.h"
#include "price_radar/price_page_fetcher.h"
#include "price_radar/price_radar_providers.h"
#include "price_radar/price_radar_repository.h"
#include "tools/screenshots/invoice_attachments_scene.h"
#include "tools/screenshots/stand_in_scene.h"
#include "widgets/paged_list_view.h"

#include <memory>
#include <vector>

namespace orvane::screenshots {

// The one shop page the scenes read, answered from memory.
class RadarShopPage final : public PageTransport
{
public:
    // The address is ignored, so any link gets this same product page. Its price, 2350000, is also
    // the one watchWithHistory() sends as its reading.
    QCoro::Task<PageAnswer> get(QUrl) override
    {
        co_return PageAnswer{
            200,
            {},
            QByteArray(R"(<script type="application/ld+json">{"@type":"Product",)"
                       R"("name":"قهوه اسپرسو ۲۵۰ گرمی","offers":{"price":2350000,)"
                       R"("availability":"InStock"}}</script>)")};
    }
};

class RadarPagesScene final : public StandInScene
{
public:
    enum class Variant { addWatch, productSearch, watch, monitor, terms, settings };

    // The override goes to the base constructor so that it is in place before any page reads the
    // transport provider; checking a link then never goes out to the network.
    explicit RadarPagesScene(Variant variant)
        : StandInScene(standin::kMarketOwnerMobile, standin::kMarketOwnerPassword,
                       QString::fromUtf8(standin::kDemoMarket),
                       {priceRadarPageTransportProvider.overrideWith(
                           [](Ref&) -> std::shared_ptr<PageTransport> {
                               return std::make_shared<RadarShopPage>();
                           })}),
          m_variant(variant)
    {
        new SnackBarHost(this);
        // Runs for each variant, though only the add, terms and watch screens use the result. It
        // is empty when the shop has no products or the request fails.
        const std::optional<qint64> product = firstProduct();
        switch (variant) {
        case Variant::addWatch:
        // Both variants start from the same page with a product chosen. They part in loaded(),
        // where only addWatch accepts the terms before checking the link.
        case Variant::terms:
            m_page = new AddWatchPage(container(), product);
            break;
        case Variant::productSearch:
            // No product is given, which leaves the product card to be clicked in loaded() to open
            // the search.
            m_page = new AddWatchPage(container(), std::nullopt);
            break;
        case Variant::watch:
            // Without a product, or when the watch could not be created, the page gets an empty
            // id.
            m_page =
                new WatchDetailPage(container(), product ? watchWithHistory(*product) : QString());
            break;
        case Variant::monitor:
            m_page = new RadarMonitorPage(container());
            break;
        case Variant::settings:
            // A blank page to lie under the settings sheet, which loaded() opens.
            m_page = new QWidget;
            break;
        }
        layout()->addWidget(m_page);
    }

    static RadarPagesScene& of(QWidget* scene) { return *static_cast<RadarPagesScene*>(scene); }

    void loaded()
    {
        // A fixed pause for the page's first loads, before any field is typed into or clicked.
        wait([] { return false; }, 600);
        switch (m_variant) {
        case Variant::addWatch:
            // Consent has to be accepted before the check, or the terms would come up instead of
            // the preview. The inner call reads the required version and the outer one accepts
            // exactly that; if the read fails, the version of a default state is used.
            settled(container()
                        .read(priceRadarRepositoryProvider)
                        ->acceptConsent(
                            settled(container().read(priceRadarRepositoryProvider)->consent())
                                .value_or(RadarConsentState{})
                                .requiredVersion));
            type(AddWatchPage::kUrlKey, kShopPage);
            click(AddWatchPage::kCheckKey);
            wait([this] { return shown(AddWatchPage::kPreviewKey) != nullptr; });
            click(AddWatchPage::kModeKey + QStringLiteral("-1"));
            break;
        case Variant::terms:
            // The same steps as addWatch but with no consent given, so the check brings up the
            // terms sheet.
            type(AddWatchPage::kUrlKey, kShopPage);
            click(AddWatchPage::kCheckKey);
            coverWithSheet();
            break;
        case Variant::productSearch:
            // Clicks near the card's top left corner; without a position QTest would click its
            // centre.
            if (auto* card = shown(AddWatchPage::kProductKey))
                QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(20, 10));
            // Waits for at least one row, not just for the list, so the picture does not show an
            // empty search.
            wait([this] {
                const auto* list = findChild<PagedListView*>(ProductSearchSheet::kListKey);
                return list && list->isVisible() && list->model()->rowCount() > 0;
            });
            coverWithSheet();
            break;
        case Variant::settings: {
            // The builder captures this pointer by value, so it does not depend on a local
            // variable if it runs after this block has ended. The container itself belongs to the
            // scene.
            ProviderContainer* scope = &container();
            runDetached(showRadarSheet<RadarSettings>(
                this, [scope](ModalCloser<RadarSettings> closer) -> QWidget* {
                    return new RadarSettingsSheet(*scope, RadarSettings{}, std::move(closer));
                }));
            coverWithSheet();
            break;
        }
        // These two pages are complete after construction and need only the pauses.
        case Variant::watch:
        case Variant::monitor:
            break;
        }
        wait([] { return false; }, 300);
    }

private:
    // Used both as the typed link and as the source of the prepared watch, so the two scenes speak
    // of the same shop page.
    static inline const QString kShopPage = QStringLiteral("https://bazarnet.ir/p/1");

    std::optional<qint64> firstProduct()
    {
        const std::optional<HttpResponse> answer =
            settled(sendApi(container().read(generalApiClientProvider),
                            apiRequest("GET", QStringLiteral("/api/products"))));
        // The checks run from left to right, so the first element is read only when the list
        // exists and has one.
        if (!answer || !(*answer->data).contains("data") || (*answer->data)["data"].empty())
            return std::nullopt;
        return (*answer->data)["data"].at(0)["id"].get<qint64>();
    }

    // A watch whose readings moved a few times, the last one leaving a suggestion.
    QString watchWithHistory(qint64 product)
    {
        // Creates the watch through the repository, not the form, so the detail page opens on one
        // the server already holds.
        PriceRadarRepository& radar = *container().read(priceRadarRepositoryProvider);
        PriceWatchDraft draft;
        draft.productId = product;
        draft.sourceKind = QStringLiteral("url");
        draft.source = kShopPage;
        draft.ruleType = PriceRuleType::offsetPercent;
        draft.ruleValue = -250;
        draft.mode = PriceWatchMode::suggest;
        // Lies below the reading's price of 2350000, leaving 550000 between the two.
        draft.floorPrice = 1800000;
        // The reading is sent with the draft, so the watch has a price from the start and no page
        // needs to be fetched here.
        LinkPreview reading;
        reading.url = kShopPage;
        reading.siteName = QStringLiteral("بازارنت");
        reading.price = 2350000;
        reading.inStock = true;
        draft.reading = reading;
        const std::optional<PriceWatch> watch = settled(radar.createWatch(draft));
        // An empty id stands for failure; the caller passes it on to the page as it is.
        return watch ? watch->id : QString();
    }

    // Remembered from the constructor because loaded() chooses its steps by it.
    Variant m_variant;
    QWidget* m_page = nullptr;
};

struct RadarPagesSceneEntry
{
    QString name;
    RadarPagesScene::Variant variant;
};

inline std::vector<RadarPagesSceneEntry> radarPagesScenes()
{
    using Variant = RadarPagesScene::Variant;
    return {
        {QStringLiteral("price-radar-new"), Variant::addWatch},
        {QStringLiteral("price-radar-product-search"), Variant::productSearch},
        {QStringLiteral("price-radar-terms"), Variant::terms},
        {QStringLiteral("price-radar-watch"), Variant::watch},
        {QStringLiteral("price-radar-monitor"), Variant::monitor},
        {QStringLiteral("price-radar-settings"), Variant::settings},
    };
}

} // namespace orvane::screenshots
