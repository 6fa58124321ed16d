/*
 * Tests the invoice profile, the letterhead settings of a business, first as a plain value and
 * then over HTTP. The value tests take JSON through fromJson into an InvoiceProfile and back out
 * through toJson, and pin the defaults, the wire names, equality and the cleaning of upload file
 * names. The repository tests share a fixture whose server hands out queued answers, so an answer
 * is queued before the call that uses it and the recorded requests are inspected afterwards. The
 * last test switches the session between businesses and watches when the profile provider sends a
 * new request.
 */
#include "api/json_read.h"
#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "auth/auth_state.h"
#include "foundation/invoicing_exception.h"
#include "invoicing/invoice_profile_repository.h"
#include "invoicing/invoicing_providers.h"
#include "invoicing/models/invoice_profile.h"
#include "support/general_client_fixture.h"
#include "tenant/models/tenant.h"

#include <functional>
#include <stdexcept>

namespace orvane {
namespace {

using testing::status;
using testing::syncAwait;
using testing::TestResponse;

// Expected whenever an error answer holds no usable message, such as an empty or HTML body, and
// for a failed logo download even when its body does hold a message.
const QString kProfileGenericText = QStringLiteral(
    "خطای غیرمنتظره‌ای رخ داد. لطفاً دوباره تلاش کنید.");

// Each value here differs from the field's default, for example thermal80 against a4 and
// show_item_code true against false. A field that the reader skipped would therefore show up as a
// mismatch. Keep that property when a key is added.
constexpr const char* kFullProfileJson = R"({
    "display_name": "فروشگاه نمونه", "national_id": "10101010101", "economic_code": "411111111111",
    "registration_number": "1234", "postal_code": "1234567890", "phone": "02112345678",
    "address": "تهران", "footer_note": "مرجوعی تا ۷ روز", "paper_size": "thermal80",
    "accent_color": "rose", "show_logo": false, "show_signatures": false,
    "show_amount_in_words": false, "show_item_code": true, "show_line_notes": false,
    "has_logo": true, "logo_version": "v3"
})";

InvoiceProfile readProfile(const Json& json)
{
    return InvoiceProfile::fromJson(json);
}

TEST(InvoiceProfileJson, ReadsEveryField)
{
    // The values are positional and must follow the declaration order of InvoiceProfile. The six
    // flags in a row are logo, signatures, amount in words, item code, line notes and has-logo;
    // swapping two of them still compiles.
    const InvoiceProfile expected{QStringLiteral("فروشگاه نمونه"),
                                  QStringLiteral("10101010101"),
                                  QStringLiteral("411111111111"),
                                  QStringLiteral("1234"),
                                  QStringLiteral("1234567890"),
                                  QStringLiteral("02112345678"),
                                  QStringLiteral("تهران"),
                                  QStringLiteral("مرجوعی تا ۷ روز"),
                                  InvoicePaperSize::thermal80,
                                  InvoiceAccentColor::rose,
                                  false,
                                  false,
                                  false,
                                  true,
                                  false,
                                  true,
                                  QStringLiteral("v3")};
    EXPECT_EQ(readProfile(Json::parse(kFullProfileJson)), expected);
}

