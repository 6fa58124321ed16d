#include "widgets/paged_list_view.h"

#include "platform/ui/modal.h"
#include "platform/ui/popup_placement.h"
#include "theme/orvane_colors.h"
#include "widgets/money_formatter_scope.h"
#include "widgets/row_painting.h"

#include <QEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <utility>

namespace orvane {

std::vector<PagedRowDelegate::RowButton> PagedRowDelegate::buttons(const QStyleOptionViewItem&,
                                                                   const QModelIndex&) const
{
    return {};
}

QSize PagedRowDelegate::measureRow(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    return QStyledItemDelegate::sizeHint(option, index);
}

QSize PagedRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!index.isValid())
        return measureRow(option, index);
    if (index.model() != m_sizesModel)
        follow(index.model());
    const size_t row = size_t(index.row());
    // A size asked outside a layout (no width to lay out in, as for the bar's steps) is the
    // row's last measure, or a measure not kept.
    if (option.rect.width() <= 0) {
        if (row < m_sizes.size() && m_sizes[row].height >= 0)
            return QSize(m_sizes[row].followsWidth ? 0 : m_sizes[row].width, m_sizes[row].height);
        ++m_measured;
        return measureRow(option, index);
    }
    // The bar of a long list comes and goes, and with it some of the width: only rows that
    // wrap to the width are measured again for it.
    if (measuresByWidth() && option.rect.width() != m_sizesWidth) {
        m_sizes.clear();
        m_sizesWidth = option.rect.width();
    }
    if (row >= m_sizes.size())
        m_sizes.resize(row + 1);
    Measured& measured = m_sizes[row];
    if (measured.height < 0) {
        ++m_measured;
        const QSize size = measureRow(option, index);
        measured = Measured{size.height(), size.width(), size.width() == option.rect.width()};
    }
    return QSize(measured.followsWidth ? option.rect.width() : measured.width, measured.height);
}

void PagedRowDelegate::follow(const QAbstractItemModel* model) const
{
    for (const QMetaObject::Connection& connection : m_follows)
        disconnect(connection);
    m_follows.clear();
    m_sizes.clear();
    m_sizesModel = model;
    if (!model)
        return;
    const auto all = [this] { m_sizes.clear(); };
    m_follows = {
        connect(model, &QAbstractItemModel::modelAboutToBeReset, this, all),
        connect(model, &QAbstractItemModel::modelReset, this, all),
        connect(model, &QAbstractItemModel::layoutChanged, this, all),
        connect(model, &QAbstractItemModel::rowsMoved, this, all),
        connect(model, &QAbstractItemModel::destroyed, this,
                [this] {
                    m_sizesModel = nullptr;
                    m_sizes.clear();
                }),
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                    forgetRows(topLeft.row(), bottomRight.row());
                }),
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex& parent, int first, int last) {
                    if (parent.isValid() || size_t(first) >= m_sizes.size())
                        return;
                    m_sizes.insert(m_sizes.begin() + first, size_t(last - first + 1), Measured());
                    // The row pushed down may have been the first, which some lists space apart.
                    forgetRows(last + 1, last + 1);
                }),
        connect(model, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex& parent, int first, int last) {
                    if (parent.isValid() || size_t(first) >= m_sizes.size())
                        return;
                    m_sizes.erase(m_sizes.begin() + first,
                                  m_sizes.begin() + std::min(size_t(last) + 1, m_sizes.size()));
                    forgetRows(first, first);
                }),
    };
}

void PagedRowDelegate::forgetRows(int first, int last) const
{
    for (int row = std::max(0, first); row <= last && size_t(row) < m_sizes.size(); ++row)
        m_sizes[size_t(row)] = Measured();
}

void PagedRowDelegate::forgetRowSizes() const
{
    m_sizes.clear();
}

void PagedRowDelegate::setTableRows(bool table)
{
    if (table != m_tableRows)
        forgetRowSizes();
    m_tableRows = table;
}

