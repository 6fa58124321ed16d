/*
 * Turns the category tree into horizontally scrolling rows of chips, thrown away and made anew on
 * each rebuild. categoryChipsView() decides which chips exist and which are selected; the code
 * here makes the widgets and wires their clicks to the inherited choose methods. A click changes
 * nothing here by itself: the host hears it and answers with setContent(), which leads back to
 * rebuild().
 */
#include "widgets/category_chips_browser.h"

#include "widgets/catalog_chip.h"
#include "widgets/layout_clearing.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace orvane {

CategoryChipsBrowser::CategoryChipsBrowser(ProductCategoryTree tree, bool frequentOffered,
                                           bool frequentSelected, std::optional<qint64> selectedId,
                                           Callbacks callbacks, QString keyPrefix, QWidget* parent)
    : CategoryBrowserWidget(std::move(tree), frequentOffered, frequentSelected, selectedId,
                            std::move(callbacks), std::move(keyPrefix), parent)
{
    // Must exist before rebuild(), which clears and fills it.
    m_rows = new QVBoxLayout(this);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(4);
    rebuild();
}

// Takes chips that have no parent yet; adding them to the layout hands them to the inner widget,
// which the scroll area owns in turn. The chips therefore live and die with their row.
QWidget* CategoryChipsBrowser::scrollingRow(const std::vector<QWidget*>& chips, const QString& key)
{
    auto* area = new QScrollArea(this);
    area->setObjectName(key);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // These 4 pixels are the last term of the fixed height below; change both together.
    area->setStyleSheet(QStringLiteral("QScrollBar:horizontal { height: 4px; }"));
    auto* line = new QWidget(area);
    auto* layout = new QHBoxLayout(line);
    // The 4 above and 4 below make up the 8 in the fixed height.
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(8);
    for (QWidget* chip : chips)
        layout->addWidget(chip);
    // Takes up spare width, so that a few chips stay together at the start edge instead of
    // spreading out.
    layout->addStretch(1);
    area->setWidget(line);
    // Room for the chips and, when they overflow, the slim scroll bar below them.
    area->setFixedHeight(CatalogChip::kHeight + 8 + 4);
    return area;
}

CatalogChip* CategoryChipsBrowser::categoryChip(const CategoryChip& chip)
{
    auto* button = new CatalogChip(chip.category.name);
    button->setObjectName(entryKey(chip.category.id));
    button->setSelected(chip.selected);
    // The category is captured by value: `chip` refers into the view local to rebuild(), which is
    // gone by the time of a click.
    connect(button, &CatalogChip::clicked, this,
            [this, category = chip.category] { chooseCategory(category); });
    return button;
}

void CategoryChipsBrowser::rebuild()
{
    // Later, not now: the rebuild may run inside one of the chips' clicks.
    clearLayout(m_rows);
    const CategoryChipsView view =
        categoryChipsView(m_tree, m_frequentOffered, m_frequentSelected, m_selectedId);
    // A hidden view leaves the browser with no rows at all; a later rebuild with something to show
    // makes it visible again.
    setVisible(!view.hidden);
    if (view.hidden)
        return;

    std::vector<QWidget*> first;
    if (m_frequentOffered) {
        auto* frequent = new CatalogChip(QStringLiteral("پرکاربرد"), QStringLiteral("star"));
        frequent->setObjectName(frequentKey());
        frequent->setSelected(view.frequentSelected);
        connect(frequent, &CatalogChip::clicked, this, [this] { chooseFrequent(); });
        first.push_back(frequent);
    }
    auto* all = new CatalogChip(QStringLiteral("همه"));
    all->setObjectName(allKey());
    all->setSelected(view.allSelected);
    connect(all, &CatalogChip::clicked, this, [this] { chooseAll(); });
    first.push_back(all);
    for (const CategoryChip& chip : view.roots)
        first.push_back(categoryChip(chip));
    m_rows->addWidget(scrollingRow(first, m_prefix + QStringLiteral("-category-row")));
    // Shown now, not on a later turn: the rows are what the browser holds from here on.
    for (int i = 0; i < m_rows->count(); ++i)
        m_rows->itemAt(i)->widget()->show();

    // Each row is named after the category whose children it holds, so the children of category 7
    // under the prefix "shop" sit in "shop-subcategory-row-7".
    for (const CategoryChipRow& row : view.rows) {
        std::vector<QWidget*> chips;
        for (const CategoryChip& chip : row.chips)
            chips.push_back(categoryChip(chip));
        QWidget* added =
            scrollingRow(chips, m_prefix + QStringLiteral("-subcategory-row-%1").arg(row.parentId));
        m_rows->addWidget(added);
        added->show();
    }
}

} // namespace orvane
