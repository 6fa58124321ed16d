/*
 * Renders a subset of Markdown into a QTextDocument and shows it in a widget with clickable links.
 * Text passes through three steps: parseBlocks cuts the lines into blocks, InlineParser cuts a
 * block's text into formatted spans, and fillDocument writes both with fonts and colours from the
 * current theme. The widget reruns this chain through rebuild() when its data, base style, palette
 * or direction changes. Painting, hit testing and size queries share that one document, so they
 * set its text width before using it. markdownToPlainText takes a separate path, built on regular
 * expressions alone.
 */
#include "widgets/orvane_markdown.h"

#include "links/links_providers.h"
#include "widgets/theme_application.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>

#include <cmath>
#include <vector>

namespace orvane {
namespace {

// ---- Inline text ------------------------------------------------------------------------------

struct Span
{
    QString text;
    bool bold = false;
    bool italic = false;
    bool code = false;
    std::optional<QString> link;
};

bool isAsciiPunctuation(QChar c)
{
    return c.unicode() < 128 && c.isPunct();
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber();
}

// Reads the text from left to right. A handler gets the index of its marker and returns the index
// where run() goes on; that index lies past the marker even when nothing matched, so the loop
// ends. Nesting is recursion: link() and emphasis() call run() on their inner text with a changed
// format.
class InlineParser
{
public:
    // Moves the result out, so a parser serves one text; fillDocument makes a new one for each
    // block.
    std::vector<Span> parse(const QString& text)
    {
        run(text, Span{});
        flush();
        return std::move(m_out);
    }

private:
    void flush()
    {
        // Without this test, two markers in a row would leave empty spans in the result.
        if (m_buffer.isEmpty())
            return;
        Span span = m_format;
        span.text = m_buffer;
        m_out.push_back(std::move(span));
        m_buffer.clear();
    }

    void emitSpan(const QString& text, const Span& format)
    {
        // Pending plain text comes before this span in the source, so it has to go out first.
        flush();
        Span span = format;
        span.text = text;
        m_out.push_back(std::move(span));
    }

    // Parses `s` in `format`; nested spans inherit it.
    void run(const QString& s, const Span& format)
    {
        // Text gathered so far belongs to the caller's format and must leave the buffer before
        // m_format changes.
        flush();
        const Span outer = m_format;
        m_format = format;
        const qsizetype n = s.size();
        qsizetype i = 0;
        while (i < n) {
            const QChar c = s[i];
            // A backslash makes the punctuation after it plain text: "\*a\*" comes out as "*a*"
            // without emphasis. Before a letter, the backslash itself is kept.
            if (c == u'\\' && i + 1 < n && isAsciiPunctuation(s[i + 1])) {
                m_buffer += s[i + 1];
                i += 2;
            } else if (c == u'`') {
                i = codeSpan(s, i);
            } else if (c == u'!' && i + 1 < n && s[i + 1] == u'[') {
                i = link(s, i + 1, true);
            } else if (c == u'[') {
                i = link(s, i, false);
            } else if (c == u'<') {
                i = autolink(s, i);
            } else if (c == u'*' || c == u'_') {
                i = emphasis(s, i);
            } else if (!m_format.link && (c == u'h' || c == u'H') &&
                       (i == 0 || !isWordChar(s[i - 1]))) {
                // Skipped inside a link, whose target would otherwise be replaced by the address
                // in its label, and in the middle of a word.
                i = bareUrl(s, i);
            } else {
                m_buffer += c;
                ++i;
            }
        }
        // The rest still carries the inner format, so it is flushed before the outer one returns.
        flush();
        m_format = outer;
    }

