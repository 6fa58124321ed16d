/*
 * Builds invoice and party statement PDFs from made-up data and reads the finished bytes back,
 * checking page count and size, text, metadata and painted pixels. goodsLine and printData
 * assemble the input, build runs the asynchronous builder to its end, and ReadPdf gives the result
 * back for inspection. Text checks mostly go through reads, which prepares the expected phrase
 * with pdfText and ignores blanks on both sides, so an expectation may be typed with Latin digits
 * although the document prints Persian ones. Amounts go in as rials and are expected on paper as
 * toman, a tenth of the number. The one piece of shared state is pdfFontLoader, which the font
 * failure test replaces and must put back for the tests after it.
 */
#include "features/printing/invoice_pdf_builder.h"
#include "features/printing/party_statement_pdf_builder.h"
#include "features/printing/pdf_fonts.h"
#include "features/printing/pdf_layout.h"
#include "formatting/amount_in_words.h"
#include "formatting/pdf_text.h"
#include "pdf_reading.h"
#include "platform/testing/sync_await.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QRawFont>
#include <QRegularExpression>

namespace orvane::testing {
namespace {

// Readers give the narrow no-break space that stands for a joiner back as a blank or not at
// all, and break lines where the layout did: blanks are left out of comparisons.
QString squeezed(QString text)
{
    // The two escapes name the narrow no-break space and the zero-width non-joiner. The joiner has
    // to be listed by itself because \s does not match it.
    static const QRegularExpression blanks(QStringLiteral("[\\s\u202F\u200C]+"));
    return text.remove(blanks);
}

// Phrases are chosen among the ones every reader gets back whole: Qt's writer gives some
// contextual letter forms of the font no character (or a wrong one), so a word such as
// "پرداخت" does not read back letter for letter.
bool reads(const QString& all, const QString& phrase)
{
    // Only the phrase goes through pdfText; the document's text is taken as printed. A phrase
    // typed "1045" therefore matches "۱۰۴۵" on the page and would not match Latin digits there.
    return squeezed(all).contains(squeezed(pdfText(phrase)));
}

// The amounts agree with each other: 2 × 3,125,000 = 6,250,000 rials, or 625,000 toman a line.
// Changing one means changing the others, the totals in printData and the amounts the tests
// expect.
InvoiceLine goodsLine(int n, QString description = {})
{
    InvoiceLine line;
    line.id = n;
    line.description =
        description.isEmpty() ? QStringLiteral("کالای شماره %1").arg(n) : std::move(description);
    line.quantity = 2;
    line.unit = QStringLiteral("عدد");
    line.unitPrice = 3'125'000;
    line.lineTotal = 6'250'000;
    line.itemType = ProductType::goods;
    return line;
}

// Keeps the invoice consistent with its status: a draft has no number, and only a cancelled
// invoice has a reason. The default two lines add up to 12,500,000 rials, the sum behind the
// 1,250,000 toman that the first test looks for.
InvoicePrintData printData(InvoiceType type, InvoiceStatus status, int lines = 2)
{
    InvoicePrintData data;
    Invoice& invoice = data.invoice;
    invoice.type = type;
    invoice.status = status;
    if (status != InvoiceStatus::draft)
        invoice.number = QStringLiteral("1045");
    // 1 October 2024 is 1403/07/10 in the Persian calendar, the date expected on paper.
    invoice.date = QDateTime(QDate(2024, 10, 1), QTime(10, 0));
    for (int i = 1; i <= lines; ++i)
        invoice.lines.push_back(goodsLine(i));
    // The LL suffix makes the product 64 bits wide. With a 32-bit int it would overflow from 344
    // lines on, where it reaches 2,150,000,000.
    invoice.subtotal = 6'250'000LL * lines;
    invoice.total = invoice.subtotal;
    InvoicePartySummary party;
    party.name = QStringLiteral("رضا کریمی");
    invoice.party = party;
    if (status == InvoiceStatus::cancelled)
        invoice.cancelReason = QStringLiteral("اشتباه در ثبت");
    data.profile.displayName = QStringLiteral("فروشگاه نمونه");
    data.profile.phone = QStringLiteral("021-5555");
    data.profile.showItemCode = true;
    return data;
}

// Waits for the builder's coroutine to finish. An exception raised inside it comes out of this
// call, which is what the EXPECT_THROW checks below depend on.
QByteArray build(const InvoicePrintData& data, InvoicePaperSize paper, bool onTerminal = false)
{
    return syncAwait(buildInvoicePdf(data, paper, onTerminal));
}

// Runs each of the four invoice types through five paper cases. onTerminal matters only for the
// roll here: 80 mm shrinks to 48 mm, while A4 keeps its size.
TEST(InvoicePdfTest, EverySizeHasItsPaperTitleTotalsAndWords)
{
    struct Case
    {
        const char* name;
        InvoicePaperSize paper;
        bool onTerminal;
        // Sizes are in points, 72 to the inch: 80 mm is 80 / 25.4 × 72 ≈ 227 and 48 mm is about
        // 136. The half point of tolerance below covers this rounding.
        QSizeF page; // height 0: a roll as tall as its content
    };
    const Case cases[] = {
        {"A4", InvoicePaperSize::a4, false, {595, 842}},
        {"A4 on a terminal stays A4", InvoicePaperSize::a4, true, {595, 842}},
        {"A5", InvoicePaperSize::a5, false, {420, 595}},
        {"80 mm", InvoicePaperSize::thermal80, false, {227, 0}},
        {"48 mm", InvoicePaperSize::thermal80, true, {136, 0}},
    };
    for (InvoiceType type : {InvoiceType::sales, InvoiceType::purchase, InvoiceType::salesReturn,
                             InvoiceType::purchaseReturn}) {
        InvoicePrintData data = printData(type, InvoiceStatus::issued);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " type " + std::to_string(int(type)));
            const ReadPdf read(build(data, c.paper, c.onTerminal));
            // Fatal on purpose: the checks that follow read page 0, which has to exist.
            ASSERT_EQ(read.pages(), 1);
            EXPECT_NEAR(read.pageSize(0).width(), c.page.width(), 0.5);
            if (c.page.height() > 0)
                EXPECT_NEAR(read.pageSize(0).height(), c.page.height(), 0.5);
            else
                EXPECT_GT(read.pageSize(0).height(), 200);
            const QString all = read.allText();
            // 12,500,000 rials are 1,250,000 toman.
            EXPECT_TRUE(all.contains(QStringLiteral("۱٬۲۵۰٬۰۰۰"))) << all.toStdString();
            EXPECT_TRUE(reads(all, QStringLiteral("1,250,000 تومان")));
            EXPECT_TRUE(reads(all, QStringLiteral("جمع اقلام 1,250,000")));
            // The end of "یک میلیون و دویست و پنجاه هزار" and the unit.
            EXPECT_TRUE(amountInWords(1'250'000).endsWith(QStringLiteral("و دویست و پنجاه هزار")));
            EXPECT_TRUE(reads(all, QStringLiteral("و دویست و پنجاه هزار تومان")));
            EXPECT_TRUE(all.contains(QStringLiteral("۱۴۰۳/۰۷/۱۰")));
            EXPECT_TRUE(all.contains(QStringLiteral("۱۰۴۵")));
            // Looks at the raw text and not through reads, since reads would turn these Latin
            // digits into Persian ones and so find the very amounts that are allowed.
            for (const char* latin : {"1,250,000", "1250000", "1403", "1045"})
                EXPECT_FALSE(all.contains(QLatin1String(latin))) << latin;
        }
    }
}

