// The general API's catalog: products and their stock, categories, exports and the spreadsheet
// import, against the demo catalogs.
#include "tools/stand_in_server/tests/stand_in_test_support.h"

#include "tools/stand_in_server/api.h"

#include <httplib.h>

#include <functional>
#include <regex>
#include <set>

namespace orvane::standin::testing {
namespace {

// A raw answer for requests whose body is a sheet rather than JSON, so nothing here parses it. A
// default one is what `download` hands back when the connection fails.
struct FileAnswer
{
    // Zero is no HTTP status, so an answer that did not arrive fails the caller's status check as
    // well as the failure already recorded.
    int status = 0;
    std::string body, contentType, disposition;
};

// Shared ground for the tests here: one signed-in demo user and two of that user's businesses,
// each with its own catalog. The helpers take the business first, because a request acts on
// whichever tenant it names. Lookups by code, name or barcode go through the API as well, so tests
// do not depend on fixed ids.
class Catalog : public StandInFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, then the token, because both business lookups below take
        // the token as an argument.
        StandInFixture::SetUp();
        m_token = signInDemo();
        // The user's role picks the business. Tests write products and stock in both, so the staff
        // role in the market is expected to be enough for creating, editing, deleting and
        // importing.
        m_shop = demoBusinessId(m_token, "owner");
        m_market = demoBusinessId(m_token, "staff");
    }

    // Puts the demo token and the given tenant on the fixture's `send`. The business moves from
    // last argument to first, so take care when changing a call from one to the other. Without a
    // body, `nullopt` is passed on, which is different from an empty JSON object. Requests of
    // another user must call `send` directly.
    Answer in(const std::string& business, const std::string& method, const std::string& path,
              const std::optional<Json>& body = std::nullopt)
    {
        return send(method, path, body, m_token, business);
    }

    // Fetches a path as raw bytes together with the two headers the export tests look at. It uses
    // its own client because the answer has to keep its headers and an unparsed body. An HTTP
    // error such as 422 is still returned as an answer; only a request with no response at all
    // records a failure.
    FileAnswer download(const std::string& business, const std::string& path)
    {
        httplib::Client client("127.0.0.1", m_server->port());
        const auto result =
            client.Get(path, {{"Authorization", "Bearer " + m_token}, {"X-Tenant-Id", business}});
        // The result is false when no response came, and reading `result->status` would then
        // dereference nothing. The failure is non-fatal, since a helper that returns a value
        // cannot use the `ASSERT` macros, so the caller goes on with a default answer.
        if (!result) {
            ADD_FAILURE() << path << ": no answer";
            return {};
        }
        return {result->status, result->body, result->get_header_value("Content-Type"),
                result->get_header_value("Content-Disposition")};
    }

    // `token`: the demo user's when empty.
    Answer upload(const std::string& business, const std::string& fileName,
                  const std::string& content, const std::string& token = {})
    {
        httplib::Client client("127.0.0.1", m_server->port());
        // One multipart part named `file`, the same key under which a refused upload reports its
        // error. The part is sent as `text/csv` even when the name ends in `.xlsx`, so the tests
        // vary the file name and content and not the declared type.
        const httplib::MultipartFormDataItems items{{"file", content, fileName, "text/csv"}};
        const auto result =
            client.Post("/api/products/import/analyze",
                        {{"Authorization", "Bearer " + (token.empty() ? m_token : token)},
                         {"X-Tenant-Id", business}},
                        items);
        if (!result) {
            ADD_FAILURE() << "upload " << fileName << ": no answer";
            return {};
        }
        // With exceptions turned off, a body that is not JSON becomes a discarded value here
        // instead of throwing out of the helper, and the status stays available to the caller.
        return {result->status, Json::parse(result->body, nullptr, false)};
    }

    // Like `in`, but with an `Idempotency-Key` header, so a test can send the same write twice
    // under one key. The request is assembled by hand so that the method can be any verb given as
    // text.
    Answer withKey(const std::string& business, const std::string& method, const std::string& path,
                   const Json& body, const std::string& key)
    {
        httplib::Client client("127.0.0.1", m_server->port());
        httplib::Request request;
        request.method = method;
        request.path = path;
        request.headers = {{"Authorization", "Bearer " + m_token},
                           {"X-Tenant-Id", business},
                           {"Idempotency-Key", key},
                           {"Content-Type", "application/json"}};
        // Equal JSON values dump to equal text, so two calls with the same body and key are the
        // same request to the last byte.
        request.body = body.dump();
        const auto result = client.send(request);
        if (!result) {
            ADD_FAILURE() << method << ' ' << path << ": no answer";
            return {};
        }
        return {result->status, Json::parse(result->body, nullptr, false)};
    }

    // Every product of the business, newest first.
    Json products(const std::string& business, const std::string& query = {})
    {
        // Walks the pages until `current_page` reaches `last_page`: 250 products at 100 a page
        // give three requests. `query` is appended as it stands, so it has to start with `&`. If
        // an error object has no `meta`, null is compared with null, which counts as reached, so a
        // failing request ends the loop after its status check.
        Json all = Json::array();
        for (int page = 1;; ++page) {
            Answer answer = in(business, "GET",
                               "/api/products?per_page=100&page=" + std::to_string(page) + query);
            EXPECT_EQ(answer.status, 200);
            for (const Json& product : answer.body["data"])
                all.push_back(product);
            if (answer.body["meta"]["current_page"] >= answer.body["meta"]["last_page"])
                return all;
        }
    }

    // Scans the whole catalog for the first product whose `key` equals `value` exactly, type
    // included: the text "5.000" does not match the number 5. The key must be one that each
    // product carries, because indexing a const JSON object does not allow for an absent key.
    // Without a match it records a failure and returns an empty object.
    Json productWith(const std::string& business, const std::string& key, const Json& value)
    {
        for (const Json& product : products(business))
            if (product[key] == value)
                return product;
        ADD_FAILURE() << "no product with " << key << " " << value.dump();
        return Json::object();
    }

    Json categories(const std::string& business)
    {
        return in(business, "GET", "/api/product-categories").body["data"];
    }

    // Matches the exact name and returns the first hit, wherever it stands in the tree, so names
    // used in tests should be unique within the business. Without a match the failure is recorded
    // and the result is 0.
    std::int64_t categoryId(const std::string& business, const std::string& name)
    {
        for (const Json& category : categories(business))
            if (category["name"] == name)
                return category["id"].get<std::int64_t>();
        ADD_FAILURE() << "no category " << name;
        return 0;
    }

    // Replaces "{category:NAME}", "{product:CODE}" and "{barcode:CODE}" (its first barcode) in
    // the market's catalog; a text that is one whole id placeholder becomes the number.
    Json resolve(const std::string& business, Json value)
    {
        // Containers are walked item by item with the same business. `value` is a copy, so the
        // parameter tables that hold the placeholders are left untouched and can be resolved
        // again.
        if (value.is_object() || value.is_array()) {
            for (auto& item : value)
                item = resolve(business, item);
            return value;
        }
        // Numbers, booleans and null pass through, which lets a table mix literal values with
        // placeholders.
        if (!value.is_string())
            return value;
        std::string text = value.get<std::string>();
        static const std::regex kPlaceholder(R"(\{(category|product|barcode):([^}]*)\})");
        std::smatch match;
        // Each pass handles the first placeholder left in the text, so one string may hold
        // several. The lookups have to come before the `replace` below, because `match` points
        // into `text` and is stale once the text changes.
        while (std::regex_search(text, match, kPlaceholder)) {
            Json found;
            if (match[1] == "category")
                found = categoryId(business, match[2]);
            else if (match[1] == "product")
                found = productWith(business, "code", match[2].str())["id"];
            else
                found = productWith(business, "code", match[2].str())["barcodes"][0];
            // The type matters here. If category A has id 7, "{category:A}" alone becomes the
            // number 7, as `parent_id` expects, while "/api/product-categories/{category:A}"
            // becomes a path ending in "/7".
            if (match[0].length() == static_cast<long>(text.size()))
                return found;
            // A barcode is inserted as its bare characters, since `dump` would put quotes round
            // it. Ids are numbers, for which `dump` gives plain digits.
            text.replace(match.position(0), match.length(0),
                         found.is_string() ? found.get<std::string>() : found.dump());
        }
        return text;
    }

    // A path or query always has to end up as text, so a string that was one whole id placeholder,
    // and therefore came back as a number, is written out as digits again.
    std::string resolvePath(const std::string& business, const std::string& path)
    {
        const Json resolved = resolve(business, path);
        return resolved.is_string() ? resolved.get<std::string>() : resolved.dump();
    }

    // A new business of another user, with an empty catalog; the demo user cannot see it.
    std::string emptyBusiness()
    {
        // Stores the new user's token in `m_stranger` as a side effect. Requests to the returned
        // business need that token, so call this before using `m_stranger`. The id comes back as
        // text because it goes into the tenant header.
        m_stranger = signInWithCode("09125550101");
        Answer created = send("POST", "/api/auth/business",
                              Json{{"business_name", "خواربارفروشی تازه"}}, m_stranger);
        EXPECT_EQ(created.status, 201);
        return std::to_string(created.body["tenant"]["id"].get<long long>());
    }

    // `m_stranger` stays empty until `emptyBusiness` runs. `upload` reads an empty token as "use
    // the demo user's", so passing `m_stranger` too early would send the file as the wrong user
    // instead of failing at once.
    std::string m_token, m_shop, m_market, m_stranger;
};

// Lets a test compare quantities that come as decimal text, such as "12.500", with ones that come
// as numbers. Null is neither and throws, so check first that a product tracks stock.
double quantityOf(const Json& value)
{
    return value.is_string() ? std::stod(value.get<std::string>()) : value.get<double>();
}

// ---- Listing ----

