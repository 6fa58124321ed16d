#pragma once

// A layout that keeps its items in a list, in the order they came, and owns them: what a layout
// of its own (a flow, a row of fields) places by hand.

#include <QLayout>

#include <vector>

namespace orvane {

class ItemListLayout : public QLayout
{
public:
    ~ItemListLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

protected:
    explicit ItemListLayout(QWidget* parent) : QLayout(parent) {}

    std::vector<QLayoutItem*> m_items;
};

} // namespace orvane
