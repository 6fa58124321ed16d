#include "widgets/column_states.h"

#include "widgets/error_state_view.h"
#include "widgets/progress_spinner.h"
#include "widgets/responsive_layout.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace orvane {

ColumnStates::ColumnStates(int maxWidth, const QMargins& padding, int spacing,
                           std::function<void()> retry, QWidget* parent)
    : QStackedWidget(parent)
{
    m_loading = new QWidget(this);
    auto* centre = new QVBoxLayout(m_loading);
    centre->addWidget(new ProgressSpinner(36, m_loading), 0, Qt::AlignCenter);
    m_error = new ErrorStateView(QString(), std::move(retry), this);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(m_scroll);
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(spacing);
    m_scroll->setWidget(content);
    ResponsiveScrollPadding::install(m_scroll, maxWidth, padding);
    for (QWidget* face :
         {m_loading, static_cast<QWidget*>(m_error), static_cast<QWidget*>(m_scroll)})
        addWidget(face);
}

void ColumnStates::showLoading()
{
    setCurrentWidget(m_loading);
}

void ColumnStates::showError(const QString& message)
{
    m_error->setMessage(message);
    setCurrentWidget(m_error);
}

void ColumnStates::showColumn()
{
    setCurrentWidget(m_scroll);
}

} // namespace orvane
