/*
 * Draws a sheet's records as cards, with the texts at the start and a stack of figures at the end,
 * and ties their list to loads supplied by the owner. A row travels as one SheetRowFace under
 * kFaceRole; measureRow() and paint() both lay it out through sheetPlacesOf(), so the height and
 * the drawing agree. PagedSheetRows starts the loads, but their results come back through
 * showRows() and showError(); settle() only waits for the work and ends the footer's loading
 * state.
 */
#include "widgets/kit/sheet_rows.h"

#include "platform/async/guarded.h"
#include "platform/ui/detached.h"
#include "widgets/kit/detail_page.h"
#include "widgets/kit/plain_label.h"
#include "widgets/list_states.h"
#include "widgets/paged_list_footer.h"
#include "widgets/row_painting.h"
#include "widgets/theme_application.h"
#include "widgets/theme_cached.h"

#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace orvane {
namespace {

// The card's padding; the gaps under a card, between lines and before the figures.
constexpr int kSheetPadX = 14, kSheetPadY = 10;
constexpr int kSheetRowGap = 8, kSheetTextGap = 2, kSheetFiguresGap = 12;

const RowFonts& sheetFonts()
{
    return themeCached<RowFonts>(TextRole::titleSmall, rowFontsOf);
}

QFont sheetFigureFont(const OrvaneTheme& theme, const SheetFigure& figure)
{
    return figure.bold ? rowFont(theme, figure.role, QFont::Bold) : theme.font(figure.role);
}

// Where a row's parts go inside its card's padding.
struct SheetRowPlaces
{
    int figuresWidth = 0;
    int figuresHeight = 0;
    int textsWidth = 0;
    int subtitleHeight = 0;
};

// The figures take their width first and the texts get the rest: with 300 inside the padding and a
// widest figure of 80, the texts have 300 - 80 - 12 = 208, or all 300 when there are no figures.
SheetRowPlaces sheetPlacesOf(const SheetRowFace& face, int innerWidth)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    SheetRowPlaces places;
    for (const SheetFigure& figure : face.figures) {
        const QFontMetrics metrics(sheetFigureFont(theme, figure));
        places.figuresWidth = std::max(places.figuresWidth, metrics.horizontalAdvance(figure.text));
        // The gap is added only between figures: two of height 16 give 16 + 2 + 16 = 34.
        places.figuresHeight += metrics.height() + (places.figuresHeight > 0 ? kSheetTextGap : 0);
    }
    // Held to at least 1, so wide figures on a narrow row never leave a zero or negative width to
    // wrap the subtitle in.
    places.textsWidth = std::max(1, innerWidth - places.figuresWidth -
                                        (face.figures.empty() ? 0 : kSheetFiguresGap));
    // The very tall box leaves width as the only limit, so the result is the full height of the
    // wrapped subtitle.
    places.subtitleHeight = face.subtitle.isEmpty()
                                ? 0
                                : QFontMetrics(sheetFonts().subtitle)
                                      .boundingRect(QRect(0, 0, places.textsWidth, 1'000'000),
                                                    Qt::TextWordWrap, face.subtitle)
                                      .height();
    return places;
}

// Without a subtitle the gap above it goes too, and the title alone is centred on the card.
int sheetTextsHeight(const SheetRowPlaces& places)
{
    return sheetFonts().nameHeight + (places.subtitleHeight > 0 ? kSheetTextGap : 0) +
           places.subtitleHeight;
}

} // namespace

// The list takes the name as it is and the other parts add a suffix: "orders" gives
// "orders-title", "orders-retry" and so on.
PagedSheetKeys sheetKeys(const QString& name)
{
    const auto part = [&name](const char* suffix) { return name + u'-' + QLatin1String(suffix); };
    return {.list = name,
            .title = part("title"),
            .loading = part("loading"),
            .empty = part("empty"),
            .retry = part("retry"),
            .more = part("more")};
}

// The models' shared answer for a row: the whole face for measuring and painting, the title as
// plain text, and for screen readers the title, any subtitle and the figures joined into one
// phrase.
QVariant SheetRowDelegate::data(const SheetRowFace& face, int role)
{
    switch (role) {
    case kFaceRole:
        return QVariant::fromValue(face);
    case Qt::DisplayRole:
        return face.title;
    case Qt::AccessibleTextRole: {
        QStringList said{face.title};
        if (!face.subtitle.isEmpty())
            said << face.subtitle;
        for (const SheetFigure& figure : face.figures)
            said << figure.text;
        return said.join(QStringLiteral("، "));
    }
    default:
        return {};
    }
}

