/*
 * Stacks pages of which one shows at a time. The spinner is added first and is therefore current
 * from the start. The error and empty pages are lasting hosts: only the view inside them is
 * swapped, so the show methods keep switching by the same pointers.
 */
#include "widgets/list_states.h"

#include "widgets/progress_spinner.h"

#include <QLayout>
#include <QVBoxLayout>

namespace orvane {

namespace {

QWidget* viewHost(QStackedWidget* stack)
{
    auto* host = new QWidget(stack);
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(host);
    return host;
}

// The old view is deleted at once, so the new one must not be the view already hosted. Null just
// empties the host.
void replaceHostedView(QWidget* host, QWidget* view)
{
    QLayout* layout = host->layout();
    // takeAt() hands over the item but leaves its widget a child of the host, so both are deleted.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (!view)
        return;
    layout->addWidget(view);
    view->show();
}

} // namespace

ListStates::ListStates(const QString& loadingKey, QWidget* parent, const QString& errorKey,
                       const QString& emptyKey)
    : QStackedWidget(parent)
{
    m_loading = new QWidget(this);
    m_loading->setObjectName(loadingKey);
    auto* loadingLayout = new QVBoxLayout(m_loading);
    loadingLayout->addWidget(new ProgressSpinner(36, m_loading), 0, Qt::AlignCenter);
    addWidget(m_loading);
    m_errorHost = viewHost(this);
    m_errorHost->setObjectName(errorKey);
    m_emptyHost = viewHost(this);
    m_emptyHost->setObjectName(emptyKey);
}

void ListStates::setList(QWidget* list)
{
    m_list = list;
    addWidget(list);
}

void ListStates::showLoading()
{
    setCurrentWidget(m_loading);
}

void ListStates::showError(QWidget* view)
{
    replaceHostedView(m_errorHost, view);
    setCurrentWidget(m_errorHost);
}

void ListStates::setEmptyView(QWidget* view)
{
    replaceHostedView(m_emptyHost, view);
}

void ListStates::showEmpty()
{
    setCurrentWidget(m_emptyHost);
}

void ListStates::showList()
{
    // Without a list the current face stays.
    if (m_list)
        setCurrentWidget(m_list);
}

} // namespace orvane
