/*
 * Drives the running server over HTTP on behalf of tests that work with invoices. SetUp signs in
 * and stores the token and two business ids; the request helpers read that token, so none of them
 * is of use before it has run. JSON requests pass through call to rawCall, which opens a new
 * client for each one, while upload builds its own request because its body is multipart. The
 * helpers for reading, finding, creating and issuing are built on call. Unexpected answers are
 * recorded as test failures without ending the test at that point.
 */
#pragma once

// The demo user signed in to both demo businesses, with requests that may carry an
// Idempotency-Key, multipart uploads and byte answers.
#include "tools/stand_in_server/tests/stand_in_test_support.h"

#include <httplib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace orvane::standin::testing {

// An answer before any parsing, for bodies that are not JSON and for tests that look at headers.
// The status stays 0 when the server gave no answer.
struct RawAnswer
{
    int status = 0;
    std::string body;
    httplib::Headers headers;
};

class InvoicingFixture : public StandInFixture
{
public:
    // Each step needs the one before it: the base prepares the server, signing in gives the token,
    // and the token is needed to look up the two businesses by role.
    void SetUp() override
    {
        StandInFixture::SetUp();
        m_token = signInDemo();
        m_shop = demoBusinessId(m_token, "owner");
        m_market = demoBusinessId(m_token, "staff");
    }

    // A JSON request in a business; `key` adds an Idempotency-Key.
    Answer call(const std::string& business, const std::string& method, const std::string& path,
                const std::optional<Json>& body = std::nullopt, const std::string& key = {},
                bool* replayed = nullptr)
    {
        const RawAnswer raw = rawCall(business, method, path, body, key);
        // Only the presence of the header counts, not its value. The flag is written on every call
        // that passes one, so a variable can be used again without resetting it.
        if (replayed)
            *replayed = raw.headers.count("Idempotent-Replayed") != 0;
        Answer answer;
        answer.status = raw.status;
        // Parsing with exceptions off turns bad text into a discarded value, so the check below
        // can report the request together with the raw body. A request without an answer ends here
        // too, with an empty body and a second failure.
        answer.body = Json::parse(raw.body, nullptr, false);
        EXPECT_FALSE(answer.body.is_discarded()) << method << ' ' << path << ": " << raw.body;
        return answer;
    }

    // Sends one request and returns the body untouched. An empty business or key leaves its header
    // out altogether, which is how a test asks without a tenant.
    RawAnswer rawCall(const std::string& business, const std::string& method,
                      const std::string& path, const std::optional<Json>& body = std::nullopt,
                      const std::string& key = {})
    {
        httplib::Client client("127.0.0.1", m_server->port());
        client.set_url_encode(false); // paths go out exactly as the test wrote them
        httplib::Request request;
        request.method = method;
        request.path = path;
        request.set_header("Authorization", "Bearer " + m_token);
        if (!business.empty())
            request.set_header("X-Tenant-Id", business);
        if (!key.empty())
            request.set_header("Idempotency-Key", key);
        if (body) {
            request.body = body->dump();
            request.set_header("Content-Type", "application/json");
        }
        const auto result = client.send(request);
        // The result holds no response when the connection failed, so it must be checked before it
        // is dereferenced.
        if (!result) {
            ADD_FAILURE() << method << ' ' << path << ": no answer";
            return {};
        }
        return {result->status, result->body, result->headers};
    }

    // POST of a multipart form with one file part.
    Answer upload(const std::string& business, const std::string& path, const std::string& field,
                  const std::string& content, const std::string& fileName)
    {
        httplib::Client client("127.0.0.1", m_server->port());
        const httplib::Headers headers{{"Authorization", "Bearer " + m_token},
                                       {"X-Tenant-Id", business}};
        const httplib::MultipartFormDataItems items{{field, content, fileName, ""}};
        const auto result = client.Post(path.c_str(), headers, items);
        if (!result) {
            ADD_FAILURE() << "POST " << path << ": no answer";
            return {};
        }
        // Unlike call, this does not fail the test when the body is not JSON; the caller gets a
        // discarded value and the status to judge by.
        return {result->status, Json::parse(result->body, nullptr, false)};
    }

    // A status other than 200 fails the test but does not stop it, and the result is then null if
    // the answer has no data.
    Json data(const std::string& business, const std::string& path)
    {
        Answer answer = call(business, "GET", path);
        EXPECT_EQ(answer.status, 200) << path << ": " << answer.body.dump();
        return answer.body["data"];
    }

    Json invoice(const std::string& business, std::int64_t id)
    {
        return data(business, "/api/invoices/" + std::to_string(id));
    }

    // A product id of the demo catalog, found through the demo invoices that name it.
    std::int64_t productId(const std::string& business, const std::string& code)
    {
        // Looks through the first page only, so the product must be named by an invoice on it. The
        // first matching line decides.
        Json page = call(business, "GET", "/api/invoices?page=1").body;
        for (const Json& item : page["data"])
            for (const Json& line : item["lines"])
                if (line["item_code"] == code)
                    return line["product_id"].get<std::int64_t>();
        ADD_FAILURE() << "no demo invoice names " << code;
        return 0;
    }

    // Asks for parties of any activity state and compares the full name exactly. As with
    // productId, 0 comes back after the recorded failure.
    std::int64_t partyId(const std::string& business, const std::string& name)
    {
        Json page = call(business, "GET", "/api/parties?is_active=all").body;
        for (const Json& party : page["data"])
            if (party["name"] == name)
                return party["id"].get<std::int64_t>();
        ADD_FAILURE() << "no demo party " << name;
        return 0;
    }

    // The body of a draft dated today (a local date, as the server reads it).
    static Json draftBody(std::int64_t party, std::vector<Json> lines,
                          const std::string& type = "sales")
    {
        // The type is written only when it is not sales, so a plain draft relies on the server
        // taking sales by itself. The due date is sent as an explicit null and not left out.
        Json body = Json::object();
        if (type != "sales")
            body["type"] = type;
        body["party_id"] = party;
        body["date"] = "2025-06-01";
        body["due_date"] = nullptr;
        body["lines"] = std::move(lines);
        return body;
    }

    // The discount is an amount for the whole line, not a percentage and not per unit.
    static Json line(std::int64_t product, double quantity, std::int64_t unitPrice,
                     std::int64_t discount = 0)
    {
        return Json{{"product_id", product},
                    {"quantity", quantity},
                    {"unit_price", unitPrice},
                    {"discount", discount}};
    }

    // Creates a draft and answers its id; fails the test when refused.
    std::int64_t createDraft(const std::string& business, const Json& body)
    {
        Answer created = call(business, "POST", "/api/invoices", body);
        EXPECT_EQ(created.status, 201) << created.body.dump();
        return created.body["data"].value("id", std::int64_t{0});
    }

    // Without terms the request has neither a body nor a content type.
    Answer issue(const std::string& business, std::int64_t id,
                 const std::optional<Json>& terms = std::nullopt)
    {
        return call(business, "POST", "/api/invoices/" + std::to_string(id) + "/issue", terms);
    }

    // The business the demo user owns is m_shop, and m_market is the one where the user is staff.
    std::string m_token, m_shop, m_market;
};

} // namespace orvane::standin::testing