    // A span may hold backticks if its fence is longer: in "``a`b``" the fence is two long, the
    // single tick does not match it, and the text is "a`b".
    qsizetype codeSpan(const QString& s, qsizetype i)
    {
        qsizetype k = 0;
        while (i + k < s.size() && s[i + k] == u'`')
            ++k;
        const QString fence(k, u'`');
        qsizetype from = i + k;
        while (true) {
            const qsizetype close = s.indexOf(fence, from);
            if (close < 0)
                break;
            // The closing run must be exactly as long as the opening one.
            qsizetype end = close + k;
            // A longer run is skipped as a whole, or its tail would be taken for a closing fence.
            if (end < s.size() && s[end] == u'`') {
                while (end < s.size() && s[end] == u'`')
                    ++end;
                from = end;
                continue;
            }
            QString inner = s.mid(i + k, close - i - k);
            // One blank at each end is padding, which lets code begin or end with a backtick: "``
            // `x` ``" gives "`x`". Code made of blanks alone keeps them.
            if (inner.size() >= 2 && inner.startsWith(u' ') && inner.endsWith(u' ') &&
                !inner.trimmed().isEmpty())
                inner = inner.mid(1, inner.size() - 2);
            Span format = m_format;
            format.code = true;
            emitSpan(inner, format);
            return end;
        }
        // With no closing fence the ticks are plain text, and what follows them is parsed as
        // usual.
        m_buffer += fence;
        return i + k;
    }

    // "[label](target)", or "![alt](source)" shown as its alt text (nothing is fetched).
    qsizetype link(const QString& s, qsizetype open, bool image)
    {
        // On failure only the opening bracket is consumed, so the label is read again as ordinary
        // text and keeps its own emphasis or code.
        const qsizetype literalEnd = open + 1;
        const QString literal = image ? QStringLiteral("![") : QStringLiteral("[");
        int depth = 0;
        qsizetype close = -1;
        // Counts brackets so that a label may contain pairs: in "[a [b] c](x)" the depth goes 1,
        // 2, 1, 0 and the last bracket closes. Escaped brackets are not counted.
        for (qsizetype j = open; j < s.size(); ++j) {
            if (s[j] == u'\\') {
                ++j;
                continue;
            }
            if (s[j] == u'[') {
                ++depth;
            } else if (s[j] == u']' && --depth == 0) {
                close = j;
                break;
            }
        }
        if (close < 0 || close + 1 >= s.size() || s[close + 1] != u'(') {
            m_buffer += literal;
            return literalEnd;
        }
        int parens = 0;
        qsizetype end = -1;
        // Starts on the "(" itself, which brings the count to 1; a target with balanced
        // parentheses, such as "a_(b)", is therefore taken whole.
        for (qsizetype j = close + 1; j < s.size(); ++j) {
            if (s[j] == u'\\') {
                ++j;
                continue;
            }
            if (s[j] == u'(') {
                ++parens;
            } else if (s[j] == u')' && --parens == 0) {
                end = j;
                break;
            }
        }
        if (end < 0) {
            m_buffer += literal;
            return literalEnd;
        }
        const QString label = s.mid(open + 1, close - open - 1);
        QString target = s.mid(close + 2, end - close - 2).trimmed();
        // An optional title after the destination is not shown.
        static const QRegularExpression titled(QStringLiteral(R"(^(\S+)\s+(".*"|'.*'|\(.*\))$)"));
        // For a target such as page "Title", the first group is page; a target without a title
        // does not match and stays as it is.
        if (const auto match = titled.match(target); match.hasMatch())
            target = match.captured(1);
        if (target.startsWith(u'<') && target.endsWith(u'>'))
            target = target.mid(1, target.size() - 2);
        if (image) {
            Span format = m_format;
            run(label, format);
            return end + 1;
        }
        Span format = m_format;
        // The target is stored as written, whatever its scheme; isSafeWebLink judges it when the
        // link is opened.
        format.link = target;
        run(label, format);
        return end + 1;
    }

    qsizetype autolink(const QString& s, qsizetype i)
    {
        // The scheme needs two to 32 characters and a colon, so "<b>" does not match and stays
        // visible as text.
        static const QRegularExpression pattern(
            QStringLiteral(R"(^<([A-Za-z][A-Za-z0-9+.\-]{1,31}:[^\s<>]*)>)"));
        // The pattern is anchored with "^", so it is matched against a copy that begins at i.
        const auto match = pattern.match(s.mid(i));
        if (!match.hasMatch()) {
            m_buffer += s[i];
            return i + 1;
        }
        Span format = m_format;
        format.link = match.captured(1);
        emitSpan(match.captured(1), format);
        // The whole match is consumed, angle brackets included, though the span shows just the
        // address between them.
        return i + match.capturedLength(0);
    }

