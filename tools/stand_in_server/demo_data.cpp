#include "tools/stand_in_server/accounting_ledger.h"
#include "tools/stand_in_server/store.h"

namespace orvane::standin {

namespace {

// Opened with the fiscal year that holds today, so this year's books carry what it opened with.
TreasuryAccount& addDemoTreasuryAccount(Store& store, Business& business, std::string type,
                                        std::string name)
{
    TreasuryAccount account;
    account.type = std::move(type);
    account.name = std::move(name);
    return addTreasuryAccount(store, business, std::move(account),
                              demoBooksOpenedOn(store, business));
}

// The supermarket buys from two connected distributors: one delivered two invoices that wait for
// review (and an older one already imported), the other has just offered to connect.
void seedDemoConnections(Business& market)
{
    ConnectionsData& data = market.connections;
    data.incoming = {{"conn-alborz", "active", "پخش سراسری البرز", std::nullopt},
                     {"conn-golrang", "pending", "بازرگانی گلرنگ", std::nullopt}};
    data.received = {{"rinv-1041",
                      "conn-alborz",
                      "imported",
                      "S-1041",
                      "2026-11-28",
                      std::nullopt,
                      {{1, "روغن آفتابگردان ۱.۵ لیتری", 12, "عدد", 1'650'000, std::nullopt}},
                      std::nullopt},
                     {"rinv-1057",
                      "conn-alborz",
                      "pending",
                      "S-1057",
                      "2026-12-08",
                      "2026-12-22",
                      {{1, "شیر کم‌چرب ۱ لیتری", 24, "عدد", 380'000, std::nullopt},
                       {2, "ماست پرچرب ۹۰۰ گرمی", 12, "عدد", 720'000, std::nullopt},
                       {3, "پنیر سفید ۴۰۰ گرمی", 10, "بسته", 950'000, std::nullopt}},
                      std::nullopt},
                     {"rinv-1063",
                      "conn-alborz",
                      "pending",
                      "S-1063",
                      "2026-12-12",
                      std::nullopt,
                      {{1, "برنج ایرانی ۱۰ کیلویی", 4, "کیسه", 14'500'000, std::nullopt},
                       {2, "شکر ۱ کیلویی", 2.5, "کارتن", 2'100'000, std::nullopt}},
                      std::nullopt}};
    // The server's guesses among the market's own products: milk, cheese and rice; the rest the
    // buyer matches by hand.
    const auto productCoded = [&market](const char* code) -> std::optional<std::int64_t> {
        for (const auto& [id, product] : market.catalog.products)
            if (product.code == code)
                return id;
        return std::nullopt;
    };
    data.received[1].lines[0].suggestedProductId = productCoded("M-1001");
    data.received[1].lines[2].suggestedProductId = productCoded("M-1201");
    data.received[2].lines[0].suggestedProductId = productCoded("M-3001");
}

} // namespace

void seedDemoData(Store& store)
{
    User& demo = store.addUser("سارا احمدی", kDemoMobile, kDemoPassword);

    // Owned, not set up yet: the setup wizard opens with every step.
    Business& shop = store.addBusiness(kDemoShop);
    shop.setup.sellerName = "فروشگاه دیجیتال آرین";
    shop.setup.allowNegativeStock = false;
    addDemoTreasuryAccount(store, shop, "cash", "صندوق فروشگاه");
    store.memberships.push_back({demo.id, shop.id, "owner"});
    store.preferencesOf(demo.id, shop.id) = Preferences{};

    // Worked in as staff, set up long ago.
    Business& market = store.addBusiness(kDemoMarket);
    BusinessSetup& setup = market.setup;
    setup.completed = true;
    setup.chartSeeded = true;
    setup.category = "supermarket";
    setup.sellerName = "سوپرمارکت رضایی";
    setup.vatRatePercent = 9;
    setup.currencyDisplayUnit = "rial";
    setup.fiscalYearStartDate = "2024-03-20";
    addDemoTreasuryAccount(store, market, "cash", "صندوق اصلی").openingBalance = 25'000'000;
    TreasuryAccount& bank = addDemoTreasuryAccount(store, market, "bank", "بانک ملت — جاری");
    bank.bankName = "بانک ملت";
    bank.accountNumber = "4471829306";
    bank.iban = "IR120120000000004471829306";
    bank.openingBalance = 480'000'000;
    store.memberships.push_back({demo.id, market.id, "staff"});
    Preferences& marketPreferences = store.preferencesOf(demo.id, market.id);
    marketPreferences.viewChosen = true;
    marketPreferences.welcomeCompleted = true;
    marketPreferences.overdueDigest = true;

    for (Business* business : {&shop, &market}) {
        seedDemoCatalog(store, *business);
        seedDemoInvoicing(store, *business);
    }
    seedDemoAnnouncements(store);
    seedDemoConnections(market);
    seedDemoMudian(store, market);
    seedDemoThankYou(market);

    // A customer account at a business the demo user does not work in.
    PortalAccount cafe;
    cafe.id = "pa-cafe-naranj";
    cafe.mobile = demo.mobile;
    cafe.shopName = "کافه نارنج";
    cafe.net = 1'850'000;
    cafe.direction = "party_owes";
    store.portalAccounts.push_back(std::move(cafe));

    seedNewBusinessDemo(store);
    seedMarketOwnerDemo(store);
    seedPortalOnlyDemo(store);
}

} // namespace orvane::standin
