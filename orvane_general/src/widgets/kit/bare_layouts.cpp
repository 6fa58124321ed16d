/*
 * Makes a margin-free column or row through one shared template. With a host the layout is
 * installed on it at once; with null the caller must add it to another layout.
 */
#include "widgets/kit/bare_layouts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace orvane {

namespace {

template<typename Layout> Layout* bare(QWidget* host, int spacing)
{
    auto* layout = new Layout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    if (spacing >= 0)
        layout->setSpacing(spacing);
    return layout;
}

} // namespace

QVBoxLayout* bareColumn(QWidget* host, int spacing)
{
    return bare<QVBoxLayout>(host, spacing);
}

QHBoxLayout* bareRow(QWidget* host, int spacing)
{
    return bare<QHBoxLayout>(host, spacing);
}

} // namespace orvane
