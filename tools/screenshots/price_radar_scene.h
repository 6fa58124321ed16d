/*
 * Shows the radar page before and after it has something to report. For all variants but the first
 * run, the constructor creates the watches and applies one suggestion before it builds the page,
 * so the page's first load finds them. loaded() must follow: it waits for the list and, for the
 * changes variant, opens the changes and scrolls down to them. priceRadarScenes() maps each
 * picture name to its variant.
 */
#pragma once

// The price radar page of the demo supermarket: empty at first, then with watches on a few
// products whose first readings left suggestions, and the last changes opened.

#include "api/api_providers.h"
#include "api/api_request.h"
#include "features/price_radar/price_radar_page.h"
#include "platform/ui/snack_bar_host.h"
#include "price_radar/price_radar_providers.h"
#include "price_radar/price_radar_repository.h"
#include "tools/screenshots/invoice_attachments_scene.h"
#include "tools/screenshots/stand_in_scene.h"

#include <QAbstractButton>
#include <QScrollArea>
#include <QScrollBar>

#include <functional>
#include <vector>

namespace orvane::screenshots {

class PriceRadarScene final : public StandInScene
{
public:
    enum class Variant { firstRun, watched, changes };

    explicit PriceRadarScene(Variant variant)
        : StandInScene(standin::kMarketOwnerMobile, standin::kMarketOwnerPassword,
                       QString::fromUtf8(standin::kDemoMarket)),
          m_variant(variant)
    {
        new SnackBarHost(this);
        // Done before the page is built; created later, the watches would be missing from its
        // first load.
        if (variant != Variant::firstRun)
            watchSomeProducts();
        m_page = new PriceRadarPage(container());
        layout()->addWidget(m_page);
    }

    static PriceRadarScene& of(QWidget* scene) { return *static_cast<PriceRadarScene*>(scene); }

    void loaded()
    {
        // Waits until the list widget exists, since the changes key is clicked right after.
        wait([this] { return m_page->findChild<QWidget*>(PriceRadarPage::kListKey) != nullptr; });
        wait([] { return false; }, 300);
        if (m_variant == Variant::changes) {
            click(PriceRadarPage::kChangesKey);
            // The opened section needs time to be laid out, or the scroll bar's maximum below
            // would still be that of the shorter page.
            wait([] { return false; }, 200);
            // The opened list is at the page's end.
            for (auto* list : m_page->findChildren<QScrollArea*>(PriceRadarPage::kListKey))
                if (list->isVisible())
                    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        }
        wait([] { return false; }, 200);
    }

private:
    // Four products, each read a little off its price; the last one applied.
    void watchSomeProducts()
    {
        const std::optional<HttpResponse> answer =
            settled(sendApi(container().read(generalApiClientProvider),
                            apiRequest("GET", QStringLiteral("/api/products"))));
        // Without a product list no watches are created, and the page looks as it does on the
        // first run.
        if (!answer || !(*answer->data).contains("data"))
            return;
        PriceRadarRepository& radar = *container().read(priceRadarRepositoryProvider);
        // Refers into the answer rather than copying it, so the answer has to live as long as the
        // loop.
        const Json& products = (*answer->data)["data"];
        // Factors on the sale price: for 1000000 the readings are 1120000, 900000, 1050000 and
        // 800000, two above the shop's price and two below.
        const std::vector<double> offsets{1.12, 0.9, 1.05, 0.8};
        std::optional<QString> firstSuggestion;
        // Stops at the shorter of the two lists: a shop with two products gets only the factors
        // 1.12 and 0.9.
        for (std::size_t i = 0; i < offsets.size() && i < products.size(); ++i) {
            // A product without a sale price counts as 1000000, so its reading still has a value
            // to be worked out from.
            const qint64 price = products[i].value("sale_price", qint64(1000000));
            PriceWatchDraft draft;
            draft.productId = products[i]["id"].get<qint64>();
            draft.sourceKind = QStringLiteral("url");
            draft.source = QStringLiteral("https://kalashop.ir/p/%1").arg(i + 1);
            // The third watch follows an offset rule with its own value and the others match the
            // price, so both kinds of rule are on the page.
            draft.ruleType = i == 2 ? PriceRuleType::offsetPercent : PriceRuleType::equal;
            if (i == 2)
                draft.ruleValue = -250;
            draft.mode = PriceWatchMode::suggest;
            LinkPreview reading;
            reading.url = draft.source;
            reading.siteName = QStringLiteral("کالاشاپ");
            // The cast drops any fraction, as the price is a whole number.
            reading.price = qint64(price * offsets[i]);
            draft.reading = reading;
            // Each creation is settled before the next begins, so the watches are made in list
            // order. The result is not looked at: one that fails is just absent.
            settled(radar.createWatch(draft));
        }
        // Read only after all watches exist. back() is the last in the order the server lists
        // them; the test for empty must come first, as back() on an empty list is undefined.
        if (const auto suggestions = settled(radar.listSuggestions());
            suggestions && !suggestions->empty())
            settled(radar.applySuggestion(suggestions->back().id, false));
    }

    // Kept for loaded(), which opens the changes in one variant only.
    Variant m_variant;
    QWidget* m_page = nullptr;
};

struct PriceRadarSceneEntry
{
    QString name;
    PriceRadarScene::Variant variant;
};

inline std::vector<PriceRadarSceneEntry> priceRadarScenes()
{
    using Variant = PriceRadarScene::Variant;
    return {
        {QStringLiteral("price-radar-first-run"), Variant::firstRun},
        {QStringLiteral("price-radar"), Variant::watched},
        {QStringLiteral("price-radar-changes"), Variant::changes},
    };
}

} // namespace orvane::screenshots