QSize SheetRowDelegate::measureRow(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    // This width has to match the inner width that paint() gets from rowCardBox(), or the subtitle
    // would wrap differently from how it was measured. Both are built from kSheetPadX.
    const SheetRowPlaces places = sheetPlacesOf(index.data(kFaceRole).value<SheetRowFace>(),
                                                option.rect.width() - 2 * kSheetPadX);
    // The taller side sets the height, and the gap under the card belongs to the row: texts of 40
    // beside figures of 34 give 40 + 20 + 8 = 68.
    return QSize(option.rect.width(), std::max(sheetTextsHeight(places), places.figuresHeight) +
                                          2 * kSheetPadY + kSheetRowGap);
}

void SheetRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    const RowFonts& fonts = sheetFonts();
    const SheetRowFace face = index.data(kFaceRole).value<SheetRowFace>();
    const auto [card, inner] = rowCardBox(option.rect, kSheetRowGap, kSheetPadX, kSheetPadY);
    const Qt::LayoutDirection direction = option.direction;
    const SheetRowPlaces places = sheetPlacesOf(face, inner.width());
    // The card reacts to hovering only when its rows can be opened.
    const RowCardPainting painting(painter, option, card, {.hovers = m_rowsOpen});

    // The title over the subtitle at the start, centred on the card's height.
    int top = inner.top() + (inner.height() - sheetTextsHeight(places)) / 2;
    // Turned into a fixed left or right for the row's direction.
    const Qt::Alignment start = QStyle::visualAlignment(direction, Qt::AlignLeading);
    painter->setPen(theme.scheme.onSurface);
    painter->setFont(fonts.name);
    painter->drawText(
        boxFromStart(inner, direction, 0, places.textsWidth, top, fonts.nameHeight),
        start | Qt::AlignVCenter | Qt::TextSingleLine,
        QFontMetrics(fonts.name).elidedText(face.title, Qt::ElideRight, places.textsWidth));
    top += fonts.nameHeight + kSheetTextGap;
    painter->setPen(theme.scheme.onSurfaceVariant);
    painter->setFont(fonts.subtitle);
    painter->drawText(
        boxFromStart(inner, direction, 0, places.textsWidth, top, places.subtitleHeight),
        start | Qt::AlignTop | Qt::TextWordWrap, face.subtitle);

    // The figures stacked at the end, each against the end edge.
    top = inner.top() + (inner.height() - places.figuresHeight) / 2;
    // Resolved from the row's direction and then kept absolute, so a figure drawn left to right in
    // a right-to-left row still sits against the row's end.
    const Qt::Alignment end = QStyle::visualAlignment(direction, Qt::AlignTrailing);
    for (const SheetFigure& figure : face.figures) {
        const QFont font = sheetFigureFont(theme, figure);
        const QFontMetrics metrics(font);
        painter->setFont(font);
        // A figure without a valid colour takes the muted one.
        painter->setPen(figure.ink.isValid() ? figure.ink : theme.scheme.onSurfaceVariant);
        painter->setLayoutDirection(figure.leftToRight ? Qt::LeftToRight : direction);
        painter->drawText(
            boxFromEnd(inner, direction, 0, places.figuresWidth, top, metrics.height()),
            end | Qt::AlignAbsolute | Qt::AlignVCenter | Qt::TextSingleLine, figure.text);
        // The same step that sheetPlacesOf() added up, so the stack fills exactly the height it
        // was centred by.
        top += metrics.height() + kSheetTextGap;
    }
    // The loop may have left the painter in a figure's own direction, so the row's is put back.
    painter->setLayoutDirection(direction);
}

// The kit's paged records, with their rows' count passed on by the sheet.
class PagedSheetRows::Records final : public PagedRecordsList
{
public:
    using PagedRecordsList::PagedRecordsList;
    using PagedRecordsList::showRows;
};

