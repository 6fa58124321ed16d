// Requests made to fail once, so tests and the demo can show what a failed write leaves behind.
#include "tools/stand_in_server/api.h"

namespace orvane::standin {

namespace {

std::string requestKey(const std::string& method, const std::string& path)
{
    return method + " " + path;
}

// POST /_stand-in/fail-once {"method": "PATCH", "path": "/api/me/preferences"}
Reply failOnce(Call& call)
{
    FieldErrors errors;
    const auto method = textField(call.body, "method");
    if (!method || method->empty())
        errors.add("method", "روش درخواست لازم است.");
    const auto path = textField(call.body, "path");
    if (!path || path->empty() || path->front() != '/')
        errors.add("path", "مسیر باید با «/» شروع شود.");
    if (!errors.empty())
        return errors.reply();
    call.store.failingOnce.insert(requestKey(*method, *path));
    call.store.say("next " + *method + " " + *path + " fails");
    return {200, Json{{"method", *method}, {"path", *path}}};
}

} // namespace

std::optional<Reply> takeInjectedFailure(Store& store, const httplib::Request& request)
{
    const auto found = store.failingOnce.find(requestKey(request.method, request.path));
    if (found == store.failingOnce.end())
        return std::nullopt;
    store.failingOnce.erase(found);
    return message(500, "خطای داخلی سرور.");
}

void addStandInSwitchRoutes(Routes& routes)
{
    routes.post("/_stand-in/fail-once", Access::open, failOnce);
}

} // namespace orvane::standin
