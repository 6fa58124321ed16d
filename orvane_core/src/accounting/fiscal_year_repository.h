#pragma once

#include "accounting/models/fiscal_year.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

namespace orvane {

class HubApiClient;

// How every calendar date travels to the general API, in queries and bodies alike: the Gregorian
// year padded to four digits, month and day to two, joined by "-" (2025-03-21, 0987-01-05).
// Empty for an invalid date.
QString formatApiDate(QDate date);
// The date of the value as it is held (a local value its local date, a UTC value its UTC date);
// the time is dropped and nothing is converted between zones.
QString formatApiDate(const QDateTime& moment);

// The business's fiscal years at "/api/fiscal-years". A failed request throws
// FiscalYearException; an answer of another shape throws MalformedAnswer.
class FiscalYearRepository
{
public:
    explicit FiscalYearRepository(std::shared_ptr<HubApiClient> client);

    // Every year, in the server's order.
    QCoro::Task<std::vector<FiscalYear>> fetchAll();
    QCoro::Task<FiscalYear> fetchCurrent();
    // Both dates are always sent.
    QCoro::Task<FiscalYear> update(qint64 id, QDate startDate, QDate endDate);
    QCoro::Task<FiscalYear> close(qint64 id);

private:
    std::shared_ptr<HubApiClient> m_client;
};

} // namespace orvane
