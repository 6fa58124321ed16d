#pragma once

// Rows and columns with no margin of their own: the inside of a card, a row of a list or a
// column that whatever holds it already pads.

#include <QMargins>
#include <Qt>

class QHBoxLayout;
class QVBoxLayout;
class QWidget;

namespace orvane {

// On `owner` (none for one that goes into another layout), `spacing` between its items (the
// style's when negative).
QHBoxLayout* bareRow(QWidget* owner, int spacing = -1);
QVBoxLayout* bareColumn(QWidget* owner, int spacing = -1);

// A row on `owner` within `margins`: `leading` (an icon, placed by `alignment`), then the column
// of the row's texts, 2 apart, taking what is left; what the row shows after them follows.
struct LeadingRow
{
    QHBoxLayout* row;
    QVBoxLayout* texts;
};
LeadingRow leadingRow(QWidget* owner, const QMargins& margins, QWidget* leading,
                      Qt::Alignment alignment = {}, int spacing = 12);

} // namespace orvane
