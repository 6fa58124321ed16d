#pragma once

// The row after the last row of a paged list: a retry row when loading more failed, nothing
// when there is no more, else a spinner that asks for the next page once it has been seen, or a
// "show more" button when the list loads on request (a spinner in its place, at its height, while
// that page is on its way: the list above is not laid out again as they take turns).

#include <QPointer>
#include <QWidget>

#include <functional>

class QPushButton;
class QStackedLayout;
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
    static inline const QString kRetryAfterMessage = QStringLiteral(" — تلاش دوباره");

    enum class Mode { failed, none, spinner, showMore };

    explicit PagedListFooter(std::function<void()> onRetry, QWidget* parent = nullptr);

    // The list's paging flags; a failure shows even when there is no more. `failure` is the
    // failed page's message, for a footer that retries with it.
    void setState(bool hasMore, bool loadMoreFailed, QString failure = {});
    // With an action, the footer offers a button instead of loading by itself. `key` becomes
    // the button's object name.
    void setOnShowMore(std::function<void()> onShowMore, QString showMoreKey = kDefaultShowMoreKey);
    // Asked once per spinner, on the turn after the first frame that shows it, and only while
    // it is still shown; the list controller's own guards stop repeated requests.
    void setOnReachedEnd(std::function<void()> onReachedEnd);
    // After a failure, one text button reading the failure's message and " — تلاش دوباره"
    // (object name `retryKey`) instead of the row of the generic text.
    void setRetryWithMessage(QString retryKey);
    // A page asked for on request is on its way: a spinner instead of the button or the
    // failure.
    void setLoading(bool loading);

    Mode mode() const { return m_mode; }

private:
    Mode modeFor() const;
    void rebuild();
    QWidget* buildFailedRow();
    QWidget* buildMessageRetry();
    QWidget* buildSpinner();
    // The "show more" button and the spinner that stands in for it, made once for as long as
    // the footer offers them.
    QWidget* buildRequestRow();
    // A text button that runs the footer's action at `action`.
    QPushButton* actionButton(const QString& text, const QString& key,
                              std::function<void()> PagedListFooter::*action);
    // `child` at the centre of a box of its own, `padding` around it.
    static QWidget* centred(QWidget* child, int padding);

    std::function<void()> m_onRetry;
    std::function<void()> m_onShowMore;
    std::function<void()> m_onReachedEnd;
    QString m_showMoreKey = kDefaultShowMoreKey;
    bool m_hasMore = false;
    bool m_loadMoreFailed = false;
    bool m_loading = false;
    QString m_failure;
    QString m_messageRetryKey; // empty for the generic row
    Mode m_mode = Mode::none;
    QVBoxLayout* m_layout = nullptr;
    QPointer<QWidget> m_content;
    // While m_content is the request row: its pages, the button's and the spinner's.
    QStackedLayout* m_requestPages = nullptr;
    QWidget* m_showMorePage = nullptr;
    QWidget* m_loadingPage = nullptr;
};

} // namespace orvane
