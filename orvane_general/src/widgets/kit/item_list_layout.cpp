/*
 * Stores a layout's items and leaves placing them to subclasses.
 */
#include "widgets/kit/item_list_layout.h"

namespace orvane {

ItemListLayout::~ItemListLayout()
{
    for (QLayoutItem* item : m_items)
        delete item;
}

void ItemListLayout::addItem(QLayoutItem* item)
{
    m_items.push_back(item);
}

int ItemListLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem* ItemListLayout::itemAt(int index) const
{
    // Qt walks a layout by raising the index until it gets null, so an index past the end is an
    // ordinary call.
    return index >= 0 && index < count() ? m_items[std::size_t(index)] : nullptr;
}

QLayoutItem* ItemListLayout::takeAt(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    // The caller owns the item from here on; later items move down one index.
    QLayoutItem* item = m_items[std::size_t(index)];
    m_items.erase(m_items.begin() + index);
    return item;
}

} // namespace orvane
