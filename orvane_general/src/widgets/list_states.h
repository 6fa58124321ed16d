#pragma once

// The four faces of a list screen: a spinner while the first page loads, an error view with its
// retry, an empty view, and the rows. Error and empty views are replaced whole each time, so a
// retry button never keeps a callback of an earlier state.

#include <QStackedWidget>

namespace orvane {

class ListStates : public QStackedWidget
{
    Q_OBJECT

public:
    // The keys become the object names of the spinner page and of the error and empty hosts.
    explicit ListStates(const QString& loadingKey, QWidget* parent = nullptr,
                        const QString& errorKey = {}, const QString& emptyKey = {});

    // The rows' widget, shown by showList(); the stack takes it over.
    void setList(QWidget* list);

    void showLoading();
    // Replaces the error view (the stack takes it over) and shows it.
    void showError(QWidget* view);
    // Replaces the empty view without showing it, so its text can follow filters while another
    // face is shown.
    void setEmptyView(QWidget* view);
    void showEmpty();
    void showList();

    bool showsList() const { return m_list && currentWidget() == m_list; }
    bool showsEmpty() const { return currentWidget() == m_emptyHost; }

private:
    QWidget* m_loading = nullptr;
    QWidget* m_errorHost = nullptr;
    QWidget* m_emptyHost = nullptr;
    QWidget* m_list = nullptr;
};

} // namespace orvane
