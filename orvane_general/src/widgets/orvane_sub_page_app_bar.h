#pragma once

// The header of pages below the top level: a back button while there is somewhere to go back
// to, the title, and trailing actions. 56 high; on a window wider than the page's centred column
// they keep to its width, over the column, rather than at the window's far edges.

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QToolButton;

namespace orvane {

class Router;

class OrvaneSubPageAppBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kHeight = 56;
    static inline const QString kBackObjectName = QStringLiteral("sub-page-back");
    static inline const QString kTitleObjectName = QStringLiteral("sub-page-title");
    static inline const QString kBackTooltip = QStringLiteral("بازگشت");

    // With a router, the back button leads while router->canGoBack() and takes its goBack()
    // (through the page's pop guard, which can hold it). Without a router there is no back button unless
    // setBackAction gives one.
    explicit OrvaneSubPageAppBar(QString title, Router* router = nullptr,
                                 QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    // Trailing actions, in the order added; the bar takes ownership.
    void addAction(QWidget* action);
    using QWidget::addAction; // QAction overloads (shortcuts) stay reachable
    // A back button that runs `back` instead of the router (pages shown inside a page); null
    // goes back to the router's rule.
    void setBackAction(std::function<void()> back);

    // The widest the back button, title and actions spread; the bar's background still spans.
    // Unless given, the widest centred column of the page, shown or not (ResponsiveCenter,
    // ResponsiveScrollPadding, a form's CentredColumn), else a list's widest (kTableListWidth).
    void setContentMaxWidth(int width);

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void goBack();
    void refreshBack();
    void refreshStyle();
    void fitTitle();

    QPointer<Router> m_router;
    std::function<void()> m_backAction;
    QHBoxLayout* m_layout = nullptr;
    QHBoxLayout* m_actions = nullptr;
    QToolButton* m_back = nullptr;
    QLabel* m_title = nullptr;
    QString m_fullTitle;
    int contentMaxWidth() const;

    std::optional<int> m_contentMaxWidth;
};

} // namespace orvane
