/*
 * Runs a search dialog from typing to navigation: the text refills the result rows, the arrow keys
 * move a highlight, and Enter or a click hands the chosen result to a callback. One render step
 * searches, rebuilds the rows and places the panel again; it runs when the query or the user
 * preferences change. The stored selection may point past a list that has shrunk and is clamped
 * where it is read. On first show the dialog takes hold of the panel and window around it. The
 * coroutine at the end opens the dialog and navigates once it has closed.
 */
#include "widgets/command_palette.h"

#include "platform/router/router.h"
#include "platform/ui/modal.h"
#include "preferences/preferences_providers.h"
#include "preferences/prefs_access.h"
#include "preferences/user_preferences_controller.h"
#include "theme/orvane_colors.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/kit/event_hook.h"
#include "widgets/material_icons.h"
#include "widgets/router_entry.h"
#include "widgets/theme_application.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace orvane {

namespace {

constexpr int kHeaderHeight = 56;
constexpr int kListPadding = 8;
constexpr int kRowPadding = 16;
constexpr int kIconSize = 24;
constexpr int kHighlightRadius = 12;
constexpr qreal kHighlightOpacity = 0.12;
constexpr qreal kHoverOpacity = 0.08;

PaletteContext contextFrom(const UserPreferencesState& state)
{
    // The lambda captures the state by value, so the context stays usable after the caller's
    // reference has ended.
    return PaletteContext{[state](const QString& permission) { return canIn(state, permission); },
                          accountingViewIn(state)};
}

} // namespace

// One result: the entry's icon, its title and, at the far end, whether it is a page or a task.
// Painted by hand so the highlight tint and the two texts follow the theme at every repaint.
class CommandPaletteRow : public QAbstractButton
{
    Q_OBJECT

public:
    CommandPaletteRow(const PaletteResult& result, QWidget* parent)
        : QAbstractButton(parent), m_icon(result.entry.icon), m_label(result.label),
          m_kind(result.entry.kind == PaletteKind::action ? CommandPaletteDialog::kActionText
                                                          : CommandPaletteDialog::kPageText)
    {
        setObjectName(CommandPaletteDialog::itemKey(result.entry.id));
        setFixedHeight(kPaletteRowHeight);
        // A click on a row leaves the focus in the search field, so typing and the arrow keys go
        // on working.
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        // The button's own text is not set, since the row paints its label itself; assistive
        // technology needs the name given here.
        setAccessibleName(m_label);
        setAccessibleDescription(m_kind);
    }

    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted)
    {
        // showHighlight calls this on every row, so only the rows whose state flips repaint and
        // announce it.
        if (m_highlighted == highlighted)
            return;
        m_highlighted = highlighted;
        update();
        if (QAccessible::isActive()) {
            QAccessible::State changed;
            // A set bit says that the selected state changed, not that it is now on; the new value
            // is read from the row's accessible state, so m_highlighted has to be updated before
            // this.
            changed.selected = true;
            QAccessibleStateChangeEvent event(this, changed);
            QAccessible::updateAccessibility(&event);
        }
    }

    // The texts are left out: 16 * 4 + 24 = 88 wide is enough, because the label is cut to
    // whatever room the row gets.
    QSize sizeHint() const override { return {kRowPadding * 4 + kIconSize, kPaletteRowHeight}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const OrvaneTheme& theme = currentOrvaneTheme();
        const OrvaneColorScheme& scheme = theme.scheme;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The highlight wins over hovering when both apply.
        if (m_highlighted || underMouse()) {
            QPainterPath shape;
            shape.addRoundedRect(QRectF(rect()), kHighlightRadius, kHighlightRadius);
            painter.fillPath(shape, m_highlighted ? faded(scheme.primary, kHighlightOpacity)
                                                  : faded(scheme.onSurface, kHoverOpacity));
        }
        const Qt::LayoutDirection direction = layoutDirection();
        // The rectangles below are reckoned from the left and mirrored here under right to left:
        // in a row 560 wide the icon at 16 lands at 560 - 16 - 24 = 520.
        const auto visual = [this, direction](const QRect& logical) {
            return QStyle::visualRect(direction, rect(), logical);
        };
        const int h = height();

        const QRect iconRect =
            visual(QRect(kRowPadding, (h - kIconSize) / 2, kIconSize, kIconSize));
        materialIcon(m_icon, m_highlighted ? scheme.primary : scheme.onSurfaceVariant, kIconSize)
            .paint(&painter, iconRect);

        const QFont kindFont = theme.font(TextRole::bodySmall);
        // Measured before the label is placed, because the label gets only the room this text
        // leaves.
        const int kindWidth = QFontMetrics(kindFont).horizontalAdvance(m_kind);
        const QRect kindRect = visual(QRect(width() - kRowPadding - kindWidth, 0, kindWidth, h));
        painter.setFont(kindFont);
        painter.setPen(scheme.onSurfaceVariant);
        painter.drawText(kindRect, Qt::AlignCenter, m_kind);

        const int labelStart = kRowPadding + kIconSize + kRowPadding;
        // In a row 544 wide with a kind text of 40, the label runs from 16 + 24 + 16 = 56 to 544 -
        // 16 - 40 - 16 = 472, so it is 416 wide. A row too narrow for both gives the label width
        // 0.
        const int labelEnd = width() - kRowPadding - kindWidth - kRowPadding;
        const QRect labelRect = visual(QRect(labelStart, 0, std::max(0, labelEnd - labelStart), h));
        const QFont labelFont = theme.font(TextRole::bodyLarge);
        painter.setFont(labelFont);
        painter.setPen(scheme.onSurface);
        painter.drawText(
            labelRect, int(QStyle::visualAlignment(direction, Qt::AlignLeft | Qt::AlignVCenter)),
            QFontMetrics(labelFont).elidedText(m_label, Qt::ElideRight, labelRect.width()));
    }

    void changeEvent(QEvent* event) override
    {
        // Colours are read from the theme while painting, so a repaint is enough to follow a
        // change.
        if (event->type() == QEvent::PaletteChange)
            update();
        QAbstractButton::changeEvent(event);
    }