PagedSheetRows::PagedSheetRows(const PagedSheetKeys& keys, const QString& title,
                               const QString& emptyText, QAbstractItemModel* model, QWidget* parent)
    : QWidget(parent), m_keys(keys)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The sheet's own width bounds the column: no gutter of its own.
    QScrollArea* scroll = columnFace(keys.list, QWIDGETSIZE_MAX, QMargins(20, 8, 20, 20), 8, this);
    outer->addWidget(scroll);
    QVBoxLayout* column = faceColumn(scroll);
    QWidget* content = scroll->widget();
    QLabel* heading = plainLabel(title, TextRole::titleMedium, Ink::normal, content);
    heading->setObjectName(keys.title);
    column->addWidget(heading);

    m_delegate = new SheetRowDelegate;
    // The records get no list name here, since the scrolling face above already carries it.
    m_records = new Records({.list = {}, .loading = keys.loading, .showMore = keys.more}, model,
                            m_delegate, content);
    m_records->footer()->setRetryWithMessage(keys.retry);
    // Wires the reload and further-page actions from the start, with rows that don't open until
    // the owner passes a function.
    setOpen({});
    // Made only once the list comes back empty: no empty text exists while the first page loads.
    m_records->setOnEmpty([this, emptyText] {
        QLabel* empty = plainLabel(emptyText, TextRole::bodyMedium, Ink::muted, nullptr);
        empty->setObjectName(m_keys.empty);
        empty->setAlignment(Qt::AlignCenter);
        empty->setContentsMargins(0, 24, 0, 24);
        m_records->setEmptyView(empty);
    });
    column->addWidget(m_records);
    column->addStretch(1);
}

// The actions read these members when they run, so they can be set after construction, but
// `reload` must be in place before a reload or a retry is asked for. Without `loadMore`, a request
// for a further page does nothing.
void PagedSheetRows::setLoads(std::function<QCoro::Task<>()> reload,
                              std::function<QCoro::Task<>(bool retry)> loadMore)
{
    m_reload = std::move(reload);
    m_loadMore = std::move(loadMore);
}

void PagedSheetRows::setOpen(std::function<void(int row)> open)
{
    // Read before `open` is moved away below; an empty function turns opening off.
    m_delegate->setRowsOpen(bool(open));
    m_records->setActions([this] { runDetached(settle(m_reload(), false)); },
                          [this](bool retry) { loadMore(retry); }, std::move(open));
}

void PagedSheetRows::repaintRows()
{
    // The kept sizes go first, so that the new layout measures the rows again.
    m_delegate->forgetRowSizes();
    list()->doItemsLayout();
    list()->viewport()->update();
}

PagedListView* PagedSheetRows::list() const
{
    return m_records->list();
}

void PagedSheetRows::showLoading()
{
    m_loadingFirst = true;
    m_records->showLoading();
}

void PagedSheetRows::showError(const QString& message)
{
    m_loadingFirst = false;
    // The failed first page reads like a failed further one: its message, and a retry.
    auto* retry = new PagedListFooter([this] { runDetached(settle(m_reload(), false)); });
    retry->setRetryWithMessage(m_keys.retry);
    retry->setState(false, true, message);
    m_records->states()->showError(retry);
}

void PagedSheetRows::showRows(int count, bool hasMore, bool loadMoreFailed, const QString& failure,
                              bool startedOver)
{
    m_loadingFirst = false;
    // The last two arguments change places here: `startedOver` goes before `failure`.
    m_records->showRows(count, hasMore, loadMoreFailed, startedOver, failure);
}

void PagedSheetRows::loadMore(bool retry)
{
    // Lets one further page load at a time, however often the list asks; settle() opens the way
    // again.
    if (m_loadingMore || !m_loadMore)
        return;
    // Set before the work starts, because a load that finishes at once clears it inside settle()
    // and setting it afterwards would block all later pages.
    m_loadingMore = true;
    m_records->footer()->setLoading(true);
    runDetached(settle(m_loadMore(retry), true));
}

QCoro::Task<> PagedSheetRows::settle(QCoro::Task<> work, bool further)
{
    try {
        co_await guarded(this, std::move(work));
    } catch (...) {
        // The controller's state tells every failure; nobody awaits this.
    }
    // Reached after success and after a caught failure alike, so a failed page can be retried. A
    // reload passes false and leaves the further page's flag and footer alone.
    if (further) {
        m_loadingMore = false;
        m_records->footer()->setLoading(false);
    }
}

} // namespace orvane
