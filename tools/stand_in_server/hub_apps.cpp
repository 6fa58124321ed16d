// The app on the hub: its announcements, the version check and the download links; and the
// demo's way to publish an announcement or a release while the program runs.
#include "tools/stand_in_server/api.h"

#include <cstdio>

namespace orvane::standin {

namespace {

const char* const kUnknownApp = "برنامه پیدا نشد.";

// The match is exact and case-sensitive, so "General" is unknown. Handlers with an app in their
// path ask this first and answer 404.
bool knownApp(const std::string& slug)
{
    return slug == "general";
}

// "2026-12-14T06:05:09.123456Z", to the microsecond.
std::string utcText(TimePoint moment)
{
    using namespace std::chrono;
    // Finer digits are dropped, not rounded: 09.1234567 seconds gives 09.123456. Rounding up could
    // carry into the next second.
    const auto micros = floor<microseconds>(moment.time_since_epoch()).count();
    // Flooring to days gives midnight UTC of the date, from which the calendar fields are taken.
    const auto day = floor<days>(sys_time<microseconds>(microseconds(micros)));
    const year_month_day date{day};
    // What remains after midnight is split into clock fields: 21909.123456 seconds become 06:05:09
    // and 123456 microseconds.
    const hh_mm_ss time{microseconds(micros) - day.time_since_epoch()};
    // The text takes 27 characters plus the terminator for a four-digit year, so 40 leaves room.
    char text[40];
    std::snprintf(
        text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%06dZ", static_cast<int>(date.year()),
        static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
        static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
        static_cast<int>(time.seconds().count()), static_cast<int>(time.subseconds().count()));
    return text;
}

// Used by both the list and the publishing reply, so the two show an announcement in the same
// shape.
Json announcementJson(const AppAnnouncement& announcement)
{
    Json json{{"id", announcement.id},
              {"type", announcement.type},
              {"title", announcement.title},
              {"body_fa", announcement.body},
              {"published_at", utcText(announcement.publishedAt)}};
    // The key is present even without a link, with null as its value.
    json["deep_link"] = announcement.deepLink ? Json(*announcement.deepLink) : Json(nullptr);
    return json;
}

// Gives the announcement the next id and inserts it at its place by time. The returned reference
// points into the store's list, so use it before anything else is added there.
AppAnnouncement& publish(Store& store, std::string type, std::string title, std::string body,
                         std::optional<std::string> deepLink, TimePoint at)
{
    AppAnnouncement announcement{std::to_string(store.nextAnnouncementId++),
                                 std::move(type),
                                 std::move(title),
                                 std::move(body),
                                 std::move(deepLink),
                                 at};
    // Newest first, as the hub lists them.
    auto place = store.announcements.begin();
    // Only strictly newer entries are passed, so on a tie the later insertion comes first. With
    // entries at 10:00 and 09:00, another one at 09:00 lands between them. An empty list ends the
    // loop at once.
    while (place != store.announcements.end() && place->publishedAt > at)
        ++place;
    return *store.announcements.insert(place, std::move(announcement));
}

Reply listAnnouncements(Call& call)
{
    if (!knownApp(call.param(1)))
        return message(404, kUnknownApp);
    Json data = Json::array();
    // No sorting happens here: the order relies on additions going through publish.
    for (const AppAnnouncement& announcement : call.store.announcements)
        data.push_back(announcementJson(announcement));
    return {200, Json{{"data", data}}};
}

// Reports the release held in the store. The platform must be valid but does not alter the answer,
// and the caller's own build is not compared here.
Reply versionCheck(Call& call)
{
    if (!knownApp(call.param(1)))
        return message(404, kUnknownApp);
    const std::string platform = call.request.get_param_value("platform");
    if (platform != "windows" && platform != "android") {
        FieldErrors errors;
        errors.add("platform", "سکوی دستگاه معتبر نیست.");
        return errors.reply();
    }
    // Counts only the checks that get a release back. An unknown app or platform returns before
    // this.
    ++call.store.versionChecksAnswered;
    const AppRelease& release = call.store.release;
    Json body{{"latest_version", release.version}, {"latest_build_number", release.buildNumber}};
    // An empty changelog goes out as null, so the client has one sign for "nothing to show".
    body["changelog_fa"] = release.changelog.empty() ? Json(nullptr) : Json(release.changelog);
    // Null means that the release sets no minimum.
    body["minimum_version"] =
        release.minimumVersion ? Json(*release.minimumVersion) : Json(nullptr);
    return {200, body};
}

Reply downloads(Call& call)
{
    if (!knownApp(call.param(1)))
        return message(404, kUnknownApp);
    const std::string slug = call.param(1);
    // The paths are appended as they are, so the configured link should not end in a slash, or the
    // results would contain two in a row.
    const std::string base = call.store.options.downloadLink;
    const AppRelease& release = call.store.release;
    // Version and build come from the same release as in versionCheck, so setRelease and
    // setVersionCheckAnswer change these too. The sizes are constants and do not follow the
    // release.
    const Json windows{{"version", release.version},
                       {"build_number", release.buildNumber},
                       {"download_url", base + "/windows"},
                       {"size_bytes", 48'234'496}};
    const Json android{{"version", release.version},
                       {"build_number", release.buildNumber},
                       {"download_url", base + "/apk"},
                       {"size_bytes", 31'457'280}};
    return {200, Json{{"web_url", base + "/web"},
                      {"get_url", base},
                      {"platforms", Json{{"windows", windows}, {"android", android}}}}};
}

// POST /_stand-in/announcements {"type", "title", "body_fa", "deep_link"?}: published now, so
// the bell of a running program counts it at its next refresh.
Reply publishAnnouncement(Call& call)
{
    FieldErrors errors;
    const std::string title = trimmed(textField(call.body, "title").value_or(""));
    // The body is kept as sent, with its outer spaces and line breaks. Trimming is used below only
    // to find out whether it is blank.
    const std::string body = textField(call.body, "body_fa").value_or("");
    if (title.empty())
        errors.add("title", "عنوان خبر لازم است.");
    if (trimmed(body).empty())
        errors.add("body_fa", "متن خبر لازم است.");
    if (!errors.empty())
        return errors.reply();
    // An announcement without a type becomes a "notice". The reference stays good for the log line
    // and the reply, since nothing is inserted between them.
    const AppAnnouncement& made =
        publish(call.store, textField(call.body, "type").value_or("notice"), title, body,
                textField(call.body, "deep_link"), call.store.now());
    call.store.say("announcement " + made.id + ": " + made.title);
    return {201, Json{{"data", announcementJson(made)}}};
}

// POST /_stand-in/release {"version", "build_number", "changelog_fa"?, "minimum_version"?}: what
// the version check answers from now on.
Reply setRelease(Call& call)
{
    FieldErrors errors;
    const std::string version = trimmed(textField(call.body, "version").value_or(""));
    const auto build = call.body.find("build_number");
    if (version.empty())
        errors.add("version", "شماره‌ی نسخه لازم است.");
    // The end test has to come first, because the second half dereferences the iterator. Only a
    // JSON integer passes: 12 does, while "12" and 12.5 are refused.
    if (build == call.body.end() || !build->is_number_integer())
        errors.add("build_number", "شماره‌ی ساخت باید عدد صحیح باشد.");
    if (!errors.empty())
        return errors.reply();
    // The whole release is replaced, not merged. A changelog or minimum version left out of the
    // request is cleared, even if the previous release had one.
    call.store.release = AppRelease{version, build->get<std::int64_t>(),
                                    textField(call.body, "changelog_fa").value_or(""),
                                    textField(call.body, "minimum_version")};
    call.store.say("release " + version + "+" + std::to_string(call.store.release.buildNumber));
    return {200, Json{{"version", version}, {"build_number", call.store.release.buildNumber}}};
}

// POST /_stand-in/version-check {"answer": "ok" | "optional" | "required"}: what the version
// check answers from now on, whatever build asks.
Reply setVersionCheckAnswer(Call& call)
{
    // A missing answer becomes an empty text, which matches none of the three choices and so gets
    // the same field error as a misspelt one.
    const std::string answer = textField(call.body, "answer").value_or("");
    if (!applyVersionCheckAnswer(call.store, answer)) {
        FieldErrors errors;
        errors.add("answer", "پاسخ باید ok، optional یا required باشد.");
        return errors.reply();
    }
    call.store.say("version check " + answer);
    return {200, Json{{"answer", answer}}};
}

} // namespace

// Swaps the store's release for one of three fixed ones. An unknown answer returns false and
// leaves the store as it was, so the caller can report it.
bool applyVersionCheckAnswer(Store& store, const std::string& answer)
{
    // Far above any build of the program, so the answer does not depend on who asks.
    static const char* const kChangelog =
        "- فاکتورهای برگشتی در فهرست فروش جدا دیده می‌شوند\n"
        "- چاپ فاکتور روی کاغذ A5 درست شد\n"
        "- سرعت جست‌وجوی کالا بیشتر شد";
    // "ok" puts back the default release, which also discards one set through setRelease.
    // "optional" offers 9.0.0 with no minimum, while "required" makes 9.0.0 the minimum too, so
    // that every lower version falls below it.
    if (answer == "ok")
        store.release = AppRelease{};
    else if (answer == "optional")
        store.release = AppRelease{"9.0.0", 900, kChangelog, std::nullopt};
    else if (answer == "required")
        store.release = AppRelease{"9.0.0", 900, kChangelog, std::string("9.0.0")};
    else
        return false;
    return true;
}

// Each call adds the three entries again under new ids, because publish does not look for
// duplicates.
void seedDemoAnnouncements(Store& store)
{
    using namespace std::chrono;
    // The times are set back from a single reading of the store's clock, so the entries are 20, 6
    // and 1 days old at seeding, whatever the date.
    const TimePoint now = store.now();
    publish(
        store, "notice", "ساعت کاری پشتیبانی در تعطیلات",
        "پشتیبانی در روزهای تعطیل از **ساعت ۱۰ تا ۱۶** پاسخ‌گوی شماست.",
        std::nullopt, now - days(20));
    publish(
        store, "fix", "اصلاح جمع فاکتورهای تخفیف‌دار",
        "جمع فاکتورهایی که تخفیف ردیفی داشتند گاهی یک ریال اختلاف نشان می‌داد؛ این اشکال "
        "برطرف شد.",
        std::nullopt, now - days(6));
    publish(
        store, "feature", "کالاهای رو به اتمام در صفحه‌ی اصلی",
        "از این نسخه کالاهایی که موجودی‌شان کم شده در صفحه‌ی اصلی دیده می‌شوند.\n\n"
        "- با یک ضربه به فهرست کالاها بروید\n- کالاهای ناموجود را جدا ببینید",
        std::string("/products"), now - days(1));
}

// In the patterns the app is the first capture group, which the handlers read as call.param(1). It
// stops at a slash, so it covers exactly one path segment.
void addHubAppRoutes(Routes& routes)
{
    routes.get(R"(/api/apps/([^/]+)/announcements)", Access::open, listAnnouncements);
    routes.get(R"(/api/apps/([^/]+)/version-check)", Access::open, versionCheck);
    routes.get(R"(/api/apps/([^/]+)/downloads)", Access::open, downloads);
    routes.post("/_stand-in/announcements", Access::open, publishAnnouncement);
    routes.post("/_stand-in/release", Access::open, setRelease);
    routes.post("/_stand-in/version-check", Access::open, setVersionCheckAnswer);
}

} // namespace orvane::standin