TEST(InvoicePdfTest, TitleNamesTheTypeAndMetadataCarriesTheSeller)
{
    InvoicePrintData data = printData(InvoiceType::purchase, InvoiceStatus::issued);
    const ReadPdf read(build(data, InvoicePaperSize::a4));
    const QString all = read.allText();
    EXPECT_TRUE(reads(all, QStringLiteral("فاکتور خرید کالا")));
    // Purchases title the business's box as the buyer.
    EXPECT_LT(squeezed(all).indexOf(QStringLiteral("خریدار")),
              squeezed(all).indexOf(QStringLiteral("فروشنده")));
    // Searches the bytes of the file, not the page text, because the seller and the title are
    // expected in the metadata as plain UTF-8. The number is typed in Persian digits here since
    // nothing converts it.
    EXPECT_TRUE(read.bytes().contains(QStringLiteral("فروشگاه نمونه").toUtf8()));
    EXPECT_TRUE(read.bytes().contains(QStringLiteral("فاکتور خرید کالا ۱۰۴۵").toUtf8()));
}

// Checks ten pairs of type and status on a page and on a roll. An unknown type is expected to
// carry the title of a sale.
TEST(InvoicePdfTest, TheDocumentTitleIsTheInvoiceTitleAndItsNumberOrTheDraftWord)
{
    struct Type
    {
        InvoiceType type;
        const char16_t* title;
    };
    const Type types[] = {
        {InvoiceType::sales, u"فاکتور فروش کالا"},
        {InvoiceType::unknown, u"فاکتور فروش کالا"},
        {InvoiceType::purchase, u"فاکتور خرید کالا"},
        {InvoiceType::salesReturn, u"برگشت از فروش کالا"},
        {InvoiceType::purchaseReturn, u"برگشت از خرید کالا"},
    };
    struct Status
    {
        InvoiceStatus status;
        const char16_t* tail;
    };
    const Status statuses[] = {{InvoiceStatus::draft, u"پیش\u200Cنویس"},
                               {InvoiceStatus::issued, u"1045"}};
    for (const Type& t : types) {
        for (const Status& s : statuses) {
            // pdfText is applied to the whole title, so "1045" becomes "۱۰۴۵" and the joiner in
            // the draft word becomes a narrow no-break space, just as in the document.
            const QString expected =
                pdfText(QString::fromUtf16(t.title) + u' ' + QString::fromUtf16(s.tail));
            SCOPED_TRACE(expected.toStdString());
            const InvoicePrintData data = printData(t.type, s.status);
            for (InvoicePaperSize paper : {InvoicePaperSize::a4, InvoicePaperSize::thermal80})
                EXPECT_EQ(ReadPdf(build(data, paper)).title().toStdString(), expected.toStdString())
                    << int(paper);
        }
    }
}