// An absent key, an explicit null and an unusable choice all end as the default. Choice names are
// matched exactly, so "A5" and "Blue" are unknown, and a choice of the wrong JSON type falls back
// as well instead of throwing. Texts and flags are stricter, as MistypedValuesFail shows.
TEST(InvoiceProfileJson, MissingNullAndUnknownValuesTakeTheDefaults)
{
    const struct
    {
        const char* name;
        const char* json;
    } cases[] = {
        {"empty", "{}"},
        {"all null", R"({"display_name": null, "paper_size": null, "accent_color": null,
                         "show_logo": null, "show_signatures": null, "show_amount_in_words": null,
                         "show_item_code": null, "show_line_notes": null, "has_logo": null,
                         "logo_version": null})"},
        {"unknown choices", R"({"paper_size": "letter", "accent_color": "purple"})"},
        {"choices in capitals", R"({"paper_size": "A5", "accent_color": "Blue"})"},
        {"choices that are not texts", R"({"paper_size": 5, "accent_color": ["blue"]})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readProfile(Json::parse(c.json)), InvoiceProfile{}) << c.name;

    // The loop above compares with InvoiceProfile{} only, so it would still pass if a default
    // changed on both sides. These checks pin the defaults themselves.
    const InvoiceProfile defaults;
    EXPECT_EQ(defaults.paperSize, InvoicePaperSize::a4);
    EXPECT_EQ(defaults.accentColor, InvoiceAccentColor::teal);
    EXPECT_TRUE(defaults.showLogo && defaults.showSignatures && defaults.showAmountInWords &&
                defaults.showLineNotes);
    EXPECT_FALSE(defaults.showItemCode || defaults.hasLogo);
}

// No conversion is attempted for texts and flags: the text "true" and the number 1 are both
// refused as a bool, and 3 is refused as a logo version. A document that is a list rather than an
// object is refused too.
TEST(InvoiceProfileJson, MistypedValuesFail)
{
    for (const char* json : {R"({"display_name": 5})", R"({"show_logo": "true"})",
                             R"({"has_logo": 1})", R"({"logo_version": 3})", R"([])"})
        EXPECT_THROW(readProfile(Json::parse(json)), MalformedAnswer) << json;
}

// Each choice is checked in both directions, value to wire name and back, so a name changed on one
// side only is caught. A new size or colour needs its own row here, because the loops cover just
// what the tables list.
TEST(InvoiceProfileChoices, WireValuesLabelsAndColours)
{
    const struct
    {
        InvoicePaperSize size;
        const char* wire;
        QString label;
    } sizes[] = {
        {InvoicePaperSize::a4, "a4", QStringLiteral("A4")},
        {InvoicePaperSize::a5, "a5", QStringLiteral("A5")},
        {InvoicePaperSize::thermal80, "thermal80",
         QStringLiteral("فیش ۸۰ میلی‌متری")},
    };
    for (const auto& s : sizes) {
        EXPECT_EQ(toWire(s.size), QString::fromUtf8(s.wire));
        EXPECT_EQ(fromWire<InvoicePaperSize>(QString::fromUtf8(s.wire)), s.size) << s.wire;
        EXPECT_EQ(invoicePaperSizeLabel(s.size), s.label) << s.wire;
    }
    const struct
    {
        InvoiceAccentColor color;
        const char* wire;
        QString label;
        // Written as 0xAARRGGBB; the leading FF makes the colour fully opaque.
        quint32 argb;
    } colors[] = {
        {InvoiceAccentColor::teal, "teal", QStringLiteral("سبزآبی"), 0xFF0F766E},
        {InvoiceAccentColor::blue, "blue", QStringLiteral("آبی"), 0xFF1D4ED8},
        {InvoiceAccentColor::indigo, "indigo", QStringLiteral("نیلی"), 0xFF4338CA},
        {InvoiceAccentColor::green, "green", QStringLiteral("سبز"), 0xFF15803D},
        {InvoiceAccentColor::amber, "amber", QStringLiteral("کهربایی"), 0xFFB45309},
        {InvoiceAccentColor::rose, "rose", QStringLiteral("سرخ"), 0xFFBE123C},
        {InvoiceAccentColor::slate, "slate", QStringLiteral("خاکستری"), 0xFF334155},
    };
    for (const auto& c : colors) {
        EXPECT_EQ(toWire(c.color), QString::fromUtf8(c.wire));
        EXPECT_EQ(fromWire<InvoiceAccentColor>(QString::fromUtf8(c.wire)), c.color) << c.wire;
        EXPECT_EQ(invoiceAccentColorLabel(c.color), c.label) << c.wire;
        EXPECT_EQ(invoiceAccentColorArgb(c.color), c.argb) << c.wire;
    }
    // A missing wire value gives the default choice instead of an error, which is what lets a
    // profile without these keys be read.
    EXPECT_EQ(fromWire<InvoicePaperSize>(std::nullopt), InvoicePaperSize::a4);
    EXPECT_EQ(fromWire<InvoiceAccentColor>(std::nullopt), InvoiceAccentColor::teal);
}

// The body leaves out has_logo and logo_version, although the profile built here has both set from
// the full JSON. Texts are trimmed on the way out, and whatever is blank after that becomes null
// rather than an empty text.
TEST(InvoiceProfileJson, TheUpdateBodyHasFifteenKeysInOrder)
{
    InvoiceProfile profile = readProfile(Json::parse(kFullProfileJson));
    // Four kinds of text go in: a name with outer blanks and a line break, which must come out
    // trimmed, then a phone of three blanks, an absent address and a null QString, which must all
    // come out as null.
    profile.displayName = QStringLiteral("  فروشگاه نمونه \n");
    profile.phone = QStringLiteral("   ");
    profile.address = std::nullopt;
    profile.footerNote = QString();
    // The expected text is parsed and dumped again only to bring its spacing into the same form as
    // the body.
    EXPECT_EQ(profile.toJson().dump(), Json::parse(R"({
                  "display_name": "فروشگاه نمونه", "national_id": "10101010101",
                  "economic_code": "411111111111", "registration_number": "1234",
                  "postal_code": "1234567890", "phone": null, "address": null,
                  "footer_note": null, "paper_size": "thermal80", "accent_color": "rose",
                  "show_logo": false, "show_signatures": false, "show_amount_in_words": false,
                  "show_item_code": true, "show_line_notes": false})")
                                           .dump());
    // Here the expected text is a literal and does not pass through Json, so it pins the key order
    // and the exact spelling by itself. It also shows that empty fields are sent as null and not
    // dropped.
    EXPECT_EQ(InvoiceProfile{}.toJson().dump(),
              R"({"display_name":null,"national_id":null,"economic_code":null,)"
              R"("registration_number":null,"postal_code":null,"phone":null,"address":null,)"
              R"("footer_note":null,"paper_size":"a4","accent_color":"teal","show_logo":true,)"
              R"("show_signatures":true,"show_amount_in_words":true,"show_item_code":false,)"
              R"("show_line_notes":true})");
}

