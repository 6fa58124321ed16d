#pragma once

// The fourth tab of a party's page: a period and the party's insights over it as a column of
// cards (sales, credit, how it pays, the monthly trend, what it buys, the relationship, and what
// the business buys from it). Cards without data are left out; every figure is in Persian digits.

#include "formatting/money_format.h"
#include "parties/models/party.h"
#include "parties/models/party_insights.h"
#include "platform/providers/providers.h"

#include <QWidget>

#include <vector>

class QPushButton;
class QVBoxLayout;

namespace orvane {

// The best month of a trend: the highest net, the earlier of equals; none for no points.
std::optional<size_t> partyTrendBestPoint(const std::vector<PartyTrendPoint>& points);
// "نمودار فروش ماهانه به این مشتری؛ جمع ۱۲ ماه …" with the best month when its net is 1 or more.
QString partyTrendDescription(const std::vector<PartyTrendPoint>& points,
                              const MoneyFormatter& money);

// The cards of one insights answer, in order, with the gap between them.
class PartyInsightSections : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kEmptyKey = QStringLiteral("party-insights-empty");
    static inline const QString kEmptyText = QStringLiteral(
        "هنوز فاکتوری با این طرف‌حساب ثبت نشده. بعد از اولین فاکتور، آمارش اینجا دیده "
        "می‌شود.");

    PartyInsightSections(ProviderContainer& container, const PartyInsights& insights,
                         const Party& party, const MoneyFormatter& money,
                         QWidget* parent = nullptr);
};

class PartyInsightsTab : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kFailedText = QStringLiteral("بارگذاری آمار انجام نشد.");
    static inline const QString kLoadingKey = QStringLiteral("party-insights-loading");

    // "party-insights-period-<wire value>".
    static QString periodKey(PartyInsightsPeriod period);

    PartyInsightsTab(ProviderContainer& container, Party party, QWidget* parent = nullptr);

    PartyInsightsPeriod period() const { return m_period; }
    void setPeriod(PartyInsightsPeriod period);

private:
    void follow();
    void render();

    ProviderContainer& m_container;
    Party m_party;
    PartyInsightsPeriod m_period = PartyInsightsPeriod::all;
    Subscription m_insights;
    std::vector<std::pair<PartyInsightsPeriod, QPushButton*>> m_chips;
    QVBoxLayout* m_slot = nullptr;
    QWidget* m_body = nullptr;
};

} // namespace orvane