TEST_F(Catalog, PagesCoverEveryProductOnceWithTheirPosition)
{
    // No `page` or `per_page` is sent, so this request also fixes the defaults: page 1 with 20
    // products. The total must exceed 20, or there would be no second page to walk.
    Answer first = in(m_market, "GET", "/api/products");
    ASSERT_EQ(first.status, 200);
    const Json& meta = first.body["meta"];
    const auto total = meta["total"].get<std::int64_t>();
    EXPECT_GT(total, 20);
    EXPECT_EQ(meta["current_page"], 1);
    EXPECT_EQ(meta["per_page"], 20);
    // Rounds the division up: 45 products give (45 + 19) / 20 = 3 pages, and 40 give 59 / 20 = 2.
    EXPECT_EQ(meta["last_page"], (total + 19) / 20);
    EXPECT_EQ(first.body["data"].size(), 20u);

    std::set<std::int64_t> seen;
    // Starts at the largest value so the first id passes. It is kept across pages, so the ids must
    // also fall from the last row of one page to the first row of the next.
    std::int64_t previous = std::numeric_limits<std::int64_t>::max();
    for (int page = 1; page <= meta["last_page"].get<int>(); ++page) {
        Answer answer = in(m_market, "GET", "/api/products?page=" + std::to_string(page));
        EXPECT_EQ(answer.body["meta"]["current_page"], page);
        for (const Json& product : answer.body["data"]) {
            const auto id = product["id"].get<std::int64_t>();
            EXPECT_LT(id, previous) << "newest first";
            previous = id;
            seen.insert(id);
        }
    }
    // Strictly falling ids rule out a product shown twice. As many distinct ids as `total` then
    // means that no product was skipped at a page border.
    EXPECT_EQ(static_cast<std::int64_t>(seen.size()), total);

    // A page past the end is no error: it gives an empty list, repeats the page asked for and has
    // no `from` position. This relies on the demo market filling fewer than 99 pages.
    Answer beyond = in(m_market, "GET", "/api/products?page=99");
    EXPECT_EQ(beyond.status, 200);
    EXPECT_TRUE(beyond.body["data"].empty());
    EXPECT_EQ(beyond.body["meta"]["current_page"], 99);
    EXPECT_TRUE(beyond.body["meta"]["from"].is_null());
}

TEST_F(Catalog, ProductsHaveEveryKeyOfTheProductRecordInOrder)
{
    const Json product = productWith(m_market, "code", "M-3003");
    // The keys are compared as a sequence, so a key that moved fails just as an absent or
    // additional one does. Adding a field to the product record means adding it here at the same
    // position.
    std::vector<std::string> keys;
    for (const auto& item : product.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "id", "type", "code", "name", "category_id", "unit", "sale_price",
                        "purchase_price", "is_tax_exempt", "mudian_item_id", "is_active",
                        "description", "track_stock", "stock_quantity", "min_stock", "avg_cost",
                        "stock_value", "is_low_stock", "barcodes"}));
    // Quantities are decimal texts; the bulk rice is weighed.
    EXPECT_EQ(product["stock_quantity"], "42.500");
    EXPECT_EQ(product["unit"], "کیلوگرم");
    // The right side is a floating-point number and JSON numbers compare by value: an average cost
    // of 100 gives 100 × 42.5 = 4250.0, which equals a stored 4250.
    EXPECT_EQ(product["stock_value"], product["avg_cost"].get<std::int64_t>() * 42.5);

    // A service has no stock at all, so its quantity is null rather than "0.000".
    const Json service = productWith(m_market, "code", "S-0001");
    EXPECT_EQ(service["type"], "service");
    EXPECT_EQ(service["track_stock"], false);
    EXPECT_TRUE(service["stock_quantity"].is_null());
}

TEST_F(Catalog, DemoBarcodesAreValidEan13)
{
    // The digits are weighted 1, 3, 1, 3 and so on from the left, check digit included, and the
    // sum must be a multiple of 10. For 6260001999992 that is 33 + 3 × 29 = 120. The rule is
    // checked for the demo data alone: other tests store 6260001999991, whose sum is 119, and
    // expect it to be accepted.
    for (const std::string& business : {m_market, m_shop})
        for (const Json& product : products(business))
            for (const Json& barcode : product["barcodes"]) {
                const std::string code = barcode.get<std::string>();
                // This one is fatal, because the loop below reads 13 characters whatever the
                // length is.
                ASSERT_EQ(code.size(), 13u) << code;
                int sum = 0;
                for (std::size_t i = 0; i < 13; ++i)
                    sum += (code[i] - '0') * (i % 2 == 0 ? 1 : 3);
                EXPECT_EQ(sum % 10, 0) << code;
            }
}

// One filter of the product list. A case either expects products, checked by `each` and `atLeast`,
// or a refusal, checked by `errorField`. Refusals leave `each` empty, which is fine as long as
// `errorField` is set, because the test returns before calling it.
struct ListCase
{
    const char* name;
    // Appended after `per_page=100&`, so it starts without a separator. Placeholders in it are
    // resolved against the market.
    const char* query;
    int status;
    std::function<bool(const Json& product)> each; // every listed product passes
    // A lower bound and not an exact count, so the demo catalog can grow. Zero is for a filter
    // that is meant to find nothing, and it also turns off the check that the filter narrowed the
    // list.
    std::size_t atLeast;
    const char* errorField = nullptr;
};

// GoogleTest finds this overload through the parameter's namespace and prints the case name in its
// messages. Without it, a failing case would be shown as a dump of the struct's bytes.
void PrintTo(const ListCase& c, std::ostream* out)
{
    *out << c.name;
}

// `Catalog` is already a test fixture, so the parameter comes in through `WithParamInterface`.
// That gives `TEST_P` bodies both the helpers above and `GetParam`.
class ProductLists : public Catalog, public ::testing::WithParamInterface<ListCase>
{
};

TEST_P(ProductLists, FilterAsAsked)
{
    const ListCase& c = GetParam();
    Answer answer = in(m_market, "GET",
                       resolvePath(m_market, std::string("/api/products?per_page=100&") + c.query));
    ASSERT_EQ(answer.status, c.status) << answer.body.dump();
    // Indexing a field that has no error yields null, which is not a string, so the check fails
    // with the body printed. The return keeps the product checks, and the empty `each`, away from
    // refusals.
    if (c.errorField) {
        EXPECT_TRUE(answer.body["errors"][c.errorField][0].is_string()) << answer.body.dump();
        return;
    }
    EXPECT_GE(answer.body["data"].size(), c.atLeast);
    for (const Json& product : answer.body["data"])
        EXPECT_TRUE(c.each(product)) << product.dump();
    // A filter that passes everything would prove nothing.
    if (c.atLeast > 0) {
        // The filtered list must be shorter than the whole catalog. For a case such as `Frequent`,
        // whose `each` accepts any product, this and the minimum count are the whole proof.
        EXPECT_LT(answer.body["data"].size(), products(m_market).size());
    }
}

// Compares bytes without unifying letters, so `part` must be spelled as the name is stored. That
// is what makes the Arabic-letter case meaningful: the query uses the other spelling and this
// check the stored one.
bool nameHas(const Json& product, const std::string& part)
{
    return product["name"].get<std::string>().find(part) != std::string::npos;
}