// A sheet carries the status as a watermark, a roll as a line between stars, and an issued invoice
// carries neither. Each form is also checked for absence where it does not belong.
TEST(InvoicePdfTest, StatusShowsAsWatermarkOrStarredLine)
{
    struct Case
    {
        InvoiceStatus status;
        const char16_t* mark; // nullptr: none
    };
    // "نویس" is the part of "پیش‌نویس" that reads back whole; the turned watermark reads in
    // pieces, so it shows as the one thing painted at 9% opacity.
    const Case cases[] = {{InvoiceStatus::draft, u"نویس***"},
                          {InvoiceStatus::cancelled, u"***باطل***"},
                          {InvoiceStatus::issued, nullptr}};
    for (const Case& c : cases) {
        const InvoicePrintData data = printData(InvoiceType::sales, c.status);
        const ReadPdf page(build(data, InvoicePaperSize::a5));
        // Compares two booleans, so one line covers both directions: the opacity entry must be
        // there for a draft or cancelled invoice and must be missing for an issued one.
        EXPECT_EQ(page.bytes().contains("/ca 0.09"), c.mark != nullptr);
        const QString receipt = ReadPdf(build(data, InvoicePaperSize::thermal80)).allText();
        // With no mark expected, the search is for the bare stars. Finding them on an issued
        // receipt gives true against false and fails.
        EXPECT_EQ(reads(receipt, c.mark ? QString::fromUtf16(c.mark) : QStringLiteral("***")),
                  c.mark != nullptr)
            << receipt.toStdString();
        EXPECT_FALSE(
            ReadPdf(build(data, InvoicePaperSize::thermal80)).bytes().contains("/ca 0.09"));
    }
    const InvoicePrintData cancelled = printData(InvoiceType::sales, InvoiceStatus::cancelled);
    EXPECT_TRUE(reads(ReadPdf(build(cancelled, InvoicePaperSize::thermal80)).allText(),
                      QStringLiteral("*** باطل ***")));
    EXPECT_TRUE(reads(ReadPdf(build(cancelled, InvoicePaperSize::a4)).allText(),
                      QStringLiteral("اشتباه در ثبت")));
}

// Seventy lines are enough to push an A4 invoice onto a second page. The column header is counted
// over the text of all pages, so 1 means that later pages do not repeat it.
TEST(InvoicePdfTest, ManyLinesFlowOverPagesWithOneTableHeaderAndCaptions)
{
    const InvoicePrintData data = printData(InvoiceType::sales, InvoiceStatus::issued, 70);
    const ReadPdf read(build(data, InvoicePaperSize::a4));
    ASSERT_GE(read.pages(), 2);
    const QString all = read.allText();
    EXPECT_EQ(squeezed(all).count(squeezed(QStringLiteral("مبلغ واحد"))), 1);
    // The caption of the first page already holds the total number of pages, which is known only
    // once the whole document has been laid out.
    EXPECT_TRUE(reads(read.text(0), QStringLiteral("صفحه 1 از %1").arg(read.pages())));
    EXPECT_FALSE(reads(read.text(0), QStringLiteral("· شماره 1045")));
    // A roll never breaks.
    EXPECT_EQ(ReadPdf(build(data, InvoicePaperSize::thermal80)).pages(), 1);
}

