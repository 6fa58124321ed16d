/*
 * Follows markdown from its source text to what is drawn and to what a tapped link opens. Tables
 * of cases cover the check for web addresses and the reduction to plain words; the view's tests
 * then read the text, formats and positions in its document. In the view's tests the link opener
 * is replaced by one that only records, while the opener's own tests put a catcher behind the
 * desktop's URL handlers. Those handlers belong to the whole process, so a test that sets them has
 * to remove them again.
 */
#include "widgets/orvane_markdown.h"

#include "links/link_opener.h"
#include "links/links_providers.h"
#include "platform/testing/sync_await.h"

#include <QAbstractTextDocumentLayout>
#include <QDesktopServices>
#include <QFile>
#include <QFontDatabase>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextList>
#include <QUrl>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::processEvents;

// A missing target and an empty one are separate cases, hence the optional. The name becomes part
// of the test's name, so it has to be unique and made of letters, digits or underscores.
struct LinkCase
{
    const char* name;
    std::optional<QString> target;
    bool safe;
};

class SafeWebLinkTest : public ::testing::TestWithParam<LinkCase>
{
};

TEST_P(SafeWebLinkTest, AcceptsOnlyWebAddresses)
{
    EXPECT_EQ(isSafeWebLink(GetParam().target), GetParam().safe);
}

// Blanks around an address are accepted, a blank inside the host is not. The scheme counts in any
// letter case but has to be written out: "orvane.ir/help" is refused.
INSTANTIATE_TEST_SUITE_P(
    Targets, SafeWebLinkTest,
    ::testing::Values(LinkCase{"missing", std::nullopt, false}, LinkCase{"empty", QString(), false},
                      LinkCase{"blank", QStringLiteral("   "), false},
                      LinkCase{"mail", QStringLiteral("mailto:info@orvane.ir"), false},
                      LinkCase{"script", QStringLiteral("javascript:alert(1)"), false},
                      LinkCase{"noScheme", QStringLiteral("orvane.ir/help"), false},
                      LinkCase{"path", QStringLiteral("/settings"), false},
                      LinkCase{"ftp", QStringLiteral("ftp://orvane.ir/file"), false},
                      LinkCase{"unparsable", QStringLiteral("http://exa mple.com"), false},
                      LinkCase{"http", QStringLiteral("http://orvane.ir"), true},
                      LinkCase{"httpsInBlanks", QStringLiteral("  https://orvane.ir/x?a=1  "),
                               true},
                      LinkCase{"upperCaseScheme", QStringLiteral("HTTPS://orvane.ir"), true}),
    [](const auto& info) { return std::string(info.param.name); });

struct PlainCase
{
    const char* name;
    QString markdown;
    QString plain;
};

class MarkdownToPlainTextTest : public ::testing::TestWithParam<PlainCase>
{
};

TEST_P(MarkdownToPlainTextTest, KeepsTheWordsOnly)
{
    EXPECT_EQ(markdownToPlainText(GetParam().markdown), GetParam().plain);
}

// In the first case the heading mark and the asterisks go, three line breaks become one and "- "
// becomes a bullet. "1)", an indented "*" and "3." all turn into the same bullet, so the numbers
// are lost. Four blanks before "#" keep the mark, and the blanks are trimmed.
INSTANTIATE_TEST_SUITE_P(
    Texts, MarkdownToPlainTextTest,
    ::testing::Values(PlainCase{"headingBreaksAndBoldItem",
                                QStringLiteral("## نسخه جدید\n\n\n- رفع **خطای** چاپ"),
                                QStringLiteral("نسخه جدید\n• رفع خطای چاپ")},
                      PlainCase{"linkBecomesItsLabel",
                                QStringLiteral("[راهنما](https://orvane.ir/help) را ببینید"),
                                QStringLiteral("راهنما را ببینید")},
                      PlainCase{"numberedAndStarredItems", QStringLiteral("1) یک\n  * دو\n3. سه"),
                                QStringLiteral("• یک\n• دو\n• سه")},
                      PlainCase{"quoteAndCode", QStringLiteral("> نقل\n`code` و __زیر__ و _کج_"),
                                QStringLiteral("نقل\ncode و زیر و کج")},
                      PlainCase{"headingMarkNeedsAtMostThreeBlanks",
                                QStringLiteral("    # not a heading"),
                                QStringLiteral("# not a heading")},
                      PlainCase{"surroundingBlanksTrimmed", QStringLiteral("\n\n  متن  \n\n"),
                                QStringLiteral("متن")}),
    [](const auto& info) { return std::string(info.param.name); });

