#pragma once

// The three faces of a page that reads one thing and lays it out as a column: a spinner while it
// loads, the error view with its retry, and the column, centred at most `maxWidth` wide in a
// vertical scroll area.

#include <QMargins>
#include <QStackedWidget>

#include <functional>

class QScrollArea;
class QVBoxLayout;

namespace orvane {

class ErrorStateView;

class ColumnStates : public QStackedWidget
{
    Q_OBJECT

public:
    ColumnStates(int maxWidth, const QMargins& padding, int spacing, std::function<void()> retry,
                 QWidget* parent = nullptr);

    // The column's layout; its parent widget is the scroll area's content.
    QVBoxLayout* column() const { return m_column; }
    QScrollArea* scrollArea() const { return m_scroll; }

    void showLoading();
    void showError(const QString& message);
    void showColumn();

private:
    QWidget* m_loading = nullptr;
    ErrorStateView* m_error = nullptr;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_column = nullptr;
};

} // namespace orvane
