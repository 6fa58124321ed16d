#include "api/json_read.h"
#include "foundation/invoicing_exception.h"
#include "invoicing/invoice_share_repository.h"
#include "invoicing/invoicing_providers.h"
#include "invoicing/models/invoice_revision.h"
#include "invoicing/models/invoice_share.h"
#include "support/general_client_fixture.h"

#include <QTimeZone>

#include <stdexcept>

namespace orvane {
namespace {

using testing::status;
using testing::syncAwait;
using testing::TestResponse;

// The last resort, expected when a failed answer holds neither a field message nor a general one.
// It is compared exactly, so a change to the wording has to be made here too.
const QString kShareGenericText = QStringLiteral(
    "خطای غیرمنتظره‌ای رخ داد. لطفاً دوباره تلاش کنید.");

// Builds a valid revision whose two sides differ on purpose. The "before" side has no due date or
// note, and its quantity is a text; the "after" side has both, a numeric quantity and a line
// without description. Tests that break one key rely on the rest being readable.
Json revisionJson(const char* kind = "edit")
{
    Json revision = Json::parse(R"({
        "id": 3, "created_at": "2024-05-01T08:00:00Z", "hub_user_id": 12,
        "before": {"party_name": "علی", "date": "2024-04-01", "total": 1000,
                   "lines": [{"description": "چای", "quantity": "2", "unit_price": 500,
                              "line_total": 1000}]},
        "after": {"party_name": "رضا", "date": "2024-04-01", "due_date": "2024-05-01",
                  "note": "n", "total": 900,
                  "lines": [{"quantity": 3, "unit_price": 300, "discount": 0,
                             "line_total": 900}]}
    })");
    // A null kind leaves the key out altogether, which is a different case from "" where the key
    // is there with an empty text.
    if (kind)
        revision["kind"] = kind;
    return revision;
}

TEST(InvoiceRevisionJson, ReadsTheSnapshotsOnBothSides)
{
    const InvoiceRevision revision = InvoiceRevision::fromJson(revisionJson());
    EXPECT_EQ(revision.id, 3);
    EXPECT_EQ(revision.createdAt, QDateTime(QDate(2024, 5, 1), QTime(8, 0), QTimeZone::utc()));
    EXPECT_FALSE(revision.isCancellation);
    EXPECT_EQ(revision.before.partyName, QStringLiteral("علی"));
    EXPECT_EQ(revision.before.total, 1000);
    ASSERT_EQ(revision.before.lines.size(), 1u);
    // The source line has the quantity as the text "2" and no discount, so this also pins the
    // conversion to 2.0 and the default discount of 0.
    EXPECT_EQ(revision.before.lines[0],
              (InvoiceRevisionLine{QStringLiteral("چای"), 2.0, 500, 0, 1000}));
    ASSERT_EQ(revision.after.lines.size(), 1u);
    // A line without description reads as an empty text.
    EXPECT_EQ(revision.after.lines[0], (InvoiceRevisionLine{QString(), 3.0, 300, 0, 900}));
    EXPECT_TRUE(revision.partyChanged());
}

// The match is exact and case-sensitive. "Cancel", an empty text and a missing kind all read as an
// ordinary edit instead of failing.
TEST(InvoiceRevisionJson, OnlyTheKindCancelIsACancellation)
{
    const struct
    {
        const char* kind;
        bool cancellation;
    } cases[] = {
        {"cancel", true}, {"edit", false}, {"Cancel", false}, {"", false}, {nullptr, false}};
    for (const auto& c : cases)
        EXPECT_EQ(InvoiceRevision::fromJson(revisionJson(c.kind)).isCancellation, c.cancellation)
            << (c.kind ? c.kind : "(none)");
}

// Null against null is no change, but null against a name is one in either direction. The last row
// also keeps an empty name apart from null, a difference that comparing two plain QString values
// with == would lose.
TEST(InvoiceRevisionJson, PartyChangesCountNothingAgainstAName)
{
    const struct
    {
        Json before, after;
        bool changed;
    } cases[] = {
        {nullptr, nullptr, false}, {nullptr, "رضا", true}, {"علی", nullptr, true},
        {"علی", "علی", false},     {"علی", "رضا", true},   {"", nullptr, true},
    };
    for (const auto& c : cases) {
        Json json = revisionJson();
        // A null here is stored as a JSON null; the key itself stays in the snapshot.
        json["before"]["party_name"] = c.before;
        json["after"]["party_name"] = c.after;
        EXPECT_EQ(InvoiceRevision::fromJson(json).partyChanged(), c.changed)
            << c.before.dump() << " -> " << c.after.dump();
    }
}

// A whole number, a text, a decimal and a text padded with spaces must all give 3.0. The line has
// neither discount nor description, so their defaults are checked along the way.
TEST(InvoiceRevisionJson, LinesReadQuantitiesFromNumbersOrTexts)
{
    for (const Json& quantity : {Json(3), Json("3"), Json(3.0), Json(" 3 ")}) {
        Json line = Json::parse(R"({"unit_price": 1, "line_total": 3})");
        line["quantity"] = quantity;
        const InvoiceRevisionLine read = InvoiceRevisionLine::fromJson(line);
        EXPECT_EQ(read.quantity, 3.0) << quantity.dump();
        EXPECT_EQ(read.discount, 0) << quantity.dump();
        EXPECT_EQ(read.description, QString()) << quantity.dump();
    }
}

TEST(InvoiceRevisionJson, MalformedRevisionsFailTheList)
{
    const struct
    {
        const char* name;
        // Edits a fresh copy of the valid revision in place, so each case has exactly one defect
        // and cases cannot affect each other.
        std::function<void(Json&)> change;
    } cases[] = {
        {"before missing", [](Json& r) { r.erase("before"); }},
        {"after not an object", [](Json& r) { r["after"] = "x"; }},
        {"created_at missing", [](Json& r) { r.erase("created_at"); }},
        {"hub user as text", [](Json& r) { r["hub_user_id"] = "12"; }},
        {"snapshot date missing", [](Json& r) { r["before"].erase("date"); }},
        {"snapshot date unparsable", [](Json& r) { r["after"]["date"] = "someday"; }},
        {"snapshot due date unparsable", [](Json& r) { r["after"]["due_date"] = "later"; }},
        {"snapshot note as number", [](Json& r) { r["after"]["note"] = 1; }},
        {"snapshot total missing", [](Json& r) { r["after"].erase("total"); }},
        {"line quantity missing", [](Json& r) { r["before"]["lines"][0].erase("quantity"); }},
        {"line quantity not a number", [](Json& r) { r["before"]["lines"][0]["quantity"] = "دو"; }},
        {"line unit price missing", [](Json& r) { r["before"]["lines"][0].erase("unit_price"); }},
        {"line total missing", [](Json& r) { r["before"]["lines"][0].erase("line_total"); }},
    };
    for (const auto& c : cases) {
        Json revision = revisionJson();
        c.change(revision);
        // The intact revision comes first to show that one bad entry fails the whole list; it is
        // neither skipped nor cut off after the good part.
        Json body = {{"data", Json::array({revisionJson(), revision})}};
        EXPECT_THROW(invoiceRevisionsFromBody(body), MalformedAnswer) << c.name;
    }
    // The envelope is checked as well: "data" must be present, must be an array and must hold
    // objects, and the body itself must be an object.
    for (const char* body : {R"({})", R"({"data": {}})", R"([])", R"({"data": [1]})"})
        EXPECT_THROW(invoiceRevisionsFromBody(Json::parse(body)), MalformedAnswer) << body;
}

TEST(InvoiceShareJson, ReadsOptionalTimesAndCounts)
{
    const InvoiceShare full = InvoiceShare::fromJson(Json::parse(R"({
        "id": "a1b2", "url": "https://example.test/s/a1b2", "expires_at": "2024-06-01T00:00:00Z",
        "view_count": 4, "created_at": "2024-05-01T00:00:00Z",
        "last_viewed_at": "2024-05-02T10:00:00Z"})"));
    EXPECT_EQ(full,
              (InvoiceShare{QStringLiteral("a1b2"), QStringLiteral("https://example.test/s/a1b2"),
                            QDateTime(QDate(2024, 6, 1), QTime(0, 0), QTimeZone::utc()), 4,
                            QDateTime(QDate(2024, 5, 1), QTime(0, 0), QTimeZone::utc()),
                            QDateTime(QDate(2024, 5, 2), QTime(10, 0), QTimeZone::utc())}));

    // A date without a time is enough for created_at. The expiry is an explicit null while the
    // last view and the count are missing; the times end up unset and the count 0.
    const InvoiceShare bare = InvoiceShare::fromJson(
        Json::parse(R"({"id": "z", "url": "u", "created_at": "2024-05-01", "expires_at": null})"));
    EXPECT_FALSE(bare.expiresAt);
    EXPECT_FALSE(bare.lastViewedAt);
    EXPECT_EQ(bare.viewCount, 0);
    EXPECT_NE(bare, full);

    // The id, url and created_at are required. Types are strict here: a numeric id or a view count
    // of "4" is refused, unlike a revision line's quantity, which may be a text.
    for (const char* json :
         {R"({"url": "u", "created_at": "2024-05-01"})",
          R"({"id": 5, "url": "u", "created_at": "2024-05-01"})",
          R"({"id": "z", "created_at": "2024-05-01"})", R"({"id": "z", "url": "u"})",
          R"({"id": "z", "url": "u", "created_at": "never"})",
          R"({"id": "z", "url": "u", "created_at": "2024-05-01", "view_count": "4"})"})
        EXPECT_THROW(InvoiceShare::fromJson(Json::parse(json)), MalformedAnswer) << json;
}

// The id holds a slash, a space and a plus, which have a meaning of their own in URLs. The
// optional fields are left out, so the same text serves as a minimal valid share.
constexpr const char* kShareJson =
    R"({"id": "s/1 +x", "url": "https://example.test/s", "created_at": "2024-05-01"})";

class InvoiceShareRepositoryTest : public testing::GeneralClientFixture
{
protected:
    InvoiceShareRepository& repository()
    {
        return *container->read(invoiceShareRepositoryProvider);
    }

