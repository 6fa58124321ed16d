#pragma once

// The parts the radar screens share: a suggestion with its apply, dismiss and undo, a watch's
// status chip and its market-gap pill.

#include "platform/providers/providers.h"
#include "price_radar/price_radar_models.h"
#include "theme/orvane_theme.h"
#include "widgets/soft_card.h"

#include <QCoro/QCoroTask>
#include <QLabel>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QPushButton;

namespace orvane {

// A filled dot and the status's label, both in the status's colour.
class WatchStatusChip : public QWidget
{
    Q_OBJECT

public:
    explicit WatchStatusChip(PriceWatchStatus status, QWidget* parent = nullptr);
    static QColor statusColor(PriceWatchStatus status);
};

// The server's gap in percent as a rounded pill: dearer, in line or cheaper than the market.
class MarketGapPill : public QLabel
{
    Q_OBJECT

public:
    explicit MarketGapPill(double gap, QWidget* parent = nullptr);
    QColor color() const { return m_color; }

private:
    QColor m_color;
};

// A pending suggestion. Busy from the start of an apply or dismiss; only a failure while the card
// is shown clears it, as a success reloads the list without the card.
class SuggestionCard : public SoftCard
{
    Q_OBJECT

public:
    static QString key(const QString& id) { return QStringLiteral("radar-suggestion-") + id; }
    static QString applyKey(const QString& id) { return QStringLiteral("radar-apply-") + id; }
    static QString dismissKey(const QString& id) { return QStringLiteral("radar-dismiss-") + id; }
    static inline const QString kConfirmOutlierKey = QStringLiteral("radar-confirm-outlier");
    static inline const QString kUndoText = QStringLiteral("بازگردانی");
    static inline const QString kUndoneText = QStringLiteral("قیمت قبلی برگردانده شد.");
    static inline const QString kOutlierTooltip = QStringLiteral("قیمت منبع غیرعادی است");

    SuggestionCard(ProviderContainer& container, RadarSuggestion suggestion,
                   std::function<void()> onChanged = {}, QWidget* parent = nullptr);

    bool busy() const { return m_busy; }

private:
    QCoro::Task<> apply();
    QCoro::Task<> dismiss();
    void setBusy(bool busy);

    ProviderContainer& m_container;
    RadarSuggestion m_suggestion;
    std::function<void()> m_onChanged;
    bool m_busy = false;
    QPushButton* m_apply = nullptr;
    QPushButton* m_dismiss = nullptr;
};

// A wrapping label of the radar screens.
QLabel* radarText(const QString& content, TextRole role, const QColor& color, bool bold = false);
// A typed decimal in any digits; nothing when it is not a finite number.
std::optional<double> readRadarDecimal(const QString& typed);

// Undoes a price change and says so in `host`'s snack bar; a refusal shows its message.
QCoro::Task<> undoRadarChange(ProviderContainer& container, QObject* host, QString changeId);

} // namespace orvane
