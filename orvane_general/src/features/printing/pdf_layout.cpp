/*
 * Lays out a tree of nodes and writes it as a PDF. Parents hand widths down, children answer with
 * heights, and painting works out the same widths again from the rectangle it is given. renderFlow
 * first places the blocks on pages, splitting those that are too tall, and then paints, because
 * the footer needs the final page count. Rows run from right to left, and a column's start is its
 * right edge. Splitting makes new nodes and leaves the old ones as they were, so nodes can be
 * shared. Lengths are points, since both measuring and writing happen at 72 dots per inch.
 */
#include "features/printing/pdf_layout.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTextLayout>

#include <qrencode.h>

#include <algorithm>
#include <cmath>

namespace orvane::pdf {

// By default a node cannot be cut; renderFlow then moves it to a fresh page or fails.
std::optional<std::pair<NodePtr, NodePtr>> Node::split(double, double) const
{
    return std::nullopt;
}

// Text nodes keep the returned pointer, so the writer and its sink are never deleted. The sink is
// set up first because the writer is constructed on it.
const QPaintDevice* measuringDevice()
{
    // Texts are measured where they are painted: on a PDF writer at 72 dots per inch.
    static QBuffer* sink = [] {
        auto* buffer = new QBuffer;
        buffer->open(QIODevice::WriteOnly);
        return buffer;
    }();
    static QPdfWriter* writer = [] {
        auto* device = new QPdfWriter(sink);
        device->setResolution(72);
        return device;
    }();
    return writer;
}

namespace {

// Wider than a real line, so a text laid out at this width breaks only at its own line separators.
constexpr double kUnbounded = 1e9;

// ---------------------------------------------------------------------------------------------

class TextNode : public Node
{
public:
    TextNode(const QPaintDevice* device, QString value, TextStyle style, Direction direction,
             Align align)
        : m_device(device), m_value(std::move(value)), m_style(std::move(style)),
          m_direction(direction), m_align(align)
    {
        // QTextLayout breaks at the line separator character, not at a newline. The swap is one
        // for one, so text positions do not shift.
        m_value.replace(u'\n', QChar(QChar::LineSeparator));
    }

    // Computed once and kept, because measuring replaces the cached layout with an unbounded one.
    double naturalWidth() const override
    {
        if (!m_natural) {
            layoutFor(kUnbounded);
            double widest = 0;
            for (int i = 0; i < m_layout->lineCount(); ++i)
                widest = std::max(widest, m_layout->lineAt(i).naturalTextWidth());
            // Rounds up to hundredths and adds 0.01, so that a text given exactly its natural
            // width does not wrap through a rounding error: 40.123 becomes 40.13 + 0.01 = 40.14.
            m_natural = std::ceil(widest * 100) / 100 + 0.01;
        }
        return *m_natural;
    }

    double heightFor(double width) const override
    {
        layoutFor(width);
        return m_height;
    }

    void paint(QPainter& painter, const QRectF& rect) const override
    {
        // The cached layout may belong to another width, for example after naturalWidth(), so it
        // is brought back to this one before drawing.
        layoutFor(rect.width());
        painter.setPen(m_style.colour);
        m_layout->draw(&painter, rect.topLeft());
    }

