/*
 * Sets up a vertical scroll area around a single column layout and hands it to the base class as
 * its content. The padding object installed on the scroll area receives the maximum width, and
 * later changes of the expanded width go through that same object.
 */
#include "widgets/column_states.h"

#include "widgets/kit/bare_layout.h"
#include "widgets/responsive_layout.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace orvane {

ColumnStates::ColumnStates(int maxWidth, const QMargins& padding, int spacing,
                           std::function<void()> retry, QWidget* parent)
    : LoadStates(std::move(retry), parent)
{
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(m_scroll);
    m_column = bareColumn(content, spacing);
    m_scroll->setWidget(content);
    m_padding = ResponsiveScrollPadding::install(m_scroll, maxWidth, padding);
    setContent(m_scroll);
}

void ColumnStates::setExpandedMaxWidth(int maxWidth)
{
    m_padding->setExpandedMaxWidth(maxWidth);
}

} // namespace orvane
