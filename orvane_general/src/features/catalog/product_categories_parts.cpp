#include "features/catalog/product_categories_parts.h"

#include "widgets/catalog_chip.h"
#include "widgets/flow_layout.h"
#include "widgets/kit/hover_button.h"
#include "widgets/material_icons.h"
#include "widgets/search_field.h"
#include "widgets/theme_application.h"

#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QTextOption>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

// Rows come and go as the list scrolls and filters: each icon is drawn once.
QIcon cachedIcon(const QString& name, const QColor& color, int size)
{
    static QHash<QString, QIcon> icons;
    const QString key = name + u'|' + color.name(QColor::HexArgb) + u'|' + QString::number(size);
    auto it = icons.find(key);
    if (it == icons.end())
        it = icons.insert(key, materialIcon(name, color, size));
    return *it;
}

QLabel* categoryMutedLabel(const QString& text, TextRole role, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setProperty("orvaneTone", QStringLiteral("variant"));
    label->setFont(currentOrvaneTheme().font(role));
    return label;
}

// A small rounded chip of text, as the summary's counts are shown.
QLabel* categoryInfoChip(const QString& text, QWidget* parent)
{
    const OrvaneColorScheme& s = currentOrvaneTheme().scheme;
    auto* chip = new QLabel(text, parent);
    chip->setFont(currentOrvaneTheme().font(TextRole::labelMedium));
    chip->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 8px; "
                                       "padding: 4px 10px; }")
                            .arg(s.surfaceContainerHigh.name(), s.onSurfaceVariant.name()));
    return chip;
}

// One tile: the icon at the start, then the text, in the page's direction; 48 high.
class ActionTile final : public HoverButton
{
public:
    ActionTile(const QString& icon, const QString& text, const QColor& ink, const QColor& iconInk,
               QWidget* parent)
        : HoverButton(parent)
    {
        setText(text);
        setAccessibleName(text);
        setFixedHeight(48);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 0, 16, 0);
        row->setSpacing(16);
        auto* glyph = new QLabel(this);
        glyph->setPixmap(cachedIcon(icon, iconInk, 22).pixmap(22, 22));
        row->addWidget(glyph);
        auto* label = new QLabel(text, this);
        label->setFont(currentOrvaneTheme().font(TextRole::bodyLarge));
        label->setStyleSheet(QStringLiteral("color: %1;").arg(ink.name()));
        row->addWidget(label, 1);
    }

protected:
    void paintTint(QPainter& painter) override
    {
        painter.fillRect(
            rect(), overlayColor(Qt::transparent, currentOrvaneTheme().scheme.onSurface, 0.06));
    }
};

} // namespace

QToolButton* categoryIconButton(const QString& icon, const QString& tooltip, const QString& key,
                                QWidget* parent, int size)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(key);
    button->setIcon(cachedIcon(icon, currentOrvaneTheme().scheme.onSurfaceVariant, size));
    button->setIconSize(QSize(size, size));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QString debugName(RowAction action)
{
    switch (action) {
    case RowAction::addChild:
        return QStringLiteral("RowAction.addChild");
    case RowAction::rename:
        return QStringLiteral("RowAction.rename");
    case RowAction::move:
        return QStringLiteral("RowAction.move");
    case RowAction::viewProducts:
        return QStringLiteral("RowAction.viewProducts");
    case RowAction::delete_:
        return QStringLiteral("RowAction.delete");
    }
    return {};
}

QString rowActionKey(RowAction action)
{
    return QStringLiteral("product-category-action-") +
           debugName(action).mid(QStringLiteral("RowAction.").size());
}

// ---- CategoryToolbar ----

CategoryToolbar::CategoryToolbar(std::function<void(const QString&)> onSearch,
                                 std::function<void(bool)> onEmptyOnly,
                                 std::function<void()> onToggleAll, QWidget* parent)
    : QWidget(parent), m_onSearch(std::move(onSearch)), m_onEmptyOnly(std::move(onEmptyOnly))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 8);
    column->setSpacing(8);

    m_search =
        makeSearchField(kSearchKey, QStringLiteral("جستجوی دسته‌بندی"), this);
    // The page's own clear button stands beside the field.
    m_search->setClearButtonEnabled(false);
    m_clear = categoryIconButton(QStringLiteral("close"), QStringLiteral("پاک کردن"),
                                 QStringLiteral("product-categories-search-clear"), this, 18);
    m_clear->hide();
    auto* searchRow = new QHBoxLayout;
    searchRow->setSpacing(4);
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(m_clear);
    column->addLayout(searchRow);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_clear->setVisible(!text.isEmpty());
        m_onSearch(text);
    });
    connect(m_clear, &QToolButton::clicked, this, [this] {
        m_search->clear();
        m_search->setFocus();
    });

    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    m_emptyOnly = new CatalogChip(QStringLiteral("فقط دسته‌های خالی"), {}, this);
    m_emptyOnly->setObjectName(kEmptyOnlyKey);
    connect(m_emptyOnly, &CatalogChip::clicked, this,
            [this] { m_onEmptyOnly(!m_emptyOnly->isSelected()); });
    line->addWidget(m_emptyOnly);
    m_toggleAll = new QPushButton(this);
    m_toggleAll->setObjectName(kToggleAllKey);
    m_toggleAll->setProperty("orvaneVariant", QStringLiteral("text"));
    connect(m_toggleAll, &QPushButton::clicked, this, [onToggleAll] { onToggleAll(); });
    line->addWidget(m_toggleAll);
    line->addStretch(1);
    m_count = categoryMutedLabel(QString(), TextRole::labelMedium, this);
    m_count->setObjectName(kCountKey);
    line->addWidget(m_count);
    column->addLayout(line);
}