// A long note or address may be split between pages, but a table row may not: a row that does not
// fit on a page raises PdfLayoutError instead of being cut.
TEST(InvoicePdfTest, TextTallerThanAPageCarriesOnButATableRowStillFails)
{
    InvoicePrintData data = printData(InvoiceType::sales, InvoiceStatus::issued);
    QStringList words;
    for (int i = 0; i < 1500; ++i)
        words << QStringLiteral("توضیح%1").arg(i);
    // A Latin word at the very end of the note. Reading it back shows that the text was carried
    // through to its last word; the address takes only the first 900 words, so the marker cannot
    // come from there.
    words << QStringLiteral("ENDNOTE");
    data.invoice.note = words.join(u' ');
    data.profile.address = words.mid(0, 900).join(u' ');
    for (InvoicePaperSize paper : {InvoicePaperSize::a4, InvoicePaperSize::a5}) {
        const ReadPdf read(build(data, paper));
        EXPECT_GE(read.pages(), 2);
        EXPECT_TRUE(reads(read.allText(), QStringLiteral("ENDNOTE")));
    }

    InvoicePrintData tall = printData(InvoiceType::sales, InvoiceStatus::issued);
    tall.invoice.lines.push_back(goodsLine(3, words.join(u' ')));
    EXPECT_THROW(build(tall, InvoicePaperSize::a5), pdf::PdfLayoutError);
}

// Covers both ways a font can fail: the loader throws, or it returns bytes that are no font. The
// build must pass the failure on and not produce a document without the face.
TEST(InvoicePdfTest, AFontThatCannotBeLoadedFailsTheBuild)
{
    // Kept so that the last line can restore it. The checks between are EXPECT and not ASSERT,
    // because a fatal failure would return early and leave the broken loader in place for later
    // tests.
    const PdfFontLoader shipped = pdfFontLoader;
    // The co_return after the throw is never reached, but it makes the lambda a coroutine. Without
    // it the exception would leave the call itself and not come out when the task is awaited, as
    // with a real loader.
    pdfFontLoader = []() -> QCoro::Task<PdfFontFiles> {
        throw std::runtime_error("no fonts here");
        co_return PdfFontFiles{};
    };
    EXPECT_THROW(build(printData(InvoiceType::sales, InvoiceStatus::issued), InvoicePaperSize::a4),
                 std::runtime_error);
    pdfFontLoader = []() -> QCoro::Task<PdfFontFiles> {
        co_return PdfFontFiles{QByteArray("not a font"), QByteArray("not a font")};
    };
    EXPECT_THROW(build(printData(InvoiceType::sales, InvoiceStatus::issued), InvoicePaperSize::a4),
                 std::runtime_error);
    pdfFontLoader = shipped;
}

// A missing glyph would otherwise show only as an empty box or a foreign font on paper. Text newly
// fixed in a document needs its characters added to this alphabet to be covered.
TEST(InvoicePdfTest, EveryGlyphTheDocumentsUseIsInTheShippedFaces)
{
    const PdfFontFiles files = syncAwait(pdfFontLoader());
    // Every letter of the documents' fixed texts, the digits and signs they print.
    const QString alphabet = QStringLiteral("ابپتثجچحخدذرزژسشصضطظعغفقکگلمنوهیيكءآأؤإئة"
                                            "۰۱۲۳۴۵۶۷۸۹\u066B\u066C\u202F—·×٪*./-:()#");
    for (const QByteArray& face : {files.regular, files.bold}) {
        const QRawFont raw(face, 10);
        ASSERT_TRUE(raw.isValid());
        // Goes by code point, the unit supportsCharacter takes, and reports a missing character in
        // hexadecimal since it may be invisible, like U+202F.
        for (const uint c : alphabet.toUcs4())
            EXPECT_TRUE(raw.supportsCharacter(c)) << std::hex << c;
    }
}

