/*
 * Pins down what is read out of a failed request's body and which text is picked from it. The
 * cases build an HttpFailure by hand, run `readErrorBody` over it and compare the resulting
 * ErrorBody, or what its picking methods return. A body that is no JSON object gives an empty
 * result instead of an exception, and a member of an unexpected type is dropped while the rest is
 * kept. JSON requests are read from the decoded data and bytes requests from the raw body, so the
 * builder fills those two differently.
 */
#include "api/error_body.h"
#include "platform/http/json_parse.h"

#include <gtest/gtest.h>

#include <string>

namespace orvane {
namespace {

// A failure as the client reports it: a JSON request decodes its body (a text that is not JSON
// stays text), a bytes request keeps only the raw bytes.
HttpFailure errorFailure(std::optional<std::string> body, ResponseType type = ResponseType::json)
{
    HttpRequest request;
    request.method = QStringLiteral("GET");
    request.path = QStringLiteral("/api/x");
    request.responseType = type;
    if (!body)
        return HttpFailure(request, std::nullopt, HttpFailureKind::connectionError,
                           QStringLiteral("failed"));
    HttpResponse response;
    response.status = 422;
    response.request = request;
    response.rawBody = QByteArray::fromStdString(*body);
    // A blank body leaves `data` unset, and so does a bytes request; for the latter `rawBody` is
    // then the sole source of a message.
    if (type == ResponseType::json && !response.rawBody.trimmed().isEmpty()) {
        // Parsing reports bad text through a discarded value, which is replaced by a JSON string
        // of the body, so `<html>oops</html>` arrives as a text and not as an object.
        response.data = parseJsonOrDiscarded(*body);
        if (response.data->is_discarded())
            response.data = Json(body->c_str());
    }
    return HttpFailure(request, response, HttpFailureKind::badResponse, QStringLiteral("failed"));
}

// The expected result for a body that is a JSON object. The leading `true` sets it apart from
// `{}`, which the cases use for a missing answer, a list, a bare text or null. Code and status
// default to JSON null, so a null `status` in the body compares equal to an absent one.
ErrorBody objectBody(std::optional<QString> message = std::nullopt,
                     std::optional<std::vector<FieldError>> fields = std::nullopt, Json code = {},
                     Json status = {})
{
    return ErrorBody{true, std::move(message), std::move(fields), std::move(code),
                     std::move(status)};
}

// Without messages this stands for a field whose name was read but whose value was an empty list
// or no list at all.
FieldError fieldOf(const char* name, std::vector<Json> messages = {})
{
    return FieldError{QString::fromUtf8(name), {messages.begin(), messages.end()}};
}

// Builds valid JSON whose depth is the one thing wrong with it: depth 1 gives
// `{"message":"m","errors":{"a":[[]]}}`. At 100,000 levels the reader has to give up on the whole
// body, so even the plain `message` is not reported.
std::string deeplyNested(int depth)
{
    return R"({"message":"m","errors":{"a":[)" + std::string(depth, '[') + std::string(depth, ']') +
           "]}}";
}

TEST(ErrorBody, ReadsEveryShapeOfFailureBody)
{
    // A wrong type costs just the member it is in: `"message":["m"]` leaves the message out, and
    // `errors` given as a list leaves the fields out. Within `errors`, a field whose value is no
    // list stays with no messages, and an empty `errors` object gives an empty field list rather
    // than none.
    const struct
    {
        const char* name;
        std::optional<std::string> body;
        ResponseType type;
        ErrorBody expected;
    } cases[] = {
        {"no answer", std::nullopt, ResponseType::json, {}},
        {"empty body", "", ResponseType::json, {}},
        {"blank body", "  \n", ResponseType::json, {}},
        {"not JSON", "<html>oops</html>", ResponseType::json, {}},
        {"a list", R"(["a"])", ResponseType::json, {}},
        {"a bare text", R"("oops")", ResponseType::json, {}},
        {"null", "null", ResponseType::json, {}},
        {"an empty object", "{}", ResponseType::json, objectBody()},
        {"message only", R"({"message":"نام الزامی است."})", ResponseType::json,
         objectBody(QStringLiteral("نام الزامی است."))},
        {"an empty message counts", R"({"message":""})", ResponseType::json, objectBody(QString())},
        {"a message that is no text", R"({"message":["m"]})", ResponseType::json, objectBody()},
        {"errors as lists, in body order", R"({"errors":{"z":["zed","two"],"a":[]},"message":"m"})",
         ResponseType::json,
         objectBody(QStringLiteral("m"), std::vector{fieldOf("z", {"zed", "two"}), fieldOf("a")})},
        {"errors as texts", R"({"errors":{"name":"bad","phone":"taken"}})", ResponseType::json,
         objectBody(std::nullopt, std::vector{fieldOf("name"), fieldOf("phone")})},
        {"errors of odd shapes",
         R"({"errors":{"n":[5,"x"],"o":[{"k":1}],"u":null,"d":{"x":["y"]}}})", ResponseType::json,
         objectBody(std::nullopt,
                    std::vector{fieldOf("n", {5, "x"}), fieldOf("o", {Json{{"k", 1}}}),
                                fieldOf("u"), fieldOf("d")})},
        {"an empty errors object", R"({"errors":{}})", ResponseType::json,
         objectBody(std::nullopt, std::vector<FieldError>{})},
        {"errors as a list", R"({"errors":[["x"]],"message":"m"})", ResponseType::json,
         objectBody(QStringLiteral("m"))},
        {"errors as a text", R"({"errors":"x"})", ResponseType::json, objectBody()},
        {"code and status", R"({"error":"invalid_grant","status":"expired"})", ResponseType::json,
         objectBody(std::nullopt, std::nullopt, "invalid_grant", "expired")},
        {"code of another type, null status", R"({"error":7,"status":null})", ResponseType::json,
         objectBody(std::nullopt, std::nullopt, 7)},
        {"a bytes answer is read from its raw body", R"({"message":"پیوست پیدا نشد."})",
         ResponseType::bytes, objectBody(QStringLiteral("پیوست پیدا نشد."))},
        {"a bytes answer that is no JSON", "\xff\xfe{}", ResponseType::bytes, {}},
        {"a bytes answer that is not one value", R"({"message":"m"} {})", ResponseType::bytes, {}},
        {"a bytes answer nested too deep", deeplyNested(100'000), ResponseType::bytes, {}},
        {"a JSON answer nested too deep", deeplyNested(100'000), ResponseType::json, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readErrorBody(errorFailure(c.body, c.type)), c.expected) << c.name;
}

TEST(ErrorBody, ABytesBodyIsLeftUnreadWhenTheAreaSaysSo)
{
    // A bytes body with a message is read when the option is left out, as the table above expects,
    // so the empty result here comes from the option and not from the body.
    const HttpFailure failure = errorFailure(R"({"message":"m"})", ResponseType::bytes);
    EXPECT_EQ(readErrorBody(failure, BytesErrorBody::ignored), ErrorBody{});
    // A decoded body is read either way.
    EXPECT_EQ(readErrorBody(errorFailure(R"({"message":"m"})"), BytesErrorBody::ignored),
              objectBody(QStringLiteral("m")));
}

TEST(ErrorBody, EachRuleOfPickingAFieldMessage)
{
    // The columns part where the first field is unusable. For `{"a":[42],"b":["z"]}` the first
    // item is the text 42, there is no first field text, and the search for a text moves on to `b`
    // and returns z. `message` is the last resort, used when no field offers a text.
    const struct
    {
        const char* body;
        std::optional<QString> firstItem;      // the first field's first item, as text
        std::optional<QString> firstFieldText; // the same, only when it is a text
        std::optional<QString> firstTextField; // the first field whose first item is a text
        std::optional<QString> fieldOrMessage; // that field's text, else `message`
    } cases[] = {
        {R"({"errors":{"a":["x","y"],"b":["z"]}})", QStringLiteral("x"), QStringLiteral("x"),
         QStringLiteral("x"), QStringLiteral("x")},
        {R"({"errors":{"a":[42],"b":["z"]}})", QStringLiteral("42"), std::nullopt,
         QStringLiteral("z"), QStringLiteral("z")},
        {R"({"errors":{"a":[{"k":1}]}})", QStringLiteral(R"({"k":1})"), std::nullopt, std::nullopt,
         std::nullopt},
        {R"({"errors":{"a":[],"b":["z"]}})", std::nullopt, std::nullopt, QStringLiteral("z"),
         QStringLiteral("z")},
        {R"({"errors":{"a":"x","b":["z"]}})", std::nullopt, std::nullopt, QStringLiteral("z"),
         QStringLiteral("z")},
        {R"({"errors":{}})", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {R"({"message":"m"})", std::nullopt, std::nullopt, std::nullopt, QStringLiteral("m")},
        {R"({"message":"m","errors":{"a":["x"]}})", QStringLiteral("x"), QStringLiteral("x"),
         QStringLiteral("x"), QStringLiteral("x")},
        {R"({"message":"m","errors":{"a":[7]}})", QStringLiteral("7"), std::nullopt, std::nullopt,
         QStringLiteral("m")},
        {R"({"message":5,"errors":{"a":[7]}})", QStringLiteral("7"), std::nullopt, std::nullopt,
         std::nullopt},
    };
    for (const auto& c : cases) {
        const ErrorBody body = readErrorBody(errorFailure(c.body));
        // Points into `body`, and is null when the first field has no items, even if a later field
        // does.
        const Json* first = body.firstFieldItem();
        EXPECT_EQ(first ? std::optional(errorTextOf(*first)) : std::nullopt, c.firstItem) << c.body;
        EXPECT_EQ(body.firstFieldText(), c.firstFieldText) << c.body;
        EXPECT_EQ(body.firstTextFieldMessage(), c.firstTextField) << c.body;
        EXPECT_EQ(body.fieldOrMessage(), c.fieldOrMessage) << c.body;
    }
}

TEST(ErrorBody, OnlyATextCodeIsACode)
{
    // The code comes from `error`, not from `status`, and a number there is not turned into text,
    // unlike in `errorTextOf`, which gives 42 as a text.
    EXPECT_EQ(readErrorBody(errorFailure(R"({"error":"already_has_business"})")).textCode(),
              QStringLiteral("already_has_business"));
    EXPECT_EQ(readErrorBody(errorFailure(R"({"error":7})")).textCode(), std::nullopt);
    EXPECT_EQ(readErrorBody(errorFailure(R"({"status":"x"})")).textCode(), std::nullopt);
}

} // namespace
} // namespace orvane