TEST(InvoiceProfileJson, EveryFieldTakesPartInEquality)
{
    const Json full = Json::parse(kFullProfileJson);
    const InvoiceProfile base = readProfile(full);
    // Two separate reads of the same JSON must hash alike, as equal values have to for use as a
    // hash key.
    EXPECT_EQ(qHash(base), qHash(readProfile(full)));
    // Each entry replaces one key of the full JSON with a different value; nullptr becomes a JSON
    // null and so empties the field. A field that was left out of operator== would keep the
    // profile equal to base and fail under its key's name.
    const std::vector<std::pair<const char*, Json>> changes = {
        {"display_name", "x"},
        {"national_id", nullptr},
        {"economic_code", "1"},
        {"registration_number", nullptr},
        {"postal_code", "2"},
        {"phone", "3"},
        {"address", nullptr},
        {"footer_note", "4"},
        {"paper_size", "a5"},
        {"accent_color", "blue"},
        {"show_logo", true},
        {"show_signatures", true},
        {"show_amount_in_words", true},
        {"show_item_code", false},
        {"show_line_notes", true},
        {"has_logo", false},
        {"logo_version", "v4"},
    };
    // Fifteen keys of the update body plus has_logo and logo_version. The count reminds whoever
    // adds a field to the profile to extend the list as well.
    EXPECT_EQ(changes.size(), 17u);
    for (const auto& [key, value] : changes) {
        // A fresh copy for each round, so that exactly one key differs from base.
        Json json = full;
        json[key] = value;
        EXPECT_NE(readProfile(json), base) << key;
    }
}

// Only the part after the last slash or backslash is kept, control characters are removed and the
// rest is trimmed. In "a\r\nX-Injected: 1\r\n.png" the line breaks vanish and "aX-Injected: 1.png"
// stays on one line. When nothing is left, as with "dir/" or blanks alone, the name becomes
// "logo".
TEST(InvoiceProfileUpload, FileNamesCannotBreakThePartHeader)
{
    const struct
    {
        QString given;
        QString sent;
    } cases[] = {
        {QStringLiteral("logo.png"), QStringLiteral("logo.png")},
        {QStringLiteral("/home/me/Pictures/logo.png"), QStringLiteral("logo.png")},
        {QStringLiteral("C:\\Users\\me\\لوگو.webp"), QStringLiteral("لوگو.webp")},
        {QStringLiteral("a\r\nX-Injected: 1\r\n.png"), QStringLiteral("aX-Injected: 1.png")},
        {QStringLiteral("tab\tname\x7f.png"), QStringLiteral("tabname.png")},
        {QStringLiteral(" \r\n "), QStringLiteral("logo")},
        {QStringLiteral("dir/"), QStringLiteral("logo")},
        {QString(), QStringLiteral("logo")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InvoiceProfileRepository::uploadFileName(c.given), c.sent)
            << c.given.toStdString();
}

// The counterpart of answeredProfile() below; the two must be changed together. The profile sits
// under "data", and the keys not given here are read as defaults.
constexpr const char* kProfileAnswer =
    R"({"data": {"display_name": "فروشگاه", "paper_size": "a5", "has_logo": true,
                 "logo_version": "7"}})";