// Random mixes of Persian, Latin, digits, separators and blanks.
QString randomText(QRandomGenerator& random, int maxLength)
{
    // Includes a line break, a joiner and both Latin and Persian digits and separators, so that
    // direction changes and number conversion fall at arbitrary places.
    static const QString pool =
        QStringLiteral("ابپتسشکگیوهنمل ABCxyz 0123456789 ,.,.-\u200C\n۱۲۳٫٬");
    QString text;
    // bounded leaves out its upper limit, so the + 1 makes maxLength itself possible. Zero is
    // possible too, which puts empty fields into the documents.
    const int length = int(random.bounded(maxLength + 1));
    for (int i = 0; i < length; ++i)
        text.append(pool.at(int(random.bounded(pool.size()))));
    return text;
}

TEST(InvoicePdfTest, RandomTextsPrepareOnceAndStayInsideThePage)
{
    // A fixed seed gives the same texts on each run, so a failure can be repeated. Adding or
    // moving a randomText call changes the texts that come after it.
    QRandomGenerator random(4040);
    for (int i = 0; i < 400; ++i) {
        const QString text = randomText(random, 40);
        // Preparing twice must equal preparing once, because a phrase may pass through pdfText
        // more than once. The statement test below hands reads a caption that is already prepared.
        ASSERT_EQ(pdfText(pdfText(text)), pdfText(text)) << text.toStdString();
    }
    for (int round = 0; round < 6; ++round) {
        InvoicePrintData data = printData(InvoiceType::sales, InvoiceStatus::issued, 3);
        for (InvoiceLine& line : data.invoice.lines) {
            line.description = randomText(random, 120);
            line.unit = randomText(random, 12);
            line.itemCode = randomText(random, 20);
        }
        data.invoice.note = randomText(random, 400);
        data.invoice.party->name = randomText(random, 60);
        data.invoice.party->address = randomText(random, 200);
        data.profile.address = randomText(random, 200);
        data.profile.displayName = randomText(random, 60);
        data.profile.footerNote = randomText(random, 100);
        data.invoice.vendorInvoiceNumber = randomText(random, 30);
        // The flag turns the second thermal case into the 48 mm roll, so four layouts are tried in
        // each round.
        for (const auto& [paper, terminal] :
             {std::pair{InvoicePaperSize::a4, false}, std::pair{InvoicePaperSize::a5, false},
              std::pair{InvoicePaperSize::thermal80, false},
              std::pair{InvoicePaperSize::thermal80, true}}) {
            const ReadPdf read(build(data, paper, terminal));
            // Asks for the layout with the same paper and flag as the build, so the margins
            // measured against are those the document was laid out with.
            const InvoicePdfLayout layout = invoicePdfLayout(paper, terminal);
            for (int page = 0; page < read.pages(); ++page) {
                const QImage image = read.render(page, 1.0);
                // Nothing is painted into the outer half of the margins (a glyph's tail may
                // reach a little past its advance; render is transparent where nothing is drawn).
                const int band = int(std::min({layout.margins.left(), layout.margins.right(),
                                               layout.margins.top()}) /
                                     2);
                for (int y = 0; y < image.height(); ++y) {
                    for (int x = 0; x < image.width(); ++x) {
                        const bool inBand = x < band || x >= image.width() - band || y < band;
                        if (inBand && band > 0)
                            ASSERT_EQ(qAlpha(image.pixel(x, y)), 0)
                                << "round " << round << " page " << page << " at " << x << "," << y;
                    }
                }
            }
        }
    }
}

// Counts days from 21 September 2024, so day 1 is 22 September, or 1403/07/01, with entry number
// 201. The caller passes the running balance; it is not worked out from debit and credit.
PartyStatementRow statementRow(int day, qint64 debit, qint64 credit, qint64 balance)
{
    PartyStatementRow row;
    row.date = QDateTime(QDate(2024, 9, 21 + day), QTime(9, 0));
    row.entryNumber = QString::number(200 + day);
    row.description = QStringLiteral("  فروش نسیه  ");
    row.debit = debit;
    row.credit = credit;
    row.runningBalance = balance;
    return row;
}