    // Cuts at the start of the first line that does not fit. With 12-point lines and a spacing of
    // 2, lines end at 12, 26 and 40; a height of 30 keeps two lines and moves the third on.
    std::optional<std::pair<NodePtr, NodePtr>> split(double width, double height) const override
    {
        layoutFor(width);
        int fitting = 0;
        for (int i = 0; i < m_layout->lineCount(); ++i) {
            const QTextLine line = m_layout->lineAt(i);
            if (line.y() + line.height() > height)
                break;
            fitting = i + 1;
        }
        // No cut if not even one line fits, or if all of them do: one part would be empty.
        if (fitting == 0 || fitting == m_layout->lineCount())
            return std::nullopt;
        const int cut = m_layout->lineAt(fitting).textStart();
        auto first =
            std::make_shared<TextNode>(m_device, m_value.left(cut), m_style, m_direction, m_align);
        auto rest =
            std::make_shared<TextNode>(m_device, m_value.mid(cut), m_style, m_direction, m_align);
        return std::make_pair(NodePtr(first), NodePtr(rest));
    }

private:
    // Rebuilds the layout and its height unless the last call had exactly this width. Callers must
    // run it before they read m_layout or m_height.
    void layoutFor(double width) const
    {
        if (m_layout && m_layoutWidth == width)
            return;
        m_layout = std::make_unique<QTextLayout>(m_value, m_style.font,
                                                 const_cast<QPaintDevice*>(m_device));
        QTextOption option;
        option.setTextDirection(m_direction == Direction::rtl ? Qt::RightToLeft : Qt::LeftToRight);
        // A word wider than the line is broken inside, so it does not run out of its cell.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        // Qt mirrors AlignRight inside right-to-left text unless it is absolute.
        const bool rtl = m_direction == Direction::rtl;
        Qt::Alignment horizontal = Qt::AlignHCenter;
        if (m_align == Align::start)
            horizontal = rtl ? Qt::AlignRight : Qt::AlignLeft;
        else if (m_align == Align::end)
            horizontal = rtl ? Qt::AlignLeft : Qt::AlignRight;
        option.setAlignment(horizontal | Qt::AlignAbsolute);
        m_layout->setTextOption(option);
        // Keeps the shaped glyphs after endLayout(), so that drawing does not shape the text
        // again.
        m_layout->setCacheEnabled(true);
        double y = 0;
        m_layout->beginLayout();
        for (QTextLine line = m_layout->createLine(); line.isValid();
             line = m_layout->createLine()) {
            // The width must be set before the height is read, because Qt fills the line at this
            // call.
            line.setLineWidth(std::max(width, 1.0));
            line.setPosition(QPointF(0, y));
            y += line.height() + m_style.lineSpacing;
        }
        m_layout->endLayout();
        // Takes off the spacing after the last line: three 12-point lines with a spacing of 2
        // reach y = 42, and the height is 40.
        m_height = m_layout->lineCount() > 0 ? y - m_style.lineSpacing : 0;
        m_layoutWidth = width;
    }

    const QPaintDevice* m_device;
    QString m_value;
    TextStyle m_style;
    Direction m_direction;
    Align m_align;
    mutable std::unique_ptr<QTextLayout> m_layout;
    mutable double m_layoutWidth = -1;
    mutable double m_height = 0;
    mutable std::optional<double> m_natural;
};

// ---------------------------------------------------------------------------------------------

class SpaceNode : public Node
{
public:
    SpaceNode(double width, double height) : m_width(width), m_height(height) {}
    double naturalWidth() const override { return m_width; }
    double heightFor(double) const override { return m_height; }
    void paint(QPainter&, const QRectF&) const override {}

private:
    double m_width;
    double m_height;
};

// A shared placeholder of no size, which stands in a split row for a cell that has nothing left to
// show.
NodePtr emptyNode()
{
    static const NodePtr nothing = std::make_shared<SpaceNode>(0, 0);
    return nothing;
}

// ---------------------------------------------------------------------------------------------

class RowNode : public Node
{
public:
    RowNode(std::vector<RowItem> items, double gap, CrossAlign cross, RowSpread spread, bool atomic)
        : m_items(std::move(items)), m_gap(gap), m_cross(cross), m_spread(spread), m_atomic(atomic)
    {
    }

    double naturalWidth() const override
    {
        double sum = 0;
        for (const RowItem& item : m_items)
            sum += item.node->naturalWidth();
        return sum + gaps();
    }

    double heightFor(double width) const override
    {
        const std::vector<double> widths = widthsFor(width);
        double tallest = 0;
        for (size_t i = 0; i < m_items.size(); ++i)
            tallest = std::max(tallest, m_items[i].node->heightFor(widths[i]));
        return tallest;
    }

    // Places the items from the right edge leftwards, so the first item is the rightmost. Each
    // gets its own height, not that of the row.
    void paint(QPainter& painter, const QRectF& rect) const override
    {
        const std::vector<double> widths = widthsFor(rect.width());
        const double height = heightFor(rect.width());
        double used = gaps();
        for (double w : widths)
            used += w;
        double extraGap = 0;
        // Shares the unused width among the gaps. Items of 30 and 20 in a width of 100 get an
        // extra gap of 50, so the second ends at the left edge. Flexible items already use up the
        // width and leave nothing to share.
        if (m_spread == RowSpread::ends && m_items.size() > 1)
            extraGap = std::max(0.0, rect.width() - used) / double(m_items.size() - 1);
        double right = rect.right();
        for (size_t i = 0; i < m_items.size(); ++i) {
            const double w = widths[i];
            const double h = m_items[i].node->heightFor(w);
            const double top =
                m_cross == CrossAlign::centre ? rect.top() + (height - h) / 2 : rect.top();
            m_items[i].node->paint(painter, QRectF(right - w, top, w, h));
            right -= w + m_gap + extraGap;
        }
    }

