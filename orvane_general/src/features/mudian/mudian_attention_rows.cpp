/*
 * Turns the invoices that need attention into painted cards for a list. The model made here
 * answers each role with a text or value of the item, and the delegate measures and paints the
 * same item as a title row with a chip and the lines below it. Measuring and painting both take
 * their boxes from attentionPlacesOf and their lines from attentionLinesOf, so the height reserved
 * for a card matches what is drawn in it. The spoken description is built from those lines too.
 */
#include "features/mudian/mudian_attention_rows.h"

#include "features/mudian/mudian_status_chip.h"
#include "widgets/row_painting.h"
#include "widgets/theme_application.h"
#include "widgets/theme_cached.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace orvane {
namespace {

// Used twice: attentionPlacesOf hands it to rowCardBox and measureRow adds it to the row's height.
// The two must stay equal, or the text would no longer fit the card.
constexpr int kAttentionCardGap = 16;
constexpr int kAttentionChipGap = 8;

struct AttentionFonts
{
    QFont title, body, days, chip;
};

const AttentionFonts& attentionFonts()
{
    // Made once per theme: every card is measured and painted with them.
    return themeCached<AttentionFonts>(TextRole::titleSmall, [](const OrvaneTheme& theme) {
        AttentionFonts made;
        made.title = rowFont(theme, TextRole::titleSmall, QFont::DemiBold);
        made.body = theme.font(TextRole::bodyMedium);
        made.days = theme.font(TextRole::bodySmall);
        // The chip's font comes from the chip's own code and not from a theme role here, and the
        // same font is then used to measure and to paint it.
        made.chip = mudianStatusChipFont();
        return made;
    });
}

QString attentionChipLabel(const MudianAttentionItem& item)
{
    return item.label.value_or(QString());
}

int attentionWrappedHeight(const QFont& font, int width, const QString& text)
{
    // The rectangle is a million pixels tall, so that in practice the width alone decides where
    // the text wraps. The width is raised to at least 1 because a title can be left with none: an
    // inner width of 100 beside a chip of 120 gives 100 - 120 - 8 = -28, which the caller cuts to
    // 0.
    return QFontMetrics(font)
        .boundingRect(QRect(0, 0, std::max(1, width), 1'000'000), Qt::TextWordWrap, text)
        .height();
}

// The lines under the title, in order: their text, font and colour.
struct AttentionLine
{
    QString text;
    // Points into the fonts returned by attentionFonts and owns nothing, so a line is meant to be
    // used up within the call that built it.
    const QFont* font;
    QColor color;
};

// Decides which lines a card has and in which order: message, fix, days left. A part that the item
// lacks adds no entry, so it takes neither height nor gap. Colours are read from the current theme
// at each call.
std::vector<AttentionLine> attentionLinesOf(const MudianAttentionItem& item)
{
    const AttentionFonts& f = attentionFonts();
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    std::vector<AttentionLine> lines;
    if (item.message)
        lines.push_back({*item.message, &f.body, scheme.onSurface});
    if (const QString fix = AttentionRowDelegate::fixText(item); !fix.isEmpty())
        lines.push_back({fix, &f.body, scheme.onSurfaceVariant});
    // With 2 days left the line is in the error colour, with 3 it is in the quieter
    // onSurfaceVariant.
    if (item.daysLeft)
        lines.push_back({AttentionRowDelegate::daysLeftText(*item.daysLeft), &f.days,
                         AttentionRowDelegate::daysLeftUrgent(*item.daysLeft)
                             ? scheme.error
                             : scheme.onSurfaceVariant});
    return lines;
}

struct AttentionPlaces
{
    QRect card, inner, title, chip;
    // The bottom of the title row; the gap before the first line is not included, and callers add
    // it themselves.
    int linesTop = 0;
};

AttentionPlaces attentionPlacesOf(const QStyleOptionViewItem& option,
                                  const MudianAttentionItem& item)
{
    const AttentionFonts& f = attentionFonts();
    AttentionPlaces places;
    const RowCardBox box = rowCardBox(option.rect, kAttentionCardGap);
    places.card = box.card;
    places.inner = box.inner;
    const QSize chip = mudianStatusChipSize(attentionChipLabel(item), f.chip);
    // The chip keeps its full width and the title wraps in what remains: an inner width of 300 and
    // a chip of 80 leave 300 - 80 - 8 = 212.
    const int titleWidth = std::max(0, places.inner.width() - chip.width() - kAttentionChipGap);
    const int titleHeight =
        attentionWrappedHeight(f.title, titleWidth, AttentionRowDelegate::titleText(item));
    // The row is as tall as the taller of the two. A title of 20 beside a chip of 26 gives 26 and
    // starts (26 - 20) / 2 = 3 lower; a wrapped title of 60 starts at the top, level with the
    // chip.
    const int top = std::max(titleHeight, chip.height());
    const int y = places.inner.top();
    places.title = PagedRowDelegate::boxFromStart(places.inner, option.direction, 0, titleWidth,
                                                  y + (top - titleHeight) / 2, titleHeight);
    places.chip = PagedRowDelegate::boxFromEnd(places.inner, option.direction, 0, chip.width(), y,
                                               chip.height());
    places.linesTop = y + top;
    return places;
}

} // namespace

QString AttentionRowDelegate::key(qint64 invoiceId)
{
    return QStringLiteral("mudian-attention-%1").arg(invoiceId);
}

