#pragma once

#include "accounting/models/fiscal_year.h"
#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QString>

#include <variant>
#include <vector>

namespace orvane {

struct FiscalYearLoading
{
    friend bool operator==(const FiscalYearLoading&, const FiscalYearLoading&) = default;
};

struct FiscalYearLoaded
{
    FiscalYear current;
    std::vector<FiscalYear> closedYears; // the server's order

    friend bool operator==(const FiscalYearLoaded&, const FiscalYearLoaded&) = default;
};

struct FiscalYearError
{
    QString message;

    friend bool operator==(const FiscalYearError&, const FiscalYearError&) = default;
};

using FiscalYearState = std::variant<FiscalYearLoading, FiscalYearLoaded, FiscalYearError>;

// The fiscal-year screen's data: the current year and the closed ones. It belongs to the active
// business: a switch starts over with a load for the new business, and only the latest load
// sets the state, so a slow answer for an earlier load (or the previous business) is dropped.
// Without an active business it stays loading and sends nothing.
class FiscalYearController : public Notifier<FiscalYearState>
{
public:
    FiscalYearState build(Ref& ref) override;

    // Loading, then the current year and then the full list (one after the other). A failed
    // request gives its message as the error; an answer that does not read gives the generic
    // text, so the screen never waits for good. Never throws.
    QCoro::Task<> reload();
    // Each writes, then awaits a reload; a FiscalYearException of the write reaches the caller
    // with the state untouched and no reload.
    QCoro::Task<> close(qint64 id);
    QCoro::Task<> updateBoundaries(qint64 id, QDate startDate, QDate endDate);

private:
    bool m_hasBusiness = false;
    quint64 m_ticket = 0; // raised by every load and every change of business
};

} // namespace orvane
