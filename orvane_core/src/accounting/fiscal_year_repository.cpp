/*
 * Sends the fiscal-year requests and reads their answers. The calls that answer with a single year
 * share sendForYear(), which sends, turns a failure into a FiscalYearException and parses the
 * year; the list call does the same with a list reader. The repository keeps nothing between calls
 * but the client.
 */
#include "accounting/fiscal_year_repository.h"

#include "accounting/fiscal_year_exception.h"
#include "api/answer_data.h"
#include "api/api_request.h"
#include "api/json_read.h"

namespace orvane {

namespace {

const QString kFiscalYearsPath = QStringLiteral("/api/fiscal-years");

// Id 7 gives "/api/fiscal-years/7"; close() adds its own segment to that.
QString yearPath(qint64 id)
{
    return kFiscalYearsPath + u'/' + QString::number(id);
}

// The result is a reference, so the caller keeps the response alive while reading from it.
const Json& yearData(const HttpResponse& response)
{
    return json_read::answerData(response.data, "fiscal years answer");
}

// Client and request are taken by value so that the coroutine owns them: the callers below are
// plain functions that return the task at once, and their temporaries are gone while it still
// waits.
QCoro::Task<FiscalYear> sendForYear(std::shared_ptr<HubApiClient> client, HttpRequest request)
{
    const HttpResponse response =
        co_await sendApi(std::move(client), std::move(request), &FiscalYearException::fromFailure);
    co_return FiscalYear::fromJson(yearData(response));
}

} // namespace

QString formatApiDate(QDate date)
{
    // Checked first because an invalid QDate gives 0 for year, month and day, which would come out
    // as "0000-00-00".
    if (!date.isValid())
        return {};
    const QLatin1Char zero('0');
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, zero)
        .arg(date.month(), 2, 10, zero)
        .arg(date.day(), 2, 10, zero);
}

QString formatApiDate(const QDateTime& moment)
{
    return formatApiDate(moment.date());
}

FiscalYearRepository::FiscalYearRepository(std::shared_ptr<HubApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<std::vector<FiscalYear>> FiscalYearRepository::fetchAll()
{
    const HttpResponse response = co_await sendApi(m_client, apiRequest("GET", kFiscalYearsPath),
                                                   &FiscalYearException::fromFailure);
    co_return json_read::answerList<FiscalYear>(response.data, "fiscal years answer");
}

QCoro::Task<FiscalYear> FiscalYearRepository::fetchCurrent()
{
    return sendForYear(m_client, apiRequest("GET", kFiscalYearsPath + QStringLiteral("/current")));
}

QCoro::Task<FiscalYear> FiscalYearRepository::update(qint64 id, QDate startDate, QDate endDate)
{
    // An invalid date still has its key in the body, with the empty text formatApiDate() gives for
    // it.
    Json body = Json::object();
    body["start_date"] = formatApiDate(startDate).toStdString();
    body["end_date"] = formatApiDate(endDate).toStdString();
    return sendForYear(m_client, apiRequest("PATCH", yearPath(id), {}, std::move(body)));
}

QCoro::Task<FiscalYear> FiscalYearRepository::close(qint64 id)
{
    return sendForYear(m_client, apiRequest("POST", yearPath(id) + QStringLiteral("/close")));
}

} // namespace orvane