    qsizetype bareUrl(const QString& s, qsizetype i)
    {
        static const QRegularExpression pattern(QStringLiteral(R"(^https?://[^\s<>]+)"),
                                                QRegularExpression::CaseInsensitiveOption);
        const auto match = pattern.match(s.mid(i));
        if (!match.hasMatch()) {
            m_buffer += s[i];
            return i + 1;
        }
        QString url = match.captured(0);
        // Sentence punctuation after an address is not part of it.
        while (!url.isEmpty() && QStringLiteral(".,;:!?'\")*_").contains(url.back()))
            url.chop(1);
        Span format = m_format;
        format.link = url;
        emitSpan(url, format);
        // Steps over the shortened address only, so the punctuation cut from its end goes back to
        // run() and appears as plain text.
        return i + url.size();
    }

    // "**strong**", "__strong__", "*emphasis*", "_emphasis_", "***both***".
    qsizetype emphasis(const QString& s, qsizetype i)
    {
        const QChar d = s[i];
        qsizetype k = 0;
        while (i + k < s.size() && s[i + k] == d)
            ++k;
        const qsizetype after = i + k;
        // A run before a blank cannot open, which keeps "2 * 3" as text. An underscore also may
        // not follow a letter or digit, so "snake_case" stays whole.
        const bool opens = after < s.size() && !s[after].isSpace() &&
                           (d == u'*' || i == 0 || !isWordChar(s[i - 1]));
        if (opens) {
            // Tries the widest span first and narrows it. For "***a**" width 3 finds no closer,
            // width 2 does, and the result is a literal "*" followed by a bold "a".
            for (qsizetype width = std::min<qsizetype>(k, 3); width >= 1; --width) {
                // The closing run comes after the whole opening run: one found inside it left
                // the rest of the text to be read twice, once as the span and once after it.
                const qsizetype close = closer(s, after, d, width);
                if (close < 0)
                    continue;
                Span format = m_format;
                // Width 1 is italic, 2 is bold and 3 is both; what the surrounding span already
                // set is kept.
                format.bold = format.bold || width >= 2;
                format.italic = format.italic || width != 2;
                // Delimiters beyond the width used stay as text.
                m_buffer += QString(k - width, d);
                // run() flushes first, so the leftover delimiters just buffered come out in the
                // outer format, ahead of the span.
                run(s.mid(i + k, close - i - k), format);
                return close + width;
            }
        }
        // The whole run becomes text at once; its delimiters are not tried again one by one.
        m_buffer += QString(k, d);
        return after;
    }

    // The start of a closing run of exactly `width` delimiters after `from`, or -1.
    static qsizetype closer(const QString& s, qsizetype from, QChar d, qsizetype width)
    {
        // Starting one past `from` gives the span at least one character and makes s[j - 1] below
        // valid.
        for (qsizetype j = from + 1; j < s.size(); ++j) {
            if (s[j] == u'\\') {
                ++j;
                continue;
            }
            if (s[j] == u'`') {
                // Delimiters inside a code span do not close.
                const qsizetype end = s.indexOf(u'`', j + 1);
                // With no second backtick, j stays put and the lone tick counts as ordinary text.
                if (end > 0)
                    j = end;
                continue;
            }
            if (s[j] != d)
                continue;
            qsizetype run = 0;
            while (j + run < s.size() && s[j + run] == d)
                ++run;
            const bool afterText = !s[j - 1].isSpace();
            const qsizetype next = j + run;
            const bool wordAfter = next < s.size() && isWordChar(s[next]);
            // From a longer run the last `width` delimiters are taken, leaving the earlier ones to
            // an inner span: "**a *b***" closes at the last two stars, and "a *b*" is then parsed
            // inside the bold. An underscore before a letter or digit does not close.
            if (run >= width && afterText && (d == u'*' || !wordAfter))
                return j + run - width;
            j += run - 1;
        }
        return -1;
    }

