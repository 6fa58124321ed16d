// Requests made to fail once, so tests and the demo can show what a failed write leaves behind,
// and what a client does when the answer to a write that was carried out never arrives.
#include "tools/stand_in_server/api.h"

#include <algorithm>

namespace orvane::standin {

namespace {

std::string requestKey(const std::string& method, const std::string& path)
{
    return method + " " + path;
}

// POST /_stand-in/fail-once {"method": "PATCH", "path": "/api/me/preferences"}, optionally with
// "status" (500 unless given), "body" (an object answered in place of the message),
// "drop_answer": true, or "body_has": a key that the failing request's body must hold.
Reply failOnce(Call& call)
{
    FieldErrors errors;
    const auto method = textField(call.body, "method");
    if (!method || method->empty())
        errors.add("method", "روش درخواست لازم است.");
    const auto path = textField(call.body, "path");
    if (!path || path->empty() || path->front() != '/')
        errors.add("path", "مسیر باید با «/» شروع شود.");
    InjectedFailure failure;
    if (const auto status = call.body.find("status"); status != call.body.end()) {
        if (!status->is_number_integer() || *status < 400 || *status > 599)
            errors.add("status", "وضعیت باید عددی از ۴۰۰ تا ۵۹۹ باشد.");
        else
            failure.status = status->get<int>();
    }
    bool wrongType = false;
    failure.dropAnswer = boolField(call.body, "drop_answer", &wrongType).value_or(false);
    if (wrongType)
        errors.add("drop_answer", "این گزینه باید درست یا نادرست باشد.");
    if (const auto bodyKey = call.body.find("body_has"); bodyKey != call.body.end()) {
        if (!bodyKey->is_string() || bodyKey->get<std::string>().empty())
            errors.add("body_has", "کلید بدنه باید متن باشد.");
        else
            failure.bodyKey = bodyKey->get<std::string>();
    }
    if (const auto body = call.body.find("body"); body != call.body.end()) {
        if (!body->is_object())
            errors.add("body", "پاسخ باید یک شیء JSON باشد.");
        else
            failure.body = *body;
    }
    if (!errors.empty())
        return errors.reply();
    failure.request = requestKey(*method, *path);
    call.store.failingOnce.push_back(failure);
    call.store.say("next " + failure.request +
                   (failure.bodyKey.empty() ? "" : " with " + failure.bodyKey) +
                   (failure.dropAnswer ? " loses its answer"
                                       : " fails with " + std::to_string(failure.status)));
    return {200, Json{{"method", *method},
                      {"path", *path},
                      {"status", failure.status},
                      {"drop_answer", failure.dropAnswer},
                      {"body_has", failure.bodyKey}}};
}

} // namespace

std::optional<InjectedFailure> takeInjectedFailure(Store& store, const httplib::Request& request,
                                                   const Json& body)
{
    const std::string key = requestKey(request.method, request.path);
    auto& failing = store.failingOnce;
    const auto found = std::find_if(failing.begin(), failing.end(), [&](const InjectedFailure& f) {
        return f.request == key &&
               (f.bodyKey.empty() || (body.is_object() && body.contains(f.bodyKey)));
    });
    if (found == failing.end())
        return std::nullopt;
    InjectedFailure failure = *found;
    failing.erase(found);
    return failure;
}

Reply injectedFailureReply(const InjectedFailure& failure)
{
    if (failure.body)
        return {failure.status, *failure.body};
    return message(failure.status,
                   failure.status == 503 ? "سرور موقتاً در دسترس نیست." : "خطای داخلی سرور.");
}

void addStandInSwitchRoutes(Routes& routes)
{
    routes.post("/_stand-in/fail-once", Access::open, failOnce);
}

} // namespace orvane::standin