    // Cells that fit stay whole in the first part, and taller ones are cut at the same height. If
    // one of those cannot be cut, the whole row refuses.
    std::optional<std::pair<NodePtr, NodePtr>> split(double width, double height) const override
    {
        if (m_atomic)
            return std::nullopt;
        const std::vector<double> widths = widthsFor(width);
        std::vector<RowItem> first;
        std::vector<RowItem> rest;
        for (size_t i = 0; i < m_items.size(); ++i) {
            const RowItem& item = m_items[i];
            if (item.node->heightFor(widths[i]) <= height) {
                first.push_back(item);
                // The placeholder keeps the cell's flex, so the other columns do not widen in the
                // second part.
                rest.push_back({emptyNode(), item.flex});
                continue;
            }
            auto parts = item.node->split(widths[i], height);
            if (!parts)
                return std::nullopt;
            first.push_back({parts->first, item.flex});
            rest.push_back({parts->second, item.flex});
        }
        // The cut parts keep the widths of the whole row.
        auto fixed = [&](std::vector<RowItem> items) {
            for (size_t i = 0; i < items.size(); ++i) {
                // An item without flex is measured by its content, which the cut has changed, so a
                // box pins it to its old width. Flexible items then get the same remainder as
                // before.
                if (items[i].flex == 0) {
                    BoxStyle style;
                    style.width = widths[i];
                    items[i].node = box(items[i].node, style);
                }
            }
            // The parts align at the top, and they are not atomic, so the rest can be cut again on
            // a further page.
            return std::make_shared<RowNode>(std::move(items), m_gap, CrossAlign::start, m_spread,
                                             false);
        };
        return std::make_pair(NodePtr(fixed(std::move(first))), NodePtr(fixed(std::move(rest))));
    }

private:
    // The empty case needs its own answer, because size() - 1 would wrap around on an unsigned
    // zero.
    double gaps() const { return m_items.empty() ? 0 : m_gap * double(m_items.size() - 1); }

    // Items without flex take their natural width first, and the rest is shared by weight. In a
    // width of 200 with gaps of 10, a fixed 40 and flexes 1 and 3 leave 200 - 20 - 40 = 140,
    // giving 35 and 105.
    std::vector<double> widthsFor(double width) const
    {
        std::vector<double> widths(m_items.size(), 0);
        double remaining = std::max(0.0, width - gaps());
        int flexSum = 0;
        for (size_t i = 0; i < m_items.size(); ++i) {
            if (m_items[i].flex > 0) {
                flexSum += m_items[i].flex;
                continue;
            }
            // Earlier items win when space is short; later ones get what remains, down to 0.
            widths[i] = std::min(m_items[i].node->naturalWidth(), remaining);
            remaining -= widths[i];
        }
        for (size_t i = 0; i < m_items.size(); ++i) {
            // An item with positive flex has been counted in flexSum, so the divisor is not zero
            // here.
            if (m_items[i].flex > 0)
                widths[i] = remaining * m_items[i].flex / flexSum;
        }
        return widths;
    }

    std::vector<RowItem> m_items;
    double m_gap;
    CrossAlign m_cross;
    RowSpread m_spread;
    bool m_atomic;
};

// ---------------------------------------------------------------------------------------------

class ColumnNode : public Node
{
public:
    ColumnNode(std::vector<NodePtr> children, ColumnFit fit)
        : m_children(std::move(children)), m_fit(fit)
    {
    }

    double naturalWidth() const override
    {
        double widest = 0;
        for (const NodePtr& child : m_children)
            widest = std::max(widest, child->naturalWidth());
        return widest;
    }

    // Children are stacked without gaps; space between them has to be a node of its own. Heights
    // are taken at the same child width that paint() and split() use, so texts wrap alike in all
    // three.
    double heightFor(double width) const override
    {
        double sum = 0;
        for (const NodePtr& child : m_children)
            sum += child->heightFor(childWidth(*child, width));
        return sum;
    }