std::optional<PagedRowDelegate::RowButton>
PagedRowDelegate::buttonAt(const QStyleOptionViewItem& option, const QModelIndex& index,
                           QPoint point) const
{
    for (RowButton& button : buttons(option, index))
        if (button.rect.contains(point))
            return std::move(button);
    return std::nullopt;
}

bool PagedRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                 const QStyleOptionViewItem& option, const QModelIndex& index)
{
    // The view asks about the empty space below the rows too, with an invalid index: no row there
    // to have buttons.
    if (event && event->type() == QEvent::ToolTip && index.isValid()) {
        if (const std::optional<RowButton> button = buttonAt(option, index, event->pos())) {
            QToolTip::showText(event->globalPos(), button->tooltip, view->viewport(), button->rect);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

void CardOrTableRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    if (!tableRows()) {
        paintCard(painter, option, index);
        return;
    }
    const RowPainting painting(painter, option);
    paintTableRow(painter, option);
    paintTable(painter, option, index, rowColumnCells(columns(), option.rect, option.direction));
}

PagedListView::PagedListView(QWidget* parent) : QListView(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setResizeMode(QListView::Adjust);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    // The rows paint their own cards on the page's surface, not on the lists' card colour.
    setStyleSheet(QStringLiteral("QAbstractItemView { background: transparent; }"));
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(24);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (verticalScrollBar()->maximum() - value < m_loadMoreDistance)
            emit nearEnd();
    });
}

void PagedListView::setFooter(QWidget* footer)
{
    if (m_footer == footer)
        return;
    if (m_footer)
        m_footer->removeEventFilter(this);
    m_footer = footer;
    if (m_footer) {
        m_footer->setParent(viewport());
        m_footer->installEventFilter(this);
        m_footer->show();
    }
    placeFooter();
}

void PagedListView::setBottomPadding(int padding)
{
    m_bottomPadding = padding;
    placeFooter();
}

void PagedListView::setFitsRows(bool fits)
{
    m_fitsRows = fits;
    setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    // Its height follows the rows: only a new width lays them out again.
    setResizeMode(fits ? QListView::Fixed : QListView::Adjust);
    setSizePolicy(sizePolicy().horizontalPolicy(),
                  fits ? QSizePolicy::Fixed : QSizePolicy::Expanding);
    fitToRows();
}

void PagedListView::fitToRows()
{
    if (!m_fitsRows)
        return;
    const int rowsHeight = model() && model()->rowCount() > 0 ? contentsSize().height() : 0;
    const int height = rowsHeight + footerHeight() + m_bottomPadding +
                       (m_table ? kRowHeaderHeight : 0) + 2 * frameWidth();
    if (minimumHeight() != height || maximumHeight() != height)
        setFixedHeight(height);
}

QModelIndex PagedListView::indexOfKey(const QString& key) const
{
    QAbstractItemModel* rows = model();
    if (!rows)
        return {};
    const QModelIndexList found =
        rows->match(rows->index(0, 0), kKeyRole, key, 1, Qt::MatchExactly);
    return found.isEmpty() ? QModelIndex() : found.front();
}

QStyleOptionViewItem PagedListView::rowOption(const QModelIndex& index) const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    return option;
}

PagedRowDelegate* PagedListView::rowDelegate() const
{
    return qobject_cast<PagedRowDelegate*>(itemDelegate());
}

QRect PagedListView::buttonRect(const QModelIndex& index, const QString& name) const
{
    PagedRowDelegate* delegate = rowDelegate();
    if (!delegate || !index.isValid())
        return {};
    for (const PagedRowDelegate::RowButton& button : delegate->buttons(rowOption(index), index))
        if (button.name == name)
            return button.rect;
    return {};
}