// The balance goes from 0 to 50,000 with the debit, then to -30,000 with the credit of 80,000. A
// positive balance makes the party a debtor and a negative one a creditor, which decides the words
// counted below.
TEST(PartyStatementPdfTest, RowsBalancesAndCaptions)
{
    PartyStatementPrintData data;
    data.shopName = QStringLiteral("فروشگاه نمونه");
    data.partyName = QStringLiteral("رضا کریمی");
    data.rangeStart = QDate(2024, 9, 1); // 1403/06/11
    data.openingBalance = 0;
    data.rows = {statementRow(1, 50'000, 0, 50'000), statementRow(2, 0, 80'000, -30'000)};
    data.closingBalance = -30'000;
    const ReadPdf read(syncAwait(buildPartyStatementPdf(data)));
    ASSERT_EQ(read.pages(), 1);
    EXPECT_NEAR(read.pageSize(0).width(), 595, 0.5);
    EXPECT_NEAR(read.pageSize(0).height(), 842, 0.5);
    const QString all = read.allText();
    EXPECT_TRUE(reads(all, QStringLiteral("صورت‌حساب طرف‌حساب")));
    EXPECT_TRUE(reads(all, QStringLiteral("· نزد فروشگاه نمونه")));
    // The reader may give the caption's date in either order of its parts.
    EXPECT_TRUE(all.contains(QStringLiteral("۱۴۰۳/۰۶/۱۱")) ||
                all.contains(QStringLiteral("۱۱/۰۶/۱۴۰۳")));
    // Only the start of the range is set; the open end is captioned as today.
    EXPECT_TRUE(reads(all, QStringLiteral("امروز")));
    // An opening balance of 0 is shown as settled, with neither debtor nor creditor beside it.
    // That keeps it out of the two counts below.
    EXPECT_TRUE(reads(all, QStringLiteral("مانده ابتدای دوره تسویه")));
    EXPECT_TRUE(all.contains(QStringLiteral("۱۴۰۳/۰۷/۰۲")));
    // The credit of 80,000 rials, printed as toman.
    EXPECT_TRUE(all.contains(QStringLiteral("۸٬۰۰۰")));
    // Debtor in the header and the first row; creditor ("بستانکار", of which "انکار" reads
    // whole) in the header, the second row and the closing box.
    EXPECT_EQ(squeezed(all).count(QStringLiteral("بدهکار")), 2);
    EXPECT_EQ(squeezed(all).count(QStringLiteral("انکار")), 3);
    // Each row has one side at zero, debit or credit, and prints a dash there: two rows, two
    // dashes.
    EXPECT_EQ(all.count(QStringLiteral("—")), 2);
    EXPECT_TRUE(reads(all, QStringLiteral("صفحه ۱ از ۱")));
    // The title is looked up in the raw bytes, so the joiner is replaced by hand with the narrow
    // no-break space that the document stores.
    EXPECT_TRUE(read.bytes().contains(QStringLiteral("صورت‌حساب رضا کریمی")
                                          .replace(QChar(0x200C), QChar(0x202F))
                                          .toUtf8()));
}

// First a statement with nothing but a name: no rows, no range and no shop. It must still show
// both its notice and a settled closing balance, and leave out the phrase that introduces the
// shop.
TEST(PartyStatementPdfTest, EmptyRangeAndManyRows)
{
    PartyStatementPrintData data;
    data.partyName = QStringLiteral("رضا کریمی");
    const QString empty = ReadPdf(syncAwait(buildPartyStatementPdf(data))).allText();
    EXPECT_TRUE(reads(empty, QStringLiteral("بازه گردشی ثبت نشده است.")));
    EXPECT_TRUE(reads(empty, QStringLiteral("همه‌ی گردش‌ها")));
    EXPECT_TRUE(reads(empty, QStringLiteral("مانده انتهای دوره تسویه")));
    EXPECT_FALSE(reads(empty, QStringLiteral("نزد")));

    // The same data is filled up with 120 rows, whose balance climbs by 1,000 each to 120,000. The
    // notice for an empty range must then be gone.
    for (int i = 0; i < 120; ++i)
        data.rows.push_back(statementRow(i % 20, 1000, 0, 1000 * (i + 1)));
    const ReadPdf many(syncAwait(buildPartyStatementPdf(data)));
    // Fatal, since the checks after it read the second page and the last one. The closing box is
    // expected on the last page, after all rows.
    ASSERT_GE(many.pages(), 3);
    EXPECT_TRUE(reads(many.text(many.pages() - 1), QStringLiteral("مانده انتهای دوره")));
    EXPECT_TRUE(reads(many.text(1), pdfText(QStringLiteral("صفحه 2 از %1").arg(many.pages()))));
    EXPECT_FALSE(reads(many.allText(), QStringLiteral("بازه گردشی ثبت نشده است.")));
}

} // namespace
} // namespace orvane::testing