// Reads the view through its document, not through pixels. The container hands the view a link
// opener that notes the link and reports success, and that fails the test if a link is to open in
// the same tab.
class OrvaneMarkdownTest : public ::testing::Test
{
protected:
    OrvaneMarkdownTest()
        : container({linkOpenerProvider.overrideWithValue(
              LinkOpener([this](const QString& link, bool sameTab) {
                  opened << link;
                  EXPECT_FALSE(sameTab);
                  return true;
              }))})
    {
    }

    // The window owns the view. A test that shows several in a loop deletes each one itself, so
    // that they do not pile up in the same place. No layout places the view, so its geometry is
    // set by hand, and processing events lets the showing take effect.
    OrvaneMarkdown* show(const QString& data)
    {
        auto* view = new OrvaneMarkdown(container, data, &window);
        view->setGeometry(0, 0, 600, 400);
        window.resize(600, 400);
        window.show();
        processEvents();
        return view;
    }

    // Where the text `part` is drawn in the view (its first line).
    static QPoint pointOf(OrvaneMarkdown* view, const QString& part)
    {
        const QTextDocument* document = view->document();
        const int position = document->toPlainText().indexOf(part) + part.size() / 2;
        const QTextBlock block = document->findBlock(position);
        // Asking for the block's place lays the document out at the view's width.
        view->linkAt(QPoint());
        document->documentLayout()->blockBoundingRect(block);
        // The position counts from the start of the document, but a block's layout counts from the
        // start of the block, so the block's own position is taken off.
        const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
        const QPointF origin = block.layout()->position();
        return QPoint(int(origin.x() + line.cursorToX(position - block.position())),
                      int(origin.y() + line.y() + line.height() / 2));
    }

    // The formats of the text drawn for `part`.
    static QTextCharFormat formatOf(const QTextDocument* document, const QString& part)
    {
        QTextCursor cursor(const_cast<QTextDocument*>(document));
        cursor.setPosition(document->toPlainText().indexOf(part) + 1);
        return cursor.charFormat();
    }

    QStringList opened;
    ProviderContainer container;
    // Declared last and so destroyed first: the views it owns go while the container they were
    // given still exists.
    QWidget window;
};

TEST_F(OrvaneMarkdownTest, ShowsMarkupAsTextNeverAsHtml)
{
    auto* view = show(QStringLiteral("<b>x</b> و <img src=\"https://e.com/a.png\"> و &amp;"));
    EXPECT_EQ(view->document()->toPlainText(),
              QStringLiteral("<b>x</b> و <img src=\"https://e.com/a.png\"> و &amp;"));
    // Reads the "x" between the two tags: had the tag been taken as markup, it would be bold.
    EXPECT_NE(formatOf(view->document(), QStringLiteral("x</b>")).fontWeight(), 700);
    for (const QTextFormat& format : view->document()->allFormats())
        EXPECT_FALSE(format.isImageFormat());
}

TEST_F(OrvaneMarkdownTest, GivesEachBlockAndSpanItsStyle)
{
    auto* view =
        show(QStringLiteral("# عنوان\n\nمتن **پررنگ** و *کج* و [پیوند](https://orvane.ir)\n\n"
                            "- یک\n- دو\n\n![تصویر](https://e.com/a.png)"));
    const QTextDocument* document = view->document();
    // The heading, the paragraph, the two list items and the paragraph of the image make five
    // blocks.
    EXPECT_EQ(document->blockCount(), 5);
    EXPECT_EQ(document->toPlainText(),
              QStringLiteral("عنوان\nمتن پررنگ و کج و پیوند\nیک\nدو\nتصویر"));

    EXPECT_GT(formatOf(document, QStringLiteral("عنوان")).font().pixelSize(),
              formatOf(document, QStringLiteral("متن")).font().pixelSize());
    EXPECT_EQ(formatOf(document, QStringLiteral("پررنگ")).fontWeight(), 700);
    EXPECT_TRUE(formatOf(document, QStringLiteral("کج")).fontItalic());
    const QTextCharFormat link = formatOf(document, QStringLiteral("پیوند"));
    EXPECT_TRUE(link.isAnchor());
    EXPECT_EQ(link.anchorHref(), QStringLiteral("https://orvane.ir"));
    EXPECT_TRUE(link.fontUnderline());

    const QTextBlock first = document->begin();
    // The third block, which is the first list item; both items must belong to one and the same
    // list.
    const QTextBlock item = first.next().next();
    ASSERT_NE(item.textList(), nullptr);
    EXPECT_EQ(item.textList(), item.next().textList());
    // The first block starts at the very top; the spacing belongs between blocks, so it appears
    // from the second on.
    EXPECT_EQ(first.blockFormat().topMargin(), 0);
    EXPECT_EQ(first.next().blockFormat().topMargin(), OrvaneMarkdown::kBlockSpacing);
    EXPECT_EQ(first.next().blockFormat().lineHeight(), 160);
    // The image is its alt text: nothing is fetched or drawn.
    EXPECT_EQ(formatOf(document, QStringLiteral("تصویر")).isAnchor(), false);
}

