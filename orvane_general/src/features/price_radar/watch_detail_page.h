#pragma once

// "/price-radar/:id": one watch in full — the market against the business's price, an open
// suggestion, the market's history, the rule, the switches, the limits, a reading now and the
// delete. Every change goes to the server and the page shows the copy it reloads.

#include "formatting/money_format.h"
#include "platform/providers/async_value.h"
#include "platform/providers/providers.h"
#include "platform/ui/modal.h"
#include "price_radar/price_radar_models.h"
#include "widgets/kit/detail_page.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

class QLineEdit;
class QVBoxLayout;

namespace orvane {

class WatchDetailPage : public DetailPage
{
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("جزئیات پایش");
    static inline const QString kLoadFailedText = QStringLiteral("بارگذاری پایش ممکن نشد.");
    static inline const QString kReadNowKey = QStringLiteral("watch-read-now");
    static inline const QString kSuggestKey = QStringLiteral("watch-suggest-switch");
    static inline const QString kActiveKey = QStringLiteral("watch-active-switch");
    static inline const QString kLimitsKey = QStringLiteral("watch-limits");
    static inline const QString kLimitsTextKey = QStringLiteral("watch-limits-text");
    static inline const QString kDeleteKey = QStringLiteral("watch-delete");
    static inline const QString kDeleteConfirmKey = QStringLiteral("watch-delete-confirm");
    static inline const QString kChartKey = QStringLiteral("watch-history-chart");
    static inline const QString kOutOfStockText = QStringLiteral("این کالا در منبع ناموجود است.");

    WatchDetailPage(ProviderContainer& container, QString id, QWidget* parent = nullptr);

    // The limits as one line: the parts set, or the radar's defaults.
    static QString limitsText(const PriceWatch& watch, const MoneyFormatter& formatter);

private:
    void render() override;
    void buildBody(const PriceWatch& watch);
    QWidget* marketCard(const PriceWatch& watch);
    QWidget* historyCard(const PriceWatch& watch);
    QWidget* ruleCard(const PriceWatch& watch);
    void refresh();
    QCoro::Task<> update(Json changes);
    QCoro::Task<> editLimits();
    QCoro::Task<> remove();
    QCoro::Task<> readNow();

    QString m_id;
    Subscription m_subscription;
    AsyncValue<PriceWatch> m_watch;
};

// Edits a watch's floor, ceiling and margin; closes with the three keys of the update.
class WatchLimitsSheet : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kFloorKey = QStringLiteral("limits-floor");
    static inline const QString kCeilingKey = QStringLiteral("limits-ceiling");
    static inline const QString kMarginKey = QStringLiteral("limits-margin");
    static inline const QString kSaveKey = QStringLiteral("limits-save");

    WatchLimitsSheet(ProviderContainer& container, PriceWatch watch, ModalCloser<Json> closer,
                     QWidget* parent = nullptr);

private:
    // Fills an empty money field with the watch's limit in the display unit.
    void fillEmpty();

    ProviderContainer& m_container;
    PriceWatch m_watch;
    ModalCloser<Json> m_closer;
    QLineEdit* m_floor = nullptr;
    QLineEdit* m_ceiling = nullptr;
    QLineEdit* m_margin = nullptr;
};

} // namespace orvane