void PagedListView::updateGeometries()
{
    // QListView sizes the range to the rows alone and hides the bar when they fit, while the
    // footer after them may still overflow. Left to both, the bar would be hidden by the list and
    // shown again for the footer on every layout, each turn asking for the next: while only the
    // footer overflows, the bar stays on.
    const int rowsHeight = model() && model()->rowCount() > 0 ? contentsSize().height() : 0;
    const int viewportHeight = viewport()->height();
    const bool onlyFooterOverflows = rowsHeight <= viewportHeight &&
                                     rowsHeight + footerHeight() + m_bottomPadding > viewportHeight;
    const Qt::ScrollBarPolicy policy = m_fitsRows            ? Qt::ScrollBarAlwaysOff
                                       : onlyFooterOverflows ? Qt::ScrollBarAlwaysOn
                                                             : Qt::ScrollBarAsNeeded;
    if (verticalScrollBarPolicy() != policy)
        setVerticalScrollBarPolicy(policy);
    QListView::updateGeometries();
    placeHeader();
    placeFooter();
}

void PagedListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                const QList<int>& roles)
{
    QListView::dataChanged(topLeft, bottomRight, roles);
    scheduleDelayedItemsLayout();
}

void PagedListView::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    placeFooter();
}

int PagedListView::footerHeight() const
{
    if (!m_footer || m_footer->isHidden())
        return 0;
    const int hint = m_footer->sizeHint().height();
    return std::clamp(hint >= 0 ? hint : m_footer->height(), m_footer->minimumHeight(),
                      m_footer->maximumHeight());
}

void PagedListView::placeFooter()
{
    // Setting the range below scrolls, which comes back here.
    if (m_placing)
        return;
    m_placing = true;
    const bool hasRows = model() && model()->rowCount() > 0;
    const int rowsHeight = hasRows ? contentsSize().height() : 0;
    const int footerHeight = this->footerHeight();
    // The list's own range ends at the last row: the footer and the padding come after it.
    QScrollBar* bar = verticalScrollBar();
    const int maximum =
        std::max(0, rowsHeight + footerHeight + m_bottomPadding - viewport()->height());
    if (bar->maximum() != maximum)
        bar->setRange(0, maximum);
    bar->setPageStep(viewport()->height());
    if (m_footer)
        m_footer->setGeometry(0, rowsHeight - verticalOffset(), viewport()->width(), footerHeight);
    fitToRows();
    m_placing = false;
}

QScrollArea* PagedListView::page() const
{
    for (QWidget* up = parentWidget(); up; up = up->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(up);
            area && area->widget() && area->widget()->isAncestorOf(this))
            return area;
    return nullptr;
}

void PagedListView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!m_fitsRows) {
        QListView::scrollTo(index, hint);
        return;
    }
    // The page scrolls, not the view: the row is brought into the page's view.
    QScrollArea* area = page();
    const QRect row = visualRect(index);
    if (!area || row.isEmpty())
        return;
    const QPoint centre = viewport()->mapTo(area->widget(), row.center());
    area->ensureVisible(centre.x(), centre.y(), 0, row.height() / 2 + 8);
}

QModelIndex PagedListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // A view as tall as its rows would page through all of them: a page is the page's view.
    const QScrollArea* area = m_fitsRows ? page() : nullptr;
    const QModelIndex current = currentIndex();
    if (!area || !current.isValid() || (action != MovePageDown && action != MovePageUp))
        return QListView::moveCursor(action, modifiers);
    const QRect row = visualRect(current);
    const int step = std::max(area->viewport()->height() - row.height(), row.height());
    const int y = std::clamp(row.center().y() + (action == MovePageDown ? step : -step), 0,
                             std::max(viewport()->height() - 1, 0));
    const QModelIndex there = indexAt(QPoint(row.center().x(), y));
    if (there.isValid())
        return there;
    return model()->index(action == MovePageDown ? model()->rowCount() - 1 : 0, 0);
}

