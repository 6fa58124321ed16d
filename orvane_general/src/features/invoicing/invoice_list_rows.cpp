/*
 * Turns an invoice into a list row, drawn as a card or as a line of a table. The text functions
 * and invoiceBadges decide what is said, the model answers roles with it, and the delegate
 * measures and paints it. Measuring, painting and the button rectangles go through the same
 * geometry and badge flow helpers, so a change to a row's layout belongs in those helpers, or has
 * to be repeated in both measureRow and the paint methods. Fonts and their heights come from one
 * static cache that is renewed when the theme's font changes.
 */
#include "features/invoicing/invoice_list_rows.h"

#include "formatting/currency_unit.h"
#include "formatting/jalali_format.h"
#include "formatting/latin_digits.h"
#include "invoicing/invoice_labels.h"
#include "widgets/code_text.h"
#include "widgets/invoice_status_badge.h"
#include "widgets/money_formatter_scope.h"
#include "widgets/row_columns.h"
#include "widgets/row_painting.h"
#include "widgets/theme_application.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <memory>

namespace orvane {
namespace {

// Pixel sizes for the badges and the table rows. The two PadY values are applied both above and
// below, so they count twice in a height.
constexpr int kInvoiceBadgeTopGap = 8;
constexpr int kInvoiceBadgeGapX = 6;
constexpr int kInvoiceBadgeGapY = 4;
constexpr int kInvoiceBadgePadY = 4;
constexpr int kInvoiceBadgeIcon = 14;
constexpr int kInvoiceBadgeIconGap = 4;
constexpr int kInvoiceTablePadY = 8;

// The table's columns, in order.
enum InvoiceColumn {
    // These values index the cells made from invoiceColumns(), so the two lists must keep the same
    // order and length. The badges, for example, are cell 3 and the fourth entry there.
    kPartyColumn,
    kNumberColumn,
    kDateColumn,
    kBadgesColumn,
    kTotalColumn,
    kMenuColumn
};

QString invoicePartKey(const char* prefix, qint64 id)
{
    // The prefix "invoice-row-" with id 42 gives "invoice-row-42". The prefix is read as Latin-1,
    // so it should stay plain ASCII.
    return QString::fromLatin1(prefix) + QString::number(id);
}

QString invoiceDateText(const QDateTime& moment)
{
    // Takes the date as the moment itself states it, without converting to another time zone, and
    // drops the time of day.
    return formatJalali(moment.date());
}

// Where the badges go inside a column `width` wide: offsets from the column's start and top.
struct InvoiceBadgeFlow
{
    // Runs parallel to the badges it was made from: boxes[i] belongs to badges[i]. The x of a box
    // counts from the start edge, which is the right one in a right-to-left layout.
    std::vector<QRect> boxes;
    int height = 0;
};

} // namespace

QString invoiceRowTitle(const Invoice& invoice)
{
    // Without a party the invoice's own title stands in, so the row still has a heading.
    return invoice.party ? invoice.party->name : invoiceTitle(invoice);
}

QString invoiceNumberText(const Invoice& invoice)
{
    // Without a number the result is empty, even if the seller's number is known. The table shows
    // the date in its own column, so it is not part of this text, unlike in invoiceSubtitle.
    if (!invoice.number)
        return {};
    QString text = isolatedCode(*invoice.number);
    if (invoice.vendorInvoiceNumber && !invoice.vendorInvoiceNumber->isEmpty())
        text += QStringLiteral(" · فاکتور فروشنده ") + isolatedCode(*invoice.vendorInvoiceNumber);
    return text;
}

QString invoiceSubtitle(const Invoice& invoice)
{
    const QString date = invoiceDateText(invoice.date);
    // An invoice without a number shows its date alone; the seller's number is added just behind
    // an own number.
    if (!invoice.number)
        return date;
    QString text =
        QStringLiteral("شماره ") + isolatedCode(*invoice.number) + QStringLiteral(" · ") + date;
    if (invoice.vendorInvoiceNumber && !invoice.vendorInvoiceNumber->isEmpty())
        text += QStringLiteral(" · فاکتور فروشنده ") + isolatedCode(*invoice.vendorInvoiceNumber);
    return text;
}

std::vector<InvoiceBadge> invoiceBadges(const Invoice& invoice, const OrvaneTheme& theme,
                                        const MoneyFormatter& formatter)
{
    // The badges are appended in a fixed order: status, amount owed, pending cheque, bounced
    // cheque, overdue days. The status is added without a condition, so the result is never empty.
    // Painting, accessible text and part keys follow this order.
    std::vector<InvoiceBadge> badges;
    badges.push_back({invoicePartKey("invoice-status-", invoice.id),
                      invoiceStatusLabel(invoice.status),
                      invoiceStatusColor(theme, invoice.status),
                      0.14,
                      {}});
    // Missing figures count as zero, so an invoice without them gets neither the owed nor the
    // overdue badge.
    const qint64 overdue = invoice.daysOverdue.value_or(0);
    const qint64 owed = invoice.outstandingTotal.value_or(0);
    // The owed and overdue badges exclude each other. An issued invoice with 500 outstanding and 0
    // days overdue shows the amount owed; at 3 days overdue it shows the delay instead. A draft or
    // cancelled invoice shows no owed badge, whatever its outstanding total.
    if (overdue < 1 && owed > 0 &&
        (invoice.status == InvoiceStatus::issued ||
         invoice.status == InvoiceStatus::partiallyPaid)) {
        QString text = QStringLiteral("مانده ") + formatter.formatWithUnit(owed);
        // The due date is added when known; otherwise the badge gives the amount alone.
        if (invoice.dueDate)
            text += QStringLiteral(" · سررسید ") + invoiceDateText(*invoice.dueDate);
        // A theme may lack a tertiary colour, and an invalid QColor would not give a usable badge,
        // so the secondary one takes over.
        const QColor color =
            theme.scheme.tertiary.isValid() ? theme.scheme.tertiary : theme.scheme.secondary;
        badges.push_back({invoicePartKey("invoice-owed-", invoice.id), text, color, 0.14, {}});
    }
    // Tested apart from the bounced cheque below, so an invoice with both shows two badges.
    if (invoice.chequePendingTotal.value_or(0) > 0)
        badges.push_back({invoicePartKey("invoice-cheque-pending-", invoice.id),
                          QStringLiteral("چک در انتظار وصول"), theme.scheme.secondary, 0.14,
                          QStringLiteral("hourglass_empty")});
    if (invoice.hasBouncedCheque)
        badges.push_back({invoicePartKey("invoice-cheque-bounced-", invoice.id),
                          QStringLiteral("چک برگشتی"), theme.scheme.error, 0.14,
                          QStringLiteral("error_outline")});
    if (overdue > 0)
        badges.push_back({invoicePartKey("invoice-overdue-", invoice.id),
                          toPersianDigits(QString::number(overdue)) + QStringLiteral(" روز تأخیر"),
                          theme.scheme.error, 0.12, QStringLiteral("schedule")});
    return badges;
}

namespace {

struct InvoiceRowMetrics
{
    // The family and size are the key under which the fonts and heights below were measured. The
    // size starts at 0, which no real font has, so the first request fills the cache.
    QString family;
    qreal size = 0;
    // The theme's ink, which tells the light theme from the dark one.
    QRgb ink = 0;
    // The badge height already contains the padding above and below its text; the other heights
    // are those of the bare fonts.
    QFont title, subtitle, badge, amount, unit;
    int titleHeight = 0, subtitleHeight = 0, badgeHeight = 0, amountHeight = 0;
};

} // namespace

InvoiceRowsModel* InvoiceRowDelegate::makeModel(QObject* parent)
{
    // The money is read where the model sits when a row is read: a list may take it over.
    auto self = std::make_shared<QPointer<InvoiceRowsModel>>();
    // The reader lambda needs the model, which does not exist until the constructor has returned.
    // It therefore captures a shared pointer to an empty QPointer that is filled right afterwards.
    // Copies of the lambda share that one QPointer, and it turns null when the model is destroyed.
    auto* model = new InvoiceRowsModel(
        [](const Invoice& invoice) { return invoicePartKey("invoice-row-", invoice.id); },
        [self](const Invoice& invoice, int role) -> QVariant {
            switch (role) {
            case Qt::DisplayRole:
                return invoiceRowTitle(invoice);
            case kSubtitleRole:
                return invoiceSubtitle(invoice);
            case Qt::AccessibleTextRole:
            case kBadgeTextsRole:
            // These three roles share one branch because each is built from the same badges, whose
            // texts depend on the current theme's and widget's settings.
            case PagedListView::kPartKeysRole: {
                // The parent is looked up anew for each request, so the amounts follow the widget
                // that holds the model now. The call names QObject because the item model's own
                // parent(index) hides it. No model, or a parent that is not a widget, gives a null
                // widget.
                const auto* widget =
                    *self ? qobject_cast<const QWidget*>((*self)->QObject::parent()) : nullptr;
                const std::vector<InvoiceBadge> badges =
                    invoiceBadges(invoice, currentOrvaneTheme(), MoneyFormatterScope::of(widget));
                // The keys name the parts of a row: the subtitle, then the badges in their order,
                // then the menu if the invoice has one.
                QStringList texts, keys{invoicePartKey("invoice-subtitle-", invoice.id)};
                for (const InvoiceBadge& badge : badges) {
                    texts << badge.text;
                    keys << badge.key;
                }
                if (invoiceHasMenu(invoice))
                    keys << invoicePartKey("invoice-menu-", invoice.id);
                if (role == kBadgeTextsRole)
                    return texts;
                if (role == PagedListView::kPartKeysRole)
                    return keys;
                // A screen reader gets the title first, then the subtitle and the badge texts,
                // joined into one sentence.
                return (QStringList{invoiceRowTitle(invoice), invoiceSubtitle(invoice)} + texts)
                    .join(QStringLiteral("، "));
            }
            default:
                return {};
            }
        },
        parent);
    *self = model;
    return model;
}

namespace {

// Returns a reference to the one cached object, which a later call may overwrite after a change of
// font. Use it within a single measuring or painting pass and do not store it.
const InvoiceRowMetrics& invoiceRowMetrics()
{
    // Asked by every row on each layout: measured once per theme.
    static InvoiceRowMetrics cached;
    const OrvaneTheme& theme = currentOrvaneTheme();
    const qreal size = theme.textStyle(TextRole::titleSmall).pixelSize;
    cached.ink = theme.scheme.onSurface.rgba();
    // A hit needs the same font family and the same title size as last time; otherwise the fonts
    // and heights are all derived again.
    if (cached.family == theme.fontFamily && cached.size == size)
        return cached;
    cached.family = theme.fontFamily;
    cached.size = size;
    cached.title = theme.font(TextRole::titleSmall);
    cached.subtitle = theme.font(TextRole::bodySmall);
    cached.badge = theme.font(TextRole::labelMedium);
    // The badge font keeps the family of the label style but has a fixed size and weight.
    cached.badge.setPixelSize(12);
    cached.badge.setWeight(QFont::DemiBold);
    cached.amount = rowFont(theme, TextRole::titleMedium, QFont::Bold);
    cached.unit = rowUnitFont(theme.font(TextRole::titleMedium));
    cached.titleHeight = QFontMetrics(cached.title).height();
    cached.subtitleHeight = QFontMetrics(cached.subtitle).height();
    // A font height of 15 gives a badge of 23 pixels, with 4 above and 4 below the text.
    cached.badgeHeight = QFontMetrics(cached.badge).height() + 2 * kInvoiceBadgePadY;
    cached.amountHeight = QFontMetrics(cached.amount).height();
    return cached;
}

// The places within one card, worked out once so that measuring, painting and button presses
// agree. The figures are kept as widths and distances from the end edge, which leaves the choice
// of left or right to the moment of painting.
struct InvoiceRowGeometry
{
    QRect card;
    QRect inner;
    QRect menu; // empty without a menu
    // Distance from the inner box's end edge to the currency unit; the amount follows further in.
    int figuresEnd = 0;
    int amountWidth = 0;
    int unitWidth = 0;
    int textsWidth = 0;
};

template<typename M>
InvoiceRowGeometry invoiceRowGeometry(const QRect& rect, bool first, Qt::LayoutDirection direction,
                                      const Invoice& invoice, const M& m,
                                      const MoneyFormatter& formatter)
{
    const OrvaneTokens& tokens = orvaneTokens();
    InvoiceRowGeometry g;
    // The first row leaves extra room above its card, and each row leaves the gap to the next one
    // below it. measureRow adds the same amounts, so the two must change together.
    g.card = rect.adjusted(0, first ? int(tokens.spaceXs) : 0, 0, -int(tokens.spaceSm));
    const bool rtl = direction == Qt::RightToLeft;
    // QRect works with left and right, not start and end. In a right-to-left layout the end
    // padding therefore goes to the left side and the start padding to the right.
    g.inner = g.card.adjusted(rtl ? rowsize::kPadEnd : rowsize::kPadX, rowsize::kPadY,
                              rtl ? -rowsize::kPadX : -rowsize::kPadEnd, -rowsize::kPadY);
    if (invoiceHasMenu(invoice)) {
        g.menu = PagedRowDelegate::boxFromEnd(g.inner, direction, 0, rowsize::kButtonSize,
                                              g.inner.center().y() - rowsize::kButtonSize / 2,
                                              rowsize::kButtonSize);
        // The figures keep 4 pixels clear of the button.
        g.figuresEnd = rowsize::kButtonSize + 4;
    } else {
        // The inner box already stands kPadEnd away from the card's edge. Adding the difference
        // puts the figures kPadX from it, the same distance as the texts have on the other side.
        g.figuresEnd = rowsize::kPadX - rowsize::kPadEnd;
    }
    g.amountWidth = rowTextWidth(m.amount, formatter.format(invoice.total));
    // The blank between amount and unit is counted in the unit's width, and paintCard and
    // paintTable rely on that to keep the two apart.
    g.unitWidth = rowTextWidth(m.unit, QLatin1Char(' ') + currencyUnitLabel(formatter.unit()));
    // The texts get what the figures leave, but at least 40 pixels. If an inner width of 200 had
    // 190 taken by the figures and gaps, the remaining 10 would be raised to 40, so the width
    // never drops to zero or below.
    g.textsWidth = std::max(40, g.inner.width() - g.figuresEnd - g.amountWidth - g.unitWidth -
                                    rowsize::kFiguresGap);
    return g;
}

// Places the badges one after another and wraps them like words. With a width of 200, badges 120,
// 90 and 60 wide and a badge height of 23, the first lies at 0,0. The second would end at 216, so
// it moves to 0,27, and the third fits beside it at 96,27. The height is then 50.
template<typename M>
InvoiceBadgeFlow flowInvoiceBadges(const std::vector<InvoiceBadge>& badges, int width, const M& m)
{
    InvoiceBadgeFlow flow;
    int x = 0;
    int y = 0;
    for (const InvoiceBadge& badge : badges) {
        // A few pixels over the measured advance: shaping a joined word may round it up.
        int w = rowTextWidth(m.badge, badge.text) + 2 * rowsize::kLabelPillPadX + 4;
        if (!badge.icon.isEmpty())
            w += kInvoiceBadgeIcon + kInvoiceBadgeIconGap;
        // A badge wider than the whole line is cut down to it, and paintInvoiceBadges then
        // shortens its text.
        w = std::min(w, width);
        // The test for x keeps a badge at the start of a line where it is; without it such a badge
        // could leave a blank line above itself.
        if (x > 0 && x + w > width) {
            x = 0;
            y += m.badgeHeight + kInvoiceBadgeGapY;
        }
        flow.boxes.emplace_back(x, y, w, m.badgeHeight);
        x += w + kInvoiceBadgeGapX;
    }
    // y is the top of the last line by now, so one badge height completes the total.
    flow.height = flow.boxes.empty() ? 0 : y + m.badgeHeight;
    return flow;
}

// `text` on one line at the start edge of `cell`, cut with an ellipsis when it does not fit. Laid
// out once: measuring and then drawing would shape it twice, for every row in view.
void drawCellText(QPainter* painter, const QRect& cell, const QFont& font, const QString& text)
{
    // Sets the font but not the pen, so the caller has to choose the colour first.
    painter->setFont(font);
    drawElidedText(painter, cell, Qt::AlignLeading | Qt::AlignVCenter, text);
}

// The menu button in the middle of its cell; empty without a menu.
QRect invoiceTableMenu(const std::vector<QRect>& cells, const Invoice& invoice)
{
    // The empty rectangle is what paintTable tests for before it draws the button.
    if (!invoiceHasMenu(invoice))
        return {};
    const QRect cell = cells[kMenuColumn];
    // QRect::center() rounds down for even sizes, and the added 1 makes up for it. A cell and a
    // button both 40 wide starting at 0 have their centre at 19, and 19 - 20 + 1 puts the button
    // back at 0.
    return QRect(cell.center().x() - rowsize::kButtonSize / 2 + 1,
                 cell.center().y() - rowsize::kButtonSize / 2 + 1, rowsize::kButtonSize,
                 rowsize::kButtonSize);
}

// The badges placed by `flow` from the start edge of `area`, their first line at `top`.
template<typename M>
void paintInvoiceBadges(QPainter* painter, const std::vector<InvoiceBadge>& badges,
                        const InvoiceBadgeFlow& flow, const QRect& area, int top,
                        Qt::LayoutDirection direction, const M& m, const RowIcons& icons)
{
    // `flow` must come from the same badges, as the boxes are read by the same index. The font is
    // set once for the whole loop, while the pen changes with each badge's colour.
    painter->setFont(m.badge);
    for (size_t i = 0; i < badges.size(); ++i) {
        const InvoiceBadge& badge = badges[i];
        const QRect box = flow.boxes[i];
        // The flow's offset from the start edge becomes a real position here, mirrored for
        // right-to-left layouts.
        const QRect pill = PagedRowDelegate::boxFromStart(area, direction, box.x(), box.width(),
                                                          top + box.y(), box.height());
        paintPillShape(painter, pill, PagedRowDelegate::faded(badge.color, badge.backgroundAlpha));
        QRect text = pill.adjusted(rowsize::kLabelPillPadX, 0, -rowsize::kLabelPillPadX, 0);
        // An uncut box is 4 pixels wider than this sum, so its text is drawn as it is. One that
        // flowInvoiceBadges cut down to the line may fall short, and its text is then elided.
        const bool fits =
            box.width() > rowTextWidth(m.badge, badge.text) + 2 * rowsize::kLabelPillPadX +
                              (badge.icon.isEmpty() ? 0 : kInvoiceBadgeIcon + kInvoiceBadgeIconGap);
        if (!badge.icon.isEmpty()) {
            const QRect glyph = PagedRowDelegate::boxFromStart(
                text, direction, 0, kInvoiceBadgeIcon,
                pill.center().y() - kInvoiceBadgeIcon / 2 + 1, kInvoiceBadgeIcon);
            painter->drawPixmap(glyph, icons.get(badge.icon, badge.color, kInvoiceBadgeIcon));
            // The text takes the part after the icon and its gap and is centred in that rest, not
            // in the whole pill.
            text = PagedRowDelegate::boxFromEnd(
                text, direction, 0, text.width() - kInvoiceBadgeIcon - kInvoiceBadgeIconGap,
                text.top(), text.height());
        }
        painter->setPen(badge.color);
        painter->drawText(text, Qt::AlignCenter | Qt::TextSingleLine,
                          fits ? badge.text : elidedRowText(m.badge, badge.text, text.width()));
    }
}

// Made once: rows ask for them as they are measured and painted.
const std::vector<RowColumn>& invoiceColumns()
{
    // The titles the invoice's own screens give these fields.
    static const std::vector<RowColumn> columns{
        {QStringLiteral("طرف‌حساب"), 0, 3, Qt::AlignLeading},
        {QStringLiteral("شماره"), 0, 2, Qt::AlignLeading},
        {QStringLiteral("تاریخ"), 96, 0, Qt::AlignLeading},
        {QString(), 0, 4, Qt::AlignLeading},
        {QStringLiteral("مبلغ کل"), 180, 0, Qt::AlignTrailing},
        {QString(), rowsize::kButtonSize, 0, Qt::AlignTrailing}};
    return columns;
}

} // namespace

namespace {

// The width the badges wrap in: the rows fill the view, so the view's width, not the option's.
int invoiceRowsWidth(const QStyleOptionViewItem& option)
{
    // Measuring and table painting both rely on this width. Without an item view the option's
    // rectangle is used, but at least 360 pixels: an empty rectangle would otherwise make each
    // badge wrap.
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    return view ? view->viewport()->width() : std::max(option.rect.width(), 360);
}

// Where a table row's badges go: in the badges' column of a row as wide as the rows.
template<typename M>
InvoiceBadgeFlow invoiceTableBadgeFlow(const std::vector<InvoiceBadge>& badges,
                                       const QStyleOptionViewItem& option, const M& m)
{
    // The row's height of 100 has no effect on the result, because just the width of the badges'
    // cell is read.
    const std::vector<QRect> cells = rowColumnCells(
        invoiceColumns(), QRect(0, 0, invoiceRowsWidth(option), 100), option.direction);
    return flowInvoiceBadges(badges, cells[kBadgesColumn].width(), m);
}

} // namespace

namespace {

// Draws both forms of a row; tableRows() decides which one measureRow and buttons() work for. The
// class stays inside this file, and others get it through InvoiceRowDelegate::make.
class InvoiceRowPainter final : public InvoiceRowDelegate
{
public:
    InvoiceRowPainter(const InvoiceRowsModel& rows, QObject* parent)
        : InvoiceRowDelegate(rows, parent, invoiceColumns(), kMenuButton)
    {
    }

private:
    // Measured once per row by the list (again for a new width, a changed invoice or a new look),
    // not on every layout of a long list.
    QSize measureRow(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const InvoiceRowMetrics& m = invoiceRowMetrics();
        const Invoice& invoice = record(index);
        const OrvaneTheme& theme = currentOrvaneTheme();
        const MoneyFormatter formatter = MoneyFormatterScope::of(option.widget);
        // The tallest part of the row sets its height. If that is a badge flow of 50, the padding
        // of 8 above and below makes it 66. The width is left at 0, as the rows fill the view.
        if (tableRows()) {
            const InvoiceBadgeFlow flow =
                invoiceTableBadgeFlow(invoiceBadges(invoice, theme, formatter), option, m);
            return QSize(
                0, std::max({m.titleHeight, m.amountHeight, flow.height, rowsize::kButtonSize}) +
                       2 * kInvoiceTablePadY);
        }
        // The height of 200 moves just the vertical positions, and none of them is read here;
        // textsWidth depends on the width alone.
        const InvoiceRowGeometry g =
            invoiceRowGeometry(QRect(0, 0, invoiceRowsWidth(option), 200), index.row() == 0,
                               option.direction, invoice, m, formatter);
        const InvoiceBadgeFlow flow =
            flowInvoiceBadges(invoiceBadges(invoice, theme, formatter), g.textsWidth, m);
        const int texts = m.titleHeight + rowsize::kTextGap + m.subtitleHeight +
                          kInvoiceBadgeTopGap + flow.height;
        // The button's size counts even for an invoice without a menu, so a missing menu does not
        // make a card lower than this.
        const int content = std::max({texts, m.amountHeight, rowsize::kButtonSize});
        const OrvaneTokens& tokens = orvaneTokens();
        const int top = index.row() == 0 ? int(tokens.spaceXs) : 0;
        // Adds back what invoiceRowGeometry takes off: the gap above the first card, the padding
        // inside and the gap below. The inner box of the painted row is then as high as the
        // content.
        return QSize(0, top + content + 2 * rowsize::kPadY + int(tokens.spaceSm));
    }

