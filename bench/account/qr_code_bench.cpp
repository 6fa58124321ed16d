// The sign-in code and download QR images and the team list: encoding a sign-in payload and a long
// download address, painting the 200-unit code the approve sheet shows, and reading a member list
// of 1,000 members, in milliseconds (median, 95th percentile and worst). Usage: [runs (default
// 200)]. Prints: "encode_code_ms=… encode_link_ms=… paint_ms=… team_list_ms=…".

#include "bench_timing.h"
#include "team/team_models.h"
#include "widgets/qr_code_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using namespace orvane;

std::vector<double> timed(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    times.reserve(size_t(runs));
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return times;
}

Json memberList(int count)
{
    Json members = Json::array();
    for (int i = 1; i <= count; ++i)
        members.push_back(Json{{"id", i},
                               {"name", "همکار شماره " + std::to_string(i)},
                               {"mobile", "0912" + std::to_string(1000000 + i)},
                               {"role", i == 1 ? "owner" : "seller"},
                               {"role_label", i == 1 ? "مالک" : "فروشنده"}});
    return Json{
        {"data", members},
        {"assignable_roles", Json::array({Json{{"value", "seller"}, {"label", "فروشنده"}},
                                          Json{{"value", "accountant"}, {"label", "حسابدار"}}})}};
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;

    const QString payload = QStringLiteral("orvane-login:K7QX9MPA");
    const QString link =
        QStringLiteral("https://hub.orvane.example/api/apps/general/get?ref=") + QString(120, u'x');
    const auto encodeCode = timed(runs, [&] { encodeQrModules(payload); });
    const auto encodeLink = timed(runs, [&] { encodeQrModules(link); });
    QrCodeView view(payload, 200, QStringLiteral("کد QR ورود"));
    QPixmap target(200, 200);
    const auto paint = timed(runs, [&] { view.render(&target); });
    const std::string body = memberList(1000).dump();
    const auto team = timed(runs, [&] { TeamList::fromJson(Json::parse(body)); });

    std::printf("encode_code_ms=%s encode_link_ms=%s paint_ms=%s team_list_ms=%s\n",
                qPrintable(bench::spread(encodeCode)), qPrintable(bench::spread(encodeLink)),
                qPrintable(bench::spread(paint)), qPrintable(bench::spread(team)));
    return 0;
}
