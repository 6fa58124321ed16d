// The store of card payments charged and not yet recorded, at sizes no terminal should reach:
// reading every entry of a store of 1,000, counting one failed attempt on one of them (read,
// replace, write back) and removing one, each on a store that also holds 50 entries it cannot
// read and must keep. Prints, in milliseconds as median/95th percentile/worst:
// "read_ms=… upsert_ms=… remove_ms=…". Usage: [runs (default 20)].

#include "bench_timing.h"
#include "platform/http/json.h"
#include "platform/storage/preferences_store.h"
#include "platform/ui/detached.h"
#include "pos_terminal/pending_pos_payment.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace orvane;
using bench::settle;
using bench::spread;

void awaitTask(QCoro::Task<> task)
{
    auto done = std::make_shared<bool>(false);
    runDetached([](QCoro::Task<> inner, std::shared_ptr<bool> finished) -> QCoro::Task<> {
        try {
            co_await std::move(inner);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "failed: %s\n", error.what());
        }
        *finished = true;
    }(std::move(task), done));
    settle([done] { return *done; });
}

QString storeText(int entries, int unreadable)
{
    Json list = Json::array();
    for (int i = 0; i < entries; ++i) {
        PendingPosPayment payment;
        payment.resNum = QStringLiteral("res-%1").arg(i);
        payment.treasuryAccountId = 3;
        payment.invoiceId = 1000 + i;
        payment.partyId = i % 3 ? std::optional<qint64>(i) : std::nullopt;
        payment.amount = 125'000 + i;
        payment.createdAt = QDateTime(QDate(2025, 1, 1), QTime(9, 0)).addSecs(i);
        payment.attempts = i % 5;
        list.push_back(payment.toJson());
        if (i % (entries / unreadable) == 0)
            list.push_back(Json{{"res_num", "half"}, {"amount", "x"}});
    }
    return QString::fromStdString(list.dump());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const QString text = storeText(1'000, 50);
    std::vector<double> reads, upserts, removes;
    for (int run = 0; run < runs; ++run) {
        auto preferences = std::make_shared<MemoryPreferencesStore>();
        awaitTask(preferences->setText(PendingPosPaymentStore::kKey, text));
        PendingPosPaymentStore store(preferences);

        QElapsedTimer timer;
        timer.start();
        const std::vector<PendingPosPayment> all = store.all();
        reads.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (all.size() != 1'000) {
            std::fprintf(stderr, "read %zu entries, not 1000\n", all.size());
            return 1;
        }

        timer.restart();
        awaitTask(store.upsert(all[500].withAttempt()));
        upserts.push_back(double(timer.nsecsElapsed()) / 1e6);

        timer.restart();
        awaitTask(store.remove(all[10].resNum));
        removes.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("read_ms=%s upsert_ms=%s remove_ms=%s\n", qPrintable(spread(reads)),
                qPrintable(spread(upserts)), qPrintable(spread(removes)));
    return 0;
}
