// The invoice page as it reads: its views while loading and after a failure, the sections the
// invoice's fields show or hide, the words it builds, and answers it cannot read.

#include "features/invoicing/invoice_detail_fixture.h"
#include "features/invoicing/invoice_detail_lines.h"
#include "features/invoicing/invoice_payments_card.h"
#include "features/invoicing/invoice_returns_card.h"
#include "invoicing/invoice_form_loading.h"
#include "preferences/models/user_preferences.h"
#include "preferences/preferences_providers.h"
#include "preferences/user_preferences_controller.h"
#include "widgets/error_state_view.h"
#include "widgets/theme_application.h"

#include <QAbstractItemModelTester>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpontaneKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace orvane::testing {
namespace {

using Page = InvoiceDetailPage;
using Model = InvoiceDetailLinesModel;
using Lines = InvoiceDetailLinesView;

// Sets just the three discount fields; the rest keep their defaults. Type and percent are separate
// optionals, so a case can have a percent type with no percent, or a percent on an amount
// discount.
InvoiceLine lineOf(qint64 discount, std::optional<DiscountType> type, std::optional<double> percent)
{
    InvoiceLine line;
    line.discount = discount;
    line.discountType = type;
    line.discountPercent = percent;
    return line;
}

TEST(InvoiceDetailWordsTest, QuantitiesAndDiscountsReadAsTheyShould)
{
    // A quantity loses trailing zeros but keeps the digits it has: 2.5 stays "2.5", 1000000 does
    // not turn into exponent form, and 12.3456789 is not cut to six significant digits.
    const struct
    {
        double quantity;
        const char* text;
    } quantities[] = {{3.0, "3"},           {2.5, "2.5"}, {0.125, "0.125"},
                      {1000000, "1000000"}, {0.1, "0.1"}, {12.3456789, "12.3456789"}};
    for (const auto& c : quantities)
        EXPECT_EQ(invoice_detail_page::formatQuantity(c.quantity), QString::fromUtf8(c.text))
            << c.quantity;

    // In rials the stored amount is printed as it is, with thousands separators: 1250 reads
    // "1,250".
    const MoneyFormatter rials{CurrencyUnit::rial};
    // The percent goes first and the amount follows in parentheses. The percent is kept to two
    // decimals, so 3.333 reads "3.33٪", while 12.5 and 10.0 show no padding zeros.
    const struct
    {
        InvoiceLine line;
        const char* label;
    } discounts[] = {
        {lineOf(1250, DiscountType::percent, 12.5), "12.5٪ (1,250)"},
        {lineOf(1000, DiscountType::percent, 10.0), "10٪ (1,000)"},
        {lineOf(333, DiscountType::percent, 3.333), "3.33٪ (333)"},
        // A percent the server did not give, or an amount discount: the amount alone.
        {lineOf(1250, DiscountType::percent, std::nullopt), "1,250"},
        {lineOf(1250, DiscountType::amount, 12.5), "1,250"},
        {lineOf(1250, std::nullopt, std::nullopt), "1,250"},
    };
    for (const auto& c : discounts)
        EXPECT_EQ(invoice_detail_page::discountLabel(rials, c.line), QString::fromUtf8(c.label));
    // Toman shows the amount in toman.
    EXPECT_EQ(invoice_detail_page::discountLabel(MoneyFormatter{CurrencyUnit::toman},
                                                 lineOf(12'500, DiscountType::amount, {})),
              QStringLiteral("1,250"));
}

TEST(InvoiceDetailWordsTest, TheTitleNamesTheTypeAndWhatTheLinesHold)
{
    // Adds one line per kind in the given order. A kind may repeat, which lets the first case
    // check that two goods lines put the word for goods in the title once.
    const auto invoiceWith = [](InvoiceType type, std::vector<ProductType> kinds) {
        Invoice invoice;
        invoice.type = type;
        for (ProductType kind : kinds) {
            InvoiceLine line;
            line.itemType = kind;
            invoice.lines.push_back(line);
        }
        return invoice;
    };
    using T = InvoiceType;
    using K = ProductType;
    // The title has two parts: words for the invoice's type, then words for the kinds among its
    // lines. A kind the page does not know adds no word, also beside a known one, and an unknown
    // type reads as a sale.
    const struct
    {
        Invoice invoice;
        const char* title;
    } cases[] = {
        {invoiceWith(T::sales, {K::goods, K::goods}), "فاکتور فروش کالا"},
        {invoiceWith(T::sales, {K::service}), "فاکتور فروش خدمات"},
        {invoiceWith(T::sales, {K::goods, K::service}), "فاکتور فروش کالا و خدمات"},
        {invoiceWith(T::sales, {K::unknown}), "فاکتور فروش"},
        {invoiceWith(T::sales, {}), "فاکتور فروش"},
        {invoiceWith(T::unknown, {K::goods}), "فاکتور فروش کالا"},
        {invoiceWith(T::purchase, {K::goods, K::unknown}), "فاکتور خرید کالا"},
        {invoiceWith(T::salesReturn, {K::service}), "برگشت از فروش خدمات"},
        {invoiceWith(T::purchaseReturn, {K::goods}), "برگشت از خرید کالا"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(invoice_detail_page::invoiceTitle(c.invoice), QString::fromUtf8(c.title));
}

TEST(InvoiceDetailWordsTest, TheEditNoteSaysWhatCanStillBeDone)
{
    // Starts from an issued invoice whose other fields are at their defaults, so each case below
    // sets just the fields that decide its note.
    const auto issued = [](std::function<void(Invoice&)> change) {
        Invoice invoice;
        invoice.status = InvoiceStatus::issued;
        change(invoice);
        return invoice;
    };
    // The note for an editable invoice with no deadline. It ends in a space because a second
    // sentence about deleting is appended to it, and the cases compare the joined text exactly.
    const QString openYear = QStringLiteral(
        "این فاکتور صادر شده است. تا بسته شدن سال مالی می‌توانید آن را ویرایش "
        "کنید؛ حساب‌های آن بازمحاسبه می‌شود. ");
    // The second sentence when the invoice can be cancelled or erased; either right is enough.
    // With neither, the sentence below takes its place.
    const QString useMenu =
        QStringLiteral("برای حذف، از منوی بالا «ابطال» یا «حذف کامل» را بزنید.");
    const QString noDelete = QStringLiteral("حذف فاکتور صادرشده ممکن نیست.");
    // The cases follow an order of precedence: the right to edit comes first, then a reason given
    // by the server, then the presence of a journal entry, and last the plain statement that the
    // invoice is issued.
    const struct
    {
        const char* name;
        Invoice invoice;
        QString text;
    } cases[] = {
        {"editable, may cancel", issued([](Invoice& i) { i.canEdit = i.canCancel = true; }),
         openYear + useMenu},
        {"editable, may erase only", issued([](Invoice& i) { i.canEdit = i.canErase = true; }),
         openYear + useMenu},
        {"editable, neither", issued([](Invoice& i) { i.canEdit = true; }), openYear + noDelete},
        {"editable until a day", issued([](Invoice& i) {
             i.canEdit = true;
             // 20 April 2025 is 31 Farvardin 1404, the Jalali date in the expected text. The
             // deadline replaces the words about the fiscal year, and the sentence about deleting
             // still follows.
             i.editDeadline = QDateTime(QDate(2025, 4, 20), QTime(12, 0));
         }),
         QStringLiteral(
             "این فاکتور صادر شده است. تا 1404/01/31 می‌توانید آن را "
             "ویرایش کنید؛ حساب‌های آن بازمحاسبه می‌شود. ") +
             noDelete},
        {"the server's reason", issued([](Invoice& i) {
             // Both a reason and a journal entry are set, which shows that the reason wins: the
             // text is the server's sentence alone, without the words about the ledger.
             i.editBlockedReason = QStringLiteral("سال مالی بسته شده است.");
             i.journalEntryId = 5;
         }),
         QStringLiteral("سال مالی بسته شده است.")},
        {"in the ledger", issued([](Invoice& i) { i.journalEntryId = 5; }),
         QStringLiteral("این فاکتور صادر و در دفتر حسابداری ثبت شده است، بنابراین قابل "
                        "ویرایش یا حذف نیست.")},
        {"an empty reason counts as none", issued([](Invoice& i) { i.editBlockedReason = ""; }),
         QStringLiteral("این فاکتور صادر شده است، بنابراین قابل ویرایش یا حذف نیست.")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(invoice_detail_page::editNoteText(c.invoice), c.text) << c.name;
}

// Adds readers for the lines card. Its rows are painted by a list view and are not labels, so the
// tests read them through the model's roles; finding QLabel children would miss them.
class InvoiceDetailPageTest : public InvoiceDetailFixture
{
protected:
    bool showsContent() const { return shown(Page::kContentKey) != nullptr; }
    InvoiceDetailLinesView* lineList() const
    {
        return shown<InvoiceDetailLinesView>(Page::kLineListKey);
    }
    // What the lines card's rows show, row by row: the title, the chips, the fainter lines and
    // the text at the end edge.
    QStringList lineTexts() const
    {
        // Without a list the result is empty, so a missing card fails the caller's expectation and
        // does not dereference null.
        QStringList texts;
        InvoiceDetailLinesView* list = lineList();
        if (!list)
            return texts;
        // All rows are flattened into one list, so a text's index also tells its place on the
        // card: a smaller index means the same row or one above. A title or end text that is empty
        // still takes a place.
        const QAbstractItemModel& rows = *list->model();
        for (int row = 0; row < rows.rowCount(); ++row) {
            const QModelIndex at = rows.index(row, 0);
            texts << at.data().toString() << at.data(Model::kChipsRole).toStringList()
                  << at.data(Model::kDetailsRole).toStringList()
                  << at.data(Model::kEndRole).toString();
        }
        return texts;
    }
    // The row of the list whose key is `key`; invalid without one.
    QModelIndex lineRow(const QString& key) const
    {
        InvoiceDetailLinesView* list = lineList();
        return list ? list->indexOfKey(key) : QModelIndex();
    }
    // The row showing the part keyed `key`.
    QModelIndex rowWithPart(const QString& key) const
    {
        InvoiceDetailLinesView* list = lineList();
        if (!list)
            return {};
        // One row can carry the keys of several parts, so the key is looked for inside each row's
        // list. The first row that has it is returned.
        const QAbstractItemModel& rows = *list->model();
        for (int row = 0; row < rows.rowCount(); ++row)
            if (rows.index(row, 0).data(PagedListView::kPartKeysRole).toStringList().contains(key))
                return rows.index(row, 0);
        return {};
    }
};

TEST_F(InvoiceDetailPageTest, LoadsAfterTheFirstFrameAndRetriesAfterAFailure)
{
    // Fails one read; the retry further down then gets the fixture's usual answer for the invoice.
    answerOnce("GET", invoicePath(), {500, R"({"message":"سرور در دسترس نیست."})"});
    open();
    ASSERT_NE(page, nullptr);
    // The first frame: the loading view, and nothing asked yet.
    EXPECT_NE(shown(Page::kLoadingKey), nullptr);
    // The state is checked besides the view, since opening must leave the page loading before the
    // event loop has delivered any answer.
    EXPECT_TRUE(page->state().loading);

    ASSERT_TRUE(settled());
    auto* error = shown<ErrorStateView>(Page::kErrorKey);
    ASSERT_NE(error, nullptr);
    // The message in the body of the failed answer is shown as it came, not replaced by a general
    // text.
    EXPECT_EQ(error->message(), QStringLiteral("سرور در دسترس نیست."));
    // With no invoice read there is nothing to edit or to act on, so neither header button may be
    // there.
    EXPECT_FALSE(shown(Page::kEditKey) || shown(Page::kMenuKey));

    auto* retry = error->findChild<QAbstractButton*>(ErrorStateView::kRetryObjectName);
    ASSERT_NE(retry, nullptr);
    QTest::mouseClick(retry, Qt::LeftButton);
    // Loading again at once: a second click finds no retry to press.
    EXPECT_NE(shown(Page::kLoadingKey), nullptr);
    EXPECT_EQ(shown<ErrorStateView>(Page::kErrorKey), nullptr);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(showsContent());
    // Two reads in all: the failed one and the retry. The history was asked for once, because the
    // failed read of the invoice did not lead to a request for it.
    EXPECT_EQ(requestsTo("GET", invoicePath()).size(), 2u);
    EXPECT_EQ(requestsTo("GET", invoicePath("/revisions")).size(), 1u);
    EXPECT_EQ(shownText(Page::kTitleKey), QStringLiteral("فاکتور فروش"));
}

TEST_F(InvoiceDetailPageTest, F5ReadsTheInvoiceAgainOverWhatItShows)
{
    open();
    ASSERT_TRUE(settled());
    ASSERT_TRUE(showsContent());
    // The key press goes where the keyboard is. A page in which nothing has focus gives null here,
    // and then the page itself receives the key.
    QWidget* focus = page->focusWidget();
    QTest::keyClick(focus ? focus : page.data(), Qt::Key_F5);
    // Waits for the second request to be seen before waiting for quiet, so the checks below cannot
    // pass on the state left by the first load.
    ASSERT_TRUE(driveUntil([&] { return requestsTo("GET", invoicePath()).size() == 2u; }));
    ASSERT_TRUE(settled());
    EXPECT_TRUE(showsContent());
}

TEST_F(InvoiceDetailPageTest, AnswersThatDoNotReadShowAnErrorOrWhatReads)
{
    using Change = std::function<void(Json&)>;
    const QString incomplete = kInvoiceIncompleteText;
    // A case either replaces the whole answer through body or alters a good invoice through
    // change. The readable flag tells whether the page must show its content or the error view.
    const struct
    {
        const char* name;
        std::optional<std::string> body; // the whole answer, when not the invoice under data
        Change change;
        bool readable;
        // The reader's own text; a body that is no JSON at all fails as a request instead.
        bool incompleteText = true;
    } cases[] = {
        {"no data", std::string(R"({"invoice":{}})"), nullptr, false},
        {"data is a list", std::string(R"({"data":[]})"), nullptr, false},
        {"not JSON", std::string("<html>"), nullptr, false, false},
        // Not a block at all: read as no block.
        {"tax block of text", std::nullopt, [](Json& i) { i["mudian"] = "sent"; }, true},
        {"tax issues not a list", std::nullopt,
         [](Json& i) {
             // Here the tax block is an object, so it is read as one, and a number where its list
             // of issues belongs makes the whole invoice unreadable. The case before has plain
             // text in place of the block and is readable.
             i["mudian"] = {{"status", "none"}, {"issues", 5}};
         },
         false},
        {"lines not a list", std::nullopt, [](Json& i) { i["lines"] = "x"; }, false},
        {"unknown status", std::nullopt, [](Json& i) { i["status"] = "frozen"; }, true},
        {"unknown type and item type", std::nullopt,
         [](Json& i) {
             // Values the page does not know are no reading failure: an unknown type and an
             // unknown item type still give content and a title that is not empty.
             i["type"] = "barter";
             i["lines"] = Json::array({detailLine(1, "چای", "bundle")});
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new invoice, so one case's change does not reach the next.
        Json invoice = detailInvoice();
        // Cases that replace the body carry an empty function, and calling an empty std::function
        // throws.
        if (c.change)
            c.change(invoice);
        setInvoice(invoice);
        // The one-time answer is set on top of the invoice, so the first read of this round gets
        // the raw body.
        if (c.body)
            answerOnce("GET", invoicePath(), {200, *c.body});
        openLoaded();
        ASSERT_NE(page, nullptr);
        if (c.readable) {
            EXPECT_TRUE(showsContent());
            EXPECT_FALSE(shownText(Page::kTitleKey).isEmpty());
        } else {
            auto* error = shown<ErrorStateView>(Page::kErrorKey);
            ASSERT_NE(error, nullptr);
            // The reader's own text is compared exactly. A body that is not JSON fails earlier, as
            // a request, and there it is enough that some message is shown.
            if (c.incompleteText)
                EXPECT_EQ(error->message(), incomplete);
            else
                EXPECT_FALSE(error->message().isEmpty());
        }
        // Leaves the page and lets its events run before the next round opens another one;
        // otherwise the lookups by key could meet the old page.
        router().pop();
        processEvents();
    }
}

TEST_F(InvoiceDetailPageTest, SectionsFollowTheInvoicesFields)
{
    const QString kTaxSystemCardKey = QStringLiteral("mudian-status-card");
    using Change = std::function<void(Json&)>;
    // Every key here is checked in both directions: a case that does not name a key expects it to
    // be absent. A section added to the page should get its key here, or its absence is never
    // tested.
    const QStringList allKeys = {Page::kIssueKey,        Page::kEditKey,
                                 Page::kMenuKey,         Page::kCancelledBannerKey,
                                 Page::kCancelReasonKey, Page::kVendorNumberKey,
                                 Page::kOriginalLinkKey, Page::kPartyNameKey,
                                 Page::kNoteKey,         Page::kTaxIncludedKey,
                                 Page::kReturnKey,       Page::kPdfKey,
                                 Page::kLockedNoteKey,   QStringLiteral("invoice-attachments-open"),
                                 Page::kRevisionsKey,    InvoiceReturnsCard::kCardKey,
                                 kTaxSystemCardKey,      InvoicePaymentsCard::kCardKey};
    // shownKeys holds what a case adds to the two rules worked out in the loop. revisionsAsked
    // stands both for the request to the server and for the history card being shown.
    const struct
    {
        const char* name;
        std::string status;
        std::string type;
        Change change;
        QStringList shownKeys;
        bool revisionsAsked;
    } cases[] = {
        {"a sales draft",
         "draft",
         "sales",
         [](Json&) {},
         {Page::kIssueKey, Page::kEditKey, Page::kMenuKey, Page::kPartyNameKey, Page::kPdfKey},
         false},
        {"a purchase draft",
         "draft",
         "purchase",
         [](Json&) {},
         {Page::kIssueKey, Page::kEditKey, Page::kMenuKey, Page::kPartyNameKey,
          QStringLiteral("invoice-attachments-open"), Page::kPdfKey},
         false},
        {"issued and locked",
         "issued",
         "sales",
         [](Json& i) { i["can_edit"] = false; },
         {Page::kPartyNameKey, Page::kPdfKey, Page::kLockedNoteKey},
         true},
        {"issued, editable, cancellable, returnable",
         "issued",
         "sales",
         [](Json& i) {
             // An issued invoice that may be edited still has the locked note, since that note
             // also says until when it can be edited. The edit and menu buttons appear beside it.
             i["can_edit"] = true;
             i["can_cancel"] = true;
             i["can_return"] = true;
             i["note"] = "تحویل در محل";
             // One return in the list is enough for the card of returns to show.
             i["returns"] = Json::array({{{"id", 40},
                                          {"number", "2"},
                                          {"status", "issued"},
                                          {"date", "2025-03-22"},
                                          {"total", 500}}});
         },
         {Page::kEditKey, Page::kMenuKey, Page::kPartyNameKey, Page::kNoteKey,
          InvoiceReturnsCard::kCardKey, Page::kReturnKey, Page::kPdfKey, Page::kLockedNoteKey},
         true},
        {"cancelled with a reason",
         "cancelled",
         "sales",
         [](Json& i) {
             // A cancelled invoice has the banner and no locked note, edit button or menu. The
             // return button still follows can_return.
             i["cancelled_at"] = "2025-03-25T10:00:00Z";
             i["cancel_reason"] = "اشتباه ثبت شد";
             i["can_return"] = true;
             i["can_edit"] = false;
         },
         {Page::kCancelledBannerKey, Page::kCancelReasonKey, Page::kPartyNameKey, Page::kReturnKey,
          Page::kPdfKey},
         true},
        {"a purchase from a supplier's number",
         "issued",
         "purchase",
         [](Json& i) {
             i["vendor_invoice_number"] = "A-77";
             i["can_return"] = true;
             i["can_edit"] = false;
             // An empty list still shows the way to the attachments on a purchase, so they can be
             // opened when there are none yet. The sales cases do not show it.
             i["attachments"] = Json::array();
         },
         {Page::kVendorNumberKey, Page::kPartyNameKey, Page::kReturnKey,
          QStringLiteral("invoice-attachments-open"), Page::kPdfKey, Page::kLockedNoteKey},
         true},
        {"a sales return of an original",
         "issued",
         "sales_return",
         [](Json& i) {
             // The original is what brings the link to it. The return button stays hidden although
             // can_return is set just below, because a return cannot itself be returned.
             i["original"] = {
                 {"id", 5}, {"number", "12"}, {"type", "sales"}, {"date", "2025-03-01"}};
             i["can_return"] = true; // never for a return
             i["can_edit"] = false;
             // Without a party there is no name to show, so the key for it is missing from this
             // case's list.
             i.erase("party");
         },
         {Page::kOriginalLinkKey, Page::kPdfKey, Page::kLockedNoteKey},
         true},
        {"a sale with its tax-system state",
         "issued",
         "sales",
         [](Json& i) {
             i["can_edit"] = false;
             // A tax block that is an object brings its card, even when its status is none and its
             // lists are empty.
             i["mudian"] = {{"status", "none"},         {"label", "ارسال نشده"},
                            {"issues", Json::array()},  {"warnings", Json::array()},
                            {"history", Json::array()}, {"can_send", false}};
         },
         {Page::kPartyNameKey, kTaxSystemCardKey, Page::kPdfKey, Page::kLockedNoteKey},
         true},
        {"tax not shown on the invoice",
         "issued",
         "sales",
         [](Json& i) {
             // A tax that is not zero together with show_tax false gives the sentence that tax is
             // included in the amount to pay.
             i["tax_total"] = 90;
             i["show_tax"] = false;
             i["can_edit"] = false;
         },
         {Page::kPartyNameKey, Page::kTaxIncludedKey, Page::kPdfKey, Page::kLockedNoteKey},
         true},
    };
    // Every invoice has a history on the server: shown under each one that is not a draft.
    setRevisions(Json::array({detailRevision(31)}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json invoice = detailInvoice(c.status, c.type);
        c.change(invoice);
        setInvoice(invoice);
        // The fixture's log of requests grows over the whole test, so each case compares the count
        // after loading with the count before it and does not expect a fixed number.
        const std::size_t asked = requestsTo("GET", invoicePath("/revisions")).size();
        openLoaded();
        ASSERT_TRUE(showsContent());
        for (const QString& key : allKeys) {
            // Payments show on every invoice that is neither a draft nor cancelled.
            const bool settles = c.status != "draft" && c.status != "cancelled";
            // A key is expected for one of three reasons: the case names it, it is the history of
            // an invoice that is not a draft, or it is the payments card of an invoice that is
            // neither a draft nor cancelled.
            const bool expected = c.shownKeys.contains(key) ||
                                  (key == Page::kRevisionsKey && c.revisionsAsked) ||
                                  (key == InvoicePaymentsCard::kCardKey && settles);
            EXPECT_EQ(shown(key) != nullptr, expected) << key.toStdString();
        }
        EXPECT_EQ(requestsTo("GET", invoicePath("/revisions")).size() > asked, c.revisionsAsked);
        router().pop();
        processEvents();
    }
}

TEST_F(InvoiceDetailPageTest, TheTextsOfTheHeaderBannerAndReturnButton)
{
    Json cancelled = detailInvoice("cancelled", "purchase");
    // 25 March 2025 is 5 Farvardin 1404, the date the banner must show.
    cancelled["cancelled_at"] = "2025-03-25T10:00:00";
    cancelled["cancel_reason"] = "تکراری";
    cancelled["can_return"] = true;
    setInvoice(cancelled);
    openLoaded();
    auto* banner = shown(Page::kCancelledBannerKey);
    ASSERT_NE(banner, nullptr);
    QStringList bannerTexts;
    // Labels without text are left out, and the rest are compared as a whole list, so both the
    // wording and the order of the three sentences count.
    for (QLabel* label : banner->findChildren<QLabel*>())
        if (!label->text().isEmpty())
            bannerTexts << label->text();
    EXPECT_EQ(
        bannerTexts,
        (QStringList{
            QStringLiteral("این فاکتور در 1404/01/05 باطل شده است"), QStringLiteral("دلیل: تکراری"),
            QStringLiteral(
                "سند حسابداری آن خنثی و موجودی کالاها برگردانده "
                "شده است. شماره و اقلام برای سوابق می‌ماند.")}));
    EXPECT_EQ(shown<QPushButton>(Page::kReturnKey)->text(), QStringLiteral("برگشت از خرید"));
    EXPECT_EQ(shownText(Page::kPartyNameKey), QStringLiteral("بازرگانی نمونه"));
    router().pop();
    processEvents();

    // A return whose original has no number: the link writes a dash in its place and can still be
    // followed, since the address is built from the id.
    Json returned = detailInvoice("issued", "purchase_return");
    returned["original"] = {
        {"id", 5}, {"number", nullptr}, {"type", "purchase"}, {"date", "2025-03-01"}};
    setInvoice(returned);
    openLoaded();
    EXPECT_EQ(shown<QPushButton>(Page::kOriginalLinkKey)->text(),
              QStringLiteral("برگشت از فاکتور خرید شماره -"));
    click(Page::kOriginalLinkKey);
    // The address carries the original's type, purchase, and not the type of the return that the
    // link stands on.
    EXPECT_EQ(router().location(), QStringLiteral("/invoices/5?type=purchase"));
}

// The buyer's phone reads left to right, under the buyer's name where the card's texts start, not
// at the card's far side, at any width.
TEST_F(InvoiceDetailPageTest, TheBuyersPhoneStandsUnderTheNameReadingLeftToRight)
{
    // Where the first and last inked columns of a label are, on the page.
    const auto ink = [this](QLabel* label) {
        // Draws the label into an image and looks for pixels that differ from the corner, which is
        // taken as the background. This finds where the glyphs really are, as the label's own
        // rectangle may be much wider than its text.
        const QImage image = label->grab().toImage();
        const QRgb ground = image.pixel(0, 0);
        // Starting with first past the right edge and last at -1 means that a label with no ink
        // gives a last column left of its first. The assertion on the phone's two edges below
        // catches that case.
        int first = image.width();
        int last = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != ground) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        // The columns are counted from the label's left edge; adding its place on the page makes
        // the name's and the phone's edges comparable.
        const int origin = label->mapTo(page, QPoint(0, 0)).x();
        return std::pair{origin + first, origin + last};
    };
    for (const int width : {500, 900, 1400}) {
        SCOPED_TRACE(width);
        openLoaded(width);
        auto* name = shown<QLabel>(Page::kPartyNameKey);
        auto* phone = shown<QLabel>(Page::kPartyPhoneKey);
        ASSERT_TRUE(name && phone);
        // U+2066 and U+2069 isolate the number as left-to-right text, so its digits keep their
        // order inside a right-to-left page.
        EXPECT_EQ(phone->text(), QStringLiteral("\u206609120000000\u2069"));
        const auto [nameLeft, nameRight] = ink(name);
        const auto [phoneLeft, phoneRight] = ink(phone);
        ASSERT_GE(phoneRight, phoneLeft);
        // A few pixels of difference are allowed because different glyphs leave different space at
        // their edges.
        EXPECT_NEAR(phoneRight, nameRight, 4) << "both start at the card's right";
        // The leftmost ink must lie in the right half of the label. A left-to-right text aligned
        // to its own start would begin at the left edge and fail here.
        EXPECT_GT(phoneLeft, phone->mapTo(page, QPoint(0, 0)).x() + phone->width() / 2)
            << "not at the card's far side";
        router().pop();
        processEvents();
    }
}

TEST_F(InvoiceDetailPageTest, APurchaseReturnButtonNeedsThePurchasePermission)
{
    // Makes loaded preferences that hold exactly the given permissions, so an empty set means
    // loaded and granted nothing, which differs from not loaded yet.
    const auto holding = [](QSet<QString> granted) {
        UserPreferences preferences;
        preferences.permissions = std::move(granted);
        return UserPreferencesState(UserPreferencesLoaded{preferences});
    };
    // All cases have can_return set, so the permission alone decides. A purchase needs the
    // purchases permission, and the invoices permission does not stand in for it. The sales case
    // holds nothing and still shows the button.
    const struct
    {
        const char* type;
        UserPreferencesState preferences;
        bool shown;
    } cases[] = {
        {"purchase", UserPreferencesLoading{}, true}, // not loaded yet: every check says yes
        {"purchase", holding({permissions::kPurchasesManage}), true},
        {"purchase", holding({permissions::kInvoicesManage}), false},
        {"sales", holding({}), true},
    };
    // The controller's own first read settles first, so it cannot overwrite what is set below.
    ASSERT_TRUE(driveUntil([&] {
        return !std::holds_alternative<UserPreferencesLoading>(
            container->read(userPreferencesControllerProvider));
    }));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // The state is put straight into the controller, and before the page opens, so the page is
        // built with the permissions under test from the start.
        container->read(userPreferencesControllerProvider.notifier()).setState(c.preferences);
        Json invoice = detailInvoice("issued", c.type);
        invoice["can_return"] = true;
        setInvoice(invoice);
        openLoaded();
        EXPECT_EQ(shown(Page::kReturnKey) != nullptr, c.shown);
        router().pop();
        processEvents();
    }
}

TEST_F(InvoiceDetailPageTest, LinesGroupByKindAndNumberOnAcrossGroups)
{
    Json invoice = detailInvoice();
    // The kinds are mixed on purpose. Goods come first, then services, then the rest, so the ids
    // 1, 2, 3, 4 are shown in the order 2, 4, 1, 3 and are numbered anew by that order.
    invoice["lines"] =
        Json::array({detailLine(1, "نصب", "service", 500), detailLine(2, "چای", "goods", 1000),
                     detailLine(3, "بسته", "bundle", 200), detailLine(4, "قند", "goods", 300)});
    setInvoice(invoice);
    openLoaded();
    const QStringList texts = lineTexts();
    // A missing text gives -1. Since the first caption is asserted to be present and each
    // following index must be greater than the one before, the chain also proves that every text
    // in it is there.
    const auto at = [&](const QString& text) { return texts.indexOf(text); };
    ASSERT_GE(at(QStringLiteral("کالاها")), 0);
    EXPECT_LT(at(QStringLiteral("کالاها")), at(QStringLiteral("1. چای")));
    EXPECT_LT(at(QStringLiteral("1. چای")), at(QStringLiteral("2. قند")));
    EXPECT_LT(at(QStringLiteral("2. قند")), at(QStringLiteral("خدمات")));
    EXPECT_LT(at(QStringLiteral("خدمات")), at(QStringLiteral("3. نصب")));
    EXPECT_LT(at(QStringLiteral("3. نصب")), at(QStringLiteral("سایر")));
    EXPECT_LT(at(QStringLiteral("سایر")), at(QStringLiteral("4. بسته")));
    // Group sums, in toman.
    EXPECT_GE(at(QStringLiteral("جمع: 130 تومان")), 0);
    router().pop();
    processEvents();

    // Goods only: in their order, no group captions.
    invoice["lines"] = Json::array({detailLine(1, "چای", "goods"), detailLine(2, "قند", "goods")});
    setInvoice(invoice);
    openLoaded();
    // With a single kind the captions would add nothing, so the lines follow one another directly,
    // and the kind is named in the title instead.
    const QStringList plain = lineTexts();
    EXPECT_GE(plain.indexOf(QStringLiteral("1. چای")), 0);
    EXPECT_GE(plain.indexOf(QStringLiteral("2. قند")), 0);
    EXPECT_EQ(plain.indexOf(QStringLiteral("کالاها")), -1);
    EXPECT_EQ(shownText(Page::kTitleKey), QStringLiteral("فاکتور فروش کالا"));
}

TEST_F(InvoiceDetailPageTest, TotalsAndLineDetailsShowOnlyWhatApplies)
{
    // The labels' texts are joined here and split again below, so the expectations compare whole
    // labels. That matters for the tax: its row's label is also the first word of the sentence
    // saying that tax is included, and a search within the text would find it there.
    const auto totalsTexts = [this] {
        QStringList texts;
        if (auto* totals = shown(Page::kTotalsKey))
            for (QLabel* label : totals->findChildren<QLabel*>())
                texts << label->text();
        return texts.join(u'|');
    };
    // The numbers agree with each other: 2.5 × 4,000 = 10,000 rials, less 10 percent, 1,000,
    // leaves 9,000. On the card they are in toman, so the price reads 400 and the discount 100.
    Json line = detailLine(9, "چای", "goods", 9'000);
    line["quantity"] = "2.500";
    line["unit"] = "کیلو";
    line["unit_price"] = 4'000;
    line["discount"] = 1'000;
    line["discount_type"] = "percent";
    line["discount_percent"] = "10";
    line["tax"] = 900;
    line["landed_unit_cost"] = 3'500;
    // The discount on the lines is what remains of the total after the invoice's own discount.
    // First case: 3,000 - 2,000 = 1,000 rials, shown as -100 toman. Second case: 2,000 - 2,000 =
    // 0, so that row is left out.
    const struct
    {
        const char* name;
        qint64 discountTotal, invoiceDiscount;
        std::optional<std::string> invoicePercent;
        qint64 tax;
        bool showTax;
        QStringList present, absent;
    } cases[] = {
        {"line and invoice discounts, tax shown",
         3'000,
         2'000,
         std::string("5"),
         900,
         true,
         {QStringLiteral("تخفیف ردیف‌ها"), QStringLiteral("\u2066-100\u2069"),
          QStringLiteral("تخفیف کل فاکتور (5٪)"), QStringLiteral("\u2066-200\u2069"),
          QStringLiteral("مالیات"), QStringLiteral("همه مبالغ به تومان")},
         {}},
        {"only the invoice discount, tax included",
         2'000,
         2'000,
         std::nullopt,
         900,
         false,
         {QStringLiteral("تخفیف کل فاکتور"),
          QStringLiteral("مالیات بر ارزش افزوده در مبلغ قابل پرداخت لحاظ شده است.")},
         {QStringLiteral("تخفیف ردیف‌ها"), QStringLiteral("مالیات")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json invoice = detailInvoice();
        invoice["lines"] = Json::array({line});
        invoice["discount_total"] = c.discountTotal;
        invoice["invoice_discount_amount"] = c.invoiceDiscount;
        // Without a percent the invoice's discount is sent as an amount, and its label then has no
        // percent in parentheses.
        invoice["invoice_discount_type"] = c.invoicePercent ? "percent" : "amount";
        if (c.invoicePercent)
            invoice["invoice_discount_percent"] = *c.invoicePercent;
        invoice["tax_total"] = c.tax;
        invoice["show_tax"] = c.showTax;
        setInvoice(invoice);
        openLoaded();
        const QStringList parts = totalsTexts().split(u'|');
        for (const QString& text : c.present)
            EXPECT_TRUE(parts.contains(text)) << text.toStdString();
        for (const QString& text : c.absent)
            EXPECT_FALSE(parts.contains(text)) << text.toStdString();
        const QStringList tile = lineTexts();
        EXPECT_TRUE(tile.contains(QStringLiteral("تعداد: 2.5 کیلو × 400 تومان")));
        // show_tax governs the lines as well as the totals: the same line reads with its tax in
        // one case and with the discount alone in the other. Checking both texts proves that
        // exactly one of them is there.
        EXPECT_EQ(tile.contains(QStringLiteral("تخفیف: 10٪ (100) · مالیات: 90 تومان")), c.showTax);
        EXPECT_EQ(tile.contains(QStringLiteral("تخفیف: 10٪ (100)")), !c.showTax);
        // The landed cost is a part of the line's own row and not a row by itself, so both keys
        // must lead to the same index.
        const QModelIndex landed = rowWithPart(Page::landedCostKey(9));
        EXPECT_EQ(landed, lineRow(Page::lineKey(9)));
        EXPECT_TRUE(landed.data(Model::kDetailsRole)
                        .toStringList()
                        .contains(QStringLiteral(
                            "بهای تمام‌شده‌ی هر واحد: 350 تومان")));
        router().pop();
        processEvents();
    }
}

TEST_F(InvoiceDetailPageTest, AFailedHistoryReadShowsItsErrorAndRetriesOnce)
{
    // Only the first read of the history fails; the retry gets the two revisions set on the next
    // line.
    answerOnce("GET", invoicePath("/revisions"), {500, R"({"message":"تاریخچه خوانده نشد."})"});
    setRevisions(Json::array({detailRevision(31), detailRevision(32, true)}));
    openLoaded();
    // A failure of the history does not reach the invoice: it is loaded and shown, and the error
    // stays within the history's card.
    EXPECT_EQ(page->state().invoice->status, InvoiceStatus::issued);
    EXPECT_TRUE(page->state().revisions.empty());
    EXPECT_EQ(shownText(Page::kRevisionsErrorKey), QStringLiteral("تاریخچه خوانده نشد."));
    // The first click may delete the button. A QPointer becomes null when that happens, so the
    // second click is skipped and does not go to a dead object.
    QPointer<QAbstractButton> retry = shown<QAbstractButton>(Page::kRevisionsRetryKey);
    ASSERT_NE(retry, nullptr);
    QTest::mouseClick(retry, Qt::LeftButton);
    if (retry)
        QTest::mouseClick(retry, Qt::LeftButton);
    ASSERT_TRUE(driveUntil([&] { return page->state().revisions.size() == 2; }));
    processEvents();
    // One failed read and one retry: a double press must not ask twice.
    EXPECT_EQ(requestsTo("GET", invoicePath("/revisions")).size(), 2u);
    EXPECT_EQ(shown(Page::kRevisionsErrorKey), nullptr);
    // The history as the server listed it, one tile per revision.
    auto* history = shown(Page::kRevisionsKey);
    ASSERT_NE(history, nullptr);
    QStringList tiles;
    // The tiles come in the order of the children, which makes the comparison below check the
    // order as well as the number.
    for (RevisionTile* tile : history->findChildren<RevisionTile*>())
        tiles << tile->objectName();
    EXPECT_EQ(tiles, (QStringList{RevisionTile::key(31), RevisionTile::key(32)}));
}

TEST_F(InvoiceDetailPageTest, AWideWindowPutsTheCardsAboutTheInvoiceBesideIt)
{
    Json invoice = detailInvoice();
    invoice["can_edit"] = false;
    setInvoice(invoice);
    openLoaded(1400);
    EXPECT_TRUE(page->twoColumns());
    auto* lines = shown(Page::kLinesKey);
    auto* pdf = shown(Page::kPdfKey);
    ASSERT_TRUE(lines && pdf);
    // Side by side: the print button starts above the end of the lines card.
    const QPoint linesAt = lines->mapTo(page, QPoint(0, 0));
    // Both places are mapped to the page, because the two cards sit in different parents and their
    // own positions could not be compared.
    const QPoint pdfAt = pdf->mapTo(page, QPoint(0, 0));
    EXPECT_LT(pdfAt.y(), linesAt.y() + lines->height());
    EXPECT_NE(pdfAt.x() < linesAt.x(), false); // right to left: the side column is on the left

    // The same open page is made narrow, so this checks that the columns are rearranged on resize
    // and not just chosen on opening.
    window->resize(500, 900);
    processEvents(3);
    EXPECT_FALSE(page->twoColumns());
    EXPECT_GT(pdf->mapTo(page, QPoint(0, 0)).y(), lines->mapTo(page, QPoint(0, 0)).y());
}

// An invoice of `count` lines "کالای <id>", every fifth a service, every seventh with a note.
Json manyLines(int count)
{
    Json lines = Json::array();
    for (int id = 1; id <= count; ++id) {
        Json line = detailLine(id, "کالای " + std::to_string(id), id % 5 == 0 ? "service" : "goods",
                               id * 10);
        if (id % 7 == 0)
            line["note"] = "یادداشت " + std::to_string(id);
        lines.push_back(line);
    }
    return lines;
}

TEST_F(InvoiceDetailPageTest, ManyLinesAreRowsOfOneListThatShowEveryLine)
{
    constexpr int kCount = 500;
    Json invoice = detailInvoice();
    invoice["lines"] = manyLines(kCount);
    invoice["lines"][0]["is_side_cost"] = true;
    setInvoice(invoice);
    openLoaded();
    InvoiceDetailLinesView* list = lineList();
    ASSERT_NE(list, nullptr);
    // Watches the model while the test reads it and aborts at once if its indexes or row counts
    // contradict each other.
    QAbstractItemModelTester tester(list->model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);

    // Goods, then services, each under its head, numbered on across the two.
    std::vector<int> goods, services;
    for (int id = 1; id <= kCount; ++id)
        (id % 5 == 0 ? services : goods).push_back(id);
    // The expected keys and titles are built apart from the page: a head, the 400 goods, a second
    // head, the 100 services.
    QStringList keys{Page::groupKey(QStringLiteral("goods"))};
    QStringList titles{QStringLiteral("کالاها")};
    int number = 0;
    const auto addLines = [&](const std::vector<int>& ids) {
        for (const int id : ids) {
            keys << Page::lineKey(id);
            titles << QStringLiteral("%1. کالای %2").arg(++number).arg(id);
        }
    };
    addLines(goods);
    keys << Page::groupKey(QStringLiteral("services"));
    titles << QStringLiteral("خدمات");
    addLines(services);
    const QAbstractItemModel& rows = *list->model();
    // The two extra rows are the heads of the groups.
    ASSERT_EQ(rows.rowCount(), kCount + 2);
    QStringList shownKeys, shownTitles;
    for (int row = 0; row < rows.rowCount(); ++row) {
        shownKeys << rows.index(row, 0).data(PagedListView::kKeyRole).toString();
        shownTitles << rows.index(row, 0).data().toString();
    }
    EXPECT_EQ(shownKeys, keys);
    EXPECT_EQ(shownTitles, titles);

    // Each line with what it holds: its chips, quantity and price, note and total.
    const struct
    {
        int id;
        QStringList chips;
        QStringList details;
        QString total;
    } lines[] = {
        {1,
         {QStringLiteral("کالا"), Model::kSideCostText},
         {QStringLiteral("تعداد: 1 × 100 تومان")},
         QStringLiteral("\u20661 تومان\u2069")},
        {7,
         {QStringLiteral("کالا")},
         {QStringLiteral("تعداد: 1 × 100 تومان"), QStringLiteral("یادداشت 7")},
         QStringLiteral("\u20667 تومان\u2069")},
        {35,
         {QStringLiteral("خدمت")},
         {QStringLiteral("تعداد: 1 × 100 تومان"), QStringLiteral("یادداشت 35")},
         QStringLiteral("\u206635 تومان\u2069")},
        {499,
         {QStringLiteral("کالا")},
         {QStringLiteral("تعداد: 1 × 100 تومان")},
         QStringLiteral("\u2066499 تومان\u2069")},
    };
    for (const auto& line : lines) {
        SCOPED_TRACE(line.id);
        const QModelIndex at = lineRow(Page::lineKey(line.id));
        ASSERT_TRUE(at.isValid());
        EXPECT_EQ(at.data(Model::kChipsRole).toStringList(), line.chips);
        EXPECT_EQ(at.data(Model::kDetailsRole).toStringList(), line.details);
        EXPECT_EQ(at.data(Model::kEndRole).toString(), line.total);
    }
    // The services are 5, 10, up to 500 toman: 5 × (1 + 2 + ... + 100) = 5 × 5,050 = 25,250.
    EXPECT_EQ(lineRow(Page::groupKey(QStringLiteral("services"))).data(Model::kEndRole).toString(),
              QStringLiteral("جمع: 25,250 تومان"));

    // Painted rows, not a widget per line; the list as tall as its rows, the page scrolling it.
    EXPECT_LT(shown(Page::kLinesKey)->findChildren<QWidget*>().size(), 20);
    EXPECT_EQ(list->verticalScrollBar()->maximum(), 0);
    // QRect::bottom() is the last pixel inside the rectangle, so one is added to get the height.
    // The last row must end exactly where the viewport does, with no gap and nothing cut off.
    EXPECT_EQ(list->visualRect(rows.index(rows.rowCount() - 1, 0)).bottom() + 1,
              list->viewport()->height());
    const QImage painted = list->grab(QRect(0, 0, list->width(), 200)).toImage();
    EXPECT_FALSE(painted.isNull());
}

TEST_F(InvoiceDetailPageTest, ALongDescriptionWrapsAndItsRowGrowsWithIt)
{
    Json invoice = detailInvoice();
    std::string longName;
    // Long enough to wrap even in the wide window, which the comparison with the short line after
    // it relies on.
    for (int i = 0; i < 30; ++i)
        longName += "چای سبز ممتاز ";
    invoice["lines"] = Json::array({detailLine(1, "قند", "goods"), detailLine(2, longName, "goods"),
                                    detailLine(3, "نمک", "goods")});
    setInvoice(invoice);
    openLoaded(1000);
    InvoiceDetailLinesView* list = lineList();
    ASSERT_NE(list, nullptr);
    const auto heightOf = [&](qint64 id) {
        return list->visualRect(lineRow(Page::lineKey(id))).height();
    };
    const int wide = heightOf(2);
    EXPECT_GT(wide, heightOf(3));
    window->resize(420, 900);
    // The new width reaches the list through layout events, so the test runs the loop until the
    // row has grown and does not read its height right after resizing.
    ASSERT_TRUE(driveUntil([&] { return heightOf(2) > wide; }));
    // The rows after it move down with it, and the list grows to hold them all.
    processEvents(3);
    // Checks that the rows meet without a gap or an overlap after the change, which fails if the
    // list keeps old positions for the rows below the one that grew.
    const QModelIndex last = lineRow(Page::lineKey(3));
    EXPECT_EQ(list->visualRect(last).top(),
              list->visualRect(lineRow(Page::lineKey(2))).bottom() + 1);
    EXPECT_EQ(list->visualRect(last).bottom() + 1, list->viewport()->height());
    EXPECT_EQ(list->verticalScrollBar()->maximum(), 0);
}

TEST_F(InvoiceDetailPageTest, TheKeyboardAndTheMouseMoveThroughTheLinesAndOpenNothing)
{
    constexpr int kCount = 200;
    Json invoice = detailInvoice();
    invoice["lines"] = manyLines(kCount);
    // With one kind there are no group heads, so row numbers and lines match: row 0 is the first
    // line and kCount - 1 the last.
    for (Json& line : invoice["lines"])
        line["item_type"] = "goods";
    setInvoice(invoice);
    openLoaded();
    InvoiceDetailLinesView* list = lineList();
    ASSERT_NE(list, nullptr);
    // The page's own scroll area, the one around the lines.
    QScrollArea* scroll = nullptr;
    // The walk starts at the parent because the list is a scrolling view itself; the nearest
    // QScrollArea above it is the one that moves the page.
    for (QWidget* above = list->parentWidget(); above && !scroll; above = above->parentWidget())
        scroll = qobject_cast<QScrollArea*>(above);
    ASSERT_NE(scroll, nullptr);
    const QString location = router().location();
    // Whether the whole row is inside the page's view.
    const auto inView = [&](int row) {
        // The row's rectangle is in the list's coordinates and is mapped to the page's viewport.
        // Testing it against the list's own viewport would prove nothing, since that is as tall as
        // all the rows.
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        const QRect onPage(list->viewport()->mapTo(scroll->viewport(), rect.topLeft()),
                           rect.size());
        return scroll->viewport()->rect().contains(onPage);
    };

    // By the keyboard: the first line takes the ring, End the last, a page up goes back a page
    // of the page's view, and the page follows.
    list->setFocus(Qt::TabFocusReason);
    processEvents();
    EXPECT_EQ(list->currentIndex().row(), 0);
    EXPECT_TRUE(list->showsFocusRing());
    QTest::keyClick(list, Qt::Key_End);
    processEvents();
    EXPECT_EQ(list->currentIndex().row(), kCount - 1);
    EXPECT_TRUE(inView(kCount - 1));
    EXPECT_GT(scroll->verticalScrollBar()->value(), 0);
    QTest::keyClick(list, Qt::Key_PageUp);
    processEvents();
    const int paged = list->currentIndex().row();
    // From the last row, 199, a page up must move by more than one row and by fewer than 39. The
    // step is measured by the page's view; by the list's own height it would go straight to the
    // top.
    EXPECT_LT(paged, kCount - 2);
    EXPECT_GT(paged, kCount - 40);
    EXPECT_TRUE(inView(paged));
    QTest::keyClick(list, Qt::Key_Home);
    processEvents();
    EXPECT_EQ(list->currentIndex().row(), 0);
    EXPECT_TRUE(inView(0));
    // From row 0 this goes to 1, to 2 and back to 1. Return is then pressed on that row, and the
    // router must stay where it was.
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up})
        QTest::keyClick(list, key);
    EXPECT_EQ(list->currentIndex().row(), 1);
    QTest::keyClick(list, Qt::Key_Return);
    processEvents();
    EXPECT_EQ(router().location(), location);

    // By the mouse: the wheel over the lines scrolls the page; a click puts the keyboard's place
    // on the row and opens nothing.
    scroll->verticalScrollBar()->setValue(0);
    const QPoint over = list->visualRect(list->model()->index(2, 0)).center();
    // childAt() gives null when no child lies at that point, and then the viewport itself takes
    // the wheel.
    QWidget* under = list->viewport()->childAt(over);
    under = under ? under : list->viewport();
    // An angle of -120 is one notch of a common wheel, turned down. The pixel delta is left empty.
    QWheelEvent wheel(QPointF(over), list->viewport()->mapToGlobal(QPointF(over)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // As the window delivers it: sendEvent() would take its spontaneity away, and with it the
    // way up to the page.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(under, &wheel);
    processEvents();
    EXPECT_GT(scroll->verticalScrollBar()->value(), 0);
    EXPECT_EQ(list->verticalScrollBar()->value(), 0);
    // The row is looked up again after scrolling, and the click is given in the viewport's own
    // coordinates. A click moves the current row but shows no focus ring, unlike focus that comes
    // by the Tab key.
    const QRect target = list->visualRect(list->model()->index(5, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, target.center());
    processEvents();
    EXPECT_EQ(list->currentIndex().row(), 5);
    EXPECT_FALSE(list->showsFocusRing());
    EXPECT_EQ(router().location(), location);
}

// Placing a long invoice's sections hands the list its parent's style before any layout has
// given it a width: its rows wait for that width instead of being measured, each text wrapped
// word by word, at the few letters' width the list is made with.
TEST_F(InvoiceDetailPageTest, LinesAreMeasuredOnlyAtTheWidthTheirColumnGives)
{
    constexpr int kCount = 40;
    // The rows are made by hand, so the list can be tested without a page and placed in a layout
    // step by step.
    std::vector<InvoiceDetailRow> rows;
    for (int i = 1; i <= kCount; ++i) {
        InvoiceDetailRow row;
        row.key = Page::lineKey(i);
        row.title = QStringLiteral("%1. چای سبز ممتاز").arg(i);
        row.end = QStringLiteral("1,000 تومان");
        row.details << QStringLiteral("تعداد: 1 × 100 تومان");
        rows.push_back(std::move(row));
    }
    QWidget column;
    auto* layout = new QVBoxLayout(&column);
    auto* list = new Lines;
    list->setRows(new InvoiceDetailLinesModel(std::move(rows)));
    // The delegate counts the rows it has measured, and that count is what this test reads.
    const auto* delegate = qobject_cast<PagedRowDelegate*>(list->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    list->setParent(&column);
    // Sends by hand the event that a change of style brings, at the moment when the list has a
    // parent but no layout has sized it.
    QEvent style(QEvent::StyleChange);
    QApplication::sendEvent(list, &style);
    EXPECT_EQ(delegate->measuredRows(), 0) << "measured before it had a width";

    layout->addWidget(list);
    column.resize(600, 400);
    column.show();
    processEvents(3);
    // Exactly one measurement per row: a larger count would mean that rows were also measured at a
    // passing width on the way to the final one.
    EXPECT_EQ(delegate->measuredRows(), kCount);
    const QModelIndex last = list->model()->index(kCount - 1, 0);
    EXPECT_EQ(list->visualRect(last).bottom() + 1, list->viewport()->height());
    // The texts differ just in their numbers and fit on one line at this width, so equal heights
    // show that the last row was measured at the same width as the second.
    EXPECT_EQ(list->visualRect(last).height(),
              list->visualRect(list->model()->index(1, 0)).height())
        << "a row measured at another width";
}

// Widths measured in one font are not kept for the next: a title that fits its line in the
// narrower font wraps in the wider one once the theme changes.
TEST_F(InvoiceDetailPageTest, ALineIsMeasuredAgainInTheThemesNewFont)
{
    const QString title = QStringLiteral("1. چای سبز ممتاز و قند کله");
    OrvaneTheme narrow = buildOrvaneTheme();
    OrvaneTheme wide = narrow;
    narrow.fontFamily = QStringLiteral("DejaVu Sans Condensed");
    wide.fontFamily = QStringLiteral("DejaVu Sans Mono");
    // Measures the title in bold at the body size of the given theme. The width chosen below rests
    // on this being the font that the row is measured in.
    const auto advanceIn = [&title](const OrvaneTheme& theme) {
        QFont font = theme.font(TextRole::bodyMedium);
        font.setWeight(QFont::Bold);
        return QFontMetrics(font).horizontalAdvance(title);
    };
    // The test needs two fonts that differ clearly in width. If they do not, for example because
    // both families fall back to the same font, it stops here and does not go on to compare
    // meaningless heights.
    ASSERT_LT(advanceIn(narrow) + 8, advanceIn(wide));
    // The title's room is the list's width less the padding at both sides and the gap before the
    // (here empty) total.
    const int width = (advanceIn(narrow) + advanceIn(wide)) / 2 + 2 * Lines::kRowPadding + 12;
    // Each call makes a new view with the same single row and the same width, so any difference in
    // height comes from the font in force when the row is measured.
    const auto lines = [&title, width] {
        InvoiceDetailRow row;
        row.key = QStringLiteral("line");
        row.title = title;
        auto view = std::make_unique<Lines>();
        view->setRows(new InvoiceDetailLinesModel({row}));
        view->resize(width, 100);
        view->show();
        processEvents();
        return view;
    };
    const auto heightOf = [](const Lines& view) {
        return view.visualRect(view.model()->index(0, 0)).height();
    };

    applyOrvaneTheme(*qApp, narrow);
    // This view lives through the change of theme; it is the one that must drop the widths it
    // measured in the narrow font.
    const std::unique_ptr<Lines> shown = lines();
    const int oneLine = heightOf(*shown);
    applyOrvaneTheme(*qApp, wide);
    processEvents();
    const int measuredAgain = heightOf(*shown);
    // A view made under the wide theme has no earlier measurements, so its height is the right
    // answer to compare with.
    const int fresh = heightOf(*lines());
    // The theme belongs to the whole application, so the usual one is put back before the checks
    // and later tests do not inherit the wide font.
    applyOrvaneTheme(*qApp, buildOrvaneTheme());

    // Shows that the title really wraps in the wide font. Without this, equal heights on the next
    // line could also mean that nothing had changed.
    EXPECT_GT(fresh, oneLine);
    EXPECT_EQ(measuredAgain, fresh);
}

} // namespace

} // namespace orvane::testing
