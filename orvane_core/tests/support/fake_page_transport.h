#pragma once

// Outside shops answered from memory, so no radar test reaches past this machine: answers by
// address (or in order), each request recorded with the fake time it was made at.

#include "price_radar/price_page_fetcher.h"

#include <QDateTime>

#include <deque>
#include <functional>
#include <map>

namespace orvane::testing {

class FakePageTransport final : public PageTransport
{
public:
    // Answers for one address, used in order; the last one repeats.
    std::map<QString, std::deque<PageAnswer>> pages;
    // For every address without pages; a network failure when empty.
    std::function<PageAnswer(const QUrl&)> fallback;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

    struct Request
    {
        QString url;
        QDateTime at;
    };
    std::vector<Request> requests;

    QCoro::Task<PageAnswer> get(QUrl url) override
    {
        const QString address = url.toString();
        requests.push_back({address, now()});
        if (auto it = pages.find(address); it != pages.end() && !it->second.empty()) {
            PageAnswer answer = it->second.front();
            if (it->second.size() > 1)
                it->second.pop_front();
            co_return answer;
        }
        if (fallback)
            co_return fallback(url);
        throw PriceFetchFailure(PriceFetchFailure::kNetworkError, QStringLiteral("refused"));
    }
};

inline PageAnswer pricedPage(qint64 price, const char* extra = "")
{
    return {200,
            {},
            QByteArray(R"(<script type="application/ld+json">{"@type":"Product","name":"کالا",)"
                       R"("offers":{"price":)") +
                QByteArray::number(price) + "}" + extra + "}</script>"};
}

} // namespace orvane::testing
