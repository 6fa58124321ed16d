// Parties over HTTP: the list's filters, saving with validation and duplicate warnings,
// delete rules, balances and statements that follow invoices and payments, insights.
#include "tools/stand_in_server/tests/invoicing_fixture.h"

#include <set>

namespace orvane::standin::testing {
namespace {

using Parties = InvoicingFixture;

// A set drops order and repeats, so a test that cares about either has to check it separately.
std::set<std::string> partyNamesOf(const Json& page)
{
    std::set<std::string> names;
    for (const Json& party : page["data"])
        names.insert(party["name"].get<std::string>());
    return names;
}

TEST_F(Parties, ListFiltersByActivityTypeBalanceAndSearch)
{
    const std::string restaurant = "رستوران شب‌های تهران", hamid = "حمید کریمی",
                      cafe = "کافه ترنج", mahdi = "مهدی صالحی", zahra = "زهرا موسوی",
                      dairy = "شرکت پخش لبنیات پگاه", drinks = "پخش سراسری نوشیدنی زمزم",
                      wholesale = "بنکداری برادران نوری";
    // With no filter only active parties are listed, seven of them; the eighth, زهرا موسوی, shows
    // up only with is_active=0 or is_active=all. The three balance filters split those seven into
    // 3 creditors, 2 debtors and 2 settled. بنکداری برادران نوری comes back for suppliers and for
    // customers alike. The phone searches all look for the same number, and must find it whatever
    // digits, space or dash it is typed with.
    const std::vector<std::pair<std::string, std::set<std::string>>> cases{
        {"", {restaurant, hamid, cafe, mahdi, dairy, drinks, wholesale}},
        {"is_active=0", {zahra}},
        {"type=supplier", {dairy, drinks, wholesale}},
        {"type=customer&is_active=all", {restaurant, hamid, cafe, mahdi, zahra, wholesale}},
        {"balance=creditor", {dairy, drinks, wholesale}},
        {"balance=debtor", {restaurant, mahdi}},
        {"balance=settled", {hamid, cafe}},
        {"q=%D8%B4%D8%A8%D9%87%D8%A7%DB%8C", {restaurant}}, // شبهای, without the joiner
        {"q=0912123", {hamid}},
        {"q=%DB%B0%DB%B9%DB%B1%DB%B2%DB%B1%DB%B2%DB%B3", {hamid}},    // ۰۹۱۲۱۲۳
        {"q=%DB%B0%DB%B9%DB%B1%DB%B2%20%DB%B1%DB%B2%DB%B3", {hamid}}, // ۰۹۱۲ ۱۲۳
        {"q=0912-123", {hamid}},
        {"q=%D9%BE%D8%AE%D8%B4&type=supplier", {dairy, drinks}}, // پخش
    };
    for (const auto& [query, names] : cases) {
        SCOPED_TRACE(query);
        Answer answer = call(m_market, "GET", "/api/parties?" + query);
        ASSERT_EQ(answer.status, 200);
        EXPECT_EQ(partyNamesOf(answer.body), names);
        // The set of names would hide a party listed twice, so the total is compared as well.
        EXPECT_EQ(answer.body["meta"]["total"], names.size());
    }

    // Only the first row is compared, which is enough to tell the sort key and direction apart.
    const auto firstOf = [&](const std::string& query) {
        return call(m_market, "GET", "/api/parties?" + query).body["data"][0]["name"];
    };
    // The sort goes by signed balance: what a party owes the business is positive, what it is owed
    // is negative. Descending therefore starts with the largest debtor, and ascending with the
    // party the business owes most.
    EXPECT_EQ(firstOf("sort=balance&direction=desc"), restaurant);
    EXPECT_EQ(firstOf("sort=balance&direction=asc"), drinks);
    // With no direction given, names go from the start of the alphabet.
    EXPECT_EQ(firstOf("sort=name"), wholesale);

    // Each query has one bad parameter and must give exactly one error, so a fault in one filter
    // is not reported against others.
    for (const std::string bad :
         {"type=vendor", "is_active=yes", "balance=owing", "sort=age", "direction=up", "page=0"}) {
        SCOPED_TRACE(bad);
        Answer refused = call(m_market, "GET", "/api/parties?" + bad);
        EXPECT_EQ(refused.status, 422);
        EXPECT_EQ(refused.body["errors"].size(), 1u);
    }
}

TEST_F(Parties, APlusInTheSearchIsAPlusOnlyWhenEncoded)
{
    ASSERT_EQ(
        call(m_shop, "POST", "/api/parties", Json{{"type", "customer"}, {"name", "C++ Store"}})
            .status,
        201);
    // Read after the new party is saved, so the total includes it and can be compared with the
    // later search.
    const Json all = call(m_shop, "GET", "/api/parties").body["meta"]["total"];
    // %2B%2B decodes to "++", which only "C++ Store" contains.
    EXPECT_EQ(call(m_shop, "GET", "/api/parties?q=%2B%2B").body["meta"]["total"], 1);
    // A bare "+" is a space, so "++" searches for nothing and lists everyone.
    EXPECT_EQ(call(m_shop, "GET", "/api/parties?q=++").body["meta"]["total"], all);
}

TEST_F(Parties, SaveTrimsAndWarnsOfLikelyDuplicates)
{
    // Spaces around the name, Persian digits in the national id and spaces in the phone are all
    // accepted. The checks below expect the name trimmed and the id as 0012345679. Optional fields
    // may be sent as null.
    const Json full{
        {"type", "customer"},       {"name", "  فروشگاه نمونه  "}, {"national_id", "۰۰۱۲۳۴۵۶۷۹"},
        {"economic_code", nullptr}, {"postal_code", "1234567890"}, {"person_kind", "individual"},
        {"phone", "0912 000 1111"}, {"address", nullptr},          {"credit_limit", 5'000'000}};
    Answer created = call(m_shop, "POST", "/api/parties", full);
    ASSERT_EQ(created.status, 201) << created.body.dump();
    const Json& party = created.body["data"];
    EXPECT_EQ(party["name"], "فروشگاه نمونه");
    EXPECT_EQ(party["national_id"], "0012345679");
    EXPECT_EQ(party["credit_limit"], 5'000'000);
    EXPECT_EQ(party["outstanding_balance"], 0);
    EXPECT_EQ(party["is_active"], true);
    // With nothing to warn of there is no "meta" key at all, rather than an empty list in it.
    EXPECT_FALSE(created.body.contains("meta"));

    // The national id has to go, because one that another party holds is refused and not merely
    // warned of. The name stays and the phone is the same number spelled with the country code,
    // which is allowed: the save still answers 201.
    Json twin = full;
    twin["national_id"] = nullptr;
    twin["phone"] = "+98 912 000 1111";
    Answer warned = call(m_shop, "POST", "/api/parties", twin);
    ASSERT_EQ(warned.status, 201);
    const Json& warnings = warned.body["meta"]["warnings"];
    ASSERT_EQ(warnings.size(), 2u);
    for (const Json& warning : warnings) {
        EXPECT_FALSE(warning["message"].get<std::string>().empty());
        // Only the earlier party is named; the one just saved does not count as its own duplicate.
        EXPECT_EQ(warning["party_ids"], Json::array({party["id"]}));
    }

    // Goes back to the first party with its own national id still in the body, so the check for a
    // taken id must leave out the party being saved. Sending null empties a field that had a
    // value.
    Json cleared = full;
    cleared["phone"] = nullptr;
    cleared["credit_limit"] = nullptr;
    cleared["type"] = "both";
    const std::string path = "/api/parties/" + party["id"].dump();
    Answer saved = call(m_shop, "PUT", path, cleared);
    ASSERT_EQ(saved.status, 200) << saved.body.dump();
    EXPECT_TRUE(saved.body["data"]["phone"].is_null());
    EXPECT_TRUE(saved.body["data"]["credit_limit"].is_null());
    // Read again with a separate request, to show that the change was stored and not just echoed.
    EXPECT_EQ(data(m_shop, path)["type"], "both");
}

TEST_F(Parties, SaveRefusesBadFieldsOneByOne)
{
    const Json good{{"type", "supplier"}, {"name", "تأمین‌کننده‌ی تازه"}};
    // Each value is put into a body that is otherwise good, so the refusal can only come from that
    // field. A name of blanks counts as missing, and a limit fails both for being negative and for
    // not being a number.
    const std::vector<std::pair<std::string, Json>> cases{
        {"name", "   "},
        {"type", "vendor"},
        {"national_id", "12345"},
        {"national_id", "0076543210"}, // علی رضایی's
        {"economic_code", "12ab"},
        {"postal_code", "123"},
        {"person_kind", "company"},
        {"phone", "call me"},
        {"credit_limit", -1},
        {"credit_limit", "many"},
    };
    for (const auto& [field, value] : cases) {
        SCOPED_TRACE(field + " = " + value.dump());
        Json body = good;
        body[field] = value;
        Answer refused = call(m_shop, "POST", "/api/parties", body);
        EXPECT_EQ(refused.status, 422);
        // The body is not constant, so a field missing from the errors reads as null and fails
        // this check with the body printed, instead of throwing.
        EXPECT_TRUE(refused.body["errors"][field][0].is_string()) << refused.body.dump();
    }
    // Leaving the name out altogether is refused under the same key as a blank one.
    Answer missingName = call(m_shop, "POST", "/api/parties", Json{{"type", "customer"}});
    EXPECT_TRUE(missingName.body["errors"]["name"][0].is_string());
    // The body is valid, so the 404 can only be for the unknown id.
    EXPECT_EQ(call(m_shop, "PUT", "/api/parties/999", good).status, 404);
}

// However the phone is written (Persian digits, spaces, the country code), a save names the
// party that already has that number.
TEST_F(Parties, SaveWarnsOfTheSamePhoneInAnySpelling)
{
    Answer first =
        call(m_shop, "POST", "/api/parties",
             Json{{"type", "customer"}, {"name", "مشتری اول"}, {"phone", "09127770000"}});
    ASSERT_EQ(first.status, 201) << first.body.dump();
    const Json firstId = first.body["data"]["id"];
    // The first and last look alike but use different characters: Persian digits in the first,
    // Arabic ones in the last.
    const std::vector<std::string> spellings{"۰۹۱۲۷۷۷۰۰۰۰", "0912 777 0000", "+98 912 777 0000",
                                             "٠٩١٢٧٧٧٠٠٠٠"};
    // Numbers the names so that no two parties share one, which leaves the phone as the only thing
    // to warn of.
    int n = 0;
    for (const std::string& phone : spellings) {
        SCOPED_TRACE(phone);
        Answer saved = call(m_shop, "POST", "/api/parties",
                            Json{{"type", "customer"},
                                 {"name", "مشتری تازه " + std::to_string(++n)},
                                 {"phone", phone}});
        ASSERT_EQ(saved.status, 201) << saved.body.dump();
        const Json& warnings = saved.body["meta"]["warnings"];
        // There is one warning however many parties match. By the fourth save four earlier ones
        // have this number, and the first of them must still lead the list of ids.
        ASSERT_EQ(warnings.size(), 1u) << saved.body.dump();
        EXPECT_EQ(warnings[0]["field"], "phone");
        EXPECT_EQ(warnings[0]["party_ids"][0], firstId);
    }
    // One digit off the shared number, so it must bring no warning.
    Answer other =
        call(m_shop, "POST", "/api/parties",
             Json{{"type", "customer"}, {"name", "مشتری دیگر"}, {"phone", "09127770001"}});
    EXPECT_FALSE(other.body.contains("meta")) << other.body.dump();
}

// A refusal of a chosen shape, for clients that must read bodies the stand-in never makes itself:
// answered once as given, and the save is not carried out.
TEST_F(Parties, ARefusalOfAChosenShapeIsAnsweredOnceAsGiven)
{
    // Differs from the server's own refusals in two ways: "nickname" is no field that these tests
    // send, and "name" holds plain text where a list of messages is usual.
    const Json refusal{{"message", "اطلاعات نامعتبر است."},
                       {"errors", Json{{"nickname", Json::array({"نام مستعار معتبر نیست."})},
                                       {"name", "not a list"}}}};
    Answer armed = call(
        "", "POST", "/_stand-in/fail-once",
        Json{{"method", "POST"}, {"path", "/api/parties"}, {"status", 422}, {"body", refusal}});
    ASSERT_EQ(armed.status, 200) << armed.body.dump();
    const Json party{{"type", "customer"}, {"name", "شکل‌دار"}};
    Answer refused = call(m_shop, "POST", "/api/parties", party);
    EXPECT_EQ(refused.status, 422);
    EXPECT_EQ(refused.body, refusal);
    // Searches for the first part of the refused party's name. Finding nobody shows that the save
    // was not carried out, and the same save then succeeds because the refusal has been used up.
    EXPECT_EQ(data(m_shop, "/api/parties?q=%D8%B4%DA%A9%D9%84").size(), 0u);
    EXPECT_EQ(call(m_shop, "POST", "/api/parties", party).status, 201);

    // The body to answer with must not be plain text. The missing status is not the reason for the
    // 422, as a failure can be armed without one.
    EXPECT_EQ(call("", "POST", "/_stand-in/fail-once",
                   Json{{"method", "POST"}, {"path", "/api/parties"}, {"body", "text"}})
                  .status,
              422);
}

TEST_F(Parties, DeleteOnlyWithoutInvoicesOrBalanceAndDeactivateInstead)
{
    const std::vector<std::string> kept{"علی رضایی",
                                        "تجهیزات رایانه‌ای البرز"};
    for (const std::string& name : kept) {
        SCOPED_TRACE(name);
        Answer refused =
            call(m_shop, "DELETE", "/api/parties/" + std::to_string(partyId(m_shop, name)));
        EXPECT_EQ(refused.status, 422);
        // The refusal has to mention deactivating, the word searched for here, so that the user
        // learns what to do instead.
        EXPECT_NE(refused.body["message"].get<std::string>().find("غیرفعال"), std::string::npos);
    }

    // A party with no invoices and no balance, which may be deleted. It is first taken through
    // deactivation, which hides it from the default list, and back again.
    const std::int64_t id =
        call(m_shop, "POST", "/api/parties", Json{{"type", "customer"}, {"name", "رهگذر"}})
            .body["data"]["id"];
    const std::string path = "/api/parties/" + std::to_string(id);
    EXPECT_EQ(call(m_shop, "POST", path + "/deactivate").body["data"]["is_active"], false);
    EXPECT_FALSE(partyNamesOf(call(m_shop, "GET", "/api/parties").body).count("رهگذر"));
    EXPECT_EQ(call(m_shop, "POST", path + "/activate").body["data"]["is_active"], true);
    EXPECT_EQ(call(m_shop, "DELETE", path).status, 200);
    // Unlike a deactivated party, a deleted one can no longer be read by its id.
    EXPECT_EQ(call(m_shop, "GET", path).status, 404);
}

TEST_F(Parties, BalanceAndStatementFollowInvoicesAndPayments)
{
    // Of type "both", because it is sold to and bought from below.
    const std::int64_t party =
        call(m_shop, "POST", "/api/parties", Json{{"type", "both"}, {"name", "همکار تازه"}})
            .body["data"]["id"];
    const std::string path = "/api/parties/" + std::to_string(party);
    const std::int64_t stick = productId(m_shop, "D-2103");
    // Drafts an invoice of one line at 1,000 a unit and issues it. Without terms nothing is paid.
    // A tenth is added to the line, so quantities 1, 2 and 3 come to 1,100, 2,200 and 3,300.
    const auto issueNew = [&](const std::string& type, double quantity,
                              const std::optional<Json>& terms) {
        const std::int64_t id =
            createDraft(m_shop, draftBody(party, {line(stick, quantity, 1'000)}, type));
        EXPECT_EQ(issue(m_shop, id, terms).status, 200);
    };
    issueNew("sales", 1, std::nullopt); // 1,100 owed to the business
    EXPECT_EQ(data(m_shop, path)["outstanding_balance"], 1'100);
    issueNew("sales", 2, Json{{"paid_amount", 500}}); // 2,200, of which 500 paid
    issueNew("purchase", 3, std::nullopt);            // 3,300 owed to the party

    const Json balance = data(m_shop, path);
    // Receivable is 1,100 + 2,200 - 500 = 2,800 and payable is 3,300. The balance is the first
    // less the second, -500, so the business now owes the party.
    EXPECT_EQ(balance["outstanding_balance"], -500);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(balance["balance_breakdown"], (Json{{"receivable", 2'800}, {"payable", 3'300}}));
    EXPECT_EQ(data(m_shop, path + "/balance")["outstanding_balance"], -500);
    EXPECT_EQ(call(m_shop, "GET", path + "/invoices").body["meta"]["total"], 3);

    const Json statement = data(m_shop, path + "/statement");
    EXPECT_EQ(statement["opening_balance"], 0);
    EXPECT_EQ(statement["closing_balance"], -500);
    struct Row
    {
        std::int64_t debit, credit, running;
    };
    // Sales are debits, while the purchase and the payment received are credits: 0 + 1,100 =
    // 1,100, + 2,200 = 3,300, - 3,300 = 0, - 500 = -500. The payment comes last, after the
    // purchase, although it was made with the second sale.
    const std::vector<Row> rows{
        {1'100, 0, 1'100}, {2'200, 0, 3'300}, {0, 3'300, 0}, {0, 500, -500}};
    // Fatal, because the loop indexes both lists by the same number.
    ASSERT_EQ(statement["rows"].size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        const Json& row = statement["rows"][i];
        EXPECT_EQ(row["debit"], rows[i].debit);
        EXPECT_EQ(row["credit"], rows[i].credit);
        EXPECT_EQ(row["running_balance"], rows[i].running);
        EXPECT_EQ(row["can_erase"], false);
    }
    // The source type tells an invoice row from a payment row, and the payment row also carries
    // the id of its treasury transaction.
    EXPECT_EQ(statement["rows"][0]["source_type"], "App\\Models\\Invoice");
    EXPECT_EQ(statement["rows"][3]["source_type"], "App\\Models\\TreasuryTransaction");
    EXPECT_TRUE(statement["rows"][3]["treasury_transaction_id"].is_number_integer());

    // All four rows fall before this date, so their sum moves into the opening balance; with no
    // rows left, the closing balance equals it.
    const Json later = data(m_shop, path + "/statement?from=2025-06-02");
    EXPECT_EQ(later["opening_balance"], -500);
    EXPECT_EQ(later["closing_balance"], -500);
    EXPECT_TRUE(later["rows"].empty());
    // A range that ends before it starts is refused rather than answered with an empty statement.
    EXPECT_EQ(call(m_shop, "GET", path + "/statement?from=2025-06-02&to=2025-06-01").status, 422);
}

TEST_F(Parties, InsightsOfACustomerAndASupplier)
{
    const std::string restaurant =
        "/api/parties/" +
        std::to_string(partyId(m_market, "رستوران شب‌های تهران"));
    const Json all = data(m_market, restaurant + "/insights?period=all");
    EXPECT_EQ(all["access"], "full");
    EXPECT_EQ(all["is_customer"], true);
    EXPECT_EQ(all["credit"]["limit"], 400'000'000);
    // The credit used is the outstanding balance itself, so the two are compared with each other
    // and not with a fixed figure.
    EXPECT_EQ(all["credit"]["used"], data(m_market, restaurant)["outstanding_balance"]);
    EXPECT_EQ(all["summary"]["invoices_count"], 2);
    EXPECT_EQ(all["relationship"]["invoices_count"], 2);
    EXPECT_EQ(all["payment_behavior"]["overdue"]["count"], 1);
    // The trend has twelve entries although the party has just two invoices.
    EXPECT_EQ(all["trend"].size(), 12u);
    // The purchases part is null for this customer, just as the summary is null for the supplier
    // below.
    EXPECT_TRUE(all["purchases"].is_null());
    EXPECT_FALSE(all["top_products"].empty());
    // The last week holds the invoice issued five days ago only.
    EXPECT_EQ(data(m_market, restaurant + "/insights?period=7d")["summary"]["invoices_count"], 1);

    const Json supplier =
        data(m_market, "/api/parties/" + std::to_string(partyId(m_market, "شرکت پخش لبنیات پگاه")) +
                           "/insights?period=fiscal_year");
    EXPECT_EQ(supplier["is_supplier"], true);
    EXPECT_TRUE(supplier["summary"].is_null());
    EXPECT_EQ(supplier["purchases"]["payment_behavior"]["payments_count"], 1);

    // The period has to be one of the known names, such as "all", "7d" or "fiscal_year"; "year" is
    // not one of them.
    Answer refused = call(m_market, "GET", restaurant + "/insights?period=year");
    EXPECT_EQ(refused.status, 422);
    EXPECT_TRUE(refused.body["errors"]["period"][0].is_string());
}

} // namespace
} // namespace orvane::standin::testing
