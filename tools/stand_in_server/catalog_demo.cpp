// The demo catalogs: a supermarket assortment for the market and a digital store for the shop,
// with categories in up to three levels, barcodes, and stock that is plenty, low, out or not
// tracked, each with its opening movement.
#include "tools/stand_in_server/catalog_support.h"

#include <chrono>
#include <map>

namespace orvane::standin {

namespace {

// One category row. The keys exist only while seeding: they tie rows and products together and are
// replaced by the ids the catalog hands out.
struct DemoCategorySeed
{
    // Must be unique within its table, since a repeated key would make later rows point to the
    // newer category. The pointers lead to string literals, so nothing has to be freed.
    const char* key;
    const char* name;
    // Must name a row further up in the same table, because the parent's id is looked up while the
    // rows are read in order.
    const char* parentKey; // nullptr: top level
};

// Stock: `stock` below zero means not tracked; `opening` below zero means the stock itself was
// the opening balance, otherwise the stock was counted down (or up) to `stock` later.
struct DemoProductSeed
{
    // The rows fill these fields by position, so moving or inserting a field here silently shifts
    // the values of the rows below.
    const char* code; // nullptr: none
    const char* name;
    // Has to be a key of the category table that is seeded with the product; an unknown one throws
    // while seeding.
    const char* categoryKey; // nullptr: uncategorised
    const char* unit;
    std::int64_t salePrice;
    // Serves twice: as the product's purchase price and as the unit cost of its opening stock,
    // which makes it the first average cost.
    std::int64_t purchasePrice; // 0: none
    // Zero and below zero differ: 0 is a tracked product that has run out, -1 a product whose
    // stock is not followed.
    double stock;
    // A product is low when its stock is at or below this, so 0 would be a real minimum and only a
    // negative value leaves it out.
    double minStock; // below zero: none
    // From here on the fields have defaults, so a row may end early. A row that needs a later
    // field, such as `service`, must spell out the ones between.
    double opening = -1;
    // The stems are cut at fixed places, so one of another length would spoil those after it. The
    // check digit is left out here and worked out while seeding.
    const char* barcodes = nullptr; // 12-digit stems, "|" between two
    bool taxExempt = false;
    bool active = true;
    // Copied to the product as it stands; no sale movements are made for it.
    int timesSold = 0;
    const char* mudianItemId = nullptr;
    const char* description = nullptr;
    // Makes the type "service" and switches stock tracking off, whatever `stock` says.
    bool service = false;
};

// Parents stand before their children. "rice" lies under "grains" and that under "grocery", which
// uses up the three levels a tree may have.
const std::vector<DemoCategorySeed> kMarketCategorySeeds{{"dairy", "لبنیات", nullptr},
                                                         {"milk", "شیر", "dairy"},
                                                         {"yogurt", "ماست و دوغ", "dairy"},
                                                         {"cheese", "پنیر و کره", "dairy"},
                                                         {"drinks", "نوشیدنی", nullptr},
                                                         {"soda", "نوشابه", "drinks"},
                                                         {"water", "آب معدنی", "drinks"},
                                                         {"juice", "آبمیوه", "drinks"},
                                                         {"grocery", "خواربار", nullptr},
                                                         {"grains", "برنج و حبوبات", "grocery"},
                                                         {"rice", "برنج", "grains"},
                                                         {"beans", "حبوبات", "grains"},
                                                         {"oil", "روغن", "grocery"},
                                                         {"spice", "ادویه و چاشنی", "grocery"},
                                                         {"canned", "کنسرو", "grocery"},
                                                         {"snacks", "تنقلات", nullptr},
                                                         {"chips", "چیپس و پفک", "snacks"},
                                                         {"biscuit", "بیسکویت و کیک", "snacks"},
                                                         {"clean", "شوینده و بهداشتی", nullptr},
                                                         {"detergent", "شوینده", "clean"},
                                                         {"personal", "بهداشت شخصی", "clean"},
                                                         {"produce", "میوه و سبزی", nullptr},
                                                         {"services", "خدمات", nullptr}};

// The stock figures are chosen to show the different states. M-1002 opens with 30, is counted down
// by 24 to 6 and is low against its minimum of 12. M-1003 falls from 24 to 0 and is out of stock.
// M-2102 has 0 without an opening, so it is out of stock with no movement at all. M-4102 has -1
// and is not tracked. The bread has neither code nor category, which covers both optional fields.
const std::vector<DemoProductSeed> kMarketProductSeeds{
    {"M-1001", "شیر کم‌چرب 1 لیتری", "milk", "بطری", 420'000, 360'000, 48, 12, -1,
     "626000100001|626000100901", true, true, 40},
    {"M-1002", "شیر پرچرب 1 لیتری", "milk", "بطری", 450'000, 385'000, 6, 12, 30, "626000100002",
     true, true, 25},
    {"M-1003", "شیر کاکائو 200 میلی‌لیتری", "milk", "عدد", 150'000, 120'000, 0,
     10, 24, "626000100003", true, true, 12},
    {"M-1101", "ماست همزده 1.5 کیلویی", "yogurt", "عدد", 980'000, 850'000, 15, 5, -1,
     "626000100011", true},
    {"M-1102", "دوغ گازدار 1.5 لیتری", "yogurt", "بطری", 380'000, 310'000, 30, 10, -1,
     "626000100012", true, true, 9},
    {"M-1201", "پنیر سفید 400 گرمی", "cheese", "بسته", 1'150'000, 980'000, 9, 4, -1, "626000100021",
     true},
    {"M-1202", "کره حیوانی 100 گرمی", "cheese", "عدد", 890'000, 760'000, 3, 5, -1, "626000100022",
     true},
    {"M-2001", "نوشابه کولا 1.5 لیتری", "soda", "بطری", 350'000, 280'000, 60, 24, -1,
     "626000200001", false, true, 30},
    {"M-2002", "نوشابه پرتقالی 300 میلی‌لیتری", "soda", "قوطی", 180'000,
     140'000, 72, 24, -1, "626000200002"},
    {"M-2101", "آب معدنی 1.5 لیتری", "water", "بطری", 120'000, 90'000, 120, 36, -1, "626000200101",
     true, true, 50},
    {"M-2102", "آب معدنی 500 میلی‌لیتری، بسته‌ی 12 عددی", "water",
     "بسته", 850'000, 700'000, 0, 5, -1, "626000200102", true},
    {"M-2201", "آبمیوه پرتقال 1 لیتری", "juice", "عدد", 650'000, 540'000, 14, 6, -1,
     "626000200201"},
    {"M-2202", "آب انار 1 لیتری", "juice", "عدد", 780'000, 650'000, 2, 6, 12, "626000200202"},
    {"M-3001", "برنج هاشمی 10 کیلویی", "rice", "کیسه", 14'500'000, 12'800'000, 8, 3, -1,
     "626000300001", true, true, 6},
    {"M-3002", "برنج پاکستانی 5 کیلویی", "rice", "کیسه", 4'900'000, 4'300'000, 11, 4, -1,
     "626000300002", true},
    {"M-3003", "برنج طارم فله", "rice", "کیلوگرم", 1'650'000, 1'420'000, 42.5, 20, -1, nullptr,
     true},
    {"M-3101", "لوبیا چیتی 900 گرمی", "beans", "بسته", 1'250'000, 1'050'000, 18, 6, -1,
     "626000300101", true},
    {"M-3102", "عدس 900 گرمی", "beans", "بسته", 980'000, 820'000, 0, 6, 10, "626000300102", true},
    {"M-3201", "روغن مایع آفتابگردان 1.8 لیتری", "oil", "بطری", 2'150'000, 1'900'000, 20, 8, -1,
     "626000300201", false, true, 18},
    {"M-3202", "روغن جامد 4.5 کیلویی", "oil", "حلب", 5'600'000, 4'950'000, 5, 2, -1,
     "626000300202"},
    {"M-3301", "نمک یددار 500 گرمی", "spice", "بسته", 120'000, 85'000, 40, 10, -1, "626000300301"},
    {"M-3302", "زعفران نیم مثقالی", "spice", "عدد", 3'200'000, 2'700'000, 7, 3, -1, "626000300302"},
    {"M-3303", "رب گوجه‌فرنگی 800 گرمی", "spice", "قوطی", 1'100'000, 920'000, 25,
     10, -1, "626000300303"},
    {"M-4001", "چیپس ساده بزرگ", "chips", "بسته", 450'000, 360'000, 35, 12, -1, "626000400001",
     false, true, 14},
    {"M-4002", "پفک نمکی", "chips", "بسته", 250'000, 195'000, 4, 12, 40, "626000400002"},
    {"M-4101", "بیسکویت ساقه طلایی", "biscuit", "بسته", 220'000, 175'000, 50, 20, -1,
     "626000400101"},
    {"M-4102", "کیک یزدی 6 عددی", "biscuit", "بسته", 680'000, 540'000, -1, -1, -1, nullptr, false,
     true, 8},
    {"M-5001", "مایع ظرفشویی 1 لیتری", "detergent", "بطری", 980'000, 820'000, 16, 6, -1,
     "626000500001"},
    {"M-5002", "پودر لباسشویی 500 گرمی", "detergent", "بسته", 1'350'000, 1'120'000, 9, 4, -1,
     "626000500002"},
    {"M-5101", "شامپو 400 میلی‌لیتری", "personal", "بطری", 1'850'000, 1'520'000, 12,
     4, -1, "626000500101"},
    {"M-5102", "خمیردندان 100 گرمی", "personal", "عدد", 950'000, 780'000, 10, 5, -1,
     "626000500102"},
    {"M-5103", "دستمال کاغذی 100 برگ", "personal", "بسته", 480'000, 390'000, 36, 12, -1,
     "626000500103"},
    {"M-6001", "گوجه‌فرنگی", "produce", "کیلوگرم", 450'000, 350'000, 23.5, 10, -1,
     nullptr, true, true, 20},
    {"M-6002", "سیب‌زمینی", "produce", "کیلوگرم", 320'000, 240'000, 61.25, 20, -1,
     nullptr, true},
    {"M-6003", "موز", "produce", "کیلوگرم", 1'150'000, 950'000, -1, -1, -1, nullptr, true},
    {nullptr, "نان سنگک", nullptr, "عدد", 200'000, 150'000, -1, -1, -1, nullptr, true, true, 60},
    {"M-9001", "نوشیدنی انرژی‌زا 250 میلی‌لیتری", "soda", "قوطی",
     550'000, 430'000, 0, -1, -1, "626000209001", false, false},
    {"S-0001", "ارسال به منزل", "services", "سرویس", 300'000, 0, -1, -1, -1, nullptr, false, true,
     10, nullptr, "ارسال در محدوده‌ی یک کیلومتری فروشگاه.", true},
    {"S-0002", "کارت هدیه 500 هزار تومانی", "services", "عدد", 5'000'000, 0, -1, -1, -1, nullptr,
     true, true, 0, nullptr, nullptr, true}};

// The same rules as for the market's table: a parent comes first, and the deepest rows, such as
// "cases" under "mobacc" under "mobile", are on the third level. The key "services" is in both
// tables without a clash, as a catalog is seeded from one of them.
const std::vector<DemoCategorySeed> kShopCategorySeeds{
    {"mobile", "موبایل و تبلت", nullptr},
    {"phone", "گوشی موبایل", "mobile"},
    {"tablet", "تبلت", "mobile"},
    {"mobacc", "لوازم جانبی موبایل", "mobile"},
    {"cases", "قاب و محافظ صفحه", "mobacc"},
    {"chargers", "شارژر و کابل", "mobacc"},
    {"computer", "کامپیوتر و لپ‌تاپ", nullptr},
    {"laptop", "لپ‌تاپ", "computer"},
    {"parts", "قطعات کامپیوتر", "computer"},
    {"storage", "حافظه و SSD", "parts"},
    {"gpu", "کارت گرافیک", "parts"},
    {"input", "ماوس و کیبورد", "computer"},
    {"audio", "صوتی و تصویری", nullptr},
    {"headphone", "هدفون و هندزفری", "audio"},
    {"speaker", "اسپیکر", "audio"},
    {"gaming", "کنسول و بازی", nullptr},
    {"smart", "گجت‌های هوشمند", nullptr},
    {"services", "خدمات فنی", nullptr}};

// D-2201 has 1 in stock with a minimum of 1 and is already low, because the minimum itself counts.
// D-1202 is low with 8 against 15 though it was not counted down: its 8 are the opening stock.
// D-1004 is inactive, has run out and has no minimum, so it is out of stock but not low. D-4003 is
// goods without tracking, which differs from the services at the end.
const std::vector<DemoProductSeed> kShopProductSeeds{
    {"D-1001", "گوشی سامسونگ Galaxy A55 با حافظه‌ی 256 گیگابایت",
     "phone", "دستگاه", 265'000'000, 238'000'000, 4, 2, -1, "880609512001", false, true, 9,
     "2330001234567"},
    {"D-1002", "گوشی شیائومی Redmi Note 13 با حافظه‌ی 256 گیگابایت",
     "phone", "دستگاه", 142'000'000, 127'000'000, 1, 2, 5, "694144712002", false, true, 7,
     "2330001234574"},
    {"D-1003", "گوشی اپل iPhone 15 با حافظه‌ی 128 گیگابایت", "phone",
     "دستگاه", 720'000'000, 668'000'000, 0, 1, 2, "019425312003"},
    {"D-1101", "تبلت سامسونگ Galaxy Tab A9", "tablet", "دستگاه", 118'000'000, 104'000'000, 3, 1, -1,
     "880609512101"},
    {"D-1201", "قاب سیلیکونی Galaxy A55", "cases", "عدد", 3'500'000, 1'800'000, 25, 10, -1,
     "626123412201", false, true, 12},
    {"D-1202", "محافظ صفحه‌ی شیشه‌ای", "cases", "عدد", 1'500'000, 600'000, 8,
     15, -1, "626123412202", false, true, 15},
    {"D-1301", "شارژر دیواری 25 وات USB-C", "chargers", "عدد", 9'800'000, 7'600'000, 14, 5, -1,
     "880609513001"},
    {"D-1302", "کابل USB-C به USB-C یک متری", "chargers", "عدد", 2'900'000, 1'900'000, 40, 10, -1,
     "626123413002|626123413902", false, true, 11},
    {"D-1303", "پاوربانک 20000 میلی‌آمپر", "chargers", "عدد", 18'500'000,
     15'200'000, 0, 3, 6, "694144713003"},
    {"D-2001", "لپ‌تاپ لنوو IdeaPad Slim 3", "laptop", "دستگاه", 395'000'000,
     352'000'000, 2, 1, -1, "019664822001"},
    {"D-2002", "لپ‌تاپ ایسوس Vivobook 15", "laptop", "دستگاه", 342'000'000, 305'000'000,
     5, 1, -1, "471233122002"},
    {"D-2101", "حافظه‌ی SSD سامسونگ 990 EVO یک ترابایتی", "storage", "عدد",
     68'000'000, 59'500'000, 6, 2, -1, "880609522101"},
    {"D-2102", "رم DDR4 با ظرفیت 16 گیگابایت", "storage", "عدد", 21'500'000, 18'200'000, 10, 4, -1,
     "074064922102"},
    {"D-2103", "فلش مموری 64 گیگابایت", "storage", "عدد", 3'900'000, 2'900'000, 30, 10, -1,
     "626123422103"},
    {"D-2104", "کارت حافظه‌ی microSD با ظرفیت 128 گیگابایت", "storage",
     "عدد", 7'200'000, 5'600'000, 12, 4, -1, "880609522104"},
    {"D-2201", "کارت گرافیک RTX 4060", "gpu", "عدد", 215'000'000, 192'000'000, 1, 1, -1,
     "471233122201"},
    {"D-2301", "ماوس بی‌سیم لاجیتک M185", "input", "عدد", 6'500'000, 4'900'000, 18,
     5, -1, "509920922301", false, true, 6},
    {"D-2302", "کیبورد و ماوس بی‌سیم", "input", "بسته", 14'800'000, 11'900'000, 7,
     3, -1, "509920922302"},
    {"D-3001", "هندزفری بلوتوث Galaxy Buds FE", "headphone", "عدد", 48'000'000, 41'500'000, 5, 2,
     -1, "880609530001"},
    {"D-3002", "هدفون سیمی", "headphone", "عدد", 4'200'000, 2'800'000, 22, 5, -1, "626123430002"},
    {"D-3101", "اسپیکر بلوتوث قابل‌حمل", "speaker", "عدد", 27'500'000,
     22'800'000, 4, 2, -1, "694144731001"},
    {"D-4001", "کنسول پلی‌استیشن 5 اسلیم", "gaming", "دستگاه", 465'000'000,
     425'000'000, 2, 1, -1, "071171940001"},
    {"D-4002", "دسته‌ی بازی DualSense", "gaming", "عدد", 59'000'000, 52'000'000, 0, 2, 3,
     "071171940002"},
    {"D-4003", "گیفت کارت پلی‌استیشن 20 دلاری", "gaming", "عدد", 19'500'000,
     17'800'000, -1, -1, -1, nullptr},
    {"D-1004", "گوشی نوکیا 105", "phone", "دستگاه", 14'500'000, 12'000'000, 0, -1, -1,
     "641709712004", false, false},
    {nullptr, "کیف لپ‌تاپ 15.6 اینچی", nullptr, "عدد", 9'500'000, 7'100'000, 6, 2,
     -1, "626123499001"},
    {"SV-01", "نصب ویندوز و نرم‌افزار", "services", "سرویس", 15'000'000, 0, -1,
     -1, -1, nullptr, false, true, 5, nullptr, nullptr, true},
    {"SV-02", "نصب گلس و قاب", "services", "سرویس", 2'000'000, 0, -1, -1, -1, nullptr, false, true,
     8, nullptr, nullptr, true},
    {"SV-03", "عیب‌یابی و تعمیر گوشی", "services", "سرویس", 8'000'000, 0, -1, -1,
     -1, nullptr, false, true, 3, nullptr,
     "هزینه‌ی قطعه جداگانه حساب می‌شود.", true},
    {"SV-04", "گارانتی طلایی یک‌ساله", "services", "عدد", 25'000'000, 0, -1, -1,
     -1, nullptr, false, true, 0, nullptr, nullptr, true}};

// A 12-digit stem with its EAN-13 check digit.
std::string demoEan13(const std::string& stem)
{
    // The weights alternate 1, 3, 1, 3 from the left. For 626000100001 the digits with weight 1
    // add up to 13 and those with weight 3 to 3, so the sum is 13 + 9 = 22. The stem is taken to
    // hold digits only; nothing here checks it.
    int sum = 0;
    for (std::size_t i = 0; i < stem.size(); ++i)
        sum += (stem[i] - '0') * (i % 2 == 0 ? 1 : 3);
    // The check digit fills the sum up to the next multiple of ten: 22 needs 8, which gives
    // 6260001000018. The outer remainder turns 10 into 0 when the sum already ends in 0; without
    // it the character after '9' would be appended.
    return stem + static_cast<char>('0' + (10 - sum % 10) % 10);
}

// Writes the categories first, as products refer to them by id, then each product followed by its
// stock movements. It adds to what the catalog holds and takes ids from its counters, so a second
// run would add the assortment again under new ids.
void seedDemoCatalogFrom(Store& store, CatalogData& catalog,
                         const std::vector<DemoCategorySeed>& categories,
                         const std::vector<DemoProductSeed>& products)
{
    using namespace std::chrono;
    // Both dates are counted back from the store's clock, so the demo keeps the same age whenever
    // it is seeded. The opening must stay the older of the two, since the count corrects it.
    const std::string openedOn = catalogDate(store.now() - days(60));
    const std::string countedOn = catalogDate(store.now() - days(12));

    // Lives only for this run and maps the keys of the table to the ids just given out.
    std::map<std::string, std::int64_t> categoryIds;
    for (const DemoCategorySeed& seed : categories) {
        CatalogCategory category{catalog.nextCategoryId++, seed.name, std::nullopt};
        // at() throws for a key that has not been read yet, so a row in the wrong order fails at
        // once instead of losing its parent.
        if (seed.parentKey)
            category.parentId = categoryIds.at(seed.parentKey);
        // Recorded before the category is moved into the list, so that the rows after it can name
        // it as their parent.
        categoryIds[seed.key] = category.id;
        catalog.categories.push_back(std::move(category));
    }

    for (const DemoProductSeed& seed : products) {
        CatalogProduct product;
        product.id = catalog.nextProductId++;
        product.type = seed.service ? "service" : "goods";
        // The null test is needed: building a string from a null pointer is undefined. Without a
        // code the field stays unset, which is not the same as empty text.
        if (seed.code)
            product.code = seed.code;
        product.name = seed.name;
        if (seed.categoryKey)
            product.categoryId = categoryIds.at(seed.categoryKey);
        product.unit = seed.unit;
        product.salePrice = seed.salePrice;
        // The free services have 0 here, and the product then shows no purchase price rather than
        // one of zero.
        if (seed.purchasePrice > 0)
            product.purchasePrice = seed.purchasePrice;
        product.taxExempt = seed.taxExempt;
        if (seed.mudianItemId)
            product.mudianItemId = seed.mudianItemId;
        product.active = seed.active;
        if (seed.description)
            product.description = seed.description;
        // Tracking is settled before any movement, since the loop below skips products that do not
        // track. The quantity itself stays 0 until moveStock raises it.
        product.trackStock = !seed.service && seed.stock >= 0;
        if (seed.minStock >= 0)
            product.minStock = seed.minStock;
        if (seed.barcodes) {
            const std::string stems = seed.barcodes;
            // Steps by 13, the 12 digits and the separator. Two stems make 25 characters, so they
            // are read from 0 and 13, and 26 ends the loop. A single stem ends it after the first
            // pass.
            for (std::size_t from = 0; from < stems.size(); from += 13)
                product.barcodes.push_back(demoEan13(stems.substr(from, 12)));
        }
        product.timesSold = seed.timesSold;

        const std::int64_t id = product.id;
        // From here on the code works on the copy in the map. `product` has been moved from, and a
        // movement applied to it would not reach the catalog.
        CatalogProduct& stored = catalog.products[id] = std::move(product);
        if (!stored.trackStock)
            continue;
        // Without an opening of its own, the final stock is what the product opened with, and no
        // count follows.
        const double opening = seed.opening >= 0 ? seed.opening : seed.stock;
        // Skipped for zero, so a product that was out of stock from the start gets no empty
        // movement and keeps an average cost of 0.
        if (opening > 0)
            catalog.moveStock(stored, "opening", opening, seed.purchasePrice, openedOn);
        // The difference is signed: from 30 to 6 it is -24. Goods that leave go at the average
        // cost, so the purchase price passed here would matter only for a count that finds more
        // than expected. The stock ends at exactly `seed.stock`.
        if (seed.opening >= 0 && seed.opening != seed.stock)
            catalog.moveStock(stored, "adjustment", seed.stock - opening, seed.purchasePrice,
                              countedOn, std::nullopt, "شمارش انبار");
    }
}

} // namespace

// Picks the assortment by the exact category of the setup; a business with another category or
// none at all gets the shop's. Meant for an empty catalog, since what is there already is kept and
// added to.
void seedDemoCatalog(Store& store, Business& business)
{
    // The market is the business that was set up; the shop sells digital goods.
    if (business.setup.category == std::optional<std::string>("supermarket"))
        seedDemoCatalogFrom(store, business.catalog, kMarketCategorySeeds, kMarketProductSeeds);
    else
        seedDemoCatalogFrom(store, business.catalog, kShopCategorySeeds, kShopProductSeeds);
}

} // namespace orvane::standin
