#pragma once

// "/price-radar": how the business's prices stand against the market, the first run, the
// broken links, the server's suggestions, the watches and the last price changes.

#include "platform/providers/async_value.h"
#include "platform/providers/providers.h"
#include "price_radar/price_radar_models.h"
#include "widgets/kit/detail_page.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

class QLabel;
class QVBoxLayout;

namespace orvane {

class SuggestionList;

class PriceRadarPage : public DetailPage
{
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("رادار قیمت");
    static inline const QString kListKey = QStringLiteral("radar-list");
    static inline const QString kFirstRunKey = QStringLiteral("radar-first-run");
    static inline const QString kHealthKey = QStringLiteral("radar-health-card");
    static inline const QString kOpportunityKey = QStringLiteral("radar-opportunity");
    static inline const QString kBrokenKey = QStringLiteral("radar-broken-banner");
    static inline const QString kChangesKey = QStringLiteral("radar-changes");
    static inline const QString kWatchTableKey = QStringLiteral("radar-watch-table");
    // The watches, a row each (WatchRowDelegate); on kWatchTableKey's card when in columns.
    static inline const QString kWatchListKey = QStringLiteral("radar-watch-list");
    static inline const QString kMonitorKey = QStringLiteral("radar-monitor-button");
    static inline const QString kSettingsKey = QStringLiteral("radar-settings-button");
    static inline const QString kAddWatchKey = QStringLiteral("radar-add-watch");
    static inline const QString kFirstRunAddKey = QStringLiteral("radar-first-run-add");
    static inline const QString kRequestSiteKey = QStringLiteral("radar-request-site");
    static inline const QString kNotComparedText =
        QStringLiteral("هنوز قیمت بازاری برای مقایسه نرسیده است.");
    static inline const QString kLoadFailedText = QStringLiteral("بارگذاری رادار قیمت ممکن نشد.");
    static inline const QString kWatchesFailedText = QStringLiteral(
        "بارگذاری پایش‌ها ممکن نشد. صفحه را پایین بکشید تا دوباره تلاش شود.");
    static constexpr int kMaxWidth = 820;
    static constexpr int kShownChanges = 5;
    static constexpr int kShownOpportunities = 3;

    explicit PriceRadarPage(ProviderContainer& container, QWidget* parent = nullptr);

    // Reloads the summary and the three lists, as pulling the list down does.
    void refresh();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void addWatch();
    QCoro::Task<> openSettings();
    // The page's sections, each made from its own list.
    enum Section { kTop = 1, kSuggestions = 2, kWatches = 4, kChanges = 8 };
    void renderLater(int sections);
    // Makes again the sections marked since the last pass (all of them on a new column).
    void render() override;
    void buildList();
    QWidget* firstRunCard();
    QWidget* healthCard(const RadarSummary& summary);
    QWidget* brokenBanner(qint64 broken);
    void addSuggestions(QVBoxLayout* column);
    void addWatches(QVBoxLayout* column);
    void addChanges(QVBoxLayout* column);

    std::vector<Subscription> m_subscriptions;
    AsyncValue<RadarSummary> m_summary;
    AsyncValue<std::vector<RadarSuggestion>> m_suggestions;
    AsyncValue<std::vector<PriceWatch>> m_watches;
    AsyncValue<std::vector<RadarPriceChange>> m_changes;
    struct Sections
    {
        QWidget* top = nullptr;
        QWidget* suggestions = nullptr;
        QWidget* watches = nullptr;
        QWidget* changes = nullptr;
    };
    // Null while the summary's spinner or failure is shown.
    Sections m_sections;
    // Kept while the suggestions answer again, so a card stays busy until an answer drops it.
    QPointer<SuggestionList> m_suggestionList;
    QPointer<QLabel> m_suggestionsTitle;
    int m_dirty = 0;
    bool m_changesExpanded = false;
    bool m_tableRows = false;
};

} // namespace orvane
