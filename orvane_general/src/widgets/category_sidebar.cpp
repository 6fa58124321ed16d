/*
 * Builds the vertical category list with its search field and optional manage button, and paints
 * the entries. The search field, scroll area and manage button are made once; the list inside the
 * scroll area is replaced on every rebuild. What the user opened and typed is kept in the sidebar,
 * outside the entries, and goes with the tree and selection into categorySidebarView(), whose rows
 * become the new entries. Opening a category or typing rebuilds directly, while choosing an entry
 * just tells the host, which answers through setContent(). Entries restyle themselves when the
 * palette or layout direction changes.
 */
#include "widgets/category_sidebar.h"

#include "theme/orvane_colors.h"
#include "widgets/material_icons.h"
#include "widgets/theme_application.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvane {
namespace {

constexpr int kSidebarAccentWidth = 3;
constexpr int kSidebarIconSize = 20;

// Decides the heavier font weight: top-level entries have it whatever their state, deeper ones
// when they are selected or on the path.
bool isStrongEntry(const CategorySidebarItem::Look& look)
{
    return look.depth == 0 || look.selected || look.onPath;
}

} // namespace

// Lays out one entry from a look that stays fixed for its lifetime; a changed state means a new
// item. The child widgets get their colours and fonts from refreshStyle(), so that a theme change
// can run the same code again.
CategorySidebarItem::CategorySidebarItem(Look look, std::function<void()> onTap,
                                         std::function<void()> onToggle, QWidget* parent)
    : QAbstractButton(parent), m_look(std::move(look))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(m_look.label);
    setProperty("orvaneFocusRadius", 10);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (onTap)
        connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] { onTap(); });

    auto* row = new QHBoxLayout(this);
    // The indent clears the accent bar and grows by one step per level: depth 0 starts at 3 + 4 =
    // 7, depth 2 at 7 + 2 * 16 = 39. paintEvent() repeats this sum for the guide lines, so change
    // both together.
    row->setContentsMargins(kSidebarAccentWidth + 4 + m_look.depth * kIndentStep, 4, 8, 4);
    row->setSpacing(4);

    // An icon, an open/close button or an empty gap fills the same leading width, so labels of one
    // depth line up. The icon wins: an entry with an icon gets no button even if `open` is set.
    if (!m_look.iconName.isEmpty()) {
        m_icon = new QLabel(this);
        m_icon->setFixedSize(kLeadingSlot, kLeadingSlot);
        m_icon->setAlignment(Qt::AlignCenter);
        row->addWidget(m_icon);
    } else if (m_look.open) {
        m_toggle = new QToolButton(this);
        m_toggle->setFixedSize(kLeadingSlot, kLeadingSlot);
        m_toggle->setIconSize(QSize(kSidebarIconSize, kSidebarIconSize));
        m_toggle->setToolTip(*m_look.open ? QStringLiteral("بستن زیردسته‌ها")
                                          : QStringLiteral("نمایش زیردسته‌ها"));
        // The button shows just an icon, so the tooltip text doubles as its name for screen
        // readers.
        m_toggle->setAccessibleName(m_toggle->toolTip());
        m_toggle->setEnabled(bool(onToggle));
        if (onToggle)
            connect(m_toggle, &QToolButton::clicked, this,
                    [onToggle = std::move(onToggle)] { onToggle(); });
        row->addWidget(m_toggle);
    } else {
        row->addSpacing(kLeadingSlot);
    }

    m_label = new QLabel(m_look.label, this);
    m_label->setWordWrap(true);
    // Lets presses on the text fall through to the item, which is the button.
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_label, 1);

    // Tests whether there is a count, not its value: a count of 0 is shown as "0".
    if (m_look.count) {
        m_count = new QLabel(QString::number(*m_look.count), this);
        m_count->setAlignment(Qt::AlignCenter);
        m_count->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(m_count, 0, Qt::AlignVCenter);
    }
    // Comes last because it styles the child widgets made above and uses m_label without a null
    // check.
    refreshStyle();
}

