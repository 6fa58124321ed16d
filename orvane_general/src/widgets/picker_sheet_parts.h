#pragma once

// What the paged picker sheets (products, parties) share: the search field over the list and
// its keys into the list, the list's paging, and the painting of a row's hover layer, texts and
// focus ring, and of the option rows the pickers' lists show.

#include "theme/orvane_theme.h"
#include "widgets/list_states.h"
#include "widgets/paged_list_footer.h"
#include "widgets/paged_list_view.h"

#include <QFont>
#include <QRect>
#include <QString>

#include <functional>
#include <vector>

class QLineEdit;
class QPainter;
class QVBoxLayout;

namespace orvane {

// The search field under the sheet's title: the label as placeholder and accessible name, a clear
// button and the search icon at the start edge; added to `column` inside the sheets' margins.
QLineEdit* addPickerSearchField(QVBoxLayout* column, const QString& key, const QString& label,
                                QWidget* parent);

// Down and Enter typed in the search field: Down moves the keyboard to the first row, Enter takes
// it through `takeFirst`; both are swallowed while no row is shown. False for any other key.
bool pickerSearchKey(int key, const ListStates& states, PagedListView& list,
                     const std::function<void()>& takeFirst);

// Pages the list: the footer (keyed `footerKey`) asks for the next page when it is seen or the
// list is scrolled near its end, and retries a page that failed (`loadMore(true)`).
PagedListFooter* pagePickerList(PagedListView& list, const QString& footerKey, int loadMoreDistance,
                                std::function<void(bool retry)> loadMore);

// Shows the controller's rows: a further page keeps the rows on screen and adds its own, anything
// else starts over at the top.
template<typename Item>
void showPickerRows(ListStates& states, PagedListView& list, PagedRowsModel<Item>& rows,
                    PagedListFooter& footer, const PagedItems<Item>& items, bool hasMore,
                    bool loadMoreFailed)
{
    if (rows.setItems(items))
        list.scrollToTop();
    footer.setState(hasMore, loadMoreFailed);
    states.showList();
}

// The ids of the rows shown, in order.
template<typename Item> std::vector<qint64> shownRowIds(const PagedRowsModel<Item>& rows)
{
    std::vector<qint64> ids;
    ids.reserve(rows.items().size());
    for (const Item& item : rows.items())
        ids.push_back(item.id);
    return ids;
}

// A picker row's title over its subtitle, measured once per theme.
struct PickerRowFonts
{
    QFont title, subtitle;
    int titleHeight = 0, subtitleHeight = 0;

    // The height of the title, and of the subtitle under it when there is one.
    int textsHeight(bool withSubtitle) const;
};

PickerRowFonts pickerRowFonts(const OrvaneTheme& theme, TextRole subtitle);

// The rounded shape a picker row paints its layers in, a little inside the row.
QRectF pickerRowShape(const QRect& row);
// The layer under the pointer (and while pressed), `alpha` of the text colour.
void paintPickerRowHover(QPainter* painter, const QStyleOptionViewItem& option, qreal alpha);
// The title over the subtitle (left out when empty), from the start edge of `area`, centred on
// its height and cut short at its width.
void paintPickerRowTexts(QPainter* painter, Qt::LayoutDirection direction, const QRect& area,
                         const PickerRowFonts& fonts, const QString& title,
                         const QString& subtitle);
// The ring on the keyboard's row, when the focus came by the keyboard.
void paintPickerRowFocus(QPainter* painter, const QStyleOptionViewItem& option);

// An option row of a picker's list, drawn as PickerOptionRow shows one: the round avatar with
// `icon` at the start edge, the title over the subtitle, and `endWidth` kept at the end edge for
// `paintEnd` (called with that box, the row's height) when there is something to show there.
struct PickerOption
{
    QString icon, title, subtitle;
    int endWidth = 0;
    std::function<void(const QRect& end)> paintEnd = {};
    // The chosen option, tinted with the primary colour.
    bool selected = false;
};

// The row's height for texts `textsHeight` tall.
int pickerOptionHeight(int textsHeight);
// The option with its chosen tint, hover layer and focus ring.
void paintPickerOption(QPainter* painter, const QStyleOptionViewItem& option,
                       const PickerRowFonts& fonts, const PickerOption& row);
// The end width the check mark of the chosen option takes, and the mark centred in `end`.
int pickerCheckWidth();
void paintPickerCheck(QPainter* painter, const QRect& end);

} // namespace orvane