    void paint(QPainter& painter, const QRectF& rect) const override
    {
        double y = rect.top();
        for (const NodePtr& child : m_children) {
            const double w = childWidth(*child, rect.width());
            const double h = child->heightFor(w);
            double x = rect.right() - w; // start is the right edge
            if (m_fit == ColumnFit::centre)
                x = rect.left() + (rect.width() - w) / 2;
            else if (m_fit == ColumnFit::end)
                x = rect.left();
            child->paint(painter, QRectF(x, y, w, h));
            y += h;
        }
    }

    // Keeps the children that fit and tries to cut the first that does not. With heights 20, 30
    // and 40 in 60, the third is offered the last 10 points; if it refuses, it moves on whole. The
    // column refuses only when its first child neither fits nor can be cut.
    std::optional<std::pair<NodePtr, NodePtr>> split(double width, double height) const override
    {
        double y = 0;
        for (size_t i = 0; i < m_children.size(); ++i) {
            const NodePtr& child = m_children[i];
            const double w = childWidth(*child, width);
            const double h = child->heightFor(w);
            if (y + h <= height) {
                y += h;
                continue;
            }
            std::vector<NodePtr> first(m_children.begin(), m_children.begin() + qsizetype(i));
            std::vector<NodePtr> rest;
            if (auto parts = child->split(w, height - y)) {
                first.push_back(parts->first);
                rest.push_back(parts->second);
            } else if (i == 0) {
                return std::nullopt;
            } else {
                rest.push_back(child);
            }
            rest.insert(rest.end(), m_children.begin() + qsizetype(i) + 1, m_children.end());
            return std::make_pair(NodePtr(std::make_shared<ColumnNode>(std::move(first), m_fit)),
                                  NodePtr(std::make_shared<ColumnNode>(std::move(rest), m_fit)));
        }
        // Everything fits, so there is nothing to carry over.
        return std::nullopt;
    }

private:
    // Without stretch a child gets its natural width, but no more than the column has.
    double childWidth(const Node& child, double width) const
    {
        return m_fit == ColumnFit::stretch ? width : std::min(child.naturalWidth(), width);
    }

    std::vector<NodePtr> m_children;
    ColumnFit m_fit;
};

// ---------------------------------------------------------------------------------------------

class BoxNode : public Node
{
public:
    BoxNode(NodePtr child, BoxStyle style) : m_child(std::move(child)), m_style(style) {}

    double naturalWidth() const override
    {
        // A fixed width includes padding and margins, which innerWidth() takes off again.
        if (m_style.width)
            return *m_style.width;
        return m_child->naturalWidth() + horizontal();
    }

    double heightFor(double width) const override
    {
        // A fixed height, unlike a fixed width, leaves out the margins, so they are added here.
        // The child is not clipped to it.
        if (m_style.height)
            return *m_style.height + m_style.margin.top() + m_style.margin.bottom();
        return m_child->heightFor(innerWidth(width)) + vertical();
    }

    void paint(QPainter& painter, const QRectF& rect) const override
    {
        const QRectF outer = rect.marginsRemoved(m_style.margin);
        // The frame takes its height from heightFor() rather than from the rectangle, so a taller
        // rectangle does not stretch the box.
        const QRectF frame(outer.left(), outer.top(), outer.width(),
                           heightFor(rect.width()) - m_style.margin.top() -
                               m_style.margin.bottom());
        if (m_style.fill || (m_style.border && !m_style.bottomBorderOnly)) {
            painter.save();
            painter.setPen(m_style.border && !m_style.bottomBorderOnly
                               ? QPen(*m_style.border, m_style.borderWidth)
                               : QPen(Qt::NoPen));
            painter.setBrush(m_style.fill ? QBrush(*m_style.fill) : QBrush(Qt::NoBrush));
            // A pen is centred on its path, so the shape shrinks by half the border to keep the
            // stroke inside the frame: a border of 1.2 moves it in by 0.6.
            const double inset = m_style.border ? m_style.borderWidth / 2 : 0;
            const QRectF shape = frame.adjusted(inset, inset, -inset, -inset);
            if (m_style.radius > 0)
                painter.drawRoundedRect(shape, m_style.radius, m_style.radius);
            else
                painter.drawRect(shape);
            painter.restore();
        }
        if (m_style.border && m_style.bottomBorderOnly) {
            painter.save();
            painter.setPen(QPen(*m_style.border, m_style.borderWidth));
            const double y = frame.bottom() - m_style.borderWidth / 2;
            painter.drawLine(QPointF(frame.left(), y), QPointF(frame.right(), y));
            painter.restore();
        }
        const QRectF inner = frame.marginsRemoved(m_style.padding);
        m_child->paint(painter, QRectF(inner.left(), inner.top(), inner.width(),
                                       m_child->heightFor(inner.width())));
    }