int CategorySidebarItem::minimumRowHeight() const
{
    return m_look.depth == 0 ? 46 : 40;
}

// Raises the layout's height to the row minimum. A 32-pixel icon or button with margins of 4 and 4
// needs 40, which becomes 46 at depth 0; a taller two-line label keeps its own height. The empty
// gap adds no height, so rows without a button depend on this minimum.
QSize CategorySidebarItem::sizeHint() const
{
    QSize hint = QAbstractButton::sizeHint();
    if (layout())
        hint = layout()->sizeHint();
    hint.setHeight(std::max(hint.height(), minimumRowHeight()));
    return hint;
}

// Reads the current theme afresh on each call and keeps no colours, so it can be run any number of
// times.
void CategorySidebarItem::refreshStyle()
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    const OrvaneColorScheme& s = theme.scheme;
    QFont font = theme.font(m_look.depth == 0 ? TextRole::bodyLarge : TextRole::bodyMedium);
    font.setWeight(isStrongEntry(m_look) ? QFont::DemiBold : QFont::Normal);
    m_label->setFont(font);
    // Two lines at most; the rest is cut.
    m_label->setMaximumHeight(QFontMetrics(font).lineSpacing() * 2 + 2);
    // The first match wins: a selected top-level entry takes the selection's ink, not the
    // top-level one. The icon shares this ink; the open/close button does not.
    const QColor ink = m_look.selected     ? s.onSecondaryContainer
                       : m_look.onPath     ? s.primary
                       : m_look.depth == 0 ? s.onSurface
                                           : s.onSurfaceVariant;
    m_label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(ink.name()));
    if (m_icon)
        m_icon->setPixmap(
            materialIcon(m_look.iconName, ink, kSidebarIconSize).pixmap(kSidebarIconSize));
    // A closed entry's chevron depends on the layout direction, which is why changeEvent()
    // restyles on a direction change too.
    if (m_toggle)
        m_toggle->setIcon(materialIcon(*m_look.open ? QStringLiteral("expand_more")
                                                    : readingChevronName(layoutDirection()),
                                       s.onSurfaceVariant, kSidebarIconSize));
    if (m_count) {
        QFont small = theme.font(TextRole::labelSmall);
        m_count->setFont(small);
        // Top-level counts sit in a filled pill, deeper ones in an outlined one.
        const bool filled = m_look.depth == 0;
        m_count->setStyleSheet(
            QStringLiteral("color: %1; background: %2; border: 1px solid %3; "
                           "border-radius: 9px; padding: 0 6px; min-width: 10px; min-height: 16px;")
                .arg(s.onSurfaceVariant.name(),
                     filled ? s.surfaceContainerHighest.name() : QStringLiteral("transparent"),
                     filled ? s.surfaceContainerHighest.name() : s.outlineVariant.name()));
    }
    setMinimumHeight(minimumRowHeight());
    update();
}

// Paints what lies behind the child widgets, from back to front: state fill, hover or press tint,
// accent bar, guide lines.
void CategorySidebarItem::paintEvent(QPaintEvent*)
{
    const OrvaneColorScheme& s = currentOrvaneTheme().scheme;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF box = QRectF(rect()).adjusted(2, 1, -2, -1);
    QPainterPath shape;
    shape.addRoundedRect(box, 10, 10);
    if (m_look.selected)
        painter.fillPath(shape, s.secondaryContainer);
    else if (m_look.onPath)
        painter.fillPath(shape, faded(s.primary, 0.06));
    // Translucent and laid over the state fill, so a selected entry still shows its selection
    // while hovered.
    if (m_hovered || isDown())
        painter.fillPath(shape, faded(s.onSurface, 0.06));
    if (m_look.selected) {
        // The short accent bar at the start edge.
        const qreal barHeight = box.height() * 0.5;
        // Layouts mirror themselves for right-to-left text but painter coordinates do not, so the
        // start edge is worked out by hand here and for the guide lines.
        const qreal x = rtl ? box.right() - kSidebarAccentWidth : box.left();
        painter.fillRect(
            QRectF(x, box.center().y() - barHeight / 2, kSidebarAccentWidth, barHeight), s.primary);
    }
    // One thin guide line per level of depth.
    painter.setPen(QPen(s.outlineVariant, 1));
    for (int level = 0; level < m_look.depth; ++level) {
        // Each line runs down the middle of its indent step. At depth 2 the offsets are 7 + 0 + 8
        // = 15 and 7 + 16 + 8 = 31, both before the content at 39; in a right-to-left row 200 wide
        // they land at 185 and 169.
        const qreal offset = kSidebarAccentWidth + 4 + level * kIndentStep + kIndentStep / 2.0;
        const qreal x = rtl ? width() - offset : offset;
        painter.drawLine(QPointF(x, 2), QPointF(x, height() - 2));
    }
}