    // Runs the task and returns the text of its InvoicingException. Other exceptions are not
    // caught, so they reach the test instead of passing for an invoicing failure.
    template<typename T> QString invoicingFailureOf(QCoro::Task<T> task)
    {
        try {
            // A QCoro task cannot be copied, so it has to be moved on.
            syncAwait(std::move(task));
        } catch (const InvoicingException& error) {
            return error.message();
        }
        // Reached only when the task succeeds. ADD_FAILURE records the failure without leaving the
        // function, so a value must still be returned.
        ADD_FAILURE() << "no InvoicingException";
        return {};
    }
};

TEST_F(InvoiceShareRepositoryTest, EachOperationSendsItsRequest)
{
    // The answers are used up in the order they are queued, so these four must stay in step with
    // the calls below: list, create, revoke, email.
    server.enqueue(status(200, std::string(R"({"data": [)") + kShareJson + "]}"));
    server.enqueue(status(201, std::string(R"({"data": )") + kShareJson + "}"));
    server.enqueue(status(204, ""));
    server.enqueue(status(200, R"({"message": "sent"})"));

    const std::vector<InvoiceShare> shares = syncAwait(repository().listShares(9));
    ASSERT_EQ(shares.size(), 1u);
    EXPECT_EQ(shares[0].id, QStringLiteral("s/1 +x"));
    // Creating unwraps a single object under "data", where listing unwraps an array. Both answers
    // hold the same share, so the results must be equal.
    EXPECT_EQ(syncAwait(repository().createShare(9, QByteArray("%PDF-1.7"))), shares[0]);
    syncAwait(repository().revoke(9, shares[0].id));
    // The address comes first, then the invoice id and the share id. Its leading space and plus
    // must reach the server unchanged, as the body check at the end shows: the repository does not
    // trim.
    syncAwait(repository().email(QStringLiteral(" a+b@example.test"), 9, QStringLiteral("abc")));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/api/invoices/9/shares");
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].path, "/api/invoices/9/shares");
    ASSERT_EQ(requests[1].parts.size(), 1u);
    EXPECT_EQ(requests[1].parts[0].name, "pdf");
    EXPECT_EQ(requests[1].parts[0].fileName, "invoice.pdf");
    EXPECT_EQ(requests[1].parts[0].content, "%PDF-1.7");
    EXPECT_EQ(requests[2].method, "DELETE");
    EXPECT_EQ(requests[3].method, "POST");
    EXPECT_EQ(requests[3].path, "/api/invoices/9/shares/abc/email");
    EXPECT_EQ(requests[3].body, R"({"email":" a+b@example.test"})");
}