class InvoiceProfileRepositoryTest : public testing::GeneralClientFixture
{
protected:
    // Taken from the container and not constructed here, so that the provider's own wiring is
    // tested along with the repository.
    InvoiceProfileRepository& repository()
    {
        return *container->read(invoiceProfileRepositoryProvider);
    }

    // What kProfileAnswer must read as. Only the four fields given there are set; the others keep
    // the defaults of InvoiceProfile.
    static InvoiceProfile answeredProfile()
    {
        InvoiceProfile profile;
        profile.displayName = QStringLiteral("فروشگاه");
        profile.paperSize = InvoicePaperSize::a5;
        profile.hasLogo = true;
        profile.logoVersion = QStringLiteral("7");
        return profile;
    }

    // Runs the task to its end and returns the message it failed with. An exception of another
    // type is not caught here and fails the calling test on its own. A task that succeeds is
    // recorded as a failure, and the empty text is returned so that the caller's comparison can
    // still run.
    template<typename T> QString invoicingFailureOf(QCoro::Task<T> task)
    {
        try {
            syncAwait(std::move(task));
        } catch (const InvoicingException& error) {
            return error.message();
        }
        ADD_FAILURE() << "no InvoicingException";
        return {};
    }
};

TEST_F(InvoiceProfileRepositoryTest, EachOperationSendsItsRequestAndReadsTheProfile)
{
    // One answer for each of the four calls below. The calls run one after the other, so
    // requests[i] later belongs to the i-th call.
    for (int i = 0; i < 4; ++i)
        server.enqueue(status(200, kProfileAnswer));
    InvoiceProfile edited;
    edited.displayName = QStringLiteral(" نام ");
    edited.accentColor = InvoiceAccentColor::slate;
    edited.hasLogo = true; // never sent
    edited.logoVersion = QStringLiteral("1");

    EXPECT_EQ(syncAwait(repository().getProfile()), answeredProfile());
    EXPECT_EQ(syncAwait(repository().updateProfile(edited)), answeredProfile());
    // The length is passed along because the content is binary, not text: six bytes counting the
    // line break, which must arrive unchanged.
    EXPECT_EQ(syncAwait(repository().uploadLogo(QByteArray("\x89PNG\r\n", 6),
                                                QStringLiteral("logo.png"))),
              answeredProfile());
    EXPECT_EQ(syncAwait(repository().deleteLogo()), answeredProfile());

    const auto requests = server.requests();
    // Ends the test when a request is missing or extra, since the checks below index the list
    // directly.
    ASSERT_EQ(requests.size(), 4u);
    const struct
    {
        const char* method;
        const char* path;
    } expected[] = {
        {"GET", "/api/settings/invoice-profile"},
        {"PATCH", "/api/settings/invoice-profile"},
        {"POST", "/api/settings/invoice-profile/logo"},
        {"DELETE", "/api/settings/invoice-profile/logo"},
    };
    for (size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].method, expected[i].method) << i;
        EXPECT_EQ(requests[i].path, expected[i].path) << i;
    }
    // The repository must send the output of toJson as it is, adding and dropping nothing.
    EXPECT_EQ(requests[1].body, edited.toJson().dump());
    // The blanks around the edited name are gone by the time it reaches the wire.
    EXPECT_EQ(Json::parse(requests[1].body)["display_name"], "نام");
    EXPECT_FALSE(Json::parse(requests[1].body).contains("has_logo"));
    ASSERT_EQ(requests[2].parts.size(), 1u);
    EXPECT_EQ(requests[2].parts[0].name, "logo");
    EXPECT_EQ(requests[2].parts[0].fileName, "logo.png");
    EXPECT_EQ(requests[2].parts[0].content, std::string("\x89PNG\r\n", 6));
}