// The dash is added together with the party's name, so an invoice without a party ends at its
// number.
QString AttentionRowDelegate::titleText(const MudianAttentionItem& item)
{
    QString text = QStringLiteral("فاکتور ") + item.number;
    if (item.partyName)
        text += QStringLiteral(" — ") + *item.partyName;
    return text;
}

QString AttentionRowDelegate::daysLeftText(qint64 daysLeft)
{
    if (daysLeft == 0)
        return kLastDayText;
    return QString::number(daysLeft) + QStringLiteral(" روز تا پایان مهلت");
}

QString AttentionRowDelegate::fixText(const MudianAttentionItem& item)
{
    if (!item.fix || item.fix->isEmpty())
        return {};
    return QStringLiteral("چه کار کنم؟ ") + *item.fix;
}

AttentionRowsModel* AttentionRowDelegate::makeModel(QObject* parent)
{
    return new AttentionRowsModel(
        [](const MudianAttentionItem& item) { return key(item.invoiceId); },
        [](const MudianAttentionItem& item, int role) -> QVariant {
            switch (role) {
            case Qt::DisplayRole:
            case Qt::AccessibleTextRole:
            case kTitleRole:
                return titleText(item);
            // Joins the painted lines in their painted order, one per row of text, so a screen
            // reader gets what the card shows below its title.
            case Qt::AccessibleDescriptionRole: {
                QStringList said;
                for (const AttentionLine& line : attentionLinesOf(item))
                    said << line.text;
                return said.join(u'\n');
            }
            case kMessageRole:
                return item.message.value_or(QString());
            case kFixRole:
                return fixText(item);
            case kDaysRole:
                return item.daysLeft ? daysLeftText(*item.daysLeft) : QString();
            case kUrgentRole:
                return item.daysLeft && daysLeftUrgent(*item.daysLeft);
            case kInvoiceIdRole:
                return item.invoiceId;
            case kStatusRole:
                return item.status;
            // Names the days line as a part of the card just when the item has days left, which is
            // also when attentionLinesOf adds that line.
            case PagedListView::kPartKeysRole:
                return item.daysLeft ? QStringList{kDaysKey} : QStringList();
            default:
                return {};
            }
        },
        parent);
}

namespace {

class AttentionRowPainter final : public AttentionRowDelegate
{
public:
    AttentionRowPainter(const AttentionRowsModel& rows, QObject* parent)
        : AttentionRowDelegate(rows, parent)
    {
    }

private:
    QSize measureRow(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const MudianAttentionItem& item = record(index);
        const AttentionPlaces places = attentionPlacesOf(option, item);
        // Starts with the title row and adds a gap and a wrapped height per line. A title row of
        // 26 with lines of 20 and 40 makes 86, plus two line gaps, the padding above and below,
        // and the 16 between cards. The width is returned as 0, since only the height is worked
        // out here.
        int height = places.linesTop - places.inner.top();
        for (const AttentionLine& line : attentionLinesOf(item))
            height += rowsize::kLineGap +
                      attentionWrappedHeight(*line.font, places.inner.width(), line.text);
        return QSize(0, height + 2 * rowsize::kPadY + kAttentionCardGap);
    }

    void paintCard(QPainter* painter, const QStyleOptionViewItem& option,
                   const QModelIndex& index) const override
    {
        const OrvaneTheme& theme = currentOrvaneTheme();
        const AttentionFonts& f = attentionFonts();
        const MudianAttentionItem& item = record(index);
        const AttentionPlaces places = attentionPlacesOf(option, item);
        const Qt::LayoutDirection direction = option.direction;
        // Turns the leading edge into a fixed side, the right one in a right-to-left row. The word
        // wrap flag has to match the one in attentionWrappedHeight, or the text would break
        // differently from how it was measured.
        const int leading = int(QStyle::visualAlignment(direction, Qt::AlignLeading)) |
                            Qt::AlignTop | Qt::TextWordWrap;

        // Made before any text is drawn, and kept as a named local so that it lives until the
        // function ends; an unnamed temporary would be gone before the title is painted.
        const RowCardPainting painting(painter, option, places.card);

        painter->setPen(theme.scheme.onSurface);
        painter->setFont(f.title);
        painter->drawText(places.title, leading, titleText(item));
        paintMudianStatusChip(painter, places.chip, mudianStatusStyle(theme.scheme, item.status),
                              attentionChipLabel(item), f.chip, direction);

        int y = places.linesTop;
        for (const AttentionLine& line : attentionLinesOf(item)) {
            // Steps down by the same gap and height that measureRow added up; a change to one
            // needs the same change in the other.
            y += rowsize::kLineGap;
            const int height = attentionWrappedHeight(*line.font, places.inner.width(), line.text);
            painter->setPen(line.color);
            painter->setFont(*line.font);
            painter->drawText(QRect(places.inner.left(), y, places.inner.width(), height), leading,
                              line.text);
            y += height;
        }
    }

    // The texts wrap to the card's width.
    bool measuresByWidth() const override { return true; }
};

} // namespace

// Hides the painter class behind the base type. Without a parent the caller owns the result.
AttentionRowDelegate* AttentionRowDelegate::make(const AttentionRowsModel& rows, QObject* parent)
{
    return new AttentionRowPainter(rows, parent);
}

} // namespace orvane