TEST_F(InvoiceShareRepositoryTest, AShareIdFromTheServerIsOnePathSegment)
{
    // A handler answers every request alike, so nothing has to be queued per id.
    server.setHandler([](const testing::TestRequest&) { return TestResponse(204, ""); });
    for (const QString& id : {QStringLiteral("s/1 +x"), QStringLiteral("../../settings"),
                              QStringLiteral("a?b#c"), QStringLiteral("پیوند")}) {
        syncAwait(repository().revoke(9, id));
        const std::string path = server.requests().back().path;
        EXPECT_EQ(path.rfind("/api/invoices/9/shares/", 0), 0u) << path;
        // Still exactly one segment after the prefix, whatever the id holds.
        const std::string tail = path.substr(std::string("/api/invoices/9/shares/").size());
        // Compared in decoded form: the id must come back whole, with its slashes, dots and
        // non-Latin letters.
        EXPECT_EQ(QString::fromStdString(tail), id) << path;
        // Left unescaped, the "?" in "a?b#c" would begin a query and the path would end at "a".
        EXPECT_TRUE(server.requests().back().rawQuery.empty()) << path;
    }
}

// Only the first field counts. When its list is empty the general message is used, and the search
// does not move on to the next field: the second case expects "کلی", not "y".
TEST_F(InvoiceShareRepositoryTest, FailuresPreferTheFirstFieldMessage)
{
    const struct
    {
        const char* name;
        TestResponse answer;
        QString message;
    } cases[] = {
        {"first field's first message even with a message",
         status(422, R"({"message":"کلی","errors":{"email":["نشانی نامعتبر","دوم"],"x":["y"]}})"),
         QStringLiteral("نشانی نامعتبر")},
        {"first field with an empty list falls back to the message",
         status(422, R"({"message":"کلی","errors":{"email":[],"x":["y"]}})"),
         QStringLiteral("کلی")},
        {"only a message", status(404, R"({"message":"پیوند یافت نشد"})"),
         QStringLiteral("پیوند یافت نشد")},
        {"nothing usable", status(500, R"({"errors":null})"), kShareGenericText},
    };
    for (const auto& c : cases) {
        // Each call uses up one answer, so it is queued again for the second call. Both operations
        // must choose the same text.
        server.enqueue(c.answer);
        EXPECT_EQ(invoicingFailureOf(repository().email("a@b.c", 1, "s")), c.message) << c.name;
        server.enqueue(c.answer);
        EXPECT_EQ(invoicingFailureOf(repository().listShares(1)), c.message) << c.name;
    }
}