// The items of a list follow each other as lines; paragraphs stand apart.
TEST_F(OrvaneMarkdownTest, ListItemsAreSingleSpaced)
{
    OrvaneMarkdown* view = show(QStringLiteral(
        "یک بند\n\nبند دوم\n\n- چاپ سریع‌تر\n- جستجوی کالا\n- رفع اشکال"));
    // Measures from the middle of one line to the middle of another, which takes in the line
    // height as well as the spacing between them.
    const auto gap = [view](const QString& upper, const QString& lower) {
        return pointOf(view, lower).y() - pointOf(view, upper).y();
    };
    const int lineStep = gap(QStringLiteral("چاپ"), QStringLiteral("جستجوی"));
    // Within a pixel: lines fall on fractional positions.
    EXPECT_NEAR(gap(QStringLiteral("جستجوی"), QStringLiteral("رفع")), lineStep, 1);
    // Both distances contain the same line height, so subtracting one from the other leaves the
    // block spacing minus the list item spacing.
    EXPECT_NEAR(gap(QStringLiteral("یک"), QStringLiteral("دوم")) - lineStep,
                OrvaneMarkdown::kBlockSpacing - OrvaneMarkdown::kListItemSpacing, 1);
}

TEST_F(OrvaneMarkdownTest, TappingALinkOpensOnlyAWebAddress)
{
    struct Case
    {
        QString target;
        QStringList opened;
    };
    // The refused targets are still links in the document, as linkAt() finds them; it is the tap
    // that must not pass them on to the opener.
    for (const Case& c : {Case{QStringLiteral("https://orvane.ir/help"),
                               {QStringLiteral("https://orvane.ir/help")}},
                          Case{QStringLiteral("javascript:alert(1)"), {}},
                          Case{QStringLiteral("mailto:info@orvane.ir"), {}}}) {
        SCOPED_TRACE(c.target.toStdString());
        opened.clear();
        auto* view = show(QStringLiteral("برای راهنما [اینجا را ببینید](%1) لطفاً").arg(c.target));
        const QPoint at = pointOf(view, QStringLiteral("اینجا را ببینید"));
        ASSERT_EQ(view->linkAt(at), c.target);
        QTest::mouseClick(view, Qt::LeftButton, {}, at);
        EXPECT_EQ(opened, c.opened);
        delete view;
    }
}

TEST_F(OrvaneMarkdownTest, ABareAddressIsALinkWithoutTheSentenceStop)
{
    auto* view = show(QStringLiteral("نشانی https://orvane.ir/a. است"));
    EXPECT_EQ(formatOf(view->document(), QStringLiteral("orvane.ir")).anchorHref(),
              QStringLiteral("https://orvane.ir/a"));
    // formatOf() reads the first character of its text, here the full stop itself, which has to
    // lie outside the link.
    EXPECT_FALSE(formatOf(view->document(), QStringLiteral(". است")).isAnchor());
}

// A run of text in one format, in order: its text, its marks ("b" bold, "i" italic, "c" code) and
// its link.
struct TextRun
{
    QString text;
    std::string marks;
    QString link;

    friend bool operator==(const TextRun&, const TextRun&) = default;
    // Found by the test library when a comparison fails, so the runs are printed as readable text
    // instead of raw bytes.
    friend void PrintTo(const TextRun& run, std::ostream* out)
    {
        *out << '"' << run.text.toStdString() << "\" " << run.marks << ' '
             << run.link.toStdString();
    }
};

