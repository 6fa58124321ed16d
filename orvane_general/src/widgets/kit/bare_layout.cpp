#include "widgets/kit/bare_layout.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace orvane {
namespace {

template<typename Layout> Layout* bare(QWidget* owner, int spacing)
{
    auto* layout = new Layout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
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

} // namespace orvane