    std::optional<std::pair<NodePtr, NodePtr>> split(double width, double height) const override
    {
        // Two parts with the same fixed height would take up twice the space, so such a box is not
        // cut.
        if (m_style.height)
            return std::nullopt;
        // The child may use what padding and margins leave: with 5 points above and below, a
        // height of 60 offers it 50. Both parts repeat the full style, including border and
        // padding.
        auto parts = m_child->split(innerWidth(width), height - vertical());
        if (!parts)
            return std::nullopt;
        return std::make_pair(NodePtr(std::make_shared<BoxNode>(parts->first, m_style)),
                              NodePtr(std::make_shared<BoxNode>(parts->second, m_style)));
    }

private:
    double horizontal() const
    {
        return m_style.padding.left() + m_style.padding.right() + m_style.margin.left() +
               m_style.margin.right();
    }
    double vertical() const
    {
        return m_style.padding.top() + m_style.padding.bottom() + m_style.margin.top() +
               m_style.margin.bottom();
    }
    // For a width of 100, a fixed width of 80 and 10 points of padding on each side, the child
    // gets 80 - 20 = 60. The result does not go below 0.
    double innerWidth(double width) const
    {
        return std::max(0.0,
                        (m_style.width ? std::min(*m_style.width, width) : width) - horizontal());
    }