// Neighbouring characters of one format form a single fragment, so a run ends where the format or
// the block changes. Breaks between blocks and list bullets leave no entry of their own.
std::vector<TextRun> runsOf(const QTextDocument* document)
{
    // Code carries no flag of its own in a character format; it is recognised by the system's
    // fixed-width family among the fonts of the text.
    const QString fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    std::vector<TextRun> runs;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            std::string marks;
            if (format.fontWeight() == 700)
                marks += 'b';
            if (format.fontItalic())
                marks += 'i';
            if (format.fontFamilies().toStringList().contains(fixed))
                marks += 'c';
            runs.push_back({it.fragment().text(), marks, format.anchorHref()});
        }
    }
    return runs;
}

// A markdown input kept in the markdown fuzz target's corpus.
QString seedMarkdown(const char* name)
{
    QFile seed(QStringLiteral(ORVANE_SOURCE_DIR "/tools/fuzz/markdown_corpus/") +
               QString::fromLatin1(name));
    // A seed that cannot be opened fails the test but does not stop it: the caller goes on with an
    // empty text.
    EXPECT_TRUE(seed.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(seed.readAll());
}

// Ordinary markdown keeps the spans and formats it always had, span for span.
TEST_F(OrvaneMarkdownTest, EverySpanKeepsItsFormat)
{
    const QString site = QStringLiteral("https://orvane.ir");
    const QString address = QStringLiteral("https://orvane.ir/a");
    // Bold inside a link splits it into two runs with the same target. Inside a fenced block the
    // asterisks and the tag stay as typed. Escaped asterisks lose their backslashes and join the
    // full stop left over from the address in one plain run.
    const struct
    {
        QString markdown;
        std::vector<TextRun> runs;
    } cases[] = {
        {QStringLiteral("متن **پررنگ** و *کج* و ***هر دو*** و `کد` و [پیوند](https://orvane.ir)"),
         {{QStringLiteral("متن "), "", {}},
          {QStringLiteral("پررنگ"), "b", {}},
          {QStringLiteral(" و "), "", {}},
          {QStringLiteral("کج"), "i", {}},
          {QStringLiteral(" و "), "", {}},
          {QStringLiteral("هر دو"), "bi", {}},
          {QStringLiteral(" و "), "", {}},
          {QStringLiteral("کد"), "c", {}},
          {QStringLiteral(" و "), "", {}},
          {QStringLiteral("پیوند"), "", site}}},
        {QStringLiteral(
             "## نسخه __تازه__\n\n- **چاپ** سریع‌تر\n- [راهنما **کامل**](https://orvane.ir)"),
         {{QStringLiteral("نسخه "), "", {}},
          {QStringLiteral("تازه"), "b", {}},
          {QStringLiteral("چاپ"), "b", {}},
          {QStringLiteral(" سریع‌تر"), "", {}},
          {QStringLiteral("راهنما "), "", site},
          {QStringLiteral("کامل"), "b", site}}},
        {QStringLiteral(
             "> نقل _کج_\n\n```\n**نه** <b>\n```\n\nنشانی https://orvane.ir/a. \\*نه\\*"),
         {{QStringLiteral("نقل "), "", {}},
          {QStringLiteral("کج"), "i", {}},
          {QStringLiteral("**نه** <b>"), "c", {}},
          {QStringLiteral("نشانی "), "", {}},
          {address, "", address},
          {QStringLiteral(". *نه*"), "", {}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markdown.toStdString());
        OrvaneMarkdown* view = show(c.markdown);
        EXPECT_EQ(runsOf(view->document()), c.runs);
        delete view;
    }
}

// A run of delimiters is closed by a later run, never by part of itself: closing inside the
// opening run read the rest of the text twice, once as the span and once after it, so the text
// came out doubled and a run of such runs took exponential time (a fuzzing find).
TEST_F(OrvaneMarkdownTest, AnEmphasisRunIsNotClosedInsideItself)
{
    // "****a" has no closing run, so all of it stays text. In "*****a** b" two asterisks close, so
    // two of the five open and three are left as text. In "****a****" three open and three close:
    // one asterisk stays before the span and one inside it.
    const struct
    {
        QString markdown;
        std::vector<TextRun> runs;
    } cases[] = {
        {QStringLiteral("****a"), {{QStringLiteral("****a"), "", {}}}},
        {QStringLiteral("*****a** b"),
         {{QStringLiteral("***"), "", {}},
          {QStringLiteral("a"), "b", {}},
          {QStringLiteral(" b"), "", {}}}},
        {QStringLiteral("****a****"),
         {{QStringLiteral("*"), "", {}}, {QStringLiteral("a*"), "bi", {}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markdown.toStdString());
        OrvaneMarkdown* view = show(c.markdown);
        EXPECT_EQ(runsOf(view->document()), c.runs);
        delete view;
    }
    // Whatever the markdown, what is shown is drawn from its text, never more of it (doubled,
    // these took minutes).
    if (HasFailure())
        return;
    // Reached only when the short cases pass, as these long ones would take far too long with the
    // text doubled.
    for (const char* name : {"markdown_runs_read_twice_10k.md", "markdown_many_spans_11k.md"}) {
        SCOPED_TRACE(name);
        const QString markdown = seedMarkdown(name);
        OrvaneMarkdown* view = show(markdown);
        // The count includes the paragraph mark that ends even an empty document, hence the one
        // extra character.
        EXPECT_LE(view->document()->characterCount(), markdown.size() + 1);
        delete view;
    }
}

// Markdown of many short spans in one paragraph (a fuzzing find, and a paragraph of two thousand
// bold words): the document is built as one edit, so the paragraph is laid out once, not once
// for each span, which took time quadratic in its length.
TEST_F(OrvaneMarkdownTest, ManyShortSpansAreBuiltAsOneEdit)
{
    QString words;
    // Each round adds one bold run and one plain run, so two thousand words give the four thousand
    // runs expected below.
    for (int word = 0; word < 2'000; ++word)
        words += QStringLiteral("**پررنگ** و ");
    const struct
    {
        QString markdown;
        // A lower bound on the runs built, so that a small number of changes cannot come from text
        // that was dropped.
        std::size_t leastRuns;
    } cases[] = {{seedMarkdown("markdown_many_spans_11k.md"), 300}, {words, 4'000}};
    // Shown, so that its document is laid out as it changes.
    OrvaneMarkdown* view = show(QStringLiteral("پیش از آن"));
    for (const auto& c : cases) {
        int changes = 0;
        const QMetaObject::Connection counting = QObject::connect(
            view->document(), &QTextDocument::contentsChange, view, [&changes] { ++changes; });
        view->setData(c.markdown);
        // The counter lives for one round only, so the connection that writes to it has to end
        // within the round.
        QObject::disconnect(counting);
        EXPECT_GE(runsOf(view->document()).size(), c.leastRuns);
        // Clearing what was shown, the document's settings and the whole text, however many
        // spans: not a change (and a layout of the paragraph so far) for each of them.
        EXPECT_LE(changes, 5) << c.leastRuns;
    }
}

TEST_F(OrvaneMarkdownTest, TakesTheHeightOfItsTextAtItsWidth)
{
    const QString sentence =
        QStringLiteral("جمله‌ای که در پهنای کم چند خط می‌شود.");
    auto* view = show(sentence);
    // Both widths differ from the view's own 600, so the height has to be worked out for the width
    // asked about. At 120 the sentence wraps into more lines than at 1200.
    EXPECT_GT(view->heightForWidth(120), view->heightForWidth(1200));
}

// Takes the links the desktop would open, so nothing leaves the test.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    // The desktop services call this by its name, "open", with the URL as the argument, so it has
    // to be a slot with just this signature.
    void open(const QUrl& url) { urls << url; }
};

TEST(LinkOpenerTest, HandsParsedLinksToTheDesktopAndRefusesTheRest)
{
    UrlCatcher catcher;
    // From here on links of these schemes go to the catcher. The handlers are removed before the
    // catcher goes out of scope, so other tests find the desktop as it was.
    for (const QString& scheme : {QStringLiteral("https"), QStringLiteral("sms")})
        QDesktopServices::setUrlHandler(scheme, &catcher, "open");
    EXPECT_TRUE(openLinkExternally(QStringLiteral("https://orvane.ir/share/1"), true));
    // The caller has to name "sms" for it to open; with no schemes named, only https would pass.
    EXPECT_TRUE(openLinkExternally(QStringLiteral("sms:09120000000?body=%D8%B3%D9%84%D8%A7%D9%85"),
                                   false, {QStringLiteral("sms")}));
    // A blank in the host makes the address unparsable, so it is refused although its scheme is
    // https.
    EXPECT_FALSE(openLinkExternally(QStringLiteral("https://exa mple.com")));
    EXPECT_FALSE(openLinkExternally(QString()));
    for (const QString& scheme : {QStringLiteral("https"), QStringLiteral("sms")})
        QDesktopServices::unsetUrlHandler(scheme);
    // Stops the test here if a link is missing, since the lines below index into the list. The
    // refused links must have added nothing.
    ASSERT_EQ(catcher.urls.size(), 2);
    EXPECT_EQ(catcher.urls[0], QUrl(QStringLiteral("https://orvane.ir/share/1")));
    EXPECT_EQ(catcher.urls[1].scheme(), QStringLiteral("sms"));
}

// Each caller names the schemes it opens; anything else never reaches the launch.
TEST(LinkOpenerTest, OpensOnlyTheSchemesItsCallerNames)
{
    const struct
    {
        const char* link;
        QStringList schemes;
        bool opens;
    } cases[] = {
        {"https://dl.orvane.example/general/windows", kHttpsSchemes, true},
        {"HTTPS://dl.orvane.example/a.exe", kHttpsSchemes, true},
        {"http://dl.orvane.example/general/windows", kHttpsSchemes, false},
        {"http://127.0.0.1:8770/general/windows", kHttpsSchemes, true},
        {"http://localhost:8770/general/windows", kHttpsSchemes, true},
        {"http://127.0.0.1.dl.orvane.example/a.exe", kHttpsSchemes, false},
        {"ftp://127.0.0.1/a.exe", kHttpsSchemes, false},
        {"file:///C:/Windows/System32/calc.exe", kHttpsSchemes, false},
        {"javascript:alert(1)", kHttpsSchemes, false},
        {"ms-settings:windowsupdate", kHttpsSchemes, false},
        {"sms:09120000000", kHttpsSchemes, false},
        {"//dl.orvane.example/a.exe", kHttpsSchemes, false},
        {"http://orvane.ir/help", kWebSchemes, true},
        {"https://orvane.ir/help", kWebSchemes, true},
        {"file:///etc/passwd", kWebSchemes, false},
        {"mailto:help@orvane.ir", kWebSchemes, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        QStringList launched;
        // The opener gets a launch function that only records. As it would accept anything, a
        // refusal has to come from the check of the schemes before it.
        const LinkOpener opener([&launched](const QString& link, bool) {
            launched << link;
            return true;
        });
        EXPECT_EQ(opener(QString::fromUtf8(c.link), true, c.schemes), c.opens);
        EXPECT_EQ(launched.size(), c.opens ? 1 : 0);
        // The check on its own must agree with the opener, so a caller can ask beforehand whether
        // a link would open.
        EXPECT_EQ(linkHasScheme(QString::fromUtf8(c.link), c.schemes), c.opens);
    }
    // Without schemes named, a link opens only as https.
    UrlCatcher catcher;
    // Handlers are set for the schemes that should be refused as well, so a link let through by
    // mistake would be caught and counted instead of opened.
    for (const QString& scheme : {QStringLiteral("http"), QStringLiteral("file")})
        QDesktopServices::setUrlHandler(scheme, &catcher, "open");
    EXPECT_FALSE(openLinkExternally(QStringLiteral("http://orvane.ir")));
    EXPECT_FALSE(LinkOpener::desktop()(QStringLiteral("file:///etc/passwd"), false));
    EXPECT_TRUE(LinkOpener::desktop()(QStringLiteral("http://orvane.ir"), false, kWebSchemes));
    for (const QString& scheme : {QStringLiteral("http"), QStringLiteral("file")})
        QDesktopServices::unsetUrlHandler(scheme);
    // Of the three calls only the last, which names the web schemes, reaches the desktop.
    EXPECT_EQ(catcher.urls.size(), 1);
}

TEST(LinkOpenerTest, TheEntryOpensThroughTheDesktopUnlessOverridden)
{
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    // No override is given, so the provider builds its own opener, and the link has to arrive at
    // the desktop's handler.
    ProviderContainer container;
    EXPECT_TRUE(container.read(linkOpenerProvider)(QStringLiteral("https://orvane.ir"), false));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    EXPECT_EQ(catcher.urls.size(), 1);
}

} // namespace
} // namespace orvane

#include "orvane_markdown_test.moc"