    std::vector<Span> m_out;
    // Text not yet emitted, all of it in m_format; flush before changing that format.
    QString m_buffer;
    Span m_format;
};

// ---- Blocks -----------------------------------------------------------------------------------

enum class BlockKind { paragraph, heading, listItem, quote, code, rule };

// Built by position as {kind, text} in parseBlocks, so these two fields must stay first and in
// this order.
struct Block
{
    BlockKind kind = BlockKind::paragraph;
    QString text;  // inline markdown; raw text for code
    int level = 0; // heading level
    int depth = 0; // list nesting
    bool ordered = false;
};

const QRegularExpression& headingPattern()
{
    // Hashes need a blank or the end of the line after them, so "#tag" is no heading. Closing
    // hashes are dropped: "## Title ##" captures "##" and "Title".
    static const QRegularExpression pattern(
        QStringLiteral(R"(^ {0,3}(#{1,6})(?:[ \t]+(.*?))?(?:[ \t]+#+)?[ \t]*$)"));
    return pattern;
}
const QRegularExpression& rulePattern()
{
    // The back-reference asks for the same sign at least three times: "- - -" matches, "-*-" does
    // not.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^ {0,3}([-*_])(?:[ \t]*\1){2,}[ \t]*$)"));
    return pattern;
}
const QRegularExpression& listPattern()
{
    // Group 1 is the indent, 3 the number (empty for a bullet) and 4 the text. The blank required
    // after the marker keeps "**bold**" from being read as an item.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^([ \t]*)([-*+]|(\d{1,9})[.)])[ \t]+(.*)$)"));
    return pattern;
}
const QRegularExpression& quotePattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"(^ {0,3}> ?(.*)$)"));
    return pattern;
}
const QRegularExpression& fencePattern()
{
    // Captures the whole run of three or more signs, which parseBlocks then looks for as the
    // closing marker.
    static const QRegularExpression pattern(QStringLiteral(R"(^ {0,3}(```+|~~~+))"));
    return pattern;
}

bool startsBlock(const QString& line)
{
    return headingPattern().match(line).hasMatch() || rulePattern().match(line).hasMatch() ||
           listPattern().match(line).hasMatch() || quotePattern().match(line).hasMatch() ||
           fencePattern().match(line).hasMatch();
}

// Lines of one paragraph: a soft break is a space; two trailing blanks or a backslash make a
// line break.
QString joinLines(const QStringList& lines)
{
    QString text;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        const bool last = i + 1 == lines.size();
        if (!last && (line.endsWith(QStringLiteral("  ")) || line.endsWith(u'\\'))) {
            line = line.endsWith(u'\\') ? line.chopped(1) : line;
            // A line separator breaks the line within the same text block, where a newline would
            // begin a new block. The lines "a  " and "b" become two lines of one paragraph; "a"
            // and "b" become "a b".
            text += line.trimmed() + QChar(QChar::LineSeparator);
        } else {
            text += line.trimmed() + (last ? QString() : QStringLiteral(" "));
        }
    }
    return text;
}

int indentWidth(const QString& spaces)
{
    // A tab counts as four columns, which parseBlocks turns into two levels of nesting.
    int width = 0;
    for (const QChar c : spaces)
        width += c == u'\t' ? 4 : 1;
    return width;
}