void CategoryToolbar::show(const ProductCategoryTree& tree, bool emptyOnly, bool filtering,
                           int shown, bool allExpanded)
{
    m_emptyOnly->setSelected(emptyOnly);
    m_toggleAll->setVisible(!filtering);
    const QString label = allExpanded ? QStringLiteral("بستن همه") : QStringLiteral("باز کردن همه");
    if (m_toggleAll->text() != label) {
        m_toggleAll->setText(label);
        m_toggleAll->setIcon(materialIcon(allExpanded ? QStringLiteral("unfold_less")
                                                      : QStringLiteral("unfold_more"),
                                          currentOrvaneTheme().scheme.primary, 18));
    }
    m_count->setText(categoryCountLine(tree, filtering, shown));
}

void CategoryToolbar::clearSearch()
{
    const QSignalBlocker quiet(m_search);
    m_search->clear();
    m_clear->hide();
}

// ---- CategorySummary ----

CategorySummary::CategorySummary(const ProductCategory& category, const ProductCategoryTree& tree,
                                 const QHash<qint64, qint64>& totals, int spacing, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("product-category-summary"));
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(spacing, spacing, spacing, spacing);
    column->setSpacing(6);
    auto* title = new QLabel(category.name, this);
    title->setObjectName(kTitleKey);
    title->setFont(theme.font(TextRole::titleLarge));
    title->setWordWrap(true);
    column->addWidget(title);
    const QString path = tree.pathLabel(category.id);
    if (!path.isEmpty() && path != category.name) {
        auto* line = categoryMutedLabel(path, TextRole::bodySmall, this);
        line->setObjectName(kPathKey);
        line->setWordWrap(true);
        column->addWidget(line);
    }
    const qint64 total = categoryTotalOf(category, totals);
    const int children = int(tree.childrenOf(category.id).size());
    auto* chipsBox = new QWidget(this);
    auto* chips = new FlowLayout(chipsBox, 8, 6, FlowLayout::Hint::widestItem);
    QLabel* own = categoryInfoChip(
        QString::number(category.productsCount) + QStringLiteral(" محصول مستقیم"), this);
    own->setObjectName(kOwnCountKey);
    chips->addWidget(own);
    if (children > 0) {
        QLabel* withChildren = categoryInfoChip(
            QString::number(total) + QStringLiteral(" محصول با زیردسته‌ها"),
            this);
        withChildren->setObjectName(kTotalCountKey);
        chips->addWidget(withChildren);
        chips->addWidget(
            categoryInfoChip(QString::number(children) + QStringLiteral(" زیردسته"), this));
    }
    column->addWidget(chipsBox);
}

// ---- ActionTiles ----

ActionTiles::ActionTiles(bool canAddChild, std::function<void(RowAction)> onAction, QWidget* parent)
    : QWidget(parent)
{
    const OrvaneColorScheme& s = currentOrvaneTheme().scheme;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    struct Tile
    {
        RowAction action;
        const char* icon;
        QString text;
    };
    std::vector<Tile> tiles;
    if (canAddChild)
        tiles.push_back(
            {RowAction::addChild, "create_new_folder", QStringLiteral("افزودن زیردسته")});
    tiles.push_back({RowAction::rename, "edit", QStringLiteral("تغییر نام")});
    tiles.push_back({RowAction::move, "drive_file_move", QStringLiteral("انتقال")});
    tiles.push_back({RowAction::viewProducts, "inventory_2", QStringLiteral("دیدن محصولات")});
    tiles.push_back({RowAction::delete_, "delete_outline", QStringLiteral("حذف")});
    for (const Tile& tile : tiles) {
        const bool danger = tile.action == RowAction::delete_;
        if (danger) {
            auto* rule = new QFrame(this);
            rule->setFrameShape(QFrame::HLine);
            rule->setStyleSheet(QStringLiteral("color: %1;").arg(s.outlineVariant.name()));
            column->addWidget(rule);
        }
        auto* button = new ActionTile(QString::fromLatin1(tile.icon), tile.text,
                                      danger ? s.error : s.onSurface,
                                      danger ? s.error : s.onSurfaceVariant, this);
        button->setObjectName(rowActionKey(tile.action));
        const RowAction action = tile.action;
        connect(button, &QAbstractButton::clicked, this, [onAction, action] { onAction(action); });
        column->addWidget(button);
    }
}

// ---- OverviewPane ----

OverviewPane::OverviewPane(const ProductCategoryTree& tree, const QHash<qint64, qint64>& totals,
                           QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("product-categories-overview-pane"));
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 32, 24, 24);
    column->setSpacing(12);
    column->addStretch(1);
    auto* icon = new QLabel(this);
    icon->setPixmap(
        materialIcon(QStringLiteral("account_tree"), theme.scheme.primary, 48).pixmap(48, 48));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto* title =
        new QLabel(QStringLiteral("یک دسته‌بندی را انتخاب کنید"), this);
    title->setFont(theme.font(TextRole::titleMedium));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    column->addWidget(title);
    auto* line = categoryMutedLabel(categoryOverviewLine(tree, totals), TextRole::bodyMedium, this);
    line->setObjectName(kLineKey);
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    column->addWidget(line);
    column->addStretch(2);
}

} // namespace orvane