void PagedListView::wheelEvent(QWheelEvent* event)
{
    // Nothing to scroll here: the page under it scrolls.
    if (m_fitsRows) {
        event->ignore();
        return;
    }
    QListView::wheelEvent(event);
}

bool PagedListView::viewportEvent(QEvent* event)
{
    // The footer changed its size hint.
    if (event->type() == QEvent::LayoutRequest)
        placeFooter();
    if (event->type() == QEvent::HoverLeave || event->type() == QEvent::Leave)
        setHovered({}, {});
    return QListView::viewportEvent(event);
}

void PagedListView::setSearchField(QLineEdit* field)
{
    if (m_searchField)
        m_searchField->removeEventFilter(this);
    m_searchField = field;
    if (!field)
        return;
    field->installEventFilter(this);
    // After the field's own handlers: a search sent at once may have taken the rows away.
    connect(field, &QLineEdit::returnPressed, this, [this, field] {
        if (field == m_searchField)
            enterRows();
    });
}

bool PagedListView::enterRows()
{
    if (!isVisible() || !isEnabled() || !model() || model()->rowCount() == 0)
        return false;
    setCurrentIndex(model()->index(0, 0));
    setFocus(Qt::TabFocusReason);
    return true;
}

bool PagedListView::eventFilter(QObject* watched, QEvent* event)
{
    // The type first: the field's own destructor still sends events here, when reading the
    // pointer as a line edit would be a cast to what it no longer is.
    if (event->type() == QEvent::KeyPress && watched == m_searchField.data()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier && enterRows())
            return true;
    }
    if (watched == m_footer &&
        (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent ||
         event->type() == QEvent::LayoutRequest))
        QMetaObject::invokeMethod(
            this, [this] { placeFooter(); }, Qt::QueuedConnection);
    return QListView::eventFilter(watched, event);
}

void PagedListView::keyPressEvent(QKeyEvent* event)
{
    m_keyboardFocus = true;
    const QModelIndex current = currentIndex();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (current.isValid() && event->modifiers() == Qt::NoModifier) {
            emit rowChosen(current);
            event->accept();
            return;
        }
        break;
    case Qt::Key_Menu:
        if (PagedRowDelegate* delegate = rowDelegate();
            delegate && current.isValid() && !delegate->menuButton().isEmpty()) {
            const QRect button = buttonRect(current, delegate->menuButton());
            emit buttonPressed(current, delegate->menuButton(),
                               button.isEmpty() ? visualRect(current) : button);
            event->accept();
            return;
        }
        break;
    case Qt::Key_Up:
        // Above the first row is the field that searches the list.
        if (m_searchField && m_searchField->isVisible() && m_searchField->isEnabled() &&
            event->modifiers() == Qt::NoModifier && (!current.isValid() || current.row() == 0)) {
            m_searchField->setFocus(Qt::BacktabFocusReason);
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QListView::keyPressEvent(event);
    viewport()->update();
}

void PagedListView::mousePressEvent(QMouseEvent* event)
{
    m_keyboardFocus = false;
    const QPoint point = event->position().toPoint();
    const QModelIndex index = indexAt(point);
    m_pressedRow = index;
    m_pressedButton.clear();
    if (PagedRowDelegate* delegate = rowDelegate(); delegate && index.isValid())
        if (const auto button = delegate->buttonAt(rowOption(index), index, point))
            m_pressedButton = button->name;
    QListView::mousePressEvent(event);
}

void PagedListView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const QModelIndex index = indexAt(point);
    QString button;
    if (PagedRowDelegate* delegate = rowDelegate(); delegate && index.isValid())
        if (const auto found = delegate->buttonAt(rowOption(index), index, point))
            button = found->name;
    setHovered(index, button);
    QListView::mouseMoveEvent(event);
}

