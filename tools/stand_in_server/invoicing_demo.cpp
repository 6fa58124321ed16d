// The demo parties and invoices: customers and suppliers with credit limits and balances, and
// invoices of the four types in every status, dated in the weeks before today. The catalog's
// stock already counts them, so seeding moves no stock.
#include "tools/stand_in_server/accounting_ledger.h"
#include "tools/stand_in_server/invoicing_rules.h"

namespace orvane::standin {

namespace {

// The seeds are brace lists filled by position, so a new field belongs at the end, or the existing
// lists would shift. A null text means the party has no such detail.
struct DemoPartySeed
{
    const char* type;
    const char* name;
    const char* phone = nullptr;
    const char* personKind = nullptr;
    const char* nationalId = nullptr;
    const char* economicCode = nullptr;
    const char* address = nullptr;
    std::int64_t creditLimit = -1; // below zero: none
    std::int64_t openingBalance = 0;
    bool active = true;
};

// Also filled by position: {"M-3303", 12, -1, 0, 50'000} is 12 units at the product's own price,
// with no percent and a discount of 50,000 rials. Products are named by code because their ids are
// looked up at seeding time.
struct DemoLineSeed
{
    const char* code;
    double quantity;
    std::int64_t unitPrice = -1; // below zero: the product's price for the invoice's side
    double discountPercent = 0;
    std::int64_t discount = 0;
    bool sideCost = false;
    const char* note = nullptr;
};

// Compares the whole name exactly and takes the lowest id if two parties share it. Zero means not
// found; party ids start at 1, so it cannot clash with a real one.
std::int64_t demoPartyId(const Business& business, const std::string& name)
{
    for (const auto& [id, party] : business.invoicing.parties)
        if (party.name == name)
            return id;
    return 0;
}

// Returns a pointer into the catalog itself, valid only while that product stays there, or null
// when no product has the code.
const CatalogProduct* demoProductByCode(const Business& business, const std::string& code)
{
    for (const auto& [id, product] : business.catalog.products)
        if (product.code == code)
            return &product;
    return nullptr;
}

// A balance carried over enters the books on `openedOn`.
void seedDemoParties(Business& business, const std::vector<DemoPartySeed>& seeds, Day openedOn)
{
    InvoicingData& data = business.invoicing;
    for (const DemoPartySeed& seed : seeds) {
        PartyRecord party;
        party.id = data.nextPartyId++;
        party.type = seed.type;
        party.name = seed.name;
        // Building a std::string from a null pointer is undefined, so null has to become an empty
        // optional first.
        const auto optional = [](const char* text) {
            return text ? std::optional<std::string>(text) : std::nullopt;
        };
        party.phone = optional(seed.phone);
        party.personKind = optional(seed.personKind);
        party.nationalId = optional(seed.nationalId);
        party.economicCode = optional(seed.economicCode);
        party.address = optional(seed.address);
        // Zero is a real limit here; only a negative seed leaves the limit unset.
        if (seed.creditLimit >= 0)
            party.creditLimit = seed.creditLimit;
        party.openingBalance = seed.openingBalance;
        party.openedOn = openedOn;
        party.active = seed.active;
        data.parties[party.id] = std::move(party);
    }
}

// Writes a draft the way the create route would; lines whose product is missing are left out.
InvoiceRecord& demoDraft(Store& store, Business& business, const std::string& type,
                         const std::string& partyName, int daysAgo, std::optional<int> dueAfter,
                         const std::vector<DemoLineSeed>& lines)
{
    InvoicingData& data = business.invoicing;
    InvoiceRecord invoice;
    invoice.id = data.nextInvoiceId++;
    invoice.type = type;
    // The party must have been seeded already under exactly this name, or the invoice gets party
    // id 0.
    invoice.partyId = demoPartyId(business, partyName);
    // Dates count back from the store's today, so the demo data keeps its age whenever it is
    // seeded. A `dueAfter` of 14 on an invoice 34 days old gives a due date 20 days ago.
    invoice.date = today(store) - std::chrono::days{daysAgo};
    if (dueAfter)
        invoice.dueDate = invoice.date + std::chrono::days{*dueAfter};
    invoice.showTax = data.settings.showTaxOnInvoice;
    // Returns take the price of the side they belong to: a purchase return uses the purchase
    // price, a sales return the sale price.
    const bool buying = type == "purchase" || type == "purchase_return";
    for (const DemoLineSeed& seed : lines) {
        const CatalogProduct* product = demoProductByCode(business, seed.code);
        if (!product)
            continue;
        InvoiceLineRecord line;
        line.id = data.nextLineId++;
        line.productId = product->id;
        // Must follow the productId assignment, since the description is looked up by it.
        describeLine(business, line);
        line.quantity = seed.quantity;
        // A seeded price of 0 is kept as a price; only a negative one falls back to the product. A
        // product without a purchase price comes in at 0.
        line.unitPrice = seed.unitPrice >= 0 ? seed.unitPrice
                         : buying            ? product->purchasePrice.value_or(0)
                                             : product->salePrice;
        // A seed with 10 percent sets this flag and discountPercent; one with 50'000 rials leaves
        // the flag false and fills only discountAsked.
        line.percentDiscount = seed.discountPercent > 0;
        line.discountPercent = seed.discountPercent;
        line.discountAsked = seed.discount;
        line.isSideCost = seed.sideCost;
        if (seed.note)
            line.note = seed.note;
        invoice.lines.push_back(std::move(line));
    }
    // Callers read `total` from the returned draft to build settlement rows, so it must be worked
    // out here. Changing a discount or VAT choice afterwards makes it stale until computeTotals
    // runs again.
    computeTotals(business, invoice);
    // Has to come before the move below, which takes the lines out of the local invoice.
    noteInvoiceProducts(business, invoice);
    // The reference is to the entry in the map. Adding to a std::map leaves references to its
    // other entries valid, so the seeders can hold several invoices at once.
    return data.invoices[invoice.id] = std::move(invoice);
}

// Gives 0 when the store has no users, so revisions can still be written.
std::int64_t demoUserId(const Store& store)
{
    return store.users.empty() ? 0 : store.users.begin()->first;
}

// The hours are added to midnight UTC, so an hour of 9 means 09:00 UTC on that day.
Instant demoMoment(Day day, int hour)
{
    return std::chrono::sys_days{day} + std::chrono::hours{hour};
}

// The row's id stays 0 here; demoLaterPayment assigns one itself because it adds the row straight
// to the invoice.
InvoicePaymentRecord demoTreasuryRow(const Business& business, std::int64_t amount, Day date,
                                     const char* accountType = "cash")
{
    InvoicePaymentRecord row;
    row.kind = "payment";
    row.amount = amount;
    row.date = date;
    // The first account of the wanted type wins, because later matches are passed over once an id
    // is set.
    for (const TreasuryAccount& account : business.setup.treasuryAccounts)
        if (account.type == accountType && !row.treasuryAccountId)
            row.treasuryAccountId = account.id;
    // Without an account of that type the first account of any type is used. With no accounts at
    // all the id stays empty, and the check keeps front() from being called on an empty list.
    if (!row.treasuryAccountId && !business.setup.treasuryAccounts.empty())
        row.treasuryAccountId = business.setup.treasuryAccounts.front().id;
    row.description = "تسویه هنگام صدور";
    return row;
}

void demoIssue(Business& business, InvoiceRecord& invoice,
               std::vector<InvoicePaymentRecord> settlement = {})
{
    // The seeders set discounts, VAT and similar choices on the draft after demoDraft has totalled
    // it, so the totals are worked out again before issuing. Settlement amounts are fixed by the
    // caller before this runs and are not adjusted.
    computeTotals(business, invoice);
    issueDraft(business, invoice, std::move(settlement), demoMoment(invoice.date, 9), false);
}

// A payment recorded some days after the invoice.
void demoLaterPayment(Business& business, InvoiceRecord& invoice, std::int64_t amount, Day date,
                      const char* accountType)
{
    // The row is built as if settled at issue, then given its own id and a description: a receipt
    // for receivable invoice types, a payment for the others.
    InvoicePaymentRecord row = demoTreasuryRow(business, amount, date, accountType);
    row.id = business.invoicing.nextPaymentId++;
    row.description = isReceivableType(invoice.type) ? "دریافت" : "پرداخت";
    invoice.payments.push_back(std::move(row));
    // Runs after the row is added so that the status takes the new payment into account.
    refreshPaymentStatus(invoice);
}

// An edit of an issued invoice, with its revision, as the update route records it.
void demoRevision(Business& business, InvoiceRecord& invoice, std::int64_t userId, Instant when,
                  std::size_t lineIndex, double quantity)
{
    // demoDraft leaves out lines whose product is missing, so a fixed index may lie past the end;
    // the invoice then stays as it was, with no revision.
    if (lineIndex >= invoice.lines.size())
        return;
    InvoiceRevisionRecord revision;
    revision.id = business.invoicing.nextRevisionId++;
    revision.createdAt = when;
    revision.userId = userId;
    // The order matters: this snapshot must be taken before the quantity changes, and the one for
    // `after` only once the totals follow the new quantity.
    revision.before = invoiceSnapshot(business, invoice);
    invoice.lines[lineIndex].quantity = quantity;
    computeTotals(business, invoice);
    revision.after = invoiceSnapshot(business, invoice);
    invoice.revisions.push_back(std::move(revision));
    // The total may have moved against the payments already made, so the status is worked out
    // anew.
    refreshPaymentStatus(invoice);
}

// The cheque starts in hand with id 0 and no sayadId. `date` is the day of the settlement, `due`
// the day the cheque falls due.
InvoicePaymentRecord demoChequeRow(std::int64_t amount, Day date, Day due, const char* number,
                                   const char* bank)
{
    InvoicePaymentRecord row;
    row.kind = "cheque";
    row.amount = amount;
    row.date = date;
    row.description = "چک هنگام صدور";
    row.cheque = ChequeRecord{0, number, bank, due, "in_hand", std::nullopt};
    return row;
}

// The supermarket's logo, a small green PNG, so its printed documents carry one from the start.
std::string marketLogoPng()
{
    static constexpr char bytes[] =
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x60\x00\x00"
        "\x00\x60\x08\x06\x00\x00\x00\xe2\x98\x77\x38\x00\x00\x01\xa6\x49\x44\x41\x54\x78\xda\xed"
        "\xdd\xd1\x4d\x03\x41\x10\x04\xd1\xcb\xc4\x89\x91\x03\xf9\x7f\xe1\x1c\x38\x69\xaa\x67\xba"
        "\x46\xe2\x17\x8e\x7a\xbe\x03\x59\xbb\xeb\xe7\x71\x1c\x27\x7c\x3e\xbf\x3f\x7f\xff\xf9\xb2"
        "\xdc\x60\x6c\x51\x82\xa3\x8b\x11\x14\xbd\x1e\x23\x2d\x7c\x0d\x44\x7a\xf8\xb3\x10\xdb\xc2"
        "\x9f\x82\xd8\x1e\x7f\x2d\xc2\x95\xf0\x2b\x21\xae\xc6\x5f\x81\x70\x3d\x7e\x34\x42\x4b\xfc"
        "\x38\x84\xb6\xf0\x51\x10\xed\xf1\x51\x04\xc3\xc3\x08\x46\x07\x01\x0c\x0e\x22\x18\x1a\x44"
        "\x30\x30\x88\x60\x58\x18\xc1\xa8\x20\x80\x41\x41\x04\x43\xc2\x08\x46\x04\x01\x0c\x08\x23"
        "\x18\x0f\x04\x30\x1c\x8c\x60\x34\x10\xc0\x60\x30\x82\xb1\x04\xe8\x05\x30\x14\x8c\x60\x24"
        "\x01\x7a\x01\x0c\x04\x23\xbc\xf9\xa6\x6d\x23\x80\x00\x02\x08\x70\x09\xe0\xed\x1f\x16\x01"
        "\x5e\x22\x08\x70\x1c\x60\xdb\xbf\x8a\x02\x08\x20\x80\x00\x02\x08\x20\x80\x00\x02\x08\x20"
        "\x80\x00\x02\x08\xd0\x83\x30\xf1\x7b\x08\x90\x06\xe0\x63\x08\x7c\xfc\x4c\xbe\x23\xba\x3d"
        "\x7e\x34\xc0\x85\xbb\x00\x7b\xfc\x4c\x01\x24\x23\x4c\x5d\xbb\x00\xa9\x00\xcd\x08\x11\xf1"
        "\x27\x01\x92\x10\x26\xaf\x77\x6c\x69\xe2\x35\x80\x75\x2b\xa4\xb7\xdc\x05\x51\xaf\x7e\xe2"
        "\x2e\x20\x11\xa6\xaf\x0f\xd9\xa0\x31\xb9\xd4\x23\xfd\x9a\x90\x7d\x62\xd3\xeb\x6d\x52\xaf"
        "\x07\xdd\x25\x49\x2c\x7c\x4a\xbb\x06\x7c\xaf\x30\xb5\x02\x8d\xfa\xb9\x91\x3b\xe5\xa7\x96"
        "\x03\xd2\xcb\x0e\xa3\xcf\x8b\xb8\xbe\xe6\x73\xc5\x69\x29\x2d\xf1\xe3\xcf\x0c\xba\x1c\x7e"
        "\xcd\xa9\x59\xc6\x0f\xd9\x3d\x7f\x25\xfc\xfa\x93\x13\xb7\x87\x3f\x75\x76\xe8\xa6\xe8\x15"
        "\xa7\xe7\xa6\xbf\xb9\xe7\xf9\xd1\x2d\x87\x77\x0b\x10\x00\x20\x02\x1c\x5f\x84\x80\xf8\x7e"
        "\x88\x8f\x9f\xa4\x64\xfc\x36\x84\x67\xc3\x18\x5f\x88\xee\xf0\x97\x10\x9e\x2b\x63\x78\x21"
        "\xba\xc3\xa7\x43\x3c\xcd\x63\xf4\x22\x0c\x0b\x0f\xa2\x58\xce\x71\xd2\xe7\x0b\x2c\x5a\x99"
        "\x39\xf7\xd2\x75\x10\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
    // The length is given explicitly because the image holds zero bytes, at which a plain C string
    // would end. The 1 taken off is the terminator the compiler adds to the literal.
    return std::string(bytes, sizeof bytes - 1);
}

// Parties come before invoices, because drafts find their party by name, and each return comes
// after its original, whose id it copies.
void seedMarketInvoicing(Store& store, Business& business)
{
    InvoicingData& data = business.invoicing;
    // The invoices dated 34, 50 and 70 days back are older than this window, while the edited one,
    // 5 days old, lies inside it.
    data.settings.invoiceEditWindowDays = 30;
    InvoiceProfileRecord& profile = data.profile;
    profile.displayName = "سوپرمارکت برادران رضایی";
    profile.economicCode = "411122223333";
    profile.postalCode = "1911734567";
    profile.phone = "021-22334455";
    profile.address =
        "تهران، خیابان شریعتی، نبش کوچه‌ی گلستان، پلاک "
        "۱۲";
    profile.footerNote =
        "کالای فروخته‌شده تا هفت روز با ارائه‌ی فاکتور تعویض "
        "می‌شود.";
    profile.paperSize = "a5";
    profile.accentColor = "green";
    profile.logo = marketLogoPng();
    profile.logoMimeType = "image/png";
    // The counter is read and then advanced, so on fresh data this logo is "v1" and the next
    // version would be 2.
    profile.logoVersion = "v" + std::to_string(data.nextLogoVersion++);

    // A -1 stands in the credit limit's place where a later field is needed. One customer thus has
    // no limit and an opening balance of 16,000,000 owed to the business; the last party's
    // -12,000,000 is owed by the business.
    seedDemoParties(
        business,
        {{"customer", "رستوران شب‌های تهران", "02188776655", "legal",
          "10320456789", "411155556666", "تهران، خیابان ولیعصر، پلاک ۲۴۰", 400'000'000},
         {"customer", "حمید کریمی", "09121234567", "individual", "0012345678", nullptr, nullptr,
          20'000'000},
         {"customer", "کافه ترنج", "09351112233", "legal", nullptr, nullptr,
          "تهران، میدان ونک، خیابان ملاصدرا"},
         {"customer", "مهدی صالحی", "09197654321", "individual", nullptr, nullptr, nullptr, -1,
          16'000'000},
         {"customer", "زهرا موسوی", "09123334455", "individual", nullptr, nullptr, nullptr, -1, 0,
          false},
         {"supplier", "شرکت پخش لبنیات پگاه", "02144556677", "legal", "10101234567", "411100001111",
          "تهران، جاده‌ی مخصوص کرج، کیلومتر ۱۲"},
         {"supplier", "پخش سراسری نوشیدنی زمزم", "02166778899", "legal"},
         {"both", "بنکداری برادران نوری", "09124445566", "civil_partnership", nullptr, nullptr,
          "تهران، بازار بزرگ، سرای امیر", -1, -12'000'000}},
        demoBooksOpenedOn(store, business));

    const Day day = today(store);
    // Sales: overdue and partly paid, with a return against it.
    InvoiceRecord& restaurant =
        demoDraft(store, business, "sales", "رستوران شب‌های تهران", 34, 14,
                  {{"M-3001", 3}, {"M-3201", 6}, {"M-3303", 12, -1, 0, 50'000}, {"M-5001", 4}});
    // Set on the stored draft after its first totals, so the 5 percent counts only once demoIssue
    // recomputes them.
    restaurant.invoiceDiscountType = "percent";
    restaurant.invoiceDiscountPercent = 5;
    demoIssue(business, restaurant);
    // The invoice is 34 days old and fell due 20 days ago, so this payment, 25 days ago, came nine
    // days after issue and before the due date.
    demoLaterPayment(business, restaurant, 20'000'000, day - std::chrono::days{25}, "bank");
    InvoiceRecord& restaurantReturn =
        demoDraft(store, business, "sales_return", "رستوران شب‌های تهران", 30,
                  std::nullopt, {{"M-3001", 1}});
    // The link needs the id of the original, and the return is dated four days after it.
    restaurantReturn.originalInvoiceId = restaurant.id;
    restaurantReturn.applyVat = true;
    demoIssue(business, restaurantReturn);

    // Sales paid in cash, and one cancelled.
    InvoiceRecord& cash = demoDraft(store, business, "sales", "حمید کریمی", 20, std::nullopt,
                                    {{"M-1001", 4}, {"M-1101", 2}, {"M-4101", 5}, {"M-6002", 2.5}});
    // `cash.total` comes from demoDraft, and nothing has changed since, so the payment equals the
    // total that demoIssue works out again.
    demoIssue(business, cash, {demoTreasuryRow(business, cash.total, cash.date)});
    InvoiceRecord& cancelled =
        demoDraft(store, business, "sales", "حمید کریمی", 18, std::nullopt, {{"M-3302", 2}});
    demoIssue(business, cancelled);
    // Only follows once the invoice is issued: issue is at 9 and cancellation at 15 on the same
    // day.
    cancelIssued(business, cancelled, "مشتری منصرف شد.", demoMoment(cancelled.date, 15),
                 demoUserId(store), false);

    // Mixed settlement: part into the cash box, the rest by a cheque still in hand.
    InvoiceRecord& cafe = demoDraft(
        store, business, "sales", "کافه ترنج", 10, 30,
        {{"M-1002", 24, -1, 10}, {"M-2001", 12}, {"S-0001", 1, -1, 0, 0, false, "ارسال با وانت"}});
    computeTotals(business, cafe);
    // The cheque takes the total less this amount, so the two rows add up to the whole invoice.
    // The total has to stay above 5,000,000, or the cheque would come out at zero or negative.
    const std::int64_t cafeCash = 5'000'000;
    demoIssue(business, cafe,
              {demoTreasuryRow(business, cafeCash, cafe.date),
               demoChequeRow(cafe.total - cafeCash, cafe.date, day + std::chrono::days{20},
                             "348921", "بانک ملت")});

    // On account, edited once after it was issued.
    InvoiceRecord& onAccount =
        demoDraft(store, business, "sales", "رستوران شب‌های تهران", 5, 25,
                  {{"M-2101", 24}, {"M-4001", 10}, {"M-3003", 15.5}});
    demoIssue(business, onAccount);
    // The edit is dated one day after the issue and raises the first line from 24 to 36. Index 0
    // is M-2101 only as long as that product is in the catalog.
    demoRevision(business, onAccount, demoUserId(store), demoMoment(day - std::chrono::days{4}, 11),
                 0, 36);

    // Not passed to demoIssue, so it stays a draft without a number.
    demoDraft(store, business, "sales", "مهدی صالحی", 1, 7, {{"M-1201", 2}, {"M-4002", 6}});

    // A regular who has not been back for a while and whose cheque, against what he carried over,
    // falls due in two days: the home page's customers-at-risk card and due-soon banner show them.
    InvoiceRecord& regularFirst =
        demoDraft(store, business, "sales", "مهدی صالحی", 70, std::nullopt, {{"M-1001", 2}});
    // Both older sales of this customer are settled in full on their own date, so neither leaves
    // anything open.
    demoIssue(business, regularFirst,
              {demoTreasuryRow(business, regularFirst.total, regularFirst.date)});
    InvoiceRecord& regularLast =
        demoDraft(store, business, "sales", "مهدی صالحی", 50, std::nullopt, {{"M-1101", 3}});
    computeTotals(business, regularLast);
    demoIssue(business, regularLast,
              {demoTreasuryRow(business, regularLast.total, regularLast.date)});
    // Entered in the treasury directly, without an invoice payment behind it. Its 12,500,000
    // covers part of the 16,000,000 the customer carried over and leaves 3,500,000.
    ChequeEntry dueSoon;
    // Takes its id from the invoicing counter, so later cheques numbered from that counter do not
    // reuse it.
    dueSoon.id = business.invoicing.nextChequeId++;
    dueSoon.number = "552310";
    dueSoon.bankName = "بانک ملی";
    dueSoon.dueDate = day + std::chrono::days{2};
    dueSoon.amount = 12'500'000;
    // Read from an invoice already stored, which saves a second search by name.
    dueSoon.partyId = regularLast.partyId;
    dueSoon.ledgerAccountId = business.invoicing.settings.salesReceivableAccountId.value_or(0);
    dueSoon.receivedOn = regularLast.date;
    // The map key must match the entry's own id.
    business.treasury.cheques[dueSoon.id] = dueSoon;

    // Purchases: one with freight spread over its goods and partly paid, with a return; one on
    // account and overdue; one draft.
    InvoiceRecord& dairy =
        demoDraft(store, business, "purchase", "شرکت پخش لبنیات پگاه", 26, 10,
                  {{"M-1001", 48},
                   {"M-1101", 20},
                   {"M-1201", 12},
                   {"S-0001", 1, 1'200'000, 0, 0, true, "کرایه‌ی حمل بار"}});
    dairy.vendorInvoiceNumber = "PG-58214";
    // applyVat has three states: true here, false on the drinks purchase below, and unset where
    // the seeder makes no choice. Being set after the draft was totalled, it relies on the recount
    // in demoIssue.
    dairy.applyVat = true;
    demoIssue(business, dairy, {demoTreasuryRow(business, 30'000'000, dairy.date, "bank")});
    InvoiceRecord& dairyReturn =
        demoDraft(store, business, "purchase_return", "شرکت پخش لبنیات پگاه", 24, std::nullopt,
                  {{"M-1101", 2}});
    // Two of the 20 units bought go back, two days after the purchase.
    dairyReturn.originalInvoiceId = dairy.id;
    dairyReturn.applyVat = true;
    demoIssue(business, dairyReturn);

    // Dated 12 days ago and due after 9, so it has been overdue for three days; it is issued
    // without any settlement.
    InvoiceRecord& drinks = demoDraft(store, business, "purchase", "پخش سراسری نوشیدنی زمزم", 12, 9,
                                      {{"M-2001", 48}, {"M-2002", 72}, {"M-2101", 60}});
    drinks.vendorInvoiceNumber = "ZM-1403-0917";
    drinks.applyVat = false;
    demoIssue(business, drinks);

    // Left as a draft. The party is of type "both", so it can stand on a purchase.
    demoDraft(store, business, "purchase", "بنکداری برادران نوری", 2, std::nullopt,
              {{"M-3101", 20}, {"M-3102", 20}});
}

// Leaves the profile and settings at their defaults, so no edit window is set and issued invoices
// stay editable.
void seedShopInvoicing(Store& store, Business& business)
{
    // The last party has a credit limit of 300,000,000 and a negative opening balance: the
    // business owes it 45,000,000.
    seedDemoParties(
        business,
        {{"customer", "علی رضایی", "09125556677", "individual", "0076543210", nullptr,
          "کرج، عظیمیه، خیابان مطهری", 150'000'000},
         {"customer", "شرکت فناوران پارس", "02188990011", "legal", "10861234567", "411987654321",
          "تهران، خیابان آزادی، پلاک ۸۸", 2'000'000'000},
         {"customer", "نگار حسینی", "09381231234", "individual"},
         {"supplier", "پخش موبایل آوا", "02166001122", "legal", "10103334445", "411222333444",
          "تهران، پاساژ علاءالدین، طبقه‌ی سوم"},
         {"both", "تجهیزات رایانه‌ای البرز", "02633445566", "legal", nullptr,
          nullptr, "کرج، میدان آزادگان", 300'000'000, -45'000'000}},
        demoBooksOpenedOn(store, business));

    const Day day = today(store);
    InvoiceRecord& phone = demoDraft(store, business, "sales", "علی رضایی", 15, 30,
                                     {{"D-1001", 1}, {"D-1201", 1}, {"D-1202", 1}, {"SV-02", 1}});
    // Part is paid into a cash account at issue; whatever is left falls due 15 days from today.
    demoIssue(business, phone, {demoTreasuryRow(business, 100'000'000, phone.date)});

    InvoiceRecord& laptops = demoDraft(store, business, "sales", "شرکت فناوران پارس", 8, 45,
                                       {{"D-2001", 3, -1, 3}, {"D-2301", 3}, {"SV-01", 3}});
    // This discount is for the whole invoice and comes on top of the 3 percent on the first line.
    laptops.invoiceDiscountType = "amount";
    laptops.invoiceDiscountAmount = 15'000'000;
    // Needed although demoIssue totals again: the cheque row reads `laptops.total` before that
    // call starts, and the draft's total does not yet include the 15,000,000 discount.
    computeTotals(business, laptops);
    // Issued 8 days ago with 45 days to pay, the invoice falls due 37 days from today, the same
    // day as the cheque.
    demoIssue(business, laptops,
              {demoChequeRow(laptops.total, laptops.date, day + std::chrono::days{37}, "771204",
                             "بانک پاسارگاد")});

    InvoiceRecord& earbuds = demoDraft(store, business, "sales", "نگار حسینی", 6, std::nullopt,
                                       {{"D-3001", 1}, {"D-1302", 2}});
    // Paid in full at issue; the return below then takes back one of the two D-1302 units.
    demoIssue(business, earbuds, {demoTreasuryRow(business, earbuds.total, earbuds.date)});
    InvoiceRecord& earbudsReturn =
        demoDraft(store, business, "sales_return", "نگار حسینی", 4, std::nullopt, {{"D-1302", 1}});
    earbudsReturn.originalInvoiceId = earbuds.id;
    demoIssue(business, earbudsReturn);

    // Dated today and left as a draft.
    demoDraft(store, business, "sales", "علی رضایی", 0, std::nullopt, {{"D-2103", 2}});

    InvoiceRecord& stock = demoDraft(store, business, "purchase", "پخش موبایل آوا", 20, 15,
                                     {{"D-1002", 5}, {"D-1301", 10}, {"D-1302", 20}});
    stock.vendorInvoiceNumber = "AVA-20931";
    // The invoice fell due five days ago, so anything above this 150,000,000 is overdue.
    demoIssue(business, stock, {demoTreasuryRow(business, 150'000'000, stock.date)});
}

} // namespace

// Expects the catalog, treasury accounts and opening date to be in place, since lines and payments
// look them up. Run it once per business: a second run would add the same parties and invoices
// again under new ids.
void seedDemoInvoicing(Store& store, Business& business)
{
    // Any other category, and an unset one, gets the shop data. The product codes in the seeds
    // must suit the business's catalog, or demoDraft drops the lines and leaves invoices empty.
    if (business.setup.category == std::optional<std::string>("supermarket"))
        seedMarketInvoicing(store, business);
    else
        seedShopInvoicing(store, business);
}

} // namespace orvane::standin
