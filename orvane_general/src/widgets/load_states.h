#pragma once

// The three faces of a page that reads one thing before it shows it: a spinner while it loads,
// the error view with its retry, and the content.

#include <QStackedWidget>

#include <functional>

namespace orvane {

class ErrorStateView;

class LoadStates : public QStackedWidget
{
    Q_OBJECT

public:
    explicit LoadStates(std::function<void()> retry, QWidget* parent = nullptr);

    // The content's widget; the stack takes it over.
    void setContent(QWidget* content);
    // The object name of the spinner's face, for the page's tests and screenshots.
    void setLoadingKey(const QString& key);
    ErrorStateView* errorView() const { return m_error; }

    void showLoading();
    void showError(const QString& message);
    void showContent();
    bool showsContent() const { return m_content && currentWidget() == m_content; }

private:
    QWidget* m_loading = nullptr;
    ErrorStateView* m_error = nullptr;
    QWidget* m_content = nullptr;
};

} // namespace orvane