    NodePtr m_child;
    BoxStyle m_style;
};

// ---------------------------------------------------------------------------------------------

class ImageNode : public Node
{
public:
    ImageNode(QImage image, double width, double height)
        : m_image(std::move(image)), m_width(width), m_height(height)
    {
    }
    double naturalWidth() const override { return m_width; }
    double heightFor(double) const override { return m_height; }
    void paint(QPainter& painter, const QRectF& rect) const override
    {
        // Bytes that do not decode give a null image; the reserved space then stays blank.
        if (m_image.isNull())
            return;
        // Scales to fit without distortion and centres the result: a 200 x 100 image in 50 x 50
        // becomes 50 x 25, with 12.5 points free above and below.
        const QSizeF fitted =
            QSizeF(m_image.size()).scaled(QSizeF(rect.width(), m_height), Qt::KeepAspectRatio);
        const QRectF target(rect.left() + (rect.width() - fitted.width()) / 2,
                            rect.top() + (m_height - fitted.height()) / 2, fitted.width(),
                            fitted.height());
        painter.drawImage(target, m_image);
    }

private:
    QImage m_image;
    double m_width;
    double m_height;
};

class QrNode : public Node
{
public:
    QrNode(const QString& value, double size) : m_size(size)
    {
        const QByteArray utf8 = value.toUtf8();
        // Version 0 lets the library pick the smallest symbol that holds the text. If it returns
        // null, m_width stays 0 and nothing is painted, though the node still takes its space.
        if (QRcode* code = QRcode_encodeString8bit(utf8.constData(), 0, QR_ECLEVEL_M)) {
            m_width = code->width;
            m_modules.resize(size_t(code->width) * size_t(code->width));
            // The lowest bit of each byte says whether the module is dark; the other bits are the
            // library's own flags and must be masked out.
            for (size_t i = 0; i < m_modules.size(); ++i)
                m_modules[i] = (code->data[i] & 1) != 0;
            QRcode_free(code);
        }
    }
    double naturalWidth() const override { return m_size; }
    double heightFor(double) const override { return m_size; }
    void paint(QPainter& painter, const QRectF& rect) const override
    {
        if (m_width == 0)
            return;
        // The modules fill the whole size, 3 points each for 29 modules in 87 points. No quiet
        // zone is added, so the caller has to leave one around the code.
        const double cell = m_size / m_width;
        const double left = rect.left() + (rect.width() - m_size) / 2;
        QPainterPath path;
        for (int y = 0; y < m_width; ++y) {
            for (int x = 0; x < m_width; ++x) {
                if (m_modules[size_t(y) * size_t(m_width) + size_t(x)])
                    path.addRect(QRectF(left + x * cell, rect.top() + y * cell, cell, cell));
            }
        }
        // Merges touching squares into one outline, so that antialiasing does not leave hairlines
        // between them.
        painter.fillPath(path.simplified(), Qt::black);
    }

private:
    double m_size;
    int m_width = 0;
    std::vector<bool> m_modules;
};

class RuleNode : public Node
{
public:
    RuleNode(double band, double thickness, QColor colour)
        : m_band(band), m_thickness(thickness), m_colour(colour)
    {
    }
    // In a column that does not stretch its children this gives the line no width at all, so a
    // rule needs ColumnFit::stretch or a width from its parent.
    double naturalWidth() const override { return 0; }
    double heightFor(double) const override { return m_band; }
    void paint(QPainter& painter, const QRectF& rect) const override
    {
        painter.save();
        painter.setPen(QPen(m_colour, m_thickness));
        const double y = rect.top() + m_band / 2;
        painter.drawLine(QPointF(rect.left(), y), QPointF(rect.right(), y));
        painter.restore();
    }

private:
    double m_band;
    double m_thickness;
    QColor m_colour;
};

QString xmlEscaped(const QString& value)
{
    return value.toHtmlEscaped();
}

// Qt 6.4's writer has no author entry, so the title and the author travel as XMP.
QByteArray xmpMetadata(const DocumentInfo& info)
{
    // The two values go in through one arg() call, so a "%2" inside a title is not taken for a
    // placeholder. Escaping keeps the XML well formed when a name contains & or <.
    const QString xmp =
        QStringLiteral(
            "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>"
            "<x:xmpmeta xmlns:x='adobe:ns:meta/'>"
            "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
            "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'>"
            "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>%1</rdf:li></rdf:Alt></dc:title>"
            "<dc:creator><rdf:Seq><rdf:li>%2</rdf:li></rdf:Seq></dc:creator>"
            "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>")
            .arg(xmlEscaped(info.title), xmlEscaped(info.author));
    return xmp.toUtf8();
}

// A block on its page. The y counts from the top of the content area, below the margin and any
// header.
struct Placed
{
    NodePtr node;
    double y = 0;
    double height = 0;
};

} // namespace

NodePtr text(const QPaintDevice* device, const QString& value, const TextStyle& style,
             Direction direction, Align align)
{
    // The device is kept as a plain pointer and must outlive the node.
    return std::make_shared<TextNode>(device, value, style, direction, align);
}

NodePtr space(double width, double height)
{
    return std::make_shared<SpaceNode>(width, height);
}

NodePtr row(std::vector<RowItem> items, double gap, CrossAlign cross, RowSpread spread, bool atomic)
{
    return std::make_shared<RowNode>(std::move(items), gap, cross, spread, atomic);
}

NodePtr column(std::vector<NodePtr> children, ColumnFit fit)
{
    return std::make_shared<ColumnNode>(std::move(children), fit);
}

NodePtr box(NodePtr child, const BoxStyle& style)
{
    return std::make_shared<BoxNode>(std::move(child), style);
}

NodePtr image(const QByteArray& bytes, double width, double height)
{
    return std::make_shared<ImageNode>(QImage::fromData(bytes), width, height);
}

NodePtr qrCode(const QString& value, double size)
{
    return std::make_shared<QrNode>(value, size);
}

NodePtr rule(double band, double thickness, const QColor& colour)
{
    return std::make_shared<RuleNode>(band, thickness, colour);
}

// Works in two passes: blocks are assigned to pages first, then the pages are painted. Throws
// PdfLayoutError for a block that fits no page and cannot be cut.
QByteArray renderFlow(const Flow& flow, const DocumentInfo& info)
{
    const PageFormat& format = flow.page;
    const double contentWidth = format.width - format.margins.left() - format.margins.right();
    // Measured on a sample call for page 0 of 1 and reserved on every page, so the footer must not
    // grow with the page numbers.
    const double footerHeight = [&] {
        const NodePtr footer = flow.footer ? flow.footer(0, 1) : nullptr;
        return footer ? footer->heightFor(contentWidth) : 0.0;
    }();
    // Sampled for page 1, because the first page carries no header.
    const double headerHeight = [&] {
        const NodePtr header = flow.header ? flow.header(1) : nullptr;
        return header ? header->heightFor(contentWidth) : 0.0;
    }();

    // Starts with one page, so a flow without blocks still gives a document of one blank page.
    std::vector<std::vector<Placed>> pages(1);
    double pageHeight = format.height;
    if (format.height <= 0) {
        // A roll: one page as tall as its content.
        double y = 0;
        for (const NodePtr& block : flow.blocks) {
            const double h = block->heightFor(contentWidth);
            pages[0].push_back({block, y, h});
            y += h;
        }
        // Rounds up so the content is not cut off: 200.4 points of blocks and margins of 8 and 8
        // give 217.
        pageHeight = std::ceil(y + format.margins.top() + format.margins.bottom());
    } else {
        const double body =
            format.height - format.margins.top() - format.margins.bottom() - footerHeight;
        // Takes a page index; later pages lose the header's height.
        const auto room = [&](size_t page) { return page == 0 ? body : body - headerHeight; };
        double used = 0;
        for (NodePtr block : flow.blocks) {
            while (block) {
                const double h = block->heightFor(contentWidth);
                const double left = room(pages.size() - 1) - used;
                // The small tolerance keeps a block that fits exactly from being pushed on by
                // rounding in the running sum.
                if (h <= left + 1e-6) {
                    pages.back().push_back({block, used, h});
                    used += h;
                    block = nullptr;
                    continue;
                }
                const bool fresh = pages.back().empty();
                // Here pages.size() is the index of the next page. A block that fits there whole
                // is moved rather than cut: with 700 points of room and 600 used, a block of 150
                // starts a new page.
                if (h <= room(pages.size()) && !fresh) {
                    pages.emplace_back();
                    used = 0;
                    continue;
                }
                // Taller than a page: text carries on to the next page, anything else fails.
                if (auto parts = block->split(contentWidth, left)) {
                    const double partHeight = parts->first->heightFor(contentWidth);
                    pages.back().push_back({parts->first, used, partHeight});
                    // The loop goes on with the remainder, which may be cut again on the next
                    // page.
                    block = parts->second;
                } else if (fresh) {
                    // Reached only on a page that is still empty. On a page already in use, a
                    // block that cannot be cut gets one more try on a fresh page.
                    throw PdfLayoutError("a content block is taller than a page");
                }
                pages.emplace_back();
                used = 0;
            }
        }
    }

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // Makes one painter unit a point and matches measuringDevice(), so lines break as they were
    // measured.
    writer.setResolution(72);
    writer.setTitle(info.title);
    writer.setCreator(QString());
    writer.setDocumentXmpMetadata(xmpMetadata(info));
    writer.setPageSize(QPageSize(QSizeF(format.width, pageHeight), QPageSize::Point, QString(),
                                 QPageSize::FuzzyMatch));
    // Puts the origin at the corner of the paper, as the margins are added by hand below. Page
    // size and margins must be set before the painter opens the first page.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    painter.setRenderHint(QPainter::Antialiasing);
    const int pageCount = int(pages.size());
    const QRectF pageRect(0, 0, format.width, pageHeight);
    for (int index = 0; index < pageCount; ++index) {
        if (index > 0)
            writer.newPage();
        // Painted first, so that the content lies over it.
        if (flow.background)
            flow.background(painter, pageRect);
        double top = format.margins.top();
        if (index > 0 && flow.header) {
            if (const NodePtr header = flow.header(index)) {
                header->paint(painter, QRectF(format.margins.left(), top, contentWidth,
                                              header->heightFor(contentWidth)));
                // Moves on by the reserved height, not by this header's own, to match the
                // placement. A page whose header is null starts at the top margin.
                top += headerHeight;
            }
        }
        for (const Placed& placed : pages[size_t(index)]) {
            placed.node->paint(painter, QRectF(format.margins.left(), top + placed.y, contentWidth,
                                               placed.height));
        }
        if (flow.footer) {
            if (const NodePtr footer = flow.footer(index, pageCount)) {
                // Measured again for the real numbers and set with its lower edge on the bottom
                // margin.
                const double h = footer->heightFor(contentWidth);
                footer->paint(painter,
                              QRectF(format.margins.left(),
                                     pageHeight - format.margins.bottom() - h, contentWidth, h));
            }
        }
    }
    // Ending the painter makes the writer finish the PDF; bytes is not complete before that.
    painter.end();
    return bytes;
}

} // namespace orvane::pdf
