/*
 * Shows an invoice's lines as a painted list: the model holds rows of finished texts, the delegate
 * measures and paints them, and the view owns both. A row is either a group caption with its sum,
 * or a line with a title, chips, details and a total at the end edge. Single-line text widths are
 * measured once per row and set of fonts, then used by measureRow and paint alike. Those two have
 * to agree on widths and gaps, or texts would be cut off or leave holes. The delegate reads rows
 * straight from its model, so setRows replaces the two together.
 */
#include "features/invoicing/invoice_detail_lines.h"

#include "features/invoicing/item_type_chip.h"
#include "widgets/row_painting.h"
#include "widgets/theme_application.h"
#include "widgets/theme_cached.h"

#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace orvane {
namespace {

constexpr int kPadX = InvoiceDetailLinesView::kRowPadding;
// Above and below a line's texts.
constexpr int kLinePadY = 4;
// Between rows.
constexpr int kRowGap = 8;
// Between the details and the total, and between the title and its chips.
constexpr int kTotalGap = 12;
constexpr int kChipGap = 8;
constexpr int kDetailGap = 2;
// The side-cost chip's padding.
constexpr int kSideChipPadX = 6;
constexpr int kSideChipPadY = 1;

// The gap belongs to the lower row's own height, so the first row starts flush at the top.
// measureRow adds it and paint takes it off again.
int gapAbove(int row)
{
    return row > 0 ? kRowGap : 0;
}

} // namespace

InvoiceDetailLinesModel::InvoiceDetailLinesModel(std::vector<InvoiceDetailRow> rows,
                                                 QObject* parent)
    : QAbstractListModel(parent), m_rows(std::move(rows))
{
}

int InvoiceDetailLinesModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant InvoiceDetailLinesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const InvoiceDetailRow& row = m_rows[size_t(index.row())];
    // Texts of the chips in the order they are painted: the item type, if it has a text, then the
    // side cost. A row with neither gives an empty list.
    const auto chips = [&row] {
        QStringList texts;
        if (const QString type = ItemTypeChip::textOf(row.itemType); !type.isEmpty())
            texts << type;
        if (row.sideCost)
            texts << kSideCostText;
        return texts;
    };
    switch (role) {
    case Qt::DisplayRole:
        return row.title;
    case kEndRole:
        return row.end;
    case kDetailsRole:
        return row.details;
    case kChipsRole:
        return chips();
    case kGroupRole:
        return row.group;
    case PagedListView::kKeyRole:
        return row.key;
    case PagedListView::kPartKeysRole:
        return row.partKeys;
    // The row is painted and has no child widgets to read out, so its texts are joined here in
    // reading order: title, chips, details, then the total.
    case Qt::AccessibleTextRole:
        return (QStringList{row.title} + chips() + row.details + QStringList{row.end})
            .join(QStringLiteral("، "));
    default:
        return {};
    }
}

// Fonts and heights that depend on the theme alone, shared by the rows. `typeChip` is indexed by
// the numeric value of ProductType, so the three types measured in metrics() must have the values
// 0 to 2.
struct InvoiceDetailLineDelegate::Metrics
{
    QFont title, detail, total, caption, sum, sideChip;
    int titleHeight = 0, detailHeight = 0, totalHeight = 0, captionHeight = 0, sumHeight = 0;
    QSize typeChip[3];
    int sideChipHeight = 0;
    // Which fonts these are: a row's widths measured in others are measured again.
    int made = 0;
};

InvoiceDetailLineDelegate::InvoiceDetailLineDelegate(const InvoiceDetailLinesModel& rows,
                                                     QObject* parent)
    : PagedRowDelegate(parent), m_rows(rows)
{
}