// The order of the tests decides between patterns that overlap: "---" under paragraph text is a
// heading underline before it can be a rule, and "- - -" is a rule before it can be a list item. A
// branch that uses further lines moves i to the last one it used.
std::vector<Block> parseBlocks(const QString& markdown)
{
    QString normalized = markdown;
    // "\r\n" goes first; otherwise it would turn into two line ends and split paragraphs.
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    const QStringList lines = normalized.split(u'\n');
    std::vector<Block> blocks;
    QStringList paragraph;
    // Runs before another block is added, so that the paragraph above it keeps its place.
    const auto endParagraph = [&] {
        if (!paragraph.isEmpty())
            blocks.push_back(Block{BlockKind::paragraph, joinLines(paragraph)});
        paragraph.clear();
    };

    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.trimmed().isEmpty()) {
            endParagraph();
            continue;
        }
        if (const auto fence = fencePattern().match(line); fence.hasMatch()) {
            endParagraph();
            const QString marker = fence.captured(1);
            QStringList code;
            // Stops on the closing line, which the outer loop then steps over. If there is none,
            // the code runs to the end of the text.
            for (++i; i < lines.size(); ++i) {
                // A line that begins with the opening run closes the block, so a four-tick fence
                // can hold lines of three ticks. Anything after the opening run on its line is not
                // shown.
                if (lines[i].trimmed().startsWith(marker))
                    break;
                code << lines[i];
            }
            // Joined with line separators so that the code stays one text block under one
            // background.
            blocks.push_back(Block{BlockKind::code, code.join(QChar(QChar::LineSeparator))});
            continue;
        }
        // A line of "=" or "-" under paragraph text makes it a heading.
        if (!paragraph.isEmpty()) {
            static const QRegularExpression setext(QStringLiteral(R"(^ {0,3}(=+|-+)[ \t]*$)"));
            if (const auto underline = setext.match(line); underline.hasMatch()) {
                Block heading{BlockKind::heading, joinLines(paragraph)};
                heading.level = underline.captured(1).startsWith(u'=') ? 1 : 2;
                blocks.push_back(heading);
                paragraph.clear();
                continue;
            }
        }
        if (const auto heading = headingPattern().match(line); heading.hasMatch()) {
            endParagraph();
            Block block{BlockKind::heading, heading.captured(2).trimmed()};
            block.level = int(heading.capturedLength(1));
            blocks.push_back(block);
            continue;
        }
        if (rulePattern().match(line).hasMatch()) {
            endParagraph();
            blocks.push_back(Block{BlockKind::rule, {}});
            continue;
        }
        if (const auto quote = quotePattern().match(line); quote.hasMatch()) {
            endParagraph();
            // Quoted lines in a row form one block of inline text; a heading or list marker within
            // them is shown as text.
            QStringList quoted{quote.captured(1)};
            while (i + 1 < lines.size()) {
                const auto more = quotePattern().match(lines[i + 1]);
                if (!more.hasMatch())
                    break;
                quoted << more.captured(1);
                ++i;
            }
            blocks.push_back(Block{BlockKind::quote, joinLines(quoted)});
            continue;
        }
        if (const auto item = listPattern().match(line); item.hasMatch()) {
            endParagraph();
            Block block{BlockKind::listItem, {}};
            // Two columns make one level, at most three: an indent of 2 gives 1, a tab gives 2,
            // and 6 or more gives 3.
            block.depth = std::min(indentWidth(item.captured(1)) / 2, 3);
            block.ordered = !item.captured(3).isEmpty();
            QStringList text{item.captured(4)};
            // Indented lines that start nothing new continue the item.
            while (i + 1 < lines.size() && !lines[i + 1].trimmed().isEmpty() &&
                   !startsBlock(lines[i + 1]) &&
                   (lines[i + 1].startsWith(u' ') || lines[i + 1].startsWith(u'\t'))) {
                text << lines[i + 1];
                ++i;
            }
            block.text = joinLines(text);
            blocks.push_back(block);
            continue;
        }
        // Whatever matched nothing above is paragraph text, indented lines included; indentation
        // does not make a code block.
        paragraph << line;
    }
    endParagraph();
    return blocks;
}

// ---- Document ---------------------------------------------------------------------------------

struct DocumentStyle
{
    QFont base;
    QColor text;
    // A factor, not a percentage: fillDocument multiplies it by 100, so 1.5 becomes 150 percent.
    qreal lineHeight = 1.0;
    QFont headings[3]; // level 1, level 2, levels 3 to 6
    QColor link;
    QColor subdued;
    QColor codeBackground;
    Qt::LayoutDirection direction = Qt::RightToLeft;
};

QTextCharFormat charFormat(const QFont& font, const QColor& color)
{
    QTextCharFormat format;
    // Writes all font properties, including those the font leaves unset, so the format does not
    // depend on the document's default font.
    format.setFont(font, QTextCharFormat::FontPropertiesAll);
    format.setForeground(color);
    return format;
}

void insertSpans(QTextCursor& cursor, const std::vector<Span>& spans, const QTextCharFormat& base,
                 const DocumentStyle& style)
{
    for (const Span& span : spans) {
        // Starts from the block's format, so bold text or a link in a heading keeps the heading's
        // font and size.
        QTextCharFormat format = base;
        if (span.bold)
            format.setFontWeight(700);
        if (span.italic)
            format.setFontItalic(true);
        if (span.code) {
            // Changes the family alone; the size stays that of the surrounding text.
            format.setFontFamilies({QFontDatabase::systemFont(QFontDatabase::FixedFont).family()});
            format.setBackground(style.codeBackground);
        }
        if (span.link) {
            format.setAnchor(true);
            format.setAnchorHref(*span.link);
            format.setForeground(style.link);
            format.setFontUnderline(true);
        }
        // Inserted as text, never as markup: "<b>" stays "<b>".
        QString text = span.text;
        // insertText starts a new block at a newline, which would leave the current list item or
        // heading; line separators pass through.
        text.replace(u'\n', u' ');
        cursor.insertText(text, format);
    }
}

