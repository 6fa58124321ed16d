#pragma once

// Reading one outside product page (or one shop API answer) for the radar, through a transport
// of its own that is kept apart from the system's API clients.

#include "price_radar/price_page_parser.h"
#include "price_radar/price_radar_models.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace orvane {

// Why a page gave no price; `code` is what the reading reports as its status.
class PriceFetchFailure : public std::exception
{
public:
    static inline const QString kUnsupportedSite = QStringLiteral("unsupported_site");
    static inline const QString kInvalidUrl = QStringLiteral("invalid_url");
    static inline const QString kHttpError = QStringLiteral("http_error");
    static inline const QString kBlocked = QStringLiteral("blocked");
    static inline const QString kNetworkError = QStringLiteral("network_error");
    static inline const QString kNotFound = QStringLiteral("not_found");

    explicit PriceFetchFailure(QString code, std::optional<QString> detail = std::nullopt);

    const QString& code() const { return m_code; }
    const std::optional<QString>& detail() const { return m_detail; }
    // "PriceFetchFailure(code)" or "PriceFetchFailure(code: detail)".
    QString toString() const;
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    QString m_code;
    std::optional<QString> m_detail;
    std::string m_what;
};

// One answer of an outside server: every status counts as an answer.
struct PageAnswer
{
    int status = 0;
    // Every `Location` value the answer carried, as sent.
    QStringList locations;
    QByteArray body;
};

// One plain GET, redirects not followed. Throws PriceFetchFailure: "network_error" when no
// answer came, "unsupported_site" when the host leads to an address the radar may not reach.
class PageTransport
{
public:
    virtual ~PageTransport() = default;
    virtual QCoro::Task<PageAnswer> get(QUrl url) = 0;
};

class PricePageFetcher
{
public:
    static constexpr int kMaxRedirects = 3;
    static constexpr qsizetype kMaxPageCharacters = 2'000'000;

    explicit PricePageFetcher(std::shared_ptr<PageTransport> transport);

    // A reading whose price reads in rials (PageReading::rials with the site's unit), or
    // PriceFetchFailure. `url` is the address as the server gave it.
    QCoro::Task<PageReading> fetch(QString url, RadarSite site) const;

    const std::shared_ptr<PageTransport>& transport() const { return m_transport; }

private:
    std::shared_ptr<PageTransport> m_transport;
};

// The answer's body as text, cut to the page limit.
QString pageText(const QByteArray& body);

} // namespace orvane
