#pragma once

// Markdown shown as formatted text (announcements, release notes). The text is parsed here and
// the document built from its blocks: no HTML is interpreted and nothing is fetched, and a link
// opens only when it is a web address.

#include "platform/providers/providers.h"
#include "widgets/kit/text_block.h"

#include <QColor>
#include <QFont>
#include <QWidget>

#include <optional>

class QTextDocument;

namespace orvane {

// Whether a link target may be opened: after trimming it must parse as a URI with the scheme
// http or https.
bool isSafeWebLink(const std::optional<QString>& target);

// The plain text of a markdown text, for previews: links become their labels, heading and
// quote marks go, list marks become "• ", emphasis and code marks go, runs of line breaks
// become one, and the whole is trimmed.
QString markdownToPlainText(const QString& text);

// The text style the markdown is built on.
struct MarkdownBaseStyle
{
    QFont font;
    std::optional<QColor> color{};     // the theme's text colour without one
    std::optional<qreal> lineHeight{}; // a multiple of the font size
};

// Fills `document` with `markdown` as OrvaneMarkdown draws it, in `base` (the theme's medium body
// text with a line height of 1.6 without one), for text painted without a widget of its own.
void fillMarkdownDocument(QTextDocument& document, const QString& markdown,
                          Qt::LayoutDirection direction,
                          const std::optional<MarkdownBaseStyle>& base = std::nullopt);

// Opens a link of the text the way a click on it does: true when it was handed to the container's
// link opener (only a web address is).
bool openMarkdownLink(ProviderContainer& container, const QString& target);

class OrvaneMarkdown : public TextBlock
{
    Q_OBJECT

public:
    static constexpr qreal kDefaultLineHeight = 1.6;
    static constexpr int kBlockSpacing = 8;
    static constexpr int kListItemSpacing = 2;
    static constexpr int kListIndent = 20;

    // Links go to the container's linkOpenerProvider; the container must outlive the widget.
    OrvaneMarkdown(ProviderContainer& container, QString data = {}, QWidget* parent = nullptr);
    ~OrvaneMarkdown() override;

    void setData(const QString& data);
    QString data() const { return m_data; }
    // Without a style: the theme's medium body text with a line height of 1.6.
    void setBaseStyle(std::optional<MarkdownBaseStyle> style);

    // What is drawn; rebuilt on every change of data, style or theme.
    const QTextDocument* document() const { return m_document.get(); }
    // The link target under a point of the widget, if any.
    std::optional<QString> linkAt(QPoint position) const;
    // Opens `target` the way a click on a link does: true when it was handed to the opener.
    bool activateLink(const QString& target);

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void rebuild();

    ProviderContainer& m_container;
    QString m_data;
    std::optional<MarkdownBaseStyle> m_style;
    std::unique_ptr<QTextDocument> m_document;
    std::optional<QString> m_pressedLink;
};

} // namespace orvane