void fillDocument(QTextDocument& document, const std::vector<Block>& blocks,
                  const DocumentStyle& style)
{
    document.clear();
    document.setDocumentMargin(0);
    // Also the indent of a quote, which is set in by one level.
    document.setIndentWidth(OrvaneMarkdown::kListIndent);
    document.setDefaultFont(style.base);
    QTextOption option = document.defaultTextOption();
    option.setTextDirection(style.direction);
    // Lets a long address or word break where no word boundary fits, instead of running past the
    // widget's edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document.setDefaultTextOption(option);

    QTextCursor cursor(&document);
    // One edit for the whole document: outside an edit block each insertion lays its paragraph
    // out again, so a paragraph of many short spans took time quadratic in its length.
    cursor.beginEditBlock();
    // Indexed by depth. An entry is null where the text skipped a level, for example when the
    // first item is already indented.
    std::vector<QTextList*> lists; // open lists by depth
    bool first = true;
    std::optional<BlockKind> previous;
    for (const Block& block : blocks) {
        QTextBlockFormat blockFormat;
        blockFormat.setLayoutDirection(style.direction);
        // The items of one list follow each other as lines do; blocks are set apart.
        const bool nextItem = block.kind == BlockKind::listItem && previous == BlockKind::listItem;
        blockFormat.setTopMargin(first      ? 0
                                 : nextItem ? OrvaneMarkdown::kListItemSpacing
                                            : OrvaneMarkdown::kBlockSpacing);
        previous = block.kind;
        blockFormat.setLineHeight(style.lineHeight * 100, QTextBlockFormat::ProportionalHeight);
        QTextCharFormat base = charFormat(style.base, style.text);

        switch (block.kind) {
        case BlockKind::heading:
            // Levels 3 to 6 share the last font: level 5 is clamped to 3 and uses index 2.
            base = charFormat(style.headings[std::clamp(block.level, 1, 3) - 1], style.text);
            blockFormat.setLineHeight(100, QTextBlockFormat::ProportionalHeight);
            break;
        case BlockKind::quote:
            blockFormat.setIndent(1);
            base.setForeground(style.subdued);
            break;
        case BlockKind::code:
            base.setFontFamilies({QFontDatabase::systemFont(QFontDatabase::FixedFont).family()});
            blockFormat.setBackground(style.codeBackground);
            // Code reads from left to right even when the document runs from right to left.
            blockFormat.setLayoutDirection(Qt::LeftToRight);
            blockFormat.setLineHeight(100, QTextBlockFormat::ProportionalHeight);
            break;
        case BlockKind::rule:
            blockFormat.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                                    QTextLength(QTextLength::PercentageLength, 100));
            break;
        case BlockKind::paragraph:
        case BlockKind::listItem:
            break;
        }

        // A cleared document already holds one empty block; the first block takes it over, or a
        // blank line would stand at the top.
        if (first)
            cursor.setBlockFormat(blockFormat), cursor.setBlockCharFormat(base);
        else
            cursor.insertBlock(blockFormat, base);
        first = false;

        if (block.kind == BlockKind::listItem) {
            // Closes the lists deeper than this item. With depths 0, 1, 0, 1 the third item drops
            // the nested list, so the fourth opens a new one.
            lists.resize(std::min<std::size_t>(lists.size(), std::size_t(block.depth) + 1));
            QTextList* list =
                lists.size() > std::size_t(block.depth) ? lists[block.depth] : nullptr;
            const auto wanted = block.ordered ? QTextListFormat::ListDecimal
                                              : (block.depth == 0 ? QTextListFormat::ListDisc
                                                                  : QTextListFormat::ListCircle);
            // A change between bullets and numbers at the same depth starts a new list.
            if (list && list->format().style() == wanted) {
                list->add(cursor.block());
            } else {
                QTextListFormat listFormat;
                listFormat.setStyle(wanted);
                // Qt 6.4 lists always count from 1, whatever number the text starts with.
                listFormat.setIndent(block.depth + 1);
                list = cursor.createList(listFormat);
                lists.resize(std::size_t(block.depth) + 1);
                lists[block.depth] = list;
            }
        } else {
            // Any other block ends the open lists, so a numbered list interrupted by a paragraph
            // counts from 1 again.
            lists.clear();
        }

        // Code goes in raw, without the inline parser, and a rule has no text at all.
        if (block.kind == BlockKind::code)
            cursor.insertText(block.text, base);
        else if (block.kind != BlockKind::rule)
            insertSpans(cursor, InlineParser().parse(block.text), base, style);
    }
    cursor.endEditBlock();
}

} // namespace