TEST_F(InvoiceProfileRepositoryTest, AHostileLogoNameArrivesAsOneHarmlessPart)
{
    server.enqueue(status(200, kProfileAnswer));
    // The quote would close the file name early, and the line breaks would start a header that
    // names another field, display_name. Arriving as a single part called "logo" shows that
    // neither took effect.
    const QString hostile = QStringLiteral(
        "evil\".png\r\nContent-Disposition: form-data; name=\"display_name\"\r\n\r\nx");
    syncAwait(repository().uploadLogo(QByteArray("img"), hostile));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    ASSERT_EQ(requests[0].parts.size(), 1u);
    const testing::TestPart& part = requests[0].parts[0];
    EXPECT_EQ(part.name, "logo");
    EXPECT_EQ(part.content, "img");
    // Checks only that the dangerous characters are gone, not the exact name that is sent.
    EXPECT_EQ(part.fileName.find_first_of("\"\r\n"), std::string::npos) << part.fileName;
}

// The body is taken as raw bytes whatever its content type, so a JSON-looking logo comes back
// unparsed. A 404 and an empty 200 both mean that there is no logo and give nullopt, not an error.
TEST_F(InvoiceProfileRepositoryTest, TheLogoIsFetchedAsBytesOrNothing)
{
    const struct
    {
        const char* name;
        TestResponse answer;
        std::optional<QByteArray> logo;
    } cases[] = {
        {"stored logo", TestResponse(200, std::string("\x89PNG\0\x01", 6), "image/png"),
         QByteArray("\x89PNG\0\x01", 6)},
        {"logo that looks like JSON", TestResponse(200, R"({"a":1})", "application/json"),
         QByteArray(R"({"a":1})")},
        {"empty body", TestResponse(200, "", "image/png"), std::nullopt},
        {"no logo", status(404, R"({"message":"لوگو یافت نشد"})"), std::nullopt},
    };
    for (const auto& c : cases) {
        server.enqueue(c.answer);
        EXPECT_EQ(syncAwait(repository().fetchLogo()), c.logo) << c.name;
    }
    EXPECT_EQ(server.requests().back().path, "/api/settings/invoice-profile/logo");
}

// The 500 and 422 answers do carry messages, yet the generic text is expected: the download asks
// for bytes, so an error body is not read as JSON. The 404 is missing from this list because it
// means "no logo".
TEST_F(InvoiceProfileRepositoryTest, AFailedLogoDownloadNeverReadsTheBody)
{
    for (const TestResponse& answer :
         {status(500, R"({"message":"خطای سرور"})"), status(422, R"({"errors":{"logo":["بد"]}})"),
          status(403, "")}) {
        server.enqueue(answer);
        EXPECT_EQ(invoicingFailureOf(repository().fetchLogo()), kProfileGenericText) << answer.body;
    }
}