// The status says success, so there is no server message to show. The third body has a proper
// list, but its share lacks the url and created_at.
TEST_F(InvoiceShareRepositoryTest, UnreadableAnswersAreNotInvoicingErrors)
{
    for (const char* body : {R"({})", R"({"data": {}})", R"({"data": [{"id": "x"}]})"}) {
        server.enqueue(status(200, body));
        EXPECT_THROW(syncAwait(repository().listShares(1)), MalformedAnswer) << body;
    }
    server.enqueue(status(201, R"({"data": {"url": "u"}})"));
    EXPECT_THROW(syncAwait(repository().createShare(1, "pdf")), MalformedAnswer);
}

// The revisions come back in the order the server sent them, here the cancellation first.
TEST_F(InvoiceShareRepositoryTest, RevisionsAreReadAndTheirFailuresIgnoreFieldErrors)
{
    server.enqueue(
        status(200, Json{{"data", Json::array({revisionJson("cancel"), revisionJson()})}}.dump()));
    const std::vector<InvoiceRevision> revisions =
        syncAwait(listInvoiceRevisions(container->read(generalApiClientProvider), 15));
    ASSERT_EQ(revisions.size(), 2u);
    EXPECT_TRUE(revisions[0].isCancellation);
    EXPECT_FALSE(revisions[1].isCancellation);
    EXPECT_EQ(server.requests().back().path, "/api/invoices/15/revisions");

    // The field message "جزئی" is present but must be passed over for the general one; the share
    // operations would have chosen it.
    server.enqueue(status(422, R"({"message":"کلی","errors":{"x":["جزئی"]}})"));
    EXPECT_EQ(
        invoicingFailureOf(listInvoiceRevisions(container->read(generalApiClientProvider), 15)),
        QStringLiteral("کلی"));
    server.enqueue(status(200, R"({"data": [{"id": 1}]})"));
    EXPECT_THROW(syncAwait(listInvoiceRevisions(container->read(generalApiClientProvider), 15)),
                 MalformedAnswer);
}

} // namespace
} // namespace orvane
