/*
 * Switches a stack between a spinner, an error view and the content. The spinner is added first
 * and so shows until another face is asked for. The error view is built once, with the retry
 * callback, and only its message changes later.
 */
#include "widgets/load_states.h"

#include "widgets/error_state_view.h"
#include "widgets/progress_spinner.h"

#include <QVBoxLayout>

namespace orvane {

LoadStates::LoadStates(std::function<void()> retry, QWidget* parent) : QStackedWidget(parent)
{
    m_loading = new QWidget(this);
    auto* centre = new QVBoxLayout(m_loading);
    centre->addWidget(new ProgressSpinner(36, m_loading), 0, Qt::AlignCenter);
    m_error = new ErrorStateView(QString(), std::move(retry), this);
    addWidget(m_loading);
    addWidget(m_error);
}

void LoadStates::setContent(QWidget* content)
{
    m_content = content;
    addWidget(content);
}

void LoadStates::setLoadingKey(const QString& key)
{
    m_loading->setObjectName(key);
}

void LoadStates::showLoading()
{
    setCurrentWidget(m_loading);
}

void LoadStates::showError(const QString& message)
{
    m_error->setMessage(message);
    setCurrentWidget(m_error);
}

void LoadStates::showContent()
{
    // Before setContent() there is nothing to switch to, and the current face stays.
    if (m_content)
        setCurrentWidget(m_content);
}

} // namespace orvane