void CategorySidebarItem::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LayoutDirectionChange)
        refreshStyle();
}

void CategorySidebarItem::enterEvent(QEnterEvent* event)
{
    // paintEvent() reads this flag, so each change of it needs an update().
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CategorySidebarItem::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

SidebarSectionLabel::SidebarSectionLabel(const QString& text, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 4);
    row->setSpacing(8);
    auto* label = new QLabel(text, this);
    label->setProperty("orvaneTone", QStringLiteral("variant"));
    label->setFont(currentOrvaneTheme().font(TextRole::labelMedium));
    row->addWidget(label);
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    // The stretch gives the rule all the width the text leaves.
    row->addWidget(rule, 1, Qt::AlignVCenter);
}

CategorySidebar::CategorySidebar(ProductCategoryTree tree, bool frequentOffered,
                                 bool frequentSelected, std::optional<qint64> selectedId,
                                 Callbacks callbacks, QString keyPrefix, QWidget* parent)
    : CategoryBrowserWidget(std::move(tree), frequentOffered, frequentSelected, selectedId,
                            std::move(callbacks), std::move(keyPrefix), parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(8);

    m_searchField = new QLineEdit(this);
    // Reads m_prefix, and m_callbacks further down, because the constructor's own parameters have
    // already been moved into the base class.
    m_searchField->setObjectName(m_prefix + QStringLiteral("-category-search"));
    m_searchField->setPlaceholderText(QStringLiteral("جستجوی دسته‌بندی"));
    m_searchField->setAccessibleName(m_searchField->placeholderText());
    m_searchField->setClearButtonEnabled(true);
    m_searchIcon = m_searchField->addAction(
        materialIcon(QStringLiteral("search"), currentOrvaneTheme().scheme.onSurfaceVariant, 20),
        QLineEdit::LeadingPosition);
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(8, 0, 8, 0);
    searchRow->addWidget(m_searchField);
    column->addLayout(searchRow);
    // Every change of the text rebuilds the list. The field sits outside that list, so it keeps
    // its focus, cursor and text while the user types.
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_search = text;
        rebuild();
    });

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(m_prefix + QStringLiteral("-sidebar"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(m_scroll, 1);

    // Decided once, at construction: without onManage there is neither a divider nor a button.
    if (m_callbacks.onManage) {
        auto* divider = new QFrame(this);
        divider->setFrameShape(QFrame::HLine);
        column->addWidget(divider);
        auto* manage =
            new QPushButton(QStringLiteral("مدیریت دسته‌بندی‌ها"), this);
        manage->setObjectName(m_prefix + QStringLiteral("-categories-manage"));
        manage->setProperty("orvaneVariant", QStringLiteral("text"));
        manage->setIcon(
            materialIcon(QStringLiteral("settings"), currentOrvaneTheme().scheme.primary, 18));
        connect(manage, &QPushButton::clicked, this, [this] {
            if (m_callbacks.onManage)
                m_callbacks.onManage();
        });
        auto* manageRow = new QHBoxLayout;
        manageRow->setContentsMargins(8, 0, 8, 0);
        manageRow->addWidget(manage);
        column->addLayout(manageRow);
    }
    // Must follow the creation of the search field and the scroll area, since rebuild() uses both
    // unchecked.
    rebuild();
}

// Flips the id in the set of opened categories. The set holds ids, not widgets, so it outlasts the
// entries and also a new tree from the host.
void CategorySidebar::toggleOpen(qint64 id)
{
    if (m_opened.contains(id))
        m_opened.remove(id);
    else
        m_opened.insert(id);
    rebuild();
}

// Computes the view from the current state, retires the old list and fills a new one in the order
// frequent, all, heading, categories, no-match text.
void CategorySidebar::rebuild()
{
    const CategorySidebarView view =
        categorySidebarView(m_tree, m_frequentSelected, m_selectedId, m_opened, m_search);
    m_searchField->setVisible(view.searchField);

    // The old list goes later: the rebuild may run inside one of its entries' clicks.
    if (m_list) {
        // Taking the widget out first matters: setWidget() deletes the widget it replaces at once,
        // which would destroy an entry still handling its click.
        QWidget* old = m_scroll->takeWidget();
        old->hide();
        old->deleteLater();
    }
    auto* list = new QWidget;
    m_list = list;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(8, 0, 8, 0);
    rows->setSpacing(2);

    if (m_frequentOffered) {
        CategorySidebarItem::Look look;
        look.label = QStringLiteral("پرکاربرد");
        look.iconName = QStringLiteral("star");
        look.selected = view.frequentSelected;
        // No toggle callback is needed: an entry with an icon has no open/close button.
        auto* item = new CategorySidebarItem(
            look, [this] { chooseFrequent(); }, {}, list);
        item->setObjectName(frequentKey());
        rows->addWidget(item);
    }
    {
        CategorySidebarItem::Look look;
        look.label = QStringLiteral("همه");
        look.iconName = QStringLiteral("grid_view");
        look.selected = view.allSelected;
        auto* item = new CategorySidebarItem(
            look, [this] { chooseAll(); }, {}, list);
        item->setObjectName(allKey());
        rows->addWidget(item);
    }
    if (view.sectionLabel)
        rows->addWidget(new SidebarSectionLabel(kSectionTitle, list));

    for (const CategorySidebarRow& row : view.rows) {
        CategorySidebarItem::Look look;
        look.label = row.category.name;
        look.selected = row.selected;
        look.count = row.count;
        look.depth = row.depth;
        look.onPath = row.onPath;
        look.open = row.open;
        // Copied because the row belongs to a view that ends with this method, while the tap comes
        // later.
        const ProductCategory category = row.category;
        // Stays empty for a row that cannot toggle; if such a row still has an `open` state, its
        // button is shown but disabled.
        std::function<void()> onToggle;
        if (row.canToggle)
            onToggle = [this, id = category.id] { toggleOpen(id); };
        auto* item = new CategorySidebarItem(
            look, [this, category] { chooseCategory(category); }, std::move(onToggle), list);
        item->setObjectName(entryKey(category.id));
        // Null for a category with nothing to open. Otherwise the button's name extends the
        // entry's, as in "shop-category-12-toggle".
        if (QToolButton* toggle = item->toggle())
            toggle->setObjectName(item->objectName() + QStringLiteral("-toggle"));
        rows->addWidget(item);
    }
    if (view.noMatch) {
        auto* none = new QLabel(kNoMatchText, list);
        none->setObjectName(kNoMatchObjectName);
        none->setProperty("orvaneTone", QStringLiteral("variant"));
        none->setWordWrap(true);
        none->setContentsMargins(12, 12, 12, 12);
        rows->addWidget(none);
    }
    // Keeps a short list at the top of the scroll area instead of spreading its rows over the
    // height.
    rows->addStretch(1);
    m_scroll->setWidget(list);
    // A widget given to a scroll area that is already visible stays hidden until it is shown
    // explicitly.
    list->show();
}

void CategorySidebar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The icon is made in a fixed colour, so it has to be made again for a new palette. List
    // entries see to their own icons.
    if (event->type() == QEvent::PaletteChange && m_searchIcon)
        m_searchIcon->setIcon(materialIcon(QStringLiteral("search"),
                                           currentOrvaneTheme().scheme.onSurfaceVariant, 20));
}

} // namespace orvane