const InvoiceDetailLineDelegate::Metrics& InvoiceDetailLineDelegate::metrics()
{
    return themeCached<Metrics>(TextRole::bodyMedium, [](const OrvaneTheme& theme) {
        // Counts the builds, so that two sets of metrics never carry the same number. natural()
        // compares it to see that its widths were measured in older fonts.
        static int made = 0;
        const auto bold = [&theme](TextRole role) { return rowFont(theme, role, QFont::Bold); };
        Metrics m;
        m.made = ++made;
        m.title = bold(TextRole::bodyMedium);
        m.detail = theme.font(TextRole::bodySmall);
        m.total = bold(TextRole::bodyMedium);
        m.caption = bold(TextRole::labelLarge);
        m.sum = theme.font(TextRole::labelMedium);
        m.sideChip = theme.font(TextRole::labelSmall);
        m.titleHeight = QFontMetrics(m.title).height();
        m.detailHeight = QFontMetrics(m.detail).height();
        m.totalHeight = QFontMetrics(m.total).height();
        m.captionHeight = QFontMetrics(m.caption).height();
        m.sumHeight = QFontMetrics(m.sum).height();
        m.sideChipHeight = QFontMetrics(m.sideChip).height() + 2 * kSideChipPadY;
        for (const ProductType type :
             {ProductType::unknown, ProductType::goods, ProductType::service})
            m.typeChip[int(type)] = ItemTypeChip::sizeOf(type);
        return m;
    });
}

namespace {

// The height `text` needs in `width`, its single-line width being `advance`.
int textHeight(const QFont& font, int lineHeight, const QString& text, int advance, int width)
{
    // Most texts fit on their line: only the others are laid out to know how many lines they take.
    if (advance <= width)
        return lineHeight;
    // The width is raised to at least 1, because a narrow list can leave zero or less after the
    // total and the chips are taken off. The very tall rectangle keeps the height from limiting
    // the layout.
    return QFontMetrics(font)
        .boundingRect(QRect(0, 0, std::max(width, 1), 1 << 20), Qt::TextWordWrap, text)
        .height();
}

} // namespace

// Gives the widths a row's texts take on a single line, measured the first time the row is asked
// for. The reference points into the cache and holds only until the cache is next reset.
const InvoiceDetailLineDelegate::Natural& InvoiceDetailLineDelegate::natural(int row) const
{
    const Metrics& m = metrics();
    // New fonts or another number of rows drop the widths of the whole list; the rows are then
    // measured again one by one as they are needed.
    if (m_naturalFonts != m.made || m_natural.size() != size_t(m_rows.rowCount())) {
        m_natural.assign(size_t(m_rows.rowCount()), Natural{});
        m_naturalFonts = m.made;
    }
    Natural& made = m_natural[size_t(row)];
    if (made.made)
        return made;
    const InvoiceDetailRow& shown = m_rows.row(row);
    made.made = true;
    // A group row has only a caption and a sum. Its chip and detail widths stay at their defaults
    // and are not used by the group branches of measureRow and paint.
    if (shown.group) {
        made.title = QFontMetrics(m.caption).horizontalAdvance(shown.title);
        made.end = QFontMetrics(m.sum).horizontalAdvance(shown.end);
        return made;
    }
    made.title = QFontMetrics(m.title).horizontalAdvance(shown.title);
    made.end = QFontMetrics(m.total).horizontalAdvance(shown.end);
    const QFontMetrics detail(m.detail);
    for (const QString& text : shown.details)
        made.details.push_back(detail.horizontalAdvance(text));
    made.typeChip = m.typeChip[int(shown.itemType)];
    // The stored width includes the padding on both sides: a text 40 wide makes a chip of 52. A
    // zero means there is no chip, which is how the layout code tests for it.
    if (shown.sideCost)
        made.sideChip =
            QFontMetrics(m.sideChip).horizontalAdvance(InvoiceDetailLinesModel::kSideCostText) +
            2 * kSideChipPadX;
    return made;
}

