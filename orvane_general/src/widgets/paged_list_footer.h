#pragma once

// The row after the last row of a paged list: a retry row when loading more failed, nothing
// when there is no more, else a spinner that asks for the next page once it has been seen, or a
// "show more" button when the list loads on request.

#include <QPointer>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace orvane {

class PagedListFooter : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kRetryObjectName = QStringLiteral("paged-list-retry");
    static inline const QString kSpinnerObjectName = QStringLiteral("paged-list-spinner");
    static inline const QString kFailedObjectName = QStringLiteral("paged-list-failed");
    static inline const QString kDefaultShowMoreKey = QStringLiteral("paged-list-show-more");
    static inline const QString kFailedText = QStringLiteral("بارگذاری ادامه لیست انجام نشد.");
    static inline const QString kRetryLabel = QStringLiteral("تلاش مجدد");
    static inline const QString kShowMoreLabel = QStringLiteral("نمایش بیشتر");

    enum class Mode { failed, none, spinner, showMore };

    explicit PagedListFooter(std::function<void()> onRetry, QWidget* parent = nullptr);

    // The list's paging flags; a failure shows even when there is no more.
    void setState(bool hasMore, bool loadMoreFailed);
    // With an action, the footer offers a button instead of loading by itself. `key` becomes
    // the button's object name.
    void setOnShowMore(std::function<void()> onShowMore, QString showMoreKey = kDefaultShowMoreKey);
    // Asked once per spinner, on the turn after the first frame that shows it, and only while
    // it is still shown; the list controller's own guards stop repeated requests.
    void setOnReachedEnd(std::function<void()> onReachedEnd);

    Mode mode() const { return m_mode; }

protected:
    void changeEvent(QEvent* event) override;

private:
    Mode modeFor() const;
    void rebuild();
    QWidget* buildFailedRow();
    QWidget* buildSpinner();
    QWidget* buildShowMore();

    std::function<void()> m_onRetry;
    std::function<void()> m_onShowMore;
    std::function<void()> m_onReachedEnd;
    QString m_showMoreKey = kDefaultShowMoreKey;
    bool m_hasMore = false;
    bool m_loadMoreFailed = false;
    Mode m_mode = Mode::none;
    QVBoxLayout* m_layout = nullptr;
    QPointer<QWidget> m_content;
};

} // namespace orvane
