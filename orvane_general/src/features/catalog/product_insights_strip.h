#pragma once

// The one-line summary of the product insights at the top of the product list: how many
// products, the capital in stock, how many need attention, and the way to the insights page.
// It takes no space unless the user may see reports and a stock snapshot has been read. The
// snapshot is watched only while the user may see it, so others never ask for it.

#include "catalog/product_insights_summary.h"
#include "platform/providers/providers.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace orvane {

class SoftCard;

class ProductInsightsStrip : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kKey = QStringLiteral("product-insights-strip");
    static inline const QString kCapitalKey = QStringLiteral("product-insights-strip-capital");
    static inline const QString kAttentionKey = QStringLiteral("product-insights-strip-attention");
    static inline const QString kProductsKey = QStringLiteral("product-insights-strip-products");

    // Follows the user's permission and the stock snapshot; `onOpen` runs on a tap.
    ProductInsightsStrip(ProviderContainer& container, std::function<void()> onOpen,
                         QWidget* parent = nullptr);

    bool permitted() const { return m_permitted; }
    const std::optional<ProductInsightsFigures>& figures() const { return m_figures; }

private:
    void setPermitted(bool permitted);
    // The latest figures; none while the first read runs or after it failed without earlier
    // figures (a failure keeps what was shown).
    void setFigures(std::optional<ProductInsightsFigures> figures);
    void render();

    ProviderContainer& m_container;
    std::function<void()> m_onOpen;
    Subscription m_preferences;
    Subscription m_snapshot;
    Subscription m_money;
    bool m_permitted = false;
    std::optional<ProductInsightsFigures> m_figures;
    SoftCard* m_card = nullptr;
};

} // namespace orvane