void PagedListView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const QModelIndex index = indexAt(point);
    const QPersistentModelIndex pressed = m_pressedRow;
    const QString pressedButton = m_pressedButton;
    m_pressedRow = QPersistentModelIndex();
    m_pressedButton.clear();
    QListView::mouseReleaseEvent(event);
    // Only a press and release on the same row (and the same button) counts.
    if (event->button() != Qt::LeftButton || !index.isValid() || index != pressed)
        return;
    QString button;
    if (PagedRowDelegate* delegate = rowDelegate())
        if (const auto found = delegate->buttonAt(rowOption(index), index, point))
            button = found->name;
    if (button != pressedButton)
        return;
    if (button.isEmpty()) {
        if (m_choosesOnClick || m_table)
            emit rowChosen(index);
    } else
        emit buttonPressed(index, button, buttonRect(index, button));
}

void PagedListView::contextMenuEvent(QContextMenuEvent* event)
{
    PagedRowDelegate* delegate = rowDelegate();
    // The event comes through the viewport or the view itself: its global place fits both.
    const bool byPointer = event->reason() == QContextMenuEvent::Mouse;
    const QPoint pointer = viewport()->mapFromGlobal(event->globalPos());
    const QModelIndex index = byPointer ? indexAt(pointer) : currentIndex();
    if (!delegate || !index.isValid() || delegate->menuButton().isEmpty()) {
        QListView::contextMenuEvent(event);
        return;
    }
    setCurrentIndex(index);
    QRect anchor =
        byPointer ? QRect(pointer, QSize(0, 0)) : buttonRect(index, delegate->menuButton());
    if (!byPointer && anchor.isEmpty())
        anchor = visualRect(index);
    emit buttonPressed(index, delegate->menuButton(), anchor);
    event->accept();
}

void PagedListView::popupRowMenu(QMenu* menu, const QRect& anchor)
{
    QWidget* window = this->window();
    const QRect bounds(window->mapToGlobal(QPoint(0, 0)), window->size());
    // A rectangle of no size is a point: the menu's start corner goes there.
    const QRect around(viewport()->mapToGlobal(anchor.topLeft()), anchor.size());
    menu->popup(placePopup(around, menu->sizeHint(), bounds, layoutDirection()).topLeft());
}

void PagedListView::focusInEvent(QFocusEvent* event)
{
    const Qt::FocusReason reason = event->reason();
    const bool followsInput = reason == Qt::OtherFocusReason ||
                              reason == Qt::ActiveWindowFocusReason ||
                              reason == Qt::PopupFocusReason;
    // A modal that opens on its rows shows where the keyboard starts, as it does for a button;
    // and Enter opens a current row wherever the focus came from, so unless a click put it there
    // the row shows its ring (a page that opens on its rows, a dialog closed back onto them).
    const bool modalOpening = window()->property(kShowFocusAtOpenProperty).toBool();
    m_keyboardFocus = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                      reason == Qt::ShortcutFocusReason ||
                      (followsInput && (modalOpening || currentIndex().isValid()));
    QListView::focusInEvent(event);
    // The keyboard lands on a row, never on nothing.
    if (m_keyboardFocus && !currentIndex().isValid() && model() && model()->rowCount() > 0)
        setCurrentIndex(model()->index(0, 0));
    viewport()->update();
}

void PagedListView::setHovered(const QModelIndex& index, const QString& button)
{
    if (QModelIndex(m_hoveredRow) == index && m_hoveredButton == button)
        return;
    const QModelIndex before = m_hoveredRow;
    m_hoveredRow = index;
    m_hoveredButton = button;
    if (before.isValid())
        update(before);
    if (index.isValid())
        update(index);
}

void PagedListView::showEvent(QShowEvent* event)
{
    followMoneyScope();
    refreshTable();
    QListView::showEvent(event);
}

void PagedListView::doItemsLayout()
{
    // Rows that wrap at the list's width are measured once a layout has given it one, not at the
    // few letters' width a view is made with (a new style before that would lay out every row);
    // the first resize lays them out.
    const PagedRowDelegate* delegate = rowDelegate();
    if (delegate && delegate->measuresByWidth() && !testAttribute(Qt::WA_Resized))
        return;
    QListView::doItemsLayout();
}