// The cases lean on the demo market: codes starting with M-10 exist, and products filed at or
// below the grocery category have codes starting with M-3. The last argument turns `name` into the
// test's suffix, so names must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Market, ProductLists,
    ::testing::Values(
        ListCase{"SearchName", "q=شیر", 200, [](const Json& p) { return nameHas(p, "شیر"); }, 3},
        // Typed with an Arabic yeh and without the joiner: still the Persian names.
        ListCase{"SearchArabicLetters", "q=آب معدني", 200,
                 [](const Json& p) { return nameHas(p, "آب معدنی"); }, 2},
        ListCase{"SearchCode", "q=m-10", 200,
                 [](const Json& p) { return p["code"].get<std::string>().rfind("M-10", 0) == 0; },
                 3},
        ListCase{"LowStock", "stock=low", 200,
                 [](const Json& p) {
                     // A product that has run out does not belong here but under `stock=out`,
                     // hence the quantity above zero. For a product not marked low, the `&&` stops
                     // before a quantity that may be null is read.
                     return p["is_low_stock"] == true && quantityOf(p["stock_quantity"]) > 0;
                 },
                 3},
        ListCase{"OutOfStock", "stock=out", 200,
                 [](const Json& p) {
                     // `track_stock` is tested first because an untracked product has a null
                     // quantity, on which `quantityOf` would throw. The comparison also lets a
                     // negative stock count as out.
                     return p["track_stock"] == true && quantityOf(p["stock_quantity"]) <= 0;
                 },
                 3},
        ListCase{"Services", "type=service", 200,
                 [](const Json& p) { return p["type"] == "service"; }, 2},
        ListCase{"Inactive", "is_active=false", 200,
                 [](const Json& p) { return p["is_active"] == false; }, 1},
        ListCase{"Frequent", "frequent=1", 200, [](const Json&) { return true; }, 5},
        ListCase{"Barcode", "barcode={barcode:M-1002}", 200,
                 [](const Json& p) { return p["code"] == "M-1002"; }, 1},
        ListCase{"UnknownBarcode", "barcode=0000000000000", 200, [](const Json&) { return false; },
                 0},
        ListCase{"CategoryTakesItsSubcategories", "category_id={category:خواربار}", 200,
                 [](const Json& p) { return p["code"].get<std::string>().rfind("M-3", 0) == 0; },
                 8},
        ListCase{"WrongStock", "stock=empty", 422, nullptr, 0, "stock"},
        ListCase{"WrongCategory", "category_id=dairy", 422, nullptr, 0, "category_id"},
        ListCase{"WrongType", "type=gadget", 422, nullptr, 0, "type"},
        ListCase{"WrongActive", "is_active=maybe", 422, nullptr, 0, "is_active"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Catalog, BarcodeLookupFindsInactiveProductsToo)
{
    // Uses a product known to be inactive and checks that premise first. The lookup must then
    // return the record exactly as the full list shows it.
    const Json inactive = productWith(m_market, "code", "M-9001");
    ASSERT_EQ(inactive["is_active"], false);
    const std::string barcode = inactive["barcodes"][0];
    // Spaces a scanner may leave in do not matter.
    Answer found = in(m_market, "GET", "/api/products?barcode=%20" + barcode + "%20");
    ASSERT_EQ(found.body["data"].size(), 1u);
    EXPECT_EQ(found.body["data"][0], inactive);
    // Each business has its own catalog.
    EXPECT_TRUE(in(m_shop, "GET", "/api/products?barcode=" + barcode).body["data"].empty());
}

// ---- Writing products ----

Json validProductBody()
{
    // The smallest goods body the API accepts, used as a base that tests extend or spoil. It has
    // neither code nor barcode, the values refused when another product has them, so it can be
    // posted into a business without a clash.
    return Json{{"type", "goods"},
                {"name", "چای سیاه 450 گرمی"},
                {"sale_price", 1'850'000},
                {"is_tax_exempt", false}};
}

TEST_F(Catalog, CreateAnswersTheProductAndRecordsItsOpeningStock)
{
    // Several values are sent in untidy form to pin how they are stored: the name loses its outer
    // spaces, the Persian digits of `mudian_item_id` become ASCII, and quantities sent as text or
    // number both come back with three decimals. The first two barcodes are equal once the spaces
    // are removed, so three sent become two stored.
    Json body{{"type", "goods"},
              {"code", "T-100"},
              {"name", "  چای سیاه 450 گرمی "},
              {"category_id", categoryId(m_market, "نوشیدنی")},
              {"unit", "بسته"},
              {"sale_price", 1'850'000},
              {"purchase_price", 1'500'000},
              {"is_tax_exempt", false},
              {"mudian_item_id", "۲۳۳۰۰۰۹۹۹۹۹۹۹"},
              {"description", "چای ایرانی"},
              {"track_stock", true},
              {"min_stock", "5"},
              {"opening_quantity", 12},
              {"opening_unit_cost", 1'400'000},
              {"barcodes", {"626 0001 999991", "6260001999991", "6260001999992"}}};
    Answer created = in(m_market, "POST", "/api/products", body);
    ASSERT_EQ(created.status, 201) << created.body.dump();
    const Json& product = created.body["data"];
    EXPECT_EQ(product["name"], "چای سیاه 450 گرمی");
    EXPECT_EQ(product["mudian_item_id"], "2330009999999");
    EXPECT_EQ(product["is_active"], true);
    EXPECT_EQ(product["stock_quantity"], "12.000");
    EXPECT_EQ(product["min_stock"], "5.000");
    EXPECT_EQ(product["avg_cost"], 1'400'000);
    // Quantity times average cost. The opening cost is the first cost the product has, so it is
    // the average: 12 × 1,400,000 = 16,800,000.
    EXPECT_EQ(product["stock_value"], 12 * 1'400'000);
    EXPECT_EQ(product["barcodes"], Json::array({"6260001999991", "6260001999992"}));

    const std::string path = "/api/products/" + std::to_string(product["id"].get<long long>());
    // The answer to the POST must equal a later read of the product, so a client can use it
    // without fetching again.
    EXPECT_EQ(in(m_market, "GET", path).body["data"], product);
    EXPECT_EQ(in(m_market, "GET", "/api/products").body["data"][0], product) << "newest first";
    // The opening stock is recorded as a movement of its own rather than just set on the product.
    // Its `invoice_id` is null because no invoice caused it.
    Json movements = in(m_market, "GET", path + "/stock-movements").body["data"];
    ASSERT_EQ(movements.size(), 1u);
    EXPECT_EQ(movements[0]["type"], "opening");
    EXPECT_EQ(movements[0]["quantity"], "12.000");
    EXPECT_EQ(movements[0]["unit_cost"], 1'400'000);
    EXPECT_EQ(movements[0]["value"], 12 * 1'400'000);
    EXPECT_TRUE(movements[0]["invoice_id"].is_null());

    // A minimal service: defaults for what was not sent.
    Answer service = in(m_market, "POST", "/api/products",
                        Json{{"type", "service"},
                             {"name", "نصب"},
                             {"sale_price", 0},
                             {"is_tax_exempt", true},
                             {"track_stock", true}});
    ASSERT_EQ(service.status, 201);
    EXPECT_EQ(service.body["data"]["unit"], "عدد");
    // The request asked for tracking, but a service does not hold stock, so the flag is stored as
    // false instead of being refused. An opening quantity for a service, in contrast, is refused;
    // see `OpeningOfAService`.
    EXPECT_EQ(service.body["data"]["track_stock"], false);
    EXPECT_EQ(service.body["data"]["barcodes"], Json::array());
}

// One way to spoil a valid product body, together with the field that must be blamed.
struct RefusedProduct
{
    const char* name;
    Json changes; // merged into a valid body; null removes the key
    // A single key in `errors`, not a path to follow: "barcodes.0" is the literal key for the
    // first entry of the barcode list.
    const char* field;
};

void PrintTo(const RefusedProduct& c, std::ostream* out)
{
    *out << c.name;
}

class ProductRefusals : public Catalog, public ::testing::WithParamInterface<RefusedProduct>
{
};

TEST_P(ProductRefusals, NameTheFieldAndCreateNothing)
{
    // The count is taken before the refused write and compared at the end, so a product stored in
    // spite of the 422 would be noticed.
    const auto before = products(m_market).size();
    Json body = validProductBody();
    const Json changes = resolve(m_market, GetParam().changes);
    // Null is used up here as "remove the key", so this table cannot express sending an explicit
    // null. Clearing values by null is covered by `ProductEdits`.
    for (const auto& [key, value] : changes.items()) {
        if (value.is_null())
            body.erase(key);
        else
            body[key] = value;
    }
    Answer refused = in(m_market, "POST", "/api/products", body);
    EXPECT_EQ(refused.status, 422);
    const Json& errors = refused.body["errors"][GetParam().field];
    ASSERT_TRUE(errors.is_array() && errors[0].is_string()) << refused.body.dump();
    // The top-level message repeats the first text of the first refused field. This comes after
    // the assertion above, which makes sure that `errors` holds something to read.
    EXPECT_EQ(refused.body["message"], refused.body["errors"].begin().value()[0]);
    EXPECT_EQ(products(m_market).size(), before);
}

// The cases also show where limits lie. Codes are compared without regard to case, so m-1001
// collides with M-1001. Eleven barcodes are refused as a list, under `barcodes`, whereas a single
// bad one is reported by its position. An opening quantity needs a product that tracks stock.
INSTANTIATE_TEST_SUITE_P(
    Market, ProductRefusals,
    ::testing::Values(
        RefusedProduct{"NameMissing", {{"name", nullptr}}, "name"},
        RefusedProduct{"NameBlank", {{"name", "   "}}, "name"},
        RefusedProduct{"TypeMissing", {{"type", nullptr}}, "type"},
        RefusedProduct{"TypeUnknown", {{"type", "gadget"}}, "type"},
        RefusedProduct{"SalePriceMissing", {{"sale_price", nullptr}}, "sale_price"},
        RefusedProduct{"SalePriceNegative", {{"sale_price", -5}}, "sale_price"},
        RefusedProduct{"SalePriceFraction", {{"sale_price", 10.5}}, "sale_price"},
        RefusedProduct{"SalePriceText", {{"sale_price", "گران"}}, "sale_price"},
        RefusedProduct{"TaxExemptMissing", {{"is_tax_exempt", nullptr}}, "is_tax_exempt"},
        RefusedProduct{"CodeTaken", {{"code", "M-1001"}}, "code"},
        RefusedProduct{"CodeTakenInOtherCase", {{"code", "m-1001"}}, "code"},
        RefusedProduct{"BarcodeTaken", {{"barcodes", {"{barcode:M-1001}"}}}, "barcodes.0"},
        RefusedProduct{"BarcodeBlank", {{"barcodes", {" "}}}, "barcodes.0"},
        RefusedProduct{
            "ElevenBarcodes",
            {{"barcodes", {"b1", "b2", "b3", "b4", "b5", "b6", "b7", "b8", "b9", "b10", "b11"}}},
            "barcodes"},
        RefusedProduct{"CategoryUnknown", {{"category_id", 999999}}, "category_id"},
        RefusedProduct{"MudianIdShort", {{"mudian_item_id", "12345"}}, "mudian_item_id"},
        RefusedProduct{"MinStockNegative", {{"min_stock", -1}}, "min_stock"},
        RefusedProduct{"OpeningWithoutTracking",
                       {{"track_stock", false}, {"opening_quantity", 5}},
                       "opening_quantity"},
        RefusedProduct{"OpeningOfAService",
                       {{"type", "service"}, {"track_stock", true}, {"opening_quantity", 5}},
                       "opening_quantity"}),
    [](const auto& info) { return std::string(info.param.name); });

// One PATCH and its effect. `expected` has two forms: on status 200 an object with the keys that
// should differ, otherwise a plain string naming the field in `errors`.
struct ProductEdit
{
    const char* name;
    Json patch;
    int status;
    Json expected; // keys of the answered product; for a refusal, the field in `errors`
};

void PrintTo(const ProductEdit& c, std::ostream* out)
{
    *out << c.name;
}

class ProductEdits : public Catalog, public ::testing::WithParamInterface<ProductEdit>
{
};

// The client sends a key to change it, null to clear it and leaves out what stays.
TEST_P(ProductEdits, NullClearsAndAbsenceKeeps)
{
    // The product starts with 3 in stock and a minimum of 4. Clearing the minimum or lowering it
    // to 2.5 must therefore also leave `is_low_stock` false, which is why those cases list it next
    // to `min_stock`.
    const ProductEdit& edit = GetParam();
    Answer created = in(m_market, "POST", "/api/products",
                        Json{{"type", "goods"},
                             {"code", "E-1"},
                             {"name", "قند شکسته"},
                             {"category_id", categoryId(m_market, "خواربار")},
                             {"sale_price", 900'000},
                             {"purchase_price", 700'000},
                             {"is_tax_exempt", false},
                             {"description", "بسته‌ی یک کیلویی"},
                             {"track_stock", true},
                             {"min_stock", 4},
                             {"opening_quantity", 3},
                             {"barcodes", {"6260001888881"}}});
    ASSERT_EQ(created.status, 201);
    // Copied before the PATCH as the yardstick: every key that `expected` does not mention is
    // compared with this state.
    const Json before = created.body["data"];
    const std::string path = "/api/products/" + std::to_string(before["id"].get<long long>());

    Answer answer = in(m_market, "PATCH", path, resolve(m_market, edit.patch));
    ASSERT_EQ(answer.status, edit.status) << answer.body.dump();
    // Read back separately, so the checks cover what was stored and not merely what the PATCH
    // answered.
    const Json after = in(m_market, "GET", path).body["data"];
    if (edit.status != 200) {
        EXPECT_TRUE(answer.body["errors"][edit.expected.get<std::string>()][0].is_string())
            << answer.body.dump();
        // A refused PATCH must leave the whole record as it was, with no part of it applied.
        EXPECT_EQ(after, before);
        return;
    }
    EXPECT_EQ(answer.body["data"], after);
    const Json expected = resolve(m_market, edit.expected);
    // Walks the keys of the earlier record, so side effects on fields the patch did not touch show
    // up too. A key in `expected` that the product record does not have would go unchecked, so
    // spell new cases as the record does.
    for (const auto& [key, value] : before.items()) {
        if (expected.contains(key))
            EXPECT_EQ(after[key], expected[key]) << key;
        else
            EXPECT_EQ(after[key], value) << key << " should have stayed";
    }
}

// Many patches also send `is_active: true`, which is already the state, and that must show no
// effect. Null clears optional fields, with `barcodes` becoming an empty list instead of null, but
// it is refused for the name, sale price and active flag. The product holds stock, so it can
// neither become a service nor stop tracking.
INSTANTIATE_TEST_SUITE_P(
    Market, ProductEdits,
    ::testing::Values(
        ProductEdit{"OnlyActive", {{"is_active", false}}, 200, {{"is_active", false}}},
        ProductEdit{"NoCategory",
                    {{"category_id", nullptr}, {"is_active", true}},
                    200,
                    {{"category_id", nullptr}}},
        ProductEdit{"NoPurchasePrice",
                    {{"purchase_price", nullptr}, {"is_active", true}},
                    200,
                    {{"purchase_price", nullptr}}},
        ProductEdit{"OtherCategory",
                    {{"category_id", "{category:تنقلات}"}, {"is_active", true}},
                    200,
                    {{"category_id", "{category:تنقلات}"}}},
        ProductEdit{"NoCode", {{"code", nullptr}, {"is_active", true}}, 200, {{"code", nullptr}}},
        ProductEdit{"NoDescription",
                    {{"is_active", true}, {"description", nullptr}},
                    200,
                    {{"description", nullptr}}},
        ProductEdit{"NoMinimum",
                    {{"is_active", true}, {"min_stock", nullptr}},
                    200,
                    {{"min_stock", nullptr}, {"is_low_stock", false}}},
        ProductEdit{"MinimumAsText",
                    {{"is_active", true}, {"min_stock", "2.5"}},
                    200,
                    {{"min_stock", "2.500"}, {"is_low_stock", false}}},
        ProductEdit{"BarcodesReplaced",
                    {{"is_active", true}, {"barcodes", {"6260001777771"}}},
                    200,
                    {{"barcodes", {"6260001777771"}}}},
        ProductEdit{"BarcodesCleared",
                    {{"is_active", true}, {"barcodes", nullptr}},
                    200,
                    {{"barcodes", Json::array()}}},
        ProductEdit{"NameCleared", {{"name", nullptr}, {"is_active", true}}, 422, "name"},
        ProductEdit{"SalePriceCleared", {{"sale_price", nullptr}}, 422, "sale_price"},
        ProductEdit{"ActiveCleared", {{"is_active", nullptr}}, 422, "is_active"},
        ProductEdit{"ServiceWhileHoldingStock", {{"type", "service"}}, 422, "type"},
        ProductEdit{"TrackingOffWhileHoldingStock", {{"track_stock", false}}, 422, "track_stock"},
        ProductEdit{"AnotherProductsCode", {{"code", "M-1001"}}, 422, "code"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Catalog, DeleteTakesTheOpeningStockAlongAndUnknownIdsAre404)
{
    // The opening quantity gives the product a stock movement, and deletion must work all the
    // same. What blocks deletion is an invoice line, as the next test shows.
    Json body = validProductBody();
    body["track_stock"] = true;
    body["opening_quantity"] = 4;
    Answer created = in(m_shop, "POST", "/api/products", body);
    ASSERT_EQ(created.status, 201);
    const std::string path =
        "/api/products/" + std::to_string(created.body["data"]["id"].get<long long>());

    Answer deleted = in(m_shop, "DELETE", path);
    EXPECT_EQ(deleted.status, 200);
    EXPECT_TRUE(deleted.body["message"].is_string());
    // Each method gets the same body, although it matters to PATCH alone. The id must be unknown
    // to all of them once the product is deleted.
    for (const char* method : {"GET", "DELETE", "PATCH"}) {
        Answer gone = in(m_shop, method, path, Json{{"is_active", false}});
        EXPECT_EQ(gone.status, 404) << method;
        EXPECT_TRUE(gone.body["message"].is_string());
    }
    // The lists below the product must answer 404 too, not an empty page.
    EXPECT_EQ(in(m_shop, "GET", path + "/stock-movements").status, 404);
    EXPECT_EQ(in(m_shop, "GET", path + "/purchases").status, 404);
}

// Invoices name products: such a product stays, and may be deactivated instead.
TEST_F(Catalog, AProductOnAnInvoiceIsNotDeletedButMayBeDeactivated)
{
    Json invoices = in(m_market, "GET", "/api/invoices?type=purchase").body["data"];
    // Points into `invoices`, so that list must stay alive and unchanged for the rest of the test.
    // The loop does not stop at a match, so the last suitable invoice is the one used.
    const Json* issued = nullptr;
    for (const Json& invoice : invoices)
        if (invoice["status"] != "draft" && !invoice["lines"].empty())
            issued = &invoice;
    ASSERT_NE(issued, nullptr) << "the demo has an issued purchase invoice";
    const Json& line = (*issued)["lines"][0];
    const std::string path = "/api/products/" + std::to_string(line["product_id"].get<long long>());

    // The DELETE is answered with a message alone being checked, since no field of a request is at
    // fault. The read after it confirms that the product is still there before it is deactivated.
    Answer refused = in(m_market, "DELETE", path);
    EXPECT_EQ(refused.status, 422);
    EXPECT_TRUE(refused.body["message"].is_string());
    EXPECT_EQ(in(m_market, "GET", path).status, 200);
    Answer deactivated = in(m_market, "PATCH", path, Json{{"is_active", false}});
    EXPECT_EQ(deactivated.status, 200);
    EXPECT_EQ(deactivated.body["data"]["is_active"], false);

    // Its purchase history lists the line with the supplier.
    Json purchases = in(m_market, "GET", path + "/purchases").body["data"];
    // The product may have been bought on other invoices as well, so the entry is found by invoice
    // id instead of by position.
    const auto listed = std::find_if(purchases.begin(), purchases.end(), [&](const Json& p) {
        return p["invoice_id"] == (*issued)["id"];
    });
    ASSERT_NE(listed, purchases.end()) << purchases.dump();
    EXPECT_EQ((*listed)["party"]["name"], (*issued)["party"]["name"]);
    EXPECT_EQ((*listed)["unit_price"], line["unit_price"]);
    // Goes through `quantityOf` so that the check holds whether either side writes its quantity as
    // text or as a number.
    EXPECT_DOUBLE_EQ(quantityOf((*listed)["quantity"]), quantityOf(line["quantity"]));
}

// A write sent again with its Idempotency-Key (the client's retry) is answered once.
TEST_F(Catalog, ARepeatedWriteWithItsKeyIsAnsweredOnce)
{
    // The count before the first write shows how many products the two equal requests really
    // created.
    const auto before = products(m_shop).size();
    Answer first = withKey(m_shop, "POST", "/api/products", validProductBody(), "0123456789abcdef");
    Answer again = withKey(m_shop, "POST", "/api/products", validProductBody(), "0123456789abcdef");
    ASSERT_EQ(first.status, 201);
    EXPECT_EQ(again.status, 201);
    // The repeat gets the first answer back whole, including the new product's id, and the same
    // 201. A second product would have had another id.
    EXPECT_EQ(again.body, first.body);
    EXPECT_EQ(products(m_shop).size(), before + 1);

    // A key belongs to the body it was first used with. Reusing it for a different body is refused
    // and writes nothing, rather than returning the earlier product.
    Json other = validProductBody();
    other["name"] = "کالای دیگر";
    Answer reused = withKey(m_shop, "POST", "/api/products", other, "0123456789abcdef");
    EXPECT_EQ(reused.status, 422);
    EXPECT_TRUE(reused.body["message"].is_string());
    EXPECT_EQ(products(m_shop).size(), before + 1);
}

// ---- Stock ----

struct Adjustment
{
    const char* name;
    const char* product; // "stocked": 10 at 1,000 rials; "fresh": never stocked; "service"
    // The body of the adjustment request, not of the product; the product is built in the test
    // from the kind named above.
    Json body;
    int status;
    const char* field;         // refused: the field in `errors`
    const char* stockAfter;    // accepted: the new stock
    const char* movementType;  // accepted: the recorded movement
    std::int64_t unitCost = 0; // accepted: its unit cost
};

void PrintTo(const Adjustment& c, std::ostream* out)
{
    *out << c.name;
}

class StockAdjustments : public Catalog, public ::testing::WithParamInterface<Adjustment>
{
};

TEST_P(StockAdjustments, RecordAMovementOrChangeNothing)
{
    const Adjustment& a = GetParam();
    // All three kinds ask for tracking and have a purchase price of 800. Only the stocked kind
    // gets an opening balance, so the fresh one has no movement and no average cost when the
    // adjustment arrives, and 800 becomes its first cost.
    Json body{{"type", std::string(a.product) == "service" ? "service" : "goods"},
              {"name", "کالای آزمایشی"},
              {"sale_price", 2'000},
              {"purchase_price", 800},
              {"is_tax_exempt", false},
              {"track_stock", true}};
    if (std::string(a.product) == "stocked") {
        body["opening_quantity"] = 10;
        body["opening_unit_cost"] = 1'000;
    }
    Answer created = in(m_shop, "POST", "/api/products", body);
    ASSERT_EQ(created.status, 201);
    const Json before = created.body["data"];
    const std::string path = "/api/products/" + std::to_string(before["id"].get<long long>());
    // Counted and not assumed, because the kinds differ: a stocked product already has its opening
    // movement, the other two were created without an opening quantity.
    const auto movementsBefore = in(m_shop, "GET", path + "/stock-movements").body["data"].size();

    Answer answer = in(m_shop, "POST", path + "/stock-adjustments", a.body);
    ASSERT_EQ(answer.status, a.status) << answer.body.dump();
    Json movements = in(m_shop, "GET", path + "/stock-movements").body["data"];
    // A refusal must name its field and leave both the product and the list of movements as they
    // were.
    if (a.status != 200) {
        EXPECT_TRUE(answer.body["errors"][a.field][0].is_string()) << answer.body.dump();
        EXPECT_EQ(in(m_shop, "GET", path).body["data"], before);
        EXPECT_EQ(movements.size(), movementsBefore);
        return;
    }
    EXPECT_EQ(answer.body["data"]["stock_quantity"], a.stockAfter);
    EXPECT_EQ(answer.body["data"], in(m_shop, "GET", path).body["data"]);
    ASSERT_EQ(movements.size(), movementsBefore + 1);
    const Json& movement = movements[0]; // newest first
    EXPECT_EQ(movement["type"], a.movementType);
    EXPECT_EQ(movement["quantity_after"], a.stockAfter);
    // The request gives the new total while the movement records the signed difference. Going from
    // 10 to 4 is -6, and at the average cost of 1,000 the movement's value is -6,000.
    const double change = std::stod(a.stockAfter) - quantityOf(before["stock_quantity"]);
    EXPECT_DOUBLE_EQ(quantityOf(movement["quantity"]), change);
    EXPECT_EQ(movement["unit_cost"], a.unitCost);
    EXPECT_EQ(movement["value"], std::llround(change * static_cast<double>(a.unitCost)));
    // Falls back to null when no note was sent, as in `FirstBalance`, so the movement must then
    // have a null note.
    EXPECT_EQ(movement["note"], a.body.value("note", Json()));
}

// The cost sent counts only when stock goes up: `DecreaseAtTheAverage` sends 5,000, and the
// movement still carries the average of 1,000. Without a cost an increase uses the average too. A
// reason is required once there is stock, blank text does not count as one, and setting the same
// quantity again is refused.
INSTANTIATE_TEST_SUITE_P(
    Shop, StockAdjustments,
    ::testing::Values(
        Adjustment{"IncreaseAtAGivenCost",
                   "stocked",
                   {{"new_quantity", 15}, {"unit_cost", 2'000}, {"note", "خرید نقدی"}},
                   200,
                   nullptr,
                   "15.000",
                   "adjustment",
                   2'000},
        // Without a cost the average is used.
        Adjustment{"IncreaseAtTheAverage",
                   "stocked",
                   {{"new_quantity", "12.5"}, {"note", "شمارش"}},
                   200,
                   nullptr,
                   "12.500",
                   "adjustment",
                   1'000},
        Adjustment{"DecreaseAtTheAverage",
                   "stocked",
                   {{"new_quantity", 4}, {"unit_cost", 5'000}, {"note", "آسیب‌دیده"}},
                   200,
                   nullptr,
                   "4.000",
                   "adjustment",
                   1'000},
        // Stock that was never valued needs no reason and starts at the purchase price.
        Adjustment{
            "FirstBalance", "fresh", {{"new_quantity", 7}}, 200, nullptr, "7.000", "opening", 800},
        Adjustment{"SameQuantity",
                   "stocked",
                   {{"new_quantity", 10}, {"note", "هیچ"}},
                   422,
                   "new_quantity",
                   nullptr,
                   nullptr},
        Adjustment{"NoReason", "stocked", {{"new_quantity", 5}}, 422, "note", nullptr, nullptr},
        Adjustment{"BlankReason",
                   "stocked",
                   {{"new_quantity", 5}, {"note", "  "}},
                   422,
                   "note",
                   nullptr,
                   nullptr},
        Adjustment{"Negative",
                   "stocked",
                   {{"new_quantity", -1}, {"note", "x"}},
                   422,
                   "new_quantity",
                   nullptr,
                   nullptr},
        Adjustment{"NotANumber",
                   "stocked",
                   {{"new_quantity", "چند"}, {"note", "x"}},
                   422,
                   "new_quantity",
                   nullptr,
                   nullptr},
        Adjustment{"Missing", "stocked", {{"note", "x"}}, 422, "new_quantity", nullptr, nullptr},
        Adjustment{"Service",
                   "service",
                   {{"new_quantity", 3}, {"note", "x"}},
                   422,
                   "new_quantity",
                   nullptr,
                   nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Catalog, AdjustmentsMoveTheAverageCostAndPageTheirMovements)
{
    // Starts like the stocked product of the table above, 10 pieces at 1,000, and then follows the
    // average through a purchase-like increase and a long run of adjustments.
    Json body = validProductBody();
    body["track_stock"] = true;
    body["opening_quantity"] = 10;
    body["opening_unit_cost"] = 1'000;
    const Json created = in(m_shop, "POST", "/api/products", body).body["data"];
    const std::string path = "/api/products/" + std::to_string(created["id"].get<long long>());

    Answer raised = in(m_shop, "POST", path + "/stock-adjustments",
                       Json{{"new_quantity", 15}, {"unit_cost", 2'000}, {"note", "خرید"}});
    // (10 × 1,000 + 5 × 2,000) / 15, rounded.
    EXPECT_EQ(raised.body["data"]["avg_cost"], 1'333);
    // The value is taken from the rounded average, so it is 19,995 and not the 20,000 that was
    // paid in total.
    EXPECT_EQ(raised.body["data"]["stock_value"], 15 * 1'333);

    // Each step raises the stock by one, from 16 to 39, because an unchanged quantity would be
    // refused. Together with the opening and the increase above this makes 26 movements, enough
    // for a second page.
    for (int count = 1; count <= 24; ++count)
        ASSERT_EQ(in(m_shop, "POST", path + "/stock-adjustments",
                     Json{{"new_quantity", 15 + count}, {"note", "شمارش"}})
                      .status,
                  200);
    Answer first = in(m_shop, "GET", path + "/stock-movements");
    EXPECT_EQ(first.body["meta"]["total"], 26);
    EXPECT_EQ(first.body["meta"]["last_page"], 2);
    EXPECT_EQ(first.body["data"][0]["quantity_after"], "39.000");
    // At 20 a page, the second page holds the remaining 6. The order is newest first, so its last
    // entry is the opening balance.
    Answer second = in(m_shop, "GET", path + "/stock-movements?page=2");
    ASSERT_EQ(second.body["data"].size(), 6u);
    EXPECT_EQ(second.body["data"][5]["type"], "opening");

    // Adjustments are not purchases, even when they carry a cost, so this list stays empty. An
    // empty list still reports one page, not zero.
    Answer purchases = in(m_shop, "GET", path + "/purchases");
    EXPECT_EQ(purchases.status, 200);
    EXPECT_TRUE(purchases.body["data"].empty());
    EXPECT_EQ(purchases.body["meta"]["last_page"], 1);
}

// ---- Categories ----

struct CategoryCase
{
    const char* name;
    const char* method;
    const char* path; // with {category:NAME}
    Json body;
    int status;
    const char* field = nullptr; // refused with field errors
    // The default is a marker text because null is a real expectation here: `ClearTheParent`
    // expects the answered parent to be null. Refusals and deletions leave the marker, which skips
    // the comparison.
    Json parent = "unchecked";   // accepted: the answered parent_id
};

void PrintTo(const CategoryCase& c, std::ostream* out)
{
    *out << c.name;
}

// Builds a small tree anew for each case, with one branch at full depth and one two levels deep.
// The cases refer to these categories by their letters, so the tree has to be in place before
// their paths and bodies are resolved.
class CategoryRequests : public Catalog, public ::testing::WithParamInterface<CategoryCase>
{
protected:
    // A › B › C and D › E in the shop.
    void SetUp() override
    {
        // The categories are created through requests that need the token and the shop's id, which
        // the parent fixture sets up.
        Catalog::SetUp();
        // The parent is looked up by name, so it must have been added earlier; keep the calls
        // below in order from root to leaf. A failed `ASSERT_EQ` leaves just this lambda, and
        // `SetUp` goes on to the next call.
        const auto add = [&](const char* name, const char* parent) {
            Json body{{"name", name}};
            if (parent)
                body["parent_id"] = categoryId(m_shop, parent);
            ASSERT_EQ(in(m_shop, "POST", "/api/product-categories", body).status, 201) << name;
        };
        add("A", nullptr);
        add("B", "A");
        add("C", "B");
        add("D", nullptr);
        add("E", "D");
    }
};

TEST_P(CategoryRequests, KeepTheTreeWithinThreeLevels)
{
    const CategoryCase& c = GetParam();
    // The full list of categories is kept, so a refused request can be shown to have changed
    // neither a name, a parent nor a count.
    const Json before = categories(m_shop);
    Answer answer = in(m_shop, c.method, resolvePath(m_shop, c.path), resolve(m_shop, c.body));
    ASSERT_EQ(answer.status, c.status) << answer.body.dump();
    if (c.status != 200 && c.status != 201) {
        EXPECT_TRUE(answer.body["message"].is_string());
        // Deleting a category that has children is refused with a message alone, so that case
        // names no field.
        if (c.field) {
            EXPECT_TRUE(answer.body["errors"][c.field][0].is_string()) << answer.body.dump();
        }
        EXPECT_EQ(categories(m_shop), before);
        return;
    }
    // Null differs from the marker text, so a case that expects a null parent is compared and not
    // skipped.
    if (c.parent != "unchecked") {
        EXPECT_EQ(answer.body["data"]["parent_id"], resolve(m_shop, c.parent));
    }
}

// The depth limit counts the whole subtree that moves. D brings its child E: under A they take
// levels 2 and 3, which fits, but under B they would take 3 and 4. Siblings must differ by more
// than case, so "b" is refused next to "B". As with products, a parent left out stays and a null
// parent makes the category a root.
INSTANTIATE_TEST_SUITE_P(
    Shop, CategoryRequests,
    ::testing::Values(
        CategoryCase{"CreateOnTheSecondLevel",
                     "POST",
                     "/api/product-categories",
                     {{"name", "B2"}, {"parent_id", "{category:A}"}},
                     201,
                     nullptr,
                     "{category:A}"},
        CategoryCase{"CreateBelowTheThirdLevel",
                     "POST",
                     "/api/product-categories",
                     {{"name", "X"}, {"parent_id", "{category:C}"}},
                     422,
                     "parent_id"},
        CategoryCase{"CreateBesideASibling",
                     "POST",
                     "/api/product-categories",
                     {{"name", "b"}, {"parent_id", "{category:A}"}},
                     422,
                     "name"},
        CategoryCase{"CreateUnderNothing",
                     "POST",
                     "/api/product-categories",
                     {{"name", "Y"}, {"parent_id", 999999}},
                     422,
                     "parent_id"},
        CategoryCase{
            "CreateWithoutName", "POST", "/api/product-categories", {{"name", " "}}, 422, "name"},
        CategoryCase{"MoveUnderItsOwnChild",
                     "PATCH",
                     "/api/product-categories/{category:A}",
                     {{"name", "A"}, {"parent_id", "{category:C}"}},
                     422,
                     "parent_id"},
        CategoryCase{"MoveASubtreeTooDeep",
                     "PATCH",
                     "/api/product-categories/{category:D}",
                     {{"name", "D"}, {"parent_id", "{category:B}"}},
                     422,
                     "parent_id"},
        CategoryCase{"MoveASubtreeThatFits",
                     "PATCH",
                     "/api/product-categories/{category:D}",
                     {{"name", "D"}, {"parent_id", "{category:A}"}},
                     200,
                     nullptr,
                     "{category:A}"},
        CategoryCase{"ClearTheParent",
                     "PATCH",
                     "/api/product-categories/{category:B}",
                     {{"name", "B"}, {"parent_id", nullptr}},
                     200,
                     nullptr,
                     nullptr},
        CategoryCase{"RenameKeepsTheParent",
                     "PATCH",
                     "/api/product-categories/{category:C}",
                     {{"name", "C2"}},
                     200,
                     nullptr,
                     "{category:B}"},
        CategoryCase{"DeleteWithChildren", "DELETE", "/api/product-categories/{category:A}",
                     Json::object(), 422},
        CategoryCase{"DeleteALeaf", "DELETE", "/api/product-categories/{category:C}",
                     Json::object(), 200}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Catalog, CategoriesCountTheirOwnProductsAndLeaveThemUncategorisedWhenDeleted)
{
    const std::int64_t chips = categoryId(m_market, "چیپس و پفک");
    Json listed;
    for (const Json& category : categories(m_market))
        if (category["id"] == chips)
            listed = category;
    // Fetched without `per_page`, so it holds at most 20 products; the comparison with
    // `products_count` needs the category to stay within that.
    const Json inCategory =
        in(m_market, "GET", "/api/products?category_id=" + std::to_string(chips)).body["data"];
    // With an empty category, the count and the loop at the end would hold without showing
    // anything.
    ASSERT_GT(inCategory.size(), 0u);
    EXPECT_EQ(listed["products_count"], inCategory.size());
    // The parent counts only what is filed in it directly.
    const Json parent = resolve(m_market, Json("{category:تنقلات}"));
    for (const Json& category : categories(m_market))
        if (category["id"] == parent) {
            EXPECT_EQ(category["products_count"], 0);
        }

    // Deleting a category that still has products is allowed, unlike deleting one with child
    // categories.
    ASSERT_EQ(in(m_market, "DELETE", "/api/product-categories/" + std::to_string(chips)).status,
              200);
    // Uses the list fetched before the deletion, since the category can no longer be asked for its
    // products. Each product must still exist, now without a category.
    for (const Json& product : inCategory) {
        Json after =
            in(m_market, "GET", "/api/products/" + std::to_string(product["id"].get<long long>()))
                .body["data"];
        EXPECT_TRUE(after["category_id"].is_null()) << after["name"];
    }
}

// ---- Exports ----

struct ExportCase
{
    const char* name;
    const char* path;
    const char* fileName;
    const char* countPath; // the list whose size the sheet's data rows equal; none: a template
};

void PrintTo(const ExportCase& c, std::ostream* out)
{
    *out << c.name;
}

class Exports : public Catalog, public ::testing::WithParamInterface<ExportCase>
{
};

TEST_P(Exports, AnswerSpreadsheetBytesWithTheirFileName)
{
    const ExportCase& c = GetParam();
    // The paths in this table are sent as written, without resolving placeholders.
    const FileAnswer file = download(m_market, c.path);
    ASSERT_EQ(file.status, 200);
    EXPECT_EQ(file.contentType,
              "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
    EXPECT_NE(file.disposition.find(std::string("filename=\"") + c.fileName + "\""),
              std::string::npos)
        << file.disposition;
    // A second download must match byte for byte, so an export may not contain anything that
    // changes between two requests, such as the current time.
    EXPECT_EQ(file.body, download(m_market, c.path).body) << "the same bytes every time";

    std::size_t lines = 0;
    for (const char ch : file.body)
        lines += ch == '\n';
    std::size_t rows = 0;
    if (c.countPath) {
        Answer list = in(m_market, "GET", c.countPath);
        // The product list is paged, so its `meta.total` is used and not the rows of one page,
        // while the export must contain all of them. The category list has no `meta` and is
        // counted directly.
        rows = list.body.contains("meta") ? list.body["meta"]["total"].get<std::size_t>()
                                          : list.body["data"].size();
        EXPECT_GT(rows, 0u);
    }
    // A template has no items, so exactly two lines remain. With 3 products the sheet has 5.
    EXPECT_EQ(lines, rows + 2) << "the marker, the headers and one line per item";
}

// The filtered case uses the same query in both paths, so the export has to apply the filters in
// the way the list does.
INSTANTIATE_TEST_SUITE_P(
    Market, Exports,
    ::testing::Values(ExportCase{"Products", "/api/products/export", "products-export.xlsx",
                                 "/api/products"},
                      ExportCase{"FilteredProducts", "/api/products/export?stock=low&q=%D8%B4",
                                 "products-export.xlsx", "/api/products?stock=low&q=%D8%B4"},
                      ExportCase{"ProductTemplate", "/api/products/export?template=1",
                                 "products-import-template.xlsx", nullptr},
                      ExportCase{"Categories", "/api/product-categories/export",
                                 "product-categories-export.xlsx", "/api/product-categories"},
                      ExportCase{"CategoryTemplate", "/api/product-categories/export?template=1",
                                 "product-categories-import-template.xlsx", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Catalog, AnExportWithAWrongFilterAnswersAJsonError)
{
    // A refused export must not look like a file: the content type is that of the JSON API, and
    // the error names the filter just as the product list does.
    const FileAnswer file = download(m_market, "/api/products/export?stock=none");
    EXPECT_EQ(file.status, 422);
    EXPECT_EQ(file.contentType, jsonContentType);
    const Json body = Json::parse(file.body);
    EXPECT_TRUE(body["message"].is_string());
    EXPECT_TRUE(body["errors"]["stock"][0].is_string());
}

// ---- Import ----

struct BadUpload
{
    const char* name;
    const char* fileName;
    // A `std::string` and not a character pointer, because one case contains zero bytes.
    std::string content;
};

void PrintTo(const BadUpload& c, std::ostream* out)
{
    *out << c.name;
}

class ImportUploads : public Catalog, public ::testing::WithParamInterface<BadUpload>
{
};

TEST_P(ImportUploads, RefuseFilesThatCannotBeRead)
{
    Answer answer = upload(m_market, GetParam().fileName, GetParam().content);
    EXPECT_EQ(answer.status, 422);
    EXPECT_TRUE(answer.body["errors"]["file"][0].is_string()) << answer.body.dump();
}

// The binary case gives its length of 6 explicitly, since a plain literal would end at the first
// zero byte. `HeadersOnly` and `MarkersOnly` can be read as text but have no data row, which
// counts as unreadable too.
INSTANTIATE_TEST_SUITE_P(
    Market, ImportUploads,
    ::testing::Values(BadUpload{"WrongExtension", "products.txt", "نام\nچای\n"},
                      BadUpload{"Empty", "products.csv", ""},
                      BadUpload{"BinaryNotAWorkbook", "products.xlsx",
                                std::string("\xD0\xCF\x11\xE0\0\0", 6)},
                      BadUpload{"EmptyWorkbookName", "products.xlsx", ""},
                      BadUpload{"HeadersOnly", "products.csv", "نام,قیمت\n"},
                      BadUpload{"MarkersOnly", "products.csv", "#stand-in:instant-job\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Catalog, AnUploadWithoutAFileIsRefused)
{
    // Sent through `in`, so the request has a JSON body and no multipart part. The error must
    // still be reported under `file`, as for a bad upload.
    Answer answer = in(m_market, "POST", "/api/products/import/analyze", Json::object());
    EXPECT_EQ(answer.status, 422);
    EXPECT_TRUE(answer.body["errors"]["file"][0].is_string());
}

// A file of the user's own: the server guesses the mapping; rows with faults are reported.
std::string userSheet(const std::string& takenBarcode)
{
    // Counting the header as row 1, tea (2) is good, coffee (3) has a word for its price, row 4
    // has no name, sugar (5) uses a barcode already taken, row 6 is blank, and water (7) has the
    // code of an existing product. The tea's price is quoted because it contains commas.
    return "نام کالا,قیمت فروش,دسته,بارکد,کد\r\n"
           "چای سیاه 450 گرمی,\"1,850,000\",نوشیدنی گرم,6260001999991,T-1\r\n"
           "قهوه فوری,گران,نوشیدنی گرم,,T-2\r\n"
           ",250000,,,T-3\r\n"
           "شکر یک کیلویی,650000,خواربار," +
           takenBarcode +
           ",T-4\r\n"
           "\r\n"
           "آب معدنی ارزان,130000,,,M-2101\r\n";
}

TEST_F(Catalog, AUserFileIsMappedValidatedAndImportedByItsJob)
{
    // The existing product that the last row of the file refers to, kept so that its untouched
    // fields can be compared after the import.
    const Json water = productWith(m_market, "code", "M-2101");
    Answer analysis = upload(m_market, "کالاها.csv",
                             userSheet(productWith(m_market, "code", "M-1001")["barcodes"][0]));
    ASSERT_EQ(analysis.status, 201) << analysis.body.dump();
    const Json& data = analysis.body["data"];
    EXPECT_EQ(data["kind"], "products");
    EXPECT_EQ(data["is_orvane_export"], false);
    EXPECT_EQ(data["headers"], Json::array({"نام کالا", "قیمت فروش", "دسته", "بارکد", "کد"}));
    EXPECT_EQ(data["sample_rows"].size(), 5u) << "the blank line is no row";
    EXPECT_EQ(data["sample_rows"][0][1], "1,850,000");
    // The barcode is shown as a number in the sample, yet the import stores it as text, as the
    // check on the tea's barcodes further down shows.
    EXPECT_EQ(data["sample_rows"][0][3], 6260001999991) << "numeric cells come as numbers";
    EXPECT_TRUE(data["sample_rows"][1][3].is_null());
    // The server's own suggestion is sent back unchanged in both validations, so the test also
    // proves that a suggested mapping is accepted as it stands.
    Json mapping = data["suggested_mapping"];
    std::vector<Json> targets;
    for (const Json& entry : mapping)
        targets.push_back(entry["target_field"]);
    EXPECT_EQ(targets, (std::vector<Json>{"name", "sale_price", "category", "barcode", "code"}));
    const std::string base =
        "/api/products/import/" + std::to_string(data["import_id"].get<long long>());

    Answer created = in(m_market, "POST", base + "/validate",
                        Json{{"mapping", mapping}, {"duplicate_strategy", "create_only"}});
    ASSERT_EQ(created.status, 200) << created.body.dump();
    const Json& result = created.body["data"];
    // The 5 rows split into 3 with errors and 2 valid ones. Of the valid ones, tea would be
    // created and water is skipped because its code exists, so a skipped row still counts as
    // valid.
    EXPECT_EQ(result["total_rows"], 5);
    EXPECT_EQ(result["error_rows"], 3);
    EXPECT_EQ(result["valid_rows"], 2);
    EXPECT_EQ(result["preview"]["created_count"], 1);
    EXPECT_EQ(result["preview"]["skipped_count"], 1);
    EXPECT_EQ(result["preview"]["updated_count"], 0);
    // The tea's category does not exist yet and would be created. The groceries category of the
    // sugar row exists, and that row is refused anyway.
    EXPECT_EQ(result["preview"]["summary"]["categories_created"], 1);
    std::vector<std::tuple<int, std::string, std::string>> issues;
    for (const Json& issue : result["errors"]) {
        issues.emplace_back(issue["row"].get<int>(), issue["field"], issue["type"]);
        EXPECT_TRUE(issue["message"].is_string());
    }
    // Row numbers are those of the file, with the header as 1 and the blank line counted, so a
    // user can find them in the sheet: water is reported as 7 although it is the fifth data row.
    // The skip appears in the same list as the errors, told apart by its type.
    EXPECT_EQ(issues,
              (std::vector<std::tuple<int, std::string, std::string>>{{3, "sale_price", "error"},
                                                                      {4, "name", "error"},
                                                                      {5, "barcode", "error"},
                                                                      {7, "code", "skip"}}));

    // An import can be validated again before it is committed, and the commit follows the latest
    // validation: the water row is updated below, which `create_only` would not have done.
    Answer upserted = in(m_market, "POST", base + "/validate",
                         Json{{"mapping", mapping}, {"duplicate_strategy", "upsert"}});
    ASSERT_EQ(upserted.status, 200);
    EXPECT_EQ(upserted.body["data"]["preview"]["created_count"], 1);
    EXPECT_EQ(upserted.body["data"]["preview"]["updated_count"], 1);
    EXPECT_EQ(upserted.body["data"]["preview"]["skipped_count"], 0);
    EXPECT_TRUE(in(m_market, "GET", "/api/products?q=چای").body["data"].empty())
        << "validation writes nothing";

    // The commit merely accepts the job, hence 202. Nothing finishes until the server's clock has
    // moved past the job's end, which `advance` does without waiting.
    EXPECT_EQ(in(m_market, "POST", base + "/commit").status, 202);
    advance(kImportJobEndsAfter);
    Answer done = in(m_market, "GET", base);
    const Json& job = done.body["data"];
    EXPECT_EQ(job["status"], "completed");
    EXPECT_EQ(job["created_count"], 1);
    EXPECT_EQ(job["updated_count"], 1);
    EXPECT_EQ(job["error_rows"], 3);
    EXPECT_EQ(job["summary"]["categories_created"], 1);
    // The report lists the three faulty rows. Under `upsert` the water row is no longer skipped,
    // and it is no error either.
    EXPECT_EQ(job["error_report"].size(), 3u);

    Json tea = in(m_market, "GET", "/api/products?q=چای").body["data"];
    ASSERT_EQ(tea.size(), 1u);
    EXPECT_EQ(tea[0]["sale_price"], 1'850'000);
    EXPECT_EQ(tea[0]["code"], "T-1");
    EXPECT_EQ(tea[0]["barcodes"], Json::array({"6260001999991"}));
    EXPECT_EQ(tea[0]["category_id"], categoryId(m_market, "نوشیدنی گرم"));
    const Json updated = productWith(m_market, "code", "M-2101");
    // An upsert writes the cells that have a value. The file's barcode cell for water is empty, so
    // the barcodes it had before must survive.
    EXPECT_EQ(updated["sale_price"], 130'000);
    EXPECT_EQ(updated["name"], "آب معدنی ارزان");
    EXPECT_EQ(updated["barcodes"], water["barcodes"]);

    EXPECT_EQ(in(m_market, "GET", base).body["data"], job) << "a finished job stays finished";
    // A finished import is closed: it can be neither committed a second time nor validated anew.
    EXPECT_EQ(in(m_market, "POST", base + "/commit").status, 422);
    EXPECT_EQ(in(m_market, "POST", base + "/validate",
                 Json{{"mapping", mapping}, {"duplicate_strategy", "upsert"}})
                  .status,
              422);
}

// One read after each step of the server's clock, in seconds since the commit.
struct JobRun
{
    const char* name;
    const char* marker;
    std::vector<std::pair<int, std::string>> reads; // (seconds, status)
};

void PrintTo(const JobRun& c, std::ostream* out)
{
    *out << c.name;
}

class ImportJobs : public Catalog, public ::testing::WithParamInterface<JobRun>
{
};

TEST_P(ImportJobs, MoveOnWithTheClockAndWriteOnlyWhenCompleted)
{
    // The sheet holds one good row, so whether its product exists tells whether the job has
    // written.
    Answer analysis = upload(
        m_shop, "one.csv", std::string(GetParam().marker) + "نام,قیمت\r\nهدفون گیمینگ,9900000\r\n");
    ASSERT_EQ(analysis.status, 201) << analysis.body.dump();
    const std::string base = "/api/products/import/" +
                             std::to_string(analysis.body["data"]["import_id"].get<long long>());
    ASSERT_EQ(in(m_shop, "POST", base + "/validate",
                 Json{{"mapping", analysis.body["data"]["suggested_mapping"]},
                      {"duplicate_strategy", "create_only"}})
                  .status,
              200);
    ASSERT_EQ(in(m_shop, "POST", base + "/commit").status, 202);
    int now = 0;
    for (const auto& [at, expected] : GetParam().reads) {
        // The times count from the commit while `advance` takes a step, so reads at 0, 1, 2 and 5
        // seconds move the clock by 0, 1, 1 and 3.
        advance(std::chrono::seconds(at - now));
        now = at;
        // Reading again without the clock moving changes nothing.
        for (int read = 0; read < 3; ++read) {
            const Json job = in(m_shop, "GET", base).body["data"];
            EXPECT_EQ(job["status"], expected) << at << " s, read " << read;
            // A failed job has created nothing and must give a reason in its report, although the
            // row itself was valid.
            if (expected == "failed") {
                EXPECT_EQ(job["created_count"], 0);
                EXPECT_FALSE(job["error_report"].empty());
            }
        }
        // Checked after every read, so a product that appears while the job is still queued or
        // processing would be caught, as would one left behind by a failed job.
        const bool exists = !in(m_shop, "GET", "/api/products?q=هدفون گیمینگ").body["data"].empty();
        EXPECT_EQ(exists, expected == "completed") << at << " s";
    }
}

// The plain run reads on both sides of each change: still queued at 1 second and processing at 2,
// still processing at 5 and completed at 6. The reads at 60 show that an end state stays. Markers
// can be combined, one per line, so a job can fail at the very moment of the commit.
INSTANTIATE_TEST_SUITE_P(
    Shop, ImportJobs,
    ::testing::Values(JobRun{"Plain",
                             "",
                             {{0, "queued"},
                              {1, "queued"},
                              {2, "processing"},
                              {5, "processing"},
                              {6, "completed"},
                              {60, "completed"}}},
                      JobRun{"Failing",
                             "#stand-in:fail-job\r\n",
                             {{0, "queued"}, {2, "processing"}, {6, "failed"}, {60, "failed"}}},
                      // A job read only long after its end still passes through to its end.
                      JobRun{"ReadLate", "", {{30, "completed"}}},
                      JobRun{"FinishedAtTheCommit",
                             "#stand-in:instant-job\r\n",
                             {{0, "completed"}, {6, "completed"}}},
                      JobRun{"FailedAtTheCommit",
                             "#stand-in:instant-job\r\n#stand-in:fail-job\r\n",
                             {{0, "failed"}, {6, "failed"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A workbook is not unpacked: it reads as the canned sheet, whose rows import as any file's.
TEST_F(Catalog, AWorkbookReadsAsTheCannedSheet)
{
    // The explicit length of 8 keeps the zero bytes that would otherwise end the literal early.
    // The content has no cells at all, so whatever rows come back were supplied by the server.
    const std::string workbook = std::string("PK\x03\x04\x14\0\0\0", 8) + "xl/workbook.xml";
    Answer analysis = upload(m_market, "دفتر.xlsx", workbook);
    ASSERT_EQ(analysis.status, 201) << analysis.body.dump();
    const Json& data = analysis.body["data"];
    EXPECT_EQ(data["kind"], "products");
    EXPECT_EQ(data["is_orvane_export"], false);
    EXPECT_EQ(data["headers"].size(), 6u);
    // The sample is cut short: validation below counts 6 rows, of which 5 are shown here.
    EXPECT_EQ(data["sample_rows"].size(), 5u);
    std::vector<Json> targets;
    for (const Json& entry : data["suggested_mapping"])
        targets.push_back(entry["target_field"]);
    EXPECT_EQ(targets, (std::vector<Json>{"code", "name", "unit", "sale_price", "purchase_price",
                                          "opening_quantity"}));
    const std::string base =
        "/api/products/import/" + std::to_string(data["import_id"].get<long long>());
    const Json result =
        in(m_market, "POST", base + "/validate",
           Json{{"mapping", data["suggested_mapping"]}, {"duplicate_strategy", "create_only"}})
            .body["data"];
    // Two of the six canned rows are faulty on purpose of the sheet's content, so 4 remain to be
    // created. Changing the canned sheet means changing these counts and the skipped count at the
    // end.
    EXPECT_EQ(result["total_rows"], 6);
    EXPECT_EQ(result["error_rows"], 2) << result["errors"].dump();
    EXPECT_EQ(result["valid_rows"], 4);
    ASSERT_EQ(in(m_market, "POST", base + "/commit").status, 202);
    advance(kImportJobEndsAfter);
    EXPECT_EQ(in(m_market, "GET", base).body["data"]["created_count"], 4);
    EXPECT_EQ(productWith(m_market, "code", "XL-102")["name"], "خودکار آبی");

    // The same workbook again: its rows are there now and are skipped when only creating.
    Answer again = upload(m_market, "دفتر.xlsx", workbook);
    ASSERT_EQ(again.status, 201);
    const std::string second =
        "/api/products/import/" + std::to_string(again.body["data"]["import_id"].get<long long>());
    // The 4 rows created before are now skipped by their existing products. The 2 faulty rows are
    // errors again and do not count as skipped.
    EXPECT_EQ(in(m_market, "POST", second + "/validate",
                 Json{{"mapping", again.body["data"]["suggested_mapping"]},
                      {"duplicate_strategy", "create_only"}})
                  .body["data"]["preview"]["skipped_count"],
              4);
}

TEST_F(Catalog, OwnExportsNeedNoMappingAndRoundTrip)
{
    // The market's own products file, read back: every row is already there.
    const FileAnswer sheet = download(m_market, "/api/products/export");
    // The bytes go back exactly as they were downloaded. The server must recognise its own export
    // and suggest a complete mapping, without the test filling in anything.
    Answer analysis = upload(m_market, "products-export.xlsx", sheet.body);
    ASSERT_EQ(analysis.status, 201) << analysis.body.dump();
    EXPECT_EQ(analysis.body["data"]["is_orvane_export"], true);
    EXPECT_EQ(analysis.body["data"]["kind"], "products");
    const Json mapping = analysis.body["data"]["suggested_mapping"];
    // The fourth column of an own export carries the category's path, a target of its own next to
    // the plain `category` that a user's file was mapped to.
    EXPECT_EQ(mapping[3]["target_field"], "path");
    const std::string base = "/api/products/import/" +
                             std::to_string(analysis.body["data"]["import_id"].get<long long>());
    const Json result = in(m_market, "POST", base + "/validate",
                           Json{{"mapping", mapping}, {"duplicate_strategy", "create_only"}})
                            .body["data"];
    EXPECT_EQ(result["is_orvane_export"], true);
    EXPECT_EQ(result["error_rows"], 0) << result["errors"].dump();
    EXPECT_EQ(result["preview"]["created_count"], 0);
    // All rows are skipped and none are faulty, so an export is always valid input for the
    // business it came from. The total is compared with the catalog to make sure that no product
    // was left out of the file.
    EXPECT_EQ(result["preview"]["skipped_count"], result["total_rows"]);
    EXPECT_EQ(result["total_rows"], products(m_market).size());

    // The shop's categories and products, into an empty business.
    const std::string empty = emptyBusiness();
    // Categories go first, so the product rows meet a tree that is already there. The business
    // starts empty, so whatever it holds afterwards came from the two files.
    for (const char* path : {"/api/product-categories/export", "/api/products/export"}) {
        const FileAnswer file = download(m_shop, path);
        // Both files are uploaded under the same neutral name, so an own export has to be
        // recognised by its content and not by the name it was downloaded with.
        Answer uploaded = upload(empty, "export.xlsx", file.body, m_stranger);
        ASSERT_EQ(uploaded.status, 201) << uploaded.body.dump();
        const Json data = uploaded.body["data"];
        EXPECT_EQ(data["is_orvane_export"], true);
        const std::string job =
            "/api/products/import/" + std::to_string(data["import_id"].get<long long>());
        // `in` would send the demo user's token, and that user cannot see this business, so these
        // requests use `send` with the stranger's token.
        Answer checked = send(
            "POST", job + "/validate",
            Json{{"mapping", data["suggested_mapping"]}, {"duplicate_strategy", "create_only"}},
            m_stranger, empty);
        ASSERT_EQ(checked.status, 200);
        EXPECT_EQ(checked.body["data"]["error_rows"], 0) << checked.body.dump();
        ASSERT_EQ(send("POST", job + "/commit", std::nullopt, m_stranger, empty).status, 202);
        // Runs in each pass, so the category job is finished before the product file is uploaded.
        advance(kImportJobEndsAfter);
        EXPECT_EQ(send("GET", job, std::nullopt, m_stranger, empty).body["data"]["status"],
                  "completed");
    }
    Json copied =
        send("GET", "/api/product-categories", std::nullopt, m_stranger, empty).body["data"];
    EXPECT_EQ(copied.size(), categories(m_shop).size());
    // Ids are given anew in the other business and cannot be compared with the shop's, so the
    // parent is checked by looking up its name.
    std::map<std::int64_t, std::string> names;
    for (const Json& category : copied)
        names[category["id"].get<std::int64_t>()] = category["name"];
    for (const Json& category : copied)
        if (category["name"] == "حافظه و SSD") {
            EXPECT_EQ(names[category["parent_id"].get<std::int64_t>()], "قطعات کامپیوتر");
        }
    Json copiedProducts =
        send("GET", "/api/products?per_page=100", std::nullopt, m_stranger, empty).body["data"];
    // The copy is read as one page of 100, so this comparison holds as long as the shop has no
    // more products than that.
    EXPECT_EQ(copiedProducts.size(), products(m_shop).size());
}

struct BadValidation
{
    // One validation body that must be refused, with the key in `errors` that has to say why. The
    // uploaded file is the same for all cases and can itself be analysed.
    const char* name;
    Json body;
    const char* field;
};

void PrintTo(const BadValidation& c, std::ostream* out)
{
    *out << c.name;
}

class ImportValidations : public Catalog, public ::testing::WithParamInterface<BadValidation>
{
};

TEST_P(ImportValidations, RefuseMappingsTheServerCannotUse)
{
    // The file has three columns: name, price and colour. The last has no counterpart among the
    // product fields, which the cases use for an unknown target and for a second name column.
    Answer analysis = upload(m_market, "a.csv", "نام,قیمت,رنگ\r\nچای,1000,سبز\r\n");
    ASSERT_EQ(analysis.status, 201);
    const std::string base = "/api/products/import/" +
                             std::to_string(analysis.body["data"]["import_id"].get<long long>());
    Answer answer = in(m_market, "POST", base + "/validate", GetParam().body);
    EXPECT_EQ(answer.status, 422);
    EXPECT_TRUE(answer.body["errors"][GetParam().field][0].is_string()) << answer.body.dump();
    // An import may be committed only after a validation that succeeded, so the refused one above
    // must not have opened the way.
    EXPECT_EQ(in(m_market, "POST", base + "/commit").status, 422) << "not validated";
}

// Builds the list form the API expects, one object per column. The order is kept, because errors
// refer to entries by position, and a null target marks a column that is to be ignored.
Json mappingOf(std::initializer_list<std::pair<const char*, Json>> entries)
{
    Json list = Json::array();
    for (const auto& [column, target] : entries)
        list.push_back(Json{{"source_column", column}, {"target_field", target}});
    return list;
}

// A name column is compulsory, must exist in the file and may be mapped once. `UnknownTarget`
// blames position 1 because its second entry is the bad one. In `MappingNotAList` the nested
// braces form an object with the column as its key, not a list.
INSTANTIATE_TEST_SUITE_P(
    Market, ImportValidations,
    ::testing::Values(
        BadValidation{"NoNameColumn",
                      {{"mapping", mappingOf({{"نام", nullptr}, {"قیمت", "sale_price"}})},
                       {"duplicate_strategy", "create_only"}},
                      "mapping"},
        BadValidation{
            "NameFromAColumnTheFileLacks",
            {{"mapping", mappingOf({{"عنوان", "name"}})}, {"duplicate_strategy", "create_only"}},
            "mapping"},
        BadValidation{"UnknownTarget",
                      {{"mapping", mappingOf({{"نام", "name"}, {"رنگ", "colour"}})},
                       {"duplicate_strategy", "create_only"}},
                      "mapping.1.target_field"},
        BadValidation{"TwoColumnsForOneField",
                      {{"mapping", mappingOf({{"نام", "name"}, {"رنگ", "name"}})},
                       {"duplicate_strategy", "upsert"}},
                      "mapping"},
        BadValidation{"MappingNotAList",
                      {{"mapping", {{"نام", "name"}}}, {"duplicate_strategy", "upsert"}},
                      "mapping"},
        BadValidation{"UnknownStrategy",
                      {{"mapping", mappingOf({{"نام", "name"}})}, {"duplicate_strategy", "merge"}},
                      "duplicate_strategy"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Catalog, UnknownImportsAre404)
{
    // The POST requests have an empty object, which a known import would refuse for its content,
    // so the 404 shows that the import is looked up before the body is judged.
    for (const auto& [method, path] : std::vector<std::pair<std::string, std::string>>{
             {"GET", "/api/products/import/999"},
             {"POST", "/api/products/import/999/validate"},
             {"POST", "/api/products/import/999/commit"}}) {
        Answer answer = in(m_market, method, path, Json::object());
        EXPECT_EQ(answer.status, 404) << method << ' ' << path;
        EXPECT_TRUE(answer.body["message"].is_string());
    }
}

TEST_F(Catalog, MappingPresetsAreSavedListedOfferedAndDeleted)
{
    const std::string presets = "/api/products/import/mapping-presets";
    EXPECT_EQ(in(m_market, "GET", presets).body["data"], Json::array());
    // Has three columns, one of them ignored. The preset must keep that entry with its null, so
    // that the user's decision to ignore the column is not lost.
    const Json mapping = mappingOf({{"عنوان", "name"}, {"رنگ", nullptr}, {"مبلغ", "sale_price"}});
    Answer saved = in(m_market, "POST", presets,
                      Json{{"name", "فایل پخش‌کننده"}, {"mapping", mapping}});
    ASSERT_EQ(saved.status, 201) << saved.body.dump();
    EXPECT_EQ(saved.body["data"]["name"], "فایل پخش‌کننده");
    EXPECT_EQ(saved.body["data"]["mapping"], mapping) << "an ignored column stays, with null";
    EXPECT_EQ(in(m_market, "GET", presets).body["data"], Json::array({saved.body["data"]}));
    // Uploading a file offers the saved presets along with the analysis. This file lacks the
    // ignored column, so a preset is offered even when its columns are not exactly those of the
    // file.
    EXPECT_EQ(
        upload(m_market, "b.csv", "عنوان,مبلغ\r\nچای,1000\r\n").body["data"]["mapping_presets"],
        Json::array({saved.body["data"]}));
    EXPECT_EQ(in(m_shop, "GET", presets).body["data"], Json::array()) << "per business";

    // In order: a name already used in this business, an empty name, and a mapping to a target the
    // server does not know.
    for (const Json& refused :
         {Json{{"name", "فایل پخش‌کننده"}, {"mapping", mapping}},
          Json{{"name", ""}, {"mapping", mapping}},
          Json{{"name", "دیگری"}, {"mapping", mappingOf({{"عنوان", "title"}})}}}) {
        Answer answer = in(m_market, "POST", presets, refused);
        EXPECT_EQ(answer.status, 422) << refused.dump();
        EXPECT_TRUE(answer.body["errors"].is_object());
    }

    const std::string one =
        presets + "/" + std::to_string(saved.body["data"]["id"].get<long long>());
    EXPECT_EQ(in(m_market, "DELETE", one).status, 200);
    // The second deletion finds nothing, which shows that the first one took effect.
    EXPECT_EQ(in(m_market, "DELETE", one).status, 404);
    EXPECT_EQ(in(m_market, "GET", presets).body["data"], Json::array());
}

TEST_F(Catalog, ACategoryFileBuildsTheTreeAndMatchesWhatExists)
{
    // The first row names a category that exists, the second adds a child to an existing path. The
    // others build a new branch in which each row relies on the one before, until the last would
    // need a fourth level. Parent paths are written with both "›" and "/", and either must be
    // understood.
    Answer analysis = upload(m_market, "دسته‌ها.csv",
                             "نام,مسیر والد\r\n"
                             "لبنیات,\r\n"
                             "پنیر پیتزا,لبنیات › پنیر و کره\r\n"
                             "ظروف یکبارمصرف,\r\n"
                             "بشقاب,ظروف یکبارمصرف\r\n"
                             "کاغذی,ظروف یکبارمصرف/بشقاب\r\n"
                             "خیلی عمیق,ظروف یکبارمصرف/بشقاب/کاغذی\r\n");
    ASSERT_EQ(analysis.status, 201) << analysis.body.dump();
    const Json& data = analysis.body["data"];
    EXPECT_EQ(data["kind"], "categories");
    const std::string base =
        "/api/products/import/" + std::to_string(data["import_id"].get<long long>());
    const Json result =
        in(m_market, "POST", base + "/validate",
           Json{{"mapping", data["suggested_mapping"]}, {"duplicate_strategy", "create_only"}})
            .body["data"];
    EXPECT_EQ(result["kind"], "categories");
    EXPECT_EQ(result["error_rows"], 1) << "a fourth level";
    EXPECT_EQ(result["preview"]["created_count"], 4);
    // The existing category counts as updated in the preview and as matched in the summary,
    // although the strategy is `create_only`. Products that already exist are reported as skipped
    // instead.
    EXPECT_EQ(result["preview"]["updated_count"], 1);
    EXPECT_EQ(result["preview"]["summary"]["categories_created"], 4);
    EXPECT_EQ(result["preview"]["summary"]["categories_matched"], 1);

    const auto before = categories(m_market).size();
    ASSERT_EQ(in(m_market, "POST", base + "/commit").status, 202);
    advance(kImportJobEndsAfter);
    // The answer is not used. The read stands between moving the clock and looking at the catalog,
    // the same order the other import tests follow.
    in(m_market, "GET", base);
    EXPECT_EQ(categories(m_market).size(), before + 4);
    // Finds the new category's id by its name, then checks that it hangs below the last part of
    // its path and not below the root that the path starts with.
    const Json pizza = resolve(m_market, Json("{category:پنیر پیتزا}"));
    for (const Json& category : categories(m_market))
        if (category["id"] == pizza) {
            EXPECT_EQ(category["parent_id"], categoryId(m_market, "پنیر و کره"));
        }
}

} // namespace
} // namespace orvane::standin::testing