private:
    QString m_icon;
    QString m_label;
    QString m_kind;
    bool m_highlighted = false;
};

namespace {

// Assistive technology reads a row as a button that is selected while highlighted.
class CommandPaletteRowAccessible : public QAccessibleWidget
{
public:
    explicit CommandPaletteRowAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Button)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        // Read from the row at each query, so it cannot drift from what is painted.
        state.selected = row()->isHighlighted();
        return state;
    }
    QStringList actionNames() const override
    {
        return QAccessibleWidget::actionNames() << pressAction();
    }
    void doAction(const QString& name) override
    {
        // click() emits the same clicked signal as the mouse, so both ways open the result through
        // one handler.
        if (name == pressAction())
            row()->click();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    CommandPaletteRow* row() const { return static_cast<CommandPaletteRow*>(widget()); }
};

QAccessibleInterface* rowAccessibleFactory(const QString& className, QObject* object)
{
    // Qt offers the factory other classes too; returning null for them lets it look further for an
    // interface.
    if (className == QLatin1String(CommandPaletteRow::staticMetaObject.className()) && object &&
        object->isWidgetType())
        return new CommandPaletteRowAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

void installRowAccessibility()
{
    // A static local is initialised once, so the factory is installed a single time however many
    // dialogs are created.
    static const bool installed = [] {
        QAccessible::installFactory(rowAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

QString CommandPaletteDialog::itemKey(const QString& id)
{
    return QStringLiteral("command-palette-item-") + id;
}

CommandPaletteDialog::CommandPaletteDialog(ProviderContainer& container,
                                           std::function<void(const PaletteResult&)> onOpen,
                                           QWidget* parent)
    : QWidget(parent), m_container(container), m_onOpen(std::move(onOpen))
{
    installRowAccessibility();
    setObjectName(QStringLiteral("command-palette"));
    setLayoutDirection(Qt::RightToLeft);

    QVBoxLayout* column = bareColumn(this, 0);

    // The header: a search icon at full size beside a field with no box of its own.
    auto* header = new QWidget(this);
    header->setFixedHeight(kHeaderHeight);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(kRowPadding + kListPadding, 0, kRowPadding, 0);
    headerRow->setSpacing(kRowPadding / 2);
    m_searchIcon = new QLabel(header);
    m_searchIcon->setFixedSize(kIconSize, kIconSize);
    headerRow->addWidget(m_searchIcon);
    m_field = new QLineEdit(header);
    m_field->setObjectName(kFieldKey);
    m_field->setPlaceholderText(kHint);
    m_field->setAccessibleName(kHint);
    m_field->setFont(currentOrvaneTheme().font(TextRole::bodyLarge));
    m_field->setStyleSheet(QStringLiteral(
        "QLineEdit, QLineEdit:focus { border: none; background: transparent; padding: 0; }"));
    // The filter sees Up and Down before the field does; eventFilter turns them into highlight
    // moves.
    m_field->installEventFilter(this);
    connect(m_field, &QLineEdit::textChanged, this, &CommandPaletteDialog::setQuery);
    connect(m_field, &QLineEdit::returnPressed, this, &CommandPaletteDialog::openHighlighted);
    headerRow->addWidget(m_field, 1);
    updateFieldIcon();
    column->addWidget(header);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);

    m_body = new QStackedWidget(this);
    m_scroll = new QScrollArea(m_body);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_rows = new QWidget;
    m_rows->setAutoFillBackground(false);
    m_rowsLayout = bareColumn(m_rows, 0);
    m_rowsLayout->setAlignment(Qt::AlignTop);
    m_scroll->setWidget(m_rows);
    // Rows keep off the panel's rounded corners.
    auto* listPage = new QWidget(m_body);
    auto* listLayout = new QVBoxLayout(listPage);
    listLayout->setContentsMargins(kListPadding, kListPadding, kListPadding, kListPadding);
    listLayout->addWidget(m_scroll);
    m_body->addWidget(listPage);

    m_emptyPage = new QWidget(m_body);
    auto* emptyLayout = new QVBoxLayout(m_emptyPage);
    emptyLayout->setContentsMargins(24, 24, 24, 24);
    auto* empty = new QLabel(kEmptyText, m_emptyPage);
    empty->setObjectName(kEmptyKey);
    empty->setAlignment(Qt::AlignCenter);
    empty->setProperty("orvaneTone", QStringLiteral("variant"));
    emptyLayout->addWidget(empty);
    m_body->addWidget(m_emptyPage);
    column->addWidget(m_body, 1);

    // Subscribed only after the widgets above exist, because render works on the rows, the stack
    // and the scroll area.
    m_preferences = m_container.listen(userPreferencesControllerProvider,
                                       [this](const auto&, const auto&) { render(); });
    // The first fill, with the query still empty.
    render();
    // The search icon is a pixmap tinted when it is made, so unlike the rows it has to be made
    // again for new colours.
    onPaletteChange(this, [this] { updateFieldIcon(); });
}

CommandPaletteDialog::~CommandPaletteDialog() = default;

std::optional<int> CommandPaletteDialog::highlightedIndex() const
{
    if (m_results.empty())
        return std::nullopt;
    // The stored index is corrected on reading only: index 5 with three results left gives 2.
    return std::clamp(m_selectedIndex, 0, int(m_results.size()) - 1);
}

void CommandPaletteDialog::moveHighlight(int step)
{
    if (m_results.empty())
        return;
    m_selectedIndex = movedPaletteSelection(m_selectedIndex, step, int(m_results.size()));
    showHighlight();
    scrollToHighlight();
}

void CommandPaletteDialog::open(const PaletteResult& result)
{
    if (m_onOpen)
        m_onOpen(result);
}

QSize CommandPaletteDialog::sizeHint() const
{
    const int body = m_results.empty()
                         ? m_emptyPage->sizeHint().height()
                         : 2 * kListPadding + int(m_results.size()) * kPaletteRowHeight;
    // Header, one pixel for the divider, then the body: three results ask for 56 + 1 + 16 plus
    // three row heights. placePanel takes its height from here, so a change to the layout has to
    // be matched in this sum.
    return {560, kHeaderHeight + 1 + body};
}

void CommandPaletteDialog::setQuery(const QString& text)
{
    m_query = text;
    // A new query starts at the first result; a change of preferences calls render directly and so
    // keeps the selection.
    m_selectedIndex = 0;
    render();
    m_scroll->verticalScrollBar()->setValue(0);
}

void CommandPaletteDialog::render()
{
    // The preferences are read afresh at each run, so a changed permission or accounting view
    // reaches the search.
    m_results =
        searchPalette(m_query, contextFrom(m_container.read(userPreferencesControllerProvider)));
    // Deleting a row also removes it from the layout. The list of pointers is cleared right after,
    // so showHighlight does not reach a deleted row.
    for (CommandPaletteRow* row : m_rowWidgets)
        delete row;
    m_rowWidgets.clear();
    for (const PaletteResult& result : m_results) {
        auto* row = new CommandPaletteRow(result, m_rows);
        const QString id = result.entry.id;
        // The id is captured, not the result or its position, because m_results is replaced at
        // every render. The click looks the entry up in the current list and does nothing if it is
        // no longer there.
        connect(row, &QAbstractButton::clicked, this, [this, id] {
            for (const PaletteResult& shown : m_results) {
                if (shown.entry.id == id) {
                    open(shown);
                    return;
                }
            }
        });
        m_rowsLayout->addWidget(row);
        m_rowWidgets.push_back(row);
    }
    // A fixed height makes the scroll range follow the rows at once.
    m_rows->setFixedHeight(int(m_results.size()) * kPaletteRowHeight);
    // Page 0 is the list page, which the constructor adds to the stack first.
    m_body->setCurrentWidget(m_results.empty() ? m_emptyPage : m_body->widget(0));
    showHighlight();
    // The number of rows has changed the size hint, so both the layout and the panel's geometry
    // have to follow.
    updateGeometry();
    placePanel();
}

void CommandPaletteDialog::showHighlight()
{
    const std::optional<int> highlighted = highlightedIndex();
    // An empty optional equals no index, so without a highlight every row is switched off.
    for (int i = 0; i < int(m_rowWidgets.size()); ++i)
        m_rowWidgets[size_t(i)]->setHighlighted(highlighted == i);
}

void CommandPaletteDialog::scrollToHighlight()
{
    const std::optional<int> highlighted = highlightedIndex();
    const int visible = m_scroll->viewport()->height();
    if (!highlighted || !m_scroll->isVisible() || visible <= 0)
        return; // not laid out yet
    QScrollBar* bar = m_scroll->verticalScrollBar();
    // No target means the bar stays where it is.
    if (const auto target = paletteScrollToShow(*highlighted, bar->value(), visible))
        bar->setValue(*target);
}

void CommandPaletteDialog::openHighlighted()
{
    if (const std::optional<int> highlighted = highlightedIndex())
        open(m_results[size_t(*highlighted)]);
}

bool CommandPaletteDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            moveHighlight(key == Qt::Key_Down ? 1 : -1);
            // Consumed, so the field does not act on the arrow as well.
            return true;
        }
    } else if ((watched == m_panel.data() &&
                (event->type() == QEvent::Move || event->type() == QEvent::Resize)) ||
               (watched == m_overlay.data() && event->type() == QEvent::Resize)) {
        placePanel();
    }
    return QWidget::eventFilter(watched, event);
}

