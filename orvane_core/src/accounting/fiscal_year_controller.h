#pragma once

#include "accounting/fiscal_year_exception.h"
#include "accounting/models/fiscal_year.h"
#include "api/state_shape.h"
#include "auth/business_value_controller.h"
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

using FiscalYearShape =
    StateShape<FiscalYearLoading, FiscalYearLoaded, FiscalYearError, FiscalYearException>;

// The fiscal-year screen's data: the current year and the closed ones. It belongs to the active
// business: a switch starts over with a load for the new business, and only the latest load
// sets the state, so a slow answer for an earlier load (or the previous business) is dropped.
// Without an active business it stays loading and sends nothing.
//
// reload(): loading, then the current year and then the full list (one after the other). A
// failed request gives its message as the error; an answer that does not read gives the
// generic text, so the screen never waits for good. Never throws.
class FiscalYearController : public BusinessValueController<FiscalYearShape>
{
public:
    FiscalYearState build(Ref& ref) override { return loadForActiveBusiness(ref); }

    // Each writes, then awaits a reload; a FiscalYearException of the write reaches the caller
    // with the state untouched and no reload.
    QCoro::Task<> close(qint64 id);
    QCoro::Task<> updateBoundaries(qint64 id, QDate startDate, QDate endDate);

protected:
    QCoro::Task<FiscalYearLoaded> fetch() override;
};

} // namespace orvane