// Accepts absolute http and https addresses that QUrl parses in strict mode. A relative target has
// no scheme and is refused, as is an absent or blank one.
bool isSafeWebLink(const std::optional<QString>& target)
{
    if (!target)
        return false;
    const QString trimmed = target->trimmed();
    const QUrl url(trimmed, QUrl::StrictMode);
    if (trimmed.isEmpty() || !url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QStringLiteral("http") || scheme == QStringLiteral("https");
}

// Strips the marks step by step: "# Title", an empty line and "- [a](b) **c**" become "Title" and
// "• a c" on two adjacent lines.
QString markdownToPlainText(const QString& text)
{
    // With this option \s and \d also cover blanks and digits outside ASCII, so an item numbered
    // in Persian digits is recognised.
    static const auto unicode = QRegularExpression::UseUnicodePropertiesOption;
    static const QRegularExpression link(QStringLiteral(R"(\[([^\]]*)\]\([^)]*\))"), unicode);
    static const QRegularExpression heading(QStringLiteral(R"(^\s{0,3}#{1,6}\s*)"), unicode);
    static const QRegularExpression listMark(QStringLiteral(R"(^\s*(?:[-*+]|\d+[.)])\s+)"),
                                             unicode);
    static const QRegularExpression quote(QStringLiteral(R"(^\s*>\s?)"), unicode);
    static const QRegularExpression marks(QStringLiteral(R"((\*\*|__|\*|_|`))"), unicode);
    static const QRegularExpression breaks(QStringLiteral("\n{2,}"));

    QString result = text;
    result.replace(link, QStringLiteral("\\1"));
    // The line rules apply to each line on its own, so a blank never reaches across a break.
    const auto eachLine = [&result](const QRegularExpression& pattern, const QString& with) {
        QStringList lines = result.split(u'\n');
        for (QString& line : lines)
            line.replace(pattern, with);
        result = lines.join(u'\n');
    };
    eachLine(heading, QString());
    // Must precede the removal of the marks below, which would delete a leading "*" and leave no
    // bullet to find. Numbered items get the same bullet.
    eachLine(listMark, QStringLiteral("• "));
    eachLine(quote, QString());
    result.replace(marks, QString());
    result.replace(breaks, QStringLiteral("\n"));
    return result.trimmed();
}

OrvaneMarkdown::OrvaneMarkdown(ProviderContainer& container, QString data, QWidget* parent)
    : TextBlock(parent), m_container(container), m_data(std::move(data)),
      m_document(std::make_unique<QTextDocument>())
{
    // Without tracking, move events arrive only while a button is held, and the cursor would not
    // change over a link.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    QSizePolicy policy = sizePolicy();
    // Makes layouts ask heightForWidth(), since the text grows taller as it gets narrower.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    rebuild();
}

// Defined where QTextDocument is a complete type, which std::unique_ptr needs in order to delete
// it.
OrvaneMarkdown::~OrvaneMarkdown() = default;

void OrvaneMarkdown::setData(const QString& data)
{
    if (data == m_data)
        return;
    m_data = data;
    rebuild();
}

void OrvaneMarkdown::setBaseStyle(std::optional<MarkdownBaseStyle> style)
{
    // An empty style returns the text to the theme's own font, colour and line height.
    m_style = std::move(style);
    rebuild();
}

std::optional<QString> OrvaneMarkdown::linkAt(QPoint position) const
{
    // A size query may have left the shared document at another width, and hits would then fall on
    // the wrong line. The text is drawn from the widget's origin with no margin, so the position
    // needs no conversion.
    m_document->setTextWidth(width());
    const QString href = m_document->documentLayout()->anchorAt(position);
    if (href.isEmpty())
        return std::nullopt;
    return href;
}

// True means that the target was handed to the opener; false means it was refused or no opener is
// set.
bool openMarkdownLink(ProviderContainer& container, const QString& target)
{
    if (!isSafeWebLink(target))
        return false;
    const LinkOpener opener = container.read(linkOpenerProvider);
    if (!opener)
        return false;
    // Trimmed because the check above was made on the trimmed text.
    opener(target.trimmed(), false, kWebSchemes);
    return true;
}

bool OrvaneMarkdown::activateLink(const QString& target)
{
    return openMarkdownLink(m_container, target);
}

int OrvaneMarkdown::heightForWidth(int width) const
{
    m_document->setTextWidth(width);
    // Rounded up so that a fraction of a pixel does not cut off the last line.
    return int(std::ceil(m_document->size().height()));
}

QSize OrvaneMarkdown::sizeHint() const
{
    // A width of -1 turns wrapping off, so idealWidth() is that of the longest line. It is capped
    // at 640: text 900 wide asks for 640 and the height it wraps to there.
    m_document->setTextWidth(-1);
    const int ideal = int(std::ceil(m_document->idealWidth()));
    const int width = std::min(ideal, 640);
    return QSize(width, heightForWidth(width));
}

void OrvaneMarkdown::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_document->setTextWidth(width());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    // Used for parts whose format carries no colour of its own.
    context.palette.setColor(QPalette::Text, m_style && m_style->color
                                                 ? *m_style->color
                                                 : currentOrvaneTheme().scheme.onSurface);
    m_document->documentLayout()->draw(&painter, context);
}