// The message is the first entry of the first field in "errors", then the top-level "message",
// then the generic text. Only the first field counts: if its list is empty or it is no list,
// "address" is not tried. First means document order, as "phone" wins although "address" sorts
// before it. A number is turned into text, so 42 gives "42".
TEST_F(InvoiceProfileRepositoryTest, FailuresPreferTheFirstFieldMessage)
{
    const struct
    {
        const char* name;
        TestResponse answer;
        QString message;
    } cases[] = {
        {"two fields, two messages each",
         status(422, R"({"message":"کلی","errors":{"phone":["اول","دوم"],"address":["سوم"]}})"),
         QStringLiteral("اول")},
        {"only a message", status(422, R"({"message":"نام لازم است"})"),
         QStringLiteral("نام لازم است")},
        {"first field with an empty list",
         status(422, R"({"message":"کلی","errors":{"phone":[],"address":["سوم"]}})"),
         QStringLiteral("کلی")},
        {"first field not a list",
         status(422, R"({"message":"کلی","errors":{"phone":"بد","address":["سوم"]}})"),
         QStringLiteral("کلی")},
        {"empty errors", status(422, R"({"message":"کلی","errors":{}})"), QStringLiteral("کلی")},
        {"errors as a list", status(422, R"({"message":"کلی","errors":["بد"]})"),
         QStringLiteral("کلی")},
        {"a message that is a number", status(422, R"({"errors":{"phone":[42]}})"),
         QStringLiteral("42")},
        {"odd errors and no message", status(422, R"({"errors":{"phone":{}}})"),
         kProfileGenericText},
        {"no body", status(500, ""), kProfileGenericText},
        {"html body", TestResponse(502, "<html>bad gateway</html>", "text/html"),
         kProfileGenericText},
    };
    // Each call uses up one queued answer, so the same answer is queued twice: once for a JSON
    // request and once for a file upload, which must report failures alike.
    for (const auto& c : cases) {
        server.enqueue(c.answer);
        EXPECT_EQ(invoicingFailureOf(repository().updateProfile({})), c.message) << c.name;
        server.enqueue(c.answer);
        EXPECT_EQ(invoicingFailureOf(repository().uploadLogo("x", "x.png")), c.message) << c.name;
    }
}

// The status is 200 here, so the server refused nothing; the answer just cannot be read. That has
// to surface as MalformedAnswer, which invoicingFailureOf and similar handlers for
// InvoicingException do not catch. A missing, null or list "data", an empty body and a mistyped
// flag all count.
TEST_F(InvoiceProfileRepositoryTest, AnAnswerWithoutAProfileIsNotAnInvoicingError)
{
    for (const char* body : {R"({"profile":{}})", R"({"data":null})", R"({"data":[]})", R"([])", "",
                             R"({"data":{"show_logo":"yes"}})"}) {
        server.enqueue(status(200, body));
        EXPECT_THROW(syncAwait(repository().getProfile()), MalformedAnswer) << body;
        server.enqueue(status(200, body));
        EXPECT_THROW(syncAwait(repository().deleteLogo()), MalformedAnswer) << body;
    }
}

TEST_F(InvoiceProfileRepositoryTest, TheLetterheadIsReadAgainForAnotherBusinessOnly)
{
    // Sets the fixture's tenant first and the session state second, so whatever reacts to the new
    // state already finds the new tenant.
    const auto activate = [this](std::optional<qint64> tenant, std::vector<Tenant> tenants = {}) {
        activeTenant = tenant;
        container->read(authControllerProvider.notifier())
            .setState(AuthAuthenticated{std::move(tenants), tenant});
    };
    const auto settled = [this] {
        return testing::driveUntil(
            [&] { return !container->read(invoiceProfileProvider).isLoading(); });
    };
    activate(7);
    server.enqueue(status(200, kProfileAnswer));
    // The subscription is held until the test ends, which keeps the provider listened to while the
    // session changes.
    const Subscription watching = container->listen(invoiceProfileProvider, [](auto&&...) {});
    ASSERT_TRUE(settled());
    EXPECT_EQ(container->read(invoiceProfileProvider).value(), answeredProfile());

    // Another session state of the same business reads nothing.
    activate(7, {Tenant{7, QStringLiteral("shop"), TenantStatus::active, TenantRole::owner}});
    // Nothing must happen here, so the wait is expected to run out at its limit of 200. Either a
    // second request or a loading state would end it early and fail the check.
    EXPECT_FALSE(testing::driveUntil(
        [&] {
            return server.requestCount() > 1 || container->read(invoiceProfileProvider).isLoading();
        },
        200));

    // Queued before the switch, because the switch itself sets off the next read.
    server.enqueue(status(200, R"({"data": {}})"));
    activate(8);
    // Waits for the request before asking whether loading is over. Otherwise settled() could
    // succeed at once on the profile of business 7, before the new read has begun.
    ASSERT_TRUE(testing::driveUntil([&] { return server.requestCount() == 2; }));
    ASSERT_TRUE(settled());
    // The empty answer reads as the defaults, so none of the first business's values may remain.
    EXPECT_EQ(container->read(invoiceProfileProvider).value(), InvoiceProfile{});
    EXPECT_EQ(server.requests().back().header("X-Tenant-Id"), "8");
}

} // namespace
} // namespace orvane
