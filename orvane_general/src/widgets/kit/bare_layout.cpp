/*
 * Makes box layouts for widgets whose surroundings already give the padding. The row and column
 * makers share one template, while leadingRow() sets its own margins and nests a text column
 * beside the leading widget.
 */
#include "widgets/kit/bare_layout.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace orvane {
namespace {

template<typename Layout> Layout* bare(QWidget* owner, int spacing)
{
    auto* layout = new Layout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    // Zero is a real spacing and packs the items together; only a negative value is skipped.
    if (spacing >= 0)
        layout->setSpacing(spacing);
    return layout;
}

} // namespace

QHBoxLayout* bareRow(QWidget* owner, int spacing)
{
    return bare<QHBoxLayout>(owner, spacing);
}

QVBoxLayout* bareColumn(QWidget* owner, int spacing)
{
    return bare<QVBoxLayout>(owner, spacing);
}

LeadingRow leadingRow(QWidget* owner, const QMargins& margins, QWidget* leading,
                      Qt::Alignment alignment, int spacing)
{
    auto* row = new QHBoxLayout(owner);
    row->setContentsMargins(margins);
    row->setSpacing(spacing);
    row->addWidget(leading, 0, alignment);
    // Made without a parent: addLayout() below hands it to the row.
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    row->addLayout(texts, 1);
    return {row, texts};
}

} // namespace orvane