    std::vector<RowButton> buttons(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const override
    {
        const Invoice& invoice = record(index);
        // Without a menu the row has no button to press, matching the paint methods, which draw
        // none.
        if (!invoiceHasMenu(invoice))
            return {};
        // The table's button comes from invoiceTableMenu, as in paintTable; the card's comes from
        // invoiceRowGeometry, as in paintCard. Moving the button in those helpers therefore moves
        // both the picture and the area that can be pressed.
        if (tableRows())
            return {RowButton{
                kMenuButton,
                invoiceTableMenu(rowColumnCells(invoiceColumns(), option.rect, option.direction),
                                 invoice),
                QStringLiteral("گزینه‌ها")}};
        const InvoiceRowGeometry g =
            invoiceRowGeometry(option.rect, index.row() == 0, option.direction, invoice,
                               invoiceRowMetrics(), MoneyFormatterScope::of(option.widget));
        return {RowButton{kMenuButton, g.menu, QStringLiteral("گزینه‌ها")}};
    }

    void paintCard(QPainter* painter, const QStyleOptionViewItem& option,
                   const QModelIndex& index) const override
    {
        const OrvaneTheme& theme = currentOrvaneTheme();
        const InvoiceRowMetrics& m = invoiceRowMetrics();
        const Invoice& invoice = record(index);
        const Qt::LayoutDirection direction = option.direction;
        const MoneyFormatter formatter = MoneyFormatterScope::of(option.widget);
        const InvoiceRowGeometry g =
            invoiceRowGeometry(option.rect, index.row() == 0, direction, invoice, m, formatter);

        const RowCardPainting painting(painter, option, g.card);

        const QColor ink = theme.scheme.onSurfaceVariant;
        if (!g.menu.isEmpty()) {
            constexpr int glyph = 22;
            paintRowButton(painter, option, index, kMenuButton, g.menu,
                           m_icons.get(QStringLiteral("more_vert"), ink, glyph), glyph);
        }

        // The total at the end edge: the amount, then its unit, smaller and fainter.
        const int totalTop = g.inner.center().y() - m.amountHeight / 2;
        // The boxes are placed inwards from the end edge: first the space for the menu, then the
        // unit, then the amount beside it.
        const QRect unitRect = PagedRowDelegate::boxFromEnd(g.inner, direction, g.figuresEnd,
                                                            g.unitWidth, totalTop, m.amountHeight);
        const QRect amountRect =
            PagedRowDelegate::boxFromEnd(g.inner, direction, g.figuresEnd + g.unitWidth,
                                         g.amountWidth, totalTop, m.amountHeight);
        paintRowAmount(painter, amountRect, unitRect, direction, m.amount, m.unit,
                       formatter.format(invoice.total), currencyUnitLabel(formatter.unit()));

        // The texts and the badges from the start edge.
        const std::vector<InvoiceBadge> badges = invoiceBadges(invoice, theme, formatter);
        // Wraps at the same textsWidth as measureRow, provided the painted row is as wide as the
        // viewport. A different width here could add a line of badges that the measured height has
        // no room for.
        const InvoiceBadgeFlow flow = flowInvoiceBadges(badges, g.textsWidth, m);
        const int textsHeight = m.titleHeight + rowsize::kTextGap + m.subtitleHeight +
                                kInvoiceBadgeTopGap + flow.height;
        // The title, subtitle and badges are centred as one block. The steps added to y below must
        // match the sum in textsHeight, or the block leaves its centre.
        int y = g.inner.center().y() - textsHeight / 2;
        const Qt::Alignment leading = Qt::AlignLeading | Qt::AlignVCenter;
        painter->setPen(theme.scheme.onSurface);
        painter->setFont(m.title);
        drawElidedText(
            painter,
            PagedRowDelegate::boxFromStart(g.inner, direction, 0, g.textsWidth, y, m.titleHeight),
            leading, invoiceRowTitle(invoice));
        y += m.titleHeight + rowsize::kTextGap;
        painter->setPen(ink);
        painter->setFont(m.subtitle);
        // Led by a right-to-left mark so a Latin number does not turn the line around.
        drawElidedText(painter,
                       PagedRowDelegate::boxFromStart(g.inner, direction, 0, g.textsWidth, y,
                                                      m.subtitleHeight),
                       leading, QChar(0x200F) + invoiceSubtitle(invoice));
        y += m.subtitleHeight + kInvoiceBadgeTopGap;

        // The boxes were wrapped within textsWidth, so they stay clear of the figures although the
        // whole inner box is passed as their area.
        paintInvoiceBadges(painter, badges, flow, g.inner, y, direction, m, m_icons);
    }

    void paintTable(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                    const std::vector<QRect>& cells) const override
    {
        const OrvaneTheme& theme = currentOrvaneTheme();
        const InvoiceRowMetrics& m = invoiceRowMetrics();
        const Invoice& invoice = record(index);
        const Qt::LayoutDirection direction = option.direction;
        const MoneyFormatter formatter = MoneyFormatterScope::of(option.widget);

        // The leading edge becomes the right side in a right-to-left layout, and visualAlignment
        // makes that explicit for the plain drawText call used for the date.
        const int leading =
            int(QStyle::visualAlignment(direction, Qt::AlignLeading) | Qt::AlignVCenter) |
            Qt::TextSingleLine;
        const QColor muted = theme.scheme.onSurfaceVariant;
        // The party's name and the number may run long; a date never does.
        painter->setPen(theme.scheme.onSurface);
        drawCellText(painter, cells[kPartyColumn], m.title, invoiceRowTitle(invoice));
        painter->setPen(muted);
        // Led by a right-to-left mark so a Latin number does not turn the text around.
        drawCellText(painter, cells[kNumberColumn], m.subtitle,
                     QChar(0x200F) + invoiceNumberText(invoice));
        painter->setFont(m.subtitle);
        painter->drawText(cells[kDateColumn], leading, invoiceDateText(invoice.date));

        // The badges placed as the row was measured.
        const std::vector<InvoiceBadge> badges = invoiceBadges(invoice, theme, formatter);
        // Takes its width from the option's view, as measureRow does, and not from the cell handed
        // in, so the lines break where they did when the height was measured.
        const InvoiceBadgeFlow flow = invoiceTableBadgeFlow(badges, option, m);
        const QRect badgeCell = cells[kBadgesColumn];
        paintInvoiceBadges(painter, badges, flow, badgeCell,
                           badgeCell.center().y() - flow.height / 2, direction, m, m_icons);

        // The total at the end of its cell, the unit after the amount, so totals line up.
        const QRect totalCell = cells[kTotalColumn];
        const QString unit = currencyUnitLabel(formatter.unit());
        // The unit's width includes a leading blank, but the unit is drawn without it against the
        // end edge, and that leaves the gap to the amount.
        const int unitWidth = rowTextWidth(m.unit, QLatin1Char(' ') + unit);
        const int top = totalCell.center().y() - m.amountHeight / 2;
        painter->setPen(theme.scheme.onSurface);
        painter->setFont(m.amount);
        const int trailing =
            int(QStyle::visualAlignment(direction, Qt::AlignTrailing) | Qt::AlignVCenter) |
            Qt::TextSingleLine;
        // The amount's box stops where the unit's begins. The unit is equally wide in rows that
        // share a formatter, so their amounts end at the same place and can be compared down the
        // column.
        painter->drawText(PagedRowDelegate::boxFromEnd(totalCell, direction, unitWidth,
                                                       totalCell.width() - unitWidth, top,
                                                       m.amountHeight),
                          trailing, formatter.format(invoice.total));
        painter->setPen(PagedRowDelegate::faded(theme.scheme.onSurface, 0.7));
        painter->setFont(m.unit);
        painter->drawText(
            PagedRowDelegate::boxFromEnd(totalCell, direction, 0, unitWidth, top, m.amountHeight),
            trailing, unit);

        // The rectangle is empty for an invoice without a menu, and its cell then stays blank.
        if (const QRect menu = invoiceTableMenu(cells, invoice); !menu.isEmpty()) {
            constexpr int glyph = 22;
            paintRowButton(painter, option, index, kMenuButton, menu,
                           m_icons.get(QStringLiteral("more_vert"), muted, glyph), glyph);
        }
    }

    // The badges wrap at the view's width.
    bool measuresByWidth() const override { return true; }
};

} // namespace

// The model is passed on by reference and not copied, so the caller has to keep it alive for as
// long as the delegate draws rows.
InvoiceRowDelegate* InvoiceRowDelegate::make(const InvoiceRowsModel& rows, QObject* parent)
{
    return new InvoiceRowPainter(rows, parent);
}

} // namespace orvane
