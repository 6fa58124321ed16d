#pragma once

// A box holding a column of parts, for the cards, steps and sections that stack their contents.

class QVBoxLayout;
class QWidget;

namespace orvane {

struct ColumnBox
{
    QWidget* box;
    QVBoxLayout* column;
};

// A widget whose column stacks its parts `spacing` apart, with no margin of its own.
ColumnBox columnBox(int spacing, QWidget* parent = nullptr);

} // namespace orvane
