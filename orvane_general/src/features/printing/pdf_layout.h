#pragma once

// A small box layout for printed documents, painted with QPainter on QPdfWriter: texts that
// wrap, rows laid out from the right, columns, decorated boxes, images and QR codes, and a flow
// of blocks over pages with a header, a footer and a background per page.

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QMarginsF>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

class QPainter;
class QPaintDevice;
class QTextLayout;

namespace orvane::pdf {

// A block that cannot be placed: taller than a whole page and not made of text that can be cut.
class PdfLayoutError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class Node;
using NodePtr = std::shared_ptr<const Node>;

class Node
{
public:
    virtual ~Node() = default;
    // How wide the node is when nothing makes it wrap.
    virtual double naturalWidth() const = 0;
    virtual double heightFor(double width) const = 0;
    virtual void paint(QPainter& painter, const QRectF& rect) const = 0;
    // The part that fits into `height` and the rest, or nothing when the node cannot be cut there.
    virtual std::optional<std::pair<NodePtr, NodePtr>> split(double width, double height) const;
};

enum class Align { start, centre, end };
enum class Direction { rtl, ltr };

struct TextStyle
{
    QFont font;
    QColor colour = Qt::black;
    double lineSpacing = 2;
};

// `device` measures the text (the writer it is painted on); the text is drawn as given.
NodePtr text(const QPaintDevice* device, const QString& value, const TextStyle& style,
             Direction direction = Direction::rtl, Align align = Align::start);

NodePtr space(double width, double height);

struct RowItem
{
    NodePtr node;
    int flex = 0; // 0: as wide as its content
};
enum class RowSpread { packed, ends };
enum class CrossAlign { start, centre };
// The first item at the right edge. `ends` pushes the last item to the left edge. An atomic
// row is never cut between pages.
NodePtr row(std::vector<RowItem> items, double gap = 0, CrossAlign cross = CrossAlign::start,
            RowSpread spread = RowSpread::packed, bool atomic = false);

enum class ColumnFit { start, centre, end, stretch };
NodePtr column(std::vector<NodePtr> children, ColumnFit fit = ColumnFit::start);

struct BoxStyle
{
    QMarginsF padding;
    QMarginsF margin;
    std::optional<QColor> fill;
    std::optional<QColor> border;
    double borderWidth = 0;
    bool bottomBorderOnly = false;
    double radius = 0;
    std::optional<double> height;
    std::optional<double> width;
};
NodePtr box(NodePtr child, const BoxStyle& style);

// Scaled to fit the box and centred in it; nothing for bytes that are no image.
NodePtr image(const QByteArray& bytes, double width, double height);
// A QR code of the text, black on nothing, without the text under it.
NodePtr qrCode(const QString& value, double size);
// A horizontal line across the width, in the middle of a band.
NodePtr rule(double band, double thickness, const QColor& colour);

struct PageFormat
{
    double width = 0;
    double height = 0; // 0: as tall as its content (a roll)
    QMarginsF margins; // left, top, right, bottom
};

struct Flow
{
    PageFormat page;
    std::vector<NodePtr> blocks;
    // Pages count from 0; either may answer nothing.
    std::function<NodePtr(int page, int pageCount)> footer;
    std::function<NodePtr(int page)> header;
    std::function<void(QPainter&, const QRectF& page)> background;
};

struct DocumentInfo
{
    QString title;
    QString author;
};

// The PDF bytes of the flow. Throws PdfLayoutError when a block cannot be placed.
QByteArray renderFlow(const Flow& flow, const DocumentInfo& info);

// The writer's measuring device for a document: 72 dots per inch, so one unit is a point.
const QPaintDevice* measuringDevice();

} // namespace orvane::pdf
