/*
 * Shows the path to the selected category as a row of flat buttons, starting with one for all
 * categories. The widget keeps its own tree and selected id, and every change of content, palette
 * or direction rebuilds the whole row from them. A tap only calls the owner's callback; the row
 * moves on when the owner answers with setContent().
 */
#include "widgets/category_breadcrumb.h"

#include "catalog/category_browser.h"
#include "widgets/layout_clearing.h"
#include "widgets/material_icons.h"
#include "widgets/theme_application.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace orvane {
namespace {

constexpr int kCrumbChevronSize = 16;

} // namespace

// Either callback may be empty, in which case its taps do nothing. The prefix starts every object
// name: "x" gives "x-breadcrumb", "x-crumb-all" and, for id 7, "x-crumb-7".
CategoryBreadcrumb::CategoryBreadcrumb(ProductCategoryTree tree, qint64 selectedId,
                                       std::function<void()> onAll,
                                       std::function<void(qint64)> onCategory, QString keyPrefix,
                                       QWidget* parent)
    : QWidget(parent), m_tree(std::move(tree)), m_selectedId(selectedId), m_onAll(std::move(onAll)),
      m_onCategory(std::move(onCategory)), m_prefix(std::move(keyPrefix))
{
    setObjectName(m_prefix + QStringLiteral("-breadcrumb"));
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(2);
    rebuild();
}

// Rebuilds even when tree and id are unchanged, so pointers to crumbs do not stay valid across a
// call. Callbacks and prefix remain those given at construction.
void CategoryBreadcrumb::setContent(ProductCategoryTree tree, qint64 selectedId)
{
    m_tree = std::move(tree);
    m_selectedId = selectedId;
    rebuild();
}

// Empties the row, then adds the first crumb and a chevron and a crumb for each category on the
// path. An empty path leaves the first crumb alone, and that one can still be tapped.
void CategoryBreadcrumb::rebuild()
{
    clearLayout(m_row);
    const OrvaneTheme& theme = currentOrvaneTheme();
    const auto crumb = [&](const QString& text, const QString& key, bool last,
                           std::function<void()> onTap) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(key);
        button->setProperty("orvaneVariant", QStringLiteral("text"));
        button->setFlat(true);
        button->setCursor(last ? Qt::ArrowCursor : Qt::PointingHandCursor);
        // The last crumb is the selection: drawn in the normal colour and inert.
        if (last)
            button->setStyleSheet(
                QStringLiteral("color: %1; padding: 6px 6px;").arg(theme.scheme.onSurface.name()));
        else
            button->setStyleSheet(QStringLiteral("padding: 6px 6px;"));
        // An empty function makes no connection, which is what leaves the last crumb without
        // effect.
        if (onTap)
            connect(button, &QPushButton::clicked, this, std::move(onTap));
        m_row->addWidget(button);
        button->show();
    };
    const std::vector<qint64> path = categoryPathTo(m_tree, m_selectedId);
    crumb(QStringLiteral("همه"), m_prefix + QStringLiteral("-crumb-all"), false, [this] {
        if (m_onAll)
            m_onAll();
    });
    for (size_t i = 0; i < path.size(); ++i) {
        auto* chevron = new QLabel(this);
        // The icon is turned into a pixmap here, with direction and colour fixed in it, so a
        // change of either needs a rebuild.
        chevron->setPixmap(materialIcon(readingChevronName(layoutDirection()),
                                        theme.scheme.onSurfaceVariant, kCrumbChevronSize)
                               .pixmap(kCrumbChevronSize));
        m_row->addWidget(chevron);
        chevron->show();
        const qint64 id = path[i];
        // For a path of three ids, i = 2 gives 2 + 1 == 3, so only the third crumb is last.
        const bool last = i + 1 == path.size();
        std::function<void()> onTap;
        // The id is captured by value, since the path is local to this call and gone by the time
        // of a click.
        if (!last)
            onTap = [this, id] {
                if (m_onCategory)
                    m_onCategory(id);
            };
        // The result of byId() is used unchecked, which relies on the path holding only ids of
        // this same tree.
        crumb(m_tree.byId(id)->name, m_prefix + QStringLiteral("-crumb-%1").arg(id), last,
              std::move(onTap));
    }
    // Takes up the spare width, so the crumbs stay together at the start edge.
    m_row->addStretch(1);
}

// Chevrons and the last crumb's colour are fixed when built and do not follow the theme or
// direction by themselves, so either change rebuilds the row.
void CategoryBreadcrumb::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LayoutDirectionChange)
        rebuild();
}

} // namespace orvane