void OrvaneMarkdown::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_document->setTextWidth(width());
}

void OrvaneMarkdown::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Colours and direction are written into the document's formats, so repainting alone would
    // show the old ones.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LayoutDirectionChange)
        rebuild();
}

void OrvaneMarkdown::mouseMoveEvent(QMouseEvent* event)
{
    if (linkAt(event->position().toPoint()))
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    QWidget::mouseMoveEvent(event);
}

void OrvaneMarkdown::mousePressEvent(QMouseEvent* event)
{
    // Cleared on any press, so pressing another button drops a link click already begun.
    m_pressedLink.reset();
    if (event->button() == Qt::LeftButton)
        m_pressedLink = linkAt(event->position().toPoint());
    QWidget::mousePressEvent(event);
}

void OrvaneMarkdown::mouseReleaseEvent(QMouseEvent* event)
{
    // Emptied whatever happens next, so one press opens a link at most once.
    const std::optional<QString> pressed = std::exchange(m_pressedLink, std::nullopt);
    if (event->button() == Qt::LeftButton && pressed &&
        linkAt(event->position().toPoint()) == pressed) {
        activateLink(*pressed);
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void OrvaneMarkdown::leaveEvent(QEvent* event)
{
    unsetCursor();
    QWidget::leaveEvent(event);
}

void fillMarkdownDocument(QTextDocument& document, const QString& markdown,
                          Qt::LayoutDirection direction,
                          const std::optional<MarkdownBaseStyle>& base)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    DocumentStyle style;
    style.base = base ? base->font : theme.font(TextRole::bodyMedium);
    style.text = base && base->color ? *base->color : theme.scheme.onSurface;
    // A base style without a line height means 1.0, not the widget's default, which applies when
    // there is no base style.
    style.lineHeight = base ? base->lineHeight.value_or(1.0) : OrvaneMarkdown::kDefaultLineHeight;
    // Headings use the theme's fonts even when a base style replaces the body font.
    style.headings[0] = theme.font(TextRole::titleLarge);
    style.headings[1] = theme.font(TextRole::titleMedium);
    style.headings[2] = theme.font(TextRole::titleSmall);
    style.link = theme.scheme.primary;
    style.subdued = theme.scheme.onSurfaceVariant;
    style.codeBackground = theme.scheme.surfaceContainerHighest;
    style.direction = direction;
    fillDocument(document, parseBlocks(markdown), style);
}

void OrvaneMarkdown::rebuild()
{
    fillMarkdownDocument(*m_document, m_data, layoutDirection(), m_style);
    // Read from the finished document, so assistive tools get the text without Markdown signs.
    setAccessibleDescription(m_document->toPlainText());
    // New content may need another height, so the layout is told before the repaint is requested.
    updateGeometry();
    update();
}

} // namespace orvane