void CommandPaletteDialog::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The panel and the window are looked up here because the dialog can be constructed without a
    // parent, and is by showCommandPalette.
    adoptPanel();
    m_field->setFocus(Qt::OtherFocusReason);
}

void CommandPaletteDialog::keyPressEvent(QKeyEvent* event)
{
    // Covers arrow keys that reach the dialog itself rather than the field.
    if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) {
        moveHighlight(event->key() == Qt::Key_Down ? 1 : -1);
        return;
    }
    QWidget::keyPressEvent(event);
}

void CommandPaletteDialog::adoptPanel()
{
    QWidget* panel = parentWidget();
    QWidget* overlay = window();
    // Runs to the end only once per panel. A dialog without a parent, or one that is its own
    // window, has nothing to adopt and is left unplaced.
    if (m_panel || !panel || overlay == this)
        return;
    m_panel = panel;
    m_overlay = overlay;
    // The dialog places itself in the upper part of the window, edge to edge in its panel.
    overlay->setAccessibleName(kBarrierLabel);
    if (QLayout* layout = panel->layout())
        layout->setContentsMargins(0, 0, 0, 0);
    panel->installEventFilter(this);
    overlay->installEventFilter(this);
    placePanel();
}

void CommandPaletteDialog::placePanel()
{
    // render already calls this from the constructor, before a panel has been adopted.
    if (!m_panel || !m_overlay)
        return;
    const QRect target = paletteDialogGeometry(m_overlay->size(), sizeHint().height());
    // Setting the geometry sends the panel Move and Resize events, which lead back here through
    // the event filter; the comparison ends that loop once the panel is in place.
    if (m_panel->geometry() != target)
        m_panel->setGeometry(target);
}

void CommandPaletteDialog::updateFieldIcon()
{
    m_searchIcon->setPixmap(materialIcon(QStringLiteral("search"),
                                         currentOrvaneTheme().scheme.onSurfaceVariant, kIconSize)
                                .pixmap(kIconSize));
}

QCoro::Task<> showCommandPalette(QWidget* anchor, ProviderContainer& container)
{
    // The container is used by reference both in the dialog and after the wait below, so it has to
    // outlive the whole coroutine. The closer is copied into the callback, and choosing a result
    // closes the dialog with that entry's route.
    auto task = showDialog<QString>(
        anchor,
        [&container](ModalCloser<QString> closer) -> QWidget* {
            return new CommandPaletteDialog(container, [closer](const PaletteResult& result) {
                closer.close(result.entry.route);
            });
        },
        DialogOptions{.barrierDismissible = true, .maxWidth = 560});
    // The route is empty when the dialog closes without a choice, and then no navigation happens.
    const std::optional<QString> route = co_await std::move(task);
    // The dialog is gone by now; the new location replaces the current one.
    if (route)
        container.read(routerProvider)->go(*route);
}

} // namespace orvane

#include "command_palette.moc"