QSize InvoiceDetailLineDelegate::measureRow(const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const
{
    const Metrics& m = metrics();
    const int row = index.row();
    // Asked outside a layout, the row is measured at the list's width.
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    const int width =
        option.rect.width() > 0 || !view ? option.rect.width() : view->viewport()->width();
    const InvoiceDetailRow& shown = m_rows.row(row);
    const Natural& n = natural(row);
    const int inner = width - 2 * kPadX;
    // A divided group adds the rule and the gap under it. Below another row, with a caption of 20
    // and a sum of 16, the height is 8 + 9 + 20 = 37.
    if (shown.group) {
        const int caption =
            textHeight(m.caption, m.captionHeight, shown.title, n.title, inner - n.end - kTotalGap);
        return QSize(width, gapAbove(row) + (shown.divided ? 1 + kRowGap : 0) +
                                std::max(caption, m.sumHeight));
    }
    // The total keeps its full width and the details get the rest. With an inner width of 360 and
    // a total of 80, 268 is left. A type chip of 50 then narrows the title to 210 and a side chip
    // of 52 to 150, while the details below keep the 268.
    const int details = inner - n.end - kTotalGap;
    int titleWidth = details;
    int first = 0;
    if (n.typeChip.width() > 0) {
        titleWidth -= n.typeChip.width() + kChipGap;
        first = n.typeChip.height();
    }
    if (n.sideChip > 0) {
        titleWidth -= n.sideChip + kChipGap;
        first = std::max(first, m.sideChipHeight);
    }
    // The first line is as tall as the tallest of the title and its chips, so a chip higher than a
    // one-line title does not run into the details.
    first = std::max(first, textHeight(m.title, m.titleHeight, shown.title, n.title, titleWidth));
    int column = first;
    for (qsizetype i = 0; i < shown.details.size(); ++i)
        column += kDetailGap + textHeight(m.detail, m.detailHeight, shown.details[i],
                                          n.details[size_t(i)], details);
    // The total stands beside the column, so the taller of the two decides. A title of 20 and one
    // detail of 16 make 20 + 2 + 16 = 38; with the padding and the gap above, the row is 54 high.
    return QSize(width, gapAbove(row) + 2 * kLinePadY + std::max(column, m.totalHeight));
}

// Repeats the arithmetic of measureRow while drawing, so a change to a gap, a padding or a width
// has to be made in both.
void InvoiceDetailLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    const Metrics& m = metrics();
    const int row = index.row();
    const InvoiceDetailRow& shown = m_rows.row(row);
    const Natural& n = natural(row);
    const Qt::LayoutDirection direction = option.direction;
    // The gap between rows is left out here, which also keeps the focus ring around the row's
    // content.
    const QRect rect = option.rect.adjusted(0, gapAbove(row), 0, 0);
    const QRect inner = rect.adjusted(kPadX, 0, -kPadX, 0);
    // visualAlignment turns leading into an absolute left or right for the row's direction. The
    // painter, which is given the same direction below, then does not mirror it a second time.
    const auto leading = [direction](int flags) {
        return int(QStyle::visualAlignment(direction, Qt::AlignLeading)) | Qt::AlignTop | flags;
    };
    const int trailing = int(QStyle::visualAlignment(direction, Qt::AlignTrailing)) | Qt::AlignTop |
                         Qt::TextSingleLine;

    // The painter is shared with the rest of the list. The fonts, pens, brush and antialiasing set
    // below are undone by the restore at the end.
    painter->save();
    painter->setLayoutDirection(direction);
    int y = inner.top();
    if (shown.group) {
        if (shown.divided) {
            painter->fillRect(QRect(inner.left(), y, inner.width(), 1),
                              theme.scheme.outlineVariant);
            y += 1 + kRowGap;
        }
        const int captionWidth = inner.width() - n.end - kTotalGap;
        painter->setPen(theme.scheme.onSurface);
        painter->setFont(m.sum);
        painter->drawText(PagedRowDelegate::boxFromEnd(inner, direction, 0, n.end, y, m.sumHeight),
                          trailing, shown.end);
        painter->setFont(m.caption);
        // The caption may wrap, so its box reaches down to the row's end. The 1 is added because
        // QRect::bottom() is the last row of pixels inside: from y 0 in a height of 20 it is 19.
        painter->drawText(PagedRowDelegate::boxFromStart(inner, direction, 0, captionWidth, y,
                                                         inner.bottom() - y + 1),
                          leading(Qt::TextWordWrap), shown.title);
    } else {
        y += kLinePadY;
        // The total at the end edge, in the page's unit as the totals under the lines are.
        painter->setPen(theme.scheme.onSurface);
        painter->setFont(m.total);
        painter->drawText(
            PagedRowDelegate::boxFromEnd(inner, direction, 0, n.end, y, m.totalHeight), trailing,
            shown.end);

        const QRect details = PagedRowDelegate::boxFromStart(
            inner, direction, 0, inner.width() - n.end - kTotalGap, y, inner.bottom() - y + 1);
        int titleWidth = details.width();
        if (n.typeChip.width() > 0)
            titleWidth -= n.typeChip.width() + kChipGap;
        if (n.sideChip > 0)
            titleWidth -= n.sideChip + kChipGap;
        const int titleHeight =
            textHeight(m.title, m.titleHeight, shown.title, n.title, titleWidth);
        painter->setFont(m.title);
        painter->drawText(
            PagedRowDelegate::boxFromStart(details, direction, 0, titleWidth, y, titleHeight),
            leading(Qt::TextWordWrap), shown.title);
        // The chips after the title, at the end of the details.
        int offset = titleWidth + kChipGap;
        // The offset starts from the width reserved for the title, not from its text, so the chips
        // line up at the end of the details even after a short title. With a title width of 150,
        // chips of 50 and 52 start at 158 and 216, and the second ends at 268, the full details
        // width.
        int first = titleHeight;
        if (n.typeChip.width() > 0) {
            ItemTypeChip::paint(painter,
                                PagedRowDelegate::boxFromStart(details, direction, offset,
                                                               n.typeChip.width(), y,
                                                               n.typeChip.height()),
                                shown.itemType, direction);
            offset += n.typeChip.width() + kChipGap;
            first = std::max(first, n.typeChip.height());
        }
        if (n.sideChip > 0) {
            const QRect chip = PagedRowDelegate::boxFromStart(details, direction, offset,
                                                              n.sideChip, y, m.sideChipHeight);
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(Qt::NoPen);
            painter->setBrush(theme.scheme.tertiaryContainer);
            painter->drawRoundedRect(QRectF(chip), 6, 6);
            painter->setPen(theme.scheme.onTertiaryContainer);
            painter->setFont(m.sideChip);
            painter->drawText(chip, Qt::AlignCenter | Qt::TextSingleLine,
                              InvoiceDetailLinesModel::kSideCostText);
            first = std::max(first, m.sideChipHeight);
        }
        // The details start below the tallest of the title and the chips, as measureRow counted
        // it.
        y += first;
        painter->setPen(theme.scheme.onSurfaceVariant);
        painter->setFont(m.detail);
        for (qsizetype i = 0; i < shown.details.size(); ++i) {
            const QString& text = shown.details[i];
            const int height =
                textHeight(m.detail, m.detailHeight, text, n.details[size_t(i)], details.width());
            y += kDetailGap;
            painter->drawText(QRect(details.left(), y, details.width(), height),
                              leading(Qt::TextWordWrap), text);
            y += height;
        }
    }
    paintRowFocusRing(painter, option, QRectF(rect), 8);
    painter->restore();
}

InvoiceDetailLinesView::InvoiceDetailLinesView(QWidget* parent) : PagedListView(parent)
{
    setSelectionMode(QAbstractItemView::NoSelection);
    // The lines open nothing: a click only puts the keyboard's place there.
    setChoosesOnClick(false);
    setFitsRows(true);
}

// Takes ownership of `rows`, which must not be the model already shown, since that one is deleted
// below.
void InvoiceDetailLinesView::setRows(InvoiceDetailLinesModel* rows)
{
    QAbstractItemModel* old = model();
    InvoiceDetailLineDelegate* oldDelegate = m_delegate;
    rows->setParent(this);
    m_delegate = new InvoiceDetailLineDelegate(*rows, this);
    setModel(rows);
    setItemDelegate(m_delegate);
    // The old delegate and model go only after the view has the new ones, so it is not left
    // pointing at deleted objects. The delegate goes first because it refers to the old model. On
    // the first call it is null, and deleting null does nothing.
    delete oldDelegate;
    // setModel does not delete the model it replaces. It is deleted here only if this view is its
    // parent; a model owned elsewhere is left alone.
    if (old && old->parent() == this)
        delete old;
}

} // namespace orvane
