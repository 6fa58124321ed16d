#pragma once

// Rows of the lists of records, found and clicked by their automation keys as a user would see
// and click them: only in a shown list, scrolled into view first.

#include "widgets/paged_list_view.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace orvane::testing {

struct ShownRow
{
    PagedListView* list = nullptr;
    QModelIndex index;
    explicit operator bool() const { return list && index.isValid(); }
};

// The row keyed `key` in a shown list under `root` (under every shown window when null).
inline ShownRow shownRow(const QString& key, QWidget* root = nullptr)
{
    const QList<QWidget*> roots = root ? QList<QWidget*>{root} : QApplication::topLevelWidgets();
    for (QWidget* top : roots) {
        if (!top->isVisible())
            continue;
        for (PagedListView* list : top->findChildren<PagedListView*>()) {
            if (!list->isVisible())
                continue;
            if (const QModelIndex index = list->indexOfKey(key); index.isValid())
                return {list, index};
        }
    }
    return {};
}

// Scrolls the row into view and clicks its middle; false when no shown list has it.
inline bool clickShownRow(const QString& key, QWidget* root = nullptr)
{
    const ShownRow row = shownRow(key, root);
    if (!row)
        return false;
    row.list->scrollTo(row.index);
    QTest::mouseClick(row.list->viewport(), Qt::LeftButton, {},
                      row.list->visualRect(row.index).center());
    return true;
}

// Scrolls the row into view and clicks the middle of its button `name`; false when no shown list
// has the row or the row shows no such button.
inline bool clickShownRowButton(const QString& key, const QString& name, QWidget* root = nullptr)
{
    const ShownRow row = shownRow(key, root);
    if (!row)
        return false;
    row.list->scrollTo(row.index);
    const QRect button = row.list->buttonRect(row.index, name);
    if (button.isEmpty())
        return false;
    QTest::mouseClick(row.list->viewport(), Qt::LeftButton, {}, button.center());
    return true;
}

} // namespace orvane::testing