void PagedListView::resizeEvent(QResizeEvent* event)
{
    refreshTable();
    // The list lays its rows out again only for a new height (and one that fits its rows never
    // changes it); rows that wrap need it for a new width too.
    const PagedRowDelegate* delegate = rowDelegate();
    if ((m_fitsRows || (delegate && delegate->measuresByWidth())) &&
        viewport()->width() != m_laidOutWidth) {
        m_laidOutWidth = viewport()->width();
        // Rows that wrap at the view's width, whatever width the layout hands them.
        if (delegate && delegate->measuresByWidth())
            delegate->forgetRowSizes();
        scheduleDelayedItemsLayout();
    }
    QListView::resizeEvent(event);
    placeHeader();
}

void PagedListView::refreshTable()
{
    PagedRowDelegate* delegate = rowDelegate();
    std::vector<RowColumn> columns = delegate ? delegate->columns() : std::vector<RowColumn>();
    // A list narrower than its window (beside a panel, in a card) may not hold the columns.
    const bool table =
        !columns.empty() && showsTableRows(this) && rowColumnsFit(columns, contentsRect().width());
    if (table && !m_header) {
        m_header = new RowColumnsHeader(std::move(columns), this);
        m_header->setObjectName(objectName() + QStringLiteral("-header"));
        m_header->raise();
    }
    if (table == m_table)
        return;
    m_table = table;
    if (delegate)
        delegate->setTableRows(table);
    setViewportMargins(0, table ? kRowHeaderHeight : 0, 0, 0);
    if (m_header)
        m_header->setVisible(table);
    // Table rows are lower than cards: every row is measured again.
    scheduleDelayedItemsLayout();
    viewport()->update();
}

void PagedListView::placeHeader()
{
    if (!m_header || !m_table)
        return;
    const QRect port = viewport()->geometry();
    const QRect place(port.x(), port.y() - kRowHeaderHeight, port.width(), kRowHeaderHeight);
    if (m_header->geometry() != place)
        m_header->setGeometry(place);
}

void PagedListView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ParentChange)
        followMoneyScope();
    // Rows measured in the old font are measured again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        if (PagedRowDelegate* delegate = rowDelegate()) {
            delegate->forgetRowSizes();
            scheduleDelayedItemsLayout();
        }
    QListView::changeEvent(event);
}

void PagedListView::followMoneyScope()
{
    // Rows that show money repaint in the unit the business chose.
    MoneyFormatterScope* scope = MoneyFormatterScope::nearest(this);
    if (scope == m_moneyScope)
        return;
    disconnect(m_moneyFollow);
    m_moneyScope = scope;
    // An amount in another unit may take another width, and a row that wraps beside it another
    // height: the rows are measured again.
    if (scope)
        m_moneyFollow = connect(scope, &MoneyFormatterScope::unitChanged, this, [this] {
            if (PagedRowDelegate* delegate = rowDelegate()) {
                delegate->forgetRowSizes();
                scheduleDelayedItemsLayout();
            }
            viewport()->update();
        });
}

QRect PagedRowDelegate::boxFromStart(const QRect& area, Qt::LayoutDirection direction, int offset,
                                     int width, int top, int height)
{
    const int x =
        direction == Qt::RightToLeft ? area.right() + 1 - offset - width : area.left() + offset;
    return QRect(x, top, width, height);
}

QRect PagedRowDelegate::boxFromEnd(const QRect& area, Qt::LayoutDirection direction, int offset,
                                   int width, int top, int height)
{
    return boxFromStart(area, direction, area.width() - offset - width, width, top, height);
}

QColor PagedRowDelegate::faded(QColor color, qreal alpha)
{
    return orvane::faded(std::move(color), alpha);
}

} // namespace orvane
